// Forward declarations of every node class of the algebraic tree, so that the
// node model and the visitor can name them before their families exist.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    // Names the classes of the tree without defining them, which is enough for a pointer or
    // reference in a signature such as AcceptVisitor or the GetAs downcasts. Because AENode.h
    // includes this list rather than the class headers, a node header can include AENode.h without
    // a cycle. Code that creates a node, calls into it or converts it to a base class must include
    // the header that defines it.
    class AENode;
    class AENodeVisitor;
    // AENode::GetChildIterator returns this one by value: the incomplete type suffices to declare
    // that method, but defining or calling it takes AENodeIterator.h.
    class AENodeIterator;
    class DSIExtDataEngineContext;

    // Family bases.
    class AEBooleanExpr;
    // AE_DECLARE_DOWNCAST in AENode.h pastes AE before the name it is given, so
    // GetAsQueryOperation compiles only while this exact name is declared first; the other
    // downcast targets depend on their lines likewise.
    class AEQueryOperation;
    class AERelationalExpr;
    class AENamedRelationalExpr;
    class AEUnaryRelationalExpr;
    class AEBinaryRelationalExpr;
    class AEStatement;
    class AERowCountStatement;
    class AEValueExpr;
    class AEUnaryValueExpr;
    class AEBinaryValueExpr;
    class AEBinaryBooleanExpr;

    // Boolean expressions.
    class AEAnd;
    class AEBooleanTrue;
    class AEComparison;
    class AEExistsPredicate;
    class AEInPredicate;
    class AELikePredicate;
    class AENot;
    class AENullPredicate;
    class AEOr;
    class AEQuantifiedComparison;

    // Relational expressions.
    class AEAggregate;
    class AECommonTableExpr;
    class AECommonTableExprScope;
    class AECrossJoin;
    class AEDistinct;
    class AEDummyTable;
    class AEExcept;
    class AEIntersect;
    class AEJoin;
    class AENativeRelationalExpr;
    class AEPivot;
    class AEProcedure;
    class AEProject;
    class AESelect;
    class AESubQuery;
    class AETable;
    class AETableConstructor;
    class AETop;
    class AEUnion;
    class AEInsertionTable;
    class AEUnpivot;
    class AESort;
    class AETopNSort;

    // Value expressions.
    class AEAdd;
    class AEAggrFunction;
    class AEBooleanValueExpr;
    class AECastFn;
    class AEColumn;
    class AECountStarAggrFunction;
    class AECustomAggregateFn;
    class AECustomScalarFn;
    class AEDefault;
    class AEDivide;
    class AEIntervalLiteral;
    class AELiteral;
    class AEMultiply;
    class AENativeValueExpr;
    // The base AEUnaryValueExpr is not visible from this line, so an AENegate* converts to AENode*
    // only where AENegate.h is included.
    class AENegate;
    class AENull;
    class AEParameter;
    class AEProxyColumn;
    class AERename;
    class AEScalarFn;
    class AESearchedCase;
    class AESearchedWhenClause;
    class AESimpleCase;
    class AESimpleWhenClause;
    class AEValueSubQuery;
    class AESubtract;

    // Lists and clauses.
    class AEValueList;
    class AEPivotColumn;
    class AEPivotColumnList;
    class AESetClause;
    class AESetClauseList;
    class AEUnpivotGroupDefinition;
    class AEUnpivotGroupDefinitionList;
    class AEWithClause;

    // Statements.
    class AECreateIndex;
    class AECreateTable;
    class AECreateTableAsSelect;
    class AEDropIndex;
    class AEDropTable;
    class AEInsert;
    class AEInsertDefaults;
    class AEMerge;
    class AEModifiedRows;
    class AEProcedureCall;
    class AEQuery;
    class AESearchedDelete;
    class AESearchedUpdate;
    class AESearchedUpsert;
    // Statement kinds that have no node class of their own.
    class AEAlterTable;
    class AECreateView;
    class AEDropView;
    class AEGrant;
    class AERevoke;
    class AESetCatalog;
    class AESetSchema;
}
}
