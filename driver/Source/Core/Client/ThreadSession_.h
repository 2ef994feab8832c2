// One insertion thread of an asynchronous flush: a range of the queued
// statements, sent in windows of concurrent requests, each window waited for
// before the next is sent; the answers are counted, and each write's own
// outcome kept, by COAsyncWrapper.
#pragma once

#include "Core/Client/AsyncWriteOutcome.h"
#include "Core/DSI/COConnectionSettings.h"

#include "Support/IWarningListener.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include "cass.h"

#include <uv.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class ThreadSession_;

    // The completion callback's data: the write's place in its thread's range.
    struct AsyncWriteRequest
    {
        ThreadSession_* m_session = nullptr;
        quarn_uint32 m_index = 0;
    };

    class ThreadSession_
    {
    public:
        ThreadSession_(quarn_uint32 in_first, quarn_uint32 in_last, quarn_uint32 in_window, CassSession* in_session,
                       std::vector<CassStatement*> in_statements, const COConnectionSettings* in_settings,
                       Support::ILogger* in_log, Support::IWarningListener* in_warningListener);
        ~ThreadSession_();

        ThreadSession_(const ThreadSession_&) = delete;
        ThreadSession_& operator=(const ThreadSession_&) = delete;

        // The thread's body; in_session is the ThreadSession_.
        static void Run(void* in_session);

        // Why the thread sent no more: it did not stop early, the
        // statement's cancel flag was set, or the flush's deadline passed.
        // The window in flight is always waited for (its callbacks use this
        // object); each of its requests was sent with what was left of the
        // deadline as its request timeout, so none outlasts it.
        enum class Stop
        {
            NO,
            CANCELED,
            TIMED_OUT
        };

        uv_cond_t m_condition;
        quarn_uint32 m_completed = 0;
        quarn_uint32 m_first;
        quarn_uint32 m_last;
        uv_mutex_t m_mutex;
        quarn_uint32 m_window;
        CassSession* m_session;
        std::vector<CassStatement*> m_statements;
        // One for each statement of the range, in its order; written by the
        // completions under m_mutex, read once the thread has ended.
        std::vector<AsyncWriteOutcome> m_outcomes;
        std::vector<AsyncWriteRequest> m_requests;
        const COConnectionSettings* m_settings;
        Support::ILogger* m_log;
        Support::IWarningListener* m_warningListener;
        // Shared by the threads of one flush: completions of several threads
        // may post at once, and a listener is used by one thread at a time.
        std::mutex* m_warningLock = nullptr;
        const std::atomic<bool>* m_canceled = nullptr;
        std::optional<std::chrono::steady_clock::time_point> m_deadline;
        Stop m_stopped = Stop::NO;
    };
}
}
