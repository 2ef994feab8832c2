// The row layout of temporary tables: column widths by type, cell offsets of
// the raw layout, and the raw cell codec.
//
// Wide-character cells in UTF-8 are sized at 4 bytes per character: the
// column size counts characters, and a UTF-8 character takes up to 4 bytes,
// so every value within the size the column reports fits its cell.  Counting
// 1 byte per character would refuse a column's own values once they hold
// non-ASCII text.  A longer value goes whole to the overflow store of a
// layout that keeps over-long values, and fails with "TempTableCellOverflow"
// in one that does not; it is never cut short.
#include "DSI/TemporaryTable/RowProperties.h"

#include "DSI/TemporaryTable/CellOverflowStore.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "buf.h"
#include "quarn_trace.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace DSI
{
namespace RowPropertiesDetail
{
    using namespace Support;

    // Raw cells start on multiples of this and packed cells are padded to it, so offsets and
    // packed positions stay multiples of 4. PackRow depends on both layouts rounding in the same
    // way.
    constexpr quarn_uint64 CELL_ALIGNMENT = 4;
    // Widths stay below this so that a raw cell's extra 8 bytes cannot overflow.
    constexpr quarn_uint64 WIDTH_LIMIT = std::numeric_limits<quarn_uint32>::max() - 8;

    constexpr quarn_uint32 BIGINT_WIDTH = 8;
    constexpr quarn_uint32 EXACT_NUMERIC_WIDTH = 68;
    constexpr quarn_uint32 GUID_WIDTH = 20;
    constexpr quarn_uint32 TIME_WIDTH = 12;
    constexpr quarn_int16 SQL_TYPE_BIGINT = -5;
    constexpr quarn_int16 SQL_TYPE_GUID = -11;
    constexpr quarn_int16 SQL_TYPE_TIME_ODBC2 = 10;
    constexpr quarn_int16 SQL_TYPE_TIME_ODBC3 = 92;

    // Works in 64 bits, so rounding a width close to the 32-bit maximum does not wrap. A multiple
    // of 4 is returned unchanged: 18 gives 20, 20 gives 20, 0 gives 0.
    inline quarn_uint64 RoundUp(quarn_uint64 in_value)
    {
        return (in_value + CELL_ALIGNMENT - 1) / CELL_ALIGNMENT * CELL_ALIGNMENT;
    }

    /// Bytes per character of a wide-character column in its encoding.
    quarn_uint64 WideCharacterBytes(EncodingType in_encoding)
    {
        switch (in_encoding)
        {
            case ENC_UTF16_LE:
            case ENC_UTF16_BE:
                return 2;
            case ENC_UTF32_LE:
            case ENC_UTF32_BE:
            case ENC_UTF8:
                return 4;
            default:
                return 1;
        }
    }

    quarn_uint32 IntervalWidth(TDWType in_type)
    {
        switch (in_type)
        {
            case TDW_SQL_INTERVAL_DAY:
            case TDW_SQL_INTERVAL_HOUR:
            case TDW_SQL_INTERVAL_MINUTE:
            case TDW_SQL_INTERVAL_MONTH:
            case TDW_SQL_INTERVAL_YEAR:
                return 8;
            case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            case TDW_SQL_INTERVAL_SECOND:
            case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
                return 12;
            case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
                return 16;
            case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
                return 20;
            case TDW_SQL_INTERVAL_DAY_TO_SECOND:
                return 24;
            default:
                // An interval type missing from the switch stops the process: a guessed width
                // would shift the offsets of the columns after it.
                quarn_abort(__func__, __FILE__, __LINE__, "Unexpected TDWType %d", static_cast<int>(in_type));
        }
    }

    // Takes the product of column size and character width in 64 bits before narrowing it. A
    // column of 2,000,000,000 characters at 4 bytes asks for 8,000,000,000 bytes and gets
    // 4,294,967,287; adding the 8 extra bytes then gives 4,294,967,295, which still fits 32 bits.
    inline quarn_uint32 Clamp(quarn_uint64 in_width)
    {
        return static_cast<quarn_uint32>((in_width < WIDTH_LIMIT) ? in_width : WIDTH_LIMIT);
    }

    // Builds a column from clones of both metadata objects, which the new column owns. The layout
    // therefore does not depend on the lifetime of the caller's column, nor on later changes to
    // its metadata.
    AutoPtr<DSIColumn> CloneColumn(IColumn* in_column)
    {
        QUARN_ASSERT((nullptr != in_column) && (nullptr != in_column->GetMetadata()) &&
                     (nullptr != in_column->GetColumnMetadata()));
        return AutoPtr<DSIColumn>(new DSIResultSetColumn(AutoPtr<SqlTypeMetadata>(in_column->GetMetadata()->Clone()),
                                                         AutoPtr<DSIColumnMetadata>(in_column->GetColumnMetadata()->Clone())));
    }

    // Assembles the number from single bytes, lowest first, so the field needs no alignment and
    // the stored form does not depend on the machine's byte order. The casts come before the
    // shifts because a byte promoted to int and shifted by 24 could run into the sign bit.
    inline quarn_uint32 ReadLength(const quarn_uint8* in_field)
    {
        return static_cast<quarn_uint32>(in_field[0]) | (static_cast<quarn_uint32>(in_field[1]) << 8) |
               (static_cast<quarn_uint32>(in_field[2]) << 16) | (static_cast<quarn_uint32>(in_field[3]) << 24);
    }

    // Counterpart of ReadLength, also used for overflow numbers. A length of 300 is stored as the
    // bytes 44, 1, 0, 0.
    inline void WriteLength(quarn_uint8* out_field, quarn_uint32 in_length)
    {
        for (int i = 0; i < 4; ++i)
        {
            out_field[i] = static_cast<quarn_uint8>(in_length >> (8 * i));
        }
    }
}

    RowProperties::RowProperties(IColumns* in_columns, IColumn* in_keyColumn, quarn_uint32 in_longColumnWidth,
                                 bool in_useCompression) :
        m_useCompression(in_useCompression),
        m_maxRowSize(0),
        m_columnCount(0),
        m_columns(new DSIResultSetColumns(true)),
        m_keyColumnIndex(NO_KEY_COLUMN),
        m_hasKeyColumn(false),
        m_isPacked(false)
    {
        QUARN_ASSERT(nullptr != in_columns);
        QUARN_ASSERT(0 < in_columns->GetColumnCount());
        const quarn_uint16 count = in_columns->GetColumnCount();
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            m_columns->AddColumn(RowPropertiesDetail::CloneColumn(in_columns->GetColumn(i)));
        }
        // The key column goes in last, so the data columns keep the indexes they have in
        // in_columns and the key's index is the count less one. Three data columns and a key give
        // the key index 3.
        if (nullptr != in_keyColumn)
        {
            m_columns->AddColumn(RowPropertiesDetail::CloneColumn(in_keyColumn));
            m_keyColumnIndex = static_cast<quarn_uint16>(m_columns->GetColumnCount() - 1);
            m_hasKeyColumn = true;
        }
        // Must follow the key column's addition and precede PrepareRowInfo, which lays out exactly
        // m_columnCount columns.
        m_columnCount = m_columns->GetColumnCount();
        PrepareRowInfo(in_longColumnWidth);
    }

    // Clones the columns but shares the overflow store, so overflow numbers in rows written
    // through one layout resolve through the other too. A copy taken before KeepOverlongValues has
    // no store and does not gain one when the source does.
    RowProperties::RowProperties(const RowProperties& in_other) :
        m_useCompression(in_other.m_useCompression),
        m_maxRowSize(in_other.m_maxRowSize),
        m_columnCount(in_other.m_columnCount),
        m_columns(new DSIResultSetColumns(true)),
        m_colProperties(in_other.m_colProperties),
        m_keyColumnIndex(in_other.m_keyColumnIndex),
        m_hasKeyColumn(in_other.m_hasKeyColumn),
        m_isPacked(in_other.m_isPacked),
        m_overflow(in_other.m_overflow)
    {
        for (quarn_uint16 i = 0; i < in_other.m_columnCount; ++i)
        {
            m_columns->AddColumn(RowPropertiesDetail::CloneColumn(in_other.m_columns->GetColumn(i)));
        }
    }

    RowProperties::~RowProperties() = default;

    // Gives the width of the value alone; PrepareRowInfo adds the indicator and length. The order
    // of the tests matters: long columns are caught first, so their width comes from the caller's
    // setting and not from a reported column size that may be huge.
    quarn_uint32 RowProperties::GetMaxColumnWidth(IColumn* in_column, quarn_uint32 in_longColumnWidth)
    {
        using namespace RowPropertiesDetail;
        QUARN_ASSERT(nullptr != in_column);
        const SqlTypeMetadata* metadata = in_column->GetMetadata();
        QUARN_ASSERT(nullptr != metadata);
        if (metadata->IsCharacterOrBinaryType() && metadata->IsLOBType())
        {
            return in_longColumnWidth;
        }
        if (metadata->IsWideCharacterType())
        {
            return Clamp(static_cast<quarn_uint64>(in_column->GetColumnSize()) * WideCharacterBytes(metadata->GetEncoding()));
        }
        if (metadata->IsCharacterType() || metadata->IsBinaryType())
        {
            return Clamp(in_column->GetColumnSize());
        }
        if (metadata->IsIntervalType())
        {
            return IntervalWidth(metadata->GetTDWType());
        }
        // Tested ahead of the exact numeric check so that a big integer gets its own 8 bytes even
        // if its metadata also counts as exact numeric, which would give it 68.
        switch (metadata->GetSqlType())
        {
            case SQL_TYPE_BIGINT:
                return BIGINT_WIDTH;
            case SQL_TYPE_GUID:
                return GUID_WIDTH;
            case SQL_TYPE_TIME_ODBC2:
            case SQL_TYPE_TIME_ODBC3:
                return TIME_WIDTH;
            default:
                break;
        }
        if (metadata->IsExactNumericType())
        {
            return EXACT_NUMERIC_WIDTH;
        }
        return metadata->GetOctetLength();
    }

    // Runs once, from the constructor: m_maxRowSize doubles as the running offset and has to start
    // at 0. For an 8-byte integer followed by a 10-byte text column, with 4 bytes each for
    // indicator and length, the widths become 12 and 18, the offsets 0 and 12, and the row takes
    // 12 + 20 = 32 bytes.
    void RowProperties::PrepareRowInfo(quarn_uint32 in_longColumnWidth)
    {
        using namespace RowPropertiesDetail;
        QUARN_ASSERT((0 == m_maxRowSize) && m_colProperties.empty());
        m_colProperties.reserve(m_columnCount);
        for (quarn_uint16 i = 0; i < m_columnCount; ++i)
        {
            IColumn* column = m_columns->GetColumn(i);
            ColProperty property{0, GetMaxColumnWidth(column, in_longColumnWidth),
                                 column->GetMetadata()->IsCharacterOrBinaryType()};
            if (m_useCompression)
            {
                // With compression no raw cells are laid out: offsets stay 0, widths carry no
                // indicator or length, and the row size is the plain sum of the widths. The
                // methods that read or write cells by offset assume the other branch.
                m_maxRowSize += property.m_width;
            }
            else
            {
                // The width keeps its unrounded value, because GetCellCapacity derives the longest
                // accepted value from it. Only the offset of the next cell uses the rounded room,
                // so the padding never counts as capacity.
                property.m_width += INDICATOR_BYTES + (property.m_isVariableLength ? LENGTH_BYTES : 0);
                property.m_offset = m_maxRowSize;
                // A variable-length cell has room for an overflowing value's number.
                const quarn_uint64 room =
                    property.m_isVariableLength
                        ? std::max<quarn_uint64>(property.m_width, INDICATOR_BYTES + LENGTH_BYTES + OVERFLOW_NUMBER_BYTES)
                        : property.m_width;
                m_maxRowSize += RoundUp(room);
                // One variable-length column is enough to make the layout packed. Rows with
                // fixed-size cells alone would gain only from NULLs and stay raw.
                m_isPacked = m_isPacked || property.m_isVariableLength;
            }
            m_colProperties.push_back(property);
        }
        if (!m_useCompression)
        {
            m_maxRowSize = RoundUp(m_maxRowSize);
        }
    }

    // Creates the store at most once: replacing it would orphan the numbers already written into
    // cells. A layout without variable-length columns gets none, since a fixed-size value never
    // overflows into it.
    void RowProperties::KeepOverlongValues()
    {
        if (m_useCompression || m_overflow)
        {
            // Compressed cells take values of any length.
            return;
        }
        for (const ColProperty& property : m_colProperties)
        {
            if (property.m_isVariableLength)
            {
                m_overflow = std::make_shared<CellOverflowStore>();
                return;
            }
        }
    }

    // Clears the store only while this layout is its sole holder. After the clear, numbers still
    // held in old rows no longer name their values, so those rows must not be read again.
    void RowProperties::ReleaseOverlongValues()
    {
        // Copies of the layout (tables filled from this one's rows) may still
        // name the values.
        if (m_overflow && (1 == m_overflow.use_count()))
        {
            m_overflow->Clear();
        }
    }

    // Guards the entry points that take a column index from a caller. The helpers further down
    // index m_colProperties directly and rely on their callers to pass a valid column.
    void RowProperties::CheckColumn(quarn_uint16 in_column) const
    {
        if (in_column >= m_colProperties.size())
        {
            QUARN_THROW(DSIException(quarn_wstring(u"SwapInvalidColumnNum")));
        }
    }

    // Reverses the additions made in PrepareRowInfo, so it holds for raw layouts only. The 10-byte
    // text column of width 18 gives 18 - 4 - 4 = 10, although its cell occupies 20 bytes.
    quarn_uint32 RowProperties::GetCellCapacity(quarn_uint16 in_column) const
    {
        const ColProperty& property = m_colProperties[in_column];
        return property.m_width - INDICATOR_BYTES - (property.m_isVariableLength ? LENGTH_BYTES : 0);
    }

    // Stores one value in its raw cell. A null pointer means NULL, while a non-null pointer with
    // length 0 stores an empty value with indicator 1, so the two stay distinct when read back.
    // For fixed-size columns in_length is not recorded: RetrieveCell reports the full column width
    // whatever was written.
    void RowProperties::WriteData(quarn_uint16 in_column, const void* in_data, quarn_uint32 in_length,
                                  quarn_uint8* io_row) const
    {
        CheckColumn(in_column);
        const ColProperty& property = m_colProperties[in_column];
        quarn_uint8* cell = io_row + property.m_offset;
        if (nullptr == in_data)
        {
            MarkNull(property, cell);
            return;
        }
        const quarn_uint32 capacity = GetCellCapacity(in_column);
        if ((in_length > capacity) && property.m_isVariableLength && m_overflow)
        {
            // The value enters the store before the cell is touched, so an exception from Add
            // leaves the old cell intact. The cell then holds the indicator, the value's whole
            // length and its number; ValidateCell later compares that length with the one the
            // store reports.
            const quarn_uint32 number = m_overflow->Add(in_data, in_length);
            cell[0] = OVERFLOW_INDICATOR;
            RowPropertiesDetail::WriteLength(cell + INDICATOR_BYTES, in_length);
            RowPropertiesDetail::WriteLength(cell + INDICATOR_BYTES + LENGTH_BYTES, number);
            return;
        }
        if (in_length > capacity)
        {
            // Refused before anything is stored: the cell keeps what it held.
            QUARN_THROW(DSIException(quarn_wstring(u"TempTableCellOverflow"),
                                     std::vector<quarn_wstring>{GetQualifiedColumnName(in_column),
                                                                Support::NumberConverter::ConvertUInt32ToWString(capacity),
                                                                Support::NumberConverter::ConvertUInt32ToWString(in_length)}));
        }
        cell[0] = 1;
        quarn_uint8* value = cell + INDICATOR_BYTES;
        if (property.m_isVariableLength)
        {
            RowPropertiesDetail::WriteLength(value, in_length);
            value += LENGTH_BYTES;
        }
        quarn_memcpy(value, capacity, in_data, in_length);
    }

    const quarn_uint8* RowProperties::RetrieveData(quarn_uint16 in_column, const quarn_uint8* in_row,
                                                    quarn_uint32& out_length) const
    {
        CheckColumn(in_column);
        return RetrieveCell(in_column, in_row + m_colProperties[in_column].m_offset, out_length);
    }

    // Takes the address of a cell and not of a row, because indicator, length and value sit in the
    // same order in raw and packed cells. Nothing is copied: the result points into the row or
    // into the overflow store and is valid only as long as those bytes are. NULL returns nullptr,
    // an empty value a non-null pointer with length 0.
    const quarn_uint8* RowProperties::RetrieveCell(quarn_uint16 in_column, const quarn_uint8* in_cell,
                                                    quarn_uint32& out_length) const
    {
        const ColProperty& property = m_colProperties[in_column];
        const quarn_uint8* cell = in_cell;
        if (0 == cell[0])
        {
            out_length = 0;
            return nullptr;
        }
        if (OVERFLOW_INDICATOR == cell[0])
        {
            // Rows from a swap device are checked before they are read; a
            // layout without the store never wrote such a cell.
            const quarn_uint8* value =
                (property.m_isVariableLength && m_overflow)
                    ? m_overflow->Get(RowPropertiesDetail::ReadLength(cell + INDICATOR_BYTES + LENGTH_BYTES), out_length)
                    : nullptr;
            if (nullptr == value)
            {
                QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
            }
            return value;
        }
        if (property.m_isVariableLength)
        {
            out_length = RowPropertiesDetail::ReadLength(cell + INDICATOR_BYTES);
            return cell + INDICATOR_BYTES + LENGTH_BYTES;
        }
        // The width and not the rounded cell size, so padding is not reported as part of the
        // value.
        out_length = property.m_width - INDICATOR_BYTES;
        return cell + INDICATOR_BYTES;
    }

    // Moves a retrieved value, or a piece of it, into a typed value and returns true when bytes
    // remain after the piece. Offset and maximum size select a piece of variable-length values
    // only; a fixed-size value is delivered from its start.
    bool RowProperties::WriteSqlData(quarn_uint16 in_column, const void* in_cell, quarn_uint32 in_length,
                                     Support::SqlData* io_target, quarn_signed_native in_offset,
                                     quarn_signed_native in_maxSize) const
    {
        CheckColumn(in_column);
        if (nullptr == in_cell)
        {
            io_target->SetNull(true);
            return false;
        }
        // An offset equal to the length is accepted and yields an empty piece, which also lets an
        // empty value be read at offset 0. The check keeps the subtraction for the remaining bytes
        // from wrapping.
        if ((in_offset < 0) || (static_cast<quarn_uint64>(in_offset) > in_length))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        // The value may come from a NULL cell read before.
        io_target->SetNull(false);
        const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_cell);
        quarn_uint32 count = in_length;
        bool hasMore = false;
        const bool isVariableLength = m_colProperties[in_column].m_isVariableLength;
        if (isVariableLength)
        {
            const quarn_uint64 remaining = in_length - static_cast<quarn_uint64>(in_offset);
            count = static_cast<quarn_uint32>(remaining);
            // A maximum of -1 means no limit. With length 10, offset 4 and maximum 4, 6 bytes
            // remain, bytes 4 to 7 are delivered and the result is true; the next call at offset 8
            // delivers the last 2 and returns false.
            if ((-1 != in_maxSize) && (remaining > static_cast<quarn_uint64>(in_maxSize)))
            {
                count = static_cast<quarn_uint32>(in_maxSize);
                hasMore = true;
            }
            bytes += in_offset;
        }
        if (Support::TDW_BUFFER_ATTACHED == io_target->GetMetadata()->GetBufferOwnership())
        {
            // No copy: the value is valid while the block's bytes stay put.
            io_target->AttachBuffer(const_cast<quarn_uint8*>(bytes), count);
            return hasMore;
        }
        // The length is set first so that the target can size its buffer; GetLength is then read
        // back because a fixed-size type may report its own size and not the one asked for.
        io_target->SetLength(count);
        // A fixed-size value is its typed-data structure, which may be shorter
        // than the cell that holds it.
        const quarn_uint32 room = io_target->GetLength();
        if (!isVariableLength && (count > room))
        {
            count = room;
        }
        quarn_memcpy(io_target->GetBuffer(), room, bytes, count);
        return hasMore;
    }

    // Builds the name shown in the overflow error. Empty parts before the first filled one leave
    // no trace, so a column with only a table name and its own name reads "T"."C".
    quarn_wstring RowProperties::GetQualifiedColumnName(quarn_uint16 in_column) const
    {
        IColumn* column = m_columns->GetColumn(in_column);
        quarn_wstring parts[4];
        column->GetCatalogName(parts[0]);
        column->GetSchemaName(parts[1]);
        column->GetTableName(parts[2]);
        column->GetName(parts[3]);
        quarn_wstring text;
        for (const quarn_wstring& part : parts)
        {
            if (0 != text.GetLength())
            {
                text += u".";
            }
            if (0 != part.GetLength())
            {
                text += u"\"";
                text += part;
                text += u"\"";
            }
        }
        return text;
    }

    // Meaningful for variable-length columns only. For an overflowing value this is its whole
    // length, not the bytes held in the cell, and for a cell marked by MarkNull it is 0.
    quarn_uint32 RowProperties::GetStoredLength(quarn_uint16 in_column, const quarn_uint8* in_row) const
    {
        return RowPropertiesDetail::ReadLength(in_row + m_colProperties[in_column].m_offset + INDICATOR_BYTES);
    }

    // Valid only when the cell's indicator is OVERFLOW_INDICATOR; otherwise these bytes belong to
    // the value itself or are left over from an earlier one.
    quarn_uint32 RowProperties::GetOverflowNumber(quarn_uint16 in_column, const quarn_uint8* in_row) const
    {
        return RowPropertiesDetail::ReadLength(in_row + m_colProperties[in_column].m_offset + INDICATOR_BYTES +
                                               LENGTH_BYTES);
    }

    // Turns every cell of a raw row into NULL, so a column that is not written afterwards reads as
    // NULL and not as data from the buffer's earlier use.
    void RowProperties::ClearIndicators(quarn_uint8* io_row) const
    {
        for (const ColProperty& property : m_colProperties)
        {
            MarkNull(property, io_row + property.m_offset);
        }
    }

    // Size of the cell in packed form, worked out from its own header, so it serves raw and packed
    // cells alike. With 4-byte indicator and length, NULL takes 4 bytes, an overflowing value 12,
    // and a 3-byte text 8 + 4 = 12. The stored length is trusted here, so cells from a swap device
    // must pass ValidateCell first.
    quarn_uint32 RowProperties::GetPackedCellSize(quarn_uint16 in_column, const quarn_uint8* in_cell) const
    {
        using namespace RowPropertiesDetail;
        const ColProperty& property = m_colProperties[in_column];
        switch (in_cell[0])
        {
            case 0:
                return INDICATOR_BYTES;
            case OVERFLOW_INDICATOR:
                return INDICATOR_BYTES + LENGTH_BYTES + OVERFLOW_NUMBER_BYTES;
            default:
                break;
        }
        if (!property.m_isVariableLength)
        {
            return static_cast<quarn_uint32>(RoundUp(property.m_width));
        }
        return static_cast<quarn_uint32>(INDICATOR_BYTES + LENGTH_BYTES + RoundUp(ReadLength(in_cell + INDICATOR_BYTES)));
    }

    // Packs a raw row in place and returns its packed size. In the 32-byte row above, the integer
    // 12 bytes and the text "abc" 12, the result is 24; with the text NULL it is 16. Afterwards
    // the buffer no longer holds a raw row, and offset-based access needs UnpackRow first.
    quarn_uint32 RowProperties::PackRow(quarn_uint8* io_row) const
    {
        using namespace RowPropertiesDetail;
        QUARN_ASSERT(m_isPacked);
        quarn_uint64 packed = 0;
        for (quarn_uint16 i = 0; i < m_columnCount; ++i)
        {
            const ColProperty& property = m_colProperties[i];
            const quarn_uint8* cell = io_row + property.m_offset;
            // Size and used length are read before anything moves, as the move may overwrite this
            // cell's own header.
            const quarn_uint32 size = GetPackedCellSize(i, cell);
            // The bytes that carry something: the indicator's padding and a
            // value's rounding are written as zeros.
            quarn_uint32 used = size;
            if (1 == cell[0])
            {
                used = property.m_isVariableLength ? INDICATOR_BYTES + LENGTH_BYTES + ReadLength(cell + INDICATOR_BYTES)
                                                   : property.m_width;
            }
            quarn_uint8* target = io_row + packed;
            // Saved up front: when the target lies just before the cell, the value bytes moved
            // below can land on the original indicator.
            const quarn_uint8 indicator = cell[0];
            // The packed cell never starts after its raw one, and ends before
            // the next raw cell starts: the copy runs forward safely.
            if (target != cell)
            {
                std::memmove(target + INDICATOR_BYTES, cell + INDICATOR_BYTES, used - INDICATOR_BYTES);
            }
            target[0] = indicator;
            std::memset(target + 1, 0, INDICATOR_BYTES - 1);
            // For "abc" used is 11 and size 12, so one byte is cleared. Without this, bytes of
            // earlier rows would be carried along in the padding.
            std::memset(target + used, 0, size - used);
            packed += size;
        }
        return static_cast<quarn_uint32>(packed);
    }

    // Restores the raw layout from a packed row, which must already be known to be well formed.
    // The two buffers must not overlap, since memcpy is used and raw cells can be larger than
    // packed ones. Bytes of the raw cell past the copied part keep their old content.
    void RowProperties::UnpackRow(const quarn_uint8* in_packed, quarn_uint8* out_row) const
    {
        QUARN_ASSERT(m_isPacked);
        const quarn_uint8* cell = in_packed;
        for (quarn_uint16 i = 0; i < m_columnCount; ++i)
        {
            const ColProperty& property = m_colProperties[i];
            const quarn_uint32 size = GetPackedCellSize(i, cell);
            quarn_uint8* target = out_row + property.m_offset;
            if (0 == cell[0])
            {
                // A packed NULL is an indicator without a length field, so the raw cell's length
                // has to be reset here and cannot be copied.
                MarkNull(property, target);
            }
            else
            {
                std::memcpy(target, cell, size);
            }
            cell += size;
        }
    }

    // Checks one cell, raw or packed, and throws on the first mismatch. In a raw row the length of
    // a NULL cell is checked as well, which is why MarkNull resets it; a packed NULL has no
    // length, and the bytes after it already belong to the next cell.
    void RowProperties::ValidateCell(quarn_uint16 in_column, const quarn_uint8* in_cell, bool in_packed) const
    {
        using namespace RowPropertiesDetail;
        const ColProperty& property = m_colProperties[in_column];
        const quarn_uint8 indicator = in_cell[0];
        const bool overflowAllowed = property.m_isVariableLength && (nullptr != m_overflow);
        if ((indicator > 1) && !((OVERFLOW_INDICATOR == indicator) && overflowAllowed))
        {
            QUARN_TRACE(1, "Invalid null indicator for column %d: %d", static_cast<int>(in_column), static_cast<int>(indicator));
            QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
        }
        if (!property.m_isVariableLength || (in_packed && (0 == indicator)))
        {
            return;
        }
        const quarn_uint32 length = ReadLength(in_cell + INDICATOR_BYTES);
        if (OVERFLOW_INDICATOR == indicator)
        {
            // The number must name a value of this length in the store.
            quarn_uint32 kept = 0;
            if ((nullptr == m_overflow->Get(ReadLength(in_cell + INDICATOR_BYTES + LENGTH_BYTES), kept)) ||
                (kept != length))
            {
                QUARN_TRACE(1, "Invalid overflowing value for column %d", static_cast<int>(in_column));
                QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
            }
            // Returns before the capacity check, which an overflowing value would fail by its
            // nature: its length is larger than the cell's capacity.
            return;
        }
        // The limit is the column's capacity and not the padded room: in the 10-byte text column a
        // length of 11 is refused although the 20-byte cell has space for 12.
        const quarn_uint32 maximum = GetCellCapacity(in_column);
        if (length > maximum)
        {
            QUARN_TRACE(1, "Invalid length for column %d: was %u, expected max of %u", static_cast<int>(in_column), length,
                        maximum);
            QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
        }
    }

    // Walks the cells of a packed row in column order and returns the row's size, since each
    // cell's start is known only from the sizes of those before it. Trailing bytes beyond the last
    // cell are not an error; the caller learns from the result where the row ends.
    quarn_uint32 RowProperties::CheckPackedRow(const quarn_uint8* in_row, quarn_uint64 in_available) const
    {
        using namespace RowPropertiesDetail;
        quarn_uint64 position = 0;
        for (quarn_uint16 i = 0; i < m_columnCount; ++i)
        {
            // The indicator and length come first; the cell's size from them.
            const quarn_uint64 header = INDICATOR_BYTES + (m_colProperties[i].m_isVariableLength ? LENGTH_BYTES : 0);
            if ((in_available - position < INDICATOR_BYTES) ||
                ((0 != in_row[position]) && (in_available - position < header)))
            {
                QUARN_TRACE(1, "The packed row ends inside column %d", static_cast<int>(i));
                QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
            }
            ValidateCell(i, in_row + position, true);
            const quarn_uint32 size = GetPackedCellSize(i, in_row + position);
            // Compares against what is left and advances only afterwards, so position never
            // exceeds in_available and the unsigned subtractions in the next round cannot wrap.
            if (in_available - position < size)
            {
                QUARN_TRACE(1, "The packed row ends inside column %d", static_cast<int>(i));
                QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
            }
            position += size;
        }
        return static_cast<quarn_uint32>(position);
    }

    void RowProperties::MarkNull(const ColProperty& in_property, quarn_uint8* io_cell)
    {
        io_cell[0] = 0;
        if (in_property.m_isVariableLength)
        {
            // The bytes may be those of an earlier row of a reused block: a
            // stale length (an over-long value's whole length above all)
            // would make the row look broken when it comes back from a swap
            // device.
            RowPropertiesDetail::WriteLength(io_cell + INDICATOR_BYTES, 0);
        }
    }
}
}
