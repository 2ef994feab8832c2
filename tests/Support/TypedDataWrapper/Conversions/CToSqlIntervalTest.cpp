// The thirteen C intervals (the application's interval structure) into SQL
// values: their text in narrow and wide columns with the reserve and the
// lengths reported, the field checks that refuse a text (hour 24, minute 60,
// month 12 after the leading field), the leading and fractional precisions
// (at their bounds, and refused when the converter is made beyond 9), signs,
// and the single-field intervals as integers and exact numbers.
#include "CToSqlTestSupport.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqltypes.h>

#include <cstring>
#include <string>
#include <vector>

namespace c_to_sql_test
{
namespace
{
const Posted BAD_LEADING{ "InvalidLeadingPrecision", 2 };
const Posted BAD_FRACTION{ "InvalidFractionalPrecision", 2 };
const Posted OVERFLOW_2 = FieldOverflow(CONV_INFO_NOT_APPLICABLE);

// The application's structure: sign 1 marks a negative interval; the fields
// in the order of the structure (year or day first).
SQL_INTERVAL_STRUCT Interval(SQLSMALLINT in_sign, SQLUINTEGER in_first, SQLUINTEGER in_second = 0,
                             SQLUINTEGER in_minute = 0, SQLUINTEGER in_seconds = 0, SQLUINTEGER in_fraction = 0)
{
    SQL_INTERVAL_STRUCT value;
    std::memset(&value, 0, sizeof(value));
    value.interval_sign = in_sign;
    value.intval.day_second.day = in_first;
    value.intval.day_second.hour = in_second;
    value.intval.day_second.minute = in_minute;
    value.intval.day_second.second = in_seconds;
    value.intval.day_second.fraction = in_fraction;
    return value;
}

constexpr SQLSMALLINT POS = 0;
constexpr SQLSMALLINT NEG = 1;
}

class CToSqlIntervalTest : public CToSqlFixture
{
protected:
    // The source of the C type with its leading and fractional precisions.
    SqlCData& Source(quarn_int16 in_cType, const SQL_INTERVAL_STRUCT& in_value, quarn_uint32 in_leading = 2,
                     quarn_int16 in_precision = 0)
    {
        SqlCData& source = MakeSource(in_cType, &in_value, sizeof(in_value));
        source.GetMetadata()->SetLengthOrIntervalPrecision(in_leading);
        source.GetMetadata()->SetPrecision(in_precision);
        return source;
    }

    // One text case: the column, what is posted, the bytes the target holds
    // ("" with untouched: the marks stay), its length and converted length.
    struct TextCase
    {
        const char* name;
        SqlCData* source;
        int sqlType;
        quarn_uint32 columnSize;
        EncodingType encoding;
        Posted posted;
        std::string bytes;
        bool untouched;
        quarn_uint32 length;
        quarn_int32 converted;
    };

    void ExpectTexts(const std::vector<TextCase>& in_cases)
    {
        for (const TextCase& c : in_cases)
        {
            SqlData& target = Marked(c.sqlType, c.columnSize, c.encoding);
            EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
            if (c.untouched)
            {
                EXPECT_TRUE(Untouched(target)) << c.name << ": nothing written";
            }
            else
            {
                EXPECT_EQ(c.bytes, TextOf(target)) << c.name;
            }
            EXPECT_EQ(c.length, target.GetLength()) << c.name;
            EXPECT_EQ(c.converted, target.GetConvertedLength()) << c.name;
        }
    }
};

TEST_F(CToSqlIntervalTest, SingleFieldAndYearMonthText)
{
    ExpectTexts({
        // The reserve is min(2 + 2, 10); the text shrinks the target.
        { "5 months", &Source(SQL_C_INTERVAL_MONTH, Interval(POS, 0, 5)), TDW_SQL_CHAR, 10, ENC_INVALID, NOTHING, "5",
          false, 1, 1 },
        { "-5 months", &Source(SQL_C_INTERVAL_MONTH, Interval(NEG, 0, 5)), TDW_SQL_VARCHAR, 10, ENC_INVALID, NOTHING,
          "-5", false, 2, 2 },
        { "-5 months in 1", &Source(SQL_C_INTERVAL_MONTH, Interval(NEG, 0, 5)), TDW_SQL_CHAR, 1, ENC_INVALID,
          TEXT_CUT_ERROR, "", true, 1, 1 },
        { "sign 2 is positive", &Source(SQL_C_INTERVAL_YEAR, Interval(2, 7)), TDW_SQL_CHAR, 10, ENC_INVALID, NOTHING,
          "7", false, 1, 1 },
        { "123 months at 2", &Source(SQL_C_INTERVAL_MONTH, Interval(POS, 0, 123)), TDW_SQL_CHAR, 10, ENC_INVALID,
          BAD_LEADING, "", true, 4, 4 },
        { "10^9 months", &Source(SQL_C_INTERVAL_MONTH, Interval(POS, 0, 1000000000), 9), TDW_SQL_CHAR, 20,
          ENC_INVALID, OVERFLOW_2, "", true, 11, 11 },
        { "999999999 days at 9", &Source(SQL_C_INTERVAL_DAY, Interval(NEG, 999999999), 9), TDW_SQL_CHAR, 20,
          ENC_INVALID, NOTHING, "-999999999", false, 10, 10 },
        { "leading precision 0", &Source(SQL_C_INTERVAL_HOUR, Interval(POS, 0, 0), 0), TDW_SQL_CHAR, 10, ENC_INVALID,
          BAD_LEADING, "", true, 2, 2 },
        { "3 years 7 months", &Source(SQL_C_INTERVAL_YEAR_TO_MONTH, Interval(POS, 3, 7)), TDW_SQL_CHAR, 20,
          ENC_INVALID, NOTHING, "3-07", false, 4, 4 },
        { "month 12", &Source(SQL_C_INTERVAL_YEAR_TO_MONTH, Interval(POS, 3, 12)), TDW_SQL_CHAR, 20, ENC_INVALID,
          OVERFLOW_2, "", true, 7, 7 },
        { "7 months UTF-16LE in 3", &Source(SQL_C_INTERVAL_MONTH, Interval(POS, 0, 7)), TDW_SQL_WCHAR, 3,
          ENC_UTF16_LE, NOTHING, Units("7", 2, false), false, 2, 2 },
        { "7 months UTF-16BE", &Source(SQL_C_INTERVAL_MONTH, Interval(POS, 0, 7)), TDW_SQL_WVARCHAR, 3, ENC_UTF16_BE,
          NOTHING, Units("7", 2, true), false, 2, 2 },
        { "-42 minutes UTF-32LE", &Source(SQL_C_INTERVAL_MINUTE, Interval(NEG, 0, 0, 42)), TDW_SQL_WLONGVARCHAR, 10,
          ENC_UTF32_LE, NOTHING, Units("-42", 4, false), false, 12, 12 },
        { "UTF-16LE in 1", &Source(SQL_C_INTERVAL_MINUTE, Interval(NEG, 0, 0, 42)), TDW_SQL_WCHAR, 1, ENC_UTF16_LE,
          TEXT_CUT_ERROR, "", true, 2, 2 },
    });
}

TEST_F(CToSqlIntervalTest, PaddedLeadingField)
{
    m_settings.m_padLeadingField = true;
    ExpectTexts({
        { "05", &Source(SQL_C_INTERVAL_MONTH, Interval(POS, 0, 5)), TDW_SQL_CHAR, 10, ENC_INVALID, NOTHING, "05",
          false, 2, 2 },
        { "-00", &Source(SQL_C_INTERVAL_DAY, Interval(NEG, 0)), TDW_SQL_CHAR, 10, ENC_INVALID, NOTHING, "-00", false,
          3, 3 },
        { "-03 04", &Source(SQL_C_INTERVAL_DAY_TO_HOUR, Interval(NEG, 3, 4)), TDW_SQL_CHAR, 10, ENC_INVALID, NOTHING,
          "-03 04", false, 6, 6 },
        { "03-07", &Source(SQL_C_INTERVAL_YEAR_TO_MONTH, Interval(POS, 3, 7)), TDW_SQL_CHAR, 20, ENC_INVALID, NOTHING,
          "03-07", false, 5, 5 },
        { "at 9", &Source(SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 5), 9), TDW_SQL_CHAR, 20, ENC_INVALID,
          NOTHING, "000000005", false, 9, 9 },
    });
}

TEST_F(CToSqlIntervalTest, MultiFieldTextChecksEveryField)
{
    ExpectTexts({
        { "3 04", &Source(SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 3, 4)), TDW_SQL_VARCHAR, 10, ENC_INVALID, NOTHING,
          "3 04", false, 4, 4 },
        { "in 3", &Source(SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 3, 4)), TDW_SQL_CHAR, 3, ENC_INVALID,
          TEXT_CUT_ERROR, "", true, 3, 3 },
        { "-0 05", &Source(SQL_C_INTERVAL_DAY_TO_HOUR, Interval(NEG, 0, 5)), TDW_SQL_CHAR, 10, ENC_INVALID, NOTHING,
          "-0 05", false, 5, 5 },
        { "UTF-16BE", &Source(SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 3, 4)), TDW_SQL_WCHAR, 10, ENC_UTF16_BE,
          NOTHING, Units("3 04", 2, true), false, 8, 8 },
        { "UTF-8 wide column", &Source(SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 3, 4)), TDW_SQL_WCHAR, 10, ENC_UTF8,
          NOTHING, "3 04", false, 4, 4 },
        { "hour 24", &Source(SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 3, 24)), TDW_SQL_CHAR, 10, ENC_INVALID,
          OVERFLOW_2, "", true, 7, 7 },
        { "123 days at 2", &Source(SQL_C_INTERVAL_DAY_TO_MINUTE, Interval(POS, 123, 1, 2)), TDW_SQL_CHAR, 20,
          ENC_INVALID, BAD_LEADING, "", true, 10, 10 },
        { "1 02:03", &Source(SQL_C_INTERVAL_DAY_TO_MINUTE, Interval(POS, 1, 2, 3)), TDW_SQL_CHAR, 20, ENC_INVALID,
          NOTHING, "1 02:03", false, 7, 7 },
        { "minute 60", &Source(SQL_C_INTERVAL_DAY_TO_MINUTE, Interval(POS, 1, 2, 60)), TDW_SQL_CHAR, 20, ENC_INVALID,
          OVERFLOW_2, "", true, 10, 10 },
        { "-12:30", &Source(SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(NEG, 0, 12, 30)), TDW_SQL_CHAR, 20, ENC_INVALID,
          NOTHING, "-12:30", false, 6, 6 },
        { "minute 75", &Source(SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(POS, 0, 12, 75)), TDW_SQL_CHAR, 20, ENC_INVALID,
          OVERFLOW_2, "", true, 7, 7 },
        // The day of an hour interval is not read.
        { "day not read", &Source(SQL_C_INTERVAL_HOUR_TO_SECOND, Interval(POS, 99, 5, 6, 7)), TDW_SQL_CHAR, 20,
          ENC_INVALID, NOTHING, "5:06:07", false, 7, 7 },
        { "second 60", &Source(SQL_C_INTERVAL_MINUTE_TO_SECOND, Interval(POS, 0, 0, 5, 60)), TDW_SQL_CHAR, 20,
          ENC_INVALID, OVERFLOW_2, "", true, 7, 7 },
        { "fraction 10^9", &Source(SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 5, 1000000000), 2, 9), TDW_SQL_CHAR,
          30, ENC_INVALID, OVERFLOW_2, "", true, 14, 14 },
    });
}

TEST_F(CToSqlIntervalTest, FractionInTheSourcesPrecision)
{
    const SQL_INTERVAL_STRUCT half = Interval(POS, 1, 2, 3, 4, 500);
    ExpectTexts({
        // The reserve of DAY TO SECOND: 2 + 2 + 9 + 1 + 3.
        { "p3", &Source(SQL_C_INTERVAL_DAY_TO_SECOND, half, 2, 3), TDW_SQL_CHAR, 30, ENC_INVALID, NOTHING,
          "1 02:03:04.500", false, 14, 14 },
        { "p3 in its reserve", &Source(SQL_C_INTERVAL_DAY_TO_SECOND, half, 2, 3), TDW_SQL_CHAR, 14, ENC_INVALID,
          NOTHING, "1 02:03:04.500", false, 14, 14 },
        { "p3 in 13", &Source(SQL_C_INTERVAL_DAY_TO_SECOND, half, 2, 3), TDW_SQL_CHAR, 13, ENC_INVALID,
          TEXT_CUT_ERROR, "", true, 13, 13 },
        { "p9", &Source(SQL_C_INTERVAL_DAY_TO_SECOND, half, 2, 9), TDW_SQL_CHAR, 30, ENC_INVALID, NOTHING,
          "1 02:03:04.000000500", false, 20, 20 },
        // The fraction's digits do not fit its places: they are written as zeros.
        { "5000 at p3", &Source(SQL_C_INTERVAL_DAY_TO_SECOND, Interval(POS, 1, 2, 3, 4, 5000), 2, 3), TDW_SQL_CHAR,
          30, ENC_INVALID, BAD_FRACTION, "1 02:03:04.000", false, 14, 14 },
        { "p0 drops it", &Source(SQL_C_INTERVAL_SECOND, Interval(NEG, 0, 0, 0, 12, 5)), TDW_SQL_CHAR, 30, ENC_INVALID,
          NOTHING, "-12", false, 3, 3 },
        { "second p6", &Source(SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 12, 5), 2, 6), TDW_SQL_CHAR, 30,
          ENC_INVALID, NOTHING, "12.000005", false, 9, 9 },
        { "minute to second UTF-16LE", &Source(SQL_C_INTERVAL_MINUTE_TO_SECOND, Interval(POS, 0, 0, 5, 6, 7), 2, 1),
          TDW_SQL_WVARCHAR, 30, ENC_UTF16_LE, NOTHING, Units("5:06.7", 2, false), false, 12, 12 },
    });
}

TEST_F(CToSqlIntervalTest, PrecisionsBeyondNineAreRefusedWhenTheConverterIsMade)
{
    const SQL_INTERVAL_STRUCT value = Interval(POS, 1, 2, 3, 4, 5);
    struct Case
    {
        quarn_int16 cType;
        int sqlType;
        quarn_uint32 leading;
        quarn_int16 precision;
    };
    // 65534 and more once wrapped a 16-bit scratch length; above 9 the
    // second's scaling left 64 bits.
    for (const Case& c : std::vector<Case>{ { SQL_C_INTERVAL_DAY, TDW_SQL_VARCHAR, 10, 0 },
                                            { SQL_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR, 65534, 0 },
                                            { SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_CHAR, 100000, 0 },
                                            { SQL_C_INTERVAL_SECOND, TDW_SQL_DECIMAL, 10, 0 },
                                            { SQL_C_INTERVAL_SECOND, TDW_SQL_NUMERIC, 2, 10 },
                                            { SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_VARCHAR, 2, -1 } })
    {
        SqlCData& source = Source(c.cType, value, c.leading, c.precision);
        SqlData& target = Marked(c.sqlType, 100);
        EXPECT_THROW(MakeConverter(source, target), SupportException) << c.leading << " " << c.precision;
        EXPECT_TRUE(Untouched(target));
    }
    // Nine is the bound on both.
    ExpectTexts({ { "9 and 9", &Source(SQL_C_INTERVAL_HOUR_TO_SECOND, Interval(NEG, 0, 5, 6, 7, 8), 9, 9),
                    TDW_SQL_CHAR, 100, ENC_INVALID, NOTHING, "-5:06:07.000000008", false, 18, 18 } });
}

TEST_F(CToSqlIntervalTest, SingleFieldIntoIntegers)
{
    struct Case
    {
        const char* name;
        quarn_int16 cType;
        SQL_INTERVAL_STRUCT value;
        int sqlType;
        Posted posted;
        quarn_int64 stored;  // read back in the target's width
    };
    const std::vector<Case> cases = {
        { "-128 months", SQL_C_INTERVAL_MONTH, Interval(NEG, 0, 128), TDW_SQL_STINYINT, NOTHING, -128 },
        { "-129 months", SQL_C_INTERVAL_MONTH, Interval(NEG, 0, 129), TDW_SQL_STINYINT, OutOfRange(CONV_INFO_BELOW), 0 },
        { "128 months", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 128), TDW_SQL_STINYINT, OutOfRange(CONV_INFO_ABOVE), 0 },
        { "-0 into unsigned", SQL_C_INTERVAL_YEAR, Interval(NEG, 0), TDW_SQL_UTINYINT, OutOfRange(CONV_INFO_BELOW), 0 },
        { "-0 into UBIGINT", SQL_C_INTERVAL_DAY, Interval(NEG, 0), TDW_SQL_UBIGINT, OutOfRange(CONV_INFO_BELOW), 0 },
        { "-0 into signed", SQL_C_INTERVAL_DAY, Interval(NEG, 0), TDW_SQL_STINYINT, NOTHING, 0 },
        { "255 hours", SQL_C_INTERVAL_HOUR, Interval(POS, 99, 255), TDW_SQL_UTINYINT, NOTHING, 255 },
        { "-32768 minutes", SQL_C_INTERVAL_MINUTE, Interval(NEG, 0, 0, 32768), TDW_SQL_SSMALLINT, NOTHING, -32768 },
        { "65536 minutes", SQL_C_INTERVAL_MINUTE, Interval(POS, 0, 0, 65536), TDW_SQL_USMALLINT,
          OutOfRange(CONV_INFO_ABOVE), 0 },
        { "4e9 into SINTEGER", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 4000000000u), TDW_SQL_SINTEGER,
          OutOfRange(CONV_INFO_ABOVE), 0 },
        { "4e9 into UINTEGER", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 4000000000u), TDW_SQL_UINTEGER, NOTHING,
          4000000000 },
        { "-4e9 into SBIGINT", SQL_C_INTERVAL_YEAR, Interval(NEG, 4000000000u), TDW_SQL_SBIGINT, NOTHING,
          -4000000000 },
        // A second's fraction dropped is a warning by sign.
        { "5.5 s", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 5, 5), TDW_SQL_SINTEGER, FractionCut(CONV_INFO_BELOW),
          5 },
        { "-5.5 s", SQL_C_INTERVAL_SECOND, Interval(NEG, 0, 0, 0, 5, 5), TDW_SQL_SBIGINT, FractionCut(CONV_INFO_ABOVE),
          -5 },
        { "5 s", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 5, 0), TDW_SQL_SINTEGER, NOTHING, 5 },
    };
    for (const Case& c : cases)
    {
        SqlCData& source = Source(c.cType, c.value, 9, 1);
        SqlData& target = Marked(c.sqlType);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.name;
        const quarn_uint32 size = target.GetLength();
        EXPECT_EQ(static_cast<quarn_int32>(size), target.GetConvertedLength()) << c.name;
        if ((NOTHING != c.posted) && (FractionCut(CONV_INFO_BELOW) != c.posted) &&
            (FractionCut(CONV_INFO_ABOVE) != c.posted))
        {
            EXPECT_TRUE(Untouched(target)) << c.name;
            continue;
        }
        quarn_int64 stored = 0;
        switch (c.sqlType)
        {
            case TDW_SQL_STINYINT: stored = ValueOf<quarn_int8>(target); break;
            case TDW_SQL_UTINYINT: stored = ValueOf<quarn_uint8>(target); break;
            case TDW_SQL_SSMALLINT: stored = ValueOf<quarn_int16>(target); break;
            case TDW_SQL_USMALLINT: stored = ValueOf<quarn_uint16>(target); break;
            case TDW_SQL_SINTEGER: stored = ValueOf<quarn_int32>(target); break;
            case TDW_SQL_UINTEGER: stored = ValueOf<quarn_uint32>(target); break;
            default: stored = ValueOf<quarn_int64>(target); break;
        }
        EXPECT_EQ(c.stored, stored) << c.name;
    }
}

TEST_F(CToSqlIntervalTest, SingleFieldIntoExactNumbers)
{
    struct Case
    {
        const char* name;
        quarn_int16 cType;
        SQL_INTERVAL_STRUCT value;
        quarn_int16 sourcePrecision;
        int sqlType;
        quarn_int16 precision;
        quarn_int16 scale;
        Posted posted;
        const char* stored;  // nullptr: nothing written
    };
    const std::vector<Case> cases = {
        { "123 months in (4,2)", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 123), 0, TDW_SQL_NUMERIC, 4, 2,
          OutOfRange(CONV_INFO_NOT_APPLICABLE), nullptr },
        { "0 months in (2,2)", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 0), 0, TDW_SQL_NUMERIC, 2, 2, NOTHING, "0" },
        { "-42 days", SQL_C_INTERVAL_DAY, Interval(NEG, 42), 0, TDW_SQL_DECIMAL, 5, 0, NOTHING, "-42" },
        { "7 years", SQL_C_INTERVAL_YEAR, Interval(POS, 7), 0, TDW_SQL_DECIMAL, 1, 0, NOTHING, "7" },
        // The fraction counts by its places, not by its digits.
        { "12.5 s at p6 in (5,2)", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 12, 500000), 6, TDW_SQL_NUMERIC, 5,
          2, NOTHING, "12.50" },
        { "1.000005 s in (5,2)", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 1, 5), 6, TDW_SQL_NUMERIC, 5, 2,
          FractionCut(CONV_INFO_BELOW), "1.00" },
        { "-1.25 s in (5,1)", SQL_C_INTERVAL_SECOND, Interval(NEG, 0, 0, 0, 1, 25), 2, TDW_SQL_DECIMAL, 5, 1,
          FractionCut(CONV_INFO_ABOVE), "-1.2" },
        { "1.5 s at p1 in (9,4)", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 1, 5), 1, TDW_SQL_DECIMAL, 9, 4,
          NOTHING, "1.5" },
        { "999999999.999999999 s", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 999999999, 999999999), 9,
          TDW_SQL_DECIMAL, 18, 9, NOTHING, "999999999.999999999" },
        { "1000 s in (5,2)", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 1000, 0), 6, TDW_SQL_NUMERIC, 5, 2,
          OutOfRange(CONV_INFO_NOT_APPLICABLE), nullptr },
        { "fraction beyond p", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 1, 1000), 3, TDW_SQL_NUMERIC, 9, 3,
          OVERFLOW_2, nullptr },
    };
    for (const Case& c : cases)
    {
        SqlCData& source = Source(c.cType, c.value, 9, c.sourcePrecision);
        SqlData& target = Marked(c.sqlType);
        target.GetMetadata()->SetPrecision(c.precision);
        target.GetMetadata()->SetScale(c.scale);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.name;
        if (nullptr == c.stored)
        {
            EXPECT_TRUE(Untouched(target)) << c.name;
            continue;
        }
        const TDWExactNumericType expected(c.stored, static_cast<quarn_int32>(std::strlen(c.stored)), true);
        EXPECT_EQ(expected, ValueOf<TDWExactNumericType>(target)) << c.name;
    }
}
}
