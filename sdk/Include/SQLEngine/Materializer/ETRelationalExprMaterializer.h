// ETRelationalExprMaterializer: hands one algebraic relational node to the
// materializer's operation of its kind and keeps the node built for it.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AERelationalExpr;
    class ETMaterializer;
    class ETRelationalExpr;
    class IPushDownContainer;

    class ETRelationalExprMaterializer : public AENodeVisitor
    {
    public:
        /// A null materializer throws the invalid-argument error; the
        /// container (not owned, may be null) goes to every operation that takes one.
        ETRelationalExprMaterializer(ETMaterializer* in_materializer, IPushDownContainer* in_container);
        ~ETRelationalExprMaterializer() override;

        /// The node built for in_node; the materializer is empty again afterwards.
        Support::AutoPtr<ETRelationalExpr> Materialize(AERelationalExpr* in_node);

        void VisitAggregate(AEAggregate* in_node) override;
        void VisitCrossJoin(AECrossJoin* in_node) override;
        void VisitDistinct(AEDistinct* in_node) override;
        void VisitDummyTable(AEDummyTable* in_node) override;
        void VisitExcept(AEExcept* in_node) override;
        void VisitInsertionTable(AEInsertionTable* in_node) override;
        void VisitIntersect(AEIntersect* in_node) override;
        void VisitJoin(AEJoin* in_node) override;
        void VisitNativeRelationalExpr(AENativeRelationalExpr* in_node) override;
        void VisitProcedure(AEProcedure* in_node) override;
        void VisitProject(AEProject* in_node) override;
        void VisitSelect(AESelect* in_node) override;
        void VisitSort(AESort* in_node) override;
        void VisitSubQuery(AESubQuery* in_node) override;
        void VisitTable(AETable* in_node) override;
        void VisitTableConstructor(AETableConstructor* in_node) override;
        void VisitTop(AETop* in_node) override;
        void VisitTopNSort(AETopNSort* in_node) override;
        void VisitUnion(AEUnion* in_node) override;
        void VisitUnpivot(AEUnpivot* in_node) override;

        /// The scope leaves no node: its operand is materialized in its place.
        void VisitCommonTableExprScope(AECommonTableExprScope* in_node) override;

        /// Refused: a common-table expression is never materialized directly.
        void VisitCommonTableExpr(AECommonTableExpr* in_node) override;

    private:
        void Keep(Support::AutoPtr<ETRelationalExpr> in_node);

        ETMaterializer* m_materializer;
        IPushDownContainer* m_container;
        Support::AutoPtr<ETRelationalExpr> m_etRelExpr;
    };
}
}
