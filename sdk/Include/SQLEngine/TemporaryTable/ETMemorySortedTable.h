// The sort buffer of the execution tree, held in memory.
//
// ETMemoryRowStore keeps rows as copies of their typed values, each row in
// one packed block (ETPackedRow.h), long values whole. ETMemorySortedTable sorts such rows on a key set and hands
// them out with every move, forward only, or forward with rows equal on all
// keys skipped; with a row limit it keeps only the first rows in sort order
// while it fills (the TOP N sort). SortedTemporaryTableWrapper is what the
// ORDER BY operator drives: open, fill and sort, move, read, close.
//
// These stand where the swap-backed sorted temporary table and the merge
// sort will go: the wrapper's operations are the ones that table serves, so
// replacing the in-memory table leaves the operators above unchanged.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "SQLEngine/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/ETMemoryReservation.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/TemporaryTable/ETRowComparator.h"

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
    class DSIExtEngineServices;
    class ETDataRequest;

    /// The connection's DSI_CONN_NULL_COLLATION (NULLs low when unset).
    quarn_uint32 GetNullCollation(DSIExtDataEngineContext* in_context);

    /// Reads the whole value of the operand's column into the cell, long
    /// values in as many pieces as the operand hands out.
    void ReadWholeCell(ETRelationalExpr& in_operand, quarn_uint16 in_column, Support::SqlData* io_cell);

    /// Delivers the piece of a held value that the request asks for (its
    /// offset and maximum size); true when more remains.
    bool DeliverCell(const Support::SqlData* in_cell, ETDataRequest& io_request);
    bool DeliverCell(const quarn_uint8* in_row, quarn_uint16 in_column, ETDataRequest& io_request);

    class ETMemoryRowStore
    {
    public:
        /// The columns describe the rows' cells (not owned; they outlive the
        /// store). The rows held count against the budget of in_manager (the
        /// process's when null) for the memory context (null: not counted).
        explicit ETMemoryRowStore(DSI::IColumns* in_columns, DSI::IMemoryContext* in_memoryContext = nullptr,
                                  DSI::MemoryManager* in_memoryManager = nullptr);
        ~ETMemoryRowStore();

        ETMemoryRowStore(const ETMemoryRowStore&) = delete;
        ETMemoryRowStore& operator=(const ETMemoryRowStore&) = delete;

        quarn_uint16 GetColumnCount() const { return m_columnCount; }
        quarn_uint64 GetRowCount() const { return m_rows.size(); }

        /// Reads the operand's current row whole into the spare row, which
        /// the next read replaces; the packed spare row.
        const quarn_uint8* ReadSpare(ETRelationalExpr& in_operand);

        /// A copy of the spare row appended as the last row; the memory
        /// allocation error (HY001) when the budget has no room for it.
        void AppendSpare();

        /// The row at the position replaced by a copy of the spare row.
        void ReplaceWithSpare(quarn_uint64 in_row);

        /// The bytes the rows hold, as counted against the budget.
        quarn_uint64 GetHeldBytes() const { return m_reservation.GetHeld(); }

        const quarn_uint8* GetRow(quarn_uint64 in_row) const { return m_rows[in_row]; }
        std::vector<quarn_uint8*>& GetRows() { return m_rows; }

        /// Drops every row.
        void Clear();

    private:
        quarn_uint8* CopySpare() const;
        /// The bytes a held row of the size costs (its block, the allocator's
        /// share and its place in the row list).
        static quarn_uint64 HeldSize(quarn_uint64 in_rowSize);

        DSI::IColumns* m_columns;
        quarn_uint16 m_columnCount;
        std::vector<Support::SqlData*> m_scratch;
        std::vector<quarn_uint8> m_spare;
        std::vector<quarn_uint8*> m_rows;
        ETMemoryReservation m_reservation;
    };

    class ETMemorySortedTable
    {
    public:
        /// Rows equal on every key skipped, every row forward, or any move.
        enum MoveMode : quarn_uint32
        {
            ET_MOVE_DISTINCT = 0,
            ET_MOVE_FORWARD = 1,
            ET_MOVE_ANY = 2,
            ET_MOVE_MIN = ET_MOVE_DISTINCT,
            ET_MOVE_MAX = ET_MOVE_ANY
        };

        /// An empty sort key list is an assertion failure; the key set is
        /// made over the columns' types and collations.
        ETMemorySortedTable(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs, quarn_uint32 in_nullCollation,
                            const std::atomic<bool>* in_cancelFlag, DSI::IMemoryContext* in_memoryContext = nullptr,
                            DSI::MemoryManager* in_memoryManager = nullptr,
                            DSIExtEngineServices* in_provider = nullptr);

        /// Keeps at most in_limit rows, the first in sort order (no limit when
        /// in_hasLimit is false); to be set before the first row is added.
        void SetRowLimit(bool in_hasLimit, quarn_uint64 in_limit);

        /// Appends every remaining row of the open operand, polling the
        /// cancel flag before each ("OperationCanceled").
        void Fill(ETRelationalExpr& in_operand);

        /// Sorts the rows (polling the cancel flag); the cursor then stands
        /// before the first row.
        void Sort();
        bool IsSorted() const { return m_isSorted; }

        /// A mode outside ET_MOVE_MIN..ET_MOVE_MAX is an assertion failure;
        /// the forward modes restart their walk.
        void SetMoveMode(quarn_uint32 in_mode);

        /// In the forward modes only DSI_DIR_NEXT (else the invalid-argument
        /// error), and only once sorted (else the invalid-operation error
        /// "Move"). Any mode: 0 first, 1 last, 2 next, 3 prior, 4 the row
        /// numbered by the offset (from 0, as GetCurrentRow counts), 6 the
        /// offset from the current row; other directions are refused.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset);

        /// Back before the first row; the rows stay.
        void Rewind();

        /// Number of the current row, from 0.
        quarn_uint64 GetCurrentRow() const { return m_current; }
        quarn_uint64 GetRowCount() const { return m_store.GetRowCount(); }

        /// The current row's cell; a cursor on no row is an assertion failure.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request);

        /// Drops the rows; the table must be filled and sorted again.
        void CloseCursor();

    private:
        bool HasCurrentRow() const;
        void SortOnIntegerPrefix();
        bool IsDuplicateOfPrevious();

        ETMemoryRowStore m_store;
        std::unique_ptr<ETKeySet> m_keySet;

        /// The order prefix of the first key's cells when that key is of an
        /// integer type, null otherwise: integer keys sort on a prefix held
        /// beside each row, so most comparisons touch no row. It maps a cell
        /// to an unsigned number whose order is the value's order.
        quarn_uint64 (*m_integerPrefix)(const void* in_cell) = nullptr;
        ETRowComparator m_comparator;
        const std::atomic<bool>* m_cancelFlag;
        quarn_uint32 m_moveMode = ET_MOVE_ANY;
        bool m_hasLimit = false;
        quarn_uint64 m_limit = 0;
        bool m_isSorted = false;
        bool m_isMoved = false;

        /// The current row; GetRowCount() stands for "before the first" only
        /// while m_beforeFirst is set.
        quarn_uint64 m_current = 0;
        bool m_beforeFirst = true;
    };

    class SortedTemporaryTableWrapper
    {
    public:
        /// The operand and the columns are not owned; the sort keys are
        /// copied; in_context gives the null collation and the statement's
        /// memory context, against whose budget the buffer counts its rows.
        SortedTemporaryTableWrapper(DSIExtDataEngineContext* in_context, ETRelationalExpr* in_operand,
                                    DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs,
                                    const std::atomic<bool>* in_cancelFlag);
        virtual ~SortedTemporaryTableWrapper();

        /// Makes the buffer; a row limit in the context keeps only that many
        /// first rows in sort order. The operand must be open.
        void Open(const ETRelationalExpr::Context& in_context);

        /// Fills the buffer from the operand and sorts it.
        void Sort();

        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset);

        /// Back before the first sorted row, for another pass over the same rows.
        void Rewind();

        quarn_uint64 GetCurrentRow() const;
        virtual void SetCursorType(quarn_int32 in_cursorType);
        quarn_uint64 GetRowCount() const;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request);

        /// Drops the rows.
        void Close();

        bool IsOpen() const { return m_isTableOpened; }

    private:
        std::unique_ptr<ETMemorySortedTable> m_table;
        ETRelationalExpr* m_operand;
        DSI::IColumns* m_columns;
        ETSortSpecs m_sortSpecs;
        const std::atomic<bool>* m_cancelFlag;
        DSI::IMemoryContext* m_memoryContext;
        quarn_uint32 m_nullCollation;
        DSIExtEngineServices* m_provider;
        quarn_int32 m_cursorType = 0;
        bool m_isTableOpened = false;
    };
}
}
