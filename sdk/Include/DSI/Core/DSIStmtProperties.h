// The statement property keys, their defaults, their limit pairs and the
// ODBC statement attributes stored under them: tables built once, read only.
#pragma once

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"

#include <map>
#include <utility>

namespace Quarn
{
namespace DSI
{
    enum DSIStmtPropertyKey : quarn_int32
    {
        DSI_STMT_ALL = 0,
        DSI_STMT_MAX_LENGTH = 1,
        DSI_STMT_MAX_ROWS = 2,
        DSI_STMT_QUERY_TIMEOUT = 3,
        DSI_STMT_ADVANCED_CURSOR_TYPES = 4,
        DSI_STMT_RETRIEVE_DATA = 5,
        DSI_STMT_ROWSET_SIZE = 6,
        DSI_STMT_MAX_LENGTH_MAX_LIMIT = 100,
        DSI_STMT_MAX_LENGTH_MIN_LIMIT = 101,
        DSI_STMT_MAX_ROWS_MAX_LIMIT = 102,
        DSI_STMT_MAX_ROWS_MIN_LIMIT = 103,
        DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT = 104,
        DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT = 105,
        DSI_STMT_ROWSET_SIZE_MAX_LIMIT = 106,
        DSI_STMT_ROWSET_SIZE_MIN_LIMIT = 107,
        DSI_STMT_NOSCAN = 108
    };

    /// Owned property values by key.
    typedef std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> DSIStmtPropertyMap;

    class DSIStmtProperties
    {
    public:
        static const DSIStmtPropertyMap& GetDefaultProperties();

        /// (maximum key, minimum key) for keys 1, 2, 3 and 6.
        static bool GetLimitKeys(quarn_int32 in_key, std::pair<quarn_int32, quarn_int32>& out_limitKeys);

        /// The key for an ODBC statement attribute the statement stores itself.
        static bool GetKeyForAttribute(quarn_int32 in_attribute, quarn_int32& out_key);

        /// The key's name ("DSI_STMT_MAX_ROWS", ...); empty for an unknown key.
        static const char* GetPropertyName(quarn_int32 in_key);
    };
}
}
