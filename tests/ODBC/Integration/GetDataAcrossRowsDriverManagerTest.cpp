// SQLGetData on every row of a result through unixODBC against the local
// node, in both query modes, as an application that reads a column with one
// C type and then asks for it again with another does: the second read of a
// value is SQL_NO_DATA, and the next row's read with the second type gets
// that type's value and length and writes nothing past its buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace GetDataAcrossRowsTestDetail
{
    class GetDataAcrossRowsTest : public ::testing::TestWithParam<int>
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
            std::string text = "DSN=QuarnPlainDSN;QueryMode=" + std::to_string(GetParam());
            if (!SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            {
                GTEST_SKIP() << "no node";
            }
            m_connected = true;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        void TearDown() override
        {
            if (SQL_NULL_HANDLE != m_stmt)
            {
                SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            }
            if (m_connected)
            {
                SQLDisconnect(m_dbc);
            }
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        void Execute()
        {
            SQLFreeStmt(m_stmt, SQL_CLOSE);
            std::string query = "SELECT customer_id, name FROM quarn_demo.customers";
            ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS));
        }

        SQLHENV m_env = SQL_NULL_HENV;
        SQLHDBC m_dbc = SQL_NULL_HDBC;
        SQLHSTMT m_stmt = SQL_NULL_HSTMT;
        bool m_connected = false;
    };

    TEST_P(GetDataAcrossRowsTest, AChangeOfCTypeAfterTheLastReadOfAValueHoldsForTheNextRow)
    {
        // The ids and names as a plain reader gets them.
        Execute();
        std::vector<SQLINTEGER> ids;
        std::vector<std::string> names;
        while (SQL_SUCCEEDED(SQLFetch(m_stmt)))
        {
            SQLINTEGER id = 0;
            char name[256] = {};
            SQLLEN length = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_stmt, 1, SQL_C_SLONG, &id, 0, &length));
            ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(m_stmt, 2, SQL_C_CHAR, name, sizeof(name), &length)));
            ids.push_back(id);
            names.push_back(SQL_NULL_DATA == length ? std::string("<null>") : std::string(name));
        }
        ASSERT_GE(ids.size(), 3u);

        // Each row reads the id as a big integer, asks for it again as an
        // integer (the value is read: SQL_NO_DATA), and the next row reads
        // it as that integer; the name goes in two parts of each row.
        Execute();
        for (size_t row = 0; row < ids.size(); ++row)
        {
            SCOPED_TRACE(row);
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt));
            SQLLEN length = 0;
            if (0 == row % 2)
            {
                SQLBIGINT wide = 0;
                EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_stmt, 1, SQL_C_SBIGINT, &wide, 0, &length));
                EXPECT_EQ(ids[row], wide);
                EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLBIGINT)), length);
            }
            else
            {
                SQLINTEGER guarded[2] = {0, -7};
                EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_stmt, 1, SQL_C_SLONG, &guarded[0], 0, &length));
                EXPECT_EQ(ids[row], guarded[0]);
                EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), length);
                EXPECT_EQ(-7, guarded[1]);
            }
            SQLINTEGER again = 0;
            EXPECT_EQ(SQL_NO_DATA, SQLGetData(m_stmt, 1, SQL_C_SLONG, &again, 0, &length));

            std::string name;
            char part[4] = {};
            SQLRETURN rc = SQL_SUCCESS_WITH_INFO;
            while (SQL_SUCCESS_WITH_INFO == rc)
            {
                rc = SQLGetData(m_stmt, 2, SQL_C_CHAR, part, sizeof(part), &length);
                if (SQL_NULL_DATA == length)
                {
                    name = "<null>";
                    break;
                }
                if (SQL_SUCCEEDED(rc))
                {
                    name += part;
                }
            }
            EXPECT_EQ(names[row], name);
            EXPECT_EQ(SQL_NO_DATA, SQLGetData(m_stmt, 2, SQL_C_CHAR, part, sizeof(part), &length));
        }
        EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_stmt));
    }

    INSTANTIATE_TEST_SUITE_P(QueryModes, GetDataAcrossRowsTest, ::testing::Values(0, 1),
                             [](const ::testing::TestParamInfo<int>& in_info) {
                                 return 0 == in_info.param ? std::string("SqlMode") : std::string("CqlMode");
                             });
}
