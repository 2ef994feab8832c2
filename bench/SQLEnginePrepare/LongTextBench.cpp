// Long generated texts through the whole engine in process, the prepare
// (parse, build, optimize, describe) and the execution (mark the needed
// columns, materialize, open, read every row, close) timed apart, with the
// most heap the two held:
// - SELECT COUNT(*) FROM T GROUP BY A + 1, A + 2, ..., a list of N grouping
//   expressions, and SELECT A FROM T ORDER BY A + 1, A + 2, ..., N sort keys;
// - SELECT * FROM J0 JOIN J1 ON J0.A = J1.A JOIN J2 ON J1.A = J2.A ...,
//   N joins of five-row tables (each its own: the in-memory tables have one
//   cursor each), four rows of N + 1 pairs of columns, and the same
//   prepared alone;
// - SELECT NULL UNION ALL SELECT NULL ..., N branches, and the same of
//   markers (prepared only: its execution needs N bound values);
// - SELECT SUM(A + 1), SUM(A + 2), ... FROM T, N distinct aggregates, the
//   same grouped by B, and grouped and sorted by every one of them again;
//   SELECT MAX(C1), ..., MAX(CN) FROM W, a table of N columns; and
//   SELECT A + 1, A + 2, ... FROM T, N plain expressions.
// Each at N and 3N (the chain of joins at 9N too): the counters prepare_us,
// execute_us (processor time of the thread) and peak_MB (the most heap held
// above what was in use before the step) should be about three times their
// value at N, not nine.
#include <benchmark/benchmark.h>

#include "ETSqlRunSupport.h"
#include "PeakHeap.h"
#include "SQLEngine/Results/ETResultFactory.h"
#include "SQLEngine/Results/ETResultFactoryHelper.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <string>

namespace
{
    using namespace QuarnSqlRunTest;

    /// The seconds of processor time this thread has used: on a machine
    /// that others share, the steps' own cost, not the wait for a core.
    double ThreadSeconds()
    {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + (1e-9 * static_cast<double>(now.tv_nsec));
    }

    struct NeededColumns : ETResultFactory
    {
        using ETResultFactory::SetDataNeededAll;
    };

    class LongTextWorld : public SqlRunFixture
    {
    public:
        LongTextWorld(int in_joinTables, int in_wideColumns)
        {
            SetUpTestSuite();
            AddDefaultTables();
            AddCopiesOfDefaultTable("J", in_joinTables);
            if (0 < in_wideColumns)
            {
                AddWideTable(in_wideColumns);
            }
            m_executor = SharedPtr<RunExecutorContext>(new RunExecutorContext(Engine().GetContext()));
            m_executor->SetWarningListener(&m_listener);
        }
        ~LongTextWorld() override { TearDownTestSuite(); }

        void TestBody() override {}

        /// What a prepare leaves: the built and optimized statement.
        void Prepare(const std::u16string& in_sql)
        {
            AutoPtr<PSRootParseNode> tree = ParseStatement(&m_connection, quarn_wstring(in_sql.c_str()), true);
            AEStatementBuilder builder(&Engine());
            m_built = builder.Build(tree->GetRootNode());
            tree.Reset();
            AEQuarnOptimizer(m_executor.Get(), 1).Optimize(m_built.Get());
            AutoPtr<ETResultFactory> factory = ETResultFactoryHelper::CreateResultFactory(m_built.Get(), m_executor.Get());
            AutoPtr<DSI::IColumns> columns = factory->CreatePreparedResultMetadata();
            benchmark::DoNotOptimize(columns.Get());
        }

        /// The number of rows read.
        size_t Execute()
        {
            NeededColumns::SetDataNeededAll(m_built.Get());
            ETQuarnMaterializer materializer(m_executor.Get());
            AutoPtr<ETStatement> tree = materializer.Materialize(m_built.Get());
            return ReservedRows(tree.Get()).size();
        }

        void Drop() { m_built.Reset(); }

    private:
        /// W: columns C1 to CN of integers, three rows.
        void AddWideTable(int in_columns)
        {
            std::vector<ColumnSpec> columns;
            for (int i = 1; i <= in_columns; ++i)
            {
                const std::string name = "C" + std::to_string(i);
                columns.push_back({std::u16string(name.begin(), name.end()), SQL_INTEGER});
            }
            std::vector<Row> rows;
            for (quarn_int64 r = 0; r < 3; ++r)
            {
                rows.emplace_back(static_cast<size_t>(in_columns), Cell(r));
            }
            AddTable(u"W", columns, std::move(rows));
        }

        AutoPtr<AEStatement> m_built;
    };

    std::u16string Wide(const std::string& in_text) { return std::u16string(in_text.begin(), in_text.end()); }

    std::u16string GroupByList(int in_terms)
    {
        std::string sql = "SELECT COUNT(*) FROM T GROUP BY A + 1";
        for (int i = 2; i <= in_terms; ++i)
        {
            sql += ", A + " + std::to_string(i);
        }
        return Wide(sql);
    }

    std::u16string OrderByList(int in_terms)
    {
        std::string sql = "SELECT A FROM T ORDER BY A + 1";
        for (int i = 2; i <= in_terms; ++i)
        {
            sql += ", A + " + std::to_string(i);
        }
        return Wide(sql);
    }

    std::u16string JoinChain(int in_terms)
    {
        std::string sql = "SELECT * FROM J0";
        for (int i = 1; i <= in_terms; ++i)
        {
            sql += " JOIN J" + std::to_string(i) + " ON J" + std::to_string(i - 1) + ".A = J" + std::to_string(i) + ".A";
        }
        return Wide(sql);
    }

    std::u16string UnionAllOf(int in_terms, const char* in_item)
    {
        std::string sql = std::string("SELECT ") + in_item;
        for (int i = 1; i < in_terms; ++i)
        {
            sql += std::string(" UNION ALL SELECT ") + in_item;
        }
        return Wide(sql);
    }

    std::u16string UnionAllOfNulls(int in_terms) { return UnionAllOf(in_terms, "NULL"); }
    std::u16string UnionAllOfMarkers(int in_terms) { return UnionAllOf(in_terms, "?"); }

    /// The terms from 1 to N, each the pattern with its number for the #, joined
    /// by commas.
    std::string NumberedList(const char* in_pattern, int in_terms)
    {
        const std::string pattern(in_pattern);
        const size_t mark = pattern.find('#');
        std::string list;
        for (int i = 1; i <= in_terms; ++i)
        {
            list += (1 == i) ? "" : ", ";
            list += pattern.substr(0, mark) + std::to_string(i) + pattern.substr(mark + 1);
        }
        return list;
    }

    std::u16string AggregateList(int in_terms)
    {
        return Wide("SELECT " + NumberedList("SUM(A + #)", in_terms) + " FROM T");
    }

    std::u16string GroupedAggregateList(int in_terms)
    {
        return Wide("SELECT B, " + NumberedList("SUM(A + #)", in_terms) + " FROM T GROUP BY B");
    }

    std::u16string SortedAggregateList(int in_terms)
    {
        const std::string list = NumberedList("SUM(A + #)", in_terms);
        return Wide("SELECT B, " + list + " FROM T GROUP BY B ORDER BY " + list);
    }

    std::u16string MaxOfEveryColumn(int in_terms)
    {
        return Wide("SELECT " + NumberedList("MAX(C#)", in_terms) + " FROM W");
    }

    std::u16string ExpressionList(int in_terms)
    {
        return Wide("SELECT " + NumberedList("A + #", in_terms) + " FROM T");
    }

    enum class Tables
    {
        DEFAULT,
        JOINS,
        WIDE
    };

    void Run(benchmark::State& io_state, std::u16string (*in_text)(int), bool in_execute,
             Tables in_tables = Tables::DEFAULT)
    {
        const int terms = static_cast<int>(io_state.range(0));
        LongTextWorld world((Tables::JOINS == in_tables) ? terms + 1 : 0, (Tables::WIDE == in_tables) ? terms : 0);
        const std::u16string sql = in_text(terms);
        double prepareSeconds = 0;
        double executeSeconds = 0;
        double peakBytes = 0;
        size_t rows = 0;
        for (auto _ : io_state)
        {
            const long base = QuarnBench::PeakHeap::InUse();
            QuarnBench::PeakHeap::Reset();
            const double start = ThreadSeconds();
            double prepared = 0;
            try
            {
                world.Prepare(sql);
                prepared = ThreadSeconds();
                if (in_execute)
                {
                    rows = world.Execute();
                }
            }
            catch (const std::exception& e)
            {
                // A size the engine refuses (its memory limit) is a figure
                // too: the run says so instead of ending the program.
                io_state.SkipWithError(e.what());
                world.Drop();
                break;
            }
            const double executed = ThreadSeconds();
            peakBytes = std::max(peakBytes, QuarnBench::PeakHeap::Since(base));
            prepareSeconds += prepared - start;
            executeSeconds += executed - prepared;
            world.Drop();
        }
        if (io_state.error_occurred())
        {
            return;
        }
        const double iterations = static_cast<double>(io_state.iterations());
        io_state.counters["bytes"] = static_cast<double>(sql.size());
        io_state.counters["prepare_us"] = 1e6 * prepareSeconds / iterations;
        io_state.counters["execute_us"] = 1e6 * executeSeconds / iterations;
        io_state.counters["peak_MB"] = peakBytes / 1e6;
        io_state.counters["rows"] = static_cast<double>(rows);
    }

    void BM_LongGroupByList(benchmark::State& io_state) { Run(io_state, GroupByList, true); }
    BENCHMARK(BM_LongGroupByList)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond);

    void BM_LongOrderByList(benchmark::State& io_state) { Run(io_state, OrderByList, true); }
    BENCHMARK(BM_LongOrderByList)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond);

    void BM_LongJoinChain(benchmark::State& io_state) { Run(io_state, JoinChain, true, Tables::JOINS); }
    BENCHMARK(BM_LongJoinChain)->Arg(100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond);

    // The prepare alone: it holds at sizes whose execution the memory limit refuses.
    void BM_LongJoinChainPrepare(benchmark::State& io_state) { Run(io_state, JoinChain, false, Tables::JOINS); }
    BENCHMARK(BM_LongJoinChainPrepare)->Arg(100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond);

    void BM_LongUnionAllOfNulls(benchmark::State& io_state) { Run(io_state, UnionAllOfNulls, true); }
    BENCHMARK(BM_LongUnionAllOfNulls)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond);

    void BM_LongUnionAllOfMarkers(benchmark::State& io_state) { Run(io_state, UnionAllOfMarkers, false); }
    BENCHMARK(BM_LongUnionAllOfMarkers)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond);

    void BM_LongAggregateList(benchmark::State& io_state) { Run(io_state, AggregateList, true); }
    BENCHMARK(BM_LongAggregateList)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond);

    void BM_LongGroupedAggregateList(benchmark::State& io_state) { Run(io_state, GroupedAggregateList, true); }
    BENCHMARK(BM_LongGroupedAggregateList)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond);

    void BM_LongSortedAggregateList(benchmark::State& io_state) { Run(io_state, SortedAggregateList, true); }
    BENCHMARK(BM_LongSortedAggregateList)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond);

    void BM_LongMaxOfWideTable(benchmark::State& io_state) { Run(io_state, MaxOfEveryColumn, true, Tables::WIDE); }
    BENCHMARK(BM_LongMaxOfWideTable)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond);

    void BM_LongExpressionList(benchmark::State& io_state) { Run(io_state, ExpressionList, true); }
    BENCHMARK(BM_LongExpressionList)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond);
}
