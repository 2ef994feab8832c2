// The tables the relational retriever makes: a relation drained into them
// (long values whole, values cut to their column reported), moves, sorting
// on keys with each place of NULLs, the distinct walk, cancel, the first N
// rows of an operand, and what the makers read from the connection.
#include "../AEBuilder/AEBuilderTestSupport.h"
#include "ETreeTestSupport.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETMemoryTemporaryTable.h"
#include "SQLEngine/ETree/ETRelationalRetriever.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace MemoryTemporaryTableTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnETreeTest::RelationStub;

    using Number = std::optional<quarn_int32>;
    using Text = std::optional<std::string>;

    struct RowOf
    {
        Number m_number;
        Text m_text;
    };

    /// An open relation of (INTEGER, text) rows; text in pieces of the
    /// request's maximum size.
    class Rows : public RelationStub
    {
    public:
        explicit Rows(std::vector<RowOf> in_rows) : m_rows(std::move(in_rows)) {}

        bool IsOpen() const override { return true; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            const RowOf& row = m_rows.at(m_row - 1);
            if (0 == in_column)
            {
                if (!row.m_number)
                {
                    io_request.GetSqlData()->SetNull(true);
                    return false;
                }
                std::memcpy(io_request.GetSqlData()->GetBuffer(), &*row.m_number, sizeof(quarn_int32));
                return false;
            }
            ++m_textReads;
            if (!row.m_text)
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            return io_request.SatisfyWith(row.m_text->data(), static_cast<quarn_uint32>(row.m_text->size()));
        }

        std::vector<RowOf> m_rows;
        size_t m_row = 0;
        int m_textReads = 0;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            if (m_rows.size() <= m_row)
            {
                return false;
            }
            ++m_row;
            return true;
        }
    };

    class MemoryTemporaryTableTest : public BuilderFixture
    {
    protected:
        /// Column 0 INTEGER, column 1 of the text type and length given.
        void MakeColumns(quarn_int16 in_textType, quarn_uint32 in_textLength = 0)
        {
            AddColumn(SQL_INTEGER, 0);
            AddColumn(in_textType, in_textLength);
        }

        void AddColumn(quarn_int16 in_type, quarn_uint32 in_length)
        {
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_columnLength = in_length;
            AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_type, false));
            m_columns.AddColumn(AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(std::move(type), std::move(metadata))));
        }

        void Drain(std::vector<RowOf> in_rows, ETMemoryTemporaryTable& io_table)
        {
            Rows rows(std::move(in_rows));
            ETRelationalRetriever::RetrieveAll(&m_columns, &rows, &io_table, &m_cancel);
        }

        /// The current row as text: "n|t", "-" for NULL; long values read in
        /// pieces of in_piece bytes.
        std::string Current(ETMemoryTemporaryTable& in_table, quarn_int64 in_piece = -1)
        {
            ETDataRequest number(m_columns.GetColumn(0)->GetMetadata(), false);
            number.GetSqlData()->SetNull(false);
            in_table.RetrieveData(0, number);
            std::string out = number.GetSqlData()->IsNull()
                                  ? std::string("-")
                                  : std::to_string(*static_cast<quarn_int32*>(number.GetSqlData()->GetBuffer()));
            ETDataRequest text(m_columns.GetColumn(1)->GetMetadata(), false);
            text.SetMaxSize(in_piece);
            std::string value;
            for (;;)
            {
                text.GetSqlData()->SetNull(false);
                const bool more = in_table.RetrieveData(1, text);
                if (text.GetSqlData()->IsNull())
                {
                    value = "-";
                    break;
                }
                value.append(static_cast<const char*>(text.GetSqlData()->GetBuffer()), text.GetSqlData()->GetLength());
                if (!more)
                {
                    break;
                }
                text.SetOffset(text.GetOffset() + text.GetSqlData()->GetLength());
            }
            return out + "|" + value;
        }

        /// Every row from the first move on, with moves of direction 2.
        std::vector<std::string> Walk(ETMemoryTemporaryTable& in_table)
        {
            std::vector<std::string> out;
            while (in_table.Move(2, 1))
            {
                out.push_back(Current(in_table));
            }
            return out;
        }

        DSI::DSIResultSetColumns m_columns{ true };
        std::atomic<bool> m_cancel{ false };
    };

    TEST_F(MemoryTemporaryTableTest, ADrainedRelationIsHeldWholeAndReadBackInAnyOrderAndAnyPieces)
    {
        MakeColumns(SQL_LONGVARCHAR);
        const std::string longValue = std::string(300, 'a') + std::string(300, 'b') + "end";
        auto table = std::make_unique<ETMemoryTemporaryTable>(&m_columns, true, 16384);
        EXPECT_TRUE(table->IsCompressed());
        EXPECT_EQ(16384u, table->GetBlockSizeHint());

        Rows rows({ { 1, std::string("one") }, { std::nullopt, longValue }, { 3, std::nullopt } });
        ETRelationalRetriever::RetrieveAll(&m_columns, &rows, table.get(), &m_cancel);
        // The long value came in three pieces of at most 256 bytes.
        EXPECT_EQ(5, rows.m_textReads);
        ASSERT_EQ(3u, table->GetRowCount());

        EXPECT_EQ((std::vector<std::string>{ "1|one", "-|" + longValue, "3|-" }), Walk(*table));
        EXPECT_EQ(3u, table->GetCurrentRow());

        ASSERT_TRUE(table->Move(4, 1));
        EXPECT_EQ("-|" + longValue, Current(*table, 100));
        ASSERT_TRUE(table->Move(3, 0));
        EXPECT_EQ("1|one", Current(*table));
        EXPECT_FALSE(table->Move(3, 0));
        ASSERT_TRUE(table->Move(1, 0));
        EXPECT_EQ("3|-", Current(*table));
        ASSERT_TRUE(table->Move(0, 0));
        EXPECT_EQ(0u, table->GetCurrentRow());
        EXPECT_EQ("InvalidArgument", KeyOf([&] { table->Move(6, 1); }));

        table->CloseCursor();
        EXPECT_EQ(0u, table->GetRowCount());
        EXPECT_FALSE(table->Move(0, 0));
        EXPECT_NE("no error", KeyOf([&] { Current(*table); }));
    }

    TEST_F(MemoryTemporaryTableTest, AValueLongerThanItsColumnIsCutAndReportedAndItsRowStays)
    {
        MakeColumns(SQL_VARCHAR, 4);
        auto table = std::make_unique<ETMemoryTemporaryTable>(&m_columns, false, 0);
        EXPECT_EQ("RightDataTruncation",
                  KeyOf([&] { Drain({ { 1, std::string("abcd") }, { 2, std::string("abcdef") } }, *table); }));
        EXPECT_EQ((std::vector<std::string>{ "1|abcd", "2|abcd" }), Walk(*table));

        ETMemoryTemporaryTable empty(&m_columns, false, 0);
        ETDataRequest value(m_columns.GetColumn(0)->GetMetadata(), false);
        EXPECT_NE("no error", KeyOf([&] { empty.WriteData(0, value.GetSqlData(), 0); }));
    }

    TEST_F(MemoryTemporaryTableTest, SortedRowsPutNullsWhereTheNullCollationSays)
    {
        MakeColumns(SQL_VARCHAR, 10);
        const std::vector<RowOf> rows{ { 2, std::string("x") }, { std::nullopt, std::string("n") },
                                       { 1, std::string("y") }, { 2, std::string("w") } };
        struct Case
        {
            quarn_uint32 m_nullCollation;
            bool m_isAscending;
            std::vector<std::string> m_expected;
        };
        const std::vector<Case> cases{
            { SQL_NC_HIGH, true, { "1|y", "2|x", "2|w", "-|n" } },
            { SQL_NC_HIGH, false, { "-|n", "2|x", "2|w", "1|y" } },
            { SQL_NC_LOW, true, { "-|n", "1|y", "2|x", "2|w" } },
            { SQL_NC_LOW, false, { "2|x", "2|w", "1|y", "-|n" } },
            { SQL_NC_START, false, { "-|n", "2|x", "2|w", "1|y" } },
            { SQL_NC_END, true, { "1|y", "2|x", "2|w", "-|n" } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.m_nullCollation) + (c.m_isAscending ? " ASC" : " DESC"));
            AESortSpec spec;
            spec.m_column = 0;
            spec.m_isAscending = c.m_isAscending;
            ETMemorySortedTemporaryTable table(&m_columns, { spec }, c.m_nullCollation, &m_cancel, false, 0);
            Drain(rows, table);
            table.Sort();
            // Equal keys keep the order they were appended in.
            EXPECT_EQ(c.m_expected, Walk(table));
        }

        // A second key orders the rows the first leaves equal; text compares
        // through the column's collation.
        AESortSpec first;
        first.m_column = 0;
        AESortSpec second;
        second.m_column = 1;
        ETMemorySortedTemporaryTable table(&m_columns, { first, second }, SQL_NC_LOW, &m_cancel, false, 0);
        Drain(rows, table);
        table.Sort();
        EXPECT_EQ((std::vector<std::string>{ "-|n", "1|y", "2|w", "2|x" }), Walk(table));

        EXPECT_EQ("InvalidArgument",
                  KeyOf([&] { ETMemorySortedTemporaryTable bad(&m_columns, { first }, 3, &m_cancel, false, 0); }));
        AESortSpec beyond;
        beyond.m_column = 2;
        EXPECT_EQ("InvalidArgument",
                  KeyOf([&] { ETMemorySortedTemporaryTable bad(&m_columns, { beyond }, 1, &m_cancel, false, 0); }));
    }

    TEST_F(MemoryTemporaryTableTest, TheDistinctWalkSkipsRowsEqualOnEveryKeyAndForwardWalksOnlyGoForward)
    {
        MakeColumns(SQL_VARCHAR, 10);
        AESortSpec byNumber;
        ETMemorySortedTemporaryTable table(&m_columns, { byNumber }, SQL_NC_LOW, &m_cancel, false, 0);
        Drain({ { 2, std::string("b") },
                { 1, std::string("a") },
                { 2, std::string("c") },
                { std::nullopt, std::string("n") },
                { std::nullopt, std::string("m") },
                { 3, std::string("d") },
                { 2, std::string("e") } },
              table);

        table.SetMoveMode(ETMemorySortedTemporaryTable::ET_MOVE_DISTINCT);
        // Unsorted rows cannot be walked forward.
        EXPECT_EQ("InvalidOperation", KeyOf([&] { table.Move(2, 1); }));
        table.Sort();
        EXPECT_EQ((std::vector<std::string>{ "-|n", "1|a", "2|b", "3|d" }), Walk(table));
        EXPECT_EQ("InvalidArgument", KeyOf([&] { table.Move(0, 0); }));

        table.SetMoveMode(ETMemorySortedTemporaryTable::ET_MOVE_FORWARD);
        EXPECT_EQ(7u, Walk(table).size());

        table.SetMoveMode(ETMemorySortedTemporaryTable::ET_MOVE_ANY);
        ASSERT_TRUE(table.Move(1, 0));
        EXPECT_EQ("3|d", Current(table));
    }

    TEST_F(MemoryTemporaryTableTest, ACanceledSortLeavesTheRowsAsAppended)
    {
        MakeColumns(SQL_VARCHAR, 10);
        AESortSpec byNumber;
        ETMemorySortedTemporaryTable table(&m_columns, { byNumber }, SQL_NC_LOW, &m_cancel, false, 0);
        Drain({ { 2, std::string("b") }, { 1, std::string("a") } }, table);
        m_cancel = true;
        EXPECT_EQ("OperationCanceled", KeyOf([&] { table.Sort(); }));
        EXPECT_FALSE(table.IsSorted());
        EXPECT_EQ((std::vector<std::string>{ "2|b", "1|a" }), Walk(table));
    }

    TEST_F(MemoryTemporaryTableTest, TheMakersReadCompressionAndNullPlacementFromTheConnection)
    {
        SetConnection(DSI::DSI_CONN_SHOULD_COMPRESS, AttributeData::MakeNewUInt16AttributeData(1));
        SetConnection(DSI::DSI_CONN_NULL_COLLATION, AttributeData::MakeNewUInt32AttributeData(SQL_NC_END));
        Engine();
        SharedPtr<DSIExtDataEngineContext> context = Engine().GetContext();
        MakeColumns(SQL_VARCHAR, 10);
        AESortSpec descending;
        descending.m_isAscending = false;

        std::unique_ptr<ETMemorySortedTemporaryTable> sorted =
            ETRelationalRetriever::CreateTable(context.Get(), { descending }, &m_columns, 65536, &m_cancel);
        EXPECT_TRUE(sorted->IsCompressed());
        EXPECT_EQ(65536u, sorted->GetBlockSizeHint());
        Drain({ { std::nullopt, std::string("n") }, { 1, std::string("a") }, { 2, std::string("b") } }, *sorted);
        sorted->Sort();
        EXPECT_EQ((std::vector<std::string>{ "2|b", "1|a", "-|n" }), Walk(*sorted));
    }

    TEST_F(MemoryTemporaryTableTest, AHeapTableKeepsTheFirstRowsOfItsOperandInKeyOrder)
    {
        MakeColumns(SQL_VARCHAR, 10);
        SharedPtr<DSIExtDataEngineContext> context = Engine().GetContext();
        std::vector<RowOf> many;
        for (int i = 0; i < 1000; ++i)
        {
            // A permutation of 0..999 with one NULL in place of 500.
            const int value = (i * 337) % 1000;
            many.push_back({ (500 == value) ? Number() : Number(value), std::string("r") + std::to_string(value) });
        }
        AESortSpec descending;
        descending.m_isAscending = false;

        struct Case
        {
            quarn_uint32 m_limit;
            std::vector<std::string> m_expected;
        };
        const std::vector<Case> cases{
            { 3, { "999|r999", "998|r998", "997|r997" } },
            { 1, { "999|r999" } },
            { 0, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_limit);
            Rows operand(many);
            std::unique_ptr<ETMemoryHeapTable> heap =
                ETRelationalRetriever::CreateHeapTable(context.Get(), { descending }, &m_columns, &operand, c.m_limit,
                                                       true);
            EXPECT_EQ(c.m_limit, heap->GetRowLimit());
            EXPECT_TRUE(heap->GetFlag());
            heap->Fill();
            EXPECT_EQ(c.m_expected, Walk(*heap));
        }

        // Without a null collation on the connection NULLs are low: last
        // in descending order, so they are kept only when the limit reaches them.
        std::vector<RowOf> few{ { std::nullopt, std::string("n") }, { 1, std::string("a") } };
        Rows operand(few);
        std::unique_ptr<ETMemoryHeapTable> heap =
            ETRelationalRetriever::CreateHeapTable(context.Get(), { descending }, &m_columns, &operand, 5, false);
        heap->Fill();
        EXPECT_EQ((std::vector<std::string>{ "1|a", "-|n" }), Walk(*heap));
    }
}
