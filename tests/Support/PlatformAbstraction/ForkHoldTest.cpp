// The fork handlers of the parts of the process run in rank order before the
// fork (lowest first) and in the reverse order after it, on both sides; and
// a child forked while another thread loops inside a process-wide lock (the
// settings reader's, the one around calls into other libraries, the
// configuration folders', the local clock's, the encoding name's) finds it
// free; and a fork that waits for a call into another library waits for
// that one call alone, holding no other lock meanwhile.
#include "Support/PlatformAbstraction/ForkHold.h"

#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "quarn_localtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quarn::Support;

namespace
{
    // Written by the forking thread alone, in its handlers.
    std::string g_order;

    template <char Name>
    void Note()
    {
        g_order.push_back(Name);
    }

    /// The child's exit status, or -1 when it had not ended within a minute (then it is ended).
    int WaitBounded(pid_t in_child)
    {
        for (int waited = 0; waited < 6000; ++waited)
        {
            int status = 0;
            if (in_child == ::waitpid(in_child, &status, WNOHANG))
            {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        ::kill(in_child, SIGKILL);
        ::waitpid(in_child, nullptr, 0);
        return -1;
    }
}

TEST(ForkHoldTest, HandlersRunInRankOrderAndBackOnBothSides)
{
    // Added out of order, between the ranks of the library's own parts.
    static const bool added = [] {
        ForkHold::Add(ForkHold::RANK_LEAVES + 1, &Note<'c'>, &Note<'C'>, &Note<'3'>);
        ForkHold::Add(ForkHold::RANK_ENVIRONMENT_ALLOCATION + 1, &Note<'a'>, &Note<'A'>, &Note<'1'>);
        ForkHold::Add(ForkHold::RANK_SETTINGS + 1, &Note<'b'>, &Note<'B'>, &Note<'2'>);
        return true;
    }();
    ASSERT_TRUE(added);
    g_order.clear();
    const pid_t child = ::fork();
    if (0 == child)
    {
        ::_exit(("abc321" == g_order) ? 0 : 1);
    }
    ASSERT_LT(0, child);
    EXPECT_EQ("abcCBA", g_order);
    EXPECT_EQ(0, WaitBounded(child)) << "the child's handlers ran out of order, or it hung";
}

// Each process-wide lock of these parts that a child may take again: a
// thread loops inside it while the main thread forks, and each child takes
// it once.  A lock that went through the fork held would keep the child.
TEST(ForkHoldTest, ChildBesideAThreadInsideAProcessWideLockTakesItAgain)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocator has no fork handlers of its own: a child
    // forked while the other thread allocates waits on the run-time's lock.
    GTEST_SKIP() << "a fork beside an allocating thread does not survive the sanitizer's run-time";
#endif
    struct Case
    {
        const char* m_name;
        void (*m_call)();
    };
    const Case cases[] = {
        {"the settings reader", [] { (void)QuarnSettingReader::GetLogLevel(); }},
        // libodbcinst's profile reads go through it: the child could never
        // take libodbcinst's own lock again were a fork to land inside one.
        {"a call into another library", [] { const ForkHold::ForeignCall foreign; }},
        {"the configuration folders", [] { (void)ConfigurationLocations::GetMachineDirectory(); }},
        // Nothing kept: each call asks the C library under the clock's lock,
        // whose own time-zone lock a child never gets back.
        {"the local clock",
         [] {
             quarn_localtime_forget();
             struct tm local = {};
             quarn_localtime(std::time(nullptr), &local);
         }},
        {"the unknown application encoding's name",
         [] {
             std::string source;
             std::string name;
             (void)quarn_wstring::GetUnknownAppCharEncoding(source, name);
         }},
    };
    for (const Case& test : cases)
    {
        std::atomic<bool> stop{false};
        std::atomic<long> calls{0};
        std::thread looper([&] {
            while (!stop.load())
            {
                test.m_call();
                calls.fetch_add(1);
            }
        });
        while (0 == calls.load())
        {
            std::this_thread::yield();
        }
        int hung = 0;
        for (int i = 0; (i < 50) && (0 == hung); ++i)
        {
            const pid_t child = ::fork();
            if (0 == child)
            {
                test.m_call();
                ::_exit(0);
            }
            ASSERT_LT(0, child);
            if (0 != WaitBounded(child))
            {
                ++hung;
            }
        }
        stop.store(true);
        looper.join();
        EXPECT_EQ(0, hung) << "a child waited on " << test.m_name;
    }
}

namespace
{
    std::atomic<bool> g_forkAsked{false};
    std::atomic<bool> g_forkThrough{false};

    void NoteForkAsked()
    {
        g_forkAsked.store(true);
    }

    void NoteForkThrough()
    {
        g_forkThrough.store(true);
    }

    void NoteNothing()
    {
    }

    /// Waits up to ten seconds for in_flag; whether it came.
    bool Within10s(const std::atomic<bool>& in_flag)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!in_flag.load() && (std::chrono::steady_clock::now() < until))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return in_flag.load();
    }
}

// A thread is inside a call into another library (a read of a settings file
// on a slow disk) when another forks: a third thread's call that takes a
// lock of the driver's answers while the fork waits, and a fourth that
// calls into the library while the fork waits goes in only after the fork.
TEST(ForkHoldTest, AForkWaitsForTheOneForeignCallUnderWayAndHoldsNoOtherLockMeanwhile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a fork beside running threads does not survive the sanitizer's run-time";
#endif
    // Before the gate and, on the parent's side, before it opens again.
    static const bool added = [] {
        ForkHold::Add(ForkHold::RANK_FOREIGN_CALLS - 1, &NoteForkAsked, &NoteNothing, &NoteNothing);
        ForkHold::Add(ForkHold::RANK_FOREIGN_CALLS + 1, &NoteNothing, &NoteForkThrough, &NoteNothing);
        return true;
    }();
    ASSERT_TRUE(added);
    g_forkAsked.store(false);
    g_forkThrough.store(false);

    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::thread slowCall([&] {
        const ForkHold::ForeignCall call;
        inside.store(true);
        while (!release.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(Within10s(inside));

    pid_t child = -1;
    std::thread forker([&] {
        child = ::fork();
        if (0 == child)
        {
            ::_exit(0);
        }
    });
    const bool asked = Within10s(g_forkAsked);
    // The fork reaches the gate and waits there.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::atomic<bool> answered{false};
    std::thread otherCall([&] {
        (void)QuarnSettingReader::GetLogLevel();
        answered.store(true);
    });
    const bool answeredWhileForkWaited = Within10s(answered);
    const bool forkWaited = !g_forkThrough.load();

    std::atomic<bool> laterCallThrough{false};
    bool laterCallAfterFork = false;
    std::thread laterCall([&] {
        const ForkHold::ForeignCall call;
        laterCallAfterFork = g_forkThrough.load();
        laterCallThrough.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool laterCallWaited = !laterCallThrough.load();

    release.store(true);
    slowCall.join();
    otherCall.join();
    forker.join();
    laterCall.join();
    ASSERT_LT(0, child);
    EXPECT_EQ(0, WaitBounded(child));
    ASSERT_TRUE(asked) << "the fork never began";
    EXPECT_TRUE(forkWaited) << "the fork did not wait for the call under way";
    EXPECT_TRUE(answeredWhileForkWaited) << "a call under the settings' lock waited for the fork's wait";
    EXPECT_TRUE(laterCallWaited) << "a call into the library began while the fork waited";
    EXPECT_TRUE(laterCallAfterFork) << "a call that began while the fork waited went in before it";
}

TEST(ForkHoldTest, ProgramErrorsEndWithTheirReasonOnStandardError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A call into another library inside another on one thread would wait for itself.
    EXPECT_DEATH(
        {
            const ForkHold::ForeignCall outer;
            const ForkHold::ForeignCall inner;
        },
        "begun inside another such call on one thread");
    // More handlers than the table has room for.
    EXPECT_DEATH(
        {
            for (int i = 0; i < 100; ++i)
            {
                ForkHold::Add(ForkHold::RANK_LEAVES, nullptr, nullptr, nullptr);
            }
        },
        "table of fork handlers is full .* rank 600");
}
