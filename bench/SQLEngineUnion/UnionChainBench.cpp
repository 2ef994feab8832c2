// The cost of a UNION chain against its length: one statement of N branches
// "SELECT A FROM Bk" (a table of one row each) joined by UNION ALL (or
// UNION), run from its text to its last row over the in-memory tables of the
// engine's tests.
// A left-deep chain must cost each level a constant amount, so the time
// grows about linearly with N.
#include <benchmark/benchmark.h>

#include <string>

#include "ETSqlRunSupport.h"

namespace
{
    /// The engine's run fixture outside a test: the same tables and steps.
    class UnionChainRunner : public QuarnSqlRunTest::SqlRunFixture
    {
    public:
        explicit UnionChainRunner(int in_branches)
        {
            SetUpTestSuite();
            for (int k = 0; k < in_branches; ++k)
            {
                const std::string name = "B" + std::to_string(k);
                const std::u16string wide(name.begin(), name.end());
                AddTable(wide.c_str(), {{u"A", SQL_INTEGER}}, {{QuarnSqlRunTest::Cell(static_cast<quarn_int64>(k))}});
            }
        }
        ~UnionChainRunner() override { TearDownTestSuite(); }

        size_t RunRows(const std::u16string& in_sql) { return Run(in_sql.c_str()).size(); }

    private:
        void TestBody() override {}
    };

    std::u16string Chain(int in_branches, const char* in_operator)
    {
        std::string text;
        for (int branch = 0; branch < in_branches; ++branch)
        {
            if (0 != branch)
            {
                text += std::string(" ") + in_operator + " ";
            }
            text += "SELECT A FROM B" + std::to_string(branch);
        }
        return std::u16string(text.begin(), text.end());
    }

    void RunChain(benchmark::State& io_state, const char* in_operator)
    {
        const int branches = static_cast<int>(io_state.range(0));
        UnionChainRunner runner(branches);
        const std::u16string sql = Chain(branches, in_operator);
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(runner.RunRows(sql));
        }
        io_state.counters["branches"] = branches;
        io_state.SetComplexityN(branches);
    }

    void BM_UnionAllChain(benchmark::State& io_state) { RunChain(io_state, "UNION ALL"); }
    void BM_UnionChain(benchmark::State& io_state) { RunChain(io_state, "UNION"); }
}

BENCHMARK(BM_UnionAllChain)->Arg(8)->Arg(16)->Arg(24)->Arg(28)->Arg(32)->Arg(40)->Arg(100)->Arg(200)
    ->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_UnionChain)->Arg(8)->Arg(16)->Arg(24)->Arg(28)->Arg(32)->Arg(40)->Arg(100)->Arg(200)
    ->Unit(benchmark::kMillisecond)->Complexity();
