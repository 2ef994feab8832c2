// PSIntervalDataTypeParseNode: the texts and the ODBC code of an INTERVAL type.
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSParseNodeVisitor.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    struct IntervalKindInfo
    {
        const char16_t* m_leading;
        const char16_t* m_trailing; // null for a single-field kind
        quarn_int16 m_sqlType;
    };

    const IntervalKindInfo s_intervalKinds[] = {
        {u"YEAR", nullptr, 101},       {u"YEAR", u"MONTH", 107},    {u"MONTH", nullptr, 102},
        {u"DAY", nullptr, 103},        {u"DAY", u"HOUR", 108},      {u"DAY", u"MINUTE", 109},
        {u"DAY", u"SECOND", 110},      {u"HOUR", nullptr, 104},     {u"HOUR", u"MINUTE", 111},
        {u"HOUR", u"SECOND", 112},     {u"MINUTE", nullptr, 105},   {u"MINUTE", u"SECOND", 113},
        {u"SECOND", nullptr, 106}};

    bool IsKnownKind(PSIntervalDataType in_kind)
    {
        return (in_kind >= PS_INTERVAL_YEAR) && (in_kind <= PS_INTERVAL_SECOND);
    }
}

PSIntervalDataTypeParseNode::PSIntervalDataTypeParseNode(
    PSIntervalDataType in_kind,
    quarn_uint32 in_leadingPrecision,
    quarn_uint32 in_fractionalPrecision) :
    m_kind(in_kind),
    m_leadingPrecision(in_leadingPrecision),
    m_fractionalPrecision(in_fractionalPrecision)
{
    UpdateString();
}

void PSIntervalDataTypeParseNode::UpdateString()
{
    if (!IsKnownKind(m_kind))
    {
        QUARN_INVALID_ENUM(m_kind);
    }
    using Support::NumberConverter;
    const IntervalKindInfo& info = s_intervalKinds[m_kind];
    const quarn_wstring leading(info.m_leading);
    quarn_wstring typeName = quarn_wstring(u"INTERVAL ") + leading;
    quarn_wstring text = typeName + u"(" + NumberConverter::ConvertUInt32ToWString(m_leadingPrecision);
    if (PS_INTERVAL_SECOND == m_kind)
    {
        // SECOND alone carries both precisions, as INTERVAL SECOND(5,2).
        text += quarn_wstring(u",") + NumberConverter::ConvertUInt32ToWString(m_fractionalPrecision);
    }
    text += u")";
    if (nullptr != info.m_trailing)
    {
        const quarn_wstring trailing(info.m_trailing);
        typeName += quarn_wstring(u" TO ") + trailing;
        text += quarn_wstring(u" TO ") + trailing;
        if (trailing == quarn_wstring(u"SECOND"))
        {
            text += quarn_wstring(u"(") + NumberConverter::ConvertUInt32ToWString(m_fractionalPrecision) + u")";
        }
    }
    SetString(text);
    m_typeName = typeName;
}

quarn_int16 PSIntervalDataTypeParseNode::GetSqlType() const
{
    if (!IsKnownKind(m_kind))
    {
        QR_THROW_INVALID_ARGUMENT();
    }
    return s_intervalKinds[m_kind].m_sqlType;
}

void PSIntervalDataTypeParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitIntervalDataTypeParseNode(*this);
}

quarn_wstring PSIntervalDataTypeParseNode::GetLogString() const
{
    return MakeLeafLogString(PS_DT_INTERVAL_DATATYPE, m_string) + u"; ";
}

Support::AutoPtr<PSParseNode> PSIntervalDataTypeParseNode::Clone() const
{
    auto* copy = new PSIntervalDataTypeParseNode(*this);
    Support::AutoPtr<PSParseNode> result(copy);
    copy->UpdateString();
    return result;
}
}
}
