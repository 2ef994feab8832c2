// The CQL row set's block fetch against the plain node, below the ODBC
// layer: quarn_blocks.items read in blocks with pages of 700 rows, every
// block's values against what RetrieveData gives for the same rows of a
// second execution, byte for byte.  The fixed-size columns come in the
// strided layout with the value size RetrieveData stores, the text in
// (value, length) pairs, the decimal staged; no block runs past its page;
// the cancel flag stops a block fetch at its next row.
#include "CqlBlockRecording.h"
#include "SqlEngineTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/Client/IBulkBindings.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IQueryExecutor.h"
#include "DSI/Core/IStatement.h"
#include "Support/AutoPtr.h"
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

    using namespace CqlBlockRecording;

    constexpr size_t UUID_COLUMN = 7;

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
            m_connection = Quarn::Support::MakeAutoPtr<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            m_statement.Reset(m_connection->CreateStatement());
        }

        void TearDown() override
        {
            m_executors.clear();
            m_engines.clear();
            m_statement.Reset();
            m_connection.Reset();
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

        IgnoredWarnings m_warnings;
        Quarn::Support::AutoPtr<LoggedConnection> m_connection;
        Quarn::Support::AutoPtr<Quarn::DSI::IStatement> m_statement;
        std::vector<Quarn::Support::AutoPtr<Quarn::DSI::IDataEngine>> m_engines;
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

    const Outcome rowByRow = RowByRow(*Execute(SELECT));
    EXPECT_TRUE(rowByRow.m_failed.empty());
    EXPECT_TRUE(bindings.m_outcome.m_failed.empty());
    const std::vector<std::vector<Cell>>& want = rowByRow.m_cells;
    const std::vector<std::vector<Cell>>& got = bindings.m_outcome.m_cells;
    ASSERT_EQ(want.size(), got.size());
    for (size_t column = 0; column < want.size(); ++column)
    {
        SCOPED_TRACE(testing::Message() << "column " << column + 1);
        ASSERT_EQ(want[column].size(), got[column].size());
        size_t nulls = 0;
        for (size_t row = 0; row < want[column].size(); ++row)
        {
            const bool guid = (UUID_COLUMN == column);
            ASSERT_EQ(ValueBytes(guid, want[column][row]), ValueBytes(guid, got[column][row]))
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
    EXPECT_EQ(10u, bindings.m_outcome.m_cells[0].size()) << "nothing of the canceled block reached the bindings";
}
