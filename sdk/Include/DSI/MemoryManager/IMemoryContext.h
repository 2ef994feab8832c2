// IMemoryContext: what the memory manager asks of whoever reserves memory on
// behalf of a statement: the statement's identity (query ID), how long it may
// wait for memory, and the flag that tells it the statement was canceled.
//
// The count is atomic; the last Release calls OnFinalRelease, which a context
// that is shared through a map overrides to take itself out of the map first.
#pragma once

#include <atomic>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IMemoryContext
    {
    public:
        IMemoryContext() : m_refCount(0) {}
        IMemoryContext(const IMemoryContext&) = delete;
        IMemoryContext& operator=(const IMemoryContext&) = delete;

        void Retain() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }

        void Release() const
        {
            if (1 == m_refCount.fetch_sub(1, std::memory_order_acq_rel))
            {
                const_cast<IMemoryContext*>(this)->OnFinalRelease();
            }
        }

        quarn_int32 GetRefCount() const { return m_refCount.load(std::memory_order_acquire); }

        /// Becomes true when the statement is canceled; read after every wait.
        virtual const std::atomic<bool>* GetCancelFlag() = 0;

        /// The identity shared by every consumer of one statement; never null.
        virtual const void* GetQueryID() = 0;

        /// The longest wait for memory in milliseconds; 0 means no limit.
        virtual quarn_uint32 GetTimeout() = 0;

    protected:
        virtual ~IMemoryContext() {}

        /// Called when the count drops to zero; deletes the object.
        virtual void OnFinalRelease() { delete this; }

        /// Takes a reference back only while one is still held (count above zero).
        bool TryRetain() const
        {
            quarn_int32 count = m_refCount.load(std::memory_order_acquire);
            while (count > 0)
            {
                if (m_refCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
                {
                    return true;
                }
            }
            return false;
        }

    private:
        mutable std::atomic<quarn_int32> m_refCount;
    };
}
}
