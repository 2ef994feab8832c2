// Application text into the SQL types that are not text: integers, BIT,
// NUMERIC and DECIMAL, REAL and DOUBLE, hexadecimal text into binary
// columns (an odd digit, a space or a value over the column is refused and
// stores nothing), DATE, TIME, TIMESTAMP, GUID and the thirteen intervals
// (escapes and literals, a sign inside the apostrophes, folds beyond 32
// bits), wide text narrowed first.
#include "CToSqlTestSupport.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cmath>

namespace c_to_sql_test
{
// Expected where a date or time target would lose part of the value: "2024-02-29 10:00:00" into a
// DATE loses its time of day, and "10:11:12.123" into a TIME of precision 2 loses its last digit.
// Text that names no date or time at all is INVALID_CHAR instead.
const Posted DATETIME_OVERFLOW{ "DatetimeFieldOverflow", 2 };

// Each row of the tables below pairs a target from Target with a text for ConvertText, then reads
// the target back with ValueOf, IntegerText or IntervalFields. The expected Posted value is as
// much a part of a case as the stored value, since some results store a value and still post.
class CToSqlTextValueTest : public CToSqlFixture
{
protected:
    // Converts the text into a target of the SQL type (a column size or
    // leading precision, a precision and a scale when given).
    Posted ConvertText(const std::string& in_text, SqlData& io_target)
    {
        // The length is passed as a byte count, so an empty text goes in as length 0 and no
        // terminator is counted.
        SqlCData& source = MakeSource(SQL_C_CHAR, in_text.data(), static_cast<quarn_int32>(in_text.size()));
        return Convert(source, io_target);
    }

    // A precision or scale of -1 leaves the metadata as MakeTarget built it, while 0 is a real
    // value and is set. in_length is the column size for binary types and the leading precision
    // for intervals. The metadata must be complete before a converter is made for the target.
    SqlData& Target(int in_sqlType, quarn_uint32 in_length = 0, quarn_int16 in_precision = -1,
                    quarn_int16 in_scale = -1)
    {
        SqlData& target = MakeTarget(in_sqlType, in_length);
        if (in_precision >= 0)
        {
            target.GetMetadata()->SetPrecision(in_precision);
        }
        if (in_scale >= 0)
        {
            target.GetMetadata()->SetScale(in_scale);
        }
        return target;
    }

    // The value of an integer target as decimal text.
    static std::string IntegerText(const SqlData& in_target, int in_sqlType)
    {
        // Each type is read at its own width and signedness, because the stored bytes alone do not
        // tell them apart: the byte 0xFF is 255 as TDW_SQL_UTINYINT and -1 as TDW_SQL_STINYINT.
        // std::to_string promotes the 8-bit values to int, so they print as numbers and not as
        // characters.
        switch (in_sqlType)
        {
            case TDW_SQL_STINYINT: return std::to_string(ValueOf<quarn_int8>(in_target));
            case TDW_SQL_UTINYINT: return std::to_string(ValueOf<quarn_uint8>(in_target));
            case TDW_SQL_SSMALLINT: return std::to_string(ValueOf<quarn_int16>(in_target));
            case TDW_SQL_USMALLINT: return std::to_string(ValueOf<quarn_uint16>(in_target));
            case TDW_SQL_SINTEGER: return std::to_string(ValueOf<quarn_int32>(in_target));
            case TDW_SQL_UINTEGER: return std::to_string(ValueOf<quarn_uint32>(in_target));
            case TDW_SQL_SBIGINT: return std::to_string(ValueOf<quarn_int64>(in_target));
            // Takes TDW_SQL_UBIGINT, the one remaining type the integer cases use. Any other type
            // id passed here would also be read as 64 unsigned bits.
            default: return std::to_string(ValueOf<quarn_uint64>(in_target));
        }
    }

    // The fields of an interval target in order, the sign last.
    static std::vector<quarn_uint32> IntervalFields(const SqlData& in_target, int in_sqlType)
    {
        // Flattening the struct lets one vector comparison cover all fields and the sign. The
        // vector's length depends on the type, so an expected row must list exactly as many
        // entries: two for DAY, three for SECOND, six for DAY TO SECOND.
        switch (in_sqlType)
        {
            case TDW_SQL_INTERVAL_SECOND:
            {
                const auto v = ValueOf<TDWSecondInterval>(in_target);
                return { v.Second, v.Fraction, v.IsNegative };
            }
            case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            {
                const auto v = ValueOf<TDWDayHourInterval>(in_target);
                return { v.Day, v.Hour, v.IsNegative };
            }
            case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            {
                const auto v = ValueOf<TDWDaySecondInterval>(in_target);
                return { v.Day, v.Hour, v.Minute, v.Second, v.Fraction, v.IsNegative };
            }
            case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            {
                const auto v = ValueOf<TDWMinuteSecondInterval>(in_target);
                return { v.Minute, v.Second, v.Fraction, v.IsNegative };
            }
            case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            {
                const auto v = ValueOf<TDWYearMonthInterval>(in_target);
                return { v.Year, v.Month, v.IsNegative };
            }
            // The intervals of one whole field (YEAR, MONTH, DAY, HOUR, MINUTE) share one struct.
            // SECOND has a case of its own above because it also carries a fraction.
            default:
            {
                const auto v = ValueOf<TDWSingleFieldInterval>(in_target);
                return { v.Value, v.IsNegative };
            }
        }
    }

    // Widens each character to two bytes by adding a zero byte, before it for big-endian and after
    // it for little-endian: "4" becomes 00 34 or 34 00. This holds for ASCII input only. The
    // result has no terminator, and its size() is the byte count that MakeSource is given.
    static std::string Utf16(const std::string& in_ascii, bool in_bigEndian)
    {
        std::string bytes;
        for (const char c : in_ascii)
        {
            bytes += in_bigEndian ? '\0' : c;
            bytes += in_bigEndian ? c : '\0';
        }
        return bytes;
    }
};

// A fraction is dropped only when it is zero: "12.0" gives 12, while "12.50" is an error and not a
// rounded value. "-0.5" into an unsigned type is therefore a cut fraction and not a value below
// the range. An exponent is accepted when it has digits, so "1e2" gives 100 and "1e" is refused.
TEST_F(CToSqlTextValueTest, IntegerTextsAtTheBoundsOfEveryWidth)
{
    // One digit more than the 134 an exact number can hold. The integer types then report
    // INVALID_CHAR and not a value out of range, unlike the 19 digits of "9223372036854775808",
    // which are read and found too large.
    const std::string digits135(135, '7');
    const std::vector<std::tuple<std::string, int, Posted, std::string>> cases = {
        { "  42  ", TDW_SQL_SINTEGER, NOTHING, "42" },
        { "\t42", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "   ", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "abc", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "12.5", TDW_SQL_SINTEGER, TEXT_CUT_ERROR, "" },
        { "12.50", TDW_SQL_SINTEGER, TEXT_CUT_ERROR, "" },
        { "12.0", TDW_SQL_SINTEGER, NOTHING, "12" },
        { "-0.5", TDW_SQL_UTINYINT, TEXT_CUT_ERROR, "" },
        { "127", TDW_SQL_STINYINT, NOTHING, "127" },
        { "128", TDW_SQL_STINYINT, OutOfRange(CONV_INFO_ABOVE), "" },
        { "300", TDW_SQL_STINYINT, OutOfRange(CONV_INFO_ABOVE), "" },
        { "-128", TDW_SQL_STINYINT, NOTHING, "-128" },
        { "-129", TDW_SQL_STINYINT, OutOfRange(CONV_INFO_BELOW), "" },
        { "255", TDW_SQL_UTINYINT, NOTHING, "255" },
        { "256", TDW_SQL_UTINYINT, OutOfRange(CONV_INFO_ABOVE), "" },
        { "-32768", TDW_SQL_SSMALLINT, NOTHING, "-32768" },
        { "65536", TDW_SQL_USMALLINT, OutOfRange(CONV_INFO_ABOVE), "" },
        { "-2147483648", TDW_SQL_SINTEGER, NOTHING, "-2147483648" },
        { "2147483648", TDW_SQL_SINTEGER, OutOfRange(CONV_INFO_ABOVE), "" },
        { "4294967295", TDW_SQL_UINTEGER, NOTHING, "4294967295" },
        { "-9223372036854775808", TDW_SQL_SBIGINT, NOTHING, "-9223372036854775808" },
        { "9223372036854775808", TDW_SQL_SBIGINT, OutOfRange(CONV_INFO_ABOVE), "" },
        { "-1", TDW_SQL_UBIGINT, OutOfRange(CONV_INFO_BELOW), "" },
        { "18446744073709551615", TDW_SQL_UBIGINT, NOTHING, "18446744073709551615" },
        { "1e2", TDW_SQL_SSMALLINT, NOTHING, "100" },
        { "1e", TDW_SQL_SSMALLINT, INVALID_CHAR, "" },
        { "1,000", TDW_SQL_SSMALLINT, INVALID_CHAR, "" },
        // An infinity writes no number of digits, as NaN writes none.
        { "inf", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "  INFIN", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "Infinity", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "-inf", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "nan", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { "in", TDW_SQL_SINTEGER, INVALID_CHAR, "" },
        { digits135, TDW_SQL_SBIGINT, INVALID_CHAR, "" },
    };
    for (const auto& [text, sqlType, posted, value] : cases)
    {
        SqlData& target = Target(sqlType);
        EXPECT_EQ(posted, ConvertText(text, target)) << "'" << text << "' into " << sqlType;
        // The value is compared only when nothing was posted. The refused rows carry an empty
        // string that is not looked at.
        if (NOTHING == posted)
        {
            EXPECT_EQ(value, IntegerText(target, sqlType)) << text;
        }
    }
}

TEST_F(CToSqlTextValueTest, BitAndApproximateTexts)
{
    // BIT differs from the integers in two ways. A fraction is posted but the bit is still stored,
    // 0 for "0.5" and 1 for "1.5", each with its own info value. Text of blanks only is out of
    // range here, where an integer reports INVALID_CHAR. A last field of -1 means there is no bit
    // to check.
    const std::vector<std::tuple<std::string, Posted, int>> bits = {
        { "0.5", FractionCut(CONV_INFO_ABOVE), 0 },   { "1.5", FractionCut(CONV_INFO_BELOW), 1 },
        { "2", OutOfRange(CONV_INFO_ABOVE), -1 },     { "-1", OutOfRange(CONV_INFO_BELOW), -1 },
        { "   ", OutOfRange(CONV_INFO_NOT_APPLICABLE), -1 }, { "1", NOTHING, 1 },
        { "0.0", NOTHING, 0 },                        { "x", INVALID_CHAR, -1 },
    };
    for (const auto& [text, posted, bit] : bits)
    {
        SqlData& target = Target(TDW_SQL_BIT);
        EXPECT_EQ(posted, ConvertText(text, target)) << text;
        // The test is on the bit and not on the posted result, so that the two rows with a cut
        // fraction have their stored value checked too.
        if (bit >= 0)
        {
            EXPECT_EQ(bit, ValueOf<quarn_uint8>(target)) << text;
        }
    }

    // The largest REAL is about 3.4028e38, so 3.5e38 is just over it though a DOUBLE would hold
    // it. 0.25 is a power of two and exact in binary, which allows the comparison without a
    // tolerance.
    SqlData& real = Target(TDW_SQL_REAL);
    EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), ConvertText("3.5e38", real));
    EXPECT_EQ(NOTHING, ConvertText("0.25", real));
    EXPECT_EQ(0.25f, ValueOf<quarn_double32>(real));
    SqlData& dbl = Target(TDW_SQL_DOUBLE);
    EXPECT_EQ(OutOfRange(CONV_INFO_BELOW), ConvertText("-1e400", dbl));
    EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), ConvertText("1e400", dbl));
    // Too small is not treated like too large: 1e-400 lies under the smallest DOUBLE and becomes
    // zero with nothing posted, while 1e400 is refused.
    EXPECT_EQ(NOTHING, ConvertText("1e-400", dbl));
    EXPECT_EQ(0.0, ValueOf<quarn_double64>(dbl));
    // 0.0 and -0.0 compare equal, so the sign of the zero needs a check of its own.
    EXPECT_FALSE(std::signbit(ValueOf<quarn_double64>(dbl)));
    // An infinity written out as a word is a value for DOUBLE, although a number too large for the
    // type is not turned into one. The integer types refuse the same word.
    EXPECT_EQ(NOTHING, ConvertText("INF", dbl));
    EXPECT_TRUE(std::isinf(ValueOf<quarn_double64>(dbl)));
    EXPECT_EQ(INVALID_CHAR, ConvertText("1.5x", dbl));
    // FLOAT is read back as a 64-bit value, like DOUBLE and unlike REAL. The text has to give the
    // same nearest double as the literal in the source.
    SqlData& flt = Target(TDW_SQL_FLOAT);
    EXPECT_EQ(NOTHING, ConvertText(" 12345.6789 ", flt));
    EXPECT_EQ(12345.6789, ValueOf<quarn_double64>(flt));
}

// The stored scale is the number of digits after the point less the exponent. "-1.50E+3" has two
// such digits and exponent 3, so it is kept as -150 at scale -1, which is -1500. "1.20" keeps its
// last zero and scale 2 even in a column of scale 1. The same rule gives "1E+3" scale -3.
TEST_F(CToSqlTextValueTest, ExactTextsKeepEveryDigitWhateverTheBoundPrecisionAndScale)
{
    // The bound precision and scale neither cut, pad nor limit the value
    // ("1.25" into NUMERIC(5,1) and "123.45" into NUMERIC(4,2) were once
    // NumericValOutOfRange): only a number past the engine's 134 digits is.
    // text, type, precision, scale, result, value, stored scale
    const std::vector<std::tuple<std::string, int, int, int, Posted, std::string, int>> cases = {
        { "123.45", TDW_SQL_NUMERIC, 5, 2, NOTHING, "123.45", 2 },
        { "123.45", TDW_SQL_NUMERIC, 4, 2, NOTHING, "123.45", 2 },
        { "-1.234", TDW_SQL_NUMERIC, 5, 2, NOTHING, "-1.234", 3 },
        { "-123.4", TDW_SQL_NUMERIC, 4, 2, NOTHING, "-123.4", 1 },
        { std::string(134, '9'), TDW_SQL_NUMERIC, 38, 10, NOTHING, std::string(134, '9'), 0 },
        { "1.25", TDW_SQL_NUMERIC, 5, 1, NOTHING, "1.25", 2 },
        { "1.20", TDW_SQL_NUMERIC, 5, 1, NOTHING, "1.20", 2 },
        { "12345.6789", TDW_SQL_NUMERIC, 38, 10, NOTHING, "12345.6789", 4 },
        { "0.123456789012345678", TDW_SQL_NUMERIC, 38, 10, NOTHING, "0.123456789012345678", 18 },
        { "-0.000001", TDW_SQL_NUMERIC, 38, 10, NOTHING, "-0.000001", 6 },
        { "1E+3", TDW_SQL_NUMERIC, 38, 10, NOTHING, "1000", -3 },
        { "-1.50E+3", TDW_SQL_DECIMAL, 38, 10, NOTHING, "-1500", -1 },
        { "1E+134", TDW_SQL_DECIMAL, 38, 10, NOTHING, "1E+134", -134 },
        { "1E+135", TDW_SQL_DECIMAL, 38, 10, OutOfRange(CONV_INFO_ABOVE), "", 0 },
        { "100", TDW_SQL_DECIMAL, 38, 10, NOTHING, "100", 0 },
        { "123456.7", TDW_SQL_DECIMAL, 5, 1, NOTHING, "123456.7", 1 },
        { "1.25", TDW_SQL_DECIMAL, 5, 1, NOTHING, "1.25", 2 },
        { "0.123456789012345678901234567890", TDW_SQL_DECIMAL, 38, 10, NOTHING, "0.123456789012345678901234567890", 30 },
        { "1e400", TDW_SQL_DECIMAL, 38, 0, OutOfRange(CONV_INFO_ABOVE), "", 0 },
        { std::string(135, '7'), TDW_SQL_NUMERIC, 38, 0, OutOfRange(CONV_INFO_NOT_APPLICABLE), "", 0 },
        { "1.2.3", TDW_SQL_NUMERIC, 38, 0, INVALID_CHAR, "", 0 },
        { "", TDW_SQL_DECIMAL, 38, 0, INVALID_CHAR, "", 0 },
        { "NaN", TDW_SQL_DECIMAL, 38, 0, INVALID_CHAR, "", 0 },
    };
    for (const auto& [text, sqlType, precision, scale, posted, value, storedScale] : cases)
    {
        SqlData& target = Target(sqlType, 0, static_cast<quarn_int16>(precision), static_cast<quarn_int16>(scale));
        EXPECT_EQ(posted, ConvertText(text, target)) << text << " into " << precision << "," << scale;
        if (NOTHING == posted)
        {
            const TDWExactNumericType stored = ValueOf<TDWExactNumericType>(target);
            // The comparison goes by value and not by scale: the number built from "1000" has to
            // equal the stored 1E+3. That is why the scale is checked separately below.
            EXPECT_EQ(TDWExactNumericType(value.c_str(), static_cast<quarn_int32>(value.size()), true), stored)
                << text;
            EXPECT_EQ(storedScale, stored.GetScale()) << text << ": stored at its own scale";
        }
    }
}

// Only blanks at the end are ignored: "AABB  " gives two bytes, " AB" is refused. An empty text is
// a valid value of no bytes, but the prefix "0x" with nothing after it is not. A column size of 0
// sets no limit, so "AABBCC" is stored whole there; size 3 just holds it and size 2 refuses it.
TEST_F(CToSqlTextValueTest, HexTextIsReadWholeOrRefusedWithNothingStored)
{
    // text, column size, result, bytes
    const std::vector<std::tuple<std::string, quarn_uint32, Posted, std::string>> cases = {
        { "0x0A0b", 10, NOTHING, "\x0a\x0b" },
        { "AABB  ", 10, NOTHING, "\xaa\xbb" },
        { "", 10, NOTHING, "" },
        { "00", 0, NOTHING, std::string(1, '\0') },
        { "AABBCC", 0, NOTHING, "\xaa\xbb\xcc" },
        { "AABBCC", 3, NOTHING, "\xaa\xbb\xcc" },
        // An odd last digit, a space between pairs and any other character are
        // not hexadecimal bytes: they used to be dropped or to end the value.
        { "ABC", 10, INVALID_CHAR, "" },
        { "AB CD", 10, INVALID_CHAR, "" },
        { " AB", 10, INVALID_CHAR, "" },
        { "AG", 10, INVALID_CHAR, "" },
        { "0x", 10, INVALID_CHAR, "" },
        // Over the column: an error, not a cut value with a warning.
        { "AABBCC", 2, TEXT_CUT_ERROR, "" },
    };
    for (const auto& [text, columnSize, posted, bytes] : cases)
    {
        SqlData& target = Target(TDW_SQL_VARBINARY, columnSize);
        // The target starts with a length of 4 and a fill of 0xEE, a byte that appears in no
        // expected value. A success must therefore set the length anew, down to 0 for the empty
        // text, and a refusal must leave the fill as it was.
        target.SetLength(4);
        std::memset(target.GetBuffer(), 0xEE, 4);
        EXPECT_EQ(posted, ConvertText(text, target)) << "'" << text << "' into " << columnSize;
        if (NOTHING == posted)
        {
            EXPECT_EQ(bytes, TextOf(target)) << text;
        }
        else
        {
            // Two bytes are enough to show an early write: had "ABC" or "AB CD" been stored as far
            // as it could be read, 0xAB would stand in the first byte.
            EXPECT_EQ(std::string(2, '\xee'), std::string(static_cast<const char*>(target.GetBuffer()), 2))
                << text << ": nothing stored";
        }
    }
    // The ten characters of the wide text are twenty bytes of UTF-16, yet they fill the four-byte
    // column exactly. The size check thus has to count the decoded bytes, not the source bytes or
    // the characters.
    SqlData& binary = Target(TDW_SQL_BINARY, 4);
    const std::string wide = Utf16("0xCAFEBABE", false);
    SqlCData& source = MakeSource(SQL_C_WCHAR, wide.data(), static_cast<quarn_int32>(wide.size()), ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(source, binary));
    EXPECT_EQ("\xca\xfe\xba\xbe", TextOf(binary));
}

TEST_F(CToSqlTextValueTest, DatesTimesAndTimestampsWithTheirEscapes)
{
    // A time part is accepted when it is midnight, since dropping it loses nothing, both in bare
    // text and in a {ts} escape. Month and day need two digits each. A day that does not exist,
    // such as 29 February 2023, is INVALID_CHAR and not an overflow.
    const std::vector<std::tuple<std::string, Posted, TDWDate>> dates = {
        { "2024-02-29", NOTHING, TDWDate(2024, 2, 29) },
        { "  2024-02-29  ", NOTHING, TDWDate(2024, 2, 29) },
        { "2024-02-29 00:00:00", NOTHING, TDWDate(2024, 2, 29) },
        { "{d '2024-02-29'}", NOTHING, TDWDate(2024, 2, 29) },
        { "{ts '2024-02-29 00:00:00'}", NOTHING, TDWDate(2024, 2, 29) },
        { "2024-02-29 10:00:00", DATETIME_OVERFLOW, TDWDate() },
        { "2023-02-29", INVALID_CHAR, TDWDate() },
        { "10:11:12", INVALID_CHAR, TDWDate() },
        { "2024-2-9", INVALID_CHAR, TDWDate() },
        { "+2024-01-01", INVALID_CHAR, TDWDate() },
        { "", INVALID_CHAR, TDWDate() },
    };
    for (const auto& [text, posted, date] : dates)
    {
        SqlData& target = Target(TDW_SQL_TYPE_DATE);
        EXPECT_EQ(posted, ConvertText(text, target)) << text;
        if (NOTHING == posted)
        {
            EXPECT_EQ(date, ValueOf<TDWDate>(target)) << text;
            EXPECT_EQ(sizeof(TDWDate), target.GetLength());
        }
    }

    // text, precision, result, hour, minute, second, fraction
    const std::vector<std::tuple<std::string, int, Posted, int, int, int, quarn_uint32>> times = {
        { "10:11:12", 0, NOTHING, 10, 11, 12, 0 },
        { "2024-01-02 10:11:12", 0, NOTHING, 10, 11, 12, 0 },
        { "2024-01-02 00:00:00", 0, NOTHING, 0, 0, 0, 0 },
        { "{t '10:11:12'}", 0, NOTHING, 10, 11, 12, 0 },
        { "23:59:61", 0, NOTHING, 23, 59, 61, 0 },
        { "10:11:12.120", 2, NOTHING, 10, 11, 12, 120000000 },
        { "10:11:12.123", 3, NOTHING, 10, 11, 12, 123000000 },
        { "10:11:12.123", 2, DATETIME_OVERFLOW, 0, 0, 0, 0 },
        { "2024-01-02", 0, INVALID_CHAR, 0, 0, 0, 0 },
        { "24:00:00", 0, INVALID_CHAR, 0, 0, 0, 0 },
        { "1:2:3", 0, INVALID_CHAR, 0, 0, 0, 0 },
    };
    for (const auto& [text, precision, posted, hour, minute, second, fraction] : times)
    {
        // The precision is the number of fraction digits the target keeps. ".120" fits precision 2
        // because the dropped digit is zero, while ".123" would lose its 3 and is refused. The
        // stored fraction counts billionths of a second whatever the precision, so ".120" is
        // 120000000.
        SqlData& target = Target(TDW_SQL_TYPE_TIME, 0, static_cast<quarn_int16>(precision));
        EXPECT_EQ(posted, ConvertText(text, target)) << text;
        // A date in front of the time is ignored, but a date alone makes no TIME, although it does
        // make a TIMESTAMP at midnight. A second of 61 is accepted; an hour of 24 is not.
        if (NOTHING == posted)
        {
            const TDWTime time = ValueOf<TDWTime>(target);
            EXPECT_EQ(hour, time.Hour) << text;
            EXPECT_EQ(minute, time.Minute) << text;
            EXPECT_EQ(second, time.Second) << text;
            EXPECT_EQ(fraction, time.Fraction) << text;
        }
    }

    // One target takes all the texts in turn, so each success has to write every field: the second
    // text must bring the fraction back from 500000000 to 0.
    SqlData& stamp = Target(TDW_SQL_TYPE_TIMESTAMP, 0, 9);
    EXPECT_EQ(NOTHING, ConvertText("2024-01-02 10:11:12.5", stamp));
    EXPECT_EQ(TDWTimestamp(2024, 1, 2, 10, 11, 12, 500000000), ValueOf<TDWTimestamp>(stamp));
    EXPECT_EQ(NOTHING, ConvertText("{ts '2024-01-02 10:11:12'}", stamp));
    EXPECT_EQ(TDWTimestamp(2024, 1, 2, 10, 11, 12, 0), ValueOf<TDWTimestamp>(stamp));
    EXPECT_EQ(NOTHING, ConvertText("2024-01-02", stamp));
    EXPECT_EQ(TDWTimestamp(2024, 1, 2, 0, 0, 0, 0), ValueOf<TDWTimestamp>(stamp));
    // A bare date is accepted by a TIMESTAMP, as just above, but the same date in a {d} escape is
    // not.
    EXPECT_EQ(INVALID_CHAR, ConvertText("{d '2024-01-02'}", stamp));
    EXPECT_EQ(INVALID_CHAR, ConvertText("2024-13-02 00:00:00", stamp));
}

TEST_F(CToSqlTextValueTest, GuidTextsBareInBracesAndEscaped)
{
    // Three spellings of one GUID: the escape, plain braces, and bare text with blanks around it.
    // Letter case makes no difference. The digits all differ from byte pair to byte pair, so
    // fields read in the wrong order would show.
    for (const std::string text : { "{guid '00112233-4455-6677-8899-AABBCCDDEEFF'}",
                                    "{00112233-4455-6677-8899-aabbccddeeff}", " 00112233-4455-6677-8899-AABBCCDDEEFF " })
    {
        SqlData& target = Target(TDW_SQL_GUID);
        EXPECT_EQ(NOTHING, ConvertText(text, target)) << text;
        const TDWGuid guid = ValueOf<TDWGuid>(target);
        EXPECT_TRUE(guid.IsValid());
        EXPECT_EQ(0x00112233u, guid.Data1);
        EXPECT_EQ(0x4455u, guid.Data2);
        EXPECT_EQ(0x6677u, guid.Data3);
        EXPECT_EQ(0x88u, guid.Data4[0]);
        EXPECT_EQ(0xFFu, guid.Data4[7]);
        // The length is that of the stored value, 20, and not the 16 bytes that the four data
        // fields add up to.
        EXPECT_EQ(20u, target.GetLength());
    }
    // The first text has the full 32 digits, but its second hyphen stands one place too far right,
    // so the position of the hyphens is checked and not just the digit count. Both texts are
    // reported as out of range, not as INVALID_CHAR.
    for (const std::string text : { "00112233-44556-677-8899-AABBCCDDEEFF", "" })
    {
        SqlData& target = Target(TDW_SQL_GUID);
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertText(text, target)) << text;
    }
}

// Fields above the target's are multiplied in: "1 02:00:00" into HOUR is 1 * 24 + 2 = 26, and
// "3-6" into MONTH is 3 * 12 + 6 = 42. Fields below it are cut, and a nonzero one posts an
// overflow. A number alone fills the leading field, so "90" into MINUTE TO SECOND is 90 minutes.
// The fraction counts units of the target's precision: ".5" at precision 6 is 500000.
TEST_F(CToSqlTextValueTest, IntervalTextsFoldIntoTheTargetsFields)
{
    // text, type, leading precision, precision, result, fields (sign last)
    const std::vector<std::tuple<std::string, int, quarn_uint32, int, Posted, std::vector<quarn_uint32>>> cases = {
        { "5", TDW_SQL_INTERVAL_HOUR, 2, 0, NOTHING, { 5, 0 } },
        { "1 02:00:00", TDW_SQL_INTERVAL_HOUR, 2, 0, NOTHING, { 26, 0 } },
        { "1 02:30:00", TDW_SQL_INTERVAL_HOUR, 2, 0, FieldOverflow(CONV_INFO_ABOVE), { 26, 0 } },
        { "-1 02:30:00", TDW_SQL_INTERVAL_HOUR, 2, 0, FieldOverflow(CONV_INFO_BELOW), { 26, 1 } },
        { "90", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, NOTHING, { 90, 0, 0, 0 } },
        { "1:30", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, NOTHING, { 1, 30, 0, 0 } },
        { "12345", TDW_SQL_INTERVAL_DAY, 2, 0, FieldOverflow(CONV_INFO_ABOVE), {} },
        { "1234567890", TDW_SQL_INTERVAL_DAY, 9, 0, FieldOverflow(CONV_INFO_ABOVE), {} },
        { "INTERVAL '1234567890' DAY", TDW_SQL_INTERVAL_DAY, 9, 0, INVALID_CHAR, {} },
        { "INTERVAL '1 02:03:04.5' DAY TO SECOND", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING,
          { 1, 2, 3, 4, 500000, 0 } },
        { "{INTERVAL '1 02:03:04.5' DAY TO SECOND}", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING,
          { 1, 2, 3, 4, 500000, 0 } },
        { "INTERVAL '1 02:03:04.5' HOUR TO SECOND", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "INTERVAL '1 25:00:00' DAY TO SECOND", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "1 25:00:00", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "1 24", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 0, INVALID_CHAR, {} },
        { "1.1234567", TDW_SQL_INTERVAL_SECOND, 2, 6, FieldOverflow(CONV_INFO_ABOVE), { 1, 123456, 0 } },
        { "1.000123456", TDW_SQL_INTERVAL_SECOND, 2, 6, FieldOverflow(CONV_INFO_ABOVE), { 1, 123, 0 } },
        { "1.5", TDW_SQL_INTERVAL_SECOND, 2, 6, NOTHING, { 1, 500000, 0 } },
        { "1.1234567890", TDW_SQL_INTERVAL_SECOND, 2, 6, FieldOverflow(CONV_INFO_NOT_APPLICABLE), {} },
        { "3-6", TDW_SQL_INTERVAL_MONTH, 2, 0, NOTHING, { 42, 0 } },
        { "3-6", TDW_SQL_INTERVAL_YEAR, 2, 0, FieldOverflow(CONV_INFO_ABOVE), { 3, 0 } },
        { "3-12", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, INVALID_CHAR, {} },
        { "7", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, { 7, 0, 0 } },
        { "1 2", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 0, NOTHING, { 1, 2, 0 } },
        // A fold past 32 bits (49711 days are 4295030400 seconds) is a field
        // overflow, never a wrapped value.
        { "49711 0:0:0", TDW_SQL_INTERVAL_SECOND, 9, 6, FieldOverflow(CONV_INFO_ABOVE), {} },
        { "-999999999 23:59:59", TDW_SQL_INTERVAL_MINUTE, 9, 0, FieldOverflow(CONV_INFO_BELOW), {} },
    };
    // The two fold rows have nine-digit leading precision so that the 32-bit limit is what they
    // meet. Cut to 32 bits, 4295030400 seconds would become 63104, which fits the precision and
    // would pass for a real value. The other row comes to 1439999999999 minutes.
    for (const auto& [text, sqlType, leading, precision, posted, fields] : cases)
    {
        SqlData& target = Target(sqlType, leading, static_cast<quarn_int16>(precision));
        EXPECT_EQ(posted, ConvertText(text, target)) << text << " into " << sqlType;
        // An overflow does not always mean that nothing is stored: "1 02:30:00" into HOUR posts
        // one and still leaves 26. So the expected list decides whether to compare, and an empty
        // list means the fields are not looked at.
        if (!fields.empty())
        {
            EXPECT_EQ(fields, IntervalFields(target, sqlType)) << text;
        }
    }
}

// A sign inside the apostrophes counts: the value is negative when exactly
// one of the two signs is "-" (the inner sign used to be ignored).
TEST_F(CToSqlTextValueTest, IntervalLiteralSignsInsideAndBeforeTheApostrophes)
{
    // In '-1-6' the first hyphen is the sign and the second separates years from months, giving 1
    // year and 6 months, negative. With another "-" before the apostrophe the two signs cancel and
    // the last entry is 0.
    const std::vector<std::tuple<std::string, int, std::vector<quarn_uint32>>> cases = {
        { "INTERVAL '-5' DAY", TDW_SQL_INTERVAL_DAY, { 5, 1 } },
        { "INTERVAL -'5' DAY", TDW_SQL_INTERVAL_DAY, { 5, 1 } },
        { "INTERVAL -'-5' DAY", TDW_SQL_INTERVAL_DAY, { 5, 0 } },
        { "INTERVAL '+5' DAY", TDW_SQL_INTERVAL_DAY, { 5, 0 } },
        { "-5", TDW_SQL_INTERVAL_DAY, { 5, 1 } },
        { "INTERVAL '-1-6' YEAR TO MONTH", TDW_SQL_INTERVAL_YEAR_TO_MONTH, { 1, 6, 1 } },
        { "INTERVAL -'1-6' YEAR TO MONTH", TDW_SQL_INTERVAL_YEAR_TO_MONTH, { 1, 6, 1 } },
        { "INTERVAL -'-1-6' YEAR TO MONTH", TDW_SQL_INTERVAL_YEAR_TO_MONTH, { 1, 6, 0 } },
        { "INTERVAL '+1-6' YEAR TO MONTH", TDW_SQL_INTERVAL_YEAR_TO_MONTH, { 1, 6, 0 } },
    };
    for (const auto& [text, sqlType, fields] : cases)
    {
        SqlData& target = Target(sqlType, 2, 0);
        SqlCData& source = MakeSource(SQL_C_CHAR, text.data(), static_cast<quarn_int32>(text.size()));
        // The converter is made once here, so that the second pass runs on an object that has
        // already read a literal. A sign or field left over from the first reading would change
        // the second result.
        AutoPtr<ICToSqlConverter> converter = MakeConverter(source, target);
        EXPECT_EQ(NOTHING, Convert(*converter, source, target)) << text;
        EXPECT_EQ(fields, IntervalFields(target, sqlType)) << text;
        // The same converter again, with its literal parser kept.
        EXPECT_EQ(NOTHING, Convert(*converter, source, target)) << text;
        EXPECT_EQ(fields, IntervalFields(target, sqlType)) << text;
    }
}

TEST_F(CToSqlTextValueTest, WideTextNarrowsFirst)
{
    SqlData& integer = Target(TDW_SQL_SINTEGER);
    // The encoding handed to MakeSource must match the byte order Utf16 produced. The leading
    // blank must still be skipped once the text is narrowed.
    for (const auto& [bytes, encoding] : { std::pair{ Utf16(" 42", false), ENC_UTF16_LE },
                                           std::pair{ Utf16(" 42", true), ENC_UTF16_BE } })
    {
        SqlCData& source = MakeSource(SQL_C_WCHAR, bytes.data(), static_cast<quarn_int32>(bytes.size()), encoding);
        EXPECT_EQ(NOTHING, Convert(source, integer));
        EXPECT_EQ(42, ValueOf<quarn_int32>(integer));
    }
    // Full-width digits (U+FF11 U+FF12) are above U+00FF.
    const std::string fullWidth("\x11\xff\x12\xff", 4);
    // One target for each kind of reading. A GUID text that is malformed is otherwise out of
    // range, so INVALID_CHAR for TDW_SQL_GUID shows that the refusal comes from narrowing, before
    // the GUID is read.
    const std::vector<int> targets = { TDW_SQL_SINTEGER, TDW_SQL_NUMERIC, TDW_SQL_BIT, TDW_SQL_DOUBLE,
                                       TDW_SQL_VARBINARY, TDW_SQL_TYPE_DATE, TDW_SQL_INTERVAL_DAY, TDW_SQL_GUID };
    for (const int sqlType : targets)
    {
        SqlData& target = Target(sqlType, 9);
        SqlCData& source = MakeSource(SQL_C_WCHAR, fullWidth.data(), 4, ENC_UTF16_LE);
        EXPECT_EQ(INVALID_CHAR, Convert(source, target)) << sqlType;
    }
    // U+00E9 narrows, and is no digit.
    const std::string accent("\xe9\x00", 2);
    // The source is one character, two bytes long. Its second byte is zero, which is why the
    // string above is built with an explicit length.
    SqlCData& source = MakeSource(SQL_C_WCHAR, accent.data(), 2, ENC_UTF16_LE);
    EXPECT_EQ(INVALID_CHAR, Convert(source, integer));

    const std::vector<std::tuple<std::string, int, int, int>> valid = {
        { "2024-02-29", TDW_SQL_TYPE_DATE, 0, 0 },
        { "{ts '2024-02-29 10:11:12'}", TDW_SQL_TYPE_TIMESTAMP, 0, 0 },
        { "INTERVAL '-5' DAY", TDW_SQL_INTERVAL_DAY, 2, 0 },
        { "12345.6789", TDW_SQL_DECIMAL, 0, 18 },
        { "1", TDW_SQL_BIT, 0, 0 },
        { "1e3", TDW_SQL_REAL, 0, 0 },
        { "00112233-4455-6677-8899-AABBCCDDEEFF", TDW_SQL_GUID, 0, 0 },
    };
    // Only the posted result is compared here. The values these texts give are covered by the
    // tests on narrow text.
    for (const auto& [text, sqlType, length, precision] : valid)
    {
        // The DECIMAL row, known by its precision of 18, gets scale 4. The other rows pass -1 and
        // keep the scale that MakeTarget set.
        SqlData& target = Target(sqlType, static_cast<quarn_uint32>(length), static_cast<quarn_int16>(precision),
                                 static_cast<quarn_int16>(precision == 18 ? 4 : -1));
        const std::string wide = Utf16(text, false);
        SqlCData& wideSource = MakeSource(SQL_C_WCHAR, wide.data(), static_cast<quarn_int32>(wide.size()), ENC_UTF16_LE);
        EXPECT_EQ(NOTHING, Convert(wideSource, target)) << text;
    }
}
}

namespace c_to_sql_test
{
// The SQL types text is read as a number of: BIT, the exact numbers, the
// integers and the approximate numbers.
std::vector<int> NumberTypeIds()
{
    std::vector<int> ids = { TDW_SQL_BIT };
    // Relies on the type ids from TDW_SQL_NUMERIC to TDW_SQL_DOUBLE being consecutive and all
    // number types. A new id placed between them joins the tests below without further change. BIT
    // is put in by hand.
    for (int id = TDW_SQL_NUMERIC; id <= TDW_SQL_DOUBLE; ++id)
    {
        ids.push_back(id);
    }
    return ids;
}

// Text read as a number of a type outside a binding (the SQL engine's
// reading of a marker's text or a literal's) is the table's own C CHAR
// conversion into that type: the same result posted and the same value, for
// every number type, at the texts where the rules differ by type.
TEST_F(CToSqlTextValueTest, TextAsNumberIsTheTextBindingOfEveryNumberType)
{
    // Chosen so that the types disagree: 300 is too large for the 8-bit integers only, 1e30 is too
    // large for every integer but fits a REAL, and 1e400 is too large even for a DOUBLE.
    const std::vector<std::string> texts = {
        "2.5 ", "  42  ", "12\t", "", "abc", "0", "1", "0.5", "-1", "2", "127", "-129", "300", "65536",
        "-2147483648", "9223372036854775808", "18446744073709551615", "1e2", "1e30", "1e400", "-1e400", "NaN",
        "Infinity", "0.000000000123", std::string(135, '7'),
    };
    for (const int id : NumberTypeIds())
    {
        for (const std::string& text : texts)
        {
            SqlData& bound = Target(id);
            // The binding's own result is the expectation, so this test shows that the two ways
            // agree. What the right result is for a given text is set by the tables in the tests
            // above.
            const Posted expected = ConvertText(text, bound);
            // Raw bytes with the size and alignment of the exact number, which needs far more room
            // than the 8-byte types. The buffer is declared inside the loop and so is zeroed again
            // for every text.
            alignas(TDWExactNumericType) unsigned char value[sizeof(TDWExactNumericType)] = {};
            ConversionResultHolder holder;
            // Only the metadata comes from the bound target. The value goes to the separate
            // buffer, so the bound result stays intact for comparison. The return value is the
            // number of bytes written.
            const quarn_uint32 size = ConvertTextToNumber(*bound.GetMetadata(), text.data(),
                                                          static_cast<quarn_int32>(text.size()), value, &holder);
            EXPECT_EQ(expected, Describe(holder.GetResult())) << "'" << text << "' as " << id;
            if (NOTHING != expected)
            {
                continue;
            }
            // An ASSERT and not an EXPECT: the byte comparison below reads size bytes from both
            // buffers and must not run on a size the two do not share.
            ASSERT_EQ(bound.GetLength(), size) << "'" << text << "' as " << id;
            // Exact numbers are compared with their own operator, since two equal values need not
            // have equal bytes. The copy into a real object comes first because the buffer is only
            // raw bytes, and the cast to void* marks that copy over a class object as intended.
            if ((TDW_SQL_NUMERIC == id) || (TDW_SQL_DECIMAL == id))
            {
                TDWExactNumericType exact;
                std::memcpy(static_cast<void*>(&exact), value, sizeof(exact));
                EXPECT_TRUE(exact == ValueOf<TDWExactNumericType>(bound)) << "'" << text << "' as " << id;
            }
            else
            {
                // Comparing bytes is stricter than == for floating-point values: it tells -0.0
                // from 0.0, and it lets a NaN match the same NaN.
                EXPECT_EQ(0, std::memcmp(value, bound.GetBuffer(), size)) << "'" << text << "' as " << id;
            }
        }
    }
    // Only a number's type reads text as a number.
    SqlData& text = Target(TDW_SQL_VARCHAR);
    alignas(TDWExactNumericType) unsigned char value[sizeof(TDWExactNumericType)] = {};
    ConversionResultHolder holder;
    // "1" is a valid number for every type tested above, so only the VARCHAR metadata can cause
    // the refusal. It comes as an exception and not as a result posted to the holder.
    EXPECT_THROW(ConvertTextToNumber(*text.GetMetadata(), "1", 1, value, &holder), InvalidArgumentException);
}
}

namespace c_to_sql_test
{
// Blanks around a number are no part of it and any other character is, in
// every number type alike: a tab, a line end, a carriage return, a vertical
// tab or a form feed before the digits makes no number of a DOUBLE or a REAL
// either (the floating-point reading below would skip them).
TEST_F(CToSqlTextValueTest, WhiteSpaceOtherThanBlanksMakesNoNumberOfAnyType)
{
    // " \t1" shows that skipping a blank does not excuse the tab behind it, and the last two texts
    // put the character after the digit.
    const std::vector<std::string> texts = { "\t1", "\n1", "\r1", "\v1", "\f1", " \t1", "1\t", "1\n" };
    for (const int id : NumberTypeIds())
    {
        for (const std::string& text : texts)
        {
            SqlData& bound = Target(id);
            EXPECT_EQ(INVALID_CHAR, ConvertText(text, bound)) << "'" << text << "' as " << id;
        }
        SqlData& bound = Target(id);
        // The counterpart to the refusals: 1 fits every number type, BIT included, so the same
        // digit with plain blanks around it must convert with nothing posted.
        EXPECT_EQ(NOTHING, ConvertText(" 1 ", bound)) << "blanks as " << id;
    }
}
}
