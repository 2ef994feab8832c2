// DSIExtBooleanExprPassdownVisitor: routes a condition node to the filter
// handler's operation of its kind; it does not descend into operands.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtBooleanExprPassdownVisitor : public AENodeVisitor
    {
    public:
        explicit DSIExtBooleanExprPassdownVisitor(DSIExtAbstractBooleanExprHandler* in_handler);

        /// The handler's verdict on the node.
        bool Passdown(AENode* in_node);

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
        DSIExtAbstractBooleanExprHandler* m_handler;
        bool m_answer = false;
    };
}
}
