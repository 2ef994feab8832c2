// Empty catalog and schema names select the rows without one.
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
IsNullOrEmptyMetadataFilter::IsNullOrEmptyMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag,
                                                         bool in_isWide) :
    StringMetadataFilter(in_connection, in_columnTag, in_isWide)
{
}

Support::AutoPtr<DSIMetadataFilter> IsNullOrEmptyMetadataFilter::Clone()
{
    return Support::AutoPtr<DSIMetadataFilter>(
        new IsNullOrEmptyMetadataFilter(GetConnection(), m_columnTag, IsWide()));
}

bool IsNullOrEmptyMetadataFilter::Matches()
{
    return IsRowNull() || (0 == GetSqlData()->GetLength());
}

void IsNullOrEmptyMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    QUARN_ASSERT(in_log);
    try
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, "Quarn::DSI", "IsNullOrEmptyMetadataFilter", "LogFilter");
    }
    catch (...)
    {
        Support::Impl::TraceError(__func__, __FILE__, __LINE__, "%s",
                                  "Exception thrown during ENTRANCE_LOG_SWALLOW_EXCEPTIONS.");
    }
}

void IsNullOrEmptyMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator)
{
    QUARN_ASSERT(in_generator);
    in_generator->Visit(this);
}
}
}
