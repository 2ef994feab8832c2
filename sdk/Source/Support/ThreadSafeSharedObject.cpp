// The reference-counted bases: release deletes the object with the last reference.
#include "Support/ThreadSafeSharedObject.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    // One base counts atomically, the other with a plain counter that threads must not change at
    // the same time; both end in delete this, so their objects must come from new.
    void ThreadSafeSharedObject::Release() const
    {
        // fetch_sub returns the count before the drop, so 1 means the last reference.
        // Acquire-release ordering lets the deleting thread see what other threads wrote before
        // their own releases.
        if (1 == m_refCount.fetch_sub(1, std::memory_order_acq_rel))
        {
            delete this;
        }
    }

    ThreadSafeSharedObject::~ThreadSafeSharedObject()
    {
        QUARN_ASSERT(0 == m_refCount.load(std::memory_order_relaxed));
    }

    void UnsafeSharedObject::Retain() const
    {
        QUARN_ASSERT(m_refCount < QUARN_SIZE_MAX);
        ++m_refCount;
    }

    void UnsafeSharedObject::Release() const
    {
        QUARN_ASSERT(m_refCount > 0);
        if (0 == --m_refCount)
        {
            delete this;
        }
    }

    UnsafeSharedObject::~UnsafeSharedObject()
    {
        QUARN_ASSERT(!m_refCount);
    }
}
}
