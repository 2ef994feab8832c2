// Table leaves: forwarding to the data store, NULL rows of an outer-join
// operand, DML forwarding, and the cached table's re-reads, bookmarks and
// fresh start after a close.
#include "RelationalTestSupport.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
namespace
{
    // The guard is a fixture member, so it lives through the whole test body. Tables, requests and
    // type metadata are locals of that body and are gone before the guard is destroyed.
    class ETTableTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_types;
    };

    TEST_F(ETTableTest, ATableForwardsItsScanToTheDataStore)
    {
        // Three columns and four rows. A cell holds row * 10 + column, counted from zero, so
        // column 2 reads 2, 12, 22, 32 and column 0 reads 0, 10, 20, 30.
        Support::SharedPtr<FakeTable> data = MakeTable(3, 4);
        ETTable table(data, false);
        EXPECT_FALSE(table.IsOpen());
        table.Open(ETRelationalExpr::Context());
        EXPECT_TRUE(table.IsOpen());
        EXPECT_EQ(1, data->m_opens);
        EXPECT_EQ(3, table.GetColumnCount());
        EXPECT_EQ((std::vector<quarn_int64>{2, 12, 22, 32}), ReadColumn(table, 2));

        // The read above ran to the end of the rows, so without this Reset the next one would find
        // none.
        table.Reset();
        EXPECT_EQ((std::vector<quarn_int64>{0, 10, 20, 30}), ReadColumn(table));
        quarn_uint64 count = 0;
        EXPECT_TRUE(table.GetRowCount(count));
        EXPECT_EQ(4u, count);
        // The table must pass on the store's present answer rather than remember the 4 it gave a
        // moment ago.
        data->m_knowsRowCount = false;
        EXPECT_FALSE(table.GetRowCount(count));

        table.Close();
        EXPECT_FALSE(table.IsOpen());
        EXPECT_EQ(1, data->m_closes);
        EXPECT_EQ(&table, table.GetAsTable());
        EXPECT_TRUE(table.IsUpdatableRelationalExpr());
        EXPECT_THROW(table.GetChild(0), QRInvalidOperationException);
        // A null result set is refused at construction, before any call could reach it.
        EXPECT_THROW(ETTable(Support::SharedPtr<DSIExtSimpleResultSet>(), false), QRInvalidArgumentException);
    }

    TEST_F(ETTableTest, TheLogNameLeavesEmptyQualifiersOutButKeepsTheirDots)
    {
        // An empty part keeps its dot, so "..orders" has neither qualifier while ".shop.orders"
        // has a schema but no catalog.
        struct Case
        {
            const char16_t* catalog;
            const char16_t* schema;
            const char16_t* expected;
        };
        for (const Case& c : {Case{u"", u"", u"ETTable: ..orders"}, Case{u"", u"shop", u"ETTable: .shop.orders"},
                              Case{u"cat", u"shop", u"ETTable: cat.shop.orders"}})
        {
            Support::SharedPtr<FakeTable> data = MakeTable(1, 0);
            data->m_catalog = quarn_wstring(c.catalog);
            data->m_schema = quarn_wstring(c.schema);
            EXPECT_EQ(quarn_wstring(c.expected), ETTable(data, false).GetLogString());
        }
    }

    TEST_F(ETTableTest, AnOuterJoinOperandOnNoRowDeliversNullWithoutAskingTheStore)
    {
        Support::SharedPtr<FakeTable> data = MakeTable(2, 1);
        ETTable table(data, true);
        table.Open(ETRelationalExpr::Context());
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);

        // The null flag is cleared before each read, so a NULL seen afterwards must have been set
        // by RetrieveData. Column 2 is one past the last of the two columns and must still throw,
        // even though no row is current.
        auto expectNullRow = [&]() {
            for (quarn_uint16 column = 0; column < 2; ++column)
            {
                request.GetSqlData()->SetNull(false);
                EXPECT_FALSE(table.RetrieveData(column, request));
                EXPECT_TRUE(request.GetSqlData()->IsNull());
                EXPECT_FALSE(table.MarkCell(column));
            }
            EXPECT_THROW(table.RetrieveData(2, request), QRInvalidArgumentException);
        };
        // No Move has been made yet, so the table stands before its first row.
        expectNullRow();
        EXPECT_TRUE(table.Move(MoveOf(DSI::DSI_DIR_NEXT)));
        EXPECT_FALSE(table.RetrieveData(1, request));
        EXPECT_FALSE(request.GetSqlData()->IsNull());
        // Row 0, column 1: 0 * 10 + 1 = 1.
        EXPECT_EQ(1, BigIntOf(request.GetSqlData()));
        EXPECT_FALSE(table.Move(MoveOf(DSI::DSI_DIR_NEXT)));
        // Taken once the table has run off its single row. The NULL reads that follow must leave
        // this count unchanged, which shows that they are answered without the store.
        const quarn_int64 retrievals = data->m_retrievals;
        expectNullRow();
        EXPECT_EQ(retrievals, data->m_retrievals);

        // Without the outer-join flag the store answers, row or not.
        ETTable inner(MakeTable(2, 1), false);
        inner.Open(ETRelationalExpr::Context());
        // The flag starts as NULL here, the reverse of the lambda, so that only a value delivered
        // by the store can clear it. No Move comes before the read.
        request.GetSqlData()->SetNull(true);
        inner.RetrieveData(0, request);
        EXPECT_FALSE(request.GetSqlData()->IsNull());
    }

    TEST_F(ETTableTest, WritesReachTheTable)
    {
        Support::SharedPtr<FakeTable> data = MakeTable(2, 0);
        ETTable table(data, false);
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest value(type.Get(), false);

        table.OnStartRowUpdate();
        table.AppendRow();
        table.WriteData(1, value.GetSqlData(), 0, false);
        // This write passes no data and true as its last argument. It is recorded as -1, after the
        // 1 left by the write to column 1.
        table.WriteData(0, nullptr, 0, true);
        table.OnFinishRowUpdate();
        table.DeleteRow();
        Support::AutoPtr<DSI::IResult> result;
        table.OnFinishDMLBatch(result);
        EXPECT_EQ(nullptr, result);
        EXPECT_EQ((std::vector<int>{1, -1}), data->m_writes);
        EXPECT_EQ((std::vector<std::string>{"OnStartRowUpdate", "AppendRow", "OnFinishRowUpdate", "DeleteRow"}),
                  data->m_calls);
        // Asking for columns back is refused by a table that cannot.
        EXPECT_THROW(table.OnStartDMLBatch(0, 1, {0}), QRInvalidOperationException);
    }

    class ETCachedTableTest : public ETTableTest
    {
    protected:
        // The guard must be in place before a test builds an ETCachedTable, whose constructor
        // throws when no cache factory is set. As a member of the derived fixture it is set up
        // after m_types and torn down before it.
        CacheFactoryGuard m_caches{2};
    };

    TEST_F(ETCachedTableTest, AResetPassReadsTheCacheAndBookmarksLandOnTheirRow)
    {
        Support::SharedPtr<FakeTable> data = MakeTable(3, 5);
        // Column 1 is marked as not needed, and the test accordingly reads only columns 0 and 2.
        data->SetDataNeeded(1, false);
        ETCachedTable table(nullptr, data, true, false);
        ASSERT_TRUE(table.IsCaching());
        EXPECT_TRUE(m_caches.m_compress);
        EXPECT_EQ(quarn_wstring(u"Cached ETTable: ..orders"), table.GetLogString());
        EXPECT_EQ(4, table.GetBookmarkSize());
        EXPECT_TRUE(table.IsOffsetSupported());

        table.Open(ETRelationalExpr::Context());
        // The buffer must hold GetBookmarkSize() bytes, checked above to be 4.
        std::vector<quarn_uint8> bookmark(4);
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        std::vector<quarn_int64> first;
        while (table.Move(MoveOf(DSI::DSI_DIR_NEXT)))
        {
            table.RetrieveData(2, request);
            first.push_back(BigIntOf(request.GetSqlData()));
            // 22 is column 2 of row 2, so the bookmark belongs to the row whose column 0 is 20.
            if (22 == first.back())
            {
                table.GetBookmark(bookmark.data());
            }
        }
        EXPECT_EQ((std::vector<quarn_int64>{2, 12, 22, 32, 42}), first);
        // The store's move count after the first full pass. If it is the same after the second
        // pass, those rows came from the cache.
        const quarn_int64 moves = data->m_moves;

        table.Reset();
        EXPECT_EQ(first, ReadColumn(table, 2));
        EXPECT_EQ(moves, data->m_moves);

        // The jump makes the bookmarked row current, so it can be read without a Move. The next
        // Move goes on to the row after it, which is why the remaining rows are 30 and 40.
        table.GotoBookmark(bookmark.data());
        table.RetrieveData(0, request);
        EXPECT_EQ(20, BigIntOf(request.GetSqlData()));
        EXPECT_EQ((std::vector<quarn_int64>{30, 40}), ReadColumn(table));
    }

    TEST_F(ETCachedTableTest, WithNoColumnNeededOnlyRowsAreCounted)
    {
        Support::SharedPtr<FakeTable> data = MakeTable(2, 3);
        data->SetDataNeeded(0, false);
        data->SetDataNeeded(1, false);
        ETCachedTable table(nullptr, data, false, false);
        EXPECT_TRUE(table.IsCountOnly());
        // No cache is created at all, yet the pass after Reset must still yield three rows without
        // moving the store.
        EXPECT_EQ(0, m_caches.m_created);

        table.Open(ETRelationalExpr::Context());
        int rows = 0;
        while (table.Move(MoveOf(DSI::DSI_DIR_NEXT)))
        {
            ++rows;
        }
        const quarn_int64 moves = data->m_moves;
        table.Reset();
        int again = 0;
        while (table.Move(MoveOf(DSI::DSI_DIR_NEXT)))
        {
            ++again;
        }
        EXPECT_EQ(3, rows);
        EXPECT_EQ(3, again);
        EXPECT_EQ(moves, data->m_moves);
    }

    TEST_F(ETCachedTableTest, ReopeningWithoutTheMarkReadsTheStoreFromItsFirstRowAgain)
    {
        // After a full read, and after a read that stopped part of the way.
        for (int stopAfter : {-1, 3})
        {
            Support::SharedPtr<FakeTable> data = MakeTable(1, 5);
            ETCachedTable table(nullptr, data, false, false);
            table.Open(ETRelationalExpr::Context());
            // With -1 the first half of the condition holds for good and only the break ends the
            // loop. With 3 the loop makes three moves and leaves the rows 30 and 40 unread.
            for (int i = 0; (stopAfter < 0) || (i < stopAfter); ++i)
            {
                if (!table.Move(MoveOf(DSI::DSI_DIR_NEXT)))
                {
                    break;
                }
            }
            table.Close();

            table.Open(ETRelationalExpr::Context());
            // All five rows must come back. A store left where the partial read stopped would give
            // only 30 and 40.
            EXPECT_EQ((std::vector<quarn_int64>{0, 10, 20, 30, 40}), ReadColumn(table)) << stopAfter;
            table.Close();
        }

        // A marked table keeps its cache and reads the store once.
        Support::SharedPtr<FakeTable> data = MakeTable(1, 5);
        ETCachedTable marked(nullptr, data, false, false);
        // The mark is set before the first Open, and it makes the cached rows outlast the Close
        // below.
        marked.MarkSubtree();
        marked.Open(ETRelationalExpr::Context());
        const std::vector<quarn_int64> rows = ReadColumn(marked);
        marked.Close();
        const quarn_int64 moves = data->m_moves;
        marked.Open(ETRelationalExpr::Context());
        EXPECT_EQ(rows, ReadColumn(marked));
        EXPECT_EQ(moves, data->m_moves);
    }

    TEST_F(ETCachedTableTest, ATableThatGainsBookmarksLeavesCachingUnlessABookmarkWasTaken)
    {
        // Both tables share one store, so the later change of its bookmark size reaches both.
        Support::SharedPtr<FakeTable> data = MakeTable(1, 2);
        ETCachedTable untouched(nullptr, data, false, false);
        ETCachedTable bookmarked(nullptr, data, false, false);
        std::vector<quarn_uint8> bookmark(4);
        // The table is not open and the bytes are never checked. Having handed out a bookmark is
        // enough to keep this table caching.
        bookmarked.GetBookmark(bookmark.data());

        data->m_bookmarkSize = 8;
        untouched.TryDisableCaching();
        bookmarked.TryDisableCaching();
        EXPECT_FALSE(untouched.IsCaching());
        EXPECT_TRUE(bookmarked.IsCaching());

        // Out of caching mode it is a plain table again.
        untouched.Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<quarn_int64>{0, 10}), ReadColumn(untouched));
        // The size is now the store's 8, no longer the 4 of the cache's own bookmarks.
        EXPECT_EQ(8, untouched.GetBookmarkSize());
    }

    TEST_F(ETCachedTableTest, WithoutACacheFactoryTheCachedTableIsRefused)
    {
        // The factory is shared by all cached tables, and SetCacheFactory returns the one it
        // replaces. That one is put back at the end, a line that is reached even if the
        // expectation fails, because EXPECT_THROW does not leave the test.
        ETCachedTable::CacheFactory saved = ETCachedTable::SetCacheFactory(ETCachedTable::CacheFactory());
        EXPECT_THROW(ETCachedTable(nullptr, MakeTable(1, 1), false, false), QRInvalidOperationException);
        ETCachedTable::SetCacheFactory(saved);
    }
}
}
