// The re-entrant lock of the Support layer.
#include "Support/PlatformAbstraction/CriticalSection.h"

#include "Support/QuarnAssert.h"

namespace Quarn::Support {

void CriticalSection::Leave()
{
    QUARN_ASSERT(IsHeldByCurrentThread());
    if (--m_depth == 0)
    {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }
}

} // namespace Quarn::Support
