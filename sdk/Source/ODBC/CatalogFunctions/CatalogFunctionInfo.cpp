// The catalog functions' table: the metadata table of each id, its log name,
// and which of its arguments accept search patterns.
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"

#include <initializer_list>

#include "ODBC/ODBCExceptions.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::DSI;

namespace CatalogFunctionInfoDetail
{
    const char* const CFI_NAMES[CatalogFunctionInfo::CATALOG_FUNCTION_COUNT] = {
        "SQLTables",          "SQLTables (catalogs)", "SQLTables (schemas)", "SQLTables (table types)",
        "SQLTablePrivileges", "SQLColumns",           "SQLColumnPrivileges", "SQLForeignKeys",
        "SQLPrimaryKeys",     "SQLSpecialColumns",    "SQLStatistics",       "SQLProcedures",
        "SQLProcedureColumns", "SQLGetTypeInfo"};

    bool CfiHolds(std::initializer_list<quarn_int32> in_tags, quarn_int32 in_tag)
    {
        for (const quarn_int32 tag : in_tags)
        {
            if (tag == in_tag)
            {
                return true;
            }
        }
        return false;
    }
}

using namespace CatalogFunctionInfoDetail;

DSIMetadataTableId CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(quarn_int32 in_catalogFunctionId)
{
    if ((in_catalogFunctionId < 0) || (in_catalogFunctionId >= CATALOG_FUNCTION_COUNT))
    {
        QUARN_THROW(ODBCInternalException(u"MetadataTableIDNotFoundForCatalogFunctionId"));
    }
    return static_cast<DSIMetadataTableId>(in_catalogFunctionId);
}

const char* CatalogFunctionInfo::GetName(quarn_int32 in_catalogFunctionId)
{
    return ((in_catalogFunctionId < 0) || (in_catalogFunctionId >= CATALOG_FUNCTION_COUNT))
               ? "Unknown"
               : CFI_NAMES[in_catalogFunctionId];
}

bool CatalogPatternFilterMap::SupportsSearchPattern(quarn_int32 in_catalogFunctionId, quarn_int32 in_columnTag)
{
    QUARN_ASSERT((in_catalogFunctionId >= 0) && (in_catalogFunctionId < CatalogFunctionInfo::CATALOG_FUNCTION_COUNT));
    switch (in_catalogFunctionId)
    {
        case DSI_MDT_TABLES:
        case DSI_MDT_TABLE_PRIVILEGES:
            return CfiHolds({DSI_SCHEMA_NAME_COLUMN_TAG, DSI_TABLE_NAME_COLUMN_TAG}, in_columnTag);
        case DSI_MDT_SCHEMAS:
            return DSI_SCHEMA_NAME_COLUMN_TAG == in_columnTag;
        case DSI_MDT_COLUMNS:
            return CfiHolds({DSI_SCHEMA_NAME_COLUMN_TAG, DSI_TABLE_NAME_COLUMN_TAG, DSI_COLUMN_NAME_COLUMN_TAG},
                            in_columnTag);
        case DSI_MDT_COLUMN_PRIVILEGES:
            return DSI_COLUMN_NAME_COLUMN_TAG == in_columnTag;
        case DSI_MDT_PROCEDURES:
            return CfiHolds({DSI_SCHEMA_NAME_COLUMN_TAG, DSI_PROCEDURE_NAME_COLUMN_TAG}, in_columnTag);
        case DSI_MDT_PROCEDURE_COLUMNS:
            return CfiHolds({DSI_SCHEMA_NAME_COLUMN_TAG, DSI_PROCEDURE_NAME_COLUMN_TAG, DSI_COLUMN_NAME_COLUMN_TAG},
                            in_columnTag);
        default:
            return false;
    }
}
