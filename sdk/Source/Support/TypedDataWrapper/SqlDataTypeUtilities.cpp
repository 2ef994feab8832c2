// SqlDataTypeUtilities: groups, names and per-code facts of the ODBC SQL type
// codes. The name texts are constants of this file, shared with the type
// names that the type metadata factory gives its descriptions.
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn
{
namespace Support
{
    namespace SqlDataTypeUtilitiesDetail
    {
        // One pairing serves both directions: GetSqlTypeName scans it by code, and the constructor
        // turns it into the map from name to code.
        struct NamedCode
        {
            quarn_int16 m_code;
            const char16_t* m_name;
        };

        // Each code and each name occurs once, so a name found for a code leads back to the same
        // code. The order of the entries does not matter to either lookup.
        const NamedCode s_namedCodes[] = {
            { -11, u"SQL_GUID" }, { -10, u"SQL_WLONGVARCHAR" }, { -9, u"SQL_WVARCHAR" },
            { -8, u"SQL_WCHAR" }, { -7, u"SQL_BIT" }, { -6, u"SQL_TINYINT" }, { -5, u"SQL_BIGINT" },
            { -4, u"SQL_LONGVARBINARY" }, { -3, u"SQL_VARBINARY" }, { -2, u"SQL_BINARY" },
            { -1, u"SQL_LONGVARCHAR" }, { 1, u"SQL_CHAR" }, { 2, u"SQL_NUMERIC" }, { 3, u"SQL_DECIMAL" },
            { 4, u"SQL_INTEGER" }, { 5, u"SQL_SMALLINT" }, { 6, u"SQL_FLOAT" }, { 7, u"SQL_REAL" },
            { 8, u"SQL_DOUBLE" }, { 9, u"SQL_DATE" }, { 10, u"SQL_TIME" }, { 11, u"SQL_TIMESTAMP" },
            { 12, u"SQL_VARCHAR" }, { 91, u"SQL_TYPE_DATE" }, { 92, u"SQL_TYPE_TIME" },
            { 93, u"SQL_TYPE_TIMESTAMP" }, { 101, u"SQL_INTERVAL_YEAR" }, { 102, u"SQL_INTERVAL_MONTH" },
            { 103, u"SQL_INTERVAL_DAY" }, { 104, u"SQL_INTERVAL_HOUR" }, { 105, u"SQL_INTERVAL_MINUTE" },
            { 106, u"SQL_INTERVAL_SECOND" }, { 107, u"SQL_INTERVAL_YEAR_TO_MONTH" },
            { 108, u"SQL_INTERVAL_DAY_TO_HOUR" }, { 109, u"SQL_INTERVAL_DAY_TO_MINUTE" },
            { 110, u"SQL_INTERVAL_DAY_TO_SECOND" }, { 111, u"SQL_INTERVAL_HOUR_TO_MINUTE" },
            { 112, u"SQL_INTERVAL_HOUR_TO_SECOND" }, { 113, u"SQL_INTERVAL_MINUTE_TO_SECOND" },
        };

        // Enumerator texts of the SQL ids 39 to 80.
        const char16_t* const s_sqlIdNames[] = {
            u"TDW_SQL_CHAR", u"TDW_SQL_VARCHAR", u"TDW_SQL_LONGVARCHAR", u"TDW_SQL_WCHAR",
            u"TDW_SQL_WVARCHAR", u"TDW_SQL_WLONGVARCHAR", u"TDW_SQL_BIT", u"TDW_SQL_BINARY",
            u"TDW_SQL_VARBINARY", u"TDW_SQL_LONGVARBINARY", u"TDW_SQL_NUMERIC", u"TDW_SQL_DECIMAL",
            u"TDW_SQL_STINYINT", u"TDW_SQL_UTINYINT", u"TDW_SQL_SSMALLINT", u"TDW_SQL_USMALLINT",
            u"TDW_SQL_SINTEGER", u"TDW_SQL_UINTEGER", u"TDW_SQL_SBIGINT", u"TDW_SQL_UBIGINT",
            u"TDW_SQL_REAL", u"TDW_SQL_FLOAT", u"TDW_SQL_DOUBLE", u"TDW_SQL_TYPE_DATE",
            u"TDW_SQL_TYPE_TIME", u"TDW_SQL_TYPE_TIMESTAMP", u"TDW_SQL_INTERVAL_DAY",
            u"TDW_SQL_INTERVAL_DAY_TO_HOUR", u"TDW_SQL_INTERVAL_DAY_TO_MINUTE",
            u"TDW_SQL_INTERVAL_DAY_TO_SECOND", u"TDW_SQL_INTERVAL_HOUR",
            u"TDW_SQL_INTERVAL_HOUR_TO_MINUTE", u"TDW_SQL_INTERVAL_HOUR_TO_SECOND",
            u"TDW_SQL_INTERVAL_MINUTE", u"TDW_SQL_INTERVAL_MINUTE_TO_SECOND", u"TDW_SQL_INTERVAL_MONTH",
            u"TDW_SQL_INTERVAL_SECOND", u"TDW_SQL_INTERVAL_YEAR", u"TDW_SQL_INTERVAL_YEAR_TO_MONTH",
            u"TDW_SQL_GUID", u"TDW_SQL_NOTYPE", u"TDW_SQL_CUSTOM"
        };
        // The position in the array is the id minus TDW_SQL_CHAR, so 39 to 80 needs 42 names. The
        // assert notices a missing or extra name but not two that are swapped.
        static_assert(sizeof(s_sqlIdNames) / sizeof(s_sqlIdNames[0]) == TDW_SQL_CUSTOM - TDW_SQL_CHAR + 1);

        // Shared by the group test, the verbose type and the subcode, so that all of them agree on
        // what an interval is.
        bool IsIntervalCode(quarn_int16 in_sqlType)
        {
            return (in_sqlType >= 101) && (in_sqlType <= 113);
        }
    }

    namespace sdtu = SqlDataTypeUtilitiesDetail;

    SqlDataTypeUtilities::SqlDataTypeUtilities()
    {
        // The map is built for each instance and serves GetSqlTypeForString; the lookups from code
        // to name use the static table directly.
        for (const sdtu::NamedCode& entry : sdtu::s_namedCodes)
        {
            m_typeNameMap.emplace(quarn_wstring(entry.m_name), entry.m_code);
        }
    }

    SqlDataTypeUtilities::~SqlDataTypeUtilities() = default;

    bool SqlDataTypeUtilities::IsAnyCharacterType(quarn_int16 in_sqlType)
    {
        return IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
    }

    bool SqlDataTypeUtilities::IsApproximateNumericType(quarn_int16 in_sqlType)
    {
        return (7 == in_sqlType) || (6 == in_sqlType) || (8 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsBinaryType(quarn_int16 in_sqlType)
    {
        return (-2 == in_sqlType) || (-3 == in_sqlType) || (-4 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsCharacterType(quarn_int16 in_sqlType)
    {
        return (1 == in_sqlType) || (12 == in_sqlType) || (-1 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsCharacterOrBinaryType(quarn_int16 in_sqlType)
    {
        return IsBinaryType(in_sqlType) || IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
    }

    // Accepts both forms of the codes, the older 9, 10 and 11 as well as 91, 92 and 93.
    bool SqlDataTypeUtilities::IsDatetimeType(quarn_int16 in_sqlType)
    {
        return (9 == in_sqlType) || (91 == in_sqlType) || IsTimeOrTimestampType(in_sqlType);
    }

    bool SqlDataTypeUtilities::IsExactNumericType(quarn_int16 in_sqlType)
    {
        return (2 == in_sqlType) || (3 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsIntegerType(quarn_int16 in_sqlType)
    {
        return (-6 == in_sqlType) || (5 == in_sqlType) || (4 == in_sqlType) || (-5 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsIntervalType(quarn_int16 in_sqlType)
    {
        return sdtu::IsIntervalCode(in_sqlType);
    }

    // Cuts across the other groups: each of the three long types is also a character, wide
    // character or binary type, so the tests are not exclusive.
    bool SqlDataTypeUtilities::IsLOBType(quarn_int16 in_sqlType)
    {
        return (-1 == in_sqlType) || (-10 == in_sqlType) || (-4 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsNumericType(quarn_int16 in_sqlType)
    {
        return IsApproximateNumericType(in_sqlType) || IsExactNumericType(in_sqlType) ||
               IsIntegerType(in_sqlType);
    }

    // No code is custom here. IsKnownType asks this last, so a replacement that accepts further
    // codes makes them known as well.
    bool SqlDataTypeUtilities::IsCustomType(quarn_int16)
    {
        return false;
    }

    bool SqlDataTypeUtilities::IsKnownType(quarn_int16 in_sqlType)
    {
        return IsCharacterOrBinaryType(in_sqlType) || IsNumericType(in_sqlType) ||
               IsDatetimeType(in_sqlType) || IsIntervalType(in_sqlType) || IsGuidType(in_sqlType) ||
               IsCustomType(in_sqlType);
    }

    bool SqlDataTypeUtilities::IsTimeOrTimestampType(quarn_int16 in_sqlType)
    {
        return (10 == in_sqlType) || (11 == in_sqlType) || (92 == in_sqlType) || (93 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsGuidType(quarn_int16 in_sqlType)
    {
        return -11 == in_sqlType;
    }

    bool SqlDataTypeUtilities::IsWideCharacterType(quarn_int16 in_sqlType)
    {
        return (-8 == in_sqlType) || (-9 == in_sqlType) || (-10 == in_sqlType);
    }

    bool SqlDataTypeUtilities::IsCustomPair(quarn_int16, quarn_int16)
    {
        return false;
    }

    quarn_int32 SqlDataTypeUtilities::GetCustomValue(quarn_int16)
    {
        return 4;
    }

    // Sizes count digits or characters of the text form, not bytes. The interval sizes assume two
    // digits for the leading field and six for fractional seconds.
    quarn_uint32 SqlDataTypeUtilities::GetColumnSizeForSqlType(quarn_int16 in_sqlType, bool in_isUnsigned)
    {
        switch (in_sqlType)
        {
            // The text form of a GUID: 32 hexadecimal digits and 4 hyphens.
            case -11: return 36;
            case -7: return 1;
            case -6: return 3;
            // The one case where in_isUnsigned matters: the largest signed value has 19 digits,
            // the largest unsigned one 20.
            case -5: return in_isUnsigned ? 20 : 19;
            case 4:
            case 9:
            // Ten digits for an integer and ten characters for a date such as 2000-01-31.
            case 91: return 10;
            case 5:
            case 107:
            case 108:
            // Two fields of two digits and one separator, as in hours and minutes: 2 + 1 + 2 = 5.
            case 111: return 5;
            case 7: return 7;
            case 8:
            case 112: return 15;
            case 101:
            case 102:
            case 103:
            case 104:
            case 105: return 2;
            // Two digits, the decimal point and six digits of fraction: 2 + 1 + 6 = 9.
            case 106: return 9;
            case 109: return 8;
            // Days and a space take 3, hh:mm:ss takes 8 and the fraction with its point 7, which
            // makes 18.
            case 110: return 18;
            case 113: return 12;
            // Zero means that the code alone gives no size here, as for SQL_VARCHAR or
            // SQL_NUMERIC, so a caller must not take it for a real length.
            default: return 0;
        }
    }

    // Never null: a code without an entry, such as 0, gives UNKNOWN. That text is not in the name
    // map, so it cannot be turned back into a code. The result is a literal and is not to be
    // freed.
    const char16_t* SqlDataTypeUtilities::GetSqlTypeName(quarn_int16 in_sqlType)
    {
        for (const sdtu::NamedCode& entry : sdtu::s_namedCodes)
        {
            if (entry.m_code == in_sqlType)
            {
                return entry.m_name;
            }
        }
        return u"UNKNOWN";
    }

    quarn_wstring SqlDataTypeUtilities::GetStringForSqlType(quarn_int16 in_sqlType)
    {
        return quarn_wstring(GetSqlTypeName(in_sqlType));
    }

    quarn_wstring SqlDataTypeUtilities::GetStringForTDWType(quarn_int32 in_tdwType)
    {
        // An id outside the SQL range, such as that of a C type, gets the same text as the real
        // TDW_SQL_NOTYPE, so the result does not tell the two apart.
        if ((in_tdwType < TDW_SQL_CHAR) || (in_tdwType > TDW_SQL_CUSTOM))
        {
            return quarn_wstring(u"TDW_SQL_NOTYPE");
        }
        // TDW_SQL_CHAR is entry 0, and TDW_SQL_CHAR + 2 is entry 2, TDW_SQL_LONGVARCHAR.
        return quarn_wstring(sdtu::s_sqlIdNames[in_tdwType - TDW_SQL_CHAR]);
    }

    // Together with GetDatetimeIntervalCode this splits a concise code into the ODBC pair of
    // verbose type and subcode: 93 becomes 9 and 3, 110 becomes 10 and 10. The result must not be
    // passed in again, because 10 as input is the older time code and gives 9, while 10 as output
    // means interval.
    quarn_int16 SqlDataTypeUtilities::GetVerboseTypeForSqlType(quarn_int16 in_sqlType)
    {
        switch (in_sqlType)
        {
            case 9:
            case 10:
            case 11:
            case 91:
            case 92:
            case 93: return 9;
            default: return sdtu::IsIntervalCode(in_sqlType) ? 10 : in_sqlType;
        }
    }

    quarn_int16 SqlDataTypeUtilities::GetDatetimeIntervalCode(quarn_int16 in_sqlType)
    {
        switch (in_sqlType)
        {
            case 9:
            case 91: return 1;
            case 10:
            case 92: return 2;
            case 11:
            case 93: return 3;
            // The interval subcodes run from 1 to 13, so 113 gives 13. Zero marks a type that has
            // no subcode.
            default: return sdtu::IsIntervalCode(in_sqlType) ? static_cast<quarn_int16>(in_sqlType - 100) : 0;
        }
    }

    quarn_uint16 SqlDataTypeUtilities::GetOLEDBTypeForSqlType(quarn_int16 in_sqlType, bool in_isSigned)
    {
        return GetOleDbType(in_sqlType, in_isSigned);
    }

    // Note the sense of the flag: true means signed here, while GetColumnSizeForSqlType takes true
    // for unsigned. It affects the four integer types and nothing else.
    quarn_uint16 SqlDataTypeUtilities::GetOleDbType(quarn_int16 in_sqlType, bool in_isSigned)
    {
        // Intervals with seconds and the two-field intervals have no OLE DB
        // type of their own and travel as narrow text.
        switch (in_sqlType)
        {
            case -11: return 72;
            case -8:
            case -9:
            case -10: return 130;
            case -7: return 11;
            case -6: return in_isSigned ? 16 : 17;
            case -5: return in_isSigned ? 20 : 21;
            case -2:
            case -3:
            case -4: return 128;
            case -1:
            case 1:
            case 12: return 129;
            case 2: return 131;
            case 3: return 14;
            case 4: return in_isSigned ? 3 : 19;
            case 5: return in_isSigned ? 2 : 18;
            case 6:
            case 7: return 4;
            case 8: return 5;
            case 9:
            case 91: return 133;
            case 10:
            case 92: return 134;
            case 11:
            case 93: return 135;
            // Single-field intervals without seconds are plain counts and use the same type as a
            // signed SQL_INTEGER.
            case 101:
            case 102:
            case 103:
            case 104:
            case 105: return 3;
            // 129 is also what SQL_CHAR gives, so the result does not show that the value was an
            // interval. Zero is returned for a code with no mapping.
            default: return ((in_sqlType >= 106) && (in_sqlType <= 113)) ? 129 : 0;
        }
    }

    // SQL_BIGINT gives -5. When the name is not found, out_sqlType is left untouched, so the
    // caller has to test the return value before using it.
    bool SqlDataTypeUtilities::GetSqlTypeForString(const quarn_wstring& in_name, quarn_int16& out_sqlType) const
    {
        const auto found = m_typeNameMap.find(in_name);
        if (found == m_typeNameMap.end())
        {
            return false;
        }
        out_sqlType = found->second;
        return true;
    }
}
}
