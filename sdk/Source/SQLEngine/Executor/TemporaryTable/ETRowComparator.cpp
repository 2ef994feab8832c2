// ETRowComparator: row order and equality on a key set.
#include "SQLEngine/TemporaryTable/ETRowComparator.h"

#include "SQLEngine/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/ETPackedRow.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    // The pointer is kept as given and read again at each comparison, so the key set has to stay
    // alive for as long as this object compares.
    ETRowComparator::ETRowComparator(const ETKeySet* in_keySet) : m_keySet(in_keySet) { QUARN_ASSERT(m_keySet); }

    void ETRowComparator::SetKeySet(const ETKeySet* in_keySet)
    {
        QUARN_ASSERT(in_keySet);
        m_keySet = in_keySet;
    }

    // The packed pointers are cleared because GetCellData looks at them first: one left from an
    // earlier packed pair would be read in place of these rows.
    void ETRowComparator::SetData(const Row* in_first, const Row* in_second)
    {
        m_first = in_first;
        m_second = in_second;
        m_firstPacked = nullptr;
        m_secondPacked = nullptr;
    }

    void ETRowComparator::SetData(const quarn_uint8* in_first, const quarn_uint8* in_second)
    {
        m_first = nullptr;
        m_second = nullptr;
        m_firstPacked = in_first;
        m_secondPacked = in_second;
    }

    // in_first alone picks the side; the row number, 0 for the first row and 1 for the second, is
    // used only by the assert. The comparisons take a null return as SQL NULL.
    const void* ETRowComparator::GetCellData(quarn_uint32& out_length, quarn_uint16 in_column, quarn_uint64 in_rowNum,
                                             bool in_first) const
    {
        QUARN_ASSERT((in_first ? 0u : 1u) == in_rowNum);
        const quarn_uint8* packed = in_first ? m_firstPacked : m_secondPacked;
        if (nullptr != packed)
        {
            return ETPackedRow::GetCell(packed, in_column, out_length);
        }
        const Row* row = in_first ? m_first : m_second;
        QUARN_ASSERT(row);
        QUARN_ASSERT(in_column < row->size());
        const Support::SqlData* cell = (*row)[in_column];
        QUARN_ASSERT(cell);
        if (cell->IsNull())
        {
            out_length = 0;
            return nullptr;
        }
        out_length = cell->GetLength();
        return cell->GetBuffer();
    }

    // Keys are tried in order and the first that differs decides: with two ascending keys, (1, 5)
    // against (1, 7) ties on the first and gives true on the second.
    bool ETRowComparator::operator()(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const
    {
        QUARN_ASSERT(IsKeySetSet());
        for (const ETColumnKey& key : m_keySet->GetKeys())
        {
            QUARN_ASSERT(key.m_cellComparator);
            quarn_uint32 firstLength = 0;
            quarn_uint32 secondLength = 0;
            const void* first = GetCellData(firstLength, key.m_column, in_firstRow, true);
            const void* second = GetCellData(secondLength, key.m_column, in_secondRow, false);
            if ((nullptr == first) || (nullptr == second))
            {
                // At least one side is null here, so equal pointers mean two NULLs, which tie and
                // leave the decision to the next key.
                if (first == second)
                {
                    continue;
                }
                // The key's direction plays no part in placing NULLs: with m_nullsFirst set, NULL
                // sorts before 5 under a descending key too.
                return (nullptr == first) ? key.m_nullsFirst : !key.m_nullsFirst;
            }
            const quarn_int32 order = key.m_cellComparator->Compare(first, firstLength, second, secondLength);
            if (0 != order)
            {
                return key.m_isAscending ? (order < 0) : (order > 0);
            }
        }
        // A full tie gives false whichever row comes first, as the strict ordering that sorting
        // relies on requires.
        return false;
    }

    // Unlike the SQL = operator, this counts two NULLs as equal. An empty key set makes any two
    // rows equal.
    bool ETRowComparator::AreEqual(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const
    {
        QUARN_ASSERT(IsKeySetSet());
        for (const ETColumnKey& key : m_keySet->GetKeys())
        {
            QUARN_ASSERT(key.m_cellComparator);
            quarn_uint32 firstLength = 0;
            quarn_uint32 secondLength = 0;
            const void* first = GetCellData(firstLength, key.m_column, in_firstRow, true);
            const void* second = GetCellData(secondLength, key.m_column, in_secondRow, false);
            if ((nullptr == first) || (nullptr == second))
            {
                if (first != second)
                {
                    return false;
                }
                continue;
            }
            if (0 != key.m_cellComparator->Compare(first, firstLength, second, secondLength))
            {
                return false;
            }
        }
        return true;
    }

    // The row pointers stay stored after the return, and each call overwrites them, so threads
    // sharing one comparator would disturb each other's pairs.
    bool ETRowComparator::Less(const Row& in_first, const Row& in_second)
    {
        SetData(&in_first, &in_second);
        return (*this)(0, 1);
    }

    bool ETRowComparator::Equal(const Row& in_first, const Row& in_second)
    {
        SetData(&in_first, &in_second);
        return AreEqual(0, 1);
    }

    bool ETRowComparator::Less(const quarn_uint8* in_first, const quarn_uint8* in_second)
    {
        SetData(in_first, in_second);
        return (*this)(0, 1);
    }

    // This replaces the current pair as well, so a later direct call of AreEqual reads these
    // packed rows.
    bool ETRowComparator::Equal(const quarn_uint8* in_first, const quarn_uint8* in_second)
    {
        SetData(in_first, in_second);
        return AreEqual(0, 1);
    }
}
}
