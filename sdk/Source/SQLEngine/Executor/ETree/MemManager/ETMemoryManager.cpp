// The memory manager of one execution tree: the tree's reservation in the
// process budget and its division among the scopes.
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"

#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Reserves the memory of one execution tree under a single token and hands it to the root
    // scope for division. Allocate first reserves the sum of the consumers' minimums, then
    // whatever more it can get, and splits that surplus evenly per consumer. Deallocate gives the
    // reservation back but keeps the token, so Allocate may follow again; the destructor gives up
    // the token.
    ETMemoryManager::ETMemoryManager(DSIExtExecutorContext* in_context, Support::AutoPtr<MemScopeManager> in_root) :
        ETMemoryManager(nullptr, std::move(in_root), nullptr)
    {
        m_context = in_context;
    }

    ETMemoryManager::ETMemoryManager(DSI::IMemoryContext* in_memoryContext,
                                     Support::AutoPtr<MemScopeManager> in_root,
                                     DSI::MemoryManager* in_memoryManager) :
        m_context(nullptr),
        m_memoryContext(in_memoryContext),
        m_memoryManager((nullptr != in_memoryManager) ? in_memoryManager : DSI::MemoryManager::GetInstance()),
        m_token(DSI::MemoryManager::GetUniqueMemoryToken()),
        m_allocated(0),
        m_root(std::move(in_root))
    {
        QUARN_ASSERT(m_token);
        QUARN_ASSERT(m_root);
    }

    ETMemoryManager::~ETMemoryManager()
    {
        m_memoryManager->ReleaseMemoryToken(m_token);
        m_root.Reset();
    }

    DSI::IMemoryContext* ETMemoryManager::GetMemoryContext() const
    {
        // The executor context, if there is one, is asked anew on each call; the pointer given at
        // construction serves only without it.
        if (nullptr != m_context)
        {
            return m_context->GetMemoryContext();
        }
        return m_memoryContext;
    }

    void ETMemoryManager::Allocate()
    {
        // A second Allocate needs a Deallocate in between. After a zero minimum m_allocated stays
        // 0, so that call may be repeated.
        if (0 != m_allocated)
        {
            QR_THROW_INVALID_OPERATION("Allocate");
        }
        const quarn_uint64 minimum = m_root->GetTotalMinimum();
        if (0 == minimum)
        {
            return;
        }
        DSI::IMemoryContext* memoryContext = GetMemoryContext();
        QUARN_ASSERT(memoryContext);

        // May wait for memory, and ends with "OperationCanceled" or
        // "DSIMemAllocErr"; nothing is held then.
        m_memoryManager->ReserveBlocks(memoryContext, m_token, 1, minimum);
        try
        {
            const quarn_uint64 extra = m_memoryManager->ReserveMax(m_token);
            // The minimum is not zero here, so there is at least one consumer and the division is
            // valid. With an extra of 10 bytes and three consumers each gets 3; the last byte
            // stays reserved but is assigned to no scope.
            const quarn_uint64 perConsumer = extra / m_root->CountConsumers();
            m_allocated = minimum + extra;
            m_root->AssignBudget(perConsumer);
            m_root->Allocate();
        }
        catch (...)
        {
            // The minimum is already reserved at this point, so a failure has to return it and
            // clear the scopes before it goes on to the caller.
            Deallocate();
            throw;
        }
    }

    void ETMemoryManager::Deallocate()
    {
        m_memoryManager->ReleaseTokenAllocations(m_token);
        m_allocated = 0;
        m_root->ClearBudget();
    }
}
}
