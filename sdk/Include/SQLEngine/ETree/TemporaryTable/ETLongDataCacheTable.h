// ETLongDataCacheTable: the long-data cache table of the executor's
// temporary tables. It keeps whole long values, copied from the relational
// node or the data store result the served table is filled from.
#pragma once

#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IResult;
}
namespace SQLEngine
{
    class ETRelationalExpr;

    class ETLongDataCacheTable : public DSI::LongDataCacheTable
    {
    public:
        /// Values come from the relational node (not owned; it outlives
        /// the table). The connection (may be null: the process's) gives the
        /// factories of the cache's values.
        ETLongDataCacheTable(DSI::IConnection* in_connection, DSI::IMemoryContext* in_memoryContext,
                             Support::AutoPtr<DSI::LongDataColumnMapping> in_mapping,
                             Support::AutoPtr<DSI::TemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                             quarn_uint64 in_hintBlockSize, Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant,
                             bool in_useCompression, DSI::MemoryManager* in_memoryManager = nullptr);

        /// Values come from the result (not owned; it outlives the table).
        ETLongDataCacheTable(DSI::IConnection* in_connection, DSI::IMemoryContext* in_memoryContext,
                             Support::AutoPtr<DSI::LongDataColumnMapping> in_mapping,
                             Support::AutoPtr<DSI::TemporaryTableInfo> in_info, DSI::IResult* in_source,
                             quarn_uint64 in_hintBlockSize, Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant,
                             bool in_useCompression, DSI::MemoryManager* in_memoryManager = nullptr);

        ~ETLongDataCacheTable() override;

    protected:
        /// The piece of the source's current value from in_offset, at most
        /// in_chunkSize bytes; true while more remains.
        bool RetrieveSourceDataToCache(quarn_uint16 in_sourceColumn, Support::SqlData* io_data, quarn_int32 in_offset,
                                       quarn_int32 in_chunkSize) override;

    private:
        ETRelationalExpr* m_relationalSource;
        DSI::IResult* m_resultSource;
    };
}
}
