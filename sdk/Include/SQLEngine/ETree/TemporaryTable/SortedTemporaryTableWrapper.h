// SortedTemporaryTableWrapper: the sort buffer of the ORDER BY operator.
// When opened it chooses a heap table held in memory (no column of long
// data, and the rows expected by the row limit or the operand's own count
// fit 2 MiB) or else a sorted temporary table in swap-managed blocks that
// the external merge sort orders; then it fills, sorts and reads it. A
// value too long for its cell (text longer than its declared size) sends the
// sort to a sorted table made with room for it, which reads the operand
// again from its start: long values are kept whole, never cut.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETDataRequest;
    class ETHeapTable;
    class ETSortTableColumns;
    class ETSortedTemporaryTable;

    class SortedTemporaryTableWrapper
    {
    public:
        /// Bytes of rows a heap table may hold.
        static constexpr quarn_uint64 HEAP_ALLOWANCE = 2097152;
        /// Block-size hint and resident-block limit of the sorted table.
        static constexpr quarn_uint64 SORT_HINT_BLOCK_SIZE = 65536;
        static constexpr quarn_uint32 SORT_MAX_BLOCKS = 256;

        /// The operand and the columns are not owned; the sort keys are
        /// copied; in_context (may be null in tests) gives the null
        /// collation, the compression flag, the statement and its memory
        /// context. A null collation the key sets refuse is refused here.
        SortedTemporaryTableWrapper(DSIExtDataEngineContext* in_context, ETRelationalExpr* in_operand,
                                    DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs,
                                    const std::atomic<bool>* in_cancelFlag);
        virtual ~SortedTemporaryTableWrapper();

        /// Chooses and makes the buffer (a new one at every opening); the
        /// operand must be open.
        void Open(const ETRelationalExpr::Context& in_context);

        /// Fills the buffer from the operand and sorts it.
        void Sort();

        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset);

        /// Back before the first sorted row, for another pass over the same rows.
        void Rewind();

        /// The current row's number as the 4-byte bookmark of ORDER BY; a
        /// number beyond 32 bits raises "SwapInvalidRowNum".
        quarn_uint64 GetCurrentRow() const;
        virtual void SetCursorType(quarn_int32 in_cursorType);
        quarn_uint64 GetRowCount() const;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request);

        /// Empties the buffer.
        void Close();

        bool IsOpen() const { return m_isTableOpened; }
        bool IsHeapMode() const { return m_isHeapMode; }

        /// The sorted table, when that is the buffer (for inspection).
        ETSortedTemporaryTable* GetSortedTable() const { return m_sortedTable.Get(); }

    protected:
        /// The buffer's current row, whatever its size.
        virtual quarn_uint64 GetBufferRow() const;

    private:
        void MakeSortedTable();

        /// Appends every remaining operand row, values whole (long values
        /// as far as the table keeps them in its rows). False when a value
        /// did not fit its cell and the table's columns now give it room:
        /// the table is to be made again and filled from the start.
        bool FillSortedTable();

        /// The sorted table's columns and keys; they outlive the table.
        Support::AutoPtr<ETSortTableColumns> m_tableColumns;
        Support::AutoPtr<ETHeapTable> m_heapTable;
        Support::AutoPtr<ETSortedTemporaryTable> m_sortedTable;
        DSIExtDataEngineContext* m_context;
        ETRelationalExpr* m_operand;
        DSI::IColumns* m_columns;
        ETSortSpecs m_sortSpecs;
        bool m_isRowCountKnown = false;
        const std::atomic<bool>* m_cancelFlag;
        bool m_isHeapMode = false;
        bool m_isTableOpened = false;
        /// Rewound: the next move starts from before the first row.
        bool m_isRewound = false;
    };
}
}
