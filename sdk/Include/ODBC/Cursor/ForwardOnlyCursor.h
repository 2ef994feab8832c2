// ForwardOnlyCursor: moves a result forward one rowset at a time, filling
// the bound buffers row by row, the row status array and the rows-fetched
// count, honouring the row limit, and reporting the row number of the
// current rowset.  Truncations are collected as cells and posted in batches.
#pragma once

#include <array>
#include <tuple>
#include <vector>

#include "ODBC/Cursor/Cursor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    struct BulkColumnAddresses;
    class SqlToCBulkConverterList;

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

        // The block path: when the result delivers the bound columns in
        // blocks, the whole rowset through one wrapper per bound column;
        // false when the rowset is left to the per-row path.
        bool FetchBulk(quarn_uint64 in_rows, IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus,
                       SQLULEN* out_rowsFetched, SQLRETURN& out_returnCode);
        // Asks the result and makes the wrappers; false to fall back.
        bool BuildBulkConverters(IRowBindings* in_bindings);
        // The bound columns with their records and stamps, to tell whether
        // the wrappers made for them still fit.
        std::vector<std::tuple<quarn_uint16, const void*, quarn_uint64>> BoundColumnStamps() const;
        BulkColumnAddresses GetBulkAddresses(quarn_uint16 in_column, IRowBindings* in_bindings);
        // The row statuses and truncations of a delivered block rowset.
        SQLRETURN FinishBulkRowset(quarn_uint64 in_fetched, SQLUSMALLINT* io_rowStatus);

        quarn_uint64 LastRowNumber() const
        {
            return (0 == m_rowsetStart) ? 0 : m_rowsetStart + m_rowsetRowCount - 1;
        }

        std::array<TruncatedCell, TRUNCATION_BATCH> m_truncatedCells{};
        quarn_uint32 m_truncatedCellCount = 0;
        quarn_uint64 m_rowsetStart = 0;
        quarn_uint64 m_maxRows = 0;
        quarn_uint64 m_rowsetRowCount = 1;
        Support::AutoPtr<SqlToCBulkConverterList> m_bulkConverters;
        std::vector<std::tuple<quarn_uint16, const void*, quarn_uint64>> m_bulkStamps;
        std::vector<SQLUSMALLINT> m_bulkRowStatus;
        bool m_bulkInUse = false;
        bool m_bulkNeedsRebuild = true;
        bool m_limitFromSemantics = false;
        bool m_scrollingRejected = true;
    };
}
}
