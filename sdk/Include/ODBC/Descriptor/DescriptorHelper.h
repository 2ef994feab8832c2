// DescriptorHelper: the type rules shared by descriptor records (verbose
// types, datetime and interval subcodes, ODBC 2 and 3 spellings of the
// datetime types) and the width of each descriptor field's value.
#pragma once

#include <sql.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class DescriptorHelper
    {
    public:
        /// How SQLSetDescField passes a field's value on.
        enum FieldType
        {
            FIELD_POINTER,
            FIELD_STRING,
            FIELD_INT16,
            FIELD_UINT16,
            FIELD_INT32,
            FIELD_UINT32,
            FIELD_SIGNED_LENGTH,
            FIELD_UNSIGNED_LENGTH
        };

        /// The driver's own descriptor fields.
        static constexpr SQLSMALLINT DESC_DATA_SOURCE_TYPE = 16385;
        static constexpr SQLSMALLINT DESC_ENCODING = 16386;
        static constexpr SQLSMALLINT DESC_CUSTOM_VALUE = 16387;

        DescriptorHelper() = delete;

        /// A length for a 32-bit metadata field: negative gives 0, beyond the range the largest value.
        static quarn_uint32 ClampToUInt32(SQLLEN in_value);
        /// HY091 "InvalidDescFieldIdent".
        [[noreturn]] static void RaiseInvalidFieldIdentifier();
        /// 07009 "BookmarkColumnNotSupported".
        [[noreturn]] static void RaiseBookmarkNotSupported();

        /// The date, time and timestamp codes of the application's ODBC version (2, 3 or 3.80).
        static SQLSMALLINT AdaptConciseTypeWithOdbcVersion(SQLSMALLINT in_conciseType, quarn_int32 in_odbcVersion);
        /// SQL_DATETIME for the datetime types, SQL_INTERVAL for the intervals, else the type.
        static SQLSMALLINT GetVerboseType(SQLSMALLINT in_conciseType);
        /// The subcode of a datetime or interval type; 0 for any other type.
        static SQLSMALLINT GetDatetimeIntervalCode(SQLSMALLINT in_conciseType);
        /// HY021 for a subcode that names no datetime type.
        static SQLSMALLINT GetDatetimeConciseType(SQLSMALLINT in_subcode);
        /// HY021 for a subcode that names no interval type.
        static SQLSMALLINT GetIntervalConciseType(SQLSMALLINT in_subcode);
        static bool IsValidDatetimeCode(SQLSMALLINT in_subcode);
        static bool IsValidIntervalCode(SQLSMALLINT in_subcode);

        static bool IsStringField(SQLSMALLINT in_field);
        /// False for a field that is no standard descriptor field.
        static bool GetStandardFieldType(SQLSMALLINT in_field, FieldType& out_type);
        /// The name in log lines ("Unknown FieldIdentifier" when it has none).
        static const char* GetFieldLogName(SQLSMALLINT in_field);
    };
}
}
