// Statements that prepare and execute against the test data engine: the
// state each call leads to, the answers that describe results, row counts,
// further results, cancel, catalog functions, and how an execution over
// parameter sets is judged.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "DeadlockWatch.h"
#include "DSI/Core/IConnection.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/QueryManager/ExecutionResults.h"
#include "ODBC/QueryManager/StatisticsResultAdapter.h"
#include "ODBC/Statement/Statement.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

using namespace QuarnOdbcTest;

namespace StatementExecutionTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;

    // Gives each test a live connection to the test data store and one fresh statement, m_stmt,
    // which the helpers use unless told otherwise. The statement text scripts the store: "ROWS:3"
    // yields a result set of three rows, "COUNT:5" a row count, and words such as BADSQL, EXECFAIL
    // or BLOCK make it fail or wait. Tests call the C interface, compare the return code and then
    // read the diagnostics. StoreConfig() carries settings into the store and counters out of it,
    // which show whether a call got that far.
    class StatementExecutionTest : public ConnectionFixture
    {
    protected:
        // An ASSERT that fails here keeps the test body from running, so the tests may take m_stmt
        // as allocated.
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            // Zero lets statements run without bound parameters; with 2, as one test below sets
            // it, an execution with nothing bound ends in 07002. It is set before connecting so
            // that everything on the connection starts from it.
            StoreConfig().m_parameters = 0;
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        /// Connects again to a data store with transactions, in manual-commit mode.
        void ReconnectWithManualTransactions()
        {
            // Disconnecting also frees the connection's statements, so the handle in m_stmt is
            // dead from here until the new allocation below. The setting for transactions is
            // changed in between, while nothing is connected. An ASSERT in this helper returns
            // only from the helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
            ASSERT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
            StoreConfig().m_transactions = true;
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
            ASSERT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                                          SQL_IS_UINTEGER));
        }

        // Hands back the raw return code, since many tests expect the preparation to fail. The
        // wide copy lives until the call has returned.
        SQLRETURN Prepare(const std::string& in_text)
        {
            Wide text(in_text);
            return CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS);
        }

        // A null in_statement means m_stmt; tests with a second statement or another connection
        // pass their own handle.
        SQLRETURN ExecDirect(const std::string& in_text, SQLHANDLE in_statement = SQL_NULL_HANDLE)
        {
            Wide text(in_text);
            return CS::SQLExecDirectW((SQL_NULL_HANDLE == in_statement) ? m_stmt : in_statement, text.Get(), SQL_NTS);
        }

        SQLSMALLINT Columns()
        {
            // No column count is negative, so -1 would show a call that succeeded without writing
            // its answer.
            SQLSMALLINT count = -1;
            EXPECT_EQ(SQL_SUCCESS, CS::SQLNumResultCols(m_stmt, &count));
            return count;
        }

        SQLLEN Rows()
        {
            // The start value is not -1, because -1 is a real answer here: a row count that is
            // unknown or too large. SQL_SUCCESS_WITH_INFO passes as well, since the too-large case
            // comes with a warning.
            SQLLEN count = -7;
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLRowCount(m_stmt, &count)));
            return count;
        }

        // Read this straight after the call in question: the next ODBC call on the statement,
        // other than one that reads diagnostics, replaces the records.
        std::string StmtStates() { return States(SQL_HANDLE_STMT, m_stmt); }

        // Goes from the handle to the driver's own object, to ask what the C interface does not
        // tell. It hides the base fixture's Object, so tests that want the connection write
        // ConnectionFixture::Object(m_dbc). The result is dereferenced at once, so m_stmt must be
        // a live handle.
        Quarn::ODBC::Statement& Object()
        {
            return *Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(m_stmt);
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };
}

using namespace StatementExecutionTestDetail;

TEST_F(StatementExecutionTest, ANewStatementRefusesWhatNeedsPreparedOrExecutedWork)
{
    SQLSMALLINT count = 0;
    SQLLEN rows = 0;
    SQLSMALLINT type = 0;
    struct Case
    {
        const char* m_call;
        SQLRETURN m_rc;
        std::string m_state;
    };
    // The calls run while this list is built. Elements of a braced list are evaluated from left to
    // right, so each StmtStates() reads the records of the call written just before it; with
    // ordinary function arguments that order would not hold. The states are kept as strings
    // because the next call replaces the records.
    const std::vector<Case> cases = {
        {"SQLExecute", CS::SQLExecute(m_stmt), StmtStates()},
        {"SQLNumResultCols", CS::SQLNumResultCols(m_stmt, &count), StmtStates()},
        {"SQLDescribeColW", CS::SQLDescribeColW(m_stmt, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr),
         StmtStates()},
        {"SQLColAttributeW", CS::SQLColAttributeW(m_stmt, 1, SQL_DESC_TYPE, nullptr, 0, nullptr, &rows), StmtStates()},
        {"SQLRowCount", CS::SQLRowCount(m_stmt, &rows), StmtStates()},
        {"SQLNumParams", CS::SQLNumParams(m_stmt, &count), StmtStates()},
        {"SQLCloseCursor", CS::SQLCloseCursor(m_stmt), StmtStates()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SQL_ERROR, c.m_rc) << c.m_call;
    }
    EXPECT_EQ("HY010", cases[0].m_state);
    EXPECT_EQ("HY010", cases[1].m_state);
    EXPECT_EQ("HY010", cases[2].m_state);
    EXPECT_EQ("HY010", cases[3].m_state);
    EXPECT_EQ("HY010", cases[4].m_state);
    EXPECT_EQ("HY010", cases[5].m_state);
    // Closing is judged by the missing cursor, hence 24000, while the calls above lack prepared or
    // executed work and get HY010.
    EXPECT_EQ("24000", cases[6].m_state);
    // Asking for further results is no error on a new statement: there simply are none.
    EXPECT_EQ(SQL_NO_DATA, CS::SQLMoreResults(m_stmt));
    // The options of SQLFreeStmt run from 0 (SQL_CLOSE) to 3 (SQL_RESET_PARAMS), so 4 is the first
    // value outside them.
    EXPECT_EQ(SQL_ERROR, CI::SQLFreeStmt(m_stmt, 4));
    EXPECT_EQ("HY092", StmtStates());
    SQLULEN row = 0;
    EXPECT_EQ(SQL_ERROR, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ("24000", StmtStates());
}

TEST_F(StatementExecutionTest, BadTextLengthsAreRefusedAndChangeNothing)
{
    Wide text("ROWS:1");
    EXPECT_EQ(SQL_ERROR, CS::SQLExecDirectW(m_stmt, text.Get(), 0));
    EXPECT_EQ("HY090", StmtStates());
    // SQL_NTS is -3, so -1 is not the mark for null-terminated text but a plain negative length,
    // refused like the zero above.
    EXPECT_EQ(SQL_ERROR, CS::SQLExecDirectW(m_stmt, text.Get(), -1));
    EXPECT_EQ("HY090", StmtStates());
    // The length is valid here, so the null pointer alone causes the refusal, and the state is
    // HY009 instead of HY090.
    EXPECT_EQ(SQL_ERROR, CS::SQLExecDirectW(m_stmt, nullptr, SQL_NTS));
    EXPECT_EQ("HY009", StmtStates());
    EXPECT_EQ(SQL_ERROR, CS::SQLPrepareW(m_stmt, text.Get(), -5));
    EXPECT_EQ("HY090", StmtStates());
    // Still zero: every refusal so far came before the text reached the data store.
    EXPECT_EQ(0, StoreConfig().m_prepares);

    // A prepared statement survives a bad length given to a new prepare.
    ASSERT_EQ(SQL_SUCCESS, Prepare("ROWS:1"));
    // The bad length is found before the old preparation is given up. A text that the data store
    // itself rejects does cost the statement its preparation, as FailuresLeaveNothingPrepared
    // shows.
    EXPECT_EQ(SQL_ERROR, CS::SQLPrepareW(m_stmt, text.Get(), -5));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));

    // A length counts characters: "ROWS:1" cut to "ROWS" is a text of no results.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    EXPECT_EQ(SQL_NO_DATA, CS::SQLExecDirectW(m_stmt, text.Get(), 4));
}

TEST_F(StatementExecutionTest, APreparedQueryDescribesItsColumnsAndExecutesIntoACursor)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare("ROWS:3"));
    // The columns are known from the preparation alone; nothing has been executed yet.
    EXPECT_EQ(2, Columns());

    SQLWCHAR name[32] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    // Digits and nullability start at -1 because the expected answers for the first column, 0 and
    // SQL_NO_NULLS, are both zero, and a zero start would hide an answer that was not written.
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    ASSERT_EQ(SQL_SUCCESS,
              CS::SQLDescribeColW(m_stmt, 1, name, 32, &nameLength, &type, &size, &digits, &nullable));
    EXPECT_EQ("id", N16(name, static_cast<size_t>(nameLength)));
    EXPECT_EQ(SQL_INTEGER, type);
    EXPECT_EQ(10u, size);
    EXPECT_EQ(0, digits);
    EXPECT_EQ(SQL_NO_NULLS, nullable);
    ASSERT_EQ(SQL_SUCCESS,
              CS::SQLDescribeColW(m_stmt, 2, name, 32, &nameLength, &type, &size, &digits, &nullable));
    EXPECT_EQ("name", N16(name, static_cast<size_t>(nameLength)));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(20u, size);
    EXPECT_EQ(SQL_NULLABLE, nullable);
    // A name cut to the buffer warns and still reports its whole length.
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, CS::SQLDescribeColW(m_stmt, 2, name, 3, &nameLength, nullptr, nullptr, nullptr,
                                                         nullptr));
    // The buffer holds three characters with the terminator, so only "na" fits, yet the length
    // reported is that of "name". The outputs passed as null are skipped without an error.
    EXPECT_EQ(4, nameLength);
    EXPECT_EQ("01004", StmtStates());
    // The two result columns are numbered from 1, so 0 and 3 are the nearest numbers on either
    // side.
    for (SQLUSMALLINT column : {0, 3})
    {
        EXPECT_EQ(SQL_ERROR, CS::SQLDescribeColW(m_stmt, column, name, 32, &nameLength, &type, &size, &digits,
                                                 &nullable));
        EXPECT_EQ("07009", StmtStates()) << column;
    }

    // Cursor attributes cannot change once the statement is prepared.
    EXPECT_EQ(SQL_ERROR, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE,
                                             reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0));
    // Forward-only is the default cursor type in ODBC, so it is the statement's state, not the
    // value, that is refused.
    EXPECT_EQ("HY011", StmtStates());

    ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    EXPECT_TRUE(Object().HasOpenCursor());
    // The connection knows of its statements' open cursors; this answer has to change together
    // with the statement's own.
    EXPECT_TRUE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
    EXPECT_EQ(3, Rows());
    EXPECT_EQ(2, Columns());
    // A second execution over the open cursor is refused: the data store
    // does not let a cursor be abandoned.
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("24000", StmtStates());

    // Closing returns to the prepared statement, which runs again.
    ASSERT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    EXPECT_FALSE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
    EXPECT_EQ(2, Columns());
    EXPECT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    // SQL_CLOSE does the work of SQLCloseCursor here, and the preparation outlives it too. The
    // difference is that SQL_CLOSE accepts a statement without an open cursor, where
    // SQLCloseCursor answers 24000.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    // Three of the four SQLExecute calls reached the data store; the one refused over the open
    // cursor did not.
    EXPECT_EQ(3, StoreConfig().m_executions);
}

TEST_F(StatementExecutionTest, ColumnAttributes)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    struct Case
    {
        SQLUSMALLINT m_column;
        SQLUSMALLINT m_field;
        SQLLEN m_value;
    };
    // SQL_DESC_COUNT describes the whole result, so its column number does not matter. The display
    // size of the integer is 11: ten digits and a sign. For the character column, length, octet
    // length and display size are all 20.
    const std::vector<Case> numbers = {
        {1, SQL_DESC_COUNT, 2},
        {1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER},
        {1, SQL_DESC_TYPE, SQL_INTEGER},
        {1, SQL_DESC_NULLABLE, SQL_NO_NULLS},
        {1, SQL_DESC_DISPLAY_SIZE, 11},
        {1, SQL_DESC_UNNAMED, SQL_NAMED},
        {2, SQL_DESC_LENGTH, 20},
        {2, SQL_DESC_OCTET_LENGTH, 20},
        {2, SQL_DESC_DISPLAY_SIZE, 20},
        {2, SQL_DESC_NULLABLE, SQL_NULLABLE},
    };
    for (const Case& c : numbers)
    {
        // None of the expected values is -99, so a field left unwritten shows up in the
        // comparison.
        SQLLEN value = -99;
        EXPECT_EQ(SQL_SUCCESS, CS::SQLColAttributeW(m_stmt, c.m_column, c.m_field, nullptr, 0, nullptr, &value))
            << c.m_field;
        EXPECT_EQ(c.m_value, value) << c.m_column << " " << c.m_field;
    }

    // Character fields count bytes of UTF-16.
    SQLWCHAR text[32] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, CS::SQLColAttributeW(m_stmt, 2, SQL_DESC_LABEL, text, sizeof(text), &length, nullptr));
    // "name" has four characters of two bytes each, hence 8. The buffer size is passed in bytes
    // too, as sizeof(text), whereas SQLDescribeColW takes and reports characters.
    EXPECT_EQ(8, length);
    EXPECT_EQ("name", N16(text, 4));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLColAttributeW(m_stmt, 1, SQL_DESC_TABLE_NAME, text, sizeof(text), &length, nullptr));
    // The length comes in bytes and N16 wants characters, so it is halved: 10 bytes for the five
    // letters of "items".
    EXPECT_EQ("items", N16(text, static_cast<size_t>(length / 2)));

    // Fields that only descriptors have, and fields that nothing has.
    for (SQLUSMALLINT field : {SQL_DESC_ALLOC_TYPE, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_DESC_ARRAY_STATUS_PTR})
    {
        SQLLEN value = 0;
        EXPECT_EQ(SQL_ERROR, CS::SQLColAttributeW(m_stmt, 1, field, nullptr, 0, nullptr, &value));
        EXPECT_EQ("HY091", StmtStates()) << field;
    }
    SQLLEN value = 0;
    EXPECT_EQ(SQL_ERROR, CS::SQLColAttributeW(m_stmt, 1, 9999, nullptr, 0, nullptr, &value));
    EXPECT_EQ("HY091", StmtStates());
    // Here the field is valid and the column is not, so the state is 07009 and not HY091.
    EXPECT_EQ(SQL_ERROR, CS::SQLColAttributeW(m_stmt, 3, SQL_DESC_TYPE, nullptr, 0, nullptr, &value));
    EXPECT_EQ("07009", StmtStates());
}

TEST_F(StatementExecutionTest, AStatementWithoutColumnsIsNoCursorSpecification)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare("COUNT:5"));
    SQLLEN count = -1;
    // The column count is the one field that can be asked of a statement without columns, and it
    // answers 0. The name, asked next, needs a real column and gets 07005.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLColAttributeW(m_stmt, 1, SQL_DESC_COUNT, nullptr, 0, nullptr, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(SQL_ERROR, CS::SQLColAttributeW(m_stmt, 1, SQL_DESC_NAME, nullptr, 0, nullptr, &count));
    EXPECT_EQ("07005", StmtStates());
    EXPECT_EQ(SQL_ERROR, CS::SQLDescribeColW(m_stmt, 1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("07005", StmtStates());
    SQLLEN rows = 0;
    // A prepared statement has no row count before it has run, even though its text names one.
    EXPECT_EQ(SQL_ERROR, CS::SQLRowCount(m_stmt, &rows));
    EXPECT_EQ("HY010", StmtStates());

    ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    EXPECT_FALSE(Object().HasOpenCursor());
    EXPECT_EQ(5, Rows());
    EXPECT_EQ(0, Columns());
    EXPECT_EQ(SQL_ERROR, CS::SQLDescribeColW(m_stmt, 1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The same call on the same statement gave 07005 before the execution. Now that it has
    // executed without opening a cursor, the answer is 24000, so the state depends on how far the
    // statement has come.
    EXPECT_EQ("24000", StmtStates());
    // The temporary Wide lives to the end of the full expression, so its pointer holds for the
    // whole call.
    EXPECT_EQ(SQL_ERROR, CS::SQLSetCursorNameW(m_stmt, Wide("c1").Get(), SQL_NTS));
    EXPECT_EQ("24000", StmtStates());
    // Past its one result the prepared statement is ready to run again.
    EXPECT_EQ(SQL_NO_DATA, CS::SQLMoreResults(m_stmt));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    EXPECT_EQ(5, Rows());
}

TEST_F(StatementExecutionTest, RowCounts)
{
    struct Case
    {
        const char* m_text;
        SQLRETURN m_executeRc;
        SQLRETURN m_rowCountRc;
        SQLLEN m_rows;
    };
    // 2147483647, the largest signed 32-bit value, is reported as it is. 3000000000 lies above it,
    // so the answer is -1 with the warning 01000. "COUNT:?" gives -1 as well, but without a
    // warning, because the count is unknown and not cut off. The zero counts differ in the
    // execution's return code, SQL_NO_DATA, while SQLRowCount still succeeds with 0.
    const std::vector<Case> cases = {
        {"COUNT:7", SQL_SUCCESS, SQL_SUCCESS, 7},
        {"COUNT:2147483647", SQL_SUCCESS, SQL_SUCCESS, 2147483647},
        {"COUNT:3000000000", SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, -1},
        {"COUNT:?", SQL_SUCCESS, SQL_SUCCESS, -1},
        // Only zero row counts: an UPDATE that touched nothing.
        {"COUNT:0", SQL_NO_DATA, SQL_SUCCESS, 0},
        {"COUNT:0 COUNT:0", SQL_NO_DATA, SQL_SUCCESS, 0},
        {"ROWS:4", SQL_SUCCESS, SQL_SUCCESS, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_executeRc, ExecDirect(c.m_text)) << c.m_text;
        // Set afresh for every case and different from -1, so that an expected -1 must have been
        // written by the call.
        SQLLEN rows = -7;
        EXPECT_EQ(c.m_rowCountRc, CS::SQLRowCount(m_stmt, &rows)) << c.m_text;
        EXPECT_EQ(c.m_rows, rows) << c.m_text;
        if (SQL_SUCCESS_WITH_INFO == c.m_rowCountRc)
        {
            EXPECT_EQ("01000", StmtStates());
        }
        // SQL_CLOSE suits every case in the table: "ROWS:4" leaves a cursor that would block a
        // next execution, and the others have none, for which SQLCloseCursor would fail.
        EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
}

TEST_F(StatementExecutionTest, AnODBC2ApplicationHearsSuccessForZeroRowCounts)
{
    SQLHANDLE env = AllocEnv();
    // The version belongs to the environment and has to be set before a connection is allocated
    // from it. That is why this test builds its own handles and leaves those of the fixture alone.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0));
    SQLHANDLE dbc = AllocConnection(env);
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512, nullptr, dbc));
    SQLHANDLE statement = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
    // The fixture's ODBC 3 connection answers SQL_NO_DATA to this same text, as RowCounts shows.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("COUNT:0", statement));

    // ODBC 2: a cancel with no call running closes the cursor, with 01S05.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:2", statement));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CS::SQLCancel(statement));
    EXPECT_EQ("01S05", States(SQL_HANDLE_STMT, statement));
    // The cancel ended the whole execution, not just the current result, so nothing is left to
    // move on to.
    EXPECT_EQ(SQL_NO_DATA, CS::SQLMoreResults(statement));
    // Disconnecting also frees the statement, which is therefore not freed by hand.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(dbc));
}

TEST_F(StatementExecutionTest, ZeroRowCountsBeforeAResultSetAreResultsOfTheirOwn)
{
    // The execution succeeds although its first count is zero, since more than zero counts follow;
    // "COUNT:0 COUNT:0" alone gives SQL_NO_DATA. The results then come one at a time: 0, 0, a
    // cursor over two rows, 9, and the end.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("COUNT:0 COUNT:0 ROWS:2 COUNT:9"));
    EXPECT_FALSE(Object().HasOpenCursor());
    EXPECT_EQ(0, Rows());
    ASSERT_EQ(SQL_SUCCESS, CS::SQLMoreResults(m_stmt));
    EXPECT_EQ(0, Rows());
    EXPECT_EQ(0, Columns());
    ASSERT_EQ(SQL_SUCCESS, CS::SQLMoreResults(m_stmt));
    EXPECT_TRUE(Object().HasOpenCursor());
    EXPECT_EQ(2, Columns());
    EXPECT_EQ(2, Rows());
    ASSERT_EQ(SQL_SUCCESS, CS::SQLMoreResults(m_stmt));
    // Moving on from a result set closes its cursor, both for the statement and for the
    // connection.
    EXPECT_FALSE(Object().HasOpenCursor());
    EXPECT_FALSE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
    EXPECT_EQ(9, Rows());
    EXPECT_EQ(SQL_NO_DATA, CS::SQLMoreResults(m_stmt));
    // Executed directly: nothing is left to execute again.
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("HY010", StmtStates());
}

TEST_F(StatementExecutionTest, FailuresLeaveNothingPrepared)
{
    // From S1 a failed preparation or execution stays in S1.
    EXPECT_EQ(SQL_ERROR, ExecDirect("BADSQL"));
    EXPECT_EQ("42000", StmtStates());
    EXPECT_EQ(SQL_ERROR, Prepare("BADSQL"));
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("HY010", StmtStates());

    // A prepared statement is gone after a failed direct execution or re-preparation.
    ASSERT_EQ(SQL_SUCCESS, Prepare("ROWS:1"));
    // The text is accepted and fails only when run, hence HY000 where BADSQL gave 42000. The
    // earlier preparation is lost all the same, because a direct execution replaces it.
    EXPECT_EQ(SQL_ERROR, ExecDirect("ROWS:1 EXECFAIL"));
    EXPECT_EQ("HY000", StmtStates());
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("HY010", StmtStates());
    ASSERT_EQ(SQL_SUCCESS, Prepare("ROWS:1"));
    EXPECT_EQ(SQL_ERROR, Prepare("BADSQL"));
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("HY010", StmtStates());

    // A failed execution of a prepared statement keeps it prepared.
    ASSERT_EQ(SQL_SUCCESS, Prepare("COUNT:1 EXECFAIL"));
    // Taken here because the executions above have moved the counter already; only the difference
    // matters.
    const int executions = StoreConfig().m_executions;
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("HY000", StmtStates());
    // Both failed calls reached the data store, so the second was a real execution and not a
    // refusal for want of a preparation.
    EXPECT_EQ(executions + 2, StoreConfig().m_executions);

    // Parameters the statement demands but nobody bound.
    StoreConfig().m_parameters = 2;
    // Prepared after the store was told to demand two parameters; SQLNumParams then reports 2. The
    // missing bindings are noticed at the execution, not here.
    ASSERT_EQ(SQL_SUCCESS, Prepare("COUNT:1"));
    SQLSMALLINT parameters = 0;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLNumParams(m_stmt, &parameters));
    EXPECT_EQ(2, parameters);
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("07002", StmtStates());
}

TEST_F(StatementExecutionTest, AFailedParameterSetIsAnErrorWithItsRecord)
{
    // The refused set turns into SQL_ERROR with a 23000 record even though the text also carries a
    // row count.
    EXPECT_EQ(SQL_ERROR, ExecDirect("COUNT:1 SETS:4"));
    EXPECT_EQ("23000", StmtStates());
    EXPECT_FALSE(Object().HasOpenCursor());
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    // The failure does not stick: the same statement runs the next text normally.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("COUNT:1 SETS:1"));
}

// Judges made-up status lists with a call to one static function, so it needs no fixture,
// connection or data store.
TEST(ExecutionResultsTest, ParameterSetsAreJudgedOverAllSets)
{
    using Quarn::ODBC::ExecutionResults;
    using Quarn::ODBC::ParameterSetStatusSet;
    struct Case
    {
        std::vector<Quarn::DSI::DSIParamSetStatus> m_statuses;
        quarn_uint32 m_applicationSets;
        bool m_isODBC2;
        // Read from the cases: 2 softens a call over several sets to SQL_SUCCESS_WITH_INFO, and 4
        // does so for a single set. Both act only if every set ran and failed: {S, I, E} with 2 |
        // 4 stays an error, and so does {E, U} with 1 | 2. Adding 1 lets the application's array
        // size decide alone what counts as several: one status with an array size of 2 is softened
        // by 1 | 2 but not by 2.
        quarn_uint32 m_behaviour;
        SQLRETURN m_expected;
    };
    using namespace Quarn::DSI;
    const auto E = DSI_PARAM_SET_ERROR;
    const auto S = DSI_PARAM_SET_SUCCESS;
    const auto I = DSI_PARAM_SET_SUCCESS_WITH_INFO;
    const auto U = DSI_PARAM_SET_UNUSED;
    // {S, I} gives plain SQL_SUCCESS: a set that went through with information does not by itself
    // change the return code. {E, E, E} shows the behaviour bits at work: an error with 0,
    // SQL_SUCCESS_WITH_INFO with 2, and an error again with 4, which is meant for a single set.
    const std::vector<Case> cases = {
        {{S, S, S}, 3, false, 0, SQL_SUCCESS},
        {{S, I}, 2, false, 0, SQL_SUCCESS},
        // A failed set fails the call wherever it is, the last one too, and
        // whatever went through beside it.
        {{S, E, S, E, S}, 5, false, 0, SQL_ERROR},
        {{S, S, E}, 3, false, 0, SQL_ERROR},
        {{S, I, E}, 3, false, 2 | 4, SQL_ERROR},
        {{E, DSI_PARAM_SET_DIAG_UNAVAILABLE}, 2, false, 0, SQL_ERROR},
        {{S, E, S, E, S}, 5, true, 0, SQL_ERROR},
        {{E, E, E}, 3, false, 0, SQL_ERROR},
        {{E, E, E}, 3, false, 2, SQL_SUCCESS_WITH_INFO},
        {{E, E, E}, 3, false, 4, SQL_ERROR},
        {{E}, 1, false, 0, SQL_ERROR},
        {{E}, 1, false, 4, SQL_SUCCESS_WITH_INFO},
        {{E}, 1, false, 2, SQL_ERROR},
        // Bit 0: the application's array size alone decides the multi-set rule.
        {{E}, 2, false, 1 | 2, SQL_SUCCESS_WITH_INFO},
        {{E}, 2, false, 2, SQL_ERROR},
        // Sets the executor never reported on are not failures.
        {{U, U}, 2, false, 0, SQL_SUCCESS},
        // A failed set that stopped the execution before the last set is an
        // error, whatever went through before it and whatever the behaviour.
        {{S, S, E, U, U}, 5, false, 0, SQL_ERROR},
        {{S, I, E, U}, 4, false, 2 | 4, SQL_ERROR},
        {{E, U}, 2, false, 1 | 2, SQL_ERROR},
        {{}, 0, false, 0, SQL_SUCCESS},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        Quarn::ODBC::ParameterSets sets(c.m_statuses.size(), nullptr, true);
        ParameterSetStatusSet statuses(nullptr, sets);
        for (size_t set = 0; set < c.m_statuses.size(); ++set)
        {
            // Sets are numbered from 1, the list from 0: the failing second entry of {S, E, S, E,
            // S} is set 2. With an empty list nothing is set, and the verdict is SQL_SUCCESS.
            statuses.SetStatus(static_cast<quarn_uint32>(set + 1), c.m_statuses[set]);
        }
        EXPECT_EQ(c.m_expected,
                  ExecutionResults::JudgeParameterSets(statuses, c.m_applicationSets, c.m_isODBC2, c.m_behaviour,
                                                       nullptr))
            << "case " << i;
    }
}

TEST_F(StatementExecutionTest, CancelOnAnIdleStatement)
{
    // Fails on purpose, to leave a diagnostic record that the cancel below must clear.
    ASSERT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
    EXPECT_EQ("", StmtStates());
    // The request nobody consumed does not cancel the next call.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    // An ODBC 3 application keeps its cursor.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
    EXPECT_TRUE(Object().HasOpenCursor());
    // Neither cancel was passed on to the data store, because no call was running.
    EXPECT_EQ(0, StoreConfig().m_cancels);
}

TEST_F(StatementExecutionTest, ACancelFromAnotherThreadEndsTheRunningExecution)
{
    SQLRETURN executed = SQL_SUCCESS;
    // The lambda writes to executed by reference. The value may be read only after join(), which
    // also orders the write before the read.
    std::thread running([&]() { executed = ExecDirect("COUNT:1 BLOCK"); });
    {
        std::unique_lock<std::mutex> lock(Gate().m_lock);
        // The predicate covers both orders: the execution may have blocked before this wait
        // starts, or it may do so later and signal. Canceling earlier could find no call running,
        // and such a request is dropped, which would leave the execution blocked.
        ASSERT_TRUE(Gate().m_changed.wait_for(lock, std::chrono::seconds(10), [] { return Gate().m_blocked; }));
    }
    // The cancel does not wait for the execution it interrupts.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
    running.join();
    EXPECT_EQ(SQL_ERROR, executed);
    EXPECT_EQ("HY008", StmtStates());
    // Unlike the idle case, this cancel was passed to the data store, exactly once.
    EXPECT_EQ(1, StoreConfig().m_cancels);
    // The statement is usable again, and the old request is gone.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("COUNT:2"));
    EXPECT_EQ(2, Rows());
}

// Cancels fired at a statement that fetches and reads values as fast as it
// can: each cancel either reaches a running call, or finds none and, under
// ODBC 2, closes the cursor and leaves the state that goes with it.  Every
// call answers as one of those, never with an internal error, and the
// statement runs a query again afterwards.
TEST_F(StatementExecutionTest, CancelsRacingFetchesAndReadsLeaveAConsistentStatement)
{
    // Both versions run because a cancel that finds no running call acts differently: under ODBC 3
    // the cursor stays, under ODBC 2 it is closed.
    for (const SQLULEN version : {static_cast<SQLULEN>(SQL_OV_ODBC3), static_cast<SQLULEN>(SQL_OV_ODBC2)})
    {
        SQLHANDLE env = AllocEnv();
        ASSERT_EQ(SQL_SUCCESS, CI::SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(version), 0));
        SQLHANDLE dbc = AllocConnection(env);
        ASSERT_EQ(SQL_SUCCESS,
                  DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512, nullptr, dbc));
        SQLHANDLE statement = SQL_NULL_HANDLE;
        ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
        // Guards the list of unexpected answers, which both threads write to through note.
        std::mutex lock;
        std::vector<std::string> unexpected;
        // Changed only in failure, which only the fetching thread calls, so it needs no lock; it
        // is read after the race is over.
        int closedByCancel = 0;
        auto note = [&](const std::string& in_text) {
            std::lock_guard<std::mutex> guard(lock);
            unexpected.push_back(in_text);
        };
        auto failure = [&](const char* in_call) {
            // A cancel that finds no call running clears the diagnostics, so
            // a failure may have none by the time they are read.
            const std::string states = States(SQL_HANDLE_STMT, statement);
            if (states.empty())
            {
                return;
            }
            // ODBC 2 hears S1008 and S1010 for HY008 and HY010.
            const bool canceled = (states == "HY008") || (states == "S1008");
            if (canceled || (states == "HY010") || (states == "S1010") || (states == "24000"))
            {
                // A canceled call counts nothing. A sequence or cursor error means that the cursor
                // went away between two calls, so HY010, S1010 and 24000 each add one.
                closedByCancel += canceled ? 0 : 1;
                return;
            }
            note(std::string(in_call) + ": " + states);
        };
        QuarnTest::RunAgainstEachOther(
            "fetches against cancels", 300,
            [&]() {
                const SQLRETURN executed = ExecDirect("ROWS:40", statement);
                if (!SQL_SUCCEEDED(executed))
                {
                    failure("SQLExecDirect");
                }
                // Fetches a row and reads its first column until something does not succeed.
                // SQL_NO_DATA from the fetch is the normal end after 40 rows; any other failure of
                // a fetch or a read is classified once and ends the loop, because rc then fails
                // the loop's condition.
                for (SQLRETURN rc = executed; SQL_SUCCEEDED(rc);)
                {
                    rc = CS::SQLFetch(statement);
                    if (SQL_SUCCEEDED(rc))
                    {
                        char value[32];
                        SQLLEN length = 0;
                        rc = CS::SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof(value), &length);
                        if (!SQL_SUCCEEDED(rc))
                        {
                            failure("SQLGetData");
                        }
                    }
                    else if (SQL_NO_DATA != rc)
                    {
                        failure("SQLFetch");
                    }
                }
                // The result is ignored, since a cancel may have closed the cursor already. The
                // call itself is needed: a cursor left open would make the next round's execution
                // fail with 24000, which would be taken for the work of a cancel.
                CI::SQLFreeStmt(statement, SQL_CLOSE);
            },
            [&]() {
                const SQLRETURN rc = CS::SQLCancel(statement);
                if (!SQL_SUCCEEDED(rc))
                {
                    note("SQLCancel: " + std::to_string(rc));
                }
                std::this_thread::yield();
            });
        // GoogleTest evaluates the streamed part only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(unexpected.empty()) << version << ": " << unexpected.front();
        if (SQL_OV_ODBC3 == version)
        {
            // An ODBC 3 cancel never closes a cursor.
            EXPECT_EQ(0, closedByCancel);
        }
        // With the canceling thread done, a full pass over two rows shows that no late request is
        // left to hit a new call.
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:2", statement));
        EXPECT_EQ(SQL_SUCCESS, CS::SQLFetch(statement));
        EXPECT_EQ(SQL_SUCCESS, CS::SQLFetch(statement));
        EXPECT_EQ(SQL_NO_DATA, CS::SQLFetch(statement));
        EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(dbc));
    }
}

TEST_F(StatementExecutionTest, FetchMovesTheCursorOverTheRows)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:2"));
    Quarn::ODBC::Statement& statement = Object();
    // Calls the statement object directly and not through the C interface; the diagnostics are
    // still found under the handle.
    EXPECT_EQ(SQL_SUCCESS, statement.SQLFetch());
    SQLULEN row = 0;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ROW_NUMBER, &row, 0, nullptr));
    // Rows are numbered from 1, and the number is available only while the cursor stands on a row.
    EXPECT_EQ(1u, row);
    EXPECT_EQ(SQL_SUCCESS, statement.SQLFetch());
    EXPECT_EQ(SQL_NO_DATA, statement.SQLFetch());
    // Fetching past the end can be repeated; it stays SQL_NO_DATA and does not turn into an error.
    EXPECT_EQ(SQL_NO_DATA, statement.SQLFetch());
    // There is no current row after the end, but the cursor is still open, as the successful close
    // below shows.
    EXPECT_EQ(SQL_ERROR, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ("24000", StmtStates());
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    // The statement was executed directly, so closing leaves nothing executed to fetch from:
    // HY010, a sequence error.
    EXPECT_EQ(SQL_ERROR, statement.SQLFetch());
    EXPECT_EQ("HY010", StmtStates());
}

TEST_F(StatementExecutionTest, CatalogFunctionsOpenACursorOverTheirResult)
{
    ASSERT_EQ(SQL_SUCCESS, CS::SQLTablesW(m_stmt, nullptr, 0, nullptr, 0, Wide("%").Get(), SQL_NTS, nullptr, 0));
    EXPECT_TRUE(Object().HasOpenCursor());
    EXPECT_EQ(5, Columns());
    SQLWCHAR name[32] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, CS::SQLDescribeColW(m_stmt, 3, name, 32, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("TABLE_NAME", N16(name, static_cast<size_t>(length)));
    // The result has no rows, yet the cursor stays open after the last fetch, which is why the
    // next catalog call is refused.
    EXPECT_EQ(SQL_NO_DATA, Object().SQLFetch());

    // Over an open cursor a second catalog call is refused; after closing it runs.
    EXPECT_EQ(SQL_ERROR, CS::SQLGetTypeInfoW(m_stmt, SQL_ALL_TYPES));
    EXPECT_EQ("24000", StmtStates());
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLGetTypeInfoW(m_stmt, SQL_ALL_TYPES));
    EXPECT_EQ(20, Columns());
    ASSERT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLColumnsW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(19, Columns());
    // A catalog result is not prepared work.
    ASSERT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("HY010", StmtStates());
    // No cursor is open at this point, so the only cause left is the schema length: -7 is negative
    // and not SQL_NTS.
    EXPECT_EQ(SQL_ERROR, CS::SQLTablesW(m_stmt, nullptr, 0, Wide("s").Get(), -7, nullptr, 0, nullptr, 0));
    EXPECT_EQ("HY090", StmtStates());
}

TEST_F(StatementExecutionTest, FreeingAStatementWithAnOpenCursorClosesItForTheConnection)
{
    SQLHANDLE other = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &other));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1", other));
    EXPECT_TRUE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, other));
    // The connection still has the cursor of m_stmt: freeing one statement takes away its own
    // cursor and no other.
    EXPECT_TRUE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    EXPECT_FALSE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
    // A disconnect in auto-commit mode closes what is open and succeeds.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(StatementExecutionTest, TheEndOfATransactionClosesOpenCursors)
{
    ASSERT_NO_FATAL_FAILURE(ReconnectWithManualTransactions());
    SQLHANDLE direct = SQL_NULL_HANDLE;
    // A second statement, executed directly, sets the two outcomes of a commit side by side:
    // m_stmt keeps its preparation, while this one has nothing to fall back to.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &direct));

    ASSERT_EQ(SQL_SUCCESS, Prepare("ROWS:2"));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1", direct));
    EXPECT_TRUE(ConnectionFixture::Object(m_dbc).IsTransactionInProgress());
    EXPECT_TRUE(ConnectionFixture::Object(m_dbc).HasOpenCursors());

    // The data store closes cursors at a commit: both cursors go, the
    // prepared statement stays and runs again.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
    EXPECT_FALSE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
    EXPECT_FALSE(Object().HasOpenCursor());
    EXPECT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    EXPECT_TRUE(Object().HasOpenCursor());
    // With its cursor gone, the directly executed statement has neither a result nor a
    // preparation, so executing it is a sequence error.
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(direct));
    EXPECT_EQ("HY010", States(SQL_HANDLE_STMT, direct));
    // The execution after the commit began a new transaction. The rollback ends it and closes the
    // cursor just as the commit did.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
    EXPECT_FALSE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
}

TEST_F(StatementExecutionTest, PreparingAndEndingTheTransactionOnOtherThreadsNeverDeadlock)
{
    // SQLPrepare asks the transaction manager while it holds the statement's
    // lock; SQLEndTran delivers the end to every statement.  Without the
    // connection-wide lock only the order of the two locks keeps the threads
    // from waiting for each other.
    ASSERT_NO_FATAL_FAILURE(ReconnectWithManualTransactions());
    // One thread prepares and executes (which begins a transaction), the
    // other ends it; the test data store's counters are not shared.
    QuarnTest::RunAgainstEachOther(
        "SQLPrepare and SQLExecute against SQLEndTran", 3000,
        [&] {
            // The return codes are ignored, because a commit may fall between any two of these
            // calls and change their outcome; what matters is that both threads finish. SQL_CLOSE
            // clears a cursor the commit did not reach, so that the next round can prepare again.
            Prepare("ROWS:1");
            CS::SQLExecute(m_stmt);
            CI::SQLFreeStmt(m_stmt, SQL_CLOSE);
        },
        [&] { CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT); });
    // Ends a transaction that the last execution may have left behind if no commit followed it.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
    EXPECT_FALSE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
}

TEST_F(StatementExecutionTest, NamingACursorOrDescriptorAndEndingTheTransactionOnOtherThreadsNeverDeadlock)
{
    // SQLSetCursorName compares the name with the other statements', and
    // SQLSetStmtAttr looks a descriptor handle up among the connection's:
    // both under the statement-list lock, which the end of a transaction
    // holds while it takes each statement's lock.  Were the list lock taken
    // under the statement's own, the two threads would wait for each other.
    ASSERT_NO_FATAL_FAILURE(ReconnectWithManualTransactions());
    // Used by the naming thread alone, while the other thread executes on m_stmt. The two meet
    // only in the connection's statement list and at the end of the transaction.
    SQLHANDLE named = SQL_NULL_HANDLE;
    SQLHANDLE descriptor = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &named));
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &descriptor));
    // Both texts are declared outside the lambda because their buffers are handed out in every
    // round.
    Wide first("orders_cursor");
    Wide second("items_cursor");
    int round = 0;
    QuarnTest::RunAgainstEachOther(
        "SQLSetCursorName and SQLSetStmtAttr against SQLEndTran", 3000,
        [&] {
            // Even rounds set "orders_cursor" and the allocated descriptor. Odd rounds set
            // "items_cursor" and a null descriptor, which in ODBC brings back the statement's own.
            // Alternating makes each round a real change of name and descriptor.
            CS::SQLSetCursorNameW(named, (0 == (round % 2)) ? first.Get() : second.Get(), SQL_NTS);
            CS::SQLSetStmtAttrW(named, SQL_ATTR_APP_ROW_DESC, (0 == (round % 2)) ? descriptor : nullptr, 0);
            ++round;
        },
        [&] {
            ExecDirect("ROWS:1");
            CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
        });
    // The naming thread's calls did their work: its last name holds, and
    // another statement may not take it.
    SQLWCHAR name[32] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, CS::SQLGetCursorNameW(named, name, 32, &length));
    // Holds because the last round has an odd number: counting from 0, an even number of rounds
    // ends on one. An odd total would leave "orders_cursor" here.
    EXPECT_EQ("items_cursor", N16(name, static_cast<size_t>(length)));
    SQLHANDLE other = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &other));
    // Cursor names are unique within a connection, so the name held by the first statement is
    // refused with 3C000.
    EXPECT_EQ(SQL_ERROR, CS::SQLSetCursorNameW(other, second.Get(), SQL_NTS));
    EXPECT_EQ("3C000", States(SQL_HANDLE_STMT, other));
    ASSERT_EQ(SQL_SUCCESS, CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
    EXPECT_FALSE(ConnectionFixture::Object(m_dbc).HasOpenCursors());
}

TEST_F(StatementExecutionTest, EveryCatalogFunctionAnswersWithItsColumns)
{
    Wide table("items");
    // Points into the buffer of table, which therefore has to outlive every call below.
    SQLWCHAR* t = table.Get();
    struct Case
    {
        const char* m_name;
        SQLRETURN m_rc;
        SQLSMALLINT m_leastColumns;
    };
    // The catalog call is an argument, so it has finished before the body starts, and the states
    // and cursor seen here are its own. Closing the cursor at the end is part of the job: the next
    // catalog call would otherwise be refused with 24000.
    auto run = [&](const char* in_name, SQLRETURN in_rc, SQLSMALLINT in_leastColumns) {
        Case c{in_name, in_rc, in_leastColumns};
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, c.m_rc) << c.m_name << " " << StmtStates();
        EXPECT_TRUE(Object().HasOpenCursor()) << c.m_name;
        EXPECT_EQ(SQL_SUCCESS, CS::SQLNumResultCols(m_stmt, &columns));
        // Only a lower bound, so a result with additional columns passes too.
        EXPECT_LE(c.m_leastColumns, columns) << c.m_name;
        EXPECT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt)) << c.m_name;
    };
    run("SQLPrimaryKeysW", CS::SQLPrimaryKeysW(m_stmt, nullptr, 0, nullptr, 0, t, SQL_NTS), 6);
    run("SQLStatisticsW", CS::SQLStatisticsW(m_stmt, nullptr, 0, nullptr, 0, t, SQL_NTS, SQL_INDEX_ALL, SQL_QUICK), 13);
    run("SQLSpecialColumnsW", CS::SQLSpecialColumnsW(m_stmt, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, t, SQL_NTS,
                                                     SQL_SCOPE_SESSION, SQL_NULLABLE), 8);
    run("SQLForeignKeysW", CS::SQLForeignKeysW(m_stmt, nullptr, 0, nullptr, 0, t, SQL_NTS, nullptr, 0, nullptr, 0,
                                               nullptr, 0), 14);
    run("SQLTablePrivilegesW", CS::SQLTablePrivilegesW(m_stmt, nullptr, 0, nullptr, 0, t, SQL_NTS), 7);
    run("SQLColumnPrivilegesW", CS::SQLColumnPrivilegesW(m_stmt, nullptr, 0, nullptr, 0, t, SQL_NTS, nullptr, 0), 8);
    run("SQLProceduresW", CS::SQLProceduresW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0), 8);
    run("SQLProcedureColumnsW", CS::SQLProcedureColumnsW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), 19);
    // The special forms of SQLTables: catalogs, schemas, table types.
    run("SQLTablesW catalogs", CS::SQLTablesW(m_stmt, Wide("%").Get(), SQL_NTS, Wide("").Get(), SQL_NTS,
                                              Wide("").Get(), SQL_NTS, nullptr, 0), 5);
    // The temporary texts live until the whole run(...) expression ends, so the pointers stay
    // valid throughout the catalog call.
    run("SQLTablesW table types", CS::SQLTablesW(m_stmt, Wide("").Get(), SQL_NTS, Wide("").Get(), SQL_NTS,
                                                 Wide("").Get(), SQL_NTS, Wide("%").Get(), SQL_NTS), 5);
}

TEST_F(StatementExecutionTest, TheStatisticsAdapterReadsTheTenthColumnAsNullAndForwardsTheRest)
{
    using Quarn::ODBC::StatisticsResultAdapter;
    // (The shared type services run while a connection is open.)
    // A row count has no data at all: a read that reaches it fails.
    StatisticsResultAdapter adapter(Quarn::Support::AutoPtr<Quarn::DSI::IResult>(
        new Quarn::DSI::DSISimpleRowCountResult(3)));
    // Type and row count come unchanged from the wrapped result, which the adapter owns through
    // the AutoPtr.
    EXPECT_EQ(Quarn::DSI::ROW_COUNT, adapter.GetResultType());
    quarn_uint64 rows = 0;
    EXPECT_TRUE(adapter.TryGetRowCount(rows));
    EXPECT_EQ(3u, rows);
    // Column 0 is not the one answered as null, so the read is passed on, and the row count result
    // throws.
    EXPECT_THROW(adapter.RetrieveData(0, nullptr, static_cast<quarn_signed_native>(0), 0), std::exception);
    Quarn::Support::AutoPtr<Quarn::Support::SqlTypeMetadata> metadata(
        Quarn::Support::SingletonWrapperT<Quarn::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_SMALLINT));
    Quarn::Support::AutoPtr<Quarn::Support::SqlData> value =
        Quarn::Support::SingletonWrapperT<Quarn::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
            metadata.Get());
    // The type of the third argument picks the overload: with quarn_signed_native the answer is
    // whether more data follows. Here it is false and the value becomes null, without the throw
    // that a forwarded read would cause.
    EXPECT_FALSE(adapter.RetrieveData(StatisticsResultAdapter::NULL_COLUMN, value.Get(),
                                      static_cast<quarn_signed_native>(0), 0));
    EXPECT_TRUE(value->IsNull());
    // Takes back the null left by the first read, so that the check below proves that the second
    // overload sets it as well. That overload takes a quarn_uint64 and answers 0.
    value->SetNull(false);
    EXPECT_EQ(0, adapter.RetrieveData(StatisticsResultAdapter::NULL_COLUMN, value.Get(), static_cast<quarn_uint64>(0),
                                      0));
    EXPECT_TRUE(value->IsNull());
    // The host-path test is false here: the test program is no such host.
    EXPECT_FALSE(StatisticsResultAdapter::IsNeededByHost());
}

TEST_F(StatementExecutionTest, AStatementWithoutParametersRunsOnceWhateverTheParameterArray)
{
    // 9 is none of the ODBC parameter statuses, and 77 is no plausible count for an array of
    // three, so entries the driver left alone can be told from those it wrote.
    SQLUSMALLINT statuses[3] = {9, 9, 9};
    SQLULEN processed = 77;
    ASSERT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    // The driver keeps this pointer and the next one and writes through them at execution, so both
    // variables must outlive the executions below.
    ASSERT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    const int before = StoreConfig().m_executions;
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("COUNT:1"));
    EXPECT_EQ(before + 1, StoreConfig().m_executions);
    // One execution, one set processed, in spite of the array size of 3: without parameters there
    // is nothing to repeat.
    EXPECT_EQ(1u, processed);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    // The entries for rows 2 and 3 are not touched at all, not even marked as unused.
    EXPECT_EQ(9, statuses[1]);
    EXPECT_EQ(9, statuses[2]);

    // The set the data store refuses is the application's first row.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    // Reset, because the first execution left a 1 here and the failing one is expected to write 1
    // again.
    processed = 77;
    EXPECT_EQ(SQL_ERROR, ExecDirect("COUNT:1 SETS:4"));
    // A set that failed counts as processed too.
    EXPECT_EQ(1u, processed);
    EXPECT_EQ(SQL_PARAM_ERROR, statuses[0]);
    SQLLEN row = 0;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, m_stmt, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    // Row numbers in the diagnostics start at 1, so this is the same row as statuses[0].
    EXPECT_EQ(1, row);
}
