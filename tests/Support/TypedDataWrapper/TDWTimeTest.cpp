// Times: validity with leap seconds, the text syntax, text at a precision,
// the second arithmetic with its day carry, order, sort keys and hash.

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/TDWTime.h"
#include "TDWErrorCatcher.h"

#include <cstring>
#include <vector>

namespace TDWTimeTest {

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

// Fills the fields directly, because the constructor that takes them throws on values such as
// 24:00:00. Negative arguments would wrap in the 16-bit casts.
TDWTime Make(int in_hour, int in_minute, int in_second, quarn_uint32 in_fraction = 0)
{
    TDWTime time;
    time.Hour = static_cast<quarn_uint16>(in_hour);
    time.Minute = static_cast<quarn_uint16>(in_minute);
    time.Second = static_cast<quarn_uint16>(in_second);
    time.Fraction = in_fraction;
    return time;
}

TDWTime Parse(const char* in_text)
{
    TDWTime time;
    time.Set(in_text, std::strlen(in_text), true);
    return time;
}

TEST(TDWTimeTest, ValidityAllowsLeapSecondsOnly)
{
    // Seconds run to 61, and the fraction is in nanoseconds, up to 999999999.
    EXPECT_TRUE(Make(23, 59, 61, 999999999).IsValid());
    EXPECT_FALSE(Make(24, 0, 0).IsValid());
    EXPECT_FALSE(Make(23, 60, 0).IsValid());
    EXPECT_FALSE(Make(23, 59, 62).IsValid());
    EXPECT_FALSE(Make(0, 0, 0, 1000000000).IsValid());
    EXPECT_EQ(u"InvalidDatetimeValue()", ErrorOf([] { TDWTime(24, 0, 0, 0); }));
}

TEST(TDWTimeTest, SetReadsOneToNineFractionDigitsAsNanoseconds)
{
    EXPECT_EQ(Make(8, 5, 3), Parse("08:05:03"));
    // Fraction digits count from the left: ".1" is filled up to nine digits and gives 100000000.
    EXPECT_EQ(Make(8, 5, 3, 100000000), Parse("08:05:03.1"));
    EXPECT_EQ(Make(8, 5, 3, 123456789), Parse("08:05:03.123456789"));
    EXPECT_EQ(Make(8, 5, 3, 5000), Parse("08:05:03.000005"));
    // Set tests the syntax alone, even with the throw flag; ranges are left to IsValid.
    EXPECT_EQ(Make(25, 0, 99), Parse("25:00:99"));

    struct Case
    {
        const char* text;
        const char16_t* error;
    };
    // Two errors are told apart. A wrong length or wrong colons give a format error; text of an
    // acceptable length with the colons in place but something other than digits, or a bad
    // fraction separator, gives a value error.
    for (const Case& c : { Case{ "8:05:03", u"InvalidTimeFormat(8:05:03)" },
                           Case{ "08:05:03.1234567890", u"InvalidTimeFormat(08:05:03.1234567890)" },
                           Case{ "08-05-03", u"InvalidTimeFormat(08-05-03)" },
                           Case{ "08:05:03.", u"InvalidTimeValue(08:05:03.)" },
                           Case{ "08:05:03,5", u"InvalidTimeValue(08:05:03,5)" },
                           Case{ "08:05:0x", u"InvalidTimeValue(08:05:0x)" },
                           Case{ "08:05:03.1x", u"InvalidTimeValue(08:05:03.1x)" },
                           Case{ "+8:05:03", u"InvalidTimeValue(+8:05:03)" } })
    {
        EXPECT_EQ(c.error, ErrorOf([&] { Parse(c.text); })) << c.text;
        // Starts as a valid noon, so the check below proves that a quiet failure overwrites every
        // field with all bits set.
        TDWTime quiet(12, 0, 0, 0);
        quiet.Set(c.text, std::strlen(c.text), false);
        EXPECT_EQ(Make(65535, 65535, 65535, 4294967295u), quiet) << c.text;
    }
    // A null text is refused even with a plausible length, and the message stays empty.
    EXPECT_EQ(u"InvalidTimeFormat()", ErrorOf([] { TDWTime().Set(nullptr, 8, true); }));
    // The text constructor goes further than Set: with the flag on it also tests the ranges and
    // refuses hour 25.
    EXPECT_EQ(u"InvalidTimeValue(25:00:00)", ErrorOf([] { TDWTime(quarn_wstring(u"25:00:00"), true); }));
    EXPECT_EQ(Make(25, 0, 0), TDWTime(quarn_wstring(u"25:00:00"), false));
}

TEST(TDWTimeTest, ToStringCutsTheFractionAtThePrecision)
{
    // The fraction is cut, not rounded: 987654321 at three digits is 987.
    EXPECT_EQ("12:34:56.987", Make(12, 34, 56, 987654321).ToString(3, false));
    // Whether the fraction is written depends on the nanoseconds held, not on the digits left
    // after the cut, so 5 ns still gives ".000".
    EXPECT_EQ("12:34:56.000", Make(12, 34, 56, 5).ToString(3, false));
    EXPECT_EQ("12:34:56.987654321", Make(12, 34, 56, 987654321).ToString(9, false));
    EXPECT_EQ("13:05:00", Make(13, 5, 0).ToString(3, false));
    EXPECT_EQ("13:05:00.000", Make(13, 5, 0).ToString(3, true));
    EXPECT_EQ("00:00:00.000000000", Make(0, 0, 0).ToString(9, true));
    EXPECT_EQ("12:34:56", Make(12, 34, 56, 987654321).ToString(0, true));
    // Nine is the largest precision. A find result of 0 means that the error starts with this
    // name.
    EXPECT_EQ(0u, ErrorOf([] { Make(0, 0, 0).ToString(10, false); }).find(u"InvalidArgument("));
    EXPECT_EQ(0u, ErrorOf([] { Make(24, 0, 0).ToString(0, false); }).find(u"InvalidOperation(ToString|"));
}

// The nanoseconds take the sign of the seconds and are added when the seconds are zero. So
// 10:00:00.2 with -1 s and 500000000 ns moves back 1.5 s to 09:59:58.7. The day count is rounded
// down, which keeps the time within one day: midnight minus one second is 23:59:59 with -1 day.
TEST(TDWTimeTest, AddSecondsCarriesDaysBothWays)
{
    struct Case
    {
        TDWTime start;
        quarn_int64 seconds;
        quarn_uint32 nanoseconds;
        TDWTime result;
        quarn_int64 days;
    };
    // The leap second 23:59:60 is second 86400 of the day, so adding nothing already carries into
    // the next one. The largest 64-bit count is 106751991167300 days and 55807 seconds, which is
    // 15:30:07; the extreme counts must not overflow on the way.
    for (const Case& c : {
             Case{ Make(23, 59, 59, 500000000), 0, 600000000, Make(0, 0, 0, 100000000), 1 },
             Case{ Make(10, 0, 0, 200000000), -1, 500000000, Make(9, 59, 58, 700000000), 0 },
             Case{ Make(0, 0, 0), -1, 0, Make(23, 59, 59), -1 },
             Case{ Make(23, 59, 60), 0, 0, Make(0, 0, 0), 1 },
             Case{ Make(12, 0, 0), 86400 * 3 + 5, 0, Make(12, 0, 5), 3 },
             Case{ Make(12, 0, 0), 0, 500000000, Make(12, 0, 0, 500000000), 0 },
             Case{ Make(12, 0, 0), -1, 500000000, Make(11, 59, 58, 500000000), 0 },
             Case{ Make(12, 0, 0), -86400 * 2 - 1, 0, Make(11, 59, 59), -2 },
             Case{ Make(0, 0, 0, 1), QUARN_INT64_MAX, 0, Make(15, 30, 7, 1), 106751991167300LL },
             Case{ Make(0, 0, 0), QUARN_INT64_MIN, 0, Make(8, 29, 52), -106751991167301LL },
         })
    {
        // An unlikely start value shows that the count is written even when it is 0.
        quarn_int64 days = 12345;
        EXPECT_EQ(c.result, c.start.AddSeconds(c.seconds, c.nanoseconds, days))
            << c.start.ToString(9, true) << " + " << c.seconds << "s " << c.nanoseconds << "ns";
        EXPECT_EQ(c.days, days) << c.start.ToString(9, true) << " + " << c.seconds;
        // The form without a day count wraps in the same way and drops the carry.
        EXPECT_EQ(c.result, c.start.AddSeconds(c.seconds, c.nanoseconds));
    }
    // The nanoseconds must stay below one full second, and the start time must be valid.
    EXPECT_EQ(u"FractionalPrecisionExceeded(1000000000)", ErrorOf([] { Make(1, 0, 0).AddSeconds(0, 1000000000); }));
    EXPECT_EQ(u"InvalidTimestampValue(24:00:00)", ErrorOf([] { Make(24, 0, 0).AddSeconds(1, 0); }));
}

TEST(TDWTimeTest, SubtractSecondsNegatesOnlyTheSeconds)
{
    quarn_int64 days = 0;
    EXPECT_EQ(Make(11, 59, 59), Make(12, 0, 0).SubtractSeconds(1, 0, days));
    EXPECT_EQ(0, days);
    // The nanoseconds follow the sign of the negated seconds: minus (-1 s) adds them.
    EXPECT_EQ(Make(12, 0, 1, 500000000), Make(12, 0, 0).SubtractSeconds(-1, 500000000));
    // 2^63 seconds forward, a count with no 64-bit negation.
    EXPECT_EQ(Make(15, 30, 8), Make(0, 0, 0).SubtractSeconds(QUARN_INT64_MIN, 0, days));
    EXPECT_EQ(106751991167300LL, days);
}

TEST(TDWTimeTest, SortKeysOrderLikeTheValuesAndReadBack)
{
    // Each value outranks the one before it through a more significant field, so a key with its
    // fields in the wrong order would fail.
    const std::vector<TDWTime> ordered = { Make(0, 0, 0), Make(0, 0, 0, 1), Make(0, 0, 1), Make(0, 1, 0),
                                           Make(1, 0, 0), Make(23, 59, 61) };
    std::vector<std::vector<quarn_uint8>> keys;
    for (const TDWTime& time : ordered)
    {
        std::vector<quarn_uint8> key(TDWTime::SORTKEY_LENGTH);
        EXPECT_EQ(TDWTime::SORTKEY_LENGTH, time.GetSortKey(key.data(), key.size()));
        // Reading back with validation on must also accept the leap second 61.
        EXPECT_EQ(time, TDWTime(key.data(), key.size(), true));
        keys.push_back(key);
    }
    for (std::size_t i = 1; i < ordered.size(); ++i)
    {
        EXPECT_LT(ordered[i - 1], ordered[i]);
        EXPECT_TRUE(ordered[i] >= ordered[i - 1]);
        EXPECT_LT(keys[i - 1], keys[i]) << i;
    }
    std::vector<quarn_uint8> key(TDWTime::SORTKEY_LENGTH);
    Make(23, 59, 61, 1).GetSortKey(key.data(), key.size());
    // Hour, minute and second take two bytes each and the fraction four, most significant byte
    // first, with no sign byte: 0x17 is 23, 0x3B is 59, 0x3D is 61.
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x00, 0x17, 0x00, 0x3B, 0x00, 0x3D, 0x00, 0x00, 0x00, 0x01 }), key);

    // Writing a key does not test the time; reading it with the flag on does.
    Make(24, 0, 0).GetSortKey(key.data(), key.size());
    EXPECT_EQ(0u, ErrorOf([&] { TDWTime(key.data(), key.size(), true); }).find(u"InvalidTimeValue("));
}

TEST(TDWTimeTest, HashIgnoresTheFraction)
{
    EXPECT_NE(Make(10, 0, 0, 100000000), Make(10, 0, 0, 200000000));
    // Equal times still hash alike, but unequal ones may share a hash, so a lookup must compare
    // the values as well.
    EXPECT_EQ(TDWTime::Hash(Make(10, 0, 0, 100000000), 3), TDWTime::Hash(Make(10, 0, 0, 200000000), 3));
    EXPECT_NE(TDWTime::Hash(Make(10, 0, 0), 3), TDWTime::Hash(Make(10, 0, 1), 3));
}

} // namespace TDWTimeTest
