// The filter base: a kind that keeps no copy of its own cannot be cloned;
// the one log line every kind writes.
#include "DSI/Client/DSIMetadataFilter.h"

#include "DSI/Core/IConnection.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace DSI
{
Support::AutoPtr<DSIMetadataFilter> DSIMetadataFilter::Clone()
{
    QUARN_THROW_INVALID_OPERATION("DSIMetadataFilter::Clone");
}

void DSIMetadataFilter::MakeRowData(IConnection* in_connection, quarn_int16 in_sqlType,
                                    Support::AutoPtr<Support::SqlTypeMetadata>& out_metadata,
                                    Support::AutoPtr<Support::SqlData>& out_data)
{
    QUARN_ASSERT(in_connection);
    out_metadata.Reset(in_connection->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType));
    out_data = in_connection->GetSqlDataFactory()->CreateNewSqlData(out_metadata.Get());
}

void DSIMetadataFilter::LogFilterLine(Support::ILogger* in_log, const char* in_className, const char* in_format,
                                      const char* in_text)
{
    QUARN_ASSERT(in_log);
    try
    {
        QUARN_LOG_TRACE(in_log, "Quarn::DSI", in_className, "LogFilter", in_format, in_text);
    }
    catch (...)
    {
        Support::Impl::TraceError(__func__, __FILE__, __LINE__, "Exception thrown during %s", "TRACE_LOG");
    }
}
}
}
