// ETBooleanExprMaterializer: hands one algebraic condition to the
// materializer's operation of its kind and links the algebraic node to the
// execution condition built for it. Its second entry builds only a chosen
// set of the conjuncts of an AND tree (the part of a filter nobody below
// took). Made on the stack for one call.
#pragma once

#include <set>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class ETBooleanExpr;
    class ETMaterializer;

    class ETBooleanExprMaterializer : public AENodeVisitor
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETBooleanExprMaterializer(ETMaterializer* in_materializer);
        ~ETBooleanExprMaterializer() override;

        /// The condition built for in_node (null throws the invalid-argument
        /// error; a kind without a visit here, "InvalidOperation").
        Support::AutoPtr<ETBooleanExpr> Materialize(AEBooleanExpr* in_node);

        /// Only the conjuncts of in_node's AND tree that are in in_keep,
        /// joined by AND in their left-to-right order (the rightmost is built
        /// first); TRUE when none is. The AND nodes themselves get no link.
        /// The joins form a balanced tree, so a long list of conjuncts is
        /// evaluated and destroyed without deep recursion.
        Support::AutoPtr<ETBooleanExpr> Materialize(AEBooleanExpr* in_node, const std::set<AEBooleanExpr*>& in_keep);

        void VisitAnd(AEAnd* in_node) override;
        void VisitBooleanTrue(AEBooleanTrue* in_node) override;
        void VisitComparison(AEComparison* in_node) override;
        void VisitExistsPredicate(AEExistsPredicate* in_node) override;
        void VisitInPredicate(AEInPredicate* in_node) override;
        void VisitLikePredicate(AELikePredicate* in_node) override;
        void VisitNot(AENot* in_node) override;
        void VisitNullPredicate(AENullPredicate* in_node) override;
        void VisitOr(AEOr* in_node) override;
        void VisitQuantifiedComparison(AEQuantifiedComparison* in_node) override;

    private:
        /// The node's visit, its result checked and linked to the node.
        Support::AutoPtr<ETBooleanExpr> Build(AEBooleanExpr* in_node);

        ETMaterializer* m_materializer;
        Support::AutoPtr<ETBooleanExpr> m_etBoolExpr;
    };
}
}
