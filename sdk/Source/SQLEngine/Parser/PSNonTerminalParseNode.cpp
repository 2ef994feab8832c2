// PSNonTerminalParseNode: children, names and an iterative subtree copy.
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSParseNodeVisitor.h"
#include "Support/AutoPtr.h"

#include <algorithm>

namespace Quarn
{
namespace SQLEngine
{
// Keeps the inner nodes of a parse tree: an ordered list of plain child pointers, a type whose two
// texts are looked up once, and a height. A node starts at height 1, and each attached child can
// only raise it. The height is read from the child at the moment it is attached, so subtrees are
// best finished before they are added.
PSNonTerminalParseNode::PSNonTerminalParseNode(PSNonTerminalType in_type) :
    m_type(in_type),
    m_name(&GetNonTerminalName(in_type)),
    m_sqlWord(&GetNonTerminalSqlWord(in_type)),
    m_height(1)
{
}

// The unnamed bool only tells this from a normal copy constructor. Children are left out on
// purpose, and Clone adds the copies later.
PSNonTerminalParseNode::PSNonTerminalParseNode(const PSNonTerminalParseNode& in_other, bool) :
    PSParseNode(in_other),
    m_type(in_other.m_type),
    m_name(in_other.m_name),
    m_sqlWord(in_other.m_sqlWord),
    m_height(in_other.m_height)
{
}

void PSNonTerminalParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitNonTerminalParseNode(*this);
}

quarn_uint32 PSNonTerminalParseNode::HeightOf(const PSParseNode& in_node)
{
    if (PS_DT_PARENT != in_node.GetDataType())
    {
        // Leaves count as 1. The cast below relies on PS_DT_PARENT being reported by this class
        // alone.
        return 1;
    }
    return static_cast<const PSNonTerminalParseNode&>(in_node).m_height;
}

void PSNonTerminalParseNode::NoteChildHeight(const PSParseNode& in_child)
{
    // With children of heights 1 and 3 the node ends at 4, whatever order they come in.
    m_height = std::max(m_height, HeightOf(in_child) + 1);
}

PSParseNode* PSNonTerminalParseNode::AddChild(PSParseNode* in_child)
{
    if (nullptr == in_child)
    {
        QR_THROW_INVALID_ARGUMENT();
    }
    m_children.push_back(in_child);
    NoteChildHeight(*in_child);
    return this;
}

PSParseNode* PSNonTerminalParseNode::AddChildren(PSParseNode* in_node)
{
    if (nullptr == in_node)
    {
        QR_THROW_INVALID_ARGUMENT();
    }
    // Room first, so that a failure leaves this node as it was.
    const quarn_uint32 count = in_node->GetChildCount();
    // The count includes placeholders, so this may reserve more than is used: three children with
    // one PS_DT_NULL among them reserve three places and fill two.
    m_children.reserve(m_children.size() + count);
    for (quarn_uint32 i = 0; i < count; ++i)
    {
        PSParseNode* child = in_node->GetChild(i);
        if (PS_DT_NULL != child->GetDataType())
        {
            // Only the pointer is copied; in_node still lists the same child.
            m_children.push_back(child);
            NoteChildHeight(*child);
        }
    }
    return this;
}

quarn_uint32 PSNonTerminalParseNode::GetChildCount() const
{
    return static_cast<quarn_uint32>(m_children.size());
}

PSParseNode* PSNonTerminalParseNode::GetChild(quarn_uint32 in_index) const
{
    if (in_index >= m_children.size())
    {
        QR_THROW_INVALID_ARGUMENT();
    }
    return m_children[in_index];
}

void PSNonTerminalParseNode::SetChild(quarn_uint32 in_index, PSParseNode* in_node)
{
    if ((in_index >= m_children.size()) || (nullptr == in_node))
    {
        QR_THROW_INVALID_ARGUMENT();
    }
    // The old pointer is overwritten without being released, so a caller that still needs it must
    // fetch it first.
    m_children[in_index] = in_node;
    NoteChildHeight(*in_node);
}

PSParseNode* PSNonTerminalParseNode::TakeChild(quarn_uint32 in_index)
{
    PSParseNode* child = m_children.at(in_index);
    // Later children move down by one index, and the height stays as it was.
    m_children.erase(m_children.begin() + in_index);
    return child;
}

quarn_wstring PSNonTerminalParseNode::GetLogString() const
{
    return *m_name;
}

const quarn_wstring& PSNonTerminalParseNode::ToString() const
{
    return *m_sqlWord;
}

Support::AutoPtr<PSParseNode> PSNonTerminalParseNode::Clone() const
{
    // Copies level by level with an explicit stack, so that a chain as long
    // as the statement costs no native stack. Every copy is held here until
    // the whole subtree is made; a failure releases them all.
    std::vector<Support::AutoPtr<PSParseNode>> made;
    struct Pending
    {
        const PSNonTerminalParseNode* m_source;
        PSNonTerminalParseNode* m_copy;
        quarn_uint32 m_next;
    };
    std::vector<Pending> pending;

    made.emplace_back(new PSNonTerminalParseNode(*this, true));
    pending.push_back({this, static_cast<PSNonTerminalParseNode*>(made.back().Get()), 0});
    while (!pending.empty())
    {
        Pending& top = pending.back();
        if (top.m_next == top.m_source->m_children.size())
        {
            pending.pop_back();
            continue;
        }
        const PSParseNode* child = top.m_source->m_children[top.m_next++];
        // Read before the push below, which may move the stack's storage and leave top dangling.
        PSNonTerminalParseNode* parentCopy = top.m_copy;
        if (PS_DT_PARENT == child->GetDataType())
        {
            const auto* source = static_cast<const PSNonTerminalParseNode*>(child);
            made.emplace_back(new PSNonTerminalParseNode(*source, true));
            auto* copy = static_cast<PSNonTerminalParseNode*>(made.back().Get());
            // The height was already copied with the node, so AddChild is not needed.
            parentCopy->m_children.push_back(copy);
            pending.push_back({source, copy, 0});
        }
        else
        {
            made.emplace_back(child->Clone().Detach());
            parentCopy->m_children.push_back(made.back().Get());
        }
    }
    Support::AutoPtr<PSParseNode> result(made.front().Detach());
    for (auto& node : made)
    {
        // The root now reaches these nodes through plain pointers; without this, made would delete
        // them on return.
        node.Detach();
    }
    return result;
}
}
}
