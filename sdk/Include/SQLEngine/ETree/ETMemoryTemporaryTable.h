// In-memory temporary tables: what the relational retriever's table makers
// hand out while the executor has no swap storage. Every cell is a copy of
// its value's bytes (long values whole), typed by its column; nothing
// spills, so a table holds as many rows as memory allows. The swap-backed
// tables take the place of these classes without changing their callers'
// protocol: append a row, write its cells, move, read a cell in pieces.
//
// ETMemoryTemporaryTable      rows in the order appended.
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
}
}
