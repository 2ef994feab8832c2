// The numbering shared by every catalog result: the metadata table ids (one
// per catalog function, 0 to 13 the ODBC layer's own), the output column
// tags by which results ask metadata sources for cells, the value kinds of
// output columns, the client kinds, the restriction keys that are not tags,
// and the restriction map a metadata source receives.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <map>

namespace Quarn
{
namespace DSI
{
    enum DSIMetadataTableId : quarn_int32
    {
        DSI_MDT_TABLES = 0,
        DSI_MDT_CATALOGS = 1,
        DSI_MDT_SCHEMAS = 2,
        DSI_MDT_TABLE_TYPES = 3,
        DSI_MDT_TABLE_PRIVILEGES = 4,
        DSI_MDT_COLUMNS = 5,
        DSI_MDT_COLUMN_PRIVILEGES = 6,
        DSI_MDT_FOREIGN_KEYS = 7,
        DSI_MDT_PRIMARY_KEYS = 8,
        DSI_MDT_SPECIAL_COLUMNS = 9,
        DSI_MDT_STATISTICS = 10,
        DSI_MDT_PROCEDURES = 11,
        DSI_MDT_PROCEDURE_COLUMNS = 12,
        DSI_MDT_TYPE_INFO = 13,
        DSI_MDT_CATALOG_SCHEMAS = 14,
        DSI_MDT_FUNCTIONS = 15,
        DSI_MDT_FUNCTION_COLUMNS = 16,
        DSI_MDT_PSEUDO_COLUMNS = 17,
        DSI_MDT_ATTRIBUTES = 18,
        DSI_MDT_SUPER_TABLES = 19,
        DSI_MDT_SUPER_TYPES = 20,
        DSI_MDT_USER_DEFINED_TYPES = 21
    };

    /// The output column tags.  51, 52, 67 to 70 and 74 are no tags (67 to 70
    /// are restriction keys), nor is anything above 129.
    enum DSIOutputColumnTag : quarn_int32
    {
        DSI_CATALOG_NAME_COLUMN_TAG = 0,
        DSI_SCHEMA_NAME_COLUMN_TAG = 1,
        DSI_TABLE_NAME_COLUMN_TAG = 2,
        DSI_TABLE_TYPE_COLUMN_TAG = 3,
        DSI_REMARKS_COLUMN_TAG = 4,
        DSI_PROCEDURE_NAME_COLUMN_TAG = 5,
        DSI_NUM_INPUT_PARAMS_COLUMN_TAG = 6,
        DSI_NUM_OUTPUT_PARAMS_COLUMN_TAG = 7,
        DSI_NUM_RESULT_SETS_COLUMN_TAG = 8,
        DSI_PROCEDURE_TYPE_COLUMN_TAG = 9,
        DSI_COLUMN_NAME_COLUMN_TAG = 10,
        DSI_GRANTOR_COLUMN_TAG = 11,
        DSI_GRANTEE_COLUMN_TAG = 12,
        DSI_PRIVILEGE_COLUMN_TAG = 13,
        DSI_IS_GRANTABLE_COLUMN_TAG = 14,
        DSI_DATA_TYPE_COLUMN_TAG = 15,
        DSI_TYPE_NAME_COLUMN_TAG = 16,
        DSI_COLUMN_SIZE_COLUMN_TAG = 17,
        DSI_BUFFER_LENGTH_COLUMN_TAG = 18,
        DSI_DECIMAL_DIGITS_COLUMN_TAG = 19,
        DSI_NUM_PREC_RADIX_COLUMN_TAG = 20,
        DSI_NULLABLE_COLUMN_TAG = 21,
        DSI_COLUMN_DEF_COLUMN_TAG = 22,
        DSI_SQL_DATA_TYPE_COLUMN_TAG = 23,
        DSI_SQL_DATETIME_SUB_COLUMN_TAG = 24,
        DSI_CHAR_OCTET_LENGTH_COLUMN_TAG = 25,
        DSI_ORDINAL_POSITION_COLUMN_TAG = 26,
        DSI_IS_NULLABLE_COLUMN_TAG = 27,
        DSI_COLUMN_TYPE_COLUMN_TAG = 28,
        DSI_PKTABLE_CAT_COLUMN_TAG = 29,
        DSI_PKTABLE_SCHEM_COLUMN_TAG = 30,
        DSI_PKTABLE_NAME_COLUMN_TAG = 31,
        DSI_PKCOLUMN_NAME_COLUMN_TAG = 32,
        DSI_PK_NAME_COLUMN_TAG = 33,
        DSI_FKTABLE_CAT_COLUMN_TAG = 34,
        DSI_FKTABLE_SCHEM_COLUMN_TAG = 35,
        DSI_FKTABLE_NAME_COLUMN_TAG = 36,
        DSI_FKCOLUMN_NAME_COLUMN_TAG = 37,
        DSI_KEY_SEQ_COLUMN_TAG = 38,
        DSI_UPDATE_RULE_COLUMN_TAG = 39,
        DSI_DELETE_RULE_COLUMN_TAG = 40,
        DSI_FK_NAME_COLUMN_TAG = 41,
        DSI_DEFERRABILITY_COLUMN_TAG = 42,
        DSI_NON_UNIQUE_COLUMN_TAG = 43,
        DSI_INDEX_QUALIFIER_COLUMN_TAG = 44,
        DSI_INDEX_NAME_COLUMN_TAG = 45,
        DSI_TYPE_COLUMN_TAG = 46,
        DSI_ASC_OR_DESC_COLUMN_TAG = 47,
        DSI_CARDINALITY_COLUMN_TAG = 48,
        DSI_PAGES_COLUMN_TAG = 49,
        DSI_FILTER_CONDITION_COLUMN_TAG = 50,
        DSI_LITERAL_PREFIX_COLUMN_TAG = 53,
        DSI_LITERAL_SUFFIX_COLUMN_TAG = 54,
        DSI_CREATE_PARAMS_COLUMN_TAG = 55,
        DSI_CASE_SENSITIVE_COLUMN_TAG = 56,
        DSI_SEARCHABLE_COLUMN_TAG = 57,
        DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG = 58,
        DSI_FIXED_PREC_SCALE_COLUMN_TAG = 59,
        DSI_AUTO_UNIQUE_VALUE_COLUMN_TAG = 60,
        DSI_LOCAL_TYPE_NAME_COLUMN_TAG = 61,
        DSI_MINIMUM_SCALE_COLUMN_TAG = 62,
        DSI_MAXIMUM_SCALE_COLUMN_TAG = 63,
        DSI_INTERVAL_PRECISION_COLUMN_TAG = 64,
        DSI_SCOPE_COLUMN_TAG = 65,
        DSI_PSEUDO_COLUMN_COLUMN_TAG = 66,
        DSI_IS_RESULT_SET_COLUMN_COLUMN_TAG = 71,
        DSI_USER_DATA_TYPE_COLUMN_TAG = 72,
        DSI_SPECIFIC_NAME_COLUMN_TAG = 73,
        DSI_DATE_CREATED_COLUMN_TAG = 75,
        DSI_DATE_MODIFIED_COLUMN_TAG = 76,
        DSI_COLUMN_HASDEFAULT_COLUMN_TAG = 77,
        DSI_COLUMN_FLAGS_COLUMN_TAG = 78,
        DSI_NUMERIC_PRECISION_COLUMN_TAG = 79,
        DSI_NUMERIC_SCALE_COLUMN_TAG = 80,
        DSI_DATETIME_PRECISION_COLUMN_TAG = 81,
        DSI_CHARACTER_SET_CATALOG_COLUMN_TAG = 82,
        DSI_CHARACTER_SET_SCHEMA_COLUMN_TAG = 83,
        DSI_COLLATION_CATALOG_COLUMN_TAG = 84,
        DSI_COLLATION_SCHEMA_COLUMN_TAG = 85,
        DSI_COLLATION_NAME_COLUMN_TAG = 86,
        DSI_DOMAIN_CATALOG_COLUMN_TAG = 87,
        DSI_DOMAIN_SCHEMA_COLUMN_TAG = 88,
        DSI_DOMAIN_NAME_COLUMN_TAG = 89,
        DSI_CHARACTER_SET_NAME_COLUMN_TAG = 90,
        DSI_PROCEDURE_DEFINITION_COLUMN_TAG = 91,
        DSI_SCHEMA_OWNER_COLUMN_TAG = 92,
        DSI_IS_LONG_COLUMN_TAG = 93,
        DSI_BEST_MATCH_COLUMN_TAG = 94,
        DSI_IS_FIXEDLENGTH_COLUMN_TAG = 95,
        DSI_PK_COLUMN_GUID_COLUMN_TAG = 96,
        DSI_FK_COLUMN_GUID_COLUMN_TAG = 97,
        DSI_TABLE_GUID_COLUMN_TAG = 98,
        DSI_TYPE_GUID_COLUMN_TAG = 99,
        DSI_COLUMN_PROPID_COLUMN_TAG = 100,
        DSI_ROWSET_NUMBER_COLUMN_TAG = 101,
        DSI_TYPELIB_COLUMN_TAG = 102,
        DSI_VERSION_COLUMN_TAG = 103,
        DSI_DEFAULT_CHARACTER_SET_CATALOG_COLUMN_TAG = 104,
        DSI_DEFAULT_CHARACTER_SET_SCHEMA_COLUMN_TAG = 105,
        DSI_DEFAULT_CHARACTER_SET_NAME_COLUMN_TAG = 106,
        DSI_CHARACTER_MAXIMUM_LENGTH_COLUMN_TAG = 107,
        DSI_PK_COLUMN_PROPID_COLUMN_TAG = 108,
        DSI_FK_COLUMN_PROPID_COLUMN_TAG = 109,
        DSI_IS_NULLABLE_FLAG_COLUMN_TAG = 110,
        DSI_COLUMN_USAGE_COLUMN_TAG = 111,
        DSI_SUPERTABLE_NAME_COLUMN_TAG = 112,
        DSI_TYPE_CAT_COLUMN_TAG = 113,
        DSI_TYPE_SCHEM_COLUMN_TAG = 114,
        DSI_UDT_NAME_COLUMN_TAG = 115,
        DSI_SUPERTYPE_CAT_COLUMN_TAG = 116,
        DSI_SUPERTYPE_SCHEM_COLUMN_TAG = 117,
        DSI_SUPERTYPE_NAME_COLUMN_TAG = 118,
        DSI_UDT_DATA_TYPE_COLUMN_TAG = 119,
        DSI_CLASS_NAME_COLUMN_TAG = 120,
        DSI_BASE_TYPE_COLUMN_TAG = 121,
        DSI_ATTR_NAME_COLUMN_TAG = 122,
        DSI_ATTR_TYPE_NAME_COLUMN_TAG = 123,
        DSI_ATTR_SIZE_COLUMN_TAG = 124,
        DSI_ATTR_DEF_COLUMN_TAG = 125,
        DSI_SCOPE_CATALOG_COLUMN_TAG = 126,
        DSI_SCOPE_SCHEMA_COLUMN_TAG = 127,
        DSI_SCOPE_TABLE_COLUMN_TAG = 128,
        DSI_SOURCE_DATA_TYPE_COLUMN_TAG = 129
    };

    /// The highest output column tag.
    constexpr quarn_int32 DSI_MAX_COLUMN_TAG = 129;

    /// Whether a number is one of the output column tags.
    constexpr bool DSIIsOutputColumnTag(quarn_int32 in_value)
    {
        return (0 <= in_value) && (in_value <= DSI_MAX_COLUMN_TAG) && (51 != in_value) && (52 != in_value) &&
               ((in_value < 67) || (70 < in_value)) && (74 != in_value);
    }

    /// Restriction-map keys of catalog arguments that restrict no output column.
    enum DSIRestrictionKey : quarn_int32
    {
        DSI_IDENTIFIER_TYPE_RESTRICTION = 67,
        DSI_NULLABLE_RESTRICTION = 68,
        DSI_UNIQUE_RESTRICTION = 69,
        DSI_RESERVED_RESTRICTION = 70
    };

    /// How the cells of an output column get their values.
    enum DSIOutputColumnValueKind : quarn_int32
    {
        /// Asked of the metadata source by the column's tag.
        DSI_VALUE_FROM_SOURCE = 200,
        /// NULL in every row; the source is not asked.
        DSI_VALUE_ALWAYS_NULL = 201
    };

    /// The kinds of client a data store interface serves (environment key 4).
    enum DSIClientKind : quarn_int32
    {
        DSI_CLIENT_ODBC = 0,
        DSI_CLIENT_ALTERNATE = 1,
        DSI_CLIENT_OLEDB = 3
    };

    /// What a catalog request tells its metadata source, by output column tag
    /// or restriction key.  A key present with the null string means "NULL or
    /// empty".
    typedef std::map<quarn_int32, Support::quarn_wstring> DSIMetadataRestrictions;
}
}
