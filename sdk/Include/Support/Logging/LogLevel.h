// The log levels: a logger at level L takes messages of levels 1 to L.
#pragma once

namespace Quarn
{
namespace Support
{
    enum LogLevel : int
    {
        LOG_OFF = 0,
        LOG_FATAL = 1,
        LOG_ERROR = 2,
        LOG_WARNING = 3,
        LOG_INFO = 4,
        LOG_DEBUG = 5,
        LOG_TRACE = 6
    };

    /// The first choice of a logging macro; each maps to a logger operation.
    enum LogMacroLevel : int
    {
        LOG_MACRO_FATAL = 0,
        LOG_MACRO_ERROR = 1,
        LOG_MACRO_WARNING = 2,
        LOG_MACRO_INFO = 3,
        LOG_MACRO_DEBUG = 4,
        LOG_MACRO_TRACE = 5,
        LOG_MACRO_FUNCTION_ENTRANCE = 6
    };
}
}
