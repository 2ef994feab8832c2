// Row blocks, raw and compressed: appending up to the block's capacity,
// cells left unwritten, serialising and reading back through the bytes a
// swap device stores, copying rows between blocks, handing the encoder on,
// resetting, and blocks that come back damaged.
#include "TemporaryTableTestSupport.h"

#include "DSI/TemporaryTable/RowBlock.h"
#include "Support/Exceptions/SupportException.h"

#include <cstring>
#include <optional>

using namespace QuarnTemporaryTableTest;

namespace QuarnRowBlockTest
{

    /// A table of INTEGER, VARCHAR(10) and BIGINT in either layout.
    class Table
    {
    public:
        explicit Table(bool in_compressed, quarn_uint64 in_blockSize = 1000) :
            m_columns(true)
        {
            AddColumns(m_columns, {{SQL_INTEGER}, {SQL_VARCHAR, 10}, {SQL_BIGINT}});
            m_properties.emplace(&m_columns, nullptr, LONG_COLUMN_WIDTH, in_blockSize, in_compressed);
        }
        RowBlockProperties* Properties() { return &*m_properties; }

    private:
        DSIResultSetColumns m_columns;
        std::optional<RowBlockProperties> m_properties;
    };

    struct Row
    {
        std::optional<quarn_int32> m_number;
        std::optional<std::string> m_text;
        std::optional<quarn_int64> m_big;
    };

    Row MakeRow(quarn_uint32 in_index)
    {
        Row row;
        if (0 != in_index % 5)
        {
            row.m_number = static_cast<quarn_int32>(in_index * 3 - 7);
        }
        if (0 != in_index % 7)
        {
            row.m_text = std::string("r") + std::to_string(in_index % 1000);
        }
        row.m_big = static_cast<quarn_int64>(in_index) << 33;
        return row;
    }

    template <typename T>
    void Put(RowBlock& io_block, quarn_uint16 in_column, const std::optional<T>& in_value)
    {
        if (in_value)
        {
            io_block.WriteData(in_column, &*in_value, sizeof(T));
        }
        else
        {
            io_block.WriteData(in_column, nullptr, 0);
        }
    }

    void WriteRow(RowBlock& io_block, const Row& in_row)
    {
        Put(io_block, 0, in_row.m_number);
        if (in_row.m_text)
        {
            io_block.WriteData(1, in_row.m_text->data(), static_cast<quarn_uint32>(in_row.m_text->size()));
        }
        else
        {
            io_block.WriteData(1, nullptr, 0);
        }
        Put(io_block, 2, in_row.m_big);
    }

    template <typename T>
    std::optional<T> Get(RowBlock& io_block, quarn_uint16 in_column, quarn_uint64 in_row)
    {
        quarn_uint32 length = 0;
        const quarn_uint8* cell = io_block.GetCellBuffer(in_column, in_row, length);
        if (nullptr == cell)
        {
            return std::nullopt;
        }
        T value;
        EXPECT_LE(sizeof(T), length);
        std::memcpy(&value, cell, sizeof(T));
        return value;
    }

    std::optional<std::string> GetText(RowBlock& io_block, quarn_uint64 in_row)
    {
        quarn_uint32 length = 0;
        const quarn_uint8* cell = io_block.GetCellBuffer(1, in_row, length);
        if (nullptr == cell)
        {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(cell), length);
    }

    void ExpectRow(RowBlock& io_block, quarn_uint64 in_rowNumber, const Row& in_expected)
    {
        EXPECT_EQ(in_expected.m_number, Get<quarn_int32>(io_block, 0, in_rowNumber)) << "row " << in_rowNumber;
        EXPECT_EQ(in_expected.m_text, GetText(io_block, in_rowNumber)) << "row " << in_rowNumber;
        EXPECT_EQ(in_expected.m_big, Get<quarn_int64>(io_block, 2, in_rowNumber)) << "row " << in_rowNumber;
    }

    /// Writes rows until the block refuses one; returns the rows written.
    quarn_uint32 Fill(RowBlock& io_block, quarn_uint32 in_first, quarn_uint32 in_limit)
    {
        quarn_uint32 written = 0;
        while ((written < in_limit) && io_block.AppendRow())
        {
            WriteRow(io_block, MakeRow(in_first + written));
            ++written;
        }
        return written;
    }

    /// The bytes a swap device stores for the block, and the block read back from them.
    std::vector<quarn_uint8> StoredBytes(RowBlock& io_block)
    {
        io_block.Serialize();
        quarn_int64 length = -1;
        const quarn_uint8* bytes = io_block.GetBuffer(length);
        return std::vector<quarn_uint8>(bytes, bytes + length);
    }

    void Load(RowBlock& io_block, const std::vector<quarn_uint8>& in_bytes, quarn_uint64 in_start, quarn_uint32 in_rows)
    {
        quarn_int64 length = static_cast<quarn_int64>(in_bytes.size());
        quarn_uint8* buffer = io_block.GetBuffer(length);
        ASSERT_EQ(static_cast<quarn_int64>(in_bytes.size()), length);
        std::memcpy(buffer, in_bytes.data(), in_bytes.size());
        io_block.SetRowRange(in_start, in_rows);
        io_block.PrepareRead();
    }
}
using namespace QuarnRowBlockTest;

class RowBlockModes : public ::testing::TestWithParam<bool>
{
};

TEST_P(RowBlockModes, RowsSurviveTheTripThroughStoredBytes)
{
    Table table(GetParam());
    RowBlock block(table.Properties());
    block.PrepareWrite();
    block.SetRowRange(500, 0);
    const quarn_uint32 written = Fill(block, 500, 100);
    ASSERT_LT(0u, written);
    EXPECT_EQ(written, block.GetNumRows());
    const std::vector<quarn_uint8> bytes = StoredBytes(block);

    RowBlock back(table.Properties());
    Load(back, bytes, 500, written);
    EXPECT_TRUE(back.IsReadable());
    EXPECT_TRUE(back.HasRow(500));
    EXPECT_FALSE(back.HasRow(499));
    EXPECT_FALSE(back.HasRow(500 + written));
    for (quarn_uint32 r = 0; r < written; ++r)
    {
        ExpectRow(back, 500 + r, MakeRow(500 + r));
    }

    // Typed retrieval, and a row one past the block refused.
    SqlDataFactory dataFactory;
    AutoPtr<DSIColumn> textColumn = MakeColumn({SQL_VARCHAR, 10});
    AutoPtr<SqlData> text = dataFactory.CreateNewSqlData(textColumn->GetMetadata());
    EXPECT_FALSE(back.RetrieveData(501, 1, text.Get(), 0, -1));
    EXPECT_EQ(std::string("r501"), std::string(static_cast<const char*>(text->GetBuffer()), text->GetLength()));
    EXPECT_TT_THROW(back.RetrieveData(500 + written, 1, text.Get(), 0, -1), "InvalidArgument");
    EXPECT_TT_THROW(back.RetrieveData(500, 1, nullptr, 0, -1), "InvalidArgument");
    quarn_uint32 length = 0;
    EXPECT_TT_THROW(back.GetCellBuffer(3, 500, length), "SwapInvalidColumnNum");

    // Rows copied into a block of the same layout, and into a compressed one.
    for (const bool compressed : {GetParam(), true})
    {
        Table target(compressed);
        RowBlock copy(GetParam() == compressed ? table.Properties() : target.Properties());
        copy.PrepareWrite();
        for (quarn_uint32 r = 0; r < 10; ++r)
        {
            ASSERT_TRUE(copy.AppendRow());
            copy.WriteRow(back, 509 - r);
        }
        const std::vector<quarn_uint8> copied = StoredBytes(copy);
        RowBlock readCopy(GetParam() == compressed ? table.Properties() : target.Properties());
        Load(readCopy, copied, 0, 10);
        for (quarn_uint32 r = 0; r < 10; ++r)
        {
            ExpectRow(readCopy, r, MakeRow(509 - r));
        }
    }
}

// A reused block used to keep the old rows' bytes, so a cell the writer left
// unwritten read back the value of the row that had that place before.
TEST_P(RowBlockModes, ACellLeftUnwrittenIsNullAfterTheBlockIsReused)
{
    Table table(GetParam());
    RowBlock block(table.Properties());
    RowBlock spare(table.Properties());
    block.PrepareWrite();
    const quarn_uint32 written = Fill(block, 1, 20);
    if (GetParam())
    {
        StoredBytes(block);
        spare.TransferPlait(block);
    }
    block.Reset();
    block.TransferPlait(spare);
    block.PrepareWrite();
    for (quarn_uint32 r = 0; r < written; ++r)
    {
        ASSERT_TRUE(block.AppendRow());
        block.WriteData(2, nullptr, 0);
        if (0 == r % 2)
        {
            block.WriteData(0, "\x05\x00\x00\x00", 4);
        }
    }
    const std::vector<quarn_uint8> bytes = StoredBytes(block);
    RowBlock back(table.Properties());
    Load(back, bytes, 0, written);
    for (quarn_uint32 r = 0; r < written; ++r)
    {
        EXPECT_EQ((0 == r % 2) ? std::optional<quarn_int32>(5) : std::nullopt, Get<quarn_int32>(back, 0, r)) << r;
        EXPECT_EQ(std::nullopt, GetText(back, r)) << r;
        EXPECT_EQ(std::nullopt, Get<quarn_int64>(back, 2, r)) << r;
    }
}

TEST_P(RowBlockModes, ANewBlockRefusesReadsAndUnknownColumns)
{
    Table table(GetParam());
    RowBlock block(table.Properties());
    EXPECT_TT_THROW(block.PrepareRead(), "InvalidOperation");
    EXPECT_TT_THROW(block.WriteData(3, nullptr, 0), "SwapInvalidColumnNum");
}

INSTANTIATE_TEST_SUITE_P(RawAndCompressed, RowBlockModes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& in_info) { return in_info.param ? "Compressed" : "Raw"; });

TEST(RowBlockTest, ARawBlockTakesItsRowsPerBlockThenRefusesUntilReset)
{
    // Fixed-size columns only: 25 rows of 40 bytes in 1000.
    DSIResultSetColumns fixedColumns(true);
    AddColumns(fixedColumns, {{SQL_INTEGER}, {SQL_BIGINT}, {SQL_INTEGER}, {SQL_DOUBLE}});
    RowBlockProperties fixed(&fixedColumns, nullptr, LONG_COLUMN_WIDTH, 1000, false);
    ASSERT_FALSE(fixed.IsPacked());
    RowBlock fixedBlock(&fixed);
    fixedBlock.PrepareWrite();
    quarn_uint32 fixedRows = 0;
    while (fixedBlock.AppendRow())
    {
        ++fixedRows;
    }
    EXPECT_EQ(25u, fixedRows);

    // Packed: rows of 20 to 32 bytes and 4 of the row table each, while a
    // whole raw row of 40 still fits.
    Table table(false);
    ASSERT_TRUE(table.Properties()->IsPacked());
    RowBlock block(table.Properties());
    block.PrepareWrite();
    const quarn_uint32 rows = Fill(block, 0, 1000);
    EXPECT_LT(25u, rows);
    quarn_int64 length = -1;
    block.GetBuffer(length);
    // The next raw row and its entry did not fit; the last one did, before
    // it was packed (to at most 32 bytes).
    EXPECT_LT(1000, length + 40 + 4 * static_cast<quarn_int64>(rows + 1));
    EXPECT_GE(1000 + 32, length + 40 + 4 * static_cast<quarn_int64>(rows));
    for (RowBlock* full : {&fixedBlock, &block})
    {
        EXPECT_FALSE(full->AppendRow());
        EXPECT_FALSE(full->AppendRow());
        full->Reset();
        EXPECT_TRUE(full->AppendRow());
    }
}

// Rows of short text in a column of the driver's default text width (4,000
// wide characters) were kept at that width: 8 rows to a 64 KiB block, and
// 8 KB a row in a swap file, whatever the row held.
TEST(RowBlockTest, ShortTextUnderALargeDeclaredWidthIsStoredAtItsOwnLength)
{
    DSIResultSetColumns columns(true);
    AddColumns(columns, {{SQL_INTEGER}, {SQL_WVARCHAR, 4000, ENC_UTF16_LE}, {SQL_DOUBLE}});
    RowBlockProperties layout(&columns, nullptr, LONG_COLUMN_WIDTH, 65536, false);
    ASSERT_LT(8000u, layout.GetMaxRowSize());
    RowBlock block(&layout);
    block.PrepareWrite();
    std::vector<std::u16string> texts;
    quarn_uint64 ownBytes = 0;
    while (block.AppendRow())
    {
        const quarn_int32 number = static_cast<quarn_int32>(texts.size());
        const double value = number * 0.25;
        texts.push_back(u"row-" + std::u16string(1 + texts.size() % 8, u'x'));
        block.WriteData(0, &number, sizeof(number));
        block.WriteData(1, texts.back().data(), static_cast<quarn_uint32>(2 * texts.back().size()));
        block.WriteData(2, &value, sizeof(value));
        ownBytes += 4 + 2 * texts.back().size() + 8;
    }
    EXPECT_LT(1000u, texts.size());
    const std::vector<quarn_uint8> bytes = StoredBytes(block);
    EXPECT_GE(2 * ownBytes, bytes.size()) << texts.size() << " rows";

    RowBlock back(&layout);
    Load(back, bytes, 7, static_cast<quarn_uint32>(texts.size()));
    for (quarn_uint32 r = 0; r < texts.size(); ++r)
    {
        quarn_uint32 length = 0;
        const quarn_uint8* text = back.GetCellBuffer(1, 7 + r, length);
        ASSERT_NE(nullptr, text) << r;
        EXPECT_EQ(texts[r], std::u16string(reinterpret_cast<const char16_t*>(text), length / 2)) << r;
        EXPECT_EQ(std::optional<quarn_int32>(static_cast<quarn_int32>(r)), Get<quarn_int32>(back, 0, 7 + r)) << r;
        EXPECT_EQ(std::optional<double>(r * 0.25), Get<double>(back, 2, 7 + r)) << r;
    }
}

// The row being written is packed when the block's bytes are wanted; a cell
// written after that makes it the row being written again, and reads of
// its other cells and of the rows before it are unchanged.
TEST(RowBlockTest, APackedRowCanBeWrittenAgain)
{
    Table table(false);
    RowBlock block(table.Properties());
    block.PrepareWrite();
    Fill(block, 1, 3);
    ASSERT_TRUE(block.AppendRow());
    WriteRow(block, MakeRow(4));
    quarn_int64 length = -1;
    block.GetBuffer(length);
    block.WriteData(1, "a longer", 8);
    block.WriteData(0, nullptr, 0);
    Row expected = MakeRow(4);
    expected.m_text = "a longer";
    expected.m_number.reset();
    ExpectRow(block, 3, expected);
    const std::vector<quarn_uint8> bytes = StoredBytes(block);
    RowBlock back(table.Properties());
    Load(back, bytes, 0, 4);
    for (quarn_uint32 r = 0; r < 3; ++r)
    {
        ExpectRow(back, r, MakeRow(1 + r));
    }
    ExpectRow(back, 3, expected);
}

TEST(RowBlockTest, ReadingAnEarlierRowOfARawBlockWhileAppending)
{
    Table table(false);
    RowBlock block(table.Properties());
    block.PrepareWrite();
    Fill(block, 0, 3);
    ASSERT_TRUE(block.AppendRow());
    block.WriteData(2, "\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    EXPECT_EQ(MakeRow(1).m_big, Get<quarn_int64>(block, 2, 1));
    EXPECT_EQ(std::optional<quarn_int64>(1), Get<quarn_int64>(block, 2, 3));
}

TEST(RowBlockTest, CompressedBlocksEstimateTheirRows)
{
    Table table(true, 65536);
    RowBlock block(table.Properties());
    block.PrepareWrite();
    EXPECT_EQ(2978u, block.GetWritableRows());
    Table tiny(true, 16);
    RowBlock one(tiny.Properties());
    one.PrepareWrite();
    EXPECT_EQ(1u, one.GetWritableRows());
}

TEST(RowBlockTest, CompressedCellsLeftOutAreNullAndEmptyIsNotNull)
{
    Table table(true);
    RowBlock block(table.Properties());
    block.PrepareWrite();
    ASSERT_TRUE(block.AppendRow());
    block.WriteData(2, "\x07\x00\x00\x00\x00\x00\x00\x00", 8);
    ASSERT_TRUE(block.AppendRow());
    block.WriteData(1, "", 0);
    const std::vector<quarn_uint8> bytes = StoredBytes(block);
    RowBlock back(table.Properties());
    Load(back, bytes, 0, 2);
    EXPECT_EQ(std::nullopt, Get<quarn_int32>(back, 0, 0));
    EXPECT_EQ(std::nullopt, GetText(back, 0));
    EXPECT_EQ(std::optional<quarn_int64>(7), Get<quarn_int64>(back, 2, 0));
    quarn_uint32 length = 99;
    EXPECT_NE(nullptr, back.GetCellBuffer(1, 1, length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(std::nullopt, Get<quarn_int64>(back, 2, 1));

    // Copied row by row into another compressed block, NULL stays NULL and
    // empty stays empty; a cell written already refuses the copied row.
    RowBlock copy(table.Properties());
    copy.PrepareWrite();
    for (const quarn_uint64 row : {1, 0})
    {
        ASSERT_TRUE(copy.AppendRow());
        copy.WriteRow(back, row);
    }
    ASSERT_TRUE(copy.AppendRow());
    copy.WriteData(0, "\x01\x00\x00\x00", 4);
    EXPECT_THROW(copy.WriteRow(back, 0), Quarn::Support::InvalidOperationException);
    const std::vector<quarn_uint8> copied = StoredBytes(copy);
    RowBlock readCopy(table.Properties());
    Load(readCopy, copied, 0, 3);
    length = 99;
    EXPECT_NE(nullptr, readCopy.GetCellBuffer(1, 0, length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(std::nullopt, Get<quarn_int32>(readCopy, 0, 0));
    EXPECT_EQ(std::nullopt, Get<quarn_int64>(readCopy, 2, 0));
    EXPECT_EQ(std::nullopt, GetText(readCopy, 1));
    EXPECT_EQ(std::optional<quarn_int64>(7), Get<quarn_int64>(readCopy, 2, 1));
    EXPECT_EQ(std::optional<quarn_int32>(1), Get<quarn_int32>(readCopy, 0, 2));
}

TEST(RowBlockTest, TheEncoderMovesWithItsRowEstimate)
{
    Table table(true);
    RowBlock first(table.Properties());
    RowBlock spare(table.Properties());
    first.PrepareWrite();
    const quarn_uint32 writable = first.GetWritableRows();
    Fill(first, 0, 3);
    StoredBytes(first);
    spare.TransferPlait(first);
    EXPECT_FALSE(first.IsWritable());
    EXPECT_TRUE(spare.IsWritable());
    EXPECT_EQ(writable, spare.GetWritableRows());

    // A full block hands on an estimate from the encoder's memory.
    RowBlock full(table.Properties());
    full.TransferPlait(spare);
    full.PrepareWrite();
    const quarn_uint32 count = Fill(full, 0, 1000000);
    EXPECT_EQ(full.GetWritableRows(), count);
    StoredBytes(full);
    RowBlock next(table.Properties());
    next.TransferPlait(full);
    EXPECT_TRUE(next.IsWritable());
    EXPECT_LE(1u, next.GetWritableRows());
}

// The estimate used to follow the encoder's memory, whose buffers never
// shrink: every next block got fewer rows, down to one row a block.  Aimed at
// the encoded bytes alone, blocks took rows until those filled the block, and
// read back they held many times the memory accounted for them.
TEST(RowBlockTest, CompressedBlocksKeepASteadyRowCountWithinTheBlockSizeBlockAfterBlock)
{
    Table table(true, 4096);
    RowBlock spare(table.Properties());
    std::vector<quarn_uint32> rows;
    std::vector<size_t> sizes;
    quarn_uint32 first = 0;
    for (int b = 0; b < 40; ++b)
    {
        RowBlock block(table.Properties());
        block.TransferPlait(spare);
        block.PrepareWrite();
        const quarn_uint32 count = Fill(block, first, 1000000);
        first += count;
        rows.push_back(count);
        sizes.push_back(StoredBytes(block).size());
        spare.TransferPlait(block);
    }
    for (int b = 20; b < 40; ++b)
    {
        // Read back, a block holds its encoded bytes, the decoded values and
        // a cell map of (pointer, length) per cell: all within the block size.
        const size_t readBack = sizes[b] + static_cast<size_t>(rows[b]) * 3 * sizeof(Plait::plait_cell);
        EXPECT_GE(static_cast<size_t>(4096), readBack) << "block " << b << ", " << rows[b] << " rows";
        EXPECT_LE(rows[20] / 2, rows[b]) << "block " << b;
        EXPECT_LT(1u, rows[b]) << "block " << b;
    }
}

TEST(RowBlockTest, ACompressedBlockThatDoesNotDecodeLeavesNoDecoder)
{
    Table table(true);
    RowBlock block(table.Properties());
    block.PrepareWrite();
    const quarn_uint32 written = Fill(block, 0, 10);
    std::vector<quarn_uint8> bytes = StoredBytes(block);
    bytes.resize(bytes.size() - 1);
    RowBlock back(table.Properties());
    quarn_int64 length = static_cast<quarn_int64>(bytes.size());
    std::memcpy(back.GetBuffer(length), bytes.data(), bytes.size());
    back.SetRowRange(0, written);
    EXPECT_TT_THROW(back.PrepareRead(), "InvalidTemporaryTableData");
    EXPECT_FALSE(back.IsReadable());
    back.Reset();
    back.PrepareWrite();
    EXPECT_TRUE(back.AppendRow());
}

// The cell map is sized from the recorded row count, and the decoder used to
// fill as many rows as the block itself claimed: a block whose leading row
// count was changed on disk wrote past the map.
TEST(RowBlockTest, ACompressedBlockWhoseRowCountWasChangedIsRefused)
{
    Table table(true);
    RowBlock block(table.Properties());
    block.PrepareWrite();
    for (int r = 0; r < 5; ++r)
    {
        ASSERT_TRUE(block.AppendRow());
    }
    std::vector<quarn_uint8> bytes = StoredBytes(block);
    // Every cell is NULL, so any row count decodes: the count is the first
    // byte, a one-byte varint (value times 2 plus 1).
    ASSERT_EQ(0x0B, bytes[0]);
    for (const quarn_uint8 rows : {50, 4})
    {
        bytes[0] = static_cast<quarn_uint8>(rows * 2 + 1);
        RowBlock back(table.Properties());
        quarn_int64 length = static_cast<quarn_int64>(bytes.size());
        std::memcpy(back.GetBuffer(length), bytes.data(), bytes.size());
        back.SetRowRange(0, 5);
        EXPECT_TT_THROW(back.PrepareRead(), "InvalidTemporaryTableData") << static_cast<int>(rows);
        EXPECT_FALSE(back.IsReadable());
    }
}

TEST(RowBlockTest, ARawBlockReadBackIsValidated)
{
    DSIResultSetColumns fixedColumns(true);
    AddColumns(fixedColumns, {{SQL_INTEGER}, {SQL_BIGINT}, {SQL_INTEGER}, {SQL_DOUBLE}});
    RowBlockProperties fixed(&fixedColumns, nullptr, LONG_COLUMN_WIDTH, 1000, false);
    RowBlock block(&fixed);
    block.PrepareWrite();
    for (int r = 0; r < 5; ++r)
    {
        ASSERT_TRUE(block.AppendRow());
        block.WriteData(1, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    }
    std::vector<quarn_uint8> bytes = StoredBytes(block);
    bytes[fixed.GetMaxRowSize() * 3] = 7;
    RowBlock back(&fixed);
    quarn_int64 length = -1;
    std::memcpy(back.GetBuffer(length), bytes.data(), bytes.size());
    EXPECT_TT_THROW(back.SetRowRange(0, 5), "InvalidTemporaryTableData");
    EXPECT_NO_THROW(back.SetRowRange(0, 3));
    EXPECT_TT_THROW(back.SetRowRange(0, 26), "InvalidTemporaryTableData");
}

// Packed rows read back are walked cell by cell: a cell that runs past the
// stored bytes, a length above the column's width, a bad indicator, or a
// row count that does not end where the bytes end is refused.
TEST(RowBlockTest, PackedRowsReadBackAreValidated)
{
    Table table(false);
    RowBlock block(table.Properties());
    block.PrepareWrite();
    ASSERT_EQ(5u, Fill(block, 0, 5));
    const std::vector<quarn_uint8> good = StoredBytes(block);
    // Row 0: NULL, NULL, a BIGINT (4 + 4 + 12 bytes); row 1 starts at 20
    // with an INTEGER (8 bytes), then its text "r1": indicator at 28,
    // length at 32.
    ASSERT_EQ(1, good[28]);
    ASSERT_EQ(2, good[32]);
    const struct
    {
        const char* m_what;
        size_t m_at;
        quarn_uint8 m_value;
        int m_cut;
        quarn_uint32 m_rows;
    } cases[] = {{"a length above the width", 32, 11, 0, 5},
                 {"a bad indicator", 28, 3, 0, 5},
                 {"bytes cut short", 0, 0, 4, 5},
                 {"a row more than stored", 0, 0, 0, 6},
                 {"a row fewer than stored", 0, 0, 0, 4}};
    for (const auto& c : cases)
    {
        std::vector<quarn_uint8> bytes = good;
        if (0 != c.m_at)
        {
            bytes[c.m_at] = c.m_value;
        }
        bytes.resize(bytes.size() - c.m_cut);
        RowBlock back(table.Properties());
        quarn_int64 length = static_cast<quarn_int64>(bytes.size());
        std::memcpy(back.GetBuffer(length), bytes.data(), bytes.size());
        EXPECT_TT_THROW(back.SetRowRange(0, c.m_rows), "InvalidTemporaryTableData") << c.m_what;
    }
    RowBlock back(table.Properties());
    Load(back, good, 0, 5);
    ExpectRow(back, 1, MakeRow(1));
}
