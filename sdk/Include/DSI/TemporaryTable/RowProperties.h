// RowProperties: how the rows of one temporary table are laid out.  For each
// column the greatest number of bytes a value may take and whether it is of
// variable length; for rows stored uncompressed also where each cell sits in
// a row and how wide a row is, with the cell codec of that raw layout.
//
// A raw cell is: byte 0 the null indicator (1 value, 0 NULL), bytes 1 to 3
// unused, for variable-length columns bytes 4 to 7 the value's length
// (little-endian), then the value.  Cells start at multiples of 4; a row is
// the cells of all columns and nothing else.  Compressed tables keep no
// layout: the widths only size their blocks.
//
// Stored, the rows of a raw layout that has a variable-length column are
// packed: each cell in column order from the previous one's end, a NULL cell
// its 4 bytes of indicator, a variable-length value its indicator, length and
// own bytes (rounded up to 4), a fixed-size value its whole cell.  A packed
// cell has the bytes of its raw form; only its place differs.  A row being
// written has the raw layout above and is packed once it is complete, so
// that a short text in a column of a large declared width takes its own
// bytes in a block and in a swap file, not the declared width.
//
// A layout that keeps over-long values (those of temporary tables) takes a
// variable-length value longer than its cell whole into its overflow store:
// the indicator is 2, the length field the value's whole length, and the
// first 4 bytes of the value area the value's number in the store (every
// variable-length cell has room for them).  RetrieveData answers such a cell
// with the whole value, so readers and comparators see no difference.
// Copies of a layout share the store: a raw row copied between tables of
// copied layouts stays true.
#pragma once

#include "DSI/Core/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <memory>
#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace DSI
{
    class CellOverflowStore;
    class IColumn;
    class IColumns;

    /// One column of the layout.
    struct ColProperty
    {
        /// Byte offset of the cell in a raw row; 0 when compressed.
        quarn_uint64 m_offset;
        /// Raw: the maximum width plus 4, plus 4 more when variable-length;
        /// compressed: the maximum width alone.
        quarn_uint32 m_width;
        /// A character, wide-character or binary column.
        bool m_isVariableLength;
    };

    class RowProperties
    {
    public:
        /// No key column.
        static constexpr quarn_uint16 NO_KEY_COLUMN = 0xFFFF;

        /// Bytes of a raw cell before the value: the indicator and padding.
        static constexpr quarn_uint32 INDICATOR_BYTES = 4;
        /// Bytes of the length field of a variable-length raw cell.
        static constexpr quarn_uint32 LENGTH_BYTES = 4;
        /// Indicator of a raw cell whose value is in the overflow store.
        static constexpr quarn_uint8 OVERFLOW_INDICATOR = 2;
        /// Bytes of the value area that name an overflowing value.
        static constexpr quarn_uint32 OVERFLOW_NUMBER_BYTES = 4;

        /// Clones the columns (and the long-data key column, when given, as
        /// the last one); in_longColumnWidth is the width of long columns.
        RowProperties(IColumns* in_columns, IColumn* in_keyColumn, quarn_uint32 in_longColumnWidth,
                      bool in_useCompression);

        RowProperties(const RowProperties& in_other);
        RowProperties& operator=(const RowProperties&) = delete;

        virtual ~RowProperties();

        /// The greatest number of bytes a value of the column takes.
        static quarn_uint32 GetMaxColumnWidth(IColumn* in_column, quarn_uint32 in_longColumnWidth);

        /// Raw layouts with a variable-length column keep the values longer
        /// than their cell in an overflow store from now on (shared by later
        /// copies); without it such a value is refused with
        /// "TempTableCellOverflow".
        void KeepOverlongValues();

        /// Forgets the over-long values when no copy of the layout shares
        /// them: the rows that named them have been dropped.
        void ReleaseOverlongValues();

        /// The overflow store; null when over-long values are refused.
        CellOverflowStore* GetOverflowStore() const { return m_overflow.get(); }

        /// Writes one value into the column's cell of a raw row; null data
        /// writes NULL.  A value beyond the cell goes to the overflow store.
        void WriteData(quarn_uint16 in_column, const void* in_data, quarn_uint32 in_length, quarn_uint8* io_row) const;

        /// The value bytes of the column's cell of a raw row and their length
        /// (an overflowing value's whole bytes in the store, which stay put
        /// until the store is cleared); null with length 0 for NULL.
        const quarn_uint8* RetrieveData(quarn_uint16 in_column, const quarn_uint8* in_row, quarn_uint32& out_length) const;

        /// Copies a found cell (raw or decoded) into the typed value from
        /// in_offset, at most in_maxSize bytes (-1: no limit); true when bytes
        /// remain beyond what was copied.
        bool WriteSqlData(quarn_uint16 in_column, const void* in_cell, quarn_uint32 in_length,
                          Support::SqlData* io_target, quarn_signed_native in_offset,
                          quarn_signed_native in_maxSize) const;

        /// "catalog"."schema"."table"."column", each part only when present.
        quarn_wstring GetQualifiedColumnName(quarn_uint16 in_column) const;

        /// Marks every cell of a raw row NULL.
        void ClearIndicators(quarn_uint8* io_row) const;

        /// Stored rows are packed (a raw layout with a variable-length column).
        bool IsPacked() const { return m_isPacked; }

        /// Packs a raw row in place; returns the packed row's length, never
        /// more than the raw row's.
        quarn_uint32 PackRow(quarn_uint8* io_row) const;

        /// Writes the raw form of a packed row to out_row, which must not
        /// overlap it and have room for a raw row.
        void UnpackRow(const quarn_uint8* in_packed, quarn_uint8* out_row) const;

        /// The bytes of the packed cell of the column that starts at in_cell.
        quarn_uint32 GetPackedCellSize(quarn_uint16 in_column, const quarn_uint8* in_cell) const;

        /// The value bytes and length of a cell that starts at in_cell, in a
        /// raw or a packed row; null with length 0 for NULL.
        const quarn_uint8* RetrieveCell(quarn_uint16 in_column, const quarn_uint8* in_cell, quarn_uint32& out_length) const;

        /// The length of the packed row at in_row, which must lie within
        /// in_available bytes; "InvalidTemporaryTableData" for a cell that
        /// does not, or one that RowBlockProperties::Validate would refuse.
        quarn_uint32 CheckPackedRow(const quarn_uint8* in_row, quarn_uint64 in_available) const;

        bool UseCompression() const { return m_useCompression; }
        quarn_uint64 GetMaxRowSize() const { return m_maxRowSize; }
        quarn_uint16 GetColumnCount() const { return m_columnCount; }
        const ColProperty& GetColProperty(quarn_uint16 in_column) const { return m_colProperties[in_column]; }
        /// The cloned columns, the key column last.
        DSIResultSetColumns& GetColumns() const { return *m_columns; }
        quarn_uint16 GetKeyColumnIndex() const { return m_keyColumnIndex; }
        bool HasKeyColumn() const { return m_hasKeyColumn; }

        /// The value bytes a cell of the column may hold (its maximum width).
        quarn_uint32 GetCellCapacity(quarn_uint16 in_column) const;

    protected:
        /// "SwapInvalidColumnNum" for a column index out of range.
        void CheckColumn(quarn_uint16 in_column) const;

        /// The length field of a variable-length raw cell, whatever its indicator.
        quarn_uint32 GetStoredLength(quarn_uint16 in_column, const quarn_uint8* in_row) const;

        /// The number field of an overflowing raw cell.
        quarn_uint32 GetOverflowNumber(quarn_uint16 in_column, const quarn_uint8* in_row) const;

        /// "InvalidTemporaryTableData" for a bad indicator, a stored length
        /// above the column's maximum width, or an overflowing value that
        /// the store does not hold at its length.
        /// A packed NULL cell has no length field; a raw one's is checked.
        void ValidateCell(quarn_uint16 in_column, const quarn_uint8* in_cell, bool in_packed) const;

    private:
        void PrepareRowInfo(quarn_uint32 in_longColumnWidth);

        /// A NULL raw cell: indicator 0 and, when variable-length, length 0.
        static void MarkNull(const ColProperty& in_property, quarn_uint8* io_cell);

        bool m_useCompression;
        quarn_uint64 m_maxRowSize;
        quarn_uint16 m_columnCount;
        Support::AutoPtr<DSIResultSetColumns> m_columns;
        std::vector<ColProperty> m_colProperties;
        quarn_uint16 m_keyColumnIndex;
        bool m_hasKeyColumn;
        bool m_isPacked;
        std::shared_ptr<CellOverflowStore> m_overflow;
    };
}
}
