// DSIExtAbstractBooleanExprHandler: a data source's filter handler.  The
// optimizer offers it a selection's whole condition and then each conjunct;
// each offer is answered true only when the data source will apply that
// expression completely.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/DSIExtResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;

    class DSIExtAbstractBooleanExprHandler
    {
    public:
        virtual ~DSIExtAbstractBooleanExprHandler() = default;

        /// Asked after each conjunct; false ends the offers.
        virtual bool CanHandleMoreClauses() = 0;

        /// One offer: the node's kind decides which operation answers.
        virtual bool Passdown(AEBooleanExpr* in_node);

        /// The table that applies what was taken; null when nothing was.
        virtual Support::SharedPtr<DSIExtResultSet> TakeResult() = 0;

        virtual bool PassdownAnd(AEAnd* /* in_node */) { return false; }
        virtual bool PassdownBooleanTrue(AEBooleanTrue* /* in_node */) { return false; }
        virtual bool PassdownComparison(AEComparison* /* in_node */) { return false; }
        virtual bool PassdownExistsPredicate(AEExistsPredicate* /* in_node */) { return false; }
        virtual bool PassdownInPredicate(AEInPredicate* /* in_node */) { return false; }
        virtual bool PassdownLikePredicate(AELikePredicate* /* in_node */) { return false; }
        virtual bool PassdownNot(AENot* /* in_node */) { return false; }
        virtual bool PassdownNullPredicate(AENullPredicate* /* in_node */) { return false; }
        virtual bool PassdownOr(AEOr* /* in_node */) { return false; }
        virtual bool PassdownQuantifiedComparison(AEQuantifiedComparison* /* in_node */) { return false; }
    };
}
}
