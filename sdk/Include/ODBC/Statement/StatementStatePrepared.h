// S2 and S3: a prepared statement, S3 when it describes result columns.
// Re-preparing replaces it; executing it leads to S4 or S5; a failed direct
// execution or re-preparation leaves nothing prepared (S1).
#pragma once

#include "ODBC/Statement/StatementState.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class StatementStatePrepared : public StatementState
    {
    public:
        /// Marks the statement prepared.
        explicit StatementStatePrepared(Statement& in_statement);

        StateResult EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag) override;
        StateResult SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        StateResult SQLMoreResults() override;
        StateResult SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        void SQLRowCount(SQLLEN* out_rowCount) override;
        void SQLDescribeParam(SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType, SQLULEN* out_size,
                              SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
        void SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;
        StateResult ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                           const std::vector<Support::Variant>& in_arguments) override;

    protected:
        /// The execution and the state its return code leads to.
        StateResult ExecutePrepared(bool in_alwaysCursor);
    };

    class StatementState2 : public StatementStatePrepared
    {
    public:
        explicit StatementState2(Statement& in_statement) : StatementStatePrepared(in_statement) {}

        StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
        void SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                             SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
        StateResult SQLExecute() override;
    };

    class StatementState3 : public StatementStatePrepared
    {
    public:
        explicit StatementState3(Statement& in_statement) : StatementStatePrepared(in_statement) {}

        StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
        StateResult SQLExecute() override;
    };

    /// S2 or S3 for the statement just prepared.
    Support::AutoPtr<StatementState> MakePreparedState(Statement& in_statement);
}
}
