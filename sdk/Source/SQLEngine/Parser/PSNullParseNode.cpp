// The placeholder node: its visitor call, its texts and its copy.
#include "SQLEngine/Parser/PSNullParseNode.h"

#include "SQLEngine/Core/QRNameConstants.h"
#include "SQLEngine/Parser/PSParseNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
// Logs as the bare PS_DT_NULL name but prints as PS_NULL_STR. PSNonTerminalParseNode::AddChildren
// drops children that report PS_DT_NULL, while AddChild keeps whatever node it is given.
void PSNullParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitNullParseNode(*this);
}

quarn_wstring PSNullParseNode::GetLogString() const
{
    return GetDataTypeName(PS_DT_NULL);
}

const quarn_wstring& PSNullParseNode::ToString() const
{
    return PS_NULL_STR;
}

Support::AutoPtr<PSParseNode> PSNullParseNode::Clone() const
{
    return CloneLeaf(*this);
}
}
}
