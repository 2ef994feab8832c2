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
#include "CqlFakePage.h"

#include "DataEngine/CQLResultSet.h"
#include "DSI/DSIColumn.h"
#include "DSI/IBulkBindings.h"
#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "cass_testing.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CqlFakePageBlockTestDetail
{
    using namespace DriverTest;
    using namespace CqlFakePage;
    using Quarn::Support::BulkSourceBlock;

    /// What a fetch gave for every cell, by column and row: the bytes, or
    /// nothing for NULL; and the cells that could not be read.
    struct Outcome
    {
        std::vector<std::vector<Cell>> m_cells;
        std::set<std::pair<size_t, size_t>> m_failed;
    };

    class RecordingBindings : public Quarn::DSI::IBulkBindings
    {
    public:
        explicit RecordingBindings(quarn_uint16 in_count) { m_outcome.m_cells.resize(in_count); }

        quarn_uint16 GetBindingCount() override { return static_cast<quarn_uint16>(m_outcome.m_cells.size()); }
        quarn_uint16 GetColumnIndex(quarn_uint16 in_binding) override { return in_binding; }

        quarn_uint32 Convert(quarn_uint16 in_binding, const BulkSourceBlock& in_block) override
        {
            return ConvertWithFailures(in_binding, in_block, {});
        }

        quarn_uint32 ConvertWithFailures(quarn_uint16 in_binding, const BulkSourceBlock& in_block,
                                         const std::vector<Quarn::DSI::BulkCellFailure>& in_failures) override
        {
            std::vector<Cell>& cells = m_outcome.m_cells[in_binding];
            size_t failure = 0;
            for (quarn_uint32 row = 0; row < in_block.m_rowCount; ++row)
            {
                if ((failure < in_failures.size()) && (in_failures[failure].m_row == row))
                {
                    ++failure;
                    m_outcome.m_failed.insert({in_binding, cells.size()});
                    cells.push_back(Cell());
                    continue;
                }
                cells.push_back(CellOf(in_block, row));
            }
            EXPECT_EQ(in_failures.size(), failure) << "failures beyond the block or out of order";
            m_layouts.insert({in_binding, in_block.m_layout});
            return in_block.m_rowCount;
        }

        Outcome m_outcome;
        std::set<std::pair<quarn_uint16, quarn_uint32>> m_layouts;

    private:
        static Cell CellOf(const BulkSourceBlock& in_block, quarn_uint32 in_row)
        {
            if (Quarn::Support::BULK_LAYOUT_PAIRS == in_block.m_layout)
            {
                const auto& pair = static_cast<const Quarn::Support::BulkPairsSourceBlock&>(in_block).m_pairs[in_row];
                return (Quarn::Support::BULK_NULL_LENGTH == pair.m_length)
                           ? Cell()
                           : Cell(std::string(static_cast<const char*>(pair.m_value), static_cast<size_t>(pair.m_length)));
            }
            const auto& strided = static_cast<const Quarn::Support::BulkStridedSourceBlock&>(in_block);
            const quarn_int32 length = *reinterpret_cast<const quarn_int32*>(
                reinterpret_cast<const char*>(strided.m_lengths) + in_row * strided.m_lengthStride);
            const char* data = static_cast<const char*>(strided.m_data) + in_row * strided.m_dataStride;
            return (Quarn::Support::BULK_NULL_LENGTH == length) ? Cell()
                                                                  : Cell(std::string(data, static_cast<size_t>(length)));
        }
    };

    class CqlFakePageBlockTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            // Checked for every test: a driver set up and torn down by another
            // test of the binary takes its factories with it.
            SupportSingletonFactory factories;
            if (!SingletonWrapperT<SqlDataFactory>::HasInstance())
            {
                SingletonWrapperT<SqlDataFactory>::SetInstance(factories.CreateSqlDataFactory());
            }
            if (!SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance())
            {
                SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(
                    factories.CreateSqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE));
            }
            m_client = std::make_unique<ConnectedClient>();
        }

        /// A row set over a page made of the body.
        std::unique_ptr<CQLResultSet> Open(const std::string& in_body)
        {
            m_contexts.push_back(std::make_unique<StatementContext>());
            const CassResult* page =
                cass_result_from_rows_body(reinterpret_cast<const cass_byte_t*>(in_body.data()), in_body.size());
            EXPECT_NE(nullptr, page) << "the body was refused";
            m_contexts.back()->m_result.Reset(page);
            auto result = std::make_unique<CQLResultSet>(m_contexts.back().get(), m_client->m_client.get(),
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

        /// Every cell through RetrieveData, whole; a cell it cannot read is
        /// a failure.
        static Outcome RowByRow(CQLResultSet& in_result)
        {
            Quarn::DSI::IColumns* columns = in_result.GetSelectColumns();
            Outcome outcome;
            outcome.m_cells.resize(columns->GetColumnCount());
            SqlDataFactory factory;
            std::vector<AutoPtr<SqlData>> values;
            for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
            {
                values.push_back(factory.CreateNewSqlData(columns->GetColumn(i)->GetMetadata()));
            }
            while (in_result.Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
                {
                    SqlData* value = values[i].Get();
                    value->SetNull(false);
                    std::string bytes;
                    try
                    {
                        bool more = true;
                        while (more)
                        {
                            more = in_result.RetrieveData(i, value, static_cast<quarn_signed_native>(bytes.size()),
                                                          static_cast<quarn_unsigned_native>(-1));
                            if (value->IsNull())
                            {
                                break;
                            }
                            bytes.append(static_cast<const char*>(value->GetBuffer()), value->GetLength());
                            more = more && (0 != value->GetLength());
                        }
                    }
                    catch (const Quarn::Support::ErrorException&)
                    {
                        outcome.m_failed.insert({i, outcome.m_cells[i].size()});
                        outcome.m_cells[i].push_back(Cell());
                        continue;
                    }
                    outcome.m_cells[i].push_back(value->IsNull() ? Cell() : Cell(bytes));
                }
            }
            return outcome;
        }

        /// The bytes of a cell that carry its value: a GUID value is the 16
        /// bytes of the GUID and its validity flag, whatever follows it.
        static Cell ValueBytes(quarn_int16 in_sqlType, const Cell& in_cell)
        {
            constexpr size_t GUID_VALUE_BYTES = 16 + 1;
            if ((SQL_GUID != in_sqlType) || !in_cell || (in_cell->size() < GUID_VALUE_BYTES))
            {
                return in_cell;
            }
            return Cell(in_cell->substr(0, GUID_VALUE_BYTES));
        }

        /// Both paths over a page of the columns; returns the cells that
        /// failed.
        std::set<std::pair<size_t, size_t>> Compare(const std::vector<FakeColumn>& in_columns, size_t in_rows,
                                                    quarn_unsigned_native in_rowset)
        {
            const std::string body = RowsBody(in_columns, in_rows);
            std::unique_ptr<CQLResultSet> blocks = Open(body);
            size_t delivered = 0;
            const Outcome got = Blocks(*blocks, in_rowset, delivered);
            EXPECT_EQ(in_rows, delivered) << "rows of the page lost on the block path";
            std::unique_ptr<CQLResultSet> rows = Open(body);
            const Outcome want = RowByRow(*rows);
            EXPECT_EQ(want.m_failed, got.m_failed);
            Quarn::DSI::IColumns* columns = blocks->GetSelectColumns();
            for (size_t column = 0; column < in_columns.size(); ++column)
            {
                SCOPED_TRACE(testing::Message() << "column " << in_columns[column].m_name);
                const quarn_int16 sqlType =
                    columns->GetColumn(static_cast<quarn_uint16>(column))->GetMetadata()->GetSqlType();
                EXPECT_EQ(in_rows, want.m_cells[column].size());
                EXPECT_EQ(in_rows, got.m_cells[column].size());
                for (size_t row = 0; row < std::min(want.m_cells[column].size(), got.m_cells[column].size()); ++row)
                {
                    EXPECT_EQ(ValueBytes(sqlType, want.m_cells[column][row]),
                              ValueBytes(sqlType, got.m_cells[column][row]))
                        << "row " << row + 1;
                }
            }
            return want.m_failed;
        }

        std::unique_ptr<ConnectedClient> m_client;
        std::vector<std::unique_ptr<StatementContext>> m_contexts;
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
