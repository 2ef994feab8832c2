// The fork handlers of the parts of the process run in rank order before the
// fork (lowest first) and in the reverse order after it, on both sides; and
// a child forked while another thread loops inside a process-wide lock (the
// settings reader's, the one around calls into other libraries, the
// configuration folders', the encoding name's) finds it free.
#include "Support/PlatformAbstraction/ForkHold.h"

#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <gtest/gtest.h>

#include <atomic>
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
