// Values supplied at execution time as applications send them through
// unixODBC: SQLExecDirect and SQLExecute answer SQL_NEED_DATA, SQLParamData
// names each parameter by its bound pointer, SQLPutData sends the pieces,
// and the last SQLParamData runs the statement.  The test data store's
// "EXPECTPUSH:" fails the execution unless the pushed bytes are the ones
// named, so a value that lost or doubled a piece shows.
#include <gtest/gtest.h>

#include <string>

#include <sql.h>
#include <sqlext.h>

namespace DataAtExecutionDriverManagerTestDetail
{
    std::string FirstState(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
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

    class DataAtExecutionDriverManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
            std::string text = "DSN=QuarnTestDSN;UID=u;PWD=secret";
            const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            ASSERT_TRUE(SQL_SUCCEEDED(rc)) << FirstState(SQL_HANDLE_DBC, m_dbc);
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_VARCHAR, 0, 0,
                                                    m_first, sizeof(m_first), &m_firstLength));
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_stmt, 2, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_VARCHAR, 0, 0,
                                                    m_second, sizeof(m_second), &m_secondLength));
        }

        void TearDown() override
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        SQLRETURN Run(const std::string& in_text)
        {
            std::string text = in_text;
            return SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        }

        SQLRETURN Put(const char* in_piece, SQLLEN in_length = SQL_NTS)
        {
            return SQLPutData(m_stmt, const_cast<char*>(in_piece), in_length);
        }

        /// The next parameter asked for: its token.
        SQLPOINTER Next()
        {
            SQLPOINTER token = nullptr;
            EXPECT_EQ(SQL_NEED_DATA, SQLParamData(m_stmt, &token)) << FirstState(SQL_HANDLE_STMT, m_stmt);
            return token;
        }

        SQLHENV m_env = SQL_NULL_HENV;
        SQLHDBC m_dbc = SQL_NULL_HDBC;
        SQLHSTMT m_stmt = SQL_NULL_HSTMT;
        char m_first[8] = "";
        char m_second[8] = "";
        SQLLEN m_firstLength = SQL_DATA_AT_EXEC;
        SQLLEN m_secondLength = SQL_LEN_DATA_AT_EXEC(0);
    };
}

using namespace DataAtExecutionDriverManagerTestDetail;

TEST_F(DataAtExecutionDriverManagerTest, EachParameterIsAskedForAndItsPiecesReachTheDataStoreInOrder)
{
    ASSERT_EQ(SQL_NEED_DATA, Run("PARAMS:2 COUNT:1 EXPECTPUSH:abcdeXY")) << FirstState(SQL_HANDLE_STMT, m_stmt);
    // Other calls are out of sequence, both where the driver manager says so and where the driver does.
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_ERROR, SQLNumResultCols(m_stmt, &columns));
    EXPECT_EQ("HY010", FirstState(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, Put("a"));
    EXPECT_EQ("HY010", FirstState(SQL_HANDLE_STMT, m_stmt));

    EXPECT_EQ(static_cast<SQLPOINTER>(m_first), Next());
    EXPECT_EQ(SQL_SUCCESS, Put("abc"));
    EXPECT_EQ(SQL_SUCCESS, Put("dexx", 2));
    EXPECT_EQ(static_cast<SQLPOINTER>(m_second), Next());
    EXPECT_EQ(SQL_SUCCESS, Put("XY"));
    EXPECT_EQ(SQL_SUCCESS, SQLParamData(m_stmt, nullptr)) << FirstState(SQL_HANDLE_STMT, m_stmt);
    SQLLEN rows = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_stmt, &rows));
    EXPECT_EQ(1, rows);

    // A prepared statement asks again on every execution; a wrong value shows as a failed execution.
    std::string text = "PARAMS:2 COUNT:1 EXPECTPUSH:12";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS));
    for (const char* second : {"2", "3"})
    {
        ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_stmt)) << FirstState(SQL_HANDLE_STMT, m_stmt);
        Next();
        EXPECT_EQ(SQL_SUCCESS, Put("1"));
        Next();
        EXPECT_EQ(SQL_SUCCESS, Put(second));
        EXPECT_EQ(('2' == second[0]) ? SQL_SUCCESS : SQL_ERROR, SQLParamData(m_stmt, nullptr));
        SQLFreeStmt(m_stmt, SQL_CLOSE);
    }
}

TEST_F(DataAtExecutionDriverManagerTest, APieceAfterNullAndACancelLeaveTheSequence)
{
    // HY020: nothing may follow a NULL piece; the statement is out of the sequence afterwards.
    ASSERT_EQ(SQL_NEED_DATA, Run("PARAMS:2 COUNT:1"));
    Next();
    EXPECT_EQ(SQL_SUCCESS, Put(nullptr, SQL_NULL_DATA));
    EXPECT_EQ(SQL_ERROR, Put("a"));
    EXPECT_EQ("HY020", FirstState(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, Put("a"));
    EXPECT_EQ("HY010", FirstState(SQL_HANDLE_STMT, m_stmt));

    // SQLCancel drops the values sent so far; the next execution starts from scratch.
    ASSERT_EQ(SQL_NEED_DATA, Run("PARAMS:2 COUNT:1 EXPECTPUSH:pq"));
    Next();
    EXPECT_EQ(SQL_SUCCESS, Put("zz"));
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    ASSERT_EQ(SQL_NEED_DATA, Run("PARAMS:2 COUNT:1 EXPECTPUSH:pq")) << FirstState(SQL_HANDLE_STMT, m_stmt);
    Next();
    EXPECT_EQ(SQL_SUCCESS, Put("p"));
    Next();
    EXPECT_EQ(SQL_SUCCESS, Put("q"));
    EXPECT_EQ(SQL_SUCCESS, SQLParamData(m_stmt, nullptr)) << FirstState(SQL_HANDLE_STMT, m_stmt);
}
