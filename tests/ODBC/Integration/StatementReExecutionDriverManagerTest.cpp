// One statement handle through unixODBC against the local node, as an
// application uses it for a while: whatever failed on the handle before
// (a refused text, a failed direct execution or prepare, a failure while
// reading), a statement prepared next runs, closes and runs again with the
// same rows. The engine's refusals of a user's mistakes come back as 42000
// with a text that names the mistake, PIVOT's answers are those of the plain
// rows, and a prepare over an open cursor is refused for what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace StatementReExecutionTestDetail
{
    // Holds the SQLSTATE and message of one diagnostic record. Both strings are empty when the
    // handle had no record to give.
    struct Diagnostic
    {
        std::string m_state;
        std::string m_text;
    };

    // Reads record 1 only, the highest ranked one. The next ODBC call on the same handle replaces
    // its records, so this must run directly after the call under test.
    Diagnostic FirstDiagnostic(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        // Five characters of SQLSTATE and the terminating null.
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // A message longer than the buffer answers SQL_SUCCESS_WITH_INFO, which still counts as
        // success here, so its first 1023 characters are returned. SQL_NO_DATA, the answer for a
        // handle without records, does not count as success.
        if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length)))
        {
            return {};
        }
        return {reinterpret_cast<char*>(state), reinterpret_cast<char*>(text)};
    }

    // GoogleTest builds a new fixture for each test, so no handle passes from one test to another.
    // Within a test the environment stays, while Connect may replace the connection and its
    // statement.
    class StatementReExecutionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            // The version has to be set before a connection handle is allocated from the
            // environment; SQLAllocHandle is refused with HY010 otherwise.
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        }

        void TearDown() override
        {
            // An environment that still has connections cannot be freed, so the connection goes
            // first. This also runs after a skip or a fatal assertion.
            Disconnect();
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }

        /// A connection in the query mode with one statement handle; false
        /// (and the test skipped) without a node.
        bool Connect(int in_mode)
        {
            // Lets a test call Connect once per query mode: the second call starts from a new
            // connection and a new statement, not from the state the first mode left.
            Disconnect();
            EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
            std::string text = "DSN=QuarnPlainDSN;QueryMode=" + std::to_string(in_mode);
            const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            // The connection handle stays allocated after a failure, so that the caller can still
            // read its diagnostic. The skip is left to the caller too, because GTEST_SKIP returns
            // only from the function it stands in.
            if (!SQL_SUCCEEDED(rc))
            {
                return false;
            }
            m_connected = true;
            EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
            return true;
        }

        // Releases whatever exists, in the order ODBC asks for: statement, connection, handle.
        // Each step resets its member, so a second call, or one after a failed Connect, does
        // nothing wrong or twice.
        void Disconnect()
        {
            if (SQL_NULL_HANDLE != m_stmt)
            {
                SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
                m_stmt = SQL_NULL_HANDLE;
            }
            // A non-null m_dbc does not prove a connection, as a failed SQLDriverConnect leaves
            // one behind. SQLDisconnect on it would answer 08003, while freeing a connected handle
            // without disconnecting would be refused.
            if (m_connected)
            {
                SQLDisconnect(m_dbc);
                m_connected = false;
            }
            if (SQL_NULL_HANDLE != m_dbc)
            {
                SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
                m_dbc = SQL_NULL_HANDLE;
            }
        }

        SQLRETURN ExecDirect(const std::string& in_text)
        {
            // ODBC takes the text as a pointer to non-const characters, hence the copy. It may die
            // on return, since statement text is not a deferred argument.
            std::string text = in_text;
            return SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        }

        // Sends the text without executing it, so an error returned here was found at prepare
        // time.
        SQLRETURN Prepare(const std::string& in_text)
        {
            std::string text = in_text;
            return SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        }

        /// Every row of the open cursor, its cells as text joined by "|"
        /// ("NULL" for NULL), sorted; SQL_NO_DATA or an error ends the read.
        std::vector<std::string> Rows(SQLRETURN* out_lastReturn = nullptr)
        {
            // Works on any cursor shape, as the column count comes from the result itself. The
            // cursor is left open: the caller closes it with SQLFreeStmt before the handle is used
            // again.
            SQLSMALLINT columns = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_stmt, &columns));
            std::vector<std::string> rows;
            SQLRETURN rc = SQL_SUCCESS;
            // SQL_NO_DATA and SQL_ERROR both end the loop. A caller that must tell a complete read
            // from a broken one has to pass out_lastReturn.
            while (SQL_SUCCEEDED(rc = SQLFetch(m_stmt)))
            {
                std::string row;
                for (SQLSMALLINT column = 1; column <= columns; ++column)
                {
                    char cell[256] = {};
                    SQLLEN indicator = 0;
                    EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(m_stmt, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, cell,
                                                         sizeof(cell), &indicator)));
                    // A first cell 3 and a second cell that is NULL give "3|NULL". The indicator
                    // decides, because the buffer holds no text for a NULL.
                    row += (1 == column ? "" : "|") + std::string(SQL_NULL_DATA == indicator ? "NULL" : cell);
                }
                rows.push_back(row);
            }
            if (nullptr != out_lastReturn)
            {
                *out_lastReturn = rc;
            }
            // Without ORDER BY the row order is not promised, so results are compared as sorted
            // lists. The order is that of text: "10" comes before "2".
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        SQLHENV m_env = SQL_NULL_HANDLE;
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
        SQLHSTMT m_stmt = SQL_NULL_HANDLE;
        bool m_connected = false;
    };

    // The two statements run after each step: a grouping over one table, and a grouping with an
    // aggregate over a join.
    const char* const GROUPED = "SELECT status FROM quarn_demo.orders GROUP BY status";
    const char* const JOINED_AND_GROUPED =
        "SELECT c.name, COUNT(*) FROM quarn_demo.customers c JOIN quarn_demo.orders o "
        "ON c.customer_id = o.customer_id GROUP BY c.name";
}

using namespace StatementReExecutionTestDetail;

// Five steps with two statements each make ten rounds per mode, all on one statement handle. Each
// round therefore also inherits what the rounds before it left there.
TEST_F(StatementReExecutionTest, APreparedStatementRunsAgainAfterEveryKindOfFailureOnTheHandle)
{
    const struct
    {
        const char* m_what;
        // The lambdas capture the fixture, not the handle, so they use the statement of the
        // current mode although the table is built before the first Connect. Each must leave no
        // cursor open, or the prepare that follows would be refused.
        std::function<void()> m_step;
    } failures[] = {
        {"a direct text nobody can parse",
         [this] {
             // The default mode tries it as CQL too, and reports the node's refusal.
             EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT FROM"));
         }},
        {"a direct text naming no column",
         [this] { EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT nosuch FROM quarn_demo.orders")); }},
        {"a direct execution that fails while its rows are read",
         [this] {
             // The inner SELECT is not limited to one row, as a scalar subquery must be. The error
             // may come from the execution or from a later fetch, so last holds the execution's
             // answer until Rows overwrites it with that of the final fetch.
             SQLRETURN last = ExecDirect("SELECT (SELECT status FROM quarn_demo.orders) FROM quarn_demo.customers");
             if (SQL_SUCCEEDED(last))
             {
                 Rows(&last);
             }
             EXPECT_EQ(SQL_ERROR, last);
             // A failed fetch does not close the cursor. If the execution itself failed, there is
             // none and the close has no effect.
             SQLFreeStmt(m_stmt, SQL_CLOSE);
         }},
        {"a prepare nobody can parse",
         [this] { EXPECT_EQ(SQL_ERROR, Prepare("SELECT FROM")); }},
        {"a direct execution that ran",
         [this] {
             // A fatal failure here leaves only the lambda; the round goes on with its prepare.
             ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT customer_id FROM quarn_demo.customers"));
             EXPECT_EQ(5u, Rows().size());
             SQLFreeStmt(m_stmt, SQL_CLOSE);
         }},
    };
    for (int mode : {0, 2})
    {
        if (!Connect(mode))
        {
            GTEST_SKIP() << "no Cassandra node to connect to: " << FirstDiagnostic(SQL_HANDLE_DBC, m_dbc).m_state;
        }
        for (const auto& failure : failures)
        {
            for (const char* statement : {GROUPED, JOINED_AND_GROUPED})
            {
                SCOPED_TRACE("mode " + std::to_string(mode) + ", after " + failure.m_what + ": " + statement);
                failure.m_step();
                ASSERT_EQ(SQL_SUCCESS, Prepare(statement)) << FirstDiagnostic(SQL_HANDLE_STMT, m_stmt).m_text;
                ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_stmt)) << FirstDiagnostic(SQL_HANDLE_STMT, m_stmt).m_text;
                const std::vector<std::string> first = Rows();
                // Guards the comparison below, which two empty results would also satisfy.
                EXPECT_FALSE(first.empty());
                // SQL_CLOSE discards the cursor but keeps the prepared statement, so the second
                // SQLExecute needs no new prepare.
                ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
                ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_stmt)) << FirstDiagnostic(SQL_HANDLE_STMT, m_stmt).m_text;
                EXPECT_EQ(first, Rows());
                ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
            }
        }
    }
}

// Eleven texts are each sent directly and then prepared, on the same handle. No SQLExecute follows
// the prepare: the refusal has to come from SQLPrepare itself, with the same text.
TEST_F(StatementReExecutionTest, MistakesInTheStatementAreRefusedWithTextsThatNameThem)
{
    if (!Connect(0))
    {
        GTEST_SKIP() << "no Cassandra node to connect to";
    }
    const struct
    {
        const char* m_sql;
        // A fragment looked for inside the message, since the driver manager and the driver may
        // put prefixes before it.
        const char* m_text;
    } cases[] = {
        {"SELECT *", "SELECT * needs a FROM clause"},
        {"SELECT 0 AS \"\" FROM quarn_demo.orders", "A quoted name cannot be empty: \"\""},
        {"INSERT INTO quarn_demo.orders (customer_id, \"\") VALUES (1, 2)", "A quoted name cannot be empty: \"\""},
        {"DROP VIEW v CASCADE", "The SQL engine does not run DROP VIEW statements"},
        {"SELECT status FROM quarn_demo.orders WHERE DEFAULT = 1", "DEFAULT stands only for the value of a column"},
        {"SELECT * FROM quarn_demo.orders PIVOT (status FOR status IN ('open'))",
         "Each measure of PIVOT must be a call of an aggregate function"},
        // The keywords that may be names are names: the table is unknown.
        {"SELECT 1 FROM quarn_demo.INCLUDE", "INCLUDE does not exist"},
        {"INSERT INTO INCLUDE.items (id) VALUES (1)", "INCLUDE.items does not exist"},
        {"SELECT NULLS", "NULLS"},
        {"WITH c AS (SELECT customer_id FROM quarn_demo.customers) SELECT COUNT(*) FROM c",
         "does not read the common table expressions of a WITH clause: c"},
        {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id = :id", "Named parameters such as :id"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_sql);
        for (bool prepared : {false, true})
        {
            const SQLRETURN rc = prepared ? Prepare(c.m_sql) : ExecDirect(c.m_sql);
            EXPECT_EQ(SQL_ERROR, rc);
            const Diagnostic diagnostic = FirstDiagnostic(SQL_HANDLE_STMT, m_stmt);
            // Only the class 42 is checked, so a more specific state such as 42S02 for an unknown
            // table passes as well as 42000.
            EXPECT_EQ('4', diagnostic.m_state[0]) << diagnostic.m_state;
            EXPECT_EQ('2', diagnostic.m_state[1]) << diagnostic.m_state;
            EXPECT_NE(std::string::npos, diagnostic.m_text.find(c.m_text)) << diagnostic.m_text;
            // The file and line of an internal failure never reach the user.
            EXPECT_EQ(std::string::npos, diagnostic.m_text.find(".cpp")) << diagnostic.m_text;
        }
    }
    // A column named by itself and an expression over it, from a list of values.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT X AS Z, X + 1 FROM (VALUES (1)) V(X)"))
        << FirstDiagnostic(SQL_HANDLE_STMT, m_stmt).m_text;
    // The single value 1 gives X as 1 and X + 1 as 2. The query runs on the handle that has just
    // seen all the refusals.
    EXPECT_EQ((std::vector<std::string>{"1|2"}), Rows());
}

// Computes the expected answers in C++ from the unpivoted rows and compares them with the
// engine's, so no order data is written into the test.
TEST_F(StatementReExecutionTest, PivotCountsWhatThePlainRowsHold)
{
    for (int mode : {0, 2})
    {
        if (!Connect(mode))
        {
            GTEST_SKIP() << "no Cassandra node to connect to";
        }
        SCOPED_TRACE("mode " + std::to_string(mode));
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT customer_id, status, total FROM quarn_demo.orders"));
        // Per customer, index 0 counts delivered and index 1 shipped orders, the order of the
        // PIVOT's IN list.
        std::map<std::string, std::vector<int>> counts;
        std::map<std::string, double> delivered;
        for (const std::string& row : Rows())
        {
            // A row "7|delivered|20.5" splits into customer "7", rest "delivered|20.5" and status
            // "delivered"; the total is what follows the last separator.
            const std::string customer = row.substr(0, row.find('|'));
            const std::string rest = row.substr(row.find('|') + 1);
            const std::string status = rest.substr(0, rest.find('|'));
            std::vector<int>& count = counts[customer];
            // Fills in two zeros at a customer's first row and changes nothing later. A customer
            // with neither status keeps "0|0", which PIVOT must also return, as COUNT over no rows
            // is 0.
            count.resize(2);
            count[0] += ("delivered" == status) ? 1 : 0;
            count[1] += ("shipped" == status) ? 1 : 0;
            if ("delivered" == status)
            {
                delivered[customer] += std::stod(rest.substr(rest.find('|') + 1));
            }
        }
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        std::vector<std::string> expected;
        for (const auto& [customer, count] : counts)
        {
            expected.push_back(customer + "|" + std::to_string(count[0]) + "|" + std::to_string(count[1]));
        }
        // The map's key order is not enough: it puts "1" before "10", but as whole rows "10|"
        // sorts before "1|", because the separator ranks after the digits.
        std::sort(expected.begin(), expected.end());
        // The derived table leaves total out on purpose. PIVOT groups by each column it does not
        // name, so total would split a customer into several rows.
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT * FROM (SELECT customer_id, status FROM quarn_demo.orders) o "
                                          "PIVOT (COUNT(*) FOR status IN ('delivered', 'shipped'))"))
            << FirstDiagnostic(SQL_HANDLE_STMT, m_stmt).m_text;
        EXPECT_EQ(expected, Rows());
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        // Straight over the table, the columns not named by the PIVOT group.
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT COUNT(*) FROM quarn_demo.orders PIVOT (COUNT(*) FOR status IN ('open'))"))
            << FirstDiagnostic(SQL_HANDLE_STMT, m_stmt).m_text;
        // An aggregate without GROUP BY gives exactly one row; its value is not compared.
        EXPECT_EQ(1u, Rows().size());
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        // SUM is NULL for a customer without delivered orders. The WHERE drops those rows, which
        // matches the delivered map, where such customers have no entry.
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT customer_id, d FROM (SELECT customer_id, status, total FROM "
                                          "quarn_demo.orders) o PIVOT (SUM(total) FOR status IN ('delivered' AS d)) p "
                                          "WHERE d IS NOT NULL"))
            << FirstDiagnostic(SQL_HANDLE_STMT, m_stmt).m_text;
        const std::vector<std::string> sums = Rows();
        ASSERT_EQ(delivered.size(), sums.size());
        for (const std::string& row : sums)
        {
            const std::string customer = row.substr(0, row.find('|'));
            // The equal sizes checked above and a successful lookup for each row show that the
            // customers agree. The comparison allows a few units in the last place, as the
            // additions may have run in another order.
            EXPECT_DOUBLE_EQ(delivered.at(customer), std::stod(row.substr(row.find('|') + 1))) << row;
        }
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
}

TEST_F(StatementReExecutionTest, APrepareOverAnOpenCursorIsAnInvalidCursorStateThatSaysSo)
{
    if (!Connect(0))
    {
        GTEST_SKIP() << "no Cassandra node to connect to";
    }
    // Before the first fetch the driver manager passes the call on (after
    // one it answers 24000 itself).
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT customer_id FROM quarn_demo.customers"));
    // The cursor of the execution above is open although no row was fetched, and that alone must
    // stop the prepare.
    EXPECT_EQ(SQL_ERROR, Prepare("SELECT name FROM quarn_demo.customers"));
    const Diagnostic diagnostic = FirstDiagnostic(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("24000", diagnostic.m_state);
    EXPECT_NE(std::string::npos, diagnostic.m_text.find("cursor is open")) << diagnostic.m_text;
    // Closed, the handle takes the prepare.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, Prepare("SELECT name FROM quarn_demo.customers"));
}
