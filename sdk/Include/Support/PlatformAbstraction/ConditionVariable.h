// A counting condition bound to its own lock.
//
// The base CriticalSection is the lock that guards the condition: the caller
// holds it (exactly once) around every Wait, NotifyOne and NotifyAll. A
// notify grants wake-ups only to threads already waiting, never more than
// there are waiters, so a notify with nobody waiting is lost; callers loop on
// their own predicate.
//
// The sleepers sleep on a futex word that every notify moves on, read under
// the lock before it is let go: a notify after that finds them asleep or
// about to find the word changed, so none is missed.
#pragma once

#include <atomic>

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn::Support {

class ConditionVariable : public CriticalSection
{
public:
    ConditionVariable() = default;
    ~ConditionVariable() override = default;

    // Sleeps until a wake-up is granted, then consumes it.
    void Wait();

    // Sleeps until a wake-up is granted (true) or in_milliseconds have passed
    // since the call (false); 0 waits without a limit and returns true.
    bool Wait(quarn_uint32 in_milliseconds);

    void NotifyOne();
    void NotifyAll();

    // Threads inside a wait and wake-ups granted but not consumed; read under
    // the lock.
    quarn_uint32 GetWaiterCount() const { return m_waiterCount; }
    quarn_uint32 GetPendingSignalCount() const { return m_pendingSignalCount; }

protected:
    // Rouses every sleeper without granting a wake-up: each finds nothing
    // pending and sleeps again (what a spurious wake-up of the system does).
    void WakeAllWithoutSignal() { WakeSleepers(); }

private:
    void CheckHeldOnce() const;

    /// Moves the word on and wakes every sleeper (under the lock).
    void WakeSleepers();

    /// Lets the lock go, sleeps until the word moves from in_sequence or
    /// in_nanoseconds pass (negative: no limit; a signal may end it early),
    /// and takes the lock back, held once by the caller as before.
    void SleepUnlocked(int in_sequence, long long in_nanoseconds);

    // A wake-up is pending and was granted after the waiter began to wait:
    // a thread that notifies and then waits does not take the wake-up that
    // it gave to those already waiting.
    bool Granted(quarn_uint64 in_entered) const { return (m_pendingSignalCount > 0) && (m_notifyCount != in_entered); }

    std::atomic<int> m_sequence{0};
    quarn_uint32 m_waiterCount = 0;
    quarn_uint32 m_pendingSignalCount = 0;
    // Notifies so far: a waiter takes only wake-ups of the notifies after it
    // began to wait.
    quarn_uint64 m_notifyCount = 0;
};

} // namespace Quarn::Support
