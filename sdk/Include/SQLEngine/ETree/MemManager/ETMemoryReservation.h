// ETMemoryReservation: what one in-memory store of the execution tree (a sort
// buffer, a row cache, a temporary table) holds, counted against the process
// budget of the memory manager.  The store tells it the bytes it takes and
// gives back; it reserves from the manager in chunks as the count grows, so
// the common row costs one addition and one compare.  When the budget
// refuses, the store's growth ends with the manager's memory allocation
// error (HY001) before the host runs short; spill storage will take the rows
// there instead once it exists.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;

    class ETMemoryReservation
    {
    public:
        /// The memory context a store counts against: in_given, else the data
        /// engine context's (null when there is neither).
        static DSI::IMemoryContext* ContextFor(DSI::IMemoryContext* in_given, DSIExtDataEngineContext* in_context);

        /// The bytes reserved from the manager at a time (at least).
        static constexpr quarn_uint64 CHUNK_BYTES = 1048576ULL;

        /// in_context is the statement's memory context (null: nothing is
        /// counted, for stores outside a statement); in_manager the budget
        /// (null: the process's). Neither is owned.
        explicit ETMemoryReservation(DSI::IMemoryContext* in_context, DSI::MemoryManager* in_manager = nullptr);
        ~ETMemoryReservation();

        ETMemoryReservation(const ETMemoryReservation&) = delete;
        ETMemoryReservation& operator=(const ETMemoryReservation&) = delete;

        /// Counts the bytes taken; reserves another chunk when they pass what
        /// is reserved. "DSIMemAllocErr" (HY001) when the budget refuses, and
        /// "OperationCanceled" when the statement is canceled while it waits;
        /// the count is unchanged then.
        void Take(quarn_uint64 in_bytes)
        {
            if (m_held + in_bytes > m_reserved)
            {
                Reserve(in_bytes);
            }
            m_held += in_bytes;
        }

        /// Counts bytes given back (at most what is held); the reservation
        /// stays until Clear.
        void Give(quarn_uint64 in_bytes) { m_held -= (in_bytes < m_held) ? in_bytes : m_held; }

        /// Gives everything back to the manager.
        void Clear();

        quarn_uint64 GetHeld() const { return m_held; }
        quarn_uint64 GetReserved() const { return m_reserved; }

    private:
        void Reserve(quarn_uint64 in_bytes);

        DSI::IMemoryContext* m_context;
        DSI::MemoryManager* m_manager;
        quarn_uint32 m_token;
        quarn_uint64 m_held;
        quarn_uint64 m_reserved;
    };
}
}
