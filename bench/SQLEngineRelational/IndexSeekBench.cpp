// Index seeks of the engine over a fake data engine (IndexedMemoryTable.h):
// a join of 10,000 outer rows with a 1,000,000-row table by equality on its
// indexed key, read as a nested loop of seeks with index use on and as the
// hash join it becomes with index use off (rows per second of the join's
// output; the same over 100,000 inner rows for scale), and the cost of generating a seek condition when nothing it
// depends on changed.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ETSqlRunSupport.h"
#include "ETValueTestSupport.h"
#include "IndexedMemoryTable.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Value/ETSeekConditionGenerator.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnSqlRunTest;

    const quarn_int64 INNER_ROWS = 1000000;
    const quarn_int64 OUTER_ROWS = 10000;

    /// The engine over T (A INTEGER, B INTEGER) of a million rows with an
    /// index on A that holds both columns, and U (C INTEGER) of the outer keys.
    class SeekEngine : public SqlRunFixture
    {
    public:
        explicit SeekEngine(const char16_t* in_indexUse, quarn_int64 in_innerRows = INNER_ROWS)
        {
            Engine().SetProperty(DSIEXT_DATAENGINE_TABLE_MATERIALIZER, QuarnDsiExtFrameTest::Text(in_indexUse));
            std::vector<Row> inner;
            inner.reserve(static_cast<size_t>(in_innerRows));
            for (quarn_int64 r = 0; r < in_innerRows; ++r)
            {
                inner.push_back({Cell(r), Cell(r * 2)});
            }
            FakeIndexSpec index{u"IA", {0}, {0, 1}};
            m_inner = new IndexedMemoryTable(u"T", {{u"A", SQL_INTEGER}, {u"B", SQL_INTEGER}}, std::move(inner), {index});
            Engine().m_tables["T"] = SharedPtr<DSIExtResultSet>(m_inner);
            std::vector<Row> outer;
            for (quarn_int64 r = 0; r < OUTER_ROWS; ++r)
            {
                outer.push_back({Cell((r * 7919) % INNER_ROWS)});
            }
            Engine().m_tables["U"] = SharedPtr<DSIExtResultSet>(
                new IndexedMemoryTable(u"U", {{u"C", SQL_INTEGER}}, std::move(outer), {}));
            // The index's sorted map is built once, outside the timed runs.
            Support::AutoPtr<DSIExtIndex> opened;
            m_inner->OpenIndex(opened, m_inner->GetIndexes()->GetIndexMetadata(0), false, false);
        }

        void TestBody() override {}

        /// Materializes and reads the join once; the rows read.
        quarn_int64 RunJoin()
        {
            AutoPtr<ETStatement> tree = Materialize(Build(u"SELECT T.B FROM U, T WHERE T.A = U.C"));
            ETQuery* query = static_cast<ETQuery*>(tree.Get());
            query->GetMemoryManager()->Allocate();
            ETRelationalExpr* root = query->GetRelationalExpr();
            root->Open(ETRelationalExpr::Context());
            ETDataRequest request(root->GetColumn(0)->GetMetadata(), false);
            request.SetMaxSize(-1);
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            quarn_int64 rows = 0;
            quarn_int64 sum = 0;
            while (root->Move(next))
            {
                root->RetrieveData(0, request);
                sum += *static_cast<const quarn_int32*>(request.GetSqlData()->GetBuffer());
                ++rows;
            }
            benchmark::DoNotOptimize(sum);
            root->Close();
            query->GetMemoryManager()->Deallocate();
            m_statements.clear();
            return rows;
        }

        IndexedMemoryTable* m_inner;
    };

    void InitializePlatformOnce()
    {
        static const bool s_done = [] {
            Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER);
            return true;
        }();
        (void)s_done;
    }

    void BM_EqualityJoin(benchmark::State& io_state, const char16_t* in_indexUse, quarn_int64 in_innerRows)
    {
        InitializePlatformOnce();
        SeekEngine engine(in_indexUse, in_innerRows);
        quarn_int64 rows = 0;
        double seconds = 0;
        for (auto _ : io_state)
        {
            const auto start = std::chrono::steady_clock::now();
            rows += engine.RunJoin();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        io_state.SetItemsProcessed(rows);
        io_state.counters["rows_per_s"] = static_cast<double>(rows) / seconds;
        io_state.counters["index_seeks"] = static_cast<double>(engine.m_inner->m_counters.m_seeks);
    }
    BENCHMARK_CAPTURE(BM_EqualityJoin, index_use_on, u"Y", INNER_ROWS)->Unit(benchmark::kMillisecond);
    BENCHMARK_CAPTURE(BM_EqualityJoin, index_use_off, u"N", INNER_ROWS)->Unit(benchmark::kMillisecond);
    // The same join over a tenth of the inner rows, for scale.
    BENCHMARK_CAPTURE(BM_EqualityJoin, index_use_on_100k, u"Y", INNER_ROWS / 10)->Unit(benchmark::kMillisecond);
    BENCHMARK_CAPTURE(BM_EqualityJoin, index_use_off_100k, u"N", INNER_ROWS / 10)->Unit(benchmark::kMillisecond);

    /// A generation of one equality segment whose value did not change.
    void BM_GenerateSeekConditionUnchanged(benchmark::State& io_state)
    {
        InitializePlatformOnce();
        SeekEngine small(u"Y", 1);
        Support::AutoPtr<Support::SqlTypeMetadata> type(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_INTEGER));
        Support::SharedPtr<ETValueExpr> value = QuarnETreeTest::ValueFeed::Of(quarn_int32(42));
        DSIExtIndexMetadata* index = small.m_inner->GetIndexes()->GetIndexMetadata(0);
        ETSeekConditionDataSources sources;
        sources.push_back(Support::MakeAutoPtr<ETPlainSeekConditionDataSource>(value, type.Get(), false));
        ETSeekConditionGenerator generator(index, std::move(sources), nullptr);
        generator.GenerateSeekCondition();
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(generator.GenerateSeekCondition());
        }
    }
    BENCHMARK(BM_GenerateSeekConditionUnchanged);
}
