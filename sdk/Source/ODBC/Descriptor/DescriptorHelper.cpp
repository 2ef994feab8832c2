// The descriptor type rules and field tables: the ODBC 2 and 3 datetime
// codes, verbose types and subcodes, the width and log name of each field,
// and the small checks every descriptor kind raises through.
#include "ODBC/Descriptor/DescriptorHelper.h"

#include <map>

#include <sqlext.h>

#include "ODBC/ODBCExceptions.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace DescriptorHelperDetail
{
    using DhH = DescriptorHelper;
    // The data source's own type code, the character encoding of the value,
    // and a custom value of the SQL type metadata.
    constexpr SQLSMALLINT DhDATA_SOURCE_TYPE = DhH::DESC_DATA_SOURCE_TYPE;
    constexpr SQLSMALLINT DhENCODING = DhH::DESC_ENCODING;
    constexpr SQLSMALLINT DhCUSTOM_VALUE = DhH::DESC_CUSTOM_VALUE;

    /// The type rules of SQL codes, shared with the typed data layer.
    SqlDataTypeUtilities& DhTypeUtilities()
    {
        static SqlDataTypeUtilities s_utilities;
        return s_utilities;
    }

    const std::map<SQLSMALLINT, DhH::FieldType>& DhFieldTypes()
    {
        static const std::map<SQLSMALLINT, DhH::FieldType> s_types = {
            {SQL_DESC_ARRAY_STATUS_PTR, DhH::FIELD_POINTER},
            {SQL_DESC_BIND_OFFSET_PTR, DhH::FIELD_POINTER},
            {SQL_DESC_ROWS_PROCESSED_PTR, DhH::FIELD_POINTER},
            {SQL_DESC_OCTET_LENGTH_PTR, DhH::FIELD_POINTER},
            {SQL_DESC_INDICATOR_PTR, DhH::FIELD_POINTER},
            {SQL_DESC_DATA_PTR, DhH::FIELD_POINTER},
            {SQL_DESC_TYPE_NAME, DhH::FIELD_STRING},
            {SQL_DESC_TABLE_NAME, DhH::FIELD_STRING},
            {SQL_DESC_SCHEMA_NAME, DhH::FIELD_STRING},
            {SQL_DESC_CATALOG_NAME, DhH::FIELD_STRING},
            {SQL_DESC_LABEL, DhH::FIELD_STRING},
            {SQL_DESC_BASE_COLUMN_NAME, DhH::FIELD_STRING},
            {SQL_DESC_BASE_TABLE_NAME, DhH::FIELD_STRING},
            {SQL_DESC_LITERAL_PREFIX, DhH::FIELD_STRING},
            {SQL_DESC_LITERAL_SUFFIX, DhH::FIELD_STRING},
            {SQL_DESC_LOCAL_TYPE_NAME, DhH::FIELD_STRING},
            {SQL_DESC_NAME, DhH::FIELD_STRING},
            {SQL_DESC_CONCISE_TYPE, DhH::FIELD_INT16},
            {SQL_COLUMN_SCALE, DhH::FIELD_INT16},
            {SQL_DESC_UNSIGNED, DhH::FIELD_INT16},
            {SQL_DESC_FIXED_PREC_SCALE, DhH::FIELD_INT16},
            {SQL_DESC_UPDATABLE, DhH::FIELD_INT16},
            {SQL_DESC_SEARCHABLE, DhH::FIELD_INT16},
            {SQL_DESC_PARAMETER_TYPE, DhH::FIELD_INT16},
            {SQL_DESC_ROWVER, DhH::FIELD_INT16},
            {SQL_DESC_COUNT, DhH::FIELD_INT16},
            {SQL_DESC_TYPE, DhH::FIELD_INT16},
            {SQL_DESC_PRECISION, DhH::FIELD_INT16},
            {SQL_DESC_SCALE, DhH::FIELD_INT16},
            {SQL_DESC_DATETIME_INTERVAL_CODE, DhH::FIELD_INT16},
            {SQL_DESC_NULLABLE, DhH::FIELD_INT16},
            {SQL_DESC_UNNAMED, DhH::FIELD_INT16},
            {SQL_DESC_ALLOC_TYPE, DhH::FIELD_INT16},
            {DhDATA_SOURCE_TYPE, DhH::FIELD_INT16},
            {DhCUSTOM_VALUE, DhH::FIELD_INT16},
            {SQL_COLUMN_PRECISION, DhH::FIELD_INT32},
            {SQL_DESC_AUTO_UNIQUE_VALUE, DhH::FIELD_INT32},
            {SQL_DESC_CASE_SENSITIVE, DhH::FIELD_INT32},
            {SQL_DESC_DATETIME_INTERVAL_PRECISION, DhH::FIELD_INT32},
            {SQL_DESC_NUM_PREC_RADIX, DhH::FIELD_INT32},
            {DhENCODING, DhH::FIELD_INT32},
            {SQL_COLUMN_LENGTH, DhH::FIELD_SIGNED_LENGTH},
            {SQL_DESC_DISPLAY_SIZE, DhH::FIELD_SIGNED_LENGTH},
            {SQL_DESC_OCTET_LENGTH, DhH::FIELD_SIGNED_LENGTH},
            {SQL_DESC_ARRAY_SIZE, DhH::FIELD_UNSIGNED_LENGTH},
            // The bind type is an SQLINTEGER, however wide the other lengths are.
            {SQL_DESC_BIND_TYPE, DhH::FIELD_UINT32},
            {SQL_DESC_LENGTH, DhH::FIELD_UNSIGNED_LENGTH},
        };
        return s_types;
    }

    const std::map<SQLSMALLINT, const char*>& DhFieldNames()
    {
        static const std::map<SQLSMALLINT, const char*> s_names = {
            {SQL_COLUMN_LENGTH, "SQL_COLUMN_LENGTH"},
            {SQL_COLUMN_SCALE, "SQL_COLUMN_SCALE"},
            {SQL_COLUMN_PRECISION, "SQL_COLUMN_PRECISION"},
            {SQL_DESC_ALLOC_TYPE, "SQL_DESC_ALLOC_TYPE"},
            {SQL_DESC_ARRAY_SIZE, "SQL_DESC_ARRAY_SIZE"},
            {SQL_DESC_ARRAY_STATUS_PTR, "SQL_DESC_ARRAY_STATUS_PTR"},
            {SQL_DESC_AUTO_UNIQUE_VALUE, "SQL_DESC_AUTO_UNIQUE_VALUE"},
            {SQL_DESC_BASE_COLUMN_NAME, "SQL_DESC_BASE_COLUMN_NAME"},
            {SQL_DESC_BASE_TABLE_NAME, "SQL_DESC_BASE_TABLE_NAME"},
            {SQL_DESC_BIND_OFFSET_PTR, "SQL_DESC_BIND_OFFSET_PTR"},
            {SQL_DESC_BIND_TYPE, "SQL_DESC_BIND_TYPE"},
            {SQL_DESC_CATALOG_NAME, "SQL_DESC_CATALOG_NAME"},
            {SQL_DESC_CASE_SENSITIVE, "SQL_DESC_CASE_SENSITIVE"},
            {SQL_DESC_COUNT, "SQL_DESC_COUNT"},
            {SQL_DESC_CONCISE_TYPE, "SQL_DESC_CONCISE_TYPE"},
            {SQL_DESC_DATA_PTR, "SQL_DESC_DATA_PTR"},
            {DhDATA_SOURCE_TYPE, "SQL_DESC_DATA_SOURCE_TYPE"},
            {SQL_DESC_DATETIME_INTERVAL_CODE, "SQL_DESC_DATETIME_INTERVAL_CODE"},
            {SQL_DESC_DATETIME_INTERVAL_PRECISION, "SQL_DESC_DATETIME_INTERVAL_PRECISION"},
            {SQL_DESC_DISPLAY_SIZE, "SQL_DESC_DISPLAY_SIZE"},
            {SQL_DESC_FIXED_PREC_SCALE, "SQL_DESC_FIXED_PREC_SCALE"},
            {SQL_DESC_INDICATOR_PTR, "SQL_DESC_INDICATOR_PTR"},
            {SQL_DESC_LABEL, "SQL_DESC_LABEL"},
            {SQL_DESC_LENGTH, "SQL_DESC_LENGTH"},
            {SQL_DESC_LITERAL_PREFIX, "SQL_DESC_LITERAL_PREFIX"},
            {SQL_DESC_LITERAL_SUFFIX, "SQL_DESC_LITERAL_SUFFIX"},
            {SQL_DESC_LOCAL_TYPE_NAME, "SQL_DESC_LOCAL_TYPE_NAME"},
            {SQL_DESC_MAXIMUM_SCALE, "SQL_DESC_MAXIMUM_SCALE"},
            {SQL_DESC_MINIMUM_SCALE, "SQL_DESC_MINIMUM_SCALE"},
            {SQL_DESC_NAME, "SQL_DESC_NAME"},
            {SQL_DESC_NULLABLE, "SQL_DESC_NULLABLE"},
            {SQL_DESC_NUM_PREC_RADIX, "SQL_DESC_NUM_PREC_RADIX"},
            {SQL_DESC_OCTET_LENGTH, "SQL_DESC_OCTET_LENGTH"},
            {SQL_DESC_OCTET_LENGTH_PTR, "SQL_DESC_OCTET_LENGTH_PTR"},
            {SQL_DESC_PARAMETER_TYPE, "SQL_DESC_PARAMETER_TYPE"},
            {SQL_DESC_PRECISION, "SQL_DESC_PRECISION"},
            {SQL_DESC_ROWS_PROCESSED_PTR, "SQL_DESC_ROWS_PROCESSED_PTR"},
            {SQL_DESC_ROWVER, "SQL_DESC_ROWVER"},
            {SQL_DESC_SCALE, "SQL_DESC_SCALE"},
            {SQL_DESC_SCHEMA_NAME, "SQL_DESC_SCHEMA_NAME"},
            {SQL_DESC_SEARCHABLE, "SQL_DESC_SEARCHABLE"},
            {SQL_DESC_TABLE_NAME, "SQL_DESC_TABLE_NAME"},
            {SQL_DESC_TYPE, "SQL_DESC_TYPE"},
            {SQL_DESC_TYPE_NAME, "SQL_DESC_TYPE_NAME"},
            {SQL_DESC_UNNAMED, "SQL_DESC_UNNAMED"},
            {SQL_DESC_UNSIGNED, "SQL_DESC_UNSIGNED"},
            {SQL_DESC_UPDATABLE, "SQL_DESC_UPDATABLE"},
        };
        return s_names;
    }
}

using namespace DescriptorHelperDetail;

SQLSMALLINT DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQLSMALLINT in_conciseType, quarn_int32 in_odbcVersion)
{
    if (SQL_OV_ODBC2 == in_odbcVersion)
    {
        switch (in_conciseType)
        {
            case SQL_TYPE_DATE:
                return SQL_DATE;
            case SQL_TYPE_TIME:
                return SQL_TIME;
            case SQL_TYPE_TIMESTAMP:
                return SQL_TIMESTAMP;
            default:
                return in_conciseType;
        }
    }
    if ((SQL_OV_ODBC3 == in_odbcVersion) || (SQL_OV_ODBC3_80 == in_odbcVersion))
    {
        switch (in_conciseType)
        {
            case SQL_DATE:
                return SQL_TYPE_DATE;
            case SQL_TIME:
                return SQL_TYPE_TIME;
            case SQL_TIMESTAMP:
                return SQL_TYPE_TIMESTAMP;
            default:
                return in_conciseType;
        }
    }
    QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr1",
                               {quarn_wstring(u"Invalid ODBC version value.")}));
}

SQLSMALLINT DescriptorHelper::GetVerboseType(SQLSMALLINT in_conciseType)
{
    return DhTypeUtilities().GetVerboseTypeForSqlType(in_conciseType);
}

SQLSMALLINT DescriptorHelper::GetDatetimeIntervalCode(SQLSMALLINT in_conciseType)
{
    return DhTypeUtilities().GetDatetimeIntervalCode(in_conciseType);
}

SQLSMALLINT DescriptorHelper::GetDatetimeConciseType(SQLSMALLINT in_subcode)
{
    if (!IsValidDatetimeCode(in_subcode))
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"InvalidDatetimeSubcodeIdent"));
    }
    return static_cast<SQLSMALLINT>(SQL_TYPE_DATE - SQL_CODE_DATE + in_subcode);
}

SQLSMALLINT DescriptorHelper::GetIntervalConciseType(SQLSMALLINT in_subcode)
{
    if (!IsValidIntervalCode(in_subcode))
    {
        QUARN_THROW(ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, u"InvalidIntevalSubcodeIdent"));
    }
    return static_cast<SQLSMALLINT>(100 + in_subcode);
}

bool DescriptorHelper::IsValidDatetimeCode(SQLSMALLINT in_subcode)
{
    return (in_subcode >= SQL_CODE_DATE) && (in_subcode <= SQL_CODE_TIMESTAMP);
}

bool DescriptorHelper::IsValidIntervalCode(SQLSMALLINT in_subcode)
{
    return (in_subcode >= SQL_CODE_YEAR) && (in_subcode <= SQL_CODE_MINUTE_TO_SECOND);
}

bool DescriptorHelper::IsStringField(SQLSMALLINT in_field)
{
    FieldType type = FIELD_POINTER;
    return GetStandardFieldType(in_field, type) && (FIELD_STRING == type);
}

bool DescriptorHelper::GetStandardFieldType(SQLSMALLINT in_field, FieldType& out_type)
{
    const auto found = DhFieldTypes().find(in_field);
    if (DhFieldTypes().end() == found)
    {
        return false;
    }
    out_type = found->second;
    return true;
}

const char* DescriptorHelper::GetFieldLogName(SQLSMALLINT in_field)
{
    const auto found = DhFieldNames().find(in_field);
    return (DhFieldNames().end() == found) ? "Unknown FieldIdentifier" : found->second;
}

quarn_uint32 DescriptorHelper::ClampToUInt32(SQLLEN in_value)
{
    if (in_value < 0)
    {
        return 0;
    }
    return (static_cast<SQLULEN>(in_value) > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<quarn_uint32>(in_value);
}

void DescriptorHelper::RaiseInvalidFieldIdentifier()
{
    QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidDescFieldIdent"));
}

void DescriptorHelper::RaiseBookmarkNotSupported()
{
    QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"BookmarkColumnNotSupported"));
}
