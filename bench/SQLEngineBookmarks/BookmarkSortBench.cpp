// 1 M row-number bookmarks through ETSortedBookmarkSource: Open copies them
// into its swap-managed cache and sorts them with the merge sort; the drain
// reads them back in order. Args: 0 random order, 1 descending. Counter:
// bookmarks per second over Open and the drain (filling the list is not
// timed).
#include <benchmark/benchmark.h>

#include "IndexedMemoryTable.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETBookmarkSource.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    constexpr quarn_int64 BOOKMARKS = 1000000;

    /// Row-number bookmarks as the fake indexed tables of the tests have them.
    using QuarnSqlRunTest::RowNumberComparator;

    /// A data-engine context without a statement, whose memory context the
    /// cache counts against.
    class BenchEngineContext : public DSIExtDataEngineContext
    {
    };

    class BenchExecutorContext : public DSIExtExecutorContext
    {
    public:
        BenchExecutorContext() :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(new BenchEngineContext()), nullptr, nullptr)
        {
        }
    };

    /// An unsorted list of bookmarks, as an index in key order gives them.
    class ListSource : public ETBookmarkSource
    {
    public:
        ListSource(const std::vector<quarn_int64>& in_bookmarks, IBookmarkComparator* in_comparator) :
            ETBookmarkSource(in_comparator), m_bookmarks(in_bookmarks)
        {
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
        ETNodeType GetNodeType() const override { return ET_NT_INDEX_BOOKMARK_SOURCE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ListSource"); }
        void Open() override { m_position = 0; }
        void Close() override { m_currentBookmark = nullptr; }
        bool IsSorted() override { return false; }
        bool GetBookmarkSourceFlag() override { return false; }
        bool MoveNext() override
        {
            if (m_position >= m_bookmarks.size())
            {
                m_currentBookmark = nullptr;
                return false;
            }
            m_currentBookmark = reinterpret_cast<const quarn_uint8*>(&m_bookmarks[m_position++]);
            return true;
        }
        bool Reset() override
        {
            m_position = 0;
            m_currentBookmark = nullptr;
            return false;
        }

    private:
        const std::vector<quarn_int64>& m_bookmarks;
        size_t m_position = 0;
    };

    void BM_BookmarkSort(benchmark::State& io_state)
    {
        std::vector<quarn_int64> bookmarks(BOOKMARKS);
        for (quarn_int64 i = 0; i < BOOKMARKS; ++i)
        {
            bookmarks[static_cast<size_t>(i)] = BOOKMARKS - i;
        }
        if (0 == io_state.range(0))
        {
            std::mt19937_64 random(7);
            std::shuffle(bookmarks.begin(), bookmarks.end(), random);
        }
        RowNumberComparator comparator;
        BenchExecutorContext executor;
        quarn_int64 last = 0;
        for (auto _ : io_state)
        {
            ETSortedBookmarkSource sorted(&executor, Quarn::Support::MakeAutoPtr<ListSource>(bookmarks, &comparator), false);
            sorted.Open();
            while (sorted.MoveNext())
            {
                std::memcpy(&last, sorted.GetBookmark(), sizeof(last));
            }
            benchmark::DoNotOptimize(last);
            sorted.Close();
        }
        if (BOOKMARKS != last)
        {
            io_state.SkipWithError("the last bookmark is not the largest");
        }
        io_state.counters["bookmarks_per_s"] =
            benchmark::Counter(static_cast<double>(BOOKMARKS * io_state.iterations()), benchmark::Counter::kIsRate);
    }

    BENCHMARK(BM_BookmarkSort)->ArgName("descending")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
}
