// Parse, build and optimize of generated SQL with thousands of terms, over
// the in-memory tables of the engine's run tests (T: A INTEGER, B VARCHAR),
// and then the result's description, as a prepare makes it:
// - SELECT (SELECT A + 1 + 1 ... FROM T) FROM T, whose sub-query's select
//   list goes through the outer-reference rewrite;
// - SELECT CASE WHEN A = 2 THEN 0 WHEN A = 3 THEN 1 ... ELSE -1 END FROM T,
//   whose WHEN conditions go through the filter pass;
// - SELECT A FROM T WHERE A IN (?, ?, ...), each marker typed by the list;
// - SELECT * FROM (SELECT * FROM (... T ...) a0) a1 ..., derived tables
//   nested up to the engine's limit of nesting;
// - SELECT A FROM T UNION ALL SELECT A FROM T ..., a chain of branches.
// Each at sizes a few times apart; the counter "per_term" (the time of one
// preparation over its terms) should not grow with the terms.
#include <benchmark/benchmark.h>

#include "ETSqlRunSupport.h"
#include "SQLEngine/Results/ETResultFactoryHelper.h"

#include <string>

namespace
{
    using namespace QuarnSqlRunTest;

    class PrepareWorld : public SqlRunFixture
    {
    public:
        PrepareWorld()
        {
            SetUpTestSuite();
            AddDefaultTables();
        }
        ~PrepareWorld() override { TearDownTestSuite(); }

        void TestBody() override {}

        /// Parse, build and optimize; every tree is dropped afterwards.
        void Prepare(const std::u16string& in_sql)
        {
            AutoPtr<PSRootParseNode> tree = ParseStatement(&m_connection, quarn_wstring(in_sql.c_str()), true);
            AEStatementBuilder builder(&Engine());
            AutoPtr<AEStatement> built = builder.Build(tree->GetRootNode());
            tree.Reset();
            SharedPtr<RunExecutorContext> executor(new RunExecutorContext(Engine().GetContext()));
            executor->SetWarningListener(&m_listener);
            AEQuarnOptimizer(executor.Get(), 1).Optimize(built.Get());
            AutoPtr<ETResultFactory> factory = ETResultFactoryHelper::CreateResultFactory(built.Get(), executor.Get());
            AutoPtr<DSI::IColumns> columns = factory->CreatePreparedResultMetadata();
            benchmark::DoNotOptimize(columns.Get());
        }
    };

    std::u16string Wide(const std::string& in_text) { return std::u16string(in_text.begin(), in_text.end()); }

    std::u16string SumChainInSubQuery(int in_terms)
    {
        std::string sql = "SELECT (SELECT A";
        for (int i = 1; i < in_terms; ++i)
        {
            sql += " + 1";
        }
        return Wide(sql + " FROM T) FROM T");
    }

    std::u16string ManyWhenClauses(int in_terms)
    {
        std::string sql = "SELECT CASE";
        for (int i = 0; i < in_terms; ++i)
        {
            sql += " WHEN A = " + std::to_string(i + 2) + " THEN " + std::to_string(i);
        }
        return Wide(sql + " ELSE -1 END FROM T");
    }

    std::u16string InListOfMarkers(int in_terms)
    {
        std::string sql = "SELECT A FROM T WHERE A IN (?";
        for (int i = 1; i < in_terms; ++i)
        {
            sql += ", ?";
        }
        return Wide(sql + ")");
    }

    std::u16string NestedDerivedTables(int in_terms)
    {
        std::string sql = "SELECT * FROM T";
        for (int i = 0; i < in_terms; ++i)
        {
            sql = "SELECT * FROM (" + sql + ") a" + std::to_string(i);
        }
        return Wide(sql);
    }

    std::u16string UnionAllChain(int in_terms)
    {
        std::string sql = "SELECT A FROM T";
        for (int i = 1; i < in_terms; ++i)
        {
            sql += " UNION ALL SELECT A FROM T";
        }
        return Wide(sql);
    }

    void Run(benchmark::State& io_state, std::u16string (*in_text)(int))
    {
        PrepareWorld world;
        const int terms = static_cast<int>(io_state.range(0));
        const std::u16string sql = in_text(terms);
        for (auto _ : io_state)
        {
            world.Prepare(sql);
        }
        // Seconds per term of one preparation.
        io_state.counters["per_term"] = benchmark::Counter(
            static_cast<double>(terms), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    void BM_PrepareSumChainInSubQuery(benchmark::State& io_state) { Run(io_state, SumChainInSubQuery); }
    BENCHMARK(BM_PrepareSumChainInSubQuery)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

    void BM_PrepareCaseWithManyWhenClauses(benchmark::State& io_state) { Run(io_state, ManyWhenClauses); }
    BENCHMARK(BM_PrepareCaseWithManyWhenClauses)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

    void BM_PrepareInListOfMarkers(benchmark::State& io_state) { Run(io_state, InListOfMarkers); }
    BENCHMARK(BM_PrepareInListOfMarkers)->Arg(6644)->Arg(29977)->Unit(benchmark::kMillisecond);

    void BM_PrepareNestedDerivedTables(benchmark::State& io_state) { Run(io_state, NestedDerivedTables); }
    BENCHMARK(BM_PrepareNestedDerivedTables)->Arg(760)->Arg(1520)->Unit(benchmark::kMillisecond);

    void BM_PrepareUnionAllChain(benchmark::State& io_state) { Run(io_state, UnionAllChain); }
    BENCHMARK(BM_PrepareUnionAllChain)->Arg(2250)->Arg(9000)->Unit(benchmark::kMillisecond);
}
