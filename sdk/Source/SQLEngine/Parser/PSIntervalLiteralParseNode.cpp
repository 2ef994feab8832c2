// The interval literal node: its visitor call, its log text naming the
// literal's kind, and its copy.
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"

#include "SQLEngine/Parser/PSParseNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The kind's name in the log string, by interval literal type.
    const char16_t* IntervalLiteralKindName(PSLiteralType in_literalType)
    {
        static const char16_t* const s_names[] = {
            u"Year Interval",   u"Year-Month Interval", u"Month Interval",       u"Day Interval",
            u"Day-Hour Interval", u"Day-Minute Interval", u"Day-Second Interval", u"Hour Interval",
            u"Hour-Minute Interval", u"Hour-Second Interval", u"Minute Interval", u"Minute-Second Interval",
            u"Second Interval"};
        if ((in_literalType < PS_LITERAL_INTERVAL_YEAR) || (in_literalType > PS_LITERAL_INTERVAL_SECOND))
        {
            return u"";
        }
        return s_names[in_literalType - PS_LITERAL_INTERVAL_YEAR];
    }
}

PSIntervalLiteralParseNode::PSIntervalLiteralParseNode(
    PSLiteralType in_literalType,
    const quarn_wstring& in_value,
    quarn_uint32 in_leadingPrecision,
    quarn_uint32 in_fractionalPrecision) :
    m_literalType(in_literalType),
    m_leadingPrecision(in_leadingPrecision),
    m_fractionalPrecision(in_fractionalPrecision)
{
    m_string = in_value;
}

void PSIntervalLiteralParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitIntervalLiteralParseNode(*this);
}

quarn_wstring PSIntervalLiteralParseNode::GetLogString() const
{
    return MakeLeafLogString(PS_DT_INTERVAL_LITERAL, m_string) + u"; " +
           quarn_wstring(IntervalLiteralKindName(m_literalType));
}

Support::AutoPtr<PSParseNode> PSIntervalLiteralParseNode::Clone() const
{
    return CloneLeaf(*this);
}
}
}
