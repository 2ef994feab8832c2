// The per-statement memory context: one live context per statement, a fresh
// one after the last release, the timeout from the query timeout (saturated),
// and no double release when Create races the final release.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DSI/MemoryManager.h"
#include "DSI/StatementMemoryContext.h"

using namespace Quarn::DSI;

namespace StatementContextTestDetail
{
    quarn_uint64 g_timeoutSeconds = 0;

    quarn_uint64 ReadTimeout(IStatement*) { return g_timeoutSeconds; }

    /// Any address serves as a statement: the context only keys on it.
    IStatement* FakeStatement(int& in_slot) { return reinterpret_cast<IStatement*>(&in_slot); }

    class StatementMemoryContextTest : public ::testing::Test
    {
    protected:
        void SetUp() override { StatementMemoryContext::SetQueryTimeoutReader(&ReadTimeout); }
        void TearDown() override { StatementMemoryContext::SetQueryTimeoutReader(nullptr); }
    };
}

using namespace StatementContextTestDetail;

TEST_F(StatementMemoryContextTest, OneLiveContextPerStatement)
{
    int a = 0;
    int b = 0;
    Quarn::Support::SharedPtr<StatementMemoryContext> first = StatementMemoryContext::Create(FakeStatement(a));
    Quarn::Support::SharedPtr<StatementMemoryContext> second = StatementMemoryContext::Create(FakeStatement(a));
    Quarn::Support::SharedPtr<StatementMemoryContext> other = StatementMemoryContext::Create(FakeStatement(b));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), other.Get());
    EXPECT_EQ(2, first->GetRefCount());
    EXPECT_EQ(first.Get(), first->GetQueryID());

    first->SetCanceled(true);
    EXPECT_TRUE(second->GetCancelFlag()->load());
    first.Reset();
    second.Reset();
    // A fresh context: not canceled, its own count.
    Quarn::Support::SharedPtr<StatementMemoryContext> third = StatementMemoryContext::Create(FakeStatement(a));
    EXPECT_FALSE(third->GetCancelFlag()->load());
    EXPECT_EQ(1, third->GetRefCount());
}

TEST_F(StatementMemoryContextTest, TheTimeoutComesFromTheQueryTimeoutAndSaturates)
{
    int s = 0;
    Quarn::Support::SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(FakeStatement(s));
    const std::pair<quarn_uint64, quarn_uint32> cases[] = {
        {0, 0}, {30, 30000}, {4294967, 4294967000U}, {4294968, 4294967295U}, {1ULL << 40, 4294967295U}};
    for (const auto& c : cases)
    {
        g_timeoutSeconds = c.first;
        EXPECT_EQ(c.second, context->GetTimeout()) << c.first;
    }
    StatementMemoryContext::SetQueryTimeoutReader(nullptr);
    EXPECT_EQ(0u, context->GetTimeout());
}

TEST_F(StatementMemoryContextTest, CreateRacingTheFinalReleaseNeverSharesADyingContext)
{
    int s = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                Quarn::Support::SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(FakeStatement(s));
                ASSERT_GT(context->GetRefCount(), 0);
            }
        });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    Quarn::Support::SharedPtr<StatementMemoryContext> last = StatementMemoryContext::Create(FakeStatement(s));
    EXPECT_EQ(1, last->GetRefCount());
}

TEST_F(StatementMemoryContextTest, TheLastReleaseDropsTheStatementsAccounting)
{
    int s = 0;
    MemoryManager* manager = MemoryManager::GetInstance();
    const void* queryID = nullptr;
    {
        Quarn::Support::SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(FakeStatement(s));
        queryID = context->GetQueryID();
        const MemoryManager::MemoryToken token = MemoryManager::GetUniqueMemoryToken();
        manager->ReserveBlocks(context.Get(), token, 4, 1024);
        EXPECT_EQ(4096u, manager->GetQueryMemoryUsage(queryID));
        manager->ReleaseMemoryToken(token);
    }
    EXPECT_EQ(0u, manager->GetQueryMemoryUsage(queryID));
}
