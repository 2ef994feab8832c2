// In-memory temporary tables: what the relational retriever's table makers
// hand out while the executor has no swap storage. Every cell is a copy of
// its value's bytes (long values whole), typed by its column; nothing
// spills, so a table holds as many rows as memory allows. The swap-backed
// tables take the place of these classes without changing their callers'
// protocol: append a row, write its cells, move, read a cell in pieces.
//
// ETMemoryTemporaryTable      rows in the order appended.
// ETMemorySortedTemporaryTable the same, sorted on a key list; a move mode
//                              can skip rows equal on every key.
// ETMemoryHeapTable           the first N rows of an operand in key order,
//                              the others dropped while the table fills.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "SQLEngine/ETree/ETMemoryReservation.h"
#include "SQLEngine/ETree/IPushDownContainer.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class ICollator;
    class IMemoryContext;
}
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class DSIExtEngineServices;
    class ETDataRequest;
    class ETKeySet;
    class ETRelationalExpr;

    class ETMemoryTemporaryTable
    {
    public:
        /// The columns describe the cells (not owned; they outlive the table).
        /// The compression flag and the row-block size hint are kept for what
        /// asks after them; in memory neither changes how rows are held.
        /// The rows count against the process's memory budget for the memory
        /// context (null: not counted); a row or value the budget has no room
        /// for is refused with the memory allocation error (HY001).
        ETMemoryTemporaryTable(DSI::IColumns* in_columns, bool in_compress, quarn_uint32 in_blockSizeHint,
                               DSI::IMemoryContext* in_memoryContext = nullptr);
        virtual ~ETMemoryTemporaryTable();

        ETMemoryTemporaryTable(const ETMemoryTemporaryTable&) = delete;
        ETMemoryTemporaryTable& operator=(const ETMemoryTemporaryTable&) = delete;

        /// Opens a new empty row (every cell NULL) at the end; it is the row
        /// the next writes fill.
        virtual void AppendRow();

        /// Stores the value, or the piece of it that starts at in_offset, as
        /// the column's cell of the row appended last. True when the value had
        /// to be cut: a narrow character or binary value longer than a column
        /// that is not long data keeps the column's size. No row appended yet:
        /// the invalid-operation error.
        bool WriteData(quarn_uint16 in_column, const Support::SqlData* in_data, quarn_int64 in_offset);

        /// 0 first (offset ignored), 1 last, 2 next, 3 prior, 4 the row
        /// numbered by the offset (from 0). Any other direction: the
        /// invalid-argument error. False when the cursor left the rows.
        virtual bool Move(quarn_int32 in_direction, quarn_signed_native in_offset);

        /// The piece of the current row's cell that the request asks for; true
        /// when more of it remains. The cursor on no row: the invalid-operation
        /// error.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) const;

        quarn_uint64 GetRowCount() const { return m_rows.size(); }

        /// The current row, from 0 (the row count when on no row).
        quarn_uint64 GetCurrentRow() const;

        /// Drops every row; the cursor stands before the first.
        virtual void CloseCursor();

        quarn_uint16 GetColumnCount() const { return m_columnCount; }
        DSI::IColumns* GetColumns() const { return m_columns; }
        bool IsCompressed() const { return m_compress; }
        quarn_uint32 GetBlockSizeHint() const { return m_blockSizeHint; }

    protected:
        struct Cell
        {
            bool m_isNull = true;
            std::string m_bytes;
        };
        using Row = std::vector<Cell>;

        bool IsOnRow() const { return (0 <= m_cursor) && (static_cast<quarn_uint64>(m_cursor) < m_rows.size()); }

        DSI::IColumns* m_columns;
        quarn_uint16 m_columnCount;
        std::vector<Row> m_rows;

        /// -1 before the first row; the row count past the last.
        quarn_signed_native m_cursor = -1;

        /// The bytes the rows hold, as counted against the budget.
        ETMemoryReservation m_reservation;

    private:
        bool m_compress;
        quarn_uint32 m_blockSizeHint;
    };

    class ETMemorySortedTemporaryTable : public ETMemoryTemporaryTable
    {
    public:
        /// Every row forward with rows equal on all keys skipped, every row
        /// forward, or any move.
        enum MoveMode : quarn_uint32
        {
            ET_MOVE_DISTINCT = 0,
            ET_MOVE_FORWARD = 1,
            ET_MOVE_ANY = 2,
            ET_MOVE_MIN = ET_MOVE_DISTINCT,
            ET_MOVE_MAX = ET_MOVE_ANY
        };

        /// Keys in order of significance; an empty list is a broken invariant.
        /// in_nullCollation is the ODBC SQL_NULL_COLLATION value: 0 NULLs
        /// high, 1 low, 2 at the start, 4 at the end whatever the direction;
        /// any other value and a key beyond the columns raise the
        /// invalid-argument error. Cells compare as the key set's comparators
        /// do (ETKeySet.h); character keys through their column's collation. The cancel flag (not owned) is polled while
        /// sorting.
        ETMemorySortedTemporaryTable(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs,
                                     quarn_uint32 in_nullCollation, const std::atomic<bool>* in_isCanceled,
                                     bool in_compress, quarn_uint32 in_blockSizeHint,
                                     DSI::IMemoryContext* in_memoryContext = nullptr,
                                     DSIExtEngineServices* in_provider = nullptr);
        ~ETMemorySortedTemporaryTable() override;

        /// A mode outside ET_MOVE_MIN..ET_MOVE_MAX is a broken invariant; the
        /// walk starts again before the first row.
        void SetMoveMode(quarn_uint32 in_mode);
        quarn_uint32 GetMoveMode() const { return m_moveMode; }

        /// Sorts the rows, equal rows kept in the order appended; the next move
        /// goes to the first row. "OperationCanceled" when the flag is raised;
        /// the rows stay, unsorted.
        void Sort();
        bool IsSorted() const { return m_isSorted; }

        /// In the forward modes only next (2; else the invalid-argument error)
        /// and only once sorted (else the invalid-operation error); the
        /// distinct mode skips every row equal on all keys to the row before it.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        void AppendRow() override;
        void CloseCursor() override;

        /// Negative, 0 or positive as row in_left sorts before, with or after
        /// row in_right.
        int CompareRows(quarn_uint64 in_left, quarn_uint64 in_right) const;

    protected:
        /// Sorts stably and keeps the first in_keep rows.
        void SortAndKeep(quarn_uint64 in_keep);

    private:
        int CompareRows(const Row& in_left, const Row& in_right) const;

        std::unique_ptr<ETKeySet> m_keySet;
        const std::atomic<bool>* m_isCanceled;
        quarn_uint32 m_moveMode = ET_MOVE_ANY;
        bool m_isSorted = false;
    };

    class ETMemoryHeapTable : public ETMemorySortedTemporaryTable
    {
    public:
        /// Holds at most in_rowLimit rows of in_operand (open when Fill runs;
        /// not owned), the first ones in key order; in_flag is kept for the
        /// fill. The other arguments are those of the sorted table.
        ETMemoryHeapTable(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs, quarn_uint32 in_nullCollation,
                          ETRelationalExpr* in_operand, quarn_uint32 in_rowLimit, bool in_flag,
                          const std::atomic<bool>* in_isCanceled, DSI::IMemoryContext* in_memoryContext = nullptr,
                          DSIExtEngineServices* in_provider = nullptr);
        ~ETMemoryHeapTable() override;

        /// Copies every remaining row of the operand, dropping rows that can
        /// no longer be among the first in_rowLimit, then sorts what is kept.
        /// Cancel and truncation as ETRelationalRetriever::RetrieveAll.
        void Fill();

        void AppendRow() override;

        quarn_uint32 GetRowLimit() const { return m_rowLimit; }
        bool GetFlag() const { return m_flag; }

    private:
        ETRelationalExpr* m_operand;
        quarn_uint32 m_rowLimit;
        bool m_flag;
        const std::atomic<bool>* m_cancelFlag;
    };
}
}
