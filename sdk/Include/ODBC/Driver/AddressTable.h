// AddressTable: the set of live handle objects of an identity map, an open
// addressing table of atomic pointers.  Changes are made under the map's
// lock; Contains reads without any lock, so that the per-call look-up
// shares nothing written with the other threads' calls.  A table that grows
// is replaced, and the old one freed once no look-up reads it (CallSlots::Retire).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn
{
namespace ODBC
{
    class ObjectWithHandle;

    class AddressTable
    {
    public:
        AddressTable();
        ~AddressTable();

        AddressTable(const AddressTable&) = delete;
        AddressTable& operator=(const AddressTable&) = delete;

        /// Under the lock.
        void Insert(ObjectWithHandle* in_object);

        /// Under the lock; false when the object was not in the table.
        bool Erase(ObjectWithHandle* in_object);

        /// Under the lock: every object in the table.
        void Collect(std::vector<ObjectWithHandle*>& out_objects) const;

        /// Without a lock.
        bool Contains(const ObjectWithHandle* in_object) const
        {
            if (reinterpret_cast<std::uintptr_t>(in_object) <= ERASED)
            {
                return false;
            }
            const Table* table = m_table.load(std::memory_order_acquire);
            for (size_t i = Home(*table, in_object);; i = (i + 1) & table->m_mask)
            {
                const ObjectWithHandle* entry = table->m_entries[i].load(std::memory_order_acquire);
                if (entry == in_object)
                {
                    return true;
                }
                if (nullptr == entry)
                {
                    return false;
                }
            }
        }

    private:
        /// The mark of an erased entry: a look-up goes past it, an insertion may take it.
        static constexpr std::uintptr_t ERASED = 1;

        struct Table
        {
            explicit Table(size_t in_capacity);

            size_t m_mask;
            unsigned m_shift;
            std::unique_ptr<std::atomic<ObjectWithHandle*>[]> m_entries;
        };

        static size_t Home(const Table& in_table, const ObjectWithHandle* in_object)
        {
            // Fibonacci hashing of the address: its high bits pick the home slot.
            return static_cast<size_t>((reinterpret_cast<unsigned long long>(in_object) * 0x9E3779B97F4A7C15ull)
                                       >> in_table.m_shift);
        }

        /// Rebuilds into a table of in_capacity without the erased marks.
        void Rebuild(size_t in_capacity);

        /// The table in use: owned here, read through m_table without the lock.
        std::unique_ptr<Table> m_owned;
        std::atomic<Table*> m_table;
        /// Live entries and erased marks: the table is rebuilt before they fill half of it.
        size_t m_used = 0;
        size_t m_live = 0;
    };
}
}
