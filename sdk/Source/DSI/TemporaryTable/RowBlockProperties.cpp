// Block geometry of temporary tables and the check of raw rows that come back
// from a swap device: a swap file is outside input once it is on disk.
#include "DSI/TemporaryTable/RowBlockProperties.h"

#include "DSI/DSIException.h"
#include "DSI/TemporaryTable/CellOverflowStore.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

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
        if (!UseCompression())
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
            const quarn_uint8 indicator = in_row[GetColProperty(i).m_offset];
            const bool overflowAllowed = GetColProperty(i).m_isVariableLength && (nullptr != GetOverflowStore());
            if ((indicator > 1) && !((OVERFLOW_INDICATOR == indicator) && overflowAllowed))
            {
                QUARN_TRACE(1, "Invalid null indicator for column %d: %d", static_cast<int>(i), static_cast<int>(indicator));
                QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
            }
        }
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            if (!GetColProperty(i).m_isVariableLength)
            {
                continue;
            }
            const quarn_uint32 length = GetStoredLength(i, in_row);
            if (OVERFLOW_INDICATOR == in_row[GetColProperty(i).m_offset])
            {
                // The number must name a value of this length in the store.
                quarn_uint32 kept = 0;
                if ((nullptr == GetOverflowStore()->Get(GetOverflowNumber(i, in_row), kept)) || (kept != length))
                {
                    QUARN_TRACE(1, "Invalid overflowing value for column %d", static_cast<int>(i));
                    QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
                }
                continue;
            }
            const quarn_uint32 maximum = GetCellCapacity(i);
            if (length > maximum)
            {
                QUARN_TRACE(1, "Invalid length for column %d: was %u, expected max of %u", static_cast<int>(i), length,
                            maximum);
                QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
            }
        }
    }
}
}
