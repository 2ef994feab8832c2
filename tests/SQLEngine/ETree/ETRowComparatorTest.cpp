// The row comparator over row blocks (raw and compressed, one block or two),
// over raw row buffers of a row layout, and its row checks: NULLs placed by
// each key's nulls-first flag, an empty value apart from NULL, later keys
// consulted only on a tie.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowBlockProperties.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnRowComparatorTest
{
namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    // The block properties and the raw row layout are given this same width, so both source kinds
    // describe the two columns alike.
    constexpr quarn_uint32 LONG_COLUMN_WIDTH = 256;
    // Must hold every row a test puts into one block, because Block() expects each AppendRow to
    // succeed; the largest input is the six rows of ROWS.
    constexpr quarn_uint64 BLOCK_SIZE = 4096;

    /// One row of (INTEGER, VARCHAR(10)); nullopt is NULL.
    struct Row
    {
        std::optional<quarn_int32> m_number;
        // An engaged empty string is a value of length 0, not NULL; rows 101 and 103 of ROWS
        // differ only in this.
        std::optional<std::string> m_text;
    };

    Support::SqlTypeMetadataFactory& TypeFactory()
    {
        static Support::SqlTypeMetadataFactory s_factory(Support::ENC_UTF8, Support::ENC_UTF8);
        return s_factory;
    }

    class RowComparatorTest : public ::testing::Test
    {
    protected:
        // Adds INTEGER as column 0 and VARCHAR as column 1. Keys(), Block() and the raw buffers
        // address the columns by these positions, so the order of the type list matters.
        RowComparatorTest() : m_columns(true)
        {
            for (const quarn_int16 type : {static_cast<quarn_int16>(SQL_INTEGER), static_cast<quarn_int16>(SQL_VARCHAR)})
            {
                Support::AutoPtr<Support::SqlTypeMetadata> metadata(TypeFactory().CreateNewSqlTypeMetadata(type, false));
                Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
                // Only the VARCHAR takes this branch. Its length goes into both the type metadata
                // and the column metadata, and must be set before both objects are moved into the
                // column below.
                if (metadata->IsCharacterOrBinaryType())
                {
                    metadata->SetLengthOrIntervalPrecision(10);
                    metadata->SetEncoding(Support::ENC_UTF8);
                    column->m_columnLength = 10;
                }
                column->m_name = u"C";
                m_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                    new DSI::DSIResultSetColumn(std::move(metadata), std::move(column))));
            }
        }

        /// Keys over the number (first) and the text, under the null collation.
        Support::AutoPtr<ETKeySet> Keys(quarn_uint32 in_nullCollation, bool in_numberAscending, bool in_textAscending)
        {
            // The vector's order is the keys' priority: the number decides first and the text is
            // consulted when the numbers tie. Each key carries its own direction.
            std::vector<ETColumnKeyInfo> infos{
                ETColumnKeyInfo(0, m_columns.GetColumn(0)->GetMetadata(), DSI::DSIBinaryCollation::GetInstance(),
                                in_numberAscending),
                ETColumnKeyInfo(1, m_columns.GetColumn(1)->GetMetadata(), DSI::DSIBinaryCollation::GetInstance(),
                                in_textAscending)};
            // The null collation belongs to the whole key set, but its effect is worked out per
            // key from that key's direction. Keys(1, true, false) therefore puts NULL numbers
            // first and NULL texts last.
            return Support::MakeAutoPtr<ETKeySet>(infos, nullptr, in_nullCollation);
        }

        /// A readable block of the rows from in_start, read back from the
        /// bytes a swap device would store.
        Support::AutoPtr<DSI::RowBlock> Block(DSI::RowBlockProperties* in_properties, quarn_uint64 in_start,
                                             const std::vector<Row>& in_rows)
        {
            DSI::RowBlock written(in_properties);
            written.PrepareWrite();
            // The block starts with no rows at in_start, and the loop appends to it. The block
            // read back is instead told its full count before PrepareRead.
            written.SetRowRange(in_start, 0);
            for (const Row& row : in_rows)
            {
                EXPECT_TRUE(written.AppendRow());
                // A null pointer is what marks the cell NULL; the size passed with it stays four
                // bytes.
                written.WriteData(0, row.m_number ? &*row.m_number : nullptr, sizeof(quarn_int32));
                // data() of an empty string is not null, so "" is written as a value of length 0
                // while nullopt is written as NULL.
                written.WriteData(1, row.m_text ? row.m_text->data() : nullptr,
                                  row.m_text ? static_cast<quarn_uint32>(row.m_text->size()) : 0);
            }
            written.Serialize();
            // Here the length is an output of GetBuffer and bounds the copy below. For the block
            // read back, the same variable carries the stored size into the call.
            quarn_int64 length = -1;
            const quarn_uint8* bytes = written.GetBuffer(length);
            // An owned copy, so the second block is filled from plain bytes and shares no memory
            // with the block that wrote them.
            const std::vector<quarn_uint8> stored(bytes, bytes + length);

            Support::AutoPtr<DSI::RowBlock> block = Support::MakeAutoPtr<DSI::RowBlock>(in_properties);
            length = static_cast<quarn_int64>(stored.size());
            quarn_uint8* target = block->GetBuffer(length);
            std::copy(stored.begin(), stored.end(), target);
            // The rows answer to in_start up to in_start + size - 1 from here on; ROWS from 100
            // gives 100 to 105, and the death test relies on 99 and 106 lying outside.
            block->SetRowRange(in_start, static_cast<quarn_uint32>(in_rows.size()));
            block->PrepareRead();
            return block;
        }

        // Blocks and layouts are built over the address of this member, so it must outlive them;
        // they are locals of the test bodies, which end before the fixture does.
        DSI::DSIResultSetColumns m_columns;
    };

    // Rows from 100 on: number ascending with NULLs first, then text
    // descending with NULLs last (null collation 1, NULLs low).
    const std::vector<Row> ROWS = {
        {5, "b"},                    // 100
        {std::nullopt, ""},          // 101
        {5, "a"},                    // 102
        {std::nullopt, std::nullopt}, // 103
        {std::nullopt, std::nullopt}, // 104
        {-3, ""},                    // 105
    };
    // NULL numbers lead: 101 has an empty text and goes before 103 and 104, whose NULL texts come
    // last. Then -3 (105), and the two fives with "b" (100) before "a" (102), since the text
    // descends.
    const std::vector<quarn_uint64> SORTED = {101, 103, 104, 105, 100, 102};

    TEST_F(RowComparatorTest, BlockRowsSortByTheKeysWithNullsPlacedAndEmptyApartFromNull)
    {
        Support::AutoPtr<ETKeySet> keys = Keys(1, true, false);
        for (const bool compressed : {false, true})
        {
            DSI::RowBlockProperties properties(&m_columns, nullptr, LONG_COLUMN_WIDTH, BLOCK_SIZE, compressed);
            Support::AutoPtr<DSI::RowBlock> block = Block(&properties, 100, ROWS);
            ETRowComparator comparator(keys.Get());
            // One block serves as the source of both the left and the right row.
            comparator.SetData(block.Get());

            std::vector<quarn_uint64> order = {100, 101, 102, 103, 104, 105};
            // Rows 103 and 104 compare equal, so only a stable sort makes their order predictable.
            // The algorithm takes the comparator by value, so a copy must keep its key set and its
            // block.
            std::stable_sort(order.begin(), order.end(), comparator);
            EXPECT_EQ(SORTED, order) << compressed;

            // All-NULL keys are equal and neither is less.
            EXPECT_TRUE(comparator.AreEqual(103, 104));
            // A sort needs a strict order: for equal rows the answer must be false both ways
            // round.
            EXPECT_FALSE(comparator(103, 104));
            EXPECT_FALSE(comparator(104, 103));
            // An empty text is not NULL.
            EXPECT_FALSE(comparator.AreEqual(101, 103));
            EXPECT_TRUE(comparator(101, 103));
            // Equal on the number, the text (descending) decides.
            EXPECT_TRUE(comparator(100, 102));
            EXPECT_FALSE(comparator.AreEqual(100, 102));

            // Starts at 1 so that the zeros expected below prove the call wrote it. Both cells
            // report length 0; the pointer alone tells NULL (null) from the empty text (not null).
            quarn_uint32 length = 1;
            EXPECT_EQ(nullptr, comparator.GetCellData(length, 1, 103, true));
            EXPECT_EQ(0u, length);
            EXPECT_NE(nullptr, comparator.GetCellData(length, 1, 101, false));
            EXPECT_EQ(0u, length);
        }
    }

    // The left row number is looked up in the first block given and the right one in the second,
    // while the numbers stay global: low holds rows 0 and 1, high holds 2 and 3.
    TEST_F(RowComparatorTest, TwoBlocksGiveTheFirstAndTheSecondRow)
    {
        DSI::RowBlockProperties properties(&m_columns, nullptr, LONG_COLUMN_WIDTH, BLOCK_SIZE, false);
        Support::AutoPtr<DSI::RowBlock> low = Block(&properties, 0, {{1, "x"}, {std::nullopt, "x"}});
        Support::AutoPtr<DSI::RowBlock> high = Block(&properties, 2, {{1, "x"}, {2, std::nullopt}});
        struct Case
        {
            quarn_uint32 m_nullCollation;
            bool m_ascending;
            bool m_nullFirst; // whether the NULL row 1 orders before row 3 (2)
        };
        // Under collation 0 NULL acts as the highest value, last ascending and first descending;
        // under 1 as the lowest, the reverse. Collation 2 is checked descending with NULL first,
        // and 4 ascending with NULL last.
        const Case cases[] = {{0, true, false}, {0, false, true}, {1, true, true},
                              {1, false, false}, {2, false, true}, {4, true, false}};
        for (const Case& c : cases)
        {
            Support::AutoPtr<ETKeySet> keys = Keys(c.m_nullCollation, c.m_ascending, true);
            ETRowComparator comparator(keys.Get());
            comparator.SetData(low.Get(), high.Get());
            EXPECT_TRUE(comparator.AreEqual(0, 2));
            EXPECT_FALSE(comparator(0, 2));
            // Row 1 has a NULL number and row 3 has 2, so the first key settles it and row 3's
            // NULL text is not consulted.
            EXPECT_EQ(c.m_nullFirst, comparator(1, 3)) << c.m_nullCollation << " " << c.m_ascending;
            // With the blocks swapped the row numbers must swap as well, row 3 now coming from the
            // first source. The rows are unequal, so the answer is the exact opposite.
            comparator.SetData(high.Get(), low.Get());
            EXPECT_EQ(!c.m_nullFirst, comparator(3, 1)) << c.m_nullCollation << " " << c.m_ascending;
        }
    }

    TEST_F(RowComparatorTest, RawRowBuffersCompareInTheirLayout)
    {
        DSI::RowProperties layout(&m_columns, nullptr, LONG_COLUMN_WIDTH, false);
        std::vector<std::vector<quarn_uint8>> buffers;
        for (const Row& row : ROWS)
        {
            // Sized for the widest row the layout allows, since the text's length varies from row
            // to row.
            std::vector<quarn_uint8> buffer(layout.GetMaxRowSize());
            layout.ClearIndicators(buffer.data());
            layout.WriteData(0, row.m_number ? &*row.m_number : nullptr, sizeof(quarn_int32), buffer.data());
            layout.WriteData(1, row.m_text ? row.m_text->data() : nullptr,
                             row.m_text ? static_cast<quarn_uint32>(row.m_text->size()) : 0, buffer.data());
            buffers.push_back(std::move(buffer));
        }
        Support::AutoPtr<ETKeySet> keys = Keys(1, true, false);
        // Built from the layout alone, the comparator has no keys until SetKeySet; comparing
        // before that stops at the key check the death test shows.
        ETRowComparator comparator(&layout);
        EXPECT_FALSE(comparator.IsKeySetSet());
        comparator.SetKeySet(keys.Get());

        std::vector<quarn_uint64> order = {100, 101, 102, 103, 104, 105};
        // The sort moves row numbers while this form of the comparator takes row pointers, so the
        // lambda maps 100 to buffer 0 and so on.
        std::stable_sort(order.begin(), order.end(), [&](quarn_uint64 in_left, quarn_uint64 in_right) {
            return comparator(buffers[in_left - 100].data(), buffers[in_right - 100].data());
        });
        EXPECT_EQ(SORTED, order);
    }

    using RowComparatorDeathTest = RowComparatorTest;

    // Each EXPECT_DEATH runs its statement in a child process, so the comparator here lives on for
    // the next check. The patterns quote the failed condition, so renaming a member or parameter
    // named in them changes the expected text.
    TEST_F(RowComparatorDeathTest, RowsOutsideTheirSourceAreRefused)
    {
        DSI::RowBlockProperties properties(&m_columns, nullptr, LONG_COLUMN_WIDTH, BLOCK_SIZE, false);
        Support::AutoPtr<DSI::RowBlock> block = Block(&properties, 100, ROWS);
        Support::AutoPtr<DSI::RowBlock> other = Block(&properties, 0, {{1, "x"}});
        Support::AutoPtr<ETKeySet> keys = Keys(1, true, true);
        ETRowComparator comparator(keys.Get());
        comparator.SetData(block.Get());
        EXPECT_DEATH(comparator(99, 100), "m_data0->HasRow\\(in_rowNum\\)");
        // Row 106 is one past the end. The message names the second source although one block was
        // set, as that block fills both places.
        EXPECT_DEATH(comparator.AreEqual(100, 106), "m_data1->HasRow\\(in_rowNum\\)");
        comparator.SetData(block.Get(), other.Get());
        EXPECT_DEATH(comparator(100, 1), "m_data1->HasRow\\(in_rowNum\\)");

        // Value rows are rows 0 and 1 only.
        const ETRowComparator::Row values;
        // Value rows go through another SetData overload. No cell values are needed, because the
        // row number is refused before they matter.
        comparator.SetData(&values, &values);
        EXPECT_DEATH(comparator(1, 0), "0 == in_rowNum");

        ETRowComparator noKeys;
        EXPECT_DEATH(noKeys(0, 1), "IsKeySetSet\\(\\)");
        ETRowComparator noLayout(keys.Get());
        const quarn_uint8 row[8] = {};
        EXPECT_DEATH(noLayout(row, row), "m_rowProperties");
        ETRowComparator nullBuffer(keys.Get());
        // This comparator has no layout either, yet the message names the buffer: the null check
        // on the pointers comes before the layout check seen above. The cast gives the null the
        // pointer type of the row buffer form.
        EXPECT_DEATH(nullBuffer(row, static_cast<const quarn_uint8*>(nullptr)), "in_rowBuffer2");
    }
}
}
