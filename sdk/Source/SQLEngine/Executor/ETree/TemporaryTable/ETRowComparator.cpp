// ETRowComparator: row order and equality on a key set.
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"

#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Whether the first row orders strictly before the second on the keys;
    /// in_fetch(column, first, out length) gives a cell, null for NULL.
    template <typename Fetch>
    bool OrdersBefore(const ETKeySet& in_keySet, const Fetch& in_fetch, size_t in_firstKey = 0)
    {
        // The first key on which the two rows differ decides, and the keys after it are not read.
        // in_firstKey skips keys the caller has already found equal. With keys (a ascending, b
        // descending), rows (3, 5) and (3, 9) tie on a; b then compares below zero, which a
        // descending key turns into false, so the first row does not come first.
        const std::vector<ETColumnKey>& keys = in_keySet.GetKeys();
        for (size_t index = in_firstKey; index < keys.size(); ++index)
        {
            const ETColumnKey& key = keys[index];
            QUARN_ASSERT(key.m_cellComparator);
            quarn_uint32 firstLength = 0;
            quarn_uint32 secondLength = 0;
            const void* first = in_fetch(key.m_column, true, firstLength);
            const void* second = in_fetch(key.m_column, false, secondLength);
            if ((nullptr == first) || (nullptr == second))
            {
                // Two NULLs tie, so the next key has to decide.
                if (first == second)
                {
                    continue;
                }
                // NULL placement follows m_nullsFirst alone; a descending key does not turn it
                // round.
                return (nullptr == first) ? key.m_nullsFirst : !key.m_nullsFirst;
            }
            const quarn_int32 order = key.m_cellComparator->Compare(first, firstLength, second, secondLength);
            if (0 != order)
            {
                return key.m_isAscending ? (order < 0) : (order > 0);
            }
        }
        // Rows that tie on the keys give false whichever way round they are passed, as a strict
        // order for sorting requires.
        return false;
    }
}

    ETRowComparator::ETRowComparator(const ETKeySet* in_keySet) : m_keySet(in_keySet) { QUARN_ASSERT(m_keySet); }

    // A comparator built this way still needs SetKeySet before it can compare rows.
    ETRowComparator::ETRowComparator(const DSI::RowProperties* in_rowProperties) : m_rowProperties(in_rowProperties) {}

    void ETRowComparator::SetKeySet(const ETKeySet* in_keySet)
    {
        QUARN_ASSERT(in_keySet);
        m_keySet = in_keySet;
    }

    // Switches to row mode, where the first row goes by number 0 and the second by number 1.
    // Clearing the block pointers leaves one kind of source in force.
    void ETRowComparator::SetData(const Row* in_first, const Row* in_second)
    {
        m_first = in_first;
        m_second = in_second;
        m_data0 = nullptr;
        m_data1 = nullptr;
        m_isBlockMode = false;
    }

    // Switches to block mode: the first row number is looked up in in_first, the second in
    // in_second. Passing one block twice compares two rows within it.
    void ETRowComparator::SetData(DSI::RowBlock* in_first, DSI::RowBlock* in_second)
    {
        m_first = nullptr;
        m_second = nullptr;
        m_data0 = in_first;
        m_data1 = in_second;
        m_isBlockMode = true;
    }

    // Returns null for a NULL cell. in_first selects the source, so a row number alone does not
    // identify a cell.
    const void* ETRowComparator::GetCellData(quarn_uint32& out_length, quarn_uint16 in_column, quarn_uint64 in_rowNum,
                                             bool in_first) const
    {
        if (m_isBlockMode)
        {
            if (in_first)
            {
                QUARN_ASSERT(m_data0);
                QUARN_ASSERT(m_data0->HasRow(in_rowNum));
                return m_data0->GetCellBuffer(in_column, in_rowNum, out_length);
            }
            QUARN_ASSERT(m_data1);
            QUARN_ASSERT(m_data1->HasRow(in_rowNum));
            return m_data1->GetCellBuffer(in_column, in_rowNum, out_length);
        }
        // In row mode the number adds nothing to in_first; the asserts catch a call with the rows
        // swapped, such as (1, 0).
        if (in_first)
        {
            QUARN_ASSERT(0 == in_rowNum);
        }
        else
        {
            QUARN_ASSERT(1 == in_rowNum);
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

    // SetData must have chosen the rows or blocks before this call. The lambda ties each side to
    // its own row number, so OrdersBefore works the same in both modes.
    bool ETRowComparator::operator()(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const
    {
        QUARN_ASSERT(IsKeySetSet());
        return OrdersBefore(*m_keySet, [&](quarn_uint16 in_column, bool in_first, quarn_uint32& out_length) {
            return GetCellData(out_length, in_column, in_first ? in_firstRow : in_secondRow, in_first);
        });
    }

    // Looks at the leading key, so the key set must not be empty. When this holds, a caller can
    // order rows by GetRowCode and turn to LessOnLaterKeys once the leading key has tied.
    bool ETRowComparator::HasRowCode() const
    {
        QUARN_ASSERT(IsKeySetSet());
        const ETColumnKey& key = m_keySet->GetKeys().front();
        return ETOrderCodeKind::NONE != key.m_cellComparator->GetOrderCodeForm().m_kind;
    }

    // Reads the block passed in and does not depend on SetData.
    ETRowCode ETRowComparator::GetRowCode(DSI::RowBlock* in_block, quarn_uint64 in_rowNumber) const
    {
        QUARN_ASSERT(in_block);
        const ETColumnKey& key = m_keySet->GetKeys().front();
        quarn_uint32 length = 0;
        const quarn_uint8* cell = in_block->GetCellBuffer(key.m_column, in_rowNumber, length);
        ETRowCode code;
        if (nullptr == cell)
        {
            // Values get rank 1, so rank 0 puts NULLs before them and rank 2 after them, in
            // ascending and descending order alike.
            code.m_rank = key.m_nullsFirst ? 0 : 2;
            return code;
        }
        code.m_rank = 1;
        const quarn_uint64 value = MakeOrderCode(key.m_cellComparator->GetOrderCodeForm(), cell);
        // The complement reverses unsigned order: 5 is below 9, but ~5 is above ~9. Descending
        // codes can therefore be compared just like ascending ones.
        code.m_value = key.m_isAscending ? value : ~value;
        return code;
    }

    // Starts at the second key, so the answer is meaningful only if the leading key is already
    // known to tie. With a single key the result is false.
    bool ETRowComparator::LessOnLaterKeys(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const
    {
        QUARN_ASSERT(m_isBlockMode);
        return OrdersBefore(
            *m_keySet,
            [&](quarn_uint16 in_column, bool in_first, quarn_uint32& out_length) {
                return GetCellData(out_length, in_column, in_first ? in_firstRow : in_secondRow, in_first);
            },
            1);
    }

    // Compares rows in their buffer form, located through m_rowProperties, so SetData plays no
    // part here.
    bool ETRowComparator::operator()(const quarn_uint8* in_rowBuffer1, const quarn_uint8* in_rowBuffer2) const
    {
        QUARN_ASSERT(IsKeySetSet());
        QUARN_ASSERT(in_rowBuffer1);
        QUARN_ASSERT(in_rowBuffer2);
        QUARN_ASSERT(m_rowProperties);
        return OrdersBefore(*m_keySet, [&](quarn_uint16 in_column, bool in_first, quarn_uint32& out_length) {
            return m_rowProperties->RetrieveData(in_column, in_first ? in_rowBuffer1 : in_rowBuffer2, out_length);
        });
    }

    // Direction and NULL placement do not matter for equality. Two NULLs count as equal, unlike in
    // an SQL comparison.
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

    // Leaves the comparator in row mode, pointing at these two rows. A caller working on blocks
    // must call SetData again afterwards.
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
}
}
