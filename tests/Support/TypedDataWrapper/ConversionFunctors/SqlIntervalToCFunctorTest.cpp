// Interval sources: the text with its leading-field padding, whose short
// buffers lose only fraction digits, the bytes in C BINARY, single fields
// into integers and numeric structures, and the unit changes between C
// intervals, which never wrap a 32-bit field and write the fraction in the
// target's seconds precision.
#include "SqlToCTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace sql_interval_to_c_test
{
using namespace sql_to_c_test;

// Only the padding switch answers true, so a text that differs from one made with null settings
// differs because of the padding alone.
struct PadSettings : IConversionSettings
{
    bool KeepNumStringLeadingZero() override { return false; }
    bool TruncateNumStringZero() override { return false; }
    bool PadLeadingIntervalField() override { return true; }
    bool KeepTimestampStringFractionZero() override { return false; }
    bool KeepTimeStringFractionZero() override { return false; }
};

// The routine of the pair; the source has the leading precision and the
// fractional precision, the target its precision, scale and leading precision.
template <int S, int C>
SqlToCFunctor<S, C> MakeFunctor(quarn_uint32 in_sourceLeading = 2, quarn_int16 in_sourcePrecision = 6,
                                IConversionSettings* in_settings = nullptr, quarn_uint32 in_octetLength = 64,
                                quarn_int16 in_targetPrecision = 10, quarn_int16 in_targetScale = 0,
                                quarn_uint32 in_targetLeading = 2)
{
    // Both metadata objects are locals that AutoPtr frees when this returns, so the functor has to
    // take what it needs from them in its constructor. The settings are a plain pointer owned by
    // the caller: the tests declare their PadSettings before the functors that use it, so that it
    // outlives them.
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    Quarn::Support::AutoPtr<SqlTypeMetadata> source(
        sqlFactory.CreateNewSqlTypeMetadata(SqlCodeOf(S)));
    source->SetLengthOrIntervalPrecision(in_sourceLeading);
    source->SetPrecision(in_sourcePrecision);
    SqlCTypeMetadataFactory cFactory;
    Quarn::Support::AutoPtr<SqlCTypeMetadata> target(
        cFactory.CreateNewSqlCTypeMetadata(TDWTypeTables::GetODBCTypeForTDWType(C)));
    // This length only goes into the target's description. The capacity that a run really has is
    // passed to RunRoutine apart from it, which lets one functor be tried against several buffer
    // sizes.
    target->SetOctetLength(in_octetLength);
    target->SetPrecision(in_targetPrecision);
    target->SetScale(in_targetScale);
    // For interval targets this is the number of digits the leading field may have. The default of
    // 2 allows up to 99, so tests that expect larger leading values, such as 1563 minutes or
    // 172800 seconds, pass their own.
    target->SetLengthOrIntervalPrecision(in_targetLeading);
    return SqlToCFunctor<S, C>(*source, *target, in_settings);
}

// A day-to-second value of the fields.
TDWDaySecondInterval DaySecond(quarn_uint32 in_day, quarn_uint32 in_hour, quarn_uint32 in_minute,
                               quarn_uint32 in_second, quarn_uint32 in_fraction, bool in_isNegative = false)
{
    // The fields are stored as given, without carrying or range checks. The fraction counts units
    // of the source precision handed to MakeFunctor, not a fixed unit: 7 at precision 2 is .07, 5
    // at precision 1 is .5 and 250 at precision 3 is .250.
    TDWDaySecondInterval value;
    value.Day = in_day;
    value.Hour = in_hour;
    value.Minute = in_minute;
    value.Second = in_second;
    value.Fraction = in_fraction;
    value.IsNegative = in_isNegative;
    return value;
}

class IntervalToCTest : public ::testing::Test
{
protected:
    // A fixture object is built anew for each test, so this scope opens before the test body and
    // closes after it.
    platform_test::PlatformScope m_platform;
};

// Runs one conversion into a 64-byte buffer of which the routine is told only in_capacity bytes,
// terminator included. A null in_text stands for a refusal: the buffer must then still begin with
// the filler. The expected length counts characters without the terminator.
template <typename F, typename V>
void ExpectText(F& io_functor, const V& in_value, quarn_int32 in_capacity, const char* in_text,
                quarn_int32 in_length, Posted in_posted)
{
    char text[64];
    // The filler is a letter that no expected interval text contains, so an 'x' still in the first
    // byte proves that nothing was written there.
    std::memset(text, 'x', sizeof(text));
    const Outcome outcome = RunRoutine(io_functor, &in_value, sizeof(V), text, in_capacity);
    EXPECT_EQ(in_length, outcome.length) << in_capacity;
    EXPECT_EQ(in_posted, outcome.posted) << in_capacity;
    if (nullptr != in_text)
    {
        EXPECT_STREQ(in_text, text) << in_capacity;
    }
    else
    {
        EXPECT_EQ('x', text[0]) << in_capacity;
    }
}

TEST_F(IntervalToCTest, Text)
{
    PadSettings pad;
    auto plain = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_CHAR>();
    // The pad width is the source's leading precision, here 2, so 5 becomes 05. The sign goes
    // before the zeros and does not count towards the width, which makes minus five -05 with a
    // length of 3.
    auto padded = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_CHAR>(2, 6, &pad);
    const TDWSingleFieldInterval five(5, false);
    const TDWSingleFieldInterval minusFive(5, true);
    ExpectText(plain, five, 10, "5", 1, NOTHING);
    ExpectText(padded, five, 10, "05", 2, NOTHING);
    ExpectText(padded, minusFive, 10, "-05", 3, NOTHING);
    // One byte has room for the terminator only, so even a single digit is refused and the buffer
    // keeps its filler.
    ExpectText(plain, five, 1, nullptr, 1, OutOfRange(2));
    // A null buffer with capacity 0 asks for the length only; the answer is the one character of
    // the text, without its terminator.
    EXPECT_EQ(1, RunRoutine(plain, &five, 8, nullptr, 0).length);

    // The precision fixes the number of fraction digits, so 7 at precision 2 is written as .07.
    // The fields after the leading one have two digits without any padding switch. The text has 13
    // characters, and 14 bytes are the smallest buffer that takes it whole with its terminator.
    auto daySecond = MakeFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_CHAR>(2, 2);
    const TDWDaySecondInterval value = DaySecond(3, 4, 5, 6, 7);
    ExpectText(daySecond, value, 14, "3 04:05:06.07", 13, NOTHING);
    // With precision 0 the point goes as well as the digits. The value still carries a fraction of
    // 7, yet nothing is posted, because the column has no fraction to lose.
    auto noFraction = MakeFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_CHAR>(2, 0);
    ExpectText(noFraction, value, 20, "3 04:05:06", 10, NOTHING);

    // A zero fraction is still written to the full precision, giving 7.000 and not 7.
    auto second = MakeFunctor<TDW_SQL_INTERVAL_SECOND, TDW_C_CHAR>(2, 3);
    TDWSecondInterval seven;
    seven.Second = 7;
    seven.Fraction = 0;
    ExpectText(second, seven, 20, "7.000", 5, NOTHING);

    // A leading field above its usual range is written as it stands: 90 minutes are not turned
    // into an hour and a half.
    auto minuteSecond = MakeFunctor<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_C_CHAR>(2, 0);
    TDWMinuteSecondInterval ms;
    ms.Minute = 90;
    ms.Second = 5;
    ms.IsNegative = true;
    ExpectText(minuteSecond, ms, 20, "-90:05", 6, NOTHING);
}

/// Each value of one interval type, its whole text and how it reads into
/// short buffers.
template <int S, typename V>
void ExpectEveryLength(quarn_uint32 in_leading, quarn_int16 in_precision, IConversionSettings* in_settings,
                       const V& in_value, const char* in_whole, const std::vector<CutStep>& in_steps)
{
    // The encoding is set before either functor exists, so the wide conversion finds UTF-16LE in
    // place whenever it looks.
    quarn_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    auto narrow = MakeFunctor<S, TDW_C_CHAR>(in_leading, in_precision, in_settings, 128);
    auto wide = MakeFunctor<S, TDW_C_WCHAR>(in_leading, in_precision, in_settings, 128);
    // Each step names the number of characters, terminator not counted, from which its outcome
    // holds until the next step takes over. For 1.500 that means refused with room for none, a
    // prefix from 1 character on and the whole text from 5.
    ExpectEveryBufferLength(narrow, wide, &in_value, static_cast<quarn_int32>(sizeof(V)), in_whole, in_steps);
}

// A short buffer loses fraction digits only, with 01004 and the whole
// length; one that does not hold the sign and the whole fields is refused,
// since a text cut inside them (1 02:03 for 1 02:03:04.5) is another
// interval.
TEST_F(IntervalToCTest, TextIntoEveryBufferLength)
{
    // 500 at precision 3 is .500. The whole field is the single digit 1, so the cut texts start at
    // one character.
    TDWSecondInterval oneAndAHalf;
    oneAndAHalf.Second = 1;
    oneAndAHalf.Fraction = 500;
    ExpectEveryLength<TDW_SQL_INTERVAL_SECOND>(2, 3, nullptr, oneAndAHalf, "1.500",
                                               { { 0, CUT_REFUSED }, { 1, CUT_PREFIX }, { 5, CUT_WHOLE } });
    // The sign belongs to the part that may not be lost, so both limits move up by one: 2
    // characters for -1 and 6 for -1.500.
    oneAndAHalf.IsNegative = true;
    ExpectEveryLength<TDW_SQL_INTERVAL_SECOND>(2, 3, nullptr, oneAndAHalf, "-1.500",
                                               { { 0, CUT_REFUSED }, { 2, CUT_PREFIX }, { 6, CUT_WHOLE } });

    // The fields up to the seconds, 1 02:03:04, take 10 characters, and the point with one digit
    // makes 12. With room for fewer than 10 the buffer is refused.
    ExpectEveryLength<TDW_SQL_INTERVAL_DAY_TO_SECOND>(3, 1, nullptr, DaySecond(1, 2, 3, 4, 5), "1 02:03:04.5",
                                                      { { 0, CUT_REFUSED }, { 10, CUT_PREFIX }, { 12, CUT_WHOLE } });
    PadSettings pad;
    // The padding zeros count as part of the fields. Sign, three day digits, a space and eight
    // characters of time make 13, and .07 brings the whole to 16.
    ExpectEveryLength<TDW_SQL_INTERVAL_DAY_TO_SECOND>(3, 2, &pad, DaySecond(1, 2, 3, 4, 7, true), "-001 02:03:04.07",
                                                      { { 0, CUT_REFUSED }, { 13, CUT_PREFIX }, { 16, CUT_WHOLE } });

    TDWMinuteSecondInterval noFraction;
    noFraction.Minute = 90;
    noFraction.Second = 5;
    // Precision 0 leaves no fraction digits to give up, so there is no prefix step: four
    // characters are refused and five hold everything.
    ExpectEveryLength<TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(2, 0, nullptr, noFraction, "90:05",
                                                         { { 0, CUT_REFUSED }, { 5, CUT_WHOLE } });

    // Without seconds every character is a whole field's.
    TDWHourMinuteInterval hourMinute;
    hourMinute.Hour = 5;
    hourMinute.Minute = 7;
    ExpectEveryLength<TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(2, 0, nullptr, hourMinute, "5:07",
                                                       { { 0, CUT_REFUSED }, { 4, CUT_WHOLE } });
    // The first dash is the sign and the second separates year from month. The month has two
    // digits, the year only as many as it needs.
    TDWYearMonthInterval yearMonth;
    yearMonth.Year = 2;
    yearMonth.Month = 3;
    yearMonth.IsNegative = true;
    ExpectEveryLength<TDW_SQL_INTERVAL_YEAR_TO_MONTH>(2, 0, nullptr, yearMonth, "-2-03",
                                                      { { 0, CUT_REFUSED }, { 5, CUT_WHOLE } });
    const TDWSingleFieldInterval days(123, false);
    ExpectEveryLength<TDW_SQL_INTERVAL_DAY>(3, 0, nullptr, days, "123", { { 0, CUT_REFUSED }, { 3, CUT_WHOLE } });
}

TEST_F(IntervalToCTest, BinaryHidesThePaddingAfterTheSign)
{
    auto binary = MakeFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_BINARY>(2, 6, nullptr, 24);
    TDWDaySecondInterval value;
    // Every byte is filled first, the padding included. Without the fill the padding might happen
    // to be zero, and the checks below would pass even if the source bytes were copied as they
    // are.
    std::memset(static_cast<void*>(&value), 0xAB, sizeof(value));
    value.Day = 1;
    value.IsNegative = true;
    unsigned char bytes[24];
    const Outcome outcome = RunRoutine(binary, &value, 24, bytes, 24);
    EXPECT_EQ(24, outcome.length);
    // Day comes first in the value, so its lowest byte is at offset 0 on a little-endian machine.
    // Five 32-bit fields take 20 bytes, the sign follows at offset 20, and offsets 21 to 23 are
    // padding that must come out as zero.
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(1, bytes[20]);
    EXPECT_EQ(0, bytes[21]);
    EXPECT_EQ(0, bytes[23]);
    // Binary output is all or nothing: 23 bytes for a 24-byte value are refused instead of being
    // filled with a shortened copy.
    EXPECT_EQ(OutOfRange(2), RunRoutine(binary, &value, 24, bytes, 23).posted);
}

TEST_F(IntervalToCTest, SingleFieldsIntoIntegers)
{
    auto toUnsigned = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_UTINYINT>();
    auto toSigned = MakeFunctor<TDW_SQL_INTERVAL_HOUR, TDW_C_STINYINT>();
    // Both start at 7, a value no conversion here yields, so a refused run can be seen to have
    // left the target alone.
    quarn_uint8 u = 7;
    quarn_int8 s = 7;
    const TDWSingleFieldInterval day300(300, false);
    // A negative zero (the value constructor would make it positive).
    TDWSingleFieldInterval minusZero;
    minusZero.IsNegative = true;
    // The pair lies on either side of the lower limit of a signed byte: -128 still fits and -129
    // does not.
    const TDWSingleFieldInterval minus128(128, true);
    const TDWSingleFieldInterval minus129(129, true);
    EXPECT_EQ(OutOfRange(0), RunRoutine(toUnsigned, &day300, 8, &u, 1).posted);
    // The sign flag alone is enough for a refusal by an unsigned target, although the magnitude is
    // zero. The argument 1 marks the negative side, where 300 above posts 0.
    EXPECT_EQ(OutOfRange(1), RunRoutine(toUnsigned, &minusZero, 8, &u, 1).posted);
    EXPECT_EQ(7, u);
    EXPECT_EQ(NOTHING, RunRoutine(toSigned, &minus128, 8, &s, 1).posted);
    EXPECT_EQ(-128, s);
    EXPECT_EQ(OutOfRange(1), RunRoutine(toSigned, &minus129, 8, &s, 1).posted);

    // 5 at precision 1 makes the value 12.5. The integer keeps 12 and the lost half is posted as a
    // cut, not as an error of range.
    auto seconds = MakeFunctor<TDW_SQL_INTERVAL_SECOND, TDW_C_SLONG>(2, 1);
    TDWSecondInterval twelve;
    twelve.Second = 12;
    twelve.Fraction = 5;
    quarn_int32 value = 0;
    EXPECT_EQ(FractionCut(1), RunRoutine(seconds, &twelve, 12, &value, 4).posted);
    EXPECT_EQ(12, value);
    twelve.IsNegative = true;
    // The same value negated also moves towards zero, to -12, but posts the argument 0 where the
    // positive one posts 1.
    EXPECT_EQ(FractionCut(0), RunRoutine(seconds, &twelve, 12, &value, 4).posted);
    EXPECT_EQ(-12, value);

    // The pair left for when interval sources exist: C TINYINT is the signed byte.
    auto minuteTiny = MakeFunctor<TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT>();
    // 127 is the top of the signed byte. It also has three digits in a column whose leading
    // precision is 2, so the conversion goes by the target's range and not by the source's
    // declared digits.
    const TDWSingleFieldInterval minutes(127, false);
    s = 0;
    EXPECT_EQ(NOTHING, RunRoutine(minuteTiny, &minutes, 8, &s, 1).posted);
    EXPECT_EQ(127, s);
}

TEST_F(IntervalToCTest, NumericStructures)
{
    SQL_NUMERIC_STRUCT numeric;
    const TDWSingleFieldInterval day123(123, false);
    // A target precision of 2 has no room for the three digits of 123, so the value is refused
    // although the structure itself could hold it.
    auto narrow = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_NUMERIC>(2, 6, nullptr, 19, 2, 0);
    EXPECT_EQ(OutOfRange(0), RunRoutine(narrow, &day123, 8, &numeric, 19).posted);
    auto wide = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_NUMERIC>(3, 6, nullptr, 19, 5, 0);
    Outcome outcome = RunRoutine(wide, &day123, 8, &numeric, 19);
    EXPECT_EQ(19, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    // The value bytes are little-endian, so 123 is in the first one. A sign of 1 means positive in
    // this ODBC structure.
    EXPECT_EQ(123, numeric.val[0]);
    EXPECT_EQ(1, numeric.sign);

    // The magnitude is the number without its point at the target's scale. 5.25 is 5250 at scale
    // 3; at scale 1 it is 52, since the last digit is cut and not rounded. 5 at source precision 3
    // is .005, which scale 2 loses (500) and scale 3 keeps (5005). A fraction of 100 does not fit
    // two digits, so that row overflows.
    const struct
    {
        quarn_uint32 fraction;
        quarn_int16 sourcePrecision;
        quarn_int16 scale;
        quarn_uint32 magnitude;
        Posted posted;
    } cases[] = {
        { 25, 2, 3, 5250, NOTHING },   { 25, 2, 1, 52, FractionCut(1) }, { 0, 2, 3, 5000, NOTHING },
        { 5, 3, 2, 500, FractionCut(1) }, { 5, 3, 3, 5005, NOTHING },     { 100, 2, 3, 0, FieldOverflow(2) },
    };
    for (const auto& c : cases)
    {
        auto functor = MakeFunctor<TDW_SQL_INTERVAL_SECOND, TDW_C_NUMERIC>(2, c.sourcePrecision, nullptr, 19, 10,
                                                                           c.scale);
        TDWSecondInterval five;
        five.Second = 5;
        five.Fraction = c.fraction;
        // The overflowing row expects a magnitude of 0, which would otherwise be whatever the row
        // before it left behind.
        std::memset(&numeric, 0, sizeof(numeric));
        outcome = RunRoutine(functor, &five, 12, &numeric, 19);
        EXPECT_EQ(c.posted, outcome.posted) << c.fraction << " at scale " << c.scale;
        // Two bytes are enough for the largest magnitude in the table: 5250 is 20 * 256 + 130.
        EXPECT_EQ(c.magnitude, static_cast<quarn_uint32>(numeric.val[0] | (numeric.val[1] << 8)))
            << c.fraction << " at scale " << c.scale;
    }
}

TEST_F(IntervalToCTest, UnitChanges)
{
    SQL_INTERVAL_STRUCT target;
    // 50 hours are two days and two hours. The 28 passed here and below is the size of the ODBC
    // interval structure.
    auto hourToDayHour = MakeFunctor<TDW_SQL_INTERVAL_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR>();
    const TDWSingleFieldInterval fifty(50, false);
    EXPECT_EQ(NOTHING, RunRoutine(hourToDayHour, &fifty, 8, &target, 28).posted);
    EXPECT_EQ(SQL_IS_DAY_TO_HOUR, target.interval_type);
    EXPECT_EQ(2u, target.intval.day_second.day);
    EXPECT_EQ(2u, target.intval.day_second.hour);

    // 1510 minutes are 25 hours and 10 minutes: one day and one hour are kept, and the 10 minutes
    // that the target has no field for are posted as a cut. 1500 minutes are exactly 25 hours, so
    // nothing is posted, and the direction appears only in the sign.
    auto minuteToDayHour = MakeFunctor<TDW_SQL_INTERVAL_MINUTE, TDW_C_INTERVAL_DAY_TO_HOUR>();
    const TDWSingleFieldInterval m1510(1510, false);
    const TDWSingleFieldInterval m1500(1500, true);
    EXPECT_EQ(FractionCut(1), RunRoutine(minuteToDayHour, &m1510, 8, &target, 28).posted);
    EXPECT_EQ(1u, target.intval.day_second.day);
    EXPECT_EQ(1u, target.intval.day_second.hour);
    EXPECT_EQ(NOTHING, RunRoutine(minuteToDayHour, &m1500, 8, &target, 28).posted);
    EXPECT_EQ(1, target.interval_sign);

    // The day moves into the hours, 24 + 2 = 26, while the 4 seconds and their fraction are
    // dropped. As the value is negative, the cut posts 0.
    auto daySecondToHourMinute = MakeFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_MINUTE>();
    const TDWDaySecondInterval ds = DaySecond(1, 2, 3, 4, 5, true);
    EXPECT_EQ(FractionCut(0), RunRoutine(daySecondToHourMinute, &ds, 24, &target, 28).posted);
    EXPECT_EQ(26u, target.intval.day_second.hour);
    EXPECT_EQ(3u, target.intval.day_second.minute);
    EXPECT_EQ(1, target.interval_sign);

    // Source and target both begin with days, and the 30 hours come through as they are instead of
    // becoming another day and 6 hours.
    auto dayHourToDayMinute = MakeFunctor<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE>();
    TDWDayHourInterval dh;
    dh.Day = 1;
    dh.Hour = 30;
    EXPECT_EQ(NOTHING, RunRoutine(dayHourToDayMinute, &dh, 12, &target, 28).posted);
    EXPECT_EQ(30u, target.intval.day_second.hour);

    // Months and years convert by twelve: 27 months are 2 years and 3 months, a target with years
    // alone loses the 3 months as a cut, 2 years are 24 months, and 2 years with 3 months are 27
    // again.
    auto monthToYearMonth = MakeFunctor<TDW_SQL_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH>();
    auto monthToYear = MakeFunctor<TDW_SQL_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR>();
    auto yearToMonth = MakeFunctor<TDW_SQL_INTERVAL_YEAR, TDW_C_INTERVAL_MONTH>();
    auto yearMonthToMonth = MakeFunctor<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_MONTH>();
    const TDWSingleFieldInterval m27(27, false);
    const TDWSingleFieldInterval y2(2, false);
    EXPECT_EQ(NOTHING, RunRoutine(monthToYearMonth, &m27, 8, &target, 28).posted);
    EXPECT_EQ(2u, target.intval.year_month.year);
    EXPECT_EQ(3u, target.intval.year_month.month);
    EXPECT_EQ(FractionCut(1), RunRoutine(monthToYear, &m27, 8, &target, 28).posted);
    EXPECT_EQ(2u, target.intval.year_month.year);
    EXPECT_EQ(NOTHING, RunRoutine(yearToMonth, &y2, 8, &target, 28).posted);
    EXPECT_EQ(24u, target.intval.year_month.month);
    TDWYearMonthInterval ym;
    ym.Year = 2;
    ym.Month = 3;
    EXPECT_EQ(NOTHING, RunRoutine(yearMonthToMonth, &ym, 12, &target, 28).posted);
    EXPECT_EQ(27u, target.intval.year_month.month);
}

// The structure's fraction counts units of the target's seconds precision
// (the application descriptor's), whatever the column's: digits beyond it
// are cut with 01S07.
TEST_F(IntervalToCTest, FractionInTheTargetsSecondsPrecision)
{
    // The fraction is rescaled by the difference of the two precisions: 500 at precision 3 becomes
    // 500000 at 6, and 500000000 at 9 becomes 500 at 3. Digits that do not fit are cut and never
    // rounded, so 1.999999 at precision 0 stays at 1 second. The last row keeps its negative sign
    // although its whole fraction is gone.
    const struct
    {
        quarn_int16 sourcePrecision;
        quarn_uint32 fraction;
        bool isNegative;
        quarn_int16 targetPrecision;
        quarn_uint32 expected;
        Posted posted;
    } cases[] = {
        { 9, 500000000, false, 6, 500000, NOTHING },
        { 3, 500, false, 6, 500000, NOTHING },
        { 3, 500, false, 3, 500, NOTHING },
        { 9, 500000000, false, 3, 500, NOTHING },
        { 1, 5, false, 9, 500000000, NOTHING },
        { 0, 0, false, 6, 0, NOTHING },
        { 9, 123456789, false, 6, 123456, FractionCut(1) },
        { 9, 123456789, true, 6, 123456, FractionCut(0) },
        { 6, 999999, false, 0, 0, FractionCut(1) },
        { 9, 1, true, 6, 0, FractionCut(0) },
    };
    for (const auto& c : cases)
    {
        auto functor = MakeFunctor<TDW_SQL_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND>(2, c.sourcePrecision, nullptr, 28,
                                                                                   c.targetPrecision, 0, 2);
        TDWSecondInterval value;
        value.Second = 1;
        value.Fraction = c.fraction;
        value.IsNegative = c.isNegative;
        SQL_INTERVAL_STRUCT target;
        // Rows that expect a fraction of 0 prove something only if the routine writes that zero,
        // so the structure starts with other bytes.
        std::memset(&target, 0x11, sizeof(target));
        const Outcome outcome = RunRoutine(functor, &value, 12, &target, 28);
        const std::string label = std::to_string(c.fraction) + " at " + std::to_string(c.sourcePrecision) + " into " +
                                  std::to_string(c.targetPrecision);
        EXPECT_EQ(c.posted, outcome.posted) << label;
        EXPECT_EQ(1u, target.intval.day_second.second) << label;
        EXPECT_EQ(c.expected, target.intval.day_second.fraction) << label;
        EXPECT_EQ(c.isNegative ? SQL_TRUE : SQL_FALSE, target.interval_sign) << label;
    }

    // Across units too: 1 02:03:04.250 into minutes and seconds.
    auto daySecond = MakeFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND>(2, 3, nullptr, 28,
                                                                                                  6, 0, 5);
    // The minutes are 1440 + 120 + 3 = 1563, which needs a leading precision of at least 4; 5 is
    // passed. The fraction goes from 250 at precision 3 to 250000 at precision 6.
    const TDWDaySecondInterval ds = DaySecond(1, 2, 3, 4, 250);
    SQL_INTERVAL_STRUCT target;
    EXPECT_EQ(NOTHING, RunRoutine(daySecond, &ds, 24, &target, 28).posted);
    EXPECT_EQ(1563u, target.intval.day_second.minute);
    EXPECT_EQ(4u, target.intval.day_second.second);
    EXPECT_EQ(250000u, target.intval.day_second.fraction);

    // The default C type of the column has ODBC's default precision, 6.
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    AutoPtr<SqlTypeMetadata> source(sqlFactory.CreateNewSqlTypeMetadata(SqlCodeOf(TDW_SQL_INTERVAL_SECOND)));
    source->SetLengthOrIntervalPrecision(2);
    source->SetPrecision(9);
    SqlCTypeMetadataFactory cFactory;
    // Nothing is set on this description, so the expected fraction rests on its own defaults: half
    // a second, 500000000 at precision 9, must arrive as 500000.
    AutoPtr<SqlCTypeMetadata> defaultTarget(cFactory.CreateNewSqlCTypeMetadata(SQL_C_DEFAULT));
    SqlToCFunctor<TDW_SQL_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND> asDefault(*source, *defaultTarget, nullptr);
    TDWSecondInterval half;
    half.Second = 1;
    half.Fraction = 500000000;
    EXPECT_EQ(NOTHING, RunRoutine(asDefault, &half, 12, &target, 28).posted);
    EXPECT_EQ(500000u, target.intval.day_second.fraction);
}

TEST_F(IntervalToCTest, SecondsMeetTheLeadingPrecisionAndNeverWrap)
{
    SQL_INTERVAL_STRUCT target;
    // Two days are 172800 seconds, a number of six digits. It passes with a leading precision of 6
    // and overflows with 5, although a 32-bit field could hold far more.
    const TDWSingleFieldInterval two(2, false);
    auto six = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_SECOND>(2, 6, nullptr, 28, 6, 0, 6);
    EXPECT_EQ(NOTHING, RunRoutine(six, &two, 8, &target, 28).posted);
    EXPECT_EQ(172800u, target.intval.day_second.second);
    auto five = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_SECOND>(2, 6, nullptr, 28, 6, 0, 5);
    EXPECT_EQ(FieldOverflow(0), RunRoutine(five, &two, 8, &target, 28).posted);
    EXPECT_EQ(172800u, target.intval.day_second.second);

    // 50000 days are 4,320,000,000 seconds: beyond a 32-bit field.
    auto wide = MakeFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_SECOND>(5, 6, nullptr, 28, 6, 0, 10);
    const TDWSingleFieldInterval manyDays(50000, false);
    const TDWSingleFieldInterval manyDaysBack(50000, true);
    std::memset(&target, 0x11, sizeof(target));
    EXPECT_EQ(FieldOverflow(0), RunRoutine(wide, &manyDays, 8, &target, 28).posted);
    EXPECT_EQ(FieldOverflow(1), RunRoutine(wide, &manyDaysBack, 8, &target, 28).posted);
    // Checked after both refusals: the seconds still have the filler, so neither run stored a
    // wrapped value.
    EXPECT_EQ(0x11111111u, target.intval.day_second.second);
    auto toMinutes = MakeFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_MINUTE>();
    TDWDaySecondInterval ds;
    // 4,000,000,000 days are 5,760,000,000,000 minutes. The day count itself fits its 32-bit
    // field, and only the product goes beyond it.
    ds.Day = 4000000000u;
    EXPECT_EQ(FieldOverflow(0), RunRoutine(toMinutes, &ds, 24, &target, 28).posted);
}
}
