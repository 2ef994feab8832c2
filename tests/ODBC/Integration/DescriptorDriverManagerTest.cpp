// Descriptors as applications reach them through unixODBC: the statement's
// descriptor handles, fields read and written in the narrow forms, a
// descriptor the application allocates and installs, copies, and rows
// fetched from the local node into buffers described only through the
// application row descriptor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace DescriptorDriverManagerTestDetail
{
    // Only diagnostic record 1 is read, so a handle with several records reports just its first
    // SQLSTATE. The six-byte buffer holds the five characters and the terminator. With no record
    // to read, the result is an empty string, which fails a comparison with a real state instead
    // of matching by chance.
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

    // SetUp stops at an allocated but unconnected m_dbc, because the tests use different
    // connection strings. Each test therefore calls Connect first, and m_stmt stays null until
    // then.
    class DescriptorDriverManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
        }

        // Handles go child before parent: a connection must be disconnected before it can be
        // freed, and the environment outlives its connections. The statement needs no call of its
        // own, since SQLDisconnect frees the statements and descriptors still allocated on the
        // connection.
        void TearDown() override
        {
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        // The function must return void, because the ASSERT macros leave it with a plain return.
        void Connect(const std::string& in_text)
        {
            // SQLDriverConnect takes a non-const character pointer, so it is given a local copy
            // rather than the caller's string.
            std::string text = in_text;
            const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            ASSERT_TRUE(SQL_SUCCEEDED(rc)) << FirstState(SQL_HANDLE_DBC, m_dbc);
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        // The handle returned is whichever descriptor currently fills that role for the statement,
        // so asking for the ARD gives a different answer once another one is installed. It is
        // borrowed, not a new allocation. A failed call is recorded and yields the null handle.
        SQLHDESC Descriptor(SQLINTEGER in_attribute)
        {
            SQLHDESC descriptor = SQL_NULL_HDESC;
            EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_stmt, in_attribute, &descriptor, 0, nullptr));
            return descriptor;
        }

        SQLRETURN Run(const std::string& in_text)
        {
            std::string text = in_text;
            return SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        }

        SQLHENV m_env = SQL_NULL_HANDLE;
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
        SQLHSTMT m_stmt = SQL_NULL_HANDLE;
    };
}

using namespace DescriptorDriverManagerTestDetail;

TEST_F(DescriptorDriverManagerTest, FieldsOfTheStatementsDescriptorsInTheNarrowForms)
{
    Connect("DSN=QuarnTestDSN;UID=u;PWD=secret");
    SQLHDESC ard = Descriptor(SQL_ATTR_APP_ROW_DESC);
    SQLHDESC ird = Descriptor(SQL_ATTR_IMP_ROW_DESC);
    SQLHDESC ipd = Descriptor(SQL_ATTR_IMP_PARAM_DESC);

    // Starting at -1 makes the 0 expected below proof that the driver wrote the field.
    SQLSMALLINT count = -1;
    SQLINTEGER length = -1;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, &length));
    EXPECT_EQ(0, count);
    // The row array size is kept in the ARD header, so setting it on the statement must show as
    // SQL_DESC_ARRAY_SIZE in record 0.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(8), 0));
    SQLULEN size = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(ard, 0, SQL_DESC_ARRAY_SIZE, &size, 0, nullptr));
    EXPECT_EQ(8u, size);

    // Before anything ran, the IRD has nothing to say.
    EXPECT_EQ(SQL_ERROR, SQLGetDescField(ird, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    // The diagnostic belongs to the descriptor handle the failing call was made on, so it is
    // looked up there and not on the statement.
    EXPECT_EQ("HY007", FirstState(SQL_HANDLE_DESC, ird));
    EXPECT_EQ(SQL_ERROR, SQLSetDescField(ird, 1, SQL_DESC_NAME, nullptr, SQL_NTS));
    EXPECT_EQ("HY016", FirstState(SQL_HANDLE_DESC, ird));

    ASSERT_EQ(SQL_SUCCESS, Run("ROWS:1"));
    char name[16] = {};
    // The reported length is in bytes without the terminator, hence 4 for "name".
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(ird, 2, SQL_DESC_NAME, name, sizeof(name), &length));
    EXPECT_EQ(std::string("name"), name);
    EXPECT_EQ(4, length);

    // A name written narrow is read back narrow and wide.
    char parameter[] = "quantity";
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(ipd, 1, SQL_DESC_NAME, parameter, SQL_NTS));
    char back[32] = {};
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(ipd, 1, SQL_DESC_NAME, back, sizeof(back), &length));
    EXPECT_EQ(std::string("quantity"), back);
    SQLWCHAR wide[32] = {};
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescFieldW(ipd, 1, SQL_DESC_NAME, wide, sizeof(wide), &length));
    // The wide form also counts bytes, not characters: the 8 letters of "quantity" give 16 where
    // SQLWCHAR is two bytes.
    EXPECT_EQ(static_cast<SQLINTEGER>(8 * sizeof(SQLWCHAR)), length);
    EXPECT_EQ('q', wide[0]);

    SQLCHAR recordName[16] = {};
    SQLSMALLINT recordLength = 0;
    SQLSMALLINT type = 0;
    SQLSMALLINT nullable = -1;
    // The four null pointers skip the subtype, length, precision and scale outputs.
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescRec(ird, 1, recordName, sizeof(recordName), &recordLength, &type, nullptr,
                                         nullptr, nullptr, nullptr, &nullable));
    EXPECT_EQ(std::string("id"), reinterpret_cast<char*>(recordName));
    EXPECT_EQ(SQL_INTEGER, type);
    EXPECT_EQ(SQL_NO_NULLS, nullable);
}

TEST_F(DescriptorDriverManagerTest, AnAllocatedDescriptorServesAStatementUntilItIsFreed)
{
    Connect("DSN=QuarnTestDSN;UID=u;PWD=secret");
    // Kept before the replacement is installed, so that the end of the test can check that this
    // same handle comes back.
    SQLHDESC implicitArd = Descriptor(SQL_ATTR_APP_ROW_DESC);
    SQLHDESC own = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &own));
    SQLSMALLINT allocType = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(own, 0, SQL_DESC_ALLOC_TYPE, &allocType, 0, nullptr));
    EXPECT_EQ(SQL_DESC_ALLOC_USER, allocType);

    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, own, 0));
    // With the allocated descriptor installed, statement attributes that live in the ARD are
    // written to it, so 32 is read back from own.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(32), 0));
    SQLINTEGER bindType = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(own, 0, SQL_DESC_BIND_TYPE, &bindType, 0, nullptr));
    EXPECT_EQ(32, bindType);

    // The IRD of an executed statement copied onto it.
    ASSERT_EQ(SQL_SUCCESS, Run("ROWS:1"));
    ASSERT_EQ(SQL_SUCCESS, SQLCopyDesc(Descriptor(SQL_ATTR_IMP_ROW_DESC), own));
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(own, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(2, count);
    // Bind type has no meaning in an IRD, so the copy must leave the 32 set earlier untouched.
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(own, 0, SQL_DESC_BIND_TYPE, &bindType, 0, nullptr));
    EXPECT_EQ(32, bindType);
    // The integer column's type names a C type too; the character column's does not and stays the default.
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(own, 1, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr));
    EXPECT_EQ(SQL_C_LONG, type);
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(own, 2, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr));
    EXPECT_EQ(SQL_C_DEFAULT, type);
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_stmt));

    // Freed, it leaves the statement with its own ARD again.
    ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, own));
    EXPECT_EQ(implicitArd, Descriptor(SQL_ATTR_APP_ROW_DESC));
    // The statement's own descriptors are not the application's to free.
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_DESC, implicitArd));
}

TEST_F(DescriptorDriverManagerTest, RowsFromTheNodeLandInBuffersTheRowDescriptorNames)
{
    Connect("DSN=QuarnPlainDSN;QueryMode=1");
    // Column 1 through SQLSetDescRec on the statement's ARD.
    SQLHDESC ard = Descriptor(SQL_ATTR_APP_ROW_DESC);
    SQLINTEGER id = 0;
    SQLLEN idIndicator = 0;
    // One variable serves as both length and indicator: it receives the byte count, or
    // SQL_NULL_DATA for a null. No SQLBindCol is involved, so the fetch finds the buffer through
    // the descriptor alone.
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescRec(ard, 1, SQL_C_LONG, 0, sizeof(id), 0, 0, &id, &idIndicator, &idIndicator));
    ASSERT_EQ(SQL_SUCCESS, Run("SELECT id, d FROM quarn_fixture.floats WHERE id = 4"));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt));
    EXPECT_EQ(4, id);
    EXPECT_EQ(static_cast<SQLLEN>(sizeof(id)), idIndicator);
    // Reaching the end of the rows does not close the cursor, so it is closed explicitly before
    // the statement runs again.
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_stmt));
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_stmt));

    // Column 2 through the fields of an allocated descriptor, installed as the ARD.
    SQLHDESC own = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &own));
    char text[32] = {};
    SQLLEN textIndicator = 0;
    // The type goes first, because setting it resets dependent fields of the record to defaults.
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(own, 2, SQL_DESC_CONCISE_TYPE, reinterpret_cast<SQLPOINTER>(SQL_C_CHAR), 0));
    ASSERT_EQ(SQL_SUCCESS,
              SQLSetDescField(own, 2, SQL_DESC_OCTET_LENGTH, reinterpret_cast<SQLPOINTER>(sizeof(text)), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(own, 2, SQL_DESC_INDICATOR_PTR, &textIndicator, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(own, 2, SQL_DESC_OCTET_LENGTH_PTR, &textIndicator, 0));
    // The data pointer is what binds the record, and it goes last because setting a field such as
    // type or length afterwards would unbind it.
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(own, 2, SQL_DESC_DATA_PTR, text, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, own, 0));
    ASSERT_EQ(SQL_SUCCESS, Run("SELECT d, id FROM quarn_fixture.floats WHERE id = 2"));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt));
    // Column 2 is id here, since the select list is reversed. The integer 2 arrives as the text
    // "2" with length 1, while d is not delivered because record 1 has no buffer.
    EXPECT_EQ(std::string("2"), text);
    EXPECT_EQ(1, textIndicator);
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_stmt));

    // Unbinding through SQLFreeStmt empties the installed descriptor.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_UNBIND));
    // The count is the highest bound record, 2 before the unbind, and must drop to 0 in the
    // installed descriptor.
    SQLSMALLINT count = -1;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(own, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(0, count);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, own));
}
