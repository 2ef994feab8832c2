// Joins a list of conditions by OR into a balanced tree, so that evaluating
// and destroying the result recurse only as deep as the logarithm of the
// list's length (an IN list may hold any number of values).
#pragma once

#include <functional>
#include <vector>

#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Makes the OR node of two conditions, taking both over.
    using ETOrMaker =
        std::function<Support::AutoPtr<ETBooleanExpr>(Support::AutoPtr<ETBooleanExpr>, Support::AutoPtr<ETBooleanExpr>)>;

    /// The OR of the conditions, in list order from left to right; null for an
    /// empty list, the one condition for a list of one. Null entries are
    /// an assertion failure.
    Support::AutoPtr<ETBooleanExpr> BuildBalancedOr(std::vector<Support::AutoPtr<ETBooleanExpr>> in_conditions,
                                                    const ETOrMaker& in_makeOr);
}
}
