// Waits, notifies and the counts of the condition variable; the joinable
// thread's start, join and restart.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/ConditionVariable.h"
#include "Support/PlatformAbstraction/Thread.h"

namespace QuarnConditionVariableTest {

using namespace Quarn::Support;

// Waits until in_condition has in_count waiters (or gives up after 5 s).
void WaitForWaiters(ConditionVariable& in_condition, quarn_uint32 in_count)
{
    // The waiter count gives no signal of its own when it changes, so it is polled: 5000 rounds
    // with a pause of 1 ms give the limit of about 5 s.
    for (int i = 0; i < 5000; ++i)
    {
        {
            // Reading the count under the lock is what makes the result usable: a thread that is
            // counted while this one owns the lock has already given it up inside Wait, so a
            // notify sent afterwards cannot come too early. The inner scope ends before the pause,
            // or the threads that are to become waiters could not get in.
            CriticalSectionLock lock(in_condition);
            if (in_condition.GetWaiterCount() == in_count)
            {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // FAIL leaves this helper only, so the calling test carries on with its notify and join.
    FAIL() << "waiters never reached " << in_count;
}

TEST(ConditionVariableTest, TimedWaitRunsOutAndNotifyWithoutWaiterIsLost)
{
    ConditionVariable condition;
    CriticalSectionLock lock(condition);
    // False means that the 20 ms ran out, and the waiter must have taken itself off the count by
    // then.
    EXPECT_FALSE(condition.Wait(20));
    EXPECT_EQ(0u, condition.GetWaiterCount());
    // With nobody waiting there is nothing to grant. Were the signal kept, the next timed wait
    // would use it and return true at once.
    condition.NotifyOne();
    EXPECT_EQ(0u, condition.GetPendingSignalCount());
    EXPECT_FALSE(condition.Wait(20));
}

TEST(ConditionVariableTest, ZeroMillisecondsWaitsWithoutLimit)
{
    ConditionVariable condition;
    std::atomic<bool> result{false};
    std::thread waiter([&] {
        CriticalSectionLock lock(condition);
        // If zero meant "do not wait", this would return false straight away and the count of 1
        // awaited below might not be seen.
        result = condition.Wait(0);
    });
    WaitForWaiters(condition, 1);
    {
        CriticalSectionLock lock(condition);
        condition.NotifyOne();
    }
    // The join comes before the result is read, so the waiter has stored its answer by then.
    waiter.join();
    EXPECT_TRUE(result);
}

TEST(ConditionVariableTest, NotifyAllGrantsOneWakeUpPerWaiter)
{
    ConditionVariable condition;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
    {
        waiters.emplace_back([&] {
            CriticalSectionLock lock(condition);
            condition.Wait();
        });
    }
    WaitForWaiters(condition, 3);
    {
        CriticalSectionLock lock(condition);
        condition.NotifyAll();
        // The three waiters need the lock to come back from Wait, so within this hold none can use
        // up its signal and the count stays at exactly 3.
        EXPECT_EQ(3u, condition.GetPendingSignalCount());
    }
    for (std::thread& t : waiters)
    {
        t.join();
    }
    // Each of the three waiters took one signal, 3 - 3 = 0, so nothing is left over to wake a
    // later waiter by mistake.
    CriticalSectionLock lock(condition);
    EXPECT_EQ(0u, condition.GetPendingSignalCount());
    EXPECT_EQ(0u, condition.GetWaiterCount());
}

TEST(ConditionVariableTest, NotifyNeverGrantsMoreThanTheWaiters)
{
    ConditionVariable condition;
    std::thread waiter([&] {
        CriticalSectionLock lock(condition);
        condition.Wait();
    });
    WaitForWaiters(condition, 1);
    {
        CriticalSectionLock lock(condition);
        condition.NotifyOne();
        // One waiter and one pending signal: the second notify finds nobody left to grant to, so
        // the count stays at 1 instead of rising to 2.
        condition.NotifyOne();
        EXPECT_EQ(1u, condition.GetPendingSignalCount());
    }
    waiter.join();
    CriticalSectionLock lock(condition);
    EXPECT_EQ(0u, condition.GetPendingSignalCount());
    // A surplus signal would show here as an immediate true.
    EXPECT_FALSE(condition.Wait(10));
}

// A thread that notifies and then waits in the same hold of the lock must
// not take the wake-up it gave: the thread already waiting would sleep on.
TEST(ConditionVariableTest, ANotifierThatThenWaitsLeavesTheWakeUpToTheEarlierWaiter)
{
    for (const bool all : {false, true})
    {
        SCOPED_TRACE(all ? "NotifyAll" : "NotifyOne");
        ConditionVariable condition;
        std::atomic<bool> woken{false};
        std::thread waiter([&] {
            CriticalSectionLock lock(condition);
            condition.Wait();
            woken = true;
        });
        WaitForWaiters(condition, 1);
        {
            CriticalSectionLock lock(condition);
            all ? condition.NotifyAll() : condition.NotifyOne();
            // Waiting gives up the lock, which lets the earlier waiter in to take its signal. This
            // wait came after the notify, so it has to run out after 50 ms.
            const bool tookIt = condition.Wait(50);
            EXPECT_FALSE(tookIt);
            if (tookIt)
            {
                // Had this thread taken the signal, the earlier waiter would sleep on and the join
                // below would hang. Another notify lets the test end with a failure instead.
                condition.NotifyAll();
            }
        }
        waiter.join();
        EXPECT_TRUE(woken.load());
        CriticalSectionLock lock(condition);
        EXPECT_EQ(0u, condition.GetPendingSignalCount());
    }
}

// The using declaration makes WakeAllWithoutSignal callable from the test, which needs wake-ups
// that leave the pending count alone.
class RousableCondition : public ConditionVariable
{
public:
    using ConditionVariable::WakeAllWithoutSignal;
};

// Wakes the waiter every few milliseconds without granting it anything: the
// wait must still end at its first deadline, not restart its period on each
// wake-up (which would keep it waiting for ever here).
TEST(ConditionVariableTest, SpuriousWakeUpsDoNotExtendTheTimedWait)
{
    RousableCondition condition;
    std::atomic<bool> done{false};
    std::thread waker([&] {
        while (!done)
        {
            {
                CriticalSectionLock lock(condition);
                condition.WakeAllWithoutSignal();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // Starts as the wrong answer, so the expectation below depends on what Wait returned.
    bool result = true;
    {
        CriticalSectionLock lock(condition);
        result = condition.Wait(60);
        EXPECT_EQ(0u, condition.GetWaiterCount());
    }
    // Taken before the join, so that the waker's last pause is not counted as waiting time.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    done = true;
    waker.join();
    EXPECT_FALSE(result);
    EXPECT_GE(elapsed, std::chrono::milliseconds(60));
    // A wait that started its period again at each wake-up would not end
    // while the waker runs: the bound tells that from a slow machine.
    EXPECT_LT(elapsed, std::chrono::seconds(60));
}

TEST(ConditionVariableDeathTest, WaitWithTheLockHeldTwiceEndsTheProcess)
{
    // In this style the child process runs the test program afresh up to the death statement,
    // which suits a program that has started threads in other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ConditionVariable condition;
            CriticalSectionLock outer(condition);
            CriticalSectionLock inner(condition);
            condition.Wait(10);
        },
        "Assertion Failed");
}

// A thread whose body can be held back, counted and made to fail. By default it is not held, so a
// run ends by itself.
class CountingThread : public Thread
{
public:
    std::atomic<int> m_runs{0};
    std::atomic<bool> m_throw{false};
    std::atomic<bool> m_release{true};

protected:
    void DoExecute() override
    {
        while (!m_release)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Counted before the throw, so a failing run counts as well.
        ++m_runs;
        if (m_throw)
        {
            throw std::runtime_error("body failed");
        }
    }
};

TEST(ThreadTest, StartWhileRunningThrowsAndStartAfterJoinRunsAgain)
{
    CountingThread thread;
    // Holding the body back before the first Start makes sure that the second one meets a running
    // thread, not one that has already finished.
    thread.m_release = false;
    thread.Start();
    try
    {
        thread.Start();
        FAIL() << "second Start did not throw";
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ(quarn_wstring(u"ThreadAlreadyStarted"), e.GetMessageKeyOrText());
    }
    // The body loops until this is set, so Join would not return without it.
    thread.m_release = true;
    thread.Join();
    EXPECT_EQ(1, thread.m_runs);
    EXPECT_FALSE(thread.IsRunning());
    thread.Start();
    thread.Join();
    EXPECT_EQ(2, thread.m_runs);
}

TEST(ThreadTest, ExceptionInTheBodyLeavesTheThreadJoinable)
{
    CountingThread thread;
    thread.m_throw = true;
    thread.Start();
    // Join returns normally here: the body's exception neither comes out of it nor ends the
    // process.
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    thread.m_throw = false;
    thread.Start();
    thread.Join();
    // One failing run and one normal run make 2, so the failure did not block the restart.
    EXPECT_EQ(2, thread.m_runs);
}

TEST(ThreadTest, JoinWithoutStartAndSecondJoinReturnAtOnce)
{
    CountingThread thread;
    thread.Join();
    thread.Start();
    thread.Join();
    // The first Join has already collected the thread, so this one finds nothing to wait for and
    // must not fail.
    thread.Join();
    EXPECT_EQ(1, thread.m_runs);
}

} // namespace QuarnConditionVariableTest
