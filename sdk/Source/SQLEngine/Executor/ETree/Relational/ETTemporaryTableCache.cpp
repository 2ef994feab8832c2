// ETTemporaryTableCache: a cached table's rows in an executor temporary
// table, filled a block at a time from the reader.
#include "SQLEngine/ETree/Relational/ETTemporaryTableCache.h"

#include "DSI/Core/IResult.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/ETree/TemporaryTable/ETStandaloneMemoryContext.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps rows pulled from a reader in an executor temporary table, so that they can be moved
    // over and read again. Fill brings in one block per call and opens the reader when first
    // needed; Move, RetrieveData and GetRowCount then work on the table alone. The reader is
    // borrowed, while the table and, if the caller gave none, its memory context belong to this
    // object.
    ETTemporaryTableCache::ETTemporaryTableCache(DSI::IStatement* in_statement, DSI::IMemoryContext* in_memoryContext,
                                                 DSI::IColumns* in_columns, ETRelationalExpr* in_reader,
                                                 bool in_compress, const std::atomic<bool>* in_isCanceled,
                                                 DSI::MemoryManager* in_memoryManager) :
        m_memoryManager((nullptr != in_memoryManager) ? in_memoryManager : DSI::MemoryManager::GetInstance()),
        m_reader(in_reader),
        m_isCanceled(in_isCanceled)
    {
        QUARN_ASSERT(m_reader);
        DSI::IMemoryContext* context = in_memoryContext;
        if (nullptr == context)
        {
            // The standalone context is held in a member because the table goes on using it after
            // the constructor ends.
            m_ownContext = Support::MakeAutoPtr<ETStandaloneMemoryContext>();
            context = m_ownContext.Get();
        }
        // Long values are kept in the table's long-data cache: a cached
        // table's reader has no bookmarks to find them again by.
        m_table = ETRelationalRetriever::CreateTable(in_statement, context, in_columns, m_reader, in_compress,
                                                     BLOCK_SIZE_HINT, SWAP_BLOCKS, MIN_BLOCKS, false, m_memoryManager);
    }

    ETTemporaryTableCache::~ETTemporaryTableCache()
    {
        // The table goes first, as it still uses the memory context whose records are cleaned up
        // next.
        m_table.Reset();
        // Only a context created here is cleaned up; one passed in may serve others and is left to
        // its owner.
        if (m_ownContext)
        {
            m_memoryManager->CleanupMemoryRecords(m_ownContext.Get());
        }
    }

    bool ETTemporaryTableCache::Fill()
    {
        // Opening is left to the first Fill, so a cache that is never filled does not open its
        // reader. Forward-only is enough, since going back is done over the stored rows.
        if (!m_reader->IsOpen())
        {
            m_reader->Open(ETRelationalExpr::Context::ForCursorType(DSI::DSI_FORWARD_ONLY));
        }
        // One block is fetched for each call, so a caller that wants all rows has to call again.
        // The cancel flag goes along to be watched during the fetch.
        return m_table->RetrieveBlockFromSource(m_isCanceled);
    }

    quarn_uint64 ETTemporaryTableCache::GetRowCount() { return m_table->GetRowCount(); }

    // Translates a move into the form passed to the table; directions without a case of their own
    // go through unchanged.
    bool ETTemporaryTableCache::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        using Table = DSI::TemporaryTable;
        switch (in_direction)
        {
            case Table::DIR_FIRST:
                // The caller's offset has no meaning for the first row and is replaced by zero.
                return m_table->Move(Table::DIR_FIRST, 0);
            case Table::DIR_NEXT:
                // A step of several rows becomes a relative move: offset 3 is passed as
                // DIR_RELATIVE with 3. Offsets of 1 or less all become a single step.
                return (in_offset > 1) ? m_table->Move(Table::DIR_RELATIVE, in_offset) : m_table->Move(Table::DIR_NEXT, 1);
            case Table::DIR_ABSOLUTE:
                // No row lies before the first.
                return (in_offset >= 0) && m_table->Move(Table::DIR_ABSOLUTE, in_offset);
            default:
                return m_table->Move(in_direction, in_offset);
        }
    }

    bool ETTemporaryTableCache::RetrieveData(quarn_uint16 in_cacheColumn, Support::SqlData* io_data,
                                             quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        return m_table->RetrieveData(in_cacheColumn, io_data, in_offset, in_maxSize);
    }

    // The cache's column numbers may differ from the table's; this ties one to the other.
    void ETTemporaryTableCache::SetMappedIndex(quarn_uint16 in_cacheColumn, quarn_uint16 in_tableColumn)
    {
        m_table->SetMappedIndex(in_cacheColumn, in_tableColumn);
    }
}
}
