// The CQL names of the client library's value types: one switch, which the
// client's messages and the data engine's type table both read.
#include "Core/Client/CassTypeNames.h"

#include "Support/PlatformAbstraction/NumberConverter.h"

#include "cass.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The names are string literals: they live as long as the program and must not be freed.
    // Callers have to test for nullptr before using the result as text.
    const char* CassValueTypeName(quarn_int32 in_cassType)
    {
        switch (in_cassType)
        {
            case CASS_VALUE_TYPE_ASCII:
                return "ascii";
            case CASS_VALUE_TYPE_BIGINT:
                return "bigint";
            case CASS_VALUE_TYPE_BLOB:
                return "blob";
            case CASS_VALUE_TYPE_BOOLEAN:
                return "boolean";
            case CASS_VALUE_TYPE_COUNTER:
                return "counter";
            case CASS_VALUE_TYPE_DECIMAL:
                return "decimal";
            case CASS_VALUE_TYPE_DOUBLE:
                return "double";
            case CASS_VALUE_TYPE_FLOAT:
                return "float";
            case CASS_VALUE_TYPE_INT:
                return "int";
            // CQL treats text and varchar as the same type, but the library has a code for each,
            // and each keeps its own name here.
            case CASS_VALUE_TYPE_TEXT:
                return "text";
            case CASS_VALUE_TYPE_TIMESTAMP:
                return "timestamp";
            case CASS_VALUE_TYPE_UUID:
                return "uuid";
            case CASS_VALUE_TYPE_VARCHAR:
                return "varchar";
            case CASS_VALUE_TYPE_VARINT:
                return "varint";
            case CASS_VALUE_TYPE_TIMEUUID:
                return "timeuuid";
            case CASS_VALUE_TYPE_INET:
                return "inet";
            case CASS_VALUE_TYPE_DATE:
                return "date";
            case CASS_VALUE_TYPE_TIME:
                return "time";
            case CASS_VALUE_TYPE_SMALL_INT:
                return "smallint";
            case CASS_VALUE_TYPE_TINY_INT:
                return "tinyint";
            case CASS_VALUE_TYPE_LIST:
                return "list";
            case CASS_VALUE_TYPE_MAP:
                return "map";
            case CASS_VALUE_TYPE_SET:
                return "set";
            case CASS_VALUE_TYPE_UDT:
                return "udt";
            case CASS_VALUE_TYPE_TUPLE:
                return "tuple";
            // Duration, custom and unknown codes end here. The nullptr tells the caller that there
            // is no name, so it can choose its own fallback.
            default:
                return nullptr;
        }
    }

    // Unlike CassValueTypeName, this gives words for any code, so a message can be built from it
    // without a null check.
    Support::quarn_wstring CassTypeWords(quarn_int32 in_cassType)
    {
        // Tested before the lookup, which has no case for duration: without this branch the
        // message would show the type's number instead of its name.
        if (CASS_VALUE_TYPE_DURATION == in_cassType)
        {
            return Support::quarn_wstring(u"duration");
        }
        // A code without a name is written in decimal: CASS_VALUE_TYPE_CUSTOM, which is 0, becomes
        // "0", while CASS_VALUE_TYPE_INT becomes "int".
        const char* name = CassValueTypeName(in_cassType);
        return (nullptr != name) ? Support::quarn_wstring(name)
                                 : Support::NumberConverter::ConvertInt32ToWString(in_cassType);
    }
}
}
