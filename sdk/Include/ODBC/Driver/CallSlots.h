// CallSlots: what every thread inside the driver library tells the others
// without a lock or a counter shared by all calls: how many exported calls
// it is in, and whether it is inside a handle look-up.  Each thread writes
// only its own slot, with no read-modify-write and no fence (when the
// process-wide barrier is available); the rare side that must see every
// thread (the stop of the driver, the free of a handle object) first runs
// that barrier, which orders every thread's earlier writes before its own
// reads, and then reads all slots.
#pragma once

#include <atomic>

namespace Quarn
{
namespace ODBC
{
namespace CallSlots
{
    struct alignas(64) Slot
    {
        /// Exported calls the thread is in.
        std::atomic<long> m_calls{0};
        /// Odd while the thread is inside a handle look-up.
        std::atomic<unsigned long> m_lookups{0};
        std::atomic<bool> m_taken{false};
        Slot* m_next = nullptr;
    };

    /// True when the process-wide barrier works; the readers then need no fence of their own.
    extern bool g_processBarrier;

    /// Takes a slot for this thread (once per thread).
    Slot* Register();

    inline Slot& Mine()
    {
        // The default model: an initial-exec one would take room of the
        // loader's static block, which a second copy of the library loaded
        // into the same process (as a test does) no longer finds.
        static thread_local Slot* t_slot = nullptr;
        if (nullptr == t_slot)
        {
            t_slot = Register();
        }
        return *t_slot;
    }

    /// Orders this thread's slot write before its next reads, against the other side's barrier.
    inline void ReaderFence()
    {
        if (g_processBarrier)
        {
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        else
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
        }
    }

    inline void EnterCall(Slot& io_slot)
    {
        io_slot.m_calls.store(io_slot.m_calls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        ReaderFence();
    }

    inline void LeaveCall(Slot& io_slot)
    {
        io_slot.m_calls.store(io_slot.m_calls.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }

    inline void EnterLookup(Slot& io_slot)
    {
        io_slot.m_lookups.store(io_slot.m_lookups.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        ReaderFence();
    }

    inline void LeaveLookup(Slot& io_slot)
    {
        io_slot.m_lookups.store(io_slot.m_lookups.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    /// Every thread's writes before this point become visible to the caller's reads after it.
    void ProcessBarrier();

    /// The exported calls running in all threads; after ProcessBarrier.
    long CountCalls();

    /// Returns once every look-up that ran at the barrier has ended; after ProcessBarrier.
    void WaitForLookups();
}
}
}
