// The per-statement memory context: one live context per statement, a fresh
// one after the last release, the timeout from the query timeout (saturated)
// or from what is left of the running call's deadline,
// and no double release when Create races the final release.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "Core/DSITestObjects.h"
#include "DSI/Core/DSIStmtProperties.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/MemoryManager/StatementMemoryContext.h"

using namespace Quarn::DSI;

namespace StatementContextTestDetail
{
    using QuarnDsiCoreTest::TestStatement;

    /// A driver, an environment and a connection whose statements the
    /// contexts serve.
    class StatementMemoryContextTest : public ::testing::Test
    {
    protected:
        StatementMemoryContextTest() :
            m_environment((QuarnDsiCoreTest::SetStartupEncodings(), &m_driver)), m_connection(&m_environment)
        {
        }

        QuarnDsiCoreTest::TestDriver m_driver;
        QuarnDsiCoreTest::TestEnvironment m_environment;
        QuarnDsiCoreTest::TestConnection m_connection;
    };
}

using namespace StatementContextTestDetail;

TEST_F(StatementMemoryContextTest, OneLiveContextPerStatement)
{
    TestStatement a(&m_connection);
    TestStatement b(&m_connection);
    Quarn::Support::SharedPtr<StatementMemoryContext> first = StatementMemoryContext::Create(&a);
    Quarn::Support::SharedPtr<StatementMemoryContext> second = StatementMemoryContext::Create(&a);
    Quarn::Support::SharedPtr<StatementMemoryContext> other = StatementMemoryContext::Create(&b);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), other.Get());
    EXPECT_EQ(2, first->GetRefCount());
    EXPECT_EQ(first.Get(), first->GetQueryID());

    first->SetCanceled(true);
    EXPECT_TRUE(second->GetCancelFlag()->load());
    first.Reset();
    second.Reset();
    // A fresh context: not canceled, its own count.
    Quarn::Support::SharedPtr<StatementMemoryContext> third = StatementMemoryContext::Create(&a);
    EXPECT_FALSE(third->GetCancelFlag()->load());
    EXPECT_EQ(1, third->GetRefCount());
}

// The timeout is the statement's own query timeout, read whenever it is
// asked for, so a changed timeout reaches a wait that starts later.
TEST_F(StatementMemoryContextTest, TheTimeoutComesFromTheQueryTimeoutAndSaturates)
{
    TestStatement statement(&m_connection);
    Quarn::Support::SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(&statement);
    EXPECT_EQ(0u, context->GetTimeout());
    const std::pair<quarn_unsigned_native, quarn_uint32> cases[] = {
        {30, 30000}, {0, 0}, {4294967, 4294967000U}, {4294968, 4294967295U}, {1ULL << 40, 4294967295U}};
    for (const auto& c : cases)
    {
        statement.SetProperty(DSI_STMT_QUERY_TIMEOUT, Quarn::Support::AttributeData::MakeNewUIntNativeAttributeData(c.first));
        EXPECT_EQ(c.second, context->GetTimeout()) << c.first;
    }
}

// While a call runs, a wait gets what is left of the call's one deadline,
// never the whole query timeout again, and 1 ms at least once it passed (0
// would be no limit); with the call over, the query timeout holds again.
TEST_F(StatementMemoryContextTest, WhileACallRunsTheTimeoutIsWhatIsLeftOfItsDeadline)
{
    TestStatement statement(&m_connection);
    Quarn::Support::SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(&statement);
    statement.SetProperty(DSI_STMT_QUERY_TIMEOUT, Quarn::Support::AttributeData::MakeNewUIntNativeAttributeData(30));
    statement.SetCallDeadline(IStatement::Clock::now() + std::chrono::seconds(2));
    const quarn_uint32 left = context->GetTimeout();
    EXPECT_GT(left, 0u);
    EXPECT_LE(left, 2000u);
    statement.SetCallDeadline(IStatement::Clock::now() - std::chrono::seconds(1));
    EXPECT_EQ(1u, context->GetTimeout());
    statement.SetCallDeadline(std::nullopt);
    EXPECT_EQ(30000u, context->GetTimeout());
}

TEST_F(StatementMemoryContextTest, CreateRacingTheFinalReleaseNeverSharesADyingContext)
{
    TestStatement s(&m_connection);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                Quarn::Support::SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(&s);
                ASSERT_GT(context->GetRefCount(), 0);
            }
        });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    Quarn::Support::SharedPtr<StatementMemoryContext> last = StatementMemoryContext::Create(&s);
    EXPECT_EQ(1, last->GetRefCount());
}

TEST_F(StatementMemoryContextTest, TheLastReleaseDropsTheStatementsAccounting)
{
    TestStatement s(&m_connection);
    MemoryManager* manager = MemoryManager::GetInstance();
    const void* queryID = nullptr;
    {
        Quarn::Support::SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(&s);
        queryID = context->GetQueryID();
        const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
        manager->ReserveBlocks(context.Get(), token, 4, 1024);
        EXPECT_EQ(4096u, manager->GetQueryMemoryUsage(queryID));
        manager->ReleaseMemoryToken(token);
    }
    EXPECT_EQ(0u, manager->GetQueryMemoryUsage(queryID));
}

// A cancel wakes a statement that waits for memory with no time limit at once,
// without a release to wake it.
TEST_F(StatementMemoryContextTest, ACancelEndsAWaitForMemoryAtOnce)
{
    MemoryManagerSettings settings;
    settings.m_maximumMemorySize = 100;
    settings.m_lowMemoryThreshold = 100;
    MemoryManager manager(settings);
    TestStatement holding(&m_connection);
    TestStatement waiting(&m_connection);
    Quarn::Support::SharedPtr<StatementMemoryContext> holder = StatementMemoryContext::Create(&holding);
    Quarn::Support::SharedPtr<StatementMemoryContext> waiter = StatementMemoryContext::Create(&waiting);
    ASSERT_EQ(0u, waiter->GetTimeout());
    const MemoryManager::MemoryToken held = MemoryManager::GetUniqueMemoryToken();
    const MemoryManager::MemoryToken wanted = MemoryManager::GetUniqueMemoryToken();
    // Taken on another thread, whose application may close it: a wait.
    std::thread([&] { ASSERT_TRUE(manager.TryAllocateBlocks(holder.Get(), held, 100)); }).join();
    std::thread canceler([&] {
        while (manager.GetQueryMemoryUsage(waiter.Get()) != 10)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waiter->SetCanceled(true);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(manager.AllocateBlocksWaiting(waiter.Get(), wanted, 10), OperationCanceledException);
    // Without the cancel nothing would end the wait; the bound is one that
    // only such a wait reaches, not a speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    canceler.join();
    manager.ReleaseMemoryToken(held);
    manager.ReleaseMemoryToken(wanted);
    manager.CleanupMemoryRecords(holder.Get());
    manager.CleanupMemoryRecords(waiter.Get());
}
