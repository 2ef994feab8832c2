// ForwardOnlyCursor: moves a result forward one rowset at a time, filling
// the bound buffers row by row, the row status array and the rows-fetched
// count, honouring the row limit, and reporting the row number of the
// current rowset.  Truncations are collected as cells and posted in batches.
#pragma once

#include <array>

#include "ODBC/Cursor/Cursor.h"

namespace Quarn
{
namespace ODBC
{
    class ForwardOnlyCursor final : public Cursor
    {
    public:
        ForwardOnlyCursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagManager,
                          bool in_useVariableBookmarks, bool in_restrictGetData);
        ~ForwardOnlyCursor() override;

        /// 24000 "InvalidCursorPos" when not on a rowset.
        quarn_uint64 GetRowNumber() override;

    protected:
        SQLRETURN DoFetchRowset(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus,
                                SQLULEN* out_rowsFetched) override;
        /// HY109 on a rowset of two or more rows, then the checks of every cursor.
        void CheckForGetDataErrors(quarn_uint16 in_column) override;
        void AddTruncatedCell(quarn_uint32 in_row, quarn_uint16 in_column) override;
        void FlushTruncationWarnings() override;

    private:
        static constexpr quarn_uint32 TRUNCATION_BATCH = 100;

        // Moves ahead for SQL_FETCH_ABSOLUTE and SQL_FETCH_RELATIVE when
        // scrolling is allowed; HY106 otherwise.
        void SkipRows(SQLSMALLINT in_orientation, SQLLEN in_offset);

        quarn_uint64 LastRowNumber() const
        {
            return (0 == m_rowsetStart) ? 0 : m_rowsetStart + m_rowsetRowCount - 1;
        }

        std::array<TruncatedCell, TRUNCATION_BATCH> m_truncatedCells{};
        quarn_uint32 m_truncatedCellCount = 0;
        quarn_uint64 m_rowsetStart = 0;
        quarn_uint64 m_maxRows = 0;
        quarn_uint64 m_rowsetRowCount = 1;
        bool m_limitFromSemantics = false;
        bool m_scrollingRejected = true;
    };
}
}
