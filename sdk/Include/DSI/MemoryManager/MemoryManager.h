// MemoryManager: the one memory budget of the process for the SQL engine's
// intermediate storage (row blocks, hash maps, execution trees, in-memory
// files).
//
// Consumers ask permission in bytes under a memory token; what one statement
// (query ID) holds is summed, and a reservation that would take a statement
// over the whole budget fails at once (HY001).  A reservation that does not
// fit yet waits on the memory condition until consumers release memory, until
// the statement's timeout (one deadline per call; HYT00) or until the
// statement is canceled (HY008); a cancel ends the wait at once, also one
// raised before the wait began.  A holder whose statement has no call in
// progress (an idle open cursor, whichever thread called it last) is
// stopped, as is one whose call waits for more; when every holder is
// stopped, the one that has waited longest is let past the budget, never
// past it on its own, until it holds nothing: one at a time, so that the
// process holds at most about twice the budget and no statement that fits
// the budget alone fails.  A wait fails at once with HY001 only when the
// query past the budget is itself stopped that way.  The statement calls
// are marked by CallScope.  The rules, in full, are in README.md beside this
// header.  What a statement needs to run at all is reserved or allocated
// that way; what only speeds it up (the share of ReserveMax, opportunistic
// growth) comes from below the low-memory threshold and is never waited
// for, so that the memory above the threshold stays for the needs of the
// statements that are running.  The lock is a leaf: only the requester's
// three calls run under it.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "DSI/MemoryManager/IMemoryContext.h"
#include "Support/AutoArrayPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ConditionVariable.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_wstring;

    /// One zero-filled block of an in-memory file; counted as its size + 16.
    struct MemoryFileBlock
    {
        Support::AutoArrayPtr<quarn_uint8> m_buffer;
        quarn_uint32 m_blockSize;
        /// The serial of the thread that took the block (ThreadSerial).
        quarn_uint64 m_thread;
        /// The statement whose call took it (CallScope), null outside any
        /// call: it comes back when a call of that statement goes on.
        const void* m_call;
    };

    /// A statement was canceled while it waited for memory.
    class OperationCanceledException : public Support::ErrorException
    {
    public:
        OperationCanceledException(quarn_int32 in_componentId, const quarn_wstring& in_messageKey);
    };

    /// A statement's timeout passed while it waited for memory (HYT00): the
    /// memory was there to be had, only not yet.
    class MemoryWaitTimeoutException : public Support::ErrorException
    {
    public:
        MemoryWaitTimeoutException();
    };

    /// The settings the budget is built from (driver properties 18, 19, 23, 31).
    struct MemoryManagerSettings
    {
        quarn_uint16 m_strategy = 2;            // 1 memory only, 2 default, 3 swap without block cap
        quarn_uint64 m_maximumMemorySize = 1024ULL * 1048576ULL;
        quarn_uint64 m_lowMemoryThreshold = (80ULL * 1024ULL * 1048576ULL) / 100ULL;
        quarn_uint64 m_swapDiskLimit = 0;       // bytes; 0 = no limit

        /// The settings from raw property values (a null pointer: no value).
        static MemoryManagerSettings FromProperties(
            const quarn_uint16* in_strategy,
            const quarn_unsigned_native* in_memoryLimitMiB,
            const quarn_uint16* in_thresholdPercent,
            const quarn_unsigned_native* in_swapDiskLimitMiB);

        /// The settings from the installed driver's properties (the defaults
        /// without a driver); each property is read as the type it is stored as.
        static MemoryManagerSettings FromDriver();
    };

    class MemoryManager
    {
    public:
        typedef quarn_uint32 MemoryToken;

        /// One call of a statement on the calling thread, from its start to
        /// its end (the ODBC layer marks every statement function so).  What
        /// the thread asks for or gives back meanwhile is the statement's;
        /// once none of its calls runs, what it holds counts as stopped,
        /// whichever thread called it last and whether that thread is free,
        /// waiting or ended.  A call nested in another is the thread's until
        /// it ends.  Cheap: a few stores into the thread's own slot, no lock, and
        /// one read of the coarse clock when the call ends.
        class CallScope
        {
        public:
            /// in_statement: any address that stays the statement's while it lives.
            explicit CallScope(const void* in_statement);
            ~CallScope();
            CallScope(const CallScope&) = delete;
            CallScope& operator=(const CallScope&) = delete;

        private:
            /// The thread's slot (internal to the manager).
            void* m_slot;
            const void* m_previous;
        };

        /// The process's manager, made from the driver's properties on first use.
        static MemoryManager* GetInstance();

        /// A manager of its own (tests, tools); the strategy is the process's.
        explicit MemoryManager(const MemoryManagerSettings& in_settings);
        virtual ~MemoryManager();

        virtual bool TryAllocateBlocks(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes);

        /// Allocates bytes a consumer cannot do without, waiting as
        /// ReserveBlocks waits while other statements hold the memory; fails
        /// at once (HY001) only when the statement alone would pass the budget.
        virtual void AllocateBlocksWaiting(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes);
        virtual MemoryFileBlock* AllocateMemoryFileBlock(quarn_uint32 in_blockSize);
        virtual quarn_uint32 AllocateBlocks(
            IMemoryContext* in_requester,
            MemoryToken in_token,
            quarn_uint32 in_blockCount,
            quarn_uint64 in_blockSize,
            bool in_fromReserve);
        virtual bool ReleaseMemoryFileBlock(MemoryFileBlock* in_block);
        virtual void ReleaseBlock(MemoryToken in_token, quarn_uint64 in_size);
        virtual void ReserveBlocks(
            IMemoryContext* in_requester,
            MemoryToken in_token,
            quarn_uint32 in_blockCount,
            quarn_uint64 in_blockSize);
        /// Reserves a share of what is free below the low-memory threshold
        /// (a third of it, at most an eighth of the budget); never waits.
        virtual quarn_uint64 ReserveMax(MemoryToken in_token);
        virtual bool IsMemoryAvailable(quarn_uint64 in_bytes);
        virtual quarn_uint16 GetMemoryStrategy();
        virtual quarn_uint64 GetBlockLimit(quarn_uint64 in_blockCap);
        virtual bool IsSwappingAllowed();
        virtual void NotifyMemoryReleased();

        static MemoryToken GetUniqueMemoryToken();
        /// The calling thread's serial, above 0 and never given to another
        /// thread of the process (a thread id is given again once its
        /// thread has ended).
        static quarn_uint64 ThreadSerial();
        void ReleaseMemoryToken(MemoryToken in_token);
        void ReleaseTokenAllocations(MemoryToken in_token);
        void TransferAllocationBetweenRequesters(
            MemoryToken in_sourceToken,
            MemoryToken in_targetToken,
            IMemoryContext* in_targetRequester,
            quarn_uint64 in_bytesToTransfer);
        void CleanupMemoryRecords(const void* in_queryID);

        /// When nothing is counted any more and much was given back since
        /// the last time, hands the heap's free pages back to the system
        /// (outside the lock); called when a statement's memory is gone.
        void ReturnMemoryIfIdle();
        quarn_uint64 GetAvailableMemory();

        /// The query's bytes (0 when it has no status); for callers that report.
        quarn_uint64 GetQueryMemoryUsage(const void* in_queryID);
        quarn_uint64 GetAllocatedMemorySize();
        quarn_uint64 GetMaximumMemorySize() const { return m_maximumMemorySize; }
        quarn_uint64 GetLowMemoryThreshold() const { return m_lowMemoryThreshold; }
        quarn_uint64 GetSwapDiskLimit() const { return m_swapDiskLimit; }

    private:
        struct MemoryRecord
        {
            const void* queryID;
            quarn_uint64 usedMemory;
            quarn_uint64 reservedMemory;
        };

        class Status
        {
        public:
            explicit Status(quarn_uint32 in_timeout = 0)
                : m_memoryUsage(0), m_timeout(in_timeout), m_waitingFor(0), m_thread(0), m_call(nullptr), m_waitThread(0),
                  m_waitTicket(0), m_overdraws(false)
            {
            }
            quarn_uint64 MemUsage() const { return m_memoryUsage; }
            std::set<MemoryToken>& Users() { return m_users; }
            Status& operator-=(quarn_uint64 in_bytes);
            Status& operator+=(quarn_uint64 in_bytes)
            {
                m_memoryUsage += in_bytes;
                return *this;
            }
            /// Records the calling thread, and the statement whose call runs
            /// there, as the ones last working for the query.
            void Touch();

            quarn_uint64 m_memoryUsage;
            quarn_uint32 m_timeout;
            /// The bytes the query waits for now (counted in m_memoryUsage
            /// already), 0 while it is not waiting.
            quarn_uint64 m_waitingFor;
            /// The serial of the thread that last asked for or gave back the
            /// query's memory: between calls, the one its application last
            /// called it from.
            quarn_uint64 m_thread;
            /// The statement whose call last asked for or gave back the
            /// query's memory (CallScope); null while only work outside any
            /// statement call did (a tool's, a test's).
            const void* m_call;
            /// The serial of the thread that waits, while m_waitingFor is set.
            quarn_uint64 m_waitThread;
            /// When the query's current wait began, in the order of waits.
            quarn_uint64 m_waitTicket;
            /// The query may hold more than is free, its own total within the
            /// budget, until it holds nothing (one query at a time).
            bool m_overdraws;

        private:
            std::set<MemoryToken> m_users;
        };

        MemoryRecord& GetOrCreateRecord(MemoryToken in_token, IMemoryContext* in_requester);

        /// Under the memory lock: counts in_bytes against the requester's
        /// query and waits until they fit the budget; then the caller records
        /// them.  Throws with nothing counted on a statement over the budget,
        /// at the timeout and on a cancel.
        Status& WaitForRoom(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes);

        /// Whether a wait could ever end, and if not who holds the memory.
        enum class WaitOutlook
        {
            CAN_END,
            HELD_BY_WAITERS,
            HELD_BY_OPEN_STATEMENTS
        };

        /// A holder of memory: the statement whose calls hold it (null for
        /// memory taken outside any call), and the thread last seen working
        /// for it.
        struct Holder
        {
            const void* m_call = nullptr;
            quarn_uint64 m_thread = 0;
        };

        /// A holder found able to give memory back: a query, or memory-file
        /// blocks (m_query null, m_holder theirs); none while m_found is false.
        struct Runner
        {
            bool m_found = false;
            const void* m_query = nullptr;
            Holder m_holder;
        };

        /// The statement calls that run, or ended a moment ago, on the
        /// threads that marked calls (CallScope), by statement.
        struct Calls;

        /// The serial of the thread in_holder can go on from: the one where
        /// a call of its statement runs or ended a moment ago (an application
        /// reading a cursor row by row calls again at once); for memory
        /// taken outside any call the thread last seen working for it.  0
        /// when no call of its statement runs: it is idle, stopped whatever
        /// thread called it last.
        quarn_uint64 ThreadOf(const Holder& in_holder, const Calls& in_calls) const;

        /// Under the memory lock, for the waiting in_waiter: CAN_END when some
        /// holder may give memory back (its thread runs; then out_runner
        /// names it), or when waiters whose requests fit would, by going on
        /// and ending, free enough for in_waiter.  Otherwise every holder is
        /// stopped (idle, or behind a wait): with no query past the budget,
        /// HELD_BY_WAITERS with out_oldest the waiter that has waited
        /// longest; with one, HELD_BY_OPEN_STATEMENTS when it is idle or
        /// behind in_waiter's own wait (nothing can end this wait), else
        /// HELD_BY_WAITERS with out_oldest null.
        WaitOutlook OutlookOf(const Status& in_waiter, const void*& out_oldest, Runner& out_runner) const;

        /// Whether the holder OutlookOf named still holds memory and can
        /// still go on: then the outlook it gave still holds.
        bool StillRuns(const Runner& in_runner) const;

        /// Starts and ends the wait of in_status for in_bytes.
        void BeginWait(Status& in_status, quarn_uint64 in_bytes);
        void EndWait(Status& in_status);

        /// The key of memory-file blocks in m_fileBytes: a statement's blocks
        /// are one holder, whatever thread took them.
        static std::pair<const void*, quarn_uint64> FileKey(const void* in_call, quarn_uint64 in_thread)
        {
            return (nullptr == in_call) ? std::make_pair(in_call, in_thread) : std::make_pair(in_call, quarn_uint64(0));
        }

        /// What the budget has left (0 while a query overdraws it).
        quarn_uint64 FreeBytes() const
        {
            return (m_allocatedMemorySize < m_maximumMemorySize) ? m_maximumMemorySize - m_allocatedMemorySize : 0;
        }

        /// Waits for in_bytes as WaitForRoom does, then counts them in the
        /// token's record field in_count (reserved or used).
        void WaitAndCount(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes,
                          quarn_uint64 MemoryRecord::*in_count);
        Status& GetOrCreateStatus(const void* in_queryID, quarn_uint32 in_timeout = 0);
        void DropRecord(MemoryToken in_token);

        quarn_uint64 m_maximumMemorySize;
        quarn_uint64 m_lowMemoryThreshold;
        quarn_uint64 m_allocatedMemorySize;
        quarn_uint64 m_swapDiskLimit;
        quarn_uint64 m_releasedSinceReturn;
        quarn_uint64 m_waitTickets;
        std::map<MemoryToken, MemoryRecord> m_memoryUsageMap;
        std::map<const void*, Status> m_statusMap;
        /// The bytes of live memory-file blocks by who took them: the
        /// statement whose call did, or outside any call the thread (its
        /// serial beside a null statement).
        std::map<std::pair<const void*, quarn_uint64>, quarn_uint64> m_fileBytes;
        /// The serials of the threads a wait blocks, with their waits.
        std::map<quarn_uint64, quarn_uint32> m_waitingThreads;
    };
}
}
