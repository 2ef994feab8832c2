// The baseline of the sort benchmarks: the in-memory sort buffer that ORDER
// BY used before its rows went to swap-managed blocks. Each row is copied
// whole into one packed block of bytes (a header of one cell reference per
// column, then the cells); an integer first key sorts on an order prefix held
// beside each row (stable sort); a row limit keeps the first rows in a heap
// while the buffer fills. Everything it holds counts against the memory
// budget as it did. Bench code only.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace QuarnSortBaseline
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    // One header entry of a packed row. The offset counts from the start of the row, so a row can
    // be copied to another address byte for byte and its references still hold.
    struct CellRef
    {
        quarn_uint32 m_offset;
        quarn_uint32 m_length;
    };
    // NULL is marked in the offset and not by a length of 0, so an empty string stays different
    // from NULL.
    constexpr quarn_uint32 NULL_CELL = 0xFFFFFFFFu;

    // Rounds up to a multiple of 8: 0 stays 0, 1 becomes 8, 12 becomes 16, 16 stays 16. The size
    // must not exceed 0xFFFFFFF8, or the addition wraps.
    inline quarn_uint32 Aligned(quarn_uint32 in_size) { return (in_size + 7u) & ~7u; }

    // Returns a pointer into the row, valid only while that row is allocated, or nullptr for NULL.
    // The reference is copied out with memcpy because a byte pointer promises no alignment. The
    // column number is not checked.
    inline const void* GetCell(const quarn_uint8* in_row, quarn_uint16 in_column, quarn_uint32& out_length)
    {
        CellRef ref;
        std::memcpy(&ref, in_row + sizeof(CellRef) * in_column, sizeof(ref));
        out_length = ref.m_length;
        return (NULL_CELL == ref.m_offset) ? nullptr : in_row + ref.m_offset;
    }

    /// Order of two packed rows on the key set.
    inline bool PackedLess(const ETKeySet& in_keys, const quarn_uint8* in_left, const quarn_uint8* in_right)
    {
        // Keys are taken in order and the first one that differs decides.
        for (const ETColumnKey& key : in_keys.GetKeys())
        {
            quarn_uint32 leftLength = 0;
            quarn_uint32 rightLength = 0;
            const void* left = GetCell(in_left, key.m_column, leftLength);
            const void* right = GetCell(in_right, key.m_column, rightLength);
            if ((nullptr == left) || (nullptr == right))
            {
                // The pointers can be equal here only if both are null: two NULLs tie on this key
                // and the next key decides.
                if (left == right)
                {
                    continue;
                }
                // m_nullsFirst alone places NULLs; the direction of the key does not reverse it. A
                // NULL on the left against 5 is less exactly when NULLs go first.
                return (nullptr == left) ? key.m_nullsFirst : !key.m_nullsFirst;
            }
            const quarn_int32 order = key.m_cellComparator->Compare(left, leftLength, right, rightLength);
            if (0 != order)
            {
                // A descending key swaps the meaning of the comparison: 7 against 3 gives a
                // positive order and so counts as less.
                return key.m_isAscending ? (order < 0) : (order > 0);
            }
        }
        // Rows equal on all keys are not less than each other. The standard sort and heap
        // functions require this, and the stable sort relies on it to keep input order.
        return false;
    }

    // The order of use is construction, SetRowLimit if wanted, Fill, Sort, then MoveNext with
    // RetrieveData for each row. Between calls the rows in m_rows are owned as raw arrays, which
    // Clear or the destructor frees.
    class StandInSort
    {
    public:
        StandInSort(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs, DSI::IMemoryContext* in_memoryContext,
                    const std::atomic<bool>* in_cancelFlag) :
            m_columns(in_columns),
            m_columnCount(in_columns->GetColumnCount()),
            m_reservation(in_memoryContext, nullptr),
            m_cancelFlag(in_cancelFlag)
        {
            std::vector<ETColumnKeyInfo> keys;
            for (const AESortSpec& spec : in_sortSpecs)
            {
                DSI::IColumn* column = in_columns->GetColumn(spec.m_column);
                keys.emplace_back(spec.m_column, column->GetMetadata(), column->GetCollation(), spec.m_isAscending);
            }
            m_keySet = Support::MakeAutoPtr<ETKeySet>(keys, nullptr, 1);
            Support::SqlDataFactory factory;
            for (quarn_uint16 column = 0; column < m_columnCount; ++column)
            {
                // One reusable cell per column; ReadSpare reads each incoming row through them
                // instead of allocating cells per row.
                m_scratch.push_back(factory.CreateNewSqlData(in_columns->GetColumn(column)->GetMetadata()));
            }
            // Needs at least one sort spec, as front() of an empty list is undefined.
            const Support::SqlTypeMetadata* first = in_columns->GetColumn(in_sortSpecs.front().m_column)->GetMetadata();
            // Only a signed INTEGER qualifies, because SortOnIntegerPrefix copies the cell into a
            // quarn_int32. Any other first key takes the general comparison.
            m_isIntegerKey = (SQL_INTEGER == first->GetSqlType()) && !first->IsUnsigned();
        }

        ~StandInSort() { Clear(); }

        // The limit has to be at least 1: once m_limit rows are held, Fill compares with the front
        // of the heap, which needs a row there. The benchmark calls this only for a limit other
        // than 0.
        void SetRowLimit(quarn_uint64 in_limit)
        {
            m_hasLimit = true;
            m_limit = in_limit;
        }

        void Fill(ETRelationalExpr& in_operand)
        {
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            next.m_offset = 1;
            auto less = [this](const quarn_uint8* in_left, const quarn_uint8* in_right) {
                return PackedLess(*m_keySet, in_left, in_right);
            };
            for (;;)
            {
                // Checked once per row, before the move, so a long fill can be stopped between
                // rows. Rows kept so far stay in m_rows for the destructor to free.
                CheckAndThrowIfCanceled(*m_cancelFlag);
                if (!in_operand.Move(next))
                {
                    return;
                }
                // The row is packed into the shared spare buffer before it is known whether it
                // will be kept, so a rejected row costs no allocation.
                ReadSpare(in_operand);
                if (!m_hasLimit || (m_rows.size() < m_limit))
                {
                    m_reservation.Take(HeldSize(m_spare.size()));
                    m_rows.push_back(CopySpare());
                    if (m_hasLimit)
                    {
                        // The heap has its greatest row at the front, which is the last in output
                        // order among those kept and the first to be given up.
                        std::push_heap(m_rows.begin(), m_rows.end(), less);
                    }
                }
                else if (less(m_spare.data(), m_rows.front()))
                {
                    // With limit 3 and keys 2, 5, 9 kept, an incoming 4 is less than 9: pop_heap
                    // moves 9 to the back, 4 replaces it there, and push_heap leaves 5 at the
                    // front. An incoming 9 is not less and is dropped.
                    std::pop_heap(m_rows.begin(), m_rows.end(), less);
                    m_reservation.Take(HeldSize(m_spare.size()));
                    delete[] m_rows.back();
                    m_rows.back() = CopySpare();
                    std::push_heap(m_rows.begin(), m_rows.end(), less);
                }
            }
        }

        void Sort()
        {
            auto less = [this](const quarn_uint8* in_left, const quarn_uint8* in_right) {
                return PackedLess(*m_keySet, in_left, in_right);
            };
            if (m_hasLimit)
            {
                // Relies on Fill having left a heap under this same order. Unlike the stable sorts
                // below, it does not keep equal rows in input order.
                std::sort_heap(m_rows.begin(), m_rows.end(), less);
            }
            else if (m_isIntegerKey)
            {
                SortOnIntegerPrefix(less);
            }
            else
            {
                std::stable_sort(m_rows.begin(), m_rows.end(), less);
            }
            m_current = 0;
            m_beforeFirst = true;
        }

        // The first call after Sort stays on row 0 and later calls advance. The index stops at the
        // row count, so with 2 rows the results are true, true, false, false.
        bool MoveNext()
        {
            if (m_beforeFirst)
            {
                m_beforeFirst = false;
                m_current = 0;
            }
            else if (m_current < m_rows.size())
            {
                ++m_current;
            }
            return m_current < m_rows.size();
        }

        // Valid only after MoveNext has returned true, since the index is not checked. A NULL cell
        // is passed on as a null pointer with length 0.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
        {
            quarn_uint32 length = 0;
            const void* bytes = GetCell(m_rows[m_current], in_column, length);
            return io_request.SatisfyWith(bytes, length);
        }

        quarn_uint64 GetHeldBytes() const { return m_reservation.GetHeld(); }

        // Calling it twice does no harm: the second time there are no rows left to delete. The
        // pointers must be dropped from the vector after deletion, because the destructor calls
        // this again.
        void Clear()
        {
            for (quarn_uint8* row : m_rows)
            {
                delete[] row;
            }
            m_rows.clear();
            m_reservation.Clear();
        }

    private:
        // The accounted size of a row is its bytes, a fixed 16 and its pointer in m_rows: with
        // 8-byte pointers, a row of 40 bytes counts as 64.
        static quarn_uint64 HeldSize(quarn_uint64 in_rowSize) { return in_rowSize + 16 + sizeof(quarn_uint8*); }

        // Works in two passes: the first reads the cells into m_scratch and adds up the size, the
        // second lays them out. The operand is thus read once per cell, and the buffer is resized
        // before any pointer into it is used.
        void ReadSpare(ETRelationalExpr& in_operand)
        {
            quarn_uint32 size = static_cast<quarn_uint32>(sizeof(CellRef)) * m_columnCount;
            for (quarn_uint16 column = 0; column < m_columnCount; ++column)
            {
                Support::SqlData* cell = m_scratch[column].Get();
                ReadWholeCell(in_operand, column, cell);
                if (!cell->IsNull())
                {
                    // NULL cells take no space beyond their header entry. A row of an integer, an
                    // 8-byte text and a NULL needs 24 for the header, then 8 and 8, so 40 bytes,
                    // with cells at offsets 24 and 32.
                    size += Aligned(cell->GetLength());
                }
            }
            // Resizing does not clear what is already there, so the padding after a cell may hold
            // bytes of an earlier row. Readers must go by the stored lengths.
            m_spare.resize(size);
            quarn_uint32 offset = static_cast<quarn_uint32>(sizeof(CellRef)) * m_columnCount;
            for (quarn_uint16 column = 0; column < m_columnCount; ++column)
            {
                const Support::SqlData* cell = m_scratch[column].Get();
                CellRef ref{NULL_CELL, 0};
                if (!cell->IsNull())
                {
                    ref.m_offset = offset;
                    ref.m_length = cell->GetLength();
                    // memcpy must not be given a null pointer even for 0 bytes, so an empty value
                    // skips the copy but still gets a real offset.
                    if (0 != ref.m_length)
                    {
                        std::memcpy(m_spare.data() + offset, cell->GetBuffer(), ref.m_length);
                    }
                    // Has to advance by the same rounding as the first pass, or the cells would
                    // not fit the size computed there.
                    offset += Aligned(ref.m_length);
                }
                // Written for NULL cells as well, because GetCell recognizes NULL by this entry.
                std::memcpy(m_spare.data() + sizeof(CellRef) * column, &ref, sizeof(ref));
            }
        }

        // The caller owns the returned array. It goes into m_rows and must be released with
        // delete[].
        quarn_uint8* CopySpare() const
        {
            quarn_uint8* row = new quarn_uint8[m_spare.size()];
            std::memcpy(row, m_spare.data(), m_spare.size());
            return row;
        }

        // Sorts small entries that carry the first key, so most comparisons need not follow the
        // row pointers. It assumes that the first key is a signed 32-bit integer.
        template <typename Less>
        void SortOnIntegerPrefix(const Less& in_less)
        {
            // Compared by rank, then by value. Rank 0 is NULL placed first, 1 a value and 2 NULL
            // placed last, so NULLs never mix with values.
            struct Entry
            {
                quarn_uint8 m_rank;
                quarn_uint64 m_value;
                quarn_uint8* m_row;
            };
            const ETColumnKey& key = m_keySet->GetKeys().front();
            std::vector<Entry> entries;
            entries.reserve(m_rows.size());
            for (quarn_uint8* row : m_rows)
            {
                quarn_uint32 length = 0;
                const void* cell = GetCell(row, key.m_column, length);
                Entry entry{1, 0, row};
                if (nullptr == cell)
                {
                    entry.m_rank = key.m_nullsFirst ? 0 : 2;
                }
                else
                {
                    quarn_int32 value = 0;
                    std::memcpy(&value, cell, sizeof(value));
                    // Flipping the sign bit of the widened value makes unsigned order match signed
                    // order: -1 becomes 0x7FFFFFFFFFFFFFFF, 0 becomes 0x8000000000000000 and 1
                    // follows it.
                    entry.m_value = static_cast<quarn_uint64>(static_cast<quarn_int64>(value)) ^ (quarn_uint64(1) << 63);
                    if (!key.m_isAscending)
                    {
                        // The complement reverses the order of values for a descending key. The
                        // rank is left alone, so the place of NULLs does not change with the
                        // direction.
                        entry.m_value = ~entry.m_value;
                    }
                }
                entries.push_back(entry);
            }
            const bool oneKey = (1 == m_keySet->GetKeys().size());
            std::stable_sort(entries.begin(), entries.end(), [&](const Entry& in_left, const Entry& in_right) {
                if (in_left.m_rank != in_right.m_rank)
                {
                    return in_left.m_rank < in_right.m_rank;
                }
                if (in_left.m_value != in_right.m_value)
                {
                    return in_left.m_value < in_right.m_value;
                }
                // With one key an equal prefix means equal rows, and the stable sort keeps their
                // input order. With more keys the full comparison runs again over the packed rows;
                // the first key ties there and the later ones decide.
                return !oneKey && in_less(in_left.m_row, in_right.m_row);
            });
            for (size_t i = 0; i < entries.size(); ++i)
            {
                // Each pointer is in entries exactly once, so this only reorders m_rows, which
                // remains the owner of the rows.
                m_rows[i] = entries[i].m_row;
            }
        }

        DSI::IColumns* m_columns;
        quarn_uint16 m_columnCount;
        Support::AutoPtr<ETKeySet> m_keySet;
        std::vector<Support::AutoPtr<Support::SqlData>> m_scratch;
        // The row being read, in packed form. Its capacity is reused, so it grows only when a
        // longer row arrives.
        std::vector<quarn_uint8> m_spare;
        // Owns the packed rows. While a limited fill runs it is a heap, and after Sort it is in
        // output order.
        std::vector<quarn_uint8*> m_rows;
        ETMemoryReservation m_reservation;
        const std::atomic<bool>* m_cancelFlag;
        bool m_isIntegerKey = false;
        bool m_hasLimit = false;
        quarn_uint64 m_limit = 0;
        quarn_uint64 m_current = 0;
        bool m_beforeFirst = true;
    };
}
