// ETSortedTemporaryTable: the sort, the forward walks and the distinct skip.
#include "SQLEngine/ETree/TemporaryTable/ETSortedTemporaryTable.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETMergeSort.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace ETSortedTemporaryTableDetail
{
    /// The minimum blocks the table's swap manager owns.
    constexpr size_t MIN_BLOCKS = 3;

    // Runs inside the constructor's initializer list, because the base class needs the assistant
    // before this table's own members exist. The requested maximum is not used as it stands:
    // GetBlockLimit works out the limit from it and the memory manager.
    Support::AutoPtr<DSI::ISwapAssistant> MakeAssistant(quarn_uint32 in_maxBlocks, DSI::MemoryManager* in_memoryManager)
    {
        return Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(
            ETMSSwapAssistant::GetBlockLimit(in_maxBlocks, in_memoryManager), in_memoryManager));
    }
}

    // A new table is unsorted and in ET_MOVE_ANY, so until SetMoveMode is called every Move goes
    // straight to the base table. The cancel flag is kept as a pointer, so it must still exist
    // whenever Sort runs.
    ETSortedTemporaryTable::ETSortedTemporaryTable(DSI::IMemoryContext* in_memoryContext, const ETSortSpecs& in_sortSpecs,
                                                   Support::AutoPtr<ETTemporaryTableInfo> in_info,
                                                   ETRelationalExpr* in_source, quarn_uint64 in_hintBlockSize,
                                                   quarn_uint32 in_maxBlocks, const std::atomic<bool>* in_cancelFlag,
                                                   DSIExtEngineServices* in_provider, quarn_uint32 in_nullCollation,
                                                   bool in_useCompression, DSI::MemoryManager* in_memoryManager) :
        ETTemporaryTable(in_memoryContext, std::move(in_info), in_source, in_hintBlockSize,
                         ETSortedTemporaryTableDetail::MIN_BLOCKS,
                         ETSortedTemporaryTableDetail::MakeAssistant(in_maxBlocks, in_memoryManager), in_useCompression,
                         in_memoryManager),
        m_prevBlock(nullptr),
        m_moveMode(ET_MOVE_ANY),
        m_maxBlocks(in_maxBlocks),
        m_cancelFlag(in_cancelFlag),
        m_isMoved(false),
        m_isSorted(false)
    {
        QUARN_ASSERT(m_cancelFlag);
        // Reads the columns through GetInfo(), so it has to follow the base constructor, which has
        // taken in_info over by now.
        PrepareRowComparator(in_sortSpecs, in_provider, in_nullCollation);
    }

    ETSortedTemporaryTable::~ETSortedTemporaryTable() = default;

    // Turns each sort specification into a key made of column number, metadata, collation and
    // direction, keeping their order. The same comparator later serves both the sort and the
    // distinct skip, so both agree on which rows are equal.
    void ETSortedTemporaryTable::PrepareRowComparator(const ETSortSpecs& in_sortSpecs, DSIExtEngineServices* in_provider,
                                                      quarn_uint32 in_nullCollation)
    {
        QUARN_ASSERT(!in_sortSpecs.empty());
        DSI::IColumns* columns = GetInfo().m_columns;
        std::vector<ETColumnKeyInfo> keys;
        keys.reserve(in_sortSpecs.size());
        for (const AESortSpec& spec : in_sortSpecs)
        {
            // Column numbers count from 0: with three columns, 2 passes and 3 throws before
            // GetColumn is reached.
            if (spec.m_column >= columns->GetColumnCount())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            DSI::IColumn* column = columns->GetColumn(spec.m_column);
            keys.emplace_back(spec.m_column, column->GetMetadata(), column->GetCollation(), spec.m_isAscending);
        }
        m_keySet = Support::MakeAutoPtr<ETKeySet>(keys, in_provider, in_nullCollation);
        // The comparator gets a raw pointer, so m_keySet has to stay alive for as long as the
        // comparator is used.
        m_rowComparator.SetKeySet(m_keySet.Get());
    }

    void ETSortedTemporaryTable::SetMoveMode(quarn_uint32 in_mode)
    {
        QUARN_ASSERT(ET_MOVE_MIN <= in_mode);
        QUARN_ASSERT(ET_MOVE_MAX >= in_mode);
        m_moveMode = in_mode;
        // Choosing a forward mode restarts the walk: the next Move goes to the first row.
        // ET_MOVE_ANY leaves the flag alone, since Move does not look at it in that mode.
        if (ET_MOVE_ANY != in_mode)
        {
            m_isMoved = false;
        }
    }

    void ETSortedTemporaryTable::Sort()
    {
        // The merge sort takes the swap manager over: the cursor lets go of it.
        ResetCursor();
        // The pointer refers to a block of the swap manager that is about to be handed over, so it
        // must not outlive the cursor.
        m_prevBlock = nullptr;
        m_isMoved = false;
        ETMergeSort sort(m_maxBlocks, m_rowComparator);
        sort.Sort(GetSwapManagerHolder(), m_cancelFlag);
        // Reached only when the sort returns. If a first sort throws, the flag stays false and the
        // forward modes go on refusing to move.
        m_isSorted = true;
    }

    // Outside ET_MOVE_ANY, only steps to the next row are accepted, in_offset is ignored and the
    // table must be sorted. For the sorted keys A, A, B, the distinct walk returns row 0, skips
    // row 1, returns row 2 and then reports the end.
    bool ETSortedTemporaryTable::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        if (ET_MOVE_ANY == m_moveMode)
        {
            return ETTemporaryTable::Move(in_direction, in_offset);
        }
        if (DSI::DSI_DIR_NEXT != in_direction)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!m_isSorted)
        {
            QR_THROW_INVALID_OPERATION("Move");
        }
        if (!m_isMoved)
        {
            // On an empty table the flag stays false, so a later call tries the first row again.
            m_isMoved = ETTemporaryTable::Move(DIR_FIRST, 0);
            return m_isMoved;
        }
        if (ET_MOVE_FORWARD == m_moveMode)
        {
            return MoveNextHelper();
        }
        // Equal rows are neighbours after the sort, so comparing each row with the one just before
        // it is enough to skip a whole run.
        while (MoveNextHelper())
        {
            if (!IsDuplicateRowHelper())
            {
                return true;
            }
        }
        return false;
    }

    // Steps one row on and keeps the block of the row being left, so that IsDuplicateRowHelper can
    // still read that row. At the last row it returns false and the cursor stays put.
    bool ETSortedTemporaryTable::MoveNextHelper()
    {
        const quarn_uint64 next = GetCurrentRow() + 1;
        if (next >= GetRowCount())
        {
            return false;
        }
        DSI::RowBlock* current = GetCurrentBlock();
        // Suppose block A ends with row 9 and B starts with row 10. The step from 9 to 10 leaves
        // m_prevBlock at A, so both rows can be compared; the step from 10 to 11 releases A and
        // makes B the previous block.
        if (m_prevBlock != current)
        {
            if (nullptr != m_prevBlock)
            {
                GetSwapManager().FinishRetrieving(m_prevBlock);
            }
            m_prevBlock = current;
        }
        StepToRowKeepingBlock(next);
        return true;
    }

    bool ETSortedTemporaryTable::IsDuplicateRowHelper()
    {
        QUARN_ASSERT(m_isMoved);
        if (nullptr == m_prevBlock)
        {
            return false;
        }
        DSI::RowBlock* current = GetCurrentBlock();
        QUARN_ASSERT(current);
        m_rowComparator.SetData(m_prevBlock, current);
        const quarn_uint64 row = GetCurrentRow();
        // MoveNextHelper has stepped forward at least once by now, so row is 1 or more and row - 1
        // cannot wrap. The earlier row is looked up in m_prevBlock, which may be the same block as
        // the current one.
        return m_rowComparator.AreEqual(row - 1, row);
    }

    // Dropping m_isSorted means that Sort must run again before a forward mode can move. The move
    // mode itself is kept.
    void ETSortedTemporaryTable::CloseCursor()
    {
        m_prevBlock = nullptr;
        m_isMoved = false;
        m_isSorted = false;
        ETTemporaryTable::CloseCursor();
    }
}
}
