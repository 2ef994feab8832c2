// The executor's row-list cache over a small relational source: blocks cached
// on demand and only in order, a source that fills one view exactly, long
// values read past their prefix from the source by bookmark (and reported
// when the source gives no bookmarks), the source resuming after such a read,
// columns not needed left out, and a reset before the next pass.
#include "ETreeTestSupport.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/MemoryManager/IMemoryContext.h"
#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/TemporaryTable/ETTableInRowlist.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;

    constexpr quarn_uint32 LONG_LENGTH = 100000;

    Support::SqlTypeMetadataFactory& Types()
    {
        static Support::SqlTypeMetadataFactory s_factory(Support::ENC_UTF8, Support::ENC_UTF8);
        return s_factory;
    }

    std::string Pattern(size_t in_length, char in_seed)
    {
        std::string text(in_length, ' ');
        for (size_t i = 0; i < in_length; ++i)
        {
            text[i] = static_cast<char>(in_seed + (i % 23));
        }
        return text;
    }

    /// Rows of {INTEGER id, LONGVARCHAR text, VARCHAR unused}; the third
    /// column is not needed.  Bookmarks are row numbers when enabled.
    class RowSource : public RelationStub
    {
    public:
        RowSource(std::vector<std::string> in_texts, bool in_bookmarks) :
            m_columns(true), m_texts(std::move(in_texts)), m_bookmarks(in_bookmarks)
        {
            Add(u"ID", SQL_INTEGER);
            Add(u"TEXT", SQL_LONGVARCHAR);
            Add(u"UNUSED", SQL_VARCHAR);
        }

        void Open(const Context&) override
        {
            m_open = true;
            m_row = -1;
            ++m_opens;
        }
        void Close() override { m_open = false; }
        bool IsOpen() const override { return m_open; }
        quarn_uint16 GetColumnCount() const override { return 3; }
        DSI::IColumns* GetColumns() override { return &m_columns; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.GetColumn(in_column); }
        bool GetDataNeeded(quarn_uint16 in_column) override { return 2 != in_column; }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            EXPECT_NE(2, in_column);
            Support::SqlData* data = io_request.GetSqlData();
            const size_t row = static_cast<size_t>(m_row);
            data->SetNull(false);
            if (0 == in_column)
            {
                const quarn_int32 id = static_cast<quarn_int32>(row);
                std::memcpy(data->GetBuffer(), &id, sizeof(id));
                return false;
            }
            ++m_textReads;
            const std::string& text = m_texts.at(row);
            const size_t offset = static_cast<size_t>(io_request.GetOffset());
            size_t count = text.size() - offset;
            if ((io_request.GetMaxSize() >= 0) && (count > static_cast<size_t>(io_request.GetMaxSize())))
            {
                count = static_cast<size_t>(io_request.GetMaxSize());
            }
            data->SetLength(static_cast<quarn_uint32>(count));
            std::memcpy(data->GetBuffer(), text.data() + offset, count);
            return offset + count < text.size();
        }

        quarn_uint16 GetBookmarkSize() const override { return m_bookmarks ? 8 : 0; }
        void GetBookmark(quarn_uint8* out_bookmark) override
        {
            EXPECT_TRUE(m_bookmarks);
            const quarn_int64 row = m_row;
            std::memcpy(out_bookmark, &row, sizeof(row));
        }
        void GotoBookmark(const quarn_uint8* in_bookmark) override
        {
            EXPECT_TRUE(m_bookmarks);
            std::memcpy(&m_row, in_bookmark, sizeof(m_row));
            m_gotos.push_back(m_row);
        }

        DSI::DSIResultSetColumns m_columns;
        std::vector<std::string> m_texts;
        bool m_bookmarks;
        bool m_open = false;
        quarn_int64 m_row = -1;
        int m_moves = 0;
        int m_opens = 0;
        int m_textReads = 0;
        std::vector<quarn_int64> m_gotos;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            ++m_moves;
            if (m_row + 1 >= static_cast<quarn_int64>(m_texts.size()))
            {
                m_row = static_cast<quarn_int64>(m_texts.size());
                return false;
            }
            ++m_row;
            return true;
        }

    private:
        void Add(const char16_t* in_name, quarn_int16 in_type)
        {
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(in_name);
            metadata->m_tableName = quarn_wstring(u"T");
            AutoPtr<Support::SqlTypeMetadata> type(Types().CreateNewSqlTypeMetadata(in_type));
            if (type->IsCharacterOrBinaryType())
            {
                type->SetLengthOrIntervalPrecision(LONG_LENGTH);
                metadata->m_columnLength = LONG_LENGTH;
            }
            m_columns.AddColumn(AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
        }
    };

    class TestMemoryContext : public DSI::IMemoryContext
    {
    public:
        const std::atomic<bool>* GetCancelFlag() override { return &m_canceled; }
        const void* GetQueryID() override { return this; }
        quarn_uint32 GetTimeout() override { return 0; }
        std::atomic<bool> m_canceled{false};

    protected:
        void OnFinalRelease() override {}
    };

    /// Keeps every block resident.
    class KeepAllAssistant : public DSI::ISwapAssistant
    {
    public:
        void AddBlock(DSI::RowBlock* in_block) override { m_blocks.push_back(in_block); }
        bool CanAllocateBlock(const DSI::RowBlockProperties&) override { return true; }
        AutoPtr<DSI::ISwapAssistant> Clone() override { return AutoPtr<DSI::ISwapAssistant>(new KeepAllAssistant()); }
        quarn_uint64 GetBlockCount() override { return m_blocks.size(); }
        AutoPtr<DSI::IRowBlockIterator> CreateBlockIterator() override { return AutoPtr<DSI::IRowBlockIterator>(); }
        DSI::RowBlock* FindBlock(quarn_uint64 in_row) override
        {
            for (DSI::RowBlock* block : m_blocks)
            {
                if (block->HasRow(in_row))
                {
                    return block;
                }
            }
            return nullptr;
        }
        void OnFinishAppending(DSI::RowBlock*) override {}
        void OnFinishRetrieving(DSI::RowBlock*) override {}
        DSI::RowBlock* ReleaseBlock() override { return nullptr; }
        void Reset() override { m_blocks.clear(); }

    private:
        std::deque<DSI::RowBlock*> m_blocks;
    };

    /// A long-data cache table that caches the source's current value.
    class SourceCacheTable : public DSI::LongDataCacheTable
    {
    public:
        using DSI::LongDataCacheTable::LongDataCacheTable;
        ETRelationalExpr* m_source = nullptr;

    protected:
        bool RetrieveSourceDataToCache(quarn_uint16 in_sourceColumn, Support::SqlData* io_scratch, quarn_int32 in_offset,
                                       quarn_int32 in_chunkSize) override
        {
            ETDataRequest request(io_scratch, in_offset, in_chunkSize);
            return m_source->RetrieveData(in_sourceColumn, request);
        }
    };

    /// The cache over a source, with a key buffer for the source's bookmarks when it gives them.
    struct Cache
    {
        Cache(std::vector<std::string> in_texts, bool in_bookmarks, quarn_uint32 in_chunk = 65536,
              bool in_cacheTable = false) :
            m_source(std::move(in_texts), in_bookmarks)
        {
            AutoPtr<DSI::TemporaryTableInfo> info(new DSI::TemporaryTableInfo(&m_source.m_columns));
            info->m_longDataFlags = {0, 1, 0};
            if (in_cacheTable)
            {
                AutoPtr<DSI::LongDataColumnMapping> mapping = DSI::LongDataCacheTable::Prepare(&m_source.m_columns);
                AutoPtr<DSI::TemporaryTableInfo> cacheInfo(new DSI::TemporaryTableInfo(mapping->m_columns.Get()));
                SourceCacheTable* cache = new SourceCacheTable(&m_context, nullptr, std::move(mapping), std::move(cacheInfo),
                                                               4096, AutoPtr<DSI::ISwapAssistant>(new KeepAllAssistant()),
                                                               false);
                cache->m_source = &m_source;
                info->m_longDataCacheTable.Reset(cache);
            }
            if (in_bookmarks || in_cacheTable)
            {
                m_keyType.Reset(Types().CreateNewSqlTypeMetadata(SQL_BINARY));
                m_keyType->SetLengthOrIntervalPrecision(8);
                info->m_keyBuffer.Reset(Support::SqlDataFactory().CreateNewSqlData(m_keyType.Get()).Detach());
                info->m_longDataKeyLength = 8;
            }
            m_textType.Reset(Types().CreateNewSqlTypeMetadata(SQL_LONGVARCHAR));
            m_textType->SetLengthOrIntervalPrecision(LONG_LENGTH);
            m_text = Support::SqlDataFactory().CreateNewSqlData(m_textType.Get());
            m_intType.Reset(Types().CreateNewSqlTypeMetadata(SQL_INTEGER));
            m_int = Support::SqlDataFactory().CreateNewSqlData(m_intType.Get());
            m_table.emplace(std::move(info), &m_source, in_chunk);
            m_table->OpenSource();
        }

        quarn_int32 Id(RowlistBlockIterator& in_iterator)
        {
            ETDataRequest request(m_int.Get(), 0, -1);
            in_iterator.RetrieveData(0, request);
            quarn_int32 id = -1;
            std::memcpy(&id, m_int->GetBuffer(), sizeof(id));
            return id;
        }

        std::pair<bool, std::string> Text(RowlistBlockIterator& in_iterator, quarn_int64 in_offset,
                                          quarn_int64 in_maxSize = -1)
        {
            ETDataRequest request(m_text.Get(), in_offset, in_maxSize);
            const bool more = in_iterator.RetrieveData(1, request);
            return {more, std::string(static_cast<const char*>(m_text->GetBuffer()), m_text->GetLength())};
        }

        /// The ids of every cached row, block by block.
        std::vector<quarn_int32> AllIds(RowlistBlockIterator& in_iterator)
        {
            std::vector<quarn_int32> ids;
            for (quarn_uint64 block = 0; in_iterator.MoveToBlock(block); ++block)
            {
                while (in_iterator.MoveToNextRow())
                {
                    ids.push_back(Id(in_iterator));
                }
            }
            return ids;
        }

        TestMemoryContext m_context;
        RowSource m_source;
        AutoPtr<Support::SqlTypeMetadata> m_keyType;
        AutoPtr<Support::SqlTypeMetadata> m_textType;
        AutoPtr<Support::SqlTypeMetadata> m_intType;
        AutoPtr<Support::SqlData> m_text;
        AutoPtr<Support::SqlData> m_int;
        std::optional<ETTableInRowlist> m_table;
    };

    std::vector<quarn_int32> Ids(quarn_int32 in_count)
    {
        std::vector<quarn_int32> ids;
        for (quarn_int32 i = 0; i < in_count; ++i)
        {
            ids.push_back(i);
        }
        return ids;
    }

    TEST(ETTableInRowlistTest, EmptySourceCachesNothing)
    {
        Cache cache({}, true);
        EXPECT_EQ((std::vector<quarn_uint16>{0, 1}), cache.m_table->GetStoredColumns());
        EXPECT_EQ(-1, cache.m_table->MoveToBlock(0));
        EXPECT_EQ(0u, cache.m_table->GetCachedBlocks());
        RowlistBlockIterator iterator(&*cache.m_table);
        EXPECT_FALSE(iterator.MoveToBlock(0));
        EXPECT_FALSE(iterator.MoveToNextRow());
    }

    TEST(ETTableInRowlistTest, BlocksAreCachedInOrderOnDemand)
    {
        std::vector<std::string> texts(300, Pattern(40, 'a'));
        Cache cache(texts, true, 4096);
        EXPECT_LT(0, cache.m_table->MoveToBlock(0));
        EXPECT_EQ(1u, cache.m_table->GetCachedBlocks());
        const quarn_uint64 firstBlockRows = cache.m_table->GetCachedRows();
        EXPECT_LT(firstBlockRows, 300u);  // only as far as asked
        EXPECT_THROW(cache.m_table->MoveToBlock(2), QRLogicErrorException);
        EXPECT_THROW(cache.m_table->CacheBlock(0), QRLogicErrorException);
        // A block already cached is only viewed again.
        EXPECT_EQ(static_cast<quarn_int64>(firstBlockRows), cache.m_table->MoveToBlock(0));
        EXPECT_EQ(1u, cache.m_table->GetCachedBlocks());

        RowlistBlockIterator iterator(&*cache.m_table);
        EXPECT_EQ(Ids(300), cache.AllIds(iterator));
        // The source is read once, and asked once more for the block after the last.
        EXPECT_EQ(302, cache.m_source.m_moves);
        // The unneeded column is neither stored nor asked for.
        ASSERT_TRUE(iterator.MoveToBlock(0));
        ASSERT_TRUE(iterator.MoveToNextRow());
        ETDataRequest unused(cache.m_text.Get(), 0, -1);
        EXPECT_THROW(iterator.RetrieveData(2, unused), Support::ErrorException);
        iterator.Rewind();
        ASSERT_TRUE(iterator.MoveToNextRow());
        EXPECT_EQ(0, cache.Id(iterator));
    }

    TEST(ETTableInRowlistTest, SourceFillingOneViewExactly)
    {
        // The rows it takes to close the first view, found with a longer source.
        quarn_uint64 perView = 0;
        {
            Cache probe(std::vector<std::string>(1000, Pattern(100, 'p')), true, 8192);
            ASSERT_LT(0, probe.m_table->MoveToBlock(0));
            perView = probe.m_table->GetCachedRows();
            ASSERT_LT(perView, 1000u);
        }
        Cache cache(std::vector<std::string>(perView, Pattern(100, 'p')), true, 8192);
        EXPECT_EQ(static_cast<quarn_int64>(perView), cache.m_table->MoveToBlock(0));
        EXPECT_EQ(static_cast<int>(perView), cache.m_source.m_moves);  // no further row asked for
        EXPECT_EQ(2u, cache.m_table->GetViewCount());                   // no partial view flushed
        EXPECT_EQ(-1, cache.m_table->MoveToBlock(1));
        EXPECT_EQ(1u, cache.m_table->GetCachedBlocks());
    }

    TEST(ETTableInRowlistTest, LongValuesPastThePrefixComeFromTheSource)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < 200; ++i)
        {
            texts.push_back(Pattern(1000, static_cast<char>('A' + (i % 20))));
        }
        Cache cache(texts, true, 16384);
        RowlistBlockIterator iterator(&*cache.m_table);
        ASSERT_TRUE(iterator.MoveToBlock(0));
        ASSERT_TRUE(iterator.MoveToNextRow());
        ASSERT_TRUE(iterator.MoveToNextRow());
        const int readsWhileCaching = cache.m_source.m_textReads;
        EXPECT_EQ((std::pair<bool, std::string>{true, texts[1].substr(0, 100)}), cache.Text(iterator, 0, 100));
        EXPECT_EQ((std::pair<bool, std::string>{true, texts[1].substr(100, 155)}), cache.Text(iterator, 100, 155));
        EXPECT_EQ(readsWhileCaching, cache.m_source.m_textReads);
        EXPECT_TRUE(cache.m_source.m_gotos.empty());
        EXPECT_EQ((std::pair<bool, std::string>{false, texts[1].substr(300)}), cache.Text(iterator, 300));
        EXPECT_EQ((std::vector<quarn_int64>{1}), cache.m_source.m_gotos);
        // A piece that reaches the end of the prefix is answered by the source too.
        EXPECT_EQ((std::pair<bool, std::string>{true, texts[1].substr(200, 56)}), cache.Text(iterator, 200, 56));
        EXPECT_EQ((std::vector<quarn_int64>{1, 1}), cache.m_source.m_gotos);

        // The next block goes on after the last cached row, not after the row read back.
        const quarn_uint64 firstBlockRows = cache.m_table->GetCachedRows();
        ASSERT_TRUE(iterator.MoveToBlock(1));
        ASSERT_TRUE(iterator.MoveToNextRow());
        EXPECT_EQ(static_cast<quarn_int32>(firstBlockRows), cache.Id(iterator));
        EXPECT_EQ((std::pair<bool, std::string>{false, texts[firstBlockRows].substr(700)}), cache.Text(iterator, 700));
        iterator.Reset();
        EXPECT_EQ(Ids(200), cache.AllIds(iterator));
    }

    TEST(ETTableInRowlistTest, WithoutBookmarksALongValueIsReportedPastThePrefix)
    {
        Cache cache({Pattern(1000, 'x'), Pattern(10, 'y')}, false);
        RowlistBlockIterator iterator(&*cache.m_table);
        ASSERT_TRUE(iterator.MoveToBlock(0));
        ASSERT_TRUE(iterator.MoveToNextRow());
        EXPECT_EQ((std::pair<bool, std::string>{true, Pattern(1000, 'x').substr(0, 100)}), cache.Text(iterator, 0, 100));
        try
        {
            cache.Text(iterator, 300);
            ADD_FAILURE() << "no exception";
        }
        catch (const Support::ErrorException& in_error)
        {
            EXPECT_EQ("TempTableLongDataCut", in_error.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
        }
        ASSERT_TRUE(iterator.MoveToNextRow());
        EXPECT_EQ((std::pair<bool, std::string>{false, Pattern(10, 'y')}), cache.Text(iterator, 0));
    }

    TEST(ETTableInRowlistTest, ResetCachesAgainFromTheFirstRow)
    {
        std::vector<std::string> texts(50, Pattern(500, 'r'));
        Cache cache(texts, true, 4096);
        RowlistBlockIterator iterator(&*cache.m_table);
        EXPECT_EQ(Ids(50), cache.AllIds(iterator));
        cache.m_table->ResetCache();
        EXPECT_FALSE(cache.m_source.IsOpen());
        EXPECT_EQ(0u, cache.m_table->GetCachedBlocks());
        cache.m_table->OpenSource();
        iterator.Reset();
        EXPECT_EQ(Ids(50), cache.AllIds(iterator));
        // Keys were written again for the new pass: long data of the last row still comes back.
        ASSERT_TRUE(iterator.MoveToBlock(0));
        ASSERT_TRUE(iterator.MoveToNextRow());
        EXPECT_EQ((std::pair<bool, std::string>{false, texts[0].substr(400)}), cache.Text(iterator, 400));
        EXPECT_EQ(2, cache.m_source.m_opens);
    }

    TEST(ETTableInRowlistTest, LongValuesPastThePrefixComeFromTheCacheTable)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < 120; ++i)
        {
            texts.push_back(Pattern(700 + static_cast<size_t>(i), static_cast<char>('a' + (i % 20))));
        }
        texts[5] = Pattern(30, 'S');  // short enough to lie whole in the row
        Cache cache(texts, false, 8192, true);
        RowlistBlockIterator iterator(&*cache.m_table);
        std::vector<quarn_int32> ids;
        for (quarn_uint64 block = 0; iterator.MoveToBlock(block); ++block)
        {
            while (iterator.MoveToNextRow())
            {
                const quarn_int32 id = cache.Id(iterator);
                ids.push_back(id);
                const std::string& whole = texts[static_cast<size_t>(id)];
                if (whole.size() < 100)
                {
                    EXPECT_EQ((std::pair<bool, std::string>{false, whole}), cache.Text(iterator, 0, 100)) << id;
                    continue;
                }
                EXPECT_EQ((std::pair<bool, std::string>{true, whole.substr(0, 100)}), cache.Text(iterator, 0, 100)) << id;
                EXPECT_EQ((std::pair<bool, std::string>{false, whole.substr(300)}), cache.Text(iterator, 300)) << id;
            }
        }
        EXPECT_EQ(Ids(120), ids);
        // Read back from the cache table: the source is never moved back.
        EXPECT_TRUE(cache.m_source.m_gotos.empty());
        // Rows cached after the cache table was read still get their own values.
        cache.m_table->ResetCache();
        cache.m_table->OpenSource();
        iterator.Reset();
        ASSERT_TRUE(iterator.MoveToBlock(0));
        ASSERT_TRUE(iterator.MoveToNextRow());
        EXPECT_EQ((std::pair<bool, std::string>{false, texts[0].substr(650)}), cache.Text(iterator, 650));
    }
}
}
