// RowBlockProperties: the row layout of a temporary table with the geometry
// of its fixed-size blocks (bytes, memory reserved per block, rows per block)
// and the check of a raw row read back from a swap device.
#pragma once

#include "DSI/TemporaryTable/RowProperties.h"

namespace Quarn
{
namespace DSI
{
    class RowBlockProperties : public RowProperties
    {
    public:
        /// What a swap manager reserves per block beyond its bytes.
        static constexpr quarn_uint64 BLOCK_BOOKKEEPING_BYTES = 120;
        /// Bytes of a packed block's row table per row.
        static constexpr quarn_uint64 ROW_TABLE_ENTRY_BYTES = 4;
        /// A packed block has room for at least this many raw rows.
        static constexpr quarn_uint64 PACKED_BLOCK_ROWS = 4;

        /// Raw blocks hold whole rows only: a row larger than in_blockSize
        /// makes a block exactly one row long.  Blocks of packed rows are of
        /// the size asked for, or of room for PACKED_BLOCK_ROWS raw rows
        /// when that is larger.
        RowBlockProperties(IColumns* in_columns, IColumn* in_keyColumn, quarn_uint32 in_longColumnWidth,
                           quarn_uint64 in_blockSize, bool in_useCompression);

        RowBlockProperties(const RowBlockProperties& in_other) = default;

        ~RowBlockProperties() override;

        /// "InvalidTemporaryTableData" for an indicator other than 0 or 1 (or
        /// 2 naming a value of that length in the overflow store), or a
        /// stored length above the column's maximum width.
        void Validate(const quarn_uint8* in_row) const;

        quarn_uint64 GetMaxBlockSize() const { return m_maxBlockSize; }
        quarn_uint64 GetBlockMemorySize() const { return m_blockMemorySize; }
        /// 0 for compressed tables; for packed rows the most a block can hold.
        quarn_uint32 GetRowsPerBlock() const { return m_rowsPerBlock; }

    private:
        quarn_uint64 m_maxBlockSize;
        quarn_uint64 m_blockMemorySize;
        quarn_uint32 m_rowsPerBlock;
    };
}
}
