// AEValueExprSimplifier: COUNT over a literal becomes COUNT(*), which the
// data engine and the aggregation can answer without reading a value.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AENode;

    class AEValueExprSimplifier
    {
    public:
        /// Rewrites the aggregates below io_node (a statement) in place.
        static void Optimize(AENode* io_node);
    };
}
}
