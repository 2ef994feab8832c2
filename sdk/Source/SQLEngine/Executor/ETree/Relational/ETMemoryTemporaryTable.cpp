// In-memory temporary tables: rows of copied cells, sorted on keys, or the
// first N rows of an operand.
#include "SQLEngine/ETree/ETMemoryTemporaryTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "DSI/ICollation.h"
#include "DSI/DSIColumn.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalRetriever.h"
#include "SQLEngine/QROperationCanceledException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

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

        /// The value of a fixed-size cell (the bytes are not aligned).
        template <typename T>
        T ValueOf(const std::string& in_bytes)
        {
            T value{};
            std::memcpy(static_cast<void*>(&value), in_bytes.data(), std::min(sizeof(T), in_bytes.size()));
            return value;
        }

        template <typename T>
        int Ordered(const std::string& in_left, const std::string& in_right)
        {
            const T left = ValueOf<T>(in_left);
            const T right = ValueOf<T>(in_right);
            return (left < right) ? -1 : ((right < left) ? 1 : 0);
        }

        /// NaN sorts after every number and equals another NaN.
        template <typename T>
        int OrderedFloat(const std::string& in_left, const std::string& in_right)
        {
            const T left = ValueOf<T>(in_left);
            const T right = ValueOf<T>(in_right);
            if (std::isnan(left) || std::isnan(right))
            {
                return std::isnan(left) ? (std::isnan(right) ? 0 : 1) : -1;
            }
            return (left < right) ? -1 : ((right < left) ? 1 : 0);
        }

        int OrderedBytes(const std::string& in_left, const std::string& in_right)
        {
            const int result = in_left.compare(in_right);
            return (result < 0) ? -1 : ((0 < result) ? 1 : 0);
        }

        bool IsByteSized(const Support::SqlTypeMetadata* in_metadata)
        {
            return in_metadata->IsCharacterType() || in_metadata->IsBinaryType();
        }
    }

    ETMemoryTemporaryTable::ETMemoryTemporaryTable(DSI::IColumns* in_columns, bool in_compress,
                                                   quarn_uint32 in_blockSizeHint) :
        m_columns(in_columns), m_columnCount(0), m_compress(in_compress), m_blockSizeHint(in_blockSizeHint)
    {
        QUARN_ASSERT(in_columns);
        m_columnCount = in_columns->GetColumnCount();
    }

    ETMemoryTemporaryTable::~ETMemoryTemporaryTable() = default;

    void ETMemoryTemporaryTable::AppendRow()
    {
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
        m_cursor = -1;
    }

    /// One key: its column, direction, where its NULLs go, and how two
    /// non-NULL cells of its type compare.
    struct ETMemorySortedTemporaryTable::Key
    {
        quarn_uint16 m_column = 0;
        bool m_isAscending = true;
        bool m_nullsFirst = true;
        Support::TDWType m_type = Support::TDW_SQL_NOTYPE;
        Support::AutoPtr<DSI::ICollator> m_collator;

        int Compare(const std::string& in_left, const std::string& in_right) const
        {
            using namespace Support;
            switch (m_type)
            {
                case TDW_SQL_BIT:
                case TDW_SQL_UTINYINT: return Ordered<quarn_uint8>(in_left, in_right);
                case TDW_SQL_STINYINT: return Ordered<quarn_int8>(in_left, in_right);
                case TDW_SQL_SSMALLINT: return Ordered<quarn_int16>(in_left, in_right);
                case TDW_SQL_USMALLINT: return Ordered<quarn_uint16>(in_left, in_right);
                case TDW_SQL_SINTEGER: return Ordered<quarn_int32>(in_left, in_right);
                case TDW_SQL_UINTEGER: return Ordered<quarn_uint32>(in_left, in_right);
                case TDW_SQL_SBIGINT: return Ordered<quarn_int64>(in_left, in_right);
                case TDW_SQL_UBIGINT: return Ordered<quarn_uint64>(in_left, in_right);
                case TDW_SQL_REAL: return OrderedFloat<quarn_double32>(in_left, in_right);
                case TDW_SQL_FLOAT:
                case TDW_SQL_DOUBLE: return OrderedFloat<quarn_double64>(in_left, in_right);
                case TDW_SQL_NUMERIC:
                case TDW_SQL_DECIMAL: return Ordered<TDWExactNumericType>(in_left, in_right);
                case TDW_SQL_TYPE_DATE: return Ordered<TDWDate>(in_left, in_right);
                case TDW_SQL_TYPE_TIME: return Ordered<TDWTime>(in_left, in_right);
                case TDW_SQL_TYPE_TIMESTAMP: return Ordered<TDWTimestamp>(in_left, in_right);
                case TDW_SQL_GUID: return Ordered<TDWGuid>(in_left, in_right);
                case TDW_SQL_INTERVAL_DAY:
                case TDW_SQL_INTERVAL_HOUR:
                case TDW_SQL_INTERVAL_MINUTE:
                case TDW_SQL_INTERVAL_MONTH:
                case TDW_SQL_INTERVAL_YEAR: return Ordered<TDWSingleFieldInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_DAY_TO_HOUR: return Ordered<TDWDayHourInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_HOUR_TO_MINUTE: return Ordered<TDWHourMinuteInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_YEAR_TO_MONTH: return Ordered<TDWYearMonthInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_SECOND: return Ordered<TDWSecondInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_DAY_TO_MINUTE: return Ordered<TDWDayMinuteInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_MINUTE_TO_SECOND: return Ordered<TDWMinuteSecondInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_HOUR_TO_SECOND: return Ordered<TDWHourSecondInterval>(in_left, in_right);
                case TDW_SQL_INTERVAL_DAY_TO_SECOND: return Ordered<TDWDaySecondInterval>(in_left, in_right);
                default: break;
            }
            if (!m_collator.IsNull())
            {
                const quarn_int32 result =
                    m_collator->Compare(in_left.data(), static_cast<quarn_uint32>(in_left.size()), in_right.data(),
                                        static_cast<quarn_uint32>(in_right.size()));
                return (result < 0) ? -1 : ((0 < result) ? 1 : 0);
            }
            return OrderedBytes(in_left, in_right);
        }
    };

    ETMemorySortedTemporaryTable::ETMemorySortedTemporaryTable(DSI::IColumns* in_columns,
                                                               const ETSortSpecs& in_sortSpecs,
                                                               quarn_uint32 in_nullCollation,
                                                               const std::atomic<bool>* in_isCanceled,
                                                               bool in_compress, quarn_uint32 in_blockSizeHint) :
        ETMemoryTemporaryTable(in_columns, in_compress, in_blockSizeHint),
        m_nullCollation(in_nullCollation),
        m_isCanceled(in_isCanceled)
    {
        QUARN_ASSERT(!in_sortSpecs.empty());
        QUARN_ASSERT(in_isCanceled);
        // SQL_NC_HIGH 0, SQL_NC_LOW 1, SQL_NC_START 2, SQL_NC_END 4.
        if ((1 < in_nullCollation) && (2 != in_nullCollation) && (4 != in_nullCollation))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        for (const AESortSpec& spec : in_sortSpecs)
        {
            if (GetColumnCount() <= spec.m_column)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            std::unique_ptr<Key> key(new Key());
            key->m_column = spec.m_column;
            key->m_isAscending = spec.m_isAscending;
            switch (in_nullCollation)
            {
                case 0: key->m_nullsFirst = !spec.m_isAscending; break;
                case 1: key->m_nullsFirst = spec.m_isAscending; break;
                case 2: key->m_nullsFirst = true; break;
                default: key->m_nullsFirst = false; break;
            }
            DSI::IColumn* column = in_columns->GetColumn(spec.m_column);
            Support::SqlTypeMetadata* metadata = column->GetMetadata();
            key->m_type = metadata->GetTDWType();
            if (metadata->IsCharacterType() || metadata->IsWideCharacterType())
            {
                Support::SharedPtr<DSI::ICollation> collation = column->GetCollation();
                if (!collation.IsNull())
                {
                    key->m_collator = collation->CreateCollator(metadata->GetEncoding());
                }
            }
            m_keys.push_back(std::move(key));
        }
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
        for (const std::unique_ptr<Key>& key : m_keys)
        {
            const Cell& left = in_left[key->m_column];
            const Cell& right = in_right[key->m_column];
            int result = 0;
            if (left.m_isNull || right.m_isNull)
            {
                if (left.m_isNull == right.m_isNull)
                {
                    continue;
                }
                // The NULL's place does not depend on the direction.
                result = (left.m_isNull == key->m_nullsFirst) ? -1 : 1;
                return result;
            }
            result = key->Compare(left.m_bytes, right.m_bytes);
            if (0 != result)
            {
                return key->m_isAscending ? result : -result;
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
                                         const std::atomic<bool>* in_isCanceled) :
        ETMemorySortedTemporaryTable(in_columns, in_sortSpecs, in_nullCollation, in_isCanceled, false, 0),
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
