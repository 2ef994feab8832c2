// Executions with parameters: the application's parameter array reaches the
// data store as dense sets (rows the operation array ignores left out), the
// output values come back into their rows, the statuses and the processed
// count land where the application asked, records the data store raises for
// a set name the application's row, and the parameter count follows the
// data store's counting rule.  The built-in C-to-SQL table converts the
// 32-bit integers into INTEGER; the test data store's "ECHO" reads every
// input and writes every output.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"

using namespace QuarnOdbcTest;

namespace ParameterExecutionTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CDesc = Quarn::ODBC::CInterfaceDescriptor;
    using namespace Quarn::Support;

    // Connects to the test data store and drives one statement through the driver's C entry
    // points. StoreConfig is the channel to the data store: a test sets what it demands there and
    // reads back what it saw, such as the inputs of each set, the pushed pieces and the number of
    // executions.
    class ParameterExecutionTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            // Executions demand two parameters from here on, so tests bind both even where just
            // one is of interest.
            StoreConfig().m_parameters = 2;
            StoreConfig().m_inputsSeen.clear();
            // A fatal failure here keeps the test body from running, so tests can rely on m_stmt
            // being allocated.
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        void TearDown() override
        {
            ConnectionFixture::TearDown();
            // Puts back the demand for no parameters, so that a later test using the same
            // configuration is not refused for binding none.
            StoreConfig().m_parameters = 0;
        }

        // Binds a 32-bit integer column: row n of an array is read from in_values[n] and
        // in_indicators[n]. The driver keeps the addresses and reads them at execution, so the
        // arrays must outlive it. For data at execution, in_values is also the token SQLParamData
        // hands back.
        SQLRETURN Bind(SQLUSMALLINT in_parameter, SQLSMALLINT in_direction, SQLINTEGER* in_values,
                       SQLLEN* in_indicators)
        {
            return CD::SQLBindParameter(m_stmt, in_parameter, in_direction, SQL_C_SLONG, SQL_INTEGER, 0, 0, in_values,
                                        sizeof(SQLINTEGER), in_indicators);
        }

        // Integer attributes travel in the pointer itself, which is why callers cast 3 to
        // SQLPOINTER; the status, operation and processed attributes are real addresses that later
        // executions use.
        SQLRETURN SetStmt(SQLINTEGER in_attribute, SQLPOINTER in_value)
        {
            return CS::SQLSetStmtAttrW(m_stmt, in_attribute, in_value, 0);
        }

        // The text is a script for the test data store: words such as COUNT, ECHO, SETS or
        // EXECFAIL choose how the execution behaves.
        SQLRETURN Run(const std::string& in_text)
        {
            Wide text(in_text);
            return CS::SQLExecDirectW(m_stmt, text.Get(), SQL_NTS);
        }

        // Records count from 1. The answer is the application's row, or SQL_NO_ROW_NUMBER for a
        // record that belongs to no row.
        SQLLEN DiagRow(SQLSMALLINT in_record)
        {
            SQLLEN row = 0;
            EXPECT_EQ(SQL_SUCCESS,
                      CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, m_stmt, in_record, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
            return row;
        }

        SQLINTEGER DiagColumn(SQLSMALLINT in_record)
        {
            SQLINTEGER column = 0;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, m_stmt, in_record, SQL_DIAG_COLUMN_NUMBER,
                                                        &column, 0, nullptr));
            return column;
        }

        // The SQLSTATEs of the statement's records in order, parted by spaces, as in "08S01
        // 08S01"; empty when there are none.
        std::string StmtStates() { return States(SQL_HANDLE_STMT, m_stmt); }

        using Rows = std::vector<std::vector<quarn_int32>>;

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };
}

using namespace ParameterExecutionTestDetail;

// Runs three rows with the middle one ignored, then repeats them with a failing set, to check the
// mapping between the data store's set numbers and the application's rows in both directions.
TEST_F(ParameterExecutionTest, AnArrayReachesTheDataStoreAsDenseSetsAndOutputsReturnIntoTheirRows)
{
    SQLINTEGER inputs[3] = {11, 22, 33};
    // The last row is NULL through its indicator, so the 33 in its value buffer must not reach the
    // data store.
    SQLLEN inputIndicators[3] = {4, 4, SQL_NULL_DATA};
    // The odd starting values here and below (-7, 9, 77) show whether the driver wrote to a place
    // or left it alone.
    SQLINTEGER outputs[3] = {-7, -7, -7};
    SQLLEN outputIndicators[3] = {0, 0, 0};
    SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    SQLUSMALLINT statuses[3] = {9, 9, 9};
    SQLULEN processed = 77;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, inputs, inputIndicators));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_OUTPUT, outputs, outputIndicators));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3)));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAM_OPERATION_PTR, operations));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAM_STATUS_PTR, statuses));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed));

    ASSERT_EQ(SQL_SUCCESS, Run("COUNT:1 ECHO")) << StmtStates();
    // Rows 1 and 3 are the data store's sets 1 and 2; the NULL of row 3 arrives as NULL.
    EXPECT_EQ((Rows{{11}, {-1}}), StoreConfig().m_inputsSeen);
    // The written values follow the data store's numbering, 100 times the set plus the parameter:
    // set 2 writes 202, and it has to land in the third row. The ignored row keeps its -7.
    EXPECT_EQ(102, outputs[0]);
    EXPECT_EQ(-7, outputs[1]);
    EXPECT_EQ(202, outputs[2]);
    EXPECT_EQ(4, outputIndicators[0]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_PARAM_UNUSED, statuses[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[2]);
    // The ignored row counts as processed: 3, although the data store ran two sets.
    EXPECT_EQ(3u, processed);

    // The data store refuses its second set: the record names the application's third row.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    // SETS gives an outcome for each dense set, and the 4 makes its set fail. Closing the cursor
    // kept the bindings and attributes, so the same arrays and the same ignored row apply.
    EXPECT_EQ(SQL_ERROR, Run("COUNT:1 SETS:0,4"));
    EXPECT_EQ("23000", StmtStates());
    // The data store's own number for the failing set is 2; without the mapping the record would
    // blame the ignored row.
    EXPECT_EQ(3, DiagRow(1));
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_PARAM_UNUSED, statuses[1]);
    EXPECT_EQ(SQL_PARAM_ERROR, statuses[2]);
    EXPECT_EQ(3u, processed);
}

// Fails the third of three sets with different SQLSTATEs. A fault of the values gives one record,
// for that row; a lost link, a timeout or a cancel gives a general record before it.
TEST_F(ParameterExecutionTest, ASetLostWithTheConnectionFailsTheArrayWithThatRecordFirst)
{
    SQLINTEGER inputs[3] = {1, 2, 3};
    SQLLEN indicators[3] = {4, 4, 4};
    SQLUSMALLINT statuses[3] = {9, 9, 9};
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, inputs, indicators));
    // Both parameters can share one array because they are inputs and the driver has nothing to
    // write back.
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, inputs, indicators));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3)));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAM_STATUS_PTR, statuses));
    struct Case
    {
        // The SQLSTATE the data store raises for the third set, passed to it through SETSTATE.
        const char* m_state;
        SQLRETURN m_expected;
        // The expected records in the form StmtStates returns; a space in it means two records,
        // which the row checks below rely on.
        const char* m_records;
    };
    const Case cases[] = {
        // Refused for its own values: the call fails too, though the sets
        // before it went through.
        {"23000", SQL_ERROR, "23000"},
        {"22018", SQL_ERROR, "22018"},
        // Lost with the link, cancelled or timed out: the call fails, the
        // cause first as a record of no row, then the set's own.
        {"08S01", SQL_ERROR, "08S01 08S01"},
        {"HYT00", SQL_ERROR, "HYT00 HYT00"},
        {"HY008", SQL_ERROR, "HY008 HY008"},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
        EXPECT_EQ(c.m_expected, Run(std::string("COUNT:2 SETS:0,0,4 SETSTATE:") + c.m_state)) << c.m_state;
        EXPECT_EQ(c.m_records, StmtStates()) << c.m_state;
        EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
        EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[1]);
        EXPECT_EQ(SQL_PARAM_ERROR, statuses[2]);
        // The rows of the sets that went through stay countable.
        SQLLEN rows = -7;
        // Record 0 addresses the diagnostic header, where the row count stays readable although
        // the call returned SQL_ERROR.
        EXPECT_EQ(SQL_SUCCESS, CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, m_stmt, 0, SQL_DIAG_ROW_COUNT, &rows, 0, nullptr));
        EXPECT_EQ(2, rows) << c.m_state;
        // With two records the row number moves to the second, as the first speaks for the whole
        // call and names no row.
        if (std::string(c.m_records).find(' ') != std::string::npos)
        {
            EXPECT_EQ(SQL_NO_ROW_NUMBER, DiagRow(1));
            EXPECT_EQ(3, DiagRow(2));
        }
        else
        {
            EXPECT_EQ(3, DiagRow(1));
        }
    }
}

// Walks the data-at-execution sequence over an array: SQLExecDirect returns SQL_NEED_DATA,
// SQLParamData names a value, SQLPutData supplies it, and the last SQLParamData runs the
// statement. Calls out of turn are refused without disturbing the sequence.
TEST_F(ParameterExecutionTest, ValuesSuppliedAtExecutionTimeAreAskedForRowByRowAndReachTheDataStore)
{
    SQLINTEGER first[3] = {0, 7, 0};
    // Both ways of marking a value for supply at execution are used; SQL_LEN_DATA_AT_EXEC(4) is
    // -104. Row 3 carries markers too, but being ignored it must not lead to a question.
    SQLLEN firstIndicators[3] = {SQL_DATA_AT_EXEC, 4, SQL_LEN_DATA_AT_EXEC(4)};
    SQLINTEGER second[3] = {5, 0, 8};
    SQLLEN secondIndicators[3] = {4, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_PROCEED, SQL_PARAM_IGNORE};
    SQLULEN processed = 77;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, first, firstIndicators));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, second, secondIndicators));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3)));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAM_OPERATION_PTR, operations));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed));

    // The counter is compared with its value at this point, so executions made earlier do not
    // matter.
    const int executions = StoreConfig().m_executions;
    ASSERT_EQ(SQL_NEED_DATA, Run("COUNT:1 ECHO")) << StmtStates();
    // The data store must not run anything while values are outstanding.
    EXPECT_EQ(executions, StoreConfig().m_executions);
    // Only SQLParamData, SQLPutData, SQLCancel and SQLGetCursorName are in sequence now.
    SQLINTEGER piece = 0;
    // Refused because SQLParamData has not yet named the parameter that the piece would belong to.
    EXPECT_EQ(SQL_ERROR, CD::SQLPutData(m_stmt, &piece, 4));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_ERROR, Run("COUNT:1"));
    EXPECT_EQ("HY010", StmtStates());

    // By parameter, then row; the ignored row 3 is never asked for.
    struct Ask
    {
        // The address given when binding, that is the start of the array and not of the row's
        // element: row 2 of the second parameter still answers with second.
        SQLPOINTER m_token;
        // The row asked for, counted from 1 in the application's array.
        SQLULEN m_row;
        SQLINTEGER m_value;
    };
    const Ask asks[] = {{first, 1, 101}, {second, 2, 202}};
    for (const Ask& ask : asks)
    {
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token)) << StmtStates();
        EXPECT_EQ(ask.m_token, token);
        // While values are being asked for, the processed count holds the current row. The token
        // is the same for every row of a parameter, so this is how the application learns which
        // row is meant.
        EXPECT_EQ(ask.m_row, processed);
        // Moving on before any piece was supplied is refused, yet the question stays open: the
        // SQLPutData that follows still succeeds.
        EXPECT_EQ(SQL_ERROR, CD::SQLParamData(m_stmt, &token));
        EXPECT_EQ("HY010", StmtStates());
        EXPECT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<SQLINTEGER*>(&ask.m_value), 4)) << StmtStates();
    }
    // With nothing left to ask, this call runs the statement and returns its result; no token
    // comes back, so a null pointer will do.
    EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, nullptr)) << StmtStates();
    EXPECT_EQ(executions + 1, StoreConfig().m_executions);
    // Supplied and bound values are mixed by position: row 1 is the supplied 101 with the bound 5,
    // row 2 the bound 7 with the supplied 202.
    EXPECT_EQ((Rows{{101, 5}, {7, 202}}), StoreConfig().m_inputsSeen);
    EXPECT_EQ(3u, processed);
    SQLLEN rows = 0;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLRowCount(m_stmt, &rows));
    // Two sets ran, but the row count is the 1 of COUNT:1; it is not added up over the sets.
    EXPECT_EQ(1, rows);

    // The same execution again asks again from scratch; NULL is not data at execution.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    // Indicators are read anew at each execution, so changing one in place is enough and no new
    // binding is needed.
    secondIndicators[1] = SQL_NULL_DATA;
    ASSERT_EQ(SQL_NEED_DATA, Run("COUNT:1 ECHO"));
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
    EXPECT_EQ(first, token);
    piece = 9;
    ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, &piece, 4));
    EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, &token)) << StmtStates();
    // The 9 replaces the 101 of the run before, and the NULL shows as -1.
    EXPECT_EQ((Rows{{9, 5}, {7, -1}}), StoreConfig().m_inputsSeen);
}

// Follows one number and one text through SQLPutData: text pushed piece by piece, NULL and empty
// text, pieces that are refused, and the cases where the text is gathered whole instead. Each
// failure must end the sequence, so the next call gets HY010.
TEST_F(ParameterExecutionTest, PiecesOfValuesSuppliedAtExecutionTimeAreCheckedAndAFailureLeavesTheSequence)
{
    SQLINTEGER number = 0;
    SQLLEN numberIndicator = SQL_DATA_AT_EXEC;
    // Serves as the token of parameter 2; its content is not sent, as the bytes come through
    // SQLPutData.
    char text[8] = "";
    SQLLEN textIndicator = SQL_LEN_DATA_AT_EXEC(0);
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, &number, &numberIndicator));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 2, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_VARCHAR, 0, 0, text,
                                                sizeof(text), &textIndicator));
    SQLINTEGER piece = 41;
    // Brings the statement to the point where the text of parameter 2 is being asked for, with the
    // number already supplied. A failed ASSERT in here leaves the lambda, not the test.
    const auto start = [&](const std::string& in_text) {
        // Pieces pile up in m_pushed, so it is emptied first to leave those of this execution
        // alone.
        StoreConfig().m_pushed.clear();
        ASSERT_EQ(SQL_NEED_DATA, Run(in_text)) << StmtStates();
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
        ASSERT_EQ(&number, token);
        ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, &piece, 4));
        // Closes the value of parameter 1 and asks for parameter 2 in the same call.
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
        ASSERT_EQ(text, token);
    };

    // Text goes to the data store in the pieces the application sends.
    start("COUNT:1 ECHO");
    EXPECT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>("abc"), 3));
    // SQL_NTS makes the driver measure the piece up to its NUL, here two bytes.
    EXPECT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>("de"), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, nullptr)) << StmtStates();
    std::string pushed;
    // Each entry is a parameter number with some bytes. The bytes are joined before comparing, so
    // the test does not depend on how many entries the data store got.
    for (const auto& entry : StoreConfig().m_pushed)
    {
        EXPECT_EQ(2, entry.first);
        pushed += entry.second;
    }
    EXPECT_EQ("abcde", pushed);
    // A pushed value shows among the inputs as -2, which keeps it apart from the -1 of a NULL.
    EXPECT_EQ((Rows{{41, -2}}), StoreConfig().m_inputsSeen);

    // A NULL reaches the data store as no bytes at all, the empty text as a
    // piece of none, each its own value.
    for (const auto& [length, expected] : {std::pair<SQLLEN, std::string>{SQL_NULL_DATA, "<null>"}, {0, ""}})
    {
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
        start("COUNT:1 ECHO");
        // The same pointer goes in for both lengths; the 'x' behind it must not turn up in either
        // result.
        EXPECT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>("x"), length));
        EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, nullptr)) << StmtStates();
        // One entry is expected even for the empty text; with none, the data store could not tell
        // it from a value that was never supplied.
        ASSERT_EQ(1u, StoreConfig().m_pushed.size());
        EXPECT_EQ(2, StoreConfig().m_pushed[0].first);
        EXPECT_EQ(expected, StoreConfig().m_pushed[0].second);
    }

    // A second piece of a number (HY019), a piece after NULL (HY020): the
    // execution is dropped and the statement is back where it began.
    struct Case
    {
        // Whether the refused piece belongs to the number, parameter 1, or to the text, which
        // needs the number supplied first.
        bool m_onNumber;
        // The length of the first piece, which is accepted; the second one, of 4 bytes, is the one
        // refused.
        SQLLEN m_firstLength;
        const char* m_state;
    };
    const Case cases[] = {{true, 4, "HY019"}, {false, SQL_NULL_DATA, "HY020"}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
        const int executions = StoreConfig().m_executions;
        ASSERT_EQ(SQL_NEED_DATA, Run("COUNT:1 ECHO"));
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
        if (!c.m_onNumber)
        {
            ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, &piece, 4));
            ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
        }
        ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, &piece, c.m_firstLength));
        // A fixed-size value has to come in a single piece, and nothing can be added to a value
        // already declared NULL.
        EXPECT_EQ(SQL_ERROR, CD::SQLPutData(m_stmt, &piece, 4));
        EXPECT_EQ(c.m_state, StmtStates());
        // The sequence is gone after the refused piece, so the application cannot go on with the
        // remaining values.
        EXPECT_EQ(SQL_ERROR, CD::SQLParamData(m_stmt, &token));
        EXPECT_EQ("HY010", StmtStates());
        // The data store never saw the dropped execution.
        EXPECT_EQ(executions, StoreConfig().m_executions);
    }

    // An executor that asks for pieces while it runs gets the text whole with the other inputs.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    start("STREAMING COUNT:1 ECHO");
    ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>("ab"), 2));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>("cd"), 2));
    EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, nullptr)) << StmtStates();
    EXPECT_TRUE(StoreConfig().m_pushed.empty());
    quarn_int32 streamed = 0;
    // The data store records inputs as 32-bit integers, so the text "abcd" appears as its four
    // bytes read as one. Copying them the same way gives the expected number in the machine's own
    // byte order.
    std::memcpy(&streamed, "abcd", 4);
    EXPECT_EQ((Rows{{41, streamed}}), StoreConfig().m_inputsSeen);

    // Over several sets each text value is kept whole for its own set, not pushed.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    SQLINTEGER numbers[2] = {0, 0};
    SQLLEN numberIndicators[2] = {4, 4};
    char texts[2][8] = {};
    SQLLEN textIndicators[2] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, numbers, numberIndicators));
    // The rows of the text lie sizeof(texts[0]), 8 bytes, apart, although the buffers themselves
    // are used just for their address.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 2, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_VARCHAR, 0, 0, texts,
                                                sizeof(texts[0]), textIndicators));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2)));
    StoreConfig().m_pushed.clear();
    ASSERT_EQ(SQL_NEED_DATA, Run("COUNT:1 ECHO"));
    for (const char* pieces : {"ab|cd", "wxyz"})
    {
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
        // Both rows answer with the start of the array, not with texts[1] for the second.
        EXPECT_EQ(static_cast<SQLPOINTER>(texts), token);
        const std::string all(pieces);
        for (size_t from = 0; from < all.size();)
        {
            // The bar parts the pieces. For "ab|cd" the bar is at 2, then find gives npos, which
            // is clipped to 5; from becomes 3 and then 6, which ends the loop. "wxyz" goes as one
            // piece.
            const size_t bar = std::min(all.find('|', from), all.size());
            ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>(all.data() + from),
                                                  static_cast<SQLLEN>(bar - from)));
            from = bar + 1;
        }
    }
    EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, nullptr)) << StmtStates();
    EXPECT_TRUE(StoreConfig().m_pushed.empty());
    quarn_int32 abcd = 0;
    quarn_int32 wxyz = 0;
    std::memcpy(&abcd, "abcd", 4);
    std::memcpy(&wxyz, "wxyz", 4);
    // Each set has its own text: the two pieces of the first are joined and do not run into the
    // second.
    EXPECT_EQ((Rows{{0, abcd}, {0, wxyz}}), StoreConfig().m_inputsSeen);
    // Back to one set before single variables are bound again; with a size of 2 the driver would
    // read a second row past them.
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1)));
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, &number, &numberIndicator));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 2, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_VARCHAR, 0, 0, text,
                                                sizeof(text), &textIndicator));

    // A completion that fails leaves the sequence too.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    // EXECFAIL lets all values be collected and then fails the execution, so the error comes from
    // the last SQLParamData.
    start("EXECFAIL");
    ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>("x"), 1));
    EXPECT_EQ(SQL_ERROR, CD::SQLParamData(m_stmt, nullptr));
    EXPECT_EQ("HY000", StmtStates());
    // The statement no longer waits for data, so this piece has nowhere to go.
    EXPECT_EQ(SQL_ERROR, CD::SQLPutData(m_stmt, &piece, 4));
    EXPECT_EQ("HY010", StmtStates());
}

// Cancels while values are being asked for, once under direct execution and once under a prepared
// statement, and checks that the statement can be executed again from the state it had before.
TEST_F(ParameterExecutionTest, CancelDropsTheValuesAndReturnsToWhereTheExecutionBegan)
{
    SQLINTEGER number = 0;
    SQLLEN indicator = SQL_DATA_AT_EXEC;
    SQLINTEGER second = 3;
    SQLLEN secondIndicator = 4;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, &number, &indicator));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, &second, &secondIndicator));
    SQLINTEGER piece = 12;
    SQLPOINTER token = nullptr;

    // Direct execution: back to allocated; the next one starts from scratch.
    ASSERT_EQ(SQL_NEED_DATA, Run("COUNT:1 ECHO"));
    ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
    // After the cancel no value is being asked for, which shows that the sequence has ended.
    EXPECT_EQ(SQL_ERROR, CD::SQLPutData(m_stmt, &piece, 4));
    EXPECT_EQ("HY010", StmtStates());

    // Prepared: back to prepared, SQLExecute asks again.
    Wide text("COUNT:1 ECHO");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS));
    // Round 0 supplies 12 and cancels. Round 1 executes again without a new prepare and leaves the
    // question for parameter 1 open, to be answered after the loop.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(SQL_NEED_DATA, CS::SQLExecute(m_stmt)) << StmtStates();
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
        if (0 == round)
        {
            ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, &piece, 4));
            ASSERT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
        }
    }
    // A different number from the cancelled 12, so a value left over from round 0 would show in
    // the inputs.
    piece = 13;
    ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, &piece, 4));
    EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, &token)) << StmtStates();
    EXPECT_EQ((Rows{{13, 3}}), StoreConfig().m_inputsSeen);
}

// Binds fewer or more parameters than the two demanded, under each setting of the connection
// property, and checks either the refusal or how many values the data store received.
TEST_F(ParameterExecutionTest, TheDescribedParametersAreSentWhereTheDataStoreAllowsFewerOrMore)
{
    SQLINTEGER values[3] = {1, 2, 3};
    SQLLEN indicators[3] = {4, 4, 4};
    // The property is set on the data store's connection object directly, reached through the
    // driver's own statement behind the handle.
    Quarn::DSI::IConnection* connection =
        Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(m_stmt)->GetDSIStatement()->GetParentConnection();
    SQLHANDLE ipd = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
    // One combination of property and binding. With two demanded, one described parameter passes
    // if bit 0 is set and gives 07002 otherwise. Three described are no error: without bit 1 the
    // third is held back and two are sent, with it all three go.
    struct Case
    {
        quarn_uint32 flags;
        SQLUSMALLINT described;
        const char* state;
        // How many values the set must hold; not compared for the refused cases, where it is 0.
        size_t sent;
    };
    // Two parameters demanded; bit 0 lets fewer through, bit 1 more.
    const Case cases[] = {
        {0, 1, "07002", 0}, {1, 1, "", 1}, {2, 1, "07002", 0}, {0, 3, "", 2}, {2, 3, "", 3}, {1, 3, "", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", described " << c.described);
        connection->SetProperty(Quarn::DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT,
                                AttributeData::MakeNewUInt32AttributeData(c.flags));
        // Neither descriptor keeps the records of the case before.
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_RESET_PARAMS));
        // SQL_RESET_PARAMS clears the application's descriptor alone. The count of the
        // implementation descriptor has to be set to 0 separately, or parameters of an earlier
        // case would still count as described.
        ASSERT_EQ(SQL_SUCCESS, CDesc::SQLSetDescFieldW(ipd, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(0), 0));
        for (SQLUSMALLINT p = 1; p <= c.described; ++p)
        {
            ASSERT_EQ(SQL_SUCCESS, Bind(p, SQL_PARAM_INPUT, &values[p - 1], &indicators[p - 1]));
        }
        StoreConfig().m_inputsSeen.clear();
        const SQLRETURN rc = Run("COUNT:1 ECHO");
        EXPECT_EQ(c.state, StmtStates());
        if (std::string(c.state).empty())
        {
            EXPECT_EQ(SQL_SUCCESS, rc);
            // Checked fatally, because the next line reads the first element.
            ASSERT_EQ(1u, StoreConfig().m_inputsSeen.size());
            EXPECT_EQ(c.sent, StoreConfig().m_inputsSeen[0].size());
        }
        CI::SQLFreeStmt(m_stmt, SQL_CLOSE);
    }
}

// Sends two impossible lengths down each route a length can take: a single set, the second row of
// an array, and SQLPutData. The end adds a length that contradicts its separate indicator.
TEST_F(ParameterExecutionTest, LengthsNoConverterCanTakeAreRefusedBeforeAnyConversion)
{
    // -6 is no length marker; 2^31 does not fit the 32-bit lengths values
    // travel with. Neither reaches a converter.
    const SQLLEN bad[] = {-6, SQLLEN{1} << 31};
    char text[8] = "abc";
    for (const SQLLEN length : bad)
    {
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_RESET_PARAMS));

        // Through the length and indicator of one set.
        SQLLEN indicator = length;
        ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, text,
                                                    sizeof(text), &indicator));
        SQLINTEGER number = 1;
        SQLLEN numberIndicator = 4;
        ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, &number, &numberIndicator));
        EXPECT_EQ(SQL_ERROR, Run("COUNT:1 ECHO")) << length;
        EXPECT_EQ("HY090", StmtStates()) << length;

        // Through the second set of an array: the first set still runs.
        char texts[2][8] = {"abc", "def"};
        // Row 1 has a proper length, so the fault belongs to row 2 alone.
        SQLLEN indicators[2] = {3, length};
        SQLINTEGER numbers[2] = {1, 2};
        SQLLEN numberIndicators[2] = {4, 4};
        ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, texts,
                                                    sizeof(texts[0]), indicators));
        ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, numbers, numberIndicators));
        ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2)));
        // The exact return code is left open, and HY090 is searched for rather than compared, so
        // other records may stand beside it.
        EXPECT_NE(SQL_SUCCESS, Run("COUNT:1 ECHO")) << length;
        EXPECT_NE(std::string::npos, StmtStates().find("HY090")) << length << " " << StmtStates();
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
        // Must come before the single variables are bound again below, which have no second row.
        ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1)));

        // Through SQLPutData: a negative piece length is refused; 2^31 bytes
        // are refused for the column of 10 before any is read.
        indicator = SQL_DATA_AT_EXEC;
        ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, text,
                                                    sizeof(text), &indicator));
        ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, &number, &numberIndicator));
        ASSERT_EQ(SQL_NEED_DATA, Run("COUNT:1 ECHO")) << StmtStates();
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
        // The buffer holds 8 bytes, so for 2^31 the refusal has to come from the length itself;
        // reading first would run far past the end.
        EXPECT_EQ(SQL_ERROR, CD::SQLPutData(m_stmt, text, length)) << length;
        // The negative length is invalid as such (HY090), while the large one is a valid length
        // that is too long for the column of 10 (22001).
        EXPECT_EQ((length < 0) ? "HY090" : "22001", StmtStates()) << length;
        // Makes sure no data-at-execution sequence is open when the next round calls SQLFreeStmt,
        // which is out of sequence while data is needed.
        CS::SQLCancel(m_stmt);
    }

    // -1 as the octet length of a value whose indicator is not SQL_NULL_DATA.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_RESET_PARAMS));
    SQLLEN indicator = 0;
    // In a shared length and indicator -1 would mean NULL. The two are kept apart here, and the
    // indicator of 0 says the value is not NULL, so -1 is left as a bad length.
    SQLLEN octetLength = -1;
    ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, text,
                                                sizeof(text), &indicator));
    SQLINTEGER number = 1;
    SQLLEN numberIndicator = 4;
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, &number, &numberIndicator));
    SQLHDESC apd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr));
    // SQLBindParameter points length and indicator at the same variable; giving them different
    // ones takes the application parameter descriptor, whose record 1 is parameter 1.
    ASSERT_EQ(SQL_SUCCESS, CDesc::SQLSetDescFieldW(apd, 1, SQL_DESC_OCTET_LENGTH_PTR, &octetLength, 0));
    ASSERT_EQ(SQL_SUCCESS, CDesc::SQLSetDescFieldW(apd, 1, SQL_DESC_INDICATOR_PTR, &indicator, 0));
    EXPECT_EQ(SQL_ERROR, Run("COUNT:1 ECHO"));
    EXPECT_EQ("HY090", StmtStates());
}

// Follows the "description changed" mark of each parameter through prepared executions: it is
// reported after a binding, gone on the next run, and kept over executions that are refused for
// their values.
TEST_F(ParameterExecutionTest, AnExecutionRefusedBeforeTheDataStoreLeavesTheChangedDescriptionForTheNext)
{
    // The data store keeps a parameter's description until a source says
    // it changed; an execution whose value is refused before the data store
    // reads it must not use that up, or the next value is read as the type
    // of the binding before.
    Wide text("COUNT:1 ECHO");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS));
    SQLINTEGER first = 1;
    SQLINTEGER second = 2;
    SQLLEN length = 4;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, &first, &length));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, &second, &length));
    // The first run after binding reports both parameters as changed, the second neither.
    for (const bool changed : {true, false})
    {
        ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt)) << StmtStates();
        // m_changedSeen holds one flag per parameter, in parameter order.
        EXPECT_EQ((std::vector<bool>{changed, changed}), StoreConfig().m_changedSeen);
        ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    }

    // Parameter 1 as text: refused twice (no number, then too long for the
    // column), then valid.
    char number[16] = "abc";
    // The text is measured at each execution, so the test can change the value with strcpy alone.
    // Binding again would mark the parameter as changed and hide a mark lost to a refusal.
    SQLLEN textLength = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 10, 0, number,
                                                sizeof(number), &textLength));
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("22018", StmtStates());
    // Eleven digits form a valid number but exceed the largest 32-bit integer, 2147483647, so the
    // refusal is 22003 for range and not 22018 for form.
    std::strcpy(number, "99999999999");
    EXPECT_EQ(SQL_ERROR, CS::SQLExecute(m_stmt));
    EXPECT_EQ("22003", StmtStates());
    std::strcpy(number, "5");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt)) << StmtStates();
    EXPECT_EQ((Rows{{5, 2}}), StoreConfig().m_inputsSeen);
    // Parameter 1 still counts as changed after two refused executions; parameter 2 was not bound
    // again and had been reported before.
    EXPECT_EQ((std::vector<bool>{true, false}), StoreConfig().m_changedSeen);
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt)) << StmtStates();
    // The successful run used the mark up, so repeating it reports no change.
    EXPECT_EQ((std::vector<bool>{false, false}), StoreConfig().m_changedSeen);
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));

    // The same through an array whose second set is refused: the first set
    // reached the data store, which saw the change then.
    char numbers[2][16] = {"6", "x"};
    SQLLEN lengths[2] = {SQL_NTS, SQL_NTS};
    SQLINTEGER seconds[2] = {2, 2};
    SQLLEN secondLengths[2] = {4, 4};
    // SQL_BIGINT instead of SQL_INTEGER gives parameter 1 a new description once more.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_BIGINT, 19, 0, numbers,
                                                sizeof(numbers[0]), lengths));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, seconds, secondLengths));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2)));
    EXPECT_NE(SQL_SUCCESS, CS::SQLExecute(m_stmt));
    EXPECT_NE(std::string::npos, StmtStates().find("22018")) << StmtStates();
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    // Replaces the value that is no number in place, keeping the binding for the next execution.
    std::strcpy(numbers[1], "7");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt)) << StmtStates();
    EXPECT_EQ((Rows{{6, 2}, {7, 2}}), StoreConfig().m_inputsSeen);
    EXPECT_EQ((std::vector<bool>{true, true}), StoreConfig().m_changedSeen);
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, SetStmt(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1)));

    // A value supplied at execution time after another binding ran: the
    // data store hears of the new description.
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, &first, &length));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, &second, &length));
    // Runs the integer binding to its end, so the data store holds that description when parameter
    // 1 changes to text below.
    ASSERT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt)) << StmtStates();
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, CD::SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_BIGINT, 19, 0, number,
                                                sizeof(number), &atExecution));
    // The statement stops to ask for the value here, so the mark has to last until the final
    // SQLParamData runs it.
    ASSERT_EQ(SQL_NEED_DATA, CS::SQLExecute(m_stmt)) << StmtStates();
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
    // The text comes from this call; the "5" still in the bound buffer plays no part.
    ASSERT_EQ(SQL_SUCCESS, CD::SQLPutData(m_stmt, const_cast<char*>("8"), 1));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, &token)) << StmtStates();
    // Parameter 1 is reported with its new description, while parameter 2 kept the binding that
    // the run before had already reported.
    EXPECT_EQ((std::vector<bool>{true, false}), StoreConfig().m_changedSeen);
}
