// Asynchronous execution as applications see it through unixODBC, over the
// test data source's library: polling an execution and its fetches to their
// end, counts that answer at once, a cancel ending a running execution, and
// the ANSI forms' cut texts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <sql.h>
#include <sqlext.h>

namespace AsyncDriverManagerTestDetail
{
    // Only record 1 is read, so call this straight after the failing call: the next ODBC function
    // on the same handle replaces its records. An empty string means that no record could be read.
    std::string FirstState(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        // Five SQLSTATE characters and the terminator.
        SQLCHAR state[6] = {};
        SQLCHAR text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length)))
        {
            return "";
        }
        return reinterpret_cast<char*>(state);
    }

    // Repeats the call until it answers anything but SQL_STILL_EXECUTING. After 10000 calls, at
    // least ten seconds with the pauses, it gives up and returns SQL_STILL_EXECUTING, so a stuck
    // execution fails the caller's expectation instead of hanging the test. out_polls counts the
    // final call too: an answer on the first call gives 1.
    SQLRETURN Poll(const std::function<SQLRETURN()>& in_call, int* out_polls = nullptr)
    {
        SQLRETURN rc = SQL_STILL_EXECUTING;
        int polls = 0;
        for (; (polls < 10000) && (SQL_STILL_EXECUTING == rc); ++polls)
        {
            rc = in_call();
            if (SQL_STILL_EXECUTING == rc)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (nullptr != out_polls)
        {
            *out_polls = polls;
        }
        return rc;
    }

    class AsyncDriverManagerTest : public ::testing::Test
    {
    protected:
        // A failed assertion leaves SetUp at once and the test body is not run, but TearDown still
        // is, with the handles not yet allocated still null.
        void SetUp() override
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            // The version has to be declared before a connection is allocated; the driver manager
            // refuses the allocation otherwise.
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
            std::string text = "DSN=QuarnTestDSN;UID=u;PWD=secret";
            ASSERT_EQ(SQL_SUCCESS, SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        // Children go before their parents: a connection must be disconnected before it is freed,
        // and the environment can go only once it has no connection left.
        void TearDown() override
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        // The by-value parameter supplies the writable buffer that SQLExecDirect's signature asks
        // for. Calling this again with the same text is how a running execution is polled.
        SQLRETURN ExecDirect(std::string in_text)
        {
            return SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(in_text.data()), SQL_NTS);
        }

        SQLHENV m_env = SQL_NULL_HANDLE;
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
        SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    };
}

using namespace AsyncDriverManagerTestDetail;

TEST_F(AsyncDriverManagerTest, AnAsynchronousStatementIsPolledToItsResults)
{
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("ROWS:3"));
    // A poll repeats the function that was started, here with the same text, until the real result
    // comes back.
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("ROWS:3"); }));
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_stmt, &columns)) << "the count answers at once";
    EXPECT_EQ(2, columns);
    // Each row's fetch is polled; the driver manager keeps a statement whose
    // asynchronous fetch ended with SQL_NO_DATA in its executing state, so
    // the test closes the cursor after the last row instead.
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(SQL_SUCCESS, Poll([&] { return SQLFetch(m_stmt); })) << row;
    }
    // The cursor must be closed before the statement can execute again.
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_stmt));

    // A running execution: other calls are refused, a cancel ends it.
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1 BLOCK"));
    // The pause gives the execution time to end by itself; the next call shows that it has not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1 BLOCK"));
    // While one function is still executing on the statement, a different one is a function
    // sequence error.
    EXPECT_EQ(SQL_ERROR, SQLFetch(m_stmt));
    EXPECT_EQ("HY010", FirstState(SQL_HANDLE_STMT, m_stmt));
    // The cancel only requests the end. Its outcome arrives through the next polls of the
    // execution itself, which finish with SQL_ERROR and HY008.
    EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(m_stmt)));
    EXPECT_EQ(SQL_ERROR, Poll([&] { return ExecDirect("COUNT:1 BLOCK"); }));
    EXPECT_EQ("HY008", FirstState(SQL_HANDLE_STMT, m_stmt));
    // The cancelled execution has been polled to its end, so the same statement accepts a new one.
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:5"));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("COUNT:5"); }));
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_stmt, &count));
    EXPECT_EQ(5, count);
}

TEST_F(AsyncDriverManagerTest, NarrowColumnNamesAreCutWithTheirFullLength)
{
    // Asynchronous mode is not turned on in this test, so the execution answers with its result
    // directly.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    // Room for two characters and the terminator: the four-character name comes back as "na",
    // while the length still reports 4.
    SQLCHAR name[3] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLDescribeCol(m_stmt, 2, name, sizeof(name), &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("na", std::string(reinterpret_cast<char*>(name)));
    EXPECT_EQ(4, length);
    EXPECT_EQ("01004", FirstState(SQL_HANDLE_STMT, m_stmt));
    SQLCHAR label[16] = {};
    SQLSMALLINT labelLength = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLColAttribute(m_stmt, 1, SQL_DESC_LABEL, label, sizeof(label), &labelLength, nullptr));
    EXPECT_EQ("id", std::string(reinterpret_cast<char*>(label)));
    EXPECT_EQ(2, labelLength);
}
