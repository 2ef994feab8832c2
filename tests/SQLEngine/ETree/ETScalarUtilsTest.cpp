// The weekday and day-of-year helpers: fixed dates around the leap-year rules
// and before year 1, and every month's first and last day from -9999 to 9999
// against the C library's own proleptic calendar.
#include <gtest/gtest.h>

#include <ctime>

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarUtils.h"

namespace QuarnScalarUtilsTest
{
namespace
{
    using Quarn::SQLEngine::ETScalarUtils;

    // One row of the fixed table: a date and the two results expected for it. Weekdays count from
    // Sunday as 0, so Monday is 1 and Saturday is 6; the day of the year starts at 1.
    struct Day
    {
        int m_year;
        int m_month;
        int m_day;
        int m_weekday;
        int m_dayOfYear;
    };

    TEST(ETScalarUtilsTest, KnownDates)
    {
        // The calendar repeats every 400 years, a whole number of weeks, so rows can be checked
        // against each other: -400 matches 2000, -100 matches 1900 and -9999 matches year 1. March
        // 1 exposes the leap day: 31 + 29 + 1 = 61 in a leap year, otherwise 60.
        const Day days[] = {
            {2024, 1, 1, 1, 1},      // Monday
            {2000, 3, 1, 3, 61},     // 2000 is a leap year
            {1900, 3, 1, 4, 60},     // 1900 is not
            {1, 1, 1, 1, 1},         // the first day of year 1 has no shift
            {9999, 12, 31, 5, 365},
            {2024, 2, 29, 4, 60},
            {2024, 12, 31, 2, 366},
            {1970, 1, 1, 4, 1},
            {0, 3, 1, 3, 61},        // year 0 is a leap year (divisible by 400)
            {0, 1, 1, 6, 1},
            {-1, 12, 31, 5, 365},    // the day before 0000-01-01
            {-4, 12, 31, 2, 366},
            {-100, 3, 1, 4, 60},     // like 1900: not a leap year
            {-400, 3, 1, 3, 61},
            {-9999, 1, 1, 1, 1},
        };
        for (const Day& day : days)
        {
            // The table holds plain ints; the casts give the helpers a signed year, needed for the
            // negative rows, and unsigned month and day.
            const auto year = static_cast<quarn_int16>(day.m_year);
            const auto month = static_cast<quarn_uint16>(day.m_month);
            const auto dayOfMonth = static_cast<quarn_uint16>(day.m_day);
            EXPECT_EQ(day.m_weekday, ETScalarUtils::CalculateDayOfWeek(year, month, dayOfMonth))
                << day.m_year << "-" << day.m_month << "-" << day.m_day;
            EXPECT_EQ(day.m_dayOfYear, ETScalarUtils::CalculateDayOfYear(year, month, dayOfMonth))
                << day.m_year << "-" << day.m_month << "-" << day.m_day;
        }
    }

    TEST(ETScalarUtilsTest, AgreesWithTheCLibraryCalendarOverTheWholeDateRange)
    {
        static const int s_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int failures = 0;
        // The failure limit is tested only between years, so a year that has begun is checked to
        // its end before the loop stops.
        for (int year = -9999; (year <= 9999) && (failures < 10); ++year)
        {
            // The remainder of a negative multiple is still 0, so the rule holds before year 1: -4
            // is leap, -100 is not, -400 is.
            const bool leap = ((0 == year % 4) && (0 != year % 100)) || (0 == year % 400);
            for (int month = 1; month <= 12; ++month)
            {
                const int last = s_lengths[month - 1] + (((2 == month) && leap) ? 1 : 0);
                for (const int day : {1, last})
                {
                    std::tm fields{};
                    // tm_year counts from 1900 and tm_mon from 0, so year -9999 is stored as
                    // -11899 and January as 0.
                    fields.tm_year = year - 1900;
                    fields.tm_mon = month - 1;
                    fields.tm_mday = day;
                    fields.tm_hour = 12;
                    // timegm reads the fields as UTC, so the local time zone cannot move the date
                    // on the way through gmtime_r.
                    const std::time_t seconds = timegm(&fields);
                    std::tm back{};
                    ASSERT_NE(nullptr, gmtime_r(&seconds, &back));
                    const auto y = static_cast<quarn_int16>(year);
                    const auto m = static_cast<quarn_uint16>(month);
                    const auto d = static_cast<quarn_uint16>(day);
                    // tm_yday starts at 0, hence the + 1; tm_wday already counts from Sunday as 0
                    // and is compared unchanged.
                    if ((back.tm_wday != ETScalarUtils::CalculateDayOfWeek(y, m, d)) ||
                        (back.tm_yday + 1 != ETScalarUtils::CalculateDayOfYear(y, m, d)))
                    {
                        ADD_FAILURE() << year << "-" << month << "-" << day << ": weekday " << back.tm_wday
                                      << " day " << (back.tm_yday + 1);
                        ++failures;
                    }
                }
            }
        }
    }
}
}
