// ETHashMapEntryMerger: combines the states of two entries of one group (a
// group met again in a later run, or found again in the map). Column 0 of an
// entry is the key and is left alone; column a + 1 holds the state of
// aggregate a. Each state is merged into a scratch state, which then moves
// into the out entry, so out may be one of the inputs.
#pragma once

#include <vector>

#include "SQLEngine/ETree/TemporaryTable/ETHashMap.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETHashAggrFnWrapper;

    class ETHashMapEntryMerger
    {
    public:
        /// Neither the list nor the allocator is owned.
        ETHashMapEntryMerger(const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                             IAggStateAllocator* in_allocator);
        virtual ~ETHashMapEntryMerger();

        virtual void MergeEntries(IAggStateAllocator& in_leftAllocator, ETHashMapRow& in_left,
                                  IAggStateAllocator& in_rightAllocator, ETHashMapRow& in_right,
                                  IAggStateAllocator& in_outAllocator, ETHashMapRow& io_out);

        /// All three with the merger's allocator.
        virtual void MergeEntries(ETHashMapRow& in_left, ETHashMapRow& in_right, ETHashMapRow& io_out);

    private:
        const std::vector<ETHashAggrFnWrapper*>* m_aggregateFunctions;
        IAggStateAllocator* m_allocator;
        // 8-byte aligned room for the largest state.
        std::vector<quarn_uint64> m_scratch;
    };
}
}
