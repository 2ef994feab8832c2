// Statements on a connection: allocation and freeing, statement attributes
// (defaults, value checks, substitution, what the connection hands down)
// and cursor names.
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceStatement.h"

using namespace QuarnOdbcTest;

namespace StatementTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;

    class StatementTest : public ConnectionFixture
    {
    protected:
        void Open()
        {
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
        }

        SQLHANDLE AllocStatement()
        {
            SQLHANDLE statement = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));
            return statement;
        }

        SQLRETURN Set(SQLHANDLE in_statement, SQLINTEGER in_attribute, quarn_unsigned_native in_value)
        {
            return CS::SQLSetStmtAttrW(in_statement, in_attribute, reinterpret_cast<SQLPOINTER>(in_value),
                                       SQL_IS_UINTEGER);
        }

        SQLRETURN GetNumber(SQLHANDLE in_statement, SQLINTEGER in_attribute, SQLULEN& out_value)
        {
            out_value = 0xDEADBEEF;
            return CS::SQLGetStmtAttrW(in_statement, in_attribute, &out_value, 0, nullptr);
        }

        SQLULEN Number(SQLHANDLE in_statement, SQLINTEGER in_attribute)
        {
            SQLULEN value = 0;
            EXPECT_EQ(SQL_SUCCESS, GetNumber(in_statement, in_attribute, value)) << in_attribute;
            return value;
        }

        SQLRETURN SetName(SQLHANDLE in_statement, const std::string& in_name)
        {
            Wide name(in_name);
            return CS::SQLSetCursorNameW(in_statement, name.Get(), SQL_NTS);
        }

        std::string Name(SQLHANDLE in_statement)
        {
            SQLWCHAR buffer[64] = {};
            SQLSMALLINT length = 0;
            EXPECT_EQ(SQL_SUCCESS, CS::SQLGetCursorNameW(in_statement, buffer, 64, &length));
            return N16(buffer, static_cast<size_t>(length));
        }
    };
}

using namespace StatementTestDetail;

TEST_F(StatementTest, StatementsLiveFromAllocationToTheirFreeOrTheDisconnect)
{
    SQLHANDLE statement = SQL_NULL_HANDLE;
    EXPECT_EQ(SQL_ERROR, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));
    EXPECT_EQ("08003", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(nullptr, statement);

    Open();
    SQLHANDLE first = AllocStatement();
    SQLHANDLE second = AllocStatement();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(Object(m_dbc).HasStatements());

    // An explicit descriptor lives on the connection until its disconnect.
    SQLHANDLE descriptor = SQL_NULL_HANDLE;
    EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &descriptor));
    EXPECT_NE(nullptr, Object(m_dbc).FindDescriptor(descriptor));

    // The other options of SQLFreeStmt keep the statement.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(first, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(first, SQL_UNBIND));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(first, SQL_RESET_PARAMS));
    // (Handles are the objects' addresses unless handle checking is on: a
    // freed handle is the driver manager's to refuse.)
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, first));
    EXPECT_EQ(1u, Object(m_dbc).GetStatements().size());

    // A disconnect frees what is left, and the connection can go.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
    EXPECT_FALSE(Object(m_dbc).HasStatements());
    EXPECT_EQ(nullptr, Object(m_dbc).FindDescriptor(descriptor));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, m_dbc));
    m_dbc = AllocConnection(m_env);
}

TEST_F(StatementTest, ANewStatementStartsFromTheDefaultsAndTheDataStoresOwnValues)
{
    Open();
    SQLHANDLE statement = AllocStatement();
    struct Case
    {
        SQLINTEGER m_attribute;
        SQLULEN m_value;
    };
    for (const Case& c : std::vector<Case>{{SQL_ATTR_CURSOR_TYPE, 0},
                                           {SQL_ATTR_CONCURRENCY, 1},
                                           {SQL_ROWSET_SIZE, 1},
                                           {SQL_ATTR_METADATA_ID, 0},
                                           {SQL_ATTR_CURSOR_SCROLLABLE, 0},
                                           {SQL_ATTR_USE_BOOKMARKS, 0},
                                           {SQL_ATTR_ASYNC_ENABLE, 0},
                                           {SQL_ATTR_QUERY_TIMEOUT, 0},
                                           {SQL_ATTR_MAX_ROWS, 0},
                                           {SQL_ATTR_MAX_LENGTH, 0},
                                           {SQL_ATTR_RETRIEVE_DATA, 1},
                                           {SQL_ATTR_NOSCAN, 0}})
    {
        EXPECT_EQ(c.m_value, Number(statement, c.m_attribute)) << c.m_attribute;
    }
}

TEST_F(StatementTest, AttributeValuesAreCheckedAndRefusalsChangeNothing)
{
    Open();
    SQLHANDLE statement = AllocStatement();
    struct Case
    {
        SQLINTEGER m_attribute;
        quarn_unsigned_native m_value;
        SQLRETURN m_rc;
        const char* m_states;
        SQLULEN m_after;
    };
    const std::vector<Case> cases = {
        // A scrollable cursor is asked for: the forward-only one stays, with a warning.
        {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, SQL_SUCCESS_WITH_INFO, "01S02", SQL_CURSOR_FORWARD_ONLY},
        {SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, SQL_ERROR, "HY024", SQL_CONCUR_READ_ONLY},
        {SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE, SQL_ERROR, "HY024", SQL_NONSCROLLABLE},
        {SQL_ATTR_USE_BOOKMARKS, SQL_UB_ON, SQL_ERROR, "HY024", SQL_UB_OFF},
        {SQL_ATTR_METADATA_ID, 2, SQL_ERROR, "HY024", 0},
        {SQL_ATTR_METADATA_ID, 1, SQL_SUCCESS, "", 1},
        {SQL_ROWSET_SIZE, 25, SQL_SUCCESS, "", 25},
        {SQL_ATTR_MAX_ROWS, 10, SQL_SUCCESS, "", 10},
        {SQL_ATTR_NOSCAN, 1, SQL_SUCCESS, "", 1},
        {SQL_ATTR_RETRIEVE_DATA, 2, SQL_ERROR, "HY024", 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_rc, Set(statement, c.m_attribute, c.m_value)) << c.m_attribute;
        EXPECT_EQ(c.m_states, States(SQL_HANDLE_STMT, statement)) << c.m_attribute;
        EXPECT_EQ(c.m_after, Number(statement, c.m_attribute)) << c.m_attribute;
    }
    // The sensitivity accepts only "insensitive".
    EXPECT_EQ(SQL_ERROR, Set(statement, SQL_ATTR_CURSOR_SENSITIVITY, SQL_UNSPECIFIED));
    EXPECT_EQ("HY024", States(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, Set(statement, SQL_ATTR_CURSOR_SENSITIVITY, SQL_INSENSITIVE));
}

TEST_F(StatementTest, ReadOnlyUnknownAndDescriptorAttributes)
{
    Open();
    SQLHANDLE statement = AllocStatement();
    struct Case
    {
        SQLINTEGER m_attribute;
        const char* m_setState;
    };
    for (const Case& c : std::vector<Case>{{SQL_ATTR_IMP_ROW_DESC, "HY017"},
                                           {SQL_ATTR_IMP_PARAM_DESC, "HY017"},
                                           {SQL_ATTR_ROW_NUMBER, "HY092"},
                                           {9999, "HY092"},
                                           {SQL_ATTR_APP_ROW_DESC, "HY024"}})
    {
        EXPECT_EQ(SQL_ERROR, Set(statement, c.m_attribute, 1)) << c.m_attribute;
        EXPECT_EQ(c.m_setState, States(SQL_HANDLE_STMT, statement)) << c.m_attribute;
    }
    SQLULEN value = 0;
    EXPECT_EQ(SQL_ERROR, GetNumber(statement, 9999, value));
    EXPECT_EQ("HY092", States(SQL_HANDLE_STMT, statement));
    // No cursor, so no current row.
    EXPECT_EQ(SQL_ERROR, GetNumber(statement, SQL_ATTR_ROW_NUMBER, value));
    EXPECT_EQ("24000", States(SQL_HANDLE_STMT, statement));
    // Automatic parameter description starts as the data store offers it,
    // and can be switched on only where it is offered.
    SQLUINTEGER autoIpd = 7;
    EXPECT_EQ(SQL_SUCCESS, CC::SQLGetConnectAttrW(m_dbc, SQL_ATTR_AUTO_IPD, &autoIpd, 0, nullptr));
    EXPECT_EQ(autoIpd, Number(statement, SQL_ATTR_ENABLE_AUTO_IPD));
    EXPECT_EQ(SQL_SUCCESS, Set(statement, SQL_ATTR_ENABLE_AUTO_IPD, 0));
    EXPECT_EQ(SQL_TRUE == autoIpd ? SQL_SUCCESS : SQL_ERROR, Set(statement, SQL_ATTR_ENABLE_AUTO_IPD, 1));
}

TEST_F(StatementTest, AValueBeyondTheDataStoresLimitIsReplacedUntilTheCursorCloses)
{
    Open();
    SQLHANDLE statement = AllocStatement();
    EXPECT_EQ(SQL_SUCCESS, Set(statement, SQL_ATTR_QUERY_TIMEOUT, 5));

    // Two replacements in a row: closing puts back the value from before the first.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Set(statement, SQL_ATTR_QUERY_TIMEOUT, 100));
    EXPECT_EQ("01S02", States(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(TEST_MAX_QUERY_TIMEOUT, Number(statement, SQL_ATTR_QUERY_TIMEOUT));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Set(statement, SQL_ATTR_QUERY_TIMEOUT, 200));
    EXPECT_EQ(TEST_MAX_QUERY_TIMEOUT, Number(statement, SQL_ATTR_QUERY_TIMEOUT));

    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(5u, Number(statement, SQL_ATTR_QUERY_TIMEOUT));
    // Nothing is left to put back.
    EXPECT_EQ(SQL_SUCCESS, Set(statement, SQL_ATTR_QUERY_TIMEOUT, 7));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(7u, Number(statement, SQL_ATTR_QUERY_TIMEOUT));
}

TEST_F(StatementTest, StatementAttributesSetOnTheConnectionReachItsStatements)
{
    Open();
    SQLHANDLE before = AllocStatement();
    EXPECT_EQ(SQL_SUCCESS, Set(before, SQL_ROWSET_SIZE, 9));
    EXPECT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(1),
                                                  SQL_IS_UINTEGER));
    EXPECT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(4),
                                                  SQL_IS_UINTEGER));
    // The connection refuses what a statement would refuse.
    EXPECT_EQ(SQL_ERROR, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_CONCURRENCY,
                                                reinterpret_cast<SQLPOINTER>(SQL_CONCUR_LOCK), SQL_IS_UINTEGER));
    SQLHANDLE after = AllocStatement();
    EXPECT_EQ(1u, Number(after, SQL_ATTR_METADATA_ID));
    EXPECT_EQ(4u, Number(after, SQL_ROWSET_SIZE));
    EXPECT_EQ(1u, Number(after, SQL_ATTR_CONCURRENCY));
    // A statement that existed already follows the statement attributes;
    // the metadata id, a connection attribute of its own, only starts new ones.
    EXPECT_EQ(0u, Number(before, SQL_ATTR_METADATA_ID));
    EXPECT_EQ(4u, Number(before, SQL_ROWSET_SIZE));
    EXPECT_EQ(1u, Number(before, SQL_ATTR_CONCURRENCY));

    // So do data store attributes, for existing and new statements alike.
    EXPECT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(12),
                                                  SQL_IS_UINTEGER));
    EXPECT_EQ(12u, Number(before, SQL_ATTR_MAX_ROWS));
    SQLHANDLE third = AllocStatement();
    EXPECT_EQ(12u, Number(third, SQL_ATTR_MAX_ROWS));
}

TEST_F(StatementTest, CursorNames)
{
    Open();
    SQLHANDLE first = AllocStatement();
    SQLHANDLE second = AllocStatement();
    const std::string handleText =
        std::to_string(static_cast<unsigned long long>(reinterpret_cast<SQLULEN>(first)));
    EXPECT_EQ("SQL_CUR" + handleText, Name(first));
    EXPECT_NE(Name(first), Name(second));

    struct Case
    {
        const char* m_name;
        SQLRETURN m_rc;
        const char* m_states;
    };
    for (const Case& c : std::vector<Case>{{"SQL_CURSOR", SQL_ERROR, "34000"},
                                           {"SQLCUR9", SQL_ERROR, "34000"},
                                           {"", SQL_ERROR, "34000"},
                                           {"sql_cur1", SQL_SUCCESS, ""},
                                           {"MySQL_CUR", SQL_SUCCESS, ""},
                                           {"orders", SQL_SUCCESS, ""}})
    {
        EXPECT_EQ(c.m_rc, SetName(first, c.m_name)) << c.m_name;
        EXPECT_EQ(c.m_states, States(SQL_HANDLE_STMT, first)) << c.m_name;
    }
    EXPECT_EQ("orders", Name(first));
    // A statement may take its own name again, another statement may not;
    // names differing only in case are different names.
    EXPECT_EQ(SQL_SUCCESS, SetName(first, "orders"));
    EXPECT_EQ(SQL_ERROR, SetName(second, "orders"));
    EXPECT_EQ("3C000", States(SQL_HANDLE_STMT, second));
    EXPECT_EQ(SQL_SUCCESS, SetName(second, "ORDERS"));

    // A short buffer gets as much as fits, the full length and 01004.
    SQLWCHAR buffer[4] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CS::SQLGetCursorNameW(first, buffer, 4, &length));
    EXPECT_EQ(6, length);
    EXPECT_EQ("ord", N16(buffer, 3));
    EXPECT_EQ("01004", States(SQL_HANDLE_STMT, first));
}
