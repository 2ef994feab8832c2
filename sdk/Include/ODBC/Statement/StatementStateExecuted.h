// S4: an executed statement without a cursor (its current result is a row
// count).  It moves through further results, executes again, and closes
// back to S2 (prepared) or S1.
#pragma once

#include "ODBC/Statement/StatementState.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class StatementStateExecuted : public StatementState
    {
    public:
        explicit StatementStateExecuted(Statement& in_statement);

        StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
        SQLRETURN SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_targetType, SQLPOINTER out_value,
                             SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator) override;
        void SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                             SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
        StateResult EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag) override;
        Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option) override;
        void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                             SQLINTEGER* out_stringLength) override;
        StateResult SQLMoreResults() override;
        void SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength) override;
        void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
        StateResult ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                           const std::vector<Support::Variant>& in_arguments) override;
        /// No cursor: 24000.
        void SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType) override;
    };

    class StatementState4 : public StatementStateExecuted
    {
    public:
        explicit StatementState4(Statement& in_statement) : StatementStateExecuted(in_statement) {}

        StateResult SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        StateResult SQLExecute() override;
        StateResult SQLFetch() override;
        StateResult SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset) override;
        StateResult SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        StateResult SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                     SQLUSMALLINT* out_rowStatus) override;
    };
}
}
