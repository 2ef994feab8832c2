// Building the memory scopes of a tree: one agent per consumer, handed to it
// and answering for it, nested scopes taken over and destroyed once with
// their parent.
#include <gtest/gtest.h>

#include <set>

#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace Quarn::SQLEngine;

    // Counts the calls as well as keeping the last agent, so a second hand-over shows up even if
    // it brings the same pointer.
    class AgentRecorder : public MemManagerConsumer
    {
    public:
        void SetMemManagerAgent(MemManagerAgent* in_agent) override
        {
            ++m_calls;
            m_agent = in_agent;
        }
        MemManagerAgent* m_agent = nullptr;
        int m_calls = 0;
    };

    /// A nested scope that counts its destructions.
    class CountedScope : public MemScopeManager
    {
    public:
        // The children come by value and are moved on to the base, so a caller gives up its
        // vector. The counter is held by reference and written in the destructor, so it must
        // outlive the scope.
        CountedScope(const std::vector<MemManagerConsumer*>& in_consumers,
                     std::vector<Quarn::Support::AutoPtr<MemScopeManager>> in_children, int& io_destroyed) :
            MemScopeManager(in_consumers, std::move(in_children)), m_destroyed(io_destroyed)
        {
        }
        ~CountedScope() override { ++m_destroyed; }

    private:
        int& m_destroyed;
    };

    TEST(MemScopeManagerTest, AScopeWithoutConsumersOrChildrenHoldsNothing)
    {
        MemScopeManager scope({}, {});
        EXPECT_TRUE(scope.GetConsumers().empty());
        EXPECT_EQ(0u, scope.GetChildCount());
        EXPECT_EQ(0u, scope.GetTotal());
        EXPECT_EQ(0u, scope.GetAvailable());
        EXPECT_EQ(0u, scope.GetPendingCount());
        EXPECT_EQ(0u, scope.CountConsumers());
    }

    TEST(MemScopeManagerTest, EveryConsumerGetsOneAgentOfItsOwnThatAnswersForItsScope)
    {
        AgentRecorder first;
        AgentRecorder second;
        AgentRecorder third;
        // Declared after its consumers, so it is destroyed before them. No call follows to hand
        // out agents: the constructor alone must have done it.
        MemScopeManager scope({ &first, &second, &third }, {});
        std::set<MemManagerAgent*> agents;
        for (AgentRecorder* consumer : { &first, &second, &third })
        {
            EXPECT_EQ(1, consumer->m_calls);
            // Stops the test here on null, as the agent is dereferenced below.
            ASSERT_NE(nullptr, consumer->m_agent);
            agents.insert(consumer->m_agent);
            // Each agent is known to its scope: with nothing available it grants nothing.
            EXPECT_EQ(0u, consumer->m_agent->Require(1));
        }
        // The set drops duplicates: an agent shared by two consumers would leave 2.
        EXPECT_EQ(3u, agents.size());
        EXPECT_EQ((std::vector<MemManagerConsumer*>{ &first, &second, &third }), scope.GetConsumers());
    }

    TEST(MemScopeManagerTest, NestedScopesMoveIntoTheirParentAndGoWithItOnce)
    {
        int destroyed = 0;
        AgentRecorder inner;
        AgentRecorder outer;
        {
            // The tree is built from the innermost scope outwards, because each constructor takes
            // over a finished vector of children.
            std::vector<Quarn::Support::AutoPtr<MemScopeManager>> grandchildren;
            grandchildren.emplace_back(new CountedScope({ &inner }, {}, destroyed));
            std::vector<Quarn::Support::AutoPtr<MemScopeManager>> children;
            // Taken before the vector is moved away; the move passes on ownership while the scope
            // keeps its address.
            MemScopeManager* grandchild = grandchildren.front().Get();
            children.emplace_back(new CountedScope({}, std::move(grandchildren), destroyed));
            children.emplace_back(new CountedScope({}, {}, destroyed));
            MemScopeManager* child = children.front().Get();

            MemScopeManager root({ &outer }, std::move(children));
            ASSERT_EQ(2u, root.GetChildCount());
            EXPECT_EQ(child, root.GetChild(0));
            EXPECT_EQ(grandchild, child->GetChild(0));
            // Counted through all levels: 1 in the root, 0 in both children, 1 in the grandchild.
            EXPECT_EQ(2u, root.CountConsumers());
            EXPECT_EQ(0, destroyed);
        }
        // Two children and one grandchild; the root is a plain MemScopeManager and isn't counted.
        EXPECT_EQ(3, destroyed);
        // The consumers are not the scopes' to delete.
        EXPECT_EQ(1, inner.m_calls);
        EXPECT_EQ(1, outer.m_calls);
    }
}
