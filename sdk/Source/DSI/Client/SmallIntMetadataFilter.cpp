// Small-integer arguments: equality, except for the scope of SQLSpecialColumns,
// where a row of a wider scope (or of no stated scope) also answers.
#include "DSI/Client/SmallIntMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

#include <cstring>
#include <string>

namespace Quarn
{
namespace DSI
{
namespace SmallIntMetadataFilterDetail
{
    constexpr quarn_int16 SQL_SMALLINT_CODE = 5;
}

SmallIntMetadataFilter::SmallIntMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag,
                                               quarn_int16 in_value) :
    DSIMetadataFilter(in_columnTag),
    m_value(in_value),
    m_connection(in_connection)
{
    MakeRowData(in_connection, SmallIntMetadataFilterDetail::SQL_SMALLINT_CODE, m_metadata, m_data);
}

Support::AutoPtr<DSIMetadataFilter> SmallIntMetadataFilter::Clone()
{
    return Support::AutoPtr<DSIMetadataFilter>(new SmallIntMetadataFilter(m_connection, m_columnTag, m_value));
}

bool SmallIntMetadataFilter::Matches()
{
    const bool isScope = (DSI_SCOPE_COLUMN_TAG == m_columnTag);
    if (m_data->IsNull())
    {
        // A row without a scope holds for every scope; no other NULL matches a number.
        return isScope;
    }
    quarn_int16 rowValue = 0;
    std::memcpy(&rowValue, m_data->GetBuffer(), sizeof(rowValue));
    return isScope ? (m_value <= rowValue) : (rowValue == m_value);
}

void SmallIntMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    QUARN_ASSERT(in_log);
    if (Support::ShouldLog(in_log, Support::LOG_TRACE))
    {
        const std::string text = std::to_string(m_value);
        LogFilterLine(in_log, "SmallIntMetadataFilter", "Filter value is %s", text.c_str());
    }
}

void SmallIntMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator)
{
    QUARN_ASSERT(in_generator);
    in_generator->Visit(this);
}
}
}
