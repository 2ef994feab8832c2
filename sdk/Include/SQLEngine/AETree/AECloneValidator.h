// AECloneValidator: after a statement tree is copied, re-binds the copy's
// cross references (columns to their named relations, proxy columns to their
// relations, common-table-expression references to their WITH clauses) to the
// copied nodes, and refuses a copy that still refers into its source.
// One validator serves one walk over one new tree.
#pragma once

#include <map>
#include <vector>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECloneValidator : public AENodeVisitor
    {
    public:
        AECloneValidator() = default;
        AECloneValidator(const AECloneValidator&) = delete;
        AECloneValidator& operator=(const AECloneValidator&) = delete;

        /// Walks the node of the new tree and everything below it; done when
        /// the call returns. The walk keeps its own list of the nodes still to
        /// visit, so a chain of ten thousand operators takes no more stack
        /// than one.
        void Validate(AENode* io_node);

        /// Records a copied node under the node it was copied from.
        void CacheClone(AERelationalExpr* in_clone);
        void CacheClone(AEWithClause* in_clone);

        /// The copy of a source node; a node that was not copied with the
        /// tree is a logic error.
        AERelationalExpr* GetClone(const AERelationalExpr& in_original) const;
        AEWithClause* GetClone(const AEWithClause& in_original) const;

        void ValidateBinaryValueExpr(AENode* in_node);
        void ValidateUnaryValueExpr(AENode* in_node);

        void VisitAnd(AEAnd* in_node) override;
        void VisitOr(AEOr* in_node) override;
        void VisitBooleanTrue(AEBooleanTrue* in_node) override;
        void VisitComparison(AEComparison* in_node) override;
        void VisitExistsPredicate(AEExistsPredicate* in_node) override;
        void VisitInPredicate(AEInPredicate* in_node) override;
        void VisitLikePredicate(AELikePredicate* in_node) override;
        void VisitNot(AENot* in_node) override;
        void VisitNullPredicate(AENullPredicate* in_node) override;
        void VisitQuantifiedComparison(AEQuantifiedComparison* in_node) override;
        void VisitAggregate(AEAggregate* in_node) override;
        void VisitCommonTableExpr(AECommonTableExpr* in_node) override;
        void VisitCommonTableExprScope(AECommonTableExprScope* in_node) override;
        void VisitCrossJoin(AECrossJoin* in_node) override;
        void VisitDistinct(AEDistinct* in_node) override;
        void VisitDummyTable(AEDummyTable* in_node) override;
        void VisitExcept(AEExcept* in_node) override;
        void VisitIntersect(AEIntersect* in_node) override;
        void VisitJoin(AEJoin* in_node) override;
        void VisitProject(AEProject* in_node) override;
        void VisitSelect(AESelect* in_node) override;
        void VisitSubQuery(AESubQuery* in_node) override;
        void VisitTable(AETable* in_node) override;
        void VisitTableConstructor(AETableConstructor* in_node) override;
        void VisitTop(AETop* in_node) override;
        void VisitTopNSort(AETopNSort* in_node) override;
        void VisitUnion(AEUnion* in_node) override;
        void VisitCreateTableAsSelect(AECreateTableAsSelect* in_node) override;
        void VisitInsert(AEInsert* in_node) override;
        void VisitNativeRelationalExpr(AENativeRelationalExpr* in_node) override;
        void VisitNativeValueExpr(AENativeValueExpr* in_node) override;
        void VisitProcedure(AEProcedure* in_node) override;
        void VisitQuery(AEQuery* in_node) override;
        void VisitSearchedDelete(AESearchedDelete* in_node) override;
        void VisitSearchedUpdate(AESearchedUpdate* in_node) override;
        void VisitSetClause(AESetClause* in_node) override;
        void VisitSetClauseList(AESetClauseList* in_node) override;
        void VisitMerge(AEMerge* in_node) override;
        void VisitSearchedUpsert(AESearchedUpsert* in_node) override;
        void VisitWithClause(AEWithClause* in_node) override;
        void VisitAdd(AEAdd* in_node) override;
        void VisitAggrFunction(AEAggrFunction* in_node) override;
        void VisitColumn(AEColumn* in_node) override;
        void VisitCountStarAggrFunction(AECountStarAggrFunction* in_node) override;
        void VisitCustomAggregateFn(AECustomAggregateFn* in_node) override;
        void VisitCustomScalarFn(AECustomScalarFn* in_node) override;
        void VisitDefault(AEDefault* in_node) override;
        void VisitDivide(AEDivide* in_node) override;
        void VisitLiteral(AELiteral* in_node) override;
        void VisitIntervalLiteral(AEIntervalLiteral* in_node) override;
        void VisitMultiply(AEMultiply* in_node) override;
        void VisitNegate(AENegate* in_node) override;
        void VisitNull(AENull* in_node) override;
        void VisitParameter(AEParameter* in_node) override;
        void VisitProcedureCall(AEProcedureCall* in_node) override;
        void VisitProxyColumn(AEProxyColumn* in_node) override;
        void VisitRename(AERename* in_node) override;
        void VisitScalarFn(AEScalarFn* in_node) override;
        void VisitSearchedCase(AESearchedCase* in_node) override;
        void VisitSearchedWhenClause(AESearchedWhenClause* in_node) override;
        void VisitSimpleCase(AESimpleCase* in_node) override;
        void VisitSimpleWhenClause(AESimpleWhenClause* in_node) override;
        void VisitSubtract(AESubtract* in_node) override;
        void VisitValueSubQuery(AEValueSubQuery* in_node) override;
        void VisitValueList(AEValueList* in_node) override;
        void VisitSort(AESort* in_node) override;
        void VisitInsertionTable(AEInsertionTable* in_node) override;
        void VisitPivot(AEPivot* in_node) override;
        void VisitPivotColumn(AEPivotColumn* in_node) override;
        void VisitPivotColumnList(AEPivotColumnList* in_node) override;
        void VisitUnpivot(AEUnpivot* in_node) override;
        void VisitUnpivotGroupDefinition(AEUnpivotGroupDefinition* in_node) override;
        void VisitUnpivotGroupDefinitionList(AEUnpivotGroupDefinitionList* in_node) override;
        void VisitBooleanValue(AEBooleanValueExpr* in_node) override;

    private:
        /// Validates the children from in_first on, in child order, skipping
        /// empty places, after the visit that asks.
        void ValidateChildren(AENode* in_node, quarn_uint32 in_first = 0);

        /// Leaves the node to the running walk, which takes it after the
        /// current visit returns and before what was queued earlier; a visit
        /// that still has work after a child is done calls Validate instead.
        void Defer(AENode* io_node);

        std::vector<AENode*> m_pending;
        quarn_uint32 m_walks = 0;
        std::map<const AERelationalExpr*, AERelationalExpr*> m_cloneMap;
        std::map<const AEWithClause*, AEWithClause*> m_withClauseCloneMap;
    };
}
}
