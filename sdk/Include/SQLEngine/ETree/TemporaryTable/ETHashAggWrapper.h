// ETHashAggWrapper: the per-group bookkeeping of the hash aggregation. The
// first MoveToNextRow reads the whole input: each row's key values become a
// group key (per column a flag byte, 0 NULL, 1 a value, 2 an empty value,
// then the value's sort key), the group's hash-map entry is found or made,
// and every aggregate folds the row into the entry's state. Later moves walk
// the groups; output columns are the K key columns, then the A aggregates.
//
// An entry is one row of 1 + A + K columns: the group key, the A states, and
// the K key values as the group's first row gave them (sort keys do not
// always give the value back, and the value read is the one delivered). The
// map spills sorted runs to its flush file when the memory manager refuses
// more memory, and merges them when the groups are read.
//
// ETHashAggWrapperFixedLengAggState serves aggregates whose states all have
// a fixed size; ETHashAggWrapperVarLengAggState those with at least one
// variable-length state (MIN and MAX of text). Create chooses.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMap.h"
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
        virtual ~ETHashAggWrapper();

        ETHashAggWrapper(const ETHashAggWrapper&) = delete;
        ETHashAggWrapper& operator=(const ETHashAggWrapper&) = delete;

        /// The variable-length form when any aggregate keeps a
        /// variable-length state, else the fixed-length one. The first K
        /// columns of in_columns describe the key columns, which the operand
        /// delivers as its columns 0 to K-1; the vector holds the A
        /// aggregates in output order (not owned, like the columns and the
        /// operand). The map's memory is counted for in_memoryContext, else
        /// the context's memory context, else a context of its own, against
        /// in_memoryManager (null: the process's).
        static Support::AutoPtr<ETHashAggWrapper> Create(quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt,
                                                        DSI::IColumns* in_columns, DSIExtDataEngineContext* in_context,
                                                        ETRelationalExpr* in_operand,
                                                        const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                                                        DSI::IMemoryContext* in_memoryContext = nullptr,
                                                        DSI::MemoryManager* in_memoryManager = nullptr);

        /// The next group; false when there is none.
        bool MoveToNextRow();

        /// Column in_column of the current group; true when more remains.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request);

        /// Forgets every group; the next move reads the input again.
        void Reset();

        /// The statement's cancel flag, polled while the input is read and
        /// while the map's runs are merged (not owned; may be null).
        void SetCancelFlag(const std::atomic<bool>* in_cancelFlag)
        {
            m_cancelFlag = in_cancelFlag;
            m_hashMap->SetCancelFlag(in_cancelFlag);
        }

        /// The map, for reports and tests.
        const ETHashMap& GetHashMap() const { return *m_hashMap; }

    protected:
        ETHashAggWrapper(quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt, DSI::IColumns* in_columns,
                         DSIExtDataEngineContext* in_context, ETRelationalExpr* in_operand,
                         const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                         DSI::IMemoryContext* in_memoryContext, DSI::MemoryManager* in_memoryManager);

        /// Folds the operand's current row into its group.
        virtual void FillEntryValsForCurrRow(std::vector<Support::AutoPtr<ETDataRequest>>& io_requests);

        /// Aggregate column in_column of the current group.
        virtual bool RetrieveAggregateData(quarn_uint16 in_column, ETDataRequest& io_request) = 0;

        /// Readies the aggregates' argument requests before the input is read.
        virtual void PrepareAggregateDataRequests() = 0;

        /// Each aggregate's state column, for the merger.
        Support::AutoPtr<ETHashMapEntryMerger> MakeEntryMerger();

        bool RetrieveAggregateFrom(IAggStateAllocator& in_allocator, quarn_uint16 in_column, ETDataRequest& io_request);

        struct RowFormDeleter
        {
            void operator()(rowform* in_form) const { rowform_destroy(in_form); }
        };

        DSI::IColumns* m_columns;
        quarn_uint16 m_aggregateColumnCnt;
        std::unique_ptr<rowform, RowFormDeleter> m_rowForm;
        Support::AutoPtr<ETHashMap> m_hashMap;
        const std::vector<ETHashAggrFnWrapper*>* m_aggregateFunctions;
        quarn_uint32 m_maxAlignment;
        ETAggStateAllocator m_allocator;
        IAggStateAllocator* m_rowAllocator;
        quarn_uint16 m_keyColumnCnt;
        ETHashMapRow m_entryRow;
        ETRelationalExpr* m_operand;
        bool m_isHashMapBuilt;
        ETHashMapRow m_insertValues;
        std::vector<Support::AutoPtr<Support::ISortKeyGetter>> m_sortKeyGetters;
        std::vector<quarn_uint8> m_keyBuffer;
        ETHashMapRow m_entryPayloads;
        DSI::IMemoryContext* m_memoryContext;
        DSI::MemoryManager* m_memoryManager;
        const std::atomic<bool>* m_cancelFlag = nullptr;

    private:
        void BuildGroups();
    };

    class ETHashAggWrapperFixedLengAggState final : public ETHashAggWrapper
    {
    public:
        ETHashAggWrapperFixedLengAggState(quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt,
                                          DSI::IColumns* in_columns, DSIExtDataEngineContext* in_context,
                                          ETRelationalExpr* in_operand,
                                          const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                                          DSI::IMemoryContext* in_memoryContext = nullptr,
                                          DSI::MemoryManager* in_memoryManager = nullptr);

    protected:
        bool RetrieveAggregateData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        void PrepareAggregateDataRequests() override {}
    };

    class ETHashAggWrapperVarLengAggState final : public ETHashAggWrapper
    {
    public:
        ETHashAggWrapperVarLengAggState(quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt,
                                        DSI::IColumns* in_columns, DSIExtDataEngineContext* in_context,
                                        ETRelationalExpr* in_operand,
                                        const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                                        DSI::IMemoryContext* in_memoryContext = nullptr,
                                        DSI::MemoryManager* in_memoryManager = nullptr);

    protected:
        void FillEntryValsForCurrRow(std::vector<Support::AutoPtr<ETDataRequest>>& io_requests) override;
        bool RetrieveAggregateData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        void PrepareAggregateDataRequests() override;
    };
}
}
