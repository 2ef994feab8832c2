// CellOverflowStore: the whole values of variable-length raw cells that are
// longer than their column's declared size.  A column's size is what its
// source declares, not a bound its values keep (a text column of the data
// store reports a configured length, yet holds longer text), so a raw row
// cannot always hold a value in its cell.  Such a cell holds the value's
// number here instead; the value is kept whole and never cut.
//
// Values stay at the same address until Clear, so a pointer into one (a
// comparator reading two cells, a value attached to a buffer) stays good
// while the table's rows exist.  Values are held in memory: only values
// beyond their declared size come here, every other cell stays in its block.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class CellOverflowStore
    {
    public:
        CellOverflowStore();
        ~CellOverflowStore();

        CellOverflowStore(const CellOverflowStore&) = delete;
        CellOverflowStore& operator=(const CellOverflowStore&) = delete;

        /// Copies the value; its number.  "TempTableOverflowFull" once 2^32
        /// values are held.
        quarn_uint32 Add(const void* in_data, quarn_uint32 in_length);

        /// The value's bytes; null for a number not given out, so that a
        /// cell read back from a swap device is checked against it.
        const quarn_uint8* Get(quarn_uint32 in_number, quarn_uint32& out_length) const;

        quarn_uint64 GetValueCount() const { return m_lengths.size(); }
        quarn_uint64 GetByteCount() const { return m_byteCount; }

        /// Forgets every value: the rows that named them are gone.
        void Clear();

    private:
        std::vector<Support::AutoArrayPtr<quarn_uint8>> m_values;
        std::vector<quarn_uint32> m_lengths;
        quarn_uint64 m_byteCount;
    };
}
}
