// Day, millisecond and microsecond counts into dates and timestamps.
#include "Core/Calendar/COCalendar.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using namespace Quarn::ZizedovirIROZ;
    using Quarn::Support::TDWDate;
    using Quarn::Support::TDWTimestamp;

    // Checks the calendar conversions in both directions: counts from 1970-01-01 into dates and
    // timestamps, then dates, timestamps and times of day back into counts. The first three tests
    // cover the read direction with tables and out-of-range counts. The last one covers the write
    // direction and feeds several results back through the read functions, so that the two must
    // agree on negative years and on rounding before 1970.
    struct DayCase
    {
        quarn_int64 m_days;
        int m_year;
        unsigned m_month;
        unsigned m_day;
    };

    TEST(COCalendarTest, DayCountsIntoDates)
    {
        // The rows sit on edges: the epoch and the day before it, a leap day, the step from year 1
        // to year 0, and the first day of the Gregorian calendar. Day -719163 is expected in year
        // 0, one day before 0001-01-01, so the years run through zero without a gap.
        const DayCase cases[] = {
            {0, 1970, 1, 1},        {-1, 1969, 12, 31},    {11017, 2000, 3, 1},   {19782, 2024, 2, 29},
            {-719162, 1, 1, 1},     {-719163, 0, 12, 31},  {-135140, 1600, 1, 1}, {2932896, 9999, 12, 31},
            {-141427, 1582, 10, 15},
        };
        for (const DayCase& c : cases)
        {
            TDWDate date;
            // The assertion ends the test when a conversion is refused, as the fields compared
            // below would then hold no result.
            ASSERT_TRUE(DaysToDate(c.m_days, date)) << c.m_days;
            EXPECT_EQ(c.m_year, date.Year) << c.m_days;
            EXPECT_EQ(c.m_month, date.Month) << c.m_days;
            EXPECT_EQ(c.m_day, date.Day) << c.m_days;
        }
        // 1600 is a leap year, 1900 is not: the day after 28 February.
        const quarn_int64 feb28In1600 = -135140 + 58;
        const quarn_int64 feb28In1900 = -25567 + 58;
        TDWDate next;
        // In 1600 the next day is 29 February; the same step in 1900 gives 1 March, because a
        // century year is a leap year only when 400 divides it.
        DaysToDate(feb28In1600 + 1, next);
        EXPECT_EQ(2u, next.Month);
        EXPECT_EQ(29u, next.Day);
        DaysToDate(feb28In1900 + 1, next);
        EXPECT_EQ(3u, next.Month);
        EXPECT_EQ(1u, next.Day);
    }

    TEST(COCalendarTest, YearsBeyondTheStructureAreRefused)
    {
        TDWDate date(2000, 1, 1);
        // -2^31 days lies about 5.9 million years before 1970, far outside the year field,
        // although the count itself fits in 32 bits.
        EXPECT_FALSE(DaysToDate(static_cast<quarn_int64>(0) - (static_cast<quarn_int64>(1) << 31), date));
        EXPECT_EQ(2000, date.Year);
        EXPECT_FALSE(DaysToDate(std::numeric_limits<quarn_int64>::max(), date));
        EXPECT_FALSE(DaysToDate(std::numeric_limits<quarn_int64>::min(), date));
        TDWTimestamp ts;
        // The extreme counts also guard the arithmetic: a conversion must refuse them without
        // first overflowing on the way to a day number.
        EXPECT_FALSE(MillisecondsToTimestamp(std::numeric_limits<quarn_int64>::min(), ts));
        EXPECT_FALSE(MillisecondsToTimestamp(std::numeric_limits<quarn_int64>::max(), ts));
        EXPECT_FALSE(MicrosecondsToTimestamp(std::numeric_limits<quarn_int64>::min(), ts));
    }

    struct InstantCase
    {
        quarn_int64 m_count;
        bool m_micro;
        const char* m_text;
    };

    TEST(COCalendarTest, InstantsIntoTimestampsWithANonNegativeFraction)
    {
        // 1577934245123 ms splits into whole seconds, which give 2020-01-02 03:04:05, and 123 ms,
        // which become 123000000 ns.
        const InstantCase cases[] = {
            {0, false, "1970-01-01 00:00:00.000000000"},
            {-1, false, "1969-12-31 23:59:59.999000000"},
            {1577934245123, false, "2020-01-02 03:04:05.123000000"},
            {253402300800000, false, "10000-01-01 00:00:00.000000000"},
            {-62135596800000, false, "0001-01-01 00:00:00.000000000"},
            {-1, true, "1969-12-31 23:59:59.999999000"},
            {1500, true, "1970-01-01 00:00:00.001500000"},
        };
        for (const InstantCase& c : cases)
        {
            TDWTimestamp ts;
            ASSERT_TRUE(c.m_micro ? MicrosecondsToTimestamp(c.m_count, ts) : MillisecondsToTimestamp(c.m_count, ts));
            char text[64];
            std::snprintf(text, sizeof(text), "%04d-%02u-%02u %02u:%02u:%02u.%09u", ts.Year, ts.Month, ts.Day, ts.Hour,
                          ts.Minute, ts.Second, ts.Fraction);
            EXPECT_STREQ(c.m_text, text) << c.m_count;
        }
    }
}

namespace
{
    // Narrows the values to the 16-bit fields without a range check, so callers must pass values
    // that fit. Negative years are kept.
    Quarn::Support::TDWDate MakeCalendarDate(int in_year, unsigned in_month, unsigned in_day)
    {
        Quarn::Support::TDWDate date;
        date.Year = static_cast<quarn_int16>(in_year);
        date.Month = static_cast<quarn_uint16>(in_month);
        date.Day = static_cast<quarn_uint16>(in_day);
        return date;
    }
}

// Runs the write direction: dates to day counts, timestamps to milliseconds since 1970, and times
// to milliseconds since midnight.
TEST(COCalendarTest, DatesAndTimesIntoCounts)
{
    using namespace Quarn::ZizedovirIROZ;
    const std::pair<Quarn::Support::TDWDate, quarn_int64> dates[] = {
        {MakeCalendarDate(1970, 1, 1), 0},        {MakeCalendarDate(1969, 12, 31), -1},
        {MakeCalendarDate(2000, 3, 1), 11017},    {MakeCalendarDate(2024, 2, 29), 19782},
        {MakeCalendarDate(0, 12, 31), -719163},   {MakeCalendarDate(9999, 12, 31), 2932896},
    };
    for (const auto& c : dates)
    {
        quarn_int64 days = 0;
        ASSERT_TRUE(DateToDayCount(c.first, days)) << c.second;
        EXPECT_EQ(c.second, days);
        Quarn::Support::TDWDate back;
        // Converting the count back must give the same date, which catches a shift that a check in
        // one direction would miss.
        ASSERT_TRUE(DaysToDate(days, back));
        EXPECT_EQ(c.first.Year, back.Year);
        EXPECT_EQ(c.first.Month, back.Month);
        EXPECT_EQ(c.first.Day, back.Day);
    }
    // Leap rule: 1600 is a leap year, 1900 is not.
    quarn_int64 before = 0;
    quarn_int64 after = 0;
    ASSERT_TRUE(DateToDayCount(MakeCalendarDate(1600, 2, 28), before));
    ASSERT_TRUE(DateToDayCount(MakeCalendarDate(1600, 3, 1), after));
    // 28 February to 1 March is two days when 29 February lies between them, otherwise one.
    EXPECT_EQ(2, after - before);
    ASSERT_TRUE(DateToDayCount(MakeCalendarDate(1900, 2, 28), before));
    ASSERT_TRUE(DateToDayCount(MakeCalendarDate(1900, 3, 1), after));
    EXPECT_EQ(1, after - before);
    // Years below 1 count as the read direction counts them, and read back.
    quarn_int64 negative = 0;
    ASSERT_TRUE(DateToDayCount(MakeCalendarDate(-1, 1, 1), negative));
    Quarn::Support::TDWDate back;
    ASSERT_TRUE(DaysToDate(negative, back));
    EXPECT_EQ(-1, back.Year);
    EXPECT_EQ(1, back.Month);
    EXPECT_EQ(1, back.Day);

    Quarn::Support::TDWTimestamp stamp;
    stamp.Year = 1970;
    stamp.Month = 1;
    stamp.Day = 1;
    stamp.Hour = 0;
    stamp.Minute = 0;
    stamp.Second = 0;
    stamp.Fraction = 1500000; // 1.5 ms: cut to 1
    quarn_int64 milliseconds = 0;
    ASSERT_TRUE(TimestampToMilliseconds(stamp, milliseconds));
    EXPECT_EQ(1, milliseconds);
    // The last millisecond before 1970: day -1 is -86400000 ms, and 23:59:59.999 adds 86399999,
    // which gives -1.
    stamp.Year = 1969;
    stamp.Month = 12;
    stamp.Day = 31;
    stamp.Hour = 23;
    stamp.Minute = 59;
    stamp.Second = 59;
    stamp.Fraction = 999000000;
    ASSERT_TRUE(TimestampToMilliseconds(stamp, milliseconds));
    EXPECT_EQ(-1, milliseconds);
    // Only the year changes, so the stamp is still 31 December 23:59:59.999. Reading it back must
    // keep the 999 ms as a positive fraction though the count is negative.
    stamp.Year = -5;
    ASSERT_TRUE(TimestampToMilliseconds(stamp, milliseconds));
    Quarn::Support::TDWTimestamp readBack;
    ASSERT_TRUE(MillisecondsToTimestamp(milliseconds, readBack));
    EXPECT_EQ(-5, readBack.Year);
    EXPECT_EQ(999000000u, readBack.Fraction);

    Quarn::Support::TDWTime time;
    time.Hour = 1;
    time.Minute = 2;
    time.Second = 3;
    time.Fraction = 4000000;
    ASSERT_TRUE(TimeToMilliseconds(time, milliseconds));
    // 1 h 2 min 3 s is 3723 seconds, or 3723000 ms, and the fraction of 4000000 ns adds 4.
    EXPECT_EQ(3723004, milliseconds);
}
