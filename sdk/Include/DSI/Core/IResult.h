// IResult: one result of an execution, either a result set (rows and columns)
// or a row count, and the executed-statement information it reports.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace DSI
{
    using Support::quarn_wstring;

    class IColumns;

    enum DSIResultType : quarn_int32
    {
        ROW_COUNT = 0,
        RESULT_SET = 1
    };

    /// The only cursor type of this system's results.
    constexpr quarn_int32 DSI_FORWARD_ONLY = 0;

    /// The only direction the forward-only cursor moves in.
    constexpr quarn_int32 DSI_DIR_NEXT = 2;

    /// The ODBC no-total length: more data remains to be retrieved.
    constexpr quarn_int64 DSI_RETRIEVE_NO_TOTAL = -4;

    /// What the diagnostic header reports of the statement behind a result.
    struct ExecutedSQLInfo
    {
        quarn_int16 m_statementCode = 0;
        quarn_wstring m_statementName;

        /// Code 0 and a null name, for every result with nothing to report.
        static const ExecutedSQLInfo& GetEmpty();
    };

    class IBulkBindings;

    class IResult
    {
    public:
        virtual ~IResult() = default;

        /// Up to in_rowsetSize rows, each bound column a block at a time
        /// through the bindings' Convert; the number of rows fetched, 0 at
        /// the end.  Only after IsBulkFetchSupported said yes for the
        /// bindings' columns.
        virtual quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) = 0;
        virtual void CloseCursor() = 0;
        virtual bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) = 0;
        virtual bool GetDataNeeded(quarn_uint16 in_column) = 0;

        /// The 64-bit form checks the offset, then returns -4 when more data
        /// remains, 0 for a null value, else the value's length.
        virtual quarn_int64 RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                         quarn_unsigned_native in_maxSize);

        /// True when more data remains. A result without data never gets here.
        virtual bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                  quarn_unsigned_native in_maxSize);

        virtual void MarkCell(const void* in_cellMark) = 0;
        virtual DSIResultType GetResultType() = 0;
        virtual bool HasRowCount() = 0;

        /// False without a count and for the unknown count 4294967295.
        virtual bool TryGetRowCount(quarn_uint64& out_rowCount);

        /// Raises the invalid-operation error; results with counts override it.
        virtual quarn_unsigned_native GetRowCount();

        virtual IColumns* GetSelectColumns() = 0;
        /// Whether BulkFetch can deliver these columns (0-based indexes, in
        /// ascending order) a block at a time.
        virtual bool IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns) = 0;
        virtual void SetCursorType(quarn_int32 in_cursorType) = 0;
        virtual void SetFetchRowsetSize(quarn_unsigned_native in_rowsetSize) = 0;

        /// True when positioned on a row.
        virtual bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) = 0;

        virtual const ExecutedSQLInfo& GetExecutedSQLInfo() { return ExecutedSQLInfo::GetEmpty(); }
    };

    class IResults
    {
    public:
        virtual ~IResults() = default;

        /// Null past the last result.
        virtual IResult* GetCurrentResult() = 0;

        /// False past the last result (out untouched) and for parameter set 0.
        virtual bool GetCurrentResultParamSet(quarn_uint32& out_paramSet) = 0;

        virtual quarn_uint16 GetCount() = 0;
        virtual bool MoveToNextResult() = 0;
        virtual void Reset() = 0;
    };
}
}
