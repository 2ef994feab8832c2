// Text into C intervals: bare values and literals, the carry into the
// target's fields, the leading and fractional precisions, a sign inside the
// apostrophes, and the parser made only for a literal.
#include "SqlToCTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/Conversions/QrvSqlToCConverter.h"

#include <cstring>
#include <string>

namespace sql_char_to_interval_test
{
using namespace sql_to_c_test;

// One row of a table: the text, how the target is described (C type and its two precisions), and
// what the conversion must leave behind. The fields hold magnitudes; the sign is kept apart, 1 for
// negative, so "-5" expects sign 1 and day 5. Rows that post an error still list sign and fields,
// because Check compares them after a failure too.
struct Case
{
    const char* text;
    quarn_int16 cType;
    quarn_uint32 leadingPrecision;
    quarn_int16 precision;
    Posted posted;
    int sign;
    // The five fields at offsets 8 to 24 (year and month, or day to fraction).
    quarn_uint32 fields[5];
};

class TextToIntervalTest : public ConverterFixture
{
protected:
    // Sends one text through a newly made converter and compares the posted record, the length,
    // the sign and the five fields. The source type picks the byte form of the text: UTF-8 as it
    // stands, or UTF-16 for SQL_WVARCHAR.
    void Check(const Case& in_case, quarn_int16 in_sqlType = SQL_VARCHAR)
    {
        std::string bytes = in_case.text;
        EncodingType encoding = ENC_UTF8;
        if (SQL_WVARCHAR == in_sqlType)
        {
            // Widening by adding a zero byte after each character gives little-endian UTF-16 for
            // ASCII text only, so a row with other characters can't go through this branch.
            bytes.clear();
            for (const char c : std::string(in_case.text))
            {
                bytes.push_back(c);
                bytes.push_back('\0');
            }
            encoding = ENC_UTF16_LE;
        }
        // The length is counted in bytes, not characters: "INTERVAL '7' DAY" is 16 bytes narrow
        // and 32 wide.
        SqlData& source = MakeSource(in_sqlType, bytes.data(), static_cast<quarn_uint32>(bytes.size()), encoding);
        SQL_INTERVAL_STRUCT interval;
        // The fill makes untouched memory visible. A row expecting zeros after an error passes
        // only if the conversion really cleared the structure, since 0xEEEEEEEE would show up in
        // the fields.
        std::memset(&interval, 0xEE, sizeof(interval));
        SqlCData& target = MakeTarget(in_case.cType, &interval);
        // Both precisions go onto the metadata before MakeConverter runs, so the converter is made
        // from the finished description of the target.
        target.GetMetadata()->SetLengthOrIntervalPrecision(in_case.leadingPrecision);
        target.GetMetadata()->SetPrecision(in_case.precision);
        AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
        const std::string label = std::string(in_case.text) + " as " + std::to_string(in_case.cType);
        EXPECT_EQ(in_case.posted, Convert(*converter, source, target)) << label;
        // The length is the size of the structure, 8 bytes of type and sign plus five 4-byte
        // fields, and it is expected for refused texts as well.
        EXPECT_EQ(28, target.GetConvertedLength()) << label;
        EXPECT_EQ(in_case.sign, interval.interval_sign) << label;
        quarn_uint32 fields[5];
        // Copying the raw bytes from offset 8 lets one loop compare both members of the union. For
        // a year-month target the last three integers lie beyond year and month, so they also show
        // that the rest of the structure was zeroed.
        std::memcpy(fields, reinterpret_cast<const unsigned char*>(&interval) + 8, sizeof(fields));
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(in_case.fields[i], fields[i]) << label << " field " << i;
        }
    }
};

// Bare values carry into the fields the target has: "1 4" into HOUR is 1 * 24 + 4 = 28, and
// "26:00" into DAY TO HOUR is 1 day 2 hours. A literal must match its own qualifier instead, so
// '3' HOUR into DAY is refused. What falls below the last field is cut: "1 12" into DAY keeps 1
// and posts FractionCut(1).
TEST_F(TextToIntervalTest, DaysHoursAndMinutes)
{
    // Digits are counted as written, so "0000000005" overflows like "1234567890" although its
    // value is 5; the same ten digits inside a literal are malformed. A literal's own precision is
    // checked as well: '15' HOUR(1) posts an overflow although the target allows two digits, and
    // it is the overflow row here that still expects its value, 15, in the structure.
    const Case cases[] = {
        { "5", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 0, { 5, 0, 0, 0, 0 } },
        { "-5", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 1, { 5, 0, 0, 0, 0 } },
        { "1 12", SQL_C_INTERVAL_DAY, 2, 0, FractionCut(1), 0, { 1, 0, 0, 0, 0 } },
        // A field after the leading one past its range is no interval text,
        // not carried into the field before; the leading field may be any
        // size its precision allows.
        { "1 24", SQL_C_INTERVAL_DAY, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "1 23", SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, NOTHING, 0, { 1, 23, 0, 0, 0 } },
        { "1:60", SQL_C_INTERVAL_HOUR_TO_MINUTE, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "0:60", SQL_C_INTERVAL_MINUTE_TO_SECOND, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "26:00", SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, NOTHING, 0, { 1, 2, 0, 0, 0 } },
        { "1234567890", SQL_C_INTERVAL_DAY, 9, 0, FieldOverflow(0), 0, { 0, 0, 0, 0, 0 } },
        { "0000000005", SQL_C_INTERVAL_DAY, 9, 0, FieldOverflow(0), 0, { 0, 0, 0, 0, 0 } },
        { "INTERVAL '1234567890' DAY", SQL_C_INTERVAL_DAY, 9, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { ".5", SQL_C_INTERVAL_DAY, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { ":30", SQL_C_INTERVAL_DAY, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "1 2 3", SQL_C_INTERVAL_DAY, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "INTERVAL '3' DAY", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 0, { 3, 0, 0, 0, 0 } },
        { "INTERVAL -'3' DAY", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 1, { 3, 0, 0, 0, 0 } },
        // A sign inside the apostrophes counts, combined with the one before.
        { "INTERVAL '-3' DAY", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 1, { 3, 0, 0, 0, 0 } },
        { "INTERVAL -'-3' DAY", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 0, { 3, 0, 0, 0, 0 } },
        { "INTERVAL '3' HOUR", SQL_C_INTERVAL_DAY, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "{INTERVAL '3' day}", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 0, { 3, 0, 0, 0, 0 } },
        { "INTERVAL '1 25' DAY TO HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "1 25", SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "INTERVAL '1' DAY TO HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "100", SQL_C_INTERVAL_HOUR, 2, 0, FieldOverflow(0), 0, { 0, 0, 0, 0, 0 } },
        { "1 4", SQL_C_INTERVAL_HOUR, 2, 0, NOTHING, 0, { 0, 28, 0, 0, 0 } },
        { "INTERVAL '15' HOUR(1)", SQL_C_INTERVAL_HOUR, 2, 0, FieldOverflow(0), 0, { 0, 15, 0, 0, 0 } },
        { "1:30", SQL_C_INTERVAL_HOUR_TO_MINUTE, 2, 0, NOTHING, 0, { 0, 1, 30, 0, 0 } },
        { "2 3:04", SQL_C_INTERVAL_DAY_TO_MINUTE, 2, 0, NOTHING, 0, { 2, 3, 4, 0, 0 } },
        { "90", SQL_C_INTERVAL_MINUTE, 2, 0, NOTHING, 0, { 0, 0, 90, 0, 0 } },
        // An inexact carry never hides a leading field beyond the precision.
        { "100 12", SQL_C_INTERVAL_DAY, 2, 0, FieldOverflow(0), 0, { 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        Check(c);
    }
}

// Seconds gather what stands above them: "1:30" gives 90, while "1:40:00" gives 6000, four digits
// against a precision of 2. Fraction digits keep their places when cut, so .0512 at precision 3
// becomes .051 and is stored as 51. Ten fraction digits are an overflow, not a cut.
TEST_F(TextToIntervalTest, Seconds)
{
    // 49711 days are 4295030400 seconds, more than a 32-bit field holds (4294967295). At leading
    // precision 5 that is reported as a field overflow, at precision 10 as invalid text. In the
    // SECOND(2,6) literal the fraction passes two limits, six digits from the literal and three
    // from the target, and ends as 123.
    const Case cases[] = {
        { "1.5", SQL_C_INTERVAL_SECOND, 2, 6, NOTHING, 0, { 0, 0, 0, 1, 500000 } },
        { "1.1234567", SQL_C_INTERVAL_SECOND, 2, 6, FractionCut(1), 0, { 0, 0, 0, 1, 123456 } },
        { "1.1234567890", SQL_C_INTERVAL_SECOND, 2, 6, FieldOverflow(2), 0, { 0, 0, 0, 0, 0 } },
        { "1:30", SQL_C_INTERVAL_SECOND, 2, 6, NOTHING, 0, { 0, 0, 0, 90, 0 } },
        { "1:40:00", SQL_C_INTERVAL_SECOND, 2, 6, FieldOverflow(0), 0, { 0, 0, 0, 0, 0 } },
        { "1.0512", SQL_C_INTERVAL_SECOND, 2, 3, FractionCut(1), 0, { 0, 0, 0, 1, 51 } },
        { "INTERVAL '1.1234567' SECOND(2,6)", SQL_C_INTERVAL_SECOND, 2, 3, FractionCut(1), 0, { 0, 0, 0, 1, 123 } },
        { "1:30", SQL_C_INTERVAL_MINUTE_TO_SECOND, 2, 6, NOTHING, 0, { 0, 0, 1, 30, 0 } },
        { "5", SQL_C_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING, 0, { 5, 0, 0, 0, 0 } },
        { "-1 02:03:04.5", SQL_C_INTERVAL_DAY_TO_SECOND, 2, 6, NOTHING, 1, { 1, 2, 3, 4, 500000 } },
        { "49711 0:0:0", SQL_C_INTERVAL_SECOND, 5, 6, FieldOverflow(0), 0, { 0, 0, 0, 0, 0 } },
        { "49711 0:0:0", SQL_C_INTERVAL_SECOND, 10, 6, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "INTERVAL '-2:03:04' HOUR TO SECOND", SQL_C_INTERVAL_HOUR_TO_SECOND, 2, 6, NOTHING, 1, { 0, 2, 3, 4, 0 } },
    };
    for (const Case& c : cases)
    {
        Check(c);
    }
}

// Years turn into months at 12 each, so "1-6" into MONTH is 18. Into YEAR the month is cut, and
// "1-0" posts the cut even though the lost month is zero. A month after a year stops at 11. A bare
// "5" counts as five years, but a YEAR TO MONTH literal must give both fields. In '-2-3' the first
// minus is the sign and the second the separator.
TEST_F(TextToIntervalTest, YearsAndMonths)
{
    const Case cases[] = {
        { "1-6", SQL_C_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, 0, { 1, 6, 0, 0, 0 } },
        { "1-12", SQL_C_INTERVAL_YEAR_TO_MONTH, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "5", SQL_C_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, 0, { 5, 0, 0, 0, 0 } },
        { "INTERVAL '5' YEAR TO MONTH", SQL_C_INTERVAL_YEAR_TO_MONTH, 2, 0, INVALID_CHAR, 0, { 0, 0, 0, 0, 0 } },
        { "1-6", SQL_C_INTERVAL_MONTH, 2, 0, NOTHING, 0, { 0, 18, 0, 0, 0 } },
        { "1-6", SQL_C_INTERVAL_YEAR, 2, 0, FractionCut(1), 0, { 1, 0, 0, 0, 0 } },
        { "1-0", SQL_C_INTERVAL_YEAR, 2, 0, FractionCut(1), 0, { 1, 0, 0, 0, 0 } },
        { "INTERVAL '-2-3' YEAR TO MONTH", SQL_C_INTERVAL_YEAR_TO_MONTH, 2, 0, NOTHING, 1, { 2, 3, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        Check(c);
    }
}

TEST_F(TextToIntervalTest, WideTextAndTheParserOfLiterals)
{
    Check(Case{ "INTERVAL '7' DAY", SQL_C_INTERVAL_DAY, 2, 0, NOTHING, 0, { 7, 0, 0, 0, 0 } }, SQL_WVARCHAR);

    // U+0660 is a decimal digit in Unicode but not an ASCII one, so it must be refused, not read
    // as zero. It is one code unit, hence the length of 2 bytes.
    const std::u16string beyond = u"\u0660";
    SqlData& wide = MakeSource(SQL_WVARCHAR, beyond.data(), 2, ENC_UTF16_LE);
    SQL_INTERVAL_STRUCT interval;
    SqlCData& target = MakeTarget(SQL_C_INTERVAL_DAY, &interval);
    AutoPtr<ISqlToCConverter> wideConverter = MakeConverter(wide, target);
    EXPECT_EQ(INVALID_CHAR, Convert(*wideConverter, wide, target));

    const std::string bare = "3";
    const std::string literal = "INTERVAL '4' DAY";
    SqlData& bareSource = MakeSource(SQL_VARCHAR, bare.data(), 1);
    SqlData& literalSource = MakeSource(SQL_VARCHAR, literal.data(), static_cast<quarn_uint32>(literal.size()));
    // The converter is made from the bare source but later serves the literal too. That works
    // because both sources have the same type, encoding and target, and it puts both kinds of text
    // through one functor.
    AutoPtr<ISqlToCConverter> converter = MakeConverter(bareSource, target);
    using Functor = SqlToCFunctor<TDW_SQL_VARCHAR, TDW_C_INTERVAL_DAY>;
    auto* typed = dynamic_cast<QrvSqlToCConverter<Functor>*>(converter.Get());
    // This has to be an ASSERT: the lines below dereference the pointer, which is null if the
    // table gave this pair another converter class.
    ASSERT_NE(nullptr, typed);
    // The bare value must come first. Once the literal has been converted the functor holds a
    // parser, and a bare value after it could no longer show that none was needed. The last
    // conversion runs the literal again with the parser already present.
    EXPECT_EQ(NOTHING, Convert(*converter, bareSource, target));
    EXPECT_FALSE(typed->GetFunctor().HasParser());
    EXPECT_EQ(NOTHING, Convert(*converter, literalSource, target));
    EXPECT_TRUE(typed->GetFunctor().HasParser());
    EXPECT_EQ(4u, interval.intval.day_second.day);
    EXPECT_EQ(NOTHING, Convert(*converter, literalSource, target));
}

TEST(IntervalTextHelpersTest, DaySecondValuesAndPrecisionChecks)
{
    AutoPtr<IntervalParser> parser;
    TDWDaySecondInterval interval;
    // The 13 is the length of the text without its terminator. The fraction comes back in units of
    // the requested precision: .25 at precision 3 is 250, not 25.
    EXPECT_EQ(INTERVAL_OK, IntervalTextConversion::ConvertCharToDaySecondInterval("1 23:00:59.25", 13, 3, interval,
                                                                                  parser));
    EXPECT_EQ(1u, interval.Day);
    EXPECT_EQ(23u, interval.Hour);
    EXPECT_EQ(0u, interval.Minute);
    EXPECT_EQ(59u, interval.Second);
    EXPECT_EQ(250u, interval.Fraction);
    // One field past its range in each text: hour 25, minute 61, second 61. The single digits in
    // "0:0" are no fault in themselves.
    for (const char* beyond : { "1 25:00:00", "1 0:61:00", "1 0:0:61.25" })
    {
        EXPECT_EQ(INTERVAL_MALFORMED, IntervalTextConversion::ConvertCharToDaySecondInterval(
                                          beyond, static_cast<quarn_int32>(std::strlen(beyond)), 3, interval, parser))
            << beyond;
    }
    // The parser is handed in by the caller and filled on demand. After one good and three
    // malformed bare texts it is still null, so a failed reading does not fall back to the parser
    // of literals.
    EXPECT_TRUE(parser.IsNull());
    // 100 has three digits against DAY(2). The minus before the apostrophes is reported through
    // the result code itself, which has separate values for positive and negative intervals.
    const char literal[] = "INTERVAL -'100 1:2:3' DAY(2) TO SECOND";
    EXPECT_EQ(INTERVAL_LEADING_TOO_LONG_NEGATIVE,
              IntervalTextConversion::ConvertCharToDaySecondInterval(literal, sizeof(literal) - 1, 6, interval,
                                                                     parser));
    EXPECT_FALSE(parser.IsNull());

    // 123 needs three digits, so precision 3 passes and 2 fails. The sign changes which code is
    // returned, not whether the value fits.
    TDWSingleFieldInterval single;
    single.Value = 123;
    EXPECT_EQ(INTERVAL_OK, IntervalTextConversion::CheckLeadingPrecision(single, 3));
    EXPECT_EQ(INTERVAL_LEADING_TOO_LONG_POSITIVE, IntervalTextConversion::CheckLeadingPrecision(single, 2));
    single.IsNegative = true;
    EXPECT_EQ(INTERVAL_LEADING_TOO_LONG_NEGATIVE, IntervalTextConversion::CheckLeadingPrecision(single, 2));

    // A fraction means nothing without its number of places: 512 at four places is .0512. Going to
    // three divides by 10 and leaves 51, that is .051. The places are updated along with it, so
    // the second call finds nothing left to cut.
    TDWDaySecondInterval seconds;
    seconds.Fraction = 512;
    quarn_uint32 places = 4;
    EXPECT_EQ(INTERVAL_CUT_POSITIVE, IntervalTextConversion::ReduceFractionalPrecision(seconds, places, 3));
    EXPECT_EQ(51u, seconds.Fraction);
    EXPECT_EQ(3u, places);
    EXPECT_EQ(INTERVAL_OK, IntervalTextConversion::ReduceFractionalPrecision(seconds, places, 3));
    // A cut of zeros is a cut too.
    seconds.Fraction = 1500000;
    // Seven places down to three drop four digits: 1500000 / 10000 = 150. The value is still
    // exactly .15, yet the cut is reported.
    places = 7;
    EXPECT_EQ(INTERVAL_CUT_POSITIVE, IntervalTextConversion::ReduceFractionalPrecision(seconds, places, 3));
    EXPECT_EQ(150u, seconds.Fraction);
}
}
