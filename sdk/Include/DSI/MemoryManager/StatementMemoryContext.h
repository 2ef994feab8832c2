// StatementMemoryContext: one statement's identity towards the memory
// manager.  Every consumer that reserves memory for the statement reaches the
// manager through this context, so they share one query ID, one wait budget
// (the statement's query timeout) and one cancel flag.  A process-wide map
// hands out the statement's live context or makes a new one; a context whose
// last reference is going is never handed out again.
#pragma once

#include <atomic>

#include "DSI/MemoryManager/IMemoryContext.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class IStatement;

    class StatementMemoryContext : public IMemoryContext
    {
    public:
        /// The statement's live context, or a new one (the statement must not be null).
        static Support::SharedPtr<StatementMemoryContext> Create(IStatement* in_statement);

        void SetCanceled(bool in_canceled);

        const std::atomic<bool>* GetCancelFlag() override;
        const void* GetQueryID() override;
        /// What is left of the running call's deadline, in milliseconds (1 at
        /// least: a wait that begins once it passed ends at once); with no
        /// call deadline, the statement's DSI_STMT_QUERY_TIMEOUT (seconds,
        /// read through its GetProperty on every call) in milliseconds,
        /// saturated at 4294967295 (about 49 days); 0 is no limit.
        quarn_uint32 GetTimeout() override;

    protected:
        ~StatementMemoryContext() override;
        void OnFinalRelease() override;

    private:
        explicit StatementMemoryContext(IStatement* in_statement);

        IStatement* m_statement;
        std::atomic<bool> m_canceled;
    };
}
}
