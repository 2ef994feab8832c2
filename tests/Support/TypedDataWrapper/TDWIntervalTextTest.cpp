// Interval text forms: Set at leading and fractional precisions (thrown and
// quiet failures, in their order), the text constructors, ToString, the
// static field tests, ConvertSlices and Pow10.
#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "TDWErrorCatcher.h"

#include <cstring>
#include <string>

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

namespace TDWIntervalTextTestDetail {

/// Set with the throw flag: the error description, or the value's text form.
template <typename T, typename... Precisions>
std::u16string SetThrowing(const char* in_text, Precisions... in_precisions)
{
    T value;
    // The precisions are expanded between the length and the throw flag: one value is the leading
    // precision, two are the leading and the fractional one.
    std::u16string error = ErrorOf([&] { value.Set(in_text, std::strlen(in_text), in_precisions..., true); });
    if (u"(nothing thrown)" != error)
    {
        return error;
    }
    std::string text;
    // A plain if would not do: both branches would have to compile for every structure, and
    // precisions[1] does not exist when only one precision is given.
    if constexpr (2 == sizeof...(Precisions))
    {
        // Written at the fractional precision it was read at.
        const quarn_uint32 precisions[] = { in_precisions... };
        // The false leaves out a zero fraction, so "1 2:3:4" comes back without one.
        text = value.ToString(static_cast<quarn_uint16>(precisions[1]), false);
    }
    else
    {
        text = value.ToString();
    }
    // Widens character by character, which is right because interval text is plain ASCII.
    return std::u16string(text.begin(), text.end());
}

} // namespace TDWIntervalTextTestDetail

using TDWIntervalTextTestDetail::SetThrowing;

// Covers signs, separators and field limits on one structure. A leading sign is taken off first;
// after that a field may carry a plus but not a minus, so "-+1 2" is read and "+-1 2" is refused.
// The messages for these day-hour texts show what remains after the sign: "-1 25" is reported as
// "1 25".
TEST(TDWIntervalText, DayHourTexts)
{
    struct Case
    {
        const char* m_text;
        const char16_t* m_result;
    };
    const Case cases[] = {
        { "1 2", u"1 02" },
        { "-1 2", u"-1 02" },
        { "-0 0", u"0 00" },
        { "1 +2", u"1 02" },
        { "-+1 2", u"-1 02" },
        { " 1 2", u"InvalidDayHourIntervalValue( 1 2)" },
        { "1  2", u"InvalidDayHourIntervalValue(1  2)" },
        { "1:2", u"InvalidDayHourIntervalValue(1:2)" },
        { "1 2 3", u"InvalidDayHourIntervalValue(1 2 3)" },
        { "", u"InvalidDayHourIntervalValue()" },
        { "1 -2", u"InvalidDayHourIntervalValue(1 -2)" },
        { "+-1 2", u"InvalidDayHourIntervalValue(-1 2)" },
        { "-1 25", u"InvalidDayHourIntervalValue(1 25)" },
        { "100 2", u"LeadingPrecisionExceeded(2)" },
    };
    for (const Case& c : cases)
    {
        // A leading precision of 2 allows days up to 99, which is why "100 2" fails although its
        // fields are within the structure's limits.
        EXPECT_EQ(std::u16string(c.m_result), SetThrowing<TDWDayHourInterval>(c.m_text, 2u)) << c.m_text;
    }

    // Quietly: every field all bits set, the sign as read; without the throw
    // flag the field limits are not tested.
    TDWDayHourInterval value;
    // The separator is wrong, but the minus has already been read, so it survives the failure.
    value.Set("-1:2", 4, 2, false);
    EXPECT_EQ(0xFFFFFFFFu, value.Day);
    EXPECT_EQ(0xFFFFFFFFu, value.Hour);
    EXPECT_TRUE(value.IsNegative);
    // All bits set lies above every field limit, so IsValid is how a caller detects a quiet
    // failure.
    EXPECT_FALSE(value.IsValid());
    // This text is well formed, so its fields are stored even though hour 25 is out of range.
    // After a quiet Set the caller must test the value itself.
    value.Set("1 25", 4, 2, false);
    EXPECT_EQ(1u, value.Day);
    EXPECT_EQ(25u, value.Hour);
}

TEST(TDWIntervalText, OtherStructuresAndPrecisions)
{
    // The first minus is the sign, the second the separator between year and month.
    EXPECT_EQ(u"-1-02", SetThrowing<TDWYearMonthInterval>("-1-2", 2u));
    EXPECT_EQ(u"InvalidYearMonthIntervalValue(1-12)", SetThrowing<TDWYearMonthInterval>("1-12", 2u));
    EXPECT_EQ(u"99", SetThrowing<TDWSingleFieldInterval>("99", 2u));
    // The leading field must be below ten to the power of the precision: at 2, 99 passes and 100
    // does not.
    EXPECT_EQ(u"LeadingPrecisionExceeded(2)", SetThrowing<TDWSingleFieldInterval>("100", 2u));
    // At precision 0 the bound is 1, so zero is the one value that passes.
    EXPECT_EQ(u"0", SetThrowing<TDWSingleFieldInterval>("-0", 0u));
    EXPECT_EQ(u"LeadingPrecisionExceeded(0)", SetThrowing<TDWSingleFieldInterval>("1", 0u));
    // From a leading precision of 10 on every 32-bit field passes that test.
    EXPECT_EQ(u"InvalidSingleFieldIntervalValue(-1500000000)", SetThrowing<TDWSingleFieldInterval>("-1500000000", 10u));
    EXPECT_EQ(u"InvalidSingleFieldIntervalValue(5000000000)", SetThrowing<TDWSingleFieldInterval>("5000000000", 10u));
    EXPECT_EQ(u"1 02:03", SetThrowing<TDWDayMinuteInterval>("1 2:3", 2u));
    // Hours are limited to 23 only below a day field; as the leading field they follow the
    // precision.
    EXPECT_EQ(u"100:05", SetThrowing<TDWHourMinuteInterval>("100:5", 3u));

    EXPECT_EQ(u"1 02:03:04", SetThrowing<TDWDaySecondInterval>("1 2:3:4", 2u, 6u));
    EXPECT_EQ(u"1 02:03:04.500000", SetThrowing<TDWDaySecondInterval>("1 2:3:4.5", 2u, 6u));
    // Seven digits at precision 6 are refused, not cut or rounded.
    EXPECT_EQ(u"FractionalPrecisionExceeded(6)", SetThrowing<TDWDaySecondInterval>("1 2:3:4.1234567", 2u, 6u));
    // A period must be followed by at least one digit, while the fraction as a whole may be
    // missing.
    EXPECT_EQ(u"InvalidDaySecondIntervalValue(1 2:3:4.)", SetThrowing<TDWDaySecondInterval>("1 2:3:4.", 2u, 6u));
    EXPECT_EQ(u"InvalidDaySecondIntervalValue(1 2:3)", SetThrowing<TDWDaySecondInterval>("1 2:3", 2u, 6u));
    EXPECT_EQ(u"5", SetThrowing<TDWSecondInterval>("5", 2u, 6u));
    EXPECT_EQ(u"5.25", SetThrowing<TDWSecondInterval>("5.25", 2u, 2u));
    EXPECT_EQ(u"FractionalPrecisionExceeded(0)", SetThrowing<TDWSecondInterval>("5.5", 2u, 0u));
    EXPECT_EQ(u"InvalidMinuteSecondIntervalValue(59:60)", SetThrowing<TDWMinuteSecondInterval>("59:60", 2u, 6u));
    EXPECT_EQ(u"LeadingPrecisionExceeded(9)", SetThrowing<TDWMinuteSecondInterval>("1000000000:0", 9u, 6u));
    // ".04" at precision 2 is stored as 4 and gets its leading zero back when written.
    EXPECT_EQ(u"-1:02:03.04", SetThrowing<TDWHourSecondInterval>("-1:2:3.04", 2u, 2u));

    // Malformed text is reported before the precisions, the leading one before the fraction.
    EXPECT_EQ(u"InvalidSecondIntervalValue(100.1234x)", SetThrowing<TDWSecondInterval>("100.1234x", 2u, 2u));
    EXPECT_EQ(u"LeadingPrecisionExceeded(2)", SetThrowing<TDWSecondInterval>("100.1234", 2u, 2u));

    // The fraction is scaled to the precision: 1.5 and 1.05 at precision 6.
    TDWSecondInterval second;
    second.Set("1.5", 3, 2, 6, true);
    // One digit at precision 6 is scaled by 10^5, so 5 becomes 500000.
    EXPECT_EQ(500000u, second.Fraction);
    second.Set("1.05", 4, 2, 6, true);
    // Leading zeros count as digits: "05" has two, so 5 is scaled by 10^4 to 50000.
    EXPECT_EQ(50000u, second.Fraction);
    // A precision above the largest one cannot scale past 32 bits.
    EXPECT_EQ(u"FractionalPrecisionExceeded(12)", SetThrowing<TDWSecondInterval>("1.5", 2u, 12u));
}

TEST(TDWIntervalText, WideTextConstructors)
{
    const TDWDaySecondInterval value(quarn_wstring(u"-3 04:05:06.7"), 2, 3, true);
    // ".7" at fractional precision 3 becomes 700.
    EXPECT_EQ(TDWDaySecondInterval(3, 4, 5, 6, 700, true), value);
    EXPECT_EQ(u"LeadingPrecisionExceeded(1)", ErrorOf([] { TDWDayHourInterval(quarn_wstring(u"10 1"), 1, true); }));
    // The constructor still completes for unreadable text and leaves the all-bits-set fields as
    // the only trace.
    const TDWDayHourInterval quiet(quarn_wstring(u"x"), 2, false);
    EXPECT_EQ(0xFFFFFFFFu, quiet.Day);
}

// The leading field is written without padding, later fields with two digits. The fraction counts
// units of the last digit at the given precision, so the same number reads differently at another
// precision.
TEST(TDWIntervalText, ToStringForms)
{
    EXPECT_EQ("-1 02:03", TDWDayMinuteInterval(1, 2, 3, true).ToString());
    EXPECT_EQ("100:05", TDWHourMinuteInterval(100, 5, false).ToString());
    EXPECT_EQ("0-00", TDWYearMonthInterval(0u, 0, true).ToString());
    EXPECT_EQ("-5", TDWSingleFieldInterval(5, true).ToString());
    // 5 at precision 6 means five millionths and is padded to 000005.
    EXPECT_EQ("0 00:00:01.000005", TDWDaySecondInterval(0u, 0, 0, 1, 5, false).ToString(6, false));
    EXPECT_EQ("0 00:00:01", TDWDaySecondInterval(0u, 0, 0, 1, 0, false).ToString(6, false));
    EXPECT_EQ("0 00:00:01.000000", TDWDaySecondInterval(0u, 0, 0, 1, 0, false).ToString(6, true));
    // Precision 0 writes no period, even when a zero fraction is asked for.
    EXPECT_EQ("1:02", TDWMinuteSecondInterval(1, 2, 0, false).ToString(0, true));
    // Without arguments no precision is known, so the fraction's digits are written as held:
    // 500000 and 5 give different texts.
    EXPECT_EQ("1.500000", TDWSecondInterval(1, 500000, false).ToString());
    EXPECT_EQ("1.5", TDWSecondInterval(1, 5, false).ToString());
    EXPECT_EQ("-7", TDWSecondInterval(7, 0, true).ToString());
    EXPECT_EQ("2:03:04.50", TDWHourSecondInterval(2, 3, 4, 50, false).ToString(2, false));

    // A nonzero fraction cannot be written at precision 0, and the call throws instead of dropping
    // it. Only the error's name is compared.
    EXPECT_EQ(u"InvalidArgument", ErrorOf([] { TDWDaySecondInterval(0u, 0, 0, 1, 5, false).ToString(0, false); }).substr(0, 15));
    TDWDayHourInterval hour24;
    // Set by hand to get past the constructor's limits; ToString tests the fields again and
    // throws.
    hour24.Hour = 24;
    EXPECT_EQ(u"InvalidOperation(ToString", ErrorOf([&] { hour24.ToString(); }).substr(0, 25));
}

TEST(TDWIntervalText, StaticFieldTests)
{
    // Every field at its largest value at once; the refusals below each push one field past its
    // limit.
    EXPECT_TRUE(TDWDaySecondInterval::IsValid(999999999, 23, 59, 59, 999999999));
    // Unlike the member IsValid, this form limits the fraction to nine digits.
    EXPECT_FALSE(TDWDaySecondInterval::IsValid(0, 0, 0, 0, 1000000000));
    EXPECT_FALSE(TDWHourSecondInterval::IsValid(0, 60, 0, 0));
    EXPECT_FALSE(TDWMinuteSecondInterval::IsValid(1000000000, 0, 0));
    EXPECT_FALSE(TDWSecondInterval::IsValid(0, 1000000000));
    EXPECT_FALSE(TDWYearMonthInterval::IsValid(0, 12));
    EXPECT_TRUE(TDWDayMinuteInterval::IsValid(0, 23, 59));
    EXPECT_FALSE(TDWHourMinuteInterval::IsValid(0, 60));
    EXPECT_FALSE(TDWSingleFieldInterval::IsValid(1000000000));
    EXPECT_FALSE(TDWDayHourInterval::IsValid(0, 24));
}

TEST(TDWIntervalText, ConvertSlicesAndPow10)
{
    const char* text = "10 20:30";
    // Offsets of the separators, the blank at 2 and the colon at 5. Two separators give three
    // slices: "10", "20" and "30".
    const quarn_size_t positions[] = { 2, 5 };
    quarn_uint32 a = 1, b = 1, c = 1;
    ConvertSlices(text, std::strlen(text), positions, 2, &a, &b, &c);
    EXPECT_EQ(10u, a);
    EXPECT_EQ(20u, b);
    EXPECT_EQ(30u, c);
    // With one separator the second slice is "20:30", which is no number, so the conversion
    // throws.
    EXPECT_NE(u"(nothing thrown)", ErrorOf([&] { ConvertSlices(text, std::strlen(text), positions, 1, &a, &b, &c); }));
    EXPECT_EQ(10u, a);

    // Prefilled with 9 so that a field left unwritten would show.
    quarn_uint32 f[5] = { 9, 9, 9, 9, 9 };
    // With no separators the whole text is one slice, and the outputs beyond it are set to zero,
    // not left alone.
    ConvertSlices("7", 1, positions, 0, &f[0], &f[1], &f[2], &f[3], &f[4]);
    EXPECT_EQ(7u, f[0]);
    EXPECT_EQ(0u, f[4]);

    // The casts choose the integer type that Pow10 is called with.
    EXPECT_EQ(1u, Pow10(static_cast<quarn_uint8>(0)));
    EXPECT_EQ(1000000000u, Pow10(9u));
    // 10^19 is the largest power of ten in 64 unsigned bits, so an exponent of 25 is held at 19.
    EXPECT_EQ(10000000000000000000ull, Pow10(static_cast<quarn_uint64>(25)));
}
