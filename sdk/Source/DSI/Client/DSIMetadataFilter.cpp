// The filter base: a kind that keeps no copy of its own cannot be cloned;
// the one log line every kind writes.
#include "DSI/DSIMetadataFilter.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
Support::AutoPtr<DSIMetadataFilter> DSIMetadataFilter::Clone()
{
    QUARN_THROW_INVALID_OPERATION("DSIMetadataFilter::Clone");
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
