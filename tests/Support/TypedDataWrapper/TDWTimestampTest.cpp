// Timestamps: the two text forms (a date with an optional time, a time alone
// on today's date in UTC), text at a precision into a caller buffer, the
// arithmetic through dates and times, order, sort keys and hash.

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "TDWErrorCatcher.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace TDWTimestampTest {

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

// Fills the public fields one by one and so skips the checks of the seven-argument constructor,
// which refuses a minute of 60. That lets the tests hold impossible values such as 2024-02-30 or
// hour 99. in_fraction counts billionths of a second.
TDWTimestamp Make(int in_year, int in_month, int in_day, int in_hour = 0, int in_minute = 0, int in_second = 0,
                  quarn_uint32 in_fraction = 0)
{
    TDWTimestamp value;
    value.Year = static_cast<quarn_int16>(in_year);
    value.Month = static_cast<quarn_uint16>(in_month);
    value.Day = static_cast<quarn_uint16>(in_day);
    value.Hour = static_cast<quarn_uint16>(in_hour);
    value.Minute = static_cast<quarn_uint16>(in_minute);
    value.Second = static_cast<quarn_uint16>(in_second);
    value.Fraction = in_fraction;
    return value;
}

// The last argument makes Set throw on bad text; with false it stores a marker value instead, as
// the failure cases below check.
void SetText(TDWTimestamp& io_value, const char* in_text)
{
    io_value.Set(in_text, std::strlen(in_text), true);
}

TDWTimestamp Parse(const char* in_text)
{
    TDWTimestamp value;
    SetText(value, in_text);
    return value;
}

struct UtcDate
{
    int year, month, day;
};

UtcDate Today()
{
    // UTC and not local time, because text with a time alone is dated in UTC. tm_year counts from
    // 1900 and tm_mon from 0, hence the two corrections below.
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    return { utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday };
}

TEST(TDWTimestampTest, SetReadsADateWithOrWithoutATime)
{
    // Fraction digits fill up from the left: ".5" is 500000000 billionths, not 5.
    EXPECT_EQ(Make(2024, 3, 15, 8, 5, 3, 500000000), Parse("2024-03-15 08:05:03.5"));
    EXPECT_EQ(Make(-44, 3, 15, 12), Parse("-0044-03-15 12:00:00"));
    EXPECT_EQ(Make(2024, 3, 15, 8, 5, 3, 123456789), Parse("2024-03-15 08:05:03.123456789"));
    // Set checks the shape and the digits but not the calendar or the clock, so 30 February at
    // hour 25 is stored as given. The checking constructors refuse such a date.
    EXPECT_EQ(Make(2024, 2, 30, 25), Parse("2024-02-30 25:00:00"));
}

TEST(TDWTimestampTest, ADateAloneSetsMidnightEvenOnAReusedValue)
{
    // A value reused across rows: the second row's date-only text must not
    // keep the first row's time.
    TDWTimestamp reused;
    SetText(reused, "2024-03-15 08:05:03.5");
    SetText(reused, "2024-03-16");
    EXPECT_EQ(Make(2024, 3, 16), reused);
    SetText(reused, "2024-03-15 08:05:03.5");
    // A single trailing space with nothing after it still counts as a date alone and gives
    // midnight.
    SetText(reused, "2024-03-17 ");
    EXPECT_EQ(Make(2024, 3, 17), reused);
    EXPECT_EQ(Make(2024, 3, 18), TDWTimestamp(quarn_wstring(u"2024-03-18"), true));
}

TEST(TDWTimestampTest, ATimeAloneTakesTodaysUtcDate)
{
    // The date is read on both sides of the parse. If both agree, the parse ran on that day and
    // the expected date is known.
    UtcDate before = Today();
    TDWTimestamp value = Parse("08:05:03");
    UtcDate after = Today();
    if ((before.year != after.year) || (before.month != after.month) || (before.day != after.day))
    {
        // Midnight passed while parsing: try once more on the new day.
        before = after;
        value = Parse("08:05:03");
    }
    EXPECT_EQ(Make(before.year, before.month, before.day, 8, 5, 3), value);
}

TEST(TDWTimestampTest, SetReportsFormatAndValueFailuresWithTheirPart)
{
    struct Case
    {
        const char* text;
        const char16_t* error;
    };
    // A wrong length or separator is a Format error; a right shape with a bad digit, a sign inside
    // a field or an empty fraction is a Value error. When the date was read and the time fails,
    // the message holds only the rest: "2024-03-15 08:05" reports "08:05". When the date itself
    // fails, the message holds the whole text.
    for (const Case& c : {
             Case{ "2024-03-15T08:05:03", u"InvalidTimestampFormat(T08:05:03)" },
             Case{ "2024-03-15  08:05:03", u"InvalidTimestampFormat( 08:05:03)" },
             Case{ "2024-03-15 08:05", u"InvalidTimestampFormat(08:05)" },
             Case{ "2024-03-15 08:05:0x", u"InvalidTimestampValue(08:05:0x)" },
             Case{ "2024-03-15 08:05:03.", u"InvalidTimestampValue(08:05:03.)" },
             Case{ "2024-0x-15", u"InvalidTimestampValue(2024-0x-15)" },
             Case{ "2024-+3-15 08:05:03", u"InvalidTimestampValue(2024-+3-15 08:05:03)" },
             Case{ "+024-03-15", u"InvalidTimestampValue(+024-03-15)" },
             Case{ "2024-03", u"InvalidTimestampFormat(2024-03)" },
             Case{ "2024-03/15", u"InvalidTimestampFormat(2024-03/15)" },
             Case{ "123456", u"InvalidTimestampFormat(123456)" },
             Case{ "8:05:03", u"InvalidTimestampFormat(8:05:03)" },
             Case{ "08:05:0x", u"InvalidTimestampValue(08:05:0x)" },
         })
    {
        EXPECT_EQ(c.error, ErrorOf([&] { Parse(c.text); })) << c.text;
        // Starts from a valid value so that the check below proves a failed quiet Set overwrites
        // every field, here with the largest number each field type can hold.
        TDWTimestamp quiet = Make(2024, 1, 1, 1, 1, 1);
        quiet.Set(c.text, std::strlen(c.text), false);
        EXPECT_EQ(Make(32767, 65535, 65535, 65535, 65535, 65535, 4294967295u), quiet) << c.text;
    }
    // Null text is reported as empty text, whatever length comes with it.
    EXPECT_EQ(u"InvalidTimestampFormat()", ErrorOf([] { TDWTimestamp().Set(nullptr, 20, true); }));
    // Unlike Set alone, the constructors also check the calendar: the digits are fine, but 2024
    // has no 30 February.
    EXPECT_EQ(u"InvalidTimestampValue(2024-02-30)", ErrorOf([] { TDWTimestamp("2024-02-30", 10, true); }));
    EXPECT_EQ(u"InvalidTimestampValue(2024-02-30 01:00:00)",
              ErrorOf([] { TDWTimestamp(quarn_wstring(u"2024-02-30 01:00:00"), true); }));
}

TEST(TDWTimestampTest, TextAtAPrecisionCutsTheFraction)
{
    const TDWTimestamp value = Make(2024, 3, 15, 8, 5, 3, 120000000);
    EXPECT_EQ("2024-03-15 08:05:03.120", value.ToString(3, false));
    // Precision 0 drops the point as well, even with the flag that keeps zero fractions.
    EXPECT_EQ("2024-03-15 08:05:03", value.ToString(0, true));
    // A precision above nine is held at nine digits.
    EXPECT_EQ("2024-03-15 08:05:03.120000000", value.ToString(12, false));
    // The flag decides only what happens to a zero fraction: false leaves it out, true writes it
    // as zeros up to the precision.
    EXPECT_EQ("2024-03-15 08:05:03", Make(2024, 3, 15, 8, 5, 3).ToString(6, false));
    EXPECT_EQ("2024-03-15 08:05:03.000000", Make(2024, 3, 15, 8, 5, 3).ToString(6, true));
    EXPECT_EQ("-0001-12-31 23:59:61.999999999", Make(-1, 12, 31, 23, 59, 61, 999999999).ToString(9, false));
    // Digits are cut, not rounded: .999999999 at one digit is .9, so a carry never reaches the
    // seconds.
    EXPECT_EQ("2024-03-15 08:05:03.9", Make(2024, 3, 15, 8, 5, 3, 999999999).ToString(1, false));

    // The buffer is sized from the precision alone: p + 23 characters.
    char buffer[9 + 23 + 1];
    // The text below takes 30 characters and its terminator lands at index 30. The last byte,
    // index 32, lies past the p + 23 characters allowed and must keep its X.
    std::memset(buffer, 'X', sizeof(buffer));
    Make(-9999, 12, 31, 23, 59, 59, 1).ToCharArray(buffer, 9, false);
    EXPECT_STREQ("-9999-12-31 23:59:59.000000001", buffer);
    EXPECT_EQ('X', buffer[sizeof(buffer) - 1]);

    // find gives 0 only if the message starts with this prefix; the rest of the message is left
    // open.
    EXPECT_EQ(0u, ErrorOf([] { Make(2023, 2, 29).ToString(0, false); }).find(u"InvalidOperation(ToCharArray|"));
}

TEST(TDWTimestampTest, ArithmeticMovesTheDatePartAndCarriesSeconds)
{
    // The day is pulled back to the last one of the target month: 31 January plus one month is 29
    // February in a leap year.
    EXPECT_EQ(Make(2024, 2, 29, 10), Make(2024, 1, 31, 10).AddMonths(1));
    EXPECT_EQ(Make(2024, 1, 31, 10), Make(2024, 3, 31, 10).SubtractMonths(2));
    // 900000000 + 200000000 is 1100000000, so one second carries and 100000000 stays. The carry
    // runs through minute and hour into the next day.
    EXPECT_EQ(Make(2024, 2, 29, 0, 0, 0, 100000000), Make(2024, 2, 28, 23, 59, 59, 900000000).AddSeconds(0, 200000000));
    EXPECT_EQ(Make(2024, 2, 29, 23, 59, 59), Make(2024, 3, 1).SubtractSeconds(1, 0));
    EXPECT_EQ(Make(2024, 3, 11, 7, 30), Make(2024, 3, 1, 7, 30).AddDays(10));
    // There is no year 0: the day after -1-12-31 is 1-01-01, and back again.
    EXPECT_EQ(Make(1, 1, 1, 7, 30), Make(-1, 12, 31, 7, 30).AddDays(1));
    EXPECT_EQ(Make(-1, 12, 31, 7, 30), Make(1, 1, 1, 7, 30).SubtractDays(1));
    // The operators move the date and carry the time along unchecked, even hour 99. AddDays does
    // check it and refuses hour 24 further down.
    EXPECT_EQ(Make(2024, 3, 2, 99, 0, 0), Make(2024, 3, 1, 99, 0, 0) + 1);
    EXPECT_EQ(Make(2024, 2, 29, 99, 0, 0), Make(2024, 3, 1, 99, 0, 0) - 1);
    // Counts calendar days and ignores the times: 28 February to 1 March 2000 is two days because
    // of the 29th, though little more than one day has passed.
    EXPECT_EQ(2.0, Make(2000, 3, 1, 0, 0, 1).GetDayDifference(Make(2000, 2, 28, 23, 59, 59)));

    EXPECT_EQ(Make(10000, 1, 1), Make(9999, 12, 31, 23, 59, 59).AddSeconds(1, 0));
    // The year is a 16-bit field, so 32767-12-31 is the last day. However far the sum overshoots,
    // the error names the first day past the limit.
    EXPECT_EQ(u"InvalidDateValue(32767-12-32)", ErrorOf([] { Make(32767, 12, 31, 23, 59, 59).AddSeconds(1, 0); }));
    EXPECT_EQ(u"InvalidDateValue(32767-12-32)", ErrorOf([] { Make(2024, 1, 1).AddSeconds(QUARN_INT64_MAX, 0); }));
    EXPECT_EQ(u"InvalidDateValue(-32768-01-00)",
              ErrorOf([] { Make(2024, 1, 1).SubtractSeconds(QUARN_INT64_MAX, 0); }));
    // Month arithmetic reports the same limit with a different error: June 32767 plus seven months
    // would be January 32768.
    EXPECT_EQ(u"DatetimeFieldOverflow()", ErrorOf([] { Make(32767, 6, 1).AddMonths(7); }));
    // The fraction argument must stay below one whole second, 1000000000 billionths.
    EXPECT_EQ(u"FractionalPrecisionExceeded(1000000000)", ErrorOf([] { Make(2024, 1, 1).AddSeconds(1, 1000000000); }));
    EXPECT_EQ(u"InvalidTimestampValue(2024-01-01 24:00:00)", ErrorOf([] { Make(2024, 1, 1, 24).AddDays(1); }));
    EXPECT_EQ(u"InvalidDatetimeValue()", ErrorOf([] { Make(2023, 2, 29) + 1; }));
    EXPECT_EQ(u"InvalidDatetimeValue()", ErrorOf([] { TDWTimestamp(2024, 1, 1, 0, 60, 0, 0); }));
}

TEST(TDWTimestampTest, NegationKeepsTheNegatedYearOnFailure)
{
    // The unary minus changes its operand in place, so the result of the expression can be
    // dropped.
    TDWTimestamp value = Make(2000, 3, 1, 12);
    -value;
    EXPECT_EQ(Make(-2000, 3, 1, 12), value);
    // 2000-02-29 exists but -2000-02-29 is refused. The year is already negated when the exception
    // leaves, and callers see it.
    TDWTimestamp leap = Make(2000, 2, 29, 12);
    EXPECT_EQ(u"InvalidTimestampValue(-2000-02-29 12:00:00)", ErrorOf([&] { -leap; }));
    EXPECT_EQ(-2000, leap.Year);
}

TEST(TDWTimestampTest, SortKeysOrderLikeTheValuesAndReadBack)
{
    // Neighbours differ in the era, the fraction or the seconds, so each pair tests another part
    // of the key.
    const std::vector<TDWTimestamp> ordered = { Make(-1, 12, 31, 23, 59, 59), Make(1, 1, 1), Make(1, 1, 1, 0, 0, 0, 1),
                                                Make(2024, 3, 15, 8, 5, 3), Make(2024, 3, 15, 8, 5, 4) };
    std::vector<std::vector<quarn_uint8>> keys;
    for (const TDWTimestamp& value : ordered)
    {
        std::vector<quarn_uint8> key(TDWTimestamp::SORTKEY_LENGTH);
        EXPECT_EQ(TDWTimestamp::SORTKEY_LENGTH, value.GetSortKey(key.data(), key.size()));
        EXPECT_EQ(value, TDWTimestamp(key.data(), key.size(), true));
        keys.push_back(key);
    }
    for (std::size_t i = 1; i < ordered.size(); ++i)
    {
        EXPECT_LT(ordered[i - 1], ordered[i]);
        EXPECT_TRUE(ordered[i - 1] <= ordered[i]);
        // Vectors compare byte by byte from the front as unsigned numbers, so the keys alone must
        // give the order of the values.
        EXPECT_LT(keys[i - 1], keys[i]) << i;
    }
    std::vector<quarn_uint8> key(TDWTimestamp::SORTKEY_LENGTH);
    Make(2024, 3, 15, 8, 5, 3, 1).GetSortKey(key.data(), key.size());
    // Sixteen bytes, high byte first: five 2-byte fields after the year and a 4-byte fraction. The
    // year is shifted by 0x8000, so 2024 (0x07E8) becomes 0x87E8 and negative years sort before
    // positive ones.
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x87, 0xE8, 0x00, 0x03, 0x00, 0x0F, 0x00, 0x08, 0x00, 0x05, 0x00, 0x03,
                                         0x00, 0x00, 0x00, 0x01 }),
              key);
    // Writing a key does not check the date; reading it back with true does.
    Make(2023, 2, 29).GetSortKey(key.data(), key.size());
    EXPECT_EQ(0u, ErrorOf([&] { TDWTimestamp(key.data(), key.size(), true); }).find(u"InvalidTimeValue("));
}

TEST(TDWTimestampTest, HashCoversEveryField)
{
    EXPECT_EQ(TDWTimestamp::Hash(Make(2024, 3, 15, 8), 1), TDWTimestamp::Hash(Make(2024, 3, 15, 8), 1));
    // One billionth of a second is enough to change the hash here.
    EXPECT_NE(TDWTimestamp::Hash(Make(2024, 3, 15, 8, 0, 0, 1), 1), TDWTimestamp::Hash(Make(2024, 3, 15, 8), 1));
    EXPECT_NE(TDWTimestamp::Hash(Make(2024, 3, 15, 8), 1), TDWTimestamp::Hash(Make(2024, 3, 15, 8), 2));
}

} // namespace TDWTimestampTest
