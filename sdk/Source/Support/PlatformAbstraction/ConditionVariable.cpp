// The counting condition variable of the Support layer.
//
// Waits let go of the plain lock under the CriticalSection, so a waiter must
// hold the section exactly once: released once for the sleep, a section
// entered twice would stay held and every notifier would block on it.
#include "Support/PlatformAbstraction/ConditionVariable.h"

#include <chrono>
#include <climits>
#include <ctime>

#include "Futex.h"

#include "Support/PlatformAbstraction/CancellationHold.h"

#include "Support/QuarnAssert.h"

namespace Quarn::Support {

void ConditionVariable::CheckHeldOnce() const
{
    // Held twice, the section would stay locked during the sleep.
    QUARN_ASSERT(GetEntryCount() == 1);
}

void ConditionVariable::SleepUnlocked(int in_sequence, long long in_nanoseconds)
{
    const std::thread::id self = m_owner.load(std::memory_order_relaxed);
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_depth = 0;
    m_mutex.unlock();
    timespec limit{};
    if (in_nanoseconds >= 0)
    {
        limit.tv_sec = static_cast<time_t>(in_nanoseconds / 1000000000LL);
        limit.tv_nsec = static_cast<long>(in_nanoseconds % 1000000000LL);
    }
    // A relative time on the monotonic clock, as steady_clock's.
    FutexDetail::Wait(m_sequence, in_sequence, (in_nanoseconds >= 0) ? &limit : nullptr);
    m_mutex.lock();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
}

void ConditionVariable::WakeSleepers()
{
    m_sequence.fetch_add(1, std::memory_order_release);
    if (0 != m_waiterCount)
    {
        FutexDetail::Wake(m_sequence, INT_MAX);
    }
}

void ConditionVariable::Wait()
{
    CheckHeldOnce();
    // A sleep is let go by a cancel in most waits of the C library; held
    // off here as there, so that a caller's wait never ends in a cancel.
    const CancellationHold cancellation;
    ++m_waiterCount;
    const quarn_uint64 entered = m_notifyCount;
    // A spurious wake-up finds no pending signal and sleeps again.
    while (!Granted(entered))
    {
        SleepUnlocked(m_sequence.load(std::memory_order_relaxed), -1);
    }
    --m_waiterCount;
    --m_pendingSignalCount;
}

bool ConditionVariable::Wait(quarn_uint32 in_milliseconds)
{
    if (0 == in_milliseconds)
    {
        Wait();
        return true;
    }
    CheckHeldOnce();
    const CancellationHold cancellation;
    // One deadline for the whole wait: a spurious wake-up goes back to sleep
    // for what is left of the period, not for a fresh one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(in_milliseconds);
    ++m_waiterCount;
    const quarn_uint64 entered = m_notifyCount;
    // A wake-up granted at the very moment the time ran out is still
    // consumed: leaving it pending would let the count outgrow the waiters
    // and release some later waiter that nobody notified.
    bool signalled = Granted(entered);
    while (!signalled)
    {
        const long long left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            break;
        }
        SleepUnlocked(m_sequence.load(std::memory_order_relaxed), left);
        signalled = Granted(entered);
    }
    --m_waiterCount;
    if (signalled)
    {
        --m_pendingSignalCount;
    }
    return signalled;
}

void ConditionVariable::NotifyOne()
{
    // The counts are guarded by the lock; notifying at any depth is fine.
    QUARN_ASSERT(IsHeldByCurrentThread());
    if (m_waiterCount > m_pendingSignalCount)
    {
        ++m_pendingSignalCount;
    }
    ++m_notifyCount;
    // Every sleeper re-tests: only one that waited before this notify may
    // take the wake-up.
    WakeSleepers();
}

void ConditionVariable::NotifyAll()
{
    QUARN_ASSERT(IsHeldByCurrentThread());
    m_pendingSignalCount = m_waiterCount;
    ++m_notifyCount;
    WakeSleepers();
}

} // namespace Quarn::Support
