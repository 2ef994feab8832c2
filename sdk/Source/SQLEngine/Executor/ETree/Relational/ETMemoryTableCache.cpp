// ETMemoryTableCache: a cached table's rows in memory, read from its reader
// a block at a time.
#include "SQLEngine/ETree/ETMemoryTableCache.h"

#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETMemoryTableCache::ETMemoryTableCache(DSI::IColumns* in_columns,
                                           ETRelationalExpr* in_reader,
                                           const std::atomic<bool>* in_isCanceled,
                                           DSI::IMemoryContext* in_memoryContext,
                                           DSI::MemoryManager* in_memoryManager) :
        m_store(in_columns, in_memoryContext, in_memoryManager), m_reader(in_reader), m_isCanceled(in_isCanceled)
    {
        QUARN_ASSERT(m_reader);
        // Until the cached table maps them, cache column c is reader column c.
        m_tableColumns.resize(in_columns->GetColumnCount());
        for (quarn_uint16 column = 0; column < m_tableColumns.size(); ++column)
        {
            m_tableColumns[column] = column;
        }
    }

    bool ETMemoryTableCache::Fill()
    {
        if (!m_reader->IsOpen())
        {
            m_reader->Open(ETRelationalExpr::Context::ForCursorType(DSI::DSI_FORWARD_ONLY));
        }
        return m_store.Fill(m_reader, m_tableColumns, FILL_BLOCK_ROWS, m_isCanceled);
    }

    bool ETMemoryTableCache::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        return m_store.Move(in_direction, in_offset);
    }

    bool ETMemoryTableCache::RetrieveData(quarn_uint16 in_cacheColumn,
                                          Support::SqlData* io_data,
                                          quarn_signed_native in_offset,
                                          quarn_unsigned_native in_maxSize)
    {
        ETDataRequest request(io_data, static_cast<quarn_int64>(in_offset), static_cast<quarn_int64>(in_maxSize));
        return m_store.RetrieveData(in_cacheColumn, request);
    }

    void ETMemoryTableCache::SetMappedIndex(quarn_uint16 in_cacheColumn, quarn_uint16 in_tableColumn)
    {
        QUARN_ASSERT(in_cacheColumn < m_tableColumns.size());
        m_tableColumns[in_cacheColumn] = in_tableColumn;
    }
}
}
