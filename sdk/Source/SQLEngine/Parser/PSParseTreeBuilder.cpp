// PSParseTreeBuilder: where the nodes of a parse live.
#include "SQLEngine/Parser/PSParseTreeBuilder.h"

#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSNestedParseTreeBuilder.h"
#include "Support/AutoPtr.h"

#include <algorithm>
#include <utility>

namespace Quarn
{
namespace SQLEngine
{
PSParseTreeBuilder::PSParseTreeBuilder(
    DSI::IConnection* in_connection,
    PSLimitChecker& in_limitChecker,
    const quarn_wstring& in_statement) :
    PSAbstractParseTreeBuilder(in_connection, in_limitChecker, in_statement)
{
}

PSParseTreeBuilder::PSParseTreeBuilder(
    DSI::IConnection* in_connection,
    PSLimitChecker& in_limitChecker,
    PSUtf8Statement in_statement) :
    PSAbstractParseTreeBuilder(in_connection, in_limitChecker, std::move(in_statement))
{
}

PSParseTreeBuilder::~PSParseTreeBuilder() = default;

// Takes ownership of in_toAdd, which must be non-null and not already held here, since two owning
// entries would both free it.
void PSParseTreeBuilder::Add(PSParseNode* in_toAdd)
{
    QUARN_ASSERT(in_toAdd);
    // The node is owned before the collection grows, so a push_back that throws still frees it.
    Support::AutoPtr<PSParseNode> owned(in_toAdd);
    m_parseNodeCollection.push_back(std::move(owned));
}

// Gives ownership back to the caller. The slot stays behind as an empty pointer, so no other entry
// shifts; a node not held here yields a null result.
Support::AutoPtr<PSParseNode> PSParseTreeBuilder::Remove(PSParseNode* in_node)
{
    // Nodes taken back are nearly always the newest ones.
    const auto found = std::find_if(
        m_parseNodeCollection.rbegin(),
        m_parseNodeCollection.rend(),
        [in_node](const Support::AutoPtr<PSParseNode>& in_entry) { return in_entry.Get() == in_node; });
    // The null test matters because a slot emptied by an earlier Remove would match a null
    // in_node.
    if ((nullptr == in_node) || (m_parseNodeCollection.rend() == found))
    {
        return nullptr;
    }
    return std::move(*found);
}

Support::AutoPtr<PSRootParseNode> PSParseTreeBuilder::BuildParseTree()
{
    Parse();
    if (nullptr == m_rootNode)
    {
        return Support::AutoPtr<PSRootParseNode>();
    }
    Support::AutoPtr<PSRootParseNode> root(new PSRootParseNode(*m_rootNode, m_parseNodeCollection));
    // The root belongs to the finished parse, so the builder drops its pointer once the tree is
    // built.
    m_rootNode = nullptr;
    return root;
}

// Skips slots emptied by Remove: three nodes added and one removed leave three entries but a count
// of 2.
quarn_size_t PSParseTreeBuilder::GetNodeCount() const
{
    return static_cast<quarn_size_t>(std::count_if(
        m_parseNodeCollection.begin(),
        m_parseNodeCollection.end(),
        [](const Support::AutoPtr<PSParseNode>& in_entry) { return nullptr != in_entry; }));
}
}
}
