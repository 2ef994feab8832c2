// The working memory of an execution tree.
//
// The tree's memory manager takes the tree's share of the process budget
// (DSI::MemoryManager) at the start of every execution and hands it to the
// scopes of the tree: the root scope and one nested scope per sub-query that
// owns memory.  A scope first gives every consumer its minimum and spreads
// the rest evenly among the consumers that still want more, in chunks of at
// most 1 MiB when memory is short.  While the tree runs, a consumer asks its
// scope for more through its agent (Require, all or nothing) and gives
// memory back (RecycleMemory), which goes to the consumers still waiting.
//
// One thread drives one tree: nothing here takes a lock.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    class DSIExtExecutorContext;
    class MemScopeManager;

    /// A consumer's handle on its scope; owned by the scope.
    class MemManagerAgent
    {
    public:
        virtual ~MemManagerAgent() = default;

        /// Gives bytes back to the scope; they go to the consumers still waiting.
        virtual void RecycleMemory(quarn_uint64 in_bytes) = 0;

        /// The whole amount when the scope has it free, otherwise 0.
        virtual quarn_uint64 Require(quarn_uint64 in_bytes) = 0;
    };

    /// A node that needs working memory at execution time.  The defaults are
    /// those of a consumer that needs none and takes nothing it is offered.
    class MemManagerConsumer
    {
    public:
        virtual ~MemManagerConsumer() = default;

        /// The agent through which the consumer later asks for and returns
        /// memory; the scope keeps ownership of it.
        virtual void SetMemManagerAgent(MemManagerAgent* in_agent) { (void)in_agent; }

        /// The bytes taken of the offer (at most the offer); taking less than
        /// offered means the consumer wants nothing more in this division.
        virtual quarn_uint64 AssignMemory(quarn_uint64 in_offered)
        {
            (void)in_offered;
            return 0;
        }

        /// The bytes the consumer needs at least.
        virtual quarn_uint64 GetMinimumMemory() { return 0; }
    };

    /// The agent of one consumer of a scope.
    class MemManagerAgentImpl : public MemManagerAgent
    {
    public:
        explicit MemManagerAgentImpl(MemScopeManager& in_manager) : m_manager(in_manager) {}

        void RecycleMemory(quarn_uint64 in_bytes) override;
        quarn_uint64 Require(quarn_uint64 in_bytes) override;

    private:
        MemScopeManager& m_manager;
    };

    /// The consumers of one scope and the managers of the scopes nested in it.
    class MemScopeManager
    {
    public:
        /// Copies the consumer list, makes one agent per consumer and hands it
        /// over, and takes the nested managers over.  The consumers are not owned.
        MemScopeManager(const std::vector<MemManagerConsumer*>& in_consumers,
                        std::vector<Support::AutoPtr<MemScopeManager>> in_childScopes);
        virtual ~MemScopeManager();

        MemScopeManager(const MemScopeManager&) = delete;
        MemScopeManager& operator=(const MemScopeManager&) = delete;

        /// Divides the scope's budget among its consumers; every consumer must
        /// have given back what it held before.
        void Allocate();

        const std::vector<MemManagerConsumer*>& GetConsumers() const { return m_consumers; }
        quarn_size_t GetChildCount() const { return m_childScopes.size(); }
        MemScopeManager* GetChild(quarn_size_t in_index) const { return m_childScopes.at(in_index).Get(); }

        quarn_uint64 GetTotal() const { return m_total; }
        quarn_uint64 GetAvailable() const { return m_available; }
        quarn_size_t GetPendingCount() const { return m_pendingConsumers.size(); }

        // Used by the tree's memory manager over the whole tree of scopes.

        /// The sum of the minimums of this scope's and every nested scope's consumers.
        quarn_uint64 GetTotalMinimum() const;

        /// The consumers of this scope and every nested scope.
        quarn_uint64 CountConsumers() const;

        /// Sets every scope's budget to its own consumers' minimums plus
        /// in_perConsumer for each of its consumers.
        void AssignBudget(quarn_uint64 in_perConsumer);

        /// Empties every scope's budget once the tree's memory went back.
        void ClearBudget();

    private:
        friend class MemManagerAgentImpl;

        typedef std::list<MemManagerConsumer*> PendingList;

        quarn_uint64 GetMinimum() const;
        void DistributeAvailable();
        void OfferChunks(quarn_uint64 in_chunk);

        /// Offers in_bytes to the consumer at the rotation position, drops it
        /// from the pending list when it takes less and advances the position.
        void OfferAtPosition(quarn_uint64 in_bytes);
        void AdvancePosition();
        MemManagerConsumer* ConsumerOf(const MemManagerAgent* in_agent) const;
        void OnRecycle(const MemManagerAgent* in_agent, quarn_uint64 in_bytes);
        quarn_uint64 OnRequire(const MemManagerAgent* in_agent, quarn_uint64 in_bytes);

        std::vector<MemManagerConsumer*> m_consumers;
        PendingList m_pendingConsumers;
        std::map<const MemManagerAgent*, MemManagerConsumer*> m_agentConsumerMap;
        std::vector<Support::AutoPtr<MemManagerAgent>> m_agents;
        quarn_uint64 m_total;
        quarn_uint64 m_available;
        PendingList::iterator m_nextPending;
        std::vector<Support::AutoPtr<MemScopeManager>> m_childScopes;
    };

    /// The memory manager of one execution tree.
    class ETMemoryManager
    {
    public:
        /// Reserves for the executor context's memory context, through the
        /// process's memory manager.
        ETMemoryManager(DSIExtExecutorContext* in_context, Support::AutoPtr<MemScopeManager> in_root);

        /// Reserves for the given memory context through the given memory
        /// manager (the process's when null); neither is owned.
        ETMemoryManager(DSI::IMemoryContext* in_memoryContext,
                        Support::AutoPtr<MemScopeManager> in_root,
                        DSI::MemoryManager* in_memoryManager);

        /// Releases the token (and so whatever it still holds).
        virtual ~ETMemoryManager();

        ETMemoryManager(const ETMemoryManager&) = delete;
        ETMemoryManager& operator=(const ETMemoryManager&) = delete;

        /// Reserves the tree's memory and divides it among the root scope's
        /// consumers; nested scopes are divided when their sub-query opens.
        /// A second call without Deallocate throws "Allocate".
        void Allocate();

        /// Gives back all the tree holds; the next Allocate may run.
        void Deallocate();

        quarn_uint64 GetAllocated() const { return m_allocated; }
        DSIExtExecutorContext* GetExecutorContext() const { return m_context; }
        MemScopeManager* GetRootScope() const { return m_root.Get(); }

    private:
        DSI::IMemoryContext* GetMemoryContext() const;

        DSIExtExecutorContext* m_context;
        DSI::IMemoryContext* m_memoryContext;
        DSI::MemoryManager* m_memoryManager;
        quarn_uint32 m_token;
        quarn_uint64 m_allocated;
        Support::AutoPtr<MemScopeManager> m_root;
    };
}
}
