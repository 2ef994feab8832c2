// The SQL engine's name constants: function and type names, message words and
// the words of the parse-tree printers. Each is made once, by static
// initialisation, and only read afterwards, so any thread may read them
// without a lock. Constants of equal text are separate objects where their
// readers are (the plus and the concatenation sign, the star and the
// multiplication sign).
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;


    // Scalar-function names; QR_INSERT_FN_STR serves the argument checks of the INSERT function, QR_INSERT_STR the name table.
    extern const quarn_wstring QR_ABS_STR;
    extern const quarn_wstring QR_ACOS_STR;
    extern const quarn_wstring QR_ASCII_STR;
    extern const quarn_wstring QR_ASIN_STR;
    extern const quarn_wstring QR_ATAN_STR;
    extern const quarn_wstring QR_ATAN2_STR;
    extern const quarn_wstring QR_CAST_STR;
    extern const quarn_wstring QR_CEILING_STR;
    extern const quarn_wstring QR_CHAR_STR;
    extern const quarn_wstring QR_CONCAT_STR;
    extern const quarn_wstring QR_CONVERT_STR;
    extern const quarn_wstring QR_COS_STR;
    extern const quarn_wstring QR_COT_STR;
    extern const quarn_wstring QR_CURDATE_STR;
    extern const quarn_wstring QR_CURRENT_DATE_STR;
    extern const quarn_wstring QR_CURRENT_TIME_STR;
    extern const quarn_wstring QR_CURRENT_TIMESTAMP_STR;
    extern const quarn_wstring QR_CURTIME_STR;
    extern const quarn_wstring QR_DATABASE_STR;
    extern const quarn_wstring QR_DAYNAME_STR;
    extern const quarn_wstring QR_DAYOFMONTH_STR;
    extern const quarn_wstring QR_DAYOFWEEK_STR;
    extern const quarn_wstring QR_DAYOFYEAR_STR;
    extern const quarn_wstring QR_DEGREES_STR;
    extern const quarn_wstring QR_EXP_STR;
    extern const quarn_wstring QR_EXTRACT_STR;
    extern const quarn_wstring QR_FLOOR_STR;
    extern const quarn_wstring QR_HOUR_STR;
    extern const quarn_wstring QR_IFNULL_STR;
    extern const quarn_wstring QR_INSERT_STR;
    extern const quarn_wstring QR_LCASE_STR;
    extern const quarn_wstring QR_LEFT_STR;
    extern const quarn_wstring QR_LENGTH_STR;
    extern const quarn_wstring QR_LOCATE_STR;
    extern const quarn_wstring QR_LOG_STR;
    extern const quarn_wstring QR_LOG10_STR;
    extern const quarn_wstring QR_LOWER_STR;
    extern const quarn_wstring QR_LTRIM_STR;
    extern const quarn_wstring QR_MINUTE_STR;
    extern const quarn_wstring QR_MOD_STR;
    extern const quarn_wstring QR_MONTH_STR;
    extern const quarn_wstring QR_MONTHNAME_STR;
    extern const quarn_wstring QR_NOW_STR;
    extern const quarn_wstring QR_NULL_STR;
    extern const quarn_wstring QR_PI_STR;
    extern const quarn_wstring QR_POWER_STR;
    extern const quarn_wstring QR_QUARTER_STR;
    extern const quarn_wstring QR_RADIANS_STR;
    extern const quarn_wstring QR_RAND_STR;
    extern const quarn_wstring QR_REPEAT_STR;
    extern const quarn_wstring QR_REPLACE_STR;
    extern const quarn_wstring QR_RIGHT_STR;
    extern const quarn_wstring QR_ROUND_STR;
    extern const quarn_wstring QR_RTRIM_STR;
    extern const quarn_wstring QR_SECOND_STR;
    extern const quarn_wstring QR_SIGN_STR;
    extern const quarn_wstring QR_SIN_STR;
    extern const quarn_wstring QR_SOUNDEX_STR;
    extern const quarn_wstring QR_SPACE_STR;
    extern const quarn_wstring QR_SQRT_STR;
    extern const quarn_wstring QR_SUBSTRING_STR;
    extern const quarn_wstring QR_TAN_STR;
    extern const quarn_wstring QR_TIMESTAMPADD_STR;
    extern const quarn_wstring QR_TIMESTAMPDIFF_STR;
    extern const quarn_wstring QR_TRUNCATE_STR;
    extern const quarn_wstring QR_UCASE_STR;
    extern const quarn_wstring QR_UPPER_STR;
    extern const quarn_wstring QR_USER_STR;
    extern const quarn_wstring QR_WEEK_STR;
    extern const quarn_wstring QR_WEEK_ISO_STR;
    extern const quarn_wstring QR_YEAR_STR;
    extern const quarn_wstring QR_INSERT_FN_STR;

    // Aggregate-function names.
    extern const quarn_wstring QR_AVG_STR;
    extern const quarn_wstring QR_COUNT_STR;
    extern const quarn_wstring QR_MAX_STR;
    extern const quarn_wstring QR_MIN_STR;
    extern const quarn_wstring QR_STDDEV_STR;
    extern const quarn_wstring QR_STDDEV_POP_STR;
    extern const quarn_wstring QR_SUM_STR;
    extern const quarn_wstring QR_VAR_STR;
    extern const quarn_wstring QR_VAR_POP_STR;

    // Arithmetic operation words (messages of arithmetic type errors).
    extern const quarn_wstring QR_OP_ADDITION_STR;
    extern const quarn_wstring QR_OP_SUBTRACTION_STR;
    extern const quarn_wstring QR_OP_MULTIPLICATION_STR;
    extern const quarn_wstring QR_OP_DIVISION_STR;
    extern const quarn_wstring QR_OP_NEGATION_STR;

    // Result-type table words.
    extern const quarn_wstring QR_RT_BINARY_PLUS_STR;
    extern const quarn_wstring QR_RT_BINARY_MINUS_STR;
    extern const quarn_wstring QR_RT_MULTIPLY_STR;
    extern const quarn_wstring QR_RT_DIVIDE_STR;
    extern const quarn_wstring QR_RT_BOOLEAN_OPERATION_STR;
    extern const quarn_wstring QR_RT_UNION_STR;
    extern const quarn_wstring QR_RT_INTERSECT_STR;
    extern const quarn_wstring QR_RT_EXCEPT_STR;

    // ODBC type names.
    extern const quarn_wstring QR_SQL_BIGINT_STR;
    extern const quarn_wstring QR_SQL_BINARY_STR;
    extern const quarn_wstring QR_SQL_BIT_STR;
    extern const quarn_wstring QR_SQL_CHAR_STR;
    extern const quarn_wstring QR_SQL_DATE_STR;
    extern const quarn_wstring QR_SQL_DECIMAL_STR;
    extern const quarn_wstring QR_SQL_DOUBLE_STR;
    extern const quarn_wstring QR_SQL_FLOAT_STR;
    extern const quarn_wstring QR_SQL_GUID_STR;
    extern const quarn_wstring QR_SQL_INTEGER_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_DAY_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_DAY_TO_HOUR_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_DAY_TO_MINUTE_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_DAY_TO_SECOND_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_HOUR_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_HOUR_TO_MINUTE_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_HOUR_TO_SECOND_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_MINUTE_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_MINUTE_TO_SECOND_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_MONTH_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_SECOND_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_YEAR_STR;
    extern const quarn_wstring QR_SQL_INTERVAL_YEAR_TO_MONTH_STR;
    extern const quarn_wstring QR_SQL_LONGVARBINARY_STR;
    extern const quarn_wstring QR_SQL_LONGVARCHAR_STR;
    extern const quarn_wstring QR_SQL_NUMERIC_STR;
    extern const quarn_wstring QR_SQL_REAL_STR;
    extern const quarn_wstring QR_SQL_SMALLINT_STR;
    extern const quarn_wstring QR_SQL_TIME_STR;
    extern const quarn_wstring QR_SQL_TIMESTAMP_STR;
    extern const quarn_wstring QR_SQL_TINYINT_STR;
    extern const quarn_wstring QR_SQL_TYPE_DATE_STR;
    extern const quarn_wstring QR_SQL_TYPE_TIME_STR;
    extern const quarn_wstring QR_SQL_TYPE_TIMESTAMP_STR;
    extern const quarn_wstring QR_SQL_VARBINARY_STR;
    extern const quarn_wstring QR_SQL_VARCHAR_STR;
    extern const quarn_wstring QR_SQL_WCHAR_STR;
    extern const quarn_wstring QR_SQL_WLONGVARCHAR_STR;
    extern const quarn_wstring QR_SQL_WVARCHAR_STR;

    // SQL-92 type names (made from narrow text).
    extern const quarn_wstring QR_SQL92_BIT_STR;
    extern const quarn_wstring QR_SQL92_CHAR_STR;
    extern const quarn_wstring QR_SQL92_CHAR_VARYING_STR;
    extern const quarn_wstring QR_SQL92_CHARACTER_STR;
    extern const quarn_wstring QR_SQL92_CHARACTER_VARYING_STR;
    extern const quarn_wstring QR_SQL92_DATE_STR;
    extern const quarn_wstring QR_SQL92_DEC_STR;
    extern const quarn_wstring QR_SQL92_DECIMAL_STR;
    extern const quarn_wstring QR_SQL92_DOUBLE_PRECISION_STR;
    extern const quarn_wstring QR_SQL92_FLOAT_STR;
    extern const quarn_wstring QR_SQL92_INT_STR;
    extern const quarn_wstring QR_SQL92_INTEGER_STR;
    extern const quarn_wstring QR_SQL92_NATIONAL_CHAR_STR;
    extern const quarn_wstring QR_SQL92_NATIONAL_CHAR_VARYING_STR;
    extern const quarn_wstring QR_SQL92_NATIONAL_CHARACTER_STR;
    extern const quarn_wstring QR_SQL92_NATIONAL_CHARACTER_VARYING_STR;
    extern const quarn_wstring QR_SQL92_NCHAR_STR;
    extern const quarn_wstring QR_SQL92_NCHAR_VARYING_STR;
    extern const quarn_wstring QR_SQL92_NUMERIC_STR;
    extern const quarn_wstring QR_SQL92_REAL_STR;
    extern const quarn_wstring QR_SQL92_SMALLINT_STR;
    extern const quarn_wstring QR_SQL92_TIME_STR;
    extern const quarn_wstring QR_SQL92_TIMESTAMP_STR;
    extern const quarn_wstring QR_SQL92_VARCHAR_STR;

    // Interval type names of the name-to-type maps; two of them join the first two words with an underscore, and the maps know them only so.
    extern const quarn_wstring QR_TYPE_INTERVAL_DAY_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_DAY_TO_HOUR_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_DAY_TO_MINUTE_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_DAY_TO_SECOND_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_HOUR_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_HOUR_TO_MINUTE_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_HOUR_TO_SECOND_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_MINUTE_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_MINUTE_TO_SECOND_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_MONTH_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_SECOND_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_YEAR_STR;
    extern const quarn_wstring QR_TYPE_INTERVAL_YEAR_TO_MONTH_STR;

    // Date-time field words of EXTRACT and the scalar-function factory.
    extern const quarn_wstring QR_FIELD_DAY_STR;
    extern const quarn_wstring QR_FIELD_DAYOFWEEK_STR;
    extern const quarn_wstring QR_FIELD_HOUR_STR;
    extern const quarn_wstring QR_FIELD_MINUTE_STR;
    extern const quarn_wstring QR_FIELD_MONTH_STR;
    extern const quarn_wstring QR_FIELD_QUARTER_STR;
    extern const quarn_wstring QR_FIELD_SECOND_STR;
    extern const quarn_wstring QR_FIELD_WEEK_STR;
    extern const quarn_wstring QR_FIELD_YEAR_STR;

    // Interval-type words of TIMESTAMPADD and TIMESTAMPDIFF.
    extern const quarn_wstring QR_SQL_TSI_DAY_STR;
    extern const quarn_wstring QR_SQL_TSI_FRAC_SECOND_STR;
    extern const quarn_wstring QR_SQL_TSI_HOUR_STR;
    extern const quarn_wstring QR_SQL_TSI_MINUTE_STR;
    extern const quarn_wstring QR_SQL_TSI_MONTH_STR;
    extern const quarn_wstring QR_SQL_TSI_QUARTER_STR;
    extern const quarn_wstring QR_SQL_TSI_SECOND_STR;
    extern const quarn_wstring QR_SQL_TSI_WEEK_STR;
    extern const quarn_wstring QR_SQL_TSI_YEAR_STR;

    // Statement words of the DDL and DML statement builders.
    extern const quarn_wstring QR_STMT_CREATE_STR;
    extern const quarn_wstring QR_STMT_DROP_STR;
    extern const quarn_wstring QR_STMT_DELETE_STR;
    extern const quarn_wstring QR_STMT_INSERT_STR;
    extern const quarn_wstring QR_STMT_MERGE_STR;
    extern const quarn_wstring QR_STMT_UPDATE_STR;
    extern const quarn_wstring QR_STMT_UPSERT_STR;

    // Small texts of other parts of the engine.
    extern const quarn_wstring QR_DOT_STR;
    extern const quarn_wstring QR_SINGLE_QUOTE_STR;
    extern const quarn_wstring QR_EXPR_PREFIX_STR;
    extern const quarn_wstring QR_BACKSLASH_STR;
    extern const quarn_wstring QR_DOUBLE_QUOTE_STR;
    extern const quarn_wstring QR_TABLE_STR;
    extern const quarn_wstring QR_LINE_FEED_STR;
    extern const quarn_wstring QR_PERCENT_WILDCARD_STR;
    extern const quarn_wstring QR_UNDERSCORE_WILDCARD_STR;

    // Words of the parse-tree printers and of the node types' SQL texts.
    extern const quarn_wstring PS_BLANK_STR;
    extern const quarn_wstring PS_NOT_EQUALS_STR;
    extern const quarn_wstring PS_LEFT_PAREN_STR;
    extern const quarn_wstring PS_RIGHT_PAREN_STR;
    extern const quarn_wstring PS_MULTIPLY_STR;
    extern const quarn_wstring PS_STAR_STR;
    extern const quarn_wstring PS_PLUS_STR;
    extern const quarn_wstring PS_CONCAT_STR;
    extern const quarn_wstring PS_COMMA_STR;
    extern const quarn_wstring PS_MINUS_STR;
    extern const quarn_wstring PS_DOT_STR;
    extern const quarn_wstring PS_DIVIDE_STR;
    extern const quarn_wstring PS_LESS_STR;
    extern const quarn_wstring PS_LESS_EQUALS_STR;
    extern const quarn_wstring PS_EQUALS_STR;
    extern const quarn_wstring PS_GREATER_STR;
    extern const quarn_wstring PS_GREATER_EQUALS_STR;
    extern const quarn_wstring PS_PARAMETER_STR;
    extern const quarn_wstring PS_RETURN_VALUE_STR;
    extern const quarn_wstring PS_TWO_SINGLE_QUOTES_STR;
    extern const quarn_wstring PS_SINGLE_QUOTE_STR;
    extern const quarn_wstring PS_LEFT_BRACE_STR;
    extern const quarn_wstring PS_RIGHT_BRACE_STR;
    extern const quarn_wstring PS_DOUBLE_QUOTE_STR;
    extern const quarn_wstring PS_TWO_DOUBLE_QUOTES_STR;
    extern const quarn_wstring PS_EMPTY_STR;
    extern const quarn_wstring PS_ALL_STR;
    extern const quarn_wstring PS_ALL_PRIVILEGES_STR;
    extern const quarn_wstring PS_AND_STR;
    extern const quarn_wstring PS_ANY_STR;
    extern const quarn_wstring PS_AS_STR;
    extern const quarn_wstring PS_ASC_STR;
    extern const quarn_wstring PS_AVG_STR;
    extern const quarn_wstring PS_BETWEEN_STR;
    extern const quarn_wstring PS_BREADTH_FIRST_STR;
    extern const quarn_wstring PS_BY_STR;
    extern const quarn_wstring PS_CALL_STR;
    extern const quarn_wstring PS_CAST_STR;
    extern const quarn_wstring PS_COALESCE_STR;
    extern const quarn_wstring PS_CONVERT_STR;
    extern const quarn_wstring PS_COUNT_STR;
    extern const quarn_wstring PS_CREATE_INDEX_STR;
    extern const quarn_wstring PS_CREATE_TABLE_STR;
    extern const quarn_wstring PS_CREATE_TABLE_AS_SELECT_STR;
    extern const quarn_wstring PS_CREATE_VIEW_STR;
    extern const quarn_wstring PS_CROSS_JOIN_STR;
    extern const quarn_wstring PS_CUSTOM_AGGR_STR;
    extern const quarn_wstring PS_CYCLE_STR;
    extern const quarn_wstring PS_DAY_STR;
    extern const quarn_wstring PS_DEFAULT_STR;
    extern const quarn_wstring PS_DELETE_STR;
    extern const quarn_wstring PS_DEPTH_FIRST_STR;
    extern const quarn_wstring PS_DESC_STR;
    extern const quarn_wstring PS_DISTINCT_STR;
    extern const quarn_wstring PS_DROP_INDEX_STR;
    extern const quarn_wstring PS_DROP_TABLE_STR;
    extern const quarn_wstring PS_DROP_VIEW_STR;
    extern const quarn_wstring PS_ELSE_STR;
    extern const quarn_wstring PS_END_STR;
    extern const quarn_wstring PS_ESCAPE_STR;
    extern const quarn_wstring PS_EXCEPT_STR;
    extern const quarn_wstring PS_EXCEPT_ALL_STR;
    extern const quarn_wstring PS_EXCLUDE_STR;
    extern const quarn_wstring PS_EXISTS_STR;
    extern const quarn_wstring PS_EXTRACT_STR;
    extern const quarn_wstring PS_FORMAT_STR;
    extern const quarn_wstring PS_FROM_STR;
    extern const quarn_wstring PS_FULL_OUTER_JOIN_STR;
    extern const quarn_wstring PS_GRANT_STR;
    extern const quarn_wstring PS_GROUP_BY_STR;
    extern const quarn_wstring PS_GUID_ESCAPE_STR;
    extern const quarn_wstring PS_HAVING_STR;
    extern const quarn_wstring PS_HOUR_STR;
    extern const quarn_wstring PS_IF_STR;
    extern const quarn_wstring PS_IN_STR;
    extern const quarn_wstring PS_INCLUDE_STR;
    extern const quarn_wstring PS_INNER_JOIN_STR;
    extern const quarn_wstring PS_INSERT_STR;
    extern const quarn_wstring PS_INTERSECT_STR;
    extern const quarn_wstring PS_IS_STR;
    extern const quarn_wstring PS_LEFT_OUTER_JOIN_STR;
    extern const quarn_wstring PS_LIKE_STR;
    extern const quarn_wstring PS_LIMIT_STR;
    extern const quarn_wstring PS_MAX_STR;
    extern const quarn_wstring PS_MERGE_STR;
    extern const quarn_wstring PS_MIN_STR;
    extern const quarn_wstring PS_MINUTE_STR;
    extern const quarn_wstring PS_MONTH_STR;
    extern const quarn_wstring PS_NOT_STR;
    extern const quarn_wstring PS_NOT_NULL_STR;
    extern const quarn_wstring PS_NULL_STR;
    extern const quarn_wstring PS_NULLIF_STR;
    extern const quarn_wstring PS_OJ_STR;
    extern const quarn_wstring PS_ON_STR;
    extern const quarn_wstring PS_OR_STR;
    extern const quarn_wstring PS_ORDER_BY_STR;
    extern const quarn_wstring PS_PERCENT_STR;
    extern const quarn_wstring PS_PRIMARY_KEY_STR;
    extern const quarn_wstring PS_RECURSIVE_STR;
    extern const quarn_wstring PS_REVOKE_STR;
    extern const quarn_wstring PS_RIGHT_OUTER_JOIN_STR;
    extern const quarn_wstring PS_SEARCH_STR;
    extern const quarn_wstring PS_SECOND_STR;
    extern const quarn_wstring PS_SELECT_STR;
    extern const quarn_wstring PS_SET_STR;
    extern const quarn_wstring PS_SET_CATALOG_STR;
    extern const quarn_wstring PS_SET_SCHEMA_STR;
    extern const quarn_wstring PS_STDDEV_STR;
    extern const quarn_wstring PS_STDDEV_POP_STR;
    extern const quarn_wstring PS_SUM_STR;
    extern const quarn_wstring PS_TIME_ESCAPE_STR;
    extern const quarn_wstring PS_THEN_STR;
    extern const quarn_wstring PS_TO_STR;
    extern const quarn_wstring PS_TOP_STR;
    extern const quarn_wstring PS_TIMESTAMP_ESCAPE_STR;
    extern const quarn_wstring PS_UNION_STR;
    extern const quarn_wstring PS_UNION_ALL_STR;
    extern const quarn_wstring PS_UNIQUE_STR;
    extern const quarn_wstring PS_UPDATE_STR;
    extern const quarn_wstring PS_USING_STR;
    extern const quarn_wstring PS_VALUES_STR;
    extern const quarn_wstring PS_VAR_STR;
    extern const quarn_wstring PS_VAR_POP_STR;
    extern const quarn_wstring PS_WHEN_STR;
    extern const quarn_wstring PS_WHERE_STR;
    extern const quarn_wstring PS_WITH_STR;
    extern const quarn_wstring PS_YEAR_STR;
}
}
