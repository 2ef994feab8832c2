// ETWLogger: the event-log logger.  Each line that passes the level and the
// namespace filter becomes one event in the system log (syslog) with the
// event's level as its priority; all instances of the process share one
// registration (openlog), made by the first and undone by the last.  A line
// whose priority the system log does not take goes to the low-level trace.
#pragma once

#include <string>

#include "DSI/Logging/DSILogger.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace Quarn
{
namespace DSI
{
    class ETWLogger : public DSILogger
    {
    public:
        /// The same provider identifier for every instance of the process; a
        /// different one fails with a runtime error and counts for nothing.
        explicit ETWLogger(const Support::QuarnGuid& in_providerId);
        ~ETWLogger() override;

        /// The event text: the message prefix and the line.
        typedef void (*EventWriter)(int in_priority, const char* in_text);

        /// Replaces the writer of the events (null: syslog); for tests.
        static void SetEventWriter(EventWriter in_writer);

        /// The system log's socket (empty: /dev/log); for tests.
        static void SetSystemLogSocket(const std::string& in_path);

        /// The events the system log did not take at once, and which were
        /// dropped rather than waited for.
        static unsigned long GetDroppedEventCount();

        /// One event of the driver's own, outside any logger (that a log
        /// cannot be written, say), through the same writer.
        static void WriteEvent(int in_priority, const char* in_text);

        /// Announces as a warning event, once per folder in the process, that
        /// the log file cannot be written and its lines are dropped.
        static void AnnounceUnwritableLog(const std::string& in_path, const std::string& in_reason);

        /// The number of live loggers (the registration count).
        static quarn_uint32 GetLoggerCount();

        /// The syslog priority of an event level (1 critical .. 4 informational).
        static int ToSyslogPriority(int in_eventLevel);

        /// The activity tag put before each event's text (UTF-8; by default
        /// the nil identifier followed by ":").
        void SetActivityTag(const std::string& in_tag) { m_messagePrefix = in_tag; }
        const std::string& GetActivityTag() const { return m_messagePrefix; }

    protected:
        void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                     const char* in_functionName, const char* in_format, va_list in_args) override;

    private:
        std::string m_messagePrefix;
    };
}
}
