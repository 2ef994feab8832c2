// The count of one in-memory store against the memory manager's budget.
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"

#include "DSI/MemoryManager/IMemoryContext.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"

namespace Quarn
{
namespace SQLEngine
{
    DSI::IMemoryContext* ETMemoryReservation::ContextFor(DSI::IMemoryContext* in_given,
                                                         DSIExtDataEngineContext* in_context)
    {
        if (nullptr != in_given)
        {
            return in_given;
        }
        return (nullptr == in_context) ? nullptr : in_context->GetMemoryContext();
    }

    ETMemoryReservation::ETMemoryReservation(DSI::IMemoryContext* in_context, DSI::MemoryManager* in_manager) :
        m_context(in_context), m_manager(nullptr), m_token(0), m_held(0), m_reserved(0)
    {
        if (nullptr != m_context)
        {
            m_manager = (nullptr != in_manager) ? in_manager : DSI::MemoryManager::GetInstance();
            m_token = DSI::MemoryManager::GetUniqueMemoryToken();
        }
    }

    ETMemoryReservation::~ETMemoryReservation()
    {
        if (0 != m_token)
        {
            m_manager->ReleaseMemoryToken(m_token);
        }
    }

    void ETMemoryReservation::Reserve(quarn_uint64 in_bytes)
    {
        if (0 == m_token)
        {
            // Not counted: the store is outside a statement.
            m_reserved = m_held + in_bytes;
            return;
        }
        const quarn_uint64 missing = m_held + in_bytes - m_reserved;
        const quarn_uint64 chunk = (missing > CHUNK_BYTES) ? missing : CHUNK_BYTES;
        // Fails at once when the statement would pass the whole budget; waits
        // (within the statement's timeout, or until it is canceled) while
        // other statements hold the memory it needs.
        m_manager->ReserveBlocks(m_context, m_token, 1, chunk);
        m_reserved += chunk;
    }

    void ETMemoryReservation::Clear()
    {
        if (0 != m_token)
        {
            m_manager->ReleaseTokenAllocations(m_token);
        }
        m_held = 0;
        m_reserved = 0;
    }
}
}
