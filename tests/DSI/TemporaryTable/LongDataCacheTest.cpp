// Long-data caches and cache tables: values cached whole chunk by chunk and
// read back at any offset, the 32-bit range of a locator kept (a file near
// its end refuses a value before writing it), the column mapping, bookmarks,
// and a temporary table whose long values go through a cache table.
#include "SwapTestSupport.h"

#include "DSI/MemoryManager/MemoryFile.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "Support/AutoPtr.h"

#include <map>

using namespace QuarnSwapTest;

namespace QuarnLongDataCacheTest
{
    // The text repeats every 19 characters, from 'A' to 'S' for the seed 'A'. A piece taken from
    // the wrong offset therefore differs unless it is off by a multiple of 19, which a slip by a
    // power of two never is.
    std::string Pattern(size_t in_length, char in_seed)
    {
        std::string text(in_length, ' ');
        for (size_t i = 0; i < in_length; ++i)
        {
            text[i] = static_cast<char>(in_seed + (i % 19));
        }
        return text;
    }

    /// Serves the bytes of m_value, column by column, in the pieces asked for.
    template <typename Base>
    class Sourced : public Base
    {
    public:
        using Base::Base;

        std::map<quarn_uint16, std::string> m_values;
        // The offset of each request, in order, so that a test can see how the cache cut up a
        // value.
        std::vector<quarn_int32> m_pieces;

    protected:
        bool RetrieveSourceDataToCache(quarn_uint16 in_sourceColumn, SqlData* io_scratch, quarn_int32 in_offset,
                                       quarn_int32 in_chunkSize) override
        {
            m_pieces.push_back(in_offset);
            // Uses at() so that a column without a value throws instead of quietly being served as
            // an empty one.
            return CopyPiece(m_values.at(in_sourceColumn), static_cast<size_t>(in_offset),
                             static_cast<size_t>(in_chunkSize), io_scratch);
        }
    };

    typedef Sourced<LongDataCache> Cache;

    /// A file whose bytes start at m_base: it reports an end near the
    /// locator's limit without holding 4 GiB.
    class FarFile : public IFile
    {
    public:
        explicit FarFile(quarn_int64 in_base) : m_base(in_base), m_position(in_base), m_name(u"far.swp") {}

        bool IsOpen() override { return true; }
        void Flush() override {}
        quarn_int32 GetErrorMode() override { return ERRORMODE_THROW; }
        const quarn_wstring& GetName() override { return m_name; }
        quarn_int64 GetPosition() override { return m_position; }
        // The distance from m_base is the index into m_bytes, so the position must lie between
        // m_base and the end of the file. The count is cut to what is left; at the end it is 0.
        quarn_int64 Read(MutableBytes in_buffer) override
        {
            const size_t at = static_cast<size_t>(m_position - m_base);
            const size_t count = std::min(in_buffer.size(), m_bytes.size() - at);
            std::memcpy(in_buffer.data(), m_bytes.data() + at, count);
            m_position += static_cast<quarn_int64>(count);
            return static_cast<quarn_int64>(count);
        }
        bool ReOpen(FileOpenMode) override { return true; }
        quarn_int64 Seek(quarn_int64 in_offset, quarn_int32 in_direction) override
        {
            // From the end, an empty file with offset 0 gives m_base, which is how the cache comes
            // to see a nearly full file. In the other case in_offset is taken as the absolute
            // position, m_base included.
            m_position = (DIRECTION_FROM_END == in_direction) ? m_base + static_cast<quarn_int64>(m_bytes.size()) + in_offset
                                                             : in_offset;
            return m_position;
        }
        void SetErrorMode(quarn_int32) override {}
        quarn_int64 Write(ConstBytes in_buffer) override
        {
            // Lets a test show that a refused value never got as far as the file.
            ++m_writes;
            const size_t at = static_cast<size_t>(m_position - m_base);
            // Grows when the write ends past the current end; writing over earlier bytes keeps the
            // length.
            m_bytes.resize(std::max(m_bytes.size(), at + in_buffer.size()));
            std::memcpy(m_bytes.data() + at, in_buffer.data(), in_buffer.size());
            m_position += static_cast<quarn_int64>(in_buffer.size());
            return static_cast<quarn_int64>(in_buffer.size());
        }
        quarn_int64 Extend(quarn_int64) override { return 0; }
        void Clear() override { m_bytes.clear(); }
        void Close() override {}

        int m_writes = 0;

    private:
        quarn_int64 m_base;
        quarn_int64 m_position;
        quarn_wstring m_name;
        std::vector<quarn_uint8> m_bytes;
    };

    /// The locator's length and position.
    std::pair<quarn_uint32, quarn_uint32> Parts(SqlData* in_locator)
    {
        // Copied out as bytes, so the value's buffer needs no particular alignment. The length
        // comes first, the position second.
        quarn_uint32 parts[2] = {0, 0};
        std::memcpy(parts, in_locator->GetBuffer(), sizeof(parts));
        return {parts[0], parts[1]};
    }

    /// Puts a locator's length and position into an 8-byte binary value.
    SqlData* SetLocator(SqlData* io_value, std::pair<quarn_uint32, quarn_uint32> in_parts)
    {
        // The null flag and the length are set before the buffer is fetched, since the copy needs
        // 8 bytes of room. The argument is returned so that the call can stand inside another one.
        io_value->SetNull(false);
        io_value->SetLength(8);
        const quarn_uint32 parts[2] = {in_parts.first, in_parts.second};
        std::memcpy(io_value->GetBuffer(), parts, sizeof(parts));
        return io_value;
    }

    /// An owned LONGVARBINARY value and the text it holds.
    class LongValue
    {
    public:
        explicit LongValue(TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
        {
            m_type.Reset(TypeFactory().CreateNewSqlTypeMetadata(SQL_LONGVARBINARY, false, in_ownership));
            // Set before the value is created from the type; texts put into such a value have to
            // stay within this length.
            m_type->SetLengthOrIntervalPrecision(100000);
            m_value = SqlDataFactory().CreateNewSqlData(m_type.Get());
        }
        std::string Text() const
        {
            // A null value gets a text of its own, so that a comparison tells it apart from an
            // empty one.
            return m_value->IsNull() ? "(null)"
                                     : std::string(static_cast<const char*>(m_value->GetBuffer()), m_value->GetLength());
        }
        // Declared before m_value and so destroyed after it, because the value was created from
        // this type.
        AutoPtr<SqlTypeMetadata> m_type;
        AutoPtr<SqlData> m_value;
    };
}
using namespace QuarnLongDataCacheTest;

TEST(LongDataCacheTest, ValuesAreCachedWholeAndReadBackAtAnyOffset)
{
    Cache cache(nullptr, AutoPtr<IFile>(new MemoryFile(FileFactory::MEMORY_FILE_BLOCK_SIZE)));
    // The driver's chunk size, or the default without one.
    const quarn_int32 chunk = cache.GetChunkSize();
    EXPECT_LT(0, chunk);
    LongValue scratch;
    // Two whole chunks and a rest, so that the source is asked three times.
    const std::string big = Pattern(2 * static_cast<size_t>(chunk) + 5000, 'A');
    cache.m_values = {{0, "twelve bytes"}, {1, ""}, {2, big}};

    // The positions add up in the order of caching: 12 bytes at 0, the empty value at 12 without
    // taking room, then the big one at 12 as well.
    const auto first = Parts(cache.CacheData(0, scratch.m_value.Get()));
    EXPECT_EQ(std::make_pair(12u, 0u), first);
    const auto empty = Parts(cache.CacheData(1, scratch.m_value.Get()));
    EXPECT_EQ(std::make_pair(0u, 12u), empty);
    // Forgets the requests for the first two values, leaving those for the big one to be compared.
    cache.m_pieces.clear();
    const auto whole = Parts(cache.CacheData(2, scratch.m_value.Get()));
    EXPECT_EQ(std::make_pair(static_cast<quarn_uint32>(big.size()), 12u), whole);
    // Asked of the source in chunks of the chunk size.
    EXPECT_EQ((std::vector<quarn_int32>{0, chunk, 2 * chunk}), cache.m_pieces);

    // Locators of the three values, kept apart from the scratch locator.
    LongValue locatorHolder;
    // One holder is rewritten for each locator, so a returned pointer is good only until the next
    // call.
    auto locatorOf = [&](std::pair<quarn_uint32, quarn_uint32> in_parts) {
        return SetLocator(locatorHolder.m_value.Get(), in_parts);
    };
    for (const TDWBufferOwnership ownership : {TDW_BUFFER_OWNED, TDW_BUFFER_ATTACHED})
    {
        SCOPED_TRACE(ownership);
        LongValue out(ownership);
        const struct
        {
            // Locator, offset and size limit go in; whether bytes remain and the text come out.
            // Offset 5 of "twelve bytes" leaves "e bytes", 7 bytes: a limit of 10 takes them all
            // and reports no more, a limit of 4 gives "e by" and reports more. A limit of -1 reads
            // to the end, and offset 12, the exact end, gives an empty text. The read at chunk - 6
            // takes 6 bytes before the chunk boundary and 4 after it.
            std::pair<quarn_uint32, quarn_uint32> m_locator;
            quarn_int32 m_offset;
            quarn_int32 m_maxSize;
            bool m_more;
            std::string m_text;
        } reads[] = {{first, 5, 10, false, "e bytes"},  {first, 5, 4, true, "e by"}, {first, 0, -1, false, "twelve bytes"},
                     {first, 12, -1, false, ""},        {empty, 0, -1, false, ""}, {whole, chunk - 6, 10, true, big.substr(static_cast<size_t>(chunk) - 6, 10)},
                     {whole, 0, -1, false, big}};
        for (const auto& read : reads)
        {
            EXPECT_EQ(read.m_more, cache.RetrieveData(locatorOf(read.m_locator), out.m_value.Get(), read.m_offset,
                                                      read.m_maxSize));
            EXPECT_EQ(read.m_text, out.Text());
        }
    }
    LongValue out;
    EXPECT_TT_THROW(cache.RetrieveData(nullptr, out.m_value.Get(), 0, -1), "InvalidArgument");
    // Offset 12 was accepted above for this 12-byte value; 13 is the first one past its end.
    EXPECT_TT_THROW(cache.RetrieveData(locatorOf(first), out.m_value.Get(), 13, -1), "InvalidArgument");
    // Caching goes on after reads.
    cache.m_values[3] = "after";
    // The reads have moved the file position about, yet the new value must land behind the big
    // one, at 12 plus its size.
    EXPECT_EQ(std::make_pair(5u, static_cast<quarn_uint32>(12 + big.size())), Parts(cache.CacheData(3, scratch.m_value.Get())));
}

TEST(LongDataCacheTest, AValueThatWouldPassTheLocatorRangeIsRefusedBeforeItIsWritten)
{
    const quarn_int64 base = static_cast<quarn_int64>(LongDataCache::MAX_END_POSITION) - 100;
    // The cache owns the file; this pointer is kept to look at the write count and is good as long
    // as the cache lives.
    FarFile* file = new FarFile(base);
    Cache cache(nullptr, AutoPtr<IFile>(file));
    // The cache starts from the end the file reports, not from 0.
    EXPECT_EQ(static_cast<quarn_uint64>(base), cache.GetEndPosition());
    LongValue scratch;
    // Against 100 free bytes, 60 fit and leave 40; 200 are refused; 40 fill the range exactly;
    // after that even one byte is too many.
    cache.m_values = {{0, Pattern(60, 'a')}, {1, Pattern(200, 'b')}, {2, Pattern(40, 'c')}, {3, "x"}};

    EXPECT_EQ(std::make_pair(60u, static_cast<quarn_uint32>(base)), Parts(cache.CacheData(0, scratch.m_value.Get())));
    const int writes = file->m_writes;
    const std::vector<std::string> caught = Caught([&] { cache.CacheData(1, scratch.m_value.Get()); });
    ASSERT_LE(2u, caught.size());
    EXPECT_EQ("SwapFileErr", caught[0]);
    EXPECT_EQ("far.swp", caught[1]);
    // No write at all was made for the refused value, not even a first chunk, and the end position
    // has not moved, so the cache can still be used.
    EXPECT_EQ(writes, file->m_writes);
    EXPECT_EQ(static_cast<quarn_uint64>(base) + 60, cache.GetEndPosition());
    // The last 40 bytes of the range still take a value; then nothing does.
    const auto last = Parts(cache.CacheData(2, scratch.m_value.Get()));
    EXPECT_EQ(std::make_pair(40u, static_cast<quarn_uint32>(base + 60)), last);
    // The limit itself is a valid end: a value may stop exactly there.
    EXPECT_EQ(LongDataCache::MAX_END_POSITION, cache.GetEndPosition());
    EXPECT_TT_THROW(cache.CacheData(3, scratch.m_value.Get()), "SwapFileErr");
    // Earlier locators still name their own bytes.
    LongValue locator;
    LongValue out;
    EXPECT_FALSE(cache.RetrieveData(SetLocator(locator.m_value.Get(), last), out.m_value.Get(), 0, -1));
    EXPECT_EQ(Pattern(40, 'c'), out.Text());
    // The locator is rebuilt by hand from the first value's length and position, to show that the
    // refusal and the later value left its bytes alone.
    EXPECT_FALSE(cache.RetrieveData(SetLocator(locator.m_value.Get(), {60u, static_cast<quarn_uint32>(base)}),
                                    out.m_value.Get(), 0, -1));
    EXPECT_EQ(Pattern(60, 'a'), out.Text());
}

namespace QuarnLongDataCacheTest
{
    typedef Sourced<LongDataCacheTable> CacheTable;

    /// A served table {INTEGER, LONGVARBINARY "L", INTEGER, LONGVARCHAR "M"}
    /// whose long values go to a cache table, keyed by the cache row.
    class ServedTable : public TemporaryTable
    {
    public:
        using TemporaryTable::TemporaryTable;
        // Not owned here: the table info holds the cache table. Served sets this pointer before
        // the first row is written.
        CacheTable* m_cache = nullptr;
        LongValue m_scratch;
        LongValue m_key;

    protected:
        void OnLongDataWritten(quarn_uint16 in_column, quarn_uint16 in_sourceColumn, SqlData* in_data,
                               quarn_int32 in_offset) override
        {
            // The tests write each long value in one go at offset 0, so that call already has the
            // whole text; a later piece would be passed over.
            if (0 != in_offset)
            {
                return;
            }
            // The value takes a detour: its text is put where the cache's source hook looks for
            // it, then WriteAllData makes the cache fetch it from there, chunk by chunk.
            m_cache->m_values[in_sourceColumn] =
                std::string(static_cast<const char*>(in_data->GetBuffer()), in_data->GetLength());
            m_cache->WriteAllData(in_column, in_sourceColumn, m_scratch.m_value.Get());
        }

    public:
        /// The key of a new row: the cache table's row that holds its locators.
        void WriteKey()
        {
            quarn_uint8 key[LongDataCacheTable::BOOKMARK_SIZE];
            // The bookmark is that of the cache table's current row, so this has to run after
            // AppendRow and before the cache moves elsewhere.
            m_cache->GetBookmark(key);
            m_key.m_value->SetNull(false);
            m_key.m_value->SetLength(LongDataCacheTable::BOOKMARK_SIZE);
            std::memcpy(m_key.m_value->GetBuffer(), key, sizeof(key));
            WriteData(GetInfo().m_longDataKeyColumn, m_key.m_value.Get(), 0);
        }
    };

    class Served
    {
    public:
        explicit Served(bool in_compressed) :
            m_columns(true), m_memory(Budget(6 * 1048576, MemoryManager::GetInstance()->GetMemoryStrategy()))
        {
            AddColumns(m_columns, {{SQL_INTEGER}, {SQL_LONGVARBINARY, 100000, ENC_UTF8, false, u"L"}, {SQL_INTEGER},
                                   {SQL_LONGVARCHAR, 100000, ENC_UTF8, false, u"M"}});
            Quarn::Support::AutoPtr<LongDataColumnMapping> mapping = LongDataCacheTable::Prepare(&m_columns);
            // Built before the next statement moves the mapping away, because it reads the
            // mapping's columns.
            AutoPtr<TemporaryTableInfo> cacheInfo(new TemporaryTableInfo(mapping->m_columns.Get()));
            m_cache = new CacheTable(&m_context, nullptr, std::move(mapping), std::move(cacheInfo), 4096, Assistant(),
                                     in_compressed, &m_memory);
            AutoPtr<TemporaryTableInfo> info(new TemporaryTableInfo(&m_columns));
            // One flag per column, in column order: the long values sit in 1 and 3.
            info->m_longDataFlags = {0, 1, 0, 1};
            info->m_keyColumn = MakeColumn({SQL_BINARY, 8, ENC_UTF8, false, u"KEY"});
            info->m_longDataKeyLength = LongDataCacheTable::BOOKMARK_SIZE;
            // The key column follows the four served columns 0 to 3.
            info->m_longDataKeyColumn = 4;
            info->m_keyBuffer.Reset(SqlDataFactory().CreateNewSqlData(m_key.m_type.Get()).Detach());
            // The info, and through it the table, takes over the cache table; m_cache stays behind
            // as a plain pointer.
            info->m_longDataCacheTable.Reset(m_cache);
            m_table.emplace(&m_context, std::move(info), TemporaryTable::GetMaxCachedLOBSize(), 4096, 2, Assistant(),
                            in_compressed, &m_memory);
            m_table->m_cache = m_cache;
        }

        void Append(quarn_uint64 in_row, const std::optional<std::string>& in_l, const std::optional<std::string>& in_m)
        {
            // The row comes first, since the cache table gets its matching row with it and
            // WriteKey takes the bookmark of that row. Columns 0 and 2 hold the row number and its
            // negative, so a mix-up of the columns around a long one would show.
            m_table->AppendRow();
            m_table->WriteKey();
            m_table->WriteData(0, m_values.Int(static_cast<quarn_int32>(in_row)), 0);
            Write(1, in_l);
            m_table->WriteData(2, m_values.Int(-static_cast<quarn_int32>(in_row)), 0);
            Write(3, in_m);
        }

        void Write(quarn_uint16 in_column, const std::optional<std::string>& in_text)
        {
            SqlData* value = m_value.m_value.Get();
            // No text means a null value of length 0, while an empty string is a value that is not
            // null; the tests read the two back as different.
            value->SetNull(!in_text);
            const std::string text = in_text.value_or("");
            value->SetLength(static_cast<quarn_uint32>(text.size()));
            std::memcpy(value->GetBuffer(), text.data(), text.size());
            m_table->WriteData(in_column, value, 0);
        }

        /// The long cell read whole in pieces of in_piece bytes from in_offset.
        std::string ReadInPieces(quarn_uint16 in_column, quarn_int32 in_offset, quarn_int32 in_piece)
        {
            std::string text;
            quarn_signed_native offset = in_offset;
            for (;;)
            {
                const bool more = m_table->RetrieveData(in_column, m_out.m_value.Get(), offset,
                                                        static_cast<quarn_unsigned_native>(in_piece));
                if (m_out.m_value->IsNull())
                {
                    return "(null)";
                }
                text += m_out.Text();
                // Moves on by the bytes received, not by the piece size. A text of 5000 bytes in
                // pieces of 97 takes 51 full pieces, 4947 bytes, and a last one of 53 that reports
                // no more.
                offset += m_out.m_value->GetLength();
                if (!more)
                {
                    return text;
                }
            }
        }

        DSIResultSetColumns m_columns;
        TestContext m_context;
        MemoryManager m_memory;
        LongValue m_key;
        LongValue m_value;
        LongValue m_out;
        CacheTable* m_cache;
        // Last but one, so that it is destroyed before the columns, context and memory manager it
        // was given. Being optional, it can also be ended early while m_memory is still there to
        // be asked.
        std::optional<ServedTable> m_table;
        RowValues m_values;
    };
}

TEST(LongDataCacheTableTest, TheMappingCoversTheLongColumnsOnly)
{
    DSIResultSetColumns columns(true);
    AddColumns(columns, {{SQL_INTEGER}, {SQL_LONGVARBINARY, 1000, ENC_UTF8, false, u"L"}, {SQL_VARCHAR, 10},
                         {SQL_LONGVARCHAR, 1000, ENC_UTF8, false, u"M"}});
    const Quarn::Support::AutoPtr<LongDataColumnMapping> mapping = LongDataCacheTable::Prepare(&columns);
    // Columns 1 and 3 become 0 and 1 of the cache table; the plain VARCHAR in between is not a
    // long type and gets no entry.
    EXPECT_EQ((std::map<quarn_uint16, quarn_uint16>{{1, 0}, {3, 1}}), mapping->m_map);
    ASSERT_EQ(2, mapping->m_columns->GetColumnCount());
    quarn_wstring name;
    mapping->m_columns->GetColumn(1)->GetName(name);
    EXPECT_EQ(quarn_wstring(u"M"), name);
    EXPECT_EQ(SQL_LONGVARCHAR, mapping->m_columns->GetColumn(1)->GetMetadata()->GetSqlType());
}

TEST(LongDataCacheTableTest, LongValuesGoThroughTheCacheTableAndReadBackInPieces)
{
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        Served served(compressed);
        const std::string small = Pattern(100, 's');
        // Four kinds of rows in turn, 15 times over: the values range from empty to 70000 bytes,
        // with a null in L once and in M once. Row 1 holds a null beside an empty text, which must
        // stay distinct.
        const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> rows = {
            {Pattern(300, 'a'), Pattern(5000, 'b')}, {std::nullopt, std::string()}, {small, Pattern(256, 'e')},
            {Pattern(70000, 'f'), std::nullopt}};
        for (quarn_uint64 i = 0; i < 60; ++i)
        {
            const auto& row = rows[i % rows.size()];
            served.Append(i, row.first, row.second);
        }
        // The cache table has a row for each served row, also for those with a null in them.
        EXPECT_EQ(60u, served.m_cache->GetRowCount());
        // Counts 59 down to 0; testing before the decrement keeps the unsigned index from
        // wrapping. Reading runs against the order of writing.
        for (quarn_uint64 i = 60; i-- > 0;)
        {
            SCOPED_TRACE(i);
            ASSERT_TRUE(served.m_table->Move(TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(i)));
            const auto& row = rows[i % rows.size()];
            // The piece is larger than the longest value, so L comes back in a single read, while
            // M below is put together from pieces of 97.
            EXPECT_EQ(row.first.value_or("(null)"), served.ReadInPieces(1, 0, 1000000));
            EXPECT_EQ(row.second.value_or("(null)"), served.ReadInPieces(3, 0, 97));
            // Holds for the texts of 300 and 70000 bytes. For 300, starting at 250 leaves 50
            // bytes: seven pieces of 7 and one of 1.
            if (row.first && (row.first->size() > 250))
            {
                EXPECT_EQ(row.first->substr(250), served.ReadInPieces(1, 250, 7));
                EXPECT_EQ(row.first->substr(4), served.ReadInPieces(1, 4, 256));
            }
            served.m_table->RetrieveData(2, served.m_values.m_int.Get(), static_cast<quarn_signed_native>(0),
                                         static_cast<quarn_unsigned_native>(-1));
            EXPECT_EQ(-static_cast<quarn_int32>(i), served.m_values.IntValue());
        }

        // Bookmarks of the cache table.
        CacheTable& cache = *served.m_cache;
        ASSERT_TRUE(cache.Move(TemporaryTable::DIR_ABSOLUTE, 17));
        quarn_uint8 bookmark[LongDataCacheTable::BOOKMARK_SIZE];
        EXPECT_EQ(LongDataCacheTable::BOOKMARK_SIZE, cache.GetBookmarkSize());
        cache.GetBookmark(bookmark);
        // Moves away first, so that arriving at row 17 can be due only to the bookmark.
        ASSERT_TRUE(cache.Move(TemporaryTable::DIR_FIRST, 0));
        cache.GotoBookmark(bookmark);
        EXPECT_EQ(17u, cache.GetCurrentRow());
        // The bookmark holds the row as a 64-bit number; this is the first value that no longer
        // fits in 32 bits.
        const quarn_uint64 far = 1ULL << 32;
        std::memcpy(bookmark, &far, sizeof(far));
        EXPECT_TT_THROW(cache.GotoBookmark(bookmark), "NumberCastError");
        // The two long columns are 0 and 1 in the cache table, so 2 is the first number without a
        // source column.
        EXPECT_TT_THROW(cache.GetMappedColumn(2), "InvalidArgument");
        // Row 1's long value L is NULL: no locator was stored for it.
        ASSERT_TRUE(cache.Move(TemporaryTable::DIR_ABSOLUTE, 1));
        EXPECT_TT_THROW(cache.RetrieveData(1, served.m_out.m_value.Get(), static_cast<quarn_signed_native>(0),
                                           static_cast<quarn_unsigned_native>(-1)),
                        "InvalidOperation");

        // Closing the served table's cursor empties the cache table along with it.
        served.m_table->CloseCursor();
        EXPECT_EQ(0u, cache.GetRowCount());
        // Ends the cache table too, so the reference cache must not be used from here on. The
        // memory manager must have got back everything both tables took.
        served.m_table.reset();
        EXPECT_EQ(0u, served.m_memory.GetAllocatedMemorySize());
    }
}
