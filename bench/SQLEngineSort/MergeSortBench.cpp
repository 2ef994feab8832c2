// The external merge sort over 1 M rows of (INTEGER key, VARCHAR(16),
// VARCHAR(16)) in 64 KiB blocks with a fan-in of up to 256, as sorts use it:
// random and presorted keys, spilled under a 16 MiB budget against
// unspilled under a budget that holds every block. Counter: rows per
// second through ETMergeSort::Sort (the fill is not timed); passes and the
// largest fan-in of the last run.
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "ETree/MemManager/MemoryContextTestSupport.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETMergeSort.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    // The fill loop and the rate counter both use this constant, so changing it keeps the reported
    // rows per second in step with the rows sorted.
    constexpr quarn_uint64 ROWS = 1000000;
    constexpr quarn_uint64 HINT = 65536;
    constexpr quarn_uint32 MAX_BLOCKS = 256;

    // Builds the metadata of one column and hands its ownership to io_columns. in_size counts only
    // for character and binary types; for SQL_INTEGER it is ignored, hence the 0 passed below.
    void AddColumn(DSI::DSIResultSetColumns& io_columns, quarn_int16 in_type, quarn_uint32 in_size)
    {
        static Support::SqlTypeMetadataFactory s_factory(Support::ENC_UTF8, Support::ENC_UTF8);
        Support::AutoPtr<Support::SqlTypeMetadata> metadata(s_factory.CreateNewSqlTypeMetadata(in_type));
        Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
        if (metadata->IsCharacterOrBinaryType())
        {
            metadata->SetLengthOrIntervalPrecision(in_size);
            metadata->SetEncoding(Support::ENC_UTF8);
            column->m_columnLength = in_size;
        }
        io_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(
            new DSI::DSIResultSetColumn(std::move(metadata), std::move(column))));
    }

    /// Args: 0 random keys, 1 presorted; budget in MiB.
    void BM_MergeSort(benchmark::State& io_state)
    {
        const bool presorted = 1 == io_state.range(0);
        // MiB to bytes: an argument of 16 gives 16 * 1048576 = 16777216.
        const quarn_uint64 budget = static_cast<quarn_uint64>(io_state.range(1)) * 1048576ULL;
        DSI::DSIResultSetColumns columns(true);
        AddColumn(columns, SQL_INTEGER, 0);
        AddColumn(columns, SQL_VARCHAR, 16);
        AddColumn(columns, SQL_VARCHAR, 16);
        // The last argument is the ascending flag, so presorted keys 0, 1, 2 and so on arrive
        // already in output order.
        std::vector<ETColumnKeyInfo> keys{ETColumnKeyInfo(0, columns.GetColumn(0)->GetMetadata(),
                                                          DSI::DSIBinaryCollation::GetInstance(), true)};
        ETKeySet keySet(keys, nullptr, 1);
        ETRowComparator comparator(&keySet);

        DSI::MemoryManagerSettings settings;
        settings.m_maximumMemorySize = budget;
        settings.m_lowMemoryThreshold = budget;
        // Local to this run, so the budget of one argument set does not carry over to the next.
        // The swap assistant and the swap manager both get this same object.
        DSI::MemoryManager memory(settings);
        QuarnMemoryTest::TestContext context;
        // The fixed seed repeats the same keys from run to run. The generator lives outside the
        // loop, so the iterations of one random run sort different fills.
        std::mt19937 random(5);
        quarn_uint64 passes = 0;
        quarn_uint64 fanIn = 0;
        quarn_uint64 spilled = 0;
        for (auto _ : io_state)
        {
            io_state.PauseTiming();
            // Sort works on the rows this manager holds, so each iteration has to start from a
            // newly filled one; an already sorted manager would measure something else.
            Support::AutoPtr<DSI::SwapManager> manager(new DSI::SwapManager(
                &context, HINT, &columns, nullptr, 256, 3,
                Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(0, &memory)), false, &memory));
            for (quarn_uint64 i = 0; i < ROWS; ++i)
            {
                // The generator yields unsigned 32-bit values, and the cast spreads them over
                // negative and positive keys: 4294967295 becomes -1.
                const quarn_int32 key = presorted ? static_cast<quarn_int32>(i) : static_cast<quarn_int32>(random());
                // The text repeats after 100000 rows, so row 100001 gets "value 1" again. The
                // longest, "value 99999", is 11 bytes and fits the 16 of the column.
                const std::string text = "value " + std::to_string(i % 100000);
                DSI::RowBlock* block = manager->AppendRow();
                block->WriteData(0, &key, sizeof(key));
                block->WriteData(1, text.data(), static_cast<quarn_uint32>(text.size()));
                block->WriteData(2, text.data(), static_cast<quarn_uint32>(text.size()));
            }
            // Read after the last append and before the sort, so it tells whether the fill went to
            // a swap device, not whether the sort did.
            spilled = manager->HasSwapDevice() ? 1 : 0;
            io_state.ResumeTiming();

            ETMergeSort sort(MAX_BLOCKS, comparator);
            sort.Sort(manager, &context.m_canceled);
            benchmark::DoNotOptimize(manager.Get());

            io_state.PauseTiming();
            // One less than the number of recorded counts: three counts give 2 passes. The empty
            // list is tested first because 0 - 1 would wrap in an unsigned type.
            passes = sort.GetRunCounts().empty() ? 0 : sort.GetRunCounts().size() - 1;
            fanIn = sort.GetMaxFanIn();
            // Released while the timer is stopped, so that freeing a million rows does not count
            // as sorting.
            manager.Reset();
            // The timer has to run again here, since the next iteration begins with PauseTiming.
            io_state.ResumeTiming();
        }
        // Runs when the managers made with this context are gone and before the context itself
        // leaves scope.
        memory.CleanupMemoryRecords(&context);
        io_state.counters["rows_per_s"] =
            benchmark::Counter(static_cast<double>(ROWS * io_state.iterations()), benchmark::Counter::kIsRate);
        io_state.counters["passes"] = static_cast<double>(passes);
        io_state.counters["fan_in"] = static_cast<double>(fanIn);
        io_state.counters["spilled"] = static_cast<double>(spilled);
    }

    BENCHMARK(BM_MergeSort)
        ->ArgNames({"presorted", "budget_mib"})
        ->Args({0, 1024})
        ->Args({0, 16})
        ->Args({1, 1024})
        ->Args({1, 16})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}
