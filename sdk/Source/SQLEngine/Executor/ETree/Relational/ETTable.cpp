// The table leaves of the execution tree: a data-store table behind the pull
// protocol, and its cached variant for tables without bookmarks.
#include "SQLEngine/ETree/Relational/ETTable.h"

#include <atomic>
#include <cstring>

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnsView.h"
#include "DSI/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETDataRequest.h"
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
        const quarn_int32 TABLE_DIR_FIRST = 0;
        const quarn_int32 TABLE_DIR_ABSOLUTE = 4;

        /// The process's caches are executor temporary tables until another
        /// factory is set.
        Support::AutoPtr<ETTableCache> MakeTemporaryTableCache(DSIExtExecutorContext* in_executorContext,
                                                              DSI::DSIColumnsView* in_columns,
                                                              ETRelationalExpr* in_reader,
                                                              bool in_compress)
        {
            const std::atomic<bool>* isCanceled =
                (nullptr == in_executorContext) ? nullptr : in_executorContext->GetCancelFlag();
            DSIExtDataEngineContext* engine =
                (nullptr == in_executorContext) ? nullptr : in_executorContext->GetDataEngineContext();
            return Support::MakeAutoPtr<ETTemporaryTableCache>((nullptr == engine) ? nullptr : engine->GetStatement(),
                                                           ETMemoryReservation::ContextFor(nullptr, engine), in_columns,
                                                           in_reader, in_compress, isCanceled);
        }

        ETCachedTable::CacheFactory& ProcessCacheFactory()
        {
            static ETCachedTable::CacheFactory s_factory(&MakeTemporaryTableCache);
            return s_factory;
        }
    }

    ETTable::ETTable(Support::SharedPtr<DSIExtSimpleResultSet> in_table, bool in_outerJoin) :
        m_deiTable(std::move(in_table)), m_isOuterJoin(in_outerJoin), m_hasCurrentRow(false), m_isOpen(false)
    {
        if (m_deiTable.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETTable::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitTable(this);
    }

    ETNode* ETTable::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    quarn_wstring ETTable::GetLogString() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        quarn_wstring catalog;
        quarn_wstring schema;
        quarn_wstring table;
        m_deiTable->GetCatalogName(catalog);
        m_deiTable->GetSchemaName(schema);
        m_deiTable->GetTableName(table);
        quarn_wstring tmpStr;
        tmpStr += catalog;
        tmpStr += quarn_wstring(u".");
        tmpStr += schema;
        tmpStr += quarn_wstring(u".");
        QUARN_ASSERT(table.GetLength() > 0);
        tmpStr += table;
        quarn_wstring result(u"ETTable: ");
        result += tmpStr;
        return result;
    }

    void ETTable::Open(const Context& in_context)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->SetCursorType(in_context.GetCursorType());
        m_isOpen = true;
    }

    void ETTable::Close()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->CloseCursor();
        m_isOpen = false;
    }

    void ETTable::Reset()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->Reset();
        m_hasCurrentRow = false;
    }

    bool ETTable::DoMove(const ETMoveRequest& in_request)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_hasCurrentRow = m_deiTable->Move(in_request.m_direction, in_request.m_offset);
        return m_hasCurrentRow;
    }

    bool ETTable::RetrieveNullRow(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (!m_isOuterJoin || m_hasCurrentRow)
        {
            return false;
        }
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        io_request.GetSqlData()->SetNull(true);
        return true;
    }

    bool ETTable::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        if (RetrieveNullRow(in_column, io_request))
        {
            return false;
        }
        return m_deiTable->RetrieveData(in_column, io_request.GetSqlData(),
                                        static_cast<quarn_signed_native>(io_request.GetOffset()),
                                        static_cast<quarn_unsigned_native>(io_request.GetMaxSize()));
    }

    bool ETTable::MarkCell(quarn_uint16 in_column)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        if (m_isOuterJoin && !m_hasCurrentRow)
        {
            return false;
        }
        m_deiTable->MarkCell(&in_column);
        return false;
    }

    DSI::IColumns* ETTable::GetColumns()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetSelectColumns();
    }

    DSI::IColumn* ETTable::GetColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetSelectColumns()->GetColumn(in_column);
    }

    quarn_uint16 ETTable::GetColumnCount() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetSelectColumns()->GetColumnCount();
    }

    bool ETTable::GetDataNeeded(quarn_uint16 in_column)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetDataNeeded(in_column);
    }

    bool ETTable::GetRowCount(quarn_uint64& out_rowCount)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->TryGetRowCount(out_rowCount);
    }

    bool ETTable::IsOffsetSupported() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->IsOffsetSupported();
    }

    quarn_uint16 ETTable::GetBookmarkSize() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetBookmarkSize();
    }

    void ETTable::GetBookmark(quarn_uint8* out_bookmark)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->GetBookmark(out_bookmark);
    }

    void ETTable::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_hasCurrentRow = m_deiTable->GotoBookmark(in_bookmark);
    }

    void ETTable::AppendRow()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->AppendRow();
    }

    void ETTable::DeleteRow()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->DeleteRow();
    }

    void ETTable::OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnFinishDMLBatch(out_result);
    }

    void ETTable::OnFinishRowUpdate()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnFinishRowUpdate();
    }

    void ETTable::OnStartDMLBatch(quarn_int32 in_kind,
                                  quarn_signed_native in_rowCount,
                                  const std::vector<quarn_uint16>& in_requestedColumns)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnStartDMLBatch(in_kind, in_rowCount, in_requestedColumns);
    }

    void ETTable::OnStartRowUpdate()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnStartRowUpdate();
    }

    bool ETTable::HasUnsentChanges() const
    {
        return !m_deiTable.IsNull() && m_deiTable->HasUnsentChanges();
    }

    quarn_uint64 ETTable::GetDroppedChangeCount() const
    {
        return m_deiTable.IsNull() ? 0 : m_deiTable->GetDroppedChangeCount();
    }

    bool ETTable::WriteData(quarn_uint16 in_column,
                            Support::SqlData* in_sqlData,
                            quarn_signed_native in_offset,
                            bool in_isDefault)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        QUARN_ASSERT(in_isDefault ? (NULL == in_sqlData) : (NULL != in_sqlData));
        return m_deiTable->WriteData(in_column, in_sqlData, in_offset, in_isDefault);
    }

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
        m_reader.Reset(new ETTable(m_deiTable, m_isOuterJoin));
        m_cache = factory(m_executorContext, m_cachedColumns.Get(), m_reader.Get(), m_compress);
        QUARN_ASSERT(m_cache);
        for (const auto& entry : m_columnMap)
        {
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
        if (m_isCaching && !m_cache && !m_isCountOnly)
        {
            InitializeCache();
        }
        if (!m_isExhausted && !wasOpen)
        {
            ETTable::Open(in_context);
        }
    }

    void ETCachedTable::Close()
    {
        m_currentRow = -1;
        m_isOpen = false;
        if (!m_isCaching || m_isExhausted)
        {
            ETTable::Close();
        }
        if (m_isCaching && !IsMarked())
        {
            FreeCache();
        }
    }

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
        const bool keep =
            !m_isCountOnly && (m_bookmarkTaken || (m_bookmarkSizeTaken && (4 != m_deiTable->GetBookmarkSize())));
        if (!keep)
        {
            m_isCaching = false;
        }
    }
}
}
