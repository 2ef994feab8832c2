// S5 to S7: a statement with an open cursor over its current result set;
// S5 before the first fetch, S6 after SQLFetch or SQLFetchScroll.  Closing
// the cursor returns to S3 (prepared) or S1; replacing the work under an
// open cursor is allowed only when the data store lets it be abandoned.
#pragma once

#include "ODBC/Statement/StatementState.h"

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

        std::unique_ptr<StatementState> SQLCancel() override;
        std::unique_ptr<StatementState> SQLCloseCursor() override;
        StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
        StateResult EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag) override;
        StateResult SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        StateResult SQLExecute() override;
        std::unique_ptr<StatementState> SQLFreeStmt(SQLUSMALLINT in_option) override;
        void SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                             SQLINTEGER* out_stringLength) override;
        StateResult SQLMoreResults() override;
        StateResult SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        void SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength) override;
        void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
        StateResult ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                           const std::vector<Support::Variant>& in_arguments) override;

    protected:
        SQLRETURN DoFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset);
        /// Closes the cursor; S3 for a prepared statement, else S1.
        std::unique_ptr<StatementState> DoCloseCursor();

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
    };

    class StatementState6 : public StatementStateCursor
    {
    public:
        explicit StatementState6(Statement& in_statement) : StatementStateCursor(in_statement, true) {}

        StateResult SQLFetch() override;
        StateResult SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset) override;
    };
}
}
