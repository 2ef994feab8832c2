// The allocators of variable-length aggregate states: ETAggStateAllocator,
// any number of blocks by handle (the hash aggregation's), and
// ETExtremeCharAllocator, the one block of a single state (the wrapper's).
#pragma once

#include <map>
#include <vector>

#include "SQLEngine/ETree/Value/ETHashAggregateFn.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Asked by an ETAggStateAllocator for a higher limit when its states
    /// would pass the one it has.
    class AggStateMemoryAgent
    {
    public:
        virtual ~AggStateMemoryAgent() = default;

        /// in_extra bytes more than the limit are wanted; answers the new
        /// limit (the allocator allocates whatever it is).
        virtual quarn_uint64 Require(quarn_uint64 in_extra) = 0;
    };

    class ETAggStateAllocator final : public IAggStateAllocator
    {
    public:
        /// No agent, limit 0.
        ETAggStateAllocator() = default;
        ~ETAggStateAllocator() override;

        ETAggStateAllocator(const ETAggStateAllocator&) = delete;
        ETAggStateAllocator& operator=(const ETAggStateAllocator&) = delete;

        /// Frees every state and starts again with the agent (not owned, may
        /// be null) and the limit; handles keep counting.
        void SetAllocationListener(AggStateMemoryAgent* in_agent, quarn_uint64 in_limit);

        /// Handles count from 1 and are never reused.
        quarn_uint64 Create(quarn_uint64 in_size) override;

        // An unknown handle raises "InvalidAllocationHandle" with the handle.
        void Free(quarn_uint64 in_handle) override;
        void Resize(quarn_uint64 in_handle, quarn_uint64 in_size) override;
        quarn_uint8* GetAllocation(quarn_uint64 in_handle) override;
        quarn_uint32 GetAllocationSize(quarn_uint64 in_handle) override;

        /// Frees every block; handles keep counting.
        void Clear();

        /// Bytes held by live blocks.
        quarn_uint64 GetUsedBytes() const { return m_used; }
        quarn_size_t GetBlockCount() const { return m_states.size(); }
        quarn_uint64 GetLimit() const { return m_limit; }

    private:
        std::vector<quarn_uint8>& Find(quarn_uint64 in_handle);

        /// Asks the agent when the states would pass the limit.
        void Account(quarn_uint64 in_size);

        quarn_uint64 m_lastHandle = 0;
        std::map<quarn_uint64, std::vector<quarn_uint8>> m_states;
        AggStateMemoryAgent* m_agent = nullptr;
        quarn_uint64 m_limit = 0;
        quarn_uint64 m_used = 0;
    };

    class ETExtremeCharAllocator final : public IAggStateAllocator
    {
    public:
        /// No handle in use, an empty buffer.
        ETExtremeCharAllocator() = default;

        /// Handle 1; a second block while one is in use is a logic error.
        quarn_uint64 Create(quarn_uint64 in_size) override;
        void Free(quarn_uint64 in_handle) override;
        void Resize(quarn_uint64 in_handle, quarn_uint64 in_size) override;
        quarn_uint8* GetAllocation(quarn_uint64 in_handle) override;
        quarn_uint32 GetAllocationSize(quarn_uint64 in_handle) override;

    private:
        void Check(quarn_uint64 in_handle) const;

        bool m_inUse = false;
        std::vector<quarn_uint8> m_buffer;
    };
}
}
