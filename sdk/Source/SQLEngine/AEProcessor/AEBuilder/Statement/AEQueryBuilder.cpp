// AEQueryBuilder: the statement's outermost scope, the query's relational
// expression and the sort of a top-level ORDER BY above it.
#include "SQLEngine/AEBuilder/AEQueryBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/AESortSpecListBuilder.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "DSI/Core/IColumn.h"

#include <string>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The 0-based result column an ORDER BY key names by position or by
        /// an unqualified result-column name.
        quarn_uint16 ResultColumnOf(PSParseNode* in_key, AERelationalExpr& in_query, const AEQueryScope& in_scope)
        {
            // The column count bounds both ways of naming a key, so a returned index is below it
            // and can be passed to GetColumn.
            const quarn_uint16 count = in_query.GetColumnCount();
            // Only an unsigned integer literal counts as a position. Any other literal skips this
            // branch and the next one, and ends in the throw at the bottom.
            if ((PS_DT_LITERAL == in_key->GetDataType()) && (PS_LITERAL_USINT == in_key->GetLiteralType()))
            {
                const std::string digits = in_key->ToString().GetAsAnsiString(Support::ENC_UTF8);
                // Five digits are enough for the largest 16-bit column count, 65535, and keep
                // std::stoull far from overflow. A longer literal becomes 0, which the next test
                // rejects together with a written 0.
                const unsigned long long position = (digits.size() <= 5) ? std::stoull(digits) : 0;
                if ((0 == position) || (position > count))
                {
                    QR_THROW(QRSqlErrorException(QR_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE));
                }
                // Positions are 1-based in SQL and columns 0-based here: over three columns, ORDER
                // BY 3 returns 2, while ORDER BY 4 has already thrown. The cast cannot truncate,
                // because position is at most count.
                return static_cast<quarn_uint16>(position - 1);
            }
            // A column reference has four children with the name last. The first three must be
            // null for the name to be unqualified, so a qualified key is not matched here even if
            // its last part equals a result column's name.
            if ((PS_DT_PARENT == in_key->GetDataType()) && (PS_NT_COLUMN_REFERENCE == in_key->GetNonTerminalType()) &&
                (4 == in_key->GetChildCount()) && IsNull(in_key->GetChild(0)) && IsNull(in_key->GetChild(1)) &&
                IsNull(in_key->GetChild(2)) && (PS_DT_IDENTIFIER == in_key->GetChild(3)->GetDataType()))
            {
                PSParseNode* identifier = in_key->GetChild(3);
                // Quoted and unquoted identifiers follow separate case rules of the scope, so the
                // choice depends on how the key was written, not on how the column was named.
                const bool caseSensitive =
                    identifier->IsQuoted() ? in_scope.IsQuotedIdentifierCaseSensitive() : in_scope.IsIdentifierCaseSensitive();
                // The first match wins and duplicates raise no error: with result columns A, B, A
                // the key A gives index 0.
                for (quarn_uint16 i = 0; i < count; ++i)
                {
                    quarn_wstring name;
                    in_query.GetColumn(i)->GetName(name);
                    if (name.IsEqual(identifier->ToString(), caseSensitive))
                    {
                        return i;
                    }
                }
            }
            // Reached by expressions, qualified names and names that match no result column.
            // Position literals have returned or thrown before this point.
            QR_THROW(QRSqlErrorException(QR_ERR_ORDER_BY_EXPR_NOT_IN_SEL_LIST));
        }

        /// An ORDER BY that no query block of the scope resolved (the
        /// query is a VALUES list, or a set operation whose first operand is
        /// one, or a parenthesised WITH query): its keys may only name result
        /// columns.
        Support::AutoPtr<AESortSpecs> ResolveOverResultColumns(PSParseNode* in_sortSpecs, AERelationalExpr& in_query,
                                                               const AEQueryScope& in_scope)
        {
            // The list is owned from the start, so a throw from a later key releases the specs
            // already collected.
            Support::AutoPtr<AESortSpecs> specs(new AESortSpecs());
            for (quarn_uint32 i = 0; i < in_sortSpecs->GetChildCount(); ++i)
            {
                PSParseNode* spec = in_sortSpecs->GetChild(i);
                // A sort specification is a pair: child 0 is the key and child 1 the direction.
                if (2 != spec->GetChildCount())
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                AESortSpec sortSpec;
                sortSpec.m_column = ResultColumnOf(spec->GetChild(0), in_query, in_scope);
                sortSpec.m_isAscending = AESortSpecListBuilder::IsOrderSpecAscending(spec->GetChild(1));
                // Specs keep the order in which the keys were written, and repeated keys stay:
                // ORDER BY 2, 1 yields columns 1 and 0, with column 1 as the leading key.
                specs->push_back(sortSpec);
            }
            return specs;
        }
    }

    // Every statement gets a fresh top-level scope that this call shares with the builders below
    // it. Only a top-level select node carries an ORDER BY to place above the query; other nodes
    // go straight to the relational builder. Either way the finished expression is moved into one
    // AEQuery.
    void AEQueryBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        Support::SharedPtr<AEQueryScope> scope = AEQueryScope::MakeTopLevelScope(GetDataEngine());
        Support::AutoPtr<AERelationalExpr> query;
        if (PS_NT_TOP_LEVEL_SELECT_STATEMENT == in_node.GetNonTerminalType())
        {
            query = BuildTopLevelSelectStatement(&in_node, scope);
        }
        else
        {
            AERelationalExprBuilder builder(scope, true);
            query = builder.Build(&in_node);
        }
        m_nodePtr = Support::AutoPtr<AEStatement>(new AEQuery(std::move(query)));
        QUARN_ASSERT(!m_nodePtr.IsNull());
    }

    // Checks the node's shape, records the sort list in the scope, builds the query and then puts
    // exactly one sort node above it. The scope carries data both ways: the sort list goes in
    // before the build, and the resolved sort keys are read back after it.
    Support::AutoPtr<AERelationalExpr> AEQueryBuilder::BuildTopLevelSelectStatement(PSParseNode* in_node,
                                                                                   Support::SharedPtr<AEQueryScope>& io_queryScope)
    {
        QUARN_ASSERT(in_node && (PS_NT_TOP_LEVEL_SELECT_STATEMENT == in_node->GetNonTerminalType()));
        if (2 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* orderBy = in_node->GetChild(1);
        if ((PS_DT_PARENT != orderBy->GetDataType()) || (PS_NT_ORDER_BY != orderBy->GetNonTerminalType()) ||
            (1 != orderBy->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* sortSpecs = orderBy->GetChild(0);
        // The node kind is checked before the static_cast below, which does no check of its own.
        if ((PS_DT_PARENT != sortSpecs->GetDataType()) || (PS_NT_SORT_SPECIFICATION_LIST != sortSpecs->GetNonTerminalType()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Both settings must precede Build, because query blocks resolve the ORDER BY while they
        // are being built. Set later, they would leave HasSortSpec false and send ordinary queries
        // to the result-column fallback.
        io_queryScope->SetPtSortSpecList(static_cast<PSNonTerminalParseNode*>(sortSpecs));
        io_queryScope->SetHasOrderBy(true);

        PSParseNode* queryNode = in_node->GetChild(0);
        AERelationalExprBuilder builder(io_queryScope, false);
        Support::AutoPtr<AERelationalExpr> query = builder.Build(queryNode);
        // A SELECT with a non-null second child gets its sort from BuildTopNSortNode and returns
        // here, so no AESort is stacked on top. The child count is tested first because that child
        // may be absent.
        if ((PS_DT_PARENT == queryNode->GetDataType()) && (PS_NT_SELECT_STATEMENT == queryNode->GetNonTerminalType()) &&
            (1 < queryNode->GetChildCount()) && !IsNull(queryNode->GetChild(1)))
        {
            return BuildTopNSortNode(queryNode->GetChild(1), std::move(query), io_queryScope);
        }
        if (!io_queryScope->HasSortSpec())
        {
            Support::AutoPtr<AESortSpecs> specs = ResolveOverResultColumns(sortSpecs, *query, *io_queryScope);
            // The count is read before the move: constructor arguments have no fixed evaluation
            // order, so reading it inside the call could use a query pointer that is already
            // emptied.
            const quarn_uint16 count = query->GetColumnCount();
            return Support::AutoPtr<AERelationalExpr>(new AESort(std::move(query), std::move(specs), count));
        }
        Support::AutoPtr<AESortSpecs> specs = io_queryScope->TakeSortSpec();
        // Here the width is the scope's select list count, not the operand's own column count as
        // in the fallback above.
        return Support::AutoPtr<AERelationalExpr>(
            new AESort(std::move(query), std::move(specs), io_queryScope->GetNumSelectListColumns()));
    }
}
}
