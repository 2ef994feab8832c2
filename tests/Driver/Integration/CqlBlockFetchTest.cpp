// The CQL row set's block fetch against the plain node, below the ODBC
// layer: quarn_blocks.items read in blocks with pages of 700 rows, every
// block's values against what RetrieveData gives for the same rows of a
// second execution, byte for byte.  The fixed-size columns come in the
// strided layout with the value size RetrieveData stores, the text in
// (value, length) pairs, the decimal staged; no block runs past its page;
// the cancel flag stops a block fetch at its next row.
#include "SqlEngineTestSupport.h"

#include "DSI/DSIColumn.h"
#include "DSI/MemoryManager.h"
#include "DSI/IBulkBindings.h"
#include "DSI/IColumns.h"
#include "DSI/IDataEngine.h"
#include "DSI/IParameterSet.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <optional>
#include <string>
#include <vector>

namespace CqlBlockFetchTestDetail
{
    using namespace SqlEngineTesting;
    using Quarn::Support::BulkSourceBlock;

    constexpr quarn_unsigned_native PAGE_ROWS = 700;
    constexpr size_t TABLE_ROWS = 2500;
    const char* const SELECT = "SELECT id, c_bigint, c_int, c_text, c_double, c_bool, c_ts, c_uuid, c_float, "
                               "c_decimal FROM quarn_blocks.items";

    using Cell = std::optional<std::string>;

    constexpr size_t UUID_COLUMN = 7;

    /// The bytes of a cell that carry its value.  A GUID value is the 16
    /// bytes of the GUID and its validity flag; the padding after the flag
    /// is whatever the copy left there, on either path.
    Cell ValueBytes(size_t in_column, const Cell& in_cell)
    {
        constexpr size_t GUID_VALUE_BYTES = 16 + 1;
        if ((UUID_COLUMN != in_column) || !in_cell || (in_cell->size() < GUID_VALUE_BYTES))
        {
            return in_cell;
        }
        return Cell(in_cell->substr(0, GUID_VALUE_BYTES));
    }

    /// Every column of the result: the cells of each block and the layout
    /// and size of every block.
    class RecordingBindings : public Quarn::DSI::IBulkBindings
    {
    public:
        explicit RecordingBindings(quarn_uint16 in_count) : m_cells(in_count), m_layouts(in_count), m_blocks(in_count) {}

        quarn_uint16 GetBindingCount() override { return static_cast<quarn_uint16>(m_cells.size()); }
        quarn_uint16 GetColumnIndex(quarn_uint16 in_binding) override { return in_binding; }

        quarn_uint32 Convert(quarn_uint16 in_binding, const BulkSourceBlock& in_block) override
        {
            m_layouts[in_binding].push_back(in_block.m_layout);
            m_blocks[in_binding].push_back(in_block.m_rowCount);
            for (quarn_uint32 row = 0; row < in_block.m_rowCount; ++row)
            {
                if (Quarn::Support::BULK_LAYOUT_PAIRS == in_block.m_layout)
                {
                    const auto& pair = static_cast<const Quarn::Support::BulkPairsSourceBlock&>(in_block).m_pairs[row];
                    m_cells[in_binding].push_back(
                        (Quarn::Support::BULK_NULL_LENGTH == pair.m_length)
                            ? Cell()
                            : Cell(std::string(static_cast<const char*>(pair.m_value), static_cast<size_t>(pair.m_length))));
                    continue;
                }
                const auto& strided = static_cast<const Quarn::Support::BulkStridedSourceBlock&>(in_block);
                const quarn_int32 length = *reinterpret_cast<const quarn_int32*>(
                    reinterpret_cast<const char*>(strided.m_lengths) + row * strided.m_lengthStride);
                const char* data = static_cast<const char*>(strided.m_data) + row * strided.m_dataStride;
                m_cells[in_binding].push_back((Quarn::Support::BULK_NULL_LENGTH == length)
                                                  ? Cell()
                                                  : Cell(std::string(data, static_cast<size_t>(length))));
            }
            return in_block.m_rowCount;
        }

        std::vector<std::vector<Cell>> m_cells;
        std::vector<std::vector<quarn_uint32>> m_layouts;
        std::vector<std::vector<quarn_uint32>> m_blocks;
    };

    class CqlBlockFetchTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            DSIConnSettingRequestMap settings = Settings({{u"QueryMode", u"1"}, {u"RowsPerPage", u"700"}});
            settings[u"AuthMech"] = Variant(quarn_wstring(u"0"));
            settings[u"Host"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_PORT")));
            m_connection = std::make_unique<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            m_statement.reset(m_connection->CreateStatement());
        }

        void TearDown() override
        {
            m_executors.clear();
            m_engines.clear();
            m_statement.reset();
            m_connection.reset();
        }

        /// The open result of the query, run on a data engine of its own.
        IResult* Execute(const std::string& in_text)
        {
            m_engines.emplace_back(m_statement->CreateDataEngine());
            m_engines.back()->SetDirectExecution();
            m_executors.push_back(m_engines.back()->Prepare(Wide(in_text)));
            OneSetStatus status;
            m_executors.back()->Execute(&m_warnings, nullptr, nullptr, &status);
            IResult* result = m_executors.back()->GetResults()->GetCurrentResult();
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            return result;
        }

        /// Every cell of every row through RetrieveData, whole.
        static std::vector<std::vector<Cell>> RowByRow(IResult* in_result)
        {
            Quarn::DSI::IColumns* columns = in_result->GetSelectColumns();
            std::vector<std::vector<Cell>> cells(columns->GetColumnCount());
            SqlDataFactory factory;
            std::vector<AutoPtr<SqlData>> values;
            for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
            {
                values.push_back(factory.CreateNewSqlData(columns->GetColumn(i)->GetMetadata()));
            }
            while (in_result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
                {
                    SqlData* value = values[i].Get();
                    value->SetNull(false);
                    std::string bytes;
                    bool more = true;
                    while (more)
                    {
                        more = in_result->RetrieveData(i, value, static_cast<quarn_signed_native>(bytes.size()),
                                                       static_cast<quarn_unsigned_native>(-1));
                        if (value->IsNull())
                        {
                            break;
                        }
                        bytes.append(static_cast<const char*>(value->GetBuffer()), value->GetLength());
                        more = more && (0 != value->GetLength());
                    }
                    cells[i].push_back(value->IsNull() ? Cell() : Cell(bytes));
                }
            }
            return cells;
        }

        IgnoredWarnings m_warnings;
        std::unique_ptr<LoggedConnection> m_connection;
        std::unique_ptr<Quarn::DSI::IStatement> m_statement;
        std::vector<std::unique_ptr<Quarn::DSI::IDataEngine>> m_engines;
        std::vector<AutoPtr<Quarn::DSI::IQueryExecutor>> m_executors;
    };
}

using namespace CqlBlockFetchTestDetail;

TEST_F(CqlBlockFetchTest, BlocksHoldWhatRetrieveDataGivesAndStopAtPageEnds)
{
    IResult* blocks = Execute(SELECT);
    ASSERT_TRUE(blocks->IsBulkFetchSupported({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(blocks->IsBulkFetchSupported({0, 10}));
    RecordingBindings bindings(10);
    size_t rows = 0;
    std::vector<quarn_unsigned_native> sizes;
    for (quarn_unsigned_native fetched = 0; (fetched = blocks->BulkFetch(1000, &bindings)) > 0;)
    {
        sizes.push_back(fetched);
        // A block ends at the latest where its page does.
        EXPECT_GE(PAGE_ROWS - rows % PAGE_ROWS, fetched) << "block " << sizes.size();
        rows += fetched;
    }
    EXPECT_EQ(TABLE_ROWS, rows);
    EXPECT_EQ(0u, blocks->BulkFetch(1000, &bindings)) << "the end stays the end";

    const std::vector<std::vector<Cell>> want = RowByRow(Execute(SELECT));
    ASSERT_EQ(want.size(), bindings.m_cells.size());
    for (size_t column = 0; column < want.size(); ++column)
    {
        SCOPED_TRACE(testing::Message() << "column " << column + 1);
        ASSERT_EQ(want[column].size(), bindings.m_cells[column].size());
        size_t nulls = 0;
        for (size_t row = 0; row < want[column].size(); ++row)
        {
            ASSERT_EQ(ValueBytes(column, want[column][row]), ValueBytes(column, bindings.m_cells[column][row]))
                << "row " << row + 1;
            nulls += want[column][row] ? 0 : 1;
        }
        EXPECT_EQ((0 == column) ? 0u : 1u, (nulls > 0) ? 1u : 0u) << "NULLs in every column but the key";
        // Each column's blocks are the fetch's blocks.
        EXPECT_EQ(std::vector<quarn_uint32>(sizes.begin(), sizes.end()), bindings.m_blocks[column]);
        const quarn_uint32 layout = (3 == column) ? Quarn::Support::BULK_LAYOUT_PAIRS : Quarn::Support::BULK_LAYOUT_STRIDED;
        EXPECT_EQ(std::vector<quarn_uint32>(sizes.size(), layout), bindings.m_layouts[column]);
    }
}

TEST_F(CqlBlockFetchTest, TheCancelFlagStopsABlockFetch)
{
    IResult* result = Execute(SELECT);
    RecordingBindings bindings(10);
    EXPECT_LT(0u, result->BulkFetch(10, &bindings));
    m_executors.back()->CancelExecute();
    try
    {
        result->BulkFetch(1000, &bindings);
        ADD_FAILURE() << "a canceled block fetch went on";
    }
    catch (const Quarn::DSI::OperationCanceledException&)
    {
    }
    EXPECT_EQ(10u, bindings.m_cells[0].size()) << "nothing of the canceled block reached the bindings";
}
