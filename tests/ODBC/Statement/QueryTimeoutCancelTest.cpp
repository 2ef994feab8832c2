// A cancel of the thread (pthread_cancel, deferred) pending as a call's
// query time-out scope ends while the watch runs that scope's expiry
// routine: the end waits for the routine, inside a destructor that may not
// throw, and a value read ends its scope so holding no cancellation off of
// its own.  The wait must not act on the cancel (its unwind there ends the
// process); the cancel acts at the thread's next cancellation point after
// the scope.  In a process of its own (a death test run afresh: the watch's
// thread is the process's), so that an abort shows as a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include "ODBC/Statement/QueryTimeoutWatch.h"

namespace
{
    using Quarn::ODBC::QueryTimeoutScope;

    struct Shared
    {
        std::atomic<pid_t> m_thread{0};
        std::atomic<bool> m_firing{false};
        std::atomic<bool> m_cancelSent{false};
        std::atomic<bool> m_scopeEnding{false};
        std::atomic<bool> m_release{false};
        std::atomic<bool> m_pastScope{false};
    };

    /// Spins, never waits: no cancellation point but the scope's end and the last line.
    void* Reader(void* in_shared)
    {
        Shared& shared = *static_cast<Shared*>(in_shared);
        shared.m_thread.store(static_cast<pid_t>(::syscall(SYS_gettid)));
        {
            const QueryTimeoutScope scope(std::chrono::milliseconds(1), [&shared]() {
                shared.m_firing.store(true);
                while (!shared.m_release.load())
                {
                    sched_yield();
                }
            });
            while (!shared.m_firing.load() || !shared.m_cancelSent.load())
            {
                sched_yield();
            }
            shared.m_scopeEnding.store(true);
        }
        shared.m_pastScope.store(true);
        pthread_testcancel();
        return nullptr;
    }

    /// Whether the thread sleeps (in the scope's wait for the routine).
    bool Sleeps(pid_t in_thread)
    {
        std::ifstream stat("/proc/self/task/" + std::to_string(in_thread) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::string::size_type end = line.rfind(')');
        return (std::string::npos != end) && (end + 2 < line.size()) && ('S' == line[end + 2]);
    }

    [[noreturn]] void RunChild()
    {
        Shared shared;
        pthread_t reader;
        if (0 != ::pthread_create(&reader, nullptr, &Reader, &shared))
        {
            ::_exit(10);
        }
        while (!shared.m_firing.load())
        {
            sched_yield();
        }
        ::pthread_cancel(reader);
        shared.m_cancelSent.store(true);
        while (!shared.m_scopeEnding.load())
        {
            sched_yield();
        }
        // The routine goes on once the scope's end waits for it (a minute at
        // most: without the wait the scope simply ends after the routine).
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!Sleeps(shared.m_thread.load()) && (std::chrono::steady_clock::now() < limit))
        {
            sched_yield();
        }
        shared.m_release.store(true);
        void* result = nullptr;
        ::pthread_join(reader, &result);
        ::_exit(((PTHREAD_CANCELED == result) && shared.m_pastScope.load()) ? 0 : 11);
    }
}

TEST(QueryTimeoutCancelTest, ACancelPendingAsTheScopeWaitsForItsExpiryActsAfterTheScope)
{
#if defined(__SANITIZE_ADDRESS__)
    // The cancel's forced unwind leaves the frames it passed poisoned, and the
    // sanitizer's own end of the thread then writes there and reports it.
    GTEST_SKIP() << "a thread ended by pthread_cancel does not survive the address sanitizer's run-time";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChild(), ::testing::ExitedWithCode(0), "");
}
