// ProviderTypesResultAdapter: the type information of a catalog request as
// the OLE DB provider-types rowset. Unlike the other adapters it reads the
// whole wrapped result once, when it gets it: every row converted, ordered by
// OLE DB type with the best match of each type first, and kept in memory.
// The request's data-type and best-match restrictions select the rows that
// its forward-only cursor delivers.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"
#include "Support/AutoArrayPtr.h"

#include <map>
#include <utility>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class ProviderTypesResultAdapter : public SchemaResultAdapter
    {
    public:
        /// in_dataType (an OLE DB type) counts only with in_hasDataType, and
        /// in_bestMatch only with in_hasBestMatch.
        ProviderTypesResultAdapter(bool in_hasDataType, quarn_uint16 in_dataType, bool in_hasBestMatch,
                                   bool in_bestMatch);

        ~ProviderTypesResultAdapter() override;

        /// Positions after the last row.
        void CloseCursor() override;

        /// The column's flag only: every column is loaded whatever it says.
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;

        using SchemaResultAdapter::RetrieveData;
        /// The current row's cell, piecewise from the byte offset, at most
        /// in_maxSize bytes (all that remain for -1); true when bytes remain.
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        /// Cell marks are not supported (an internal fault).
        void MarkCell(const void* in_cellMark) override;

        DSIResultType GetResultType() override { return RESULT_SET; }
        bool HasRowCount() override { return true; }

        /// The rows the cursor delivers.
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;

        /// Only the forward-only cursor; it rewinds to the first row.
        void SetCursorType(quarn_int32 in_cursorType) override;

        void SetFetchRowsetSize(quarn_unsigned_native) override {}

        /// Only the next row; rows the best-match restriction excludes are skipped.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        /// Loads every row of the result, then closes its cursor.
        void SetResult(Support::AutoPtr<IResult> in_result) override;

    private:
        /// One cell: the value's bytes, or no buffer for NULL.
        struct Cell
        {
            quarn_uint32 m_length = 0;
            Support::AutoArrayPtr<quarn_uint8> m_buffer;
        };

        typedef std::vector<Cell> Row;

        /// (OLE DB type, 0 for the best match of the type else 1).
        typedef std::pair<quarn_uint16, quarn_uint8> RowKey;
        typedef std::multimap<RowKey, Row> Rows;

        static Rows LoadRows(IResult* in_result);
        void SelectRange();
        bool IsSkipped(Rows::const_iterator in_row) const;

        Rows m_rows;
        Rows::iterator m_rangeBegin;
        Rows::iterator m_rangeEnd;
        Rows::iterator m_current;
        std::vector<bool> m_dataNeeded;
        bool m_isStarted = false;
        bool m_hasDataType;
        quarn_uint16 m_dataType;
        bool m_hasBestMatch;
        bool m_bestMatch;
        quarn_uint64 m_rowCount = 0;
    };
}
}
