// Variable-length aggregate states by handle.
#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Keeps aggregate states as byte blocks that callers address by a number instead of a pointer.
    // ETAggStateAllocator holds one vector per handle in m_states, with m_used as the sum of their
    // sizes; Create and a growing Resize go through Account first, which asks the agent for a
    // higher limit when that sum would pass m_limit. ETExtremeCharAllocator offers the same
    // operations over one reusable buffer whose only valid handle is 1. Both throw on an unknown
    // handle and refuse sizes above 32 bits.
    [[noreturn]] void ThrowInvalidHandle(quarn_uint64 in_handle)
    {
        QR_THROW(QRSqlErrorException(QR_ERR_INVALID_ALLOCATION_HANDLE,
                                     Support::LocalizableStringVecBuilder(1)
                                         .AddParameter(Support::NumberConverter::ConvertUInt64ToWString(in_handle))
                                         .GetParameters()));
    }

    /// Block sizes are 32-bit in the state records.
    quarn_size_t CheckedSize(quarn_uint64 in_size)
    {
        if (in_size > QUARN_UINT32_MAX)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_HASHAGG_INSUFFICIENT_MEMORY));
        }
        return static_cast<quarn_size_t>(in_size);
    }
}

    ETAggStateAllocator::~ETAggStateAllocator() = default;

    void ETAggStateAllocator::SetAllocationListener(AggStateMemoryAgent* in_agent, quarn_uint64 in_limit)
    {
        m_agent = in_agent;
        m_limit = in_limit;
        // Handles given out earlier end here, because the states go together with the old limit.
        Clear();
    }

    void ETAggStateAllocator::Account(quarn_uint64 in_size)
    {
        if ((nullptr != m_agent) && (m_used + in_size > m_limit))
        {
            // The agent is asked only for the shortfall, and its answer becomes the new limit:
            // with m_limit 100, m_used 90 and a request of 30 it is asked for 20.
            m_limit = m_agent->Require(m_used + in_size - m_limit);
        }
    }

    quarn_uint64 ETAggStateAllocator::Create(quarn_uint64 in_size)
    {
        const quarn_size_t size = CheckedSize(in_size);
        Account(size);
        // Clear does not set the counter back, so a handle from before it cannot match a later
        // state.
        const quarn_uint64 handle = ++m_lastHandle;
        m_states.emplace(handle, std::vector<quarn_uint8>(size));
        m_used += size;
        return handle;
    }

    std::vector<quarn_uint8>& ETAggStateAllocator::Find(quarn_uint64 in_handle)
    {
        auto found = m_states.find(in_handle);
        if (m_states.end() == found)
        {
            ThrowInvalidHandle(in_handle);
        }
        return found->second;
    }

    void ETAggStateAllocator::Free(quarn_uint64 in_handle)
    {
        std::vector<quarn_uint8>& block = Find(in_handle);
        // The size is taken off before the erase, which ends the life of the referenced block.
        m_used -= block.size();
        m_states.erase(in_handle);
    }

    void ETAggStateAllocator::Resize(quarn_uint64 in_handle, quarn_uint64 in_size)
    {
        std::vector<quarn_uint8>& block = Find(in_handle);
        const quarn_size_t size = CheckedSize(in_size);
        if (size != block.size())
        {
            if (size > block.size())
            {
                Account(size - block.size());
            }
            m_used = m_used - block.size() + size;
            // The block is replaced by a zero-filled one: old contents are not carried over, and
            // pointers from GetAllocation go stale.
            std::vector<quarn_uint8>(size).swap(block);
        }
    }

    quarn_uint8* ETAggStateAllocator::GetAllocation(quarn_uint64 in_handle) { return Find(in_handle).data(); }

    quarn_uint32 ETAggStateAllocator::GetAllocationSize(quarn_uint64 in_handle)
    {
        return static_cast<quarn_uint32>(Find(in_handle).size());
    }

    void ETAggStateAllocator::Clear()
    {
        m_states.clear();
        m_used = 0;
    }

    void ETExtremeCharAllocator::Check(quarn_uint64 in_handle) const
    {
        if (!m_inUse || (1 != in_handle))
        {
            ThrowInvalidHandle(in_handle);
        }
    }

    quarn_uint64 ETExtremeCharAllocator::Create(quarn_uint64 in_size)
    {
        if (m_inUse)
        {
            // One state at a time: a second Create needs a Free first.
            QR_THROW_LOGIC_ERROR();
        }
        m_buffer.resize(CheckedSize(in_size));
        m_inUse = true;
        return 1;
    }

    void ETExtremeCharAllocator::Free(quarn_uint64 in_handle)
    {
        Check(in_handle);
        // The buffer keeps its storage for the next Create.
        m_inUse = false;
    }

    void ETExtremeCharAllocator::Resize(quarn_uint64 in_handle, quarn_uint64 in_size)
    {
        Check(in_handle);
        m_buffer.resize(CheckedSize(in_size));
    }

    quarn_uint8* ETExtremeCharAllocator::GetAllocation(quarn_uint64 in_handle)
    {
        Check(in_handle);
        return m_buffer.data();
    }

    quarn_uint32 ETExtremeCharAllocator::GetAllocationSize(quarn_uint64 in_handle)
    {
        Check(in_handle);
        return static_cast<quarn_uint32>(m_buffer.size());
    }
}
}
