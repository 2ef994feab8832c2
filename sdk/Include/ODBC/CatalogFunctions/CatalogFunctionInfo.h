// CatalogFunctionInfo: the catalog functions by id: the data store's metadata
// table each one reads, and the name the connection logs it under.  The ids
// and the metadata tables share their numbers (0 SQLTables to 13
// SQLGetTypeInfo; 1 to 3 are the catalog, schema and table-type lists of
// SQLTables).
#pragma once

#include "DSI/Client/DSIMetadataTypes.h"

namespace Quarn
{
namespace ODBC
{
    namespace CatalogFunctionInfo
    {
        /// The number of catalog function ids.
        constexpr quarn_int32 CATALOG_FUNCTION_COUNT = 14;

        /// "MetadataTableIDNotFoundForCatalogFunctionId" for an id without one.
        DSI::DSIMetadataTableId GetDSIMetadataTableIdForCatalogFunctionId(quarn_int32 in_catalogFunctionId);

        /// "SQLTables", "SQLTables (catalogs)" ... ; "Unknown" outside the ids.
        const char* GetName(quarn_int32 in_catalogFunctionId);
    }

    namespace CatalogPatternFilterMap
    {
        /// Whether the argument of the column tag accepts a search pattern in
        /// the catalog function.
        bool SupportsSearchPattern(quarn_int32 in_catalogFunctionId, quarn_int32 in_columnTag);
    }
}
}
