// The in-memory sort buffer: row store, sorted table and the ORDER BY wrapper.
#include "SQLEngine/TemporaryTable/ETMemorySortedTable.h"

#include <algorithm>
#include <type_traits>

#include <sql.h>
#include <sqlext.h>
#include <cstring>

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETPackedRow.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Reads the rows of an operand into packed blocks of memory, sorts pointers to them and serves
    // them through a cursor. SortedTemporaryTableWrapper makes a new ETMemorySortedTable in Open,
    // and its Sort fills and then sorts that table. The rows live in an ETMemoryRowStore, which
    // charges their size to a memory reservation. Under a row limit they form a heap while they
    // are read, so no more than the limit is held. The calls go Open, Sort, Move and RetrieveData,
    // then Close.
    const quarn_int32 SORTED_DIR_FIRST = 0;
    const quarn_int32 SORTED_DIR_LAST = 1;
    const quarn_int32 SORTED_DIR_PRIOR = 3;
    const quarn_int32 SORTED_DIR_ABSOLUTE = 4;
    const quarn_int32 SORTED_DIR_RELATIVE = 6;

    /// The cell of an integer type as an unsigned number of the same order:
    /// a signed value is widened with its sign, then its sign bit flipped, so
    /// the most negative value maps to 0; an unsigned value is widened as it is.
    template <typename T>
    quarn_uint64 IntegerPrefix(const void* in_cell)
    {
        T value;
        // Copied and not read through a cast pointer, so the cell needs no particular alignment.
        std::memcpy(&value, in_cell, sizeof(T));
        if constexpr (std::is_signed_v<T>)
        {
            // For a signed byte, -1 widens to all ones and becomes 0x7FFFFFFFFFFFFFFF, while 0
            // becomes 0x8000000000000000, so -1 stays below 0 when the results are compared as
            // unsigned.
            return static_cast<quarn_uint64>(static_cast<quarn_int64>(value)) ^ (quarn_uint64(1) << 63);
        }
        else
        {
            return static_cast<quarn_uint64>(value);
        }
    }

    /// The prefix of the type's cells, or null for a type that is not an integer.
    quarn_uint64 (*IntegerPrefixOf(const Support::SqlTypeMetadata& in_type))(const void*)
    {
        const bool isUnsigned = in_type.IsUnsigned();
        switch (in_type.GetSqlType())
        {
            case SQL_BIT:
                // SQL_BIT is read as an unsigned byte whatever the type's sign says.
                return &IntegerPrefix<quarn_uint8>;
            case SQL_TINYINT:
                return isUnsigned ? &IntegerPrefix<quarn_uint8> : &IntegerPrefix<quarn_int8>;
            case SQL_SMALLINT:
                return isUnsigned ? &IntegerPrefix<quarn_uint16> : &IntegerPrefix<quarn_int16>;
            case SQL_INTEGER:
                return isUnsigned ? &IntegerPrefix<quarn_uint32> : &IntegerPrefix<quarn_int32>;
            case SQL_BIGINT:
                return isUnsigned ? &IntegerPrefix<quarn_uint64> : &IntegerPrefix<quarn_int64>;
            default:
                // Null makes Sort fall back to comparing whole rows with the row comparator.
                return nullptr;
        }
    }

    /// Comparisons made between two looks at the cancel flag while sorting.
    const quarn_uint32 SORT_CANCEL_POLL = 8192;

    /// The row comparator's less-than over held rows, polling the cancel
    /// flag every few thousand comparisons.
    class PollingLess
    {
    public:
        // Holds the comparator by pointer because the standard algorithms copy their predicate:
        // all copies share one row comparator. A null flag turns the polling off.
        PollingLess(ETRowComparator& in_comparator, const std::atomic<bool>* in_cancelFlag) :
            m_comparator(&in_comparator), m_cancelFlag(in_cancelFlag)
        {
        }

        bool operator()(const quarn_uint8* in_left, const quarn_uint8* in_right)
        {
            if ((nullptr != m_cancelFlag) && (0 == (++m_count % SORT_CANCEL_POLL)))
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            return m_comparator->Less(in_left, in_right);
        }

    private:
        ETRowComparator* m_comparator;
        const std::atomic<bool>* m_cancelFlag;
        // Part of the object's value, so each copy of the predicate counts on from the number it
        // was copied with.
        quarn_uint32 m_count = 0;
    };
}

    // Returns the connection's null collation, or 1 when there is no context or the property is
    // not set. ETKeySet interprets the number; here only its storage type matters.
    quarn_uint32 GetNullCollation(DSIExtDataEngineContext* in_context)
    {
        const quarn_uint32 nullsLow = 1;
        if (nullptr == in_context)
        {
            return nullsLow;
        }
        const Support::AttributeData* value = in_context->GetConnectionProperty(DSI::DSI_CONN_NULL_COLLATION);
        if (nullptr == value)
        {
            return nullsLow;
        }
        // The getter has to match the type the attribute was stored with; whatever is neither of
        // the two unsigned types is read as a signed 32-bit number.
        switch (value->GetAttributeType())
        {
            case Support::ATTR_UINT16:
                return value->GetUInt16Value();
            case Support::ATTR_UINT32:
                return value->GetUInt32Value();
            default:
                return static_cast<quarn_uint32>(value->GetInt32Value());
        }
    }

    // Leaves the complete value of one column in io_cell, however many pieces the operand delivers
    // it in. RetrieveData returns true while data remains, so each further request starts at the
    // number of bytes gathered so far. A 10-byte value served 4 bytes at a time is read at offsets
    // 0, 4 and 8.
    void ReadWholeCell(ETRelationalExpr& in_operand, quarn_uint16 in_column, Support::SqlData* io_cell)
    {
        QUARN_ASSERT(io_cell);
        // The cell is used again from row to row, so a NULL from the row before must not linger.
        io_cell->SetNull(false);
        ETDataRequest request(io_cell, 0, DSI::RETRIEVE_ALL_DATA);
        // The usual case: the first read delivered everything, or the value is NULL, and nothing
        // has to be copied.
        if (!in_operand.RetrieveData(in_column, request) || io_cell->IsNull())
        {
            return;
        }
        // A source that hands out long values in pieces: gather the rest.
        std::vector<quarn_uint8> whole(static_cast<const quarn_uint8*>(io_cell->GetBuffer()),
                                       static_cast<const quarn_uint8*>(io_cell->GetBuffer()) + io_cell->GetLength());
        Support::SqlDataFactory factory;
        Support::AutoPtr<Support::SqlData> piece = factory.CreateNewSqlData(io_cell->GetMetadata());
        for (bool more = true; more;)
        {
            piece->SetNull(false);
            ETDataRequest pieceRequest(piece.Get(), static_cast<quarn_int64>(whole.size()), DSI::RETRIEVE_ALL_DATA);
            more = in_operand.RetrieveData(in_column, pieceRequest);
            // An empty piece ends the loop even if more data was announced, because the offset
            // would not advance and the same request would repeat forever.
            if (piece->IsNull() || (0 == piece->GetLength()))
            {
                break;
            }
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(piece->GetBuffer());
            whole.insert(whole.end(), bytes, bytes + piece->GetLength());
        }
        // The length is set before GetBuffer is called, so that the copy goes into the buffer that
        // belongs to the full length.
        io_cell->SetLength(static_cast<quarn_uint32>(whole.size()));
        if (!whole.empty())
        {
            std::memcpy(io_cell->GetBuffer(), whole.data(), whole.size());
        }
    }

    // Character and binary values go through SatisfyWith, which can serve them in parts. Other
    // types are copied whole, so the result is false: nothing is left to fetch.
    bool DeliverCell(const Support::SqlData* in_cell, ETDataRequest& io_request)
    {
        QUARN_ASSERT(in_cell);
        Support::SqlData* target = io_request.GetSqlData();
        if (in_cell->IsNull())
        {
            target->SetNull(true);
            return false;
        }
        if (target->GetMetadata()->IsCharacterOrBinaryType())
        {
            return io_request.SatisfyWith(in_cell);
        }
        // No conversion happens here, so source and target must have the same width.
        QUARN_ASSERT(in_cell->GetLength() == target->GetLength());
        std::memcpy(target->GetBuffer(), in_cell->GetBuffer(), in_cell->GetLength());
        target->SetNull(false);
        return false;
    }

    // Does the same for a cell of a packed row. GetCell gives a null pointer for NULL, and that
    // pointer is passed on as it is.
    bool DeliverCell(const quarn_uint8* in_row, quarn_uint16 in_column, ETDataRequest& io_request)
    {
        quarn_uint32 length = 0;
        const void* bytes = ETPackedRow::GetCell(in_row, in_column, length);
        return io_request.SatisfyWith(bytes, length);
    }

    ETMemoryRowStore::ETMemoryRowStore(DSI::IColumns* in_columns, DSI::IMemoryContext* in_memoryContext,
                                       DSI::MemoryManager* in_memoryManager) :
        m_columns(in_columns), m_columnCount(0), m_reservation(in_memoryContext, in_memoryManager)
    {
        QUARN_ASSERT(in_columns);
        m_columnCount = in_columns->GetColumnCount();
        Support::SqlDataFactory factory;
        m_scratch.reserve(m_columnCount);
        for (quarn_uint16 column = 0; column < m_columnCount; ++column)
        {
            // The store owns the detached cells and deletes them in its destructor. Space was
            // reserved beforehand, so push_back cannot throw and lose a cell that has just been
            // detached.
            m_scratch.push_back(factory.CreateNewSqlData(m_columns->GetColumn(column)->GetMetadata()).Detach());
        }
    }

    ETMemoryRowStore::~ETMemoryRowStore()
    {
        Clear();
        for (Support::SqlData* cell : m_scratch)
        {
            delete cell;
        }
    }

    // Packs the operand's current row into m_spare and returns a pointer that holds until the next
    // call. The first pass reads the cells into m_scratch and adds up the size; the second writes
    // the row. A row is a table of offset and length per column, followed by the cell bytes, each
    // cell padded by Aligned.
    const quarn_uint8* ETMemoryRowStore::ReadSpare(ETRelationalExpr& in_operand)
    {
        quarn_uint32 size = ETPackedRow::HeaderSize(m_columnCount);
        for (quarn_uint16 column = 0; column < m_columnCount; ++column)
        {
            Support::SqlData* cell = m_scratch[column];
            ReadWholeCell(in_operand, column, cell);
            if (!cell->IsNull())
            {
                size += ETPackedRow::Aligned(cell->GetLength());
            }
        }
        m_spare.resize(size);
        quarn_uint32 offset = ETPackedRow::HeaderSize(m_columnCount);
        for (quarn_uint16 column = 0; column < m_columnCount; ++column)
        {
            const Support::SqlData* cell = m_scratch[column];
            // A NULL cell keeps this marker and takes no room after the header. An empty value
            // gets a real offset with length 0, so the two stay distinct.
            ETPackedRow::CellRef ref{ETPackedRow::NULL_CELL, 0};
            if (!cell->IsNull())
            {
                ref.m_offset = offset;
                ref.m_length = cell->GetLength();
                if (0 != ref.m_length)
                {
                    std::memcpy(m_spare.data() + offset, cell->GetBuffer(), ref.m_length);
                }
                // Must advance by the same padded length that the first pass added, or the cells
                // would not fit the size computed there.
                offset += ETPackedRow::Aligned(ref.m_length);
            }
            std::memcpy(m_spare.data() + sizeof(ETPackedRow::CellRef) * column, &ref, sizeof(ref));
        }
        return m_spare.data();
    }

    // What one row costs the budget: its bytes, an allowance of 16 for the allocator and its slot
    // in m_rows. With 8-byte pointers a 100-byte row counts as 124.
    quarn_uint64 ETMemoryRowStore::HeldSize(quarn_uint64 in_rowSize)
    {
        const quarn_uint64 allocatorShare = 16;
        return in_rowSize + allocatorShare + sizeof(quarn_uint8*);
    }

    // The caller owns the returned block, which has to be released with delete[].
    quarn_uint8* ETMemoryRowStore::CopySpare() const
    {
        quarn_uint8* row = new quarn_uint8[m_spare.size()];
        std::memcpy(row, m_spare.data(), m_spare.size());
        return row;
    }

    void ETMemoryRowStore::AppendSpare()
    {
        // Counted before it is made: a row the budget refuses is never held.
        m_reservation.Take(HeldSize(m_spare.size()));
        // The slot is made first, so a failing push_back cannot leak a row. If the copy fails
        // instead, the slot stays null, which delete[] in Clear accepts.
        m_rows.push_back(nullptr);
        m_rows.back() = CopySpare();
    }

    // Charges and copies the new row before the old one is given up, so a failure in either step
    // leaves the old row in place. For a moment both rows count against the budget.
    void ETMemoryRowStore::ReplaceWithSpare(quarn_uint64 in_row)
    {
        QUARN_ASSERT(in_row < m_rows.size());
        m_reservation.Take(HeldSize(m_spare.size()));
        quarn_uint8* copy = CopySpare();
        // The old row's size is worked out from its own header, so this has to come before the
        // delete.
        m_reservation.Give(HeldSize(ETPackedRow::GetSize(m_rows[in_row], m_columnCount)));
        delete[] m_rows[in_row];
        m_rows[in_row] = copy;
    }

    // Frees the rows and what was reserved for them. The scratch cells and the spare buffer stay
    // for the next fill.
    void ETMemoryRowStore::Clear()
    {
        for (quarn_uint8* row : m_rows)
        {
            delete[] row;
        }
        m_rows.clear();
        m_reservation.Clear();
    }

    ETMemorySortedTable::ETMemorySortedTable(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs,
                                             quarn_uint32 in_nullCollation, const std::atomic<bool>* in_cancelFlag,
                                             DSI::IMemoryContext* in_memoryContext,
                                             DSI::MemoryManager* in_memoryManager,
                                             DSIExtEngineServices* in_provider) :
        m_store(in_columns, in_memoryContext, in_memoryManager), m_cancelFlag(in_cancelFlag)
    {
        // The first sort column is needed below to choose the integer prefix, so an empty list is
        // not allowed.
        QUARN_ASSERT(!in_sortSpecs.empty());
        std::vector<ETColumnKeyInfo> keys;
        keys.reserve(in_sortSpecs.size());
        for (const AESortSpec& spec : in_sortSpecs)
        {
            DSI::IColumn* column = in_columns->GetColumn(spec.m_column);
            QUARN_ASSERT(column);
            // Keys are added in the order of the sort specs, which makes the first spec the
            // leading key.
            keys.emplace_back(spec.m_column, column->GetMetadata(), column->GetCollation(), spec.m_isAscending);
        }
        m_keySet = std::make_unique<ETKeySet>(keys, in_provider, in_nullCollation);
        m_comparator.SetKeySet(m_keySet.get());

        const Support::SqlTypeMetadata* first = in_columns->GetColumn(in_sortSpecs.front().m_column)->GetMetadata();
        // Depends on the leading key only; the types of the other keys do not matter for it.
        m_integerPrefix = IntegerPrefixOf(*first);
    }

    // Sorts small entries that carry the leading key as a plain number, so most comparisons need
    // neither the packed row nor the row comparator. Only rows that tie on the leading key go
    // through less.
    void ETMemorySortedTable::SortOnIntegerPrefix()
    {
        struct Entry
        {
            quarn_uint8 m_rank;
            quarn_uint64 m_value;
            quarn_uint8* m_row;
        };
        const ETColumnKey& key = m_keySet->GetKeys().front();
        std::vector<quarn_uint8*>& rows = m_store.GetRows();
        std::vector<Entry> entries;
        entries.reserve(rows.size());
        for (quarn_uint8* row : rows)
        {
            quarn_uint32 length = 0;
            const void* cell = ETPackedRow::GetCell(row, key.m_column, length);
            Entry entry{1, 0, row};
            if (nullptr == cell)
            {
                // Ranks 0 and 2 put NULLs on either side of the values, which all have rank 1. The
                // rank is compared before the value and is not touched by a descending order, so
                // m_nullsFirst alone decides.
                entry.m_rank = key.m_nullsFirst ? 0 : 2;
            }
            else
            {
                entry.m_value = m_integerPrefix(cell);
                if (!key.m_isAscending)
                {
                    // Flipping all bits reverses the unsigned order: 5 is below 9, but ~5 is above
                    // ~9, so 9 comes first.
                    entry.m_value = ~entry.m_value;
                }
            }
            entries.push_back(entry);
        }
        PollingLess less(m_comparator, m_cancelFlag);
        // The prefix holds the entire integer, so with a single key a tie means the rows are equal
        // and no further comparison is needed.
        const bool oneKey = (1 == m_keySet->GetKeys().size());
        // The sort is stable, so rows equal on all keys keep the order in which they were read.
        // The lambda takes less by reference, so its copies share one comparison count.
        std::stable_sort(entries.begin(), entries.end(), [&less, oneKey](const Entry& in_left, const Entry& in_right) {
            if (in_left.m_rank != in_right.m_rank)
            {
                return in_left.m_rank < in_right.m_rank;
            }
            if (in_left.m_value != in_right.m_value)
            {
                return in_left.m_value < in_right.m_value;
            }
            // Equal on the first key: the remaining keys decide.
            return !oneKey && less(in_left.m_row, in_right.m_row);
        });
        // The row pointers are written back only after the sort has finished, so a cancellation
        // thrown by less leaves the list of rows as it was.
        for (size_t i = 0; i < entries.size(); ++i)
        {
            rows[i] = entries[i].m_row;
        }
    }

    // Has to come before Fill, because rows added without a limit do not form the heap that Fill
    // and Sort rely on when there is one.
    void ETMemorySortedTable::SetRowLimit(bool in_hasLimit, quarn_uint64 in_limit)
    {
        QUARN_ASSERT(0 == m_store.GetRowCount());
        m_hasLimit = in_hasLimit;
        m_limit = in_limit;
    }

    // Reads the operand to its end, keeping every row or, under a limit, only those that sort
    // first. With limit 3 and ascending values 5, 1, 4, 2, 6, the heap's top is 5 after three
    // rows; 2 replaces it, 4 becomes the top, and 6 is dropped.
    void ETMemorySortedTable::Fill(ETRelationalExpr& in_operand)
    {
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        if (m_hasLimit && (0 == m_limit))
        {
            // Nothing is kept: the operand is not read at all.
            return;
        }
        // A reference to the store's own list, so AppendSpare and the heap operations work on the
        // same rows.
        std::vector<quarn_uint8*>& rows = m_store.GetRows();
        // No flag is passed on, since the loop looks at it before every row.
        PollingLess less(m_comparator, nullptr);
        for (;;)
        {
            if (nullptr != m_cancelFlag)
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            if (!in_operand.Move(next))
            {
                return;
            }
            const quarn_uint8* spare = m_store.ReadSpare(in_operand);
            if (!m_hasLimit || (rows.size() < m_limit))
            {
                m_store.AppendSpare();
                if (m_hasLimit)
                {
                    std::push_heap(rows.begin(), rows.end(), less);
                }
            }
            else if (less(spare, rows.front()))
            {
                // With a limit the rows form a heap whose top is the last of
                // the rows kept; a row that sorts before it takes its place.
                std::pop_heap(rows.begin(), rows.end(), less);
                // pop_heap has moved the top to the end of the list, so the last slot is the one
                // to overwrite.
                m_store.ReplaceWithSpare(rows.size() - 1);
                std::push_heap(rows.begin(), rows.end(), less);
            }
        }
    }

    // Puts the filled rows in order and sets the cursor before the first one. Under a limit the
    // heap is sorted in place, which does not promise to keep equal rows in reading order; the
    // other two ways do.
    void ETMemorySortedTable::Sort()
    {
        std::vector<quarn_uint8*>& rows = m_store.GetRows();
        PollingLess less(m_comparator, m_cancelFlag);
        if (m_hasLimit)
        {
            // Filled as a heap.
            std::sort_heap(rows.begin(), rows.end(), less);
        }
        else if (nullptr != m_integerPrefix)
        {
            SortOnIntegerPrefix();
        }
        else
        {
            std::stable_sort(rows.begin(), rows.end(), less);
        }
        // Move refuses every mode but ET_MOVE_ANY until this is set.
        m_isSorted = true;
        Rewind();
    }

    void ETMemorySortedTable::SetMoveMode(quarn_uint32 in_mode)
    {
        QUARN_ASSERT(ET_MOVE_MIN <= in_mode);
        QUARN_ASSERT(ET_MOVE_MAX >= in_mode);
        m_moveMode = in_mode;
        // Entering a sequential mode makes the next Move start over at row 0; ET_MOVE_ANY leaves
        // the cursor where it is.
        if (ET_MOVE_ANY != in_mode)
        {
            m_isMoved = false;
        }
    }

    void ETMemorySortedTable::Rewind()
    {
        m_current = 0;
        m_beforeFirst = true;
        m_isMoved = false;
    }

    // The cursor also has a place past the end, where m_current equals the row count.
    bool ETMemorySortedTable::HasCurrentRow() const { return !m_beforeFirst && (m_current < m_store.GetRowCount()); }

    // Compares a row with its neighbour only. That is enough because equal rows lie side by side
    // once the table is sorted.
    bool ETMemorySortedTable::IsDuplicateOfPrevious()
    {
        QUARN_ASSERT(m_isMoved);
        if (0 == m_current)
        {
            return false;
        }
        return m_comparator.Equal(m_store.GetRow(m_current - 1), m_store.GetRow(m_current));
    }

    bool ETMemorySortedTable::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        const quarn_uint64 count = m_store.GetRowCount();
        // The sequential modes accept only the next direction. ET_MOVE_FORWARD visits every row,
        // and the remaining modes skip a row equal to the one before it.
        if (ET_MOVE_ANY != m_moveMode)
        {
            if (DSI::DSI_DIR_NEXT != in_direction)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            if (!m_isSorted)
            {
                QR_THROW_INVALID_OPERATION("Move");
            }
            // The first move lands on row 0 without a duplicate check, and on an empty table
            // returns false.
            if (!m_isMoved)
            {
                m_isMoved = true;
                m_beforeFirst = false;
                m_current = 0;
                return 0 < count;
            }
            // With keys 1, 1, 2 in a skipping mode, the cursor goes from row 0 to row 2. The next
            // call leaves it at 3, and further calls return false without moving it.
            while (m_current < count)
            {
                ++m_current;
                if ((m_current < count) && ((ET_MOVE_FORWARD == m_moveMode) || !IsDuplicateOfPrevious()))
                {
                    return true;
                }
            }
            return false;
        }

        // Any move; a move off either end leaves the cursor there.
        quarn_int64 target = 0;
        // The place before the first row counts as -1, so a move to the next row from there
        // arrives at row 0.
        const quarn_int64 current = m_beforeFirst ? -1 : static_cast<quarn_int64>(m_current);
        switch (in_direction)
        {
            case SORTED_DIR_FIRST:
                target = 0;
                break;
            case SORTED_DIR_LAST:
                // For an empty table this is -1, which ends up before the first row.
                target = static_cast<quarn_int64>(count) - 1;
                break;
            case DSI::DSI_DIR_NEXT:
                target = current + 1;
                break;
            case SORTED_DIR_PRIOR:
                target = current - 1;
                break;
            case SORTED_DIR_ABSOLUTE:
                // Absolute positions start at 0, so offset 0 is the first row.
                target = static_cast<quarn_int64>(in_offset);
                break;
            case SORTED_DIR_RELATIVE:
                target = current + static_cast<quarn_int64>(in_offset);
                break;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
        if (target < 0)
        {
            m_beforeFirst = true;
            m_current = 0;
            return false;
        }
        m_beforeFirst = false;
        // A target beyond the rows is held at the row count. With 5 rows, moving 10 on from row 2
        // gives 12, stored as 5, and a move to the prior row then reaches row 4, the last one.
        m_current = std::min(static_cast<quarn_uint64>(target), count);
        return m_current < count;
    }

    bool ETMemorySortedTable::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT(HasCurrentRow());
        QUARN_ASSERT(in_column < m_store.GetColumnCount());
        return DeliverCell(m_store.GetRow(m_current), in_column, io_request);
    }

    // Frees the rows but keeps the key set, the move mode and the limit. The table needs Fill and
    // Sort again before it has rows to serve.
    void ETMemorySortedTable::CloseCursor()
    {
        m_store.Clear();
        m_isSorted = false;
        Rewind();
    }

    SortedTemporaryTableWrapper::SortedTemporaryTableWrapper(DSIExtDataEngineContext* in_context,
                                                             ETRelationalExpr* in_operand, DSI::IColumns* in_columns,
                                                             const ETSortSpecs& in_sortSpecs,
                                                             const std::atomic<bool>* in_cancelFlag) :
        m_operand(in_operand),
        m_columns(in_columns),
        m_sortSpecs(in_sortSpecs),
        m_cancelFlag(in_cancelFlag),
        m_memoryContext((nullptr == in_context) ? nullptr : in_context->GetMemoryContext()),
        m_nullCollation(GetNullCollation(in_context)),
        m_provider((nullptr == in_context) ? nullptr : in_context->GetEngineServices())
    {
        QUARN_ASSERT(m_operand);
        QUARN_ASSERT(m_columns);
        // A bad null collation is refused when the sort is made, not at
        // its first execution.
        (void)ETKeySet::NullsFirst(m_nullCollation, true);
    }

    SortedTemporaryTableWrapper::~SortedTemporaryTableWrapper() = default;

    // Makes a new table for each execution, since the row limit comes from the context passed in.
    // The limit is set while the table is still empty, and m_table is replaced only once the new
    // table is complete.
    void SortedTemporaryTableWrapper::Open(const ETRelationalExpr::Context& in_context)
    {
        QUARN_ASSERT(m_operand->IsOpen());
        std::unique_ptr<ETMemorySortedTable> table =
            std::make_unique<ETMemorySortedTable>(m_columns, m_sortSpecs, m_nullCollation, m_cancelFlag,
                                                  m_memoryContext, nullptr, m_provider);
        if (in_context.HasRowLimit())
        {
            table->SetRowLimit(true, in_context.GetRowLimit());
        }
        m_table = std::move(table);
        m_isTableOpened = true;
    }

    // Reads the operand from where it stands to its end, so the operand has to be positioned
    // before the first wanted row.
    void SortedTemporaryTableWrapper::Sort()
    {
        QUARN_ASSERT(m_isTableOpened);
        m_table->Fill(*m_operand);
        m_table->Sort();
    }

    bool SortedTemporaryTableWrapper::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        QUARN_ASSERT(m_isTableOpened);
        return m_table->Move(in_direction, in_offset);
    }

    void SortedTemporaryTableWrapper::Rewind()
    {
        QUARN_ASSERT(m_isTableOpened);
        m_table->Rewind();
    }

    quarn_uint64 SortedTemporaryTableWrapper::GetCurrentRow() const
    {
        QUARN_ASSERT(m_isTableOpened);
        return m_table->GetCurrentRow();
    }

    void SortedTemporaryTableWrapper::SetCursorType(quarn_int32 in_cursorType)
    {
        QUARN_ASSERT(m_isTableOpened);
        m_cursorType = in_cursorType;
    }

    // Can be asked before Open, when it returns 0. Under a row limit it counts the rows kept, not
    // the rows read.
    quarn_uint64 SortedTemporaryTableWrapper::GetRowCount() const
    {
        return m_table ? m_table->GetRowCount() : 0;
    }

    bool SortedTemporaryTableWrapper::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT(m_isTableOpened);
        return m_table->RetrieveData(in_column, io_request);
    }

    // A second call does nothing. The table object itself stays until the next Open replaces it,
    // but its rows are freed here.
    void SortedTemporaryTableWrapper::Close()
    {
        if (m_isTableOpened)
        {
            m_isTableOpened = false;
            m_table->CloseCursor();
        }
    }
}
}
