// DSILogger: the common base of the system's loggers.  It holds the level,
// the namespace filter and the locale, decides whether a call is written (one
// level compare and one prefix test, before any formatting), and leaves the
// writing of one line to the derived class.  It also fixes the text forms of
// the log levels that every logger shares.  A logger whose destination failed
// drops its lines: it then answers LOG_OFF, so that the logging macros skip
// each message at their one compare instead of building a line for nothing.
#pragma once

#include <atomic>
#include <cstdarg>
#include <string>

#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    class DSILogger : public Support::ILogger
    {
    public:
        /// Level from LogLevel, filter from LogNamespace, locale from DriverLocale.
        DSILogger();
        /// The level must be a valid level (an internal fault otherwise).
        DSILogger(Support::LogLevel in_level, const std::string& in_namespaceFilter);
        ~DSILogger() override;

        quarn_string GetLocale() override;
        /// The level set, or LOG_OFF while the lines are dropped.
        Support::LogLevel GetLogLevel() override;

        void LogDebug(const char* in_namespace, const char* in_className, const char* in_functionName,
                      const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
        void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                      const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
        void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                      const Support::ErrorException& in_exception) override;
        void LogFatal(const char* in_namespace, const char* in_className, const char* in_functionName,
                      const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
        void LogFunctionEntrance(const char* in_namespace, const char* in_className,
                                 const char* in_functionName) override;
        void LogInfo(const char* in_namespace, const char* in_className, const char* in_functionName,
                     const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
        void LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                      const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
        void LogWarning(const char* in_namespace, const char* in_className, const char* in_functionName,
                        const char* in_format, ...) override __attribute__((format(printf, 5, 6)));

        void SetLocale(const quarn_string& in_locale) override;
        /// Stored unchecked; while the lines are dropped it takes effect once
        /// they are taken again.
        void SetLogLevel(Support::LogLevel in_level) override;
        void SetLogNamespace(const std::string& in_namespaceFilter);

        /// "trace", "LOG_TRACE", "6" ... -> the level; see the tests for the edge cases.
        static Support::LogLevel ParseLogLevel(const std::string& in_text);
        static Support::LogLevel ParseLogLevel(const quarn_wstring& in_text);

        /// The five-character name of a level ("UNKWN" outside 0..6).
        static const char* GetLogLevelName(int in_level);

        /// Whether the lines go nowhere (their destination failed).
        bool AreLinesDropped() const { return m_linesDropped.load(std::memory_order_relaxed); }

    protected:
        /// Drops every line from now on, or takes lines again (a new
        /// destination), and publishes the level that follows.
        void SetLinesDropped(bool in_dropped);

        /// The level set, whether or not the lines are dropped.
        Support::LogLevel GetConfiguredLogLevel() const { return m_level; }

        /// Writes one line that passed the level and the filter.
        virtual void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                             const char* in_functionName, const char* in_format, va_list in_args) = 0;

        /// The level test and the namespace filter (a prefix, byte by byte).
        bool ShouldWrite(Support::LogLevel in_level, const char* in_namespace) const;

        /// "%b %d %H:%M:%S" of the local time, with ".mmm" when asked.
        static std::string TimeStamp(bool in_withMilliseconds);

        /// The calling thread's id in decimal.
        static unsigned long ThreadId();

        /// Appends the text with every "%" doubled, so that it survives formatting.
        static void AppendEscaped(std::string& io_line, const char* in_text);

        /// "time LEVEL thread ns::class::method: " with the names escaped.
        static void AppendLinePrefix(std::string& io_line, bool in_withMilliseconds, Support::LogLevel in_level,
                                     const char* in_namespace, const char* in_className, const char* in_functionName);

    private:
        void WriteLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                       const char* in_functionName, const char* in_format, ...) __attribute__((format(printf, 6, 7)));

        Support::LogLevel m_level;
        std::atomic<bool> m_linesDropped{false};
        std::string m_namespaceFilter;
        quarn_string m_locale;
    };
}
}
