// The memory scopes of an execution tree and the agents of their consumers.
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"

#include <algorithm>

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Divides a memory budget among the consumers of a scope. AssignBudget sets m_total and
        // m_available through the nested scopes; Allocate then serves this scope's own consumers,
        // first with their minimums and then with rounds of offers. A consumer that takes less
        // than it is offered counts as satisfied and leaves m_pendingConsumers, while
        // m_nextPending keeps the turn of the others between rounds. Later, the agents bring each
        // consumer's requests and returns back to its scope.
        const quarn_uint64 ONE_MIB = 1048576ULL;
    }

    void MemManagerAgentImpl::RecycleMemory(quarn_uint64 in_bytes) { m_manager.OnRecycle(this, in_bytes); }

    quarn_uint64 MemManagerAgentImpl::Require(quarn_uint64 in_bytes) { return m_manager.OnRequire(this, in_bytes); }

    // m_nextPending is initialised from m_pendingConsumers, so the list must be declared ahead of
    // it in the class.
    MemScopeManager::MemScopeManager(const std::vector<MemManagerConsumer*>& in_consumers,
                                     std::vector<Support::AutoPtr<MemScopeManager>> in_childScopes) :
        m_consumers(in_consumers),
        m_total(0),
        m_available(0),
        m_nextPending(m_pendingConsumers.end())
    {
        m_agents.reserve(m_consumers.size());
        for (MemManagerConsumer* consumer : m_consumers)
        {
            QUARN_ASSERT(consumer);
            m_agents.push_back(Support::AutoPtr<MemManagerAgent>(new MemManagerAgentImpl(*this)));
            MemManagerAgent* agent = m_agents.back().Get();
            // The scope owns the agent and the consumer only borrows it, so the consumer must not
            // use it once the scope is gone. The map leads from an agent back to its consumer.
            m_agentConsumerMap[agent] = consumer;
            consumer->SetMemManagerAgent(agent);
        }
        for (Support::AutoPtr<MemScopeManager>& child : in_childScopes)
        {
            m_childScopes.push_back(std::move(child));
        }
    }

    // The agents go first, then the nested scopes; the consumers are not ours.
    MemScopeManager::~MemScopeManager()
    {
        m_agentConsumerMap.clear();
        m_agents.clear();
        m_childScopes.clear();
    }

    // Covers this scope's own consumers only; GetTotalMinimum adds the nested scopes.
    quarn_uint64 MemScopeManager::GetMinimum() const
    {
        quarn_uint64 minimum = 0;
        for (MemManagerConsumer* consumer : m_consumers)
        {
            minimum += consumer->GetMinimumMemory();
        }
        return minimum;
    }

    quarn_uint64 MemScopeManager::GetTotalMinimum() const
    {
        quarn_uint64 minimum = GetMinimum();
        for (const Support::AutoPtr<MemScopeManager>& child : m_childScopes)
        {
            minimum += child->GetTotalMinimum();
        }
        return minimum;
    }

    quarn_uint64 MemScopeManager::CountConsumers() const
    {
        quarn_uint64 count = m_consumers.size();
        for (const Support::AutoPtr<MemScopeManager>& child : m_childScopes)
        {
            count += child->CountConsumers();
        }
        return count;
    }

    void MemScopeManager::AssignBudget(quarn_uint64 in_perConsumer)
    {
        // Two consumers with minimums of 3 and 5 MiB and a share of 2 MiB each give a total of 12
        // MiB. Nested scopes compute their own totals from the same share.
        m_total = GetMinimum() + (in_perConsumer * m_consumers.size());
        m_available = m_total;
        m_pendingConsumers.clear();
        // Clearing the list invalidates an iterator into it, so the position is set again at once.
        m_nextPending = m_pendingConsumers.end();
        for (const Support::AutoPtr<MemScopeManager>& child : m_childScopes)
        {
            child->AssignBudget(in_perConsumer);
        }
    }

    void MemScopeManager::ClearBudget()
    {
        m_total = 0;
        m_available = 0;
        m_pendingConsumers.clear();
        m_nextPending = m_pendingConsumers.end();
        for (const Support::AutoPtr<MemScopeManager>& child : m_childScopes)
        {
            child->ClearBudget();
        }
    }

    void MemScopeManager::Allocate()
    {
        // The budget must be untouched: Allocate belongs after AssignBudget, before anything is
        // taken from the scope.
        QUARN_ASSERT(m_available == m_total);
        // Nested scopes are not visited here; they keep the budget that AssignBudget gave them.
        m_pendingConsumers.assign(m_consumers.begin(), m_consumers.end());
        for (PendingList::iterator it = m_pendingConsumers.begin(); it != m_pendingConsumers.end();)
        {
            const quarn_uint64 request = (*it)->GetMinimumMemory();
            QUARN_ASSERT(request <= m_available);
            const quarn_uint64 taken = (*it)->AssignMemory(request);
            QUARN_ASSERT((taken <= request) && (taken <= m_available));
            m_available -= taken;
            // Taking less than the minimum already means that the consumer wants no more. One that
            // takes all of it stays in the list for the division of the rest.
            it = (taken < request) ? m_pendingConsumers.erase(it) : std::next(it);
        }
        m_nextPending = m_pendingConsumers.begin();
        if (!m_pendingConsumers.empty())
        {
            DistributeAvailable();
        }
    }

    void MemScopeManager::AdvancePosition()
    {
        ++m_nextPending;
        if (m_pendingConsumers.end() == m_nextPending)
        {
            m_nextPending = m_pendingConsumers.begin();
        }
    }

    // Makes one offer to the consumer whose turn it is. A full take moves the turn on; a smaller
    // one removes the consumer, and the turn falls to its successor, or to the front of the list
    // if it was the last.
    void MemScopeManager::OfferAtPosition(quarn_uint64 in_bytes)
    {
        QUARN_ASSERT(m_pendingConsumers.end() != m_nextPending);
        const quarn_uint64 taken = (*m_nextPending)->AssignMemory(in_bytes);
        QUARN_ASSERT((taken <= in_bytes) && (taken <= m_available));
        m_available -= taken;
        if (taken < in_bytes)
        {
            m_nextPending = m_pendingConsumers.erase(m_nextPending);
            if (m_pendingConsumers.end() == m_nextPending)
            {
                m_nextPending = m_pendingConsumers.begin();
            }
        }
        else
        {
            AdvancePosition();
        }
    }

    // Every offer either lowers m_available or drops a consumer, and every
    // offer is of at least one byte, so the loop ends.
    void MemScopeManager::DistributeAvailable()
    {
        while (!m_pendingConsumers.empty() && (0 != m_available))
        {
            const quarn_uint64 pendingCount = m_pendingConsumers.size();
            // Below one MiB per waiting consumer the rest goes out in chunks, not in equal shares.
            // With 2.5 MiB and three consumers that take everything, the first two get 1 MiB each,
            // and the next round offers the remaining 0.5 MiB to the third.
            if (m_available < pendingCount * ONE_MIB)
            {
                OfferChunks(std::min(m_available, ONE_MIB));
                continue;
            }
            // The division rounds down: 10 MiB among three gives 3495253 bytes each, and the one
            // byte left over is offered as a chunk in the next round.
            const quarn_uint64 share = m_available / pendingCount;
            // pendingCount is fixed for the round, but an offer can shorten the list and change
            // m_available, so both are tested again before each offer.
            for (quarn_uint64 offer = 0;
                 (offer < pendingCount) && (m_available >= share) && !m_pendingConsumers.empty();
                 ++offer)
            {
                OfferAtPosition(share);
            }
        }
    }

    // Gives at most as many turns as there were consumers at the start and stops once less than a
    // full chunk is left; DistributeAvailable then comes back with a smaller chunk.
    void MemScopeManager::OfferChunks(quarn_uint64 in_chunk)
    {
        for (quarn_uint64 turns = m_pendingConsumers.size();
             (0 != turns) && (m_available >= in_chunk) && !m_pendingConsumers.empty();
             --turns)
        {
            OfferAtPosition(in_chunk);
        }
    }

    MemManagerConsumer* MemScopeManager::ConsumerOf(const MemManagerAgent* in_agent) const
    {
        const auto found = m_agentConsumerMap.find(in_agent);
        QUARN_ASSERT(m_agentConsumerMap.end() != found);
        return found->second;
    }

    quarn_uint64 MemScopeManager::OnRequire(const MemManagerAgent* in_agent, quarn_uint64 in_bytes)
    {
        (void)ConsumerOf(in_agent);
        // All or nothing: a request for 6 MiB with 5 MiB available gets 0 and leaves the budget as
        // it was.
        if (m_available < in_bytes)
        {
            return 0;
        }
        m_available -= in_bytes;
        return in_bytes;
    }

    // A consumer that gives memory back takes no part in the current
    // division; what it returns goes to the consumers still waiting.
    void MemScopeManager::OnRecycle(const MemManagerAgent* in_agent, quarn_uint64 in_bytes)
    {
        m_available += in_bytes;
        // With nobody waiting, the bytes stay in m_available for a later Require.
        if (m_pendingConsumers.empty())
        {
            return;
        }
        MemManagerConsumer* consumer = ConsumerOf(in_agent);
        // Erasing ends the validity of the iterator to the removed element, so a consumer at the
        // current position is removed through m_nextPending, which takes the successor. The other
        // branch leaves m_nextPending alone, which relies on PendingList keeping iterators to
        // other elements valid, as std::list does.
        if ((m_pendingConsumers.end() != m_nextPending) && (*m_nextPending == consumer))
        {
            m_nextPending = m_pendingConsumers.erase(m_nextPending);
            if (m_pendingConsumers.end() == m_nextPending)
            {
                m_nextPending = m_pendingConsumers.begin();
            }
        }
        else
        {
            const PendingList::iterator found =
                std::find(m_pendingConsumers.begin(), m_pendingConsumers.end(), consumer);
            if (m_pendingConsumers.end() != found)
            {
                m_pendingConsumers.erase(found);
            }
        }
        // Does nothing if the returning consumer was the last one waiting; the bytes then stay
        // available.
        DistributeAvailable();
    }
}
}
