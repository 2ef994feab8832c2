// AETreeWalker: a pre-order walk over a subtree (a node before its children,
// children in index order, null children left out) that can report the depth
// of the next node and skip the subtree of the node returned last. It keeps its
// own stack, so deep trees do not deepen the call stack.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AENodeIterator.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETreeWalker
    {
    public:
        explicit AETreeWalker(AENode* in_root);

        bool HasMore() const { return nullptr != m_nextNode; }

        AENode* GetNext();

        /// The depth of the node the next GetNext returns (0 for the root).
        quarn_uint32 GetNextLevel() const;

        /// Continues after the subtree of the node returned last.
        void SkipCurSubTree();

    private:
        void FindNext();

        std::vector<AENodeIterator> m_iteratorStack;
        AENode* m_currentNode = nullptr;
        AENode* m_nextNode;
    };
}
}
