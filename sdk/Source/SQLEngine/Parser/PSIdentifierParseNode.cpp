// The identifier node: its visitor call, its log text and its copy.
#include "SQLEngine/Parser/PSIdentifierParseNode.h"

#include "SQLEngine/Parser/PSParseNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
PSIdentifierParseNode::PSIdentifierParseNode(const quarn_wstring& in_identifier, bool in_isQuoted) :
    m_isQuoted(in_isQuoted)
{
    m_string = in_identifier;
}

void PSIdentifierParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitIdentifierParseNode(*this);
}

quarn_wstring PSIdentifierParseNode::GetLogString() const
{
    return MakeLeafLogString(PS_DT_IDENTIFIER, m_string);
}

Support::AutoPtr<PSParseNode> PSIdentifierParseNode::Clone() const
{
    return CloneLeaf(*this);
}
}
}
