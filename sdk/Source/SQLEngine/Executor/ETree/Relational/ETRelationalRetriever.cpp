// ETRelationalRetriever: the data requests of a copy into a temporary table.
#include "SQLEngine/ETree/ETRelationalRetriever.h"

#include "DSI/DSIColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETRelationalRetriever::InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests)
    {
        QUARN_ASSERT(in_columns);
        QUARN_ASSERT(io_dataRequests.empty());
        const quarn_uint16 count = in_columns->GetColumnCount();
        io_dataRequests.reserve(count);
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            Support::SqlTypeMetadata* metadata = in_columns->GetColumn(column)->GetMetadata();
            io_dataRequests.emplace_back(metadata, false);
            io_dataRequests.back().SetMaxSize(metadata->IsLOBType() ? MAX_CACHED_LOB_SIZE : -1);
        }
    }
}
}
