// ETQuery: the statement at the root of a query's execution tree; it owns
// the relational root and the tree's memory manager.
#pragma once

#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Shared by the results read over it (a plain count: one thread at a time).
    class ETQuery : public ETStatement, public Support::UnsafeSharedObject
    {
    public:
        /// A null root throws the invalid-argument error; the memory manager may be null.
        ETQuery(Support::AutoPtr<ETRelationalExpr> in_root, Support::AutoPtr<ETMemoryManager> in_memoryManager);
        ~ETQuery() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_QUERY; }

        /// Child 0 is the relational root; any other index throws the
        /// invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETQuery"); }
        ETQuery* GetAsQuery() override { return this; }

        ETRelationalExpr* GetRelationalExpr() const;
        ETMemoryManager* GetMemoryManager() const { return m_memoryManager.Get(); }

    private:
        // The root goes before the memory manager that served it.
        Support::AutoPtr<ETMemoryManager> m_memoryManager;
        Support::AutoPtr<ETRelationalExpr> m_relationalExpr;
    };
}
}
