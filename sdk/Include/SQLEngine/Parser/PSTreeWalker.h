// PSTreeWalker: a pre-order walk of a tree, parents before their children and
// children first to last, with an explicit stack (trees may be deep).
#pragma once

#include "SQLEngine/Parser/PSNodeIterator.h"

#include <deque>

namespace Quarn
{
namespace SQLEngine
{
    class PSTreeWalker
    {
    public:
        /// A null node fails with InvalidArgument.
        explicit PSTreeWalker(PSParseNode* in_startNode);

        bool HasMore() const { return nullptr != m_nextNode; }

        /// The next node; when the walk is over, fails with InvalidOperation "GetNext".
        PSParseNode* GetNext();

    private:
        std::deque<PSNodeIterator> m_stack;
        PSParseNode* m_nextNode;
    };
}
}
