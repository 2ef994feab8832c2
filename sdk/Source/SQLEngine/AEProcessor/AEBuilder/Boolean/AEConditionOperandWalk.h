// The walk that the grouping composition and the outer-reference processing
// of a condition share: every value operand of the condition is handed to a
// value rewriter.  Which rewriter, and what a node that is no condition
// raises, stays with each of them.  Internal to their sources.
#pragma once

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/ThreadSafeSharedObject.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
namespace ConditionOperands
{
    /// Hands every operand of a chain of AND and OR that is not itself an AND
    /// or an OR to in_visitor.Rewrite.  The chain is walked with a stack of
    /// its own, left operand first, so that its length costs no native stack.
    template <typename Visitor>
    void WalkConnectives(AEBinaryBooleanExprBase* in_node, Visitor& in_visitor)
    {
        std::vector<AEBooleanExpr*> pending{in_node->GetRightOperand(), in_node->GetLeftOperand()};
        while (!pending.empty())
        {
            AEBooleanExpr* node = pending.back();
            pending.pop_back();
            const AENodeType type = node->GetNodeType();
            if ((AE_NT_BX_AND == type) || (AE_NT_BX_OR == type))
            {
                AEBinaryBooleanExprBase* connective = static_cast<AEBinaryBooleanExprBase*>(node);
                pending.push_back(connective->GetRightOperand());
                pending.push_back(connective->GetLeftOperand());
                continue;
            }
            in_visitor.Rewrite(node);
        }
    }

    /// The value operands of each predicate handed to Rewriter, which offers
    /// an Apply for a single value (returning what stands for it) and one for
    /// a list (rewritten in place), as the value rewriters themselves do.
    template <typename Rewriter>
    struct Rewrite
    {
        static void Comparison(AEComparison* in_node, const Support::SharedPtr<AEQueryScope>& in_queryScope)
        {
            Rewriter::Apply(in_node->GetLeftOperand(), in_queryScope);
            Rewriter::Apply(in_node->GetRightOperand(), in_queryScope);
        }

        static void InPredicate(AEInPredicate* in_node, const Support::SharedPtr<AEQueryScope>& in_queryScope)
        {
            Rewriter::Apply(in_node->GetLeftOperand(), in_queryScope);
            AENode* right = in_node->GetRightOperand();
            if (AE_NT_VALUELIST == right->GetNodeType())
            {
                Rewriter::Apply(static_cast<AEValueList*>(right), in_queryScope);
            }
        }

        static void LikePredicate(AELikePredicate* in_node, const Support::SharedPtr<AEQueryScope>& in_queryScope)
        {
            Support::SharedPtr<AEValueExpr> left = in_node->TakeLeftOperand();
            in_node->SetLeftOperand(Rewriter::Apply(left.Get(), in_queryScope));
            Support::SharedPtr<AEValueExpr> right = in_node->TakeRightOperand();
            in_node->SetRightOperand(Rewriter::Apply(right.Get(), in_queryScope));
            if (in_node->HasEscapeCharacter())
            {
                Support::SharedPtr<AEValueExpr> escape = in_node->TakeEscapeCharacter();
                in_node->SetEscapeCharacter(Rewriter::Apply(escape.Get(), in_queryScope));
            }
        }

        static void NullPredicate(AENullPredicate* in_node, const Support::SharedPtr<AEQueryScope>& in_queryScope)
        {
            Rewriter::Apply(in_node->GetOperand(), in_queryScope);
        }

        static void QuantifiedComparison(AEQuantifiedComparison* in_node, const Support::SharedPtr<AEQueryScope>& in_queryScope)
        {
            Rewriter::Apply(in_node->GetLeftOperand(), in_queryScope);
        }
    };
}
}
}
