// AEBooleanExprRewriterT: every value operand of a condition handed to the
// value rewriter of the same rule.
#include "SQLEngine/AEBuilder/AEValueExprRewriter.h"

#include "AEConditionOperandWalk.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The value rewriter of a rule, as the operand walk calls it.
        template <typename TRule>
        struct ValueRewriter
        {
            // Applies one rule to a condition by sending the value operands of its predicates to
            // AEValueExprRewriterT of that same rule. The static Rewrite makes a rewriter for the
            // scope and dispatches the root; connectives lead back to the member Rewrite for each
            // operand that is neither AND nor OR, and predicates end in the shared operand walk.
            // The tree is changed in place, so callers keep their pointer to the root. TRule
            // supplies both the value rewriting and the reaction to a node that is no condition.
            static Support::SharedPtr<AEValueExpr> Apply(AEValueExpr* in_expr,
                                                         Support::SharedPtr<AEQueryScope> in_queryScope)
            {
                return AEValueExprRewriterT<TRule>::Rewrite(in_expr, std::move(in_queryScope));
            }

            static void Apply(AEValueList* in_list, Support::SharedPtr<AEQueryScope> in_queryScope)
            {
                AEValueExprRewriterT<TRule>::Rewrite(in_list, std::move(in_queryScope));
            }
        };

        // Binds the operand walk to one rule, so that the visits below differ between rules only
        // in the template argument.
        template <typename TRule>
        using Operands = ConditionOperands::Rewrite<ValueRewriter<TRule>>;
    }

    template <typename TRule>
    AEBooleanExprRewriterT<TRule>::AEBooleanExprRewriterT(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        // The parameter is empty after the move in the initializer list, so the check has to read
        // the member.
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    template <typename TRule>
    AEBooleanExprRewriterT<TRule>::~AEBooleanExprRewriterT() = default;

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::Rewrite(AEBooleanExpr* in_boolExpr, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_boolExpr && "in_boolExpr");
        AEBooleanExprRewriterT rewriter(std::move(in_queryScope));
        // Goes on to the member overload that takes only a node; the scope now lives in the
        // rewriter.
        rewriter.Rewrite(static_cast<AENode*>(in_boolExpr));
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::Rewrite(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        in_node->AcceptVisitor(*this);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::RewriteBinary(AEBinaryBooleanExprBase* in_node)
    {
        // For `a AND b OR c` the walk calls Rewrite on a, b and c in that order, without a native
        // stack frame per connective.
        ConditionOperands::WalkConnectives(in_node, *this);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitAnd(AEAnd* in_node)
    {
        RewriteBinary(in_node);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitOr(AEOr* in_node)
    {
        RewriteBinary(in_node);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitNot(AENot* in_node)
    {
        // NOT is followed by recursion, not by the walk's own stack; an AND or OR beneath it
        // starts a new walk.
        Rewrite(static_cast<AENode*>(in_node->GetOperand()));
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitComparison(AEComparison* in_node)
    {
        Operands<TRule>::Comparison(in_node, m_queryScope);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitInPredicate(AEInPredicate* in_node)
    {
        // The right side is rewritten only when it is a value list; a sub-query there stays
        // untouched.
        Operands<TRule>::InPredicate(in_node, m_queryScope);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitLikePredicate(AELikePredicate* in_node)
    {
        // The operands are taken out and replaced by what the rewriter returns, so pointers to the
        // old operands must not be kept across this call.
        Operands<TRule>::LikePredicate(in_node, m_queryScope);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitNullPredicate(AENullPredicate* in_node)
    {
        Operands<TRule>::NullPredicate(in_node, m_queryScope);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        Operands<TRule>::QuantifiedComparison(in_node, m_queryScope);
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::VisitExistsPredicate(AEExistsPredicate*)
    {
    }

    template <typename TRule>
    void AEBooleanExprRewriterT<TRule>::DefaultVisit(AENode* in_node)
    {
        // The rule decides what a node that is no condition leads to.
        TRule::NotACondition(in_node);
    }

    // The member templates are defined in this source, so a further rule needs its own
    // instantiation here or its users will not link.
    template class AEBooleanExprRewriterT<AEGroupingRule>;
    template class AEBooleanExprRewriterT<AEOuterRefRule>;
}
}
