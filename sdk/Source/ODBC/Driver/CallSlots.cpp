// The threads' slots: a list that only grows (a slot whose thread ended is
// taken again by a new thread), and the process-wide barrier of the rare
// side, the kernel's membarrier, with a full fence in every reader where
// the kernel lacks it.
#include "ODBC/Driver/CallSlots.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace CallSlotsDetail
{
    std::atomic<Quarn::ODBC::CallSlots::Slot*> s_head{nullptr};

    bool RegisterBarrier()
    {
        const long supported = ::syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if ((supported < 0) || (0 == (supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED)))
        {
            return false;
        }
        return 0 == ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0);
    }

    /// Gives the slot back when its thread ends.
    struct Owner
    {
        Quarn::ODBC::CallSlots::Slot* m_slot = nullptr;
        ~Owner()
        {
            if (nullptr != m_slot)
            {
                m_slot->m_taken.store(false, std::memory_order_release);
            }
        }
    };
}

using namespace CallSlotsDetail;

// Settled while the library loads, before any thread reads it.
bool Quarn::ODBC::CallSlots::g_processBarrier = RegisterBarrier();

Quarn::ODBC::CallSlots::Slot* Quarn::ODBC::CallSlots::Register()
{
    static thread_local Owner t_owner;
    Slot* slot = nullptr;
    for (Slot* candidate = s_head.load(std::memory_order_acquire); nullptr != candidate; candidate = candidate->m_next)
    {
        bool taken = false;
        if (candidate->m_taken.compare_exchange_strong(taken, true))
        {
            slot = candidate;
            break;
        }
    }
    if (nullptr == slot)
    {
        // Never freed: a reader on the rare side may walk the list at any time.
        slot = new Slot();
        slot->m_taken.store(true);
        Slot* head = s_head.load();
        do
        {
            slot->m_next = head;
        } while (!s_head.compare_exchange_weak(head, slot));
    }
    t_owner.m_slot = slot;
    return slot;
}

void Quarn::ODBC::CallSlots::ProcessBarrier()
{
    if (g_processBarrier)
    {
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

long Quarn::ODBC::CallSlots::CountCalls()
{
    long calls = 0;
    for (Slot* slot = s_head.load(std::memory_order_acquire); nullptr != slot; slot = slot->m_next)
    {
        calls += slot->m_calls.load(std::memory_order_acquire);
    }
    return calls;
}

void Quarn::ODBC::CallSlots::WaitForLookups()
{
    for (Slot* slot = s_head.load(std::memory_order_acquire); nullptr != slot; slot = slot->m_next)
    {
        const unsigned long seen = slot->m_lookups.load(std::memory_order_acquire);
        if (0 == (seen & 1))
        {
            continue;
        }
        // A look-up is a few loads and one count: it ends at once unless its thread was preempted.
        while (seen == slot->m_lookups.load(std::memory_order_acquire))
        {
            std::this_thread::yield();
        }
    }
}
