// The driver as applications reach it, through unixODBC with the private
// configuration of the tests.  Over the test data source's library: the
// driver manager starts and stops it around every connection attempt,
// SQLConnect, SQLDriverConnect and SQLBrowseConnect, and statements whose
// narrow calls reach the wide forms.  Over the Cassandra library and the
// local node: the library starts its data source on every connection, and
// CQL is prepared, described and executed, refused with the node's message
// and answered by a catalog function.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

namespace DriverManagerTestDetail
{
    // One diagnostic record copied out of a handle, so it stays readable after later ODBC calls on
    // that handle have replaced its diagnostics.
    struct Record
    {
        std::string m_state;
        std::string m_text;
        SQLINTEGER m_native = 0;
    };

    // Reads the records by number from 1 upward until SQLGetDiagRec no longer succeeds, which is
    // SQL_NO_DATA past the last one, so a handle without records gives an empty vector. The next
    // ordinary ODBC call on a handle discards its records: call this straight after the call under
    // test.
    std::vector<Record> Records(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        std::vector<Record> result;
        for (SQLSMALLINT i = 1;; ++i)
        {
            // An SQLSTATE has five characters, and the sixth byte holds the terminator.
            SQLCHAR state[6] = {};
            SQLCHAR text[512] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            // A message longer than 511 characters returns SQL_SUCCESS_WITH_INFO, which counts as
            // success here: the record is kept with its text cut, and the loop goes on.
            if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, i, state, &native, text, sizeof(text), &length)))
            {
                return result;
            }
            result.push_back({reinterpret_cast<char*>(state), reinterpret_cast<char*>(text), native});
        }
    }

    class DriverManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            // The version has to be declared before a connection is allocated, as the driver
            // manager refuses SQL_HANDLE_DBC on an environment without one. The attribute is an
            // integer carried in the pointer argument.
            ASSERT_EQ(SQL_SUCCESS, SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
        }

        void TearDown() override
        {
            // Child before parent: an environment that still has a connection cannot be freed. A
            // connection also has to be disconnected before it is freed, which is left to each
            // test.
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        /// The records of a failed connection attempt to the DSN.
        std::vector<Record> FailedConnect(const char* in_dsn)
        {
            // SQLConnect takes a non-const SQLCHAR*, so the name is copied into a string whose
            // buffer is writable. SQL_NTS relies on the terminator that data() provides.
            std::string dsn(in_dsn);
            // Null user and password leave the credentials to the DSN alone.
            const SQLRETURN rc = SQLConnect(m_dbc, reinterpret_cast<SQLCHAR*>(dsn.data()), SQL_NTS, nullptr, 0,
                                            nullptr, 0);
            EXPECT_EQ(SQL_ERROR, rc) << in_dsn;
            return Records(SQL_HANDLE_DBC, m_dbc);
        }

        SQLHENV m_env = SQL_NULL_HANDLE;
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
    };

    // Looks at every record and not just the first, for checks where the position of the state
    // does not matter.
    bool HasState(const std::vector<Record>& in_records, const std::string& in_state)
    {
        for (const Record& record : in_records)
        {
            if (record.m_state == in_state)
            {
                return true;
            }
        }
        return false;
    }
}

using namespace DriverManagerTestDetail;

TEST_F(DriverManagerTest, TheLibraryStartsAndStopsAroundEveryConnectionAttempt)
{
    // Each attempt allocates the driver's environment and connection and
    // frees them again, so the library starts from scratch every time.  The
    // DSN lacks the credentials the test data store needs: 28000 first, then
    // 08001 naming both keys.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const std::vector<Record> records = FailedConnect("QuarnTestDSN");
        // Stops the test on a mismatch, because both records are indexed below.
        ASSERT_EQ(2u, records.size());
        EXPECT_EQ("28000", records[0].m_state) << records[0].m_text;
        EXPECT_EQ("08001", records[1].m_state) << records[1].m_text;
        EXPECT_NE(std::string::npos, records[1].m_text.find("{[PWD] [UID]}")) << records[1].m_text;
    }
    SQLCHAR out[256];
    SQLSMALLINT outLength = 0;
    // No DSN this time: the driver is named directly and UID is given, so the message has to name
    // PWD alone, where the DSN attempts above name both keys.
    std::string text = "DRIVER={Quarn Test Driver};Host=127.0.0.1;UID=u";
    // SQL_DRIVER_NOPROMPT rules out a dialog, so a missing key has to come back as an error.
    EXPECT_EQ(SQL_ERROR, SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                          sizeof(out), &outLength, SQL_DRIVER_NOPROMPT));
    const std::vector<Record> records = Records(SQL_HANDLE_DBC, m_dbc);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("28000", records[0].m_state);
    EXPECT_NE(std::string::npos, records[1].m_text.find("{[PWD]}")) << records[1].m_text;
}

TEST_F(DriverManagerTest, ConnectingThroughTheDriverManager)
{
    // SQLConnect with the DSN's host and the arguments' credentials.
    std::string dsn = "QuarnTestDSN";
    std::string user = "u";
    std::string password = "secret";
    ASSERT_EQ(SQL_SUCCESS, SQLConnect(m_dbc, reinterpret_cast<SQLCHAR*>(dsn.data()), SQL_NTS,
                                      reinterpret_cast<SQLCHAR*>(user.data()), SQL_NTS,
                                      reinterpret_cast<SQLCHAR*>(password.data()), SQL_NTS));
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_dbc, SQL_DATA_SOURCE_NAME, name, sizeof(name), &length));
    EXPECT_EQ("QuarnTestDSN", std::string(reinterpret_cast<char*>(name)));
    SQLUINTEGER autoCommit = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr));
    EXPECT_EQ(SQL_AUTOCOMMIT_ON, autoCommit);
    // Each of the three ways to connect uses the same m_dbc, so each has to disconnect before the
    // next one starts.
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_dbc));

    // SQLDriverConnect into a buffer one character short: connected, with 01004.
    std::string text = "DSN=QuarnTestDSN;UID=u;PWD=secret";
    // The completed string lists PWD before UID, although the input gives them the other way
    // round.
    const std::string expected = "DSN=QuarnTestDSN;PWD=secret;UID=u;";
    // The expected string has 34 characters and the buffer 34 bytes, with no room for the
    // terminator: 33 characters fit and the final semicolon is lost.
    std::vector<SQLCHAR> out(expected.size());
    SQLSMALLINT outLength = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out.data(),
                               static_cast<SQLSMALLINT>(out.size()), &outLength, SQL_DRIVER_NOPROMPT));
    EXPECT_TRUE(HasState(Records(SQL_HANDLE_DBC, m_dbc), "01004"));
    // The length reported is that of the whole string, 34, not the 33 characters written, so an
    // application can tell how large a buffer it needs.
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), outLength);
    EXPECT_EQ(expected.substr(0, expected.size() - 1), std::string(reinterpret_cast<char*>(out.data())));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_dbc));

    // SQLBrowseConnect: the request names what is missing, the answer connects.
    std::string first = "DSN=QuarnTestDSN";
    SQLCHAR browse[256] = {};
    // SQL_NEED_DATA leaves the browse open on m_dbc, and the next SQLBrowseConnect on the same
    // handle continues it.
    EXPECT_EQ(SQL_NEED_DATA, SQLBrowseConnect(m_dbc, reinterpret_cast<SQLCHAR*>(first.data()), SQL_NTS, browse,
                                              sizeof(browse), &outLength));
    // The asterisk marks an optional keyword in a browse result: the answer below leaves Port out
    // and still connects.
    EXPECT_EQ("PWD=?;UID=?;*Port=?;", std::string(reinterpret_cast<char*>(browse)));
    // Only the requested keys are sent. The DSN is remembered from the first call and appears
    // again in the completed string.
    std::string second = "UID=u;PWD=secret";
    EXPECT_EQ(SQL_SUCCESS, SQLBrowseConnect(m_dbc, reinterpret_cast<SQLCHAR*>(second.data()), SQL_NTS, browse,
                                            sizeof(browse), &outLength));
    EXPECT_EQ("DSN=QuarnTestDSN;PWD=secret;UID=u;", std::string(reinterpret_cast<char*>(browse)));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_dbc));
}

TEST_F(DriverManagerTest, StatementsThroughTheDriverManager)
{
    std::string text = "DSN=QuarnTestDSN;UID=u;PWD=secret";
    ASSERT_EQ(SQL_SUCCESS, SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));

    // Attributes and cursor names in the narrow forms, which the driver
    // manager hands to the wide ones.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(5), 0));
    // The driver writes a full SQLULEN, eight bytes on a 64-bit platform, so a narrower variable
    // would be overrun.
    SQLULEN maxRows = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(statement, SQL_ATTR_MAX_ROWS, &maxRows, 0, nullptr));
    EXPECT_EQ(5u, maxRows);
    // The static cursor is not taken as asked: the driver puts another value in its place, and
    // 01S02 reports the change as a warning, not an error.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLSetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    EXPECT_TRUE(HasState(Records(SQL_HANDLE_STMT, statement), "01S02"));
    // ODBC reserves names that begin with SQLCUR for the cursor names a driver generates, so the
    // application may not set one.
    std::string reserved = "SQLCUR1";
    EXPECT_EQ(SQL_ERROR, SQLSetCursorName(statement, reinterpret_cast<SQLCHAR*>(reserved.data()), SQL_NTS));
    EXPECT_TRUE(HasState(Records(SQL_HANDLE_STMT, statement), "34000"));
    std::string cursor = "orders";
    EXPECT_EQ(SQL_SUCCESS, SQLSetCursorName(statement, reinterpret_cast<SQLCHAR*>(cursor.data()), SQL_NTS));
    SQLCHAR name[32] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetCursorName(statement, name, sizeof(name), &length));
    EXPECT_EQ("orders", std::string(reinterpret_cast<char*>(name)));

    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    // A statement left allocated goes with the disconnect.
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));
    // The handle in statement is invalid from here on and must not be freed again.
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_dbc));
}

TEST_F(DriverManagerTest, TheDriverLibraryStartsItsDataSource)
{
    // The library registers its data source when it loads: through the
    // driver manager it starts and connects to the local node on every
    // attempt, and stops again after each disconnect.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::string dsn("QuarnPlainDSN");
        const SQLRETURN rc =
            SQLConnect(m_dbc, reinterpret_cast<SQLCHAR*>(dsn.data()), SQL_NTS, nullptr, 0, nullptr, 0);
        // Read whether or not the connect succeeded: a failure prints the first message, and a
        // success with warnings is still searched for IM004.
        const std::vector<Record> records = Records(SQL_HANDLE_DBC, m_dbc);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << (records.empty() ? "" : records[0].m_text);
        // IM004 is the driver manager's state for a driver whose environment could not be
        // allocated.
        EXPECT_FALSE(HasState(records, "IM004"));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_dbc));
    }
}

TEST_F(DriverManagerTest, AFailedConnectNamesTheHostThePortAndTheCause)
{
    // A port of the loopback that nothing listens on: bound, then let go.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_LE(0, probe);
    // Zero initialisation leaves the port at 0, which makes bind choose a free one; getsockname
    // then tells which. As listen is never called, a connect to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string freePort = std::to_string(ntohs(address.sin_port));
    ::close(probe);

    // One failing connection: the string to connect with, then the host, port, state and cause its
    // first record has to show. m_name only labels the failure output.
    struct Case
    {
        std::string m_name;
        std::string m_connection;
        std::string m_host;
        std::string m_port;
        const char* m_state;
        const char* m_cause;
    };
    std::vector<Case> cases = {{"no node", "DSN=QuarnPlainDSN;Host=127.0.0.1;Port=" + freePort, "127.0.0.1",
                                freePort, "08001", "Connection refused"}};
    // getenv returns null for an unset variable, which std::string must not be built from. Unset
    // and empty become the same, and both leave the optional case out.
    const auto env = [](const char* in_name) {
        const char* value = std::getenv(in_name);
        return std::string((nullptr == value) ? "" : value);
    };
    if (!env("QUARN_TEST_AUTH_HOST").empty())
    {
        cases.push_back({"wrong password",
                         "DSN=QuarnPlainDSN;AuthMech=1;Host=" + env("QUARN_TEST_AUTH_HOST") +
                             ";Port=" + env("QUARN_TEST_AUTH_PORT") + ";UID=" + env("QUARN_TEST_AUTH_USER") +
                             ";PWD=not-the-password",
                         env("QUARN_TEST_AUTH_HOST"), env("QUARN_TEST_AUTH_PORT"), "28000", "bad credentials"});
    }
    if (!env("QUARN_TEST_TLS_HOST").empty())
    {
        cases.push_back({"plain client, TLS node",
                         "DSN=QuarnPlainDSN;Host=" + env("QUARN_TEST_TLS_HOST") + ";Port=" + env("QUARN_TEST_TLS_PORT"),
                         env("QUARN_TEST_TLS_HOST"), env("QUARN_TEST_TLS_PORT"), "08001", ""});
    }
    // Set before connecting, since it bounds the login itself. It stays on m_dbc and so holds for
    // every case of the loop, 20 seconds each.
    ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(20), 0));
    for (const Case& c : cases)
    {
        // The case is const, while the call takes a writable buffer.
        std::string text = c.m_connection;
        EXPECT_EQ(SQL_ERROR, SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))
            << c.m_name;
        const std::vector<Record> records = Records(SQL_HANDLE_DBC, m_dbc);
        ASSERT_FALSE(records.empty()) << c.m_name;
        const Record& record = records[0];
        EXPECT_EQ(c.m_state, record.m_state) << c.m_name << ": " << record.m_text;
        // The native code is the same for every cause; only the state and the text tell the cases
        // apart.
        EXPECT_EQ(101005, record.m_native) << c.m_name;
        // Both elements have to be std::string for the braced list to have one type, hence the
        // explicit conversion of m_cause.
        for (const std::string& fragment :
             {"Unable to connect to the Cassandra cluster at " + c.m_host + " (port " + c.m_port + "): ",
              std::string(c.m_cause)})
        {
            EXPECT_NE(std::string::npos, record.m_text.find(fragment)) << c.m_name << ": " << record.m_text;
        }
        // Traces of the internals, such as message keys and source file names, must not show in
        // what the user reads.
        for (const char* inner : {"Unformatted", "LocalizableDiagnostic", "MessageKey=", ".cpp", ".rs:"})
        {
            EXPECT_EQ(std::string::npos, record.m_text.find(inner)) << c.m_name << ": " << record.m_text;
        }
    }
}

TEST_F(DriverManagerTest, CQLQueriesPrepareAndExecuteAgainstTheNode)
{
    // QueryMode=1 sends the statements as CQL.
    std::string text = "DSN=QuarnPlainDSN;QueryMode=1";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));

    // Prepared, described, executed: the narrow calls reach the wide forms.
    std::string query = "SELECT id, d, f FROM quarn_fixture.floats";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS));
    SQLSMALLINT columns = 0;
    // Asked before SQLExecute, so the count and the description below have to come from the
    // prepare alone.
    ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(statement, &columns));
    EXPECT_EQ(3, columns);
    SQLCHAR name[64] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    // Columns count from 1, so column 2 is d.
    ASSERT_EQ(SQL_SUCCESS,
              SQLDescribeCol(statement, 2, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable));
    EXPECT_EQ("d", std::string(reinterpret_cast<char*>(name)));
    EXPECT_EQ(SQL_DOUBLE, type);
    ASSERT_EQ(SQL_SUCCESS, SQLExecute(statement));
    SQLCHAR label[64] = {};
    SQLSMALLINT labelLength = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLColAttribute(statement, 1, SQL_DESC_LABEL, label, sizeof(label), &labelLength, nullptr));
    EXPECT_EQ("id", std::string(reinterpret_cast<char*>(label)));
    SQLLEN display = 0;
    // A numeric attribute comes back through the last argument as an SQLLEN, while a text one such
    // as the label above fills the character buffer.
    ASSERT_EQ(SQL_SUCCESS, SQLColAttribute(statement, 1, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display));
    // ODBC's display size for a 32-bit integer: ten digits and a sign, as in -2147483648.
    EXPECT_EQ(11, display);
    SQLLEN rows = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(statement, &rows));
    EXPECT_EQ(SQL_NO_DATA, SQLMoreResults(statement));
    // SQL_CLOSE succeeds even when no cursor is open, unlike SQLCloseCursor, which fails with
    // 24000.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_CLOSE));

    // CQL the node refuses fails with the node's message, and the
    // statement can go on.
    std::string bad = "SELECT nothing FROM quarn_fixture.no_such_table";
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(bad.data()), SQL_NTS));
    // Taken before the statement is used again, as the next call discards them.
    const std::vector<Record> records = Records(SQL_HANDLE_STMT, statement);
    ASSERT_FALSE(records.empty());
    EXPECT_NE(std::string::npos, records[0].m_text.find("no_such_table")) << records[0].m_text;
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(statement, &columns));
    EXPECT_EQ(3, columns);
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(statement));

    // A catalog function answers from the cluster's schema.
    ASSERT_EQ(SQL_SUCCESS, SQLTables(statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(statement, &columns));
    // columns still held 3 from the query, so 5 shows that the catalog result has replaced it:
    // catalog, schema, name, type and remarks.
    EXPECT_EQ(5, columns);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_dbc));
}
