// ETTemporaryTable: block fills from the source node, the column mapping,
// and the two long-data hooks of the data store temporary table.
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"

#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/TemporaryTable/ETLongDataCacheTable.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <limits>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Row numbers start at 0, so 0 cannot stand for no row; the largest value is used instead.
    constexpr quarn_uint64 NO_ROW = ~static_cast<quarn_uint64>(0);

}

    // The base class takes ownership of the info, and m_etInfo is only a typed pointer to that
    // same object. The downcast holds because the object was passed in as an ETTemporaryTableInfo.
    ETTemporaryTable::ETTemporaryTable(DSI::IMemoryContext* in_memoryContext,
                                       Support::AutoPtr<ETTemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                                       quarn_uint64 in_hintBlockSize, size_t in_minBlocks,
                                       Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_useCompression,
                                       DSI::MemoryManager* in_memoryManager) :
        DSI::TemporaryTable(in_memoryContext, std::move(in_info),
                            s_maxCachedLOBSize, in_hintBlockSize, in_minBlocks, std::move(in_swapAssistant),
                            in_useCompression, in_memoryManager),
        m_source(in_source),
        m_etInfo(static_cast<ETTemporaryTableInfo*>(&GetInfo())),
        m_keyWrittenRow(NO_ROW)
    {
    }

    ETTemporaryTable::~ETTemporaryTable()
    {
        m_cacheScratch.Reset();
        m_dataRequests.clear();
        m_columnIndexMap.clear();
    }

    // The mapping decides which columns RetrieveBlockFromSource fills: a column without an entry
    // is not read from the source there. Each column may be mapped only once.
    void ETTemporaryTable::SetMappedIndex(quarn_uint16 in_columnIndex, quarn_uint16 in_sourceIndex)
    {
        QUARN_ASSERT(m_columnIndexMap.end() == m_columnIndexMap.find(in_columnIndex));
        m_columnIndexMap[in_columnIndex] = in_sourceIndex;
    }

    // If the last key had been written for row 0 and the marker were kept, row 0 of the next run
    // would be taken as done and would get no key.
    void ETTemporaryTable::CloseCursor()
    {
        DSI::TemporaryTable::CloseCursor();
        // Row numbers start again from 0.
        m_keyWrittenRow = NO_ROW;
    }

    // A column without a mapping stands for itself: with only 0 mapped to 3, column 0 gives 3 and
    // column 1 gives 1.
    quarn_uint16 ETTemporaryTable::SourceColumnOf(quarn_uint16 in_column) const
    {
        const auto found = m_columnIndexMap.find(in_column);
        return (m_columnIndexMap.end() == found) ? in_column : found->second;
    }

    // Appends rows until the append block is full or the source ends. True means it stopped at a
    // full block and more may follow; false means the source ended, even if rows were added. With
    // 100 rows to a block and 150 in the source, the first call returns true and the second adds
    // 50 rows and returns false.
    bool ETTemporaryTable::RetrieveBlockFromSource(const std::atomic<bool>* in_isCanceled)
    {
        QUARN_ASSERT(m_source);
        if (m_dataRequests.empty())
        {
            ETRelationalRetriever::InitDataRequests(m_etInfo->m_columns, m_dataRequests);
        }
        // Both are read before the loop, because appending rows moves the current row.
        const bool cursorStarted = IsCursorStarted();
        const quarn_uint64 currentRow = GetCurrentRow();
        ETMoveRequest next;
        next.m_direction = DIR_NEXT;
        next.m_offset = 1;
        bool hasRow = false;
        for (;;)
        {
            // Checked before each row is fetched, so a cancellation takes effect between rows and
            // not halfway through one. A null flag means the fill cannot be canceled.
            if (nullptr != in_isCanceled)
            {
                CheckAndThrowIfCanceled(*in_isCanceled);
            }
            hasRow = m_source->Move(next);
            if (!hasRow)
            {
                break;
            }
            AppendRow();
            for (const auto& [column, sourceColumn] : m_columnIndexMap)
            {
                ETDataRequest& request = m_dataRequests.at(column);
                // The request is reused from row to row, so the null mark and the offset left by
                // the previous row are reset before reading.
                request.GetSqlData()->SetNull(false);
                request.SetOffset(0);
                const bool hasMore = m_source->RetrieveData(sourceColumn, request);
                // Long data beyond the row's prefix is found again as the
                // table's description says; any other value goes in whole.
                ETRelationalRetriever::CompleteValue(*m_source, sourceColumn, request, hasMore, true);
                WriteData(column, request.GetSqlData(), 0);
            }
            // Tested after the row is complete, so a row is never split, and a call adds at least
            // one row unless the source has ended.
            if (IsAppendBlockFull())
            {
                break;
            }
        }
        // The cursor goes back to where it stood; one not started yet still
        // starts on the first row.
        if (cursorStarted)
        {
            Move(DIR_ABSOLUTE, static_cast<quarn_signed_native>(currentRow));
        }
        return hasRow;
    }

    // Reads long data again from the source row named by the key buffer, which must hold that
    // row's key before the call. The source is left on that row.
    bool ETTemporaryTable::RetrieveSourceData(quarn_uint16 in_column, Support::SqlData* io_data,
                                              quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_source);
        // A marked source may have been closed in the meantime; it has to be open before it can go
        // to a bookmark.
        if (m_source->IsMarked() && !m_source->IsOpen())
        {
            m_source->Open(ETRelationalExpr::Context());
        }
        m_source->GotoBookmark(static_cast<const quarn_uint8*>(m_etInfo->m_keyBuffer->GetBuffer()));
        // The request takes a signed size. An unsigned size above the signed 64-bit maximum, such
        // as one with all 64 bits set, becomes -1 instead of being cast.
        const quarn_int64 maxSize = (in_maxSize > static_cast<quarn_unsigned_native>(std::numeric_limits<quarn_int64>::max()))
                                        ? -1 : static_cast<quarn_int64>(in_maxSize);
        ETDataRequest request(io_data, in_offset, maxSize);
        return m_source->RetrieveData(SourceColumnOf(in_column), request);
    }

    // Writes the row's key and, with a cache table present, the full value. It does nothing
    // without a key buffer, or when the info names a relational source but m_source is null.
    void ETTemporaryTable::OnLongDataWritten(quarn_uint16 in_column, quarn_uint16 in_sourceColumn,
                                             Support::SqlData* in_data, quarn_int32 in_offset)
    {
        ETTemporaryTableInfo& info = *m_etInfo;
        if (info.m_keyBuffer.IsNull() || (info.IsRelationalSource() && (nullptr == m_source)))
        {
            return;
        }
        DSI::LongDataCacheTable* cache = info.m_longDataCacheTable.Get();
        const quarn_uint64 row = GetCurrentRow();
        // The key belongs to the row and not to the column: if row 5 has two long columns, the
        // first writes the key and the second skips this block.
        if (row != m_keyWrittenRow)
        {
            quarn_uint8* key = static_cast<quarn_uint8*>(info.m_keyBuffer->GetBuffer());
            // The key must come from the place the value will be read from later: the cache
            // table's position if there is one, otherwise the source's.
            if (nullptr != cache)
            {
                cache->GetBookmark(key);
            }
            else
            {
                m_source->GetBookmark(key);
            }
            info.m_keyBuffer->SetNull(false);
            info.m_keyBuffer->SetLength(info.m_longDataKeyLength);
            WriteData(info.m_longDataKeyColumn, info.m_keyBuffer.Get(), 0);
            m_keyWrittenRow = row;
        }
        // Only the first piece triggers the copy, since WriteAllData stores the value as a whole.
        if ((nullptr != cache) && (0 == in_offset))
        {
            Support::SqlTypeMetadata* type = in_data->GetMetadata();
            if (m_cacheScratch.IsNull() || (m_cacheScratch->GetMetadata() != type))
            {
                // The scratch value is reused while the metadata pointer stays the same and is
                // replaced when a column with other metadata comes along.
                m_cacheScratch = DSI::LongDataCache::GetDataFactory(nullptr)->CreateNewSqlData(type);
            }
            const auto found = m_columnIndexMap.find(in_column);
            // The table's own mapping takes precedence; the source column passed in is used only
            // when the column has no entry.
            cache->WriteAllData(in_column, (m_columnIndexMap.end() == found) ? in_sourceColumn : found->second,
                                m_cacheScratch.Get());
        }
    }
}
}
