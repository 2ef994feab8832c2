// ILogger: the interface every logger implements.
//
// A logger decides by its own level whether to write; the logging entry
// (QuarnLog.h) asks GetLogLevel first, so messages a logger would drop are
// never formatted.
#pragma once

#include "Support/Logging/LogLevel.h"
#include "Support/PlatformAbstraction/quarn_string.h"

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
    };
}
}
