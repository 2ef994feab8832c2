// Tests of the thread pool: workers on demand, posting order, cancellation,
// counted starts and the draining stop, the per-thread hook, and the two
// failures of a post (inactive pool, a worker the system refuses).
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ThreadPool.h"

#include "Latch.h"
#include "PlatformTestSupport.h"

#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Quarn::Support;
using platform_test::ErrorKeyOf;

namespace thread_pool_test
{
// A latch the tests open by hand.
using Gate = QuarnTest::Latch;

// Records its run in a shared log and waits at its gate, if any.
class RecordingTask : public ThreadPoolTask
{
public:
    RecordingTask(int in_id, std::vector<int>& io_log, std::mutex& io_lock, Gate* in_gate = nullptr)
        : m_id(in_id), m_log(io_log), m_lock(io_lock), m_gate(in_gate)
    {
    }
    void Run() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_log.push_back(m_id);
        }
        m_started = true;
        if (m_gate)
        {
            m_gate->Wait();
        }
        ++m_runs;
    }

    std::atomic<bool> m_started{false};
    std::atomic<int> m_runs{0};

private:
    int m_id;
    std::vector<int>& m_log;
    std::mutex& m_lock;
    Gate* m_gate;
};

// Waits (without a tight limit) until the condition holds.
template <typename Condition>
bool Eventually(Condition in_condition)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (in_condition())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return in_condition();
}

class ThreadPoolFixture : public ::testing::Test
{
protected:
    std::vector<int> Log()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_log;
    }

    ThreadPool m_pool;
    std::vector<int> m_log;
    std::mutex m_lock;
};

// A pool whose next worker the system refuses.
class RefusingPool : public ThreadPool
{
public:
    std::atomic<bool> m_refuse{true};

protected:
    void StartWorker(Thread& io_worker) override
    {
        if (m_refuse)
        {
            throw ProductException(quarn_wstring(u"ThreadCreationFailed"));
        }
        ThreadPool::StartWorker(io_worker);
    }
};

std::vector<std::pair<quarn_uint32, std::thread::id>> g_hookCalls;
std::mutex g_hookLock;

void RecordHook(quarn_uint32 in_event, quarn_uint32 in_reserved)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    EXPECT_EQ(0u, in_reserved);
    g_hookCalls.emplace_back(in_event, std::this_thread::get_id());
}

class ThrowingTask : public ThreadPoolTask
{
public:
    void Run() override { throw std::runtime_error("task failed"); }
};
}
using namespace thread_pool_test;

TEST_F(ThreadPoolFixture, RefusesPostsWhileInactive)
{
    RecordingTask task(1, m_log, m_lock);
    DiagState state = DIAG_INVALID;
    EXPECT_EQ("CannotPostTaskToInactiveThreadPool", ErrorKeyOf([&] { m_pool.PostTask(&task); }, &state));
    EXPECT_EQ(DIAG_GENERAL_ERROR, state);
    EXPECT_TRUE(m_pool.IsInactive());
    m_pool.Start();
    EXPECT_FALSE(m_pool.IsInactive());
    m_pool.Stop();
    EXPECT_EQ("CannotPostTaskToInactiveThreadPool", ErrorKeyOf([&] { m_pool.PostTask(&task); }));
    EXPECT_EQ(0u, m_pool.GetThreadCount());
    EXPECT_TRUE(Log().empty());
}

TEST_F(ThreadPoolFixture, AddsAWorkerOnlyWhenNoneIsFree)
{
    m_pool.Start();
    RecordingTask first(1, m_log, m_lock);
    m_pool.PostTask(&first);
    EXPECT_EQ(1u, m_pool.GetThreadCount());
    ASSERT_TRUE(Eventually([&] { return (1 == first.m_runs) && (1u == m_pool.GetIdleThreadCount()); }));

    RecordingTask second(2, m_log, m_lock);
    m_pool.PostTask(&second);
    EXPECT_EQ(1u, m_pool.GetThreadCount());
    ASSERT_TRUE(Eventually([&] { return 1 == second.m_runs; }));
    m_pool.Stop();
    EXPECT_EQ(0u, m_pool.GetThreadCount());
}

TEST_F(ThreadPoolFixture, ABurstOfPostsDoesNotQueueBehindOneIdleWorker)
{
    m_pool.Start();
    RecordingTask warmUp(0, m_log, m_lock);
    m_pool.PostTask(&warmUp);
    ASSERT_TRUE(Eventually([&] { return (1 == warmUp.m_runs) && (1u == m_pool.GetIdleThreadCount()); }));

    // Two independent calls back to back: the idle worker, once woken, is no
    // longer free, so the second post makes a worker of its own and both run
    // at the same time.
    Gate gate;
    RecordingTask a(1, m_log, m_lock, &gate);
    RecordingTask b(2, m_log, m_lock, &gate);
    m_pool.PostTask(&a);
    m_pool.PostTask(&b);
    EXPECT_EQ(2u, m_pool.GetThreadCount());
    EXPECT_TRUE(Eventually([&] { return a.m_started && b.m_started; }));
    gate.Open();
    m_pool.Stop();
    EXPECT_EQ(1, a.m_runs);
    EXPECT_EQ(1, b.m_runs);
}

TEST_F(ThreadPoolFixture, TasksStartInPostingOrderAndCancelledOnesNeverRun)
{
    m_pool.SetMaxThreadCount(1);
    m_pool.Start();
    Gate gate;
    RecordingTask blocker(0, m_log, m_lock, &gate);
    m_pool.PostTask(&blocker);
    ASSERT_TRUE(Eventually([&] { return blocker.m_started.load(); }));

    std::vector<AutoPtr<RecordingTask>> tasks;
    for (int i = 1; i <= 5; ++i)
    {
        tasks.emplace_back(new RecordingTask(i, m_log, m_lock));
        m_pool.PostTask(tasks.back().Get());
    }
    EXPECT_EQ(1u, m_pool.GetThreadCount());
    EXPECT_TRUE(m_pool.CancelTask(tasks[2].Get()));
    EXPECT_FALSE(m_pool.CancelTask(tasks[2].Get()));
    EXPECT_FALSE(m_pool.CancelTask(&blocker));  // already running
    // The same task queued twice: only the newer entry goes.
    m_pool.PostTask(tasks[0].Get());
    EXPECT_TRUE(m_pool.CancelTask(tasks[0].Get()));
    gate.Open();
    m_pool.Stop();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5}), Log());
    EXPECT_EQ(0, tasks[2]->m_runs);
    EXPECT_EQ(1, tasks[0]->m_runs);
}

TEST_F(ThreadPoolFixture, NoLimitMeansAWorkerPerWaitingTask)
{
    m_pool.SetMaxThreadCount(0);
    m_pool.Start();
    Gate gate;
    std::vector<AutoPtr<RecordingTask>> tasks;
    for (int i = 0; i < 6; ++i)
    {
        tasks.emplace_back(new RecordingTask(i, m_log, m_lock, &gate));
        m_pool.PostTask(tasks.back().Get());
    }
    EXPECT_EQ(6u, m_pool.GetThreadCount());
    gate.Open();
    m_pool.Stop();
    EXPECT_EQ(6u, Log().size());
}

TEST_F(ThreadPoolFixture, CountedStopsDrainTheQueue)
{
    m_pool.SetMaxThreadCount(1);
    m_pool.Start();
    m_pool.Start();
    Gate gate;
    RecordingTask blocker(0, m_log, m_lock, &gate);
    RecordingTask queued(1, m_log, m_lock);
    m_pool.PostTask(&blocker);
    m_pool.PostTask(&queued);
    m_pool.Stop();
    EXPECT_FALSE(m_pool.IsInactive());
    EXPECT_EQ(1u, m_pool.GetThreadCount());

    // The last stop waits for the queue; a start meanwhile waits for the stop.
    // Each thread looks at the pool's work when its call returns (a counter
    // moved after the return would race the other thread's).
    std::atomic<bool> startReturned(false);
    std::atomic<size_t> tasksRunWhenStartReturned(0);
    std::thread stopper([&] { m_pool.Stop(); });
    ASSERT_TRUE(Eventually([&] { return 0u == m_pool.GetThreadCount(); }));  // the stop has taken the workers
    std::thread starter([&] {
        m_pool.Start();
        tasksRunWhenStartReturned = Log().size();
        startReturned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(startReturned.load());
    EXPECT_EQ("CannotPostTaskToInactiveThreadPool", ErrorKeyOf([&] { m_pool.PostTask(&queued); }));
    gate.Open();
    stopper.join();
    starter.join();
    EXPECT_EQ(2u, tasksRunWhenStartReturned.load());
    EXPECT_EQ((std::vector<int>{0, 1}), Log());
    EXPECT_FALSE(m_pool.IsInactive());
    m_pool.Stop();
    EXPECT_TRUE(m_pool.IsInactive());
}

TEST_F(ThreadPoolFixture, HookRunsOnEachWorker)
{
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        g_hookCalls.clear();
    }
    m_pool.SetThreadHook(&RecordHook);
    m_pool.Start();
    RecordingTask task(1, m_log, m_lock);
    m_pool.PostTask(&task);
    m_pool.Stop();
    std::lock_guard<std::mutex> lock(g_hookLock);
    ASSERT_EQ(2u, g_hookCalls.size());
    EXPECT_EQ(0u, g_hookCalls[0].first);
    EXPECT_EQ(1u, g_hookCalls[1].first);
    EXPECT_EQ(g_hookCalls[0].second, g_hookCalls[1].second);
    EXPECT_NE(std::this_thread::get_id(), g_hookCalls[0].second);
}

TEST_F(ThreadPoolFixture, AFailedPostLeavesNothingQueued)
{
    RefusingPool pool;
    pool.Start();
    RecordingTask refused(1, m_log, m_lock);
    EXPECT_EQ("ThreadCreationFailed", ErrorKeyOf([&] { pool.PostTask(&refused); }));
    EXPECT_EQ(0u, pool.GetThreadCount());
    // The poster may free a refused task: no later worker may run it.
    pool.m_refuse = false;
    RecordingTask accepted(2, m_log, m_lock);
    pool.PostTask(&accepted);
    pool.Stop();
    EXPECT_EQ((std::vector<int>{2}), Log());
    EXPECT_EQ(0, refused.m_runs);
}

TEST(ThreadPoolDeathTest, MisuseEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ThreadPool pool;
            pool.Stop();
        },
        "m_startCount");
    EXPECT_DEATH(
        {
            ThreadPool pool;
            pool.Start();
            ThrowingTask task;
            pool.PostTask(&task);
            pool.Stop();
        },
        "Unexpected exception occurred: task failed");
}
