// ETSortedTemporaryTable: an executor temporary table that sorts its rows on
// a list of sort keys with the external merge sort and then hands them out
// in order: with every move, forward only, or forward with rows equal on
// every key skipped (DISTINCT). The forward walk keeps the block of the row
// before the current one resident, so that the two rows can be compared.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtEngineServices;

    class ETSortedTemporaryTable : public ETTemporaryTable
    {
    public:
        /// Forward over distinct rows, forward over all rows, or any move.
        enum MoveMode : quarn_uint32
        {
            ET_MOVE_DISTINCT = 0,
            ET_MOVE_FORWARD = 1,
            ET_MOVE_ANY = 2,
            ET_MOVE_MIN = ET_MOVE_DISTINCT,
            ET_MOVE_MAX = ET_MOVE_ANY
        };

        /// The merge sort and the table's swap assistant keep at most
        /// in_maxBlocks blocks resident (under memory strategy 2). An empty
        /// sort key list is an assertion failure; a null collation other than
        /// 0, 1, 2 or 4 the invalid-argument error. The cancel flag (not owned)
        /// is polled by the sort.
        ETSortedTemporaryTable(DSI::IMemoryContext* in_memoryContext, const ETSortSpecs& in_sortSpecs,
                               Support::AutoPtr<ETTemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                               quarn_uint64 in_hintBlockSize, quarn_uint32 in_maxBlocks,
                               const std::atomic<bool>* in_cancelFlag, DSIExtEngineServices* in_provider,
                               quarn_uint32 in_nullCollation, bool in_useCompression,
                               DSI::MemoryManager* in_memoryManager = nullptr);
        ~ETSortedTemporaryTable() override;

        /// A mode outside ET_MOVE_MIN..ET_MOVE_MAX is an assertion failure;
        /// the forward modes restart their walk.
        void SetMoveMode(quarn_uint32 in_mode);
        quarn_uint32 GetMoveMode() const { return m_moveMode; }

        /// Sorts the appended rows ("OperationCanceled" when the flag is
        /// raised, "DSIMemAllocErr" without room for the merge); the cursor
        /// then stands before the first row.
        void Sort();
        bool IsSorted() const { return m_isSorted; }

        /// Any move in ET_MOVE_ANY. The forward modes take only next (else
        /// the invalid-argument error) and only once sorted (else the
        /// invalid-operation error "Move").
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        /// Drops every row; the table must be filled and sorted again.
        void CloseCursor() override;

    private:
        void PrepareRowComparator(const ETSortSpecs& in_sortSpecs, DSIExtEngineServices* in_provider,
                                  quarn_uint32 in_nullCollation);
        bool MoveNextHelper();
        bool IsDuplicateRowHelper();

        DSI::RowBlock* m_prevBlock;
        quarn_uint32 m_moveMode;
        quarn_uint32 m_maxBlocks;
        Support::AutoPtr<ETKeySet> m_keySet;
        ETRowComparator m_rowComparator;
        const std::atomic<bool>* m_cancelFlag;
        bool m_isMoved;
        bool m_isSorted;
    };
}
}
