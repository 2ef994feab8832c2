// The bookmark sources over lists of row-number bookmarks and over the fake
// indexed table (IndexedMemoryTable.h): the intersection and its duplicates,
// the cache and its Reset, the sort, the index source with its screening,
// the refusals, and ETIndexedTable reading the rows its source names.
#include "ETValueTestSupport.h"
#include "IndexedMemoryTable.h"
#include "../AEBuilder/AEBuilderTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETBookmarkSource.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Relational/ETIndexedTable.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "Support/AutoPtr.h"

namespace QuarnETreeTest
{
namespace
{
    using QuarnSqlRunTest::Cell;
    using QuarnSqlRunTest::FakeIndexSpec;
    using QuarnSqlRunTest::IndexedMemoryTable;
    using QuarnSqlRunTest::Row;
    using QuarnSqlRunTest::RowNumberComparator;
    using Bookmarks = std::vector<quarn_int64>;

    /// Four-byte bookmarks: a source of another table.
    class ShortComparator : public IBookmarkComparator
    {
    public:
        // The answer does not matter here. The refusal test that uses this comparator depends only
        // on its length of 4 differing from the eight bytes of a quarn_int64 row number.
        quarn_int32 Compare(const void*, quarn_uint32, const void*, quarn_uint32) override { return 0; }
        quarn_uint16 GetBookmarkLength() override { return 4; }
        bool CanOrderBookmarks() override { return true; }
    };

    /// Row-number bookmarks from a list, sorted or not as told; counts what
    /// it is asked, and answers Reset with m_changed.
    class ListSource : public ETBookmarkSource
    {
    public:
        // The comparator goes straight to the base class, which refuses null. In_sorted is taken
        // on trust, so a test that passes true must supply the bookmarks in ascending order.
        ListSource(Bookmarks in_bookmarks, bool in_sorted, IBookmarkComparator* in_comparator = RowNumberComparator::Get()) :
            ETBookmarkSource(in_comparator), m_bookmarks(std::move(in_bookmarks)), m_sorted(in_sorted)
        {
        }

        ~ListSource() override
        {
            if (nullptr != m_destroyed)
            {
                // The first bookmark serves as the name of the source in the destruction record,
                // with -1 for an empty list. Sources whose order of destruction is compared
                // therefore need different first bookmarks.
                m_destroyed->push_back(m_bookmarks.empty() ? -1 : m_bookmarks.front());
            }
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
        // Posing as an index source lets a test tell an operand used directly from one wrapped in
        // a sort node, which reports ET_NT_SORTED_BOOKMARK_SOURCE.
        ETNodeType GetNodeType() const override { return ET_NT_INDEX_BOOKMARK_SOURCE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ListSource"); }

        // Opening only counts. The position comes from the initial -1 or from the last Close or
        // Reset, so a second Open without either would carry on where the reading stopped.
        void Open() override { ++m_opens; }
        void Close() override
        {
            ++m_closes;
            // Going back before the first bookmark lets a source that is closed and opened again
            // deliver its list from the start, which the reopened indexed table relies on.
            m_position = -1;
            m_currentBookmark = nullptr;
        }
        bool IsSorted() override { return m_sorted; }
        bool GetBookmarkSourceFlag() override { return true; }
        bool MoveNext() override
        {
            // The call that finds the end is counted too, so reading three bookmarks to the end
            // makes four moves.
            ++m_moves;
            // The position is advanced before the test, so the first call goes from -1 to 0. The
            // cast keeps the comparison signed.
            if (++m_position >= static_cast<int>(m_bookmarks.size()))
            {
                // Holding the position at the size makes further calls past the end return false
                // again without the counter growing.
                m_position = static_cast<int>(m_bookmarks.size());
                m_currentBookmark = nullptr;
                return false;
            }
            // The bookmark is a pointer into m_bookmarks, not a copy. Replacing the vector leaves
            // it dangling, so a test that assigns a new list must call Reset before it reads on.
            m_currentBookmark = reinterpret_cast<const quarn_uint8*>(&m_bookmarks[m_position]);
            return true;
        }
        bool Reset() override
        {
            m_position = -1;
            m_currentBookmark = nullptr;
            // The flag is not cleared by being reported. Each later Reset answers the same until
            // the test sets m_changed back.
            return m_changed;
        }

        Bookmarks m_bookmarks;
        bool m_sorted;
        bool m_changed = false;
        int m_opens = 0;
        int m_closes = 0;
        int m_moves = 0;
        // -1 means before the first bookmark, and the size of the list means past the last.
        int m_position = -1;
        /// Where the first bookmark is noted when the source goes.
        Bookmarks* m_destroyed = nullptr;
    };

    quarn_int64 RowOf(const quarn_uint8* in_bookmark)
    {
        quarn_int64 row = 0;
        // Copying the bytes avoids reading a quarn_int64 through a byte pointer that may not be
        // aligned for it. The bookmark must be non-null and at least eight bytes long.
        std::memcpy(&row, in_bookmark, sizeof(row));
        return row;
    }

    /// Every bookmark still to come.
    Bookmarks Drain(DSIExtBookmarkSource& io_source)
    {
        Bookmarks rows;
        // Reading starts after the current position, so a source that has just been drained yields
        // an empty list until it is reset. RowOf copies each value before the next move can change
        // the bookmark.
        while (io_source.MoveNext())
        {
            rows.push_back(RowOf(io_source.GetBookmark()));
        }
        return rows;
    }

    std::string KeyAndFirstParameter(const std::function<void()>& in_call)
    {
        std::vector<std::string> parameters;
        const std::string key = QuarnAEBuilderTest::KeyOf(in_call, &parameters);
        // A refusal thus reads as, for example, "InvalidOperation:GetBookmark". Without parameters
        // the key is followed by a bare colon.
        return key + ":" + (parameters.empty() ? std::string() : parameters[0]);
    }

    /// The answers of a screening condition, one per evaluation, in turn.
    class ScriptedCondition : public ETBooleanExpr
    {
    public:
        // The list must not be empty, because Evaluate takes the position modulo its size.
        explicit ScriptedCondition(std::vector<ETBoolean> in_answers) : m_answers(std::move(in_answers)) {}

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ScriptedCondition"); }
        void Open() override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        // The answers repeat when they run out: with three answers, evaluations 0 and 3 both get
        // the first. M_next is not set back by Open or Close, so a second pass continues the cycle
        // where the first one stopped.
        ETBoolean Evaluate() override { return m_answers.at(m_next++ % m_answers.size()); }

        std::vector<ETBoolean> m_answers;
        size_t m_next = 0;
        bool m_isOpen = false;
    };

    class SourceExecutorContext : public DSIExtExecutorContext
    {
    public:
        SourceExecutorContext() :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(new QuarnAETreeTest::FakeContext()),
                                  nullptr, nullptr)
        {
        }
    };

    /// T (A INTEGER, B INTEGER) whose rows r hold (r mod 3, r * 10), r from 0
    /// to 5, with an index on A giving table bookmarks; or without rows.
    class BookmarkSourceTest : public TypeFactoryFixture
    {
    protected:
        // Must be called before ReadIndex or any use of m_tableRef. Calling it again replaces both
        // the table and the reference to it.
        IndexedMemoryTable* MakeTable(bool in_withRows, bool in_sortedBookmarks = false)
        {
            std::vector<Row> rows;
            for (quarn_int64 r = 0; in_withRows && (r < 6); ++r)
            {
                // Row 4, for example, holds (1, 40). Column B names the row it came from, while
                // each value of A is shared by two rows.
                rows.push_back({Cell(r % 3), Cell(r * 10)});
            }
            FakeIndexSpec spec{u"IA", {0}, {0}};
            // Without table bookmarks the fake index has no comparator, and an index source could
            // not be built on it.
            spec.m_tableBookmarks = true;
            spec.m_sortedBookmarks = in_sortedBookmarks;
            m_table = new IndexedMemoryTable(u"T", {{u"A", SQL_INTEGER}, {u"B", SQL_INTEGER}}, std::move(rows), {spec});
            // The shared pointer takes ownership. M_table remains a plain pointer for calls on the
            // fake's own members and is valid only while the reference holds the table.
            m_tableRef = Support::SharedPtr<DSIExtSimpleResultSet>(m_table);
            return m_table;
        }

        /// A whole-index read of T's index (key order: A, then row).
        Support::AutoPtr<ETIndex> ReadIndex()
        {
            Support::AutoPtr<DSIExtIndex> index;
            // Each call opens a new index object, so two sources in one test do not share a
            // position.
            m_table->OpenIndex(index, m_table->GetIndexes()->GetIndexMetadata(0), false, true);
            // The ETIndex receives the shared table reference together with the index it takes
            // over.
            return Support::MakeAutoPtr<ETIndex>(m_tableRef, std::move(index), nullptr, false);
        }

        IndexedMemoryTable* m_table = nullptr;
        Support::SharedPtr<DSIExtSimpleResultSet> m_tableRef;
        SourceExecutorContext m_executor;
        DSIExtExecutorContext* m_context = &m_executor;
    };

    // A bookmark held m times by one source and n times by the other comes out min(m, n) times. In
    // the first case 2 is held two and three times and comes out twice, while 1 and 7 have no
    // partner.
    TEST_F(BookmarkSourceTest, AnIntersectionReturnsEachCommonBookmarkAsOftenAsBothSourcesHoldIt)
    {
        struct Case
        {
            const char* m_name;
            Bookmarks m_first;
            Bookmarks m_second;
            bool m_sorted;
            Bookmarks m_expected;
        };
        const Case cases[] = {
            {"duplicates on both sides", {1, 2, 2, 5}, {2, 2, 2, 5, 7}, true, {2, 2, 5}},
            // A returned pair is used up on both sides.
            {"more duplicates first", {2, 2, 2, 3}, {2, 3}, true, {2, 3}},
            {"more duplicates second", {2, 3}, {2, 2, 2, 3}, true, {2, 3}},
            // Unsorted operands are sorted first; equal bookmarks all stay.
            {"unsorted operands", {5, 2, 1, 2}, {7, 2, 5, 2, 2}, false, {2, 2, 5}},
            {"nothing in common", {1, 3, 5}, {2, 4, 6}, true, {}},
            {"an empty first source", {}, {1, 2}, true, {}},
            {"an empty second source", {1, 2}, {}, true, {}},
            {"one bookmark each", {4}, {4}, true, {4}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.m_name);
            auto first = Support::MakeAutoPtr<ListSource>(test.m_first, test.m_sorted);
            auto second = Support::MakeAutoPtr<ListSource>(test.m_second, test.m_sorted);
            // The plain pointers are taken before the sources are moved into the intersection,
            // since the counters are read from them afterwards.
            ListSource* firstList = first.Get();
            ListSource* secondList = second.Get();
            ETBookmarkSourceIntersection intersection(std::move(first), std::move(second), m_context, false);
            // An operand that says it is sorted is used as it is. Otherwise the intersection puts
            // a sort node over it, and the child seen from outside is that node.
            const ETNodeType wrapped = test.m_sorted ? ET_NT_INDEX_BOOKMARK_SOURCE : ET_NT_SORTED_BOOKMARK_SOURCE;
            EXPECT_EQ(wrapped, intersection.GetChild(0)->GetNodeType());
            EXPECT_EQ(wrapped, intersection.GetChild(1)->GetNodeType());
            EXPECT_TRUE(intersection.IsSorted());
            EXPECT_FALSE(intersection.GetBookmarkSourceFlag());

            intersection.Open();
            EXPECT_EQ(test.m_expected, Drain(intersection));
            // Asking again past the end must still answer false, and from then on there is no
            // current bookmark to get.
            EXPECT_FALSE(intersection.MoveNext());
            EXPECT_EQ("InvalidOperation:GetBookmark", KeyAndFirstParameter([&] { intersection.GetBookmark(); }));

            // A second pass gives the same; neither operand reported a change.
            EXPECT_FALSE(intersection.Reset());
            EXPECT_EQ(test.m_expected, Drain(intersection));
            intersection.Close();
            // The second pass went through Reset alone, so the operand was opened just once
            // although it was read twice.
            EXPECT_EQ(1, firstList->m_opens);
            EXPECT_EQ(1, secondList->m_closes);
        }
    }

    TEST_F(BookmarkSourceTest, AnEmptySideLeavesTheOtherOnItsFirstBookmark)
    {
        auto first = Support::MakeAutoPtr<ListSource>(Bookmarks{}, true);
        auto second = Support::MakeAutoPtr<ListSource>(Bookmarks{3, 4, 5}, true);
        ListSource* secondList = second.Get();
        ETBookmarkSourceIntersection intersection(std::move(first), std::move(second), m_context, false);
        intersection.Open();
        EXPECT_FALSE(intersection.MoveNext());
        // One move on the second source is enough to position it. Once the first proves empty, it
        // is not read any further and still stands on 3.
        EXPECT_EQ(1, secondList->m_moves);
        EXPECT_EQ(3, RowOf(secondList->GetBookmark()));
    }

    TEST_F(BookmarkSourceTest, AnIntersectionResetsBothSidesAndReportsAChangeOfEither)
    {
        auto first = Support::MakeAutoPtr<ListSource>(Bookmarks{1, 2}, true);
        auto second = Support::MakeAutoPtr<ListSource>(Bookmarks{2, 3}, true);
        ListSource* firstList = first.Get();
        ListSource* secondList = second.Get();
        ETBookmarkSourceIntersection intersection(std::move(first), std::move(second), m_context, false);
        intersection.Open();
        EXPECT_EQ(Bookmarks{2}, Drain(intersection));
        // The change is made below the intersection: the second list becomes {1}, which shares 1
        // with the first list {1, 2}. The new result shows that Reset made both sides start again.
        secondList->m_changed = true;
        secondList->m_bookmarks = {1};
        EXPECT_TRUE(intersection.Reset());
        EXPECT_EQ(Bookmarks{1}, Drain(intersection));
        firstList->m_changed = true;
        // Since ListSource keeps its flag, the second one is switched off here so that the change
        // reported next can come only from the first.
        secondList->m_changed = false;
        EXPECT_TRUE(intersection.Reset());
    }

    TEST_F(BookmarkSourceTest, AnIntersectionDeletedThroughTheTablesInterfaceDeletesTheSecondSourceThenTheFirst)
    {
        Bookmarks destroyed;
        auto first = Support::MakeAutoPtr<ListSource>(Bookmarks{1}, true);
        auto second = Support::MakeAutoPtr<ListSource>(Bookmarks{2}, true);
        first->m_destroyed = &destroyed;
        second->m_destroyed = &destroyed;
        // The intersection is held by its interface type, so deletion has to reach the derived
        // class and its two operands through that type.
        Support::AutoPtr<DSIExtBookmarkSource> source(
            new ETBookmarkSourceIntersection(std::move(first), std::move(second), m_context, false));
        // This is the smart pointer's Reset, which deletes the object, and not the Reset of a
        // bookmark source.
        source.Reset();
        EXPECT_EQ((Bookmarks{2, 1}), destroyed);
    }

    TEST_F(BookmarkSourceTest, SourcesOfDifferentBookmarkLengthsOrNoSourceAreRefused)
    {
        ShortComparator shorter;
        // The second operand has four-byte bookmarks and the first has row numbers, so the two
        // could not be compared with one another.
        EXPECT_THROW(ETBookmarkSourceIntersection(Support::MakeAutoPtr<ListSource>(Bookmarks{1}, true),
                                                  Support::MakeAutoPtr<ListSource>(Bookmarks{1}, true, &shorter), nullptr,
                                                  false),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETBookmarkSourceIntersection(nullptr, Support::MakeAutoPtr<ListSource>(Bookmarks{1}, true), nullptr,
                                                  false),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETBookmarkSourceIntersection(Support::MakeAutoPtr<ListSource>(Bookmarks{1}, true), nullptr, nullptr,
                                                  false),
                     QRInvalidArgumentException);
        // The cached source needs both a source and a context. Each of these two calls leaves out
        // one of them.
        EXPECT_THROW(ETCachedBookmarkSource(m_context, nullptr, false), QRInvalidArgumentException);
        EXPECT_THROW(ETCachedBookmarkSource(nullptr, Support::MakeAutoPtr<ListSource>(Bookmarks{1}, false), false),
                     QRInvalidArgumentException);
        // Here the base class constructor refuses the null comparator, with an invalid-operation
        // error instead of the invalid-argument one expected above.
        EXPECT_EQ("InvalidOperation:DSIExtBookmarkSource",
                  KeyAndFirstParameter([] { ListSource(Bookmarks{}, true, nullptr); }));
    }

    TEST_F(BookmarkSourceTest, ACachedSourceReadsItsSourceOnceAndAgainOnlyAfterAChange)
    {
        auto list = Support::MakeAutoPtr<ListSource>(Bookmarks{4, 1, 3}, false);
        ListSource* source = list.Get();
        ETCachedBookmarkSource cached(m_context, std::move(list), false);
        EXPECT_EQ(ET_NT_CACHED_BOOKMARK_SOURCE, cached.GetNodeType());
        EXPECT_EQ(source, cached.GetChild(0));
        EXPECT_THROW(cached.GetChild(1), QRInvalidArgumentException);
        EXPECT_FALSE(cached.IsSorted());
        EXPECT_TRUE(cached.GetBookmarkSourceFlag());

        cached.Open();
        // Open alone reads the source to its end: three bookmarks and the move that finds no more.
        // The count is still 4 after three passes, which shows that those passes used the cache.
        EXPECT_EQ(4, source->m_moves);
        EXPECT_EQ(3u, cached.GetCachedCount());
        // The cache keeps the order of its source and does not sort.
        EXPECT_EQ((Bookmarks{4, 1, 3}), Drain(cached));

        // No change below: the same bookmarks from the cache, the source not read.
        EXPECT_FALSE(cached.Reset());
        EXPECT_EQ((Bookmarks{4, 1, 3}), Drain(cached));
        EXPECT_FALSE(cached.Reset());
        EXPECT_EQ((Bookmarks{4, 1, 3}), Drain(cached));
        EXPECT_EQ(4, source->m_moves);

        // A change refills the cache.
        source->m_changed = true;
        // The old list has been drained and copied by now, so replacing it is harmless to the
        // cache until Reset asks the source whether it changed.
        source->m_bookmarks = {9};
        EXPECT_TRUE(cached.Reset());
        EXPECT_EQ(Bookmarks{9}, Drain(cached));

        cached.Close();
        // Closing empties the cache, so the bookmarks do not outlast the open state.
        EXPECT_EQ(0u, cached.GetCachedCount());
        EXPECT_EQ(1, source->m_closes);
    }

    TEST_F(BookmarkSourceTest, ASortedSourceKeepsEqualBookmarksAndSortsAgainAfterAChange)
    {
        auto list = Support::MakeAutoPtr<ListSource>(Bookmarks{3, 1, 3, 2, 1}, false);
        ListSource* source = list.Get();
        ETSortedBookmarkSource sorted(m_context, std::move(list), false);
        EXPECT_TRUE(sorted.IsSorted());
        EXPECT_FALSE(sorted.GetBookmarkSourceFlag());
        sorted.Open();
        // The two 1s and the two 3s survive the sort. Dropping equal bookmarks would break the
        // intersection's count of duplicates.
        EXPECT_EQ((Bookmarks{1, 1, 2, 3, 3}), Drain(sorted));
        EXPECT_FALSE(sorted.Reset());
        EXPECT_EQ((Bookmarks{1, 1, 2, 3, 3}), Drain(sorted));
        source->m_changed = true;
        source->m_bookmarks = {8, 7};
        // The new list {8, 7} is out of order on purpose: refilling without sorting again would
        // return 8 first.
        EXPECT_TRUE(sorted.Reset());
        EXPECT_EQ((Bookmarks{7, 8}), Drain(sorted));
        sorted.Close();
    }

    TEST_F(BookmarkSourceTest, ManyBookmarksSpanSeveralCacheBlocksInOrder)
    {
        // 20,000 eight-byte bookmarks fill more than one 64 KiB block.
        Bookmarks descending;
        // Together they take 160,000 bytes against 65,536 for a block. The descending order puts
        // the smallest row last, so the sort has to move bookmarks across blocks.
        for (quarn_int64 row = 20000; row > 0; --row)
        {
            descending.push_back(row);
        }
        ETSortedBookmarkSource sorted(m_context, Support::MakeAutoPtr<ListSource>(descending, false), false);
        sorted.Open();
        const Bookmarks rows = Drain(sorted);
        // The size is asserted first so that a short or long result stops the test before the
        // element comparison. Position i must then hold row i + 1.
        ASSERT_EQ(20000u, rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            ASSERT_EQ(static_cast<quarn_int64>(i + 1), rows[i]);
        }
        sorted.Close();
    }

    TEST_F(BookmarkSourceTest, AnIndexSourceOfAnEmptySeekEndsAtOnce)
    {
        // A table without rows gives an index without entries.
        MakeTable(false);
        ETIndexBookmarkSource source(ReadIndex(), nullptr, false);
        source.Open();
        EXPECT_FALSE(source.MoveNext());
        EXPECT_EQ("InvalidOperation:GetBookmark", KeyAndFirstParameter([&] { source.GetBookmark(); }));
        source.Close();
    }

    TEST_F(BookmarkSourceTest, AnIndexSourceGivesTheTableBookmarksOfTheEntriesTheScreeningFindsTrue)
    {
        MakeTable(true);
        // Key order of the entries: rows 0, 3 (A 0), 1, 4 (A 1), 2, 5 (A 2).
        {
            // With no screening predicate the index is the only child, and each entry passes.
            ETIndexBookmarkSource source(ReadIndex(), nullptr, true);
            EXPECT_EQ(1u, source.GetChildCount());
            EXPECT_EQ(ET_NT_INDEX, source.GetChild(0)->GetNodeType());
            EXPECT_THROW(source.GetChild(1), QRInvalidArgumentException);
            EXPECT_TRUE(source.GetBookmarkSourceFlag());
            // The entries follow the key, not the row number, so the bookmarks come out as 0, 3, 1
            // and so on. The source must not claim to be sorted.
            EXPECT_FALSE(source.IsSorted());
            source.Open();
            EXPECT_EQ((Bookmarks{0, 3, 1, 4, 2, 5}), Drain(source));
            EXPECT_FALSE(source.Reset());
            EXPECT_EQ((Bookmarks{0, 3, 1, 4, 2, 5}), Drain(source));
            source.Close();
        }
        // UNKNOWN drops a row as FALSE does.
        {
            // The three answers repeat over the six entries: 0 TRUE, 3 UNKNOWN, 1 FALSE, 4 TRUE, 2
            // UNKNOWN, 5 FALSE. That leaves rows 0 and 4.
            auto condition =
                Support::AutoPtr<ETBooleanExpr>(new ScriptedCondition({ET_TRUE, ET_UNKNOWN, ET_FALSE}));
            ScriptedCondition* script = static_cast<ScriptedCondition*>(condition.Get());
            auto predicate = Support::MakeAutoPtr<ETScreeningPredicate>(std::move(condition));
            ETScreeningPredicate* screening = predicate.Get();
            ETIndexBookmarkSource source(ReadIndex(), std::move(predicate), false);
            EXPECT_EQ(2u, source.GetChildCount());
            // The second child is the condition inside the predicate, not the predicate itself,
            // and is present only when there is screening.
            EXPECT_EQ(script, source.GetChild(1));
            source.Open();
            EXPECT_TRUE(script->IsOpen());
            EXPECT_EQ((Bookmarks{0, 4}), Drain(source));
            // The predicate starts out invalid: the first Reset reports a
            // change; a later one only when an outer row moved again.
            EXPECT_TRUE(source.Reset());
            EXPECT_FALSE(source.Reset());
            // Marking the predicate invalid stands for a moved outer row. The Reset just before
            // had answered false, so the next true comes from this call.
            screening->SetInvalid(true);
            EXPECT_TRUE(source.Reset());
            source.Close();
            EXPECT_FALSE(script->IsOpen());
        }
    }

    TEST_F(BookmarkSourceTest, AnIndexWithoutTableBookmarksOrComparatorMakesNoSource)
    {
        std::vector<Row> rows{{Cell(quarn_int64(1))}};
        // M_tableBookmarks is left at its default here, unlike in MakeTable.
        FakeIndexSpec spec{u"I", {0}, {0}};
        auto* table = new IndexedMemoryTable(u"T", {{u"A", SQL_INTEGER}}, rows, {spec});
        Support::SharedPtr<DSIExtSimpleResultSet> ref(table);
        Support::AutoPtr<DSIExtIndex> index;
        table->OpenIndex(index, table->GetIndexes()->GetIndexMetadata(0), false, true);
        // The fake gives a comparator only with table bookmarks.
        EXPECT_EQ("InvalidOperation:DSIExtBookmarkSource", KeyAndFirstParameter([&] {
                      ETIndexBookmarkSource(Support::MakeAutoPtr<ETIndex>(ref, std::move(index), nullptr, false), nullptr,
                                            false);
                  }));
        // A missing index is refused as an invalid argument, while an index without a comparator
        // is an invalid operation.
        EXPECT_THROW(ETIndexBookmarkSource(nullptr, nullptr, false), QRInvalidArgumentException);
    }

    TEST_F(BookmarkSourceTest, ASortedIndexSourceIsReadDirectlyByTheIntersection)
    {
        MakeTable(true, true);
        ETIndexBookmarkSource probe(ReadIndex(), nullptr, false);
        EXPECT_TRUE(probe.IsSorted());
        // The list {1, 2, 9} is in order but says it is not, and it still gets a sort node. The
        // choice rests on IsSorted, not on the bookmarks.
        ETBookmarkSourceIntersection intersection(Support::MakeAutoPtr<ETIndexBookmarkSource>(ReadIndex(), nullptr, false),
                                                  Support::MakeAutoPtr<ListSource>(Bookmarks{1, 2, 9}, false), m_context,
                                                  false);
        EXPECT_EQ(ET_NT_INDEX_BOOKMARK_SOURCE, intersection.GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_SORTED_BOOKMARK_SOURCE, intersection.GetChild(1)->GetNodeType());
    }

    class IndexedTableTest : public BookmarkSourceTest
    {
    protected:
        /// Column B of every row left.
        static std::vector<quarn_int64> ColumnB(ETIndexedTable& io_table)
        {
            // The type is declared before the request built on its plain pointer, so it is
            // destroyed after it.
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
            ETDataRequest request(type.Get(), false);
            std::vector<quarn_int64> values;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            while (io_table.Move(next))
            {
                // Columns count from 0, so 1 is B.
                io_table.RetrieveData(1, request);
                quarn_int32 value = 0;
                // An INTEGER fills four bytes, so it is copied into a quarn_int32 and widened only
                // when it is stored.
                std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
                values.push_back(value);
            }
            return values;
        }
    };

    TEST_F(IndexedTableTest, ReadsTheRowsItsSourceNamesInTheSourcesOrder)
    {
        MakeTable(true);
        // Row 7 does not exist: the table passes over it.
        auto list = Support::MakeAutoPtr<ListSource>(Bookmarks{2, 0, 7, 5}, false);
        ListSource* source = list.Get();
        ETIndexedTable table(m_tableRef, std::move(list), false);
        EXPECT_EQ(ET_NT_INDEXED_TABLE, table.GetNodeType());
        EXPECT_EQ(source, table.GetChild(0));
        EXPECT_THROW(table.GetChild(1), QRInvalidArgumentException);
        quarn_uint64 count = 0;
        // The table gives no row count, as it cannot tell beforehand how many of the bookmarks
        // name an existing row.
        EXPECT_FALSE(table.GetRowCount(count));

        table.Open(ETRelationalExpr::Context());
        // Opening the table leaves the source unopened. By the end of the first read it has been
        // opened.
        EXPECT_EQ(0, source->m_opens);
        EXPECT_EQ((std::vector<quarn_int64>{20, 0, 50}), ColumnB(table));
        // Row 7 was looked up as well, so it is the table that finds it missing and goes on to row
        // 5.
        EXPECT_EQ((Bookmarks{2, 0, 7, 5}), m_table->m_bookmarksRead);
        table.Close();
        EXPECT_EQ(1, source->m_closes);

        // A later Open attaches the source again.
        table.Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<quarn_int64>{20, 0, 50}), ColumnB(table));
        // One open for each time the table was opened and read. The source starts from its first
        // bookmark again because its Close rewound it.
        EXPECT_EQ(2, source->m_opens);
        table.Close();
    }

    TEST_F(IndexedTableTest, AnIndexedTableOverAnIntersectionOfIndexSources)
    {
        MakeTable(true);
        // Rows with A = 1 (1, 4) and rows 4 and 5.
        auto screened = Support::AutoPtr<ETBooleanExpr>(new ScriptedCondition({ET_FALSE, ET_FALSE, ET_TRUE, ET_TRUE,
                                                                               ET_FALSE, ET_FALSE}));
        ETIndexedTable table(
            m_tableRef,
            Support::MakeAutoPtr<ETBookmarkSourceIntersection>(
                Support::MakeAutoPtr<ETIndexBookmarkSource>(
                    ReadIndex(), Support::MakeAutoPtr<ETScreeningPredicate>(std::move(screened)), false),
                Support::MakeAutoPtr<ListSource>(Bookmarks{5, 4}, false), m_context, false),
            false);
        table.Open(ETRelationalExpr::Context());
        // The entries come as rows 0, 3, 1, 4, 2, 5, so the third and fourth answers let 1 and 4
        // through. The list is sorted to 4, 5. Only row 4 is common, and its B is 40.
        EXPECT_EQ((std::vector<quarn_int64>{40}), ColumnB(table));
        table.Close();
    }

    TEST_F(IndexedTableTest, RefusesOtherCursorsDirectionsAndNoSource)
    {
        MakeTable(true);
        auto list = Support::MakeAutoPtr<ListSource>(Bookmarks{1}, true);
        ListSource* source = list.Get();
        ETIndexedTable table(m_tableRef, std::move(list), false);
        // The refused Open does not spoil the table: the default context is accepted right after
        // it.
        EXPECT_THROW(table.Open(ETRelationalExpr::Context::ForCursorType(1)), QRInvalidArgumentException);
        table.Open(ETRelationalExpr::Context());
        ETMoveRequest previous;
        // Any direction other than the next row will do here, since the table follows its source
        // forwards only.
        previous.m_direction = 3;
        EXPECT_THROW(table.Move(previous), QRInvalidArgumentException);
        // Refused before the source was touched.
        EXPECT_EQ(0, source->m_opens);
        table.Close();
        EXPECT_THROW(ETIndexedTable(m_tableRef, nullptr, false), QRInvalidArgumentException);
    }
}
}
