// DSLogger: the driver's log objects.  One logger that writes either to a
// size-rotated log file or to the event log, chosen when it is made (from the
// driver-wide LogType) and again whenever a connection configures it from its
// settings; every line, reconfiguration and activity id runs under the
// logger's own lock, so a switch never interleaves with a line; a fork
// holds every logger's lock, which is never held across a write to a file.  Once its
// file fails, the logger drops its lines (and answers LOG_OFF) until a
// reconfiguration gives it a new destination.
#pragma once

#include "Core/DSFileLogger.h"
#include "DSI/Logging/DSILogger.h"
#include "Support/AutoPtr.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    class DSLogger : public DSI::DSILogger
    {
    public:
        /// A file logger for LogPath + the log-file prefix + the name, or an
        /// event-log logger when LogType is "ETW" and the provider is set.
        explicit DSLogger(const quarn_wstring& in_name);
        ~DSLogger() override;

        /// The event-log tag becomes the text and ":"; no effect on a file logger.
        void SetActivityId(const quarn_wstring& in_activityId);

        /// Reconfigures from LogLevel, LogType, UseLogPrefix, LogPath,
        /// LogFileCount and LogFileSize; without LogLevel nothing changes.
        void ConfigureFromSettings(const Support::DSIConnSettingRequestMap& in_settings);

        bool IsUsingETW();
        const quarn_wstring& GetName() const { return m_name; }
        quarn_wstring GetFilePrefix();
        /// The file that lines go to; null in event-log mode.
        quarn_wstring GetFilePath();
        quarn_uint32 GetMaxFileSize();
        quarn_uint32 GetMaxFileCount();
        std::string GetActivityTag();

        /// Once after the log file failed (its folder cannot be made, say):
        /// true with the file and the reason, for a connection to report.
        bool TakeWriteFailure(quarn_wstring& out_path, quarn_wstring& out_reason);

        /// The fork handler's: every logger's lock taken, and given back.
        static void LockAllForFork();
        static void UnlockAllAfterFork();

    protected:
        void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                     const char* in_functionName, const char* in_format, va_list in_args) override;

    private:
        quarn_wstring m_name;
        quarn_wstring m_filePrefix;
        Support::AutoPtr<DSETWLogger> m_etwLogger;
        Support::AutoPtr<DSFileLogger> m_fileLogger;
        Support::CriticalSection m_lock;
        bool m_useETW;
    };

    /// A new logger for the name; null when it cannot be made.
    DSLogger* CreateDSLogger(const quarn_wstring& in_logName);

    /// The process's event-log provider (not owned); set once at start-up.
    void SetETWProvider(const Support::QuarnGuid* in_provider);

    /// Forwards the connection's ActivityId to its logger (null: nothing).
    void SetLoggerActivityId(const quarn_wstring& in_activityId, DSLogger* in_logger);
}
}
