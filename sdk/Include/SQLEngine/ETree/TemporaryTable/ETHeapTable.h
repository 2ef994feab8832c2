// ETHeapTable: the first N rows of a relational expression in sort order,
// held wholly in memory. It reads its source once, keeps the N rows that
// sort first in a bounded heap (a row that sorts after all N kept rows is
// dropped at once), sorts what it kept and serves it forward only. Rows sit
// in one buffer of N + 1 slots in the raw layout of RowProperties and are
// compared by the row comparator over their raw bytes; only pointers move.
// The sorted wrapper chooses it for a row limit or a known row count whose
// rows fit its allowance and that holds no long data.
#pragma once

#include <atomic>
#include <vector>

#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class DSIExtEngineServices;
    class ETRelationalExpr;

    class ETHeapTable : public DSI::ITemporaryTable
    {
    public:
        /// Keeps at most in_heapSize rows of in_source (not owned; open when
        /// RetrieveAndSort runs). With in_isExactCount the size is the
        /// source's own row count: a further row is an error, fewer rows a
        /// warning. The row layout is copied; the context (may be null) gives
        /// the logger. An empty sort key list is an assertion failure.
        ETHeapTable(DSI::IColumns* in_columns, DSIExtEngineServices* in_provider, const ETSortSpecs& in_sortSpecs,
                    quarn_uint32 in_nullCollation, ETRelationalExpr* in_source, quarn_uint32 in_heapSize,
                    bool in_isExactCount, const DSI::RowProperties& in_rowProperties,
                    DSIExtDataEngineContext* in_context);
        ~ETHeapTable() override;

        ETHeapTable(const ETHeapTable&) = delete;
        ETHeapTable& operator=(const ETHeapTable&) = delete;

        /// Not supported: the invalid-operation error.
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override;

        /// Forgets the rows' count and position; the table is not filled again.
        void CloseCursor() override;

        /// Not supported: the invalid-operation error.
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;

        using DSI::ITemporaryTable::RetrieveData;
        /// The current row's cell; a column beyond the layout raises
        /// "SwapInvalidColumnNum".
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        DSI::IColumns* GetSelectColumns() override { return m_columns; }

        /// Only the forward-only cursor; any other is an assertion failure.
        void SetCursorType(quarn_int32 in_cursorType) override;
        void SetFetchRowsetSize(quarn_unsigned_native) override {}

        /// The first move after construction or CloseCursor starts on row 0
        /// (next becomes first, a relative offset counts from before it).
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        /// Not supported: "FuncNotSupported".
        void AppendRow() override;

        /// Not supported: the invalid-operation error.
        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset) override;

        /// Reads the source and keeps its first rows in sort order; once per
        /// table. With a cancel flag, a raised flag stops it before the next
        /// row ("OperationCanceled").
        void RetrieveAndSort();

        /// The statement's cancel flag (not owned; null: none).
        void SetCancelFlag(const std::atomic<bool>* in_cancelFlag) { m_cancelFlag = in_cancelFlag; }

        /// Back before the first row; the rows stay.
        void Rewind();

        quarn_uint32 GetSize() const { return m_size; }

        /// The current row's index; a cursor on no row is an assertion failure.
        quarn_uint64 GetCurrentRow() const;

    private:
        static Support::AutoPtr<ETKeySet> MakeKeySet(const ETSortSpecs& in_sortSpecs, DSI::IColumns* in_columns,
                                                    DSIExtEngineServices* in_provider, quarn_uint32 in_nullCollation);

        /// Whether the source has a next row (the move tells its listeners).
        bool MoveSource();
        /// Reads the source's columns in_first up to in_end into the slot.
        void ReadSourceRow(quarn_uint8* io_slot, quarn_uint16 in_first, quarn_uint16 in_end);

        quarn_uint32 m_heapSize;
        quarn_uint32 m_size;
        bool m_isExactCount;
        DSI::IColumns* m_columns;
        Support::AutoPtr<ETKeySet> m_keySet;
        DSI::RowProperties m_rowProperties;
        ETRowComparator m_rowComparator;
        ETRelationalExpr* m_srcRelExpr;
        quarn_uint64 m_rowLength;
        Support::AutoArrayPtr<quarn_uint8> m_rowBuffer;
        std::vector<quarn_uint8*> m_rows;
        /// One value per column while the table fills.
        std::vector<Support::AutoPtr<Support::SqlData>> m_scratch;
        DSIExtDataEngineContext* m_context;
        const std::atomic<bool>* m_cancelFlag = nullptr;
        bool m_isStarted;
        quarn_uint64 m_currentRow;
    };
}
}
