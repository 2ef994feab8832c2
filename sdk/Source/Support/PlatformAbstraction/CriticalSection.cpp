// The re-entrant lock of the Support layer: the plain lock's sleeps.
#include "Support/PlatformAbstraction/CriticalSection.h"

#include "Futex.h"

namespace Quarn::Support {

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
        FutexDetail::Wait(m_state, 2);
        state = m_state.exchange(2, std::memory_order_acquire);
    }
}

void FutexLock::WakeOne()
{
    FutexDetail::Wake(m_state, 1);
}

} // namespace Quarn::Support
