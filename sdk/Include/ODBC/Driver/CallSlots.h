// CallSlots: what every thread inside the driver library tells the others
// without a lock or a counter shared by all calls: how many exported calls
// it is in, and whether it is inside a handle look-up.  Each thread writes
// only its own slot, with no read-modify-write and no fence (when the
// process-wide barrier is available); the rare side that must see every
// thread (the stop of the driver, the reclamation of freed handle objects)
// first runs that barrier, which orders every thread's earlier writes before
// its own reads, and then reads all slots.
//
// A slot belongs to one thread at a time.  It is handed back when its thread
// ends, with its counts at rest; a call that a thread makes after that (from
// a destructor of its thread storage that runs later) borrows a free slot
// for that call alone.  A forked child takes back the slots of the threads
// it does not have.
//
// The memory of a removed handle object is not freed at once: a look-up on
// another thread may still read it.  It is queued (Retire: each thread
// gathers its own until a batch is full, so that a free shares no lock with
// the other threads' frees), and a batch is freed once every look-up that
// ran at the one barrier behind it has ended, which the freeing thread
// checks without waiting.
#pragma once

#include <atomic>
#include <cstddef>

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
        /// The handle object of the thread's uncounted short call, null
        /// outside one (HandleMap::UseBrief).
        std::atomic<const void*> m_brief{nullptr};
        std::atomic<bool> m_taken{false};
        /// Taken for one call or look-up only; written by its holder.
        bool m_borrowed = false;
        Slot* m_next = nullptr;
    };

    /// True while the process-wide barrier works; the readers then need no fence of their own.
    extern std::atomic<bool> g_processBarrier;

    /// The slot of a thread that has none cached: its own for the rest of the
    /// thread (cached in io_cache), or one borrowed once the thread's own was handed back.
    Slot& Acquire(Slot*& io_cache);

    /// Hands a borrowed slot on, once its counts are at rest.
    void GiveBack(Slot& io_slot);

    /// The thread's own slot once it has one, else null.
    inline Slot*& Cached()
    {
        // The default model: an initial-exec one would take room of the
        // loader's static block, which a second copy of the library loaded
        // into the same process (as a test does) no longer finds.
        static thread_local Slot* t_slot = nullptr;
        return t_slot;
    }

    inline Slot& Mine()
    {
        Slot*& slot = Cached();
        if (nullptr == slot)
        {
            return Acquire(slot);
        }
        return *slot;
    }

    /// A full fence where the barrier does not work, else one for the compiler only.
    inline void ReaderFence()
    {
        if (g_processBarrier.load(std::memory_order_relaxed))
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

    /// Orders the count's store before the caller's next reads (the stop's mark), against the barrier.
    inline void LeaveCall(Slot& io_slot)
    {
        const long calls = io_slot.m_calls.load(std::memory_order_relaxed) - 1;
        io_slot.m_calls.store(calls, std::memory_order_release);
        ReaderFence();
        if (io_slot.m_borrowed && (0 == calls))
        {
            GiveBack(io_slot);
        }
    }

    inline void EnterLookup(Slot& io_slot)
    {
        io_slot.m_lookups.store(io_slot.m_lookups.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        ReaderFence();
    }

    inline void LeaveLookup(Slot& io_slot)
    {
        io_slot.m_lookups.store(io_slot.m_lookups.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        if (io_slot.m_borrowed && (0 == io_slot.m_calls.load(std::memory_order_relaxed)))
        {
            GiveBack(io_slot);
        }
    }

    /// Every thread's writes before this point become visible to the caller's reads after it.
    void ProcessBarrier();

    /// The exported calls running in all threads; after ProcessBarrier.
    long CountCalls();

    /// Ends the uncounted short call of the slot's thread; its last touch of the object.
    inline void EndBrief(Slot& io_slot) { io_slot.m_brief.store(nullptr, std::memory_order_release); }

    /// True when a thread is inside an uncounted short call on in_object; after ProcessBarrier.
    bool IsInBriefUse(const void* in_object);

    /// In a forked child: whether one of the threads it lacks was inside an
    /// uncounted short call on in_object at the fork.  Their slots are at
    /// rest by the time the handles are cut, so what they named is kept
    /// for this until the next fork.
    bool WasInBriefUseAtFork(const void* in_object);

    /// Queues memory that a look-up may still read, to be freed with in_free
    /// once no look-up that may have found it runs.  The caller made it
    /// unreachable for new look-ups first.
    void Retire(void* in_memory, void (*in_free)(void*));

    /// Frees what may be freed of the queue and of the calling thread's
    /// removals now: all of it when no call runs (the driver's stop), but
    /// for the removals other threads still gather.  Waits for nothing.
    void Reclaim();

    /// The queued memory not yet freed (for the tests).
    size_t CountRetired();

    /// Told (outside every lock) when freed memory has been kept for a look-up
    /// that has not ended for a long time: a thread that left a look-up
    /// without ending it; the memory stays queued rather than being freed
    /// under it.
    using StuckReporter = void (*)(long in_seconds, size_t in_kept);
    void SetStuckReporter(StuckReporter in_reporter);
}
}
}
