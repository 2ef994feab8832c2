// Identifier arguments: the quotes of a quoted identifier are taken off once
// and its letter case counts; an unquoted identifier is compared with each
// row without regard to letter case.
#include "DSI/Client/IDMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
IDMetadataFilter::IDMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value,
                                   const quarn_wstring& in_identifierQuote, quarn_int32 in_columnTag, bool in_isWide) :
    StringMetadataFilter(in_connection, in_columnTag, in_isWide),
    m_value(in_value),
    m_isQuoted(false)
{
    // A quoted identifier is taken as written, an unquoted one without trailing blanks.
    if (!m_value.IsNull())
    {
        m_isQuoted = StripQuotes(m_value, in_identifierQuote);
        if (!m_isQuoted)
        {
            m_value.TrimRight();
        }
    }
}

IDMetadataFilter::IDMetadataFilter(IConnection* in_connection, const quarn_wstring& in_processedValue,
                                   bool in_isQuoted, quarn_int32 in_columnTag, bool in_isWide) :
    StringMetadataFilter(in_connection, in_columnTag, in_isWide),
    m_value(in_processedValue),
    m_isQuoted(in_isQuoted)
{
}

Support::AutoPtr<DSIMetadataFilter> IDMetadataFilter::Clone()
{
    return Support::AutoPtr<DSIMetadataFilter>(
        new IDMetadataFilter(GetConnection(), m_value, m_isQuoted, m_columnTag, IsWide()));
}

bool IDMetadataFilter::Matches()
{
    if (m_value.IsNull())
    {
        return true;
    }
    if (IsRowNull())
    {
        return false;
    }
    return GetRowValue().IsEqual(m_value, m_isQuoted);
}

void IDMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterValue(in_log, "IDMetadataFilter", m_value);
}

void IDMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator)
{
    QUARN_ASSERT(in_generator);
    in_generator->Visit(this);
}
}
}
