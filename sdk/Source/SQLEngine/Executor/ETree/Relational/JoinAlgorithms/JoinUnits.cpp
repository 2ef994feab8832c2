// The join units of the nested-block join: the buffering slave unit, whose
// long values go to a long-data cache, and the streaming master unit, whose
// copy of a full outer join's input counts against the memory budget and
// whose match bits are paged out by a RowTracker.
#include "SQLEngine/ETree/JoinUnit.h"

#include "JoinValues.h"

#include <algorithm>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IColumn.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"
#include "SQLEngine/ETree/TemporaryTable/ETStandaloneMemoryContext.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowTracker.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The most bytes of a long value a row's size estimate counts.
    const quarn_uint64 JOIN_LONG_DATA_CAP = 256;

    /// The memory a tracking master unit asks for its match bits.
    const quarn_uint64 JOIN_TRACKER_PAGE = 4096;

    /// The copy of a tracking master unit: its block size hint, the blocks it
    /// keeps resident at most, and the blocks it owns at least.
    const quarn_uint64 JOIN_COPY_BLOCK_SIZE = 8192;
    // With the 8192-byte hint, 16 resident blocks come to about 128 KiB of the copy in memory at
    // once.
    const quarn_uint64 JOIN_COPY_SWAP_BLOCKS = 16;
    // Three blocks at the same hint make a floor of about 24 KiB.
    const size_t JOIN_COPY_MIN_BLOCKS = 3;

    ETMoveRequest NextRow(quarn_signed_native in_offset)
    {
        ETMoveRequest request;
        request.m_direction = 2; // DSI_DIR_NEXT
        request.m_offset = in_offset;
        return request;
    }


}

namespace JoinValues
{
    /// The most bytes a request asks of a stored cell: a fixed-size value is
    /// always delivered whole, whatever size the request names.
    quarn_int32 JoinPieceSize(const ETDataRequest& in_request)
    {
        // Only character, wide character and binary values can be cut into pieces; the metadata of
        // the target buffer decides, not that of the stored cell.
        Support::SqlTypeMetadata* metadata = in_request.GetSqlData()->GetMetadata();
        const bool variable =
            metadata->IsCharacterType() || metadata->IsWideCharacterType() || metadata->IsBinaryType();
        const quarn_int64 maxSize = in_request.GetMaxSize();
        // A negative size already means no limit, so it takes the same path as a fixed-size type.
        // A request of 10 bytes on an integer therefore gives -1, while 10 bytes on a character
        // column gives 10.
        if (!variable || (maxSize < 0))
        {
            return -1;
        }
        // The 64-bit size is clamped before it is narrowed: 5,000,000,000 becomes 2,147,483,647
        // instead of wrapping to some other number.
        return static_cast<quarn_int32>(std::min<quarn_int64>(maxSize, 0x7FFFFFFF));
    }

    /// Clears a buffer's NULL mark and length before a value is read into it.
    void ResetSqlData(Support::SqlData* io_sqlData)
    {
        QUARN_ASSERT(io_sqlData);
        io_sqlData->SetNull(false);
        // Only variable-length types get their length cleared; the length of a fixed-size value is
        // left as it stands.
        if (io_sqlData->GetMetadata()->IsCharacterType() || io_sqlData->GetMetadata()->IsWideCharacterType() ||
            io_sqlData->GetMetadata()->IsBinaryType())
        {
            io_sqlData->SetLength(0);
        }
    }

    /// The whole value of a column of the input's current row into the
    /// request's buffer; long values are read in pieces and put together.
    void RetrieveWhole(ETRelationalExpr* in_input, quarn_uint16 in_column, ETDataRequest& io_request,
                       std::vector<quarn_uint8>& io_scratch)
    {
        // The request buffers are reused from row to row, so the mark and length of the previous
        // value must go before the read.
        ResetSqlData(io_request.GetSqlData());
        io_request.SetOffset(0);
        io_request.SetMaxSize(-1);
        // A false result means that nothing follows, so the buffer already holds the complete
        // value, or NULL, and no scratch copy is made.
        if (!in_input->RetrieveData(in_column, io_request))
        {
            return;
        }
        // The source handed out a piece only: gather the rest after it.
        Support::SqlData* data = io_request.GetSqlData();
        // The next read goes into the same buffer, so this piece is saved first. Using assign also
        // discards what an earlier column left in the scratch vector.
        io_scratch.assign(static_cast<const quarn_uint8*>(data->GetBuffer()),
                          static_cast<const quarn_uint8*>(data->GetBuffer()) + data->GetLength());
        bool more = true;
        while (more)
        {
            // The offset of the next piece is the number of bytes gathered so far: after pieces of
            // 100 and 50 bytes the source is asked to go on at 150.
            io_request.SetOffset(static_cast<quarn_int64>(io_scratch.size()));
            more = in_input->RetrieveData(in_column, io_request);
            // An empty piece ends the loop even if the source still reports more; the offset would
            // not advance and the same read would repeat without end.
            if (0 == data->GetLength())
            {
                break;
            }
            io_scratch.insert(io_scratch.end(), static_cast<const quarn_uint8*>(data->GetBuffer()),
                              static_cast<const quarn_uint8*>(data->GetBuffer()) + data->GetLength());
        }
        // The full length is set before GetBuffer is called again below, so the copy does not rely
        // on a pointer taken while the buffer held only one piece.
        data->SetLength(static_cast<quarn_uint32>(io_scratch.size()));
        if (!io_scratch.empty())
        {
            std::copy(io_scratch.begin(), io_scratch.end(), static_cast<quarn_uint8*>(data->GetBuffer()));
        }
        data->SetNull(false);
        // The request is left at the start of the value, not at the offset of the last piece,
        // because callers use it again.
        io_request.SetOffset(0);
    }
}

using namespace JoinValues;

    quarn_uint64 EstimateJoinCellWidth(Support::SqlTypeMetadata* in_metadata, quarn_uint64 in_longDataCap)
    {
        QUARN_ASSERT(in_metadata);
        // The length of a long type is not consulted; such a cell counts as the full cap.
        if (in_metadata->IsLOBType())
        {
            return in_longDataCap;
        }
        if (in_metadata->IsCharacterType() || in_metadata->IsWideCharacterType() || in_metadata->IsBinaryType())
        {
            const quarn_uint64 unit = in_metadata->IsWideCharacterType() ? 2 : 1;
            const quarn_uint64 length = static_cast<quarn_uint64>(in_metadata->GetLengthOrIntervalPrecision()) * unit;
            // A length of zero is taken as unknown and counts as the cap. With a cap of 256, a
            // wide column of 100 characters gives 200, a character column of 1000 gives 256, and
            // one of length 0 gives 256.
            return std::min<quarn_uint64>((0 == length) ? in_longDataCap : length, in_longDataCap);
        }
        // Fixed-size values: the largest value structure is a timestamp or an interval.
        return 32;
    }

    // InMemJoinUnit.

    InMemJoinUnit::InMemJoinUnit(ETRelationalExpr* in_input) :
        m_currentRow(-1), m_memoryBalance(0), m_inputColumnCount(0), m_numOfRows(0)
    {
        QUARN_ASSERT(in_input);
        m_inputColumnCount = in_input->GetColumnCount();
        quarn_uint64 rowSize = 0;
        for (quarn_uint16 column = 0; column < m_inputColumnCount; ++column)
        {
            // A column that is not needed gets no buffer and no cell, so asking RetrieveData for
            // it fails the lookup assertion there.
            if (!in_input->GetDataNeeded(column))
            {
                continue;
            }
            Support::SqlTypeMetadata* metadata = in_input->GetColumn(column)->GetMetadata();
            const bool isLong = metadata->IsLOBType();
            // One cache serves all long columns; it is made at the first one found, and an input
            // without long columns never pays for it.
            if (isLong && (nullptr == m_longDataCache))
            {
                m_longDataCache = Support::MakeAutoPtr<JoinLongDataCache>(in_input);
                m_referenceType.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                                          ->CreateNewSqlTypeMetadata(SQL_BINARY));
                m_referenceType->SetLengthOrIntervalPrecision(DSI::LongDataCache::LOCATOR_LENGTH);
                // This is the buffer that locators are read back into. Its binary type has exactly
                // the locator's length, so a single read always fits.
                m_referenceValue = Support::MakeAutoPtr<ETDataRequest>(m_referenceType.Get(), false);
            }
            // Cells are numbered densely: if only input columns 1 and 3 are needed, they map to
            // cells 0 and 1. The buffers and the long-data flags use the same numbers.
            m_columnIndexMap[column] = static_cast<quarn_uint16>(m_columnBuffers.size());
            m_columnBuffers.emplace_back(metadata, false);
            // A long value is first read in a piece no larger than the cache; every other value is
            // asked for whole.
            m_columnBuffers.back().SetMaxSize(isLong ? static_cast<quarn_int64>(m_longDataCache->GetSize()) : -1);
            m_longDataFlags.push_back(isLong);
            rowSize += EstimateJoinCellWidth(metadata, JOIN_LONG_DATA_CAP);
        }
        if (m_columnBuffers.empty())
        {
            m_block = Support::MakeAutoPtr<DummyMemBlock>(m_inputColumnCount);
        }
        else
        {
            m_block = Support::MakeAutoPtr<MemBlock>(static_cast<quarn_uint16>(m_columnBuffers.size()), rowSize);
        }
        if (nullptr != m_longDataCache)
        {
            // The cache's memory is owed until the first offers repay it.
            m_memoryBalance = -static_cast<quarn_int64>(m_longDataCache->GetSize());
        }
    }

    InMemJoinUnit::~InMemJoinUnit() = default;

    bool InMemJoinUnit::HasRoom() const { return m_block->CanAppendRow(false); }

    // The caller must see HasRoom return true first; a full block is answered with an exception,
    // not with a flush. The input must stand on the row to be copied.
    void InMemJoinUnit::AppendRow(ETRelationalExpr* in_input)
    {
        QUARN_ASSERT(in_input);
        if (!HasRoom())
        {
            QR_THROW_INVALID_OPERATION("AppendRow");
        }
        ++m_numOfRows;
        if (m_columnBuffers.empty())
        {
            // The dummy block was built with the input's column count, so a row takes one empty
            // write per input column.
            for (quarn_uint16 column = 0; column < m_inputColumnCount; ++column)
            {
                m_block->WriteData(nullptr, 0);
            }
            return;
        }
        if (nullptr != m_longDataCache)
        {
            // The cache fetches the later pieces of a long value itself through
            // RetrieveSourceDataToCache, so it must know the input before the first CacheData call
            // of the row.
            m_longDataCache->SetSource(in_input);
        }
        std::vector<quarn_uint8> scratch;
        // WriteData names no column, so the order of this walk decides which cell a value lands
        // in. It has to agree with the cell numbers given out in the constructor.
        for (const auto& entry : m_columnIndexMap)
        {
            ETDataRequest& buffer = m_columnBuffers[entry.second];
            if (!m_longDataFlags[entry.second])
            {
                RetrieveWhole(in_input, entry.first, buffer, scratch);
                m_block->WriteData(buffer.GetSqlData());
                continue;
            }
            // A long value goes to the cache whole; the block keeps its locator.
            ResetSqlData(buffer.GetSqlData());
            buffer.SetOffset(0);
            // The result is not needed: this read supplies the first piece and the NULL mark, and
            // the cache asks the source for the rest.
            in_input->RetrieveData(entry.first, buffer);
            if (buffer.GetSqlData()->IsNull())
            {
                // A NULL never enters the cache. The cell is marked NULL in place of a locator,
                // which RetrieveData recognises when it reads the cell back.
                m_block->WriteData(nullptr, MemBlock::NULL_CELL);
                continue;
            }
            // The cache is given the input's column number rather than the cell number, because it
            // passes that number back to the source.
            m_block->WriteData(m_longDataCache->CacheData(entry.first, buffer.GetSqlData()));
        }
    }

    bool InMemJoinUnit::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        // The position must have come from a successful move; before the first row and after the
        // last there is no cell to read.
        QUARN_ASSERT((m_currentRow >= 0) && (m_currentRow < static_cast<quarn_int64>(m_numOfRows)));
        if (m_columnBuffers.empty())
        {
            // No map entries exist in this case, so the input's column number is used directly.
            return m_block->RetrieveData(in_column, static_cast<quarn_uint32>(m_currentRow), io_request.GetSqlData(), 0, -1);
        }
        const auto found = m_columnIndexMap.find(in_column);
        QUARN_ASSERT(found != m_columnIndexMap.end());
        const quarn_uint32 row = static_cast<quarn_uint32>(m_currentRow);
        if (!m_longDataFlags[found->second])
        {
            return m_block->RetrieveData(found->second, row, io_request.GetSqlData(),
                                         static_cast<quarn_uint32>(io_request.GetOffset()), JoinPieceSize(io_request));
        }
        // The locator buffer is shared by all long columns and overwritten by each call, so it
        // holds a locator only for the duration of one call.
        Support::SqlData* reference = m_referenceValue->GetSqlData();
        const bool hasMoreData = m_block->RetrieveData(found->second, row, reference, 0, -1);
        QUARN_ASSERT(!hasMoreData);
        if (reference->IsNull())
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        // The caller's offset and size apply to the cached value, not to the locator, which was
        // read whole above.
        return m_longDataCache->RetrieveData(reference, io_request.GetSqlData(),
                                             static_cast<quarn_int32>(io_request.GetOffset()), JoinPieceSize(io_request));
    }

    // Drops the rows and the block's cells only. The current row, the match flags and the
    // long-data cache stay as they are; Reset is the method that starts those afresh.
    void InMemJoinUnit::Clear()
    {
        m_numOfRows = 0;
        m_block->Clear();
    }

    bool InMemJoinUnit::MoveToNextRow()
    {
        // Both sides are signed so that an empty unit works: with no rows the test is -1 >= -1 and
        // the move fails. With three rows the position goes 0, 1, 2 and then stays on 2.
        if (static_cast<quarn_int64>(m_currentRow) >= static_cast<quarn_int64>(m_numOfRows) - 1)
        {
            return false;
        }
        ++m_currentRow;
        return true;
    }

    void InMemJoinUnit::Match()
    {
        QUARN_ASSERT(m_currentRow >= 0);
        const size_t row = static_cast<size_t>(m_currentRow);
        // The flags grow only as far as the highest matched row. If row 5 is the first to match,
        // six flags exist and rows 0 to 4 read as unmatched.
        if (m_matchFlags.size() <= row)
        {
            m_matchFlags.resize(row + 1, false);
        }
        m_matchFlags[row] = true;
    }

    // The result may lie at or past the row count, so callers must compare it with m_numOfRows.
    // With flags true, false, true, a search from 0 gives 1, a search from 2 gives 3, and a search
    // from 7 gives 7.
    quarn_int64 InMemJoinUnit::NextUnmatchedRow(quarn_int64 in_from) const
    {
        const quarn_int64 flags = static_cast<quarn_int64>(m_matchFlags.size());
        if (in_from >= flags)
        {
            // Rows beyond the flags never matched.
            return in_from;
        }
        for (quarn_int64 row = in_from; row < flags; ++row)
        {
            if (!m_matchFlags[static_cast<size_t>(row)])
            {
                return row;
            }
        }
        // All remaining flags are set, so the first row without a flag is the next candidate, if
        // such a row exists.
        return flags;
    }

    bool InMemJoinUnit::MoveToNextUnmatchedRow()
    {
        // The search starts after the current row, so repeated calls visit each unmatched row
        // once. When none is left, the position ends up past the last row and must not be read.
        m_currentRow = static_cast<quarn_int32>(NextUnmatchedRow(static_cast<quarn_int64>(m_currentRow) + 1));
        return m_currentRow < static_cast<quarn_int64>(m_numOfRows);
    }

    bool InMemJoinUnit::HasUnmatchedRows() { return NextUnmatchedRow(0) < static_cast<quarn_int64>(m_numOfRows); }

    void InMemJoinUnit::Reset()
    {
        m_currentRow = -1;
        m_numOfRows = 0;
        m_matchFlags.clear();
        // The block's locators refer to the cache replaced below, so both have to be emptied
        // together.
        m_block->Reset();
        if (nullptr != m_longDataCache)
        {
            // The values of the rows forgotten go with their cache's file.
            ETRelationalExpr* source = m_longDataCache->GetSource();
            // The old cache is released before its successor is made, so the two never hold their
            // memory at the same time. The balance is not charged again, as the new one takes the
            // old one's place.
            m_longDataCache.Reset();
            m_longDataCache = Support::MakeAutoPtr<JoinLongDataCache>(source);
        }
    }

    // Splits each offer between the cache's debt and the block. With a debt of 1000, an offer of
    // 600 leaves 400 owed and gives the block nothing; a further 700 settles the debt and passes
    // 300 on.
    void InMemJoinUnit::GiveMemory(quarn_uint64 in_bytes)
    {
        quarn_uint64 passOn = in_bytes;
        if (m_memoryBalance < 0)
        {
            // The long-data cache is paid for first; while it is, the block's
            // allowance stays as it is.
            m_memoryBalance += static_cast<quarn_int64>(std::min<quarn_uint64>(in_bytes, 0x7FFFFFFFFFFFFFFFull));
            if (m_memoryBalance <= 0)
            {
                return;
            }
            // A positive balance is the part of the offer beyond the debt. It moves to the block
            // and the balance returns to zero, so later offers pass through whole.
            passOn = static_cast<quarn_uint64>(m_memoryBalance);
            m_memoryBalance = 0;
        }
        if (0 != passOn)
        {
            m_block->AddAllocatedMemory(passOn);
        }
    }

    // The sum of the cache's full size and what the block requires; it does not shrink as offers
    // arrive.
    quarn_uint64 InMemJoinUnit::GetMinimumMemory() const
    {
        const quarn_uint64 cache = (nullptr == m_longDataCache) ? 0 : m_longDataCache->GetSize();
        return cache + m_block->GetRequiredMemory();
    }

    // Only the block's allowance is withdrawn; the long-data cache and its balance are not
    // touched.
    void InMemJoinUnit::ReleaseBlockMemory() { m_block->ClearAllocatedMemory(); }

    quarn_uint64 InMemJoinUnit::TrimMemory()
    {
        // The block keeps at least the room of one row: a reset runs the join
        // again without being offered memory anew.
        const quarn_uint64 keep = std::max(m_block->GetMemUsage(), m_block->GetRequiredMemory());
        const quarn_uint64 allowance = m_block->GetAllocatedMemory();
        // Nothing is spare when the allowance does not exceed what must stay; this test also keeps
        // the unsigned subtraction below from wrapping.
        if (allowance <= keep)
        {
            return 0;
        }
        // The allowance is lowered by clearing it and adding back the part to keep. With 10000
        // allowed, 3000 in use and 4000 required, 4000 stays and 6000 is returned.
        m_block->ClearAllocatedMemory();
        m_block->AddAllocatedMemory(keep);
        return allowance - keep;
    }

    // RelationWrapperJoinUnit.

    RelationWrapperJoinUnit::RelationWrapperJoinUnit(DSIExtDataEngineContext* in_dataEngineContext,
                                                     DSIExtDataEngineContext* in_statementContext,
                                                     ETRelationalExpr* in_input,
                                                     bool in_tracking,
                                                     const std::atomic<bool>* in_cancelFlag,
                                                     DSI::IMemoryContext* in_memoryContext,
                                                     DSI::MemoryManager* in_memoryManager) :
        m_dataEngineContext(in_dataEngineContext),
        m_statementContext(in_statementContext),
        m_relation(in_input),
        m_rowIndex(-1),
        m_tracking(in_tracking),
        m_firstMove(true),
        m_memoryTaken(0),
        m_memoryRequired(in_tracking ? JOIN_TRACKER_PAGE : 0),
        m_cancelFlag(in_cancelFlag),
        m_memoryManager((nullptr != in_memoryManager) ? in_memoryManager : DSI::MemoryManager::GetInstance()),
        m_memoryContext(ETMemoryReservation::ContextFor(in_memoryContext, in_statementContext))
    {
        QUARN_ASSERT(in_input);
        // Without tracking, rows are read straight from the input, so neither the column map nor a
        // memory context of its own is set up.
        if (m_tracking)
        {
            const quarn_uint16 count = in_input->GetColumnCount();
            m_copiedColumnList = Support::MakeAutoPtr<DSI::DSIResultSetColumns>(true);
            for (quarn_uint16 column = 0; column < count; ++column)
            {
                if (in_input->GetDataNeeded(column))
                {
                    // The map leads from an input column to its place in the copy, and
                    // m_copiedColumns leads back. If columns 0 and 4 are needed, column 4 maps to
                    // 1 and entry 1 holds 4.
                    m_columnIndexMap[column] = static_cast<quarn_uint16>(m_copiedColumns.size());
                    m_copiedColumns.push_back(column);
                    // CopyOfJoinColumn returns a column that the caller owns; the AutoPtr takes it
                    // over and hands it to the list.
                    m_copiedColumnList->AddColumn(Support::AutoPtr<DSI::DSIColumn>(CopyOfJoinColumn(in_input->GetColumn(column))));
                }
            }
            // The temporary table needs a context to account its memory to. One is made here only
            // if a copy will be kept and none was supplied.
            if (!m_copiedColumns.empty() && (nullptr == m_memoryContext))
            {
                m_ownContext = Support::MakeAutoPtr<ETStandaloneMemoryContext>();
                m_memoryContext = m_ownContext.Get();
            }
        }
    }

    RelationWrapperJoinUnit::~RelationWrapperJoinUnit()
    {
        // The table goes first, because its memory is accounted to the context whose records are
        // removed next.
        m_copiedRows.Reset();
        if (m_ownContext)
        {
            // Only the context made by this unit is cleaned up; one that was passed in belongs to
            // somebody else.
            m_memoryManager->CleanupMemoryRecords(m_ownContext.Get());
        }
    }

    void RelationWrapperJoinUnit::Open()
    {
        m_relation->Open(ETRelationalExpr::Context());
        if (m_tracking)
        {
            // A tracker left from an earlier Open gives up its file before it is replaced, and all
            // match bits start anew.
            if (nullptr != m_tracker)
            {
                m_tracker->ReleaseFile();
            }
            m_tracker = Support::MakeAutoPtr<RowTracker>(JOIN_TRACKER_PAGE);
            if (!m_copiedColumns.empty())
            {
                // The whole input is read here, before the first move. Later passes read the copy,
                // so the input itself need not be rewound.
                CopyInput();
            }
        }
        m_rowIndex = -1;
        m_firstMove = true;
    }

    void RelationWrapperJoinUnit::CopyInput()
    {
        // The table keeps the needed columns densely numbered; a long value
        // beyond the row's prefix is found again by the input's bookmark,
        // or kept in the table's cache when the input has none.
        m_copiedRows.Reset();
        DSI::IStatement* statement = (nullptr == m_statementContext) ? nullptr : m_statementContext->GetStatement();
        m_copiedRows = ETRelationalRetriever::CreateTable(
            statement, m_memoryContext, m_copiedColumnList.Get(), m_relation,
            ETRelationalRetriever::ShouldCompress(m_statementContext), JOIN_COPY_BLOCK_SIZE, JOIN_COPY_SWAP_BLOCKS,
            JOIN_COPY_MIN_BLOCKS, true, m_memoryManager);
        for (size_t i = 0; i < m_copiedColumns.size(); ++i)
        {
            // The table numbers its columns from zero, while the input is asked by its own
            // numbers, so the mapping must be in place before the first block is fetched.
            m_copiedRows->SetMappedIndex(static_cast<quarn_uint16>(i), m_copiedColumns[i]);
        }
        do
        {
            // Cancellation is checked once per block, so a long copy can be stopped midway by the
            // exception. The flag is optional.
            if (nullptr != m_cancelFlag)
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
        } while (m_copiedRows->RetrieveBlockFromSource());
    }

    quarn_uint64 RelationWrapperJoinUnit::GetCopiedRowCount() const
    {
        return (nullptr == m_copiedRows) ? 0 : m_copiedRows->GetRowCount();
    }

    bool RelationWrapperJoinUnit::MoveToNextRow()
    {
        bool moved = false;
        if (m_tracking && !m_copiedColumns.empty())
        {
            QUARN_ASSERT(nullptr != m_copiedRows);
            const quarn_uint64 next = static_cast<quarn_uint64>(m_rowIndex + 1);
            // The count is tested first, so the table is never asked to move past its last row.
            // From the starting index of -1 the first row sought is 0.
            moved = (next < m_copiedRows->GetRowCount()) &&
                    m_copiedRows->Move(DSI::TemporaryTable::DIR_ABSOLUTE, static_cast<quarn_signed_native>(next));
        }
        else
        {
            QUARN_ASSERT(m_relation->IsOpen());
            moved = m_relation->Move(NextRow(m_firstMove ? 0 : 1));
        }
        m_firstMove = false;
        if (moved)
        {
            // The index advances only on success and so keeps naming the last row reached. It is
            // also the number of the row's match bit, so both passes over the rows must count
            // alike.
            ++m_rowIndex;
        }
        return moved;
    }

    bool RelationWrapperJoinUnit::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (!m_tracking)
        {
            return m_relation->RetrieveData(in_column, io_request);
        }
        if (m_copiedColumns.empty())
        {
            // The unit tracks matches but no column was needed, so there is no stored value and
            // every request is answered with NULL.
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        const auto found = m_columnIndexMap.find(in_column);
        QUARN_ASSERT(found != m_columnIndexMap.end());
        const quarn_signed_native pieceSize = JoinPieceSize(io_request);
        // The piece size is signed up to here; -1, meaning all, becomes the largest unsigned value
        // in the cast.
        return m_copiedRows->RetrieveData(found->second, io_request.GetSqlData(),
                                          static_cast<quarn_signed_native>(io_request.GetOffset()),
                                          static_cast<quarn_unsigned_native>(pieceSize));
    }

    void RelationWrapperJoinUnit::Match()
    {
        // Nothing is recorded without a tracker or before the first row, so callers may report a
        // match without asking whether the unit tracks.
        if ((nullptr != m_tracker) && (m_rowIndex >= 0))
        {
            m_tracker->SetBit(static_cast<quarn_uint64>(m_rowIndex));
        }
    }

    bool RelationWrapperJoinUnit::IsCurRowUnmatched() const
    {
        // Without match bits the question has no answer, so it is refused instead of being
        // answered with a guess.
        if (!m_tracking)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(nullptr != m_tracker);
        return (m_rowIndex < 0) || !m_tracker->IsBitSet(static_cast<quarn_uint64>(m_rowIndex));
    }

    // Goes back before the first row but keeps the match bits, so the rows can be read again to
    // find those that never matched. Reset clears the bits as well.
    void RelationWrapperJoinUnit::ResetRelation()
    {
        // A copy is addressed by row number, so setting the index back is enough; only a streamed
        // input has to be rewound.
        if (!(m_tracking && !m_copiedColumns.empty()))
        {
            QUARN_ASSERT(m_relation->IsOpen());
            m_relation->Reset();
        }
        m_rowIndex = -1;
        m_firstMove = true;
    }

    void RelationWrapperJoinUnit::Reset()
    {
        ResetRelation();
        if (m_tracking)
        {
            QUARN_ASSERT(nullptr != m_tracker);
            m_tracker->ClearAll();
        }
    }

    void RelationWrapperJoinUnit::Close()
    {
        // The input may already be closed; the tracker and the copy are dropped in either case.
        if (m_relation->IsOpen())
        {
            m_relation->Close();
        }
        m_tracker.Reset();
        m_copiedRows.Reset();
    }

    // Takes at most what is still lacking and returns the amount taken. With 4096 required, a
    // first offer of 3000 is taken whole, a second of 3000 gives up 1096, and later ones nothing.
    // A unit that does not track requires 0 and takes none.
    quarn_uint64 RelationWrapperJoinUnit::AssignMemory(quarn_uint64 in_bytes)
    {
        if (m_memoryTaken >= m_memoryRequired)
        {
            return 0;
        }
        const quarn_uint64 taken = std::min(in_bytes, m_memoryRequired - m_memoryTaken);
        m_memoryTaken += taken;
        return taken;
    }
}
}
