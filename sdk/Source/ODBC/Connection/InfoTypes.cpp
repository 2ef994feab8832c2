// The value kinds and log names of the information types.
#include "ODBC/Connection/InfoTypes.h"

#include "DSI/Core/DSIConnProperties.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace InfoTypesDetail
{
    // Maps the number of an information type to the kind of value it returns and to a name for the
    // log. The kinds come from five id lists and a range test, which together cover 0 to 173,
    // 10000 to 10005 and 10021 to 10025. No id is in two groups, so the order of the tests in
    // GetInfoSqlType does not change a result. A new id must go into exactly one group; left out,
    // it raises an error there, while its name only falls back to a fixed text.
    constexpr SQLUSMALLINT Its_wstring[] = {2,  6,  7,  10, 11, 13, 14, 16, 17, 18, 19,  20,  21,  25,    27,    29,    36,   37,
                                          38, 39, 40, 41, 42, 45, 47, 73, 77, 87, 89, 90, 94, 103, 111, 113, 171, 10000, 10002,
                                          10003, 10004};
    constexpr SQLUSMALLINT Its_int32[] = {8, 43, 78, 79, 80, 83, 86};
    constexpr SQLUSMALLINT Its_int16[] = {9, 12, 15};
    constexpr SQLUSMALLINT Its_uint16[] = {0,  1,  22, 23, 24, 28, 30, 31,  32,  33,  34,  35,  46,  74,  75,   84,
                                         85, 88, 93, 97, 98, 99, 100, 101, 106, 107, 114, 116, 10005};
    // By the name table below these are the driver's handles, which are as wide as a pointer and
    // so need a kind that follows the platform.
    constexpr SQLUSMALLINT Its_native[] = {3, 4, 5, 76, 135};

    // N is taken from the array, so a list can grow without a count to maintain, and the linear
    // scan does not need the ids sorted.
    template <size_t N>
    bool ItIn(const SQLUSMALLINT (&in_list)[N], SQLUSMALLINT in_value)
    {
        for (SQLUSMALLINT member : in_list)
        {
            if (member == in_value)
            {
                return true;
            }
        }
        return false;
    }

    bool ItIsUInt32(SQLUSMALLINT in_infoType)
    {
        const SQLUSMALLINT t = in_infoType;
        // The gaps between the ranges matter: 135 is left out between 117 to 134 and 136 to 170
        // because Its_native holds it, and 171 is left to Its_wstring. An id of 50 lies in 48 to
        // 72 and gives true.
        return (26 == t) || (44 == t) || ((48 <= t) && (t <= 72)) || (81 == t) || (82 == t) || (91 == t) ||
               (92 == t) || (95 == t) || (96 == t) || (102 == t) || (104 == t) || (105 == t) || (108 == t) ||
               (109 == t) || (110 == t) || (112 == t) || (115 == t) || ((117 <= t) && (t <= 134)) ||
               ((136 <= t) && (t <= 170)) || (172 == t) || (173 == t) || (10001 == t) ||
               ((10021 <= t) && (t <= 10025));
    }

    struct ItName
    {
        SQLUSMALLINT m_id;
        const char* m_name;
    };

    // Types the data store keys do not name, and the names kept for the
    // types that have two.
    constexpr ItName Its_names[] = {
        {0, "SQL_ACTIVE_CONNECTIONS"},
        {1, "SQL_ACTIVE_STATEMENTS"},
        {2, "SQL_DATA_SOURCE_NAME"},
        {3, "SQL_DRIVER_HDBC"},
        {4, "SQL_DRIVER_HENV"},
        {5, "SQL_DRIVER_HSTMT"},
        {8, "SQL_FETCH_DIRECTION"},
        {9, "SQL_ODBC_API_CONFORMANCE"},
        {10, "SQL_ODBC_VER"},
        {12, "SQL_ODBC_SAG_CLI_CONFORMANCE"},
        {32, "SQL_MAX_SCHEMA_NAME_LEN"},
        {34, "SQL_MAX_CATALOG_NAME_LEN"},
        {39, "SQL_OWNER_TERM"},
        {41, "SQL_CATALOG_NAME_SEPARATOR"},
        {42, "SQL_CATALOG_TERM"},
        {43, "SQL_SCROLL_CONCURRENCY"},
        {44, "SQL_SCROLL_OPTIONS"},
        {73, "SQL_INTEGRITY"},
        {76, "SQL_DRIVER_HLIB"},
        {77, "SQL_DRIVER_ODBC_VER"},
        {78, "SQL_LOCK_TYPES"},
        {79, "SQL_POS_OPERATIONS"},
        {80, "SQL_POSITIONED_STATEMENTS"},
        {81, "SQL_GETDATA_EXTENSIONS"},
        {83, "SQL_STATIC_SENSITIVITY"},
        {84, "SQL_FILE_USAGE"},
        {91, "SQL_OWNER_USAGE"},
        {92, "SQL_CATALOG_USAGE"},
        {111, "SQL_NEED_LONG_DATA_LEN"},
        {114, "SQL_CATALOG_LOCATION"},
        {116, "SQL_ACTIVE_ENVIRONMENTS"},
        {135, "SQL_DRIVER_HDESC"},
        {152, "SQL_ODBC_INTERFACE_CONFORMANCE"},
        {166, "SQL_STANDARD_CLI_CONFORMANCE"},
        {171, "SQL_DM_VER"},
        {10000, "SQL_XOPEN_CLI_YEAR"},
        {10021, "SQL_ASYNC_MODE"},
        {10022, "SQL_MAX_ASYNC_CONCURRENT_STATEMENTS"},
        {10023, "SQL_ASYNC_DBC_FUNCTIONS"},
        {10024, "SQL_DRIVER_AWARE_POOLING_SUPPORTED"},
        {10025, "SQL_ASYNC_NOTIFICATION"},
    };
}

using namespace InfoTypesDetail;

AttributeType InfoTypes::GetInfoSqlType(SQLUSMALLINT in_infoType)
{
    if (ItIn(Its_wstring, in_infoType))
    {
        return ATTR_WSTRING;
    }
    if (ItIn(Its_int32, in_infoType))
    {
        return ATTR_INT32;
    }
    if (ItIsUInt32(in_infoType))
    {
        return ATTR_UINT32;
    }
    if (ItIn(Its_int16, in_infoType))
    {
        return ATTR_INT16;
    }
    if (ItIn(Its_uint16, in_infoType))
    {
        return ATTR_UINT16;
    }
    if (ItIn(Its_native, in_infoType))
    {
        return ATTR_UINT_NATIVE;
    }
    // Reached by an id in no group, such as 10010.
    QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"InvalidGetInfoField"));
}

const char* InfoTypes::GetInfoTypeName(SQLUSMALLINT in_infoType)
{
    // The local table is searched first, so its name wins over one from the data store keys. Id
    // 114 is logged as SQL_CATALOG_LOCATION, although ODBC also knows it as
    // SQL_QUALIFIER_LOCATION.
    for (const ItName& name : Its_names)
    {
        if (name.m_id == in_infoType)
        {
            return name.m_name;
        }
    }
    if (const char* name = DSI::DSIConnProperties::GetInfoTypeName(in_infoType))
    {
        return name;
    }
    return "Unknown InfoType";
}
