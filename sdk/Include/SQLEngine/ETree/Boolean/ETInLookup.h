// The sorted copy of an uncorrelated IN sub-query's values. An IN node whose
// rows come from a relation cache reads them once per filling of the cache
// into one of these and then answers every row it tests by a binary search
// instead of a pass over the whole cache. The copy holds the values in the
// order of the type (of the collator for character data) with duplicates
// removed; what a NULL or an empty sub-query gives is kept beside it by the
// node. Its bytes are charged to the cache's memory manager; when they are
// refused the node keeps reading the cache row by row.
#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "DSI/Client/ICollation.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Quarn
{
namespace DSI
{
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    /// The element types whose order agrees with their equality, so that a
    /// sorted copy finds exactly the values the equality functor accepts.
    /// The interval and GUID types keep the row-by-row pass.
    template <typename T>
    inline constexpr bool ETInLookupSupportedV =
        std::is_arithmetic_v<T> || std::is_same_v<T, Support::TDWExactNumericType> ||
        std::is_same_v<T, Support::TDWDate> || std::is_same_v<T, Support::TDWTime> ||
        std::is_same_v<T, Support::TDWTimestamp>;

    /// The bytes of one lookup, reserved through a memory manager in steps.
    class ETInLookupMemory
    {
    public:
        ETInLookupMemory() = default;
        ~ETInLookupMemory();

        ETInLookupMemory(const ETInLookupMemory&) = delete;
        ETInLookupMemory& operator=(const ETInLookupMemory&) = delete;

        /// Where later reservations go; releases what is held.
        void Attach(DSI::MemoryManager* in_manager, DSI::IMemoryContext* in_requester);

        /// Grows the reservation to at least in_bytes; false when the manager
        /// refuses (what was held stays held until Release).
        bool Reserve(quarn_uint64 in_bytes);

        /// Gives every reserved byte back.
        void Release();

        quarn_uint64 GetReserved() const { return m_reserved; }

    private:
        DSI::MemoryManager* m_manager = nullptr;
        DSI::IMemoryContext* m_requester = nullptr;
        quarn_uint32 m_token = 0;
        quarn_uint64 m_reserved = 0;
    };

    /// The sorted non-NULL values of a fixed-size type.
    template <typename T>
    class ETTypedInLookupT
    {
    public:
        void Clear()
        {
            std::vector<T>().swap(m_values);
            m_hasNaN = false;
        }

        void Add(const T& in_value)
        {
            if constexpr (std::is_floating_point_v<T>)
            {
                if (std::isnan(in_value))
                {
                    m_hasNaN = true;
                    return;
                }
            }
            m_values.push_back(in_value);
        }

        /// Sorts and drops duplicates; then Contains may be asked. -0.0 and
        /// +0.0 are one value to the order, as to the equality functor.
        void Finish()
        {
            std::sort(m_values.begin(), m_values.end());
            m_values.erase(std::unique(m_values.begin(), m_values.end()), m_values.end());
            m_values.shrink_to_fit();
        }

        /// Whether a value equal to in_value, as the equality functor of T
        /// decides, was added.
        bool Contains(const T& in_value) const
        {
            if constexpr (std::is_floating_point_v<T>)
            {
                if (std::isnan(in_value))
                {
                    // Every NaN equals every other NaN.
                    return m_hasNaN;
                }
            }
            const auto at = std::lower_bound(m_values.begin(), m_values.end(), in_value);
            return (at != m_values.end()) && (*at == in_value);
        }

        /// The bytes the values take now.
        quarn_uint64 GetBytes() const { return m_values.capacity() * sizeof(T); }

        quarn_size_t GetCount() const { return m_values.size() + (m_hasNaN ? 1 : 0); }

    private:
        std::vector<T> m_values;
        /// REAL and DOUBLE only: whether a NaN was added.
        bool m_hasNaN = false;
    };

    /// The sorted character values of a sub-query, ordered by a collator
    /// (trailing blanks and the like are the collator's rule).
    class ETCharInLookup
    {
    public:
        void Clear();

        /// A copy of the bytes is kept.
        void Add(const quarn_uint8* in_value, quarn_uint32 in_length);

        /// Sorts through the collator and drops the values it finds equal.
        void Finish(DSI::ICollator* in_collator);

        /// Whether a value the collator finds equal to this one was added.
        bool Contains(DSI::ICollator* in_collator, const quarn_uint8* in_value, quarn_uint32 in_length) const;

        quarn_uint64 GetBytes() const { return m_bytes.capacity() + (m_entries.capacity() * sizeof(Entry)); }

        quarn_size_t GetCount() const { return m_entries.size(); }

    private:
        struct Entry
        {
            quarn_uint64 m_offset;
            quarn_uint32 m_length;
        };

        const quarn_uint8* BytesOf(const Entry& in_entry) const;

        std::vector<quarn_uint8> m_bytes;
        std::vector<Entry> m_entries;
    };
}
}
