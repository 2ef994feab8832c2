// Grouping composition: in a block that aggregates, every value of the select
// list and of HAVING must be computable from the aggregated rows.
// AEValueExprComposer replaces a sub-expression equal to a grouping
// expression by a proxy column of it, registers aggregates with the scope
// (replacing them by proxy columns) and refuses any other column.
// AEBooleanExprProcessor hands every value operand of a condition to it.
// Both rewrite the tree in place.
#pragma once

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEValueExpr.h"
#include "SQLEngine/AETree/AEValueList.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;

    class AEValueExprComposer : public AENodeVisitor
    {
    public:
        explicit AEValueExprComposer(Support::SharedPtr<AEQueryScope> in_queryScope);
        ~AEValueExprComposer() override;

        /// The composed expression: the same node rewritten inside, or the
        /// proxy column that stands for it.
        static Support::SharedPtr<AEValueExpr> Compose(AEValueExpr* in_valueExpr, Support::SharedPtr<AEQueryScope> in_queryScope);

        /// Composes every element in place ("InvalidArgument" for an empty list).
        static void Compose(AEValueList* in_valueList, Support::SharedPtr<AEQueryScope> in_queryScope);

        Support::SharedPtr<AEValueExpr> Compose(AEValueExpr* in_node);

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
        /// Whether the expression equals a grouping expression of the scope;
        /// the proxy column standing for it is then the result.
        bool CreateEquivalent(AEValueExpr* in_valueExpr);
        void ComposeBinary(AEValueExpr* in_node);
        void ComposeUnary(AEValueExpr* in_node);
        void ComposeAggregate(AEValueExpr* in_node);
        void Keep(AEValueExpr* in_node);

        Support::SharedPtr<AEQueryScope> m_queryScope;
        Support::SharedPtr<AEValueExpr> m_composedValueExpr;
    };

    class AEBooleanExprProcessor : public AENodeVisitor
    {
    public:
        explicit AEBooleanExprProcessor(Support::SharedPtr<AEQueryScope> in_queryScope);
        ~AEBooleanExprProcessor() override;

        static void Process(AEBooleanExpr* in_boolExpr, Support::SharedPtr<AEQueryScope> in_queryScope);
        void Process(AENode* in_node);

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
        void ProcessBinary(AEBinaryBooleanExprBase* in_node);

        Support::SharedPtr<AEQueryScope> m_queryScope;
    };
}
}
