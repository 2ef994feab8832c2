// In-memory temporary tables: rows of copied cells, sorted on keys, or the
// first N rows of an operand.
#include "SQLEngine/ETree/ETMemoryTemporaryTable.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "DSI/ICollation.h"
#include "DSI/DSIColumn.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/ETRelationalRetriever.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        enum MoveDirection : quarn_int32
        {
            MOVE_FIRST = 0,
            MOVE_LAST = 1,
            MOVE_NEXT = 2,
            MOVE_PRIOR = 3,
            MOVE_ABSOLUTE = 4
        };

        bool IsByteSized(const Support::SqlTypeMetadata* in_metadata)
        {
            return in_metadata->IsCharacterType() || in_metadata->IsBinaryType();
        }
    }

    ETMemoryTemporaryTable::ETMemoryTemporaryTable(DSI::IColumns* in_columns, bool in_compress,
                                                   quarn_uint32 in_blockSizeHint,
                                                   DSI::IMemoryContext* in_memoryContext) :
        m_columns(in_columns), m_columnCount(0), m_reservation(in_memoryContext), m_compress(in_compress),
        m_blockSizeHint(in_blockSizeHint)
    {
        QUARN_ASSERT(in_columns);
        m_columnCount = in_columns->GetColumnCount();
    }

    ETMemoryTemporaryTable::~ETMemoryTemporaryTable() = default;

    void ETMemoryTemporaryTable::AppendRow()
    {
        m_reservation.Take(sizeof(Row) + sizeof(Cell) * m_columnCount);
        m_rows.emplace_back(m_columnCount);
    }

    bool ETMemoryTemporaryTable::WriteData(quarn_uint16 in_column, const Support::SqlData* in_data,
                                           quarn_int64 in_offset)
    {
        QUARN_ASSERT(in_data);
        QUARN_ASSERT(in_column < m_columnCount);
        QUARN_ASSERT(0 <= in_offset);
        if (m_rows.empty())
        {
            QR_THROW_INVALID_OPERATION("WriteData");
        }
        Cell& cell = m_rows.back()[in_column];
        if (in_data->IsNull())
        {
            cell.m_isNull = true;
            cell.m_bytes.clear();
            return false;
        }
        const char* bytes = static_cast<const char*>(in_data->GetBuffer());
        const quarn_uint64 grown = static_cast<quarn_uint64>(in_offset) + in_data->GetLength();
        if (grown > cell.m_bytes.size())
        {
            m_reservation.Take(grown - cell.m_bytes.size());
        }
        cell.m_isNull = false;
        cell.m_bytes.resize(std::min<quarn_uint64>(cell.m_bytes.size(), static_cast<quarn_uint64>(in_offset)));
        cell.m_bytes.resize(static_cast<size_t>(in_offset), '\0');
        cell.m_bytes.append(bytes, in_data->GetLength());

        DSI::IColumn* column = m_columns->GetColumn(in_column);
        Support::SqlTypeMetadata* metadata = column->GetMetadata();
        if (IsByteSized(metadata) && !metadata->IsLOBType())
        {
            const quarn_unsigned_native size = column->GetColumnSize();
            if ((0 < size) && (size < cell.m_bytes.size()))
            {
                cell.m_bytes.resize(size);
                return true;
            }
        }
        return false;
    }

    bool ETMemoryTemporaryTable::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        const quarn_signed_native count = static_cast<quarn_signed_native>(m_rows.size());
        switch (in_direction)
        {
            case MOVE_FIRST: m_cursor = 0; break;
            case MOVE_LAST: m_cursor = count - 1; break;
            case MOVE_NEXT: m_cursor = std::min(m_cursor + 1, count); break;
            case MOVE_PRIOR: m_cursor = std::max<quarn_signed_native>(m_cursor - 1, -1); break;
            case MOVE_ABSOLUTE: m_cursor = std::max<quarn_signed_native>(std::min(in_offset, count), -1); break;
            default: QR_THROW_INVALID_ARGUMENT();
        }
        if (count <= m_cursor)
        {
            m_cursor = count;
        }
        return IsOnRow();
    }

    bool ETMemoryTemporaryTable::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) const
    {
        QUARN_ASSERT(in_column < m_columnCount);
        if (!IsOnRow())
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        const Cell& cell = m_rows[static_cast<size_t>(m_cursor)][in_column];
        if (cell.m_isNull)
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        return io_request.SatisfyWith(cell.m_bytes.data(), static_cast<quarn_uint32>(cell.m_bytes.size()));
    }

    quarn_uint64 ETMemoryTemporaryTable::GetCurrentRow() const
    {
        return IsOnRow() ? static_cast<quarn_uint64>(m_cursor) : m_rows.size();
    }

    void ETMemoryTemporaryTable::CloseCursor()
    {
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_reservation.Clear();
        m_cursor = -1;
    }

    ETMemorySortedTemporaryTable::ETMemorySortedTemporaryTable(DSI::IColumns* in_columns,
                                                               const ETSortSpecs& in_sortSpecs,
                                                               quarn_uint32 in_nullCollation,
                                                               const std::atomic<bool>* in_isCanceled,
                                                               bool in_compress, quarn_uint32 in_blockSizeHint,
                                                               DSI::IMemoryContext* in_memoryContext,
                                                               DSIExtEngineServices* in_provider) :
        ETMemoryTemporaryTable(in_columns, in_compress, in_blockSizeHint, in_memoryContext),
        m_isCanceled(in_isCanceled)
    {
        QUARN_ASSERT(!in_sortSpecs.empty());
        QUARN_ASSERT(in_isCanceled);
        std::vector<ETColumnKeyInfo> keys;
        keys.reserve(in_sortSpecs.size());
        for (const AESortSpec& spec : in_sortSpecs)
        {
            if (GetColumnCount() <= spec.m_column)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            DSI::IColumn* column = in_columns->GetColumn(spec.m_column);
            keys.emplace_back(spec.m_column, column->GetMetadata(), column->GetCollation(), spec.m_isAscending);
        }
        m_keySet = std::make_unique<ETKeySet>(keys, in_provider, in_nullCollation);
    }

    ETMemorySortedTemporaryTable::~ETMemorySortedTemporaryTable() = default;

    void ETMemorySortedTemporaryTable::SetMoveMode(quarn_uint32 in_mode)
    {
        QUARN_ASSERT(ET_MOVE_MIN <= in_mode);
        QUARN_ASSERT(ET_MOVE_MAX >= in_mode);
        m_moveMode = in_mode;
        m_cursor = -1;
    }

    int ETMemorySortedTemporaryTable::CompareRows(const Row& in_left, const Row& in_right) const
    {
        for (const ETColumnKey& key : m_keySet->GetKeys())
        {
            const Cell& left = in_left[key.m_column];
            const Cell& right = in_right[key.m_column];
            if (left.m_isNull || right.m_isNull)
            {
                if (left.m_isNull == right.m_isNull)
                {
                    continue;
                }
                // The NULL's place is settled with the direction already.
                return (left.m_isNull == key.m_nullsFirst) ? -1 : 1;
            }
            const quarn_int32 result =
                key.m_cellComparator->Compare(left.m_bytes.data(), static_cast<quarn_uint32>(left.m_bytes.size()),
                                              right.m_bytes.data(), static_cast<quarn_uint32>(right.m_bytes.size()));
            if (0 != result)
            {
                return key.m_isAscending ? result : -result;
            }
        }
        return 0;
    }

    int ETMemorySortedTemporaryTable::CompareRows(quarn_uint64 in_left, quarn_uint64 in_right) const
    {
        QUARN_ASSERT(in_left < m_rows.size());
        QUARN_ASSERT(in_right < m_rows.size());
        return CompareRows(m_rows[static_cast<size_t>(in_left)], m_rows[static_cast<size_t>(in_right)]);
    }

    void ETMemorySortedTemporaryTable::SortAndKeep(quarn_uint64 in_keep)
    {
        // Sort positions, so that one comparison is all a cancel check costs
        // and rows move once, after a sort that was not canceled.
        std::vector<size_t> order(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        quarn_uint32 checks = 0;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t in_left, size_t in_right)
                         {
                             if (0 == (++checks & 0x3FF))
                             {
                                 CheckAndThrowIfCanceled(*m_isCanceled);
                             }
                             return CompareRows(m_rows[in_left], m_rows[in_right]) < 0;
                         });
        CheckAndThrowIfCanceled(*m_isCanceled);
        const size_t keep = static_cast<size_t>(std::min<quarn_uint64>(in_keep, order.size()));
        std::vector<Row> sorted;
        sorted.reserve(keep);
        for (size_t position = 0; position < keep; ++position)
        {
            sorted.push_back(std::move(m_rows[order[position]]));
        }
        m_rows.swap(sorted);
    }

    void ETMemorySortedTemporaryTable::Sort()
    {
        SortAndKeep(m_rows.size());
        m_isSorted = true;
        m_cursor = -1;
    }

    bool ETMemorySortedTemporaryTable::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        if (ET_MOVE_ANY == m_moveMode)
        {
            return ETMemoryTemporaryTable::Move(in_direction, in_offset);
        }
        if (MOVE_NEXT != in_direction)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!m_isSorted)
        {
            QR_THROW_INVALID_OPERATION("Move");
        }
        const bool wasOnRow = IsOnRow();
        const quarn_signed_native previous = m_cursor;
        if (!ETMemoryTemporaryTable::Move(MOVE_NEXT, 1))
        {
            return false;
        }
        if ((ET_MOVE_DISTINCT == m_moveMode) && wasOnRow)
        {
            while (IsOnRow() && (0 == CompareRows(m_rows[static_cast<size_t>(previous)],
                                                  m_rows[static_cast<size_t>(m_cursor)])))
            {
                ETMemoryTemporaryTable::Move(MOVE_NEXT, 1);
            }
        }
        return IsOnRow();
    }

    void ETMemorySortedTemporaryTable::AppendRow()
    {
        m_isSorted = false;
        ETMemoryTemporaryTable::AppendRow();
    }

    void ETMemorySortedTemporaryTable::CloseCursor()
    {
        m_isSorted = false;
        ETMemoryTemporaryTable::CloseCursor();
    }

    ETMemoryHeapTable::ETMemoryHeapTable(DSI::IColumns* in_columns, const ETSortSpecs& in_sortSpecs,
                                         quarn_uint32 in_nullCollation, ETRelationalExpr* in_operand,
                                         quarn_uint32 in_rowLimit, bool in_flag,
                                         const std::atomic<bool>* in_isCanceled,
                                         DSI::IMemoryContext* in_memoryContext,
                                         DSIExtEngineServices* in_provider) :
        ETMemorySortedTemporaryTable(in_columns, in_sortSpecs, in_nullCollation, in_isCanceled, false, 0,
                                     in_memoryContext, in_provider),
        m_operand(in_operand),
        m_rowLimit(in_rowLimit),
        m_flag(in_flag),
        m_cancelFlag(in_isCanceled)
    {
        QUARN_ASSERT(in_operand);
    }

    ETMemoryHeapTable::~ETMemoryHeapTable() = default;

    void ETMemoryHeapTable::AppendRow()
    {
        // Every row held is complete when the next is appended: once twice
        // the limit is held, the rows past the first limit in key order can
        // never come back, so memory stays within twice the limit.
        const quarn_uint64 bound = 2 * static_cast<quarn_uint64>(std::max<quarn_uint32>(m_rowLimit, 1));
        if (bound <= GetRowCount())
        {
            SortAndKeep(m_rowLimit);
        }
        ETMemorySortedTemporaryTable::AppendRow();
    }

    void ETMemoryHeapTable::Fill()
    {
        ETRelationalRetriever::RetrieveAll(GetColumns(), m_operand, this, m_cancelFlag);
        SortAndKeep(m_rowLimit);
        Sort();
    }
}
}
