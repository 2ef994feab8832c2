// PSNodeIterator: walks the children of one node, first to last.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSNodeIterator
    {
    public:
        /// A null node fails with InvalidArgument.
        explicit PSNodeIterator(PSParseNode* in_node);

        bool HasMore() const;

        /// The next child; with none left, fails with InvalidOperation "GetNext".
        PSParseNode* GetNext();

    private:
        quarn_uint32 m_index;
        PSParseNode* m_node;
    };
}
}
