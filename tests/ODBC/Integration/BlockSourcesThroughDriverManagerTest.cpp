// Bound rowsets of the local node's rows through unixODBC, once a column at a
// time and once row by row, in every query mode: quarn_blocks.items has 2,500
// rows of ten typed columns with NULLs in all but the key, texts longer than
// their buffer, fractions and values beyond 32 bits.  The reference fetches
// a row at a time, each into its place in the rowset: a single row with a
// column left unbound never goes through blocks.  (Binding a pair without a
// column-at-a-time converter cannot serve: SQL_C_LONG is read as SQL_C_SLONG,
// which has one, and the integer into SQL_C_INTERVAL_MINUTE_TO_SECOND fails
// for every value.)  The block run fetches rowsets of 1,000.  Both must leave
// the same bytes in the buffers, lengths, indicators, row statuses and
// rows-fetched count, and the same return codes and diagnostic records
// (SQLSTATE, native code, text, row, column; a rowset's call keeps 64 and
// counts the rest, and those it keeps are the reference's first, in the
// same order).  Pages of 700 rows end inside
// the rowsets, and the last rowset is partial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>


namespace BlockSourcesTestDetail
{
    constexpr char PATTERN = '\x5A';
    constexpr SQLUSMALLINT STATUS_PATTERN = 0xEEEE;
    constexpr SQLULEN ROWSET = 1000;
    constexpr SQLLEN BIND_OFFSET = 24;

    // The eleventh column stays unbound.  Outside SQL mode it is CQL's
    // own, which the engine refuses, so that the third mode falls back to CQL.
    std::string PlainSelect(int in_mode)
    {
        return std::string("SELECT id, c_bigint, c_int, c_text, c_double, c_bool, c_ts, c_uuid, c_float, c_decimal, ") +
               ((0 == in_mode) ? "id" : "token(id)") + " FROM quarn_blocks.items";
    }
    // The engine's own: the filter goes down to the node, the product is its.
    const char* const SQL_SELECT = "SELECT id, c_bigint, c_int * 2, c_text, c_double, c_bool, c_ts, c_uuid, "
                                   "c_float, c_decimal, id FROM quarn_blocks.items WHERE c_int > -2000";

    // An expression that fails where c_int is a multiple of 10 (22012),
    // which the engine finds as the value is read: its rows' cells fail and
    // the rowset goes on, on either path.
    const char* const FAILING_SELECT = "SELECT id, c_bigint, 1000 / MOD(c_int, 10), c_text, c_double, c_bool, c_ts, "
                                       "c_uuid, c_float, c_decimal, id FROM quarn_blocks.items WHERE c_int > -2000";

    struct Binding
    {
        SQLSMALLINT m_cType;
        SQLLEN m_size;
        bool m_indicator;
    };

    // The text is cut (01004); the bigint and the double overflow a 32-bit
    // target (22003) and the double loses its fraction (01S07); the float
    // has no indicator for its NULLs (22002).
    std::vector<Binding> Bindings()
    {
        return {{SQL_C_SLONG, 4, true},           {SQL_C_SLONG, 4, true},  {SQL_C_SLONG, 4, true},
                {SQL_C_CHAR, 16, true},           {SQL_C_SLONG, 4, true},  {SQL_C_BIT, 1, true},
                {SQL_C_TYPE_TIMESTAMP, 16, true}, {SQL_C_GUID, 16, true},  {SQL_C_FLOAT, 4, false},
                {SQL_C_SLONG, 4, true}};
    }

    struct Fetch
    {
        SQLRETURN m_returnCode = 0;
        SQLULEN m_fetched = 0;
        std::vector<SQLUSMALLINT> m_status;
        std::vector<std::string> m_records;
        std::vector<char> m_memory;
    };

    SQLLEN Align(SQLLEN in_size) { return (in_size + 7) / 8 * 8; }

    /// Where each column's buffer and indicator start in the memory of a
    /// rowset (before the bind offset), and the record size of row-wise
    /// binding.
    struct Layout
    {
        Layout(const std::vector<Binding>& in_bindings, bool in_rowWise) : m_rowWise(in_rowWise)
        {
            SQLLEN at = 0;
            for (const Binding& binding : in_bindings)
            {
                m_size.push_back(binding.m_size);
                m_data.push_back(at);
                at += in_rowWise ? Align(binding.m_size) : Align(binding.m_size * static_cast<SQLLEN>(ROWSET));
                m_indicator.push_back(at);
                at += static_cast<SQLLEN>(sizeof(SQLLEN)) * (in_rowWise ? 1 : static_cast<SQLLEN>(ROWSET));
            }
            m_record = at;
            m_total = in_rowWise ? at * static_cast<SQLLEN>(ROWSET) : at;
        }

        /// The buffer and indicator of a cell (row and column from 1)
        /// overwritten with the pattern.
        void Forget(std::vector<char>& io_memory, SQLLEN in_row, SQLLEN in_column) const
        {
            const size_t c = static_cast<size_t>(in_column - 1);
            const SQLLEN row = in_row - 1;
            const SQLLEN data = BIND_OFFSET + m_data[c] + row * (m_rowWise ? m_record : m_size[c]);
            const SQLLEN length =
                BIND_OFFSET + m_indicator[c] + row * (m_rowWise ? m_record : static_cast<SQLLEN>(sizeof(SQLLEN)));
            std::fill_n(io_memory.begin() + data, m_size[c], PATTERN);
            std::fill_n(io_memory.begin() + length, sizeof(SQLLEN), PATTERN);
        }

        bool m_rowWise;
        std::vector<SQLLEN> m_size, m_data, m_indicator;
        SQLLEN m_record = 0;
        SQLLEN m_total = 0;
    };

    /// Sixteen bytes from in_at, in hexadecimal.
    std::string Hex(const std::vector<char>& in_memory, size_t in_at)
    {
        std::string text;
        for (size_t i = in_at; (i < in_memory.size()) && (i < in_at + 16); ++i)
        {
            static const char* const DIGITS = "0123456789abcdef";
            const unsigned char byte = static_cast<unsigned char>(in_memory[i]);
            text += DIGITS[byte >> 4];
            text += DIGITS[byte & 15];
        }
        return text;
    }

    class BlockSourcesTest : public ::testing::TestWithParam<int>
    {
    protected:
        void SetUp() override
        {
            const char* host = std::getenv("QUARN_TEST_CASSANDRA_HOST");
            const char* port = std::getenv("QUARN_TEST_CASSANDRA_PORT");
            if ((nullptr == host) || (nullptr == port))
            {
                GTEST_SKIP() << "QUARN_TEST_CASSANDRA_HOST/PORT are not set: no node is configured";
            }
            m_connect = std::string("DSN=QuarnPlainDSN;RowsPerPage=700;QueryMode=") + std::to_string(GetParam()) +
                        ";Host=" + host + ";Port=" + port;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
            const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(m_connect.data()),
                                                  SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
            ASSERT_TRUE(SQL_SUCCEEDED(rc)) << "the node at " << host << ":" << port << " refused the connection";
            m_connected = true;
        }

        void TearDown() override
        {
            if (m_connected)
            {
                SQLDisconnect(m_dbc);
            }
            if (SQL_NULL_HANDLE != m_dbc)
            {
                SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            }
            if (SQL_NULL_HANDLE != m_env)
            {
                SQLFreeHandle(SQL_HANDLE_ENV, m_env);
            }
        }

        /// The statement's records; the row numbers of rows are moved on by
        /// in_rowBase.
        static std::vector<std::string> Records(SQLHSTMT in_stmt, SQLLEN in_rowBase)
        {
            std::vector<std::string> records;
            for (SQLSMALLINT i = 1;; ++i)
            {
                SQLCHAR state[6] = {};
                SQLCHAR text[1024] = {};
                SQLINTEGER native = 0;
                SQLSMALLINT length = 0;
                if (!SQL_SUCCEEDED(
                        SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, i, state, &native, text, sizeof(text), &length)))
                {
                    return records;
                }
                SQLLEN row = 0;
                SQLINTEGER column = 0;
                SQLGetDiagField(SQL_HANDLE_STMT, in_stmt, i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
                SQLGetDiagField(SQL_HANDLE_STMT, in_stmt, i, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
                row += (row > 0) ? in_rowBase : 0;
                records.push_back(std::string(reinterpret_cast<char*>(state)) + " row " + std::to_string(row) +
                                  " column " + std::to_string(column) + " native " + std::to_string(native) + " " +
                                  reinterpret_cast<char*>(text));
            }
        }

        /// Every rowset of the query's rows in one piece of memory that holds
        /// every buffer, length and indicator.  The block run fetches 1,000
        /// rows at a time.  The reference fetches one row at a time, each
        /// into its place in the rowset, which keeps it on the row-by-row
        /// path: it gathers each rowset's rows, statuses and records (their
        /// row numbers made the rowset's) and its return code, as the ODBC
        /// rules make it of the rows' codes.
        std::vector<Fetch> Run(const std::string& in_query, bool in_blocks, bool in_rowWise)
        {
            const std::vector<Binding> bindings = Bindings();
            const Layout layout(bindings, in_rowWise);
            const std::vector<SQLLEN>& data = layout.m_data;
            const std::vector<SQLLEN>& indicator = layout.m_indicator;
            const SQLLEN at = layout.m_record;
            const SQLLEN total = layout.m_total;
            std::vector<char> memory(static_cast<size_t>(total + BIND_OFFSET), PATTERN);
            std::vector<SQLUSMALLINT> status(ROWSET);
            SQLULEN fetched = 0;
            SQLLEN bindOffset = BIND_OFFSET;
            SQLHSTMT stmt = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt));
            const SQLULEN arraySize = in_blocks ? ROWSET : 1;
            EXPECT_EQ(SQL_SUCCESS,
                      SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0));
            EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE,
                                                  reinterpret_cast<SQLPOINTER>(in_rowWise ? at : SQL_BIND_BY_COLUMN), 0));
            EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0));
            EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
            EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_OFFSET_PTR, &bindOffset, 0));
            // Binds every column at row in_row of the rowset.
            auto bind = [&](SQLULEN in_row) {
                const SQLLEN row = static_cast<SQLLEN>(in_row);
                for (size_t i = 0; i < bindings.size(); ++i)
                {
                    const SQLLEN dataAt = data[i] + row * (in_rowWise ? at : bindings[i].m_size);
                    const SQLLEN lengthAt = indicator[i] + row * (in_rowWise ? at : static_cast<SQLLEN>(sizeof(SQLLEN)));
                    SQLLEN* lengths =
                        bindings[i].m_indicator ? reinterpret_cast<SQLLEN*>(memory.data() + lengthAt) : nullptr;
                    EXPECT_EQ(SQL_SUCCESS, SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), bindings[i].m_cType,
                                                      memory.data() + dataAt, bindings[i].m_size, lengths));
                }
            };
            bind(0);
            std::string query = in_query;
            EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))
                << (Records(stmt, 0).empty() ? std::string() : Records(stmt, 0).front());
            std::vector<Fetch> fetches;
            bool ended = false;
            while (!ended && (fetches.size() < 100))
            {
                std::fill(memory.begin(), memory.end(), PATTERN);
                std::fill(status.begin(), status.end(), STATUS_PATTERN);
                Fetch fetch;
                if (in_blocks)
                {
                    fetched = 99999;
                    fetch.m_returnCode = SQLFetch(stmt);
                    fetch.m_fetched = fetched;
                    fetch.m_status = status;
                    fetch.m_records = Records(stmt, 0);
                    ended = !SQL_SUCCEEDED(fetch.m_returnCode);
                }
                else
                {
                    fetch.m_status.assign(ROWSET, SQL_ROW_NOROW);
                    size_t errors = 0;
                    bool warned = false;
                    for (SQLULEN row = 0; row < ROWSET; ++row)
                    {
                        bind(row);
                        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, &fetch.m_status[row], 0));
                        const SQLRETURN rc = SQLFetch(stmt);
                        if (SQL_NO_DATA == rc)
                        {
                            break;
                        }
                        EXPECT_EQ(1u, fetched);
                        ++fetch.m_fetched;
                        errors += (SQL_ERROR == rc) ? 1 : 0;
                        warned = warned || (SQL_SUCCESS_WITH_INFO == rc);
                        for (const std::string& record : Records(stmt, static_cast<SQLLEN>(row)))
                        {
                            fetch.m_records.push_back(record);
                        }
                    }
                    fetch.m_returnCode = (0 == fetch.m_fetched)              ? SQL_NO_DATA
                                         : (errors == fetch.m_fetched)       ? SQL_ERROR
                                         : ((0 != errors) || warned)         ? SQL_SUCCESS_WITH_INFO
                                                                             : SQL_SUCCESS;
                    ended = (0 == fetch.m_fetched);
                }
                fetch.m_memory = memory;
                fetches.push_back(std::move(fetch));
            }
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, stmt));
            return fetches;
        }

        /// The reference and the block run agree in every byte; the rows read.
        SQLULEN Compare(const std::string& in_query, bool in_rowWise, const char* in_alsoState = nullptr)
        {
            const Layout layout(Bindings(), in_rowWise);
            const std::vector<Fetch> rows = Run(in_query, false, in_rowWise);
            const std::vector<Fetch> blocks = Run(in_query, true, in_rowWise);
            EXPECT_EQ(rows.size(), blocks.size());
            SQLULEN total = 0;
            std::set<std::string> states;
            for (size_t i = 0; i < std::min(rows.size(), blocks.size()); ++i)
            {
                SCOPED_TRACE(testing::Message() << "fetch " << i + 1);
                const Fetch& want = rows[i];
                const Fetch& got = blocks[i];
                EXPECT_EQ(want.m_returnCode, got.m_returnCode);
                if (SQL_NO_DATA == want.m_returnCode)
                {
                    EXPECT_EQ(std::vector<SQLUSMALLINT>(ROWSET, SQL_ROW_NOROW), got.m_status);
                    EXPECT_EQ(0u, got.m_fetched);
                    continue;
                }
                EXPECT_EQ(want.m_fetched, got.m_fetched);
                EXPECT_EQ(want.m_status, got.m_status);
                if (!got.m_records.empty() && (0 == got.m_records.back().rfind("01000 row -1 ", 0)) &&
                    (std::string::npos != got.m_records.back().find("more diagnostic records")))
                {
                    // One call keeps 64 records and counts the rest; the
                    // reference made a call per row. The kept ones are the
                    // first of the reference's, in its order, and the first
                    // error of each other state.
                    EXPECT_GE(got.m_records.size(), std::min<size_t>(want.m_records.size(), 64) + 1);
                    auto next = want.m_records.begin();
                    for (size_t r = 0; r + 1 < got.m_records.size(); ++r)
                    {
                        next = std::find(next, want.m_records.end(), got.m_records[r]);
                        if (want.m_records.end() == next)
                        {
                            ADD_FAILURE() << "blocks: " << got.m_records[r] << "\nnot among the per-row records in order";
                            break;
                        }
                        ++next;
                    }
                    EXPECT_TRUE(std::equal(want.m_records.begin(), want.m_records.begin() + 32, got.m_records.begin()));
                }
                else
                {
                    EXPECT_EQ(want.m_records.size(), got.m_records.size());
                    const auto differs = std::mismatch(want.m_records.begin(), want.m_records.end(),
                                                       got.m_records.begin(), got.m_records.end());
                    if (differs.first != want.m_records.end())
                    {
                        ADD_FAILURE() << "per row: " << *differs.first << "\nblocks:  "
                                      << ((differs.second != got.m_records.end()) ? *differs.second : "none");
                    }
                }
                // What a cell that failed holds is undefined: the per-row
                // path leaves its length alone, the block path may not.
                std::vector<char> wantMemory = want.m_memory;
                std::vector<char> gotMemory = got.m_memory;
                for (const std::string& record : want.m_records)
                {
                    long row = 0, column = 0;
                    if ((0 != record.rfind("01", 0)) &&
                        (2 == std::sscanf(record.c_str() + 5, " row %ld column %ld", &row, &column)) && (row > 0) &&
                        (column > 0))
                    {
                        layout.Forget(wantMemory, row, column);
                        layout.Forget(gotMemory, row, column);
                    }
                }
                if (wantMemory != gotMemory)
                {
                    const size_t at = static_cast<size_t>(
                        std::mismatch(wantMemory.begin(), wantMemory.end(), gotMemory.begin()).first -
                        wantMemory.begin());
                    ADD_FAILURE() << "the bound memory differs first at byte " << at << " (after the offset "
                                  << static_cast<SQLLEN>(at) - BIND_OFFSET << "): per row " << Hex(wantMemory, at)
                                  << ", blocks " << Hex(gotMemory, at);
                }
                for (const std::string& record : want.m_records)
                {
                    states.insert(record.substr(0, 5));
                }
                total += want.m_fetched;
                if (i + 2 == rows.size())
                {
                    EXPECT_GT(ROWSET, want.m_fetched) << "the last rowset is partial";
                }
            }
            EXPECT_EQ(SQL_NO_DATA, blocks.back().m_returnCode);
            for (const char* state : {"01004", "01S07", "22003", "22002"})
            {
                EXPECT_EQ(1u, states.count(state)) << state;
            }
            if (nullptr != in_alsoState)
            {
                EXPECT_EQ(1u, states.count(in_alsoState)) << in_alsoState;
            }
            return total;
        }

        std::string m_connect;
        SQLHENV m_env = SQL_NULL_HANDLE;
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
        bool m_connected = false;
    };
}

using namespace BlockSourcesTestDetail;

TEST_P(BlockSourcesTest, BlocksAgreeWithRowByRowFetches)
{
    for (const bool rowWise : {false, true})
    {
        SCOPED_TRACE(rowWise ? "row-wise" : "column-wise");
        EXPECT_EQ(2500u, Compare(PlainSelect(GetParam()), rowWise));
    }
}

TEST_P(BlockSourcesTest, BlocksOfAQueryTheEngineEvaluates)
{
    if (0 != GetParam())
    {
        GTEST_SKIP() << "the engine evaluates the query in SQL mode";
    }
    for (const bool rowWise : {false, true})
    {
        SCOPED_TRACE(rowWise ? "row-wise" : "column-wise");
        // Every row with a value in c_int.
        EXPECT_EQ(2500u - 228u, Compare(SQL_SELECT, rowWise));
    }
}

TEST_P(BlockSourcesTest, BlocksOfAQueryWhoseExpressionFailsForSomeRows)
{
    if (0 != GetParam())
    {
        GTEST_SKIP() << "the engine evaluates the query in SQL mode";
    }
    for (const bool rowWise : {false, true})
    {
        SCOPED_TRACE(rowWise ? "row-wise" : "column-wise");
        EXPECT_EQ(2500u - 228u, Compare(FAILING_SELECT, rowWise, "22012"));
    }
}

INSTANTIATE_TEST_SUITE_P(QueryModes, BlockSourcesTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& in_info) {
                             return "QueryMode" + std::to_string(in_info.param);
                         });
