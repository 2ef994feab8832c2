// StatementState: what a statement call may do in the statement's current
// state.  The statement takes its locks, clears its diagnostics and calls the
// operation of its current state; an operation that changes the state hands
// back the next state object, which the statement installs.  The base class
// holds the answers most states share (describing, counting, row counts,
// attributes, cursor names, freeing) and the routines every state uses to
// prepare, execute and run catalog functions.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

namespace ODBC
{
    class QueryManager;
    class SqlQueryManager;
    class Statement;
    class StatementState;

    /// The next state (none: the state does not change) and the return code.
    struct StateResult
    {
        Support::AutoPtr<StatementState> m_nextState;
        SQLRETURN m_returnCode = SQL_SUCCESS;
    };

    class StatementState
    {
    public:
        virtual ~StatementState() = default;

        StatementState(const StatementState&) = delete;
        StatementState& operator=(const StatementState&) = delete;

        bool HasCursor() const { return m_hasCursor; }
        virtual bool IsNeedDataState() { return false; }

        /// in_callRunning: a cancelable call runs on the statement (read once
        /// by the statement under its cancel lock).
        virtual Support::AutoPtr<StatementState> SQLCancel(bool in_callRunning);
        virtual Support::AutoPtr<StatementState> SQLCloseCursor();
        virtual StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                             SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                             SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);
        virtual void SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                     SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
        virtual StateResult EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag);
        virtual StateResult SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength);
        virtual StateResult SQLExecute();
        virtual StateResult SQLFetch();
        virtual StateResult SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset);
        virtual Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option);
        virtual SQLRETURN SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_targetType, SQLPOINTER out_value,
                                     SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator);
        virtual void SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength);
        virtual void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                     SQLINTEGER* out_stringLength);
        virtual StateResult SQLMoreResults();
        virtual void SQLNumParams(SQLSMALLINT* out_count);
        /// From the IPD where a statement is prepared; "FuncSeqErr" elsewhere.
        virtual void SQLDescribeParam(SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType, SQLULEN* out_size,
                                      SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
        virtual void SQLNumResultCols(SQLSMALLINT* out_count);
        virtual StateResult SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength);
        virtual void SQLRowCount(SQLLEN* out_rowCount);
        virtual void SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength);
        virtual void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);
        virtual StateResult ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                                   const std::vector<Support::Variant>& in_arguments);
        virtual StateResult SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                             SQLUSMALLINT* out_rowStatus);
        virtual void SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType);
        virtual StateResult SQLParamData(SQLPOINTER* out_value);
        virtual StateResult SQLPutData(SQLPOINTER in_data, SQLLEN in_length);
        /// A null data pointer unbinds the column.
        virtual void SQLBindCol(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_data,
                                SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator);
        virtual void SQLBindParameter(SQLUSMALLINT in_parameter, SQLSMALLINT in_ioType, SQLSMALLINT in_cType,
                                      SQLSMALLINT in_sqlType, SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                                      SQLPOINTER in_value, SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator);

        /// Whether values of the C type convert to the SQL type (SQL_C_DEFAULT always does).
        static bool CanConvertCToSql(DSI::IConnection& in_connection, SQLSMALLINT in_cType, SQLSMALLINT in_sqlType);

        /// The cursor attributes that cannot change while a statement is prepared or executed.
        static bool IsCursorAttribute(SQLINTEGER in_attribute);

    protected:
        StatementState(Statement& in_statement, bool in_hasCursor);

        /// Raises in_key with the SQLSTATE the states give it.
        [[noreturn]] static void Refuse(const char16_t* in_key);

        /// Prepares the text through the data engine; in_utf8Text, when not
        /// null, is the same text in UTF-8 as the application gave it.
        Support::AutoPtr<SqlQueryManager> InternalPrepare(const Support::quarn_wstring& in_text,
                                                         bool in_isDirectExecution,
                                                         const Support::quarn_string* in_utf8Text = nullptr);
        /// Drops the current work, prepares for direct execution and executes.
        SQLRETURN DoExecDirect(SQLWCHAR* in_text, SQLINTEGER in_textLength);
        /// After SQLExecDirect's prepare failed: the first set failed, no
        /// other ran (the status array, the processed count and the note
        /// the call's record carries).
        void MarkSetsOfFailedPrepare();
        /// SQLExecDirectW of a prepared or executed statement: a failure leaves
        /// it allocated (S1) with the failure recorded; otherwise the state
        /// after the execution, or S8 when it needs data.
        StateResult ExecDirectFallingBackToAllocated(SQLWCHAR* in_text, SQLINTEGER in_textLength);
        /// A catalog function of a prepared or executed statement: S5 over its
        /// result, or S1 with the failure recorded.
        StateResult CatalogFunctionFallingBackToAllocated(quarn_int32 in_catalogFunctionId,
                                                          const std::vector<Support::Variant>& in_arguments);
        SQLRETURN DoExecute();
        SQLRETURN InternalExecute(QueryManager& io_queryManager);
        /// Points the result columns and the diagnostics' header at the new current result.
        void CompleteExecution(QueryManager& io_queryManager, SQLRETURN in_returnCode);
        /// The shared preparation; SQL_ERROR when the transaction could not begin.
        SQLRETURN DoPrepare(SQLWCHAR* in_text, SQLINTEGER in_textLength);
        /// Installs a catalog query manager over the metadata result.
        void DoExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                      const std::vector<Support::Variant>& in_arguments);
        StateResult DoColAttributeAllFields(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                            SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                            SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);
        StateResult DoColAttributeOnlyCount(SQLUSMALLINT in_fieldIdentifier, SQLSMALLINT* out_stringLength,
                                            SQLLEN* out_numericAttribute);
        /// S5 for a current result set, else S4 (after an execution that did not fail).
        Support::AutoPtr<StatementState> StateAfterExecution();
        /// S8 after an execution that needs data; in_fromExecute: begun by SQLExecute.
        Support::AutoPtr<StatementState> NeedDataState(bool in_fromExecute);
        /// Raises "InvalidCursorState" unless the data store lets an open cursor be abandoned.
        void CheckCursorAbandonment();
        /// Records the failure in flight on the statement's diagnostics (call inside a handler).
        void RecordCurrentFailure(const char* in_function);

        Statement& m_statement;

    private:
        bool m_hasCursor;
    };
}
}
