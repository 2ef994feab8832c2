// The one entry of every logging macro: it decides whether a message goes
// to the logger, to the low-level trace, to both or nowhere, and formats it
// at most once (never when it goes nowhere).
#pragma once

#include "Support/Logging/ILogger.h"
#include "quarn_trace.h"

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
    /// Per macro level (0 fatal .. 6 function entrance): the logger level a
    /// message needs, and the trace level at which it is traced.
    inline constexpr LogLevel s_macroNeededLevel[] = {LOG_FATAL, LOG_ERROR, LOG_WARNING, LOG_INFO,
                                                      LOG_DEBUG, LOG_TRACE, LOG_TRACE};
    inline constexpr int s_macroTraceLevel[] = {1, 1, 2, 3, 3, 4, 4};
    inline constexpr int s_macroLevelCount = 7;

    /// The inline test of every logging macro: whether the message may go
    /// to the logger (by its published level) or to the trace.  A level out
    /// of range answers true, so that the entry reports it.
    inline bool IsLogOrTraceOn(int in_macroLevel, const ILogger* in_logger)
    {
        if ((in_macroLevel < 0) || (in_macroLevel >= s_macroLevelCount))
        {
            return true;
        }
        return ((nullptr != in_logger) && (in_logger->GetPublishedLogLevel() >= s_macroNeededLevel[in_macroLevel]))
            || (s_macroTraceLevel[in_macroLevel] <= ::Quarn::quarn_trace_level());
    }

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
// A disabled message costs the inline compares: its arguments are not even
// evaluated.
#define QUARN_LOG_IMPL(level, logger, ns, cls, fn, ...)                                                      \
    do                                                                                                        \
    {                                                                                                         \
        ::Quarn::Support::ILogger* const quarnLogTarget_ = (logger);                                          \
        if (::Quarn::Support::Impl::IsLogOrTraceOn((level), quarnLogTarget_))                                \
        {                                                                                                     \
            ::Quarn::Support::Impl::LogAndOrTr4ce(quarnLogTarget_, (level), true, __FILE__, (ns), (cls), (fn), \
                                                  __LINE__, __VA_ARGS__);                                     \
        }                                                                                                     \
    } while (0)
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
