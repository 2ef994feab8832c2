// The long-data cache of a join input: its values come from the input's current row.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    // The source is held as a plain pointer that this class never deletes, so it has to outlive
    // its use by the cache.
    JoinLongDataCache::JoinLongDataCache(ETRelationalExpr* in_source) : DSI::LongDataCache(nullptr), m_source(in_source)
    {
    }

    JoinLongDataCache::JoinLongDataCache(ETRelationalExpr* in_source, Support::AutoPtr<Support::IFile> in_file) :
        DSI::LongDataCache(nullptr, std::move(in_file)), m_source(in_source)
    {
    }

    bool JoinLongDataCache::RetrieveSourceDataToCache(quarn_uint16 in_sourceColumn, Support::SqlData* io_scratch,
                                                      quarn_int32 in_offset, quarn_int32 in_chunkSize)
    {
        // Without a source there is no row to read from, so the call throws before a request is
        // built.
        if (nullptr == m_source)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        ETDataRequest request(io_scratch, in_offset, in_chunkSize);
        // The result is the source's own answer on whether more data follows the requested piece.
        return m_source->RetrieveData(in_sourceColumn, request);
    }
}
}
