// The executor temporary table: its description (key column, key length and
// cache table by source), long values kept by the source's bookmark or in
// the long-data cache table and read back whole and in pieces, a table
// filled block by block from its source through its column mapping, a DSI
// result as the cache's source, and the table maker of the relational
// retriever.
#include "ETSwapTestSupport.h"

#include <memory>

#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/TemporaryTable/ETLongDataCacheTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTableInfo.h"
#include "Support/AutoPtr.h"

namespace QuarnETTemporaryTableTest
{
namespace
{
    using namespace QuarnETSwapTest;

    /// A long value of in_length bytes, each byte derived from its place.
    std::string LongText(size_t in_length, char in_seed)
    {
        // The pattern repeats after 23 bytes, which divides none of the piece sizes the tests read
        // or load with, so a piece skipped, repeated or put at the wrong offset changes the text.
        // Seed 'b' gives b, c, d up to x and then b again.
        std::string text(in_length, ' ');
        for (size_t i = 0; i < in_length; ++i)
        {
            text[i] = static_cast<char>(in_seed + (i % 23));
        }
        return text;
    }

    // One row as LongRows serves it; a table filled from it is checked against the same fields.
    struct SourceRow
    {
        quarn_int32 m_id;
        quarn_int32 m_other;
        // nullopt is SQL NULL and stays distinct from an empty string; the tests compare both.
        std::optional<std::string> m_long;
    };

    /// Rows of (INTEGER id, INTEGER other, LONGVARCHAR long) with bookmarks
    /// of m_bookmarkSize bytes (0: none); it counts its repositionings.
    class LongRows : public ETRelationalExpr
    {
    public:
        // The column order here is the one RetrieveData relies on: 0 is m_id, 1 is m_other, 2 is
        // the long value. GetColumnCount repeats the count as a constant and has to change with
        // this list.
        LongRows(std::vector<SourceRow> in_rows, quarn_uint16 in_bookmarkSize) :
            m_rows(std::move(in_rows)),
            m_bookmarkSize(in_bookmarkSize),
            m_columns(true)
        {
            AddColumns(m_columns, {{SQL_INTEGER}, {SQL_INTEGER}, {SQL_LONGVARCHAR, 200000}});
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"LongRows"); }
        void Open(const Context&) override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        // Puts the source before its first row. A test that fills a table a second time has to
        // call this first, because the first fill leaves the position past the last row and DoMove
        // would return false at once.
        void Reset() override { m_position = -1; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return &m_columns; }
        quarn_uint16 GetColumnCount() const override { return 3; }
        // Gives no count and leaves the argument unset; the end of the rows shows only in a move
        // that returns false.
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return true; }
        bool MarkCell(quarn_uint16) override { return false; }

        // Serves the row at m_position. The result tells whether more of the value remains after
        // this piece, so the integer columns and NULL return false.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            // at() throws when the source does not stand on a row: position -1 turns into a huge
            // index, and the position after the last row equals the size.
            const SourceRow& row = m_rows.at(static_cast<size_t>(m_position));
            Support::SqlData* data = io_request.GetSqlData();
            if (2 != in_column)
            {
                const quarn_int32 value = (0 == in_column) ? row.m_id : row.m_other;
                data->SetNull(false);
                std::memcpy(data->GetBuffer(), &value, sizeof(value));
                return false;
            }
            // Counts calls, not values: a value read in three pieces adds three, and a NULL adds
            // one.
            ++m_longReads;
            if (!row.m_long)
            {
                data->SetNull(true);
                return false;
            }
            // Offset and size limit come from the request, so the source keeps no reading state
            // between the pieces of one value.
            return DSI::DSITypeUtilities::OutputVarBinaryData(row.m_long->data(), row.m_long->size(), data,
                                                              io_request.GetOffset(), io_request.GetMaxSize());
        }

        quarn_uint16 GetBookmarkSize() const override { return m_bookmarkSize; }
        void GetBookmark(quarn_uint8* out_bookmark) override
        {
            // The bookmark is the row position in at most 8 bytes. Zeroing first gives defined
            // content to bytes beyond those copied; a bookmark of 4 bytes takes the first 4 of the
            // position, which on a little-endian host are the low ones.
            std::memset(out_bookmark, 0, m_bookmarkSize);
            std::memcpy(out_bookmark, &m_position, std::min<size_t>(m_bookmarkSize, sizeof(m_position)));
        }
        void GotoBookmark(const quarn_uint8* in_bookmark) override
        {
            // Tests read this counter to tell whether a value came from the table alone or by
            // going back to the source.
            ++m_gotoBookmarks;
            // A bookmark shorter than the position overwrites only part of it, so the remaining
            // bytes must be zero and not left over from the previous position.
            m_position = 0;
            std::memcpy(&m_position, in_bookmark, std::min<size_t>(m_bookmarkSize, sizeof(m_position)));
        }

        std::vector<SourceRow> m_rows;
        quarn_uint16 m_bookmarkSize;
        int m_gotoBookmarks = 0;
        int m_longReads = 0;

    protected:
        // Steps one row forward whatever the request says. The position stops at the row count, so
        // moves after the end keep returning false: with 6 rows the seventh call sets 6 and fails,
        // and so does the eighth.
        bool DoMove(const ETMoveRequest&) override
        {
            if (m_position < static_cast<quarn_int64>(m_rows.size()))
            {
                ++m_position;
            }
            return m_position < static_cast<quarn_int64>(m_rows.size());
        }

    private:
        DSI::DSIResultSetColumns m_columns;
        // Shared by DoMove, RetrieveData and the bookmark methods: after GotoBookmark the next
        // move goes on from the bookmarked row, not from where filling had stopped.
        quarn_int64 m_position = -1;
        // Starts open, so a test can fill a table without calling Open itself.
        bool m_isOpen = true;
    };

    /// The long values of the tests: empty, just below, at and above the
    /// 256 bytes a row keeps, a large one, and NULL.
    std::vector<SourceRow> LongValueRows(char in_seed = 'a')
    {
        std::vector<SourceRow> rows;
        quarn_int32 id = 0;
        for (const size_t length : {0, 255, 256, 257, 100000})
        {
            // The seed moves with the id, so neighbouring rows differ in content as well as
            // length: with 'a', row 1 is LongText(255, 'b') and row 4 starts with 'e'.
            rows.push_back({id, -id, LongText(length, static_cast<char>(in_seed + id))});
            ++id;
        }
        rows.push_back({id, -id, std::nullopt});
        return rows;
    }

    // Tables are locals of the tests and are destroyed before TearDown runs, while the context and
    // the memory manager they point to still exist.
    class ETTemporaryTableTest : public ::testing::Test
    {
    protected:
        void TearDown() override { m_manager.CleanupMemoryRecords(&m_context); }

        /// A table over the source's columns, filled from it whole.
        Support::AutoPtr<ETTemporaryTable> Drained(LongRows& io_source, bool in_useBookmarks, bool in_compress = false)
        {
            // The returned table may go back to io_source for long values, so the source has to
            // outlive it; callers declare the source first.
            Support::AutoPtr<ETTemporaryTable> table =
                ETRelationalRetriever::CreateTable(nullptr, &m_context, io_source.GetColumns(), &io_source, in_compress,
                                                   1024, 4, 3, in_useBookmarks, &m_manager);
            // Reads on from the source's current position, so the source must stand before its
            // first row for the table to get all of them.
            ETRelationalRetriever::RetrieveAll(io_source.GetColumns(), &io_source, table.Get(), &m_context.m_canceled);
            return table;
        }

        /// The current row's long value read in pieces of in_piece bytes
        /// (-1: whole); nullopt for NULL.
        std::optional<std::string> ReadLong(DSI::TemporaryTable& io_table, quarn_int64 in_piece,
                                            quarn_uint16 in_column = 2)
        {
            // The declared size of 200000 leaves room for the longest test value, 100000 bytes,
            // when it is read whole.
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactory().CreateNewSqlTypeMetadata(SQL_LONGVARCHAR));
            type->SetLengthOrIntervalPrecision(200000);
            Support::AutoPtr<Support::SqlData> value = DataFactory().CreateNewSqlData(type.Get());
            std::string whole;
            // Each turn asks for the bytes after those already received. A value of 257 bytes in
            // pieces of 100 is read at offsets 0, 100 and 200, giving 100, 100 and 57 bytes. An
            // empty value takes one turn and returns an empty string.
            for (quarn_int64 offset = 0;;)
            {
                // A piece size of -1 becomes the largest unsigned number here, which is how the
                // whole value is asked for.
                const bool more = io_table.RetrieveData(in_column, value.Get(), static_cast<quarn_signed_native>(offset),
                                                        static_cast<quarn_unsigned_native>(in_piece));
                if (value->IsNull())
                {
                    return std::nullopt;
                }
                // The same buffer takes the next piece, so its bytes are copied out before the
                // next call.
                whole.append(static_cast<const char*>(value->GetBuffer()), value->GetLength());
                offset += value->GetLength();
                if (!more)
                {
                    return whole;
                }
            }
        }

        quarn_int32 ReadInt(DSI::TemporaryTable& io_table, quarn_uint16 in_column)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactory().CreateNewSqlTypeMetadata(SQL_INTEGER));
            Support::AutoPtr<Support::SqlData> value = DataFactory().CreateNewSqlData(type.Get());
            io_table.RetrieveData(in_column, value.Get(), static_cast<quarn_signed_native>(0),
                                  static_cast<quarn_unsigned_native>(-1));
            if (value->IsNull())
            {
                // Stands for NULL. The integers of the tests lie between -5 and 1199 and do not
                // include -999, so the two cannot be confused.
                return -999;
            }
            quarn_int32 out = 0;
            std::memcpy(&out, value->GetBuffer(), sizeof(out));
            return out;
        }

        /// Every row's long value, in pieces of in_piece bytes, last row first.
        std::vector<std::optional<std::string>> LongValuesBackwards(DSI::TemporaryTable& io_table, quarn_int64 in_piece)
        {
            std::vector<std::optional<std::string>> values(io_table.GetRowCount());
            // The comparison comes before the decrement, so the body sees count - 1 down to 0 and
            // the unsigned counter is not used after it wraps. An empty table gives an empty
            // vector.
            for (quarn_uint64 row = io_table.GetRowCount(); 0 < row--;)
            {
                // EXPECT and not ASSERT, because ASSERT returns without a value and does not
                // compile in a function that returns one.
                EXPECT_TRUE(io_table.Move(DSI::TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(row)));
                values[row] = ReadLong(io_table, in_piece);
            }
            return values;
        }

        static std::vector<std::optional<std::string>> LongValuesOf(const std::vector<SourceRow>& in_rows)
        {
            std::vector<std::optional<std::string>> values;
            for (const SourceRow& row : in_rows)
            {
                values.push_back(row.m_long);
            }
            return values;
        }

        TestContext m_context;
        DSI::MemoryManager m_manager{Budget(256 * MIB)};
    };

    // Checks the choice made when a description is built, without filling a table. Long columns
    // with a bookmarked source take its bookmark as the key; otherwise, or when the cache is
    // forced, the key is 8 bytes and a cache table exists. Without long columns or without a
    // source there is no key.
    TEST_F(ETTemporaryTableTest, TheDescriptionKeepsLongDataByBookmarkOrCacheAsItsSourceAllows)
    {
        DSI::DSIResultSetColumns plain(true);
        AddColumns(plain, {{SQL_INTEGER}, {SQL_VARCHAR, 10}});
        DSI::DSIResultSetColumns twoLong(true);
        AddColumns(twoLong, {{SQL_LONGVARCHAR, 1000}, {SQL_INTEGER}, {SQL_LONGVARBINARY, 1000}});
        LongRows fourByteMarks({}, 4);
        LongRows noMarks({}, 0);
        DSI::DSIResultSetColumns result(true);
        AddColumns(result, {{SQL_LONGVARCHAR, 1000}});
        // Serves as a source of the result kind and stays empty, since only the description built
        // over it is checked.
        DSI::TemporaryTable resultSource(&m_context,
                                         Support::AutoPtr<DSI::TemporaryTableInfo>(new DSI::TemporaryTableInfo(&result)),
                                         256, 1024, 1, Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(0, &m_manager)),
                                         false, &m_manager);

        // Each description is built inside its own loop turn and released at the turn's end; the
        // lambdas refer to the columns and sources above, which outlive the loop.
        const struct
        {
            const char* m_name;
            std::function<ETTemporaryTableInfo*()> m_make;
            std::vector<quarn_uint8> m_flags;
            quarn_uint16 m_keyLength;
            bool m_hasCache;
        } cases[] = {
            {"no long data", [&] { return new ETTemporaryTableInfo(nullptr, &m_context, false, &plain, &fourByteMarks, false, &m_manager); },
             {0, 0}, 0, false},
            {"bookmarks", [&] { return new ETTemporaryTableInfo(nullptr, &m_context, false, &twoLong, &fourByteMarks, false, &m_manager); },
             {1, 0, 1}, 4, false},
            {"bookmarks, cache forced", [&] { return new ETTemporaryTableInfo(nullptr, &m_context, false, &twoLong, &fourByteMarks, true, &m_manager); },
             {1, 0, 1}, 8, true},
            {"no bookmarks", [&] { return new ETTemporaryTableInfo(nullptr, &m_context, false, &twoLong, &noMarks, false, &m_manager); },
             {1, 0, 1}, 8, true},
            {"no source", [&] { return new ETTemporaryTableInfo(nullptr, &m_context, false, &twoLong, static_cast<ETRelationalExpr*>(nullptr), false, &m_manager); },
             {1, 0, 1}, 0, false},
            {"a result", [&] { return new ETTemporaryTableInfo(&m_context, true, &twoLong, &resultSource, &m_manager); },
             {1, 0, 1}, 8, true},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            Support::AutoPtr<ETTemporaryTableInfo> info(c.m_make());
            EXPECT_EQ(c.m_flags, info->m_longDataFlags);
            EXPECT_EQ(c.m_keyLength, info->m_longDataKeyLength);
            EXPECT_EQ(c.m_hasCache, !info->m_longDataCacheTable.IsNull());
            // Buffer, key column and key index go together. The three columns of twoLong put the
            // key at index 3; a description without a key has index 0xFFFF.
            const bool keyed = 0 != c.m_keyLength;
            EXPECT_EQ(keyed, !info->m_keyBuffer.IsNull());
            EXPECT_EQ(keyed, !info->m_keyColumn.IsNull());
            // One key, after the visible columns, for all long-data columns.
            EXPECT_EQ(keyed ? c.m_flags.size() : 0xFFFFu, info->m_longDataKeyColumn);
            if (keyed)
            {
                EXPECT_EQ(SQL_BINARY, info->m_keyColumn->GetMetadata()->GetSqlType());
                EXPECT_EQ(c.m_keyLength, info->m_keyColumn->GetMetadata()->GetLengthOrIntervalPrecision());
            }
            // The count of 2 below fits twoLong, which every case with a cache uses; a new case
            // over other columns needs its own number.
            if (c.m_hasCache)
            {
                // The cache holds the long-data columns only.
                EXPECT_EQ(2u, info->m_longDataCacheTable->GetSelectColumns()->GetColumnCount());
            }
        }
    }

    TEST_F(ETTemporaryTableTest, LongValuesKeptByBookmarkAreReadAgainFromTheSourceWholeAndInPieces)
    {
        for (const bool compress : {false, true})
        {
            SCOPED_TRACE(compress ? "compressed" : "plain");
            LongRows source(LongValueRows(), 8);
            Support::AutoPtr<ETTemporaryTable> table = Drained(source, true, compress);
            EXPECT_TRUE(table->GetInfo().m_longDataCacheTable.IsNull());
            // An ASSERT, since the moves to fixed rows further down need all six rows.
            ASSERT_EQ(source.m_rows.size(), table->GetRowCount());
            // Only the first piece of each value was read while filling.
            EXPECT_EQ(static_cast<int>(source.m_rows.size()), source.m_longReads);

            // The sizes cover a whole read, a split inside the bytes kept in the row, a split
            // exactly at their end, and single bytes. In pieces of 256 the value of 257 bytes
            // leaves one byte for the second read.
            for (const quarn_int64 piece : {-1, 100, 256, 1})
            {
                SCOPED_TRACE("pieces of " + std::to_string(piece));
                // Cleared for each size, so the check below speaks for this size alone.
                source.m_gotoBookmarks = 0;
                EXPECT_EQ(LongValuesOf(source.m_rows), LongValuesBackwards(*table, piece));
                // Values shorter than the row's 256 bytes are whole in the row.
                EXPECT_LT(0, source.m_gotoBookmarks);
            }
            // Rows 1 and 0 hold 255 and 0 bytes, so reading them must not reposition the source,
            // in contrast to the longer values above.
            source.m_gotoBookmarks = 0;
            ASSERT_TRUE(table->Move(DSI::TemporaryTable::DIR_ABSOLUTE, 1));
            EXPECT_EQ(LongText(255, 'b'), ReadLong(*table, -1));
            ASSERT_TRUE(table->Move(DSI::TemporaryTable::DIR_ABSOLUTE, 0));
            EXPECT_EQ(std::string(), ReadLong(*table, 10));
            EXPECT_EQ(0, source.m_gotoBookmarks);
            ASSERT_TRUE(table->Move(DSI::TemporaryTable::DIR_ABSOLUTE, 4));
            EXPECT_EQ(4, ReadInt(*table, 0));
            EXPECT_EQ(-4, ReadInt(*table, 1));
        }
    }

    TEST_F(ETTemporaryTableTest, LongValuesInTheCacheTableNeedTheSourceNoMore)
    {
        // Two ways to end up with a cache: the source has bookmarks but the table may not use
        // them, or it may use them but the source has none.
        const struct
        {
            const char* m_name;
            quarn_uint16 m_bookmarkSize;
            bool m_useBookmarks;
        } cases[] = {{"bookmarks not used", 8, false}, {"a source without bookmarks", 0, true}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            // Values come into the cache in pieces of 1000 bytes.
            InstalledDriver driver(false, 1000);
            // With a chunk size of 1000 the value of 100000 bytes needs 100 pieces to enter the
            // cache, while the other values fit in one each.
            LongRows source(LongValueRows(), c.m_bookmarkSize);
            Support::AutoPtr<ETTemporaryTable> table = Drained(source, c.m_useBookmarks);
            ASSERT_FALSE(table->GetInfo().m_longDataCacheTable.IsNull());
            EXPECT_EQ(8u, table->GetInfo().m_longDataKeyLength);
            // The source forgets its values: they are read from the cache.
            const std::vector<std::optional<std::string>> expected = LongValuesOf(source.m_rows);
            // The NULL row gets text too, so any value taken from the source instead of the cache
            // would show up as a difference.
            for (SourceRow& row : source.m_rows)
            {
                row.m_long = std::string("gone");
            }
            for (const quarn_int64 piece : {-1, 257, 7})
            {
                SCOPED_TRACE("pieces of " + std::to_string(piece));
                EXPECT_EQ(expected, LongValuesBackwards(*table, piece));
            }
            EXPECT_EQ(0, source.m_gotoBookmarks);

            // A closed table is filled again from row 0: every row gets its key.
            table->CloseCursor();
            // Ids and lengths stay the same and only the letters change, so text left from the
            // first fill would be noticed: row 1 now starts with 'B' instead of 'b'.
            source.m_rows = LongValueRows('A');
            source.Reset();
            ETRelationalRetriever::RetrieveAll(source.GetColumns(), &source, table.Get(), &m_context.m_canceled);
            EXPECT_EQ(LongValuesOf(LongValueRows('A')), LongValuesBackwards(*table, 50));
        }
    }

    TEST_F(ETTemporaryTableTest, AFilledAgainTableKeysItsRowsAgainFromTheSource)
    {
        // 300 bytes exceed the 256 kept in the row, so the end of the value can be read correctly
        // only through the row's key.
        LongRows source({{0, 0, LongText(300, 'x')}}, 8);
        Support::AutoPtr<ETTemporaryTable> table = Drained(source, true);
        table->CloseCursor();
        EXPECT_EQ(0u, table->GetRowCount());
        // Row 0 was keyed before the close; the new row 0 needs its own key.
        source.m_rows = {{0, 0, LongText(300, 'y')}, {1, -1, LongText(400, 'z')}};
        source.Reset();
        ETRelationalRetriever::RetrieveAll(source.GetColumns(), &source, table.Get(), &m_context.m_canceled);
        EXPECT_EQ(LongValuesOf(source.m_rows), LongValuesBackwards(*table, 100));
    }

    TEST_F(ETTemporaryTableTest, BlocksAreFilledFromTheSourceThroughTheColumnMapping)
    {
        std::vector<SourceRow> rows;
        for (quarn_int32 i = 0; i < 200; ++i)
        {
            // Every third row has a long value of 300 to 498 bytes and the others have NULL. Ids
            // run from 0 to 199 and the second integers from 1000 to 1199, so two integer columns
            // mapped the wrong way round would be seen.
            rows.push_back({i, 1000 + i, (0 == i % 3) ? std::optional<std::string>(LongText(300 + i, 'k')) : std::nullopt});
        }
        LongRows source(rows, 8);
        DSI::DSIResultSetColumns columns(true);
        AddColumns(columns, {{SQL_INTEGER}, {SQL_LONGVARCHAR, 200000}, {SQL_INTEGER}, {SQL_INTEGER}});
        Support::AutoPtr<ETTemporaryTable> table =
            ETRelationalRetriever::CreateTable(nullptr, &m_context, &columns, &source, false, 1024, 4, 3, true, &m_manager);
        // Column 3 has no source column: it stays NULL.
        table->SetMappedIndex(2, 0);
        // The first argument is the table's column and the second the source's. Table column 0
        // thus takes m_other, column 1 the long value and column 2 m_id, and the calls need not
        // follow column order.
        table->SetMappedIndex(0, 1);
        table->SetMappedIndex(1, 2);

        // Holds the number of rows each call added, not row positions.
        std::vector<quarn_uint64> blockEnds;
        bool more = true;
        while (more)
        {
            const quarn_uint64 before = table->GetRowCount();
            // false means the source ran out during this call, which may still have added rows;
            // that is why the count is recorded after the last call too.
            more = table->RetrieveBlockFromSource();
            if (more)
            {
                // A full block each time: the last row opened a new block or filled one.
                EXPECT_TRUE(table->IsAppendBlockFull());
            }
            // The cursor has not started; moves begin on the first row.
            EXPECT_FALSE(table->IsCursorStarted());
            blockEnds.push_back(table->GetRowCount() - before);
        }
        // At least four calls for 200 rows, so the mapping is also tested across block boundaries.
        EXPECT_LT(3u, blockEnds.size());
        EXPECT_EQ(rows.size(), table->GetRowCount());
        // An exhausted source adds nothing.
        EXPECT_FALSE(table->RetrieveBlockFromSource());
        EXPECT_EQ(rows.size(), table->GetRowCount());

        for (quarn_uint64 row = 0; row < rows.size(); ++row)
        {
            // The first move lands on row 0 because the cursor has not started. For row 3 the
            // reads below give 1003, 3, NULL, and 303 bytes in pieces of 128, 128 and 47.
            ASSERT_TRUE(table->Move(DSI::TemporaryTable::DIR_NEXT, 1));
            ASSERT_EQ(row, table->GetCurrentRow());
            EXPECT_EQ(rows[row].m_other, ReadInt(*table, 0));
            EXPECT_EQ(rows[row].m_id, ReadInt(*table, 2));
            EXPECT_EQ(-999, ReadInt(*table, 3));
            EXPECT_EQ(rows[row].m_long, ReadLong(*table, 128, 1));
        }

        // A started cursor stays on its row while more rows come in.
        LongRows more2(rows, 8);
        Support::AutoPtr<ETTemporaryTable> second =
            ETRelationalRetriever::CreateTable(nullptr, &m_context, &columns, &more2, false, 1024, 4, 3, true, &m_manager);
        // Only the id column is mapped, as it is the only one read from this table.
        second->SetMappedIndex(2, 0);
        ASSERT_TRUE(second->RetrieveBlockFromSource());
        ASSERT_TRUE(second->Move(DSI::TemporaryTable::DIR_ABSOLUTE, 2));
        // Appends a further block while the cursor stands on row 2; the checks after it show that
        // reads and the next move still work from that row.
        ASSERT_TRUE(second->RetrieveBlockFromSource());
        EXPECT_EQ(2u, second->GetCurrentRow());
        EXPECT_EQ(2, ReadInt(*second, 2));
        ASSERT_TRUE(second->Move(DSI::TemporaryTable::DIR_NEXT, 1));
        EXPECT_EQ(3, ReadInt(*second, 2));
    }

    TEST_F(ETTemporaryTableTest, MappingAColumnTwiceIsABrokenInvariant)
    {
        LongRows source(LongValueRows(), 8);
        Support::AutoPtr<ETTemporaryTable> table = ETRelationalRetriever::CreateTable(
            nullptr, &m_context, source.GetColumns(), &source, false, 1024, 4, 3, true, &m_manager);
        // The rule is per table column: the second call names another source column and still has
        // to end the process. EXPECT_DEATH runs it in a child process and looks for the name in
        // its error output.
        table->SetMappedIndex(1, 0);
        EXPECT_DEATH(table->SetMappedIndex(1, 2), "m_columnIndexMap");
    }

    TEST_F(ETTemporaryTableTest, ADataStoreResultFillsTheCacheOfATableItFeeds)
    {
        InstalledDriver driver(false, 300);
        // Without bookmarks the first table keeps the long values in a cache of its own, although
        // Drained is told to use bookmarks.
        LongRows source(LongValueRows(), 0);
        Support::AutoPtr<ETTemporaryTable> first = Drained(source, true);

        // The second table copies the first row by row; its cache reads the
        // long values from the first as a result.
        Support::AutoPtr<ETTemporaryTableInfo> info(
            new ETTemporaryTableInfo(&m_context, false, source.GetColumns(), first.Get(), &m_manager));
        // Takes over the description, which refers to the first table as the source of long
        // values, so first has to live while rows are copied.
        ETTemporaryTable second(&m_context, std::move(info), nullptr, 1024, 3,
                                Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(4, &m_manager)), false,
                                &m_manager);
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactory().CreateNewSqlTypeMetadata(SQL_LONGVARCHAR));
        type->SetLengthOrIntervalPrecision(200000);
        Support::AutoPtr<Support::SqlData> value = DataFactory().CreateNewSqlData(type.Get());
        // The cursor of first has not started, so the loop begins at row 0. It must stand on the
        // row being copied while second stores it.
        while (first->Move(DSI::TemporaryTable::DIR_NEXT, 1))
        {
            second.AppendRow();
            // At most 256 bytes pass through value. For the values of 257 and 100000 bytes the
            // rest has to reach the second table's cache from first, which the final comparison
            // proves.
            first->RetrieveData(2, value.Get(), static_cast<quarn_signed_native>(0), static_cast<quarn_unsigned_native>(256));
            second.WriteData(2, value.Get(), 0);
        }
        EXPECT_EQ(LongValuesOf(source.m_rows), LongValuesBackwards(second, 99));
    }
}
}
