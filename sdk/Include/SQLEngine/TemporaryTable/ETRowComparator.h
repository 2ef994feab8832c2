// ETRowComparator: the order and the equality of two rows on a key set. It
// settles NULLs with each key's nulls-first flag, applies the key's
// direction, and asks the key's cell comparator for everything else. The
// rows are two vectors of typed values (the key's column indexes a vector),
// or two packed rows (ETPackedRow.h); the caller compares them as rows 0
// and 1.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class ETKeySet;

    class ETRowComparator
    {
    public:
        using Row = std::vector<Support::SqlData*>;

        ETRowComparator() = default;

        /// A null key set is an assertion failure.
        explicit ETRowComparator(const ETKeySet* in_keySet);

        /// Installs the key set (not owned); null is an assertion failure.
        void SetKeySet(const ETKeySet* in_keySet);
        bool IsKeySetSet() const { return nullptr != m_keySet; }

        /// The two rows compared next (not owned).
        void SetData(const Row* in_first, const Row* in_second);

        /// Two packed rows compared next (not owned).
        void SetData(const quarn_uint8* in_first, const quarn_uint8* in_second);

        /// Whether row in_firstRow orders strictly before row in_secondRow;
        /// the row numbers must be 0 (the first row) and 1 (the second).
        bool operator()(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const;

        /// Whether the two rows are equal on every key (two NULLs are equal).
        bool AreEqual(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const;

        /// Both at once, for rows the caller holds.
        bool Less(const Row& in_first, const Row& in_second);
        bool Equal(const Row& in_first, const Row& in_second);
        bool Less(const quarn_uint8* in_first, const quarn_uint8* in_second);
        bool Equal(const quarn_uint8* in_first, const quarn_uint8* in_second);

        /// The cell of the row (null for NULL) and its length.
        const void* GetCellData(quarn_uint32& out_length, quarn_uint16 in_column, quarn_uint64 in_rowNum,
                                bool in_first) const;

    private:
        const ETKeySet* m_keySet = nullptr;
        const Row* m_first = nullptr;
        const Row* m_second = nullptr;
        const quarn_uint8* m_firstPacked = nullptr;
        const quarn_uint8* m_secondPacked = nullptr;
    };
}
}
