// The need-data states: S8 (the execution needs data), S9 (the application
// must put data) and S10 (the application may put more data or finish).
// The application names each data-at-execution parameter with SQLParamData,
// sends its value with SQLPutData, and a last SQLParamData runs the
// execution.  Every other call but SQLCancel and SQLGetCursorName is out of
// sequence.  The source records how the execution began and so where the
// statement goes when it leaves without finishing: S1 after a direct
// execution, S2 or S3 after the execution of a prepared statement.
#pragma once

#include "ODBC/Statement/StatementState.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class NeedDataExecution;

    class StatementStateNeedData : public StatementState
    {
    public:
        /// How the execution began.
        enum Source : quarn_uint32
        {
            FROM_EXEC_DIRECT = 0,
            FROM_EXECUTE = 1
        };

        bool IsNeedDataState() override { return true; }

        /// The state for leaving without finishing.
        Support::AutoPtr<StatementState> MakeNewLeaveNeedDataState();

        Support::AutoPtr<StatementState> SQLCancel(bool in_callRunning) override;
        void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
        void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                             SQLINTEGER* out_stringLength) override;
        void SQLBindCol(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_data, SQLLEN in_bufferLength,
                        SQLLEN* in_lengthOrIndicator) override;
        void SQLBindParameter(SQLUSMALLINT in_parameter, SQLSMALLINT in_ioType, SQLSMALLINT in_cType,
                              SQLSMALLINT in_sqlType, SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                              SQLPOINTER in_value, SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator) override;
        Support::AutoPtr<StatementState> SQLCloseCursor() override;
        StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
        void SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                             SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
        StateResult EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag) override;
        StateResult SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        StateResult SQLExecute() override;
        StateResult SQLFetch() override;
        StateResult SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset) override;
        Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option) override;
        SQLRETURN SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_targetType, SQLPOINTER out_value,
                             SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator) override;
        StateResult SQLMoreResults() override;
        void SQLNumParams(SQLSMALLINT* out_count) override;
        void SQLNumResultCols(SQLSMALLINT* out_count) override;
        StateResult SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        void SQLRowCount(SQLLEN* out_rowCount) override;
        void SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength) override;
        void SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType) override;
        StateResult ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                           const std::vector<Support::Variant>& in_arguments) override;

    protected:
        StatementStateNeedData(Statement& in_statement, quarn_uint32 in_source, NeedDataExecution& in_execution);

        /// After a failure in flight: recorded, the execution discarded, the leave state.
        StateResult FailAndLeave(const char* in_function);
        /// S9 with the next parameter's token, or none when no parameter needs data.
        bool NextParameter(SQLPOINTER* out_value, StateResult& out_result);

        quarn_uint32 m_source;
        NeedDataExecution& m_execution;
    };

    class StatementState8 : public StatementStateNeedData
    {
    public:
        StatementState8(Statement& in_statement, quarn_uint32 in_source, NeedDataExecution& in_execution)
            : StatementStateNeedData(in_statement, in_source, in_execution)
        {
        }

        StateResult SQLParamData(SQLPOINTER* out_value) override;
    };

    class StatementState9 : public StatementStateNeedData
    {
    public:
        StatementState9(Statement& in_statement, quarn_uint32 in_source, NeedDataExecution& in_execution)
            : StatementStateNeedData(in_statement, in_source, in_execution)
        {
        }

        StateResult SQLPutData(SQLPOINTER in_data, SQLLEN in_length) override;
    };

    class StatementState10 : public StatementStateNeedData
    {
    public:
        StatementState10(Statement& in_statement, quarn_uint32 in_source, NeedDataExecution& in_execution)
            : StatementStateNeedData(in_statement, in_source, in_execution)
        {
        }

        StateResult SQLParamData(SQLPOINTER* out_value) override;
        StateResult SQLPutData(SQLPOINTER in_data, SQLLEN in_length) override;
    };
}
}
