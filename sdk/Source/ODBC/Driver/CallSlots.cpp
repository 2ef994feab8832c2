// The threads' slots: a list that only grows (a slot whose thread ended is
// taken again by a new thread); the process-wide barrier of the rare side,
// the kernel's membarrier, with a full fence in every reader where the
// kernel lacks it or refuses it; and the queue of freed handle objects'
// memory, freed in batches behind one barrier each.
#include "ODBC/Driver/CallSlots.h"

#include "Support/PlatformAbstraction/ForkHold.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Quarn::ODBC;

namespace CallSlotsDetail
{
    std::atomic<CallSlots::Slot*> s_head{nullptr};

    /// Removals gathered before a batch is closed behind a barrier: the
    /// barrier interrupts every processor running a thread of the process,
    /// so it is paid once for many frees, not once for each.
    constexpr size_t BATCH = 256;

    /// A look-up held up this long is reported (once per batch).
    constexpr std::chrono::seconds STUCK_AFTER{10};

    bool RegisterBarrier()
    {
        const long supported = ::syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if ((supported < 0) || (0 == (supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED)))
        {
            return false;
        }
        return 0 == ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0);
    }

    /// Makes a slot's counts rest: no call of its thread runs any more (the
    /// thread ended, or is not in a forked child), so what they still say
    /// was left by a call that never returned.  The look-up count stays
    /// monotonic, so that a batch waiting on its odd value sees it move.
    void SetAtRest(CallSlots::Slot& io_slot)
    {
        io_slot.m_calls.store(0, std::memory_order_relaxed);
        io_slot.m_brief.store(nullptr, std::memory_order_relaxed);
        const unsigned long lookups = io_slot.m_lookups.load(std::memory_order_relaxed);
        if (0 != (lookups & 1))
        {
            io_slot.m_lookups.store(lookups + 1, std::memory_order_release);
        }
    }

    CallSlots::Slot* TakeFreeSlot()
    {
        for (CallSlots::Slot* candidate = s_head.load(std::memory_order_acquire); nullptr != candidate;
             candidate = candidate->m_next)
        {
            bool taken = false;
            if (!candidate->m_taken.load(std::memory_order_relaxed)
                && candidate->m_taken.compare_exchange_strong(taken, true, std::memory_order_acquire))
            {
                return candidate;
            }
        }
        // Never freed: a reader on the rare side may walk the list at any time.
        CallSlots::Slot* slot = new CallSlots::Slot();
        slot->m_taken.store(true);
        CallSlots::Slot* head = s_head.load();
        do
        {
            slot->m_next = head;
        } while (!s_head.compare_exchange_weak(head, slot));
        return slot;
    }

    /// Gives the thread's slot back when the thread ends; calls after that borrow.
    /// Set when the thread's owner is gone; a plain value, readable past every destructor of the thread's storage.
    thread_local bool t_ownerGone = false;

    struct Owner
    {
        CallSlots::Slot* m_slot = nullptr;
        CallSlots::Slot** m_cache = nullptr;

        ~Owner()
        {
            t_ownerGone = true;
            if (nullptr != m_cache)
            {
                *m_cache = nullptr;
            }
            if (nullptr != m_slot)
            {
                SetAtRest(*m_slot);
                m_slot->m_taken.store(false, std::memory_order_release);
                m_slot = nullptr;
            }
        }
    };

    thread_local Owner t_owner;

    struct Retired
    {
        void* m_memory;
        void (*m_free)(void*);
    };

    struct Batch
    {
        std::vector<Retired> m_items;
        /// The slots inside a look-up at the barrier, and the count each had then.
        std::vector<std::pair<CallSlots::Slot*, unsigned long>> m_lookups;
        std::chrono::steady_clock::time_point m_closed;
        bool m_reported = false;
    };

    struct Queue
    {
        std::mutex m_lock;
        std::vector<Retired> m_open;
        std::vector<Batch> m_closed;
        size_t m_count = 0;
        std::atomic<CallSlots::StuckReporter> m_reporter{nullptr};
    };

    /// Never destroyed: memory queued at exit stays reachable, and a call
    /// from a destructor that runs after the library's own still finds it.
    Queue& TheQueue()
    {
        static Queue* queue = new Queue();
        return *queue;
    }

    /// A thread's removals, gathered without a lock shared with the other
    /// threads until a batch is full; handed to the queue when the thread ends.
    struct LocalRetired
    {
        std::vector<Retired> m_items;
        ~LocalRetired();
    };

    thread_local LocalRetired t_retired;
    /// Set once the thread's list is gone: its later removals go to the queue itself.
    thread_local bool t_retiredGone = false;

    /// A batch of the open queue behind one barrier.  Under the queue's lock.
    void Close(Queue& io_queue)
    {
        if (io_queue.m_open.empty())
        {
            return;
        }
        Batch batch;
        batch.m_items.swap(io_queue.m_open);
        CallSlots::ProcessBarrier();
        for (CallSlots::Slot* slot = s_head.load(std::memory_order_acquire); nullptr != slot; slot = slot->m_next)
        {
            const unsigned long seen = slot->m_lookups.load(std::memory_order_acquire);
            if (0 != (seen & 1))
            {
                batch.m_lookups.emplace_back(slot, seen);
            }
        }
        batch.m_closed = std::chrono::steady_clock::now();
        io_queue.m_closed.push_back(std::move(batch));
    }

    /// Takes out the batches whose look-ups have all ended.  Under the queue's lock.
    void TakeReady(Queue& io_queue, std::vector<Retired>& out_free, long& out_stuckSeconds, size_t& out_kept)
    {
        const auto now = std::chrono::steady_clock::now();
        size_t kept = 0;
        for (size_t i = 0; i < io_queue.m_closed.size();)
        {
            Batch& batch = io_queue.m_closed[i];
            bool ready = true;
            for (const auto& [slot, seen] : batch.m_lookups)
            {
                if (seen == slot->m_lookups.load(std::memory_order_acquire))
                {
                    ready = false;
                    break;
                }
            }
            if (ready)
            {
                out_free.insert(out_free.end(), batch.m_items.begin(), batch.m_items.end());
                io_queue.m_count -= batch.m_items.size();
                io_queue.m_closed.erase(io_queue.m_closed.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            kept += batch.m_items.size();
            if (!batch.m_reported && (now - batch.m_closed >= STUCK_AFTER))
            {
                batch.m_reported = true;
                out_stuckSeconds = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::seconds>(now - batch.m_closed).count());
            }
            ++i;
        }
        out_kept = kept;
    }

    void FreeAndReport(Queue& io_queue, const std::vector<Retired>& in_free, long in_stuckSeconds, size_t in_kept)
    {
        for (const Retired& item : in_free)
        {
            item.m_free(item.m_memory);
        }
        if (0 != in_stuckSeconds)
        {
            if (CallSlots::StuckReporter reporter = io_queue.m_reporter.load())
            {
                reporter(in_stuckSeconds, in_kept);
            }
        }
    }

    /// The page of the barrier where membarrier is refused, and the lock
    /// that keeps two such barriers from interleaving their changes.
    struct ProtectionPage
    {
        std::mutex m_lock;
        size_t m_size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        void* m_page = nullptr;

        ProtectionPage()
        {
            void* mapped = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            m_page = (MAP_FAILED == mapped) ? nullptr : mapped;
        }
    };

    ProtectionPage& ThePage()
    {
        static ProtectionPage* page = new ProtectionPage();
        return *page;
    }

    /// A fork copies only the forking thread: the others' slots are free in
    /// the child, and neither the queue's lock nor the barrier's is held by
    /// a thread it lacks (a batch is closed behind the barrier under the
    /// queue's lock, so the two are taken in that order).
    void BeforeFork()
    {
        TheQueue().m_lock.lock();
        ThePage().m_lock.lock();
    }

    void AfterForkInParent()
    {
        ThePage().m_lock.unlock();
        TheQueue().m_lock.unlock();
    }

    /// The objects that the threads a child lacks were in short calls on at
    /// the fork; written by the child's handler alone, before any thread of
    /// the child's own exists.
    std::vector<const void*>& BriefAtFork()
    {
        static std::vector<const void*>* objects = new std::vector<const void*>();
        return *objects;
    }

    void AfterForkInChild()
    {
        CallSlots::Slot* mine = t_owner.m_slot;
        std::vector<const void*>& brief = BriefAtFork();
        brief.clear();
        for (CallSlots::Slot* slot = s_head.load(std::memory_order_acquire); nullptr != slot; slot = slot->m_next)
        {
            if (slot != mine)
            {
                if (const void* object = slot->m_brief.load(std::memory_order_relaxed))
                {
                    brief.push_back(object);
                }
                SetAtRest(*slot);
                slot->m_borrowed = false;
                slot->m_taken.store(false, std::memory_order_release);
            }
        }
        ThePage().m_lock.unlock();
        TheQueue().m_lock.unlock();
    }

    /// The barrier where membarrier is refused: changing the protection of
    /// a page that every thread's processor may map interrupts each of them
    /// (the kernel's shoot-down of their address translations), which
    /// serialises them as the barrier would.
    void ProtectionBarrier()
    {
        ProtectionPage& page = ThePage();
        if (nullptr == page.m_page)
        {
            return;
        }
        std::lock_guard<std::mutex> guard(page.m_lock);
        // Written, so that the page is mapped writable and the downgrade has something to shoot down.
        ::mprotect(page.m_page, page.m_size, PROT_READ | PROT_WRITE);
        *static_cast<volatile char*>(page.m_page) = 0;
        ::mprotect(page.m_page, page.m_size, PROT_READ);
    }

    __attribute__((constructor)) void RegisterForkHandlers()
    {
        Quarn::Support::ForkHold::Add(Quarn::Support::ForkHold::RANK_RECLAMATION, &BeforeFork, &AfterForkInParent,
                                      &AfterForkInChild);
    }
}

using namespace CallSlotsDetail;

// Settled while the library loads, before any thread reads it.
std::atomic<bool> CallSlots::g_processBarrier{RegisterBarrier()};

CallSlots::Slot& CallSlots::Acquire(Slot*& io_cache)
{
    if (t_ownerGone)
    {
        // The thread's own slot is handed on: this call (or look-up) counts
        // in a slot that no other thread counts in until it gives it back.
        Slot* slot = TakeFreeSlot();
        slot->m_borrowed = true;
        return *slot;
    }
    Slot* slot = TakeFreeSlot();
    t_owner.m_slot = slot;
    t_owner.m_cache = &io_cache;
    io_cache = slot;
    return *slot;
}

void CallSlots::GiveBack(Slot& io_slot)
{
    if (0 != (io_slot.m_lookups.load(std::memory_order_relaxed) & 1))
    {
        return;
    }
    io_slot.m_borrowed = false;
    io_slot.m_taken.store(false, std::memory_order_release);
}

void CallSlots::ProcessBarrier()
{
    if (g_processBarrier.load(std::memory_order_relaxed))
    {
        if (0 == ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0))
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            return;
        }
        // Refused (a filter of system calls set up after the library loaded):
        // the readers take full fences from now on, and this time the
        // barrier is made another way for those that read the flag before.
        g_processBarrier.store(false);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    ProtectionBarrier();
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

long CallSlots::CountCalls()
{
    long calls = 0;
    for (Slot* slot = s_head.load(std::memory_order_acquire); nullptr != slot; slot = slot->m_next)
    {
        calls += slot->m_calls.load(std::memory_order_acquire);
    }
    return calls;
}

bool CallSlots::IsInBriefUse(const void* in_object)
{
    for (Slot* slot = s_head.load(std::memory_order_acquire); nullptr != slot; slot = slot->m_next)
    {
        if (slot->m_brief.load(std::memory_order_acquire) == in_object)
        {
            return true;
        }
    }
    return false;
}

bool CallSlots::WasInBriefUseAtFork(const void* in_object)
{
    const std::vector<const void*>& brief = BriefAtFork();
    return brief.end() != std::find(brief.begin(), brief.end(), in_object);
}

namespace CallSlotsDetail
{
    /// Adds in_items to the open queue; with in_close, closes it behind a
    /// barrier and frees what may be freed.
    void Hand(std::vector<Retired>& io_items, bool in_close)
    {
        Queue& queue = TheQueue();
        std::vector<Retired> ready;
        long stuck = 0;
        size_t kept = 0;
        {
            std::lock_guard<std::mutex> lock(queue.m_lock);
            queue.m_open.insert(queue.m_open.end(), io_items.begin(), io_items.end());
            queue.m_count += io_items.size();
            io_items.clear();
            if (!in_close && (queue.m_open.size() < BATCH))
            {
                return;
            }
            Close(queue);
            TakeReady(queue, ready, stuck, kept);
        }
        FreeAndReport(queue, ready, stuck, kept);
    }

    LocalRetired::~LocalRetired()
    {
        t_retiredGone = true;
        if (!m_items.empty())
        {
            Hand(m_items, false);
        }
    }
}

void CallSlots::Retire(void* in_memory, void (*in_free)(void*))
{
    if (t_retiredGone)
    {
        std::vector<Retired> one{{in_memory, in_free}};
        Hand(one, false);
        return;
    }
    std::vector<Retired>& mine = t_retired.m_items;
    mine.push_back({in_memory, in_free});
    if (mine.size() >= BATCH)
    {
        Hand(mine, true);
    }
}

void CallSlots::Reclaim()
{
    std::vector<Retired> none;
    Hand(t_retiredGone ? none : t_retired.m_items, true);
}

size_t CallSlots::CountRetired()
{
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.m_lock);
    return queue.m_count + (t_retiredGone ? 0 : t_retired.m_items.size());
}

void CallSlots::SetStuckReporter(StuckReporter in_reporter)
{
    TheQueue().m_reporter.store(in_reporter);
}
