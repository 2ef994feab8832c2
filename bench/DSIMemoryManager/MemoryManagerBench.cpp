// The budget's bookkeeping where nothing waits: each iteration asks for
// memory and gives it back as a consumer of one statement does, under a
// budget far above what is held, while HOLDERS other statements hold some
// memory each (so that the statements the manager keeps are not only the
// one that asks).  Run with --benchmark_filter and threads as
// google-benchmark allows; each thread is a statement of its own.
//
// BM_StatementCall: what every statement function of the ODBC layer pays to
// mark its call (MemoryManager::CallScope), with nothing else done.
//
// BM_ReleaseWith32Waiters: the other side, a release while WAITERS
// statements wait for more than it gives back, each on a thread of its own;
// with open statements, each waiting thread also holds that many idle
// statements (open cursors of its connection).  An iteration gives back a little and takes
// it again, so the waiters wake and sleep again; its CPU time is the whole
// process's, the waiters' checks included.  inCalls 1 marks the statements'
// calls as the ODBC layer does: the open statements' calls have ended, the
// waiters' and the releaser's run, so every wake-up reads the threads' calls.
#include <benchmark/benchmark.h>

#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "DSI/MemoryManager/MemoryManager.h"
#include "MemoryManager/TestMemoryContext.h"
#include "Support/PlatformAbstraction/ConditionVariable.h"

namespace Quarn::DSI::MemoryManagerDetail
{
    /// The process's memory lock and condition (MemoryManager.cpp).
    Support::ConditionVariable& MemoryLock();
}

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

    void BM_StatementCall(benchmark::State& state)
    {
        const char statement = 's';
        for (auto _ : state)
        {
            const MemoryManager::CallScope call(&statement);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations());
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

namespace
{
    const int WAITERS = 32;

    void BM_ReleaseWith32Waiters(benchmark::State& state)
    {
        const int openStatements = static_cast<int>(state.range(0));
        const bool inCalls = (0 != state.range(1));
        // A call of the statement in_context, when the calls are marked.
        const auto callOf = [inCalls](const void* in_context) {
            return inCalls ? std::make_unique<MemoryManager::CallScope>(in_context) : nullptr;
        };
        const quarn_uint64 budget = MIB;
        const quarn_uint64 share = 1024;
        const quarn_uint64 given = 4096;
        MemoryManagerSettings settings;
        settings.m_maximumMemorySize = budget;
        settings.m_lowMemoryThreshold = budget;
        MemoryManager manager(settings);
        std::vector<std::unique_ptr<QuarnDsiTest::TestContext>> waiters;
        std::vector<std::unique_ptr<QuarnDsiTest::TestContext>> opens;
        std::vector<MemoryManager::MemoryToken> tokens;
        std::vector<MemoryManager::MemoryToken> openTokens;
        for (int w = 0; w < WAITERS; ++w)
        {
            waiters.push_back(std::make_unique<QuarnDsiTest::TestContext>());
            tokens.push_back(MemoryManager::GetUniqueMemoryToken());
            for (int o = 0; o < openStatements; ++o)
            {
                opens.push_back(std::make_unique<QuarnDsiTest::TestContext>());
                openTokens.push_back(MemoryManager::GetUniqueMemoryToken());
            }
        }
        // Each waiter holds a share before the releaser takes the rest.
        std::barrier<> shared(WAITERS + 1);
        std::barrier<> full(WAITERS + 1);
        std::vector<std::thread> threads;
        for (int w = 0; w < WAITERS; ++w)
        {
            threads.emplace_back([&, w] {
                for (int o = w * openStatements; o < (w + 1) * openStatements; ++o)
                {
                    const auto call = callOf(opens[o].get());
                    manager.TryAllocateBlocks(opens[o].get(), openTokens[o], share);
                }
                const auto call = callOf(waiters[w].get());
                manager.TryAllocateBlocks(waiters[w].get(), tokens[w], share);
                shared.arrive_and_wait();
                full.arrive_and_wait();
                try
                {
                    manager.AllocateBlocksWaiting(waiters[w].get(), tokens[w], budget / 4);
                }
                catch (...)
                {
                    // Canceled at the end of the run.
                }
            });
        }
        shared.arrive_and_wait();
        QuarnDsiTest::TestContext releaser;
        const auto releaserCall = callOf(&releaser);
        const MemoryManager::MemoryToken held = MemoryManager::GetUniqueMemoryToken();
        manager.AllocateBlocksWaiting(&releaser, held, budget - manager.GetAllocatedMemorySize());
        full.arrive_and_wait();
        for (int w = 0; w < WAITERS; ++w)
        {
            while (manager.GetQueryMemoryUsage(waiters[w].get()) != share + budget / 4)
            {
                std::this_thread::yield();
            }
        }
        Quarn::Support::ConditionVariable& condition = Quarn::DSI::MemoryManagerDetail::MemoryLock();
        const auto allAsleep = [&condition] {
            Quarn::Support::CriticalSectionLock lock(condition);
            return (WAITERS == static_cast<int>(condition.GetWaiterCount())) && (0 == condition.GetPendingSignalCount());
        };
        while (!allAsleep())
        {
            std::this_thread::yield();
        }
        for (auto _ : state)
        {
            manager.ReleaseBlock(held, given);
            manager.AllocateBlocksWaiting(&releaser, held, given);
            while (!allAsleep())
            {
                std::this_thread::yield();
            }
        }
        for (int w = 0; w < WAITERS; ++w)
        {
            waiters[w]->m_canceled.store(true);
        }
        manager.NotifyMemoryReleased();
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        manager.ReleaseMemoryToken(held);
        manager.CleanupMemoryRecords(&releaser);
        for (int w = 0; w < WAITERS; ++w)
        {
            manager.ReleaseMemoryToken(tokens[w]);
            manager.CleanupMemoryRecords(waiters[w].get());
        }
        for (size_t o = 0; o < opens.size(); ++o)
        {
            manager.ReleaseMemoryToken(openTokens[o]);
            manager.CleanupMemoryRecords(opens[o].get());
        }
        state.SetItemsProcessed(state.iterations());
    }
}

BENCHMARK(BM_ReserveBlocks)->Threads(1)->Threads(8);
BENCHMARK(BM_AllocateBlocksWaiting)->Threads(1)->Threads(8);
BENCHMARK(BM_TryAllocateBlocks)->Threads(1)->Threads(8);
BENCHMARK(BM_MemoryFileBlock)->Threads(1)->Threads(8);
BENCHMARK(BM_StatementCall)->Threads(1)->Threads(8);
// The process's CPU time too: what the woken waiters do counts.
BENCHMARK(BM_ReleaseWith32Waiters)
    ->ArgNames({"openStatements", "inCalls"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime();
