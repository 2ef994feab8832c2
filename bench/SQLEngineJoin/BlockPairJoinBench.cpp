// An inner join left.x < right.y of two fake tables of 20,000 rows of 2
// BIGINT columns each (400 million pairs compared): the block-pair join over
// row-list caches in blocks of a quarter of the L2 cache, against the
// nested-block join given memory for the whole slave side in one block, on
// the same inputs in the same run.  Once with every pair l <= r a row (200
// million rows, each read through one column of each side) and once with a
// few thousand rows, where comparing the pairs is the whole cost.  The L2
// size the block-pair join used is printed as a counter.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "LessThanCondition.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/CBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnRelationalTest;

    const quarn_int64 ROWS = 20000;

    typedef std::chrono::steady_clock Clock;

    /// left.c0 + offset < right.c1, that is 10 l + offset < 10 r + 1.
    const quarn_int64 ALL_PAIRS_OFFSET = 0;
    const quarn_int64 FEW_PAIRS_OFFSET = 199000;

    void Join(benchmark::State& io_state, bool in_blockPair, quarn_int64 in_offset)
    {
        TypeFactoryGuard types;
        std::atomic<bool> canceled{false};
        Support::SharedPtr<FakeTable> leftTable = MakeTable(2, ROWS);
        Support::SharedPtr<FakeTable> rightTable = MakeTable(2, ROWS);
        Support::AutoPtr<ETRelationalExpr> left(new ETTable(leftTable, false));
        Support::AutoPtr<ETRelationalExpr> right(new ETTable(rightTable, false));
        Support::AutoPtr<IJoinAlgorithm> algorithm;
        if (in_blockPair)
        {
            algorithm.Reset(new CBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get()));
        }
        else
        {
            algorithm.Reset(new NBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get(), ET_JOIN_INNER, &canceled));
        }
        ETConditionedJoin join(Support::AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right),
                               std::move(algorithm), &canceled);
        join.SetCondition(Support::AutoPtr<ETBooleanExpr>(new LessThanCondition(&join, 0, 3, in_offset)));

        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT);
        quarn_int64 rows = 0;
        Clock::duration time{};
        for (auto _ : io_state)
        {
            // Enough for the whole slave side in one block.
            join.AssignMemory(join.GetMinimumMemory() + (64u << 20));
            leftTable->m_row = -1;
            rightTable->m_row = -1;
            const Clock::time_point start = Clock::now();
            join.Open(ETRelationalExpr::Context());
            quarn_int64 sum = 0;
            while (join.Move(next))
            {
                join.RetrieveData(0, request);
                sum += BigIntOf(request.GetSqlData());
                join.RetrieveData(3, request);
                sum += BigIntOf(request.GetSqlData());
                ++rows;
            }
            benchmark::DoNotOptimize(sum);
            join.Close();
            time += Clock::now() - start;
        }
        const double seconds = std::chrono::duration<double>(time).count();
        io_state.counters["pairs_per_s"] = static_cast<double>(ROWS * ROWS) * static_cast<double>(io_state.iterations()) / seconds;
        io_state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(io_state.iterations());
        if (in_blockPair)
        {
            io_state.counters["l2_bytes"] = static_cast<double>(DSI::DSIDriverSingleton::GetL2CacheSize());
            io_state.counters["block_bytes"] = static_cast<double>(CBJoinAlgorithm::DefaultHintBlockSize());
        }
    }

    void BM_BlockPairJoinAllPairs(benchmark::State& io_state) { Join(io_state, true, ALL_PAIRS_OFFSET); }
    BENCHMARK(BM_BlockPairJoinAllPairs)->Unit(benchmark::kMillisecond)->Iterations(2);

    void BM_NestedBlockJoinAllPairs(benchmark::State& io_state) { Join(io_state, false, ALL_PAIRS_OFFSET); }
    BENCHMARK(BM_NestedBlockJoinAllPairs)->Unit(benchmark::kMillisecond)->Iterations(2);

    void BM_BlockPairJoinFewPairs(benchmark::State& io_state) { Join(io_state, true, FEW_PAIRS_OFFSET); }
    BENCHMARK(BM_BlockPairJoinFewPairs)->Unit(benchmark::kMillisecond)->Iterations(2);

    void BM_NestedBlockJoinFewPairs(benchmark::State& io_state) { Join(io_state, false, FEW_PAIRS_OFFSET); }
    BENCHMARK(BM_NestedBlockJoinFewPairs)->Unit(benchmark::kMillisecond)->Iterations(2);
}
