// The parse result: it takes the builder's node collection (which must hold
// the root) and counts the nodes it owns.
#include "SQLEngine/Parser/PSRootParseNode.h"

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

#include <algorithm>

namespace Quarn
{
namespace SQLEngine
{
PSRootParseNode::PSRootParseNode(PSParseNode& in_rootNode, PSParseNodeCollection& in_parseNodeCollection) :
    m_rootNode(&in_rootNode)
{
    const auto isRoot = [&](const Support::AutoPtr<PSParseNode>& in_entry) { return in_entry.Get() == &in_rootNode; };
    QUARN_ASSERT(
        in_parseNodeCollection.end() !=
        std::find_if(in_parseNodeCollection.begin(), in_parseNodeCollection.end(), isRoot));
    m_parseNodeCollection.swap(in_parseNodeCollection);
    in_parseNodeCollection.clear();
}

quarn_size_t PSRootParseNode::GetNodeCount() const
{
    return static_cast<quarn_size_t>(std::count_if(
        m_parseNodeCollection.begin(),
        m_parseNodeCollection.end(),
        [](const Support::AutoPtr<PSParseNode>& in_entry) { return nullptr != in_entry; }));
}
}
}
