// The tree helpers the passdown classes share: the query that encloses a
// node, the table under an operator, handing an operand down to the data
// engine, and re-pointing the references to a relation that another took
// over.
#pragma once

#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/Core/DSIExtResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBinaryRelationalExpr;
    class AECommonTableExprScope;
    class AENamedRelationalExpr;
    class AENode;
    class AETable;
    class DSIExtOperationHandlerFactory;

    /// The column number a joined table answers for a column it lacks.
    constexpr quarn_uint16 AE_UNRESOLVED_COLUMN = 0xFFFF;

    /// A count narrowed to the 16 bits of column numbers; a larger one is
    /// an invalid argument.
    quarn_uint16 AEToUInt16(quarn_uint32 in_count);

    /// The root of the query or sub-query that holds the node: climbing from
    /// the node itself, the first sub-query node or the node without parent.
    AENode* AEFindQueryRoot(AENode* in_node);

    /// The node as a table; any other kind is an invalid argument.
    AETable* AEGetAsTable(AENode* in_node);
    AETable* AEGetOperandAsTable(AEUnaryRelationalExpr* in_node);
    AETable* AEGetOperandAsTable(AEUnaryNamedRelationalExprBase* in_node);
    AETable* AEGetLeftOperandAsTable(AEBinaryRelationalExpr* in_node);
    AETable* AEGetRightOperandAsTable(AEBinaryRelationalExpr* in_node);
    Support::SharedPtr<DSIExtResultSet> AEGetLeftOperandResultSet(AEBinaryRelationalExpr* in_node);
    Support::SharedPtr<DSIExtResultSet> AEGetRightOperandResultSet(AEBinaryRelationalExpr* in_node);

    /// Hands the operand of the node down to the data engine unless it is a
    /// table or the dummy table already; an answer replaces the operand.
    /// True when the operand is now a table or the dummy table. A false
    /// answer may follow a rewrite of the operand (a PIVOT): re-read it.
    bool AEPassdownOperand(AEUnaryRelationalExpr* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory);
    bool AEPassdownOperand(AEUnaryNamedRelationalExprBase* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory);
    /// The query of a WITH scope (its right operand).
    bool AEPassdownOperand(AECommonTableExprScope* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory);

    /// Both operands in turn; true only when both are now tables.
    bool AEPassdownOperands(AEBinaryRelationalExpr* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory);

    /// Binds every column reference to in_oldRelation (outside its own
    /// subtree) to in_newRelation, keeping its column number.
    void AEUpdateColumns(AENamedRelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation);

    /// Puts a column of in_newRelation with the same column number in the
    /// place of every proxy column of the enclosing query that reads
    /// in_oldRelation (outside its own subtree), at every place it stands.
    void AEReplaceProxyColumns(AERelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation);

    /// Whether the node lies in the subtree of in_ancestor (itself included).
    bool AEIsInSubtree(const AENode* in_node, const AENode* in_ancestor);
}
}
