// The tree's memory: the reservation for a whole tree, its division among the
// consumers of nested scopes, and what the agents take and give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSI/MemoryManager/MemoryManager.h"
#include "MemoryContextTestSupport.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "Support/AutoPtr.h"

namespace QuarnETreeMemoryTest
{
namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    const quarn_uint64 MIB = 1048576ULL;
    const quarn_uint64 KIB = 1024ULL;

    using QuarnMemoryTest::TestContext;

    /// A process budget whose ReserveMax grants a fixed amount.
    class FixedGrantManager : public DSI::MemoryManager
    {
    public:
        FixedGrantManager(quarn_uint64 in_maximum, quarn_uint64 in_grant) :
            DSI::MemoryManager(Settings(in_maximum)), m_grant(in_grant)
        {
        }

        void ReserveBlocks(DSI::IMemoryContext* in_requester, MemoryToken in_token, quarn_uint32 in_blockCount,
                           quarn_uint64 in_blockSize) override
        {
            // Noted before the base class decides, so a reservation that fails is recorded as
            // well.
            m_reserved.push_back(in_blockCount * in_blockSize);
            DSI::MemoryManager::ReserveBlocks(in_requester, in_token, in_blockCount, in_blockSize);
        }

        // Answers the fixed amount whatever the budget has left and books nothing. The grant
        // therefore never shows up in m_reserved, and the tests that check GetQueryMemoryUsage use
        // a grant of 0.
        quarn_uint64 ReserveMax(MemoryToken) override { return m_grant; }

        // Static because it supplies the argument for the base class constructor, which runs
        // before the members exist.
        static DSI::MemoryManagerSettings Settings(quarn_uint64 in_maximum)
        {
            DSI::MemoryManagerSettings settings;
            settings.m_maximumMemorySize = in_maximum;
            settings.m_lowMemoryThreshold = in_maximum;
            return settings;
        }

        quarn_uint64 m_grant;
        std::vector<quarn_uint64> m_reserved;
    };

    /// Takes what it is offered until it holds what it wants; records every offer.
    class RecordingConsumer : public MemManagerConsumer
    {
    public:
        RecordingConsumer(quarn_uint64 in_minimum, quarn_uint64 in_wants) : m_minimum(in_minimum), m_wants(in_wants) {}

        // The scope hands the agent over; tests call Require and RecycleMemory through it as the
        // consumer would.
        void SetMemManagerAgent(MemManagerAgent* in_agent) override { m_agent = in_agent; }

        quarn_uint64 AssignMemory(quarn_uint64 in_offered) override
        {
            m_offers.push_back(in_offered);
            // Guards the unsigned subtraction, which would wrap around if more were held than
            // wanted. Wanting 4 and holding 2, the consumer takes 2 of an offer of 3, and taking
            // less than offered is what ends its part in the division.
            const quarn_uint64 room = (m_wants > m_held) ? (m_wants - m_held) : 0;
            const quarn_uint64 taken = std::min(room, in_offered);
            m_held += taken;
            return taken;
        }

        quarn_uint64 GetMinimumMemory() override { return m_minimum; }

        quarn_uint64 m_minimum;
        quarn_uint64 m_wants;
        quarn_uint64 m_held = 0;
        MemManagerAgent* m_agent = nullptr;
        std::vector<quarn_uint64> m_offers;
    };

    // Lists of several offers stand in extra parentheses in the checks, because the macros would
    // otherwise split them at the commas.
    typedef std::vector<quarn_uint64> Offers;

    // The consumers are only pointed to and must outlive the scope; the child scopes are handed
    // over to it.
    Quarn::Support::AutoPtr<MemScopeManager> Scope(std::vector<MemManagerConsumer*> in_consumers,
                                           std::vector<Quarn::Support::AutoPtr<MemScopeManager>> in_children = {})
    {
        return Quarn::Support::AutoPtr<MemScopeManager>(new MemScopeManager(in_consumers, std::move(in_children)));
    }

    TEST(ETMemoryManagerTest, ATreeWhoseConsumersNeedNothingReservesAndDividesNothing)
    {
        TestContext context;
        FixedGrantManager budget(64 * MIB, 30 * MIB);
        RecordingConsumer idle(0, 100 * MIB);
        // Runs once with no consumer and once with one whose minimum is 0 though it wants 100 MiB:
        // only minimums decide whether anything is reserved.
        for (std::vector<MemManagerConsumer*> consumers :
             {std::vector<MemManagerConsumer*>{}, std::vector<MemManagerConsumer*>{&idle}})
        {
            ETMemoryManager manager(&context, Scope(consumers), &budget);
            manager.Allocate();
            EXPECT_EQ(0u, manager.GetAllocated());
            // Nothing is held, so a second Allocate is no misuse.
            EXPECT_NO_THROW(manager.Allocate());
        }
        EXPECT_TRUE(budget.m_reserved.empty());
        EXPECT_TRUE(idle.m_offers.empty());
    }

    // The minimum of 10 MiB is reserved and 30 MiB are granted on top, 40 in all. After the round
    // of minimums (10 and 0) the remaining 30 are split into 15 for each.
    TEST(ETMemoryManagerTest, MinimumsComeFirstAndTheGrantIsSharedEvenly)
    {
        TestContext context;
        FixedGrantManager budget(64 * MIB, 30 * MIB);
        RecordingConsumer join(10 * MIB, 100 * MIB);
        RecordingConsumer sort(0, 100 * MIB);
        ETMemoryManager manager(&context, Scope({&join, &sort}), &budget);

        manager.Allocate();

        EXPECT_EQ(Offers{10 * MIB}, budget.m_reserved);
        EXPECT_EQ(40 * MIB, manager.GetAllocated());
        EXPECT_EQ(40 * MIB, manager.GetRootScope()->GetTotal());
        // Taking 0 of an offer of 0 is not taking less, so the second stays in.
        EXPECT_EQ((Offers{10 * MIB, 15 * MIB}), join.m_offers);
        EXPECT_EQ((Offers{0, 15 * MIB}), sort.m_offers);
        EXPECT_EQ(0u, manager.GetRootScope()->GetAvailable());
    }

    TEST(ETMemoryManagerTest, ShortMemoryGoesOutInChunksOfOneMebibyteAndRefusersGetNoMore)
    {
        // 4 pending with 2 MiB left: offers of 1 MiB in turn; the first
        // consumer refuses its offer and drops out.
        RecordingConsumer satisfied(1 * MIB, 1 * MIB);
        RecordingConsumer second(0, 100 * MIB);
        RecordingConsumer third(0, 100 * MIB);
        RecordingConsumer fourth(0, 100 * MIB);
        Quarn::Support::AutoPtr<MemScopeManager> scope = Scope({&satisfied, &second, &third, &fourth});
        // The budget is an amount for each consumer, added to the minimums: 1 MiB + 4 * 512 KiB =
        // 3 MiB. The minimum takes 1, which leaves the 2 MiB to be handed out in chunks.
        scope->AssignBudget(512 * KIB);
        scope->Allocate();

        EXPECT_EQ((Offers{1 * MIB, 1 * MIB}), satisfied.m_offers);
        EXPECT_EQ((Offers{0, 1 * MIB}), second.m_offers);
        EXPECT_EQ((Offers{0, 1 * MIB}), third.m_offers);
        // The second and third consumers took the last 2 MiB, so the fourth sees only the offer of
        // its minimum.
        EXPECT_EQ((Offers{0}), fourth.m_offers);
        EXPECT_EQ(0u, scope->GetAvailable());

        // One pending consumer and less than a mebibyte: a single offer.
        RecordingConsumer alone(0, 100 * MIB);
        Quarn::Support::AutoPtr<MemScopeManager> small = Scope({&alone});
        small->AssignBudget(512 * KIB);
        small->Allocate();
        EXPECT_EQ((Offers{0, 512 * KIB}), alone.m_offers);
    }

    TEST(ETMemoryManagerTest, RequireIsAllOrNothing)
    {
        // Wants nothing, so the whole 3 MiB stay in the scope for Require.
        RecordingConsumer consumer(0, 0);
        Quarn::Support::AutoPtr<MemScopeManager> scope = Scope({&consumer});
        scope->AssignBudget(3 * MIB);
        scope->Allocate();
        ASSERT_EQ(3 * MIB, scope->GetAvailable());
        ASSERT_NE(nullptr, consumer.m_agent);

        // One byte too many yields 0, not the 3 MiB that are there, and leaves the available
        // amount untouched.
        EXPECT_EQ(0u, consumer.m_agent->Require(3 * MIB + 1));
        EXPECT_EQ(3 * MIB, scope->GetAvailable());
        EXPECT_EQ(3 * MIB, consumer.m_agent->Require(3 * MIB));
        EXPECT_EQ(0u, scope->GetAvailable());
        EXPECT_EQ(0u, consumer.m_agent->Require(1));
    }

    TEST(ETMemoryManagerTest, RecycledMemoryGoesToTheConsumersStillWaiting)
    {
        // The first two take what they want and drop out; the third wants more
        // than its share and stays pending.
        RecordingConsumer first(0, 4 * MIB);
        RecordingConsumer greedy(0, 100 * MIB);
        Quarn::Support::AutoPtr<MemScopeManager> scope = Scope({&first, &greedy});
        scope->AssignBudget(2 * MIB);
        scope->Allocate();
        ASSERT_EQ(0u, scope->GetAvailable());
        ASSERT_EQ(2 * MIB, first.m_held);
        // Both are still pending: each took its offer of 2 MiB in full, and the first holds only 2
        // of the 4 it wants.
        ASSERT_EQ(2u, scope->GetPendingCount());

        // The recycler leaves the division; the rest goes to the other one.
        first.m_agent->RecycleMemory(2 * MIB);
        EXPECT_EQ(1u, scope->GetPendingCount());
        EXPECT_EQ(4 * MIB, greedy.m_held);
        EXPECT_EQ(0u, scope->GetAvailable());
        EXPECT_EQ((Offers{0, 2 * MIB}), first.m_offers);

        // With nobody pending, returned memory stays for later Require calls.
        RecordingConsumer modest(0, 1 * MIB);
        Quarn::Support::AutoPtr<MemScopeManager> quiet = Scope({&modest});
        quiet->AssignBudget(2 * MIB);
        // Offered 2 MiB, the consumer takes 1 and drops out, leaving 1 MiB in the scope. The 1 MiB
        // recycled below makes it 2.
        quiet->Allocate();
        ASSERT_EQ(0u, quiet->GetPendingCount());
        modest.m_agent->RecycleMemory(1 * MIB);
        EXPECT_EQ(2 * MIB, quiet->GetAvailable());
        EXPECT_EQ((Offers{0, 2 * MIB}), modest.m_offers);
    }

    TEST(ETMemoryManagerTest, NestedScopesGetTheirBudgetButAreDividedOnlyWhenTheyOpen)
    {
        TestContext context;
        FixedGrantManager budget(64 * MIB, 9 * MIB);
        RecordingConsumer outer(1 * MIB, 100 * MIB);
        RecordingConsumer innerFirst(2 * MIB, 100 * MIB);
        RecordingConsumer innerSecond(0, 100 * MIB);
        std::vector<Quarn::Support::AutoPtr<MemScopeManager>> children;
        children.push_back(Scope({&innerFirst, &innerSecond}));
        ETMemoryManager manager(&context, Scope({&outer}, std::move(children)), &budget);
        // Owned by the tree inside the manager, so it is valid only as long as the manager.
        MemScopeManager* inner = manager.GetRootScope()->GetChild(0);

        manager.Allocate();

        // 3 MiB of minimums across both scopes, 9 MiB more shared by 3 consumers.
        EXPECT_EQ(Offers{3 * MIB}, budget.m_reserved);
        // Each of the 3 consumers has a share of 9 / 3 = 3 MiB. The outer scope gets 1 + 3 = 4,
        // the inner one 2 + 2 * 3 = 8.
        EXPECT_EQ(4 * MIB, manager.GetRootScope()->GetTotal());
        EXPECT_EQ(8 * MIB, inner->GetTotal());
        EXPECT_EQ(8 * MIB, inner->GetAvailable());
        EXPECT_TRUE(innerFirst.m_offers.empty());

        // Only now are the inner consumers offered anything: the minimums of 2 and 0 first, then
        // the remaining 6 MiB as 3 each.
        inner->Allocate();
        EXPECT_EQ((Offers{2 * MIB, 3 * MIB}), innerFirst.m_offers);
        EXPECT_EQ((Offers{0, 3 * MIB}), innerSecond.m_offers);
    }

    TEST(ETMemoryManagerTest, AllocateTwiceIsMisuseUntilTheMemoryIsGivenBack)
    {
        TestContext context;
        FixedGrantManager budget(64 * MIB, 0);
        RecordingConsumer consumer(4 * MIB, 4 * MIB);
        ETMemoryManager manager(&context, Scope({&consumer}), &budget);

        manager.Allocate();
        // With a grant of 0 the reserved minimum is all the memory the query uses.
        EXPECT_EQ(4 * MIB, budget.GetQueryMemoryUsage(&context));
        try
        {
            manager.Allocate();
            // Reached only if nothing was thrown; without it the test would pass when the misuse
            // went unnoticed.
            FAIL() << "a second Allocate was accepted";
        }
        catch (const QRInvalidOperationException& e)
        {
            EXPECT_EQ("Allocate", e.GetParameterTexts().at(0).GetAsAnsiString(Support::ENC_UTF8));
        }

        manager.Deallocate();
        EXPECT_EQ(0u, manager.GetAllocated());
        EXPECT_EQ(0u, budget.GetQueryMemoryUsage(&context));
        // Nothing may be handed out of memory that went back.
        EXPECT_EQ(0u, consumer.m_agent->Require(1));

        // The fake does not notice that its memory went back and still counts 4 MiB as held. Left
        // so, it would take nothing in the second division.
        consumer.m_held = 0;
        EXPECT_NO_THROW(manager.Allocate());
        EXPECT_EQ(4 * MIB, manager.GetAllocated());
    }

    // A minimum of 9 MiB cannot fit a budget of 8. The failure comes before any division, so the
    // consumer sees no offer, and neither the manager nor the budget counts anything as taken.
    TEST(ETMemoryManagerTest, AMinimumAboveTheWholeBudgetFailsAndLeavesNothingReserved)
    {
        TestContext context;
        FixedGrantManager budget(8 * MIB, 0);
        RecordingConsumer consumer(9 * MIB, 9 * MIB);
        ETMemoryManager manager(&context, Scope({&consumer}), &budget);

        try
        {
            manager.Allocate();
            FAIL() << "the reservation was granted";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ("DSIMemAllocErr", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
        }
        EXPECT_EQ(0u, manager.GetAllocated());
        EXPECT_TRUE(consumer.m_offers.empty());
        EXPECT_EQ(0u, budget.GetQueryMemoryUsage(&context));
    }
}
}
