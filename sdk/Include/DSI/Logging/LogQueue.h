// LogQueue: the lines of one log file on their way to it.  A logger formats
// each line on the thread that logs it and appends it here under a short
// lock of the process's (held through a fork, never across a write); the
// writes to the file happen under no lock a fork holds.  The thread that
// logged a line writes the lines queued so far itself, unless another
// thread is writing them (which then writes this one too): at once when it
// holds no lock a fork holds (ForkHold::Held), or else as soon as it let go
// of the last of them.  Lines logged where such locks may be held that no
// Held counts (LeftToWriter) go to the process's log writer, a thread
// started when there are lines for it and ended once none came for a short
// while, or when the library is unloaded or the process ends.  The lines of
// one queue are written once each, in the order they were appended.  A
// thread that may wait and finds the queue full while another writes it
// waits for room: the lines come no faster than the file takes them.
//
// A file that cannot be opened or written fails once: that is announced in
// the system log, kept for the owner (TakeFailure), and the queue's lines
// are dropped from then on.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Support/Logging/FileHandler.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_wstring;

    class LogQueue : public Support::ThreadSafeSharedObject
    {
    public:
        LogQueue(const quarn_wstring& in_filePath, quarn_uint32 in_maxFileSize, quarn_uint32 in_maxFileCount);

        /// For its scope, the lines this thread logs are left to the log
        /// writer: the thread may hold locks that a fork holds which no Held
        /// counts (another library's, whose callback logs).
        class LeftToWriter
        {
        public:
            LeftToWriter() noexcept;
            ~LeftToWriter();

            LeftToWriter(const LeftToWriter&) = delete;
            LeftToWriter& operator=(const LeftToWriter&) = delete;
        };

        /// Queues one line (without its line end) and writes what is queued
        /// when this thread may; see the class's note.
        void Append(std::string&& in_line);

        /// Queues one line without writing: the caller holds a lock that a
        /// fork holds, and calls WriteQueued once it let go of it.
        void Push(std::string&& in_line);

        /// Writes what is queued as Append does.
        void WriteQueued();

        /// The owner lets go: the lines queued are written before this
        /// returns when the thread holds no lock a fork holds; otherwise
        /// once it let go of them, or by the log writer, the queue kept
        /// alive until then.
        void Close();

        /// Whether the file failed (its lines are dropped).
        bool HasFailed() const { return m_failed.load(std::memory_order_acquire); }

        /// The first time after the file failed: true with the file's path
        /// and the reason; false before and after.
        bool TakeFailure(quarn_wstring& out_path, quarn_wstring& out_reason);

        const quarn_wstring& GetFilePath() const { return m_filePath; }

        /// The log writer's work, queued and under way, done; for the
        /// library's end.  Later lines are written by the threads that log
        /// them, whatever they hold.
        static void StopWriter();

    protected:
        ~LogQueue() override;

    private:
        friend struct LogQueueDetail;

        const quarn_wstring m_filePath;
        const quarn_uint32 m_maxFileSize;
        const quarn_uint32 m_maxFileCount;

        // Touched only by the one thread that drains the queue.
        Support::SharedPtr<Support::FileHandler> m_file;

        // Under the process's lock.
        std::vector<std::string> m_lines;
        bool m_draining = false;
        bool m_pending = false;
        bool m_failureTaken = false;
        quarn_wstring m_failure;

        std::atomic<bool> m_failed{false};
    };
}
}
