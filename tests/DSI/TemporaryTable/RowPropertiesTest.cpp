// The row layout of temporary tables: widths and offsets per type, block
// geometry, the raw cell codec with its overflow and copy rules, and the
// check of raw rows read back from a swap device.
#include "TemporaryTableTestSupport.h"

#include "DSI/TemporaryTable/CellOverflowStore.h"
#include "DSI/TemporaryTable/RowBlockProperties.h"

#include <cstring>

using namespace QuarnTemporaryTableTest;

namespace QuarnRowPropertiesTest
{

    // The columns are local and gone once the function returns, so the layout must own clones of
    // them, names included: the overflow check further down still reads "T"."C" from such a
    // layout.
    RowBlockProperties Layout(const std::vector<ColumnSpec>& in_specs, bool in_compressed, quarn_uint64 in_blockSize = 1000)
    {
        DSIResultSetColumns columns(true);
        AddColumns(columns, in_specs);
        return RowBlockProperties(&columns, nullptr, LONG_COLUMN_WIDTH, in_blockSize, in_compressed);
    }

    // A variable-length column between two fixed-size ones makes the padding after it visible in
    // the third column's offset.
    const std::vector<ColumnSpec> s_intVarcharBigint = {{SQL_INTEGER}, {SQL_VARCHAR, 10}, {SQL_BIGINT}};
}
using namespace QuarnRowPropertiesTest;

// A raw cell is a 4-byte indicator, for variable-length types a 4-byte length, then the value.
// INTEGER takes 4 + 4 = 8 and VARCHAR(10) takes 4 + 4 + 10 = 18, which ends at byte 26; the next
// cell starts at the next multiple of four, 28, and the BIGINT's 12 bytes end the row at 40.
// Compressed widths are those of the bare values, 4 + 10 + 8 = 22, with no offsets.
TEST(RowPropertiesTest, WidthsAndOffsetsOfBothLayouts)
{
    const RowBlockProperties raw = Layout(s_intVarcharBigint, false);
    const RowBlockProperties compressed = Layout(s_intVarcharBigint, true);
    const quarn_uint32 rawWidths[] = {8, 18, 12};
    const quarn_uint64 rawOffsets[] = {0, 8, 28};
    const quarn_uint32 compressedWidths[] = {4, 10, 8};
    for (quarn_uint16 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(rawWidths[i], raw.GetColProperty(i).m_width) << i;
        EXPECT_EQ(rawOffsets[i], raw.GetColProperty(i).m_offset) << i;
        EXPECT_EQ(compressedWidths[i], compressed.GetColProperty(i).m_width) << i;
        EXPECT_EQ(0u, compressed.GetColProperty(i).m_offset) << i;
        EXPECT_EQ(1 == i, raw.GetColProperty(i).m_isVariableLength) << i;
        EXPECT_EQ(1 == i, compressed.GetColProperty(i).m_isVariableLength) << i;
    }
    EXPECT_EQ(40u, raw.GetMaxRowSize());
    EXPECT_EQ(22u, compressed.GetMaxRowSize());
    // A compressed layout answers 0 rows per block, so code that sizes something from the row
    // count has to treat that case apart.
    EXPECT_EQ(0u, compressed.GetRowsPerBlock());
    EXPECT_EQ(1000u, compressed.GetMaxBlockSize());
}

// These widths are those of the value alone, without indicator, length field or padding. Wide text
// counts its size times the bytes per character of the encoding, while SQL_VARCHAR stays at its
// size even in UTF-8. Long types ignore the declared size in both directions: 100000 and 3 give
// LONG_COLUMN_WIDTH alike.
TEST(RowPropertiesTest, MaximumWidthPerType)
{
    const struct
    {
        ColumnSpec m_spec;
        quarn_uint32 m_width;
    } cases[] = {
        {{SQL_WVARCHAR, 10, ENC_UTF16_LE}, 20},
        {{SQL_WCHAR, 10, ENC_UTF16_BE}, 20},
        {{SQL_WVARCHAR, 10, ENC_UTF32_LE}, 40},
        // UTF-8 takes up to 4 bytes per character: every value of the column's size fits.
        {{SQL_WVARCHAR, 10, ENC_UTF8}, 40},
        {{SQL_WVARCHAR, 4000, ENC_UTF8}, 16000},
        {{SQL_WVARCHAR, 10, ENC_US_ASCII}, 10},
        {{SQL_VARCHAR, 10, ENC_UTF8}, 10},
        {{SQL_BINARY, 16}, 16},
        {{SQL_LONGVARCHAR, 100000}, LONG_COLUMN_WIDTH},
        {{SQL_WLONGVARCHAR, 100000, ENC_UTF16_LE}, LONG_COLUMN_WIDTH},
        {{SQL_LONGVARBINARY, 3}, LONG_COLUMN_WIDTH},
        {{SQL_INTERVAL_DAY}, 8},
        {{SQL_INTERVAL_HOUR}, 8},
        {{SQL_INTERVAL_MINUTE}, 8},
        {{SQL_INTERVAL_MONTH}, 8},
        {{SQL_INTERVAL_YEAR}, 8},
        {{SQL_INTERVAL_DAY_TO_HOUR}, 12},
        {{SQL_INTERVAL_HOUR_TO_MINUTE}, 12},
        {{SQL_INTERVAL_SECOND}, 12},
        {{SQL_INTERVAL_YEAR_TO_MONTH}, 12},
        {{SQL_INTERVAL_DAY_TO_MINUTE}, 16},
        {{SQL_INTERVAL_MINUTE_TO_SECOND}, 16},
        {{SQL_INTERVAL_HOUR_TO_SECOND}, 20},
        {{SQL_INTERVAL_DAY_TO_SECOND}, 24},
        {{SQL_BIGINT}, 8},
        {{SQL_BIGINT, 0, ENC_UTF8, true}, 8},
        {{SQL_NUMERIC}, 68},
        {{SQL_DECIMAL}, 68},
        {{SQL_GUID}, 20},
        {{SQL_TYPE_TIME}, 12},
        {{SQL_INTEGER}, 4},
        {{SQL_SMALLINT}, 2},
        {{SQL_DOUBLE}, 8},
        {{SQL_BIT}, 1},
    };
    for (const auto& c : cases)
    {
        AutoPtr<DSIColumn> column = MakeColumn(c.m_spec);
        EXPECT_EQ(c.m_width, RowProperties::GetMaxColumnWidth(column.Get(), LONG_COLUMN_WIDTH))
            << "SQL type " << c.m_spec.m_sqlType << " size " << c.m_spec.m_size << " encoding " << c.m_spec.m_encoding;
    }
}

// Fixed-size columns only: blocks of whole rows.  With a variable-length
// column the rows are packed: a block is of the size asked for, or of room
// for 4 raw rows and their row-table entries, and holds at most as many
// rows of all-NULL cells (4 bytes a cell and 4 of the table) as fit beside
// one raw row.
TEST(RowPropertiesTest, BlocksHoldWholeRows)
{
    // The raw cells are 8, 12, 8 and 12 bytes, 40 in all. The fifth INTEGER of the next list makes
    // 48, which does not divide 1000 and so shows the rounding: 20 rows fit and the block shrinks
    // to 960.
    const std::vector<ColumnSpec> rowOf40 = {{SQL_INTEGER}, {SQL_BIGINT}, {SQL_INTEGER}, {SQL_DOUBLE}};
    const std::vector<ColumnSpec> rowOf48 = {{SQL_INTEGER}, {SQL_BIGINT}, {SQL_INTEGER}, {SQL_DOUBLE}, {SQL_INTEGER}};
    // In the packed cases a full raw row is 40 bytes plus 4 of the table, an all-NULL row 3 * 4 +
    // 4 = 16. At 1000 bytes, (1000 - 44) / 16 = 59 rows fit beside the full one, so 60. A request
    // of 16 is raised to 4 * 44 = 176, and (176 - 44) / 16 = 8 plus one gives 9. Without packing
    // it is raised to a single row of 40.
    const struct
    {
        const std::vector<ColumnSpec>* m_columns;
        quarn_uint64 m_requested;
        quarn_uint32 m_rows;
        quarn_uint64 m_blockSize;
        bool m_packed;
    } cases[] = {{&rowOf40, 1000, 25, 1000, false},
                 {&rowOf48, 1000, 20, 960, false},
                 {&rowOf40, 16, 1, 40, false},
                 {&s_intVarcharBigint, 1000, 60, 1000, true},
                 {&s_intVarcharBigint, 16, 9, 176, true}};
    for (const auto& c : cases)
    {
        const RowBlockProperties layout = Layout(*c.m_columns, false, c.m_requested);
        EXPECT_EQ(c.m_packed, layout.IsPacked()) << c.m_requested;
        EXPECT_FALSE(Layout(*c.m_columns, true, c.m_requested).IsPacked());
        EXPECT_EQ(c.m_rows, layout.GetRowsPerBlock()) << c.m_requested;
        EXPECT_EQ(c.m_blockSize, layout.GetMaxBlockSize()) << c.m_requested;
        // A block costs 120 bytes more memory than its data, packed or not, so a budget counted in
        // GetMaxBlockSize would come out too low.
        EXPECT_EQ(c.m_blockSize + 120, layout.GetBlockMemorySize()) << c.m_requested;
    }
}

TEST(RowPropertiesTest, TheKeyColumnComesLastAndCopiesCloneTheColumns)
{
    DSIResultSetColumns columns(true);
    AddColumns(columns, s_intVarcharBigint);
    AutoPtr<DSIColumn> key = MakeColumn({SQL_BIGINT, 0, ENC_UTF8, false, u"KEY"});
    // The key is passed apart from the result columns and appended behind them, so their indexes 0
    // to 2 do not move. Its 12 raw bytes take the row from 40 to 52.
    const RowBlockProperties layout(&columns, key.Get(), LONG_COLUMN_WIDTH, 1000, false);
    EXPECT_EQ(4, layout.GetColumnCount());
    EXPECT_TRUE(layout.HasKeyColumn());
    EXPECT_EQ(3, layout.GetKeyColumnIndex());
    EXPECT_EQ(52u, layout.GetMaxRowSize());
    // Differing pointers prove a clone: the layout does not depend on the lifetime of the caller's
    // column objects, nor a copy on that of the layout it came from.
    EXPECT_NE(key.Get(), layout.GetColumns().GetColumn(static_cast<quarn_uint16>(3)));

    const RowBlockProperties copy(layout);
    EXPECT_EQ(layout.GetMaxRowSize(), copy.GetMaxRowSize());
    EXPECT_EQ(3, copy.GetKeyColumnIndex());
    EXPECT_EQ(4, copy.GetColumns().GetColumnCount());
    EXPECT_NE(layout.GetColumns().GetColumn(static_cast<quarn_uint16>(0)), copy.GetColumns().GetColumn(static_cast<quarn_uint16>(0)));
    EXPECT_EQ(RowProperties::NO_KEY_COLUMN, Layout(s_intVarcharBigint, false).GetKeyColumnIndex());
}

TEST(RowPropertiesTest, CellsAreWrittenWithinTheirCapacityOnly)
{
    const RowBlockProperties layout = Layout(s_intVarcharBigint, false);
    std::vector<quarn_uint8> row(layout.GetMaxRowSize(), 0);
    const std::string ten = "0123456789";
    layout.WriteData(1, ten.data(), 10, row.data());
    quarn_uint32 length = 0;
    const quarn_uint8* value = layout.RetrieveData(1, row.data(), length);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(ten, std::string(reinterpret_cast<const char*>(value), length));

    const std::string eleven = "ABCDEFGHIJK";
    // After the message key come the column, its capacity and the length asked for. The capacity
    // is the 10 bytes of the value, not the 18 of the cell.
    EXPECT_EQ((std::vector<std::string>{"TempTableCellOverflow", "\"T\".\"C\"", "10", "11"}),
              Caught([&] { layout.WriteData(1, eleven.data(), 11, row.data()); }));
    // The refused write stored nothing.
    value = layout.RetrieveData(1, row.data(), length);
    EXPECT_EQ(ten, std::string(reinterpret_cast<const char*>(value), length));

    const quarn_int32 number = -7;
    layout.WriteData(0, &number, sizeof(number), row.data());
    value = layout.RetrieveData(0, row.data(), length);
    ASSERT_EQ(4u, length);
    EXPECT_EQ(0, std::memcmp(&number, value, 4));

    // A null pointer writes NULL. Reading it must also reset the length, which still holds 4 from
    // the read before.
    layout.WriteData(0, nullptr, 0, row.data());
    EXPECT_EQ(nullptr, layout.RetrieveData(0, row.data(), length));
    EXPECT_EQ(0u, length);
    EXPECT_TT_THROW(layout.WriteData(3, ten.data(), 1, row.data()), "SwapInvalidColumnNum");
    EXPECT_TT_THROW(layout.RetrieveData(3, row.data(), length), "SwapInvalidColumnNum");
}

TEST(RowPropertiesTest, AUtf8TextCellTakesFourBytesPerCharacter)
{
    // Forty characters of four bytes fill the width of 40 * 4 = 160 exactly, so the 161st byte is
    // the first to be refused.
    const RowBlockProperties layout = Layout({{SQL_WVARCHAR, 40, ENC_UTF8}}, false);
    std::vector<quarn_uint8> row(layout.GetMaxRowSize(), 0);
    std::string text;
    for (int i = 0; i < 40; ++i)
    {
        text += "\xF0\x9F\x98\x80";  // U+1F600, four bytes
    }
    ASSERT_EQ(160u, text.size());
    layout.WriteData(0, text.data(), 160, row.data());
    quarn_uint32 length = 0;
    const quarn_uint8* value = layout.RetrieveData(0, row.data(), length);
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(value), length));
    // Beyond the reported size the write still fails loudly.
    text += "x";
    EXPECT_TT_THROW(layout.WriteData(0, text.data(), 161, row.data()), "TempTableCellOverflow");
}

TEST(RowPropertiesTest, ALayoutThatKeepsOverlongValuesHoldsThemWholeAndChecksTheirCells)
{
    RowBlockProperties layout = Layout({{SQL_INTEGER}, {SQL_VARCHAR, 10}, {SQL_VARBINARY, 0}}, false);
    // A variable-length cell of size 0 still has room for a value's number.
    EXPECT_EQ(8u + 20u + 12u, layout.GetMaxRowSize());
    // From here on a value too long for its cell goes into a store, and the cell keeps its length
    // and its number there. Such a row can be read only with that store, and without this call the
    // write would throw.
    layout.KeepOverlongValues();
    ASSERT_NE(nullptr, layout.GetOverflowStore());
    std::vector<quarn_uint8> row(layout.GetMaxRowSize(), 0);
    const std::string ten = "0123456789";
    const std::string big(5000, 'q');
    const std::string three = "abc";
    layout.WriteData(1, ten.data(), 10, row.data());
    // Ten bytes fit VARCHAR(10), so that value stays in the row. The next two exceed their
    // columns, 5000 against 10 and 3 against 0, and go to the store.
    EXPECT_EQ(0u, layout.GetOverflowStore()->GetValueCount());
    layout.WriteData(1, big.data(), 5000, row.data());
    layout.WriteData(2, three.data(), 3, row.data());
    EXPECT_EQ(2u, layout.GetOverflowStore()->GetValueCount());
    quarn_uint32 length = 0;
    const quarn_uint8* value = layout.RetrieveData(1, row.data(), length);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(big, std::string(reinterpret_cast<const char*>(value), length));
    value = layout.RetrieveData(2, row.data(), length);
    EXPECT_EQ(three, std::string(reinterpret_cast<const char*>(value), length));
    EXPECT_NO_THROW(layout.Validate(row.data()));

    // A copy shares the values; they are released with the last holder only.
    {
        const RowBlockProperties copy(layout);
        value = copy.RetrieveData(1, row.data(), length);
        EXPECT_EQ(big, std::string(reinterpret_cast<const char*>(value), length));
        // This call must not free anything while the copy holds the store, or the numbers in its
        // rows would lead nowhere. The same call after the scope has ended brings the count to 0.
        layout.ReleaseOverlongValues();
        EXPECT_EQ(2u, layout.GetOverflowStore()->GetValueCount());
    }

    // A row from a swap device must name a value the store holds, at its length.
    const quarn_uint64 lengthField = layout.GetColProperty(1).m_offset + RowProperties::INDICATOR_BYTES;
    const quarn_uint64 numberField = lengthField + RowProperties::LENGTH_BYTES;
    // Each damage starts from a fresh copy of the good row, so one refusal cannot hide another.
    // Number 9 is not among the two stored values. Length byte 7 turns 5000 (0x1388) into 4871
    // (0x1307) on a little-endian machine, which no longer agrees with the stored value.
    std::vector<quarn_uint8> bad = row;
    bad[numberField] = 9;
    EXPECT_TT_THROW(layout.Validate(bad.data()), "InvalidTemporaryTableData");
    bad = row;
    bad[lengthField] = 7;
    EXPECT_TT_THROW(layout.Validate(bad.data()), "InvalidTemporaryTableData");
    bad = row;
    // The overflow indicator is refused in a fixed-size column even though the layout has a store.
    bad[layout.GetColProperty(0).m_offset] = RowProperties::OVERFLOW_INDICATOR;
    EXPECT_TT_THROW(layout.Validate(bad.data()), "InvalidTemporaryTableData");
    // A layout without the store reads no such cell.
    const RowBlockProperties refusing = Layout({{SQL_INTEGER}, {SQL_VARCHAR, 10}, {SQL_VARBINARY, 0}}, false);
    EXPECT_TT_THROW(refusing.Validate(row.data()), "InvalidTemporaryTableData");
    EXPECT_TT_THROW(refusing.RetrieveData(1, row.data(), length), "InvalidTemporaryTableData");

    layout.ReleaseOverlongValues();
    EXPECT_EQ(0u, layout.GetOverflowStore()->GetValueCount());
    // Compressed cells and layouts without variable-length columns need no store.
    RowBlockProperties compressed = Layout(s_intVarcharBigint, true);
    compressed.KeepOverlongValues();
    EXPECT_EQ(nullptr, compressed.GetOverflowStore());
    RowBlockProperties numbers = Layout({{SQL_INTEGER}, {SQL_BIGINT}}, false);
    numbers.KeepOverlongValues();
    EXPECT_EQ(nullptr, numbers.GetOverflowStore());
}

TEST(RowPropertiesTest, QualifiedNamesKeepAPlaceForMissingParts)
{
    DSIResultSetColumns columns(true);
    AutoPtr<DSIColumn> column = MakeColumn({SQL_INTEGER});
    // The table name T comes from MakeColumn. With a catalog but no schema the empty part still
    // keeps its dot; without it the catalog would read as a schema.
    column->GetColumnMetadata()->m_catalogName = u"K";
    column->GetColumnMetadata()->m_name = u"N";
    columns.AddColumn(std::move(column));
    const RowProperties layout(&columns, nullptr, LONG_COLUMN_WIDTH, false);
    quarn_string text;
    layout.GetQualifiedColumnName(0).GetAsAnsiString(text);
    EXPECT_EQ("\"K\"..\"T\".\"N\"", text);
}

TEST(RowPropertiesTest, CopyingACellIntoATypedValue)
{
    const RowBlockProperties layout = Layout({{SQL_VARBINARY, 200}}, false);
    std::vector<quarn_uint8> cell(100);
    for (size_t i = 0; i < cell.size(); ++i)
    {
        cell[i] = static_cast<quarn_uint8>(i);
    }
    SqlDataFactory dataFactory;
    AutoPtr<DSIColumn> column = MakeColumn({SQL_VARBINARY, 200});
    AutoPtr<SqlData> target = dataFactory.CreateNewSqlData(column->GetMetadata());
    // Offset and maximum select a piece of the 100-byte value, -1 meaning no maximum, and the
    // result says whether bytes remain behind it. From 40, a maximum of 50 ends at 90 and leaves
    // 10, so true; 60 ends exactly at 100, so false. An offset equal to the length gives an empty
    // piece, while 101 and -1 are refused. A maximum of 0 copies nothing but still reports more.
    const struct
    {
        quarn_signed_native m_offset;
        quarn_signed_native m_max;
        size_t m_first;
        size_t m_count;
        bool m_more;
    } cases[] = {{40, 50, 40, 50, true}, {40, 60, 40, 60, false}, {40, -1, 40, 60, false}, {100, -1, 100, 0, false},
                 {0, 0, 0, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_offset << "/" << c.m_max);
        EXPECT_EQ(c.m_more, layout.WriteSqlData(0, cell.data(), 100, target.Get(), c.m_offset, c.m_max));
        ASSERT_EQ(c.m_count, target->GetLength());
        EXPECT_EQ(0, std::memcmp(cell.data() + c.m_first, target->GetBuffer(), c.m_count));
    }
    EXPECT_TT_THROW(layout.WriteSqlData(0, cell.data(), 100, target.Get(), 101, -1), "InvalidArgument");
    EXPECT_TT_THROW(layout.WriteSqlData(0, cell.data(), 100, target.Get(), -1, -1), "InvalidArgument");

    // Clearing the NULL state first makes sure that the state seen afterwards was set by the call.
    target->SetNull(false);
    EXPECT_FALSE(layout.WriteSqlData(0, nullptr, 0, target.Get(), 0, -1));
    EXPECT_TRUE(target->IsNull());

    // An attached target points at the cell's own bytes.
    AutoPtr<DSIColumn> attachedColumn = MakeColumn({SQL_VARBINARY, 200}, TDW_BUFFER_ATTACHED);
    AutoPtr<SqlData> attached = dataFactory.CreateNewSqlData(attachedColumn->GetMetadata());
    EXPECT_FALSE(layout.WriteSqlData(0, cell.data(), 100, attached.Get(), 10, -1));
    EXPECT_EQ(cell.data() + 10, attached->GetBuffer());
    EXPECT_EQ(90u, attached->GetLength());

    // A fixed-size value is copied whole, whatever the offset and maximum.
    const RowBlockProperties numbers = Layout({{SQL_BIGINT}}, false);
    std::vector<quarn_uint8> row(numbers.GetMaxRowSize(), 0);
    // All eight bytes differ, so a copy cut to the maximum of 1 passed below would not compare
    // equal.
    const quarn_int64 big = 0x0102030405060708LL;
    numbers.WriteData(0, &big, sizeof(big), row.data());
    quarn_uint32 length = 0;
    const quarn_uint8* value = numbers.RetrieveData(0, row.data(), length);
    AutoPtr<DSIColumn> bigColumn = MakeColumn({SQL_BIGINT});
    AutoPtr<SqlData> bigTarget = dataFactory.CreateNewSqlData(bigColumn->GetMetadata());
    EXPECT_FALSE(numbers.WriteSqlData(0, value, length, bigTarget.Get(), 0, 1));
    EXPECT_EQ(0, std::memcmp(&big, bigTarget->GetBuffer(), sizeof(big)));
}

TEST(RowPropertiesTest, ValidateRefusesBadIndicatorsAndLengths)
{
    const RowBlockProperties layout = Layout(s_intVarcharBigint, false);
    std::vector<quarn_uint8> row(layout.GetMaxRowSize(), 0);
    layout.WriteData(1, "abc", 3, row.data());
    EXPECT_NO_THROW(layout.Validate(row.data()));

    std::vector<quarn_uint8> bad = row;
    // An indicator of 2 means nothing in a BIGINT cell, and Validate refuses the row instead of
    // taking the cell for NULL or for a value.
    bad[layout.GetColProperty(2).m_offset] = 2;
    EXPECT_TT_THROW(layout.Validate(bad.data()), "InvalidTemporaryTableData");

    // The length follows the 4-byte indicator. On a little-endian machine its first byte sets the
    // whole length here, as the other three are zero: 11 is one over the column's size, 10 the
    // longest accepted.
    const quarn_uint64 lengthField = layout.GetColProperty(1).m_offset + 4;
    bad = row;
    bad[lengthField] = 11;
    EXPECT_TT_THROW(layout.Validate(bad.data()), "InvalidTemporaryTableData");
    bad[lengthField] = 10;
    EXPECT_NO_THROW(layout.Validate(bad.data()));

    // A NULL written, or every cell cleared, over a cell that held a value
    // longer than the column leaves no stale length behind.
    RowBlockProperties keeping = Layout(s_intVarcharBigint, false);
    keeping.KeepOverlongValues();
    const std::string overlong(20003, 'x');
    // Both ways to make the cell NULL must also deal with the old length of 20003. Validate checks
    // the length of NULL cells as well, so a reused row buffer would otherwise be refused when
    // read back.
    for (const bool cleared : {false, true})
    {
        std::vector<quarn_uint8> reused(keeping.GetMaxRowSize(), 0);
        keeping.WriteData(1, overlong.data(), static_cast<quarn_uint32>(overlong.size()), reused.data());
        if (cleared)
        {
            keeping.ClearIndicators(reused.data());
        }
        else
        {
            keeping.WriteData(1, nullptr, 0, reused.data());
        }
        EXPECT_NO_THROW(keeping.Validate(reused.data())) << cleared;
        // Starts at 1 so that the 0 expected below has to come from RetrieveData.
        quarn_uint32 nullLength = 1;
        EXPECT_EQ(nullptr, keeping.RetrieveData(1, reused.data(), nullLength)) << cleared;
        EXPECT_EQ(0u, nullLength) << cleared;
    }

    // A NULL cell's stale length is checked too: within the width it passes.
    layout.WriteData(1, nullptr, 0, bad.data());
    EXPECT_NO_THROW(layout.Validate(bad.data()));
    // The fourth length byte counts 2^24 on a little-endian machine, so the length is now above 16
    // million although the cell is NULL.
    bad[lengthField + 3] = 1;
    EXPECT_TT_THROW(layout.Validate(bad.data()), "InvalidTemporaryTableData");
}
