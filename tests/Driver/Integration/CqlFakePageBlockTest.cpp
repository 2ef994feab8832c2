// The CQL row set's block fetch over pages made in the test, from the bytes
// of a RESULT body of rows, read by the client library as the node's pages
// are: values no fixture holds (extremes of every fixed-size type, NaN and
// infinities, dates and timestamps at and beyond their limits, empty and
// huge texts, bytes that are not UTF-8, cells of the wrong width for their
// type).  Every cell of every block must be what RetrieveData gives for it,
// and a cell RetrieveData cannot read must be reported as that cell's
// failure, with the rows before and after it delivered.  Needs the node only
// for the client the row set asks for its settings.
#include "ClientTestSupport.h"
#include "CqlBlockRecording.h"
#include "CqlFakePage.h"

#include "DataEngine/CQLResultSet.h"
#include "DSI/Core/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace CqlFakePageBlockTestDetail
{
    using namespace DriverTest;
    using namespace CqlFakePage;
    using namespace CqlBlockRecording;

    class CqlFakePageBlockTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            InstallFactories();
            m_client = Quarn::Support::MakeAutoPtr<ConnectedClient>();
        }

        /// A row set over a page made of the body.
        Quarn::Support::AutoPtr<CQLResultSet> Open(const std::string& in_body)
        {
            m_contexts.push_back(Quarn::Support::MakeAutoPtr<StatementContext>());
            const CassResult* page =
                cass_result_from_rows_body(reinterpret_cast<const cass_byte_t*>(in_body.data()), in_body.size());
            EXPECT_NE(nullptr, page) << "the body was refused";
            m_contexts.back()->m_result.Reset(page);
            auto result = Quarn::Support::MakeAutoPtr<CQLResultSet>(m_contexts.back().Get(), m_client->m_client.Get(),
                                                         &m_client->m_log);
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            return result;
        }

        /// Every block of the result, up to in_rowset rows a call.
        static Outcome Blocks(CQLResultSet& in_result, quarn_unsigned_native in_rowset, size_t& out_rows)
        {
            RecordingBindings bindings(in_result.GetSelectColumns()->GetColumnCount());
            out_rows = 0;
            for (quarn_unsigned_native fetched = 0; (fetched = in_result.BulkFetch(in_rowset, &bindings)) > 0;)
            {
                out_rows += fetched;
            }
            return bindings.m_outcome;
        }

        /// Both paths over a page of the columns; returns the cells that
        /// failed.
        std::set<std::pair<size_t, size_t>> Compare(const std::vector<FakeColumn>& in_columns, size_t in_rows,
                                                    quarn_unsigned_native in_rowset)
        {
            const std::string body = RowsBody(in_columns, in_rows);
            Quarn::Support::AutoPtr<CQLResultSet> blocks = Open(body);
            size_t delivered = 0;
            const Outcome got = Blocks(*blocks, in_rowset, delivered);
            EXPECT_EQ(in_rows, delivered) << "rows of the page lost on the block path";
            Quarn::Support::AutoPtr<CQLResultSet> rows = Open(body);
            const Outcome want = RowByRow(*rows);
            EXPECT_EQ(want.m_failed, got.m_failed);
            Quarn::DSI::IColumns* columns = blocks->GetSelectColumns();
            for (size_t column = 0; column < in_columns.size(); ++column)
            {
                SCOPED_TRACE(testing::Message() << "column " << in_columns[column].m_name);
                const bool guid =
                    SQL_GUID == columns->GetColumn(static_cast<quarn_uint16>(column))->GetMetadata()->GetSqlType();
                EXPECT_EQ(in_rows, want.m_cells[column].size());
                EXPECT_EQ(in_rows, got.m_cells[column].size());
                for (size_t row = 0; row < std::min(want.m_cells[column].size(), got.m_cells[column].size()); ++row)
                {
                    EXPECT_EQ(ValueBytes(guid, want.m_cells[column][row]), ValueBytes(guid, got.m_cells[column][row]))
                        << "row " << row + 1;
                }
            }
            return want.m_failed;
        }

        Quarn::Support::AutoPtr<ConnectedClient> m_client;
        std::vector<Quarn::Support::AutoPtr<StatementContext>> m_contexts;
    };
}

using namespace CqlFakePageBlockTestDetail;

TEST_F(CqlFakePageBlockTest, BlocksHoldWhatRetrieveDataGivesForEveryEdge)
{
    const std::vector<FakeColumn> columns = EdgeColumns();
    // Rows enough for every column's cells to meet every other's.
    const std::set<std::pair<size_t, size_t>> failed = Compare(columns, 60, 1000);
    std::set<size_t> failing;
    for (const auto& cell : failed)
    {
        failing.insert(cell.first);
    }
    // Every column holds a malformed cell, and the timestamps and dates
    // beyond their range fail too; the text columns take any bytes.
    for (size_t column = 0; column < columns.size(); ++column)
    {
        const bool bytes = (CASS_VALUE_TYPE_VARCHAR == columns[column].m_type) ||
                           (CASS_VALUE_TYPE_ASCII == columns[column].m_type) ||
                           (CASS_VALUE_TYPE_BLOB == columns[column].m_type);
        EXPECT_EQ(bytes ? 0u : 1u, failing.count(column)) << columns[column].m_name;
    }
}

TEST_F(CqlFakePageBlockTest, BadCellsAcrossBlocksLoseNoRows)
{
    // 2,500 rows: blocks of 1,024 rows and a partial one, rowsets of 7
    // and of 1,000, a bad cell every few rows in a direct column and in a
    // staged one.
    std::vector<Cell> timestamps(13, BigEndian(quarn_int64(1700000000000)));
    timestamps[0] = BigEndian(std::numeric_limits<quarn_int64>::max());
    std::vector<Cell> decimals(7, Cell(std::string("\0\0\0\x01\x05", 5)));
    decimals[3] = Cell(std::string("\0", 1));
    const std::vector<FakeColumn> columns{
        {"id", CASS_VALUE_TYPE_INT, {BigEndian(quarn_int32(1)), BigEndian(quarn_int32(2)), BigEndian(quarn_int32(3))}},
        {"c_ts", CASS_VALUE_TYPE_TIMESTAMP, timestamps},
        {"c_decimal", CASS_VALUE_TYPE_DECIMAL, decimals},
        {"c_text", CASS_VALUE_TYPE_VARCHAR, {Cell("x"), Cell()}},
    };
    for (const quarn_unsigned_native rowset : {quarn_unsigned_native(7), quarn_unsigned_native(1000)})
    {
        SCOPED_TRACE(testing::Message() << "rowset " << rowset);
        const std::set<std::pair<size_t, size_t>> failed = Compare(columns, 2500, rowset);
        EXPECT_EQ(size_t((2500 + 12) / 13 + (2500 + 3) / 7), failed.size());
    }
}
