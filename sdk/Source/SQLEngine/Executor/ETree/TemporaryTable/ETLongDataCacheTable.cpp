// ETLongDataCacheTable: whole long values read from a relational node or a
// data store result into the long-data cache.
#include "SQLEngine/ETree/TemporaryTable/ETLongDataCacheTable.h"

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Reads from a relational node. Leaving m_resultSource null is what makes
    // RetrieveSourceDataToCache take the node's path, so in_source must not be null.
    ETLongDataCacheTable::ETLongDataCacheTable(DSI::IConnection* in_connection, DSI::IMemoryContext* in_memoryContext,
                                               Support::AutoPtr<DSI::LongDataColumnMapping> in_mapping,
                                               Support::AutoPtr<DSI::TemporaryTableInfo> in_info,
                                               ETRelationalExpr* in_source, quarn_uint64 in_hintBlockSize,
                                               Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant,
                                               bool in_useCompression, DSI::MemoryManager* in_memoryManager) :
        DSI::LongDataCacheTable(in_memoryContext, in_connection, std::move(in_mapping), std::move(in_info),
                                in_hintBlockSize, std::move(in_swapAssistant), in_useCompression, in_memoryManager),
        m_relationalSource(in_source),
        m_resultSource(nullptr)
    {
    }

    // The counterpart for a data store result: here m_relationalSource is null, and the result is
    // the source of every read.
    ETLongDataCacheTable::ETLongDataCacheTable(DSI::IConnection* in_connection, DSI::IMemoryContext* in_memoryContext,
                                               Support::AutoPtr<DSI::LongDataColumnMapping> in_mapping,
                                               Support::AutoPtr<DSI::TemporaryTableInfo> in_info,
                                               DSI::IResult* in_source, quarn_uint64 in_hintBlockSize,
                                               Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant,
                                               bool in_useCompression, DSI::MemoryManager* in_memoryManager) :
        DSI::LongDataCacheTable(in_memoryContext, in_connection, std::move(in_mapping), std::move(in_info),
                                in_hintBlockSize, std::move(in_swapAssistant), in_useCompression, in_memoryManager),
        m_relationalSource(nullptr),
        m_resultSource(in_source)
    {
    }

    ETLongDataCacheTable::~ETLongDataCacheTable() = default;

    // Fetches one piece of a source cell into io_data, starting at in_offset and sized by
    // in_chunkSize. The return value is passed on unchanged from whichever source was set at
    // construction.
    bool ETLongDataCacheTable::RetrieveSourceDataToCache(quarn_uint16 in_sourceColumn, Support::SqlData* io_data,
                                                         quarn_int32 in_offset, quarn_int32 in_chunkSize)
    {
        QUARN_ASSERT(io_data);
        // A non-null node decides the path, so the two constructors must keep exactly one source
        // set.
        if (nullptr != m_relationalSource)
        {
            // The node takes its target, offset and size bundled in a request. The request lives
            // on the stack, for the length of this one call.
            ETDataRequest request(io_data, in_offset, in_chunkSize);
            return m_relationalSource->RetrieveData(in_sourceColumn, request);
        }
        // Without a node the result is the last choice, and it is about to be dereferenced.
        QUARN_ASSERT(m_resultSource);
        // A result takes the same values as separate arguments of native width, hence the casts
        // from 32 bits.
        return m_resultSource->RetrieveData(in_sourceColumn, io_data, static_cast<quarn_signed_native>(in_offset),
                                            static_cast<quarn_unsigned_native>(in_chunkSize));
    }
}
}
