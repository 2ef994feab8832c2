// The in-memory groups of a hash aggregation.
#include "ETInMemoryAggregateStore.h"

#include <cstring>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // The size is rounded up to whole 8-byte words: 20 bytes give (20 + 7) / 8 = 3 words, as 24
    // do. Insert copies whole words, so the initial states must be readable up to the rounded
    // size.
    ETInMemoryAggregateStore::ETInMemoryAggregateStore(quarn_uint32 in_stateBytes, quarn_uint16 in_keyColumnCount) :
        m_stateWords((in_stateBytes + 7) / 8), m_keyColumnCount(in_keyColumnCount)
    {
    }

    quarn_int64 ETInMemoryAggregateStore::Find(const std::string& in_key) const
    {
        auto found = m_index.find(in_key);
        return (m_index.end() == found) ? -1 : static_cast<quarn_int64>(found->second);
    }

    quarn_uint32 ETInMemoryAggregateStore::Insert(const std::string& in_key, const quarn_uint8* in_initialStates)
    {
        // The count before the append is the new entry's number, and it indexes the key values and
        // the state block alike.
        const quarn_uint32 entry = GetEntryCount();
        QUARN_ASSERT(entry < QUARN_UINT32_MAX);
        // The key must be absent, so call Find first: emplace keeps an existing mapping, yet a
        // second entry would still be appended below, out of Find's reach.
        m_index.emplace(in_key, entry);
        m_keyValues.emplace_back(m_keyColumnCount);
        m_states.resize(m_states.size() + m_stateWords);
        if (0 != m_stateWords)
        {
            std::memcpy(GetStates(entry), in_initialStates, static_cast<quarn_size_t>(m_stateWords) * 8);
        }
        return entry;
    }

    quarn_uint8* ETInMemoryAggregateStore::GetStates(quarn_uint32 in_entry)
    {
        QUARN_ASSERT(in_entry < GetEntryCount());
        return reinterpret_cast<quarn_uint8*>(m_states.data() + static_cast<quarn_size_t>(in_entry) * m_stateWords);
    }

    bool ETInMemoryAggregateStore::MoveToNextRow()
    {
        // With 3 entries the walk stands on 0, 1 and 2, then parks at 3, where GetCurrentEntry
        // throws as it does at -1.
        if (m_current + 1 >= static_cast<quarn_int64>(GetEntryCount()))
        {
            m_current = GetEntryCount();
            return false;
        }
        ++m_current;
        return true;
    }

    quarn_uint32 ETInMemoryAggregateStore::GetCurrentEntry() const
    {
        if ((0 > m_current) || (m_current >= static_cast<quarn_int64>(GetEntryCount())))
        {
            QR_THROW_INVALID_OPERATION("GetRow");
        }
        return static_cast<quarn_uint32>(m_current);
    }

    void ETInMemoryAggregateStore::Reset()
    {
        m_index.clear();
        m_keyValues.clear();
        m_states.clear();
        m_current = -1;
    }
}
}
