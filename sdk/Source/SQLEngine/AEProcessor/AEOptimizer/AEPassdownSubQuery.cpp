// The passdown of the sub-queries of conditions and value expressions.
#include "SQLEngine/AEOptimizer/AEPassdownSubQuery.h"

#include <utility>

#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// Puts the table in the place of the predicate's query and hands
        /// the query out.
        Support::AutoPtr<AENode> ReplaceQueryOfPredicate(AESubQuery* in_subQuery, Support::AutoPtr<AERelationalExpr> in_table)
        {
            // The parent decides which operand slot holds the sub-query; the setters differ by
            // predicate type, hence one case for each.
            AENode* parent = in_subQuery->GetParent();
            switch (parent->GetNodeType())
            {
                case AE_NT_BX_EXISTS:
                {
                    auto* exists = static_cast<AEExistsPredicate*>(parent->GetAsBooleanExpr());
                    QUARN_ASSERT(exists->GetOperand() == in_subQuery);
                    // Detach passes the ownership on to a pointer of the base type, so that one
                    // return type serves the three predicates.
                    Support::AutoPtr<AENode> old(exists->TakeOperand().Detach());
                    exists->SetOperand(std::move(in_table));
                    return old;
                }
                case AE_NT_BX_IN:
                {
                    auto* in = static_cast<AEInPredicate*>(parent->GetAsBooleanExpr());
                    QUARN_ASSERT(in->GetRightOperand() == in_subQuery);
                    Support::AutoPtr<AENode> old = in->TakeRightOperand();
                    in->SetRightOperand(std::move(in_table));
                    return old;
                }
                case AE_NT_BX_QUANTIFIEDCOMPARISON:
                {
                    auto* comparison = static_cast<AEQuantifiedComparison*>(parent->GetAsBooleanExpr());
                    QUARN_ASSERT(comparison->GetRightOperand() == in_subQuery);
                    Support::AutoPtr<AENode> old(comparison->TakeRightOperand().Detach());
                    comparison->SetRightOperand(std::move(in_table));
                    return old;
                }
                default:
                    // Other parents have no slot known here, and a table left unplaced would be
                    // lost, so the tree is rejected.
                    AE_THROW_INVALID_AET();
            }
        }
    }

    AEPassdownSubQuery::AEPassdownSubQuery(DSIExtOperationHandlerFactory* in_opHandlerFactory)
        : m_opHandlerFactory(in_opHandlerFactory)
    {
        QUARN_ASSERT(in_opHandlerFactory);
    }

    // Handles a sub-query used as a value. Its node stays in the expression in any case; just the
    // query below it is exchanged.
    void AEPassdownSubQuery::Passdown(AEValueSubQuery* in_node)
    {
        QUARN_ASSERT(in_node);
        // A correlated sub-query reads columns of the outer row, so it has no single result that
        // could be computed ahead of that row.
        if (in_node->IsCorrelated())
        {
            return;
        }
        // A new handler serves each call, since its result slot must be empty when a passdown
        // starts.
        Support::AutoPtr<AERelationalExpr> result = AERelationalExprHandler(m_opHandlerFactory).Passdown(in_node->GetOperand());
        if (result.IsNull())
        {
            return;
        }
        Support::AutoPtr<AERelationalExpr> old = in_node->TakeOperand();
        in_node->SetOperand(std::move(result));
    }

    // Handles the sub-query of an EXISTS, IN or quantified comparison. A result that is a table
    // replaces the sub-query node itself, while another kind of result replaces just the query
    // inside it.
    void AEPassdownSubQuery::Passdown(AESubQuery* in_node)
    {
        QUARN_ASSERT(in_node);
        if (in_node->IsCorrelated())
        {
            return;
        }
        Support::AutoPtr<AERelationalExpr> result = AERelationalExprHandler(m_opHandlerFactory).Passdown(in_node->GetOperand());
        if (result.IsNull())
        {
            return;
        }
        if (AE_NT_RX_TABLE != result->GetNodeType())
        {
            // Only a whole table stands in the predicate's place; anything
            // else stays the query of the sub-query.
            Support::AutoPtr<AERelationalExpr> old = in_node->TakeOperand();
            in_node->SetOperand(std::move(result));
            return;
        }
        AENode* parent = in_node->GetParent();
        // The parent is examined only on this path, because only here does the predicate itself
        // change.
        QUARN_ASSERT(parent && parent->IsBooleanExpr());
        // EXISTS asks whether there is a row and reads no column. IN and the quantified
        // comparisons compare with the one column of the sub-query, so column 0 has to be marked
        // as needed before the table takes over.
        if (AE_NT_BX_EXISTS != parent->GetNodeType())
        {
            // The builder refuses a sub-query of more columns here.
            QUARN_ASSERT(1 == result->GetColumnCount());
            result->SetDataNeeded(0, true);
        }
        // The returned pointer owns in_node, which is therefore deleted when this method ends and
        // must not be used after that by the caller.
        Support::AutoPtr<AENode> replaced = ReplaceQueryOfPredicate(in_node, std::move(result));
        QUARN_ASSERT(!replaced.IsNull());
    }
}
}
