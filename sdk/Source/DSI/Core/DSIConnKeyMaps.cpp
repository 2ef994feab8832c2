// The maps from ODBC connection attributes and information types to DSI
// connection keys.  An information type maps to the key named after it
// ("SQL_" becomes "DSI_CONN_"), except the conversion types, whose keys are
// "DSI_CONN_SUPPORTED_SQL_<type>_CONVERSIONS", and the database name, which
// is the current catalog.
#include "DSI/Core/DSIConnProperties.h"

#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

#include <map>
#include <string>

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace DSI
{
namespace ConnKeyMapsDetail
{
    // Two connection attributes the ODBC headers of this system do not name.
    constexpr quarn_int32 ATTR_CONNECTION_STRING = 122;
    constexpr quarn_int32 ATTR_REFRESH_MODEL = 123;

    // One row of the table behind both lookups by information type: MakeInfoTypeMap derives a key
    // name from m_name, and GetInfoTypeName hands it out as it stands. The name is a string
    // literal, so it lives as long as the library and must not be freed.
    struct InfoTypeName
    {
        quarn_int32 m_infoType;
        const char* m_name;
    };

    // Each information type by its ODBC constant, with the name its key is
    // derived from.
#define QUARN_INFO_TYPE(name) {name, #name}
    // The macro takes the number and the spelling from one token, so the two cannot drift apart.
    // The spelling is taken before macro expansion, so it stays as written here even where the
    // ODBC headers define a constant through another name. A new row needs a DSI key whose name is
    // the one KeyNameFor derives, or the assertion in MakeInfoTypeMap fails while the library
    // loads. The table is constexpr and so is ready before any code runs at load time.
    constexpr InfoTypeName s_infoTypes[] = {
        QUARN_INFO_TYPE(SQL_MAX_CONCURRENT_ACTIVITIES),
        QUARN_INFO_TYPE(SQL_DRIVER_NAME),
        QUARN_INFO_TYPE(SQL_DRIVER_VER),
        QUARN_INFO_TYPE(SQL_ROW_UPDATES),
        QUARN_INFO_TYPE(SQL_SERVER_NAME),
        QUARN_INFO_TYPE(SQL_SEARCH_PATTERN_ESCAPE),
        QUARN_INFO_TYPE(SQL_ODBC_SQL_CONFORMANCE),
        QUARN_INFO_TYPE(SQL_DATABASE_NAME),
        QUARN_INFO_TYPE(SQL_DBMS_NAME),
        QUARN_INFO_TYPE(SQL_DBMS_VER),
        QUARN_INFO_TYPE(SQL_ACCESSIBLE_TABLES),
        QUARN_INFO_TYPE(SQL_ACCESSIBLE_PROCEDURES),
        QUARN_INFO_TYPE(SQL_PROCEDURES),
        QUARN_INFO_TYPE(SQL_CONCAT_NULL_BEHAVIOR),
        QUARN_INFO_TYPE(SQL_CURSOR_COMMIT_BEHAVIOR),
        QUARN_INFO_TYPE(SQL_CURSOR_ROLLBACK_BEHAVIOR),
        QUARN_INFO_TYPE(SQL_DATA_SOURCE_READ_ONLY),
        QUARN_INFO_TYPE(SQL_DEFAULT_TXN_ISOLATION),
        QUARN_INFO_TYPE(SQL_EXPRESSIONS_IN_ORDERBY),
        QUARN_INFO_TYPE(SQL_IDENTIFIER_CASE),
        QUARN_INFO_TYPE(SQL_IDENTIFIER_QUOTE_CHAR),
        QUARN_INFO_TYPE(SQL_MAX_COLUMN_NAME_LEN),
        QUARN_INFO_TYPE(SQL_MAX_CURSOR_NAME_LEN),
        QUARN_INFO_TYPE(SQL_MAX_SCHEMA_NAME_LEN),
        QUARN_INFO_TYPE(SQL_MAX_PROCEDURE_NAME_LEN),
        QUARN_INFO_TYPE(SQL_MAX_CATALOG_NAME_LEN),
        QUARN_INFO_TYPE(SQL_MAX_TABLE_NAME_LEN),
        QUARN_INFO_TYPE(SQL_MULT_RESULT_SETS),
        QUARN_INFO_TYPE(SQL_MULTIPLE_ACTIVE_TXN),
        QUARN_INFO_TYPE(SQL_OUTER_JOINS),
        QUARN_INFO_TYPE(SQL_SCHEMA_TERM),
        QUARN_INFO_TYPE(SQL_PROCEDURE_TERM),
        QUARN_INFO_TYPE(SQL_CATALOG_NAME_SEPARATOR),
        QUARN_INFO_TYPE(SQL_CATALOG_TERM),
        QUARN_INFO_TYPE(SQL_TABLE_TERM),
        QUARN_INFO_TYPE(SQL_TXN_CAPABLE),
        QUARN_INFO_TYPE(SQL_USER_NAME),
        QUARN_INFO_TYPE(SQL_CONVERT_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_NUMERIC_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_STRING_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_SYSTEM_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_TIMEDATE_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_CONVERT_BIGINT),
        QUARN_INFO_TYPE(SQL_CONVERT_BINARY),
        QUARN_INFO_TYPE(SQL_CONVERT_BIT),
        QUARN_INFO_TYPE(SQL_CONVERT_CHAR),
        QUARN_INFO_TYPE(SQL_CONVERT_DATE),
        QUARN_INFO_TYPE(SQL_CONVERT_DECIMAL),
        QUARN_INFO_TYPE(SQL_CONVERT_DOUBLE),
        QUARN_INFO_TYPE(SQL_CONVERT_FLOAT),
        QUARN_INFO_TYPE(SQL_CONVERT_INTEGER),
        QUARN_INFO_TYPE(SQL_CONVERT_LONGVARCHAR),
        QUARN_INFO_TYPE(SQL_CONVERT_NUMERIC),
        QUARN_INFO_TYPE(SQL_CONVERT_REAL),
        QUARN_INFO_TYPE(SQL_CONVERT_SMALLINT),
        QUARN_INFO_TYPE(SQL_CONVERT_TIME),
        QUARN_INFO_TYPE(SQL_CONVERT_TIMESTAMP),
        QUARN_INFO_TYPE(SQL_CONVERT_TINYINT),
        QUARN_INFO_TYPE(SQL_CONVERT_VARBINARY),
        QUARN_INFO_TYPE(SQL_CONVERT_VARCHAR),
        QUARN_INFO_TYPE(SQL_CONVERT_LONGVARBINARY),
        QUARN_INFO_TYPE(SQL_TXN_ISOLATION_OPTION),
        QUARN_INFO_TYPE(SQL_INTEGRITY),
        QUARN_INFO_TYPE(SQL_CORRELATION_NAME),
        QUARN_INFO_TYPE(SQL_NON_NULLABLE_COLUMNS),
        QUARN_INFO_TYPE(SQL_BOOKMARK_PERSISTENCE),
        QUARN_INFO_TYPE(SQL_NULL_COLLATION),
        QUARN_INFO_TYPE(SQL_ALTER_TABLE),
        QUARN_INFO_TYPE(SQL_COLUMN_ALIAS),
        QUARN_INFO_TYPE(SQL_GROUP_BY),
        QUARN_INFO_TYPE(SQL_KEYWORDS),
        QUARN_INFO_TYPE(SQL_ORDER_BY_COLUMNS_IN_SELECT),
        QUARN_INFO_TYPE(SQL_SCHEMA_USAGE),
        QUARN_INFO_TYPE(SQL_CATALOG_USAGE),
        QUARN_INFO_TYPE(SQL_QUOTED_IDENTIFIER_CASE),
        QUARN_INFO_TYPE(SQL_SPECIAL_CHARACTERS),
        QUARN_INFO_TYPE(SQL_SUBQUERIES),
        QUARN_INFO_TYPE(SQL_UNION),
        QUARN_INFO_TYPE(SQL_MAX_COLUMNS_IN_GROUP_BY),
        QUARN_INFO_TYPE(SQL_MAX_COLUMNS_IN_INDEX),
        QUARN_INFO_TYPE(SQL_MAX_COLUMNS_IN_ORDER_BY),
        QUARN_INFO_TYPE(SQL_MAX_COLUMNS_IN_SELECT),
        QUARN_INFO_TYPE(SQL_MAX_COLUMNS_IN_TABLE),
        QUARN_INFO_TYPE(SQL_MAX_INDEX_SIZE),
        QUARN_INFO_TYPE(SQL_MAX_ROW_SIZE_INCLUDES_LONG),
        QUARN_INFO_TYPE(SQL_MAX_ROW_SIZE),
        QUARN_INFO_TYPE(SQL_MAX_STATEMENT_LEN),
        QUARN_INFO_TYPE(SQL_MAX_TABLES_IN_SELECT),
        QUARN_INFO_TYPE(SQL_MAX_USER_NAME_LEN),
        QUARN_INFO_TYPE(SQL_MAX_CHAR_LITERAL_LEN),
        QUARN_INFO_TYPE(SQL_TIMEDATE_ADD_INTERVALS),
        QUARN_INFO_TYPE(SQL_TIMEDATE_DIFF_INTERVALS),
        QUARN_INFO_TYPE(SQL_MAX_BINARY_LITERAL_LEN),
        QUARN_INFO_TYPE(SQL_LIKE_ESCAPE_CLAUSE),
        QUARN_INFO_TYPE(SQL_CATALOG_LOCATION),
        QUARN_INFO_TYPE(SQL_OJ_CAPABILITIES),
        QUARN_INFO_TYPE(SQL_ALTER_DOMAIN),
        QUARN_INFO_TYPE(SQL_SQL_CONFORMANCE),
        QUARN_INFO_TYPE(SQL_DATETIME_LITERALS),
        QUARN_INFO_TYPE(SQL_BATCH_ROW_COUNT),
        QUARN_INFO_TYPE(SQL_BATCH_SUPPORT),
        QUARN_INFO_TYPE(SQL_CONVERT_WCHAR),
        QUARN_INFO_TYPE(SQL_CONVERT_INTERVAL_DAY_TIME),
        QUARN_INFO_TYPE(SQL_CONVERT_INTERVAL_YEAR_MONTH),
        QUARN_INFO_TYPE(SQL_CONVERT_WLONGVARCHAR),
        QUARN_INFO_TYPE(SQL_CONVERT_WVARCHAR),
        QUARN_INFO_TYPE(SQL_CREATE_ASSERTION),
        QUARN_INFO_TYPE(SQL_CREATE_CHARACTER_SET),
        QUARN_INFO_TYPE(SQL_CREATE_COLLATION),
        QUARN_INFO_TYPE(SQL_CREATE_DOMAIN),
        QUARN_INFO_TYPE(SQL_CREATE_SCHEMA),
        QUARN_INFO_TYPE(SQL_CREATE_TABLE),
        QUARN_INFO_TYPE(SQL_CREATE_TRANSLATION),
        QUARN_INFO_TYPE(SQL_CREATE_VIEW),
        QUARN_INFO_TYPE(SQL_DROP_ASSERTION),
        QUARN_INFO_TYPE(SQL_DROP_CHARACTER_SET),
        QUARN_INFO_TYPE(SQL_DROP_COLLATION),
        QUARN_INFO_TYPE(SQL_DROP_DOMAIN),
        QUARN_INFO_TYPE(SQL_DROP_SCHEMA),
        QUARN_INFO_TYPE(SQL_DROP_TABLE),
        QUARN_INFO_TYPE(SQL_DROP_TRANSLATION),
        QUARN_INFO_TYPE(SQL_DROP_VIEW),
        QUARN_INFO_TYPE(SQL_DYNAMIC_CURSOR_ATTRIBUTES1),
        QUARN_INFO_TYPE(SQL_DYNAMIC_CURSOR_ATTRIBUTES2),
        QUARN_INFO_TYPE(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1),
        QUARN_INFO_TYPE(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2),
        QUARN_INFO_TYPE(SQL_INDEX_KEYWORDS),
        QUARN_INFO_TYPE(SQL_INFO_SCHEMA_VIEWS),
        QUARN_INFO_TYPE(SQL_KEYSET_CURSOR_ATTRIBUTES1),
        QUARN_INFO_TYPE(SQL_KEYSET_CURSOR_ATTRIBUTES2),
        QUARN_INFO_TYPE(SQL_PARAM_ARRAY_ROW_COUNTS),
        QUARN_INFO_TYPE(SQL_PARAM_ARRAY_SELECTS),
        QUARN_INFO_TYPE(SQL_SQL92_DATETIME_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_SQL92_FOREIGN_KEY_DELETE_RULE),
        QUARN_INFO_TYPE(SQL_SQL92_FOREIGN_KEY_UPDATE_RULE),
        QUARN_INFO_TYPE(SQL_SQL92_GRANT),
        QUARN_INFO_TYPE(SQL_SQL92_NUMERIC_VALUE_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_SQL92_PREDICATES),
        QUARN_INFO_TYPE(SQL_SQL92_RELATIONAL_JOIN_OPERATORS),
        QUARN_INFO_TYPE(SQL_SQL92_REVOKE),
        QUARN_INFO_TYPE(SQL_SQL92_ROW_VALUE_CONSTRUCTOR),
        QUARN_INFO_TYPE(SQL_SQL92_STRING_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_SQL92_VALUE_EXPRESSIONS),
        QUARN_INFO_TYPE(SQL_STATIC_CURSOR_ATTRIBUTES1),
        QUARN_INFO_TYPE(SQL_STATIC_CURSOR_ATTRIBUTES2),
        QUARN_INFO_TYPE(SQL_AGGREGATE_FUNCTIONS),
        QUARN_INFO_TYPE(SQL_DDL_INDEX),
        QUARN_INFO_TYPE(SQL_INSERT_STATEMENT),
        QUARN_INFO_TYPE(SQL_CONVERT_GUID),
        QUARN_INFO_TYPE(SQL_CURSOR_SENSITIVITY),
        QUARN_INFO_TYPE(SQL_DESCRIBE_PARAMETER),
        QUARN_INFO_TYPE(SQL_CATALOG_NAME),
        QUARN_INFO_TYPE(SQL_COLLATION_SEQ),
        QUARN_INFO_TYPE(SQL_MAX_IDENTIFIER_LEN),
        QUARN_INFO_TYPE(SQL_MAX_ASYNC_CONCURRENT_STATEMENTS),
    };
#undef QUARN_INFO_TYPE

    /// The DSI key name of an information type's ODBC name.
    std::string KeyNameFor(const std::string& in_infoName)
    {
        const std::string convert = "SQL_CONVERT_";
        // Drops the leading SQL_ only, so SQL_SQL_CONFORMANCE keeps its second one and becomes
        // DSI_CONN_SQL_CONFORMANCE. The name must have at least four characters, since substr
        // throws for a start beyond the end.
        const std::string rest = in_infoName.substr(4);
        // SQL_CONVERT_FUNCTIONS shares the prefix but names no data type, so it is kept out and
        // becomes DSI_CONN_CONVERT_FUNCTIONS. A name shorter than the prefix, such as SQL_UNION,
        // simply compares unequal.
        if (0 == in_infoName.compare(0, convert.size(), convert) && "SQL_CONVERT_FUNCTIONS" != in_infoName)
        {
            // SQL_CONVERT_BIGINT loses its 12-character prefix and gives
            // DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS.
            return "DSI_CONN_SUPPORTED_SQL_" + in_infoName.substr(convert.size()) + "_CONVERSIONS";
        }
        // The rule below would give DSI_CONN_DATABASE_NAME. Instead this type shares its key with
        // the attribute SQL_ATTR_CURRENT_CATALOG, so both lookups lead to the same property.
        if ("SQL_DATABASE_NAME" == in_infoName)
        {
            return "DSI_CONN_CURRENT_CATALOG";
        }
        return "DSI_CONN_" + rest;
    }

    // Joins the two sides by name: first every DSI key is indexed under its property name, then
    // each row of s_infoTypes looks up the name derived for it. SQL_DRIVER_VER, for example,
    // becomes DSI_CONN_DRIVER_VER, and the number of that key is stored under the ODBC number. The
    // name index is needed only here and goes away on return.
    std::map<quarn_int32, quarn_int32> MakeInfoTypeMap()
    {
        std::map<std::string, quarn_int32> keysByName;
        // Only codes from DSI_CONN_ALL to DSI_CONN_WIDE_STRING_DATA_ENCODING, both included, are
        // indexed. A key numbered outside this range would not be found by name, so the bounds
        // must follow when keys are added at either end.
        for (quarn_int32 key = DSI_CONN_ALL; key <= DSI_CONN_WIDE_STRING_DATA_ENCODING; ++key)
        {
            Support::quarn_string name;
            DSIConnProperties::GetPropertyName(key).GetAsAnsiString(name);
            // emplace does not overwrite, so if two codes had the same name the lower one would
            // stay.
            keysByName.emplace(name, key);
        }
        std::map<quarn_int32, quarn_int32> map;
        for (const InfoTypeName& entry : s_infoTypes)
        {
            // The match is exact and depends on letter case, so renaming a property in
            // GetPropertyName also affects this lookup.
            const auto it = keysByName.find(KeyNameFor(entry.m_name));
            // Every listed information type names a key.
            QUARN_ASSERT(keysByName.end() != it);
            // Of two rows with the same number the first would win, which agrees with the scan in
            // GetInfoTypeName.
            map.emplace(entry.m_infoType, it->second);
        }
        return map;
    }

    // Shared by both public lookups. An unknown id is an ordinary outcome: the result is false and
    // out_key keeps the value the caller gave it. Using find rather than the index operator also
    // keeps the map unchanged, so lookups only read.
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

// Attributes are paired with their keys by hand because the names do not follow one rule:
// SQL_ATTR_TXN_ISOLATION, for one, goes to DSI_CONN_TRANSACTION_ISOLATION. An attribute missing
// from the list gives false.
bool DSIConnProperties::GetKeyForAttribute(quarn_int32 in_attribute, quarn_int32& out_key)
{
    static const std::map<quarn_int32, quarn_int32> s_attributes = {
        {SQL_ATTR_ACCESS_MODE, DSI_CONN_ACCESS_MODE},
        {SQL_ATTR_ANSI_APP, DSI_CONN_ANSI_APP},
        {SQL_ATTR_AUTO_IPD, DSI_CONN_AUTO_IPD},
        {SQL_ATTR_AUTOCOMMIT, DSI_CONN_AUTOCOMMIT},
        {SQL_ATTR_CONNECTION_DEAD, DSI_CONN_CONNECTION_DEAD},
        {SQL_ATTR_CONNECTION_TIMEOUT, DSI_CONN_CONNECTION_TIMEOUT},
        {SQL_ATTR_CURRENT_CATALOG, DSI_CONN_CURRENT_CATALOG},
        {SQL_ATTR_LOGIN_TIMEOUT, DSI_CONN_LOGIN_TIMEOUT},
        {SQL_ATTR_PACKET_SIZE, DSI_CONN_PACKET_SIZE},
        {SQL_ATTR_QUIET_MODE, DSI_CONN_QUIET_MODE},
        {SQL_ATTR_TXN_ISOLATION, DSI_CONN_TRANSACTION_ISOLATION},
        {ConnKeyMapsDetail::ATTR_CONNECTION_STRING, DSI_CONN_CONNECTION_STRING},
        {ConnKeyMapsDetail::ATTR_REFRESH_MODEL, DSI_CONN_REFRESH_MODEL},
        {SQL_ATTR_TRANSLATE_LIB, DSI_CONN_TRANSLATE_LIB},
        {SQL_ATTR_TRANSLATE_OPTION, DSI_CONN_TRANSLATE_OPTION}};
    return ConnKeyMapsDetail::Find(s_attributes, in_attribute, out_key);
}

// Kept apart from the attribute lookup because the two sets of ODBC numbers overlap: 103 is the
// login timeout as an attribute but SQL_MAX_ROW_SIZE_INCLUDES_LONG as an information type. A
// caller must therefore know which kind of number it holds.
bool DSIConnProperties::GetKeyForInfoType(quarn_int32 in_infoType, quarn_int32& out_key)
{
    // Built by the first call, which MakeKeyMapsAtLoad makes; later calls only search it.
    static const std::map<quarn_int32, quarn_int32> s_infoTypes = ConnKeyMapsDetail::MakeInfoTypeMap();
    return ConnKeyMapsDetail::Find(s_infoTypes, in_infoType, out_key);
}

namespace ConnKeyMapsDetail
{
    // Both maps are made as the library loads, not by the first call: a
    // child forked while another thread was making one would wait for ever
    // on the static's guard, held by a thread it does not have.
    __attribute__((constructor)) void MakeKeyMapsAtLoad()
    {
        // The calls are made for their side effect of filling the two static maps, so the id 0 is
        // arbitrary and both results and key are ignored. A further map of this kind would need
        // its own call here to be ready before a fork. The name lookup in MakeInfoTypeMap runs
        // this early too, so GetPropertyName must be usable while the library loads.
        quarn_int32 key = 0;
        (void)DSIConnProperties::GetKeyForAttribute(0, key);
        (void)DSIConnProperties::GetKeyForInfoType(0, key);
    }
}
}
}

// Scans the constant table directly, so it depends on neither map. The result is the ODBC
// spelling, such as SQL_DBMS_VER, and not the DSI key name. A number that is not listed gives a
// null pointer, which the caller must check before using it as text.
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
