// Cursor: walks one result set of an executed statement and is the only
// place where result values leave the data store and enter application
// buffers.  It keeps per column the converters of the bound buffer and of
// SQLGetData, notices rebinding through the bindings' identity, change
// count and record stamps, converts the bound columns of a row (FetchRow),
// checks which conversions are legal and answers SQLGetData, in parts for
// character and binary values.  Moving between rows belongs to the
// subclass (ForwardOnlyCursor).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <sql.h>

#include "ODBC/Cursor/IRowBindings.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class ErrorException;
    class SqlCData;
    class SqlCDataPool;
    class SqlTypeMetadata;
}

namespace DSI
{
    class IConnection;
    class IResult;
    class ODBCSemantics;
}

namespace ODBC
{
    class DiagManager;
    class FixedWidthCellConverter;
    class Statement;
    class VariableWidthCellConverter;

    /// Where the cursor stands.
    enum CursorLocation : quarn_int32
    {
        BEFORE_RESULT_SET = 0,
        ON_ROWSET = 1,
        AFTER_RESULT_SET = 2
    };

    /// One truncated cell of a rowset, for a batch of 01004 warnings.
    struct TruncatedCell
    {
        quarn_uint32 m_row;
        quarn_uint16 m_column;
    };

    class Cursor
    {
    public:
        /// in_useVariableBookmarks: SQL_ATTR_USE_BOOKMARKS is SQL_UB_VARIABLE;
        /// in_restrictGetData: only columns after the last bound one may be
        /// read with SQLGetData, in ascending order.
        Cursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagManager,
               bool in_useVariableBookmarks, bool in_restrictGetData);
        virtual ~Cursor();

        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;

        /// The number of the first row of the current rowset.
        virtual quarn_uint64 GetRowNumber() = 0;

        /// One rowset into the bound buffers; in_bindings may be null (nothing bound).
        SQLRETURN FetchRowset(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                              IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched);

        /// SQLGetData of one column of the current row.
        SQLRETURN GetData(IRowBindings* in_bindings, SQLUSMALLINT in_column, SQLSMALLINT in_targetType,
                          SQLPOINTER out_value, SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator);

        /// Whether any binding changed since the last call.
        bool ValidateBoundColumns(IRowBindings* in_bindings);

        /// Converters for the bound columns whose binding changed.
        void CreateConverters();

        /// Converts the bound columns of the row the result stands on; the
        /// row's status (SQL_ROW_SUCCESS, SQL_ROW_SUCCESS_WITH_INFO or SQL_ROW_ERROR).
        SQLUSMALLINT FetchRow(quarn_uint32 in_row);

        /// 07006 "DataConvNotSupported" when the column's SQL type does not
        /// convert to the C type.
        void CheckForIllegalConversion(SQLSMALLINT in_sqlType, SQLSMALLINT in_cType, quarn_uint16 in_column);

        /// The column count of a result; 0 without columns.
        static quarn_uint16 GetColumnCount(DSI::IResult* in_result);

        quarn_uint16 GetColumnCount() const { return m_columnCount; }
        bool IsOnRow() const { return ON_ROWSET == m_location; }

    protected:
        virtual SQLRETURN DoFetchRowset(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                        IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus,
                                        SQLULEN* out_rowsFetched) = 0;
        virtual void CheckForGetDataErrors(quarn_uint16 in_column);
        virtual void AddTruncatedCell(quarn_uint32 in_row, quarn_uint16 in_column) = 0;
        virtual void FlushTruncationWarnings() = 0;

        /// Runs a read of the result. A read that fails (the link lost, the
        /// time-out, a cancel) breaks the result off: the failure, as the
        /// application was told it, is then the answer to every later fetch,
        /// so that a loop reading until SQL_NO_DATA never takes the rows it
        /// got for the whole result.
        template <typename TRead>
        auto ReadResult(TRead in_read) -> decltype(in_read())
        {
            try
            {
                return in_read();
            }
            catch (...)
            {
                RememberReadFailure();
                throw;
            }
        }

        /// 01004 for each cell, with its row and column.
        void PostTruncationWarnings(const TruncatedCell* in_cells, quarn_uint32 in_count);

        /// The answer of a SQLGetData for the converter's result.
        SQLRETURN GetDataResult(quarn_int32 in_result, SQLUSMALLINT in_column);

        /// Sets every bound column to the first row of a rowset.
        void PrepareBoundColumns(IRowBindings* in_bindings);

        struct ColumnType
        {
            Support::SqlTypeMetadata* m_metadata;
            SQLSMALLINT m_sqlType;
            bool m_isCharOrBinary;
        };

        struct BoundColumnState
        {
            IRowBindingRecord* m_record = nullptr;
            Support::SqlCData* m_target = nullptr;
            std::optional<quarn_uint64> m_stamp;
            bool m_changed = false;
            Support::AutoPtr<VariableWidthCellConverter> m_variable;
            Support::AutoPtr<FixedWidthCellConverter> m_fixed;
            // Where this row's length and indicator lie, and how far the next
            // row's lie from them.
            SQLLEN m_lengthOffset = 0;
            SQLLEN m_lengthStride = 0;
            SQLLEN m_dataStride = 0;

            BoundColumnState();
            ~BoundColumnState();
            BoundColumnState(BoundColumnState&&) noexcept;
        };

        struct GetDataColumnState
        {
            std::optional<SQLSMALLINT> m_lastTargetType;
            Support::AutoPtr<Support::SqlCData> m_target;
            Support::AutoPtr<VariableWidthCellConverter> m_variable;
            Support::AutoPtr<FixedWidthCellConverter> m_fixed;
            std::optional<quarn_uint64> m_ardStamp;
            /// The last C type a length probe found convertible.
            std::optional<SQLSMALLINT> m_probedType;
            /// The last read was a whole value of a fixed-length C type named
            /// by the application (not taken from the ARD) into m_fixed: a
            /// repeat with that type needs none of the set-up again.
            bool m_repeatable = false;
            /// The converter has been given the target since the target's
            /// C type or metadata last changed.
            bool m_converterCurrent = false;

            GetDataColumnState();
            ~GetDataColumnState();
            GetDataColumnState(GetDataColumnState&&) noexcept;
        };

        Statement& m_statement;
        DSI::IResult* m_result;
        DiagManager* m_diagMgr;
        DSI::IConnection* m_dsiConnection;
        Support::AutoPtr<DSI::ODBCSemantics> m_semantics;
        quarn_uint16 m_columnCount = 0;
        std::vector<ColumnType> m_columnTypes;
        quarn_uint16 m_highestBoundRecord = 0;
        std::vector<BoundColumnState> m_boundColumns;
        std::vector<GetDataColumnState> m_getDataColumns;
        CursorLocation m_location = BEFORE_RESULT_SET;
        bool m_useVariableBookmarks;
        bool m_restrictGetData;
        Support::SqlCDataPool* m_cDataPool = nullptr;
        std::optional<DescriptorIdentity> m_ardIdentity;
        std::vector<bool> m_getDataAllowed;
        quarn_uint64 m_ardChangeCount = 0;
        quarn_uint16 m_lastGetDataColumn = 0;
        bool m_noDataAllowed = true;
        bool m_partialReadActive = false;
        bool m_boundColumnsValidatedForFetch = false;
        bool m_needToUpdateConvertersForBoundColumns = true;

    private:
        /// Inside a catch: keeps the current exception as the cursor's failure.
        void RememberReadFailure();

        std::shared_ptr<const Support::ErrorException> m_readFailure;
    };
}
}
