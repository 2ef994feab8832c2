// Integer sets: membership of the row's value; the set's text form is made
// once, for the log and for the restriction map.
#include "DSI/Client/IntegerSetMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace DSI
{
namespace IntegerSetMetadataFilterDetail
{
    constexpr quarn_int16 SQL_INTEGER_CODE = 4;
}

IntegerSetMetadataFilter::IntegerSetMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag,
                                                   const std::vector<quarn_int32>& in_values) :
    DSIMetadataFilter(in_columnTag),
    m_values(in_values),
    m_valuesText(u""),
    m_connection(in_connection)
{
    for (quarn_size_t i = 0; i < m_values.size(); ++i)
    {
        if (0 < i)
        {
            m_valuesText += Support::quarn_wstring(u",");
        }
        m_valuesText += Support::NumberConverter::ConvertInt32ToWString(m_values[i]);
    }
    MakeRowData(in_connection, IntegerSetMetadataFilterDetail::SQL_INTEGER_CODE, m_metadata, m_data);
}

Support::AutoPtr<DSIMetadataFilter> IntegerSetMetadataFilter::Clone()
{
    return Support::AutoPtr<DSIMetadataFilter>(new IntegerSetMetadataFilter(m_connection, m_columnTag, m_values));
}

bool IntegerSetMetadataFilter::Matches()
{
    if (m_values.empty())
    {
        return true;
    }
    if (m_data->IsNull())
    {
        return false;
    }
    quarn_int32 rowValue = 0;
    std::memcpy(&rowValue, m_data->GetBuffer(), sizeof(rowValue));
    return m_values.end() != std::find(m_values.begin(), m_values.end(), rowValue);
}

void IntegerSetMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    QUARN_ASSERT(in_log);
    if (Support::ShouldLog(in_log, Support::LOG_TRACE))
    {
        const Support::quarn_string text = m_valuesText.GetAsAnsiString(Support::ENC_UTF8);
        LogFilterLine(in_log, "IntegerListMetadataFilter", "Filter value is %s", text.c_str());
    }
}

void IntegerSetMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator)
{
    QUARN_ASSERT(in_generator);
    in_generator->Visit(this);
}
}
}
