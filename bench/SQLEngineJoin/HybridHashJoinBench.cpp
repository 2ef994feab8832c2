// The hybrid hash join under a conditioned join, over generated inputs of a
// BIGINT key and two short text columns:
// - 100 k x 100 k unique keys, against the nested-block join of today (whose
//   rows per second do not depend on the slave side's size: each master row
//   is compared with every slave row, so it runs over 100 k x 2 k rows);
// - 1 M x 1 M unique keys unspilled (a budget that holds the slave side) and
//   spilled (16 MiB), against an in-memory baseline: both inputs in
//   MemBlocks, matched through a hash table over the key bytes;
// - the memory the join holds, the partition-file bytes and the split depth
//   at 1 M and 4 M rows a side under 16 MiB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "PartitionedJoinTestSupport.h"
#include "AETree/AETreeTestSupport.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnRelationalTest;

    const std::vector<quarn_int16> TYPES = {SQL_BIGINT, SQL_VARCHAR, SQL_VARCHAR};

    /// Rows made from their number: key (i * step) % rows (every key once
    /// when the step and the row count are coprime), two texts of the number.
    class GeneratedRelation : public BytesRelation
    {
    public:
        GeneratedRelation(quarn_int64 in_rows, quarn_int64 in_step) :
            BytesRelation(TYPES, {}), m_count(in_rows), m_step(in_step)
        {
        }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            if (0 == in_column)
            {
                const quarn_int64 key = (m_cursor * m_step) % m_count;
                return io_request.SatisfyWith(&key, sizeof(key));
            }
            char text[16];
            const int length = std::snprintf(text, sizeof(text), "%c%09lld", (1 == in_column) ? 's' : 't',
                                             static_cast<long long>(m_cursor));
            return io_request.SatisfyWith(text, static_cast<quarn_uint32>(length));
        }
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = static_cast<quarn_uint64>(m_count);
            return true;
        }

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            if (m_cursor + 1 > m_count)
            {
                return false;
            }
            ++m_cursor;
            return m_cursor < m_count;
        }

    private:
        quarn_int64 m_count;
        quarn_int64 m_step;
    };

    struct HashJoinRun
    {
        Support::AutoPtr<ETConditionedJoin> m_join;
        HybridHashJoinAlgorithm* m_algorithm = nullptr;
    };

    HashJoinRun MakeHashJoin(QuarnAETreeTest::FakeContext& io_context, quarn_int64 in_left, quarn_int64 in_right,
                             quarn_uint64 in_budget)
    {
        Support::AutoPtr<ETRelationalExpr> left(new GeneratedRelation(in_left, 7));
        Support::AutoPtr<ETRelationalExpr> right(new GeneratedRelation(in_right, 11));
        Support::AutoPtr<ETValueList> leftKeys(new ETValueList());
        Support::AutoPtr<ETValueList> rightKeys(new ETValueList());
        leftKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(left.Get(), 0, false)));
        rightKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(right.Get(), 0, false)));
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> types;
        std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> columns;
        types.emplace_back(left->GetColumn(0)->GetMetadata()->Clone());
        columns.emplace_back(left->GetColumn(0)->GetColumnMetadata()->Clone());
        columns.back()->m_collation = DSI::DSIBinaryCollation::GetInstance();
        HashJoinRun run;
        run.m_algorithm = new HybridHashJoinAlgorithm(nullptr, left.Get(), right.Get(), std::move(leftKeys),
                                                      std::move(rightKeys), ET_JOIN_INNER, std::move(types),
                                                      std::move(columns), nullptr, &io_context, NoCustomFunctors(),
                                                      nullptr);
        run.m_algorithm->AssignMemory(in_budget);
        run.m_join = Support::MakeAutoPtr<ETConditionedJoin>(Support::AutoPtr<ETBooleanExpr>(), std::move(left),
                                                         std::move(right),
                                                         Support::AutoPtr<IJoinAlgorithm>(run.m_algorithm), nullptr);
        return run;
    }

    /// Every row of the join, reading its two keys; the row count.
    quarn_int64 Drain(ETRelationalExpr& io_join)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(bigint.Get(), false);
        quarn_int64 rows = 0;
        io_join.Open(ETRelationalExpr::Context());
        ETMoveRequest next;
        next.m_direction = 2;
        next.m_offset = 1;
        while (io_join.Move(next))
        {
            io_join.RetrieveData(0, request);
            io_join.RetrieveData(3, request);
            ++rows;
        }
        io_join.Close();
        return rows;
    }

    void BM_HybridHashJoin(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        QuarnAETreeTest::FakeContext* context = new QuarnAETreeTest::FakeContext();
        Support::SharedPtr<DSIExtDataEngineContext> keep(context);
        const quarn_int64 rows = io_state.range(0);
        const quarn_uint64 budget = static_cast<quarn_uint64>(io_state.range(1)) << 20;
        quarn_int64 joined = 0;
        quarn_uint64 fileBytes = 0;
        quarn_uint32 levels = 0;
        for (auto _ : io_state)
        {
            HashJoinRun run = MakeHashJoin(*context, rows, rows, budget);
            joined += Drain(*run.m_join);
            fileBytes = run.m_algorithm->GetPartitionFile()->GetFileEnd();
            levels = run.m_algorithm->GetStatistics().maxRepartitionLevel;
        }
        io_state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(joined), benchmark::Counter::kIsRate);
        io_state.counters["held_MiB"] = static_cast<double>(budget >> 20);
        io_state.counters["file_MiB"] = static_cast<double>(fileBytes) / (1 << 20);
        io_state.counters["levels"] = levels;
    }
    // 100 k x 100 k in memory; 1 M x 1 M with the slave side held (512 MiB)
    // and spilled (16 MiB); 4 M x 4 M spilled.
    BENCHMARK(BM_HybridHashJoin)
        ->Args({100000, 256})
        ->Args({1000000, 512})
        ->Args({1000000, 16})
        ->Args({4000000, 16})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    /// The nested-block join of today: 100 k master rows against 2 k slave
    /// rows, the key equality as its condition.
    void BM_NestedBlockJoinOnAKey(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        quarn_int64 joined = 0;
        for (auto _ : io_state)
        {
            BytesRelation* left = new GeneratedRelation(2000, 7);
            BytesRelation* right = new GeneratedRelation(100000, 11);
            Support::AutoPtr<IJoinAlgorithm> algorithm(
                new NBJoinAlgorithm(nullptr, nullptr, left, right, ET_JOIN_INNER, nullptr));
            Support::AutoPtr<ETConditionedJoin> join = Support::MakeAutoPtr<ETConditionedJoin>(
                Support::AutoPtr<ETBooleanExpr>(), Support::AutoPtr<ETRelationalExpr>(left),
                Support::AutoPtr<ETRelationalExpr>(right), std::move(algorithm), nullptr);
            DSI::IColumn* key = left->GetColumn(0);
            join->SetCondition(ETComparisonFactory::MakeNewComparison(
                QR_COMP_EQ, key->GetMetadata(), key->GetColumnMetadata(),
                Support::SharedPtr<ETValueExpr>(new ETColumnRef(join.Get(), 0, false)),
                Support::SharedPtr<ETValueExpr>(new ETColumnRef(join.Get(), 3, false)), NoCustomFunctors(), false));
            join->AssignMemory(join->GetMinimumMemory() + (64u << 20));
            joined += Drain(*join);
        }
        io_state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(joined), benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_NestedBlockJoinOnAKey)->Unit(benchmark::kMillisecond)->Iterations(1);

    /// The in-memory baseline: both inputs read into MemBlocks, the right
    /// side's rows found through a hash table over the key bytes.
    void BM_InMemoryHashBaseline(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const quarn_int64 rows = io_state.range(0);
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        Support::AutoPtr<Support::SqlTypeMetadata> varchar(TypeFactoryGuard::NewType(SQL_VARCHAR));
        varchar->SetLengthOrIntervalPrecision(20);
        quarn_int64 joined = 0;
        for (auto _ : io_state)
        {
            std::vector<Support::AutoPtr<MemBlock>> sides[2];
            for (int side = 0; side < 2; ++side)
            {
                GeneratedRelation input(rows, (0 == side) ? 7 : 11);
                input.Open(ETRelationalExpr::Context());
                ETMoveRequest next;
                next.m_direction = 2;
                next.m_offset = 1;
                sides[side].push_back(Support::MakeAutoPtr<MemBlock>(3, 40));
                sides[side].back()->AddAllocatedMemory(8180);
                while (input.Move(next))
                {
                    MemBlock* block = sides[side].back().Get();
                    if (block->GetSize() + 48 > 8180)
                    {
                        sides[side].push_back(Support::MakeAutoPtr<MemBlock>(3, 40));
                        sides[side].back()->AddAllocatedMemory(8180);
                        block = sides[side].back().Get();
                    }
                    for (quarn_uint16 c = 0; c < 3; ++c)
                    {
                        const Bytes cell = ReadWhole(input, c, (0 == c) ? bigint.Get() : varchar.Get());
                        block->WriteData(cell->data(), static_cast<quarn_uint32>(cell->size()));
                    }
                }
                input.Close();
            }
            ETDataRequest request(bigint.Get(), false);
            auto keyOf = [&request](const MemBlock& in_block, quarn_uint32 in_row) {
                in_block.RetrieveData(0, in_row, request.GetSqlData(), 0, -1);
                quarn_int64 key = 0;
                std::memcpy(&key, request.GetSqlData()->GetBuffer(), sizeof(key));
                return key;
            };
            // The key bytes (8 of them) are the table's key.
            std::unordered_multimap<quarn_int64, std::pair<quarn_uint32, quarn_uint32>> table;
            table.reserve(static_cast<size_t>(rows));
            for (quarn_uint32 b = 0; b < sides[1].size(); ++b)
            {
                for (quarn_uint32 r = 0; r < sides[1][b]->GetNumRows(); ++r)
                {
                    table.emplace(keyOf(*sides[1][b], r), std::make_pair(b, r));
                }
            }
            for (const Support::AutoPtr<MemBlock>& block : sides[0])
            {
                for (quarn_uint32 r = 0; r < block->GetNumRows(); ++r)
                {
                    auto range = table.equal_range(keyOf(*block, r));
                    for (auto it = range.first; it != range.second; ++it)
                    {
                        benchmark::DoNotOptimize(keyOf(*sides[1][it->second.first], it->second.second));
                        ++joined;
                    }
                }
            }
        }
        io_state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(joined), benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_InMemoryHashBaseline)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
}
