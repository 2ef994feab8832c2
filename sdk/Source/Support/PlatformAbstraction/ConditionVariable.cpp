// The counting condition variable of the Support layer.
//
// Waits sleep on the plain mutex under the CriticalSection, so a waiter must
// hold the section exactly once: released once for the sleep, a section
// entered twice would stay held and every notifier would block on it.
#include "Support/PlatformAbstraction/ConditionVariable.h"

#include <chrono>

#include "Support/PlatformAbstraction/CancellationHold.h"

#include "Support/QuarnAssert.h"

namespace Quarn::Support {

void ConditionVariable::CheckHeldOnce() const
{
    // Held twice, the section would stay locked during the sleep.
    QUARN_ASSERT(GetEntryCount() == 1);
}

void ConditionVariable::Wait()
{
    CheckHeldOnce();
    // A wait is a cancellation point the library's wait lets through only
    // as a forced unwind, which no caller here is made for.
    const CancellationHold cancellation;
    ++m_waiterCount;
    const quarn_uint64 entered = m_notifyCount;
    std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
    const std::thread::id self = m_owner.load(std::memory_order_relaxed);
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_depth = 0;
    // A spurious wake-up finds no pending signal and sleeps again.
    m_condition.wait(lock, [this, entered] { return Granted(entered); });
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    lock.release();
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
    std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
    const std::thread::id self = m_owner.load(std::memory_order_relaxed);
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_depth = 0;
    // A wake-up granted at the very moment the time ran out is still
    // consumed: leaving it pending would let the count outgrow the waiters
    // and release some later waiter that nobody notified.
    const bool signalled = m_condition.wait_until(lock, deadline, [this, entered] { return Granted(entered); });
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    lock.release();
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
    m_condition.notify_all();
}

void ConditionVariable::NotifyAll()
{
    QUARN_ASSERT(IsHeldByCurrentThread());
    m_pendingSignalCount = m_waiterCount;
    ++m_notifyCount;
    m_condition.notify_all();
}

} // namespace Quarn::Support
