// Joined rows per second over two fake tables of 1,000 rows of 2 BIGINT
// columns each: the nested-loop cross join against the nested-block join
// under a conditioned join, once with no condition and once with an always
// true one (the per-pair evaluation and cancel check). Each joined row reads
// one column of each side.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "RelationalTestSupport.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/ETJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnRelationalTest;

    const quarn_int64 ROWS = 1000;
    const quarn_uint16 COLUMNS = 2;

    typedef std::chrono::steady_clock Clock;

    quarn_int64 Drain(ETRelationalExpr& io_join, ETDataRequest& io_request)
    {
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT);
        quarn_int64 rows = 0;
        quarn_int64 sum = 0;
        while (io_join.Move(next))
        {
            io_join.RetrieveData(1, io_request);
            sum += BigIntOf(io_request.GetSqlData());
            io_join.RetrieveData(COLUMNS + 1, io_request);
            sum += BigIntOf(io_request.GetSqlData());
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        return rows;
    }

    /// A conditioned join gives its memory back on close and is given it
    /// again before each open, as the statement's memory scope does.
    void Run(benchmark::State& io_state, ETRelationalExpr& io_join, ETConditionedJoin* io_consumer = nullptr)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        quarn_int64 rows = 0;
        Clock::duration time{};
        for (auto _ : io_state)
        {
            if (nullptr != io_consumer)
            {
                // Enough for both inputs in one block each.
                io_consumer->AssignMemory(io_consumer->GetMinimumMemory() + (8u << 20));
            }
            const Clock::time_point start = Clock::now();
            io_join.Open(ETRelationalExpr::Context());
            rows += Drain(io_join, request);
            // The fake tables rewind on a reset only.
            io_join.Reset();
            io_join.Close();
            time += Clock::now() - start;
        }
        const double seconds = std::chrono::duration<double>(time).count();
        io_state.SetItemsProcessed(rows);
        io_state.counters["rows_per_s"] = static_cast<double>(rows) / seconds;
        io_state.counters["ns_per_row"] = seconds * 1e9 / static_cast<double>(rows);
    }

    Support::AutoPtr<ETRelationalExpr> NewTable()
    {
        return Support::AutoPtr<ETRelationalExpr>(new ETTable(MakeTable(COLUMNS, ROWS), false));
    }

    void BM_NestedLoopCrossJoin(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        ETCrossJoin join(NewTable(), NewTable());
        Run(io_state, join);
    }
    BENCHMARK(BM_NestedLoopCrossJoin)->Unit(benchmark::kMillisecond);

    void BlockJoin(benchmark::State& io_state, bool in_withCondition)
    {
        TypeFactoryGuard types;
        std::atomic<bool> canceled{false};
        Support::AutoPtr<ETRelationalExpr> left = NewTable();
        Support::AutoPtr<ETRelationalExpr> right = NewTable();
        Support::AutoPtr<IJoinAlgorithm> algorithm(
            new NBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get(), ET_JOIN_INNER, &canceled));
        Support::AutoPtr<ETBooleanExpr> condition;
        if (in_withCondition)
        {
            condition.Reset(new ETBooleanTrue());
        }
        ETConditionedJoin join(std::move(condition), std::move(left), std::move(right), std::move(algorithm), &canceled);
        Run(io_state, join, &join);
    }

    void BM_NestedBlockJoin(benchmark::State& io_state) { BlockJoin(io_state, false); }
    BENCHMARK(BM_NestedBlockJoin)->Unit(benchmark::kMillisecond);

    void BM_NestedBlockJoinWithCondition(benchmark::State& io_state) { BlockJoin(io_state, true); }
    BENCHMARK(BM_NestedBlockJoinWithCondition)->Unit(benchmark::kMillisecond);
}
