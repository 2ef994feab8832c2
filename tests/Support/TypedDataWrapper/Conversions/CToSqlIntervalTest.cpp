// The thirteen C intervals (the application's interval structure) into SQL
// values: their text in narrow and wide columns with the reserve and the
// lengths reported, the field checks that refuse a text (hour 24, minute 60,
// month 12 after the leading field), the leading and fractional precisions
// (at their bounds, and refused when the converter is made beyond 9), signs,
// the single-field intervals as integers and exact numbers, and every
// interval into the SQL intervals of its group: fields spread and folded,
// parts lost, fractions rescaled, the target's leading precision, and the
// same field checks refusing the value with nothing written.
#include "CToSqlTestSupport.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CIntervalToSqlFunctor.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFields.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqltypes.h>

#include <cstring>
#include <string>
#include <vector>

namespace c_to_sql_test
{
namespace
{
// Expected when the leading field has more digits than the source's leading precision, 123 at
// precision 2 for example. Rows that expect this also expect an untouched target.
const Posted BAD_LEADING{ "InvalidLeadingPrecision", 2 };
// Expected for text columns when the fraction has more digits than its precision. It does not
// refuse the text: 5000 at precision 3 still gives 1 02:03:04.000. Exact numbers and SQL intervals
// answer the same input with OVERFLOW_2 and write nothing.
const Posted BAD_FRACTION{ "InvalidFractionalPrecision", 2 };
// A field overflow that carries no direction. It does not tell whether the target was written:
// hour 24 leaves a text target untouched, while 25 hours into DAY stores 1 day and posts the same
// value. That is why each row states the stored content separately.
const Posted OVERFLOW_2 = FieldOverflow(CONV_INFO_NOT_APPLICABLE);

// The application's structure: sign 1 marks a negative interval; the fields
// in the order of the structure (year or day first).
SQL_INTERVAL_STRUCT Interval(SQLSMALLINT in_sign, SQLUINTEGER in_first, SQLUINTEGER in_second = 0,
                             SQLUINTEGER in_minute = 0, SQLUINTEGER in_seconds = 0, SQLUINTEGER in_fraction = 0)
{
    // The fields go through the day_second member of the ODBC union even for year-month types.
    // Year shares its place with day and month with hour, so Interval(POS, 3, 7) is 3 years 7
    // months as well as 3 days 7 hours, and a lone month count goes into the second field:
    // Interval(POS, 0, 5).
    SQL_INTERVAL_STRUCT value;
    // Clearing the whole structure also leaves interval_type at 0. The type of a value is
    // therefore given only by the C type handed to Source, and a converter that looked at the
    // structure's own type code would fail these tests.
    std::memset(&value, 0, sizeof(value));
    value.interval_sign = in_sign;
    value.intval.day_second.day = in_first;
    value.intval.day_second.hour = in_second;
    value.intval.day_second.minute = in_minute;
    value.intval.day_second.second = in_seconds;
    value.intval.day_second.fraction = in_fraction;
    return value;
}

// The sign is a plain number, not a bool, so that rows can also pass 2 and -1. Both of those count
// as positive; only 1 is negative.
constexpr SQLSMALLINT POS = 0;
constexpr SQLSMALLINT NEG = 1;
}

// Adds the building of interval sources to the shared fixture. Both precisions belong to the
// description of the source and not to the value, so the same structure can be read at several
// precisions.
class CToSqlIntervalTest : public CToSqlFixture
{
protected:
    // The source of the C type with its leading and fractional precisions.
    SqlCData& Source(quarn_int16 in_cType, const SQL_INTERVAL_STRUCT& in_value, quarn_uint32 in_leading = 2,
                     quarn_int16 in_precision = 0)
    {
        // The case tables hold the addresses of many sources at once, so every call has to yield
        // an object of its own that lasts until the table has run. in_value is often a temporary;
        // it lives until the end of the full expression, which is the whole ExpectTexts call.
        SqlCData& source = MakeSource(in_cType, &in_value, sizeof(in_value));
        // The leading precision travels in the slot that holds the length for other types, and the
        // digits of the fraction in the ordinary precision. Swapping the two would make 2 and 0
        // mean a leading precision of 0, which is refused even for the value 0.
        source.GetMetadata()->SetLengthOrIntervalPrecision(in_leading);
        source.GetMetadata()->SetPrecision(in_precision);
        return source;
    }
};

// With one field there is nothing to separate, so the text is an optional minus and the digits. A
// value of ten digits is a field overflow at precision 9, whereas 123 at precision 2 is a bad
// leading precision.
TEST_F(CToSqlIntervalTest, SingleFieldAndYearMonthText)
{
    // The last two numbers of a row are the target's length and its converted length, in bytes.
    // After a written text they are the size of the text; after a refusal they are the reserve cut
    // to the column, so 123 at precision 2 leaves min(2 + 2, 10) = 4 and 10^9 at precision 9
    // leaves min(9 + 2, 20) = 11. Wide columns are sized in characters: "-42" in UTF-32 takes 12
    // bytes and fits a column of 10.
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

// Padding fills the leading field with zeros up to its leading precision, so 5 becomes 05 at 2 and
// 000000005 at 9. The sign stands before the zeros. Later fields have two digits with or without
// the setting.
TEST_F(CToSqlIntervalTest, PaddedLeadingField)
{
    // Set before ExpectTexts, since the setting must be in place when the conversions run.
    // GoogleTest makes a new fixture object for each test, so the change does not carry over to
    // the others.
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

// A later field out of its bound refuses the whole text, and so does a column that is too short:
// "3 04" in 3 characters is not shortened to its first field. A negative interval keeps its minus
// even when the leading field is 0, as in "-0 05".
TEST_F(CToSqlIntervalTest, MultiFieldTextChecksEveryField)
{
    // Each later field adds 3 characters to the reserve, its separator and two digits. The refused
    // rows show it in their lengths: DAY TO HOUR gives 2 + 2 + 3 = 7 and DAY TO MINUTE 2 + 2 + 6 =
    // 10. A fraction adds its point and its places, so SECOND with precision 9 gives 2 + 2 + 1 + 9
    // = 14.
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

// The fraction is written with exactly as many places as the source's precision, zeros at the end
// included. At precision 0 it disappears without a result being posted, unlike in the conversion
// to SQL intervals, where a fraction of 5 at precision 0 posts an overflow.
TEST_F(CToSqlIntervalTest, FractionInTheSourcesPrecision)
{
    // The fraction counts units of 10 to the power of minus the precision. The same 500 is
    // therefore half a second at precision 3 (.500) and 500 nanoseconds at precision 9
    // (.000000500). The text at precision 3 has 14 characters: a column of 14 is enough although
    // the reserve is 17, and in 13 the whole text is refused, not just its last digit.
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

// The limit of nine is enforced before any value is looked at, for text and for exact numbers
// alike. The last table of the test shows that nine itself is accepted for both precisions at the
// same time: sign, 5:06:07, point and nine places make 18 characters.
TEST_F(CToSqlIntervalTest, PrecisionsBeyondNineAreRefusedWhenTheConverterIsMade)
{
    // One value serves for all the types, because only MakeConverter is called in the loop and
    // nothing is converted. What differs between the cases is the description.
    const SQL_INTERVAL_STRUCT value = Interval(POS, 1, 2, 3, 4, 5);
    struct Case
    {
        quarn_int16 cType;
        int sqlType;
        // The reserve adds at least 2 to this number. 65534 + 2 is 65536, which is 0 in 16 bits,
        // so values near that edge are the ones that tell a real bound from a lucky one.
        quarn_uint32 leading;
        // Tested on both sides of its range: 10 is too many places, and -1 must be refused too
        // instead of being taken for a large unsigned number.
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
        // The precisions are streamed into the message because the loop has no case names.
        EXPECT_THROW(MakeConverter(source, target), SupportException) << c.leading << " " << c.precision;
        // A refusal while the converter is being made must not touch the target, so the marks set
        // by Marked are still expected there.
        EXPECT_TRUE(Untouched(target));
    }
    // Nine is the bound on both.
    ExpectTexts({ { "9 and 9", &Source(SQL_C_INTERVAL_HOUR_TO_SECOND, Interval(NEG, 0, 5, 6, 7, 8), 9, 9),
                    TDW_SQL_CHAR, 100, ENC_INVALID, NOTHING, "-5:06:07.000000008", false, 18, 18 } });
}

// Only the bounds of the target type count here. 4000000000 months has ten digits and is converted
// from a source with leading precision 9, so the leading precision is not held against the value
// as it is for text.
TEST_F(CToSqlIntervalTest, SingleFieldIntoIntegers)
{
    struct Case
    {
        const char* name;
        quarn_int16 cType;
        SQL_INTERVAL_STRUCT value;
        int sqlType;
        Posted posted;
        // Meaningful only for rows that store something. Refused rows carry 0 here, and it is
        // never compared.
        quarn_int64 stored;  // read back in the target's width
    };
    // Negative zero depends on the target: an unsigned type refuses it as below its range because
    // of the sign flag alone, a signed type stores 0. A dropped fraction is reported by the side
    // on which the stored value lies: 5 is below 5.5 and -5 is above -5.5. For OutOfRange the
    // direction is the side of the range that the value missed.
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
        // The precision of 1 makes a fraction of 5 mean half a second. The other single-field
        // types have no fraction, so one setting serves for every row.
        SqlCData& source = Source(c.cType, c.value, 9, 1);
        SqlData& target = Marked(c.sqlType);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.name;
        const quarn_uint32 size = target.GetLength();
        // Checked before the refused rows leave the loop: the converted length is the full width
        // of the type whether or not a value was stored.
        EXPECT_EQ(static_cast<quarn_int32>(size), target.GetConvertedLength()) << c.name;
        // A cut fraction is only a warning, and the whole seconds are stored with it. Any other
        // result means refusal, and then the marks must still be in place.
        if ((NOTHING != c.posted) && (FractionCut(CONV_INFO_BELOW) != c.posted) &&
            (FractionCut(CONV_INFO_ABOVE) != c.posted))
        {
            EXPECT_TRUE(Untouched(target)) << c.name;
            continue;
        }
        // Each type is read back in its own width and signedness. Reading a narrow target as 64
        // bits would take in bytes that do not belong to the value, and reading UTINYINT as signed
        // would turn 255 into -1.
        quarn_int64 stored = 0;
        switch (c.sqlType)
        {
            case TDW_SQL_STINYINT: stored = ValueOf<quarn_int8>(target); break;
            case TDW_SQL_UTINYINT: stored = ValueOf<quarn_uint8>(target); break;
            case TDW_SQL_SSMALLINT: stored = ValueOf<quarn_int16>(target); break;
            case TDW_SQL_USMALLINT: stored = ValueOf<quarn_uint16>(target); break;
            case TDW_SQL_SINTEGER: stored = ValueOf<quarn_int32>(target); break;
            case TDW_SQL_UINTEGER: stored = ValueOf<quarn_uint32>(target); break;
            // Of the two 64-bit types only SBIGINT comes this far; the UBIGINT row is refused and
            // has already left the loop.
            default: stored = ValueOf<quarn_int64>(target); break;
        }
        EXPECT_EQ(c.stored, stored) << c.name;
    }
}

// A value is refused when its integer digits exceed precision minus scale. In (4,2) there is room
// for 2, so 123 is out of range; in (5,2) there is room for 3, so 1000 seconds are as well. Zero
// needs no integer digit and fits (2,2).
TEST_F(CToSqlIntervalTest, SingleFieldIntoExactNumbers)
{
    struct Case
    {
        const char* name;
        quarn_int16 cType;
        SQL_INTERVAL_STRUCT value;
        // Gives the fraction its weight: 25 at precision 2 is .25 and 5 at precision 6 is .000005.
        // It is independent of the scale of the target.
        quarn_int16 sourcePrecision;
        int sqlType;
        quarn_int16 precision;
        quarn_int16 scale;
        Posted posted;
        // Also fixes the expected scale, which is taken from the digits after the point: "12.5"
        // demands scale 1, not the 2 of the bound column.
        const char* stored;  // nullptr: nothing written
    };
    // A fraction must be smaller than 10 to the power of the source's precision. 1000 at precision
    // 3 would be a full second, so it is refused as a field overflow before the precision of the
    // target matters.
    const std::vector<Case> cases = {
        { "123 months in (4,2)", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 123), 0, TDW_SQL_NUMERIC, 4, 2,
          OutOfRange(CONV_INFO_NOT_APPLICABLE), nullptr },
        // The value keeps its own scale, as every other number: the bound
        // scale neither pads it (1 month was 1.00) nor cuts its fraction
        // (1.000005 s was 1.00, 01S07).
        { "0 months in (2,2)", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 0), 0, TDW_SQL_NUMERIC, 2, 2, NOTHING, "0" },
        { "1 month in (10,2)", SQL_C_INTERVAL_MONTH, Interval(POS, 0, 1), 0, TDW_SQL_DECIMAL, 10, 2, NOTHING, "1" },
        { "-3 hours in (6,3)", SQL_C_INTERVAL_HOUR, Interval(NEG, 0, 3), 0, TDW_SQL_DECIMAL, 6, 3, NOTHING, "-3" },
        { "-42 days", SQL_C_INTERVAL_DAY, Interval(NEG, 42), 0, TDW_SQL_DECIMAL, 5, 0, NOTHING, "-42" },
        { "7 years", SQL_C_INTERVAL_YEAR, Interval(POS, 7), 0, TDW_SQL_DECIMAL, 1, 0, NOTHING, "7" },
        // The fraction counts by its digits; zeros at its end are none.
        { "12.5 s at p6 in (5,2)", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 12, 500000), 6, TDW_SQL_NUMERIC, 5,
          2, NOTHING, "12.5" },
        { "1.000005 s in (5,2)", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 1, 5), 6, TDW_SQL_NUMERIC, 5, 2,
          NOTHING, "1.000005" },
        { "-1.25 s in (5,1)", SQL_C_INTERVAL_SECOND, Interval(NEG, 0, 0, 0, 1, 25), 2, TDW_SQL_DECIMAL, 5, 1,
          NOTHING, "-1.25" },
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
        // Precision and scale have to be on the target before Convert, because the range check
        // depends on them.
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
        // The scale is compared on its own so that 1 and 1.00 are told apart whatever the
        // comparison of the numbers makes of them.
        EXPECT_EQ(expected.GetScale(), ValueOf<TDWExactNumericType>(target).GetScale()) << c.name;
    }
}

// ---- into SQL intervals ----

// One interval case: the source (its C type, value and seconds precision;
// leading precision 2), the target (type, leading and seconds precision),
// what is posted and the target's fields afterwards, the sign flag last
// (empty: refused, the marks stay).
struct IntoInterval
{
    const char* name;
    quarn_int16 cType;
    SQL_INTERVAL_STRUCT value;
    quarn_int16 sourcePrecision;
    int sqlType;
    // The digits allowed in the first field of the target. It is handed to Marked in the place
    // where the other tests give a column length.
    quarn_uint32 leading;
    quarn_int16 precision;
    Posted posted;
    // One entry for each 32-bit field of the target, then the flag. DAY TO SECOND needs six: day,
    // hour, minute, second, fraction, sign. Fields that the target type lacks are left out, so
    // HOUR needs only two.
    std::vector<quarn_uint32> fields;
};

// Runs tables of interval cases and compares the target byte by byte, so that a field left
// unwritten shows up as surely as a wrong one.
class CToSqlIntoIntervalTest : public CToSqlIntervalTest
{
protected:
    // For each row it builds source and target, converts, and checks the result, both lengths and
    // the content. Refused rows end at the check of the marks; the others are compared with a
    // buffer assembled from the expected fields.
    void ExpectIntervals(const std::vector<IntoInterval>& in_cases)
    {
        for (const IntoInterval& c : in_cases)
        {
            // The leading precision of the source stays 2 even for rows with 50000000 days or
            // 400000000 years. They are still converted, because on this path it is the leading
            // precision of the target that limits the value.
            SqlCData& source = Source(c.cType, c.value, 2, c.sourcePrecision);
            SqlData& target = Marked(c.sqlType, c.leading);
            target.GetMetadata()->SetPrecision(c.precision);
            const quarn_int32 size = SqlToSqlDetail::IntervalSizeOf(c.sqlType);
            EXPECT_EQ(c.posted, Convert(source, target)) << c.name;
            // An interval target has a fixed size, so both lengths are the size of its type even
            // when the value is refused.
            EXPECT_EQ(static_cast<quarn_uint32>(size), target.GetLength()) << c.name;
            EXPECT_EQ(size, target.GetConvertedLength()) << c.name;
            if (c.fields.empty())
            {
                EXPECT_TRUE(Untouched(target)) << c.name << ": nothing written";
                continue;
            }
            // Every field, the sign flag and the bytes after it are written.
            std::string expected(static_cast<size_t>(size), '\0');
            // Checks the row itself before its fields are copied. With four bytes kept for the
            // flag and its padding, DAY TO SECOND has (24 - 4) / 4 + 1 = 6 entries. ASSERT returns
            // from this method, so a row of the wrong length also ends the rest of its table
            // instead of copying past the buffer.
            ASSERT_EQ(static_cast<size_t>(size - 4) / 4 + 1, c.fields.size()) << c.name;
            // Stops before the last entry, which is the sign flag and takes one byte, not four.
            // The copy keeps the byte order of the machine, as the fields in the target do.
            for (size_t i = 0; i + 1 < c.fields.size(); ++i)
            {
                std::memcpy(&expected[4 * i], &c.fields[i], 4);
            }
            // Only the first of the last four bytes is set. The other three stay 0 in the expected
            // text, so the conversion must clear them too; leftover marks would fail the
            // comparison.
            expected[static_cast<size_t>(size) - 4] = static_cast<char>(c.fields.back());
            EXPECT_EQ(expected, TextOf(target)) << c.name;
        }
    }
};

// Hours spread upwards into days, and days fold down into smaller units. A part with no place in
// the target is lost with an overflow, while the rest is stored: 25 hours into DAY leave 1 day and
// lose 1 hour.
TEST_F(CToSqlIntoIntervalTest, DayAndHourSourcesSpreadFoldAndLose)
{
    // A first field too wide for the target has two outcomes. If larger units were folded into it,
    // it becomes 0 with a directionless overflow: 3 days are 4320 minutes, too many for 3 digits.
    // Otherwise the value stands and the direction follows the sign, so 100 days at 2 store 100
    // with ABOVE. At precision 0 even 0 is too wide.
    const Posted ABOVE = FieldOverflow(CONV_INFO_ABOVE);
    const Posted BELOW = FieldOverflow(CONV_INFO_BELOW);
    ExpectIntervals({
        { "48 h into DAY", SQL_C_INTERVAL_HOUR, Interval(POS, 0, 48), 0, TDW_SQL_INTERVAL_DAY, 2, 0, NOTHING, { 2, 0 } },
        { "25 h into DAY", SQL_C_INTERVAL_HOUR, Interval(POS, 0, 25), 0, TDW_SQL_INTERVAL_DAY, 2, 0, OVERFLOW_2,
          { 1, 0 } },
        { "25 h into DAY TO HOUR", SQL_C_INTERVAL_HOUR, Interval(POS, 0, 25), 0, TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 0,
          NOTHING, { 1, 1, 0 } },
        { "-25 h into DAY TO SECOND", SQL_C_INTERVAL_HOUR, Interval(NEG, 0, 25), 0, TDW_SQL_INTERVAL_DAY_TO_SECOND,
          2, 6, NOTHING, { 1, 1, 0, 0, 0, 1 } },
        { "3 days into HOUR", SQL_C_INTERVAL_DAY, Interval(POS, 3), 0, TDW_SQL_INTERVAL_HOUR, 2, 0, NOTHING,
          { 72, 0 } },
        { "3 days into MINUTE TO SECOND", SQL_C_INTERVAL_DAY, Interval(POS, 3), 0, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
          4, 6, NOTHING, { 4320, 0, 0, 0 } },
        // 4.32e12 seconds leave 32 bits: 0 stands, and nothing else is posted.
        { "5e7 days into SECOND", SQL_C_INTERVAL_DAY, Interval(NEG, 50000000), 0, TDW_SQL_INTERVAL_SECOND, 9, 6,
          OVERFLOW_2, { 0, 0, 1 } },
        { "3 days into MINUTE at 3", SQL_C_INTERVAL_DAY, Interval(POS, 3), 0, TDW_SQL_INTERVAL_MINUTE, 3, 0,
          OVERFLOW_2, { 0, 0 } },
        { "99 days at 2", SQL_C_INTERVAL_DAY, Interval(POS, 99), 0, TDW_SQL_INTERVAL_DAY, 2, 0, NOTHING, { 99, 0 } },
        { "100 days at 2", SQL_C_INTERVAL_DAY, Interval(POS, 100), 0, TDW_SQL_INTERVAL_DAY, 2, 0, ABOVE, { 100, 0 } },
        { "-100 days at 2", SQL_C_INTERVAL_DAY, Interval(NEG, 100), 0, TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 0, BELOW,
          { 100, 0, 1 } },
        { "0 days at 0", SQL_C_INTERVAL_DAY, Interval(POS, 0), 0, TDW_SQL_INTERVAL_DAY, 0, 0, ABOVE, { 0, 0 } },
        // Only a sign of 1 is negative; the structure's type code is never read.
        { "sign 2", SQL_C_INTERVAL_DAY, Interval(2, 7), 0, TDW_SQL_INTERVAL_DAY, 2, 0, NOTHING, { 7, 0 } },
        { "sign -1", SQL_C_INTERVAL_HOUR, Interval(-1, 0, 7), 0, TDW_SQL_INTERVAL_HOUR, 2, 0, NOTHING, { 7, 0 } },
    });
}

// The bounds of the later fields are checked before anything is folded. 1 day 30 hours would be 54
// hours and would fit HOUR at 3, yet it is refused because 30 is no hour after a day.
TEST_F(CToSqlIntoIntervalTest, MultiFieldSourcesAreCheckedFieldByField)
{
    const Posted ABOVE = FieldOverflow(CONV_INFO_ABOVE);
    const Posted BELOW = FieldOverflow(CONV_INFO_BELOW);
    // Folding adds up all larger units: 1 day 2:03 is 86400 + 7200 + 180 = 93780 seconds, and 1
    // day 2:03:04.5 is 1440 + 120 + 3 = 1563 minutes with 4.5 seconds lost. A lost fraction alone
    // is enough for an overflow: 3600.000005 seconds into HOUR store 1 and still post it.
    ExpectIntervals({
        // An hour of 30 or a minute of 60 is no interval: refused, nothing written.
        { "1 d 30 h", SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 1, 30), 0, TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 0,
          OVERFLOW_2, {} },
        { "1 d 30 h into HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 1, 30), 0, TDW_SQL_INTERVAL_HOUR, 3, 0,
          OVERFLOW_2, {} },
        { "3:60", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(POS, 0, 3, 60), 0, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 2, 0,
          OVERFLOW_2, {} },
        { "second 60", SQL_C_INTERVAL_MINUTE_TO_SECOND, Interval(POS, 0, 0, 1, 60), 6, TDW_SQL_INTERVAL_SECOND, 4, 6,
          OVERFLOW_2, {} },
        { "23:59:59", SQL_C_INTERVAL_DAY_TO_SECOND, Interval(POS, 1, 23, 59, 59, 0), 6,
          TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING, { 1, 23, 59, 59, 0, 0 } },
        // Only the leading field is free of a bound.
        { "75 h 59 m", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(POS, 0, 75, 59), 0, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 2,
          0, NOTHING, { 75, 59, 0 } },
        { "1 d 2 h into HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 1, 2), 0, TDW_SQL_INTERVAL_HOUR, 2, 0, NOTHING,
          { 26, 0 } },
        { "1 d 2 h into HOUR at 1", SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 1, 2), 0, TDW_SQL_INTERVAL_HOUR, 1, 0,
          OVERFLOW_2, { 0, 0 } },
        { "2 d 5 h into DAY", SQL_C_INTERVAL_DAY_TO_HOUR, Interval(POS, 2, 5), 0, TDW_SQL_INTERVAL_DAY, 2, 0, OVERFLOW_2,
          { 2, 0 } },
        { "1 d 2:03 into SECOND", SQL_C_INTERVAL_DAY_TO_MINUTE, Interval(POS, 1, 2, 3), 0, TDW_SQL_INTERVAL_SECOND, 6,
          3, NOTHING, { 93780, 0, 0 } },
        { "-1 d 2:03:04.5 into MINUTE", SQL_C_INTERVAL_DAY_TO_SECOND, Interval(NEG, 1, 2, 3, 4, 5), 1,
          TDW_SQL_INTERVAL_MINUTE, 4, 0, OVERFLOW_2, { 1563, 1 } },
        { "-49:30 into DAY TO MINUTE", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(NEG, 0, 49, 30), 0,
          TDW_SQL_INTERVAL_DAY_TO_MINUTE, 2, 0, NOTHING, { 2, 1, 30, 1 } },
        { "-49:30 into DAY TO HOUR", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(NEG, 0, 49, 30), 0,
          TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 0, OVERFLOW_2, { 2, 1, 1 } },
        { "1:40 into MINUTE at 2", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(POS, 0, 1, 40), 0, TDW_SQL_INTERVAL_MINUTE, 2,
          0, OVERFLOW_2, { 0, 0 } },
        { "1:40 into MINUTE at 3", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(POS, 0, 1, 40), 0, TDW_SQL_INTERVAL_MINUTE, 3,
          0, NOTHING, { 100, 0 } },
        { "-100:00 into HOUR", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(NEG, 0, 100, 0), 0, TDW_SQL_INTERVAL_HOUR, 2, 0,
          BELOW, { 100, 1 } },
        // Two results: the lost five minutes, then the day too wide; the last counts.
        { "2400:05 into DAY", SQL_C_INTERVAL_HOUR_TO_MINUTE, Interval(POS, 0, 2400, 5), 0, TDW_SQL_INTERVAL_DAY, 2, 0,
          ABOVE, { 100, 0 } },
        // The minutes of MINUTE TO SECOND spread; the seconds keep their place.
        { "90:15.5 into HOUR TO SECOND", SQL_C_INTERVAL_MINUTE_TO_SECOND, Interval(POS, 0, 0, 90, 15, 5), 1,
          TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 1, NOTHING, { 1, 30, 15, 5, 0 } },
        { "1501 min into DAY TO SECOND", SQL_C_INTERVAL_MINUTE, Interval(POS, 0, 0, 1501), 0,
          TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING, { 1, 1, 1, 0, 0, 0 } },
        { "1501 min into DAY TO HOUR", SQL_C_INTERVAL_MINUTE, Interval(POS, 0, 0, 1501), 0,
          TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 0, OVERFLOW_2, { 1, 1, 0 } },
        { "90 min into HOUR", SQL_C_INTERVAL_MINUTE, Interval(POS, 0, 0, 90), 0, TDW_SQL_INTERVAL_HOUR, 2, 0, OVERFLOW_2,
          { 1, 0 } },
        { "90 min into HOUR TO MINUTE", SQL_C_INTERVAL_MINUTE, Interval(POS, 0, 0, 90), 0,
          TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 2, 0, NOTHING, { 1, 30, 0 } },
        { "-6000 min into HOUR", SQL_C_INTERVAL_MINUTE, Interval(NEG, 0, 0, 6000), 0, TDW_SQL_INTERVAL_HOUR, 2, 0, BELOW,
          { 100, 1 } },
        { "90.000005 s into MINUTE", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 90, 5), 6, TDW_SQL_INTERVAL_MINUTE,
          2, 0, OVERFLOW_2, { 1, 0 } },
        { "3600.000005 s into HOUR", SQL_C_INTERVAL_SECOND, Interval(POS, 0, 0, 0, 3600, 5), 6, TDW_SQL_INTERVAL_HOUR,
          2, 0, OVERFLOW_2, { 1, 0 } },
    });
}

// A fraction is moved to the target's precision only if nothing is lost. If a digit would be cut,
// the whole fraction becomes 0: 512 at 3 places into 1 place gives 0 and an overflow, not 5. The
// other fields are stored in either case.
TEST_F(CToSqlIntoIntervalTest, FractionsRescaleExactlyOrOverflow)
{
    const SQLSMALLINT P = POS;
    // Going to fewer places divides and needs remainder 0: 7000 from 6 to 3 places is 7000 / 1000
    // = 7, while 7001 leaves 1 over. Going to more places multiplies: 5 from 1 to 3 places is 500.
    // A fraction of 0 passes between all the precisions used here.
    ExpectIntervals({
        { "p3 500 to q1", SQL_C_INTERVAL_DAY_TO_SECOND, Interval(P, 1, 2, 3, 4, 500), 3, TDW_SQL_INTERVAL_DAY_TO_SECOND,
          2, 1, NOTHING, { 1, 2, 3, 4, 5, 0 } },
        { "p3 512 to q1", SQL_C_INTERVAL_DAY_TO_SECOND, Interval(P, 1, 2, 3, 4, 512), 3, TDW_SQL_INTERVAL_DAY_TO_SECOND,
          2, 1, OVERFLOW_2, { 1, 2, 3, 4, 0, 0 } },
        { "p1 5 to q3", SQL_C_INTERVAL_DAY_TO_SECOND, Interval(P, 1, 2, 3, 4, 5), 1, TDW_SQL_INTERVAL_DAY_TO_SECOND, 2,
          3, NOTHING, { 1, 2, 3, 4, 500, 0 } },
        { "p1 0 to q3", SQL_C_INTERVAL_HOUR_TO_SECOND, Interval(P, 0, 2, 3, 4, 0), 1, TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2,
          3, NOTHING, { 2, 3, 4, 0, 0 } },
        { "p0 5 to q6", SQL_C_INTERVAL_SECOND, Interval(P, 0, 0, 0, 4, 5), 0, TDW_SQL_INTERVAL_SECOND, 2, 6, OVERFLOW_2,
          { 4, 0, 0 } },
        { "p6 0 to q0", SQL_C_INTERVAL_SECOND, Interval(P, 0, 0, 0, 4, 0), 6, TDW_SQL_INTERVAL_SECOND, 2, 0, NOTHING,
          { 4, 0, 0 } },
        { "p6 7 to q0", SQL_C_INTERVAL_SECOND, Interval(P, 0, 0, 0, 4, 7), 6, TDW_SQL_INTERVAL_SECOND, 2, 0, OVERFLOW_2,
          { 4, 0, 0 } },
        { "p6 7000 to q3", SQL_C_INTERVAL_HOUR_TO_SECOND, Interval(P, 0, 1, 2, 3, 7000), 6,
          TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 3, NOTHING, { 1, 2, 3, 7, 0 } },
        { "p6 7001 to q3", SQL_C_INTERVAL_HOUR_TO_SECOND, Interval(P, 0, 1, 2, 3, 7001), 6,
          TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 3, OVERFLOW_2, { 1, 2, 3, 0, 0 } },
        { "61.5 p1 to q3", SQL_C_INTERVAL_SECOND, Interval(P, 0, 0, 0, 61, 5), 1, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2,
          3, NOTHING, { 1, 1, 500, 0 } },
        { "61.5 p1 to q0", SQL_C_INTERVAL_SECOND, Interval(P, 0, 0, 0, 61, 5), 1, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2,
          0, OVERFLOW_2, { 1, 1, 0, 0 } },
        { "p9 to q9", SQL_C_INTERVAL_SECOND, Interval(P, 0, 0, 0, 1, 999999999), 9, TDW_SQL_INTERVAL_SECOND, 2, 9,
          NOTHING, { 1, 999999999, 0 } },
        { "p0 0 to q9", SQL_C_INTERVAL_MINUTE_TO_SECOND, Interval(P, 0, 0, 1, 2, 0), 0, TDW_SQL_INTERVAL_SECOND, 2, 9,
          NOTHING, { 62, 0, 0 } },
        // A fraction with more digits than its own precision is no value of
        // its type, even where the precisions are equal.
        { "1234 at p3", SQL_C_INTERVAL_SECOND, Interval(P, 0, 0, 0, 1, 1234), 3, TDW_SQL_INTERVAL_SECOND, 2, 3,
          OVERFLOW_2, {} },
        // A source without seconds leaves the target's fraction 0.
        { "no seconds", SQL_C_INTERVAL_DAY_TO_HOUR, Interval(P, 1, 2, 3, 4, 5), 6, TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6,
          NOTHING, { 1, 2, 0, 0, 0, 0 } },
    });
}

// Calls the rescaling function directly, because the precisions used here are outside what the
// converters accept and could not be reached through them.
TEST(RescaleIntervalFractionTest, PrecisionsTheDescriptionsRefuse)
{
    // Precisions that no type description holds still give 0 and a result, never a wrong fraction.
    struct Case
    {
        quarn_uint32 fraction;
        quarn_int16 from;
        quarn_int16 to;
        quarn_uint32 rescaled;
        // Whether an overflow is expected besides the value. It has to be stated for itself,
        // because a rescaled 0 occurs both with and without a result.
        bool posted;
    };
    // The limit for growing fractions is 32 bits: 4 from 1 to 10 places is 4 * 10^9 = 4000000000
    // and fits, while 5 gives 5000000000, above 4294967295, and becomes 0 with an overflow. With
    // 30000 source places, 0 stays 0 without a result, but 7 cannot be kept and posts one.
    for (const Case& c : std::vector<Case>{ { 0, -1, 3, 0, true },
                                            { 5, 3, -1, 0, true },
                                            { 0, 1, 12, 0, true },
                                            { 4, 1, 10, 4000000000u, false },
                                            { 5, 1, 10, 0, true },
                                            { 0, 0, 11, 0, false },
                                            { 0, 30000, 1, 0, false },
                                            { 7, 30000, 1, 0, true } })
    {
        // A new listener for every case, so that Last speaks of this call only and is still
        // NOTHING when the call posts nothing.
        sql_to_c_test::RecordingListener listener;
        EXPECT_EQ(c.rescaled, RescaleIntervalFraction(c.fraction, c.from, c.to, &listener))
            << c.fraction << " " << c.from << " " << c.to;
        EXPECT_EQ(c.posted ? OVERFLOW_2 : NOTHING, listener.Last()) << c.fraction << " " << c.from << " " << c.to;
    }
}

// The same rules with 12 months to the year: months spread into years and the rest, years fold
// into months. 150 months are 12 years 6 months, which is too wide for a year of one digit but is
// still stored, with the direction taken from the sign.
TEST_F(CToSqlIntoIntervalTest, YearMonthSources)
{
    const Posted ABOVE = FieldOverflow(CONV_INFO_ABOVE);
    const Posted BELOW = FieldOverflow(CONV_INFO_BELOW);
    const quarn_int16 MONTH = SQL_C_INTERVAL_MONTH;
    const quarn_int16 YEAR = SQL_C_INTERVAL_YEAR;
    const quarn_int16 YTM = SQL_C_INTERVAL_YEAR_TO_MONTH;
    // 400000000 years are 4800000000 months, beyond 32 bits, so 0 is stored with a directionless
    // overflow; 1200 months at precision 2 end the same way. 1 year 14 months would be 26 months
    // and would fit, but the month is checked first and the value refused.
    ExpectIntervals({
        { "14 months into YEAR", MONTH, Interval(POS, 0, 14), 0, TDW_SQL_INTERVAL_YEAR, 2, 0, OVERFLOW_2, { 1, 0 } },
        { "24 months into YEAR", MONTH, Interval(POS, 0, 24), 0, TDW_SQL_INTERVAL_YEAR, 2, 0, NOTHING, { 2, 0 } },
        { "14 months into YTM", MONTH, Interval(POS, 0, 14), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING,
          { 1, 2, 0 } },
        { "150 months at 1", MONTH, Interval(POS, 0, 150), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 1, 0, ABOVE, { 12, 6, 0 } },
        { "-150 months at 1", MONTH, Interval(NEG, 0, 150), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 1, 0, BELOW,
          { 12, 6, 1 } },
        { "7 months", MONTH, Interval(NEG, 0, 7), 0, TDW_SQL_INTERVAL_MONTH, 2, 0, NOTHING, { 7, 1 } },
        { "4e8 years into MONTH", YEAR, Interval(NEG, 400000000), 0, TDW_SQL_INTERVAL_MONTH, 9, 0, OVERFLOW_2,
          { 0, 1 } },
        { "100 years into MONTH at 2", YEAR, Interval(POS, 100), 0, TDW_SQL_INTERVAL_MONTH, 2, 0, OVERFLOW_2, { 0, 0 } },
        { "100 years into MONTH at 4", YEAR, Interval(POS, 100), 0, TDW_SQL_INTERVAL_MONTH, 4, 0, NOTHING, { 1200, 0 } },
        { "100 years at 2", YEAR, Interval(POS, 100), 0, TDW_SQL_INTERVAL_YEAR, 2, 0, ABOVE, { 100, 0 } },
        { "3 years into YTM", YEAR, Interval(POS, 3), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, { 3, 0, 0 } },
        { "1 y 2 m into MONTH", YTM, Interval(POS, 1, 2), 0, TDW_SQL_INTERVAL_MONTH, 2, 0, NOTHING, { 14, 0 } },
        { "1 y 2 m into YEAR", YTM, Interval(POS, 1, 2), 0, TDW_SQL_INTERVAL_YEAR, 2, 0, OVERFLOW_2, { 1, 0 } },
        { "-1 y 11 m", YTM, Interval(NEG, 1, 11), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, { 1, 11, 1 } },
        // A month of 12 or more after the year is refused into every target.
        { "1 y 14 m into MONTH", YTM, Interval(POS, 1, 14), 0, TDW_SQL_INTERVAL_MONTH, 2, 0, OVERFLOW_2, {} },
        { "1 y 14 m into YTM", YTM, Interval(POS, 1, 14), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, OVERFLOW_2, {} },
    });
}

// Compares whole spans instead of single fields, so one check serves for every pair of types
// however the units are spread or folded.
TEST_F(CToSqlIntoIntervalTest, EveryPairWithRoomCarriesTheWholeSpan)
{
    // Each source holds 1 in every one of its units (1 day 1:01:01.25, 1
    // year 1 month, ...); every target that has the source's finest unit
    // receives the same span, negative, with nothing posted. The pairs
    // that lose a part are in the cases above.
    const std::vector<int> groups[] = {
        { TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE,
          TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
          TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
          TDW_SQL_INTERVAL_SECOND },
        { TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH },
    };
    // The span in the group's finest unit.
    const auto spanOf = [](bool in_yearMonth, const quarn_uint64* in_units) {
        // Goes from the largest unit to the smallest, multiplying the sum so far by the size of
        // the step and adding the next unit. For 1 day 1:01:01 that is 1, 25, 1501, 90061 seconds.
        // Unit 0 has no unit before it, so its factor is simply 1.
        quarn_uint64 total = 0;
        for (int u = 0; u < (in_yearMonth ? 2 : 4); ++u)
        {
            total = total * ((0 == u) ? 1 : SqlToSqlDetail::UnitsPerPrevious(in_yearMonth, u)) + in_units[u];
        }
        return total;
    };
    int pairs = 0;
    for (const std::vector<int>& group : groups)
    {
        for (const int from : group)
        {
            const SqlToSqlDetail::IntervalShape fromShape = SqlToSqlDetail::ShapeOf(from);
            // Units outside the source's type must stay 0, because spanOf adds up all units of the
            // group and not only those of the type.
            quarn_uint64 units[4] = { 0, 0, 0, 0 };
            SQL_INTERVAL_STRUCT value = Interval(NEG, 0);
            // Index u of the shape is used directly as the position in the structure: day, hour,
            // minute, second. For the year-month types, positions 0 and 1 are year and month. This
            // relies on the fields lying one after another in the order of the units.
            SQLUINTEGER* fields = &value.intval.day_second.day;
            for (int u = fromShape.lead; u <= fromShape.last; ++u)
            {
                units[u] = 1;
                fields[u] = 1;
            }
            // Read at the source precision of 2 set below, 25 is a quarter of a second. Types
            // without seconds get 0, which must arrive as 0.
            value.intval.day_second.fraction = fromShape.seconds ? 25 : 0;
            for (const int to : group)
            {
                const SqlToSqlDetail::IntervalShape toShape = SqlToSqlDetail::ShapeOf(to);
                // A target whose finest unit is coarser than the source's would drop a part and
                // post an overflow, so the pair is left out here.
                if (toShape.last < fromShape.last)
                {
                    continue;
                }
                // In ODBC the codes of the C intervals equal those of the SQL intervals, so the
                // code derived from the SQL type can serve as the C type.
                SqlCData& source = Source(SqlCodeOf(from), value, 2, 2);
                // Six digits are enough for every pair: the longest first field arises when 1 day
                // 1:01:01 is folded into SECOND, which gives 90061.
                SqlData& target = Marked(to, 6);
                target.GetMetadata()->SetPrecision(4);
                EXPECT_EQ(NOTHING, Convert(source, target)) << from << " into " << to;
                const SqlToSqlDetail::IntervalFields stored =
                    SqlToSqlDetail::ReadIntervalFields(toShape, target.GetBuffer());
                // The sign is kept apart from the units, so the spans compared next are unsigned
                // and would not notice if it were lost.
                EXPECT_TRUE(stored.isNegative) << from << " into " << to;
                EXPECT_EQ(spanOf(fromShape.yearMonth, units), spanOf(toShape.yearMonth, stored.unit))
                    << from << " into " << to;
                // .25 is 25 at the source precision of 2 and 2500 at the target precision of 4, so
                // the fraction is multiplied by 100 on its way.
                EXPECT_EQ((fromShape.seconds && toShape.seconds) ? 2500u : 0u, stored.fraction)
                    << from << " into " << to;
                ++pairs;
            }
        }
    }
    // Guards the loop itself, since a wrong shape could skip pairs without a failure. By finest
    // unit the day-time group has 1, 2, 3 and 4 types, with 10, 9, 7 and 4 targets that have room:
    // 10 + 18 + 21 + 16 = 65. In the year-month group YEAR has 3 targets and the two types ending
    // in months have 2 each: 3 + 4 = 7.
    EXPECT_EQ(65 + 7, pairs);
}
}
