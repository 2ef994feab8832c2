// The in-memory temporary table: a relation drained into it (long values
// whole, values cut to their column reported) and its moves.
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
}
