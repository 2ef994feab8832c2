// The threads' call and look-up counts: freed memory that waits for the
// look-ups that may still read it and for nothing else, the calls a thread
// makes from its storage's destructors after its slot went back, the slots
// of the threads a forked child does not have (and the objects of their
// uncounted short calls, kept for the child), and the barrier refused by
// the kernel.  Each scenario that needs a process of its own runs in a
// child, so that what it changes (a filter of system calls) stays there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "ODBC/Driver/CallSlots.h"
#include "Latch.h"
#include "RefuseMembarrier.h"

using namespace Quarn::ODBC;

namespace CallSlotsTestDetail
{
    std::atomic<int> g_freed{0};

    void CountFree(void* in_memory)
    {
        ::operator delete(in_memory);
        ++g_freed;
    }

    using QuarnTest::Latch;

    /// A thread inside a look-up until released.
    class LookUpHeld
    {
    public:
        LookUpHeld()
            : m_thread([this] {
                  CallSlots::Slot& slot = CallSlots::Mine();
                  CallSlots::EnterLookup(slot);
                  m_inside.Open();
                  m_leave.Wait();
                  CallSlots::LeaveLookup(slot);
              })
        {
            m_inside.Wait();
        }

        ~LookUpHeld() { Release(); }

        void Release()
        {
            if (m_thread.joinable())
            {
                m_leave.Open();
                m_thread.join();
            }
        }

    private:
        Latch m_inside;
        Latch m_leave;
        std::thread m_thread;
    };

    /// Calls and look-ups as the exported functions make them.
    void CallAndLookUp(int in_rounds)
    {
        for (int i = 0; i < in_rounds; ++i)
        {
            CallSlots::Slot& call = CallSlots::Mine();
            CallSlots::EnterCall(call);
            CallSlots::Slot& lookup = CallSlots::Mine();
            CallSlots::EnterLookup(lookup);
            CallSlots::LeaveLookup(lookup);
            CallSlots::LeaveCall(call);
        }
    }

    /// Every slot at rest: no call counted, and memory retired now is freed at once.
    ::testing::AssertionResult AllAtRest()
    {
        CallSlots::ProcessBarrier();
        if (0 != CallSlots::CountCalls())
        {
            return ::testing::AssertionFailure() << CallSlots::CountCalls() << " calls still counted";
        }
        const int before = g_freed.load();
        CallSlots::Retire(::operator new(16), &CountFree);
        CallSlots::Reclaim();
        if (before + 1 != g_freed.load())
        {
            return ::testing::AssertionFailure() << "a look-up count was left odd: retired memory is kept";
        }
        return ::testing::AssertionSuccess();
    }

    /// Runs in_scenario in a child process; its exit status.
    template <typename TScenario>
    int InChild(TScenario in_scenario)
    {
        const pid_t child = ::fork();
        if (0 == child)
        {
            ::_exit(in_scenario());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

using namespace CallSlotsTestDetail;

TEST(CallSlotsTest, RetiredMemoryWaitsForTheLookUpsAtItsBarrierAndNoOthers)
{
    LookUpHeld reader;
    const int before = g_freed.load();
    CallSlots::Retire(::operator new(16), &CountFree);
    CallSlots::Reclaim();
    EXPECT_EQ(before, g_freed.load()) << "freed under a look-up that ran at the barrier";
    // A look-up that begins after the barrier cannot find the memory: it holds nothing up.
    CallSlots::Slot& mine = CallSlots::Mine();
    CallSlots::EnterLookup(mine);
    CallSlots::LeaveLookup(mine);
    CallSlots::Reclaim();
    EXPECT_EQ(before, g_freed.load());
    reader.Release();
    CallSlots::Reclaim();
    EXPECT_EQ(before + 1, g_freed.load()) << "the look-up ended";
}

namespace CallSlotsTestDetail
{
    std::atomic<int> g_reports{0};
    std::atomic<long> g_reportedSeconds{0};
    std::atomic<size_t> g_reportedKept{0};

    void CountReport(long in_seconds, size_t in_kept)
    {
        g_reportedSeconds = in_seconds;
        g_reportedKept = in_kept;
        ++g_reports;
    }
}

TEST(CallSlotsTest, MemoryHeldForALookUpThatDoesNotEndIsReportedOnceAndStaysAllocated)
{
    // Ten seconds of waiting is what the report asks for: the test waits
    // for the report itself, however the threads are scheduled.
    CallSlots::SetStuckReporter(&CountReport);
    LookUpHeld reader;
    const int before = g_freed.load();
    CallSlots::Retire(::operator new(16), &CountFree);
    while (0 == g_reports.load())
    {
        CallSlots::Reclaim();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    CallSlots::Reclaim();
    EXPECT_EQ(1, g_reports.load()) << "said once for the batch";
    EXPECT_GE(g_reportedSeconds.load(), 10);
    EXPECT_GE(g_reportedKept.load(), 1u);
    EXPECT_EQ(before, g_freed.load()) << "kept, not freed under the look-up";
    reader.Release();
    CallSlots::Reclaim();
    EXPECT_EQ(before + 1, g_freed.load());
    CallSlots::SetStuckReporter(nullptr);
}

TEST(CallSlotsTest, RemovalsShareOneBarrierAndFreeWithoutWaiting)
{
    // A look-up that never ends (its thread waits inside it) holds up the
    // memory retired meanwhile, and no retirement waits for it.
    LookUpHeld reader;
    const int before = g_freed.load();
    const size_t queued = CallSlots::CountRetired();
    for (int i = 0; i < 2000; ++i)
    {
        CallSlots::Retire(::operator new(16), &CountFree);
    }
    EXPECT_EQ(before, g_freed.load());
    EXPECT_EQ(queued + 2000, CallSlots::CountRetired());
    reader.Release();
    CallSlots::Reclaim();
    EXPECT_EQ(before + 2000, g_freed.load());
    EXPECT_EQ(0u, CallSlots::CountRetired());
}

namespace CallSlotsTestDetail
{
    Latch* g_exiting = nullptr;
    Latch* g_secondStarted = nullptr;

    /// Made before the thread's first call, so destroyed after the thread's slot owner.
    struct Holder
    {
        ~Holder()
        {
            g_exiting->Open();
            g_secondStarted->Wait();
            CallAndLookUp(20000);
        }
    };

    thread_local std::unique_ptr<Holder> t_holder;
}

TEST(CallSlotsTest, CallsFromAThreadsStorageDestructorsCountApartFromTheThreadThatTakesItsSlot)
{
    for (int run = 0; run < 20; ++run)
    {
        Latch exiting;
        Latch secondStarted;
        g_exiting = &exiting;
        g_secondStarted = &secondStarted;
        std::thread first([] {
            t_holder = std::make_unique<Holder>();
            CallAndLookUp(1);
        });
        exiting.Wait();
        // The first thread's own slot went back as its owner was destroyed;
        // this one may take it while the first goes on calling.
        std::thread second([&] {
            CallSlots::Slot& slot = CallSlots::Mine();
            CallSlots::EnterCall(slot);
            secondStarted.Open();
            CallAndLookUp(20000);
            CallSlots::LeaveCall(slot);
        });
        second.join();
        first.join();
        ASSERT_TRUE(AllAtRest()) << "run " << run;
    }
}

TEST(CallSlotsTest, AForkedChildCountsNoCallOfAThreadItDoesNotHave)
{
    Latch inside;
    Latch leave;
    // The object of an uncounted short call the thread is inside (a value read).
    const int named = 0;
    const int other = 0;
    std::thread caller([&] {
        CallSlots::Slot& slot = CallSlots::Mine();
        CallSlots::EnterCall(slot);
        CallSlots::EnterLookup(slot);
        slot.m_brief.store(&named);
        inside.Open();
        leave.Wait();
        CallSlots::EndBrief(slot);
        CallSlots::LeaveLookup(slot);
        CallSlots::LeaveCall(slot);
    });
    inside.Wait();
    EXPECT_EQ(0, InChild([&] {
        if (!AllAtRest())
        {
            return 1;
        }
        // Kept for the handles' cut, which runs after the slots are at rest.
        CallSlots::ProcessBarrier();
        if (CallSlots::IsInBriefUse(&named) || !CallSlots::WasInBriefUseAtFork(&named)
            || CallSlots::WasInBriefUseAtFork(&other))
        {
            return 3;
        }
        // The slot of the thread the child lacks is free for the child's threads.
        std::thread other([] { CallAndLookUp(100); });
        other.join();
        return AllAtRest() ? 0 : 2;
    }));
    leave.Open();
    caller.join();
    EXPECT_TRUE(AllAtRest());
}

TEST(CallSlotsTest, ARefusedBarrierFallsBackToFencesAndStillHoldsFreedMemoryForALookUp)
{
    EXPECT_EQ(0, InChild([] {
        if (!QuarnTest::RefuseMembarrier())
        {
            return 10;
        }
        LookUpHeld reader;
        const int before = g_freed.load();
        CallSlots::Retire(::operator new(16), &CountFree);
        CallSlots::Reclaim();
        const bool held = (before == g_freed.load());
        const bool fences = !CallSlots::g_processBarrier.load();
        reader.Release();
        CallSlots::Reclaim();
        const bool freed = (before + 1 == g_freed.load());
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
        {
            threads.emplace_back([] { CallAndLookUp(5000); });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        if (!fences)
        {
            return 1;
        }
        if (!held)
        {
            return 2;
        }
        if (!freed)
        {
            return 3;
        }
        return AllAtRest() ? 0 : 4;
    }));
}
