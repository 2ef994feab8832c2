// One column as the driver presents it: a column of a Cassandra table, a
// field of a user-defined-type column flattened into a column of its own, or
// an element, key or index column of a collection's virtual table.
#pragma once

#include "cass.h"

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The column kinds of m_role.
    constexpr quarn_int32 CO_ROLE_PLAIN = 0;
    constexpr quarn_int32 CO_ROLE_ELEMENT_VALUE = 2;
    constexpr quarn_int32 CO_ROLE_ELEMENT_INDEX = 3;

    // Names are UTF-8 bytes as the client library reports them, compared by
    // bytes.  A plain value type: copies own their texts.
    class COColumnMetadata
    {
    public:
        // The name applications see; never empty in a table record.
        Support::quarn_string m_name;
        // Where the value comes from in Cassandra: the column name (double
        // quotes doubled when names are case-sensitive), or for a field of
        // a user-defined type column.field[type].
        Support::quarn_string m_selector;
        // The ODBC SQL type; 0 when the Cassandra type has none.
        quarn_int32 m_sqlType = 0;
        // The client library's value type of what the column shows (a frozen
        // collection counts as varchar).
        quarn_int32 m_valueType = 0;
        // Lists and sets: the element's type; maps: the key's type in the low
        // 16 bits and the value's in the high 16 bits.
        quarn_int32 m_elementTypes = 0;
        quarn_int32 m_role = CO_ROLE_PLAIN;
        quarn_int32 m_isKey = 0;
        // Kept in the record but not presented.
        bool m_hidden = false;
        bool m_isUdtField = false;
        // A clustering column of a table with static columns: a partition
        // that holds only its static columns reads NULL there.
        bool m_isNullableKey = false;
        // Borrowed from the client library's schema metadata.
        const CassDataType* m_dataType = nullptr;
        // The type of the Cassandra value the column's value is read from.
        quarn_int32 m_sourceValueType = CASS_VALUE_TYPE_UNKNOWN;
    };
}
}
