// S1: an allocated statement that holds nothing prepared or executed.  It
// may prepare, execute directly and run catalog functions; describing,
// fetching and counting rows are out of sequence.
#pragma once

#include "ODBC/Statement/StatementState.h"

namespace Quarn
{
namespace ODBC
{
    class StatementStateAllocated : public StatementState
    {
    public:
        /// Forgets any prepared statement and drops the query manager.
        explicit StatementStateAllocated(Statement& in_statement);

        StateResult SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute) override;
        void SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                             SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable) override;
        StateResult EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag) override;
        StateResult SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
        StateResult SQLExecute() override;
        StateResult SQLMoreResults() override;
        void SQLNumParams(SQLSMALLINT* out_count) override;
        void SQLNumResultCols(SQLSMALLINT* out_count) override;
        void SQLRowCount(SQLLEN* out_rowCount) override;
        StateResult ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                           const std::vector<Support::Variant>& in_arguments) override;
    };

    class StatementState1 : public StatementStateAllocated
    {
    public:
        explicit StatementState1(Statement& in_statement) : StatementStateAllocated(in_statement) {}

        StateResult SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength) override;
    };
}
}
