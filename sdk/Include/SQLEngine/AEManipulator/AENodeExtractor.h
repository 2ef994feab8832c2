// AENodeExtractor: detaches one filter from where it stands (an operand of an
// AND chain, or the whole condition of a selection or a join), hands it over
// and repairs the tree around the hole.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEAnd;
    class AERelationalExpr;

    class AENodeExtractor
    {
    public:
        AENodeExtractor() = delete;

        /// Takes in_filterToExtract out of its parent in_nodeToExtractFrom. For
        /// an AND the filter must be one of its two operands; the AND is then
        /// replaced in its own parent (a selection, a join or another AND) by
        /// its other operand. An OR or a NOT parent gives an empty result and
        /// no change. Any other parent kind raises the invalid-argument error;
        /// an AND whose own parent cannot hold its remaining operand, and a
        /// filter that is neither operand, raise the invalid-operation error
        /// ("ExtractAnd", "ExtractFilterFromBooleanExpr") with the tree as it was.
        static Support::AutoPtr<AEBooleanExpr> ExtractFilterFromBooleanExpr(AEBooleanExpr* in_nodeToExtractFrom,
                                                                            AEBooleanExpr* in_filterToExtract);

        /// Takes the whole condition of a join or selection and leaves a TRUE
        /// condition, already marked processed, in its place. Any other kind
        /// raises the invalid-argument error.
        static Support::AutoPtr<AEBooleanExpr> ExtractFilterFromRelationalExpr(AERelationalExpr* in_nodeToExtractFrom);

    private:
        /// Removes in_andNode, which has lost one operand (the left one when
        /// in_isLeftExtracted), and puts its other operand in its place.
        static void ExtractAnd(AEAnd* in_andNode, bool in_isLeftExtracted);

        /// Whether ExtractAnd can put a remaining operand where in_andNode stands.
        static bool CanCollapse(AEAnd* in_andNode);
    };
}
}
