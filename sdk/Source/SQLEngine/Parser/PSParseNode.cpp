// The base behaviour of parse nodes: every kind-specific operation refuses.
#include "SQLEngine/Parser/PSParseNode.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSNodeIterator.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
// Gives every node kind a full interface in which a call that does not fit the kind throws, so
// callers can work on base pointers and subclasses override just what they support. The defaults
// describe an unquoted node without children whose text is m_string. Trees are freed through
// DestroyTree, which needs GetChildCount and GetChild to agree.
PSParseNode::~PSParseNode() = default;

PSParseNode* PSParseNode::AddChild(PSParseNode*)
{
    QR_THROW_INVALID_OPERATION("AddChild");
}

PSParseNode* PSParseNode::AddChildren(PSParseNode*)
{
    QR_THROW_INVALID_OPERATION("AddChildren");
}

quarn_uint32 PSParseNode::GetChildCount() const
{
    return 0;
}

PSParseNode* PSParseNode::GetChild(quarn_uint32) const
{
    // No index is valid here, since the default child count is 0.
    QR_THROW_INVALID_ARGUMENT();
}

void PSParseNode::SetChild(quarn_uint32, PSParseNode*)
{
    QR_THROW_INVALID_OPERATION("SetChild");
}

PSParseNode* PSParseNode::TakeChild(quarn_uint32)
{
    QR_THROW_INVALID_OPERATION("TakeChild");
}

PSFlagType PSParseNode::GetFlagValue() const
{
    QR_THROW_INVALID_OPERATION("GetFlagValue");
}

PSIntervalDataType PSParseNode::GetIntervalDataType() const
{
    QR_THROW_INVALID_OPERATION("GetIntervalDataType");
}

PSLiteralType PSParseNode::GetLiteralType() const
{
    QR_THROW_INVALID_OPERATION("GetLiteralType");
}

quarn_wstring PSParseNode::GetLogString() const
{
    return quarn_wstring::GetEmptyString();
}

PSNonTerminalType PSParseNode::GetNonTerminalType() const
{
    QR_THROW_INVALID_OPERATION("GetNonTerminalType");
}

const quarn_wstring& PSParseNode::ToString() const
{
    // A reference to the member itself, so a later SetString changes what the caller sees.
    return m_string;
}

void PSParseNode::SetString(const quarn_wstring& in_string)
{
    m_string = in_string;
}

PSNonTerminalParseNode* PSParseNode::GetAsNonTerminalParseNode()
{
    QR_THROW_INVALID_OPERATION("GetAsNonTerminalParseNode");
}

bool PSParseNode::IsQuoted() const
{
    return false;
}

quarn_wstring PSParseNode::MakeLeafLogString(PSDataType in_dataType, const quarn_wstring& in_text)
{
    // Text abc for a literal gives "PS_DT_LITERAL: abc". PS_DT_PARENT has no name in the table and
    // must not be passed.
    return GetDataTypeName(in_dataType) + u": " + in_text;
}

PSNodeIterator PSParseNode::GetChildIterator()
{
    return PSNodeIterator(this);
}

// Takes over the root and does nothing for a null one. A node may hang under one parent only, or
// it would be released twice.
void PSParseNode::DestroyTree(Support::AutoPtr<PSParseNode> in_root)
{
    // Children are plain pointers, so each node is released after its
    // children have been noted; no recursion, whatever the depth.
    std::vector<PSParseNode*> pending;
    if (in_root.Get())
    {
        pending.push_back(in_root.Detach());
    }
    while (!pending.empty())
    {
        // Owns the node for this pass, so it is deleted after the loop below has read its
        // children.
        Support::AutoPtr<PSParseNode> node(pending.back());
        pending.pop_back();
        const quarn_uint32 count = node->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            pending.push_back(node->GetChild(i));
        }
    }
}
}
}
