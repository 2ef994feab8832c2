// The literal node: its visitor call, its log text and its copy.
#include "SQLEngine/Parser/PSLiteralParseNode.h"

#include "SQLEngine/Parser/PSParseNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
// Keeps a literal as its text plus a PSLiteralType. The text goes into m_string of the base, which
// the base ToString hands back and which the log string shows after the PS_DT_LITERAL name.
PSLiteralParseNode::PSLiteralParseNode(const quarn_wstring& in_text, PSLiteralType in_literalType) :
    m_literalType(in_literalType)
{
    m_string = in_text;
}

void PSLiteralParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitLiteralParseNode(*this);
}

quarn_wstring PSLiteralParseNode::GetLogString() const
{
    return MakeLeafLogString(PS_DT_LITERAL, m_string);
}

Support::AutoPtr<PSParseNode> PSLiteralParseNode::Clone() const
{
    return CloneLeaf(*this);
}
}
}
