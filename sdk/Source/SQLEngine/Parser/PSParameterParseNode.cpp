// The parameter marker node: its visitor call, its texts and its copy.
#include "SQLEngine/Parser/PSParameterParseNode.h"

#include "SQLEngine/Core/QRNameConstants.h"
#include "SQLEngine/Parser/PSParseNodeVisitor.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
// Represents one parameter marker. Markers all print as the same PS_PARAMETER_STR, so the printed
// text cannot tell them apart; the index can, and it appears in the log string, where index 3
// gives "PS_DT_PARAMETER: 3".
PSParameterParseNode::PSParameterParseNode(quarn_uint16 in_index, bool in_isDefault) :
    m_index(in_index),
    m_isDefault(in_isDefault)
{
}

void PSParameterParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitParameterParseNode(*this);
}

quarn_wstring PSParameterParseNode::GetLogString() const
{
    return MakeLeafLogString(PS_DT_PARAMETER, Support::NumberConverter::ConvertUInt16ToWString(m_index));
}

const quarn_wstring& PSParameterParseNode::ToString() const
{
    return PS_PARAMETER_STR;
}

Support::AutoPtr<PSParseNode> PSParameterParseNode::Clone() const
{
    return CloneLeaf(*this);
}
}
}
