// ETRowCacheStore: the rows of a relational operand held in memory, in the
// order read, each value a typed copy (long values whole). It stands where
// the relation cache and the cached table keep their temporary tables until
// swap storage exists, and offers the few operations they need of that
// table: fill from an open operand (all of it, or a block of rows at a time,
// from chosen columns of the operand), move, read a cell in pieces, count,
// forget.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETMemoryReservation.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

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
    class ETRelationalExpr;

    class ETRowCacheStore
    {
    public:
        /// The column list is borrowed; its types are the cells' types. The
        /// rows count against the budget of in_manager (the process's when
        /// null) for the memory context (null: not counted).
        explicit ETRowCacheStore(DSI::IColumns* in_columns, DSI::IMemoryContext* in_memoryContext = nullptr,
                                 DSI::MemoryManager* in_memoryManager = nullptr);

        /// Appends every remaining row of the open operand. The cancel flag
        /// is polled before each row ("OperationCanceled"), and a row the
        /// budget has no room for ends the fill with the memory allocation
        /// error (HY001); the rows read so far stay.
        void Fill(ETRelationalExpr* in_operand, const std::atomic<bool>* in_isCanceled);

        /// Appends at most in_maxRows further rows of the open operand; false
        /// when the operand ended. Column c of the store is read from column
        /// in_sourceColumns[c] of the operand (the same column when the list
        /// is empty). Cancel as Fill. The cursor stays where it was.
        bool Fill(ETRelationalExpr* in_operand,
                  const std::vector<quarn_uint16>& in_sourceColumns,
                  quarn_uint64 in_maxRows,
                  const std::atomic<bool>* in_isCanceled);

        /// 0: to the first row (the offset is ignored); 2 (next): by the
        /// offset, 1 when it is 0 or less; 4 (absolute): to the 0-based row
        /// of the offset. False when the cursor stands past the rows.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset);

        /// The piece of the current row's cell the request asks for; true
        /// when more of it remains. Off a row: the invalid-operation error.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) const;

        quarn_uint64 GetRowCount() const { return m_rowCount; }

        /// Forgets the rows; the cursor stands before the first.
        void Clear();

    private:
        struct Cell
        {
            bool m_isNull = true;
            std::string m_bytes;
        };

        DSI::IColumns* m_columns;
        quarn_uint16 m_columnCount;
        /// One request per column, made at the first fill and reused.
        std::vector<ETDataRequest> m_requests;
        std::vector<Cell> m_cells;
        quarn_uint64 m_rowCount;
        quarn_signed_native m_cursor;
        ETMemoryReservation m_reservation;
    };
}
}
