// The hash join's partition states: a slave state's build (1 M rows loaded
// from the partition file under a hash table) and probe (1 M master rows
// matched through it), against the nested-block join probing master rows
// through the same 1 M rows held in memory; a slave partition of 1 M rows
// split once and twice; and the fallback join of a pair whose rows all have
// one key against the plain nested-block join of the same rows.
#include <benchmark/benchmark.h>

#include <vector>

#include "PartitionedJoinTestSupport.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnRelationalTest;

    const quarn_int64 MILLION = 1000000;

    quarn_uint64 Mix(quarn_uint64 in_value)
    {
        in_value += 0x9E3779B97F4A7C15ull;
        in_value = (in_value ^ (in_value >> 30)) * 0xBF58476D1CE4E5B9ull;
        in_value = (in_value ^ (in_value >> 27)) * 0x94D049BB133111EBull;
        return in_value ^ (in_value >> 31);
    }

    /// Key i * in_step % in_rows (a permutation for an odd step), payload i,
    /// the stored hash a mix of the key; blocks up to a record's payload.
    Support::AutoPtr<Partition> WriteKeys(JoinSide& io_side, quarn_int64 in_rows, quarn_int64 in_step,
                                         std::mt19937* in_engine, quarn_uint8 in_remainingBits = 60)
    {
        const quarn_uint64 number = io_side.m_file->GetNewPartitionNumber();
        HHFileDataSource* source = new HHFileDataSource(*io_side.m_source, number);
        Support::AutoPtr<Partition> partition =
            Support::MakeAutoPtr<Partition>(number, source, &io_side.m_keys, 64, 8180, in_engine);
        MemBlock block(io_side.m_columns, 64);
        const quarn_uint64 capacity = io_side.m_file->GetBlockSize(false);
        for (quarn_int64 i = 0; i < in_rows; ++i)
        {
            const quarn_int64 key = (i * in_step) % in_rows;
            const quarn_uint64 hash = Mix(static_cast<quarn_uint64>(key));
            if (block.GetSize() + 48 > capacity)
            {
                source->WriteBlock(&block);
                partition->IncrementBlockCount();
                block.Clear();
            }
            block.WriteData(&key, 8);
            block.WriteData(&i, 8);
            block.WriteData(&hash, 8);
        }
        source->WriteBlock(&block);
        partition->IncrementBlockCount();
        source->Reset();
        partition->SetComputeHashFlag(false);
        partition->SetRemainingHashBits(in_remainingBits);
        return partition;
    }

    /// The rows of a join, counted.
    quarn_int64 CountRows(ETRelationalExpr& io_join)
    {
        ETMoveRequest next;
        next.m_direction = 2; // DSI_DIR_NEXT
        next.m_offset = 1;
        quarn_int64 rows = 0;
        io_join.Open(ETRelationalExpr::Context());
        while (io_join.Move(next))
        {
            ++rows;
        }
        io_join.Close();
        return rows;
    }

    std::vector<ByteRow> KeyRows(quarn_int64 in_rows, quarn_int64 in_step, quarn_int64 in_range)
    {
        std::vector<ByteRow> rows;
        rows.reserve(static_cast<size_t>(in_rows));
        for (quarn_int64 i = 0; i < in_rows; ++i)
        {
            rows.push_back({BigIntBytes((i * in_step) % in_range), BigIntBytes(i)});
        }
        return rows;
    }

    /// The slave state over 1 M rows: range 0 times the build, range 1 the
    /// probe of 1 M master rows (each finds one partner).
    void BM_SlaveStateBuildAndProbe(benchmark::State& io_state)
    {
        const bool probe = (1 == io_state.range(0));
        TypeFactoryGuard types;
        Support::SharedPtr<PartitionFile> file = NewPartitionFile();
        std::mt19937 engine(5489);
        JoinSide slaveSide({SQL_BIGINT, SQL_BIGINT}, {}, file);
        JoinSide masterSide({SQL_BIGINT, SQL_BIGINT}, {}, file);
        Support::AutoPtr<Partition> slavePartition = WriteKeys(slaveSide, MILLION, 7, &engine);
        Support::AutoPtr<Partition> masterPartition = WriteKeys(masterSide, MILLION, 13, &engine);
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        KeyComparator keys(bigint.Get(), DSI::DSIBinaryCollation::GetInstance());
        const quarn_uint64 grant = slavePartition->GetBlockCount() + 2;
        Support::AutoPtr<SlavePartitionState> built;
        if (probe)
        {
            built = Support::MakeAutoPtr<SlavePartitionState>(*slavePartition, masterPartition.Get(), &keys.m_comparator,
                                                          grant, false);
        }
        MemBlock readBlock(masterSide.m_columns, 64);
        readBlock.AddAllocatedMemory(8180);
        HHDataSource* master = masterPartition->GetDataSource();
        master->SetCache(&readBlock);
        ETMoveRequest next;
        next.m_direction = 2; // DSI_DIR_NEXT
        next.m_offset = 1;
        quarn_int64 matches = 0;
        for (auto _ : io_state)
        {
            if (!probe)
            {
                SlavePartitionState slave(*slavePartition, masterPartition.Get(), &keys.m_comparator, grant, false);
                benchmark::DoNotOptimize(slave.GetRowCount());
                continue;
            }
            master->Reset();
            while (master->Move(next))
            {
                built->StartMatch(master);
                while (built->MoveToNextRow())
                {
                    ++matches;
                }
            }
        }
        io_state.SetItemsProcessed(io_state.iterations() * MILLION);
        io_state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(io_state.iterations());
        master->ReleaseMemBlock();
    }
    BENCHMARK(BM_SlaveStateBuildAndProbe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

    /// Master rows probed by the nested-block join through 1 M slave rows
    /// held in one memory block (the block's load included).
    void BM_NestedBlockProbe(benchmark::State& io_state)
    {
        const quarn_int64 masters = io_state.range(0);
        TypeFactoryGuard types;
        Support::SharedPtr<PartitionFile> file = NewPartitionFile();
        JoinSide slaveSide({SQL_BIGINT, SQL_BIGINT}, KeyRows(MILLION, 7, MILLION), file);
        JoinSide masterSide({SQL_BIGINT, SQL_BIGINT}, KeyRows(masters, 13, MILLION), file);
        quarn_int64 rows = 0;
        for (auto _ : io_state)
        {
            rows += CountRows(*NestedBlockJoin(ET_JOIN_INNER, slaveSide, masterSide));
        }
        io_state.SetItemsProcessed(io_state.iterations() * masters);
        io_state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(masters * MILLION),
                                                          benchmark::Counter::kIsIterationInvariantRate);
        benchmark::DoNotOptimize(rows);
    }
    BENCHMARK(BM_NestedBlockProbe)->Arg(20)->Unit(benchmark::kMillisecond);

    /// A slave partition of 1 M rows split into 16 sub-partitions within 40
    /// blocks (most of them written), then (range 2) every written one split again.
    void BM_Repartition(benchmark::State& io_state)
    {
        const int levels = static_cast<int>(io_state.range(0));
        TypeFactoryGuard types;
        Support::SharedPtr<PartitionFile> file = NewPartitionFile();
        std::mt19937 engine(5489);
        JoinSide side({SQL_BIGINT, SQL_BIGINT}, {}, file);
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        KeyComparator keys(bigint.Get(), DSI::DSIBinaryCollation::GetInstance());
        Support::AutoPtr<Partition> master = WriteKeys(side, 1, 1, &engine);
        quarn_int64 written = 0;
        for (auto _ : io_state)
        {
            io_state.PauseTiming();
            Support::AutoPtr<Partition> partition = WriteKeys(side, MILLION, 7, &engine, 64);
            io_state.ResumeTiming();
            SlaveRepartitionState first(*partition, master.Get(), &keys.m_comparator, 40, false, 16, nullptr);
            PartitionMap spilled = first.TakeSpilledPartitions();
            first.ReleaseMemory();
            written += static_cast<quarn_int64>(spilled.size());
            if (2 != levels)
            {
                continue;
            }
            for (auto& entry : spilled)
            {
                SlaveRepartitionState second(*entry.second, master.Get(), &keys.m_comparator, 40, false, 16, nullptr);
                written += static_cast<quarn_int64>(second.TakeSpilledPartitions().size());
            }
        }
        io_state.SetItemsProcessed(io_state.iterations() * MILLION);
        io_state.counters["written"] = static_cast<double>(written) / static_cast<double>(io_state.iterations());
    }
    BENCHMARK(BM_Repartition)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

    /// 2,000 x 2,000 rows of one key (4 M joined rows): range 0 the fallback
    /// over two partitions of the file, range 1 the nested-block join of the
    /// same rows in memory under the key condition.
    void BM_SkewedPair(benchmark::State& io_state)
    {
        const bool fallback = (0 == io_state.range(0));
        const quarn_int64 rows = 2000;
        TypeFactoryGuard types;
        Support::SharedPtr<PartitionFile> file = NewPartitionFile();
        std::mt19937 engine(5489);
        JoinSide left({SQL_BIGINT, SQL_BIGINT}, KeyRows(rows, 1, 1), file);
        JoinSide right({SQL_BIGINT, SQL_BIGINT}, KeyRows(rows, 1, 1), file);
        Support::AutoPtr<Partition> leftPartition = WriteKeys(left, rows, 0, &engine);
        Support::AutoPtr<Partition> rightPartition = WriteKeys(right, rows, 0, &engine);
        quarn_int64 joined = 0;
        for (auto _ : io_state)
        {
            if (!fallback)
            {
                joined += CountRows(*NestedBlockJoin(ET_JOIN_INNER, left, right));
                continue;
            }
            NBFallBackJoinAlgorithm* algorithm =
                new NBFallBackJoinAlgorithm(nullptr, leftPartition->GetDataSource(), rightPartition->GetDataSource(),
                                            ET_JOIN_INNER, 64, 64, 8180, nullptr, NoCustomFunctors(), nullptr);
            algorithm->AddFilter(0, 0, QR_COMP_EQ);
            NullMemoryAgent agent;
            algorithm->SetMemManagerAgent(&agent);
            algorithm->AssignMemory(algorithm->GetMinimumMemory() + (1u << 20));
            Support::AutoPtr<ETConditionedJoin> join =
                JoinNode(left, right, Support::AutoPtr<IJoinAlgorithm>(algorithm));
            joined += CountRows(*join);
        }
        io_state.SetItemsProcessed(io_state.iterations() * rows * rows);
        benchmark::DoNotOptimize(joined);
    }
    BENCHMARK(BM_SkewedPair)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}
