// The memory of an execution tree as the materializer lays it out: memory
// consumers grouped in scopes (a scope per correlated sub-query), and the
// tree's memory manager over the root scope. How the budget is divided among
// them at execution time belongs to the memory manager's own implementation.
#pragma once

#include <memory>
#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtExecutorContext;

    /// A node that needs working memory at execution time.
    class MemManagerConsumer
    {
    public:
        virtual ~MemManagerConsumer() = default;
    };

    /// The consumers of one scope and the managers of its inner scopes.
    class MemScopeManager
    {
    public:
        /// Takes the child managers over; the consumers are not owned.
        MemScopeManager(std::vector<MemManagerConsumer*> in_consumers,
                        std::vector<std::unique_ptr<MemScopeManager>> in_children) :
            m_consumers(std::move(in_consumers)), m_children(std::move(in_children))
        {
        }
        virtual ~MemScopeManager() = default;

        const std::vector<MemManagerConsumer*>& GetConsumers() const { return m_consumers; }
        quarn_size_t GetChildCount() const { return m_children.size(); }
        MemScopeManager* GetChild(quarn_size_t in_index) const { return m_children.at(in_index).get(); }

    private:
        std::vector<MemManagerConsumer*> m_consumers;
        std::vector<std::unique_ptr<MemScopeManager>> m_children;
    };

    /// The memory manager of one execution tree.
    class ETMemoryManager
    {
    public:
        ETMemoryManager(DSIExtExecutorContext* in_context, std::unique_ptr<MemScopeManager> in_root) :
            m_context(in_context), m_root(std::move(in_root))
        {
        }
        virtual ~ETMemoryManager() = default;

        DSIExtExecutorContext* GetExecutorContext() const { return m_context; }
        MemScopeManager* GetRootScope() const { return m_root.get(); }

    private:
        DSIExtExecutorContext* m_context;
        std::unique_ptr<MemScopeManager> m_root;
    };
}
}
