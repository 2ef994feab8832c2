// AEOptimizer: one rewriting pass of the optimizer over a statement's tree.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AENode;

    class AEOptimizer
    {
    public:
        virtual ~AEOptimizer() = default;

        /// Rewrites the tree below io_node in place.
        virtual void Optimize(AENode* io_node) = 0;
    };
}
}
