// ETInMemoryAggregateStore: the groups of a hash aggregation held in memory:
// one entry per distinct group key (the encoded key bytes), with the group's
// key values as first read and the states of its aggregates side by side in
// one arena. It never spills. The engine's hash aggregation used it before
// its hash map; the aggregation benchmark keeps it as the baseline.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETInMemoryAggregateStore
    {
    public:
        /// One key value of a group: NULL, or its bytes.
        struct KeyValue
        {
            bool m_isNull = true;
            std::string m_bytes;
        };

        /// in_stateBytes: the size of one group's state block (a multiple
        /// of 8; blocks are 8-byte aligned).
        ETInMemoryAggregateStore(quarn_uint32 in_stateBytes, quarn_uint16 in_keyColumnCount);

        /// The entry of the key, or -1.
        quarn_int64 Find(const std::string& in_key) const;

        /// A new entry whose states are a copy of in_initialStates; its key
        /// values are filled by the caller.
        quarn_uint32 Insert(const std::string& in_key, const quarn_uint8* in_initialStates);

        /// Valid until the next Insert.
        quarn_uint8* GetStates(quarn_uint32 in_entry);
        std::vector<KeyValue>& GetKeyValues(quarn_uint32 in_entry) { return m_keyValues[in_entry]; }

        quarn_uint32 GetEntryCount() const { return static_cast<quarn_uint32>(m_keyValues.size()); }

        /// Walks the entries in the order they were made; false past the last.
        bool MoveToNextRow();

        /// The entry MoveToNextRow stands on; none throws "GetRow".
        quarn_uint32 GetCurrentEntry() const;

        /// Drops every entry.
        void Reset();

    private:
        quarn_uint32 m_stateWords;
        quarn_uint16 m_keyColumnCount;
        std::unordered_map<std::string, quarn_uint32> m_index;
        std::vector<std::vector<KeyValue>> m_keyValues;
        std::vector<quarn_uint64> m_states;
        quarn_int64 m_current = -1;
    };
}
}
