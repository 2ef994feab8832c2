// The grouping rewrites of value expressions and conditions.  In a block that
// aggregates, every value of the select list and of HAVING must be computable
// from the aggregated rows: a sub-expression equal to a grouping expression
// becomes a proxy column of it, an aggregate is registered with its scope
// (and replaced by a proxy column), any other column is refused.  The same
// holds for what a sub-query refers to in an enclosing query that is building
// its HAVING condition or an aggregating select list.  One walk does both; a
// rule says which scope an expression is matched against and what columns,
// aggregates and nodes of other kinds become:
// - AEGroupingRule, the block's own values: AEValueExprComposer, and
//   AEBooleanExprProcessor for every value operand of a condition;
// - AEOuterRefRule, a sub-query's references to enclosing blocks:
//   AEValueExprOuterRefProcessor and AEBooleanExprOuterRefProcessor.
// Both rewrite the tree in place.
#pragma once

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AECaseExprBase;

    template <typename TRule>
    class AEValueExprRewriterT : public AENodeVisitor
    {
    public:
        explicit AEValueExprRewriterT(Support::SharedPtr<AEQueryScope> in_queryScope);
        ~AEValueExprRewriterT() override;

        /// The rewritten expression: the same node rewritten inside, or the
        /// proxy column that stands for it.
        static Support::SharedPtr<AEValueExpr> Rewrite(AEValueExpr* in_valueExpr,
                                                       Support::SharedPtr<AEQueryScope> in_queryScope);

        /// Rewrites every element in place ("InvalidArgument" for an empty list).
        static void Rewrite(AEValueList* in_valueList, Support::SharedPtr<AEQueryScope> in_queryScope);

        Support::SharedPtr<AEValueExpr> Rewrite(AEValueExpr* in_node);

        void VisitBooleanValue(AEBooleanValueExpr* in_node) override;
        void VisitNativeValueExpr(AENativeValueExpr* in_node) override;
        void VisitAdd(AEAdd* in_node) override;
        void VisitAggrFunction(AEAggrFunction* in_node) override;
        void VisitColumn(AEColumn* in_node) override;
        void VisitCountStarAggrFunction(AECountStarAggrFunction* in_node) override;
        void VisitCustomAggregateFn(AECustomAggregateFn* in_node) override;
        void VisitCustomScalarFn(AECustomScalarFn* in_node) override;
        void VisitDivide(AEDivide* in_node) override;
        void VisitLiteral(AELiteral* in_node) override;
        void VisitIntervalLiteral(AEIntervalLiteral* in_node) override;
        void VisitMultiply(AEMultiply* in_node) override;
        void VisitNegate(AENegate* in_node) override;
        void VisitNull(AENull* in_node) override;
        void VisitParameter(AEParameter* in_node) override;
        void VisitProxyColumn(AEProxyColumn* in_node) override;
        void VisitRename(AERename* in_node) override;
        void VisitScalarFn(AEScalarFn* in_node) override;
        void VisitSearchedCase(AESearchedCase* in_node) override;
        void VisitSearchedWhenClause(AESearchedWhenClause* in_node) override;
        void VisitSimpleCase(AESimpleCase* in_node) override;
        void VisitSimpleWhenClause(AESimpleWhenClause* in_node) override;
        void VisitSubtract(AESubtract* in_node) override;
        void VisitValueSubQuery(AEValueSubQuery* in_node) override;
        void DefaultVisit(AENode* in_node) override;

    private:
        friend TRule;

        /// The proxy column of the grouping expression in_valueExpr equals in
        /// the scope the rule matches it against; null when there is none.
        Support::SharedPtr<AEValueExpr> Equivalent(AEValueExpr* in_valueExpr) const;
        /// The same, with the one query scope of the expression's columns
        /// (null: none, or several) already found.
        Support::SharedPtr<AEValueExpr> EquivalentIn(AEValueExpr* in_valueExpr, AEQueryScope* in_found) const;
        /// Whether the expression stands for a grouping expression; its proxy
        /// column is then the result.
        bool CreateEquivalent(AEValueExpr* in_valueExpr);
        Support::SharedPtr<AEValueExpr> RewriteNested(AEValueExpr* in_valueExpr) const;
        /// A function or native value: whole, else its arguments (may be null).
        void RewriteCall(AEValueExpr* in_node, AEValueList* in_arguments);
        void RewriteElseClause(AECaseExprBase* in_node);
        /// A node of two operands: whole, else its operands.
        void RewriteBinary(AEValueExpr* in_node);
        /// The operands of a node of two operands, a negation or a rename;
        /// nested arithmetic and signs without recursion.
        void RewriteOperands(AEValueExpr* in_node);
        void Keep(AEValueExpr* in_node);

        Support::SharedPtr<AEQueryScope> m_queryScope;
        Support::SharedPtr<AEValueExpr> m_rewritten;
    };

    template <typename TRule>
    class AEBooleanExprRewriterT : public AENodeVisitor
    {
    public:
        explicit AEBooleanExprRewriterT(Support::SharedPtr<AEQueryScope> in_queryScope);
        ~AEBooleanExprRewriterT() override;

        static void Rewrite(AEBooleanExpr* in_boolExpr, Support::SharedPtr<AEQueryScope> in_queryScope);
        void Rewrite(AENode* in_node);

        void VisitAnd(AEAnd* in_node) override;
        void VisitComparison(AEComparison* in_node) override;
        void VisitExistsPredicate(AEExistsPredicate* in_node) override;
        void VisitInPredicate(AEInPredicate* in_node) override;
        void VisitLikePredicate(AELikePredicate* in_node) override;
        void VisitNot(AENot* in_node) override;
        void VisitNullPredicate(AENullPredicate* in_node) override;
        void VisitOr(AEOr* in_node) override;
        void VisitQuantifiedComparison(AEQuantifiedComparison* in_node) override;
        void DefaultVisit(AENode* in_node) override;

    private:
        void RewriteBinary(AEBinaryBooleanExprBase* in_node);

        Support::SharedPtr<AEQueryScope> m_queryScope;
    };

    /// Whose grouping expressions and aggregates a rewrite is over: the
    /// block's own (for its select list and HAVING), or those of the blocks
    /// enclosing a sub-query that it refers to while they aggregate.
    enum class AEGroupingTarget
    {
        OWN_BLOCK,
        ENCLOSING_BLOCKS
    };

    /// What differs between the two rewrites.
    template <AEGroupingTarget TTarget>
    struct AEGroupingRuleT
    {
        using Rewriter = AEValueExprRewriterT<AEGroupingRuleT>;

        /// A boolean value as a whole may stand for a grouping expression
        /// of the block's own.
        static constexpr bool BOOLEAN_VALUE_MAY_BE_GROUPED = (AEGroupingTarget::OWN_BLOCK == TTarget);

        /// The scope an expression whose columns all belong to in_found is
        /// matched against, or null: the block's own, or an enclosing scope
        /// that is building HAVING or an aggregating select list.
        static AEQueryScope* MatchScope(AEQueryScope* in_found, AEQueryScope* in_own);
        static void Column(Rewriter& io_rewriter, AEColumn* in_node);
        static void Aggregate(Rewriter& io_rewriter, AEValueExpr* in_node);
        static void CountStar(Rewriter& io_rewriter, AECountStarAggrFunction* in_node);
        static void ProxyColumn(Rewriter& io_rewriter, AEProxyColumn* in_node);
        /// What a node of a condition that is no predicate raises.
        [[noreturn]] static void NotACondition(AENode* in_node);
    };

    using AEGroupingRule = AEGroupingRuleT<AEGroupingTarget::OWN_BLOCK>;
    using AEOuterRefRule = AEGroupingRuleT<AEGroupingTarget::ENCLOSING_BLOCKS>;

    using AEValueExprComposer = AEValueExprRewriterT<AEGroupingRule>;
    using AEBooleanExprProcessor = AEBooleanExprRewriterT<AEGroupingRule>;
    using AEValueExprOuterRefProcessor = AEValueExprRewriterT<AEOuterRefRule>;
    using AEBooleanExprOuterRefProcessor = AEBooleanExprRewriterT<AEOuterRefRule>;

    extern template struct AEGroupingRuleT<AEGroupingTarget::OWN_BLOCK>;
    extern template struct AEGroupingRuleT<AEGroupingTarget::ENCLOSING_BLOCKS>;
    extern template class AEValueExprRewriterT<AEGroupingRule>;
    extern template class AEValueExprRewriterT<AEOuterRefRule>;
    extern template class AEBooleanExprRewriterT<AEGroupingRule>;
    extern template class AEBooleanExprRewriterT<AEOuterRefRule>;
}
}
