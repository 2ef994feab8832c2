// ETHashMapVarLengAggState: the hash map of an aggregation with at least one
// variable-length state (MIN and MAX of text). Such a column holds a state
// reference (the allocator's 64-bit handle, then the 32-bit length) and the
// state's bytes live in the aggregation's allocator, whose memory the map
// asks the memory manager for, within a tenth of what is available. When the
// manager refuses, the map flushes at the next row boundary (TriggerFlush);
// a run record carries each such state's length and bytes after the row,
// the length 0xFFFFFFFF standing for a state that holds no storage.
#pragma once

#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMap.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETHashMapVarLengAggState final : public ETHashMap, public AggStateMemoryAgent
    {
    public:
        /// The state memory at construction.
        static constexpr quarn_uint64 INITIAL_STATE_LIMIT = 1048576;

        /// The run record's state length of a state without storage.
        static constexpr quarn_uint32 NO_STORAGE = 0xFFFFFFFFu;

        /// in_varLengColumns: the row-form columns that hold state
        /// references, ascending. The other arguments as for ETHashMap;
        /// "HashAggInsufficientMemory" also when the first state memory is
        /// refused.
        ETHashMapVarLengAggState(const rowform* in_rowForm, quarn_uint32 in_alignment,
                                 const std::vector<quarn_uint32>& in_varLengColumns,
                                 Support::AutoPtr<ETHashMapEntryMerger> in_entryMerger, ETAggStateAllocator* in_allocator,
                                 DSI::IMemoryContext* in_requester, DSI::MemoryManager* in_manager = nullptr);
        ~ETHashMapVarLengAggState() override;

        /// Called after each input row is folded in: spills when the state
        /// memory was refused since the last call.
        void TriggerFlush();

        void GetRow(ETHashMapRow& out_values, IAggStateAllocator*& out_allocator) override;

        quarn_uint64 Require(quarn_uint64 in_extra) override;

        quarn_uint64 GetStateLimit() const { return m_stateLimit; }

    protected:
        void FlushToRun() override;
        void CreateMerger() override;
        void OnEntriesFlushed() override;
        void OnReset() override { OnEntriesFlushed(); }

    private:
        std::vector<quarn_uint32> m_varLengColumns;
        bool m_flushRequested;
        quarn_uint32 m_stateToken;
        quarn_uint64 m_stateLimit;
    };
}
}
