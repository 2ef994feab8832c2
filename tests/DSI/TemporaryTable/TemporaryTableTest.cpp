// Data store temporary tables: the cursor in every direction over rows that
// were swapped out, cells written and read, long values split between the
// row's prefix and the long-data store (short values whole in the row, cut
// values reported when nothing else keeps them), CloseCursor, and errors.
#include "SwapTestSupport.h"

#include "DSI/TemporaryTable/CellOverflowStore.h"
#include "DSI/TemporaryTable/TemporaryTable.h"

#include <map>
#include <optional>
#include <numeric>
#include <random>

using namespace QuarnSwapTest;

namespace QuarnTemporaryTableTableTest
{
    constexpr quarn_uint64 HINT = 280;

    /// A long value of in_length bytes, each byte derived from its place.
    std::string LongText(size_t in_length, char in_seed = 'a')
    {
        // Byte i is the seed plus i % 23, so the pattern repeats only every 23 bytes and a piece
        // read from a wrong offset rarely matches. With seed 'a', place 100 holds 'i' (100 % 23 =
        // 8) and place 256 holds 'd' (256 % 23 = 3). The bytes need not be ASCII: seed 'p' (112)
        // reaches 128 at place 16, so compare the results as bytes.
        std::string text(in_length, ' ');
        for (size_t i = 0; i < in_length; ++i)
        {
            text[i] = static_cast<char>(in_seed + (i % 23));
        }
        return text;
    }

    /// A table that records its long-data hook and answers long data from
    /// the whole values it was given.
    class HookedTable : public TemporaryTable
    {
    public:
        using TemporaryTable::TemporaryTable;

        // One call of OnLongDataWritten. The bytes are copied out, because the test cell they come
        // from is refilled for the next row and overwritten by reads.
        struct Written
        {
            quarn_uint16 m_column;
            quarn_uint16 m_sourceColumn;
            quarn_int32 m_offset;
            std::string m_bytes;
        };

        std::vector<Written> m_written;
        // Whole long values by row number, filled by TestTable::AppendLong. NULL cells get no
        // entry.
        std::map<quarn_uint64, std::string> m_whole;
        // Counts the reads that went past the row to the long-data store, which lets a test tell
        // where an answer came from.
        int m_sourceReads = 0;

    protected:
        void OnLongDataWritten(quarn_uint16 in_column, quarn_uint16 in_sourceColumn, SqlData* in_data,
                               quarn_int32 in_offset) override
        {
            m_written.push_back({in_column, in_sourceColumn, in_offset,
                                 std::string(static_cast<const char*>(in_data->GetBuffer()), in_data->GetLength())});
        }

        // Stands in for the long-data store. The column number is ignored, since these tables have
        // a single long column. The result is the more flag: for a 300-byte value, 80 bytes from
        // offset 200 leave more to read, while 100 bytes from offset 280 do not.
        bool RetrieveSourceData(quarn_uint16, SqlData* io_data, quarn_signed_native in_offset,
                                quarn_unsigned_native in_maxSize) override
        {
            ++m_sourceReads;
            // The lookup goes by the cursor's row, so the table must be positioned first. at()
            // throws std::out_of_range for a row without an entry, so a NULL cell that wrongly
            // asked the store would fail the test instead of reading as empty.
            return CopyPiece(m_whole.at(GetCurrentRow()), static_cast<size_t>(in_offset),
                             static_cast<size_t>(in_maxSize), io_data);
        }
    };

    /// A table over {INTEGER, VARCHAR(12)} or, with long data, {INTEGER,
    /// LONGVARCHAR "L"}, optionally with a hidden 8-byte key and its buffer.
    class TestTable
    {
    public:
        TestTable(bool in_compressed, quarn_uint64 in_budget, bool in_longData = false, bool in_keyBuffer = false) :
            m_columns(true),
            m_memory(Budget(in_budget, MemoryManager::GetInstance()->GetMemoryStrategy()))
        {
            if (in_longData)
            {
                AddColumns(m_columns, {{SQL_INTEGER}, {SQL_LONGVARCHAR, 100000, ENC_UTF8, false, u"L"}});
            }
            else
            {
                AddColumns(m_columns, {{SQL_INTEGER}, {SQL_VARCHAR, 12}});
            }
            AutoPtr<TemporaryTableInfo> info(new TemporaryTableInfo(&m_columns));
            if (in_longData)
            {
                // One flag for each visible column: column 0 is ordinary, column 1 is long data.
                info->m_longDataFlags = {0, 1};
            }
            if (in_keyBuffer)
            {
                // The hidden key takes index 2, right after the two visible columns, and its
                // length of 8 must agree in the column, the info and the buffer's type. The type
                // is held in a member declared before m_table, so it outlives the buffer that the
                // table's info owns.
                info->m_keyColumn = MakeColumn({SQL_BINARY, 8, ENC_UTF8, false, u"KEY"});
                info->m_longDataKeyLength = 8;
                info->m_longDataKeyColumn = 2;
                m_keyType.Reset(TypeFactory().CreateNewSqlTypeMetadata(SQL_BINARY));
                m_keyType->SetLengthOrIntervalPrecision(8);
                info->m_keyBuffer.Reset(SqlDataFactory().CreateNewSqlData(m_keyType.Get()).Detach());
            }
            // This cell is made for each table, with or without long data, and serves both
            // directions: AppendLong fills it and ReadLong overwrites it. Its precision equals the
            // declared size of column L.
            m_longType.Reset(TypeFactory().CreateNewSqlTypeMetadata(SQL_LONGVARCHAR));
            m_longType->SetLengthOrIntervalPrecision(100000);
            m_long = SqlDataFactory().CreateNewSqlData(m_longType.Get());
            // The table is built last because it takes over the info and points to the context and
            // the memory manager. Holding it in an optional lets a test destroy it while the
            // memory manager is still there to be asked.
            m_table.emplace(&m_context, std::move(info), TemporaryTable::GetMaxCachedLOBSize(), HINT, 2, Assistant(),
                            in_compressed, &m_memory);
        }

        HookedTable& T() { return *m_table; }

        // Cell contents follow from the row number, which is read back after AppendRow. Rows added
        // later therefore carry on the pattern (after 400 rows the next holds 400), and after
        // CloseCursor they start again at 0. AppendRow must come first, as cells are written into
        // the row it opens.
        void Append(quarn_uint64 in_count)
        {
            for (quarn_uint64 i = 0; i < in_count; ++i)
            {
                m_table->AppendRow();
                const quarn_uint64 row = m_table->GetRowCount() - 1;
                m_table->WriteData(0, m_values.Int(static_cast<quarn_int32>(row)), 0);
                m_table->WriteData(1, m_values.Text(TextOf(row)), 0);
            }
        }

        /// The current row's cells match row in_row.
        void ExpectRow(quarn_uint64 in_row)
        {
            // Reads land in the shared m_values cells, so anything a test still needs from them
            // must be taken before this call.
            EXPECT_EQ(in_row, m_table->GetCurrentRow());
            m_table->RetrieveData(0, m_values.m_int.Get(), static_cast<quarn_signed_native>(0),
                                  static_cast<quarn_unsigned_native>(-1));
            m_table->RetrieveData(1, m_values.m_text.Get(), static_cast<quarn_signed_native>(0),
                                  static_cast<quarn_unsigned_native>(-1));
            EXPECT_EQ(static_cast<quarn_int32>(in_row), m_values.IntValue());
            EXPECT_EQ(TextOf(in_row), m_values.TextValue());
        }

        /// Appends a row whose long cell holds in_text (NULL when absent).
        void AppendLong(const std::optional<std::string>& in_text)
        {
            m_table->AppendRow();
            const quarn_uint64 row = m_table->GetRowCount() - 1;
            m_table->WriteData(0, m_values.Int(static_cast<quarn_int32>(row)), 0);
            // Set for each row, so that a NULL flag left by an earlier row or read does not carry
            // over to a real value.
            m_long->SetNull(!in_text);
            const std::string text = in_text.value_or("");
            // The length is set before GetBuffer is asked for, so the copy goes to the buffer that
            // belongs to the new length.
            m_long->SetLength(static_cast<quarn_uint32>(text.size()));
            std::memcpy(m_long->GetBuffer(), text.data(), text.size());
            m_table->WriteData(1, m_long.Get(), 0);
            if (in_text)
            {
                m_table->m_whole[row] = text;
            }
        }

        /// Reads the long cell of the current row: the more flag and the bytes.
        std::pair<bool, std::string> ReadLong(quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
        {
            const bool more = m_table->RetrieveData(1, m_long.Get(), in_offset, in_maxSize);
            // A NULL is returned as the text "(null)", which keeps it apart from an empty string.
            // The test values must not contain that text themselves.
            if (m_long->IsNull())
            {
                return {more, "(null)"};
            }
            return {more, std::string(static_cast<const char*>(m_long->GetBuffer()), m_long->GetLength())};
        }

        // Bytes charged to this table's own memory manager, so other tables do not disturb the
        // figure.
        quarn_uint64 Accounted() { return m_memory.GetAllocatedMemorySize(); }

        // The order of these members matters. They are destroyed from the bottom up, so the table
        // goes before the types, memory manager, context and columns it was given pointers to.
        DSIResultSetColumns m_columns;
        TestContext m_context;
        MemoryManager m_memory;
        AutoPtr<SqlTypeMetadata> m_keyType;
        AutoPtr<SqlTypeMetadata> m_longType;
        AutoPtr<SqlData> m_long;
        std::optional<HookedTable> m_table;
        RowValues m_values;
    };

    // Converting -1 gives the largest unsigned value, which asks for everything from the offset
    // on.
    constexpr quarn_unsigned_native ALL = static_cast<quarn_unsigned_native>(-1);
}
using namespace QuarnTemporaryTableTableTest;

TEST(TemporaryTableTest, TheCursorOnAnEmptyTableAndAtItsEnds)
{
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        TestTable empty(compressed, 1048576);
        // DIR_PRIOR is left out here because on an empty table it throws, while these three return
        // false and leave no row to read.
        for (const quarn_int32 direction : {TemporaryTable::DIR_FIRST, TemporaryTable::DIR_LAST, TemporaryTable::DIR_NEXT})
        {
            EXPECT_FALSE(empty.T().Move(direction, 0)) << direction;
            EXPECT_TT_THROW(empty.T().RetrieveData(0, empty.m_values.m_int.Get(), static_cast<quarn_signed_native>(0),
                                                   ALL),
                            "CannotAccessDataWithCursor");
        }
        EXPECT_TT_THROW(empty.T().Move(TemporaryTable::DIR_PRIOR, 0), "SwapInvalidRowNum");
        EXPECT_TT_THROW(empty.T().WriteData(0, empty.m_values.Int(1), 0), "CannotAccessDataWithCursor");
        EXPECT_TT_THROW(empty.T().BulkFetch(1, nullptr), "FuncNotSupported");
        // Starts at 1 so that the 0 expected below proves the call wrote it.
        quarn_uint64 count = 1;
        EXPECT_TRUE(empty.T().TryGetRowCount(count));
        EXPECT_EQ(0u, count);

        TestTable table(compressed, 1048576);
        table.Append(25);
        // Relative k as the first move lands on row k - 1.
        EXPECT_TRUE(table.T().Move(TemporaryTable::DIR_RELATIVE, 3));
        // Before the first move the cursor stands ahead of row 0, in effect at -1, and -1 + 3 = 2.
        table.ExpectRow(2);
        // The moves form one chain, each starting where the one before ended, so inserting or
        // reordering entries changes the later expectations. A target outside the 25 rows returns
        // false but still leaves the cursor on the nearest end row, which stays readable: from row
        // 22, relative 10 aims at 32 and stops on 24, then relative -100 stops on 0. After the
        // failed absolute 25, DIR_PRIOR gives 23, so the cursor really is on row 24.
        const struct
        {
            quarn_int32 m_direction;
            quarn_signed_native m_offset;
            bool m_onRow;
            quarn_uint64 m_row;
        } moves[] = {{TemporaryTable::DIR_ABSOLUTE, 0, true, 0},   {TemporaryTable::DIR_NEXT, 0, true, 1},
                     {TemporaryTable::DIR_ABSOLUTE, 25, false, 24}, {TemporaryTable::DIR_PRIOR, 0, true, 23},
                     {TemporaryTable::DIR_RELATIVE, -5, true, 18},  {TemporaryTable::DIR_RELATIVE, 4, true, 22},
                     {TemporaryTable::DIR_RELATIVE, 10, false, 24}, {TemporaryTable::DIR_RELATIVE, -100, false, 0},
                     {TemporaryTable::DIR_LAST, 0, true, 24},       {TemporaryTable::DIR_NEXT, 0, false, 24},
                     {TemporaryTable::DIR_FIRST, 0, true, 0},       {TemporaryTable::DIR_PRIOR, 0, false, 0}};
        for (const auto& move : moves)
        {
            SCOPED_TRACE(testing::Message() << move.m_direction << " " << move.m_offset);
            EXPECT_EQ(move.m_onRow, table.T().Move(move.m_direction, move.m_offset));
            table.ExpectRow(move.m_row);
        }
        for (const quarn_int32 direction : {5, 7, -1})
        {
            EXPECT_TT_THROW(table.T().Move(direction, 0), "TempTableTraverseDirNotSupported");
        }
        // A negative absolute position is an error, unlike one past the end, which returns false
        // and stops on the last row.
        EXPECT_TT_THROW(table.T().Move(TemporaryTable::DIR_ABSOLUTE, -1), "TempTableTraverseDirNotSupported");
        // The most negative offset neither overflows nor moves past row 0.
        EXPECT_FALSE(table.T().Move(TemporaryTable::DIR_RELATIVE, std::numeric_limits<quarn_signed_native>::min()));
        table.ExpectRow(0);
    }
}

TEST(TemporaryTableTest, SwappedRowsReadBackInEveryDirection)
{
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        // The budget is in bytes, six units of 400, and the count at the end of this test takes
        // one unit for each block. It has nothing to do with the 400 rows, which are chosen to
        // outgrow it.
        TestTable table(compressed, 6 * 400);
        const quarn_uint64 rows = 400;
        table.Append(rows);
        // Without this check the test could pass with all rows in memory and show nothing about
        // swapping.
        EXPECT_TRUE(table.T().GetSwapManager().HasSwapDevice());
        for (quarn_uint64 row = 0; row < rows; ++row)
        {
            ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_NEXT, 0));
            table.ExpectRow(row);
        }
        EXPECT_FALSE(table.T().Move(TemporaryTable::DIR_NEXT, 0));
        // The failed DIR_NEXT above left the cursor on row 399. The condition decrements before
        // the body runs, so the first pass expects 398 and the last expects 0, with no unsigned
        // wrap.
        for (quarn_uint64 row = rows - 1; row-- > 0;)
        {
            ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_PRIOR, 0));
            table.ExpectRow(row);
        }
        // Row numbers serve as bookmarks.
        std::vector<quarn_uint64> order(rows);
        std::iota(order.begin(), order.end(), 0);
        // The fixed seed repeats the same order from run to run, so a failure can be reproduced.
        std::shuffle(order.begin(), order.end(), std::mt19937(101));
        for (const quarn_uint64 row : order)
        {
            ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(row)));
            table.ExpectRow(row);
        }
        // Reading rows back from the swap device must not push memory use over the budget either.
        EXPECT_GE(6u * 400u, table.Accounted());

        // Appends after reading go on where the rows end.
        table.Append(30);
        ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(rows + 29)));
        table.ExpectRow(rows + 29);
        ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_ABSOLUTE, 3));
        table.ExpectRow(3);
        // Only the row being appended takes cells.
        EXPECT_TT_THROW(table.T().WriteData(0, table.m_values.Int(7), 0), "InvalidOperation");

        table.T().CloseCursor();
        EXPECT_FALSE(table.T().Move(TemporaryTable::DIR_NEXT, 0));
        EXPECT_EQ(0u, table.T().GetRowCount());
        EXPECT_EQ(2u, table.T().GetSwapManager().GetOwnedBlockCount());
        // In compressed mode one more unit of 400 bytes stays accounted beside the two blocks,
        // giving 1200 bytes instead of 800.
        const quarn_uint64 holder = compressed ? 1 : 0;
        EXPECT_EQ((2 + holder) * 400, table.Accounted());
        table.Append(3);
        ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_LAST, 0));
        table.ExpectRow(2);
        // Only the table is destroyed, the memory manager lives on, so a figure above 0 would mean
        // the table did not give back all it was charged for.
        table.m_table.reset();
        EXPECT_EQ(0u, table.Accounted());
    }
}

TEST(TemporaryTableTest, CellErrors)
{
    TestTable table(false, 1048576);
    // A row is open, so the writes below are refused for their arguments and not for lack of a
    // row.
    table.Append(1);
    EXPECT_TT_THROW(table.T().WriteData(9, table.m_values.Int(1), 0), "InvalidArgument");
    // An ordinary column takes its value in one piece, so an offset other than 0 is refused. Long
    // columns do accept later pieces.
    EXPECT_TT_THROW(table.T().WriteData(0, table.m_values.Int(1), 4), "InvalidArgument");
    // Column 2 is the first one past the end. No Move has been made, so the column number is
    // expected to be rejected before the missing cursor row is.
    EXPECT_TT_THROW(table.T().RetrieveData(2, table.m_values.m_int.Get(), static_cast<quarn_signed_native>(0), ALL),
                    "InvalidArgument");
}

// A text column's declared size is no bound on its values: longer ones are
// kept whole whether the rows are compressed or raw, in memory or swapped out.
TEST(TemporaryTableTest, ValuesLongerThanTheirColumnAreKeptWhole)
{
    // Every seventh row gets a value longer than the 12 declared, starting at 13 bytes. Row 7 has
    // 20 bytes with seed 'c', and row 294 has the longest, 307 bytes.
    const auto textOf = [](quarn_uint64 in_row) {
        return (0 == in_row % 7) ? LongText(13 + in_row % 300, static_cast<char>('a' + in_row % 5)) : TextOf(in_row);
    };
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        TestTable table(compressed, 6 * 400);
        const quarn_uint64 rows = 400;
        for (quarn_uint64 row = 0; row < rows; ++row)
        {
            table.T().AppendRow();
            table.T().WriteData(0, table.m_values.Int(static_cast<quarn_int32>(row)), 0);
            EXPECT_FALSE(table.T().WriteData(1, table.m_values.Text(textOf(row)), 0));
        }
        EXPECT_TRUE(table.T().GetSwapManager().HasSwapDevice());
        std::vector<quarn_uint64> order(rows);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        for (const quarn_uint64 row : order)
        {
            ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(row)));
            table.T().RetrieveData(1, table.m_values.m_text.Get(), static_cast<quarn_signed_native>(0), ALL);
            ASSERT_EQ(textOf(row), table.m_values.TextValue()) << row;
            // In pieces, as a caller reading a value in parts asks for it.
            std::string pieces;
            quarn_signed_native offset = 0;
            // The last piece arrives together with a false result, so it is added after the loop.
            // A 13-byte value gives 5 and 5 bytes inside the loop and the final 3 after it.
            while (table.T().RetrieveData(1, table.m_values.m_text.Get(), offset, 5))
            {
                pieces += table.m_values.TextValue();
                offset += 5;
            }
            pieces += table.m_values.TextValue();
            ASSERT_EQ(textOf(row), pieces) << row;
        }
        const CellOverflowStore* store = table.T().GetSwapManager().GetBlockProperties().GetOverflowStore();
        // Compressed cells take any length; raw ones hand the long values over.
        ASSERT_EQ(compressed, nullptr == store);
        if (!compressed)
        {
            // Rounds up, since row 0 counts too: rows 0, 7, ... 399 make 406 / 7 = 58 long values,
            // one store entry each.
            EXPECT_EQ((rows + 6) / 7, store->GetValueCount());
            table.T().CloseCursor();
            // The same pointer is used again, so CloseCursor must empty the store and not replace
            // it.
            EXPECT_EQ(0u, store->GetValueCount());
            table.Append(2);
            ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_LAST, 0));
            table.ExpectRow(1);
        }
    }
}

// A NULL cell, written or left unwritten, in a block whose bytes held an
// over-long value of an earlier row (the blocks are reused after a swap and
// after CloseCursor) comes back from the swap device as NULL, beside values
// at, past and far past the column's size and empty ones.
TEST(TemporaryTableTest, NullCellsOverBytesOfOverlongValuesReadBackAfterASwap)
{
    // Raw rows only, because a compressed table has no overflow store, as the test above checks.
    TestTable table(false, 6 * 400);
    // cellOf casts numbers 0 to 5 to this type, so a kind added or removed here needs its divisor
    // changed as well.
    enum Cell { OVERLONG, NULL_WRITTEN, UNWRITTEN, EMPTY, AT_SIZE, FAR_PAST };
    const auto cellOf = [](quarn_uint64 in_pass, quarn_uint64 in_row) {
        // The first pass fills every slot with over-long values.
        return (0 == in_pass) ? OVERLONG : static_cast<Cell>((in_row + in_row / 6) % 6);
    };
    const auto textOf = [](Cell in_cell, quarn_uint64 in_row) -> std::optional<std::string> {
        switch (in_cell)
        {
            case OVERLONG: return LongText(13 + in_row % 50, 'k');
            case EMPTY: return std::string();
            case AT_SIZE: return LongText(12, 'm');
            // Longer than the table's whole budget of 2400 bytes.
            case FAR_PAST: return LongText(20003, 'p');
            default: return std::nullopt;
        }
    };
    const quarn_uint64 rows = 400;
    for (quarn_uint64 pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        // In the second pass this drops the rows of the first, so numbering restarts at 0 and
        // cells land on bytes that held over-long values.
        table.T().CloseCursor();
        for (quarn_uint64 row = 0; row < rows; ++row)
        {
            table.T().AppendRow();
            table.T().WriteData(0, table.m_values.Int(static_cast<quarn_int32>(row)), 0);
            const Cell cell = cellOf(pass, row);
            if (UNWRITTEN == cell)
            {
                // No WriteData at all: the cell must read as NULL just because the row was
                // appended, not show what the block held before.
                continue;
            }
            const std::optional<std::string> text = textOf(cell, row);
            SqlData* value = table.m_values.Text(text.value_or(""));
            // Set both ways for each value, since the cell is shared and was last used for another
            // row. A NULL is passed with empty text under it.
            value->SetNull(!text);
            table.T().WriteData(1, value, 0);
        }
        ASSERT_TRUE(table.T().GetSwapManager().HasSwapDevice());
        std::vector<quarn_uint64> order(rows);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(17));
        for (const quarn_uint64 row : order)
        {
            ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(row)));
            table.T().RetrieveData(1, table.m_values.m_text.Get(), static_cast<quarn_signed_native>(0), ALL);
            const std::optional<std::string> expected = textOf(cellOf(pass, row), row);
            // Checked before the text, because an empty value must come back as not NULL and a
            // NULL cell has no text to compare.
            ASSERT_EQ(!expected, table.m_values.m_text->IsNull()) << row;
            if (expected)
            {
                ASSERT_EQ(*expected, table.m_values.TextValue()) << row;
            }
        }
    }
}

TEST(TemporaryTableTest, LongValuesKeepTheirPrefixInTheRowAndTheRestWithTheStore)
{
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        TestTable table(compressed, 1048576, true, true);
        const std::string longText = LongText(300);
        table.AppendLong(longText);
        // The row takes the first 256 bytes; the hook sees the whole value.
        ASSERT_EQ(1u, table.T().m_written.size());
        EXPECT_EQ(1, table.T().m_written[0].m_column);
        EXPECT_EQ(1, table.T().m_written[0].m_sourceColumn);
        EXPECT_EQ(0, table.T().m_written[0].m_offset);
        EXPECT_EQ(longText, table.T().m_written[0].m_bytes);
        // Pieces after the first go to the hook only.
        table.T().WriteData(1, table.m_long.Get(), 300);
        // This write sends the same 300 bytes again from m_long. m_whole is not extended, so the
        // reads below still see a value of 300 bytes in all.
        EXPECT_EQ(300, table.T().m_written.back().m_offset);

        ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_FIRST, 0));
        // Inside the prefix: from the row.
        EXPECT_EQ(std::make_pair(true, longText.substr(0, 100)), table.ReadLong(0, 100));
        EXPECT_EQ(std::make_pair(true, longText.substr(100, 100)), table.ReadLong(100, 100));
        EXPECT_EQ(0, table.T().m_sourceReads);
        // Across or past the prefix, or all of it: the long-data store.
        EXPECT_EQ(std::make_pair(true, longText.substr(200, 80)), table.ReadLong(200, 80));
        // Offset 280 lies past the 256-byte prefix and only 20 bytes remain, so the more flag is
        // false although 100 were asked for.
        EXPECT_EQ(std::make_pair(false, longText.substr(280)), table.ReadLong(280, 100));
        EXPECT_EQ(std::make_pair(false, longText), table.ReadLong(0, ALL));
        EXPECT_EQ(3, table.T().m_sourceReads);
    }
}

TEST(TemporaryTableTest, ShortLongValuesAnswerFromTheRowAndCutOnesAreReported)
{
    // With and without a key buffer (a table that keeps nothing beyond the prefix).
    for (const bool keyBuffer : {false, true})
    {
        for (const bool compressed : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "key buffer " << keyBuffer << ", compressed " << compressed);
            TestTable table(compressed, 1048576, true, keyBuffer);
            // The sizes sit around the 256-byte prefix. At 255 bytes the row can tell that it
            // holds the whole value, while 256 bytes fill the prefix and look the same as a longer
            // value cut there.
            const std::vector<std::optional<std::string>> values = {LongText(200), std::string(), std::nullopt,
                                                                    LongText(255, 'k'), LongText(256, 'p')};
            for (const auto& value : values)
            {
                table.AppendLong(value);
            }
            // Leaves out the last row, the 256-byte value, which is checked separately below.
            for (size_t row = 0; row < 4; ++row)
            {
                SCOPED_TRACE(row);
                ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(row)));
                EXPECT_EQ(std::make_pair(false, values[row].value_or("(null)")), table.ReadLong(0, ALL));
                // Picks the 200 and 255 byte values, since substr(150) would throw on the empty
                // one.
                if (values[row] && (values[row]->size() > 150))
                {
                    EXPECT_EQ(std::make_pair(false, values[row]->substr(150)), table.ReadLong(150, ALL));
                    EXPECT_EQ(std::make_pair(true, values[row]->substr(10, 20)), table.ReadLong(10, 20));
                }
            }
            EXPECT_EQ(0, table.T().m_sourceReads);
            // A value that fills the prefix may have been cut.
            ASSERT_TRUE(table.T().Move(TemporaryTable::DIR_LAST, 0));
            // This piece lies inside the prefix, so the row answers it with or without a key
            // buffer and the store is not asked.
            EXPECT_EQ(std::make_pair(true, values[4]->substr(0, 100)), table.ReadLong(0, 100));
            if (keyBuffer)
            {
                // All bytes are asked for and the row cannot vouch for the end, so the store
                // answers. The value is exactly 256 bytes long, hence no more to read.
                EXPECT_EQ(std::make_pair(false, *values[4]), table.ReadLong(0, ALL));
                EXPECT_EQ(1, table.T().m_sourceReads);
            }
            else
            {
                // With no key buffer there is nowhere else to look, so the read fails even though
                // this value was not really cut. The error carries the table and column name and
                // the prefix size.
                const std::vector<std::string> caught = Caught([&] { table.ReadLong(0, ALL); });
                // Stops the test here if the count differs, since the lines below index into the
                // list.
                ASSERT_EQ(3u, caught.size());
                EXPECT_EQ("TempTableLongDataCut", caught[0]);
                EXPECT_EQ("\"T\".\"L\"", caught[1]);
                EXPECT_EQ("256", caught[2]);
            }
        }
    }
}
