// Local times worked out from the kept quarter hour's offset answer as the
// C library's localtime_r does, in zones with summer time, with offsets of
// half and three quarter hours, with a summer time of half an hour, across
// every change of offset of a year and one of a historic zone's odd
// offsets; UTC times as gmtime_r's, before 1970 and across leap years.
#include "quarn_localtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace
{
    /// Sets the process's zone for the case's life, and back.
    class Zone
    {
    public:
        explicit Zone(const char* in_name)
        {
            const char* before = std::getenv("TZ");
            m_hadBefore = nullptr != before;
            m_before = m_hadBefore ? before : "";
            ::setenv("TZ", in_name, 1);
            ::tzset();
            quarn_localtime_forget();
        }

        ~Zone()
        {
            if (m_hadBefore)
            {
                ::setenv("TZ", m_before.c_str(), 1);
            }
            else
            {
                ::unsetenv("TZ");
            }
            ::tzset();
            quarn_localtime_forget();
        }

    private:
        bool m_hadBefore = false;
        std::string m_before;
    };

    std::string Fields(const struct tm& in_time)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d off %ld",
                      in_time.tm_year + 1900, in_time.tm_mon + 1, in_time.tm_mday, in_time.tm_hour, in_time.tm_min,
                      in_time.tm_sec, in_time.tm_wday, in_time.tm_yday, in_time.tm_isdst, in_time.tm_gmtoff);
        return text;
    }

    bool ZoneInstalled(const char* in_name)
    {
        struct stat status = {};
        return 0 == ::stat((std::string("/usr/share/zoneinfo/") + in_name).c_str(), &status);
    }
}

TEST(LocalTimeTest, AnswersAsTheCLibraryAcrossEveryChangeOfOffset)
{
    struct Case
    {
        const char* m_zone;
        // A span swept in steps that fall on every second of a quarter hour
        // in turn (599 and 900 share no factor), both ends of each change
        // and the seconds around them among them.
        std::int64_t m_from;
        std::int64_t m_to;
    };
    constexpr std::int64_t YEAR_2026 = 1767225600;
    constexpr std::int64_t YEAR = 365 * 86400;
    const Case cases[] = {
        {"Europe/Berlin", YEAR_2026, YEAR_2026 + YEAR},
        {"America/St_Johns", YEAR_2026, YEAR_2026 + YEAR},
        {"Asia/Kathmandu", YEAR_2026, YEAR_2026 + YEAR},
        // Summer time of half an hour.
        {"Australia/Lord_Howe", YEAR_2026, YEAR_2026 + YEAR},
        {"America/Sao_Paulo", YEAR_2026 - 10 * YEAR, YEAR_2026 - 9 * YEAR},
        // +00:19:32 until 1937, +00:20 until 1940: offsets of no quarter hour.
        {"Europe/Amsterdam", -1041379200, -946771200},
        {"UTC", -2208988800, -2208988800 + YEAR},
    };
    for (const Case& test : cases)
    {
        if (!ZoneInstalled(test.m_zone))
        {
            continue;
        }
        const Zone zone(test.m_zone);
        int compared = 0;
        for (std::int64_t t = test.m_from; t < test.m_to; t += 599)
        {
            const std::time_t seconds = static_cast<std::time_t>(t);
            struct tm expected = {};
            ASSERT_NE(nullptr, localtime_r(&seconds, &expected));
            // The first of a quarter hour asks the C library, the second
            // works it out from what the first kept.
            for (int pass = 0; pass < 2; ++pass)
            {
                struct tm local = {};
                quarn_localtime(seconds, &local);
                ASSERT_EQ(Fields(expected), Fields(local)) << test.m_zone << " at " << t << ", pass " << pass;
            }
            ++compared;
        }
        EXPECT_LT(0, compared) << test.m_zone;
    }
}

TEST(LocalTimeTest, UtcAnswersAsGmtime)
{
    const std::int64_t cases[] = {
        0,           -1,          -86400,     951782400 /* 2000-02-29 */, 951868799, -2203891200 /* 1900-03-01 */,
        4107542400 /* 2100-03-01 */, 4102444799, 253402300799 /* 9999-12-31 23:59:59 */, -62135596800 /* 0001-01-01 */,
    };
    for (const std::int64_t t : cases)
    {
        const std::time_t seconds = static_cast<std::time_t>(t);
        struct tm expected = {};
        ASSERT_NE(nullptr, gmtime_r(&seconds, &expected));
        struct tm utc = {};
        quarn_gmtime(seconds, &utc);
        EXPECT_EQ(Fields(expected), Fields(utc)) << t;
    }
}

namespace
{
    std::string LibraryFields(std::time_t in_seconds)
    {
        ::tzset();
        struct tm expected = {};
        EXPECT_NE(nullptr, localtime_r(&in_seconds, &expected));
        return Fields(expected);
    }

    std::string OwnFields(std::time_t in_seconds)
    {
        struct tm local = {};
        quarn_localtime(in_seconds, &local);
        return Fields(local);
    }
}

TEST(LocalTimeTest, AChangedZoneIsSeenAtTheNextCall)
{
    // Each pair: the zone kept first, then the zone TZ names, with the
    // process's own tzset and without one.  Nothing is forgotten between.
    struct Case
    {
        const char* m_from;
        const char* m_to;
        bool m_tzset;
    };
    const Case cases[] = {
        {"Europe/Berlin", "America/New_York", true},
        {"UTC", "Asia/Kathmandu", false},
        {"America/St_Johns", "Pacific/Chatham", true},
    };
    const Zone restore("UTC");
    const std::time_t now = std::time(nullptr);
    for (const Case& test : cases)
    {
        if (!ZoneInstalled(test.m_from) || !ZoneInstalled(test.m_to))
        {
            continue;
        }
        ::setenv("TZ", test.m_from, 1);
        ::tzset();
        ASSERT_EQ(LibraryFields(now), OwnFields(now)) << test.m_from;
        // Kept: the second call of the quarter hour is worked out.
        ASSERT_EQ(LibraryFields(now), OwnFields(now)) << test.m_from;
        ::setenv("TZ", test.m_to, 1);
        if (test.m_tzset)
        {
            ::tzset();
        }
        const std::string seen = OwnFields(now);
        EXPECT_EQ(LibraryFields(now), seen) << test.m_from << " to " << test.m_to;
        EXPECT_EQ(LibraryFields(now), OwnFields(now)) << test.m_to << ", kept";
    }
}
