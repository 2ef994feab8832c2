// The process's memory budget: tokens, per-token records, per-query status,
// and the waits of reservations that do not fit yet.
//
// A waiting reservation measures its wait against one deadline fixed when the
// call begins (the requester's timeout), so wake-ups neither restart nor
// shorten it, and no budget is carried from one call to the next.
#include "DSI/MemoryManager/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <optional>
#include <time.h>

#include "DSI/Core/DSIDriver.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/ICU/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/ProcessHeap.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace MemoryManagerDetail
{
    const quarn_uint64 MIB = 1048576ULL;
    const quarn_uint64 BLOCK_OVERHEAD = 16;
    /// ReserveMax gives one statement at most this part of the budget.
    const quarn_uint64 RESERVE_MAX_BUDGET_SHARE = 8;
    /// The heap's free pages go back to the system once this much came back
    /// to an idle budget: small statements do not pay for it.
    const quarn_uint64 RETURN_AFTER_BYTES = 16 * MIB;

    typedef std::chrono::steady_clock Clock;

    /// A statement whose call ended this little while ago still counts as
    /// running: an application that reads a cursor row by row calls it
    /// again at once, and a waiter beside it must not take it for an idle
    /// one between two fetches.  A waiter that counts on a call looks again
    /// this often, since the end of a call is not notified.
    const quarn_uint32 CALL_GAP_MS = 200;
    /// The ended calls each thread remembers (cursors read in turn).
    const size_t ENDED_CALLS_KEPT = 4;

    /// The coarse monotonic clock, on steady_clock's scale: reading it costs
    /// a few nanoseconds (no counter read), and its tick of a few
    /// milliseconds is far below CALL_GAP_MS.  The waiters read it; the
    /// calls leave their ends unstamped (CallSlot::UNSTAMPED).
    Clock::time_point CoarseNow()
    {
        timespec now;
        if (0 != clock_gettime(CLOCK_MONOTONIC_COARSE, &now))
        {
            return Clock::now();
        }
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
    }

    /// The calls of one thread that marked calls: the one that runs, and the
    /// last ones that ended.  Only its thread writes it, without a lock, so
    /// that a statement call costs a few stores; the waiters read it under
    /// the memory lock (which keeps the slot alive).  A reader that meets an
    /// ended entry half rewritten sees a call that ended a moment ago one way
    /// or the other, never one that runs for one that ended: the end is
    /// written before the running call is taken back.
    struct CallSlot
    {
        /// The time of an end no waiter has seen yet: the first that sees it
        /// stamps it with its own time.  A call's end costs no clock read
        /// (a cursor read value by value ends a call for every value); an
        /// end is at most that much older than its stamp says, which only
        /// keeps a statement that had ended before the look counted as
        /// running for one more CALL_GAP_MS.
        static constexpr Clock::rep UNSTAMPED = 0;

        struct Ended
        {
            std::atomic<const void*> m_call{nullptr};
            std::atomic<Clock::rep> m_at{0};
        };

        const quarn_uint64 m_thread = MemoryManager::ThreadSerial();
        std::atomic<const void*> m_call{nullptr};
        Ended m_ended[ENDED_CALLS_KEPT];
        /// The owner's own: the entry written last and the next to write.
        size_t m_lastEnded = 0;
        size_t m_nextEnded = 0;
    };

    struct ProcessState
    {
        Support::ConditionVariable m_memoryLock;
        /// The slots of the live threads that marked calls, under the memory
        /// lock: a thread that has ended has none, its calls ended with it.
        std::vector<CallSlot*> m_callSlots;
        std::vector<MemoryManager::MemoryToken> m_tokenPool;
        MemoryManager::MemoryToken m_nextToken = 0;
        std::atomic<quarn_uint16> m_strategy{2};
        /// Held only while the manager is made; read without it after.
        Support::CriticalSection m_instanceLock;
        std::atomic<MemoryManager*> m_instance{nullptr};
    };

    ProcessState& Process()
    {
        // Never destroyed: consumers may release memory during process exit.
        static ProcessState* state = new ProcessState();
        return *state;
    }

    Support::ConditionVariable& MemoryLock() { return Process().m_memoryLock; }

    /// The calling thread's slot, listed (under the memory lock) at the
    /// thread's first call only; later calls read this plain pointer.  Not
    /// in the static TLS block (initial-exec): that would put the library's
    /// whole TLS there, and a process that loads two copies of the driver
    /// (two builds, a read-only copy beside the other) runs out of it.
    thread_local CallSlot* t_slot = nullptr;

    /// The calling thread's slot, listed while the thread lives.
    struct ThreadCalls
    {
        ThreadCalls()
        {
            Support::CriticalSectionLock lock(MemoryLock());
            Process().m_callSlots.push_back(&m_slot);
        }

        ~ThreadCalls()
        {
            Support::CriticalSectionLock lock(MemoryLock());
            std::vector<CallSlot*>& slots = Process().m_callSlots;
            slots.erase(std::find(slots.begin(), slots.end(), &m_slot));
            t_slot = nullptr;
        }

        CallSlot m_slot;
    };

    __attribute__((noinline)) CallSlot& ListOwnCallSlot()
    {
        thread_local ThreadCalls calls;
        t_slot = &calls.m_slot;
        return calls.m_slot;
    }

    /// The memory lock is held through a fork.  The child has only the
    /// forking thread: the other threads' slots would show calls that never
    /// end, so they leave the list (their memory stays, as their threads' did).
    void LockMemoryForFork()
    {
        MemoryLock().Enter();
    }

    void UnlockMemoryAfterFork()
    {
        MemoryLock().Leave();
    }

    void UnlockMemoryInChild()
    {
        // A thread the child lacks that was making the manager left its
        // lock held and no manager: the child makes it afresh (what the
        // making had set before is set again the same way).
        Support::CriticalSection& instanceLock = Process().m_instanceLock;
        if (!instanceLock.IsHeldByCurrentThread())
        {
            new (&instanceLock) Support::CriticalSection();
        }
        std::vector<CallSlot*>& slots = Process().m_callSlots;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const CallSlot* in_slot) { return in_slot != t_slot; }),
                    slots.end());
        MemoryLock().Leave();
    }

    __attribute__((constructor)) void AddForkHandlers()
    {
        Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, &LockMemoryForFork, &UnlockMemoryAfterFork,
                               &UnlockMemoryInChild);
    }

    inline CallSlot& OwnCallSlot()
    {
        CallSlot* slot = t_slot;
        return __builtin_expect(nullptr != slot, 1) ? *slot : ListOwnCallSlot();
    }

    /// The statement whose call runs on this thread, null outside any call.
    const void* CurrentCall()
    {
        return (nullptr == t_slot) ? nullptr : t_slot->m_call.load(std::memory_order_relaxed);
    }

    #define QUARN_MEM_TRACE(level, ...) \
        ::Quarn::Support::Impl::Trace((level), __func__, __FILE__, __LINE__, __VA_ARGS__)

    [[noreturn]] void ThrowMemAllocErr(const char* in_function, const char* in_file, int in_line)
    {
        // The budget refused: the application sees a memory allocation error (HY001).
        RaiseDSIError(in_function, in_file, in_line, quarn_wstring(u"DSIMemAllocErr"), {}, Support::DIAG_MEM_ALLOC_ERR);
    }

    #define QUARN_THROW_MEM_ALLOC_ERR() ::Quarn::DSI::MemoryManagerDetail::ThrowMemAllocErr(__func__, __FILE__, __LINE__)

    /// A wait that nothing could end, since idle open statements hold the
    /// memory: HY001, with the reason in its text.
    [[noreturn]] void ThrowHeldByOpenStatements(const char* in_function, const char* in_file, int in_line)
    {
        RaiseDSIError(in_function, in_file, in_line, quarn_wstring(u"DSIMemHeldByOpenStatements"), {},
                      Support::DIAG_MEM_ALLOC_ERR);
    }

    template <typename T>
    bool ReadProperty(quarn_int32 in_key, T (Support::AttributeData::*in_read)() const, T& out_value)
    {
        const Support::AttributeData* value = DSIDriverSingleton::GetDriverProperty(in_key);
        if (nullptr == value)
        {
            return false;
        }
        out_value = (value->*in_read)();
        return true;
    }
}

using namespace MemoryManagerDetail;

struct MemoryManager::Calls
{
    struct Entry
    {
        const void* m_call;
        quarn_uint64 m_thread;
        bool m_runs;
        Clock::time_point m_at;
    };

    /// Under the memory lock: the calls that run and those that ended less
    /// than CALL_GAP_MS ago, by statement.
    Calls()
    {
        const Clock::time_point now = CoarseNow();
        const Clock::time_point since = now - std::chrono::milliseconds(CALL_GAP_MS);
        for (CallSlot* slot : Process().m_callSlots)
        {
            // The running call first: once it has gone, the end written
            // before it went is seen below.
            const void* running = slot->m_call.load(std::memory_order_acquire);
            if (nullptr != running)
            {
                m_entries.push_back(Entry{running, slot->m_thread, true, Clock::time_point()});
            }
            for (CallSlot::Ended& ended : slot->m_ended)
            {
                const void* call = ended.m_call.load(std::memory_order_acquire);
                Clock::rep stamp = ended.m_at.load(std::memory_order_acquire);
                if (CallSlot::UNSTAMPED == stamp)
                {
                    // Stamped once (the waiters look under the memory lock);
                    // an end its thread writes meanwhile stays unstamped
                    // for the next look.
                    const Clock::rep seen = now.time_since_epoch().count();
                    if (ended.m_at.compare_exchange_strong(stamp, seen, std::memory_order_acq_rel))
                    {
                        stamp = seen;
                    }
                }
                const Clock::time_point at{Clock::duration(stamp)};
                if ((nullptr != call) && (at > since))
                {
                    m_entries.push_back(Entry{call, slot->m_thread, false, at});
                }
            }
        }
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& in_left, const Entry& in_right) { return in_left.m_call < in_right.m_call; });
    }

    std::vector<Entry> m_entries;
};

MemoryManager::CallScope::CallScope(const void* in_statement)
    : m_slot(&OwnCallSlot())
{
    CallSlot& slot = *static_cast<CallSlot*>(m_slot);
    m_previous = slot.m_call.load(std::memory_order_relaxed);
    slot.m_call.store(in_statement, std::memory_order_release);
}

MemoryManager::CallScope::~CallScope()
{
    CallSlot& slot = *static_cast<CallSlot*>(m_slot);
    const void* ended = slot.m_call.load(std::memory_order_relaxed);
    if (nullptr != ended)
    {
        CallSlot::Ended& last = slot.m_ended[slot.m_lastEnded];
        if (last.m_call.load(std::memory_order_relaxed) == ended)
        {
            // The same statement again (a cursor read value by value): its
            // end moves on, nothing else changes.
            last.m_at.store(CallSlot::UNSTAMPED, std::memory_order_release);
        }
        else
        {
            CallSlot::Ended& next = slot.m_ended[slot.m_nextEnded];
            next.m_at.store(CallSlot::UNSTAMPED, std::memory_order_release);
            next.m_call.store(ended, std::memory_order_release);
            slot.m_lastEnded = slot.m_nextEnded;
            slot.m_nextEnded = (slot.m_nextEnded + 1) % ENDED_CALLS_KEPT;
        }
    }
    slot.m_call.store(m_previous, std::memory_order_release);
}

void MemoryManager::Status::Touch()
{
    m_thread = ThreadSerial();
    const void* call = CurrentCall();
    if (nullptr != call)
    {
        m_call = call;
    }
}

OperationCanceledException::OperationCanceledException(quarn_int32 in_componentId, const quarn_wstring& in_messageKey)
    : ErrorException(Support::DIAG_OPER_CANCELED, in_componentId, in_messageKey, -1, -1)
{
}

MemoryWaitTimeoutException::MemoryWaitTimeoutException()
    : ErrorException(Support::DIAG_TIMEOUT_EXPIRED, Support::ODBC_ERROR, quarn_wstring(u"QueryTimeoutExpired"), -1, -1)
{
}

MemoryManagerSettings MemoryManagerSettings::FromProperties(
    const quarn_uint16* in_strategy,
    const quarn_unsigned_native* in_memoryLimitMiB,
    const quarn_uint16* in_thresholdPercent,
    const quarn_unsigned_native* in_swapDiskLimitMiB)
{
    MemoryManagerSettings settings;
    if ((nullptr != in_strategy) && (1 <= *in_strategy) && (*in_strategy <= 3))
    {
        settings.m_strategy = *in_strategy;
    }
    const quarn_uint64 limit =
        ((nullptr != in_memoryLimitMiB) && (1 <= *in_memoryLimitMiB) && (*in_memoryLimitMiB <= 4095)) ? *in_memoryLimitMiB : 1024;
    settings.m_maximumMemorySize = limit * MIB;
    const quarn_uint64 percent = (1 == settings.m_strategy) ? 100 : ((nullptr != in_thresholdPercent) ? *in_thresholdPercent : 80);
    settings.m_lowMemoryThreshold = (percent >= 100) ? settings.m_maximumMemorySize
                                                     : (percent * settings.m_maximumMemorySize) / 100;
    settings.m_swapDiskLimit = ((1 == settings.m_strategy) || (nullptr == in_swapDiskLimitMiB))
        ? 0 : static_cast<quarn_uint64>(*in_swapDiskLimitMiB) * MIB;
    return settings;
}

MemoryManagerSettings MemoryManagerSettings::FromDriver()
{
    quarn_uint16 strategy = 0;
    quarn_unsigned_native limit = 0;
    quarn_uint16 percent = 0;
    quarn_unsigned_native swapLimit = 0;
    const bool hasStrategy = ReadProperty<quarn_uint16>(
        DSI_DRIVER_MEMORY_MANAGER_STRATEGY, &Support::AttributeData::GetUInt16Value, strategy);
    const bool hasLimit = ReadProperty<quarn_unsigned_native>(
        DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, &Support::AttributeData::GetUIntNativeValue, limit);
    const bool hasPercent = ReadProperty<quarn_uint16>(
        DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, &Support::AttributeData::GetUInt16Value, percent);
    const bool hasSwapLimit = ReadProperty<quarn_unsigned_native>(
        DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT, &Support::AttributeData::GetUIntNativeValue, swapLimit);
    return FromProperties(hasStrategy ? &strategy : nullptr, hasLimit ? &limit : nullptr,
                          hasPercent ? &percent : nullptr, hasSwapLimit ? &swapLimit : nullptr);
}

MemoryManager* MemoryManager::GetInstance()
{
    ProcessState& process = Process();
    if (MemoryManager* made = process.m_instance.load(std::memory_order_acquire))
    {
        return made;
    }
    Support::CriticalSectionLock lock(process.m_instanceLock);
    if (nullptr == process.m_instance.load(std::memory_order_relaxed))
    {
        // A property the driver lacks throws here and no manager is kept, so
        // the next call tries again.  Without a driver the defaults apply.
        const MemoryManagerSettings settings = MemoryManagerSettings::FromDriver();
        // A limit below the swap space in use is refused here, before any
        // manager exists.
        Support::SwapFile::SetSwapFileLimit(settings.m_swapDiskLimit);
        Support::ProcessHeap::KeepLargeBlocksReturnable();
        process.m_strategy.store(settings.m_strategy, std::memory_order_relaxed);
        process.m_instance.store(new MemoryManager(settings), std::memory_order_release);
    }
    return process.m_instance.load(std::memory_order_relaxed);
}

MemoryManager::MemoryManager(const MemoryManagerSettings& in_settings)
    : m_maximumMemorySize(in_settings.m_maximumMemorySize),
      m_lowMemoryThreshold(in_settings.m_lowMemoryThreshold),
      m_allocatedMemorySize(0),
      m_swapDiskLimit(in_settings.m_swapDiskLimit),
      m_releasedSinceReturn(0),
      m_waitTickets(0)
{
    Process().m_strategy.store(in_settings.m_strategy, std::memory_order_relaxed);
}

MemoryManager::~MemoryManager() = default;

MemoryManager::Status& MemoryManager::Status::operator-=(quarn_uint64 in_bytes)
{
    QUARN_ASSERT(m_memoryUsage >= in_bytes);
    m_memoryUsage -= in_bytes;
    // Holding nothing, it is within the budget again: another may go past it.
    m_overdraws = m_overdraws && (0 != m_memoryUsage);
    return *this;
}

MemoryManager::MemoryToken MemoryManager::GetUniqueMemoryToken()
{
    ProcessState& process = Process();
    MemoryToken token;
    {
        Support::CriticalSectionLock lock(process.m_memoryLock);
        if (!process.m_tokenPool.empty())
        {
            token = process.m_tokenPool.back();
            process.m_tokenPool.pop_back();
        }
        else
        {
            token = ++process.m_nextToken;
            if ((0 == token) || (QUARN_UINT32_MAX == token))
            {
                Support::quarn_abort(__func__, __FILE__, __LINE__, "%s",
                                     "_ALL_ memory tokens returned. This is impossible unless you have a token leak "
                                     "(... or are storing the tokens out-of-process?)");
            }
        }
    }
    QUARN_MEM_TRACE(2, "Allocating memory token %u", token);
    return token;
}

void MemoryManager::ReleaseMemoryToken(MemoryToken in_token)
{
    QUARN_MEM_TRACE(2, "Releasing memory token %u", in_token);
    ProcessState& process = Process();
    Support::CriticalSectionLock lock(process.m_memoryLock);
    DropRecord(in_token);
    QUARN_ASSERT(in_token);
    QUARN_ASSERT(in_token <= process.m_nextToken);
    QUARN_ASSERT(process.m_tokenPool.end() == std::find(process.m_tokenPool.begin(), process.m_tokenPool.end(), in_token));
    process.m_tokenPool.push_back(in_token);
}

MemoryManager::MemoryRecord& MemoryManager::GetOrCreateRecord(MemoryToken in_token, IMemoryContext* in_requester)
{
    if (0 == in_token)
    {
        QUARN_MEM_TRACE(1, "Received NULL reserve token (Query ID %p)", in_requester->GetQueryID());
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    const auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() != found)
    {
        QUARN_ASSERT(found->second.queryID);
        if (found->second.queryID != in_requester->GetQueryID())
        {
            QUARN_MEM_TRACE(1, "Unexpected query ID for reserve token %u: Expected %p, Got %p", in_token,
                            found->second.queryID, in_requester->GetQueryID());
            QUARN_THROW_MEM_ALLOC_ERR();
        }
        return found->second;
    }
    QUARN_MEM_TRACE(2, "Creating record for reserve token %u with query ID %p", in_token, in_requester->GetQueryID());
    return m_memoryUsageMap.emplace(in_token, MemoryRecord{in_requester->GetQueryID(), 0, 0}).first->second;
}

MemoryManager::Status& MemoryManager::GetOrCreateStatus(const void* in_queryID, quarn_uint32 in_timeout)
{
    return m_statusMap.try_emplace(in_queryID, in_timeout).first->second;
}

bool MemoryManager::TryAllocateBlocks(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes)
{
    Support::CriticalSectionLock lock(MemoryLock());
    if ((m_allocatedMemorySize >= m_lowMemoryThreshold) || (in_bytes > m_maximumMemorySize - m_allocatedMemorySize))
    {
        return false;
    }
    MemoryRecord& record = GetOrCreateRecord(in_token, in_requester);
    m_allocatedMemorySize += in_bytes;
    record.usedMemory += in_bytes;
    Status& status = GetOrCreateStatus(record.queryID);
    status += in_bytes;
    status.Users().insert(in_token);
    status.Touch();
    return true;
}

quarn_uint32 MemoryManager::AllocateBlocks(
    IMemoryContext* in_requester,
    MemoryToken in_token,
    quarn_uint32 in_blockCount,
    quarn_uint64 in_blockSize,
    bool in_fromReserve)
{
    // A block size of 0 would divide by zero below: refused like a count of 0.
    if ((0 == in_blockCount) || (0 == in_blockSize))
    {
        QUARN_THROW_INVALID_ARGUMENT();
    }
    Support::CriticalSectionLock lock(MemoryLock());
    MemoryRecord& record = GetOrCreateRecord(in_token, in_requester);
    if (in_fromReserve && (0 == record.reservedMemory))
    {
        QUARN_MEM_TRACE(1, "Trying to allocate the reserved space twice or to allocate unreserved memory for reserve token %u",
                        in_token);
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    const quarn_uint64 requested = static_cast<quarn_uint64>(in_blockCount) * in_blockSize;
    QUARN_MEM_TRACE(1, "The reserve flag was set to %d so %llu was reserved and %llu is being requested for reserve token %u",
                    in_fromReserve ? 1 : 0, static_cast<unsigned long long>(record.reservedMemory),
                    static_cast<unsigned long long>(requested), in_token);
    if (in_fromReserve && (requested <= record.reservedMemory))
    {
        record.reservedMemory -= requested;
        record.usedMemory += requested;
        return in_blockCount;
    }
    quarn_uint64 returned = 0;
    if (in_fromReserve)
    {
        returned = record.reservedMemory;
        m_allocatedMemorySize -= returned;
        record.reservedMemory = 0;
    }
    const quarn_uint64 fit = FreeBytes() / in_blockSize;
    quarn_uint32 granted = in_blockCount;
    quarn_uint64 bytes = requested;
    if (fit < in_blockCount)
    {
        granted = static_cast<quarn_uint32>(fit);
        bytes = fit * in_blockSize;
    }
    m_allocatedMemorySize += bytes;
    Status& status = GetOrCreateStatus(record.queryID);
    status += bytes;
    status -= returned;
    status.Users().insert(in_token);
    status.Touch();
    record.usedMemory += bytes;
    return granted;
}

quarn_uint64 MemoryManager::ThreadSerial()
{
    static std::atomic<quarn_uint64> s_lastSerial{0};
    thread_local const quarn_uint64 serial = s_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    return serial;
}

void MemoryManager::BeginWait(Status& in_status, quarn_uint64 in_bytes)
{
    in_status.m_waitTicket = ++m_waitTickets;
    in_status.m_waitingFor = in_bytes;
    in_status.m_waitThread = ThreadSerial();
    ++m_waitingThreads[in_status.m_waitThread];
}

void MemoryManager::EndWait(Status& in_status)
{
    if (0 == in_status.m_waitingFor)
    {
        return;
    }
    in_status.m_waitingFor = 0;
    const auto found = m_waitingThreads.find(in_status.m_waitThread);
    QUARN_ASSERT(m_waitingThreads.end() != found);
    if (0 == --found->second)
    {
        m_waitingThreads.erase(found);
    }
}

MemoryManager::Status& MemoryManager::WaitForRoom(IMemoryContext* in_requester, MemoryToken in_token,
                                                  quarn_uint64 in_bytes)
{
    Support::ConditionVariable& memoryLock = MemoryLock();
    const void* queryID = in_requester->GetQueryID();
    const quarn_uint32 timeout = in_requester->GetTimeout();
    Status& status = GetOrCreateStatus(queryID, timeout);
    status.Touch();
    if (status.MemUsage() + in_bytes > m_maximumMemorySize)
    {
        // No wait can help: the statement alone would pass the budget.
        QUARN_MEM_TRACE(1,
                        "Fulfilling request for %llu bytes for requester %u (Query ID %p, already consuming %llu bytes), "
                        "would exceed the memory limit (%llu bytes)",
                        static_cast<unsigned long long>(in_bytes), in_token, queryID,
                        static_cast<unsigned long long>(status.MemUsage()),
                        static_cast<unsigned long long>(m_maximumMemorySize));
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    // A cancel sets the flag and then notifies under this lock: read under
    // the lock before every sleep, a cancel raised before the wait, or while
    // it was being decided, is seen here, and a later one wakes the sleep.
    const auto throwIfCanceled = [in_requester] {
        const std::atomic<bool>* canceled = in_requester->GetCancelFlag();
        if ((nullptr != canceled) && canceled->load(std::memory_order_acquire))
        {
            QUARN_THROW(OperationCanceledException(Support::ODBC_ERROR, quarn_wstring(u"OperationCanceled")));
        }
    };
    status += in_bytes;
    try
    {
        // One deadline for the whole call; wake-ups only re-test.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
        // The holder that let the last outlook end as CAN_END: while it still
        // runs, a wake-up need not work the outlook out again, so a release
        // costs each waiter a few look-ups however many wait.
        Runner runner;
        for (bool firstLook = true;; firstLook = false)
        {
            const quarn_uint64 available = FreeBytes();
            if (in_bytes <= available)
            {
                EndWait(status);
                return status;
            }
            throwIfCanceled();
            if (0 == status.m_waitingFor)
            {
                BeginWait(status, in_bytes);
            }
            if (!StillRuns(runner))
            {
                runner = Runner();
                const void* oldest = nullptr;
                const WaitOutlook outlook = OutlookOf(status, oldest, runner);
                if (WaitOutlook::HELD_BY_OPEN_STATEMENTS == outlook)
                {
                    // The one query past the budget is an open statement
                    // that no call runs for, or one stopped behind this
                    // wait: no release could ever wake this wait, whatever
                    // the time-outs.  It gives up, so that what it holds
                    // goes back, and so does every waiter after it.
                    QUARN_MEM_TRACE(1,
                                    "Idle open statements hold the memory requester %u (query ID %p) "
                                    "waits for (%llu bytes)",
                                    in_token, queryID, static_cast<unsigned long long>(in_bytes));
                    ThrowHeldByOpenStatements(__func__, __FILE__, __LINE__);
                }
                if (WaitOutlook::HELD_BY_WAITERS == outlook)
                {
                    // Every holder is stopped: no release would come.  The
                    // longest waiter goes past the budget (its own total stays
                    // within it), and the others wait for what it gives back.
                    const bool chosen = (nullptr != oldest);
                    if (chosen)
                    {
                        QUARN_ASSERT(m_statusMap.end() != m_statusMap.find(oldest));
                        m_statusMap.find(oldest)->second.m_overdraws = true;
                    }
                    if (status.m_overdraws)
                    {
                        QUARN_MEM_TRACE(1,
                                        "Every query holding memory is stopped; requester %u (query ID %p) goes "
                                        "past the budget by %llu bytes",
                                        in_token, queryID,
                                        static_cast<unsigned long long>(m_allocatedMemorySize + in_bytes -
                                                                        m_maximumMemorySize));
                        EndWait(status);
                        return status;
                    }
                    if (chosen || firstLook)
                    {
                        // The one that may go on sleeps, and a wait that began
                        // while this one ran may now be one that cannot end.
                        memoryLock.NotifyAll();
                    }
                }
            }
            quarn_uint32 waitFor = 0;
            if (0 != timeout)
            {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0)
                {
                    QUARN_MEM_TRACE(1, "Wait timed out for allocation of %llu bytes to requester %u (query ID %p)",
                                    static_cast<unsigned long long>(in_bytes), in_token, queryID);
                    QUARN_THROW(MemoryWaitTimeoutException());
                }
                waitFor = static_cast<quarn_uint32>(left);
            }
            if (!runner.m_found || (nullptr != runner.m_holder.m_call))
            {
                // What this wait counts on can stop without a release (a
                // statement's call ends and its cursor stays open): look again.
                waitFor = ((0 == waitFor) || (waitFor > CALL_GAP_MS)) ? CALL_GAP_MS : waitFor;
            }
            QUARN_MEM_TRACE(1,
                            "%llu bytes requested for requester %u (query ID %p), only %llu bytes available, "
                            "waiting up to %u milliseconds...",
                            static_cast<unsigned long long>(in_bytes), in_token, queryID,
                            static_cast<unsigned long long>(available), waitFor);
            const bool woken = (0 == waitFor) ? (memoryLock.Wait(), true) : memoryLock.Wait(waitFor);
            throwIfCanceled();
            if (!woken && (0 != timeout) && (Clock::now() >= deadline))
            {
                QUARN_MEM_TRACE(1, "Wait timed out for allocation of %llu bytes to requester %u (query ID %p)",
                                static_cast<unsigned long long>(in_bytes), in_token, queryID);
                QUARN_THROW(MemoryWaitTimeoutException());
            }
        }
    }
    catch (...)
    {
        EndWait(status);
        const bool overdrew = status.m_overdraws;
        status -= in_bytes;
        if (overdrew && !status.m_overdraws)
        {
            // Another that waits may go past the budget now.
            memoryLock.NotifyAll();
        }
        throw;
    }
}

quarn_uint64 MemoryManager::ThreadOf(const Holder& in_holder, const Calls& in_calls) const
{
    if (nullptr == in_holder.m_call)
    {
        return in_holder.m_thread;
    }
    typedef Calls::Entry Entry;
    const auto byCall = [](const Entry& in_left, const Entry& in_right) { return in_left.m_call < in_right.m_call; };
    const auto range = std::equal_range(in_calls.m_entries.begin(), in_calls.m_entries.end(),
                                        Entry{in_holder.m_call, 0, false, Clock::time_point()}, byCall);
    const Entry* found = nullptr;
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        // A call that runs before one that ended, then the latest end.
        if ((nullptr == found) || (entry->m_runs && !found->m_runs) ||
            ((entry->m_runs == found->m_runs) && (entry->m_at > found->m_at)))
        {
            found = &*entry;
        }
    }
    return (nullptr == found) ? 0 : found->m_thread;
}

bool MemoryManager::StillRuns(const Runner& in_runner) const
{
    if (!in_runner.m_found)
    {
        return false;
    }
    Holder holder = in_runner.m_holder;
    if (nullptr != in_runner.m_query)
    {
        const auto found = m_statusMap.find(in_runner.m_query);
        if ((m_statusMap.end() == found) || (0 != found->second.m_waitingFor) || (0 == found->second.MemUsage()))
        {
            return false;
        }
        holder = Holder{found->second.m_call, found->second.m_thread};
    }
    else if (0 == m_fileBytes.count(FileKey(holder.m_call, holder.m_thread)))
    {
        return false;
    }
    const quarn_uint64 thread = (nullptr == holder.m_call) ? holder.m_thread : ThreadOf(holder, Calls());
    return (0 != thread) && (0 == m_waitingThreads.count(thread));
}

MemoryManager::WaitOutlook MemoryManager::OutlookOf(const Status& in_waiter, const void*& out_oldest,
                                                    Runner& out_runner) const
{
    // The threads that a wait blocks, and what each of them holds: a waiter's
    // own bytes, and what a call that runs there holds (its memory-file
    // blocks), come back only once its wait ends.  Sorted by thread, so that
    // each holder finds its wait in a few steps however many wait.
    struct Blocked
    {
        quarn_uint64 m_thread;
        quarn_uint64 m_waitingFor;
        quarn_uint64 m_held;
    };
    std::vector<Blocked> blocked;
    blocked.reserve(m_waitingThreads.size());
    const void* overdrawer = nullptr;
    out_oldest = nullptr;
    quarn_uint64 oldestTicket = QUARN_UINT64_MAX;
    for (const auto& entry : m_statusMap)
    {
        const Status& query = entry.second;
        overdrawer = query.m_overdraws ? entry.first : overdrawer;
        if (0 != query.m_waitingFor)
        {
            blocked.push_back(Blocked{query.m_waitThread, query.m_waitingFor, query.MemUsage() - query.m_waitingFor});
            if (query.m_waitTicket < oldestTicket)
            {
                oldestTicket = query.m_waitTicket;
                out_oldest = entry.first;
            }
        }
    }
    const auto byThread = [](const Blocked& in_left, const Blocked& in_right) {
        return in_left.m_thread < in_right.m_thread;
    };
    std::sort(blocked.begin(), blocked.end(), byThread);
    const auto blockedOf = [&blocked, &byThread](quarn_uint64 in_thread) -> Blocked* {
        const auto found = std::lower_bound(blocked.begin(), blocked.end(), Blocked{in_thread, 0, 0}, byThread);
        return ((blocked.end() != found) && (found->m_thread == in_thread)) ? &*found : nullptr;
    };
    // The calls are read once, and only when a holder was taken in one.
    std::optional<Calls> calls;
    const auto threadOf = [this, &calls](const Holder& in_holder) {
        if ((nullptr != in_holder.m_call) && !calls)
        {
            calls.emplace();
        }
        return (nullptr == in_holder.m_call) ? in_holder.m_thread : ThreadOf(in_holder, *calls);
    };
    // A holder whose thread runs may give memory back; one whose statement
    // has no call (0) is idle and counts for nothing; one whose thread waits
    // is stopped as that wait is.
    const auto runs = [&](const void* in_query, const Holder& in_holder, quarn_uint64 in_bytes) {
        const quarn_uint64 thread = threadOf(in_holder);
        if (0 == thread)
        {
            return false;
        }
        Blocked* behind = blockedOf(thread);
        if (nullptr == behind)
        {
            out_runner = Runner{true, in_query, in_holder};
            out_oldest = nullptr;
            return true;
        }
        behind->m_held += in_bytes;
        return false;
    };
    for (const auto& entry : m_statusMap)
    {
        const Status& query = entry.second;
        if ((0 == query.m_waitingFor) && (0 != query.MemUsage()) &&
            runs(entry.first, Holder{query.m_call, query.m_thread}, query.MemUsage()))
        {
            return WaitOutlook::CAN_END;
        }
    }
    for (const auto& file : m_fileBytes)
    {
        if (runs(nullptr, Holder{file.first.first, file.first.second}, file.second))
        {
            return WaitOutlook::CAN_END;
        }
    }
    // Everything is held behind waits or by idle statements.  A waiter whose
    // request fits goes on (it may only not be woken yet); when it ends, what
    // its thread holds comes back and may let others go on in turn.  In the
    // order of their requests one pass finds them all, since what is free
    // only grows.
    std::sort(blocked.begin(), blocked.end(), [](const Blocked& in_left, const Blocked& in_right) {
        return in_left.m_waitingFor < in_right.m_waitingFor;
    });
    quarn_uint64 free = FreeBytes();
    for (const Blocked& b : blocked)
    {
        if ((in_waiter.m_waitingFor <= free) || (b.m_waitingFor > free))
        {
            break;
        }
        if (b.m_thread != in_waiter.m_waitThread)
        {
            free += b.m_held;
        }
    }
    if (in_waiter.m_waitingFor <= free)
    {
        out_oldest = nullptr;
        return WaitOutlook::CAN_END;
    }
    if (nullptr == overdrawer)
    {
        // The longest waiter goes past the budget, whatever its thread holds.
        return WaitOutlook::HELD_BY_WAITERS;
    }
    out_oldest = nullptr;
    const Status& over = m_statusMap.find(overdrawer)->second;
    if (0 != over.m_waitingFor)
    {
        // It waits, and goes on when it looks next.
        return WaitOutlook::HELD_BY_WAITERS;
    }
    const quarn_uint64 overThread = threadOf(Holder{over.m_call, over.m_thread});
    if ((0 == overThread) || (overThread == in_waiter.m_waitThread))
    {
        // Past the budget already, it is idle, or stopped behind this very
        // wait: nothing can end this wait.
        return WaitOutlook::HELD_BY_OPEN_STATEMENTS;
    }
    // It is stopped behind the wait of another thread, which gives up when
    // it looks next.
    return WaitOutlook::HELD_BY_WAITERS;
}

void MemoryManager::WaitAndCount(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes,
                                 quarn_uint64 MemoryRecord::*in_count)
{
    QUARN_ASSERT(in_token);
    Support::CriticalSectionLock lock(MemoryLock());
    Status& status = WaitForRoom(in_requester, in_token, in_bytes);
    try
    {
        MemoryRecord& record = GetOrCreateRecord(in_token, in_requester);
        status.Users().insert(in_token);
        m_allocatedMemorySize += in_bytes;
        record.*in_count += in_bytes;
    }
    catch (...)
    {
        status -= in_bytes;
        throw;
    }
}

void MemoryManager::ReserveBlocks(
    IMemoryContext* in_requester,
    MemoryToken in_token,
    quarn_uint32 in_blockCount,
    quarn_uint64 in_blockSize)
{
    WaitAndCount(in_requester, in_token, static_cast<quarn_uint64>(in_blockCount) * in_blockSize,
                 &MemoryRecord::reservedMemory);
}

void MemoryManager::AllocateBlocksWaiting(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes)
{
    WaitAndCount(in_requester, in_token, in_bytes, &MemoryRecord::usedMemory);
}

quarn_uint64 MemoryManager::ReserveMax(MemoryToken in_token)
{
    QUARN_ASSERT(in_token);
    Support::CriticalSectionLock lock(MemoryLock());
    const auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() == found)
    {
        QUARN_MEM_TRACE(1, "The memory requester %u has not reserved before.", in_token);
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    MemoryRecord& record = found->second;
    const auto status = m_statusMap.find(record.queryID);
    QUARN_ASSERT((m_statusMap.end() != status) && status->second.Users().count(in_token));
    // A share of what is free below the threshold only: the memory above it
    // stays for the needs of the statements already running (their waits end
    // when it is given back), and no one statement takes more than an eighth
    // of the budget for speed, so that the statements that come after it get
    // a share too.
    const quarn_uint64 free =
        (m_allocatedMemorySize < m_lowMemoryThreshold) ? (m_lowMemoryThreshold - m_allocatedMemorySize) : 0;
    const quarn_uint64 amount = std::min(free / 3, m_maximumMemorySize / RESERVE_MAX_BUDGET_SHARE);
    m_allocatedMemorySize += amount;
    record.reservedMemory += amount;
    status->second += amount;
    status->second.Touch();
    return amount;
}

void MemoryManager::ReleaseBlock(MemoryToken in_token, quarn_uint64 in_size)
{
    Support::ConditionVariable& memoryLock = MemoryLock();
    Support::CriticalSectionLock lock(memoryLock);
    const auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() == found)
    {
        QUARN_MEM_TRACE(1, "No entry in m_memoryUsageMap for reserve token %u", in_token);
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    QUARN_ASSERT(found->second.usedMemory >= in_size);
    QUARN_MEM_TRACE(2, "Record shows %llu is is used for token %u, and %llu is being freed.",
                    static_cast<unsigned long long>(found->second.usedMemory), in_token,
                    static_cast<unsigned long long>(in_size));
    const auto status = m_statusMap.find(found->second.queryID);
    QUARN_ASSERT(m_statusMap.end() != status);
    found->second.usedMemory -= in_size;
    status->second -= in_size;
    status->second.Touch();
    m_allocatedMemorySize -= in_size;
    m_releasedSinceReturn += in_size;
    memoryLock.NotifyAll();
}

void MemoryManager::DropRecord(MemoryToken in_token)
{
    const auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() == found)
    {
        return;
    }
    const quarn_uint64 held = found->second.reservedMemory + found->second.usedMemory;
    m_allocatedMemorySize -= held;
    m_releasedSinceReturn += held;
    Status& status = GetOrCreateStatus(found->second.queryID);
    status -= held;
    status.Users().erase(in_token);
    m_memoryUsageMap.erase(found);
    if (held > 0)
    {
        MemoryLock().NotifyAll();
    }
}

void MemoryManager::ReleaseTokenAllocations(MemoryToken in_token)
{
    Support::CriticalSectionLock lock(MemoryLock());
    DropRecord(in_token);
}

void MemoryManager::TransferAllocationBetweenRequesters(
    MemoryToken in_sourceToken,
    MemoryToken in_targetToken,
    IMemoryContext* in_targetRequester,
    quarn_uint64 in_bytesToTransfer)
{
    if (in_sourceToken == in_targetToken)
    {
        QUARN_MEM_TRACE(1, "Source & target tokens are equal (%u)", in_sourceToken);
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    Support::CriticalSectionLock lock(MemoryLock());
    const auto source = m_memoryUsageMap.find(in_sourceToken);
    if (m_memoryUsageMap.end() == source)
    {
        QUARN_MEM_TRACE(1, "No record for source token %u.", in_sourceToken);
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    if (source->second.usedMemory < in_bytesToTransfer)
    {
        QUARN_MEM_TRACE(1,
                        "Source token %u (Query ID %p) doesn't have enough memory to transfer. Required: %llu Available: %llu",
                        in_sourceToken, source->second.queryID, static_cast<unsigned long long>(in_bytesToTransfer),
                        static_cast<unsigned long long>(source->second.usedMemory));
        QUARN_THROW_MEM_ALLOC_ERR();
    }
    MemoryRecord& target = GetOrCreateRecord(in_targetToken, in_targetRequester);
    Status& sourceStatus = GetOrCreateStatus(source->second.queryID);
    QUARN_ASSERT(sourceStatus.MemUsage() >= in_bytesToTransfer);
    Status& targetStatus = GetOrCreateStatus(target.queryID);
    targetStatus.Users().insert(in_targetToken);
    target.usedMemory += in_bytesToTransfer;
    // Counted in the target first: between two consumers of one query its
    // count does not pass through 0, which would end a right to overdraw.
    targetStatus += in_bytesToTransfer;
    source->second.usedMemory -= in_bytesToTransfer;
    sourceStatus -= in_bytesToTransfer;
}

void MemoryManager::CleanupMemoryRecords(const void* in_queryID)
{
    Support::CriticalSectionLock lock(MemoryLock());
    const auto status = m_statusMap.find(in_queryID);
    if (m_statusMap.end() == status)
    {
        return;
    }
    if (!status->second.Users().empty())
    {
        QUARN_MEM_TRACE(1, "Status map for query ID %p still contains %zu sub-requesters.", in_queryID,
                        status->second.Users().size());
        QUARN_ASSERT(!"Status map still contains sub-requesters.");
    }
    m_statusMap.erase(status);
}

void MemoryManager::ReturnMemoryIfIdle()
{
    {
        Support::CriticalSectionLock lock(MemoryLock());
        if ((0 != m_allocatedMemorySize) || (m_releasedSinceReturn < RETURN_AFTER_BYTES))
        {
            return;
        }
        m_releasedSinceReturn = 0;
    }
    QUARN_MEM_TRACE(2, "%s", "Returning the heap's free pages to the system");
    Support::ProcessHeap::ReturnFreePages();
}

MemoryFileBlock* MemoryManager::AllocateMemoryFileBlock(quarn_uint32 in_blockSize)
{
    if (0 == in_blockSize)
    {
        QUARN_THROW_INVALID_ARGUMENT();
    }
    const quarn_uint64 need = static_cast<quarn_uint64>(in_blockSize) + BLOCK_OVERHEAD;
    Support::CriticalSectionLock lock(MemoryLock());
    if ((m_allocatedMemorySize < m_lowMemoryThreshold) && (need <= m_maximumMemorySize - m_allocatedMemorySize))
    {
        Support::AutoPtr<MemoryFileBlock> block(new (std::nothrow) MemoryFileBlock());
        if (block)
        {
            block->m_buffer.Reset(new (std::nothrow) quarn_uint8[in_blockSize]());
        }
        if (!block || !block->m_buffer)
        {
            QUARN_MEM_TRACE(1, "std::bad_alloc on alloc of %llu (in_blockSize=%u)", static_cast<unsigned long long>(need),
                            in_blockSize);
            return nullptr;
        }
        block->m_blockSize = in_blockSize;
        block->m_thread = ThreadSerial();
        block->m_call = CurrentCall();
        m_fileBytes[FileKey(block->m_call, block->m_thread)] += need;
        m_allocatedMemorySize += need;
        return block.Detach();
    }
    QUARN_MEM_TRACE(1,
                    "Alloc failed. m_allocatedMemorySize=%llu, m_lowMemoryThreshold=%llu m_maximumMemorySize=%llu "
                    "requestSize=%llu (in_blockSize=%u)",
                    static_cast<unsigned long long>(m_allocatedMemorySize),
                    static_cast<unsigned long long>(m_lowMemoryThreshold),
                    static_cast<unsigned long long>(m_maximumMemorySize), static_cast<unsigned long long>(need),
                    in_blockSize);
    return nullptr;
}

bool MemoryManager::ReleaseMemoryFileBlock(MemoryFileBlock* in_block)
{
    if (nullptr == in_block)
    {
        return true;
    }
    Support::ConditionVariable& memoryLock = MemoryLock();
    Support::CriticalSectionLock lock(memoryLock);
    const quarn_uint64 held = static_cast<quarn_uint64>(in_block->m_blockSize) + BLOCK_OVERHEAD;
    m_allocatedMemorySize -= held;
    m_releasedSinceReturn += held;
    const auto taken = m_fileBytes.find(FileKey(in_block->m_call, in_block->m_thread));
    QUARN_ASSERT((m_fileBytes.end() != taken) && (taken->second >= held));
    if (0 == (taken->second -= held))
    {
        m_fileBytes.erase(taken);
    }
    delete in_block;
    memoryLock.NotifyAll();
    return true;
}

bool MemoryManager::IsMemoryAvailable(quarn_uint64 in_bytes)
{
    Support::CriticalSectionLock lock(MemoryLock());
    if (0 == in_bytes)
    {
        QUARN_THROW_INVALID_ARGUMENT();
    }
    return (m_allocatedMemorySize < m_lowMemoryThreshold) && (in_bytes <= m_maximumMemorySize - m_allocatedMemorySize);
}

quarn_uint64 MemoryManager::GetAvailableMemory()
{
    Support::CriticalSectionLock lock(MemoryLock());
    return (m_allocatedMemorySize <= m_lowMemoryThreshold) ? (m_maximumMemorySize - m_allocatedMemorySize) : 0;
}

quarn_uint64 MemoryManager::GetQueryMemoryUsage(const void* in_queryID)
{
    Support::CriticalSectionLock lock(MemoryLock());
    const auto status = m_statusMap.find(in_queryID);
    return (m_statusMap.end() == status) ? 0 : status->second.MemUsage();
}

quarn_uint64 MemoryManager::GetAllocatedMemorySize()
{
    Support::CriticalSectionLock lock(MemoryLock());
    return m_allocatedMemorySize;
}

quarn_uint16 MemoryManager::GetMemoryStrategy()
{
    return Process().m_strategy.load(std::memory_order_relaxed);
}

quarn_uint64 MemoryManager::GetBlockLimit(quarn_uint64 in_blockCap)
{
    return (2 == GetMemoryStrategy()) ? in_blockCap : 0;
}

bool MemoryManager::IsSwappingAllowed()
{
    return 1 != GetMemoryStrategy();
}

void MemoryManager::NotifyMemoryReleased()
{
    Support::ConditionVariable& memoryLock = MemoryLock();
    Support::CriticalSectionLock lock(memoryLock);
    memoryLock.NotifyAll();
}
}
}
