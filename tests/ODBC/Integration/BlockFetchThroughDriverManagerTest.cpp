// Rows of the local Cassandra node read into application buffers through
// unixODBC: rowsets bound column-wise and row-wise with their status arrays
// and rows-fetched counts, truncation and NULL without an indicator, values
// read in parts with SQLGetData, and the ODBC 2 block fetch.  The counts and
// indicators are 64-bit: every one starts as a pattern in all eight bytes,
// so a driver writing only four of them shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace BlockFetchTestDetail
{
    // If a driver stored a count of 3 in the low four bytes only, the variable would read
    // 0xA5A5A5A500000003 and the comparison with 3 would fail.
    constexpr SQLULEN ULEN_PATTERN = 0xA5A5A5A5A5A5A5A5ull;
    // The same bits as a signed value are negative and differ from SQL_NULL_DATA and SQL_NO_TOTAL,
    // so an untouched indicator cannot be mistaken for an answer.
    constexpr SQLLEN LEN_PATTERN = static_cast<SQLLEN>(0xA5A5A5A5A5A5A5A5ull);

    // Collects the SQLSTATE of each record in order, counting up from 1 until SQLGetDiagRec has no
    // more to give. A message cut at 512 bytes still counts as success, so a long text does not
    // end the list early. Reading does not clear the records, but the next call on the handle
    // does.
    std::vector<std::string> States(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        std::vector<std::string> states;
        for (SQLSMALLINT i = 1;; ++i)
        {
            SQLCHAR state[6] = {};
            SQLCHAR text[512] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, i, state, &native, text, sizeof(text), &length)))
            {
                return states;
            }
            states.emplace_back(reinterpret_cast<char*>(state));
        }
    }

    class BlockFetchTest : public ::testing::Test
    {
    protected:
        // Skips, fails or leaves a connected statement ready. On the first two the test body does
        // not run but TearDown does, which is why the handles start as null and the connection has
        // its own flag.
        void SetUp() override
        {
            // Only an environment that names no node skips; a node that is
            // named but cannot be reached is a failure.
            const char* host = std::getenv("QUARN_TEST_CASSANDRA_HOST");
            const char* port = std::getenv("QUARN_TEST_CASSANDRA_PORT");
            if ((nullptr == host) || (nullptr == port))
            {
                GTEST_SKIP() << "QUARN_TEST_CASSANDRA_HOST/PORT are not set: no node is configured";
            }
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(m_version), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
            std::string in = std::string("DSN=QuarnPlainDSN;QueryMode=1;Host=") + host + ";Port=" + port;
            const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            if (!SQL_SUCCEEDED(rc))
            {
                // A failed connect leaves its records on the connection handle, and they have to
                // be read before TearDown frees it.
                const auto states = States(SQL_HANDLE_DBC, m_dbc);
                FAIL() << "the node at " << host << ":" << port << " refused the connection: "
                       << (states.empty() ? "no diagnostic" : states[0]);
            }
            // Set only after a successful connect, so TearDown does not disconnect a connection
            // that was never opened.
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

        // Copies the text because SQLExecDirect takes a non-const pointer.
        SQLRETURN Exec(const std::string& in_text)
        {
            std::string text = in_text;
            return SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        }

        // For attributes whose value is an integer: it travels in the pointer argument itself. A
        // failed assertion here leaves only this helper; the test is marked as failed but carries
        // on.
        void SetAttr(SQLINTEGER in_attribute, SQLULEN in_value)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0));
        }

        // For attributes that hold an address. The statement keeps the pointer and writes through
        // it on later fetches, so the target must live as long as the fetches do.
        void SetAttrPointer(SQLINTEGER in_attribute, void* in_pointer)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, in_attribute, in_pointer, 0));
        }

        SQLINTEGER m_version = SQL_OV_ODBC3;
        SQLHENV m_env = SQL_NULL_HANDLE;
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
        SQLHSTMT m_stmt = SQL_NULL_HANDLE;
        bool m_connected = false;
    };

    // The customers the node is expected to hold, by customer_id. The names are UTF-8, so size()
    // counts bytes, which is also the unit of a SQL_C_CHAR length: the entry for 2 is 15 long.
    const std::map<SQLINTEGER, std::string> NAMES = {{1, "Ada Lovelace"},
                                                      {2, "Jos\xC3\xA9 Mart\xC3\xADnez"},
                                                      {3, "Grace Hopper"},
                                                      {4, "\xE5\xB1\xB1\xE7\x94\xB0 \xE8\x8A\xB1\xE5\xAD\x90"},
                                                      {5, "S\xC3\xB8ren Kierkegaard"}};
}

using namespace BlockFetchTestDetail;

// Five rows read three at a time give a full rowset, a partial one of two, and then SQL_NO_DATA.
TEST_F(BlockFetchTest, ColumnWiseRowsetsWithStatusAndRowsFetched)
{
    constexpr size_t ROWS = 3;
    // Each array has one element more than the rowset, a guard that shows a write past its end.
    SQLINTEGER ids[ROWS + 1] = {};
    SQLLEN idIndicators[ROWS + 1];
    char names[ROWS + 1][64] = {};
    SQLLEN nameLengths[ROWS + 1];
    SQLUSMALLINT status[ROWS + 1];
    SQLULEN fetched = ULEN_PATTERN;
    SetAttr(SQL_ATTR_ROW_ARRAY_SIZE, ROWS);
    SetAttrPointer(SQL_ATTR_ROW_STATUS_PTR, status);
    SetAttrPointer(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_stmt, 1, SQL_C_SLONG, ids, sizeof(SQLINTEGER), idIndicators));
    // In column-wise binding the buffer length is also the step between rows: row i's name goes to
    // names + i, 64 bytes further on each time.
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_stmt, 2, SQL_C_CHAR, names, sizeof(names[0]), nameLengths));
    ASSERT_EQ(SQL_SUCCESS, Exec("SELECT customer_id, name FROM quarn_demo.customers"));

    std::set<SQLINTEGER> seen;
    for (size_t rowset = 0; rowset < 2; ++rowset)
    {
        // Refilled before each fetch, so that what the first rowset left behind cannot pass for an
        // answer of the second.
        for (size_t i = 0; i <= ROWS; ++i)
        {
            idIndicators[i] = LEN_PATTERN;
            nameLengths[i] = LEN_PATTERN;
            status[i] = 0xEEEE;
        }
        fetched = ULEN_PATTERN;
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt)) << rowset;
        const size_t expected = (0 == rowset) ? 3 : 2;
        ASSERT_EQ(expected, fetched) << "all 64 bits of the rows-fetched count";
        for (size_t i = 0; i < expected; ++i)
        {
            EXPECT_EQ(SQL_ROW_SUCCESS, status[i]);
            EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), idIndicators[i]);
            // The order of the rows is not assumed: each is recognised by its id. The assertion
            // also keeps the at() calls below from throwing on an unknown id.
            ASSERT_TRUE(NAMES.count(ids[i])) << ids[i];
            EXPECT_EQ(NAMES.at(ids[i]), std::string(names[i]));
            EXPECT_EQ(static_cast<SQLLEN>(NAMES.at(ids[i]).size()), nameLengths[i]);
            seen.insert(ids[i]);
        }
        if (2 == expected)
        {
            // The partial rowset has no third row, and its status element has to say so instead of
            // being left alone.
            EXPECT_EQ(SQL_ROW_NOROW, status[2]);
        }
        // Nothing is written past the rowset.
        EXPECT_EQ(0xEEEE, status[ROWS]);
        EXPECT_EQ(LEN_PATTERN, idIndicators[ROWS]);
    }
    // Five distinct ids from 3 + 2 rows prove that no row was repeated or lost between the
    // rowsets.
    EXPECT_EQ(5u, seen.size());
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_stmt));
}

// The email column is bound to a buffer too short for any of the five values, so each row is
// truncated and has to report it for itself.
TEST_F(BlockFetchTest, RowWiseRowsetsReportTruncationPerRow)
{
    // One row of the application's buffer: each value sits beside its own indicator, and the size
    // of the whole struct is the step from one row to the next.
    struct Row
    {
        SQLINTEGER m_id;
        SQLLEN m_idIndicator;
        char m_email[8];
        SQLLEN m_emailLength;
    };
    // Five rows for the rowset and a sixth as a guard.
    Row rows[6];
    std::memset(rows, 0, sizeof(rows));
    for (Row& row : rows)
    {
        row.m_idIndicator = LEN_PATTERN;
        row.m_emailLength = LEN_PATTERN;
    }
    SQLUSMALLINT status[5] = {};
    SQLULEN fetched = ULEN_PATTERN;
    // A bind type other than column-wise makes the driver add i * sizeof(Row) to every bound
    // address, values and indicators alike. That is why only the addresses within rows[0] are
    // bound below.
    SetAttr(SQL_ATTR_ROW_BIND_TYPE, sizeof(Row));
    SetAttr(SQL_ATTR_ROW_ARRAY_SIZE, 5);
    SetAttrPointer(SQL_ATTR_ROW_STATUS_PTR, status);
    SetAttrPointer(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_stmt, 1, SQL_C_SLONG, &rows[0].m_id, 0, &rows[0].m_idIndicator));
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindCol(m_stmt, 2, SQL_C_CHAR, rows[0].m_email, sizeof(rows[0].m_email), &rows[0].m_emailLength));
    ASSERT_EQ(SQL_SUCCESS, Exec("SELECT customer_id, email FROM quarn_demo.customers"));
    // Truncation is a warning, not an error: the fetch delivers all five rows.
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, SQLFetch(m_stmt));
    EXPECT_EQ(5u, fetched);
    // Read before any other call on the statement, which would discard the records. One is
    // expected for each truncated row.
    const auto states = States(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ(5u, states.size());
    for (const std::string& state : states)
    {
        EXPECT_EQ("01004", state);
    }
    const std::map<SQLINTEGER, std::string> emails = {{1, "ada@example.com"},
                                                       {2, "jose@example.es"},
                                                       {3, "grace@example.com"},
                                                       {4, "hanako@example.jp"},
                                                       {5, "soren@example.dk"}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, status[i]);
        ASSERT_TRUE(emails.count(rows[i].m_id));
        EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), rows[i].m_idIndicator);
        // The whole length, and as much of the text as fits with its terminator.
        EXPECT_EQ(static_cast<SQLLEN>(emails.at(rows[i].m_id).size()), rows[i].m_emailLength);
        // Eight bytes hold seven characters and the terminator: for id 1 the length says 15 while
        // the buffer holds the first seven.
        EXPECT_EQ(emails.at(rows[i].m_id).substr(0, 7), std::string(rows[i].m_email));
    }
    EXPECT_EQ(LEN_PATTERN, rows[5].m_idIndicator);
}

TEST_F(BlockFetchTest, ANullWithoutAnIndicatorIsAnErrorOfItsRow)
{
    SQLINTEGER id = 0;
    SQLINTEGER value = 77;
    // Neither column has an indicator, but the id is not NULL and so raises nothing; the single
    // record expected below belongs to c_int.
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_stmt, 1, SQL_C_SLONG, &id, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_stmt, 2, SQL_C_SLONG, &value, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, Exec("SELECT id, c_int FROM quarn_fixture.all_types WHERE id = 5"));
    // The rowset is one row, so the error of that row is the result of the whole fetch.
    EXPECT_EQ(SQL_ERROR, SQLFetch(m_stmt));
    EXPECT_EQ(std::vector<std::string>{"22002"}, States(SQL_HANDLE_STMT, m_stmt));
}

// Reads a text of eight UTF-16 units, three surrogate pairs and two spaces, two units at a time.
// That takes four parts: a pair, a space with a high half, a low half with a space, and the last
// pair.
TEST_F(BlockFetchTest, GetDataInPartsFillsEveryUnit)
{
    ASSERT_EQ(SQL_SUCCESS, Exec("SELECT c_text FROM quarn_fixture.all_types WHERE id = 3"));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt));
    // "😀 𝄞 𠜎": three characters outside the BMP, each a surrogate pair.
    const std::u16string expected = u"\U0001F600 \U0001D11E \U0002070E";
    std::u16string whole;
    // Starts as "more to come" so that the loop is entered; the part that completes the value
    // answers SQL_SUCCESS and ends it.
    SQLRETURN rc = SQL_SUCCESS_WITH_INFO;
    int parts = 0;
    while (SQL_SUCCESS_WITH_INFO == rc)
    {
        // Room for two code units and the terminator.
        SQLWCHAR buffer[3] = {0xFFFF, 0xFFFF, 0xFFFF};
        SQLLEN length = LEN_PATTERN;
        // Both sizes are in bytes, not units: the buffer offers six, of which the terminator takes
        // two.
        rc = SQLGetData(m_stmt, 1, SQL_C_WCHAR, buffer, sizeof(buffer), &length);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << parts;
        ASSERT_NE(LEN_PATTERN, length);
        std::u16string part;
        // Stops at the terminator. The buffer was filled with 0xFFFF beforehand, so a missing
        // terminator shows as a third unit in the part.
        for (SQLWCHAR unit : buffer)
        {
            if (0 == unit)
            {
                break;
            }
            part += static_cast<char16_t>(unit);
        }
        // Every part but the last fills both units, a pair split between
        // two parts where it falls at the end of one.
        if (SQL_SUCCESS_WITH_INFO == rc)
        {
            EXPECT_EQ(2u, part.size()) << parts;
            // The length reports what was left before this read, not what was delivered: 16, 12
            // and 8 bytes for the first three parts.
            EXPECT_EQ(static_cast<SQLLEN>(2 * (expected.size() - whole.size())), length) << parts;
        }
        // An empty part would make no progress; together with the limit of 20 parts this keeps a
        // misbehaving driver from looping forever.
        ASSERT_FALSE(part.empty()) << "every part moves on";
        whole += part;
        ++parts;
        ASSERT_LT(parts, 20);
    }
    EXPECT_EQ(SQL_SUCCESS, rc);
    EXPECT_EQ(expected, whole);
    SQLWCHAR buffer[3];
    SQLLEN length = 0;
    // The value was fully delivered, so one more read of the same column has nothing left to give.
    EXPECT_EQ(SQL_NO_DATA, SQLGetData(m_stmt, 1, SQL_C_WCHAR, buffer, sizeof(buffer), &length));
}

TEST_F(BlockFetchTest, AWholeValueReadAgainGivesNoData)
{
    // BufferLength means nothing to a fixed-length target: 0 reads the whole
    // value as any other length does, and a reader that loops until
    // SQL_NO_DATA ends after one read.  A character target of length 0 is a
    // length probe, and the value is read afterwards.  Each read is of a
    // row fetched anew.
    const std::string query = "SELECT customer_id, vip, name FROM quarn_demo.customers WHERE customer_id = 1";
    // Each entry is read from a row of its own. SQL_C_DEFAULT leaves the C type to be derived from
    // the column's SQL type.
    const struct
    {
        SQLUSMALLINT m_column;
        SQLSMALLINT m_cType;
        SQLLEN m_bufferLength;
    } reads[] = {
        {1, SQL_C_SLONG, 0}, {1, SQL_C_SLONG, sizeof(SQLINTEGER)}, {1, SQL_C_DEFAULT, 0}, {1, SQL_C_DOUBLE, 0},
        {2, SQL_C_BIT, 0},   {2, SQL_C_DEFAULT, 0},
    };
    for (const auto& read : reads)
    {
        SCOPED_TRACE(testing::Message() << "column " << read.m_column << ", C type " << read.m_cType
                                        << ", buffer length " << read.m_bufferLength);
        // SQLFreeStmt accepts a statement without an open cursor, as on the first pass, where
        // SQLCloseCursor would report an error.
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_stmt, SQL_CLOSE));
        ASSERT_EQ(SQL_SUCCESS, Exec(query));
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_stmt));
        unsigned char value[16];
        // Filled with a byte that matches none of the expected values, so a read that reports
        // success without writing is noticed.
        std::memset(value, 0xEE, sizeof(value));
        SQLLEN indicator = LEN_PATTERN;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLGetData(m_stmt, read.m_column, read.m_cType, value, read.m_bufferLength, &indicator));
        if (SQL_C_DOUBLE == read.m_cType)
        {
            double number = 0;
            // Copied out because the byte array is not guaranteed to be aligned for a double or an
            // integer.
            std::memcpy(&number, value, sizeof(number));
            EXPECT_EQ(1.0, number);
        }
        else if (1 == read.m_column)
        {
            SQLINTEGER id = 0;
            std::memcpy(&id, value, sizeof(id));
            EXPECT_EQ(1, id);
        }
        else
        {
            EXPECT_EQ(1, value[0]);
        }
        // A fixed-length value has a known size, so the indicator must have been written and must
        // not claim an unknown length.
        EXPECT_NE(SQL_NO_TOTAL, indicator);
        EXPECT_NE(LEN_PATTERN, indicator);
        int reads = 1;
        SQLRETURN rc = SQL_SUCCESS;
        // Reads as an application would that loops until SQL_NO_DATA. The first repeat should
        // already answer that, leaving the count at 1; the limit of five ends the loop if the
        // driver keeps returning the value.
        while ((SQL_NO_DATA != (rc = SQLGetData(m_stmt, read.m_column, read.m_cType, value, read.m_bufferLength,
                                                &indicator))) &&
               (reads < 5))
        {
            ++reads;
        }
        EXPECT_EQ(SQL_NO_DATA, rc);
        EXPECT_EQ(1, reads);
    }

    // Still on the row of the last pass above, where column 3 has not been read yet.
    char name[32] = {};
    SQLLEN length = LEN_PATTERN;
    // With no room even for the terminator this counts as truncation, and it must not use up the
    // value. Either the full length of 12 or SQL_NO_TOTAL is accepted, since a driver may not know
    // the length beforehand.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetData(m_stmt, 3, SQL_C_CHAR, name, 0, &length));
    EXPECT_TRUE((SQL_NO_TOTAL == length) || (static_cast<SQLLEN>(std::strlen("Ada Lovelace")) == length)) << length;
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_stmt, 3, SQL_C_CHAR, name, sizeof(name), &length));
    EXPECT_EQ(std::string("Ada Lovelace"), name);
    EXPECT_EQ(SQL_NO_DATA, SQLGetData(m_stmt, 3, SQL_C_CHAR, name, sizeof(name), &length));
}

// SQLExtendedFetch takes the row count and the status array as arguments instead of using the
// statement attributes of SQLFetch. The five rows arrive as 2, 2 and 1.
TEST_F(BlockFetchTest, TheOdbc2BlockFetch)
{
    SQLINTEGER ids[2] = {};
    SQLLEN indicators[2];
    // SQL_ROWSET_SIZE sets the rowset of SQLExtendedFetch; SQL_ATTR_ROW_ARRAY_SIZE, used in the
    // tests above, applies to SQLFetch.
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(2), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_stmt, 1, SQL_C_SLONG, ids, sizeof(SQLINTEGER), indicators));
    ASSERT_EQ(SQL_SUCCESS, Exec("SELECT customer_id FROM quarn_demo.customers"));
    std::set<SQLINTEGER> seen;
    // Two elements for the rowset and a third as a guard, checked after each fetch.
    SQLUSMALLINT status[3] = {0xEEEE, 0xEEEE, 0xEEEE};
    for (SQLULEN expected : {2u, 2u, 1u})
    {
        SQLULEN count = ULEN_PATTERN;
        ASSERT_EQ(SQL_SUCCESS, SQLExtendedFetch(m_stmt, SQL_FETCH_NEXT, 0, &count, status));
        ASSERT_EQ(expected, count);
        // Only the rows counted by this fetch are looked at: after the last one, ids[1] may still
        // hold an id of the rowset before.
        for (SQLULEN i = 0; i < count; ++i)
        {
            EXPECT_EQ(SQL_ROW_SUCCESS, status[i]);
            seen.insert(ids[i]);
        }
        EXPECT_EQ(0xEEEE, status[2]);
    }
    EXPECT_EQ(5u, seen.size());
    SQLULEN count = ULEN_PATTERN;
    // With all five rows read, the next fetch reports the end of the result instead of an empty
    // rowset.
    EXPECT_EQ(SQL_NO_DATA, SQLExtendedFetch(m_stmt, SQL_FETCH_NEXT, 0, &count, status));
    // SQLSetPos is not available on a forward-only cursor.
    EXPECT_EQ(SQL_ERROR, SQLSetPos(m_stmt, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
}
