// AERelationalExprHandler: offers one relational subtree to the data engine,
// bottom-up. Each visit first turns the node's operands into tables (in
// place), then offers the node itself to the matching handler of the data
// engine's factory; what the data engine takes comes back as the node that
// replaces the visited one, in most cases a table over the data engine's
// result set.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AESort;
    class DSIExtOperationHandlerFactory;

    class AERelationalExprHandler : public AENodeVisitor
    {
    public:
        explicit AERelationalExprHandler(DSIExtOperationHandlerFactory* in_opHandlerFactory);
        ~AERelationalExprHandler() override;

        /// The node that replaces io_queryOp, or null when io_queryOp stays
        /// (its operands may have been replaced all the same; a PIVOT may
        /// have been rewritten in the tree, so the caller re-reads its
        /// operand). The caller puts a result in io_queryOp's place.
        Support::AutoPtr<AERelationalExpr> Passdown(AEQueryOperation* io_queryOp);

        void VisitAggregate(AEAggregate* in_node) override;
        void VisitCommonTableExpr(AECommonTableExpr* in_node) override;
        void VisitCommonTableExprScope(AECommonTableExprScope* in_node) override;
        void VisitCrossJoin(AECrossJoin* in_node) override;
        void VisitDistinct(AEDistinct* in_node) override;
        void VisitExcept(AEExcept* in_node) override;
        void VisitIntersect(AEIntersect* in_node) override;
        void VisitJoin(AEJoin* in_node) override;
        void VisitPivot(AEPivot* in_node) override;
        void VisitProject(AEProject* in_node) override;
        void VisitSelect(AESelect* in_node) override;
        void VisitSubQuery(AESubQuery* in_node) override;
        void VisitTable(AETable* in_node) override;
        void VisitTableConstructor(AETableConstructor* in_node) override;
        void VisitTop(AETop* in_node) override;
        void VisitTopNSort(AETopNSort* in_node) override;
        void VisitUnion(AEUnion* in_node) override;
        void VisitNativeRelationalExpr(AENativeRelationalExpr* in_node) override;
        void VisitSort(AESort* in_node) override;
        void VisitInsertionTable(AEInsertionTable* in_node) override;
        void VisitUnpivot(AEUnpivot* in_node) override;

    private:
        void SetResult(Support::AutoPtr<AERelationalExpr> in_result);

        void CreateAggregateTable(AEAggregate* in_node, Support::SharedPtr<DSIExtResultSet> in_resultSet);

        DSIExtOperationHandlerFactory* m_opHandlerFactory;
        Support::AutoPtr<AERelationalExpr> m_result;
    };

    /// Offers every sub-query of a condition (scalar ones and those of EXISTS,
    /// IN and quantified comparisons) to the data engine, not descending into
    /// them.
    void AEPassdownConditionSubQueries(AENode* in_tree, DSIExtOperationHandlerFactory* in_opHandlerFactory);

    /// The same for value lists: scalar sub-queries only.
    void AEPassdownValueListSubQueries(AENode* in_tree, DSIExtOperationHandlerFactory* in_opHandlerFactory);
}
}
