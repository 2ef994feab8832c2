// S5 to S7: a statement with an open cursor over its current result set;
// S5 before the first fetch, S6 after SQLFetch or SQLFetchScroll, S7 after
// SQLExtendedFetch (the two kinds of fetch do not mix on one cursor).  Closing
// the cursor returns to S3 (prepared) or S1; replacing the work under an
// open cursor is allowed only when the data store lets it be abandoned.
#pragma once

#include "ODBC/Statement/StatementState.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class StatementStateCursor : public StatementState
    {
    public:
        StatementStateCursor(Statement& in_statement, bool in_isPositioned);

        /// Whether the last fetch left the cursor on a row.
        bool IsPositioned() const { return m_isPositioned; }

        Support::AutoPtr<StatementState> SQLCancel(bool in_callRunning) override;
        Support::AutoPtr<StatementState> SQLCloseCursor() override;
        StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
        StateResult EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag) override;
        StateResult SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        StateResult SQLExecute() override;
        Support::AutoPtr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option) override;
        /// Reads a column of the row the last fetch reached; 24000 before one.
        SQLRETURN SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_targetType, SQLPOINTER out_value,
                             SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator) override;
        void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                             SQLINTEGER* out_stringLength) override;
        StateResult SQLMoreResults() override;
        StateResult SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        void SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength) override;
        void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
        StateResult ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                           const std::vector<Support::Variant>& in_arguments) override;
        /// Never succeeds: a forward-only cursor cannot be positioned (HY109).
        void SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType) override;

    protected:
        SQLRETURN DoFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset);
        /// A rowset of SQL_ROWSET_SIZE rows into the application's row count and status array.
        SQLRETURN DoExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                  SQLUSMALLINT* out_rowStatus);
        /// Closes the cursor; S3 for a prepared statement, else S1.
        Support::AutoPtr<StatementState> DoCloseCursor();

    private:
        /// A failure of work that replaced the cursor: recorded, nothing kept, S1.
        StateResult FailToAllocated(const char* in_function);

        bool m_isPositioned;
    };

    class StatementState5 : public StatementStateCursor
    {
    public:
        /// Opens the cursor over the query manager's current result.
        explicit StatementState5(Statement& in_statement);

        StateResult SQLFetch() override;
        StateResult SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset) override;
        StateResult SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                     SQLUSMALLINT* out_rowStatus) override;
        /// Nothing fetched yet: 24000.
        void SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType) override;
    };

    class StatementState6 : public StatementStateCursor
    {
    public:
        explicit StatementState6(Statement& in_statement) : StatementStateCursor(in_statement, true) {}

        StateResult SQLFetch() override;
        StateResult SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset) override;
    };

    class StatementState7 : public StatementStateCursor
    {
    public:
        explicit StatementState7(Statement& in_statement) : StatementStateCursor(in_statement, true) {}

        /// SQLFetch and SQLFetchScroll do not follow SQLExtendedFetch: HY010.
        StateResult SQLFetch() override;
        StateResult SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset) override;
        StateResult SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                     SQLUSMALLINT* out_rowStatus) override;
    };
}
}
