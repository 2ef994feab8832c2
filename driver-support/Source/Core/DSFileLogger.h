// DSFileLogger and DSETWLogger: the two inner loggers of the driver-support
// logger.  They add nothing to the data store interface's file and event-log
// loggers but a way for their owner to hand them a line that it has already
// filtered.
#pragma once

#include <cstdarg>

#include "DSI/DSIFileLogger.h"
#include "DSI/ETWLogger.h"

namespace Quarn
{
namespace DriverSupport
{
    class DSFileLogger : public DSI::DSIFileLogger
    {
    public:
        using DSI::DSIFileLogger::DSIFileLogger;
        ~DSFileLogger() override = default;

        void WriteLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                       const char* in_functionName, const char* in_format, va_list in_args)
        {
            LogLine(in_level, in_namespace, in_className, in_functionName, in_format, in_args);
        }
    };

    class DSETWLogger : public DSI::ETWLogger
    {
    public:
        using DSI::ETWLogger::ETWLogger;
        ~DSETWLogger() override = default;

        void WriteLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                       const char* in_functionName, const char* in_format, va_list in_args)
        {
            LogLine(in_level, in_namespace, in_className, in_functionName, in_format, in_args);
        }
    };
}
}
