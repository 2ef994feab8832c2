// AENodeIterator: steps over the direct children of one node in index order.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENode;

    class AENodeIterator
    {
    public:
        explicit AENodeIterator(AENode* in_node);

        /// True while children are left; the count is asked afresh each time.
        bool HasMore() const;

        /// The next child (null for an operand that was taken out).
        AENode* GetNext();

        AENode* GetNode() const { return m_node; }

    private:
        quarn_uint32 m_index = 0;
        AENode* m_node;
    };
}
}
