// The per-statement memory context and the map that shares it.
//
// Create takes a context back only while its count is above zero; a context
// whose count has reached zero is being released and is replaced in the map
// by a new one.  The final release removes the map entry only when it is
// still its own, so neither a double delete nor a lost entry can happen.
#include "DSI/MemoryManager/StatementMemoryContext.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "DSI/Core/DSIStmtProperties.h"
#include "DSI/Core/IStatement.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "Support/AttributeData.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace StatementContextDetail
{
    struct ContextMap
    {
        Support::CriticalSection m_lock;
        std::map<IStatement*, StatementMemoryContext*> m_contexts;
    };

    ContextMap& Contexts()
    {
        static ContextMap* map = new ContextMap();
        return *map;
    }

    // Held through a fork: statements are made and freed on every thread.
    void LockContextsForFork()
    {
        Contexts().m_lock.Enter();
    }

    void UnlockContextsAfterFork()
    {
        Contexts().m_lock.Leave();
    }

    __attribute__((constructor)) void AddForkHandlers()
    {
        Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, &LockContextsForFork, &UnlockContextsAfterFork,
                               &UnlockContextsAfterFork);
    }
}

using namespace StatementContextDetail;

Support::SharedPtr<StatementMemoryContext> StatementMemoryContext::Create(IStatement* in_statement)
{
    QUARN_ASSERT(in_statement);
    ContextMap& map = Contexts();
    Support::CriticalSectionLock lock(map.m_lock);
    const auto found = map.m_contexts.find(in_statement);
    if (map.m_contexts.end() != found)
    {
        QUARN_ASSERT(found->second);
        if (found->second->TryRetain())
        {
            Support::SharedPtr<StatementMemoryContext> result(found->second);
            found->second->Release();
            return result;
        }
    }
    StatementMemoryContext* context = new StatementMemoryContext(in_statement);
    map.m_contexts[in_statement] = context;
    return Support::SharedPtr<StatementMemoryContext>(context);
}

StatementMemoryContext::StatementMemoryContext(IStatement* in_statement)
    : m_statement(in_statement), m_canceled(false)
{
}

StatementMemoryContext::~StatementMemoryContext()
{
    try
    {
        MemoryManager* manager = MemoryManager::GetInstance();
        manager->CleanupMemoryRecords(this);
        // The statement's memory is gone: the last statement of a busy
        // spell gives the heap's free pages back.
        manager->ReturnMemoryIfIdle();
    }
    catch (...)
    {
        try
        {
            QUARN_LOG_CURRENT_EXCEPTION(nullptr, "Quarn::DSI", "StatementMemoryContext", "~StatementMemoryContext");
        }
        catch (...)
        {
            Support::Impl::Trace(1, __func__, __FILE__, __LINE__, "%s",
                                 "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                             "Exception in destructor of StatementMemoryContext");
    }
}

void StatementMemoryContext::OnFinalRelease()
{
    {
        ContextMap& map = Contexts();
        Support::CriticalSectionLock lock(map.m_lock);
        const auto found = map.m_contexts.find(m_statement);
        if ((map.m_contexts.end() != found) && (this == found->second))
        {
            map.m_contexts.erase(found);
        }
    }
    delete this;
}

void StatementMemoryContext::SetCanceled(bool in_canceled)
{
    m_canceled.store(in_canceled, std::memory_order_release);
    if (in_canceled)
    {
        // A wait for memory reads the flag when it wakes: wake it now, not
        // at the next release.
        MemoryManager::GetInstance()->NotifyMemoryReleased();
    }
}

const std::atomic<bool>* StatementMemoryContext::GetCancelFlag()
{
    return &m_canceled;
}

const void* StatementMemoryContext::GetQueryID()
{
    return this;
}

quarn_uint32 StatementMemoryContext::GetTimeout()
{
    // The call's one deadline: a wait late in the call gets what its other
    // waits and requests left, not the whole time-out again.
    if (const std::optional<IStatement::Clock::time_point> deadline = m_statement->GetCallDeadline())
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - IStatement::Clock::now()).count();
        return static_cast<quarn_uint32>(std::clamp<decltype(left)>(left, 1, QUARN_UINT32_MAX));
    }
    const quarn_uint64 seconds = m_statement->GetProperty(DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue();
    const quarn_uint64 limit = QUARN_UINT32_MAX / 1000ULL;
    return (seconds > limit) ? QUARN_UINT32_MAX : static_cast<quarn_uint32>(seconds * 1000ULL);
}
}
}
