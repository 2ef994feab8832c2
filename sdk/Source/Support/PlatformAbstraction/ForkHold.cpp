// One fork handler for the whole library, so that the parts' locks are
// taken in rank order: the order in which separate registrations would run
// follows the order the library's constructors happen to run in.
#include "Support/PlatformAbstraction/ForkHold.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include <pthread.h>

#include "quarn_localtime.h"

namespace Quarn::Support::ForkHold {

namespace {

struct Entry
{
    int m_rank;
    Handler m_prepare;
    Handler m_parent;
    Handler m_child;
};

constexpr std::size_t CAPACITY = 48;

// Filled while the library loads, before any thread of it runs; kept in
// rank order as entries arrive.
Entry s_entries[CAPACITY];
std::atomic<std::size_t> s_count{0};

void Prepare()
{
    const std::size_t count = s_count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (nullptr != s_entries[i].m_prepare)
        {
            s_entries[i].m_prepare();
        }
    }
}

void Parent()
{
    for (std::size_t i = s_count.load(std::memory_order_acquire); i > 0; --i)
    {
        if (nullptr != s_entries[i - 1].m_parent)
        {
            s_entries[i - 1].m_parent();
        }
    }
}

void Child()
{
    for (std::size_t i = s_count.load(std::memory_order_acquire); i > 0; --i)
    {
        if (nullptr != s_entries[i - 1].m_child)
        {
            s_entries[i - 1].m_child();
        }
    }
}

/// The gate of the calls into other libraries: one call at a time (the
/// libraries serialise their own anyway), and none begun while a fork
/// waits.  A plain lock would not do: glibc's mutex does not hand off, so a
/// thread that reads one key after another (IniRead) takes it again at once
/// and a fork waiting for it would wait for the whole run.
struct Gate
{
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_callUnderWay = false;
    // Forks that have asked and not yet gone through; a call waits for them.
    int m_forksWaiting = 0;
};

// Never destroyed: a call may run from another library's exit handler.
Gate& TheGate()
{
    static Gate* s_gate = new Gate;
    return *s_gate;
}

void CloseGateForFork()
{
    Gate& gate = TheGate();
    std::unique_lock<std::mutex> lock(gate.m_lock);
    ++gate.m_forksWaiting;
    gate.m_changed.wait(lock, [&gate] { return !gate.m_callUnderWay; });
    // Held through the fork: the state is whole on both sides.
    lock.release();
}

void OpenGateInParent()
{
    Gate& gate = TheGate();
    --gate.m_forksWaiting;
    gate.m_lock.unlock();
    gate.m_changed.notify_all();
}

void OpenGateInChild()
{
    Gate& gate = TheGate();
    gate.m_forksWaiting = 0;
    gate.m_callUnderWay = false;
    // The parent's waiters are noted in the condition, and no thread of the
    // child will ever end their waits: a new one, the old one left as it is
    // (destroying it would wait for them).
    new (&gate.m_changed) std::condition_variable();
    gate.m_lock.unlock();
}

__attribute__((constructor)) void AddForeignCallHandlers()
{
    Add(RANK_FOREIGN_CALLS, &CloseGateForFork, &OpenGateInParent, &OpenGateInChild);
    AddLock<&quarn_localtime_lock>(RANK_C_LIBRARY);
}

} // namespace

namespace {

// Whether this thread is inside a ForeignCall.
thread_local bool t_inForeignCall = false;

// The Held this thread made and has not yet ended.
thread_local int t_held = 0;

// What runs once this thread holds none.
thread_local void (*t_whenNoneHeld)() = nullptr;

} // namespace

Held::Held() noexcept
{
    ++t_held;
}

Held::~Held()
{
    if ((0 == --t_held) && (nullptr != t_whenNoneHeld))
    {
        void (*const function)() = t_whenNoneHeld;
        t_whenNoneHeld = nullptr;
        function();
    }
}

void WhenNoneHeld(void (*in_function)()) noexcept
{
    t_whenNoneHeld = in_function;
}

int HeldOnThisThread() noexcept
{
    return t_held;
}

void AssertNoneHeld(const char* in_what) noexcept
{
#ifndef NDEBUG
    if (0 != t_held)
    {
        std::fprintf(stderr,
                     "Quarn: %s would wait outside the process while this thread holds %d lock(s) that a fork "
                     "holds; a fork and every other call would wait with it\n",
                     in_what, t_held);
        std::abort();
    }
#else
    (void)in_what;
#endif
}

ForeignCall::ForeignCall()
{
    AssertNoneHeld("A call into another library");
    if (t_inForeignCall)
    {
        // The gate admits one call at a time, so this thread would wait for
        // itself for ever: a program error, said before the end.
        std::fputs("Quarn: a call into another library was begun inside another such call on one thread; "
                   "it would wait for itself for ever\n",
                   stderr);
        std::abort();
    }
    Gate& gate = TheGate();
    std::unique_lock<std::mutex> lock(gate.m_lock);
    gate.m_changed.wait(lock, [&gate] { return !gate.m_callUnderWay && (0 == gate.m_forksWaiting); });
    gate.m_callUnderWay = true;
    t_inForeignCall = true;
}

ForeignCall::~ForeignCall()
{
    Gate& gate = TheGate();
    t_inForeignCall = false;
    {
        const std::lock_guard<std::mutex> lock(gate.m_lock);
        gate.m_callUnderWay = false;
    }
    gate.m_changed.notify_all();
}

void Add(int in_rank, Handler in_prepare, Handler in_parent, Handler in_child)
{
    const std::size_t count = s_count.load(std::memory_order_relaxed);
    if (CAPACITY == count)
    {
        // A fixed set of parts adds itself; more than room for is a program
        // error, said before the end.
        std::fprintf(stderr, "Quarn: the table of fork handlers is full (%zu entries); one more at rank %d has no room\n",
                     CAPACITY, in_rank);
        std::abort();
    }
    if (0 == count)
    {
        ::pthread_atfork(&Prepare, &Parent, &Child);
    }
    std::size_t at = count;
    while ((at > 0) && (s_entries[at - 1].m_rank > in_rank))
    {
        s_entries[at] = s_entries[at - 1];
        --at;
    }
    s_entries[at] = Entry{in_rank, in_prepare, in_parent, in_child};
    s_count.store(count + 1, std::memory_order_release);
}

} // namespace Quarn::Support::ForkHold
