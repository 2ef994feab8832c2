// ETCachedTable: a table without bookmarks of its own read through a cache
// of its needed columns.
#include "SQLEngine/ETree/Relational/ETCachedTable.h"

#include "SQLEngine/ETree/Relational/ETTable.h"

#include <atomic>
#include <cstring>

#include "DSI/Client/DSIColumn.h"
#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Relational/ETTemporaryTableCache.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Direction codes passed to the cache's Move. DoMove uses the first for row 0, and
        // GotoBookmark uses the absolute one with a row number counted from 0.
        const quarn_int32 TABLE_DIR_FIRST = 0;
        const quarn_int32 TABLE_DIR_ABSOLUTE = 4;

        /// The process's caches are executor temporary tables until another
        /// factory is set.
        Support::AutoPtr<ETTableCache> MakeTemporaryTableCache(DSIExtExecutorContext* in_executorContext,
                                                              DSI::DSIColumnsView* in_columns,
                                                              ETRelationalExpr* in_reader,
                                                              bool in_compress)
        {
            // A null context is accepted: the flag, the engine context and the statement are then
            // passed on as null.
            const std::atomic<bool>* isCanceled =
                (nullptr == in_executorContext) ? nullptr : in_executorContext->GetCancelFlag();
            DSIExtDataEngineContext* engine =
                (nullptr == in_executorContext) ? nullptr : in_executorContext->GetDataEngineContext();
            return Support::MakeAutoPtr<ETTemporaryTableCache>((nullptr == engine) ? nullptr : engine->GetStatement(),
                                                           ETMemoryReservation::ContextFor(nullptr, engine), in_columns,
                                                           in_reader, in_compress, isCanceled);
        }

        // The factory lives in a function-local static, so it is set up at its first use, whatever
        // the order in which other statics start. It is shared by the whole process.
        ETCachedTable::CacheFactory& ProcessCacheFactory()
        {
            static ETCachedTable::CacheFactory s_factory(&MakeTemporaryTableCache);
            return s_factory;
        }
    }

    // Returns the old factory so that the caller can put it back later. Caches that exist already
    // are not affected. An empty factory makes the next InitializeCache that needs a cache throw.
    ETCachedTable::CacheFactory ETCachedTable::SetCacheFactory(CacheFactory in_factory)
    {
        CacheFactory previous = std::move(ProcessCacheFactory());
        ProcessCacheFactory() = std::move(in_factory);
        return previous;
    }

    ETCachedTable::ETCachedTable(DSIExtExecutorContext* in_executorContext,
                                 Support::SharedPtr<DSIExtSimpleResultSet> in_table,
                                 bool in_compress,
                                 bool in_outerJoin) :
        ETTable(std::move(in_table), in_outerJoin),
        m_executorContext(in_executorContext),
        m_currentRow(-1),
        m_rowsSeen(0),
        m_isCountOnly(false),
        m_isCaching(false),
        m_isExhausted(false),
        m_compress(in_compress),
        m_bookmarkTaken(false),
        m_bookmarkSizeTaken(false)
    {
        // A result set that reports a bookmark size of 0 can't find its rows again, so its rows
        // are cached. Otherwise calls go straight through to ETTable.
        m_isCaching = (0 == m_deiTable->GetBookmarkSize());
        if (m_isCaching)
        {
            InitializeCache();
        }
    }

    // The cache reads through the reader: the cache goes first.
    ETCachedTable::~ETCachedTable()
    {
        m_cache.Reset();
        m_reader.Reset();
    }

    void ETCachedTable::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitCachedTable(this);
    }

    quarn_wstring ETCachedTable::GetLogString() const
    {
        quarn_wstring result(u"Cached ");
        result += ETTable::GetLogString();
        return result;
    }

    // Picks the needed columns and numbers them anew for the cache. If only columns 1 and 4 are
    // needed, the map holds 1 to 0 and 4 to 1, and the cache has two columns.
    void ETCachedTable::InitializeCache()
    {
        DSI::IColumns* columns = m_deiTable->GetSelectColumns();
        const quarn_uint16 count = columns->GetColumnCount();
        std::vector<quarn_uint16> cached;
        m_columnMap.clear();
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            if (m_deiTable->GetDataNeeded(column))
            {
                m_columnMap[column] = static_cast<quarn_uint16>(cached.size());
                cached.push_back(column);
            }
        }
        m_cachedColumns.Reset(new DSI::DSIColumnsView(cached, columns));
        // No column is needed, so there is nothing to store: the table only has to know how many
        // rows there are, and DoMove counts them.
        if (0 == m_cachedColumns->GetColumnCount())
        {
            m_isCountOnly = true;
            return;
        }
        m_isCountOnly = false;
        const CacheFactory& factory = ProcessCacheFactory();
        if (!factory)
        {
            QR_THROW_INVALID_OPERATION("CreateTable");
        }
        // The cache reads through a second ETTable over the same result set. Reading through this
        // object would lead back into the cached DoMove.
        m_reader.Reset(new ETTable(m_deiTable, m_isOuterJoin));
        m_cache = factory(m_executorContext, m_cachedColumns.Get(), m_reader.Get(), m_compress);
        QUARN_ASSERT(m_cache);
        for (const auto& entry : m_columnMap)
        {
            // The cache is told the reverse mapping: its own column first, then the column of the
            // table it is read from.
            m_cache->SetMappedIndex(entry.second, entry.first);
        }
    }

    void ETCachedTable::FreeCache()
    {
        m_cache.Reset();
        m_reader.Reset();
        // The data store was read part of the way, or to its end: the next
        // pass must start from its first row again.  Close left the cursor
        // of a table read part of the way open for the reader.
        m_deiTable->Reset();
        if (!m_isExhausted)
        {
            m_deiTable->CloseCursor();
        }
        m_isExhausted = false;
        m_rowsSeen = 0;
        m_hasCurrentRow = false;
    }

    void ETCachedTable::Open(const Context& in_context)
    {
        const bool wasOpen = m_isOpen;
        m_isOpen = true;
        // Close frees the cache of an unmarked table, so it is built again here. A cache that a
        // marked table kept is used as it stands.
        if (m_isCaching && !m_cache && !m_isCountOnly)
        {
            InitializeCache();
        }
        // Once every row has been read, the cache or the count answers alone and the data store
        // need not be opened.
        if (!m_isExhausted && !wasOpen)
        {
            ETTable::Open(in_context);
        }
    }

    void ETCachedTable::Close()
    {
        m_currentRow = -1;
        m_isOpen = false;
        // While caching, a table read only part of the way keeps its cursor, because the reader
        // still needs it. This test has to come before FreeCache, which clears m_isExhausted.
        if (!m_isCaching || m_isExhausted)
        {
            ETTable::Close();
        }
        if (m_isCaching && !IsMarked())
        {
            FreeCache();
        }
    }

    // While caching, only the position goes back to before the first row. Cached rows and the
    // count stay, so the next pass replays them and reads on from the data store where the last
    // one stopped.
    void ETCachedTable::Reset()
    {
        if (!m_isCaching)
        {
            m_currentRow = -1;
            ETTable::Reset();
            return;
        }
        m_hasCurrentRow = false;
        m_currentRow = -1;
    }

    bool ETCachedTable::DoMove(const ETMoveRequest& in_request)
    {
        ++m_currentRow;
        if (!m_isCaching)
        {
            return ETTable::DoMove(in_request);
        }
        if (m_isCountOnly)
        {
            // Rows counted before are replayed from the number alone. After a pass over three
            // rows, rows 0 to 2 give true again and row 3 gives false, without a read from the
            // data store.
            if (m_isExhausted || (m_currentRow < m_rowsSeen))
            {
                m_hasCurrentRow = (m_currentRow < m_rowsSeen);
                return m_hasCurrentRow;
            }
            if (!ETTable::DoMove(in_request))
            {
                m_isExhausted = true;
                return false;
            }
            ++m_rowsSeen;
            return true;
        }
        QUARN_ASSERT(m_cache);
        // Rows are fetched on demand: a position equal to the row count is the first one not
        // cached yet. At the end of the data the reader is dropped, and m_isExhausted keeps Fill
        // from being called again without it.
        if ((static_cast<quarn_uint64>(m_currentRow) == m_cache->GetRowCount()) && !m_isExhausted)
        {
            if (!m_cache->Fill())
            {
                m_isExhausted = true;
                m_reader.Reset();
            }
        }
        m_hasCurrentRow = (0 == m_currentRow) ? m_cache->Move(TABLE_DIR_FIRST, 0) : m_cache->Move(DSI::DSI_DIR_NEXT, 1);
        return m_hasCurrentRow;
    }

    bool ETCachedTable::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (!m_isCaching)
        {
            return ETTable::RetrieveData(in_column, io_request);
        }
        // When this reports the request as answered for a null row, the cache is not read; false
        // means that no more data follows.
        if (RetrieveNullRow(in_column, io_request))
        {
            return false;
        }
        const auto found = m_columnMap.find(in_column);
        // Only needed columns are read, and those the map holds.
        QUARN_ASSERT((m_columnMap.end() != found) && m_cache);
        return m_cache->RetrieveData(found->second, io_request.GetSqlData(),
                                     static_cast<quarn_signed_native>(io_request.GetOffset()),
                                     static_cast<quarn_unsigned_native>(io_request.GetMaxSize()));
    }

    bool ETCachedTable::IsOffsetSupported() const { return m_isCaching ? true : ETTable::IsOffsetSupported(); }

    // Notes that a caller has seen the size, since it may have laid out its buffers by it.
    // TryDisableCaching depends on this note.
    quarn_uint16 ETCachedTable::GetBookmarkSize() const
    {
        m_bookmarkSizeTaken = true;
        return m_isCaching ? static_cast<quarn_uint16>(sizeof(quarn_int32)) : ETTable::GetBookmarkSize();
    }

    void ETCachedTable::GetBookmark(quarn_uint8* out_bookmark)
    {
        m_bookmarkTaken = true;
        if (!m_isCaching)
        {
            ETTable::GetBookmark(out_bookmark);
            return;
        }
        // While caching, a bookmark is just the row number in its native bytes, 4 in all, which
        // matches the size reported above.
        std::memcpy(out_bookmark, &m_currentRow, sizeof(m_currentRow));
    }

    void ETCachedTable::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        if (!m_isCaching)
        {
            ETTable::GotoBookmark(in_bookmark);
            return;
        }
        if (m_isCountOnly)
        {
            m_hasCurrentRow = true;
            return;
        }
        // Restoring the row number as well as the cache position lets a following DoMove go on
        // with the row after the bookmark.
        std::memcpy(&m_currentRow, in_bookmark, sizeof(m_currentRow));
        QUARN_ASSERT(m_cache);
        m_hasCurrentRow = m_cache->Move(TABLE_DIR_ABSOLUTE, m_currentRow);
    }

    void ETCachedTable::TryDisableCaching()
    {
        if (!m_isCaching || (0 == m_deiTable->GetBookmarkSize()))
        {
            return;
        }
        // Caching can end only if no caller is tied to the row-number bookmarks. One that holds a
        // bookmark keeps it on. One that saw just the size, 4, keeps it on only if the data
        // store's differs: 8 would overrun its buffers, while 4 still fits. A count-only table may
        // switch in any case.
        const bool keep =
            !m_isCountOnly && (m_bookmarkTaken || (m_bookmarkSizeTaken && (4 != m_deiTable->GetBookmarkSize())));
        if (!keep)
        {
            m_isCaching = false;
        }
    }
}
}
