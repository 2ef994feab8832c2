// DSFileLogger and DSETWLogger: the two inner loggers of the driver-support
// logger.  They add nothing to the data store interface's file and event-log
// loggers but a way for their owner to hand them a line that it has already
// filtered.
#pragma once

#include <cstdarg>

#include "DSI/Logging/DSIFileLogger.h"
#include "DSI/Logging/ETWLogger.h"

namespace Quarn
{
namespace DriverSupport
{
    /// A logger of the interface that takes lines from its owner.
    template <typename Base>
    class DSInnerLogger : public Base
    {
    public:
        using Base::Base;

        void WriteLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                       const char* in_functionName, const char* in_format, va_list in_args)
        {
            this->LogLine(in_level, in_namespace, in_className, in_functionName, in_format, in_args);
        }
    };

    class DSFileLogger : public DSInnerLogger<DSI::DSIFileLogger>
    {
    public:
        using DSInnerLogger<DSI::DSIFileLogger>::DSInnerLogger;
    };

    class DSETWLogger : public DSInnerLogger<DSI::ETWLogger>
    {
    public:
        using DSInnerLogger<DSI::ETWLogger>::DSInnerLogger;
    };
}
}
