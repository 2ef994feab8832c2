// Numbers and text into intervals: the leading precision and the nine-digit
// field by sign, dropped fractions as warnings, NaN and infinities refused,
// multi-field targets refused for every number, and the bare interval texts
// with their shapes, separators, totals and fractions.
#include "SqlToSqlTestSupport.h"

#include <cmath>
#include <limits>

namespace to_interval_cvt_test
{
using namespace sql_to_sql_test;

// Fields and sign as IntervalWords reads them.
using Words = std::vector<quarn_uint32>;

// Checks how numbers and character text become interval values through the converters that the
// fixture's factory makes. The larger tests are tables whose rows name a source value, a target
// type with its precision, the posted result and the words to expect. Into runs one row: it makes
// the target, marks its bytes, converts once and reads the words back, so that a test can tell a
// stored value from a target left alone. The null cases call Convert directly, because they look
// at the target's null flag and not at its fields.
class ToIntervalCvtTest : public SqlToSqlFixture
{
protected:
    // Converts in_source into a target of the type and precisions; the
    // target starts filled with 0xEE so that an unwritten value shows.
    Posted Into(SqlData& in_source, int in_target, quarn_uint32 in_leadingPrecision, quarn_int16 in_precision,
                Words& out_words)
    {
        // The fixture's m_values owns the target. Growing that vector moves the owning pointers
        // and not the values, so this reference and the caller's reference to in_source stay valid
        // while more values are made. A target without seconds ignores in_precision.
        SqlData& target = MakeInterval(in_target, in_leadingPrecision, in_precision);
        // The pattern covers the sign byte too, so an untouched target reads back as 0xEEEEEEEE in
        // each field, followed by 1. It has to go in before the conversion, and the words are read
        // afterwards whatever was posted.
        std::memset(target.GetBuffer(), 0xEE, target.GetLength());
        const Posted posted = Convert(in_source, target);
        out_words = IntervalWords(target);
        m_last = &target;
        return posted;
    }

    // The target of the latest Into call, for checks beyond its words, such as the converted
    // length. It does not own the value, is null before the first call, and is good for as long as
    // the fixture lives.
    SqlData* m_last = nullptr;
};

const Words UNTOUCHED1{ 0xEEEEEEEEu, 1 };

// The leading precision is a number of decimal digits: with 2, 99 is stored and 100 is refused.
// FieldOverflow takes 0 here for a value too high and 1 for one too low. The fields hold the
// magnitude and the sign stands apart, so -5 reads back as { 5, 1 }. A seconds target has a
// fraction in between, so 7 becomes { 7, 0, 0 }.
TEST_F(ToIntervalCvtTest, IntegersAndBitsMeetTheLeadingPrecisionBySign)
{
    struct Case
    {
        int source;
        quarn_int64 value;
        int target;
        quarn_uint32 leadingPrecision;
        Posted posted;
        Words words; // empty: not checked
    };
    const Case cases[] = {
        { TDW_SQL_SINTEGER, 100, TDW_SQL_INTERVAL_DAY, 2, FieldOverflow(0), {} },
        { TDW_SQL_SINTEGER, -100, TDW_SQL_INTERVAL_DAY, 2, FieldOverflow(1), {} },
        { TDW_SQL_SINTEGER, 99, TDW_SQL_INTERVAL_DAY, 2, NOTHING, { 99, 0 } },
        { TDW_SQL_SINTEGER, -5, TDW_SQL_INTERVAL_DAY, 2, NOTHING, { 5, 1 } },
        { TDW_SQL_SINTEGER, 0, TDW_SQL_INTERVAL_MONTH, 1, NOTHING, { 0, 0 } },
        { TDW_SQL_BIT, 1, TDW_SQL_INTERVAL_HOUR, 2, NOTHING, { 1, 0 } },
        { TDW_SQL_SBIGINT, 1000000000, TDW_SQL_INTERVAL_YEAR, 9, FieldOverflow(0), {} },
        { TDW_SQL_SBIGINT, -999999999, TDW_SQL_INTERVAL_YEAR, 9, NOTHING, { 999999999, 1 } },
        // The magnitude of the most negative value is not wrapped.
        { TDW_SQL_SBIGINT, std::numeric_limits<quarn_int64>::min(), TDW_SQL_INTERVAL_DAY, 9, FieldOverflow(1), {} },
        { TDW_SQL_STINYINT, -128, TDW_SQL_INTERVAL_MINUTE, 3, NOTHING, { 128, 1 } },
        { TDW_SQL_SINTEGER, 7, TDW_SQL_INTERVAL_SECOND, 2, NOTHING, { 7, 0, 0 } },
        { TDW_SQL_SSMALLINT, -300, TDW_SQL_INTERVAL_SECOND, 2, FieldOverflow(1), {} },
    };
    for (const Case& c : cases)
    {
        SqlData& source = MakeValue(c.source);
        // The source type decides how many bytes of the 64-bit number are copied: -300 as
        // TDW_SQL_SSMALLINT is the two bytes D4 FE.
        const quarn_size_t size = source.GetLength();
        std::memcpy(source.GetBuffer(), &c.value, size); // little-endian: the low bytes
        Words words;
        EXPECT_EQ(c.posted, Into(source, c.target, c.leadingPrecision, 6, words)) << c.source << " " << c.value;
        if (!c.words.empty())
        {
            EXPECT_EQ(c.words, words) << c.source << " " << c.value;
        }
        else
        {
            EXPECT_EQ(0xEEEEEEEEu, words[0]) << "nothing is written on an overflow";
        }
    }

    // Unsigned 64-bit values above the signed range are large, not negative.
    SqlData& huge = MakeFixed(TDW_SQL_UBIGINT, std::numeric_limits<quarn_uint64>::max());
    Words words;
    // Taken as signed, the same bits would be -1 and would fit as one negative day. An overflow on
    // the high side proves that the source was read as 18446744073709551615.
    EXPECT_EQ(FieldOverflow(0), Into(huge, TDW_SQL_INTERVAL_DAY, 9, 6, words));
}

// A fraction is counted in units of the target's last kept place: 1.25 seconds gives 2 at
// precision 1 and 250000 at precision 6. Extra places are cut, not rounded, and the value is still
// written. FractionCut tells where the source lay: 1 when it was above the stored value (1.25 kept
// as 1.2), 0 when it was below (-2.5 kept as -2).
TEST_F(ToIntervalCvtTest, ExactNumbersCutTheirFractionsToTheTarget)
{
    struct Case
    {
        const char* number;
        int target;
        quarn_int16 precision;
        Posted posted;
        Words words;
    };
    // The sign must survive a zero leading field, as in -0.75, which becomes { 0, 75, 1 }. Targets
    // without seconds have no fraction word, so their rows hold just the field and the sign.
    const Case cases[] = {
        { "-2.5", TDW_SQL_INTERVAL_MINUTE, 6, FractionCut(0), { 2, 1 } },
        { "42", TDW_SQL_INTERVAL_MINUTE, 6, NOTHING, { 42, 0 } },
        { "1.25", TDW_SQL_INTERVAL_SECOND, 1, FractionCut(1), { 1, 2, 0 } },
        { "1.25", TDW_SQL_INTERVAL_SECOND, 6, NOTHING, { 1, 250000, 0 } },
        // More places than the target keeps, though they are zeros.
        { "1.50", TDW_SQL_INTERVAL_SECOND, 1, FractionCut(1), { 1, 5, 0 } },
        { "-0.75", TDW_SQL_INTERVAL_SECOND, 2, NOTHING, { 0, 75, 1 } },
        { "12", TDW_SQL_INTERVAL_SECOND, 3, NOTHING, { 12, 0, 0 } },
        { "123", TDW_SQL_INTERVAL_DAY, 6, FieldOverflow(0), { 0xEEEEEEEEu, 1 } },
        { "-99999999999", TDW_SQL_INTERVAL_HOUR, 6, FieldOverflow(1), { 0xEEEEEEEEu, 1 } },
    };
    for (const Case& c : cases)
    {
        SqlData& source = MakeExact(TDW_SQL_NUMERIC, 20, 6);
        // A separate copy of the number is kept so that the source buffer can be compared with it
        // after the conversion.
        const TDWExactNumericType value(c.number, static_cast<quarn_int32>(std::strlen(c.number)), true);
        *static_cast<TDWExactNumericType*>(source.GetBuffer()) = value;
        Words words;
        EXPECT_EQ(c.posted, Into(source, c.target, 2, c.precision, words)) << c.number;
        // Rows that start with 0xEEEEEEEE expect an overflow and are judged by their posted
        // result.
        if (0xEEEEEEEEu != c.words[0])
        {
            EXPECT_EQ(c.words, words) << c.number;
        }
        // The source keeps its value.
        EXPECT_EQ(value, *static_cast<const TDWExactNumericType*>(source.GetBuffer())) << c.number;
    }
}

// Converting a NaN or an out-of-range double to an integer type is undefined in C++, so the range
// has to be settled on the floating value itself. NaN compares false with every limit and has no
// side, hence FieldOverflow(2), while the infinities overflow by their sign like 1e10 and -1e10.
// The fractions used, such as 3.75 and -0.25, are exact in binary, so a posted cut comes from the
// target's precision and not from rounding in the source.
TEST_F(ToIntervalCvtTest, FloatingValuesAreCheckedBeforeAnyCast)
{
    struct Case
    {
        double value;
        int target;
        quarn_int16 precision;
        Posted posted;
        Words words; // empty: nothing written
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 3.75, TDW_SQL_INTERVAL_HOUR, 6, FractionCut(1), { 3, 0 } },
        { -3.75, TDW_SQL_INTERVAL_HOUR, 6, FractionCut(0), { 3, 1 } },
        { 4.0, TDW_SQL_INTERVAL_HOUR, 6, NOTHING, { 4, 0 } },
        { 1e10, TDW_SQL_INTERVAL_HOUR, 6, FieldOverflow(0), {} },
        { -1e10, TDW_SQL_INTERVAL_HOUR, 6, FieldOverflow(1), {} },
        { 100.0, TDW_SQL_INTERVAL_HOUR, 6, FieldOverflow(0), {} },
        { 2.5, TDW_SQL_INTERVAL_SECOND, 3, NOTHING, { 2, 500, 0 } },
        { -0.25, TDW_SQL_INTERVAL_SECOND, 2, NOTHING, { 0, 25, 1 } },
        { nan, TDW_SQL_INTERVAL_DAY, 6, FieldOverflow(2), {} },
        { nan, TDW_SQL_INTERVAL_SECOND, 6, FieldOverflow(2), {} },
        { -nan, TDW_SQL_INTERVAL_SECOND, 6, FieldOverflow(2), {} },
        { inf, TDW_SQL_INTERVAL_SECOND, 6, FieldOverflow(0), {} },
        { -inf, TDW_SQL_INTERVAL_YEAR, 6, FieldOverflow(1), {} },
    };
    for (const Case& c : cases)
    {
        SqlData& source = MakeFixed(TDW_SQL_DOUBLE, c.value);
        Words words;
        EXPECT_EQ(c.posted, Into(source, c.target, 2, c.precision, words)) << c.value << " " << c.target;
        if (!c.words.empty())
        {
            EXPECT_EQ(c.words, words) << c.value;
        }
        else
        {
            EXPECT_EQ(0xEEEEEEEEu, words[0]) << c.value << ": nothing is written";
        }
    }

    // REAL in single precision: 1e9 is the first value beyond nine digits.
    Words words;
    // Near 1e9 neighbouring floats are 64 apart: the one below is 999999936, which still has nine
    // digits, and 999999999 itself would round up to 1e9.
    SqlData& large = MakeFixed(TDW_SQL_REAL, 1e9f);
    EXPECT_EQ(FieldOverflow(0), Into(large, TDW_SQL_INTERVAL_DAY, 9, 6, words));
    SqlData& half = MakeFixed(TDW_SQL_REAL, 2.5f);
    EXPECT_EQ(NOTHING, Into(half, TDW_SQL_INTERVAL_SECOND, 2, 3, words));
    EXPECT_EQ((Words{ 2, 500, 0 }), words);
    SqlData& nanReal = MakeFixed(TDW_SQL_REAL, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(FieldOverflow(2), Into(nanReal, TDW_SQL_INTERVAL_MINUTE, 2, 6, words));
}

// The refusal depends on the pair of types alone. FieldOverflow(2) is expected with the largest
// leading precision used in these tests, so lack of room for digits cannot be the cause.
TEST_F(ToIntervalCvtTest, NoNumberFillsAMultiFieldInterval)
{
    const int sources[] = { TDW_SQL_SINTEGER, TDW_SQL_BIT, TDW_SQL_NUMERIC, TDW_SQL_DOUBLE, TDW_SQL_REAL };
    const int targets[] = { TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
                            TDW_SQL_INTERVAL_YEAR_TO_MONTH };
    for (int s : sources)
    {
        for (int t : targets)
        {
            // No value is stored in the source, as the result must be the same whatever it holds.
            SqlData& source = MakeValue(s);
            Words words;
            EXPECT_EQ(FieldOverflow(2), Into(source, t, 9, 6, words)) << s << " -> " << t;
            EXPECT_EQ(0xEEEEEEEEu, words[0]);
        }
    }
    // A null source gets the same result, and the target's flag is left alone.
    SqlData& source = MakeValue(TDW_SQL_SINTEGER);
    source.SetNull(true);
    SqlData& target = MakeInterval(TDW_SQL_INTERVAL_DAY_TO_HOUR, 2);
    // An arbitrary mark: if the converter passed the null on or recorded a length, the 3 would be
    // gone or IsNull would turn true.
    target.SetConvertedLength(3);
    EXPECT_EQ(FieldOverflow(2), Convert(source, target));
    EXPECT_FALSE(target.IsNull());
    EXPECT_EQ(3, target.GetConvertedLength());
}

// The text's shape first gives its fields units, then the total is spread over the target's
// fields. "-1 02:03:04.5" into hours to seconds gives 1 * 24 + 2 = 26 hours, and .5 at precision 2
// gives 50. "26:00" into days to hours gives 1 day and 2 hours. What the target cannot hold is
// refused with FieldOverflow(2) when it is a whole unit: "90:00" fits an hour target, "90:30" does
// not.
TEST_F(ToIntervalCvtTest, BareTextsTakeTheirShapeAndTheTargetsUnits)
{
    struct Case
    {
        const char* text;
        int target;
        // Limits the leading field after the units are converted: "9-0" is 108 months and
        // overflows at 2, though the text has a single digit of years.
        quarn_uint32 leadingPrecision;
        // Decides how many fraction digits are kept when the target has seconds. Seven digits at
        // precision 6 are cut with a warning, while the row with ten digits is refused.
        quarn_int16 precision;
        Posted posted;
        Words words; // empty: not checked
    };
    // A leading field is also measured by its written digits, zeros included: "000000007" is
    // accepted as 7, but the eleven digits of "-00000000007 01" overflow. The 64-bit total matters
    // for "50000 0": 50000 * 86400 is 4320000000 seconds, which would wrap in 32 bits to 25032704
    // and wrongly pass as a nine-digit value. Spaces around the text are skipped, but a second
    // space between day and hour, a tab there, or a space after the sign makes it invalid.
    const Case cases[] = {
        // A bare number counts the target's leading unit.
        { "5", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING, { 5, 0, 0, 0, 0, 0 } },
        { "5", TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 2, 6, NOTHING, { 5, 0, 0 } },
        { "5", TDW_SQL_INTERVAL_SECOND, 2, 6, NOTHING, { 5, 0, 0 } },
        { "  -5  ", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, NOTHING, { 5, 0, 0, 1 } },
        { "+5", TDW_SQL_INTERVAL_DAY, 2, 6, NOTHING, { 5, 0 } },
        { "1 02:03:04.5", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING, { 1, 2, 3, 4, 500000, 0 } },
        { "-1 02:03:04.5", TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 2, NOTHING, { 26, 3, 4, 50, 1 } },
        { "1 12", TDW_SQL_INTERVAL_DAY, 2, 6, FieldOverflow(2), {} },
        // A field after the leading one past its range is no interval text
        // (as '3-12' below), not carried into the field before.
        { "1 24", TDW_SQL_INTERVAL_DAY, 2, 6, INVALID_CHAR, {} },
        { "1 24", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 6, INVALID_CHAR, {} },
        { "1 23", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 6, NOTHING, { 1, 23, 0 } },
        { "1:60", TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 2, 6, INVALID_CHAR, {} },
        { "1 25:61:61", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "1 23:59:60", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "1:2:60", TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "0:60", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "0:60.5", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, INVALID_CHAR, {} },
        { "0 23:59:59.5", TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING, { 0, 23, 59, 59, 500000, 0 } },
        { "26:00", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 6, NOTHING, { 1, 2, 0 } },
        { "90:00", TDW_SQL_INTERVAL_HOUR, 2, 6, NOTHING, { 90, 0 } },
        { "90:30", TDW_SQL_INTERVAL_HOUR, 2, 6, FieldOverflow(2), {} },
        { "1:30:00", TDW_SQL_INTERVAL_MINUTE, 2, 6, NOTHING, { 90, 0 } },
        // Hours and minutes alone are minutes and seconds for these targets.
        { "5:30", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, NOTHING, { 5, 30, 0, 0 } },
        { "5:30", TDW_SQL_INTERVAL_SECOND, 3, 6, NOTHING, { 330, 0, 0 } },
        { "5:30", TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 2, 6, NOTHING, { 5, 30, 0 } },
        // The shape decides, not the values read: a day and an hour, and
        // minutes with seconds and a point.
        { "0 5", TDW_SQL_INTERVAL_SECOND, 9, 6, NOTHING, { 18000, 0, 0 } },
        { "5:0.", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, NOTHING, { 5, 0, 0, 0 } },
        { "5:0.", TDW_SQL_INTERVAL_SECOND, 3, 6, NOTHING, { 300, 0, 0 } },
        { "12.25", TDW_SQL_INTERVAL_SECOND, 2, 3, NOTHING, { 12, 250, 0 } },
        { "0:0:1.1234567", TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 6, FractionCut(1), { 0, 0, 1, 123456, 0 } },
        { "-0:0:1.1234567", TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 6, FractionCut(0), { 0, 0, 1, 123456, 1 } },
        { "0:0:1.0000005", TDW_SQL_INTERVAL_HOUR_TO_SECOND, 2, 6, FractionCut(1), { 0, 0, 1, 0, 0 } },
        { "1.1234567890", TDW_SQL_INTERVAL_SECOND, 2, 6, FieldOverflow(2), {} },
        { "1.5", TDW_SQL_INTERVAL_MINUTE, 2, 6, FieldOverflow(2), {} },
        { "1.5x", TDW_SQL_INTERVAL_SECOND, 2, 6, INVALID_CHAR, {} },
        { "1234567890", TDW_SQL_INTERVAL_DAY, 9, 6, FieldOverflow(0), {} },
        { "-1234567890", TDW_SQL_INTERVAL_DAY, 9, 6, FieldOverflow(1), {} },
        { "123", TDW_SQL_INTERVAL_DAY, 2, 6, FieldOverflow(0), {} },
        { "000000007", TDW_SQL_INTERVAL_DAY, 2, 6, NOTHING, { 7, 0 } },
        { "-00000000007 01", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 6, FieldOverflow(1), {} },
        // Totals are formed in 64 bits before the leading precision is met.
        { "999999999 23:00:00", TDW_SQL_INTERVAL_SECOND, 9, 6, FieldOverflow(0), {} },
        { "50000 0", TDW_SQL_INTERVAL_SECOND, 9, 6, FieldOverflow(0), {} },
        { "1 123:00", TDW_SQL_INTERVAL_DAY_TO_MINUTE, 2, 6, INVALID_CHAR, {} },
        { "1  02", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 6, INVALID_CHAR, {} },
        { "1\t02", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 6, INVALID_CHAR, {} },
        { "- 5", TDW_SQL_INTERVAL_DAY, 2, 6, INVALID_CHAR, {} },
        { ".5", TDW_SQL_INTERVAL_SECOND, 2, 6, INVALID_CHAR, {} },
        { "", TDW_SQL_INTERVAL_SECOND, 2, 6, INVALID_CHAR, {} },
        { "   ", TDW_SQL_INTERVAL_DAY, 2, 6, INVALID_CHAR, {} },
        { "1 25", TDW_SQL_INTERVAL_DAY_TO_HOUR, 2, 6, INVALID_CHAR, {} },
        { "0 23:60", TDW_SQL_INTERVAL_DAY_TO_MINUTE, 2, 6, INVALID_CHAR, {} },
        { "5x", TDW_SQL_INTERVAL_DAY, 2, 6, INVALID_CHAR, {} },
        // Year-month texts.
        { "3-11", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, { 3, 11, 0 } },
        { "-3-11", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, { 3, 11, 1 } },
        { "3-12", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, INVALID_CHAR, {} },
        { "3-5", TDW_SQL_INTERVAL_MONTH, 2, 0, NOTHING, { 41, 0 } },
        { "3-5", TDW_SQL_INTERVAL_YEAR, 2, 0, FieldOverflow(2), {} },
        { "3", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, { 3, 0, 0 } },
        { "3-", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, INVALID_CHAR, {} },
        { "3-011", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, INVALID_CHAR, {} },
        { "3:5", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, INVALID_CHAR, {} },
        { "9-0", TDW_SQL_INTERVAL_MONTH, 2, 0, FieldOverflow(0), {} },
        { "-9-0", TDW_SQL_INTERVAL_MONTH, 2, 0, FieldOverflow(1), {} },
        { "12345678901-1", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 9, 0, FieldOverflow(0), {} },
    };
    for (const Case& c : cases)
    {
        // The empty text gives a source of length zero, not a null one, and so it expects
        // INVALID_CHAR.
        SqlData& source = MakeText(TDW_SQL_VARCHAR, c.text);
        Words words;
        EXPECT_EQ(c.posted, Into(source, c.target, c.leadingPrecision, c.precision, words))
            << "'" << c.text << "' -> " << c.target;
        if (!c.words.empty())
        {
            EXPECT_EQ(c.words, words) << "'" << c.text << "' -> " << c.target;
            // A stored value must also report its full length as converted, including the rows
            // where a fraction was cut.
            EXPECT_EQ(static_cast<quarn_int32>(m_last->GetLength()), m_last->GetConvertedLength());
        }
    }
}

TEST_F(ToIntervalCvtTest, WideTextIsNarrowedFirst)
{
    // The twelve code units take 24 bytes and must give the same fields as the narrow text.
    // Precision 3 turns .5 into 500.
    SqlData& text = MakeWideText(TDW_SQL_WVARCHAR, u"1 02:03:04.5");
    Words words;
    EXPECT_EQ(NOTHING, Into(text, TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 3, words));
    EXPECT_EQ((Words{ 1, 2, 3, 4, 500, 0 }), words);

    // U+0100 does not fit in one byte. Keeping its low byte alone would put a NUL after the 5, so
    // the character has to be refused and not shortened.
    SqlData& beyond = MakeWideText(TDW_SQL_WCHAR, u"5\u0100");
    EXPECT_EQ(INVALID_CHAR, Into(beyond, TDW_SQL_INTERVAL_DAY, 2, 6, words));

    SqlData& null = MakeValue(TDW_SQL_WVARCHAR);
    // For a text source a null passes to the target without a message, unlike the number into a
    // multi-field interval above.
    null.SetNull(true);
    SqlData& target = MakeInterval(TDW_SQL_INTERVAL_YEAR, 2);
    EXPECT_EQ(NOTHING, Convert(null, target));
    EXPECT_TRUE(target.IsNull());
}
}
