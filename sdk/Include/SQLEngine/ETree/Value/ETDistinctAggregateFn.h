// DISTINCT aggregates (COUNT, SUM, AVG, VAR, VAR_POP, STDDEV, STDDEV_POP with
// DISTINCT) for the sort-based and the ungrouped aggregation: the node keeps
// the group's distinct non-NULL argument values, ordered and told apart by
// their sort keys (character values without their trailing blanks, which
// make no other value under the engine's comparison), and at the group's first read feeds them once, in
// ascending order, through the plain aggregate function of the same kind
// (ETAggrFnFactory makes these nodes).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/Value/ETHashAggregateFn.h"
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/RightTrimmer.h"
#include "Support/TypedDataWrapper/SortKeyGetters.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
    class IMemoryContext;
    class MemoryManager;
}
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class AEAggrFunction;
    class DSIExtExecutorContext;

    class ETSortedTemporaryTable;

    /// The distinct values of one group: each value's bytes under its sort
    /// key (its bytes when its type has none), told apart by the key's bytes.
    /// They are gathered in memory up to a limit; past it they go to a
    /// sorted temporary table of (key, value) rows, which spills to swap
    /// files, and the in-memory set starts again. What memory holds counts
    /// against the memory budget.
    class ETDistinctValueStore
    {
    public:
        /// The bytes of values gathered in memory before they go to the table.
        static constexpr quarn_uint64 MEMORY_LIMIT_BYTES = 1048576ULL;

        /// in_trimmer, for character values, drops their trailing blanks
        /// before they are told apart; null for every other type. The values
        /// count against in_memoryManager (null: the process's) for
        /// in_memoryContext (null: not counted, and nothing goes to a table).
        /// The cancel flag (may be null) is polled by the table's sort.
        ETDistinctValueStore(Support::AutoPtr<Support::ISortKeyGetter> in_sortKeyGetter,
                             Support::AutoPtr<Support::RightTrimmer> in_trimmer,
                             DSI::IMemoryContext* in_memoryContext = nullptr,
                             DSI::MemoryManager* in_memoryManager = nullptr,
                             const std::atomic<bool>* in_cancelFlag = nullptr,
                             quarn_uint64 in_memoryLimit = MEMORY_LIMIT_BYTES);
        ~ETDistinctValueStore();

        ETDistinctValueStore(const ETDistinctValueStore&) = delete;
        ETDistinctValueStore& operator=(const ETDistinctValueStore&) = delete;

        /// Keeps the value unless an equal one is kept already; a value the
        /// budget has no room for raises the memory allocation error (HY001)
        /// and is not kept.
        void Add(const void* in_bytes, quarn_uint32 in_length, bool in_isApproximate);

        /// Forgets every value.
        void Reset();

        /// The bytes the in-memory values hold.
        quarn_uint64 GetHeldBytes() const { return m_reservation.GetHeld(); }

        /// Whether values went to the table.
        bool IsSpilled() const { return static_cast<bool>(m_table); }

        /// Hands every distinct value over once, in ascending order of its
        /// key. Nothing may be added afterwards until Reset.
        void ForEachValue(const std::function<void(const void*, quarn_uint32)>& in_visit);

    private:
        /// Moves the in-memory values into the table and empties the set.
        void Spill();
        void MakeTable();

        Support::AutoPtr<Support::ISortKeyGetter> m_sortKeyGetter;
        Support::AutoPtr<Support::RightTrimmer> m_trimmer;
        std::map<std::string, std::string> m_values;
        std::string m_key;
        ETMemoryReservation m_reservation;
        DSI::IMemoryContext* m_memoryContext;
        DSI::MemoryManager* m_memoryManager;
        const std::atomic<bool>* m_cancelFlag;
        quarn_uint64 m_memoryLimit;
        /// The longest key and value gathered so far, for the table's columns.
        quarn_uint32 m_longestKey;
        quarn_uint32 m_longestValue;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        Support::AutoPtr<ETSortedTemporaryTable> m_table;
        Support::AutoPtr<Support::SqlData> m_keyData;
        Support::AutoPtr<Support::SqlData> m_valueData;
    };

    class ETDistinctAggregateFn final : public ETValueExpr
    {
    public:
        /// The function is the plain form of the aggregate, fed the distinct
        /// values; the cancel flag may be null. The values count against the
        /// process's memory budget for in_memoryContext (null: not counted).
        ETDistinctAggregateFn(Support::AutoPtr<ETHashAggregateFn> in_function, Support::SharedPtr<ETValueExpr> in_operand,
                              Support::AutoPtr<Support::ISortKeyGetter> in_sortKeyGetter,
                              const std::atomic<bool>* in_cancelFlag,
                              DSI::IMemoryContext* in_memoryContext = nullptr);
        ~ETDistinctAggregateFn() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_DISTINCT_AGGR_FN; }
        quarn_size_t GetChildCount() const override { return 1; }

        /// 0: the argument; any other index throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        void Open() override { m_operand->Open(); }
        void Close() override;
        bool IsOpen() const override { return m_operand->IsOpen(); }
        bool IsConstant() const override { return m_operand->IsConstant(); }

        /// A new group: the kept values and the result are forgotten.
        void Reset() override;

        /// Keeps the current row's argument value when it is not NULL.
        void Update() override;

        /// The group's result, computed at the first read.
        bool RetrieveData(ETDataRequest& io_request) override;

        quarn_int32 GetSetQuantifier() const { return m_function->GetSetQuantifier(); }
        quarn_int32 GetAggrFnId() const { return m_function->GetFunctionID(); }

    private:
        class Feed;

        Support::AutoPtr<ETHashAggregateFn> m_function;
        Support::SharedPtr<ETValueExpr> m_operand;
        Support::AutoPtr<ETDataRequest> m_request;
        ETDistinctValueStore m_distinctValues;
        Feed* m_feed;
        Support::AutoPtr<ETAggrFnStateManager> m_stateManager;
        Support::AutoPtr<ETAggrFnStateUpdater> m_stateUpdater;
        Support::AutoArrayPtr<quarn_uint64> m_state;
        ETExtremeCharAllocator m_allocator;
        const std::atomic<bool>* m_cancelFlag;
        bool m_hasCachedValue;
    };
}
}
