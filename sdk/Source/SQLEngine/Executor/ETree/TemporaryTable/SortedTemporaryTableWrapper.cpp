// SortedTemporaryTableWrapper: the choice of the sort buffer, its fill, and
// the reads and moves over it.
#include "SQLEngine/ETree/TemporaryTable/SortedTemporaryTableWrapper.h"

#include <limits>
#include <vector>

#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/TemporaryTable/ETHeapTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedTemporaryTable.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace SortedWrapperDetail
{
    // Move hands these codes on to the sorted table, so their values have to agree with the ones
    // its Move takes, just as DSI_DIR_NEXT does.
    constexpr quarn_int32 DIR_FIRST = 0;
    constexpr quarn_int32 DIR_PRIOR = 3;
    constexpr quarn_int32 DIR_ABSOLUTE = 4;
    constexpr quarn_int32 DIR_RELATIVE = 6;

    // Stops at the first long column. One is enough for Open to rule out the heap table, however
    // few the rows.
    bool HasLongData(DSI::IColumns* in_columns)
    {
        for (quarn_uint16 column = 0; column < in_columns->GetColumnCount(); ++column)
        {
            if (in_columns->GetColumn(column)->GetMetadata()->IsLOBType())
            {
                return true;
            }
        }
        return false;
    }
}

    SortedTemporaryTableWrapper::SortedTemporaryTableWrapper(DSIExtDataEngineContext* in_context,
                                                             ETRelationalExpr* in_operand, DSI::IColumns* in_columns,
                                                             const ETSortSpecs& in_sortSpecs,
                                                             const std::atomic<bool>* in_cancelFlag) :
        m_context(in_context),
        m_operand(in_operand),
        m_columns(in_columns),
        m_sortSpecs(in_sortSpecs),
        m_cancelFlag(in_cancelFlag)
    {
        QUARN_ASSERT(m_context);
        QUARN_ASSERT(m_operand);
        QUARN_ASSERT(m_columns);
        QUARN_ASSERT(m_cancelFlag);
        // A bad null collation is refused when the sort is made, not at its
        // first execution.
        (void)ETKeySet::NullsFirst(GetNullCollation(m_context), true);
        // Made once per wrapper and not per Open, so room that FillSortedTable gains for a long
        // value is still there when the sort is opened again.
        m_tableColumns = Support::MakeAutoPtr<ETSortTableColumns>(m_columns, m_sortSpecs);
    }

    SortedTemporaryTableWrapper::~SortedTemporaryTableWrapper() = default;

    // Picks the buffer and creates it empty; Sort does the reading. The heap table is taken only
    // when there is no long data and a bound on the rows, from the row limit or the operand's
    // count, fits the allowance.
    void SortedTemporaryTableWrapper::Open(const ETRelationalExpr::Context& in_context)
    {
        const DSI::RowProperties layout(m_columns, nullptr, DSI::TemporaryTable::s_maxCachedLOBSize, false);
        // A layout of size 0 counts as 1 byte, which keeps the division below defined.
        const quarn_uint64 rowLength = (0 == layout.GetMaxRowSize()) ? 1 : layout.GetMaxRowSize();
        const bool noLongData = !SortedWrapperDetail::HasLongData(m_columns);
        // With an allowance of 1,000,000 bytes and rows of 400 bytes, for instance, 2500 rows fit.
        const quarn_uint64 heapCapacity = HEAP_ALLOWANCE / rowLength;
        quarn_uint64 rows = 0;
        m_isRowCountKnown = false;
        // The limit is tried first because a small limit bounds the heap however large the operand
        // is. With room for 2500 rows, a limit of 10 gives a heap of 10; a limit of 5000 is passed
        // over, and an operand that reports 2000 rows still gets a heap of 2000.
        if (in_context.HasRowLimit() && (in_context.GetRowLimit() <= heapCapacity))
        {
            rows = in_context.GetRowLimit();
            m_isHeapMode = noLongData;
        }
        else if (m_operand->GetRowCount(rows))
        {
            // True only when rows came from the operand itself. Under a row limit it stays false,
            // since the limit says nothing of how many rows the operand has.
            m_isRowCountKnown = true;
            m_isHeapMode = noLongData && (rows <= heapCapacity);
        }
        else
        {
            // Nothing bounds the rows that will arrive, so the heap table cannot be sized.
            m_isHeapMode = false;
        }
        // The operand has to be opened by the caller beforehand; this method does not open it.
        QUARN_ASSERT(m_operand->IsOpen());

        // Both buffers of an earlier Open go, as the mode may have changed and GetRowCount looks
        // at the heap pointer and not at the mode.
        m_heapTable.Reset();
        m_sortedTable.Reset();
        if (m_isHeapMode)
        {
            // In heap mode rows is at most heapCapacity, so the cast to 32 bits relies on the
            // allowance divided by the row length staying within that range.
            m_heapTable = ETRelationalRetriever::CreateHeapTable(m_context, m_sortSpecs, m_columns, m_operand,
                                                                 static_cast<quarn_uint32>(rows), m_isRowCountKnown,
                                                                 layout);
            m_heapTable->SetCancelFlag(m_cancelFlag);
        }
        else
        {
            MakeSortedTable();
        }
        m_isRewound = false;
        m_isTableOpened = true;
    }

    // Takes columns and sort specifications from m_tableColumns, not from the caller's own. A
    // table made after MakeRoomFor thus gets the larger cells, while one that exists already keeps
    // its old ones.
    void SortedTemporaryTableWrapper::MakeSortedTable()
    {
        m_sortedTable = ETRelationalRetriever::CreateTable(m_context, m_tableColumns->GetSortSpecs(),
                                                           m_tableColumns->GetColumns(), m_operand,
                                                           SORT_HINT_BLOCK_SIZE, SORT_MAX_BLOCKS, m_cancelFlag);
    }

    // Copies the operand row by row. True means that the operand is read to its end; false means
    // that a cell was too small and room has been made in m_tableColumns. After false the table
    // holds a partial row and the operand stands in mid-read, so the caller must replace the one
    // and reset the other.
    bool SortedTemporaryTableWrapper::FillSortedTable()
    {
        std::vector<ETDataRequest> requests;
        // One set of requests, built from the caller's columns, serves all rows; what a row leaves
        // in them is still there for the next.
        ETRelationalRetriever::InitDataRequests(m_columns, requests);
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        for (quarn_uint64 row = 0;; ++row)
        {
            // Tested before each row, so a cancelled sort stops by exception between rows and not
            // only at the end of a long read.
            CheckAndThrowIfCanceled(*m_cancelFlag);
            if (!m_operand->Move(next))
            {
                return true;
            }
            m_sortedTable->AppendRow();
            for (quarn_uint16 column = 0; column < requests.size(); ++column)
            {
                ETDataRequest& request = requests[column];
                Support::SqlData* value = request.GetSqlData();
                if (value->GetMetadata()->IsLOBType())
                {
                    // The table keeps the first piece in the row and reads
                    // the whole value into its long-data cache.
                    value->SetNull(false);
                    request.SetOffset(0);
                    m_operand->RetrieveData(column, request);
                }
                else
                {
                    // A value handed out in pieces is written whole.
                    ReadWholeCell(*m_operand, column, value);
                }
                try
                {
                    m_sortedTable->WriteData(column, value, 0);
                }
                catch (const DSI::DSIException& e)
                {
                    // Only an overflow that MakeRoomFor can cure leads to another pass. Other
                    // errors, and a value it refuses, go to the caller as they were thrown.
                    if ((quarn_wstring(u"TempTableCellOverflow") != e.GetMessageKeyOrText()) ||
                        !m_tableColumns->MakeRoomFor(column, value->GetLength()))
                    {
                        throw;
                    }
                    return false;
                }
            }
            // The ordinal is the row's place in reading order, from 0, and begins again with each
            // pass. It is written apart from the loop above because the requests cover the
            // caller's columns only.
            m_tableColumns->WriteOrdinal(*m_sortedTable, row);
        }
    }

    // Needs Open first and an operand that stands before its first row. It may change the buffer:
    // a heap table that meets an overlong value is given up for the sorted table.
    void SortedTemporaryTableWrapper::Sort()
    {
        QUARN_ASSERT(m_isTableOpened);
        if (m_isHeapMode)
        {
            try
            {
                m_heapTable->RetrieveAndSort();
                return;
            }
            catch (const DSI::DSIException& e)
            {
                if (quarn_wstring(u"TempTableCellOverflow") != e.GetMessageKeyOrText())
                {
                    throw;
                }
            }
            // A value longer than its column's size, which the heap table
            // cannot hold: the operand is read again into the sorted table,
            // which keeps such values whole.
            m_heapTable.Reset();
            // The mode has to change together with the buffer, since Move, RetrieveData and Close
            // choose their table by it.
            m_isHeapMode = false;
            m_operand->Reset();
            MakeSortedTable();
        }
        // A value too long for its cell: the table is made again over columns
        // with room for it, and the operand read again from its start.
        while (!FillSortedTable())
        {
            // Each further pass answers one overflow. If one column overflows at row 5 and, in the
            // next pass, another at row 90, the third pass is the first that can read everything.
            m_sortedTable.Reset();
            m_operand->Reset();
            MakeSortedTable();
        }
        m_sortedTable->Sort();
    }

    bool SortedTemporaryTableWrapper::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        QUARN_ASSERT(m_isTableOpened);
        if (m_isHeapMode)
        {
            return m_heapTable->Move(in_direction, in_offset);
        }
        // Only the sorted table needs the translation below, as Rewind merely sets a flag for it;
        // the heap table is rewound itself.
        if (!m_isRewound)
        {
            return m_sortedTable->Move(in_direction, in_offset);
        }
        // From before the first row: next is the first row, a relative move
        // of k the row k - 1; prior and relative moves back find no row.
        quarn_int32 direction = in_direction;
        quarn_signed_native offset = in_offset;
        if ((DSI::DSI_DIR_NEXT == direction) || ((SortedWrapperDetail::DIR_RELATIVE == direction) && (1 == offset)))
        {
            direction = SortedWrapperDetail::DIR_FIRST;
            offset = 0;
        }
        else if (SortedWrapperDetail::DIR_RELATIVE == direction)
        {
            if (offset <= 0)
            {
                // The rewound state is kept on this path, so a later move to the next row still
                // finds the first one.
                return false;
            }
            direction = SortedWrapperDetail::DIR_ABSOLUTE;
            // Absolute positions count from 0: a relative move of 3 from before the first row
            // becomes absolute 2, the third row.
            offset -= 1;
        }
        else if (SortedWrapperDetail::DIR_PRIOR == direction)
        {
            return false;
        }
        // Cleared before the move and whatever its outcome, so later calls go to the sorted table
        // untranslated.
        m_isRewound = false;
        return m_sortedTable->Move(direction, offset);
    }

    void SortedTemporaryTableWrapper::Rewind()
    {
        QUARN_ASSERT(m_isTableOpened);
        if (m_isHeapMode)
        {
            m_heapTable->Rewind();
            return;
        }
        // The table's own cursor stays where it was until the next Move, so GetCurrentRow and
        // RetrieveData still see the old row in between.
        m_isRewound = true;
    }

    quarn_uint64 SortedTemporaryTableWrapper::GetBufferRow() const
    {
        return m_isHeapMode ? m_heapTable->GetCurrentRow() : m_sortedTable->GetCurrentRow();
    }

    quarn_uint64 SortedTemporaryTableWrapper::GetCurrentRow() const
    {
        QUARN_ASSERT(m_isTableOpened);
        const quarn_uint64 row = GetBufferRow();
        // The bookmark holds 32 bits: a wider number would name another row.
        if (row > std::numeric_limits<quarn_uint32>::max())
        {
            // Row 4294967295 still passes; 4294967296 would be cut to 0 in 32 bits.
            QUARN_THROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"SwapInvalidRowNum")));
        }
        return row;
    }

    void SortedTemporaryTableWrapper::SetCursorType(quarn_int32 in_cursorType)
    {
        QUARN_ASSERT(m_isTableOpened);
        if (m_isHeapMode)
        {
            // The heap table serves every move over its rows but takes only
            // the forward-only type.
            if (DSI::DSI_FORWARD_ONLY == in_cursorType)
            {
                m_heapTable->SetCursorType(in_cursorType);
            }
            return;
        }
        m_sortedTable->SetCursorType(in_cursorType);
    }

    // Does not ask for an open table: the buffers outlive Close, so the count can still be read
    // after it, and before the first Open it is 0.
    quarn_uint64 SortedTemporaryTableWrapper::GetRowCount() const
    {
        if (m_heapTable)
        {
            return m_heapTable->GetSize();
        }
        return m_sortedTable ? m_sortedTable->GetRowCount() : 0;
    }

    bool SortedTemporaryTableWrapper::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT(m_isTableOpened);
        const quarn_signed_native offset = static_cast<quarn_signed_native>(io_request.GetOffset());
        const quarn_unsigned_native maxSize = static_cast<quarn_unsigned_native>(io_request.GetMaxSize());
        if (m_isHeapMode)
        {
            return m_heapTable->RetrieveData(in_column, io_request.GetSqlData(), offset, maxSize);
        }
        // The column number needs no mapping, because FillSortedTable writes each of the caller's
        // columns under its own index.
        return m_sortedTable->RetrieveData(in_column, io_request.GetSqlData(), offset, maxSize);
    }

    void SortedTemporaryTableWrapper::Close()
    {
        if (!m_isTableOpened)
        {
            return;
        }
        // Cleared before the cursor is closed, so a repeated Close does nothing, even after one
        // that threw. The tables themselves stay until the next Open or the destructor.
        m_isTableOpened = false;
        if (m_isHeapMode)
        {
            m_heapTable->CloseCursor();
        }
        else
        {
            m_sortedTable->CloseCursor();
        }
    }
}
}
