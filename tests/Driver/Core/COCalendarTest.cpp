// Day, millisecond and microsecond counts into dates and timestamps.
#include "Core/COCalendar.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using namespace Quarn::ZizedovirIROZ;
    using Quarn::Support::TDWDate;
    using Quarn::Support::TDWTimestamp;

    // Checks that day, millisecond and microsecond counts from 1970-01-01 become the right
    // calendar fields, and that counts whose year does not fit the result are refused with false.
    // The two conversion tests loop over tables of a count and its expected result, and name the
    // count when a row fails. The expected dates apply the Gregorian leap rule backwards past 1582
    // and include a year 0.
    struct DayCase
    {
        quarn_int64 m_days;
        int m_year;
        unsigned m_month;
        unsigned m_day;
    };

    TEST(COCalendarTest, DayCountsIntoDates)
    {
        const DayCase cases[] = {
            {0, 1970, 1, 1},        {-1, 1969, 12, 31},    {11017, 2000, 3, 1},   {19782, 2024, 2, 29},
            {-719162, 1, 1, 1},     {-719163, 0, 12, 31},  {-135140, 1600, 1, 1}, {2932896, 9999, 12, 31},
            {-141427, 1582, 10, 15},
        };
        for (const DayCase& c : cases)
        {
            TDWDate date;
            ASSERT_TRUE(DaysToDate(c.m_days, date)) << c.m_days;
            EXPECT_EQ(c.m_year, date.Year) << c.m_days;
            EXPECT_EQ(c.m_month, date.Month) << c.m_days;
            EXPECT_EQ(c.m_day, date.Day) << c.m_days;
        }
        // 1600 is a leap year, 1900 is not: the day after 28 February.
        const quarn_int64 feb28In1600 = -135140 + 58;
        // -25567 is 1 January 1900. Adding 58 passes the 31 days of January and 27 more, which
        // gives 28 February.
        const quarn_int64 feb28In1900 = -25567 + 58;
        TDWDate next;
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
        EXPECT_FALSE(DaysToDate(static_cast<quarn_int64>(0) - (static_cast<quarn_int64>(1) << 31), date));
        // The refused call before this must leave the caller's date as it was, so the year is
        // still 2000.
        EXPECT_EQ(2000, date.Year);
        EXPECT_FALSE(DaysToDate(std::numeric_limits<quarn_int64>::max(), date));
        EXPECT_FALSE(DaysToDate(std::numeric_limits<quarn_int64>::min(), date));
        TDWTimestamp ts;
        EXPECT_FALSE(MillisecondsToTimestamp(std::numeric_limits<quarn_int64>::min(), ts));
        EXPECT_FALSE(MillisecondsToTimestamp(std::numeric_limits<quarn_int64>::max(), ts));
        EXPECT_FALSE(MicrosecondsToTimestamp(std::numeric_limits<quarn_int64>::min(), ts));
    }

    struct InstantCase
    {
        // Milliseconds or microseconds since 1970-01-01 00:00:00, as m_micro tells; negative
        // before it.
        quarn_int64 m_count;
        bool m_micro;
        const char* m_text;
    };

    TEST(COCalendarTest, InstantsIntoTimestampsWithANonNegativeFraction)
    {
        // A negative count must round down to the earlier second: -1 ms is 23:59:59 of the day
        // before plus 999 ms, not a negative fraction. The fraction is in nanoseconds, so 1500
        // microseconds print as 001500000.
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
            // The year's width of 4 is a minimum, so year 10000 prints with five digits.
            std::snprintf(text, sizeof(text), "%04d-%02u-%02u %02u:%02u:%02u.%09u", ts.Year, ts.Month, ts.Day, ts.Hour,
                          ts.Minute, ts.Second, ts.Fraction);
            EXPECT_STREQ(c.m_text, text) << c.m_count;
        }
    }
}
