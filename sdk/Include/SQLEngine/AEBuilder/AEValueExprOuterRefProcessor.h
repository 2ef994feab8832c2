// Outer-reference processing: the expressions of a sub-query may refer to
// columns of enclosing queries.  When the enclosing query is building its
// HAVING condition, or an aggregating select list, such a reference must name
// one of its grouping expressions (it becomes a proxy column of it) and an
// aggregate over its columns belongs to it (registered there, replaced by a
// proxy column).  AEValueExprOuterRefProcessor walks a value expression,
// AEBooleanExprOuterRefProcessor every value operand of a condition; both
// rewrite the tree in place.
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

    class AEValueExprOuterRefProcessor : public AENodeVisitor
    {
    public:
        explicit AEValueExprOuterRefProcessor(Support::SharedPtr<AEQueryScope> in_queryScope);
        ~AEValueExprOuterRefProcessor() override;

        /// The processed expression: the same node rewritten inside, or the
        /// proxy column of the enclosing scope that stands for it.
        static Support::SharedPtr<AEValueExpr> Process(AEValueExpr* in_valueExpr, Support::SharedPtr<AEQueryScope> in_queryScope);

        /// Processes every element in place ("InvalidArgument" for an empty list).
        static void Process(AEValueList* in_valueList, Support::SharedPtr<AEQueryScope> in_queryScope);

        Support::SharedPtr<AEValueExpr> Process(AEValueExpr* in_node);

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
        /// Whether the expression's columns all belong to one enclosing scope
        /// that aggregates and it equals a grouping expression there; the
        /// proxy column standing for it is then the result.
        bool CreateEquivalent(AEValueExpr* in_valueExpr);
        void ProcessBinary(AEValueExpr* in_node);
        void ProcessUnary(AEValueExpr* in_node);
        void ProcessAggregate(AEValueExpr* in_node);
        void Keep(AEValueExpr* in_node);

        Support::SharedPtr<AEQueryScope> m_queryScope;
        Support::SharedPtr<AEValueExpr> m_processedValExpr;
    };

    class AEBooleanExprOuterRefProcessor : public AENodeVisitor
    {
    public:
        explicit AEBooleanExprOuterRefProcessor(Support::SharedPtr<AEQueryScope> in_queryScope);
        ~AEBooleanExprOuterRefProcessor() override;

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
