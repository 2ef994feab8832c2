// The log and trace entry: one decision per message, before any formatting,
// then at most one formatting into a stack buffer shared by trace and log.
#include "Support/Logging/QuarnLog.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

#include "buf.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace Support
{
namespace quarn_log_detail
{
    // Decides for each message whether the logger, the trace or both want it, and formats only
    // once one of them does. GetLogMethod turns a macro level into a trace level and an entry of
    // s_macroMethods, or null when the logger is absent or set too low. LogAndOrTr4ceV acts on
    // that answer, tracing first and logging second. Exceptions take a separate route, which hands
    // the logger the exception object and makes a text only for the trace.
    typedef void (ILogger::*FormatOperation)(const char*, const char*, const char*, const char*, ...);

    // Passes a finished text to one logger operation as "%s".
    template <FormatOperation Operation>
    void Forward(ILogger* in_logger, const char* in_ns, const char* in_cls, const char* in_fn, const char* in_text)
    {
        (in_logger->*Operation)(in_ns, in_cls, in_fn, "%s", in_text);
    }

    // The entrance operation takes no message, but the unnamed last parameter keeps the signature
    // equal to that of Forward, so the function fits in s_macroMethods. A text formatted for this
    // level therefore reaches the trace but not the logger.
    void ForwardFunctionEntrance(ILogger* in_logger, const char* in_ns, const char* in_cls, const char* in_fn, const char*)
    {
        in_logger->LogFunctionEntrance(in_ns, in_cls, in_fn);
    }

    // Indexed by macro level; the levels each needs are those of the inline test.
    const Impl::LogMethod s_macroMethods[] = {
        &Forward<&ILogger::LogFatal>,
        &Forward<static_cast<FormatOperation>(&ILogger::LogError)>,
        &Forward<&ILogger::LogWarning>,
        &Forward<&ILogger::LogInfo>,
        &Forward<&ILogger::LogDebug>,
        &Forward<&ILogger::LogTrace>,
        &ForwardFunctionEntrance,
    };
    // GetLogMethod bounds its index by s_macroLevelCount, not by the table's own length, so a
    // level added without a row here would otherwise read past the end.
    static_assert(sizeof(s_macroMethods) / sizeof(s_macroMethods[0]) == Impl::s_macroLevelCount);
    using Impl::s_macroLevelCount;

    // The formatting buffer starts as 508 bytes on the stack.
    typedef Quarn::stack_buf<508 + QUARN_SCRATCH_HEADER> LogBuffer;
}

    LogLevel ToLogLevel(int in_macroLevel)
    {
        if ((in_macroLevel < 0) || (in_macroLevel >= quarn_log_detail::s_macroLevelCount))
        {
            QUARN_INVALID_ENUM(in_macroLevel);
        }
        // Macro levels start at 0 while the result starts at 1, hence the shift. The cap folds any
        // level that would pass LOG_TRACE into LOG_TRACE.
        return static_cast<LogLevel>(std::min(in_macroLevel + 1, static_cast<int>(LOG_TRACE)));
    }

    int ToTR4CELevel(LogLevel in_level)
    {
        switch (in_level)
        {
            case LOG_OFF:
                return 0;
            case LOG_FATAL:
            case LOG_ERROR:
                return 1;
            case LOG_WARNING:
                return 2;
            case LOG_INFO:
            case LOG_DEBUG:
                return 3;
            case LOG_TRACE:
                return 4;
            default:
                QUARN_INVALID_ENUM(in_level);
        }
    }

    bool ShouldLog(ILogger* in_logger, LogLevel in_level)
    {
        if ((nullptr != in_logger) && (in_logger->GetLogLevel() >= in_level))
        {
            return true;
        }
        // A logger that is absent or set too low does not settle the answer, since the trace may
        // still want the message. LOG_DEBUG maps to 3, for example, so it passes when
        // quarn_trace_level() is 3 and fails at 2.
        const int traceLevel = ToTR4CELevel(in_level);
        return (0 != traceLevel) && (traceLevel <= Quarn::quarn_trace_level());
    }

namespace Impl
{
    LogMethod GetLogMethod(int in_macroLevel, ILogger* in_logger, int& out_traceLevel)
    {
        if ((in_macroLevel < 0) || (in_macroLevel >= quarn_log_detail::s_macroLevelCount))
        {
            QUARN_INVALID_ENUM(in_macroLevel);
        }
        // The trace level is set before the logger is looked at, so a caller without a logger
        // still gets it along with the null result and can go on to trace.
        out_traceLevel = s_macroTraceLevel[in_macroLevel];
        if (nullptr == in_logger)
        {
            return nullptr;
        }
        return (s_macroNeededLevel[in_macroLevel] <= in_logger->GetLogLevel())
            ? quarn_log_detail::s_macroMethods[in_macroLevel] : nullptr;
    }

    void LogAndOrTr4ceV(
        ILogger* in_logger, int in_macroLevel, bool in_alsoTrace,
        const char* in_file, const char* in_namespace, const char* in_className,
        const char* in_functionName, int in_line, const char* in_format, va_list in_args)
    {
        if (!(in_file && in_namespace && in_className && in_functionName && in_format))
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                        "in_file && in_namespace && in_className && in_functionName && in_messageFormat");
        }
        int traceLevel = 0;
        const LogMethod method = GetLogMethod(in_macroLevel, in_logger, traceLevel);
        const bool isTraced = in_alsoTrace && (traceLevel <= Quarn::quarn_trace_level());
        if (!isTraced && (nullptr == method))
        {
            return;
        }

        quarn_log_detail::LogBuffer text;
        // This uses up in_args, which cannot be walked a second time without a copy, so both
        // outputs share the one text. The pointer in message leads into the stack buffer and is
        // valid only until this function returns; a logger that keeps the text has to copy it.
        buf_vprintf(text, in_format, in_args);
        const char* message = buf_cstr(text);
        if (isTraced)
        {
            // The text goes through "%s" so that a percent sign in it is not taken as a new
            // conversion.
            Quarn::quarn_trace(traceLevel, in_functionName, in_file, in_line, "%s", message);
        }
        if (nullptr != method)
        {
            method(in_logger, in_namespace, in_className, in_functionName, message);
        }
    }

    void LogAndOrTr4ce(
        ILogger* in_logger, int in_macroLevel, bool in_alsoTrace,
        const char* in_file, const char* in_namespace, const char* in_className,
        const char* in_functionName, int in_line, const char* in_format, ...)
    {
        va_list args;
        va_start(args, in_format);
        try
        {
            LogAndOrTr4ceV(in_logger, in_macroLevel, in_alsoTrace, in_file, in_namespace, in_className,
                           in_functionName, in_line, in_format, args);
        }
        catch (...)
        {
            // The formatting or a logger may throw, and va_end has to run in this function on
            // every way out, so it is called here before the exception continues.
            va_end(args);
            throw;
        }
        va_end(args);
    }

    void LogAndOrTr4ce(
        ILogger* in_logger, int in_macroLevel, bool in_alsoTrace,
        const char* in_file, const char* in_namespace, const char* in_className,
        const char* in_functionName, int in_line, const ErrorException& in_exception)
    {
        if (!(in_file && in_namespace && in_className && in_functionName))
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                        "in_file && in_namespace && in_className && in_functionName");
        }
        int traceLevel = 0;
        // Called only for traceLevel; the returned method is dropped because it takes a text,
        // while the logger gets the exception object itself below.
        GetLogMethod(in_macroLevel, in_logger, traceLevel);
        if (in_alsoTrace && (traceLevel <= Quarn::quarn_trace_level()))
        {
            const std::string text = in_exception.ToString().GetAsAnsiString(ENC_UTF8);
            Quarn::quarn_trace(traceLevel, in_functionName, in_file, in_line, "Exception: %s", text.c_str());
        }
        if (nullptr != in_logger)
        {
            in_logger->LogError(in_namespace, in_className, in_functionName, in_exception);
        }
    }

    void LogCurrentException(
        ILogger* in_logger, const char* in_file, const char* in_namespace,
        const char* in_className, const char* in_functionName, int in_line)
    {
        const bool isLogged = (nullptr != in_logger) && (in_logger->GetLogLevel() >= LOG_ERROR);
        const bool isTraced = Quarn::quarn_trace_level() >= 1;
        // Leaving here spares the fetch of the current exception when neither output wants it.
        if (!isLogged && !isTraced)
        {
            return;
        }
        // No exception is passed in; it is the one being handled now, so this function belongs
        // inside a catch block.
        const ErrorException exception = ErrorException::GetCurrentExceptionAsErrorException(0);
        if (isTraced)
        {
            const std::string text = exception.ToString().GetAsAnsiString(ENC_UTF8);
            Quarn::quarn_trace(1, in_functionName, in_file, in_line, "Exception: %s", text.c_str());
        }
        if (nullptr != in_logger)
        {
            in_logger->LogError(in_namespace, in_className, in_functionName, exception);
        }
    }

    void Trace(int in_traceLevel, const char* in_functionName, const char* in_file, int in_line,
               const char* in_format, ...)
    {
        va_list args;
        va_start(args, in_format);
        Quarn::quarn_trace_va(in_traceLevel, in_functionName, in_file, in_line, in_format, args);
        va_end(args);
    }

    void TraceError(const char* in_functionName, const char* in_file, int in_line, const char* in_format, ...)
    {
        va_list args;
        va_start(args, in_format);
        Quarn::quarn_trace_va(1, in_functionName, in_file, in_line, in_format, args);
        va_end(args);
    }
}
}
}
