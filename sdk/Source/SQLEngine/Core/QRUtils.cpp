// Texts of the engine's ids and the SQL type-name maps.
#include "SQLEngine/Core/QRUtils.h"

#include <map>

#include "SQLEngine/Core/QRNameConstants.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/CaseInsensitiveComparator.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using TypeNameMap = std::map<quarn_wstring, quarn_int16, Support::CaseInsensitiveComparator>;

    // std::map keeps the comparator object it is constructed with and passes it on when the map is
    // copied or moved. Building both maps through here gives them the same folding, so a
    // lower-case spelling of a name finds the same entry as an upper-case one.
    TypeNameMap MakeTypeNameMap()
    {
        // Names compare by ICU case folding, never by the process locale.
        return TypeNameMap(Support::CaseInsensitiveComparator(Support::CASE_INSENSITIVE_FOLD));
    }

    // Maps the QR_SQL_ names to their type codes. Some codes have two names: the TYPE_DATE and the
    // DATE constant both give 91, and the time and timestamp pairs work the same way. The map
    // therefore runs from name to code and cannot simply be turned round.
    const TypeNameMap& OdbcTypeNames()
    {
        // The lambda runs once, on the first call, and C++ makes other threads wait until it has
        // finished. After that the map is const, so lookups need no lock.
        static const TypeNameMap s_map = [] {
            TypeNameMap map = MakeTypeNameMap();
            // The array holds pointers so that the name constants are not copied into it; the one
            // copy of each text is made when the map takes its key.
            const std::pair<const quarn_wstring*, quarn_int16> entries[] = {
                {&QR_SQL_BIGINT_STR, -5}, {&QR_SQL_BINARY_STR, -2}, {&QR_SQL_BIT_STR, -7}, {&QR_SQL_CHAR_STR, 1},
                {&QR_SQL_DECIMAL_STR, 3}, {&QR_SQL_DOUBLE_STR, 8}, {&QR_SQL_FLOAT_STR, 6}, {&QR_SQL_GUID_STR, -11},
                {&QR_SQL_INTEGER_STR, 4}, {&QR_SQL_LONGVARBINARY_STR, -4}, {&QR_SQL_LONGVARCHAR_STR, -1},
                {&QR_SQL_NUMERIC_STR, 2}, {&QR_SQL_REAL_STR, 7}, {&QR_SQL_SMALLINT_STR, 5},
                {&QR_SQL_TYPE_DATE_STR, 91}, {&QR_SQL_DATE_STR, 91}, {&QR_SQL_TYPE_TIME_STR, 92},
                {&QR_SQL_TIME_STR, 92}, {&QR_SQL_TYPE_TIMESTAMP_STR, 93}, {&QR_SQL_TIMESTAMP_STR, 93},
                {&QR_SQL_TINYINT_STR, -6}, {&QR_SQL_VARBINARY_STR, -3}, {&QR_SQL_VARCHAR_STR, 12},
                {&QR_SQL_WCHAR_STR, -8}, {&QR_SQL_WVARCHAR_STR, -9}, {&QR_SQL_WLONGVARCHAR_STR, -10},
                {&QR_SQL_INTERVAL_DAY_STR, 103}, {&QR_SQL_INTERVAL_DAY_TO_HOUR_STR, 108},
                {&QR_SQL_INTERVAL_DAY_TO_MINUTE_STR, 109}, {&QR_SQL_INTERVAL_DAY_TO_SECOND_STR, 110},
                {&QR_SQL_INTERVAL_HOUR_STR, 104}, {&QR_SQL_INTERVAL_HOUR_TO_MINUTE_STR, 111},
                {&QR_SQL_INTERVAL_HOUR_TO_SECOND_STR, 112}, {&QR_SQL_INTERVAL_MINUTE_STR, 105},
                {&QR_SQL_INTERVAL_MINUTE_TO_SECOND_STR, 113}, {&QR_SQL_INTERVAL_MONTH_STR, 102},
                {&QR_SQL_INTERVAL_SECOND_STR, 106}, {&QR_SQL_INTERVAL_YEAR_STR, 101},
                {&QR_SQL_INTERVAL_YEAR_TO_MONTH_STR, 107}};
            for (const auto& entry : entries)
            {
                // emplace leaves an existing key as it is. If two names in the list were equal
                // after case folding, the earlier entry would win and the later one would be
                // dropped without a sign.
                map.emplace(*entry.first, entry.second);
            }
            return map;
        }();
        return s_map;
    }

    // Maps the type names of the SQL grammar to the same type codes as the ODBC map. Synonyms get
    // an entry each, so CHARACTER VARYING, CHAR VARYING and VARCHAR all give 12. This map has
    // fewer codes than the ODBC one: -6, the code of TINYINT there, does not occur here.
    const TypeNameMap& Sql92TypeNames()
    {
        static const TypeNameMap s_map = [] {
            TypeNameMap map = MakeTypeNameMap();
            const std::pair<const quarn_wstring*, quarn_int16> entries[] = {
                {&QR_SQL92_CHARACTER_STR, 1}, {&QR_SQL92_CHAR_STR, 1}, {&QR_SQL92_CHARACTER_VARYING_STR, 12},
                {&QR_SQL92_CHAR_VARYING_STR, 12}, {&QR_SQL92_VARCHAR_STR, 12}, {&QR_SQL92_NATIONAL_CHARACTER_STR, -8},
                {&QR_SQL92_NATIONAL_CHAR_STR, -8}, {&QR_SQL92_NCHAR_STR, -8},
                {&QR_SQL92_NATIONAL_CHARACTER_VARYING_STR, -9}, {&QR_SQL92_NATIONAL_CHAR_VARYING_STR, -9},
                {&QR_SQL92_NCHAR_VARYING_STR, -9}, {&QR_SQL92_BIT_STR, -7}, {&QR_SQL92_NUMERIC_STR, 2},
                {&QR_SQL92_DECIMAL_STR, 3}, {&QR_SQL92_DEC_STR, 3}, {&QR_SQL92_INTEGER_STR, 4},
                {&QR_SQL92_INT_STR, 4}, {&QR_SQL92_SMALLINT_STR, 5}, {&QR_SQL92_DATE_STR, 91},
                {&QR_SQL92_TIME_STR, 92}, {&QR_SQL92_TIMESTAMP_STR, 93}, {&QR_SQL92_FLOAT_STR, 6},
                {&QR_SQL92_REAL_STR, 7}, {&QR_SQL92_DOUBLE_PRECISION_STR, 8}, {&QR_TYPE_INTERVAL_DAY_STR, 103},
                {&QR_TYPE_INTERVAL_DAY_TO_HOUR_STR, 108}, {&QR_TYPE_INTERVAL_DAY_TO_MINUTE_STR, 109},
                {&QR_TYPE_INTERVAL_DAY_TO_SECOND_STR, 110}, {&QR_TYPE_INTERVAL_HOUR_STR, 104},
                {&QR_TYPE_INTERVAL_HOUR_TO_MINUTE_STR, 111}, {&QR_TYPE_INTERVAL_HOUR_TO_SECOND_STR, 112},
                {&QR_TYPE_INTERVAL_MINUTE_STR, 105}, {&QR_TYPE_INTERVAL_MINUTE_TO_SECOND_STR, 113},
                {&QR_TYPE_INTERVAL_MONTH_STR, 102}, {&QR_TYPE_INTERVAL_SECOND_STR, 106},
                {&QR_TYPE_INTERVAL_YEAR_STR, 101}, {&QR_TYPE_INTERVAL_YEAR_TO_MONTH_STR, 107}};
            for (const auto& entry : entries)
            {
                map.emplace(*entry.first, entry.second);
            }
            // The parser names these two types with blanks; the underscore
            // spellings above stay as aliases.
            map.emplace(quarn_wstring(u"INTERVAL DAY TO SECOND"), 110);
            // The blank must be typed exactly, as the comparator folds case but this key is a
            // different text from the underscore spelling. Both spellings have to carry the same
            // code, here 112.
            map.emplace(quarn_wstring(u"INTERVAL HOUR TO SECOND"), 112);
            // The wide character types by the names the ODBC type codes
            // give them (SQL_WVARCHAR), as applications write them in a CAST.
            map.emplace(quarn_wstring(u"WCHAR"), -8);
            // Gives the same code as the NATIONAL CHARACTER VARYING names above, so either
            // spelling leads to the same type.
            map.emplace(quarn_wstring(u"WVARCHAR"), -9);
            // No entry in the list above has the code -10, so in this map the type can be reached
            // by this name alone.
            map.emplace(quarn_wstring(u"WLONGVARCHAR"), -10);
            return map;
        }();
        return s_map;
    }

    // Returns 0 for a name the map does not hold. No entry of either map has the code 0, so a
    // caller can tell a miss from a hit by that value. The name is looked up as it is given:
    // blanks around it or a length behind it are not removed here.
    quarn_int16 LookUpTypeName(const TypeNameMap& in_map, const quarn_wstring& in_name)
    {
        const TypeNameMap::const_iterator found = in_map.find(in_name);
        return (in_map.end() == found) ? 0 : found->second;
    }
}

    // Returns a reference to a shared constant, so nothing is copied and the caller must not
    // expect a text of its own.
    const quarn_wstring& QRGetStringForAggrFn(QRAggrFnId in_id)
    {
        switch (in_id)
        {
            case QR_FUNCT_AVG: return QR_AVG_STR;
            case QR_FUNCT_COUNT: return QR_COUNT_STR;
            case QR_FUNCT_MAX: return QR_MAX_STR;
            case QR_FUNCT_MIN: return QR_MIN_STR;
            case QR_FUNCT_STDDEV: return QR_STDDEV_STR;
            case QR_FUNCT_STDDEV_POP: return QR_STDDEV_POP_STR;
            case QR_FUNCT_SUM: return QR_SUM_STR;
            case QR_FUNCT_VAR: return QR_VAR_STR;
            case QR_FUNCT_VAR_POP: return QR_VAR_POP_STR;
        }
        // Reached when the value is none of the listed enumerators, for example one cast from an
        // integer. The switch has no default, which lets a compiler warn when a new enumerator has
        // no case. No return follows, so the macro has to leave by throwing.
        QR_THROW_INVALID_ARGUMENT();
    }

    // Works like QRGetStringForAggrFn. Subtraction and negation are separate ids with separate
    // constants, so the text of one can change without the other.
    const quarn_wstring& QRGetStringForArithmeticFn(QRArithmeticFnId in_id)
    {
        switch (in_id)
        {
            case QR_ARITH_ADDITION: return QR_OP_ADDITION_STR;
            case QR_ARITH_SUBTRACTION: return QR_OP_SUBTRACTION_STR;
            case QR_ARITH_MULTIPLICATION: return QR_OP_MULTIPLICATION_STR;
            case QR_ARITH_DIVISION: return QR_OP_DIVISION_STR;
            case QR_ARITH_NEGATION: return QR_OP_NEGATION_STR;
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // Returns by value because the texts are made here and have no shared constant to refer to.
    // They are letter codes, such as GE, and not the operator signs of SQL.
    quarn_wstring QRGetStringForComparisonType(QRComparisonType in_type)
    {
        switch (in_type)
        {
            case QR_COMP_EQ: return quarn_wstring(u"EQ");
            case QR_COMP_NE: return quarn_wstring(u"NE");
            case QR_COMP_GT: return quarn_wstring(u"GT");
            case QR_COMP_GE: return quarn_wstring(u"GE");
            case QR_COMP_LT: return quarn_wstring(u"LT");
            case QR_COMP_LE: return quarn_wstring(u"LE");
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // Uses the id as an index into a table, so the rows must stand in the order of the enumerators
    // of QRScalarFnId. A new id in the middle of the enumeration needs its row at the same place,
    // or every later id gets its neighbour's text.
    quarn_wstring QRGetStringForScalarFn(QRScalarFnId in_id)
    {
        // Each id's shared name and the suffix of its form (none for most).
        struct ScalarFnText
        {
            const quarn_wstring* name;
            const char16_t* suffix;
        };
        // Ids that share a name are told apart by the suffix. Their order follows the ids and not
        // the digits: LOCATE has 2 before 3 (indexes 7 and 8), while SUBSTRING has 3 before 2
        // (indexes 16 and 17).
        static const ScalarFnText s_texts[] = {
            {&QR_ASCII_STR, nullptr}, {&QR_CHAR_STR, nullptr}, {&QR_CONCAT_STR, nullptr},
            {&QR_INSERT_STR, nullptr}, {&QR_LCASE_STR, nullptr}, {&QR_LEFT_STR, nullptr},
            {&QR_LENGTH_STR, nullptr}, {&QR_LOCATE_STR, u"2"}, {&QR_LOCATE_STR, u"3"},
            {&QR_LTRIM_STR, nullptr}, {&QR_REPEAT_STR, nullptr}, {&QR_REPLACE_STR, nullptr},
            {&QR_RIGHT_STR, nullptr}, {&QR_RTRIM_STR, nullptr}, {&QR_SOUNDEX_STR, nullptr},
            {&QR_SPACE_STR, nullptr}, {&QR_SUBSTRING_STR, u"3"}, {&QR_SUBSTRING_STR, u"2"},
            {&QR_UCASE_STR, nullptr}, {&QR_CURDATE_STR, nullptr}, {&QR_CURTIME_STR, nullptr},
            {&QR_CURRENT_DATE_STR, nullptr}, {&QR_CURRENT_TIME_STR, nullptr}, {&QR_CURRENT_TIME_STR, u"1"},
            {&QR_CURRENT_TIMESTAMP_STR, nullptr}, {&QR_CURRENT_TIMESTAMP_STR, u"1"},
            {&QR_DAYNAME_STR, nullptr}, {&QR_DAYOFMONTH_STR, nullptr}, {&QR_DAYOFWEEK_STR, nullptr},
            {&QR_DAYOFYEAR_STR, nullptr},
            {nullptr, nullptr},  // EXTRACT has an id but no text of its own
            {&QR_HOUR_STR, nullptr}, {&QR_MINUTE_STR, nullptr}, {&QR_MONTH_STR, nullptr},
            {&QR_MONTHNAME_STR, nullptr}, {&QR_NOW_STR, nullptr}, {&QR_QUARTER_STR, nullptr},
            {&QR_SECOND_STR, nullptr}, {&QR_TIMESTAMPADD_STR, nullptr}, {&QR_TIMESTAMPDIFF_STR, nullptr},
            {&QR_WEEK_STR, nullptr}, {&QR_WEEK_ISO_STR, nullptr}, {&QR_YEAR_STR, nullptr},
            {&QR_ABS_STR, nullptr}, {&QR_ACOS_STR, nullptr}, {&QR_ASIN_STR, nullptr}, {&QR_ATAN_STR, nullptr},
            {&QR_ATAN2_STR, nullptr}, {&QR_CEILING_STR, nullptr}, {&QR_COS_STR, nullptr}, {&QR_COT_STR, nullptr},
            {&QR_DEGREES_STR, nullptr}, {&QR_EXP_STR, nullptr}, {&QR_FLOOR_STR, nullptr}, {&QR_LOG_STR, nullptr},
            {&QR_LOG10_STR, nullptr}, {&QR_MOD_STR, nullptr}, {&QR_PI_STR, nullptr}, {&QR_POWER_STR, nullptr},
            {&QR_RADIANS_STR, nullptr}, {&QR_RAND_STR, u"0"}, {&QR_RAND_STR, u"1"},
            {&QR_ROUND_STR, nullptr}, {&QR_SIGN_STR, nullptr}, {&QR_SIN_STR, nullptr}, {&QR_SQRT_STR, nullptr},
            {&QR_TAN_STR, nullptr}, {&QR_TRUNCATE_STR, nullptr},
            {&QR_DATABASE_STR, nullptr}, {&QR_IFNULL_STR, nullptr}, {&QR_NULL_STR, nullptr},
            {&QR_USER_STR, nullptr}, {&QR_CONVERT_STR, nullptr}, {&QR_CAST_STR, nullptr},
            {&QR_LOWER_STR, nullptr}, {&QR_UPPER_STR, nullptr}};
        // Catches a row that was added or lost, but not two rows that changed places, as it knows
        // only the count.
        static_assert(76 == sizeof(s_texts) / sizeof(s_texts[0]), "one text per scalar-function id");

        const int index = static_cast<int>(in_id);
        // The range tests must come before the name test, which reads the table. Index 30, the
        // EXTRACT row, is in range but has no name, so it throws just as -1 or 76 does.
        if ((index < 0) || (index >= 76) || (nullptr == s_texts[index].name))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (nullptr == s_texts[index].suffix)
        {
            return *s_texts[index].name;
        }
        // Index 7 gives the LOCATE name followed by 2, and index 8 the same name followed by 3.
        return *s_texts[index].name + quarn_wstring(s_texts[index].suffix);
    }

    // For names in the ODBC spelling, those of the QR_SQL_ constants; an unknown name gives 0 and
    // does not throw.
    quarn_int16 QRGetSqlTypeForOdbcTypeName(const quarn_wstring& in_name)
    {
        return LookUpTypeName(OdbcTypeNames(), in_name);
    }

    // For names as they are written in SQL text, such as the target type of a CAST; an unknown
    // name gives 0 here too.
    quarn_int16 QRGetSqlTypeForTypeName(const quarn_wstring& in_name)
    {
        return LookUpTypeName(Sql92TypeNames(), in_name);
    }

    // Joins the parts as they are, without quoting them. An empty catalog or schema still keeps
    // its separator: with "." as separator, catalog c, an empty schema and table t give c..t.
    // Without in_qualify the other parts are ignored.
    quarn_wstring QRUtils::BuildQualifiedName(
        bool in_qualify,
        const quarn_wstring& in_catalog,
        const quarn_wstring& in_schema,
        const quarn_wstring& in_table,
        const quarn_wstring& in_separator)
    {
        if (!in_qualify)
        {
            return in_table;
        }
        return in_catalog + in_separator + in_schema + in_separator + in_table;
    }
}
}
