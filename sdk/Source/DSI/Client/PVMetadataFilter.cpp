// Pattern values: the pattern and its escape are converted once and compiled
// into a LIKE matcher of the BINARY collation.
#include "DSI/Client/PVMetadataFilter.h"

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
// Keeps the rows whose character column matches a LIKE pattern, comparing in the encoding of the
// column data. The constructor converts and compiles once, and Matches then hands each row's
// buffer straight to the matcher. A null pattern leaves no matcher at all and lets every row
// through.
PVMetadataFilter::PVMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value,
                                   const quarn_wstring& in_escape, quarn_int32 in_columnTag, bool in_isWide) :
    StringMetadataFilter(in_connection, in_columnTag, in_isWide),
    m_value(in_value),
    m_escape(in_escape)
{
    if (!m_value.IsNull())
    {
        Support::IWideStringConverter* converter = GetConverter();
        const EncodedText pattern = ConvertToEncoding(m_value, GetEncoding(), converter);
        const EncodedText escape = ConvertToEncoding(m_escape, GetEncoding(), converter);
        m_matcher = DSIBinaryCollation::GetInstance()->CreateLikeMatcher(
            pattern.m_bytes.Get(), static_cast<quarn_int32>(pattern.m_length), escape.m_bytes.Get(),
            static_cast<quarn_int32>(escape.m_length), GetEncoding());
    }
    QUARN_ASSERT(m_matcher.IsNull() == m_value.IsNull());
}

Support::AutoPtr<DSIMetadataFilter> PVMetadataFilter::Clone()
{
    // The copy is built from the two texts, so it converts and compiles again and shares no
    // matcher with this filter.
    return Support::AutoPtr<DSIMetadataFilter>(
        new PVMetadataFilter(GetConnection(), m_value, m_escape, m_columnTag, IsWide()));
}

bool PVMetadataFilter::Matches()
{
    QUARN_ASSERT(m_matcher.IsNull() == m_value.IsNull());
    // This test must come before the null-row test: without a pattern even a null row matches,
    // while with one, even %, a null row does not.
    if (m_value.IsNull())
    {
        return true;
    }
    if (IsRowNull())
    {
        return false;
    }
    const Support::SqlData* data = GetSqlData();
    return m_matcher->Match(data->GetBuffer(), data->GetLength());
}

bool PVMetadataFilter::HasPatternCharacters() const
{
    if (m_value.IsNull())
    {
        return false;
    }
    // The escape counts as well: with the escape !, the value a!!b holds no wildcard but still is
    // not the literal text it stands for. The length test keeps an empty escape out of the search.
    return (0 <= m_value.Find(quarn_wstring(u"%"))) || (0 <= m_value.Find(quarn_wstring(u"_"))) ||
           (!m_escape.IsNull() && (0 < m_escape.GetLength()) && (0 <= m_value.Find(m_escape)));
}

void PVMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterValue(in_log, "PVMetadataFilter", m_value);
}

void PVMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator)
{
    QUARN_ASSERT(in_generator);
    in_generator->Visit(this);
}
}
}
