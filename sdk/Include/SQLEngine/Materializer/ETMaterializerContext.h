// ETMaterializerContext: the state of one materialization: the executor
// context and the tree of memory scopes that the nodes being built register
// their memory consumers in.
#pragma once

#include <deque>
#include <set>
#include <vector>

#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENode;

    class ETMaterializerScope
    {
    public:
        ETMaterializerScope() = default;
        virtual ~ETMaterializerScope() = default;

        ETMaterializerScope(const ETMaterializerScope&) = delete;
        ETMaterializerScope& operator=(const ETMaterializerScope&) = delete;

        /// Makes the scope's manager from its consumers and its children's
        /// managers, once; the children give their managers up.
        void Build();

        /// Null until built, and again once the parent took it.
        MemScopeManager* GetManager() const { return m_manager.Get(); }
        Support::AutoPtr<MemScopeManager> TakeManager() { return std::move(m_manager); }

        std::vector<MemManagerConsumer*> m_consumers;
        std::vector<Support::AutoPtr<ETMaterializerScope>> m_children;

    private:
        Support::AutoPtr<MemScopeManager> m_manager;
    };

    class ETMaterializerContext
    {
    public:
        /// The root scope is current.
        explicit ETMaterializerContext(DSIExtExecutorContext* in_context);
        virtual ~ETMaterializerContext();

        ETMaterializerContext(const ETMaterializerContext&) = delete;
        ETMaterializerContext& operator=(const ETMaterializerContext&) = delete;

        DSIExtExecutorContext* GetExecutorContext() const { return m_executorContext; }

        /// Opens a scope as the last child of the current one.
        void PushScope();

        /// Registers a consumer (not owned) in the current scope.
        void AddMemoryConsumer(MemManagerConsumer* in_consumer);

        /// Builds and closes the current scope; the manager stays owned by the
        /// scope tree until the parent is built. Closing the root is refused
        /// (an assertion): the tree's memory manager takes it.
        MemScopeManager* PopScope();

        /// The tree's memory manager over the root scope; only the root may be open.
        Support::AutoPtr<ETMemoryManager> BuildETreeMemManager();

        /// For a query: the CASTs and CONVERTs (algebraic nodes, not owned)
        /// whose values are the result's own columns. Only their cuts of
        /// text are told; the cut of a value the result does not hold (one
        /// counted, compared, aggregated) would speak of nothing it returns.
        void SetResultCasts(std::set<const AENode*> in_casts)
        {
            m_resultCasts = std::move(in_casts);
            m_hasResultCasts = true;
        }

        /// Whether a cut made by the cast is told: for a query only where
        /// the cast is a column of its result, for any other statement always.
        bool TellsCutOf(const AENode* in_cast) const
        {
            return !m_hasResultCasts || (0 != m_resultCasts.count(in_cast));
        }

    private:
        DSIExtExecutorContext* m_executorContext;
        Support::AutoPtr<ETMaterializerScope> m_rootScope;
        std::deque<ETMaterializerScope*> m_scopeStack;
        std::set<const AENode*> m_resultCasts;
        bool m_hasResultCasts = false;
    };
}
}
