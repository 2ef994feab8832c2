// ETHashAggWrapper: the per-group bookkeeping of the hash aggregation. The
// first MoveToNextRow reads the whole input: each row's key values become a
// group key (per column a flag byte, 0 NULL, 1 a value, 2 an empty value,
// then the value's sort key), the group's entry is found or made, and every
// aggregate folds the row into the entry's state. Later moves walk the groups;
// output columns are the K key columns, then the A aggregates. The groups
// and the aggregates' variable-length states count against the memory
// manager's budget; a group the budget has no room for ends the read with
// the memory allocation error (HY001).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "SQLEngine/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/TemporaryTable/ETInMemoryAggregateStore.h"
#include "SQLEngine/ETree/ETMemoryReservation.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SortKeyGetters.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETDataRequest;
    class ETHashAggrFnWrapper;
    class ETRelationalExpr;

    class ETHashAggWrapper
    {
    public:
        /// The first K columns of in_columns describe the key columns, which
        /// the operand delivers as its columns 0 to K-1; the vector holds the
        /// A aggregates in output order (not owned, like the columns and the
        /// operand). The groups count against in_memoryManager (null: the
        /// process's) for in_memoryContext, or for the context's memory
        /// context when that is null; nothing is counted without either.
        ETHashAggWrapper(quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt, DSI::IColumns* in_columns,
                         DSIExtDataEngineContext* in_context, ETRelationalExpr* in_operand,
                         const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                         DSI::IMemoryContext* in_memoryContext = nullptr,
                         DSI::MemoryManager* in_memoryManager = nullptr);
        ~ETHashAggWrapper();

        ETHashAggWrapper(const ETHashAggWrapper&) = delete;
        ETHashAggWrapper& operator=(const ETHashAggWrapper&) = delete;

        /// The next group; false when there is none.
        bool MoveToNextRow();

        /// Column in_column of the current group; true when more remains.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request);

        /// Forgets every group; the next move reads the input again.
        void Reset();

        quarn_uint32 GetGroupCount() const { return m_store.GetEntryCount(); }

        /// The bytes counted against the budget for the groups held.
        quarn_uint64 GetHeldBytes() const { return m_reservation.GetHeld(); }

        /// The statement's cancel flag, polled while the input is read (not
        /// owned; may be null).
        void SetCancelFlag(const std::atomic<bool>* in_cancelFlag) { m_cancelFlag = in_cancelFlag; }

    private:
        void BuildGroups();
        void FillEntryValsForCurrRow(std::vector<std::unique_ptr<ETDataRequest>>& io_requests);

        /// Counts the allocator's blocks as they grow and shrink.
        void CountStateBlocks();

        DSI::IColumns* m_columns;
        quarn_uint16 m_keyColumnCnt;
        quarn_uint16 m_aggregateColumnCnt;
        const std::vector<ETHashAggrFnWrapper*>* m_aggregateFunctions;
        ETRelationalExpr* m_operand;
        std::vector<quarn_uint32> m_stateOffsets;
        std::vector<quarn_uint64> m_initialStates;
        ETInMemoryAggregateStore m_store;
        ETAggStateAllocator m_allocator;
        std::vector<Support::AutoPtr<Support::ISortKeyGetter>> m_sortKeyGetters;
        std::string m_keyBuffer;
        bool m_isHashMapBuilt;
        const std::atomic<bool>* m_cancelFlag = nullptr;
        ETMemoryReservation m_reservation;
        // What m_reservation holds for the allocator's blocks.
        quarn_uint64 m_countedStateBytes = 0;
    };
}
}
