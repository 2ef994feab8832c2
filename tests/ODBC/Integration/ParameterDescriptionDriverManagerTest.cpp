// Automatic parameter description as applications reach it through
// unixODBC: a connection whose data store describes parameters (the test
// data store with AutoIpd=1) answers SQL_ATTR_AUTO_IPD with true, a prepare
// fills the implementation parameter descriptor from the data store's
// executor ("DESCRIBE:"), and SQLNumParams, SQLDescribeParam and the
// descriptor's fields report it; a data store that leaves a parameter out
// fails the prepare.  A connection whose data store does not describe them
// refuses the statement attribute.
#include <gtest/gtest.h>

#include <string>

#include <sql.h>
#include <sqlext.h>

namespace ParameterDescriptionDriverManagerTestDetail
{
    // The first diagnostic record of a handle, copied into strings of its own. Without a record
    // the strings stay empty and the native code 0, so a comparison with an expected SQLSTATE
    // fails.
    struct FirstRecord
    {
        std::string m_state;
        SQLINTEGER m_native = 0;
        std::string m_text;
    };

    // Reads record 1 only. The next ODBC call on the handle replaces its diagnostics, so call this
    // straight after the call in question; SQLGetDiagRec posts none itself, so reading twice gives
    // the same record.
    FirstRecord First(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        // Five characters of SQLSTATE and the terminator.
        SQLCHAR state[6] = {};
        SQLCHAR text[512] = {};
        FirstRecord record;
        SQLSMALLINT length = 0;
        // SQL_SUCCESS_WITH_INFO counts as success, so a message longer than 511 characters is
        // kept, cut short.
        if (SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, 1, state, &record.m_native, text, sizeof(text), &length)))
        {
            record.m_state = reinterpret_cast<char*>(state);
            record.m_text = reinterpret_cast<char*>(text);
        }
        return record;
    }

    class ParameterDescriptionDriverManagerTest : public ::testing::Test
    {
    protected:
        // Stops at the connection handle, because a statement can be allocated only once
        // connected; Connect does that. The ODBC version has to be set before a connection is
        // allocated from the environment.
        void SetUp() override
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
        }

        // Frees from child to parent, since an environment cannot go before its connection, nor a
        // connection before it is disconnected. It runs after a failed assertion too, when some
        // handles may still be null, so the answers are not checked.
        void TearDown() override
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        void Connect(const std::string& in_text)
        {
            // A writable copy, as the ODBC call takes a pointer to non-const characters.
            std::string text = in_text;
            const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            ASSERT_TRUE(SQL_SUCCEEDED(rc)) << First(SQL_HANDLE_DBC, m_dbc).m_text;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        // Hands back the return code without checking it, because a test also prepares a statement
        // that has to fail.
        SQLRETURN Prepare(const std::string& in_text)
        {
            std::string text = in_text;
            return SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        }

        // Reads the connection's attribute and the statement's and expects them to agree. Both
        // start at 7, neither SQL_TRUE (1) nor SQL_FALSE (0), so a value the driver never wrote
        // cannot pass the caller's comparison. The widths differ: SQLUINTEGER for the connection,
        // SQLULEN for the statement.
        SQLULEN AutoIpd()
        {
            SQLUINTEGER connection = 7;
            EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTO_IPD, &connection, 0, nullptr));
            SQLULEN statement = 7;
            EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_stmt, SQL_ATTR_ENABLE_AUTO_IPD, &statement, 0, nullptr));
            EXPECT_EQ(connection, statement);
            return statement;
        }

        SQLHENV m_env = SQL_NULL_HANDLE;
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
        SQLHSTMT m_stmt = SQL_NULL_HANDLE;
    };
}

using namespace ParameterDescriptionDriverManagerTestDetail;

TEST_F(ParameterDescriptionDriverManagerTest, APrepareReportsTheDataStoresParametersAndTheStatementRunsOnThem)
{
    Connect("DSN=QuarnTestDSN;UID=u;PWD=secret;AutoIpd=1");
    EXPECT_EQ(static_cast<SQLULEN>(SQL_TRUE), AutoIpd());

    // The checks below read this back: type 4 is SQL_INTEGER, 12/20 is SQL_VARCHAR of size 20, one
    // row is counted, and "ab" is the value put at execution.
    ASSERT_EQ(SQL_SUCCESS, Prepare("DESCRIBE:4,12/20 COUNT:1 EXPECTPUSH:ab")) << First(SQL_HANDLE_STMT, m_stmt).m_text;
    SQLSMALLINT parameters = -1;
    ASSERT_EQ(SQL_SUCCESS, SQLNumParams(m_stmt, &parameters));
    EXPECT_EQ(2, parameters);
    SQLSMALLINT type = -1;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    ASSERT_EQ(SQL_SUCCESS, SQLDescribeParam(m_stmt, 1, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_INTEGER, type);
    EXPECT_EQ(SQL_NO_NULLS, nullable);
    ASSERT_EQ(SQL_SUCCESS, SQLDescribeParam(m_stmt, 2, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(20u, size);

    // The statement's own implicit descriptor: it is freed with the statement, never by itself.
    SQLHDESC ipd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_stmt, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
    SQLSMALLINT count = -1;
    // The count is a header field, so the record number 0 plays no part; parameter records start
    // at 1.
    ASSERT_EQ(SQL_SUCCESS, SQLGetDescField(ipd, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(2, count);
    SQLSMALLINT concise = -1;
    ASSERT_EQ(SQL_SUCCESS, SQLGetDescField(ipd, 2, SQL_DESC_CONCISE_TYPE, &concise, 0, nullptr));
    EXPECT_EQ(SQL_VARCHAR, concise);

    // Binding rewrites the described records; the statement then runs on them.
    SQLINTEGER number = 5;
    // Parameter 1 goes as NULL, so the 5 in its buffer is not sent.
    SQLLEN numberLength = SQL_NULL_DATA;
    char text[8] = "";
    SQLLEN textLength = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_INTEGER, 0, 0, &number,
                                            sizeof(number), &numberLength));
    // Bound as SQL_LONGVARCHAR, not as the described SQL_VARCHAR, so that the descriptor shows
    // whether the binding replaced the record.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_stmt, 2, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_LONGVARCHAR, 8, 0, text,
                                            sizeof(text), &textLength));
    ASSERT_EQ(SQL_SUCCESS, SQLGetDescField(ipd, 2, SQL_DESC_CONCISE_TYPE, &concise, 0, nullptr));
    EXPECT_EQ(SQL_LONGVARCHAR, concise);
    ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_stmt)) << First(SQL_HANDLE_STMT, m_stmt).m_text;
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, SQLParamData(m_stmt, &token));
    // The token is the buffer address given at binding, which tells the application which
    // parameter is wanted.
    EXPECT_EQ(text, token);
    ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_stmt, const_cast<char*>("ab"), SQL_NTS)) << First(SQL_HANDLE_STMT, m_stmt).m_text;
    // No parameter is left to supply, so this second call runs the statement and its answer is
    // that of the execution.
    EXPECT_EQ(SQL_SUCCESS, SQLParamData(m_stmt, &token)) << First(SQL_HANDLE_STMT, m_stmt).m_text;
    SQLLEN rows = -1;
    ASSERT_EQ(SQL_SUCCESS, SQLRowCount(m_stmt, &rows));
    EXPECT_EQ(1, rows);
    ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));

    // A data store that leaves parameter 2 out: the prepare fails and nothing is prepared.
    EXPECT_EQ(SQL_ERROR, Prepare("DESCRIBE:4,- COUNT:1"));
    // Taken before SQLExecute below replaces the statement's diagnostics.
    const FirstRecord record = First(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("HY000", record.m_state);
    EXPECT_EQ(1719, record.m_native);
    EXPECT_NE(std::string::npos, record.m_text.find("did not describe parameter 2 of the statement's 2 parameters"))
        << record.m_text;
    // The statement prepared successfully earlier must not run in place of the failed one: the
    // call is a sequence error.
    EXPECT_EQ(SQL_ERROR, SQLExecute(m_stmt));
    EXPECT_EQ("HY010", First(SQL_HANDLE_STMT, m_stmt).m_state);
}

TEST_F(ParameterDescriptionDriverManagerTest, ADataStoreThatDoesNotDescribeParametersRefusesTheStatementAttribute)
{
    Connect("DSN=QuarnTestDSN;UID=u;PWD=secret");
    EXPECT_EQ(static_cast<SQLULEN>(SQL_FALSE), AutoIpd());
    // Only switching the attribute on is refused; setting SQL_FALSE, the value it already has,
    // succeeds below.
    EXPECT_EQ(SQL_ERROR, SQLSetStmtAttr(m_stmt, SQL_ATTR_ENABLE_AUTO_IPD, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0));
    const FirstRecord record = First(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("HYC00", record.m_state);
    EXPECT_EQ(1136, record.m_native);
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_ENABLE_AUTO_IPD, reinterpret_cast<SQLPOINTER>(SQL_FALSE), 0));
    // Neither the refused call nor the accepted one changed the value.
    EXPECT_EQ(static_cast<SQLULEN>(SQL_FALSE), AutoIpd());
}
