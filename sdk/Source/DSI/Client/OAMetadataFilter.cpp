// Ordinary arguments: the value is converted once into the column's encoding
// and each row compares raw bytes.
#include "DSI/Client/OAMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Support/QuarnAssert.h"

#include <cstring>

namespace Quarn
{
namespace DSI
{
OAMetadataFilter::OAMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value, quarn_int32 in_columnTag,
                                   bool in_isWide) :
    StringMetadataFilter(in_connection, in_columnTag, in_isWide),
    m_value(in_value)
{
    if (!m_value.IsNull())
    {
        m_encodedValue = ConvertToEncoding(m_value, GetEncoding(), GetConverter());
    }
}

Support::AutoPtr<DSIMetadataFilter> OAMetadataFilter::Clone()
{
    return Support::AutoPtr<DSIMetadataFilter>(new OAMetadataFilter(GetConnection(), m_value, m_columnTag, IsWide()));
}

bool OAMetadataFilter::Matches()
{
    if (m_value.IsNull())
    {
        return true;
    }
    if (IsRowNull())
    {
        return false;
    }
    const Support::SqlData* data = GetSqlData();
    if (data->GetLength() != m_encodedValue.m_length)
    {
        return false;
    }
    return (0 == m_encodedValue.m_length) ||
           (0 == std::memcmp(data->GetBuffer(), m_encodedValue.m_bytes.Get(), m_encodedValue.m_length));
}

void OAMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    LogFilterValue(in_log, "OAMetadataFilter", m_value);
}

void OAMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator)
{
    QUARN_ASSERT(in_generator);
    in_generator->Visit(this);
}
}
}
