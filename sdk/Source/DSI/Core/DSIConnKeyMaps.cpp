// The maps from ODBC connection attributes and information types to DSI
// connection keys.  An information type maps to the key named after it
// ("SQL_" becomes "DSI_CONN_"), except the conversion types, whose keys are
// "DSI_CONN_SUPPORTED_SQL_<type>_CONVERSIONS", and the database name, which
// is the current catalog.
#include "DSI/DSIConnProperties.h"

#include "Support/QuarnAssert.h"

#include <map>
#include <string>

namespace Quarn
{
namespace DSI
{
namespace ConnKeyMapsDetail
{
    struct InfoTypeName
    {
        quarn_int32 m_infoType;
        const char* m_name;
    };

    constexpr InfoTypeName s_infoTypes[] = {
        {1, "SQL_MAX_CONCURRENT_ACTIVITIES"},
        {6, "SQL_DRIVER_NAME"},
        {7, "SQL_DRIVER_VER"},
        {11, "SQL_ROW_UPDATES"},
        {13, "SQL_SERVER_NAME"},
        {14, "SQL_SEARCH_PATTERN_ESCAPE"},
        {15, "SQL_ODBC_SQL_CONFORMANCE"},
        {16, "SQL_DATABASE_NAME"},
        {17, "SQL_DBMS_NAME"},
        {18, "SQL_DBMS_VER"},
        {19, "SQL_ACCESSIBLE_TABLES"},
        {20, "SQL_ACCESSIBLE_PROCEDURES"},
        {21, "SQL_PROCEDURES"},
        {22, "SQL_CONCAT_NULL_BEHAVIOR"},
        {23, "SQL_CURSOR_COMMIT_BEHAVIOR"},
        {24, "SQL_CURSOR_ROLLBACK_BEHAVIOR"},
        {25, "SQL_DATA_SOURCE_READ_ONLY"},
        {26, "SQL_DEFAULT_TXN_ISOLATION"},
        {27, "SQL_EXPRESSIONS_IN_ORDERBY"},
        {28, "SQL_IDENTIFIER_CASE"},
        {29, "SQL_IDENTIFIER_QUOTE_CHAR"},
        {30, "SQL_MAX_COLUMN_NAME_LEN"},
        {31, "SQL_MAX_CURSOR_NAME_LEN"},
        {32, "SQL_MAX_SCHEMA_NAME_LEN"},
        {33, "SQL_MAX_PROCEDURE_NAME_LEN"},
        {34, "SQL_MAX_CATALOG_NAME_LEN"},
        {35, "SQL_MAX_TABLE_NAME_LEN"},
        {36, "SQL_MULT_RESULT_SETS"},
        {37, "SQL_MULTIPLE_ACTIVE_TXN"},
        {38, "SQL_OUTER_JOINS"},
        {39, "SQL_SCHEMA_TERM"},
        {40, "SQL_PROCEDURE_TERM"},
        {41, "SQL_CATALOG_NAME_SEPARATOR"},
        {42, "SQL_CATALOG_TERM"},
        {45, "SQL_TABLE_TERM"},
        {46, "SQL_TXN_CAPABLE"},
        {47, "SQL_USER_NAME"},
        {48, "SQL_CONVERT_FUNCTIONS"},
        {49, "SQL_NUMERIC_FUNCTIONS"},
        {50, "SQL_STRING_FUNCTIONS"},
        {51, "SQL_SYSTEM_FUNCTIONS"},
        {52, "SQL_TIMEDATE_FUNCTIONS"},
        {53, "SQL_CONVERT_BIGINT"},
        {54, "SQL_CONVERT_BINARY"},
        {55, "SQL_CONVERT_BIT"},
        {56, "SQL_CONVERT_CHAR"},
        {57, "SQL_CONVERT_DATE"},
        {58, "SQL_CONVERT_DECIMAL"},
        {59, "SQL_CONVERT_DOUBLE"},
        {60, "SQL_CONVERT_FLOAT"},
        {61, "SQL_CONVERT_INTEGER"},
        {62, "SQL_CONVERT_LONGVARCHAR"},
        {63, "SQL_CONVERT_NUMERIC"},
        {64, "SQL_CONVERT_REAL"},
        {65, "SQL_CONVERT_SMALLINT"},
        {66, "SQL_CONVERT_TIME"},
        {67, "SQL_CONVERT_TIMESTAMP"},
        {68, "SQL_CONVERT_TINYINT"},
        {69, "SQL_CONVERT_VARBINARY"},
        {70, "SQL_CONVERT_VARCHAR"},
        {71, "SQL_CONVERT_LONGVARBINARY"},
        {72, "SQL_TXN_ISOLATION_OPTION"},
        {73, "SQL_INTEGRITY"},
        {74, "SQL_CORRELATION_NAME"},
        {75, "SQL_NON_NULLABLE_COLUMNS"},
        {82, "SQL_BOOKMARK_PERSISTENCE"},
        {85, "SQL_NULL_COLLATION"},
        {86, "SQL_ALTER_TABLE"},
        {87, "SQL_COLUMN_ALIAS"},
        {88, "SQL_GROUP_BY"},
        {89, "SQL_KEYWORDS"},
        {90, "SQL_ORDER_BY_COLUMNS_IN_SELECT"},
        {91, "SQL_SCHEMA_USAGE"},
        {92, "SQL_CATALOG_USAGE"},
        {93, "SQL_QUOTED_IDENTIFIER_CASE"},
        {94, "SQL_SPECIAL_CHARACTERS"},
        {95, "SQL_SUBQUERIES"},
        {96, "SQL_UNION"},
        {97, "SQL_MAX_COLUMNS_IN_GROUP_BY"},
        {98, "SQL_MAX_COLUMNS_IN_INDEX"},
        {99, "SQL_MAX_COLUMNS_IN_ORDER_BY"},
        {100, "SQL_MAX_COLUMNS_IN_SELECT"},
        {101, "SQL_MAX_COLUMNS_IN_TABLE"},
        {102, "SQL_MAX_INDEX_SIZE"},
        {103, "SQL_MAX_ROW_SIZE_INCLUDES_LONG"},
        {104, "SQL_MAX_ROW_SIZE"},
        {105, "SQL_MAX_STATEMENT_LEN"},
        {106, "SQL_MAX_TABLES_IN_SELECT"},
        {107, "SQL_MAX_USER_NAME_LEN"},
        {108, "SQL_MAX_CHAR_LITERAL_LEN"},
        {109, "SQL_TIMEDATE_ADD_INTERVALS"},
        {110, "SQL_TIMEDATE_DIFF_INTERVALS"},
        {112, "SQL_MAX_BINARY_LITERAL_LEN"},
        {113, "SQL_LIKE_ESCAPE_CLAUSE"},
        {114, "SQL_CATALOG_LOCATION"},
        {115, "SQL_OJ_CAPABILITIES"},
        {117, "SQL_ALTER_DOMAIN"},
        {118, "SQL_SQL_CONFORMANCE"},
        {119, "SQL_DATETIME_LITERALS"},
        {120, "SQL_BATCH_ROW_COUNT"},
        {121, "SQL_BATCH_SUPPORT"},
        {122, "SQL_CONVERT_WCHAR"},
        {123, "SQL_CONVERT_INTERVAL_DAY_TIME"},
        {124, "SQL_CONVERT_INTERVAL_YEAR_MONTH"},
        {125, "SQL_CONVERT_WLONGVARCHAR"},
        {126, "SQL_CONVERT_WVARCHAR"},
        {127, "SQL_CREATE_ASSERTION"},
        {128, "SQL_CREATE_CHARACTER_SET"},
        {129, "SQL_CREATE_COLLATION"},
        {130, "SQL_CREATE_DOMAIN"},
        {131, "SQL_CREATE_SCHEMA"},
        {132, "SQL_CREATE_TABLE"},
        {133, "SQL_CREATE_TRANSLATION"},
        {134, "SQL_CREATE_VIEW"},
        {136, "SQL_DROP_ASSERTION"},
        {137, "SQL_DROP_CHARACTER_SET"},
        {138, "SQL_DROP_COLLATION"},
        {139, "SQL_DROP_DOMAIN"},
        {140, "SQL_DROP_SCHEMA"},
        {141, "SQL_DROP_TABLE"},
        {142, "SQL_DROP_TRANSLATION"},
        {143, "SQL_DROP_VIEW"},
        {144, "SQL_DYNAMIC_CURSOR_ATTRIBUTES1"},
        {145, "SQL_DYNAMIC_CURSOR_ATTRIBUTES2"},
        {146, "SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1"},
        {147, "SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2"},
        {148, "SQL_INDEX_KEYWORDS"},
        {149, "SQL_INFO_SCHEMA_VIEWS"},
        {150, "SQL_KEYSET_CURSOR_ATTRIBUTES1"},
        {151, "SQL_KEYSET_CURSOR_ATTRIBUTES2"},
        {153, "SQL_PARAM_ARRAY_ROW_COUNTS"},
        {154, "SQL_PARAM_ARRAY_SELECTS"},
        {155, "SQL_SQL92_DATETIME_FUNCTIONS"},
        {156, "SQL_SQL92_FOREIGN_KEY_DELETE_RULE"},
        {157, "SQL_SQL92_FOREIGN_KEY_UPDATE_RULE"},
        {158, "SQL_SQL92_GRANT"},
        {159, "SQL_SQL92_NUMERIC_VALUE_FUNCTIONS"},
        {160, "SQL_SQL92_PREDICATES"},
        {161, "SQL_SQL92_RELATIONAL_JOIN_OPERATORS"},
        {162, "SQL_SQL92_REVOKE"},
        {163, "SQL_SQL92_ROW_VALUE_CONSTRUCTOR"},
        {164, "SQL_SQL92_STRING_FUNCTIONS"},
        {165, "SQL_SQL92_VALUE_EXPRESSIONS"},
        {167, "SQL_STATIC_CURSOR_ATTRIBUTES1"},
        {168, "SQL_STATIC_CURSOR_ATTRIBUTES2"},
        {169, "SQL_AGGREGATE_FUNCTIONS"},
        {170, "SQL_DDL_INDEX"},
        {172, "SQL_INSERT_STATEMENT"},
        {173, "SQL_CONVERT_GUID"},
        {10001, "SQL_CURSOR_SENSITIVITY"},
        {10002, "SQL_DESCRIBE_PARAMETER"},
        {10003, "SQL_CATALOG_NAME"},
        {10004, "SQL_COLLATION_SEQ"},
        {10005, "SQL_MAX_IDENTIFIER_LEN"},
        {10022, "SQL_MAX_ASYNC_CONCURRENT_STATEMENTS"},
    };

    /// The DSI key name of an information type's ODBC name.
    std::string KeyNameFor(const std::string& in_infoName)
    {
        const std::string convert = "SQL_CONVERT_";
        const std::string rest = in_infoName.substr(4);
        if (0 == in_infoName.compare(0, convert.size(), convert) && "SQL_CONVERT_FUNCTIONS" != in_infoName)
        {
            return "DSI_CONN_SUPPORTED_SQL_" + in_infoName.substr(convert.size()) + "_CONVERSIONS";
        }
        if ("SQL_DATABASE_NAME" == in_infoName)
        {
            return "DSI_CONN_CURRENT_CATALOG";
        }
        return "DSI_CONN_" + rest;
    }

    std::map<quarn_int32, quarn_int32> MakeInfoTypeMap()
    {
        std::map<std::string, quarn_int32> keysByName;
        for (quarn_int32 key = 0; key <= 186; ++key)
        {
            quarn_string name;
            DSIConnProperties::GetPropertyName(key).GetAsAnsiString(name);
            keysByName.emplace(name, key);
        }
        std::map<quarn_int32, quarn_int32> map;
        for (const InfoTypeName& entry : s_infoTypes)
        {
            const auto it = keysByName.find(KeyNameFor(entry.m_name));
            // Every listed information type names a key.
            QUARN_ASSERT(keysByName.end() != it);
            map.emplace(entry.m_infoType, it->second);
        }
        return map;
    }

    bool Find(const std::map<quarn_int32, quarn_int32>& in_map, quarn_int32 in_id, quarn_int32& out_key)
    {
        const auto it = in_map.find(in_id);
        if (in_map.end() == it)
        {
            return false;
        }
        out_key = it->second;
        return true;
    }
}

bool DSIConnProperties::GetKeyForAttribute(quarn_int32 in_attribute, quarn_int32& out_key)
{
    // Attributes 122 and 123 have no name in the ODBC headers of this system.
    static const std::map<quarn_int32, quarn_int32> s_attributes = {
        {101, DSI_CONN_ACCESS_MODE}, {115, DSI_CONN_ANSI_APP}, {10001, DSI_CONN_AUTO_IPD},
        {102, DSI_CONN_AUTOCOMMIT}, {1209, DSI_CONN_CONNECTION_DEAD}, {113, DSI_CONN_CONNECTION_TIMEOUT},
        {109, DSI_CONN_CURRENT_CATALOG}, {103, DSI_CONN_LOGIN_TIMEOUT}, {112, DSI_CONN_PACKET_SIZE},
        {111, DSI_CONN_QUIET_MODE}, {108, DSI_CONN_TRANSACTION_ISOLATION}, {122, DSI_CONN_CONNECTION_STRING},
        {123, DSI_CONN_REFRESH_MODEL}, {106, DSI_CONN_TRANSLATE_LIB}, {107, DSI_CONN_TRANSLATE_OPTION}};
    return ConnKeyMapsDetail::Find(s_attributes, in_attribute, out_key);
}

bool DSIConnProperties::GetKeyForInfoType(quarn_int32 in_infoType, quarn_int32& out_key)
{
    static const std::map<quarn_int32, quarn_int32> s_infoTypes = ConnKeyMapsDetail::MakeInfoTypeMap();
    return ConnKeyMapsDetail::Find(s_infoTypes, in_infoType, out_key);
}
}
}

const char* Quarn::DSI::DSIConnProperties::GetInfoTypeName(quarn_int32 in_infoType)
{
    for (const Quarn::DSI::ConnKeyMapsDetail::InfoTypeName& entry : Quarn::DSI::ConnKeyMapsDetail::s_infoTypes)
    {
        if (entry.m_infoType == in_infoType)
        {
            return entry.m_name;
        }
    }
    return nullptr;
}
