// The memory of an IN lookup and its character form.
#include "SQLEngine/ETree/Boolean/ETInLookup.h"

#include "DSI/MemoryManager/MemoryManager.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Reservations grow by at least this much, so that a growing copy asks
    /// the manager now and then rather than at every value.
    constexpr quarn_uint64 IN_LOOKUP_RESERVE_STEP = 64 * 1024;

    /// What an empty value points at: the collator wants a buffer.
    const quarn_uint8 s_inLookupEmptyValue = 0;
}

    // The token is first taken in Reserve, so an object that never reserved has nothing to give
    // back and does not touch m_manager.
    ETInLookupMemory::~ETInLookupMemory()
    {
        if (0 != m_token)
        {
            m_manager->ReleaseMemoryToken(m_token);
        }
    }

    void ETInLookupMemory::Attach(DSI::MemoryManager* in_manager, DSI::IMemoryContext* in_requester)
    {
        QUARN_ASSERT(in_manager);
        // A token goes back to the manager it was used with, so this must happen before m_manager
        // is overwritten below. With the same manager the token is kept and only its reservations
        // are released.
        if ((0 != m_token) && (m_manager != in_manager))
        {
            m_manager->ReleaseMemoryToken(m_token);
            m_token = 0;
            m_reserved = 0;
        }
        Release();
        m_manager = in_manager;
        m_requester = in_requester;
    }

    // in_bytes is the total the copy needs, not an increment. On false the manager has refused and
    // m_reserved is unchanged.
    bool ETInLookupMemory::Reserve(quarn_uint64 in_bytes)
    {
        QUARN_ASSERT(m_manager);
        if (in_bytes <= m_reserved)
        {
            return true;
        }
        if (0 == m_token)
        {
            m_token = DSI::MemoryManager::GetUniqueMemoryToken();
        }
        // With 65536 bytes reserved, a request for 70000 lacks 4464, so a whole step of 65536 is
        // asked for and m_reserved becomes 131072.
        const quarn_uint64 extra = std::max(in_bytes - m_reserved, IN_LOOKUP_RESERVE_STEP);
        if (!m_manager->TryAllocateBlocks(m_requester, m_token, extra))
        {
            return false;
        }
        m_reserved += extra;
        return true;
    }

    void ETInLookupMemory::Release()
    {
        if ((0 != m_token) && (0 != m_reserved))
        {
            m_manager->ReleaseTokenAllocations(m_token);
        }
        // The token survives, so a later Reserve goes on with it; a second Release finds 0 here
        // and does nothing.
        m_reserved = 0;
    }

    void ETCharInLookup::Clear()
    {
        // Swapping with an empty vector gives the storage back, whereas clear() would keep the
        // capacity.
        std::vector<quarn_uint8>().swap(m_bytes);
        std::vector<Entry>().swap(m_entries);
    }

    void ETCharInLookup::Add(const quarn_uint8* in_value, quarn_uint32 in_length)
    {
        QUARN_ASSERT(in_value || (0 == in_length));
        // Entries hold offsets, not pointers, because m_bytes may move as it grows. The entry goes
        // in first, while the size is still the start of the new value: lengths 2 and 3 give
        // offsets 0 and 2.
        m_entries.push_back(Entry{m_bytes.size(), in_length});
        m_bytes.insert(m_bytes.end(), in_value, in_value + in_length);
    }

    const quarn_uint8* ETCharInLookup::BytesOf(const Entry& in_entry) const
    {
        return (0 == in_entry.m_length) ? &s_inLookupEmptyValue : (m_bytes.data() + in_entry.m_offset);
    }

    // Has to run after the last Add and before Contains, whose binary search relies on this order
    // under an equally ordering collator.
    void ETCharInLookup::Finish(DSI::ICollator* in_collator)
    {
        QUARN_ASSERT(in_collator);
        std::sort(m_entries.begin(), m_entries.end(), [&](const Entry& in_left, const Entry& in_right) {
            return in_collator->Compare(BytesOf(in_left), in_left.m_length, BytesOf(in_right), in_right.m_length) < 0;
        });
        // Values equal under the collator are neighbours after the sort, so one entry of each
        // remains. The bytes of the others stay in m_bytes, which keeps the offsets valid.
        m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& in_left, const Entry& in_right) {
                                        return 0 == in_collator->Compare(BytesOf(in_left), in_left.m_length,
                                                                         BytesOf(in_right), in_right.m_length);
                                    }),
                        m_entries.end());
        m_entries.shrink_to_fit();
    }

    bool ETCharInLookup::Contains(DSI::ICollator* in_collator, const quarn_uint8* in_value, quarn_uint32 in_length) const
    {
        QUARN_ASSERT(in_collator);
        const quarn_uint8* value = (0 == in_length) ? &s_inLookupEmptyValue : in_value;
        QUARN_ASSERT(value);
        // The 0 is a dummy key that the lambda ignores; the captured value is what counts. The
        // search finds the first entry not less than it, so equality is still checked below.
        const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), 0, [&](const Entry& in_entry, int) {
            return in_collator->Compare(BytesOf(in_entry), in_entry.m_length, value, in_length) < 0;
        });
        return (at != m_entries.end()) && (0 == in_collator->Compare(BytesOf(*at), at->m_length, value, in_length));
    }
}
}
