// Draining a relation into a table (cancel, truncation, the requests of long
// data) and the holder of a pushed-down conjunct.
#include "ETValueTestSupport.h"

#include <atomic>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/ETree/ETPushDownFilter.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;

    /// Rows numbered from 1; column c of row r holds r * 10 + c.
    class CountingRelation : public RelationStub
    {
    public:
        bool IsOpen() const override { return true; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            m_maxSizes.push_back(io_request.GetMaxSize());
            // The tens give the row and the units the column, so row 2, column 1 holds 21 and a
            // swapped or skipped cell shows in the expected values.
            const quarn_int32 value = m_row * 10 + in_column;
            std::memcpy(io_request.GetSqlData()->GetBuffer(), &value, sizeof(value));
            return false;
        }
        std::vector<quarn_int64> m_maxSizes;
        int m_row = 0;
        int m_moves = 0;

    protected:
        bool DoMove(const ETMoveRequest& in_request) override
        {
            EXPECT_EQ(2, in_request.m_direction);
            // Counted before the outcome is known, so the move that finds no row counts too. The
            // row number below advances only when a row was there.
            ++m_moves;
            if (!RelationStub::DoMove(in_request))
            {
                return false;
            }
            ++m_row;
            return true;
        }
    };

    /// Keeps the cells written; truncates where a test says, and raises the
    /// cancel flag after the rows a test says.
    class RecordingTable
    {
    public:
        void AppendRow()
        {
            m_rows.emplace_back();
            // Zero switches the cancel off. Otherwise the flag goes up while the row is being
            // appended, before its cells are written, which lets a test see whether that row is
            // still completed.
            if (m_cancelAfter && m_rows.size() == m_cancelAfter)
            {
                *m_cancel = true;
            }
        }
        // Needs a row appended first, since the cell goes to the last one. The value is kept even
        // when true is returned to report a truncation. The row to truncate counts from 1 and the
        // column from 0, so the default row 0 never matches.
        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int64)
        {
            quarn_int32 value = 0;
            std::memcpy(&value, in_data->GetBuffer(), sizeof(value));
            m_rows.back().push_back(value);
            return (m_rows.size() == m_truncateRow) && (in_column == m_truncateColumn);
        }
        std::vector<std::vector<quarn_int32>> m_rows;
        quarn_size_t m_truncateRow = 0;
        quarn_uint16 m_truncateColumn = 0;
        quarn_size_t m_cancelAfter = 0;
        std::atomic<bool>* m_cancel = nullptr;
    };

    class ETRelationalRetrieverTest : public TypeFactoryFixture
    {
    protected:
        ETRelationalRetrieverTest() : m_columns(true)
        {
            AddColumn(SQL_INTEGER);
            AddColumn(SQL_INTEGER);
            // The table raises the same flag that Drain passes to the retriever, so a cancel can
            // arrive in the middle of a drain.
            m_table.m_cancel = &m_cancel;
        }

        void AddColumn(quarn_int16 in_type)
        {
            m_columns.AddColumn(AutoPtr<DSI::DSIColumn>(
                new DSI::DSIColumn(Type(in_type), AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }

        // Columns, relation and table keep their state between calls, so a second drain goes on
        // where the first one stopped.
        void Drain() { ETRelationalRetriever::RetrieveAll(&m_columns, &m_relation, &m_table, &m_cancel); }

        DSI::DSIResultSetColumns m_columns;
        CountingRelation m_relation;
        RecordingTable m_table;
        std::atomic<bool> m_cancel{ false };
    };

    TEST_F(ETRelationalRetrieverTest, CopiesEveryRemainingRowColumnByColumn)
    {
        m_relation.m_rowsLeft = 3;
        Drain();
        const std::vector<std::vector<quarn_int32>> expected = { { 10, 11 }, { 20, 21 }, { 30, 31 } };
        EXPECT_EQ(expected, m_table.m_rows);
        // Three moves deliver rows and the fourth finds the end.
        EXPECT_EQ(4, m_relation.m_moves);

        // Nothing left: one move, no row.
        m_table.m_rows.clear();
        Drain();
        EXPECT_TRUE(m_table.m_rows.empty());
        // The counter was not reset: the 4 moves of the first drain plus the single one that finds
        // nothing.
        EXPECT_EQ(5, m_relation.m_moves);
    }

    TEST_F(ETRelationalRetrieverTest, ACancelStopsAtARowBoundary)
    {
        m_relation.m_rowsLeft = 5;
        m_cancel = true;
        EXPECT_EQ("OperationCanceled", ParametersOf<QRSqlEngineException>([&] { Drain(); }).empty()
                                           ? std::string("OperationCanceled")
                                           : std::string("unexpected parameters"));
        // A flag that is already up is seen before the first move, so no row is taken from the
        // relation.
        EXPECT_EQ(0, m_relation.m_moves);

        // The flag has to come down first, or the second drain would end before its first move as
        // well.
        m_cancel = false;
        m_table.m_cancelAfter = 2;
        EXPECT_THROW(Drain(), QRSqlEngineException);
        EXPECT_EQ(2u, m_table.m_rows.size());
        // The flag went up when row 2 was appended, yet both of its cells are there. The drain
        // stops before a third move, so the table never ends in a half-written row.
        EXPECT_EQ(2u, m_table.m_rows.back().size());
        EXPECT_EQ(2, m_relation.m_moves);
    }

    TEST_F(ETRelationalRetrieverTest, ATruncatedValueIsAnErrorWithoutRowOrColumn)
    {
        m_relation.m_rowsLeft = 3;
        // Picks the cell holding 21, in the second row and second column. Row 3 is never appended,
        // which the final count of 2 confirms.
        m_table.m_truncateRow = 2;
        m_table.m_truncateColumn = 1;
        try
        {
            Drain();
            ADD_FAILURE() << "no truncation error";
        }
        catch (const QRSqlErrorException& e)
        {
            EXPECT_EQ("RightDataTruncation", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
            // Row and column both stay at -1 although the table knows which cell was cut.
            EXPECT_EQ(-1, e.GetRowNumber());
            EXPECT_EQ(-1, e.GetColumnNumber());
        }
        EXPECT_EQ(2u, m_table.m_rows.size());
    }

    TEST_F(ETRelationalRetrieverTest, LongDataIsReadInCachedPiecesAndTheRestWhole)
    {
        // The long column comes after the two INTEGER ones of the constructor, so its request has
        // index 2 and can be compared with theirs.
        AddColumn(SQL_LONGVARCHAR);
        std::vector<ETDataRequest> requests;
        ETRelationalRetriever::InitDataRequests(&m_columns, requests);
        ASSERT_EQ(3u, requests.size());
        EXPECT_EQ(-1, requests[0].GetMaxSize());
        EXPECT_EQ(-1, requests[1].GetMaxSize());
        EXPECT_EQ(ETRelationalRetriever::MAX_CACHED_LOB_SIZE, requests[2].GetMaxSize());
        EXPECT_EQ(SQL_LONGVARCHAR, requests[2].GetSqlData()->GetMetadata()->GetSqlType());
        EXPECT_TRUE(requests[2].OwnsData());
    }

    TEST_F(ETRelationalRetrieverTest, APushedDownFilterRemembersThatItWasTakenOver)
    {
        EXPECT_THROW(ETPushDownFilter(nullptr), QRInvalidArgumentException);
        // The relation's address only serves as a recognisable non-null pointer. This works as
        // long as the filter just stores and returns it, without dereferencing or deleting it.
        AEBooleanExpr* condition = reinterpret_cast<AEBooleanExpr*>(&m_relation);
        ETPushDownFilter filter(condition);
        EXPECT_EQ(condition, filter.GetFilter());
        EXPECT_FALSE(filter.WasPushedDown());
        filter.SetPushedDown(false);
        EXPECT_FALSE(filter.WasPushedDown());
        filter.SetPushedDown();
        EXPECT_TRUE(filter.WasPushedDown());
        // Once set, the mark stays: a later false does not take it back, while a false before it
        // changes nothing.
        filter.SetPushedDown(false);
        EXPECT_TRUE(filter.WasPushedDown());
    }
}
}
