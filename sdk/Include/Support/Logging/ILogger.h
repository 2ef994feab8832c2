// ILogger: the interface every logger implements.
//
// A logger decides by its own level whether to write; the logging entry
// (QuarnLog.h) asks GetLogLevel first, so messages a logger would drop are
// never formatted.
#pragma once

#include "Support/Logging/LogLevel.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include <atomic>

namespace Quarn
{
namespace Support
{
    class ErrorException;

    class ILogger
    {
    public:
        virtual ~ILogger() {}

        virtual quarn_string GetLocale() = 0;
        virtual LogLevel GetLogLevel() = 0;

        virtual void LogDebug(
            const char* in_namespace, const char* in_className, const char* in_functionName,
            const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;
        virtual void LogError(
            const char* in_namespace, const char* in_className, const char* in_functionName,
            const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;
        /// Logs an exception (its looked-up text or ToString).
        virtual void LogError(
            const char* in_namespace, const char* in_className, const char* in_functionName,
            const ErrorException& in_exception) = 0;
        virtual void LogFatal(
            const char* in_namespace, const char* in_className, const char* in_functionName,
            const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;
        /// The function-entry line ("+++++ enter +++++" in the file loggers).
        virtual void LogFunctionEntrance(
            const char* in_namespace, const char* in_className, const char* in_functionName) = 0;
        virtual void LogInfo(
            const char* in_namespace, const char* in_className, const char* in_functionName,
            const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;
        virtual void LogTrace(
            const char* in_namespace, const char* in_className, const char* in_functionName,
            const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;
        virtual void LogWarning(
            const char* in_namespace, const char* in_className, const char* in_functionName,
            const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;

        virtual void SetLocale(const quarn_string& in_locale) = 0;
        virtual void SetLogLevel(LogLevel in_level) = 0;

        /// The level the logging macros compare with inline, without a call:
        /// a message above it is dropped at once.  LOG_TRACE (ask
        /// GetLogLevel every time) until the logger publishes its level.
        LogLevel GetPublishedLogLevel() const { return m_publishedLevel.load(std::memory_order_relaxed); }

    protected:
        /// A logger whose GetLogLevel is its stored level calls this whenever
        /// that level changes, so that disabled messages cost one compare.
        void PublishLogLevel(LogLevel in_level) { m_publishedLevel.store(in_level, std::memory_order_relaxed); }

    private:
        std::atomic<LogLevel> m_publishedLevel{LOG_TRACE};
    };
}
}
