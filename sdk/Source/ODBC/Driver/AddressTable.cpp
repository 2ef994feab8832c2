// The identity map's table of live objects.
#include "ODBC/Driver/AddressTable.h"

#include <bit>

#include "ODBC/Driver/CallSlots.h"
#include "ODBC/Driver/ObjectWithHandle.h"

using namespace Quarn::ODBC;

namespace AddressTableDetail
{
    // Must be a power of two: Table derives both its mask and its shift from the capacity, and
    // Rebuild is only asked to keep or double it, so the property carries over to every later
    // table.
    constexpr size_t FIRST_CAPACITY = 64;
}

using namespace AddressTableDetail;

// For 64 slots the mask is 63 and the shift is 64 - 6 = 58, which leaves the top six bits of a
// 64-bit value, an index from 0 to 63.
AddressTable::Table::Table(size_t in_capacity)
    : m_mask(in_capacity - 1),
      m_shift(static_cast<unsigned>(64 - std::countr_zero(in_capacity))),
      m_entries(std::make_unique<std::atomic<ObjectWithHandle*>[]>(in_capacity))
{
    for (size_t i = 0; i < in_capacity; ++i)
    {
        m_entries[i].store(nullptr, std::memory_order_relaxed);
    }
}

AddressTable::AddressTable() : m_owned(std::make_unique<Table>(FIRST_CAPACITY)), m_table(m_owned.get()) {}

AddressTable::~AddressTable() = default;

void AddressTable::Insert(ObjectWithHandle* in_object)
{
    Table* table = m_table.load(std::memory_order_relaxed);
    // m_used counts erased marks as well as live objects, and at least half the slots stay empty,
    // so every probe meets a null and ends. With 64 slots the 33rd used slot triggers this (2 * 33
    // > 64); with 15 live objects the capacity stays 64, with 16 it becomes 128.
    if (2 * (m_used + 1) > table->m_mask + 1)
    {
        // Grown when the live objects fill a quarter, else only cleared of the erased marks.
        const size_t capacity = table->m_mask + 1;
        Rebuild((4 * (m_live + 1) > capacity) ? 2 * capacity : capacity);
        table = m_table.load(std::memory_order_relaxed);
    }
    for (size_t i = Home(*table, in_object);; i = (i + 1) & table->m_mask)
    {
        ObjectWithHandle* entry = table->m_entries[i].load(std::memory_order_relaxed);
        if ((nullptr == entry) || (reinterpret_cast<ObjectWithHandle*>(ERASED) == entry))
        {
            table->m_entries[i].store(in_object, std::memory_order_release);
            // A reused erased mark was already counted in m_used, so only a slot that was empty
            // adds to it.
            m_used += (nullptr == entry) ? 1 : 0;
            ++m_live;
            return;
        }
    }
}

void AddressTable::Collect(std::vector<ObjectWithHandle*>& out_objects) const
{
    const Table* table = m_table.load(std::memory_order_acquire);
    for (size_t i = 0; i <= table->m_mask; ++i)
    {
        ObjectWithHandle* entry = table->m_entries[i].load(std::memory_order_acquire);
        // Null and the erased mark are both skipped by this one comparison.
        if (reinterpret_cast<std::uintptr_t>(entry) > ERASED)
        {
            out_objects.push_back(entry);
        }
    }
}

bool AddressTable::Erase(ObjectWithHandle* in_object)
{
    Table* table = m_table.load(std::memory_order_relaxed);
    for (size_t i = Home(*table, in_object);; i = (i + 1) & table->m_mask)
    {
        ObjectWithHandle* entry = table->m_entries[i].load(std::memory_order_relaxed);
        if (entry == in_object)
        {
            // A null here would cut the probe chain and hide objects stored further along it.
            // m_used is left alone, since the mark still takes up a slot until Rebuild.
            table->m_entries[i].store(reinterpret_cast<ObjectWithHandle*>(ERASED), std::memory_order_release);
            --m_live;
            return true;
        }
        if (nullptr == entry)
        {
            return false;
        }
    }
}

void AddressTable::Rebuild(size_t in_capacity)
{
    Table* old = m_owned.get();
    std::unique_ptr<Table> owned = std::make_unique<Table>(in_capacity);
    Table* fresh = owned.get();
    size_t live = 0;
    for (size_t i = 0; i <= old->m_mask; ++i)
    {
        ObjectWithHandle* entry = old->m_entries[i].load(std::memory_order_relaxed);
        if ((nullptr == entry) || (reinterpret_cast<ObjectWithHandle*>(ERASED) == entry))
        {
            continue;
        }
        size_t slot = Home(*fresh, entry);
        while (nullptr != fresh->m_entries[slot].load(std::memory_order_relaxed))
        {
            slot = (slot + 1) & fresh->m_mask;
        }
        fresh->m_entries[slot].store(entry, std::memory_order_relaxed);
        ++live;
    }
    // Published only once filled: the release makes the relaxed stores above visible to a reader
    // that loads the pointer with acquire.
    m_table.store(fresh, std::memory_order_release);
    m_used = live;
    m_live = live;
    // A look-up that loaded the old table may still read it.
    CallSlots::Retire(m_owned.release(), [](void* in_table) { delete static_cast<Table*>(in_table); });
    m_owned = std::move(owned);
}
