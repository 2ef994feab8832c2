// ETRelationalCache: an uncorrelated operand read once into an executor
// temporary table and replayed after every Reset.
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/TemporaryTable/ETStandaloneMemoryContext.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The cache's block size hint, the blocks it keeps resident at most, and
    /// the blocks it owns at least.
    constexpr quarn_uint64 RELATION_CACHE_BLOCK_SIZE = 16384;
    constexpr quarn_uint64 RELATION_CACHE_SWAP_BLOCKS = 4;
    constexpr size_t RELATION_CACHE_MIN_BLOCKS = 1;

    const std::atomic<bool> s_cacheNeverCanceled(false);
}

    ETRelationalCache::ETRelationalCache(Support::AutoPtr<ETRelationalExpr> in_operand,
                                         Support::AutoPtr<DSI::DSIResultSetColumns> in_columns,
                                         DSIExtExecutorContext* in_executorContext,
                                         bool in_compress,
                                         DSI::MemoryManager* in_memoryManager) :
        m_operand(std::move(in_operand)),
        m_columns(std::move(in_columns)),
        m_memoryManager((nullptr != in_memoryManager) ? in_memoryManager : DSI::MemoryManager::GetInstance()),
        m_memoryRequester(nullptr),
        m_executorContext(in_executorContext),
        m_fillCount(0),
        m_compress(in_compress),
        m_isFilled(false),
        m_rewind(true),
        m_onRow(false)
    {
        if (m_operand.IsNull() || m_columns.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        DSIExtDataEngineContext* engine =
            (nullptr == m_executorContext) ? nullptr : m_executorContext->GetDataEngineContext();
        DSI::IMemoryContext* memoryContext = (nullptr == engine) ? nullptr : engine->GetMemoryContext();
        if (nullptr == memoryContext)
        {
            m_ownContext = Support::MakeAutoPtr<ETStandaloneMemoryContext>();
            memoryContext = m_ownContext.Get();
        }
        m_memoryRequester = memoryContext;
        // A long value beyond the row's prefix is found again through the
        // operand's bookmark, or kept in the table's cache when it has none.
        DSI::IStatement* statement = (nullptr == engine) ? nullptr : engine->GetStatement();
        m_cache = ETRelationalRetriever::CreateTable(statement, memoryContext, m_columns.Get(), m_operand.Get(),
                                                     m_compress, RELATION_CACHE_BLOCK_SIZE, RELATION_CACHE_SWAP_BLOCKS,
                                                     RELATION_CACHE_MIN_BLOCKS, true, m_memoryManager);
    }

    ETRelationalCache::~ETRelationalCache()
    {
        m_cache.Reset();
        if (m_ownContext)
        {
            m_memoryManager->CleanupMemoryRecords(m_ownContext.Get());
        }
    }

    void ETRelationalCache::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitRelationalCache(this);
    }

    ETNode* ETRelationalCache::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    quarn_wstring ETRelationalCache::GetLogString() const { return quarn_wstring(u"ETRelationalCache"); }

    void ETRelationalCache::Open(const Context&)
    {
        if (!m_isFilled)
        {
            m_cache->CloseCursor();
            m_operand->Open(Context::ForCursorType(DSI::DSI_FORWARD_ONLY));
            const std::atomic<bool>* canceled =
                (nullptr == m_executorContext) ? nullptr : m_executorContext->GetCancelFlag();
            ETRelationalRetriever::RetrieveAll(m_columns.Get(), m_operand.Get(), m_cache.Get(),
                                               (nullptr == canceled) ? &s_cacheNeverCanceled : canceled);
            m_isFilled = true;
            ++m_fillCount;
        }
        m_operand->Reset();
        Reset();
    }

    void ETRelationalCache::Close()
    {
        if (m_operand->IsOpen())
        {
            m_operand->Close();
        }
        if (m_isFilled)
        {
            m_isFilled = false;
            m_cache->CloseCursor();
        }
        m_rewind = true;
        m_onRow = false;
    }

    bool ETRelationalCache::DoMove(const ETMoveRequest& in_request)
    {
        if ((nullptr != m_executorContext) && (nullptr != m_executorContext->GetCancelFlag()))
        {
            CheckAndThrowIfCanceled(*m_executorContext->GetCancelFlag());
        }
        if (!m_isFilled)
        {
            QR_THROW_INVALID_OPERATION("Move");
        }
        m_onRow = false;
        m_onRow = MoveCache(in_request);
        return m_onRow;
    }

    bool ETRelationalCache::MoveCache(const ETMoveRequest& in_request)
    {
        using Table = DSI::TemporaryTable;
        if (m_rewind)
        {
            m_rewind = false;
            return m_cache->Move(Table::DIR_FIRST, 0);
        }
        const quarn_signed_native offset = in_request.m_offset;
        switch (in_request.m_direction)
        {
            case Table::DIR_NEXT:
                // Next by more than one row skips the rows between.
                return (offset > 1) ? m_cache->Move(Table::DIR_RELATIVE, offset) : m_cache->Move(Table::DIR_NEXT, 1);
            case Table::DIR_ABSOLUTE:
                if (offset < 0)
                {
                    // Before the first row: past every row.
                    return m_cache->Move(Table::DIR_LAST, 0) && m_cache->Move(Table::DIR_NEXT, 1);
                }
                return m_cache->Move(Table::DIR_ABSOLUTE, offset);
            default:
                return m_cache->Move(in_request.m_direction, offset);
        }
    }

    bool ETRelationalCache::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (!m_isFilled || !m_onRow)
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        return m_cache->RetrieveData(in_column, io_request.GetSqlData(),
                                     static_cast<quarn_signed_native>(io_request.GetOffset()),
                                     static_cast<quarn_unsigned_native>(io_request.GetMaxSize()));
    }

    DSI::IColumn* ETRelationalCache::GetColumn(quarn_uint16 in_column)
    {
        return (in_column < m_columns->GetColumnCount()) ? m_columns->GetColumn(in_column) : nullptr;
    }

    DSI::IColumns* ETRelationalCache::GetColumns() { return m_columns.Get(); }

    quarn_uint16 ETRelationalCache::GetColumnCount() const { return m_columns->GetColumnCount(); }

    bool ETRelationalCache::GetRowCount(quarn_uint64& out_rowCount)
    {
        if (!m_isFilled)
        {
            return false;
        }
        out_rowCount = m_cache->GetRowCount();
        return true;
    }
}
}
