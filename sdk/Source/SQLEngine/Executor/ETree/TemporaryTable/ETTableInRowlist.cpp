// The executor's row-list cache: blocks filled from the source on demand,
// long values beyond their prefix read again from the source by bookmark or
// from the long-data cache table.
//
// Reading long data from the source moves the source back to an earlier row;
// before the next block is filled the source returns to the last cached row,
// so that it goes on with the row after it.
#include "SQLEngine/ETree/TemporaryTable/ETTableInRowlist.h"

#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Core/IColumns.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
    // Builds two opposite mappings: m_columnMap leads from a source column to its stored position,
    // and m_storedColumns leads back. Only columns the source reports as needed are stored.
    ETTableInRowlist::ETTableInRowlist(Support::AutoPtr<DSI::TemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                                       quarn_uint32 in_chunkSize) :
        DSI::TableInRowlist(std::move(in_info), in_chunkSize, true),
        m_source(in_source),
        m_cachedBlocks(0),
        m_cachedRows(0),
        m_sourceMovedBack(false)
    {
        QUARN_ASSERT(nullptr != m_source);
        const quarn_uint16 count = m_source->GetColumnCount();
        m_columnMap.assign(count, NOT_STORED);
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            if (m_source->GetDataNeeded(column))
            {
                // The position is read before the push, so it is the index the column is about to
                // get. If columns 0 and 2 of four are needed, m_storedColumns becomes 0, 2 and
                // m_columnMap becomes 0, NOT_STORED, 1, NOT_STORED.
                m_columnMap[column] = static_cast<quarn_uint16>(m_storedColumns.size());
                m_storedColumns.push_back(column);
            }
        }
        InitializeColumns(m_storedColumns);
    }

    ETTableInRowlist::~ETTableInRowlist()
    {
        // The requests were set up from the stored view, so they are dropped before it.
        m_dataRequests.clear();
        m_storedView.Reset();
    }

    // Takes a source column number and translates it to the stored position that the base class
    // works with. RetrieveDataFromSource goes the other way and takes a stored position.
    bool ETTableInRowlist::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                        quarn_unsigned_native in_maxSize)
    {
        if ((in_column >= m_columnMap.size()) || (NOT_STORED == m_columnMap[in_column]))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        return DSI::TableInRowlist::RetrieveData(m_columnMap[in_column], io_data, in_offset, in_maxSize);
    }

    // Returns the number of rows in the block, or -1 when the source has no rows left for it. A
    // block below the count of non-empty views is served from the cache without touching the
    // source.
    quarn_int64 ETTableInRowlist::MoveToBlock(quarn_uint64 in_block)
    {
        if ((GetNonEmptyViewCount() <= in_block) && !CacheBlock(in_block))
        {
            return -1;
        }
        return View(in_block);
    }

    // Fills one block from the source, strictly in sequence: with two blocks cached, only block 2
    // may be asked for, and any other number throws. A false return leaves m_cachedBlocks
    // unchanged.
    bool ETTableInRowlist::CacheBlock(quarn_uint64 in_block)
    {
        if (in_block != m_cachedBlocks)
        {
            QUARN_TRACE(2, "Move to block#: %llu cached blocks: %llu", static_cast<unsigned long long>(in_block),
                        static_cast<unsigned long long>(m_cachedBlocks));
            QR_THROW_LOGIC_ERROR();
        }
        // The requests are set up at the first fill and reused for every later row. With no stored
        // columns the list stays empty, and rows are appended without any values being read.
        if (m_dataRequests.empty() && !m_storedColumns.empty())
        {
            m_storedView = Support::MakeAutoPtr<DSI::DSIColumnsView>(m_storedColumns, GetInfo().m_columns);
            ETRelationalRetriever::InitDataRequests(m_storedView.Get(), m_dataRequests);
        }
        // The view may already hold rows before the source is read. They make the block valid even
        // if the source then gives nothing.
        const bool hadRows = View(in_block) > 0;
        // A source bookmark is needed only when long values are found again through the source,
        // that is, with a key buffer but no cache table.
        const bool keepBookmark = !GetInfo().m_keyBuffer.IsNull() && GetInfo().m_longDataCacheTable.IsNull();
        if (m_sourceMovedBack)
        {
            // If rows 0 to 9 are cached and a long value of row 3 was read since, the source
            // stands on row 3. Without this step the next move would deliver row 4 a second time.
            m_source->GotoBookmark(m_lastRowBookmark.data());
            m_sourceMovedBack = false;
        }
        ETMoveRequest next;
        next.m_direction = 2;  // DSI_DIR_NEXT
        next.m_offset = 1;
        quarn_uint64 taken = 0;
        bool closed = false;
        // The closed flag is tested first, so the source is not moved past a row that this block
        // would no longer take.
        while (!closed && m_source->Move(next))
        {
            AppendRow();
            // Counted before the values are written, because CacheLongData takes m_cachedRows - 1
            // as the number of the row in progress.
            ++m_cachedRows;
            ++taken;
            for (quarn_uint16 j = 0; j < m_dataRequests.size(); ++j)
            {
                ETDataRequest& request = m_dataRequests[j];
                // The request's value is shared by all rows, so a null left by the previous row
                // has to be cleared first.
                request.GetSqlData()->SetNull(false);
                m_source->RetrieveData(m_storedColumns[j], request);
                WriteData(j, request.GetSqlData(), static_cast<quarn_int32>(request.GetOffset()));
            }
            closed = CommitRow();
            if (keepBookmark)
            {
                // Taken after every row, so that when the loop ends it marks the last cached row,
                // wherever the block happened to close.
                m_lastRowBookmark.resize(m_source->GetBookmarkSize());
                m_source->GetBookmark(m_lastRowBookmark.data());
            }
        }
        if (!hadRows && (0 == taken))
        {
            return false;
        }
        // The source ran out before the view was closed by a row, so the partly filled view is
        // flushed here.
        if (!closed && !LastRowClosedView())
        {
            Flush();
        }
        m_cachedBlocks = in_block + 1;
        return true;
    }

    // Sets block and row numbering back to 0 and closes the source. CacheBlock does not open the
    // source itself, so OpenSource has to come before the next fill.
    void ETTableInRowlist::ResetCache()
    {
        m_cachedBlocks = 0;
        m_cachedRows = 0;
        m_sourceMovedBack = false;
        CloseCursor();
        m_source->Close();
    }

    void ETTableInRowlist::OpenSource()
    {
        m_source->Open(ETRelationalExpr::Context());
    }

    // Reads a long value again from the row whose bookmark is in the key buffer, so the buffer
    // must already hold the key of the wanted row.
    bool ETTableInRowlist::RetrieveDataFromSource(quarn_uint16 in_column, Support::SqlData* io_data,
                                                  quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        if (!m_source->IsOpen())
        {
            // A closed source may be reopened only if it was marked; otherwise the call ends in a
            // logic error.
            if (!m_source->IsMarked())
            {
                QR_THROW_LOGIC_ERROR();
            }
            OpenSource();
        }
        QUARN_ASSERT((in_column < m_storedColumns.size()) && "all columns should have been mapped when using ETTableInRowlist");
        m_source->GotoBookmark(static_cast<const quarn_uint8*>(GetInfo().m_keyBuffer->GetBuffer()));
        // Tells CacheBlock that the source has left the last cached row and must return there
        // before it reads on.
        m_sourceMovedBack = true;
        ETDataRequest request(io_data, static_cast<quarn_int64>(in_offset), static_cast<quarn_int64>(in_maxSize));
        return m_source->RetrieveData(m_storedColumns[in_column], request);
    }

    // Stores what is needed to find a long value again: one key per row, and, if there is a cache
    // table, the complete value as well. Without a key buffer it does nothing.
    void ETTableInRowlist::CacheLongData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset)
    {
        DSI::TemporaryTableInfo& info = GetInfo();
        if (info.m_keyBuffer.IsNull())
        {
            return;
        }
        const quarn_int64 row = static_cast<quarn_int64>(m_cachedRows) - 1;
        DSI::LongDataCacheTable* cache = info.m_longDataCacheTable.Get();
        // A row with several long columns gets its key once, at the first of them; the others find
        // m_keyRow already equal to the row.
        if (m_keyRow != row)
        {
            Support::SqlData& key = *info.m_keyBuffer;
            key.SetNull(false);
            key.SetLength(info.m_longDataKeyLength);
            quarn_uint8* keyBytes = static_cast<quarn_uint8*>(key.GetBuffer());
            if (nullptr == cache)
            {
                m_source->GetBookmark(keyBytes);
            }
            else
            {
                // The cache table may have been moved to another row by a read. It has to return
                // to its saved position first, or the key would name the wrong row.
                if (m_cacheTablePositioned)
                {
                    cache->GotoBookmark(m_bookmarkBuffer.data());
                    m_cacheTablePositioned = false;
                }
                cache->GetBookmark(keyBytes);
            }
            // The key goes into the column just after the stored ones: with two stored columns,
            // that is index 2.
            WriteData(GetStoredColumnCount(), &key, 0);
            m_keyRow = row;
        }
        // The whole value is copied when its first piece arrives; pieces at a later offset must
        // not write it again.
        if ((nullptr != cache) && (0 == in_offset))
        {
            const quarn_uint16 sourceColumn = (in_column < m_storedColumns.size()) ? m_storedColumns[in_column] : in_column;
            // The cache reads into the value it is given; the prefix cell
            // still points at the request's value.
            if (m_cacheScratch.IsNull() || (m_cacheScratch->GetMetadata() != in_data->GetMetadata()))
            {
                m_cacheScratch = Support::SqlDataFactory().CreateNewSqlData(in_data->GetMetadata());
            }
            cache->WriteAllData(in_column, sourceColumn, m_cacheScratch.Get());
        }
    }

    // ---- block iterator ---------------------------------------------------------

    RowlistBlockIterator::RowlistBlockIterator(ETTableInRowlist* in_table) :
        m_table(in_table), m_block(NONE), m_row(NONE), m_blockRows(0)
    {
        QUARN_ASSERT(nullptr != m_table);
    }

    bool RowlistBlockIterator::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_table->RetrieveData(in_column, io_request.GetSqlData(),
                                     static_cast<quarn_signed_native>(io_request.GetOffset()),
                                     static_cast<quarn_unsigned_native>(io_request.GetMaxSize()));
    }

    // Starts at row 0 after a block change or a rewind. In a block of three rows it gives 0, 1 and
    // 2, then returns false with m_row still at 2.
    bool RowlistBlockIterator::MoveToNextRow()
    {
        const quarn_uint64 next = (NONE == m_row) ? 0 : m_row + 1;
        if (next >= m_blockRows)
        {
            return false;
        }
        m_row = next;
        return m_table->SetRowInView(static_cast<quarn_uint32>(next));
    }

    // An empty block and the -1 for no block both leave m_blockRows at 0, so MoveToNextRow then
    // returns false at once.
    bool RowlistBlockIterator::MoveToBlock(quarn_uint64 in_block)
    {
        const quarn_int64 rows = m_table->MoveToBlock(in_block);
        m_block = in_block;
        m_row = NONE;
        m_blockRows = (rows > 0) ? static_cast<quarn_uint64>(rows) : 0;
        return rows > 0;
    }

    // Keeps the block and its row count, so the same rows can be walked again without another
    // MoveToBlock.
    void RowlistBlockIterator::Rewind()
    {
        m_row = NONE;
    }

    // Unlike Rewind, this also forgets the block: MoveToNextRow returns false until MoveToBlock
    // succeeds again.
    void RowlistBlockIterator::Reset()
    {
        m_block = NONE;
        m_row = NONE;
        m_blockRows = 0;
    }
}
}
