// ETMaterializerContext: the scopes of one materialization.
#include "SQLEngine/Materializer/ETMaterializerContext.h"

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps a tree of memory scopes for one materialization and a stack whose top is the open
    // scope: PushScope opens a child, AddMemoryConsumer registers with the top, and PopScope
    // builds the top and closes it. Building runs from the leaves up, each manager taking over its
    // children's managers, and a scope that has its manager is not built again.
    // BuildETreeMemManager comes last, with just the root open.
    void ETMaterializerScope::Build()
    {
        if (m_manager)
        {
            return;
        }
        std::vector<Support::AutoPtr<MemScopeManager>> children;
        children.reserve(m_children.size());
        for (const Support::AutoPtr<ETMaterializerScope>& child : m_children)
        {
            // Every child was closed, and so built, by the operation that opened it.
            child->Build();
            children.push_back(child->TakeManager());
        }
        m_manager.Reset(new MemScopeManager(m_consumers, std::move(children)));
    }

    ETMaterializerContext::ETMaterializerContext(DSIExtExecutorContext* in_context) :
        m_executorContext(in_context), m_rootScope(new ETMaterializerScope())
    {
        m_scopeStack.push_back(m_rootScope.Get());
    }

    ETMaterializerContext::~ETMaterializerContext() = default;

    void ETMaterializerContext::PushScope()
    {
        QUARN_ASSERT(!m_scopeStack.empty());
        ETMaterializerScope* current = m_scopeStack.back();
        current->m_children.emplace_back(new ETMaterializerScope());
        // The scopes live on the heap, so this pointer holds even when m_children grows and moves
        // its elements.
        m_scopeStack.push_back(current->m_children.back().Get());
    }

    void ETMaterializerContext::AddMemoryConsumer(MemManagerConsumer* in_consumer)
    {
        QUARN_ASSERT(in_consumer);
        QUARN_ASSERT(!m_scopeStack.empty());
        m_scopeStack.back()->m_consumers.push_back(in_consumer);
    }

    MemScopeManager* ETMaterializerContext::PopScope()
    {
        QUARN_ASSERT(m_scopeStack.size() > 1);
        ETMaterializerScope* current = m_scopeStack.back();
        current->Build();
        m_scopeStack.pop_back();
        // The parent's m_children still owns the scope after the pop. The returned manager is
        // borrowed and moves to the parent's manager once that is built.
        return current->GetManager();
    }

    Support::AutoPtr<ETMemoryManager> ETMaterializerContext::BuildETreeMemManager()
    {
        QUARN_ASSERT(1 == m_scopeStack.size());
        m_rootScope->Build();
        Support::AutoPtr<MemScopeManager> root = m_rootScope->TakeManager();
        // Leaves the stack empty, so a later PushScope or AddMemoryConsumer on this context fails
        // its assertion.
        m_scopeStack.pop_back();
        return Support::AutoPtr<ETMemoryManager>(new ETMemoryManager(m_executorContext, std::move(root)));
    }
}
}
