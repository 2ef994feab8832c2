// The flag node: its visitor call, its text and its copy.
#include "SQLEngine/Parser/PSFlagParseNode.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSParseNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
PSFlagParseNode::PSFlagParseNode(PSNonTerminalType in_type, PSFlagType in_flag) : m_flag(in_flag), m_type(in_type)
{
}

void PSFlagParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitFlagParseNode(*this);
}

const quarn_wstring& PSFlagParseNode::ToString() const
{
    const quarn_wstring* word = GetFlagSqlWord(m_flag);
    if (nullptr == word)
    {
        QR_THROW_INVALID_ARGUMENT();
    }
    return *word;
}

quarn_wstring PSFlagParseNode::GetLogString() const
{
    return MakeLeafLogString(PS_DT_FLAG, ToString());
}

Support::AutoPtr<PSParseNode> PSFlagParseNode::Clone() const
{
    return CloneLeaf(*this);
}
}
}
