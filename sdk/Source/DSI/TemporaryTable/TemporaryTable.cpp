// The data store temporary table: appending and writing cells, the cursor
// over the swap manager's blocks, and long values split between the row's
// prefix and the long-data store.
//
// A long value shorter than the prefix lives whole in the row and is always
// answered from it.  A value that fills the prefix may have been cut: it is
// answered by the long-data store, and a table that keeps no long data
// reports the column instead of returning a cut or null value.
#include "DSI/TemporaryTable/TemporaryTable.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include <algorithm>
#include <limits>

namespace Quarn
{
namespace DSI
{
    TemporaryTableInfo::TemporaryTableInfo(IColumns* in_columns) :
        m_longDataKeyLength(0),
        m_longDataKeyColumn(RowProperties::NO_KEY_COLUMN),
        m_columns(in_columns)
    {
    }

    TemporaryTableInfo::~TemporaryTableInfo()
    {
        m_longDataCacheTable.Reset();
        m_longDataFlags.clear();
        m_keyColumn.Reset();
        m_keyBuffer.Reset();
    }

    TemporaryTable::TemporaryTable(IMemoryContext* in_memoryContext, Support::AutoPtr<TemporaryTableInfo> in_info,
                                   quarn_uint32 in_maxCachedLOBSize, quarn_uint64 in_hintBlockSize, size_t in_minBlocks,
                                   Support::AutoPtr<ISwapAssistant> in_swapAssistant, bool in_useCompression,
                                   MemoryManager* in_memoryManager) :
        m_info(std::move(in_info)),
        m_currentBlock(nullptr),
        m_currentRow(0),
        m_maxCachedLOBSize(in_maxCachedLOBSize),
        m_blockFilled(false),
        m_cursorStarted(false),
        m_canWrite(false)
    {
        QUARN_ASSERT(!m_info.IsNull());
        // Built from m_info because in_info has already been moved from. The swap manager receives
        // plain pointers to the columns and the key column, so m_info must outlive it; the
        // destructor releases the swap manager first for that reason.
        m_swapManager.Reset(new SwapManager(in_memoryContext, in_hintBlockSize, m_info->m_columns,
                                            m_info->m_keyColumn.Get(), in_maxCachedLOBSize, in_minBlocks,
                                            std::move(in_swapAssistant), in_useCompression, in_memoryManager));
    }

    TemporaryTable::~TemporaryTable()
    {
        m_swapManager.Reset();
        m_info.Reset();
    }

    quarn_unsigned_native TemporaryTable::BulkFetch(quarn_unsigned_native, IBulkBindings*)
    {
        QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"FuncNotSupported")));
    }

    // Unlike ResetCursor, this also resets the swap manager, frees its pool and closes the
    // long-data table. The cursor fields are cleared first so that m_currentBlock doesn't go on
    // pointing at a block the swap manager has given up.
    void TemporaryTable::CloseCursor()
    {
        m_currentBlock = nullptr;
        m_currentRow = 0;
        m_cursorStarted = false;
        m_canWrite = false;
        m_blockFilled = false;
        m_swapManager->Reset();
        m_swapManager->FreePool();
        if (!m_info->m_longDataCacheTable.IsNull())
        {
            m_info->m_longDataCacheTable->CloseCursor();
        }
    }

    bool TemporaryTable::TryGetRowCount(quarn_uint64& out_rowCount)
    {
        out_rowCount = m_swapManager->GetRowCount();
        return true;
    }

    IColumns* TemporaryTable::GetSelectColumns()
    {
        return m_info->m_columns;
    }

    // A null block means the cursor stands on no row: nothing was appended or positioned yet, the
    // cursor was reset or closed, or a move found the table empty.
    void TemporaryTable::CheckCurrentBlock() const
    {
        if (nullptr == m_currentBlock)
        {
            QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"CannotAccessDataWithCursor")));
        }
    }

    // Checks against the table's own columns, so a caller can't read the hidden key column through
    // RetrieveData. WriteData checks against the block layout instead.
    void TemporaryTable::CheckColumn(quarn_uint16 in_column) const
    {
        if (in_column >= m_info->m_columns->GetColumnCount())
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
    }

    // A block can fill by row count, noted in m_blockFilled when the row is added, or by length.
    // The length is asked about only while writing is open, since after a move m_currentBlock may
    // be a block that is merely being read.
    bool TemporaryTable::IsAppendBlockFull()
    {
        // Packed rows fill a block by their length, known once written.
        return m_blockFilled || (m_canWrite && (nullptr != m_currentBlock) && m_currentBlock->IsFull());
    }

    void TemporaryTable::AppendRow()
    {
        RowBlock* block = m_swapManager->AppendRow();
        m_currentBlock = block;
        // With 64 writable rows, the append that brings GetNumRows to 64 sets the flag, so the
        // full block is known while the cells of its last row can still be written.
        m_blockFilled = block->GetNumRows() >= block->GetWritableRows();
        m_currentRow = m_swapManager->GetRowCount() - 1;
        m_canWrite = true;
        if (!m_info->m_longDataCacheTable.IsNull())
        {
            m_info->m_longDataCacheTable->AppendRow();
        }
    }

    // Writes one cell of the row AppendRow added. For a non-null long value only the piece at
    // offset 0 feeds the row's prefix, and each piece goes to OnLongDataWritten as well. A null
    // long value takes the ordinary path and so accepts offset 0 only.
    bool TemporaryTable::WriteData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset)
    {
        CheckCurrentBlock();
        QUARN_ASSERT(nullptr != in_data);
        // The hidden long-data key column, last in the layout, is written too.
        if (in_column >= m_swapManager->GetBlockProperties().GetColumnCount())
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        // Only the row being appended takes cells: a row already read back
        // from the swap device would not be written out again.
        if (!m_canWrite)
        {
            QUARN_THROW_INVALID_OPERATION("TemporaryTable::WriteData");
        }
        if (IsLongDataColumn(in_column) && !in_data->IsNull())
        {
            if (in_offset < 0)
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            // With a prefix size of 100, a value of length 100 is written whole and one of 250 is
            // cut to its first 100. Both fill the prefix, so RetrieveLongData can't tell them
            // apart and treats a full prefix as possibly cut.
            if ((0 == in_offset) && (in_data->GetLength() <= m_maxCachedLOBSize))
            {
                m_currentBlock->WriteData(in_column, in_data);
            }
            else if (0 == in_offset)
            {
                m_currentBlock->WriteData(in_column, in_data->GetBuffer(), m_maxCachedLOBSize);
            }
            OnLongDataWritten(in_column, in_column, in_data, in_offset);
            return false;
        }
        if (0 != in_offset)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        m_currentBlock->WriteData(in_column, in_data);
        return false;
    }

    bool TemporaryTable::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                      quarn_unsigned_native in_maxSize)
    {
        CheckCurrentBlock();
        QUARN_ASSERT((nullptr != io_data) && (0 <= in_offset));
        CheckColumn(in_column);
        // The cursor may stand on a row its block no longer holds (next past
        // the end), or on the block still being appended to.
        if (!m_currentBlock->HasRow(m_currentRow) || !m_currentBlock->IsReadable())
        {
            // PositionOn also clears m_canWrite. Reading the row being appended while its block
            // isn't readable yet therefore ends the writing of that row, and WriteData raises
            // until the next AppendRow.
            PositionOn(m_currentRow);
        }
        const quarn_signed_native maxSize = static_cast<quarn_signed_native>(in_maxSize);
        if (!IsLongDataColumn(in_column))
        {
            return m_currentBlock->RetrieveData(m_currentRow, in_column, io_data, in_offset, maxSize);
        }
        return RetrieveLongData(in_column, io_data, in_offset, in_maxSize);
    }

    bool TemporaryTable::RetrieveLongData(quarn_uint16 in_column, Support::SqlData* io_data,
                                          quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        const quarn_signed_native maxSize = static_cast<quarn_signed_native>(in_maxSize);
        quarn_uint32 storedLength = 0;
        const quarn_uint8* cell = m_currentBlock->GetCellBuffer(in_column, m_currentRow, storedLength);
        if ((nullptr == cell) || (storedLength < m_maxCachedLOBSize))
        {
            // NULL, or a value short enough to be whole in the row.
            return m_currentBlock->RetrieveData(m_currentRow, in_column, io_data, in_offset, maxSize);
        }
        // The row's answer is final only when it reports true. On false the prefix is used up and
        // the value may go on, so the same offset is asked again of the long-data store. With a
        // prefix of 100, a request at offset 150 skips the row.
        if ((in_offset < static_cast<quarn_signed_native>(m_maxCachedLOBSize)) &&
            m_currentBlock->RetrieveData(m_currentRow, in_column, io_data, in_offset, maxSize))
        {
            // The piece lies inside the prefix.
            return true;
        }
        TemporaryTableInfo& info = *m_info;
        if (info.m_keyBuffer.IsNull())
        {
            QUARN_RAISE_DSI_ERROR(quarn_wstring(u"TempTableLongDataCut"),
                                  {m_swapManager->GetBlockProperties().GetQualifiedColumnName(in_column),
                                   Support::NumberConverter::ConvertUInt32ToWString(m_maxCachedLOBSize)});
        }
        // Copies the row's hidden key cell into the one key buffer the table has, overwriting the
        // key of the previous long read. GotoBookmark then uses it to find the matching long-data
        // row.
        m_currentBlock->RetrieveData(m_currentRow, info.m_longDataKeyColumn, info.m_keyBuffer.Get(), 0,
                                     static_cast<quarn_signed_native>(info.m_longDataKeyLength));
        if (!info.m_longDataCacheTable.IsNull())
        {
            info.m_longDataCacheTable->GotoBookmark(static_cast<const quarn_uint8*>(info.m_keyBuffer->GetBuffer()));
            return info.m_longDataCacheTable->RetrieveData(in_column, io_data, in_offset, in_maxSize);
        }
        return RetrieveSourceData(in_column, io_data, in_offset, in_maxSize);
    }

    bool TemporaryTable::RetrieveSourceData(quarn_uint16, Support::SqlData*, quarn_signed_native, quarn_unsigned_native)
    {
        return false;
    }

    void TemporaryTable::OnLongDataWritten(quarn_uint16, quarn_uint16, Support::SqlData*, quarn_int32)
    {
    }

    void TemporaryTable::ThrowDirectionNotSupported() const
    {
        QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"TempTableTraverseDirNotSupported")));
    }

    // Moves to the block for in_row and ends writing. The row number is set last, so it keeps its
    // old value if MoveToRow throws.
    void TemporaryTable::PositionOn(quarn_uint64 in_row)
    {
        m_canWrite = false;
        m_swapManager->MoveToRow(m_currentBlock, in_row, true);
        m_currentRow = in_row;
    }

    // Puts the cursor back before the first row but keeps the stored rows, so the next DIR_NEXT
    // starts again at row 0.
    void TemporaryTable::ResetCursor()
    {
        m_currentBlock = nullptr;
        m_currentRow = 0;
        m_cursorStarted = false;
        m_canWrite = false;
    }

    void TemporaryTable::StepToRowKeepingBlock(quarn_uint64 in_row)
    {
        m_canWrite = false;
        m_swapManager->MoveToRow(m_currentBlock, in_row, false);
        m_currentRow = in_row;
    }

    // Hands the block back to the swap manager before dropping the pointer. The result is always
    // false so that a caller with no row to stand on can return it directly.
    bool TemporaryTable::NoCurrentRow()
    {
        m_canWrite = false;
        if (nullptr != m_currentBlock)
        {
            m_swapManager->FinishRetrieving(m_currentBlock);
            m_currentBlock = nullptr;
        }
        return false;
    }

    // Row numbers start at 0. With 10 rows and the cursor on row 8, a count of 1 gives target 9
    // and succeeds; one more gives 10, which isn't below 10, so the cursor stays on row 9 and the
    // result is false.
    bool TemporaryTable::MoveNext(quarn_uint64 in_count)
    {
        const quarn_uint64 rowCount = m_swapManager->GetRowCount();
        if (0 == rowCount)
        {
            return NoCurrentRow();
        }
        quarn_uint64 target = 0;
        if (__builtin_add_overflow(m_currentRow, in_count, &target))
        {
            return false;
        }
        if (target < rowCount)
        {
            PositionOn(target);
            return true;
        }
        // Past the end: the cursor rests on the last row, the block unmoved.
        m_canWrite = false;
        m_currentRow = rowCount - 1;
        return false;
    }

    // From row 5 a count of 2 lands on row 3. From row 1 a count of 3 would pass the start, so the
    // cursor goes to row 0 and the result is false.
    bool TemporaryTable::MovePrior(quarn_uint64 in_count)
    {
        if (in_count <= m_currentRow)
        {
            PositionOn(m_currentRow - in_count);
            return true;
        }
        PositionOn(0);
        return false;
    }

    bool TemporaryTable::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        quarn_int32 direction = in_direction;
        // Relative k before the first row lands on row k - 1; kept apart from
        // the offset so that no value overflows.
        bool beforeFirst = false;
        if (!m_cursorStarted)
        {
            m_cursorStarted = true;
            // AppendRow leaves m_currentRow on the last row appended, so a fresh cursor has to be
            // set to 0. The number alone can't tell "before the first row" from "on row 0";
            // m_cursorStarted does.
            m_currentRow = 0;
            if (DIR_NEXT == direction)
            {
                // The first step must land on row 0, whereas MoveNext(1) would go from 0 to row 1.
                direction = DIR_FIRST;
            }
            beforeFirst = (DIR_RELATIVE == direction);
        }
        const quarn_uint64 rowCount = m_swapManager->GetRowCount();
        switch (direction)
        {
            case DIR_FIRST:
            case DIR_LAST:
                if (0 == rowCount)
                {
                    return NoCurrentRow();
                }
                PositionOn((DIR_FIRST == direction) ? 0 : rowCount - 1);
                return true;
            case DIR_NEXT:
                return MoveNext(1);
            case DIR_PRIOR:
                return MovePrior(1);
            case DIR_ABSOLUTE:
                if (in_offset < 0)
                {
                    ThrowDirectionNotSupported();
                }
                if (0 == rowCount)
                {
                    return NoCurrentRow();
                }
                if (static_cast<quarn_uint64>(in_offset) < rowCount)
                {
                    PositionOn(static_cast<quarn_uint64>(in_offset));
                    return true;
                }
                // Loads the last row first, so that the failing MoveNext after it leaves both the
                // row number and the block at the end of the table.
                PositionOn(rowCount - 1);
                return MoveNext(1);
            case DIR_RELATIVE:
            {
                if (in_offset < 0)
                {
                    // The magnitude of the most negative offset fits unsigned.
                    const quarn_uint64 magnitude = static_cast<quarn_uint64>(-(in_offset + 1)) + 1;
                    // Before the first row, an offset of -1 becomes a step of 2 back from row 0,
                    // so MovePrior loads row 0 and returns false.
                    return MovePrior(beforeFirst ? magnitude + 1 : magnitude);
                }
                const quarn_uint64 count = static_cast<quarn_uint64>(in_offset);
                if (beforeFirst)
                {
                    // Before the first row, an offset of 3 becomes MoveNext(2) and lands on row 2.
                    // An offset of 0 asks to stay before the first row, so MovePrior(1) loads row
                    // 0 and returns false.
                    return (0 == count) ? MovePrior(1) : MoveNext(count - 1);
                }
                return MoveNext(count);
            }
            default:
                ThrowDirectionNotSupported();
        }
    }
}
}
