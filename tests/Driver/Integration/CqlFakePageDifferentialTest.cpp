// The CQL row set's block path against its per-row path through the ODBC
// layer's fetch calls, compared as the ODBC tests compare the test data
// store's results: return codes, rows fetched, row statuses, records,
// buffers, lengths and indicators.  The rows come from pages made in the test
// (CqlFakePage.h) with the edges of every type, NULLs and malformed cells;
// the row set is the driver's own, handed to the test data store's statement.
// Needs the node only for the client the row set asks for its settings.
#include "ClientTestSupport.h"
#include "CqlFakePage.h"
#include "Cursor/BlockFetchComparison.h"
#include "Support/AutoPtr.h"

#include "DataEngine/CQLResultSet.h"

#include <algorithm>
#include <string>
#include <vector>

namespace CqlFakePageDifferentialTestDetail
{
    using namespace BlockFetchComparisonDetail;
    using namespace CqlFakePage;
    using DriverTest::ConnectedClient;
    using Quarn::ZizedovirIROZ::CQLResultSet;
    using Quarn::ZizedovirIROZ::StatementContext;

    /// The driver's row set, refusing blocks when asked to, counting the
    /// blocks it delivers.
    class CountingCqlResultSet : public CQLResultSet
    {
    public:
        CountingCqlResultSet(StatementContext* in_context, ConnectedClient& in_client, bool in_refuseBlocks,
                             quarn_uint64& io_blocks) :
            CQLResultSet(in_context, in_client.m_client.Get(), &in_client.m_log),
            m_refuseBlocks(in_refuseBlocks),
            m_blocks(io_blocks)
        {
        }

        bool IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns) override
        {
            return !m_refuseBlocks && CQLResultSet::IsBulkFetchSupported(in_columns);
        }

        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize,
                                        Quarn::DSI::IBulkBindings* in_bindings) override
        {
            const quarn_unsigned_native fetched = CQLResultSet::BulkFetch(in_rowsetSize, in_bindings);
            m_blocks += (0 != fetched) ? 1 : 0;
            return fetched;
        }

    private:
        bool m_refuseBlocks;
        quarn_uint64& m_blocks;
    };

    class CqlFakePageDifferentialTest : public BlockFetchComparison
    {
    protected:
        void SetUp() override
        {
            BlockFetchComparison::SetUp();
            if (!DriverTest::Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            m_client = Quarn::Support::MakeAutoPtr<ConnectedClient>();
            m_statement = "MADE";
            // Every execution reads a page of its own, made from the body.
            StoreConfig().m_made = [this](bool in_refuseBlocks) -> Quarn::DSI::IResult* {
                m_contexts.push_back(Quarn::Support::MakeAutoPtr<StatementContext>());
                m_contexts.back()->m_result.Reset(
                    cass_result_from_rows_body(reinterpret_cast<const cass_byte_t*>(m_body.data()), m_body.size()));
                EXPECT_TRUE(m_contexts.back()->m_result) << "the body was refused";
                return new CountingCqlResultSet(m_contexts.back().Get(), *m_client, in_refuseBlocks, m_cqlBlocks);
            };
        }

        void TearDown() override
        {
            StoreConfig().m_made = nullptr;
            BlockFetchComparison::TearDown();
        }

        /// Both paths over the plan; the block path must have delivered
        /// blocks, and both every row.
        void CompareOver(const Plan& in_plan, const std::string& in_name, size_t in_rows)
        {
            m_cqlBlocks = 0;
            const quarn_uint64 delivered = Compare(in_plan, in_name);
            EXPECT_LT(0u, m_cqlBlocks) << in_name << ": no block was delivered";
            EXPECT_EQ(in_rows, delivered) << in_name;
        }

        Quarn::Support::AutoPtr<ConnectedClient> m_client;
        std::vector<Quarn::Support::AutoPtr<StatementContext>> m_contexts;
        std::string m_body;
        quarn_uint64 m_cqlBlocks = 0;
    };

    /// A binding of every column of the edge page, in the column's own C type
    /// or (in_crossed) in one that refuses some of its values.
    std::vector<Binding> EdgeBindings(const std::vector<FakeColumn>& in_columns, bool in_crossed, Lengths in_lengths)
    {
        std::vector<Binding> bindings;
        SQLUSMALLINT number = 0;
        for (const FakeColumn& column : in_columns)
        {
            SQLSMALLINT cType = SQL_C_CHAR;
            SQLLEN room = 24;
            switch (column.m_type)
            {
            case CASS_VALUE_TYPE_INT:
            case CASS_VALUE_TYPE_SMALL_INT:
            case CASS_VALUE_TYPE_TINY_INT:
                cType = in_crossed ? SQL_C_STINYINT : SQL_C_SLONG;
                break;
            case CASS_VALUE_TYPE_BIGINT:
                cType = in_crossed ? SQL_C_SLONG : SQL_C_SBIGINT;
                break;
            case CASS_VALUE_TYPE_DOUBLE:
            case CASS_VALUE_TYPE_FLOAT:
                cType = in_crossed ? SQL_C_SLONG : SQL_C_DOUBLE;
                break;
            case CASS_VALUE_TYPE_BOOLEAN:
                cType = in_crossed ? SQL_C_CHAR : SQL_C_BIT;
                break;
            case CASS_VALUE_TYPE_TIMESTAMP:
                cType = in_crossed ? SQL_C_TYPE_DATE : SQL_C_TYPE_TIMESTAMP;
                break;
            case CASS_VALUE_TYPE_DATE:
                cType = in_crossed ? SQL_C_TYPE_TIMESTAMP : SQL_C_TYPE_DATE;
                break;
            case CASS_VALUE_TYPE_TIME:
                cType = in_crossed ? SQL_C_CHAR : SQL_C_TYPE_TIME;
                break;
            case CASS_VALUE_TYPE_UUID:
            case CASS_VALUE_TYPE_TIMEUUID:
                cType = in_crossed ? SQL_C_WCHAR : SQL_C_GUID;
                room = 20;
                break;
            case CASS_VALUE_TYPE_BLOB:
                cType = SQL_C_BINARY;
                room = in_crossed ? 2 : 24;
                break;
            default:
                // Texts cut short, as wide text when crossed.
                cType = in_crossed ? SQL_C_WCHAR : SQL_C_CHAR;
                room = in_crossed ? 10 : 5;
                break;
            }
            bindings.push_back({++number, cType, room, in_lengths});
        }
        return bindings;
    }
}

using namespace CqlFakePageDifferentialTestDetail;

TEST_F(CqlFakePageDifferentialTest, TheEdgesOfEveryTypeAgreeWithThePerRowPath)
{
    const std::vector<FakeColumn> columns = EdgeColumns();
    constexpr size_t ROWS = 60;
    m_body = RowsBody(columns, ROWS);
    struct Case
    {
        const char* m_name;
        bool m_crossed;
        Lengths m_lengths;
        std::vector<SQLULEN> m_rowsets;
        bool m_rowWise;
        SQLLEN m_bindOffset;
    };
    const Case cases[] = {
        {"own C types, column-wise", false, Lengths::SHARED, {7}, false, 0},
        {"own C types, row-wise with a bind offset", false, Lengths::SEPARATE, {1000}, true, 24},
        {"crossed C types, column-wise with a bind offset", true, Lengths::SHARED, {13}, false, 40},
        {"crossed C types without indicators", true, Lengths::NONE, {1000}, true, 0},
    };
    for (const Case& c : cases)
    {
        Plan plan;
        plan.m_bindings = EdgeBindings(columns, c.m_crossed, c.m_lengths);
        plan.m_rowsets = c.m_rowsets;
        plan.m_rowWise = c.m_rowWise;
        plan.m_bindOffset = c.m_bindOffset;
        CompareOver(plan, c.m_name, ROWS);
    }
}

TEST_F(CqlFakePageDifferentialTest, BadCellsAcrossBlocksKeepTheirRowsStatuses)
{
    // 2,500 rows: blocks of 1,024 rows and a partial one; a timestamp out
    // of range every 13 rows (a column read from the page) and a malformed
    // decimal every 7 (a staged one).
    std::vector<Cell> timestamps(13, BigEndian(quarn_int64(1700000000000)));
    timestamps[0] = BigEndian(std::numeric_limits<quarn_int64>::max());
    std::vector<Cell> decimals(7, Cell(std::string("\0\0\0\x01\x05", 5)));
    decimals[3] = Cell(std::string("\0", 1));
    m_body = RowsBody({{"id", CASS_VALUE_TYPE_INT, {BigEndian(quarn_int32(1)), BigEndian(quarn_int32(-2))}},
                       {"c_ts", CASS_VALUE_TYPE_TIMESTAMP, timestamps},
                       {"c_decimal", CASS_VALUE_TYPE_DECIMAL, decimals},
                       {"c_text", CASS_VALUE_TYPE_VARCHAR, {Cell("some text"), Cell()}}},
                      2500);
    Plan plan;
    plan.m_bindings = {{1, SQL_C_SLONG, 0, Lengths::SHARED},
                       {2, SQL_C_TYPE_TIMESTAMP, 0, Lengths::SHARED},
                       {3, SQL_C_CHAR, 12, Lengths::SHARED},
                       {4, SQL_C_CHAR, 4, Lengths::SHARED}};
    for (const SQLULEN rowset : {SQLULEN(7), SQLULEN(1000)})
    {
        plan.m_rowsets = {rowset};
        CompareOver(plan, "rowset " + std::to_string(rowset), 2500);
        size_t failed = 0;
        for (const FetchOutcome& fetch : m_rowByRow)
        {
            failed += std::count(fetch.m_status.begin(), fetch.m_status.end(), SQLUSMALLINT(SQL_ROW_ERROR));
        }
        size_t bad = 0;
        for (size_t row = 0; row < 2500; ++row)
        {
            bad += ((0 == row % 13) || (3 == row % 7)) ? 1 : 0;
        }
        EXPECT_EQ(bad, failed);
    }
}
