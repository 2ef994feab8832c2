// Parse, build and optimize of generated SQL with thousands of terms, over
// the in-memory tables of the engine's run tests (T: A INTEGER, B VARCHAR):
// - SELECT (SELECT A + 1 + 1 ... FROM T) FROM T, whose sub-query's select
//   list goes through the outer-reference rewrite;
// - SELECT CASE WHEN A = 2 THEN 0 WHEN A = 3 THEN 1 ... ELSE -1 END FROM T,
//   whose WHEN conditions go through the filter pass.
// Each at 1,000 to 8,000 terms; the counter "per_term" (the time of one
// preparation over its terms) should not grow with the terms.
#include <benchmark/benchmark.h>

#include "ETSqlRunSupport.h"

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
            benchmark::DoNotOptimize(built.Get());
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
}
