// SQL text through the whole engine: prepared and executed directly on a
// statement of the ODBC layer over the typed in-memory tables, every result
// described, every row fetched and every value read, then the diagnostics.
// A refusal of the engine is a clean answer; a crash, an assertion, a
// sanitizer report, a hang, a leak or an internal error is a finding.
#include "EngineFuzzSupport.h"
#include "FuzzSupport.h"

namespace
{
    /// The rows read of one result.  The tables are small: more rows only
    /// come of products of joins, which take time in proportion and reach
    /// nothing new.
    constexpr int MAX_FETCHED_ROWS = 10000;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using namespace QuarnEngineFuzz;
    const std::string input = QuarnFuzz::Text(in_data, in_size);
    const SQLHDBC connection = Connection();
    SQLHANDLE statement = SQL_NULL_HANDLE;
    if (SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))
    {
        std::abort();
    }
    std::u16string text = WideText(input);
    SQLRETURN rc = CS::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                      static_cast<SQLINTEGER>(text.size()));
    if (SQL_SUCCEEDED(rc))
    {
        QuarnFuzz::NoteParsed();
    }
    while (SQL_SUCCEEDED(rc))
    {
        SQLSMALLINT columns = 0;
        CS::SQLNumResultCols(statement, &columns);
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
        {
            DescribeColumn(statement, column, MAX_NAME_CHARS);
        }
        SQLLEN rows = 0;
        CS::SQLRowCount(statement, &rows);
        if (0 < columns)
        {
            for (int row = 0; (row < MAX_FETCHED_ROWS) && SQL_SUCCEEDED(CS::SQLFetch(statement)); ++row)
            {
                ReadRow(statement, columns);
            }
        }
        ReadDiagnostics(SQL_HANDLE_STMT, statement);
        rc = CS::SQLMoreResults(statement);
    }
    ReadDiagnostics(SQL_HANDLE_STMT, statement);
    CI::SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return 0;
}
