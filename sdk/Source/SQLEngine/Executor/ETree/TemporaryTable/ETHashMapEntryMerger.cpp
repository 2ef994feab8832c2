// The merging of two entries of one group, state by state.
#include "SQLEngine/ETree/TemporaryTable/ETHashMapEntryMerger.h"

#include <algorithm>
#include <cstring>

#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETHashMapEntryMerger::ETHashMapEntryMerger(const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                                               IAggStateAllocator* in_allocator) :
        m_aggregateFunctions(in_aggregateFunctions), m_allocator(in_allocator)
    {
        QUARN_ASSERT(nullptr != m_aggregateFunctions);
        quarn_uint32 largest = 0;
        for (const ETHashAggrFnWrapper* wrapper : *m_aggregateFunctions)
        {
            largest = std::max(largest, wrapper->GetHashAggrFn()->GetStateSize());
        }
        m_scratch.assign(largest / 8 + 1, 0);
    }

    ETHashMapEntryMerger::~ETHashMapEntryMerger() = default;

    void ETHashMapEntryMerger::MergeEntries(IAggStateAllocator& in_leftAllocator, ETHashMapRow& in_left,
                                            IAggStateAllocator& in_rightAllocator, ETHashMapRow& in_right,
                                            IAggStateAllocator& in_outAllocator, ETHashMapRow& io_out)
    {
        QUARN_ASSERT(in_left.size() == in_right.size());
        QUARN_ASSERT(in_left.size() == io_out.size());
        QUARN_ASSERT(in_left.size() > m_aggregateFunctions->size());
        for (quarn_size_t i = 0; i < m_aggregateFunctions->size(); ++i)
        {
            ETHashAggrFnWrapper* wrapper = (*m_aggregateFunctions)[i];
            ETAggrFnStateManager* manager = wrapper->GetStateManager();
            const quarn_uint32 size = wrapper->GetHashAggrFn()->GetStateSize();
            QUARN_ASSERT(static_cast<quarn_int64>(size) == io_out[i + 1].leng);
            // A merge may clear its out state before it reads the inputs, so
            // it merges into scratch, which then moves into out.
            void* scratch = m_scratch.data();
            manager->InitializeState(scratch);
            manager->MergeState(in_leftAllocator, const_cast<unsigned char*>(in_left[i + 1].data), in_rightAllocator,
                                const_cast<unsigned char*>(in_right[i + 1].data), in_outAllocator, scratch);
            std::memcpy(const_cast<unsigned char*>(io_out[i + 1].data), scratch, size);
        }
    }

    void ETHashMapEntryMerger::MergeEntries(ETHashMapRow& in_left, ETHashMapRow& in_right, ETHashMapRow& io_out)
    {
        MergeEntries(*m_allocator, in_left, *m_allocator, in_right, *m_allocator, io_out);
    }
}
}
