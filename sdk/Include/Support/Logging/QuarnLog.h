// The one entry of every logging macro: it decides whether a message goes
// to the logger, to the low-level trace, to both or nowhere, and formats it
// at most once (never when it goes nowhere).
#pragma once

#include "Support/Logging/ILogger.h"

#include <cstdarg>

namespace Quarn
{
namespace Support
{
    class ErrorException;

    /// The LogLevel of a macro level (0 fatal .. 6 function entrance).
    LogLevel ToLogLevel(int in_macroLevel);

    /// The trace level at which a message of a LogLevel is traced (0 never).
    int ToTR4CELevel(LogLevel in_level);

    /// Whether a message of the level would go to the logger or the trace.
    bool ShouldLog(ILogger* in_logger, LogLevel in_level);

namespace Impl
{
    /// Forwards one finished text to a logger operation.
    typedef void (*LogMethod)(
        ILogger* in_logger, const char* in_namespace, const char* in_className,
        const char* in_functionName, const char* in_text);

    /// The forwarder of the macro level when the logger takes it (else null);
    /// always sets the trace level of the macro level.
    LogMethod GetLogMethod(int in_macroLevel, ILogger* in_logger, int& out_traceLevel);

    void LogAndOrTr4ce(
        ILogger* in_logger, int in_macroLevel, bool in_alsoTrace,
        const char* in_file, const char* in_namespace, const char* in_className,
        const char* in_functionName, int in_line, const char* in_format, ...)
        __attribute__((format(printf, 9, 10)));

    void LogAndOrTr4ceV(
        ILogger* in_logger, int in_macroLevel, bool in_alsoTrace,
        const char* in_file, const char* in_namespace, const char* in_className,
        const char* in_functionName, int in_line, const char* in_format, va_list in_args);

    /// The exception form: traces "Exception: %s" and passes the exception to LogError.
    void LogAndOrTr4ce(
        ILogger* in_logger, int in_macroLevel, bool in_alsoTrace,
        const char* in_file, const char* in_namespace, const char* in_className,
        const char* in_functionName, int in_line, const ErrorException& in_exception);

    /// Logs and traces the exception in flight at error level (inside catch (...)).
    void LogCurrentException(
        ILogger* in_logger, const char* in_file, const char* in_namespace,
        const char* in_className, const char* in_functionName, int in_line);

    /// Straight to the low-level trace.
    void Trace(int in_traceLevel, const char* in_functionName, const char* in_file, int in_line,
               const char* in_format, ...) __attribute__((format(printf, 5, 6)));
    void TraceError(const char* in_functionName, const char* in_file, int in_line,
                    const char* in_format, ...) __attribute__((format(printf, 4, 5)));
}
}
}

// The logging macros: logger (may be null), namespace, class, function, format, arguments.
#define QUARN_LOG_IMPL(level, logger, ns, cls, fn, ...) \
    ::Quarn::Support::Impl::LogAndOrTr4ce((logger), (level), true, __FILE__, (ns), (cls), (fn), __LINE__, __VA_ARGS__)
#define QUARN_LOG_FATAL(logger, ns, cls, fn, ...) QUARN_LOG_IMPL(0, logger, ns, cls, fn, __VA_ARGS__)
#define QUARN_LOG_ERROR(logger, ns, cls, fn, ...) QUARN_LOG_IMPL(1, logger, ns, cls, fn, __VA_ARGS__)
#define QUARN_LOG_WARNING(logger, ns, cls, fn, ...) QUARN_LOG_IMPL(2, logger, ns, cls, fn, __VA_ARGS__)
#define QUARN_LOG_INFO(logger, ns, cls, fn, ...) QUARN_LOG_IMPL(3, logger, ns, cls, fn, __VA_ARGS__)
#define QUARN_LOG_DEBUG(logger, ns, cls, fn, ...) QUARN_LOG_IMPL(4, logger, ns, cls, fn, __VA_ARGS__)
#define QUARN_LOG_TRACE(logger, ns, cls, fn, ...) QUARN_LOG_IMPL(5, logger, ns, cls, fn, __VA_ARGS__)
#define QUARN_LOG_FUNCTION_ENTRANCE(logger, ns, cls, fn) \
    QUARN_LOG_IMPL(6, logger, ns, cls, fn, "%s", "+++++ enter +++++")
#define QUARN_LOG_CURRENT_EXCEPTION(logger, ns, cls, fn) \
    ::Quarn::Support::Impl::LogCurrentException((logger), __FILE__, (ns), (cls), (fn), __LINE__)
