// The budget's bookkeeping where nothing waits: each iteration asks for
// memory and gives it back as a consumer of one statement does, under a
// budget far above what is held, while HOLDERS other statements hold some
// memory each (so that the statements the manager keeps are not only the
// one that asks).  Run with --benchmark_filter and threads as
// google-benchmark allows; each thread is a statement of its own.
#include <benchmark/benchmark.h>

#include <vector>

#include "DSI/MemoryManager/MemoryManager.h"
#include "MemoryManager/TestMemoryContext.h"

using namespace Quarn::DSI;

namespace
{
    const quarn_uint64 MIB = 1048576ULL;
    const int HOLDERS = 32;

    MemoryManager& Manager()
    {
        static MemoryManager* manager = [] {
            MemoryManagerSettings settings;
            settings.m_maximumMemorySize = 1024 * MIB;
            settings.m_lowMemoryThreshold = 800 * MIB;
            MemoryManager* made = new MemoryManager(settings);
            // Statements that hold memory and stay open.
            static std::vector<QuarnDsiTest::TestContext> holders(HOLDERS);
            for (QuarnDsiTest::TestContext& holder : holders)
            {
                made->TryAllocateBlocks(&holder, MemoryManager::GetUniqueMemoryToken(), MIB);
            }
            return made;
        }();
        return *manager;
    }

    template <typename Ask>
    void AskAndGiveBack(benchmark::State& state, Ask in_ask)
    {
        MemoryManager& manager = Manager();
        QuarnDsiTest::TestContext context;
        for (auto _ : state)
        {
            const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
            in_ask(manager, context, token);
            manager.ReleaseMemoryToken(token);
        }
        manager.CleanupMemoryRecords(&context);
        state.SetItemsProcessed(state.iterations());
    }

    void BM_ReserveBlocks(benchmark::State& state)
    {
        AskAndGiveBack(state, [](MemoryManager& m, QuarnDsiTest::TestContext& c, MemoryManager::MemoryToken t) {
            m.ReserveBlocks(&c, t, 4, 65536);
        });
    }

    void BM_AllocateBlocksWaiting(benchmark::State& state)
    {
        AskAndGiveBack(state, [](MemoryManager& m, QuarnDsiTest::TestContext& c, MemoryManager::MemoryToken t) {
            m.AllocateBlocksWaiting(&c, t, 65536);
        });
    }

    void BM_TryAllocateBlocks(benchmark::State& state)
    {
        AskAndGiveBack(state, [](MemoryManager& m, QuarnDsiTest::TestContext& c, MemoryManager::MemoryToken t) {
            benchmark::DoNotOptimize(m.TryAllocateBlocks(&c, t, 65536));
        });
    }

    void BM_MemoryFileBlock(benchmark::State& state)
    {
        MemoryManager& manager = Manager();
        for (auto _ : state)
        {
            MemoryFileBlock* block = manager.AllocateMemoryFileBlock(4096);
            benchmark::DoNotOptimize(block);
            manager.ReleaseMemoryFileBlock(block);
        }
        state.SetItemsProcessed(state.iterations());
    }
}

BENCHMARK(BM_ReserveBlocks)->Threads(1)->Threads(8);
BENCHMARK(BM_AllocateBlocksWaiting)->Threads(1)->Threads(8);
BENCHMARK(BM_TryAllocateBlocks)->Threads(1)->Threads(8);
BENCHMARK(BM_MemoryFileBlock)->Threads(1)->Threads(8);
