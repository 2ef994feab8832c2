// The ids of aggregate functions, arithmetic and comparison operators and
// scalar functions with their texts, the maps from SQL type names to SQL type
// codes that CAST and CONVERT use, and qualified table names.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    enum QRAggrFnId : int
    {
        QR_FUNCT_AVG = 0,
        QR_FUNCT_COUNT = 1,
        QR_FUNCT_MAX = 3,
        QR_FUNCT_MIN = 4,
        QR_FUNCT_STDDEV = 5,
        QR_FUNCT_STDDEV_POP = 6,
        QR_FUNCT_SUM = 7,
        QR_FUNCT_VAR = 8,
        QR_FUNCT_VAR_POP = 9
    };

    enum QRArithmeticFnId : int
    {
        QR_ARITH_ADDITION = 0,
        QR_ARITH_SUBTRACTION = 1,
        QR_ARITH_MULTIPLICATION = 2,
        QR_ARITH_DIVISION = 3,
        QR_ARITH_NEGATION = 4
    };

    enum QRComparisonType : int
    {
        QR_COMP_EQ = 0,
        QR_COMP_NE = 1,
        QR_COMP_GT = 2,
        QR_COMP_GE = 3,
        QR_COMP_LT = 4,
        QR_COMP_LE = 5
    };

    /// Scalar-function ids; a function with two forms has one id per form.
    enum QRScalarFnId : int
    {
        QR_FN_ASCII = 0, QR_FN_CHAR, QR_FN_CONCAT, QR_FN_INSERT, QR_FN_LCASE, QR_FN_LEFT, QR_FN_LENGTH,
        QR_FN_LOCATE2, QR_FN_LOCATE3,
        QR_FN_LTRIM, QR_FN_REPEAT, QR_FN_REPLACE, QR_FN_RIGHT, QR_FN_RTRIM, QR_FN_SOUNDEX, QR_FN_SPACE,
        QR_FN_SUBSTRING3, QR_FN_SUBSTRING2,
        QR_FN_UCASE, QR_FN_CURDATE, QR_FN_CURTIME, QR_FN_CURRENT_DATE, QR_FN_CURRENT_TIME,
        QR_FN_CURRENT_TIME1, QR_FN_CURRENT_TIMESTAMP, QR_FN_CURRENT_TIMESTAMP1,
        QR_FN_DAYNAME, QR_FN_DAYOFMONTH, QR_FN_DAYOFWEEK, QR_FN_DAYOFYEAR,
        QR_FN_EXTRACT,
        QR_FN_HOUR, QR_FN_MINUTE, QR_FN_MONTH, QR_FN_MONTHNAME, QR_FN_NOW, QR_FN_QUARTER, QR_FN_SECOND,
        QR_FN_TIMESTAMPADD, QR_FN_TIMESTAMPDIFF, QR_FN_WEEK, QR_FN_WEEK_ISO, QR_FN_YEAR,
        QR_FN_ABS, QR_FN_ACOS, QR_FN_ASIN, QR_FN_ATAN, QR_FN_ATAN2, QR_FN_CEILING, QR_FN_COS, QR_FN_COT,
        QR_FN_DEGREES, QR_FN_EXP, QR_FN_FLOOR, QR_FN_LOG, QR_FN_LOG10, QR_FN_MOD, QR_FN_PI, QR_FN_POWER,
        QR_FN_RADIANS,
        QR_FN_RAND0, QR_FN_RAND1,
        QR_FN_ROUND, QR_FN_SIGN, QR_FN_SIN, QR_FN_SQRT, QR_FN_TAN, QR_FN_TRUNCATE,
        QR_FN_DATABASE, QR_FN_IFNULL, QR_FN_NULL, QR_FN_USER, QR_FN_CONVERT, QR_FN_CAST, QR_FN_LOWER,
        QR_FN_UPPER
    };

    /// The shared text of an aggregate function (invalid argument for no text).
    const quarn_wstring& QRGetStringForAggrFn(QRAggrFnId in_id);

    /// The shared word of an arithmetic operator.
    const quarn_wstring& QRGetStringForArithmeticFn(QRArithmeticFnId in_id);

    quarn_wstring QRGetStringForComparisonType(QRComparisonType in_type);

    /// The text of a scalar function; a two-form function carries its
    /// argument count as a suffix ("LOCATE3").
    quarn_wstring QRGetStringForScalarFn(QRScalarFnId in_id);

    /// The SQL type code of an ODBC type name ("SQL_INTEGER"), 0 when unknown;
    /// letter case does not matter.
    quarn_int16 QRGetSqlTypeForOdbcTypeName(const quarn_wstring& in_name);

    /// The SQL type code of an SQL-92 type name ("CHAR VARYING"), 0 when unknown.
    quarn_int16 QRGetSqlTypeForTypeName(const quarn_wstring& in_name);

    class QRUtils
    {
    public:
        /// The table name alone, or catalog, schema and table joined by the
        /// separator (always three parts).
        static quarn_wstring BuildQualifiedName(
            bool in_qualify,
            const quarn_wstring& in_catalog,
            const quarn_wstring& in_schema,
            const quarn_wstring& in_table,
            const quarn_wstring& in_separator);
    };
}
}
