// Block geometry of temporary tables and the check of raw rows that come back
// from a swap device: a swap file is outside input once it is on disk.
//
// A block of packed rows (see RowProperties) keeps its rows from its
// start and a table of their offsets, 4 bytes a row, from its end; it takes
// a row while the raw row being written and its table entry fit between
// the two.  It is made large enough for a few raw rows, so that a layout
// whose raw row is about the requested size still holds many short rows.
#include "DSI/TemporaryTable/RowBlockProperties.h"

#include "DSI/Core/DSIException.h"
#include "DSI/TemporaryTable/CellOverflowStore.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

#include <algorithm>
#include <limits>

namespace Quarn
{
namespace DSI
{
    RowBlockProperties::RowBlockProperties(IColumns* in_columns, IColumn* in_keyColumn,
                                           quarn_uint32 in_longColumnWidth, quarn_uint64 in_blockSize,
                                           bool in_useCompression) :
        RowProperties(in_columns, in_keyColumn, in_longColumnWidth, in_useCompression),
        m_maxBlockSize(in_blockSize),
        m_blockMemorySize(0),
        m_rowsPerBlock(0)
    {
        if (IsPacked())
        {
            // A block takes rows while a raw row and its entry in the row
            // table still fit: room for a few raw rows keeps the space left
            // over at the end of a block small.
            const quarn_uint64 slot = GetMaxRowSize() + ROW_TABLE_ENTRY_BYTES;
            m_maxBlockSize = std::max(in_blockSize, PACKED_BLOCK_ROWS * slot);
            const quarn_uint64 smallest = static_cast<quarn_uint64>(GetColumnCount()) * INDICATOR_BYTES + ROW_TABLE_ENTRY_BYTES;
            const quarn_uint64 rows = (m_maxBlockSize - slot) / smallest + 1;
            m_rowsPerBlock = static_cast<quarn_uint32>(std::min<quarn_uint64>(rows, std::numeric_limits<quarn_uint32>::max()));
        }
        else if (!UseCompression())
        {
            const quarn_uint64 rowSize = GetMaxRowSize();
            const quarn_uint64 rows = (rowSize <= in_blockSize) ? (in_blockSize / rowSize) : 1;
            m_rowsPerBlock = static_cast<quarn_uint32>(rows);
            m_maxBlockSize = rowSize * m_rowsPerBlock;
        }
        m_blockMemorySize = m_maxBlockSize + BLOCK_BOOKKEEPING_BYTES;
    }

    RowBlockProperties::~RowBlockProperties() = default;

    void RowBlockProperties::Validate(const quarn_uint8* in_row) const
    {
        QUARN_ASSERT(nullptr != in_row);
        const quarn_uint16 count = GetColumnCount();
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            ValidateCell(i, in_row + GetColProperty(i).m_offset, false);
        }
    }
}
}
