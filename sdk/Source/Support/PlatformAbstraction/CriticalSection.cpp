// The re-entrant lock of the Support layer: the plain lock's sleeps.
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <cerrno>
#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Quarn::Support {

namespace
{
    /// Sleeps while *in_word holds in_value (returns at once when it does
    /// not; a wake-up or a signal may end it early: callers look again).
    /// The raw call is no cancellation point.
    void FutexWait(std::atomic<int>& in_word, int in_value)
    {
        ::syscall(SYS_futex, reinterpret_cast<int*>(&in_word), FUTEX_WAIT_PRIVATE, in_value, nullptr, nullptr, 0);
    }
}

void FutexLock::LockContended(int in_seen)
{
    // Marked as slept on before the sleep: the holder's unlock then wakes
    // one sleeper, which takes the lock as slept on again (there may be
    // others), so that no wake-up is lost.
    int state = in_seen;
    if (2 != state)
    {
        state = m_state.exchange(2, std::memory_order_acquire);
    }
    while (0 != state)
    {
        FutexWait(m_state, 2);
        state = m_state.exchange(2, std::memory_order_acquire);
    }
}

void FutexLock::WakeOne()
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace Quarn::Support
