// ETBooleanExprMaterializer: one dispatch per condition kind, and the
// conjuncts of an AND tree that a filter still has to evaluate (those that
// run a sub-query last).
#include "SQLEngine/Materializer/ETBooleanExprMaterializer.h"

#include <vector>

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/Materializer/ETOrChain.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Whether the condition runs a sub-query (EXISTS, IN or a quantified
    /// comparison over one, a scalar sub-query), for each row it is asked on.
    bool RunsSubQuery(AEBooleanExpr* in_condition)
    {
        AETreeWalker walker(in_condition);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (node->IsRelationalExpr() || (AE_NT_VX_SUBQUERY == node->GetNodeType()))
            {
                return true;
            }
        }
        return false;
    }
}

    ETBooleanExprMaterializer::ETBooleanExprMaterializer(ETMaterializer* in_materializer) :
        m_materializer(in_materializer)
    {
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETBooleanExprMaterializer::~ETBooleanExprMaterializer() = default;

    Support::AutoPtr<ETBooleanExpr> ETBooleanExprMaterializer::Build(AEBooleanExpr* in_node)
    {
        in_node->AcceptVisitor(*this);
        QUARN_ASSERT(!m_etBoolExpr.IsNull());
        in_node->SetMaterializedExpr(m_etBoolExpr.Get());
        return std::move(m_etBoolExpr);
    }

    Support::AutoPtr<ETBooleanExpr> ETBooleanExprMaterializer::Materialize(AEBooleanExpr* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return Build(in_node);
    }

    Support::AutoPtr<ETBooleanExpr> ETBooleanExprMaterializer::Materialize(AEBooleanExpr* in_node,
                                                                           const std::set<AEBooleanExpr*>& in_keep)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The AND tree is walked with a stack of its own, the right operand
        // taken first; the conjuncts kept are joined afterwards in their
        // left-to-right order, those that run a sub-query last: the filter
        // stops at the first conjunct that is not TRUE, so the plain ones
        // then spare the sub-query most rows (the optimizer may have placed
        // a sub-query's conjunct first when it moved the others).
        std::vector<AEBooleanExpr*> stack{in_node};
        std::vector<Support::AutoPtr<ETBooleanExpr>> taken;
        std::vector<Support::AutoPtr<ETBooleanExpr>> takenWithSubQuery;
        while (!stack.empty())
        {
            AEBooleanExpr* node = stack.back();
            stack.pop_back();
            if (AE_NT_BX_AND == node->GetNodeType())
            {
                AEAnd* conjunction = node->GetAsAnd();
                stack.push_back(conjunction->GetLeftOperand());
                stack.push_back(conjunction->GetRightOperand());
            }
            else if (0 != in_keep.count(node))
            {
                (RunsSubQuery(node) ? takenWithSubQuery : taken).push_back(Build(node));
            }
        }
        if (taken.empty() && takenWithSubQuery.empty())
        {
            return Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue());
        }
        std::vector<Support::AutoPtr<ETBooleanExpr>> ordered;
        ordered.reserve(taken.size() + takenWithSubQuery.size());
        for (std::vector<Support::AutoPtr<ETBooleanExpr>>* group : {&taken, &takenWithSubQuery})
        {
            for (auto it = group->rbegin(); it != group->rend(); ++it)
            {
                ordered.push_back(std::move(*it));
            }
        }
        return BuildBalancedOr(std::move(ordered),
                               [](Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right) {
                                   return Support::AutoPtr<ETBooleanExpr>(
                                       new ETAnd(std::move(in_left), std::move(in_right)));
                               });
    }

#define QUARN_ET_BOOLEAN_VISIT(Name, AEClass)                                 \
    void ETBooleanExprMaterializer::Visit##Name(AEClass* in_node)             \
    {                                                                         \
        m_etBoolExpr = m_materializer->Materialize##Name(in_node);            \
    }
    QUARN_ET_BOOLEAN_VISIT(And, AEAnd)
    QUARN_ET_BOOLEAN_VISIT(BooleanTrue, AEBooleanTrue)
    QUARN_ET_BOOLEAN_VISIT(Comparison, AEComparison)
    QUARN_ET_BOOLEAN_VISIT(ExistsPredicate, AEExistsPredicate)
    QUARN_ET_BOOLEAN_VISIT(InPredicate, AEInPredicate)
    QUARN_ET_BOOLEAN_VISIT(LikePredicate, AELikePredicate)
    QUARN_ET_BOOLEAN_VISIT(Not, AENot)
    QUARN_ET_BOOLEAN_VISIT(NullPredicate, AENullPredicate)
    QUARN_ET_BOOLEAN_VISIT(Or, AEOr)
    QUARN_ET_BOOLEAN_VISIT(QuantifiedComparison, AEQuantifiedComparison)
#undef QUARN_ET_BOOLEAN_VISIT
}
}
