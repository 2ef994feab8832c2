// The statement property tables: defaults, limit pairs, attribute map and
// key names, each built once on first use.
#include "DSI/Core/DSIStmtProperties.h"

#include "Support/QuarnAssert.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Quarn
{
namespace DSI
{
using Support::AttributeData;

namespace StmtPropertiesDetail
{
    // Supplies the fixed tables behind statement properties: default values, the limit keys of a
    // property, the property for an ODBC attribute, and printable names. Names sit in a sorted
    // constant array that FindName searches, and MakeDefaults checks a set of keys against it
    // before it builds the default map. GetDefaultProperties hands out that one map by constant
    // reference, so a caller that wants to change values must clone them, as DSIStatement does.
    struct KeyName
    {
        quarn_int32 m_key;
        const char* m_name;
    };

    // Sorted by key: looked up by binary search.
    constexpr KeyName s_names[] = {
        {DSI_STMT_ALL, "DSI_STMT_ALL"},
        {DSI_STMT_MAX_LENGTH, "DSI_STMT_MAX_LENGTH"},
        {DSI_STMT_MAX_ROWS, "DSI_STMT_MAX_ROWS"},
        {DSI_STMT_QUERY_TIMEOUT, "DSI_STMT_QUERY_TIMEOUT"},
        {DSI_STMT_ADVANCED_CURSOR_TYPES, "DSI_STMT_ADVANCED_CURSOR_TYPES"},
        {DSI_STMT_RETRIEVE_DATA, "DSI_STMT_RETRIEVE_DATA"},
        {DSI_STMT_ROWSET_SIZE, "DSI_STMT_ROWSET_SIZE"},
        {DSI_STMT_MAX_LENGTH_MAX_LIMIT, "DSI_STMT_MAX_LENGTH_MAX_LIMIT"},
        {DSI_STMT_MAX_LENGTH_MIN_LIMIT, "DSI_STMT_MAX_LENGTH_MIN_LIMIT"},
        {DSI_STMT_MAX_ROWS_MAX_LIMIT, "DSI_STMT_MAX_ROWS_MAX_LIMIT"},
        {DSI_STMT_MAX_ROWS_MIN_LIMIT, "DSI_STMT_MAX_ROWS_MIN_LIMIT"},
        {DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, "DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT"},
        {DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, "DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT"},
        {DSI_STMT_ROWSET_SIZE_MAX_LIMIT, "DSI_STMT_ROWSET_SIZE_MAX_LIMIT"},
        {DSI_STMT_ROWSET_SIZE_MIN_LIMIT, "DSI_STMT_ROWSET_SIZE_MIN_LIMIT"},
        {DSI_STMT_NOSCAN, "DSI_STMT_NOSCAN"},
    };

    // lower_bound gives the first entry whose key is not below in_key, which may be the end or a
    // larger key, so equality is tested before the entry counts as found.
    const KeyName* FindName(quarn_int32 in_key)
    {
        const KeyName* it = std::lower_bound(std::begin(s_names), std::end(s_names), in_key,
                                             [](const KeyName& in_entry, quarn_int32 in_k) { return in_entry.m_key < in_k; });
        return (std::end(s_names) != it && it->m_key == in_key) ? it : nullptr;
    }

    DSIStmtPropertyMap MakeDefaults()
    {
        // Every key the ODBC layer or a data source reads must have a name.
        constexpr quarn_int32 s_named[] = {1, 2, 3, 4, 5, 6, 100, 101, 102, 103, 104, 105, 108};
        for (const quarn_int32 key : s_named)
        {
            const KeyName* it = FindName(key);
            // The check uses the same binary search as later lookups, so an entry out of order can
            // fail here just as a missing one does.
            QUARN_ASSERT(nullptr != it);
            QUARN_ASSERT(it->m_key == key);
        }

        DSIStmtPropertyMap defaults;
        auto native = [&defaults](quarn_int32 in_key, quarn_unsigned_native in_value)
        {
            // The subscript creates the entry, and Reset hands the new attribute object to it.
            defaults[in_key].Reset(AttributeData::MakeNewUIntNativeAttributeData(in_value));
        };
        native(DSI_STMT_MAX_LENGTH, 0);
        native(DSI_STMT_MAX_ROWS, 0);
        native(DSI_STMT_QUERY_TIMEOUT, 0);
        // Stored as a 16-bit attribute, unlike the other defaults, so code that walks the map must
        // not assume a single type.
        defaults[DSI_STMT_ADVANCED_CURSOR_TYPES].Reset(AttributeData::MakeNewUInt16AttributeData(0));
        native(DSI_STMT_RETRIEVE_DATA, 1);
        native(DSI_STMT_ROWSET_SIZE, 1);
        native(DSI_STMT_MAX_LENGTH_MAX_LIMIT, 0xFFFFFFFFu);
        // Walks the integers between the two keys, so the limit constants must stay consecutive.
        // It starts just after the maximum for the length, whose value above would otherwise be
        // overwritten with 0. A maximum of 0 is read as no limit by DSIStatement.
        for (quarn_int32 key = DSI_STMT_MAX_LENGTH_MIN_LIMIT; key <= DSI_STMT_ROWSET_SIZE_MIN_LIMIT; ++key)
        {
            native(key, 0);
        }
        native(DSI_STMT_NOSCAN, 0);
        return defaults;
    }
}

const DSIStmtPropertyMap& DSIStmtProperties::GetDefaultProperties()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static const DSIStmtPropertyMap s_defaults = StmtPropertiesDetail::MakeDefaults();
    return s_defaults;
}

// The pair is maximum first, minimum second, and DSIStatement::ReadLimits relies on that order. On
// false the output is left untouched.
bool DSIStmtProperties::GetLimitKeys(quarn_int32 in_key, std::pair<quarn_int32, quarn_int32>& out_limitKeys)
{
    switch (in_key)
    {
        case DSI_STMT_MAX_LENGTH: out_limitKeys = {DSI_STMT_MAX_LENGTH_MAX_LIMIT, DSI_STMT_MAX_LENGTH_MIN_LIMIT}; return true;
        case DSI_STMT_MAX_ROWS: out_limitKeys = {DSI_STMT_MAX_ROWS_MAX_LIMIT, DSI_STMT_MAX_ROWS_MIN_LIMIT}; return true;
        case DSI_STMT_QUERY_TIMEOUT: out_limitKeys = {DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT}; return true;
        case DSI_STMT_ROWSET_SIZE: out_limitKeys = {DSI_STMT_ROWSET_SIZE_MAX_LIMIT, DSI_STMT_ROWSET_SIZE_MIN_LIMIT}; return true;
        default: return false;
    }
}

// Only these five attributes map to a property. For others, out_key keeps its former value, so the
// result must be tested first.
bool DSIStmtProperties::GetKeyForAttribute(quarn_int32 in_attribute, quarn_int32& out_key)
{
    // SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_ROWS, SQL_ATTR_NOSCAN,
    // SQL_ATTR_MAX_LENGTH and SQL_ATTR_RETRIEVE_DATA.
    switch (in_attribute)
    {
        case 0: out_key = DSI_STMT_QUERY_TIMEOUT; return true;
        case 1: out_key = DSI_STMT_MAX_ROWS; return true;
        case 2: out_key = DSI_STMT_NOSCAN; return true;
        case 3: out_key = DSI_STMT_MAX_LENGTH; return true;
        case 11: out_key = DSI_STMT_RETRIEVE_DATA; return true;
        default: return false;
    }
}

// Never returns null: an unknown key gives an empty string. The text has static storage and must
// not be freed.
const char* DSIStmtProperties::GetPropertyName(quarn_int32 in_key)
{
    const StmtPropertiesDetail::KeyName* it = StmtPropertiesDetail::FindName(in_key);
    return (nullptr != it) ? it->m_name : "";
}
}
}
