// The memory budget: settings, tokens, reservations and their waits,
// allocations from the reserve and opportunistic ones, transfers, and the
// blocks of in-memory files.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Core/DSITestObjects.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "MessageTestSupport.h"
#include "MemoryManager/TestMemoryContext.h"
#include "Support/Exceptions/SupportException.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;

namespace MemoryManagerTestDetail
{
    const quarn_uint64 MIB = 1048576ULL;

    using QuarnDsiTest::TestContext;

    MemoryManagerSettings Settings(quarn_uint64 in_maximum, quarn_uint64 in_threshold, quarn_uint16 in_strategy = 2)
    {
        MemoryManagerSettings settings;
        settings.m_maximumMemorySize = in_maximum;
        settings.m_lowMemoryThreshold = in_threshold;
        settings.m_strategy = in_strategy;
        return settings;
    }

    std::string KeyOf(const Quarn::Support::ErrorException& in_exception)
    {
        return N(in_exception.GetMessageKeyOrText());
    }

    /// The key of the error the call raises, or "" when it returns.
    template <typename Call>
    std::string ErrorKeyOf(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            return KeyOf(e);
        }
        return "";
    }

    class MemoryManagerTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The strategy is process-wide: leave the default for the next test.
            MemoryManager restore(MemoryManagerSettings{});
        }
    };

    /// A manager of 100 bytes and two queries: one that holds memory, one that waits for it.
    struct Contention
    {
        explicit Contention(quarn_uint32 in_waiterTimeout)
            : m_manager(Settings(100, 100)),
              m_waiter(in_waiterTimeout),
              m_held(MemoryManager::GetUniqueMemoryToken()),
              m_wanted(MemoryManager::GetUniqueMemoryToken())
        {
        }

        ~Contention()
        {
            m_manager.ReleaseMemoryToken(m_held);
            m_manager.ReleaseMemoryToken(m_wanted);
            m_manager.CleanupMemoryRecords(&m_holder);
            m_manager.CleanupMemoryRecords(&m_waiter);
        }

        MemoryManager m_manager;
        TestContext m_holder;
        TestContext m_waiter;
        const MemoryManager::MemoryToken m_held;
        const MemoryManager::MemoryToken m_wanted;
    };

    typedef std::chrono::steady_clock Clock;

    /// Runs in_work on a thread of its own: memory taken there belongs to an
    /// open statement that another thread's wait does not stop.
    template <typename Work>
    void OnAnotherThread(Work in_work)
    {
        std::thread other(in_work);
        other.join();
    }

    long long MillisecondsSince(Clock::time_point in_start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - in_start).count();
    }
}

using namespace MemoryManagerTestDetail;

TEST_F(MemoryManagerTest, SettingsFromTheDriverProperties)
{
    const quarn_unsigned_native limits[] = {0, 1, 4095, 4096};
    const quarn_uint64 expected[] = {1024 * MIB, MIB, 4293918720ULL, 1024 * MIB};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i], MemoryManagerSettings::FromProperties(nullptr, &limits[i], nullptr, nullptr).m_maximumMemorySize)
            << limits[i];
    }
    EXPECT_EQ(1024 * MIB, MemoryManagerSettings::FromProperties(nullptr, nullptr, nullptr, nullptr).m_maximumMemorySize);

    const quarn_unsigned_native oneGiB = 1024;
    for (quarn_uint16 percent : {quarn_uint16(100), quarn_uint16(150)})
    {
        EXPECT_EQ(1024 * MIB, MemoryManagerSettings::FromProperties(nullptr, &oneGiB, &percent, nullptr).m_lowMemoryThreshold);
    }
    const quarn_uint16 half = 50;
    EXPECT_EQ(512 * MIB, MemoryManagerSettings::FromProperties(nullptr, &oneGiB, &half, nullptr).m_lowMemoryThreshold);
    EXPECT_EQ(80 * 1024 * MIB / 100, MemoryManagerSettings::FromProperties(nullptr, &oneGiB, nullptr, nullptr).m_lowMemoryThreshold);

    // Strategy 1 is memory only: threshold at the maximum, no swap limit.
    const quarn_uint16 memoryOnly = 1;
    const quarn_unsigned_native swap = 10;
    const MemoryManagerSettings s1 = MemoryManagerSettings::FromProperties(&memoryOnly, &oneGiB, &half, &swap);
    EXPECT_EQ(1, s1.m_strategy);
    EXPECT_EQ(1024 * MIB, s1.m_lowMemoryThreshold);
    EXPECT_EQ(0u, s1.m_swapDiskLimit);
    EXPECT_EQ(10 * MIB, MemoryManagerSettings::FromProperties(nullptr, nullptr, nullptr, &swap).m_swapDiskLimit);
    for (quarn_uint16 outside : {quarn_uint16(0), quarn_uint16(4)})
    {
        EXPECT_EQ(2, MemoryManagerSettings::FromProperties(&outside, nullptr, nullptr, nullptr).m_strategy);
    }
}

TEST_F(MemoryManagerTest, TheStrategyDecidesBlockLimitAndSwapping)
{
    const struct
    {
        quarn_uint16 m_strategy;
        quarn_uint64 m_blockLimit;
        bool m_swapping;
    } cases[] = {{1, 0, false}, {2, 4, true}, {3, 0, true}};
    for (const auto& c : cases)
    {
        MemoryManager manager(Settings(MIB, MIB, c.m_strategy));
        EXPECT_EQ(c.m_strategy, manager.GetMemoryStrategy());
        EXPECT_EQ(c.m_blockLimit, manager.GetBlockLimit(4)) << c.m_strategy;
        EXPECT_EQ(c.m_swapping, manager.IsSwappingAllowed()) << c.m_strategy;
    }
}

TEST_F(MemoryManagerTest, TokensAreFreshInOrderAndReusedLastInFirstOut)
{
    MemoryManager manager(Settings(MIB, MIB));
    const MemoryManager::MemoryToken t1 = MemoryManager::GetUniqueMemoryToken();
    const MemoryManager::MemoryToken t2 = MemoryManager::GetUniqueMemoryToken();
    const MemoryManager::MemoryToken t3 = MemoryManager::GetUniqueMemoryToken();
    EXPECT_NE(0u, t1);
    EXPECT_EQ(t1 + 1, t2);
    EXPECT_EQ(t2 + 1, t3);
    manager.ReleaseMemoryToken(t2);
    manager.ReleaseMemoryToken(t3);
    EXPECT_EQ(t3, MemoryManager::GetUniqueMemoryToken());
    EXPECT_EQ(t2, MemoryManager::GetUniqueMemoryToken());
    // The pool is process-wide: handed back last first, the tokens come out
    // again in order, as fresh ones do, for another run in the same process.
    for (MemoryManager::MemoryToken t : {t3, t2, t1})
    {
        manager.ReleaseMemoryToken(t);
    }
}

TEST_F(MemoryManagerTest, AtTheThresholdOnlyTheAvailableMemoryStillAnswers)
{
    MemoryManager manager(Settings(1000, 600));
    TestContext context;
    const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
    EXPECT_TRUE(manager.TryAllocateBlocks(&context, token, 600));
    EXPECT_EQ(400u, manager.GetAvailableMemory());
    EXPECT_FALSE(manager.TryAllocateBlocks(&context, token, 1));
    EXPECT_FALSE(manager.IsMemoryAvailable(1));
    EXPECT_EQ(nullptr, manager.AllocateMemoryFileBlock(1));
    EXPECT_EQ(600u, manager.GetQueryMemoryUsage(&context));
    manager.ReleaseMemoryToken(token);
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    manager.CleanupMemoryRecords(&context);

    // A threshold of 0 refuses every opportunistic request.
    MemoryManager none(Settings(1000, 0));
    EXPECT_FALSE(none.IsMemoryAvailable(1));
    EXPECT_EQ(nullptr, none.AllocateMemoryFileBlock(16));
    EXPECT_EQ(1000u, none.GetAvailableMemory());
}

TEST_F(MemoryManagerTest, ZeroSizesAreInvalidArguments)
{
    MemoryManager manager(Settings(MIB, MIB));
    TestContext context;
    const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
    EXPECT_THROW(manager.AllocateBlocks(&context, token, 0, 16, false), Quarn::Support::InvalidArgumentException);
    EXPECT_THROW(manager.AllocateBlocks(&context, token, 4, 0, false), Quarn::Support::InvalidArgumentException);
    EXPECT_THROW(manager.AllocateMemoryFileBlock(0), Quarn::Support::InvalidArgumentException);
    EXPECT_THROW(manager.IsMemoryAvailable(0), Quarn::Support::InvalidArgumentException);
    EXPECT_TRUE(manager.ReleaseMemoryFileBlock(nullptr));
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    manager.ReleaseMemoryToken(token);
    manager.CleanupMemoryRecords(&context);
}

TEST_F(MemoryManagerTest, MemoryFileBlocksAreZeroFilledAndCounted)
{
    MemoryManager manager(Settings(MIB, MIB));
    MemoryFileBlock* block = manager.AllocateMemoryFileBlock(100);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(100u, block->m_blockSize);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(0, block->m_buffer[i]);
    }
    EXPECT_EQ(116u, manager.GetAllocatedMemorySize());
    EXPECT_TRUE(manager.ReleaseMemoryFileBlock(block));
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
}

TEST_F(MemoryManagerTest, AReservationOverTheQuerysShareFailsAtOnce)
{
    MemoryManager manager(Settings(1024 * MIB, 1024 * MIB));
    TestContext context(60000);
    const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
    manager.ReserveBlocks(&context, token, 900, MIB);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.ReserveBlocks(&context, token, 200, MIB); }));
    EXPECT_LT(MillisecondsSince(start), 30000);
    // The application sees a memory allocation error.
    try
    {
        manager.ReserveBlocks(&context, token, 200, MIB);
        ADD_FAILURE() << "the reservation over the budget was granted";
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        EXPECT_EQ(Quarn::Support::DIAG_MEM_ALLOC_ERR, e.GetDiagState());
    }
    EXPECT_EQ(900 * MIB, manager.GetQueryMemoryUsage(&context));
    manager.ReleaseMemoryToken(token);
    manager.CleanupMemoryRecords(&context);
}

TEST_F(MemoryManagerTest, AllocationsFromTheReserve)
{
    MemoryManager manager(Settings(100, 100));
    TestContext context;
    const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.AllocateBlocks(&context, token, 1, 1, true); }));

    manager.ReserveBlocks(&context, token, 10, 5);
    EXPECT_EQ(4u, manager.AllocateBlocks(&context, token, 4, 5, true));
    EXPECT_EQ(50u, manager.GetQueryMemoryUsage(&context));
    EXPECT_EQ(50u, manager.GetAllocatedMemorySize());
    // 6 blocks (30 bytes) are still reserved: asking 10 gives them back first,
    // then as many of the 10 as fit (70 bytes free: all of them).
    EXPECT_EQ(10u, manager.AllocateBlocks(&context, token, 10, 5, true));
    EXPECT_EQ(70u, manager.GetQueryMemoryUsage(&context));
    // Nothing reserved any more.
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.AllocateBlocks(&context, token, 1, 5, true); }));
    // Opportunistic: 30 bytes free give 3 of 4 blocks of 10, then none.
    EXPECT_EQ(3u, manager.AllocateBlocks(&context, token, 4, 10, false));
    EXPECT_EQ(0u, manager.AllocateBlocks(&context, token, 4, 10, false));
    EXPECT_EQ(100u, manager.GetQueryMemoryUsage(&context));
    manager.ReleaseBlock(token, 40);
    EXPECT_EQ(60u, manager.GetAllocatedMemorySize());
    manager.ReleaseMemoryToken(token);
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    EXPECT_EQ(0u, manager.GetQueryMemoryUsage(&context));
    manager.CleanupMemoryRecords(&context);
}

TEST_F(MemoryManagerTest, ReserveMaxTakesAShareOfWhatIsFreeBelowTheThreshold)
{
    const struct
    {
        quarn_uint64 m_maximum;
        quarn_uint64 m_threshold;
        quarn_uint64 m_reserved;
        quarn_uint64 m_share;
    } cases[] = {
        {24 * MIB, 24 * MIB, 18 * MIB, 2 * MIB},  // a third of the 6 MiB free
        {24 * MIB, 24 * MIB, 3 * MIB, 3 * MIB},   // a third of 21 MiB passes an eighth of the budget
        {24 * MIB, 12 * MIB, 9 * MIB, MIB},       // only what is free below the threshold counts
        {24 * MIB, 12 * MIB, 12 * MIB, 0},        // at the threshold nothing, though 12 MiB are free
        {12, 12, 10, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_reserved);
        MemoryManager manager(Settings(c.m_maximum, c.m_threshold));
        TestContext context;
        const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
        EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.ReserveMax(token); }));
        manager.ReserveBlocks(&context, token, 1, c.m_reserved);
        EXPECT_EQ(c.m_share, manager.ReserveMax(token));
        EXPECT_EQ(c.m_reserved + c.m_share, manager.GetQueryMemoryUsage(&context));
        EXPECT_EQ(c.m_reserved + c.m_share, manager.GetAllocatedMemorySize());
        manager.ReleaseMemoryToken(token);
        EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
        manager.CleanupMemoryRecords(&context);
    }
}

// Sixteen statements at once, each as an execution tree and a hash
// aggregation take their memory: a minimum reserved, the tree's share, then
// a buffer the aggregation cannot do without.  However the shares fall, the
// buffers come from above the threshold or wait for a statement to end:
// every statement runs, and all memory comes back.
TEST_F(MemoryManagerTest, ConcurrentStatementsWaitForTheMemoryTheyNeedAndAllRun)
{
    MemoryManager manager(Settings(64 * MIB, 64 * MIB * 80 / 100));
    constexpr int STATEMENTS = 16;
    constexpr int ROUNDS = 3;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < STATEMENTS; ++s)
    {
        threads.emplace_back([&] {
            for (int round = 0; round < ROUNDS; ++round)
            {
                TestContext context(20000);
                const MemoryManager::MemoryToken tree = MemoryManager::GetUniqueMemoryToken();
                const MemoryManager::MemoryToken map = MemoryManager::GetUniqueMemoryToken();
                try
                {
                    manager.ReserveBlocks(&context, tree, 1, MIB);
                    manager.ReserveMax(tree);
                    manager.AllocateBlocksWaiting(&context, map, 2 * MIB);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                catch (const Quarn::Support::ErrorException&)
                {
                    ++failures;
                }
                manager.ReleaseMemoryToken(map);
                manager.ReleaseMemoryToken(tree);
                manager.CleanupMemoryRecords(&context);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
}

TEST_F(MemoryManagerTest, TransfersMoveUsedBytesBetweenTokens)
{
    MemoryManager manager(Settings(100, 100));
    TestContext source;
    TestContext target;
    const MemoryManager::MemoryToken a = MemoryManager::GetUniqueMemoryToken();
    const MemoryManager::MemoryToken b = MemoryManager::GetUniqueMemoryToken();
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.TransferAllocationBetweenRequesters(a, a, &target, 1); }));
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.TransferAllocationBetweenRequesters(a, b, &target, 1); }));
    ASSERT_TRUE(manager.TryAllocateBlocks(&source, a, 30));
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.TransferAllocationBetweenRequesters(a, b, &target, 31); }));
    manager.TransferAllocationBetweenRequesters(a, b, &target, 20);
    EXPECT_EQ(10u, manager.GetQueryMemoryUsage(&source));
    EXPECT_EQ(20u, manager.GetQueryMemoryUsage(&target));
    EXPECT_EQ(30u, manager.GetAllocatedMemorySize());
    // A token recorded for one query is refused for another.
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.TryAllocateBlocks(&source, b, 1); }));
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.ReleaseBlock(MemoryManager::GetUniqueMemoryToken(), 1); }));
    manager.ReleaseMemoryToken(a);
    manager.ReleaseMemoryToken(b);
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    manager.CleanupMemoryRecords(&source);
    manager.CleanupMemoryRecords(&target);
    manager.CleanupMemoryRecords(&source);
}

namespace MemoryManagerTestDetail
{
    /// The two calls that wait for memory: a reservation and the allocation
    /// of what a consumer cannot do without.
    struct WaitingCall
    {
        const char* m_name;
        void (*m_call)(MemoryManager&, TestContext&, MemoryManager::MemoryToken, quarn_uint64);
    };

    const WaitingCall WAITING_CALLS[] = {
        {"ReserveBlocks",
         [](MemoryManager& m, TestContext& c, MemoryManager::MemoryToken t, quarn_uint64 b) { m.ReserveBlocks(&c, t, 1, b); }},
        {"AllocateBlocksWaiting",
         [](MemoryManager& m, TestContext& c, MemoryManager::MemoryToken t, quarn_uint64 b) {
             m.AllocateBlocksWaiting(&c, t, b);
         }},
    };

    /// The holder of c takes 80 of the budget of 100: as a memory-file block
    /// (out_block), as an open statement, or past the budget: it holds 50
    /// beside a block of 40 (out_block) that its own thread took, and asks
    /// for 30; stopped, the block behind its wait, it goes past the budget,
    /// and stays open (120 in all).
    void TakeTheBudget(Contention& c, bool in_fileBlock, bool in_overdraws, MemoryFileBlock*& out_block)
    {
        if (in_fileBlock || in_overdraws)
        {
            out_block = c.m_manager.AllocateMemoryFileBlock(in_fileBlock ? 64 : 24);
            ASSERT_NE(nullptr, out_block);
        }
        if (in_fileBlock)
        {
            return;
        }
        if (!in_overdraws)
        {
            ASSERT_TRUE(c.m_manager.TryAllocateBlocks(&c.m_holder, c.m_held, 80));
            return;
        }
        ASSERT_TRUE(c.m_manager.TryAllocateBlocks(&c.m_holder, c.m_held, 50));
        c.m_manager.AllocateBlocksWaiting(&c.m_holder, c.m_held, 30);
        ASSERT_EQ(120u, c.m_manager.GetAllocatedMemorySize());
    }
}

TEST_F(MemoryManagerTest, AWaitLastsTheWholeTimeoutOfEveryCallAndEndsAsATimeout)
{
    for (const WaitingCall& wait : WAITING_CALLS)
    {
        SCOPED_TRACE(wait.m_name);
        // Another query holds all memory; wake-ups come often but free nothing.
        Contention c(400);
        OnAnotherThread([&] { c.m_manager.ReserveBlocks(&c.m_holder, c.m_held, 100, 1); });
        std::atomic<bool> stop{false};
        std::thread waker([&] {
            while (!stop.load())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                c.m_manager.NotifyMemoryReleased();
            }
        });
        for (int call = 0; call < 2; ++call)
        {
            const Clock::time_point start = Clock::now();
            try
            {
                wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 10);
                ADD_FAILURE() << "granted";
            }
            catch (const Quarn::Support::ErrorException& e)
            {
                // The memory was there to be had, only not in time: HYT00.
                EXPECT_EQ("QueryTimeoutExpired", KeyOf(e));
                EXPECT_EQ(Quarn::Support::DIAG_TIMEOUT_EXPIRED, e.GetDiagState());
            }
            // The deadline is the call's own: neither the wake-ups nor the
            // earlier call shorten it.
            EXPECT_GE(MillisecondsSince(start), 390) << "call " << call;
            EXPECT_EQ(0u, c.m_manager.GetQueryMemoryUsage(&c.m_waiter));
        }
        stop.store(true);
        waker.join();
    }
}

TEST_F(MemoryManagerTest, AWaiterGetsReleasedMemoryOrNoticesItsCancel)
{
    for (const WaitingCall& wait : WAITING_CALLS)
    {
        SCOPED_TRACE(wait.m_name);
        Contention c(0);
        OnAnotherThread([&] { ASSERT_TRUE(c.m_manager.TryAllocateBlocks(&c.m_holder, c.m_held, 100)); });

        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.m_manager.ReleaseBlock(c.m_held, 40);
        });
        wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 40);
        releaser.join();
        EXPECT_EQ(40u, c.m_manager.GetQueryMemoryUsage(&c.m_waiter));
        EXPECT_EQ(100u, c.m_manager.GetAllocatedMemorySize());

        // Past the whole budget for this query: at once, no wait.
        EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 61); }));

        // Without a time limit only the cancel ends the wait.
        std::thread canceler([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.m_waiter.m_canceled.store(true);
            c.m_manager.NotifyMemoryReleased();
        });
        try
        {
            wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 50);
            ADD_FAILURE() << "no cancel";
        }
        catch (const OperationCanceledException& e)
        {
            EXPECT_EQ("OperationCanceled", KeyOf(e));
            EXPECT_EQ(Quarn::Support::DIAG_OPER_CANCELED, e.GetDiagState());
            EXPECT_EQ(1, e.GetComponentId());
        }
        canceler.join();
        EXPECT_EQ(40u, c.m_manager.GetQueryMemoryUsage(&c.m_waiter));
    }
}

TEST_F(MemoryManagerTest, WhenEveryQueryHoldingMemoryWaitsTheLongestWaiterGoesPastTheBudget)
{
    for (const WaitingCall& wait : WAITING_CALLS)
    {
        SCOPED_TRACE(wait.m_name);
        // Both queries without a time limit, each holding half the budget.
        Contention c(0);
        ASSERT_TRUE(c.m_manager.TryAllocateBlocks(&c.m_holder, c.m_held, 50));
        ASSERT_TRUE(c.m_manager.TryAllocateBlocks(&c.m_waiter, c.m_wanted, 50));

        std::atomic<bool> firstGranted{false};
        std::thread first([&] {
            wait.m_call(c.m_manager, c.m_holder, c.m_held, 30);
            firstGranted.store(true);
        });
        // Until the first waits, the second's request may still find it running.
        while (c.m_manager.GetQueryMemoryUsage(&c.m_holder) != 80)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(firstGranted.load());

        // No release would wake either of them: the first, which has waited
        // longer, goes past the budget, and the second waits for it.
        std::atomic<bool> secondGranted{false};
        std::thread second([&] {
            wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 30);
            secondGranted.store(true);
        });
        first.join();
        EXPECT_TRUE(firstGranted.load());
        EXPECT_EQ(130u, c.m_manager.GetAllocatedMemorySize());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(secondGranted.load());
        // Past the budget, a query still never passes it on its own.
        EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { wait.m_call(c.m_manager, c.m_holder, c.m_held, 21); }));

        // Once the first gives back what it holds, the second runs.
        c.m_manager.ReleaseTokenAllocations(c.m_held);
        second.join();
        EXPECT_TRUE(secondGranted.load());
        EXPECT_EQ(80u, c.m_manager.GetAllocatedMemorySize());
    }
}

// Many statements each hold some of the budget and then ask for more, until
// every one of them waits: one at a time goes past the budget and gives its
// memory back, so that all of them end, none with HY001, and the budget is
// passed by no more than what one of them holds.
TEST_F(MemoryManagerTest, StatementsThatAllHoldAndWaitAllEndOneOverdrawingAtATime)
{
    const int THREADS = 8;
    const int ROUNDS = 3;
    const quarn_uint64 HELD = 100;
    const quarn_uint64 ASKED = 50;
    const quarn_uint64 BUDGET = THREADS * HELD;
    MemoryManager manager(Settings(BUDGET, BUDGET));
    std::atomic<quarn_uint64> peak{0};
    std::atomic<int> failures{0};
    // Every statement holds its share before any asks for more, and a round
    // begins once the last one has ended.
    std::barrier<> held(THREADS);
    std::barrier<> ended(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&] {
            for (int round = 0; round < ROUNDS; ++round)
            {
                // A time limit far above the run's, so that a wait that
                // does not end fails the test instead of hanging it.
                TestContext statement(60000);
                const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
                EXPECT_TRUE(manager.TryAllocateBlocks(&statement, token, HELD));
                held.arrive_and_wait();
                try
                {
                    for (int ask = 0; ask < 2; ++ask)
                    {
                        manager.AllocateBlocksWaiting(&statement, token, ASKED);
                        const quarn_uint64 now = manager.GetAllocatedMemorySize();
                        for (quarn_uint64 seen = peak.load(); (now > seen) && !peak.compare_exchange_weak(seen, now);)
                        {
                        }
                    }
                }
                catch (const Quarn::Support::ErrorException& e)
                {
                    ADD_FAILURE() << KeyOf(e);
                    ++failures;
                }
                manager.ReleaseMemoryToken(token);
                manager.CleanupMemoryRecords(&statement);
                ended.arrive_and_wait();
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    // The first to go on went past the full budget; none went further than
    // the budget and one statement's whole share.
    EXPECT_GE(peak.load(), BUDGET + ASKED);
    EXPECT_LE(peak.load(), BUDGET + HELD + 2 * ASKED);
}

// Memory taken outside any statement call (a tool's, these tests'
// elsewhere) belongs to the thread last seen working for it.  Whether a wait
// can end depends on who holds the memory and on which thread they can go
// on: an open statement or a memory-file block last used from the waiting
// thread cannot give anything back while that thread waits, so it is
// stopped, and the waiter, the longest one, goes past the budget at once;
// unless the open statement already goes past it, when nothing can end the
// wait.  One of another thread can go on, so the wait lasts its time-out.
TEST_F(MemoryManagerTest, WhatHoldsTheMemoryDecidesWhetherAWaitGoesPastTheBudgetGivesUpOrWaits)
{
    const struct
    {
        const char* m_holder;
        bool m_ownThread;
        bool m_fileBlock;
        bool m_overdraws;
        const char* m_key;
    } cases[] = {
        {"an open statement of the waiting thread", true, false, false, ""},
        {"a memory-file block of the waiting thread", true, true, false, ""},
        {"an open statement of the waiting thread past the budget", true, false, true, "DSIMemHeldByOpenStatements"},
        {"an open statement of another thread", false, false, false, "QueryTimeoutExpired"},
        {"a memory-file block of another thread", false, true, false, "QueryTimeoutExpired"},
        {"an open statement of another thread past the budget", false, false, true, "QueryTimeoutExpired"},
    };
    for (const WaitingCall& wait : WAITING_CALLS)
    {
        for (const auto& holding : cases)
        {
            SCOPED_TRACE(std::string(wait.m_name) + ", held by " + holding.m_holder);
            Contention c(300);
            MemoryFileBlock* block = nullptr;
            const auto take = [&] { TakeTheBudget(c, holding.m_fileBlock, holding.m_overdraws, block); };
            if (holding.m_ownThread)
            {
                take();
            }
            else
            {
                OnAnotherThread(take);
            }
            const quarn_uint64 before = c.m_manager.GetAllocatedMemorySize();
            const Clock::time_point start = Clock::now();
            EXPECT_EQ(holding.m_key, ErrorKeyOf([&] { wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 30); }));
            if (holding.m_ownThread)
            {
                EXPECT_LT(MillisecondsSince(start), 250) << "it waited";
            }
            else
            {
                EXPECT_GE(MillisecondsSince(start), 290) << "it did not wait";
            }
            const bool granted = ('\0' == holding.m_key[0]);
            EXPECT_EQ(granted ? 30u : 0u, c.m_manager.GetQueryMemoryUsage(&c.m_waiter));
            EXPECT_EQ(before + (granted ? 30u : 0u), c.m_manager.GetAllocatedMemorySize());
            c.m_manager.ReleaseMemoryFileBlock(block);
        }
    }
}

namespace MemoryManagerTestDetail
{
    /// Where the holder's statement stands when the waiter asks: its call
    /// ended on a thread that stays free, on one that has ended, or on the
    /// waiter's own thread (which then waits); or its call still runs on a
    /// thread of its own.
    enum class HolderCall
    {
        ENDED_ON_A_FREE_THREAD,
        ENDED_ON_AN_ENDED_THREAD,
        ENDED_ON_THE_WAITING_THREAD,
        RUNS_ON_ANOTHER_THREAD
    };

    /// Statement identities as the ODBC layer's calls mark them.
    const char HOLDER_STATEMENT = 'h';
    const char WAITER_STATEMENT = 'w';
}

// Memory taken in a statement call belongs to that statement's calls: once
// none runs (an idle open cursor), it is stopped, whichever thread called it
// last and whether that thread is free, has ended or waits now.  Then the
// waiter goes past the budget, or, when the idle statement already goes past
// it, gives up at once with HY001, every time the same; without a time-out
// either way.  A statement whose call still runs can give memory back: it is
// waited for until the time-out.
TEST_F(MemoryManagerTest, AHolderThatNoCallRunsForIsStoppedWhicheverThreadCalledItLast)
{
    const struct
    {
        const char* m_holder;
        HolderCall m_call;
        bool m_fileBlock;
        bool m_overdraws;
        const char* m_key;
    } cases[] = {
        {"an idle statement of a free thread", HolderCall::ENDED_ON_A_FREE_THREAD, false, false, ""},
        {"an idle statement's file block of a free thread", HolderCall::ENDED_ON_A_FREE_THREAD, true, false, ""},
        {"an idle statement of a free thread past the budget", HolderCall::ENDED_ON_A_FREE_THREAD, false, true,
         "DSIMemHeldByOpenStatements"},
        {"an idle statement of an ended thread", HolderCall::ENDED_ON_AN_ENDED_THREAD, false, false, ""},
        {"an idle statement of an ended thread past the budget", HolderCall::ENDED_ON_AN_ENDED_THREAD, false, true,
         "DSIMemHeldByOpenStatements"},
        {"an idle statement of the waiting thread", HolderCall::ENDED_ON_THE_WAITING_THREAD, false, false, ""},
        {"an idle statement of the waiting thread past the budget", HolderCall::ENDED_ON_THE_WAITING_THREAD, false,
         true, "DSIMemHeldByOpenStatements"},
        {"a statement whose call runs on another thread", HolderCall::RUNS_ON_ANOTHER_THREAD, false, false,
         "QueryTimeoutExpired"},
        {"a file block of a call that runs on another thread", HolderCall::RUNS_ON_ANOTHER_THREAD, true, false,
         "QueryTimeoutExpired"},
        {"a statement past the budget whose call runs on another thread", HolderCall::RUNS_ON_ANOTHER_THREAD, false,
         true, "QueryTimeoutExpired"},
    };
    const quarn_uint32 BUSY_TIMEOUT_MS = 300;
    for (const WaitingCall& wait : WAITING_CALLS)
    {
        for (const auto& holding : cases)
        {
            SCOPED_TRACE(std::string(wait.m_name) + ", held by " + holding.m_holder);
            const bool busy = (HolderCall::RUNS_ON_ANOTHER_THREAD == holding.m_call);
            // No time-out beside an idle holder: the wait must end by itself.
            Contention c(busy ? BUSY_TIMEOUT_MS : 0);
            MemoryFileBlock* block = nullptr;
            const auto take = [&] { TakeTheBudget(c, holding.m_fileBlock, holding.m_overdraws, block); };
            std::atomic<bool> taken{false};
            std::atomic<bool> leave{false};
            std::thread holderThread;
            if (HolderCall::ENDED_ON_THE_WAITING_THREAD != holding.m_call)
            {
                holderThread = std::thread([&] {
                    {
                        const MemoryManager::CallScope call(&HOLDER_STATEMENT);
                        take();
                        taken.store(true);
                        while (busy && !leave.load())
                        {
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }
                    }
                    while (!leave.load() && (HolderCall::ENDED_ON_A_FREE_THREAD == holding.m_call))
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                });
                while (!taken.load())
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (HolderCall::ENDED_ON_AN_ENDED_THREAD == holding.m_call)
                {
                    holderThread.join();
                }
            }
            const quarn_uint64 before = 120u - (holding.m_overdraws ? 0u : 40u);
            std::string key;
            long long waited = 0;
            std::atomic<bool> ended{false};
            std::thread waiter([&] {
                if (HolderCall::ENDED_ON_THE_WAITING_THREAD == holding.m_call)
                {
                    const MemoryManager::CallScope call(&HOLDER_STATEMENT);
                    take();
                }
                const MemoryManager::CallScope call(&WAITER_STATEMENT);
                const Clock::time_point start = Clock::now();
                key = ErrorKeyOf([&] { wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 30); });
                waited = MillisecondsSince(start);
                ended.store(true);
            });
            const Clock::time_point start = Clock::now();
            while (!ended.load() && (MillisecondsSince(start) < 10000))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!ended.load())
            {
                // A wait that would not end: end it with memory, not a hang.
                ADD_FAILURE() << "the wait did not end";
                c.m_manager.ReleaseTokenAllocations(c.m_held);
                c.m_manager.ReleaseMemoryFileBlock(block);
                block = nullptr;
            }
            waiter.join();
            EXPECT_EQ(holding.m_key, key);
            if (busy)
            {
                EXPECT_GE(waited, BUSY_TIMEOUT_MS - 10) << "it did not wait";
            }
            else
            {
                // At once, or after the short gap an ended call counts as
                // running in (a cursor read row by row).
                EXPECT_LT(waited, 2000) << "it waited";
            }
            const bool granted = ('\0' == holding.m_key[0]);
            EXPECT_EQ(granted ? 30u : 0u, c.m_manager.GetQueryMemoryUsage(&c.m_waiter));
            if (ended.load())
            {
                EXPECT_EQ(before + (granted ? 30u : 0u), c.m_manager.GetAllocatedMemorySize());
            }
            leave.store(true);
            if (holderThread.joinable())
            {
                holderThread.join();
            }
            c.m_manager.ReleaseMemoryFileBlock(block);
        }
    }
}

// Busy statements that take part of the budget in one call and wait for
// more in the next, beside an idle statement whose call ended on a thread
// that stays free: every holder is stopped, one at a time goes past the
// budget, and all of them end, none with HY001 nor a time-out.
TEST_F(MemoryManagerTest, BusyStatementsBesideAnIdleStatementOfAFreeThreadAllEnd)
{
    const int BUSY = 3;
    const int ROUNDS = 5;
    MemoryManager manager(Settings(100, 100));
    TestContext idle;
    const MemoryManager::MemoryToken idleToken = MemoryManager::GetUniqueMemoryToken();
    std::atomic<bool> taken{false};
    std::atomic<bool> leave{false};
    std::thread free([&] {
        {
            const MemoryManager::CallScope call(&HOLDER_STATEMENT);
            EXPECT_TRUE(manager.TryAllocateBlocks(&idle, idleToken, 40));
        }
        taken.store(true);
        while (!leave.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (!taken.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<int> failures{0};
    std::atomic<int> ends{0};
    std::barrier<> held(BUSY);
    std::vector<std::thread> busy;
    const char statements[BUSY] = {'a', 'b', 'c'};
    for (int b = 0; b < BUSY; ++b)
    {
        busy.emplace_back([&, b] {
            for (int round = 0; round < ROUNDS; ++round)
            {
                // 60 s to end, so that a wait that does not end fails the
                // test instead of hanging it.
                TestContext context(60000);
                const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
                // Two calls, as an execution and a fetch: between them the
                // statement is idle, like the one of the free thread.
                const auto call = [&](quarn_uint64 in_bytes) {
                    const MemoryManager::CallScope scope(&statements[b]);
                    try
                    {
                        manager.AllocateBlocksWaiting(&context, token, in_bytes);
                        return true;
                    }
                    catch (const Quarn::Support::ErrorException& e)
                    {
                        ADD_FAILURE() << KeyOf(e);
                        ++failures;
                    }
                    return false;
                };
                const bool first = call(15);
                // All hold 15 before any asks for 20 where 15 are free.
                held.arrive_and_wait();
                if (first && call(20))
                {
                    ++ends;
                }
                {
                    const MemoryManager::CallScope scope(&statements[b]);
                    manager.ReleaseMemoryToken(token);
                }
                manager.CleanupMemoryRecords(&context);
            }
        });
    }
    for (std::thread& thread : busy)
    {
        thread.join();
    }
    leave.store(true);
    free.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(BUSY * ROUNDS, ends.load());
    EXPECT_EQ(40u, manager.GetAllocatedMemorySize());
    manager.ReleaseMemoryToken(idleToken);
    manager.CleanupMemoryRecords(&idle);
}

// A thread id is given again once its thread has ended (glibc gives the next
// thread the same one); the manager keys what it keeps by a serial of its
// own, so a waiter on a thread that got an ended holder's id waits for that
// holder as a waiter on any other thread does, and does not take it for an
// open statement of its own thread.
TEST_F(MemoryManagerTest, AWaiterOnAThreadThatGotAnEndedHoldersIdWaitsAsAnyOtherThreadDoes)
{
    for (const WaitingCall& wait : WAITING_CALLS)
    {
        SCOPED_TRACE(wait.m_name);
        Contention c(300);
        std::thread::id endedId;
        OnAnotherThread([&] {
            endedId = std::this_thread::get_id();
            ASSERT_TRUE(c.m_manager.TryAllocateBlocks(&c.m_holder, c.m_held, 80));
        });
        for (const bool newThread : {false, true})
        {
            SCOPED_TRACE(newThread ? "from a new thread" : "from this thread");
            std::string key;
            long long waited = 0;
            bool reused = false;
            const auto ask = [&] {
                const Clock::time_point start = Clock::now();
                key = ErrorKeyOf([&] { wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 30); });
                waited = MillisecondsSince(start);
            };
            if (!newThread)
            {
                ask();
            }
            else
            {
                // The first new thread to get the ended one's id asks.
                for (int attempt = 0; (attempt < 20) && !reused; ++attempt)
                {
                    OnAnotherThread([&] {
                        reused = (std::this_thread::get_id() == endedId) || (19 == attempt);
                        if (reused)
                        {
                            ask();
                        }
                    });
                }
            }
            EXPECT_EQ("QueryTimeoutExpired", key);
            EXPECT_GE(waited, 290);
            EXPECT_EQ(0u, c.m_manager.GetQueryMemoryUsage(&c.m_waiter));
        }
    }
}

// A cancel raised before the wait begins, the flag set and the memory
// condition notified as the statement's cancel does, ends the wait as soon as
// it would begin, with a time-out and without one.
TEST_F(MemoryManagerTest, ACancelRaisedBeforeTheWaitEndsItAtOnce)
{
    for (const WaitingCall& wait : WAITING_CALLS)
    {
        for (const quarn_uint32 timeout : {3000u, 0u})
        {
            SCOPED_TRACE(std::string(wait.m_name) + ", time-out " + std::to_string(timeout));
            // This thread holds the memory and stays free: the wait could end.
            Contention c(timeout);
            ASSERT_TRUE(c.m_manager.TryAllocateBlocks(&c.m_holder, c.m_held, 100));
            c.m_waiter.m_canceled.store(true);
            c.m_manager.NotifyMemoryReleased();
            std::atomic<bool> ended{false};
            std::string key;
            long long waited = 0;
            std::thread waiter([&] {
                const Clock::time_point start = Clock::now();
                key = ErrorKeyOf([&] { wait.m_call(c.m_manager, c.m_waiter, c.m_wanted, 10); });
                waited = MillisecondsSince(start);
                ended.store(true);
            });
            const Clock::time_point start = Clock::now();
            while (!ended.load() && (MillisecondsSince(start) < 1000))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!ended.load())
            {
                // A wait that missed the cancel: end it with memory, not a hang.
                ADD_FAILURE() << "the cancel did not end the wait";
                c.m_manager.ReleaseTokenAllocations(c.m_held);
            }
            waiter.join();
            EXPECT_EQ("OperationCanceled", key);
            EXPECT_LT(waited, 1000);
            EXPECT_EQ(0u, c.m_manager.GetQueryMemoryUsage(&c.m_waiter));
        }
    }
}

// A thread stops behind its wait the open statement it last used, which the
// others wait for: the longest waiter goes past the budget, whatever its own
// thread holds, and once it gives its memory back the next goes on.
TEST_F(MemoryManagerTest, OpenStatementsOfAWaitingThreadCountAsStoppedBehindItsWait)
{
    MemoryManager manager(Settings(100, 100));
    TestContext holder;
    TestContext open;
    TestContext waiter;
    const MemoryManager::MemoryToken held = MemoryManager::GetUniqueMemoryToken();
    const MemoryManager::MemoryToken openToken = MemoryManager::GetUniqueMemoryToken();
    const MemoryManager::MemoryToken wanted = MemoryManager::GetUniqueMemoryToken();
    ASSERT_TRUE(manager.TryAllocateBlocks(&holder, held, 30));
    std::atomic<quarn_uint64> grantedAt{0};
    std::thread other([&] {
        ASSERT_TRUE(manager.TryAllocateBlocks(&open, openToken, 20));
        // 50 free: it waits for this thread's holder, which may go on.
        manager.AllocateBlocksWaiting(&waiter, wanted, 60);
        grantedAt.store(manager.GetAllocatedMemorySize());
        manager.ReleaseMemoryToken(wanted);
        manager.ReleaseMemoryToken(openToken);
    });
    while (manager.GetQueryMemoryUsage(&waiter) != 60)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Now the holder waits too, on what the other thread holds: the other
    // thread's waiter, the longer one, goes past the budget, and the holder
    // goes on with what it gives back.
    manager.AllocateBlocksWaiting(&holder, held, 60);
    other.join();
    EXPECT_EQ(110u, grantedAt.load());
    EXPECT_EQ(90u, manager.GetAllocatedMemorySize());
    manager.ReleaseMemoryToken(held);
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    for (TestContext* context : {&holder, &open, &waiter})
    {
        manager.CleanupMemoryRecords(context);
    }
}

// An idle statement of a thread (a cursor read in part) beside busy threads
// that wait for memory: when that thread runs a small statement that waits
// too, every holder is stopped, the idle one behind the small statement's
// wait.  One at a time goes past the budget, and every statement ends, none
// with HY001 nor a time-out: first with the busy threads all waiting before
// the small statement asks, then with all of them running at will.
TEST_F(MemoryManagerTest, AnIdleStatementBesideBusyThreadsStopsNoStatementThatFitsTheBudget)
{
    const int BUSY = 3;
    MemoryManager manager(Settings(100, 100));
    std::atomic<int> failures{0};
    std::atomic<bool> stop{false};
    std::atomic<int> busyRounds{0};
    std::atomic<int> started{0};
    // One statement: 15 bytes, then 20 more; 60 s to end, so that a wait
    // that does not end fails the test instead of hanging it.
    const auto statement = [&](quarn_uint64 in_first, quarn_uint64 in_second, std::atomic<bool>* io_held) {
        TestContext context(60000);
        const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
        try
        {
            manager.AllocateBlocksWaiting(&context, token, in_first);
            if (nullptr != io_held)
            {
                io_held->store(true);
                while (io_held->load())
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            manager.AllocateBlocksWaiting(&context, token, in_second);
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            ADD_FAILURE() << KeyOf(e);
            ++failures;
        }
        manager.ReleaseMemoryToken(token);
        manager.CleanupMemoryRecords(&context);
    };
    for (const bool atWill : {false, true})
    {
        SCOPED_TRACE(atWill ? "busy threads at will" : "busy threads waiting first");
        TestContext idle;
        const MemoryManager::MemoryToken idleToken = MemoryManager::GetUniqueMemoryToken();
        ASSERT_TRUE(manager.TryAllocateBlocks(&idle, idleToken, 40));
        stop.store(false);
        std::atomic<bool> held[BUSY];
        std::vector<std::thread> busy;
        for (int b = 0; b < BUSY; ++b)
        {
            held[b].store(false);
            busy.emplace_back([&, b] {
                if (!atWill)
                {
                    statement(15, 20, &held[b]);
                    return;
                }
                ++started;
                for (int round = 0; (0 == round) || ((round < 2000) && !stop.load()); ++round)
                {
                    statement(15, 20, nullptr);
                    ++busyRounds;
                }
            });
        }
        while (atWill && (started.load() < BUSY))
        {
            std::this_thread::yield();
        }
        if (!atWill)
        {
            // Each busy statement holds 15, and then asks for 20 where only
            // 15 are free: all three wait, for the idle statement among others.
            for (int b = 0; b < BUSY; ++b)
            {
                while (!held[b].load())
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            for (int b = 0; b < BUSY; ++b)
            {
                held[b].store(false);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (int run = 0; run < 3; ++run)
        {
            // At will, among busy rounds.  While this thread is free the
            // busy statements may all wait for the idle one, which its
            // application may close: they go on once this thread waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(atWill ? 20 : 0));
            statement(30, 20, nullptr);
        }
        // Closed, the idle statement gives back what busy threads that all
        // wait while this thread is free may still wait for.
        stop.store(true);
        manager.ReleaseMemoryToken(idleToken);
        for (std::thread& thread : busy)
        {
            thread.join();
        }
        manager.CleanupMemoryRecords(&idle);
        EXPECT_EQ(0, failures.load());
        EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    }
    EXPECT_GE(busyRounds.load(), BUSY);
}

TEST_F(MemoryManagerTest, AWaitedAllocationIsUsedMemoryAndGoesBackWithItsToken)
{
    MemoryManager manager(Settings(100, 50));
    TestContext context;
    const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
    ASSERT_TRUE(manager.TryAllocateBlocks(&context, token, 50));
    // Above the threshold, where the opportunistic calls refuse.
    EXPECT_FALSE(manager.TryAllocateBlocks(&context, token, 30));
    manager.AllocateBlocksWaiting(&context, token, 30);
    EXPECT_EQ(80u, manager.GetQueryMemoryUsage(&context));
    // Allocated, not reserved: nothing to draw from the reserve.
    EXPECT_EQ("DSIMemAllocErr", ErrorKeyOf([&] { manager.AllocateBlocks(&context, token, 1, 1, true); }));
    manager.ReleaseBlock(token, 30);
    EXPECT_EQ(50u, manager.GetAllocatedMemorySize());
    manager.ReleaseMemoryToken(token);
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    manager.CleanupMemoryRecords(&context);
}

TEST_F(MemoryManagerTest, CleaningUpAQueryThatStillHoldsTokensIsAFault)
{
    MemoryManager manager(Settings(100, 100));
    TestContext context;
    const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
    EXPECT_EQ(0u, manager.AllocateBlocks(&context, token, 1, 1000, false));
    EXPECT_DEATH(manager.CleanupMemoryRecords(&context), "Status map still contains sub-requesters");
    manager.ReleaseMemoryToken(token);
    manager.CleanupMemoryRecords(&context);
}

namespace MemoryManagerTestDetail
{
    class MemoryManagerDriverTest : public SettingsFolderTest
    {
    protected:
        void TearDown() override
        {
            Quarn::DSI::DSIDriverSingleton::SetInstance(nullptr, nullptr);
            MemoryManager restore(MemoryManagerSettings{});
            SettingsFolderTest::TearDown();
        }
    };
}

// The limits are stored by the driver as native unsigned values: the manager
// reads them as such, whatever the settings say.
TEST_F(MemoryManagerDriverTest, TheLimitSettingsReachTheManagerThroughAnInstalledDriver)
{
    const struct
    {
        const char* m_lines;
        quarn_uint64 m_maximum;
        quarn_uint64 m_swapLimit;
    } cases[] = {
        {"", 1024 * MIB, 0},
        {"MemoryManagerMemoryLimit=64\nMemoryManagerSwapDiskLimit=10\n", 64 * MIB, 10 * MIB},
        {"MemoryManagerMemoryLimit=4095\nMemoryManagerSwapDiskLimit=4294967295\n", 4095 * MIB, 4294967295ULL * MIB},
        {"MemoryManagerMemoryLimit=4096\nMemoryManagerStrategy=1\nMemoryManagerSwapDiskLimit=5\n", 1024 * MIB, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_lines);
        UseSettings(c.m_lines);
        QuarnDsiCoreTest::TestDriver driver;
        Quarn::DSI::DSIDriverSingleton::SetInstance(&driver, nullptr);
        MemoryManagerSettings settings;
        ASSERT_NO_THROW(settings = MemoryManagerSettings::FromDriver());
        EXPECT_EQ(c.m_maximum, settings.m_maximumMemorySize);
        EXPECT_EQ(c.m_swapLimit, settings.m_swapDiskLimit);
        Quarn::DSI::DSIDriverSingleton::SetInstance(nullptr, nullptr);
    }

    UseSettings("MemoryManagerMemoryLimit=64\n");
    QuarnDsiCoreTest::TestDriver driver;
    Quarn::DSI::DSIDriverSingleton::SetInstance(&driver, nullptr);
    MemoryManager* manager = nullptr;
    ASSERT_NO_THROW(manager = MemoryManager::GetInstance());
    ASSERT_NE(nullptr, manager);
}
