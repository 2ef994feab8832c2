// Dates: validity without a year 0, the text syntax, the day walk and the
// month and year arithmetic at their edges, the day difference, order, sort
// keys and hash.

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/TDWDate.h"
#include "TDWErrorCatcher.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TDWDateTest {

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

// Sets the fields directly and so goes round the validity test of the three-argument constructor.
// The tests need this to build dates such as 2023-02-29.
TDWDate Make(int in_year, int in_month, int in_day)
{
    TDWDate date;
    date.Year = static_cast<quarn_int16>(in_year);
    date.Month = static_cast<quarn_uint16>(in_month);
    date.Day = static_cast<quarn_uint16>(in_day);
    return date;
}

// For failure messages only. ToString throws on an invalid date, which would hide the very value
// the message is to show.
std::string Text(const TDWDate& in_date)
{
    return in_date.ToStringUnchecked();
}

TEST(TDWDateTest, ValidityFollowsTheLeapRuleWithoutYearZero)
{
    struct Case
    {
        int year, month, day;
        bool valid;
    };
    // Year -1 comes directly before year 1, so a negative year is leap when the year plus one is:
    // -1 counts as 0, -5 as -4 and -401 as -400, all leap, while -2 counts as -1 and -101 as -100,
    // which are not.
    for (const Case& c : { Case{ 2000, 2, 29, true }, Case{ -1, 2, 29, true }, Case{ -5, 2, 29, true },
                           Case{ -401, 2, 29, true }, Case{ 1900, 2, 29, false }, Case{ 2100, 2, 29, false },
                           Case{ -2, 2, 29, false }, Case{ -101, 2, 29, false }, Case{ 0, 1, 1, false },
                           Case{ -9999, 1, 1, true }, Case{ 9999, 12, 31, true }, Case{ 10000, 1, 1, true },
                           Case{ -10000, 12, 31, true }, Case{ 32767, 12, 31, true }, Case{ -32768, 1, 1, true },
                           Case{ 32767, 12, 32, false }, Case{ -32768, 1, 0, false },
                           Case{ 2024, 13, 1, false }, Case{ 2024, 0, 1, false },
                           Case{ 2024, 4, 31, false }, Case{ 2024, 4, 0, false } })
    {
        EXPECT_EQ(c.valid, TDWDate::IsValid(static_cast<quarn_int16>(c.year), c.month, c.day))
            << c.year << "-" << c.month << "-" << c.day;
    }
    // A default date is 1900-01-01, a valid value and not zeros.
    EXPECT_EQ(1900, TDWDate().Year);
    EXPECT_EQ(1, TDWDate().Month);
    EXPECT_EQ(1, TDWDate().Day);
    // This constructor tests the date itself and takes no flag to turn that off.
    EXPECT_EQ(u"InvalidDatetimeValue()", ErrorOf([] { TDWDate(2023, 2, 29); }));
}

TEST(TDWDateTest, SetParsesTheOneSyntaxAndLeavesRangesToIsValid)
{
    TDWDate date;
    // The length is passed beside the text: 11 with a sign, 10 without.
    date.Set("-0044-03-15", 11, true);
    EXPECT_EQ(Make(-44, 3, 15), date);
    date.Set("2024-02-30", 10, true);
    // Set looks at layout and digits only. A caller that needs a real date must ask IsValid
    // afterwards.
    EXPECT_EQ(Make(2024, 2, 30), date);
    EXPECT_FALSE(date.IsValid());
    date.Set("2024-13-45", 10, true);
    EXPECT_EQ(Make(2024, 13, 45), date);
    // The year 0 can be read from text although no valid date has it.
    date.Set("-0000-01-01", 11, true);
    EXPECT_EQ(0, date.Year);

    struct Case
    {
        const char* text;
        const char16_t* error;
    };
    // Two errors are told apart: a wrong length, sign or separator is a format error, while a
    // right layout with a non-digit in a field is a value error.
    for (const Case& c : { Case{ "+2024-03-15", u"InvalidDateFormat(+2024-03-15)" },
                           Case{ "2024-3-15", u"InvalidDateFormat(2024-3-15)" },
                           Case{ "2024/03/15", u"InvalidDateFormat(2024/03/15)" },
                           Case{ " 2024-03-15", u"InvalidDateFormat( 2024-03-15)" },
                           Case{ "2024-03-15 ", u"InvalidDateFormat(2024-03-15 )" },
                           Case{ "", u"InvalidDateFormat()" },
                           Case{ "2024-0A-01", u"InvalidDateValue(2024-0A-01)" },
                           Case{ "20x4-01-01", u"InvalidDateValue(20x4-01-01)" },
                           Case{ "2024-01-0x", u"InvalidDateValue(2024-01-0x)" } })
    {
        EXPECT_EQ(c.error, ErrorOf([&] { TDWDate().Set(c.text, std::strlen(c.text), true); })) << c.text;
        // Starts from a valid date, so the check below proves that the failed Set has overwritten
        // it.
        TDWDate quiet(2024, 1, 1);
        quiet.Set(c.text, std::strlen(c.text), false);
        // Without throwing, failure is marked by the largest value of each field. Month and day
        // 65535 make it an invalid date, so IsValid can detect it.
        EXPECT_EQ(Make(32767, 65535, 65535), quiet) << c.text;
    }
    // A null pointer is reported like an empty text, even with a length of 10.
    EXPECT_EQ(u"InvalidDateFormat()", ErrorOf([] { TDWDate().Set(nullptr, 10, true); }));
}

TEST(TDWDateTest, WideTextConstructorTestsValidityOnlyWhenAskedToThrow)
{
    EXPECT_EQ(Make(2024, 3, 15), TDWDate(quarn_wstring(u"2024-03-15"), true));
    // The flag adds the validity test that Set leaves out: the same text passes with false and
    // gives an impossible date.
    EXPECT_EQ(u"InvalidDateValue(2024-02-30)", ErrorOf([] { TDWDate(quarn_wstring(u"2024-02-30"), true); }));
    EXPECT_EQ(Make(2024, 2, 30), TDWDate(quarn_wstring(u"2024-02-30"), false));
    EXPECT_EQ(Make(32767, 65535, 65535), TDWDate(quarn_wstring(), false));
    EXPECT_EQ(u"InvalidDateFormat()", ErrorOf([] { TDWDate(quarn_wstring(), true); }));
}

TEST(TDWDateTest, ToStringPadsYearsAndRefusesInvalidDates)
{
    // The year is padded to four digits, with the sign outside that count, and grows to five
    // digits when it has to.
    EXPECT_EQ("0987-06-05", Make(987, 6, 5).ToString());
    EXPECT_EQ("-0001-12-31", Make(-1, 12, 31).ToString());
    EXPECT_EQ("-0044-03-15", Make(-44, 3, 15).ToString());
    EXPECT_EQ("9999-12-31", Make(9999, 12, 31).ToString());
    EXPECT_EQ("12737-03-04", Make(12737, 3, 4).ToString());
    EXPECT_EQ("-32768-01-01", Make(-32768, 1, 1).ToString());
    // The message is narrowed character by character so that it can be printed if the check fails.
    const std::u16string error = ErrorOf([] { Make(2023, 2, 29).ToString(); });
    EXPECT_EQ(0u, error.find(u"InvalidOperation(ToString|")) << std::string(error.begin(), error.end());
}

TEST(TDWDateTest, DayWalkCrossesYearOneAndLeapDays)
{
    // There is no year 0 to pass through, so one day after the end of year -1 is the start of year
    // 1.
    EXPECT_EQ(Make(1, 1, 1), Make(-1, 12, 31) + 1);
    EXPECT_EQ(Make(-1, 12, 31), Make(1, 1, 1) - 1);
    // A negative count walks the other way, so adding -1 equals subtracting 1.
    EXPECT_EQ(Make(-1, 12, 31), Make(1, 1, 1) + -1);
    EXPECT_EQ(Make(2000, 2, 29), Make(2000, 3, 5) - 5);
    EXPECT_EQ(Make(2000, 3, 1), Make(2000, 2, 28) + 2);
    EXPECT_EQ(Make(2024, 3, 15), Make(2024, 3, 15) + 0);
    // 2000 is a leap year, so 366 days lead exactly to the next New Year.
    EXPECT_EQ(Make(2001, 1, 1), Make(2000, 1, 1) + 366);
}

TEST(TDWDateTest, DayWalkAgreesWithDayNumbersOverLongDistances)
{
    const TDWDate starts[] = { Make(-9999, 1, 1), Make(-1, 2, 29), Make(1, 1, 1), Make(1900, 2, 28),
                               Make(2024, 12, 31) };
    for (const TDWDate& start : starts)
    {
        // 1461 days are four years with one leap day and 146097 are a full Gregorian cycle of 400
        // years, so the counts cross each kind of leap rule.
        for (const quarn_int64 count : { 1LL, 27LL, 365LL, 1461LL, 146097LL, 2000000LL })
        {
            const TDWDate forward = start + count;
            EXPECT_TRUE(forward.IsValid()) << Text(start) << " + " << count;
            // Three operations check one another: the walk forward, the difference of two dates,
            // which is a double, and the walk back.
            EXPECT_EQ(static_cast<double>(count), forward - start) << Text(start) << " + " << count;
            EXPECT_EQ(start, forward - count) << Text(forward) << " - " << count;
        }
    }
}

TEST(TDWDateTest, DayWalkOutOfRangeFailsAtOnceEvenForHugeCounts)
{
    // The end of the calendar is set by the 16-bit year, not by four digits, so 9999 is an
    // ordinary year.
    EXPECT_EQ(Make(10000, 1, 1), Make(9999, 12, 31) + 1);
    EXPECT_EQ(Make(-10000, 12, 31), Make(-9999, 1, 1) - 1);
    // Past the 16-bit years: the day after the last, or before the first.
    EXPECT_EQ(u"InvalidDateValue(32767-12-32)", ErrorOf([] { Make(32767, 12, 31) + 1; }));
    EXPECT_EQ(u"InvalidDateValue(-32768-01-00)", ErrorOf([] { Make(-32768, 1, 1) - 1; }));
    // Counts far beyond the calendar stop as soon as the year leaves it.
    EXPECT_EQ(u"InvalidDateValue(32767-12-32)", ErrorOf([] { Make(2024, 3, 15) + QUARN_INT64_MAX; }));
    EXPECT_EQ(u"InvalidDateValue(-32768-01-00)", ErrorOf([] { Make(2024, 3, 15) + QUARN_INT64_MIN; }));
    // The smallest 64-bit value has no positive counterpart in 64 bits, so a subtraction cannot
    // simply negate its count. It still has to run forward to the last day.
    EXPECT_EQ(u"InvalidDateValue(32767-12-32)", ErrorOf([] { Make(2024, 3, 15) - QUARN_INT64_MIN; }));
    // An invalid start is refused and named in the error, not walked from.
    EXPECT_EQ(u"InvalidDateValue(2023-02-29)", ErrorOf([] { Make(2023, 2, 29) + 1; }));
}

TEST(TDWDateTest, MonthAndYearArithmeticClampsTheDay)
{
    // The day is cut to the length of the target month: January 31 plus one month is February 29
    // in 2024.
    EXPECT_EQ(Make(2024, 2, 29), Make(2024, 1, 31).AddMonths(1));
    EXPECT_EQ(Make(2024, 2, 29), Make(2024, 3, 31).SubtractMonths(1));
    EXPECT_EQ(Make(2000, 2, 29), Make(2000, 1, 31).AddMonths(1));
    EXPECT_EQ(Make(2001, 2, 28), Make(2000, 2, 29).AddYears(1));
    EXPECT_EQ(Make(1999, 2, 28), Make(2000, 2, 29).SubtractMonths(12));
    // Years skip 0 as well, so one year before year 1 is year -1.
    EXPECT_EQ(Make(-1, 6, 15), Make(1, 6, 15).SubtractYears(1));
    EXPECT_EQ(Make(1, 6, 15), Make(-1, 6, 15).AddYears(1));
    EXPECT_EQ(Make(2023, 12, 10), Make(2024, 1, 10).AddMonths(-1));
    // Thirteen months cross two year ends: January 2024 less one is December 2023, less twelve
    // more December 2022.
    EXPECT_EQ(Make(2022, 12, 10), Make(2024, 1, 10).SubtractMonths(13));
    EXPECT_EQ(Make(2025, 1, 10), Make(2024, 12, 10).AddMonths(1));
    EXPECT_EQ(Make(2022, 12, 10), Make(2024, 12, 10).AddMonths(-24));
    EXPECT_EQ(Make(1, 1, 10), Make(-1, 12, 10).AddMonths(1));
}

TEST(TDWDateTest, MonthAndYearArithmeticOverflowsWithoutWrapping)
{
    // June plus seven months is January of 32768, one more than the year field can hold.
    EXPECT_EQ(u"DatetimeFieldOverflow()", ErrorOf([] { Make(32767, 6, 1).AddMonths(7); }));
    // Six months before June is December of the year before, below the smallest year.
    EXPECT_EQ(u"DatetimeFieldOverflow()", ErrorOf([] { Make(-32768, 6, 1).SubtractMonths(6); }));
    EXPECT_EQ(Make(10000, 1, 1), Make(9999, 6, 1).AddMonths(7));
    EXPECT_EQ(u"DatetimeFieldOverflow()", ErrorOf([] { Make(2024, 6, 1).AddYears(QUARN_INT64_MAX); }));
    EXPECT_EQ(u"DatetimeFieldOverflow()", ErrorOf([] { Make(2024, 6, 1).AddMonths(QUARN_INT64_MAX); }));
    // As with days, the smallest count cannot be negated, so it must end in an overflow error and
    // not wrap to a plausible date.
    EXPECT_EQ(u"DatetimeFieldOverflow()", ErrorOf([] { Make(2024, 6, 1).SubtractMonths(QUARN_INT64_MIN); }));
    EXPECT_EQ(u"DatetimeFieldOverflow()", ErrorOf([] { Make(2024, 6, 1).SubtractYears(QUARN_INT64_MIN); }));
    // A start date that is not valid is an error too, although clamping could have turned it into
    // a real day.
    EXPECT_EQ(u"InvalidDateValue(2023-02-29)", ErrorOf([] { Make(2023, 2, 29).AddMonths(1); }));
    EXPECT_EQ(Make(9999, 12, 1), Make(9999, 6, 1).AddMonths(6));
}

TEST(TDWDateTest, DifferenceCountsDaysFromTheDayNumbers)
{
    EXPECT_EQ(2.0, Make(2000, 3, 1) - Make(2000, 2, 28));
    EXPECT_EQ(1.0, Make(1, 1, 1) - Make(-1, 12, 31));
    // The result is signed: negative when the left date is the earlier one.
    EXPECT_EQ(-2.0, Make(2000, 2, 28) - Make(2000, 3, 1));
    // Day 0 is therefore 1899-12-30. The 36524 days from 1900 to 2000 added to 2 give the 36526
    // below.
    EXPECT_EQ(2, Make(1900, 1, 1).GetDayNumber());
    EXPECT_EQ(36526, Make(2000, 1, 1).GetDayNumber());
    EXPECT_EQ(-693593, Make(1, 1, 1).GetDayNumber());
    // One less than the number of 0001-01-01, so the missing year leaves no gap in the day
    // numbers.
    EXPECT_EQ(-693594, Make(-1, 12, 31).GetDayNumber());
}

TEST(TDWDateTest, NegationFailsOnlyWhereTheLeapRuleIsNotSymmetric)
{
    // The unary minus changes its operand in place, which is why the result can be dropped and
    // date itself is compared.
    TDWDate date = Make(2000, 3, 1);
    -date;
    EXPECT_EQ(Make(-2000, 3, 1), date);

    // 2000 is leap, but -2000 counts as -1999 and is not, so February 29 has no counterpart.
    TDWDate leap = Make(2000, 2, 29);
    EXPECT_EQ(u"InvalidDateValue(-2000-02-29)", ErrorOf([&] { -leap; }));
    // The refused negation leaves the operand as it was.
    EXPECT_EQ(-2000, leap.Year);
    TDWDate beforeOne = Make(-1, 2, 29);
    EXPECT_EQ(u"InvalidDateValue(0001-02-29)", ErrorOf([&] { -beforeOne; }));
}

TEST(TDWDateTest, SortKeysOrderLikeTheValuesAndReadBack)
{
    // Must stay strictly ascending, as the loop below compares neighbours. The byte checks after
    // it pick entries by index.
    const std::vector<TDWDate> ordered = { Make(-32768, 1, 1), Make(-9999, 1, 1), Make(-2, 5, 5), Make(-1, 1, 1), Make(-1, 12, 31),
                                           Make(1, 1, 1), Make(2024, 3, 15), Make(2024, 3, 16),
                                           Make(9999, 12, 31), Make(32767, 12, 31) };
    std::vector<std::vector<quarn_uint8>> keys;
    for (const TDWDate& date : ordered)
    {
        // Two spare bytes with a known pattern show whether the key is written past its length.
        std::vector<quarn_uint8> key(TDWDate::SORTKEY_LENGTH + 2, 0xAB);
        EXPECT_EQ(TDWDate::SORTKEY_LENGTH, date.GetSortKey(key.data(), key.size()));
        EXPECT_EQ(0xAB, key[TDWDate::SORTKEY_LENGTH]);
        // Reading a key back demands the exact length, so the spare bytes have to go first.
        key.resize(TDWDate::SORTKEY_LENGTH);
        EXPECT_EQ(date, TDWDate(key.data(), key.size(), true));
        keys.push_back(key);
    }
    for (std::size_t i = 1; i < ordered.size(); ++i)
    {
        EXPECT_LT(ordered[i - 1], ordered[i]);
        EXPECT_TRUE(ordered[i - 1] <= ordered[i]);
        EXPECT_TRUE(ordered[i] > ordered[i - 1]);
        EXPECT_TRUE(ordered[i] >= ordered[i - 1]);
        // Vectors compare byte by byte as unsigned values, so this shows that plain byte order of
        // the keys is date order.
        EXPECT_LT(keys[i - 1], keys[i]) << i;
    }
    // The year is shifted by 32768 so that negative years sort first: 2024 becomes 34792, or
    // 0x87E8. All three fields are written with the high byte first.
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x87, 0xE8, 0x00, 0x03, 0x00, 0x0F }), keys[6]);
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x7F, 0xFF, 0x00, 0x0C, 0x00, 0x1F }), keys[4]);
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x00, 0x00, 0x00, 0x01, 0x00, 0x01 }), keys[0]);

    quarn_uint8 bad[TDWDate::SORTKEY_LENGTH];
    // Writing a key does not test the date. Only reading it back with the flag set does, and with
    // false the same impossible date returns.
    Make(2023, 2, 29).GetSortKey(bad, sizeof(bad));
    EXPECT_EQ(u"InvalidDatetimeValue()", ErrorOf([&] { TDWDate(bad, sizeof(bad), true); }));
    EXPECT_EQ(Make(2023, 2, 29), TDWDate(bad, sizeof(bad), false));
}

TEST(TDWDateTest, HashCoversTheThreeFieldsAndTheSeed)
{
    // Equal dates hash alike however they were built. The inequalities below hold for these
    // values; a hash in general may collide.
    EXPECT_EQ(TDWDate::Hash(Make(2024, 3, 15), 7), TDWDate::Hash(TDWDate(2024, 3, 15), 7));
    EXPECT_NE(TDWDate::Hash(Make(2024, 3, 15), 7), TDWDate::Hash(Make(2024, 3, 16), 7));
    EXPECT_NE(TDWDate::Hash(Make(2024, 3, 15), 7), TDWDate::Hash(Make(2024, 3, 15), 8));
    EXPECT_NE(TDWDate::Hash(Make(2024, 3, 15), 7), TDWDate::Hash(Make(-2024, 3, 15), 7));
}

TEST(TDWDateTest, BrokenPreconditionsEndTheProcess)
{
    // Each death test runs in a freshly started child process, so the failed assertions do not end
    // this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quarn_uint8 key[TDWDate::SORTKEY_LENGTH] = {};
    // The writer accepts a buffer of 6 bytes or more, while the reading constructor below accepts
    // exactly 6 and refuses 7.
    EXPECT_DEATH(TDWDate().GetSortKey(key, 5), "in_length >= TDWDate::SORTKEY_LENGTH");
    EXPECT_DEATH(TDWDate().GetSortKey(nullptr, 6), "io_buffer");
    EXPECT_DEATH(TDWDate(key, 7, true), "in_length == TDWDate::SORTKEY_LENGTH");
}

} // namespace TDWDateTest
