// DSIFileLogger: writes each log line, with its time stamp, level, thread and
// calling function, to a size-rotated log file, through the file's queue
// (LogQueue.h: the line is formatted here, and written under no lock that a
// fork holds).  A file that cannot be opened
// or written fails once: that is announced in the system log, kept for the
// owner to report (TakeWriteFailure), and the lines are dropped (the logger
// then answers LOG_OFF); they never go to the application's standard streams.  The driver's log and the
// connection logs are file loggers.
#pragma once

#include <atomic>
#include <string>

#include "DSI/Logging/DSILogger.h"
#include "DSI/Logging/LogQueue.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    /// LogFileCount: an unsigned decimal; the default when empty, invalid or 0.
    quarn_uint32 ParseLogFileCount(const std::string& in_text, quarn_uint32 in_default);

    /// LogFileSize: a byte count with an optional unit ("20M", "512 KB", "1.5g");
    /// the default when empty, invalid or negative; saturates at 4294967295.
    quarn_uint32 ParseLogFileSize(const std::string& in_text, quarn_uint32 in_default);

    class DSIFileLogger : public DSILogger
    {
    public:
        static const quarn_uint32 DEFAULT_LOG_FILE_SIZE = 20971520;
        static const quarn_uint32 DEFAULT_LOG_FILE_COUNT = 50;

        /// LogPath + the name, LogFileSize, LogFileCount and the other logging settings.
        explicit DSIFileLogger(const quarn_wstring& in_fileName);

        DSIFileLogger(const quarn_wstring& in_logFilePath, Support::LogLevel in_level,
                      const std::string& in_namespaceFilter, quarn_uint32 in_maxFileSize, quarn_uint32 in_maxFileCount);
        ~DSIFileLogger() override;

        const quarn_wstring& GetFilePath() const { return m_filePath; }

        /// Formats the line and queues it unwritten, for an owner that holds
        /// a lock of its own and writes the queue once it let go of it
        /// (LogQueue::WriteQueued); null when the line was dropped.
        Support::SharedPtr<LogQueue> QueueLine(Support::LogLevel in_level, const char* in_namespace,
                                               const char* in_className, const char* in_functionName,
                                               const char* in_format, va_list in_args);

        /// Whether the file failed and its lines are dropped.
        bool HasFailed() const { return m_queue->HasFailed(); }

        /// The first time after the file failed: true with the file's path
        /// and the reason, for its owner to report; false before and after.
        bool TakeWriteFailure(quarn_wstring& out_path, quarn_wstring& out_reason);
        quarn_uint32 GetMaxFileSize() const { return m_maxFileSize; }
        quarn_uint32 GetMaxFileCount() const { return m_maxFileCount; }

    protected:
        void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                     const char* in_functionName, const char* in_format, va_list in_args) override;

        /// Time, level name, thread id, "ns::class::method: " ("%" doubled), then the format.
        virtual void AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                         const char* in_functionName, const char* in_format, std::string& out_line);

    private:
        quarn_wstring m_filePath;
        quarn_uint32 m_maxFileSize;
        quarn_uint32 m_maxFileCount;
        /// The formatted line, or false when the lines are dropped.
        bool FormatLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                        const char* in_functionName, const char* in_format, va_list in_args, std::string& out_line);

        Support::SharedPtr<LogQueue> m_queue;
    };
}
}
