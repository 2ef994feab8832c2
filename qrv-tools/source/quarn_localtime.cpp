// Local and UTC times by arithmetic from the offset kept for the current
// quarter hour; see quarn_localtime.h.
#include "quarn_localtime.h"

#include <atomic>
#include <cstdint>

namespace
{
    constexpr std::int64_t QUARTER_HOUR = 900;
    constexpr std::int64_t DAY = 86400;
    // A kept offset: the quarter hour (plus one, so that 0 is none) above
    // bit 25, whether it is summer time at bit 24, and the offset in
    // seconds biased by 2^23 below.
    constexpr int DST_BIT = 24;
    constexpr int QUARTER_SHIFT = 25;
    constexpr std::int64_t OFFSET_BIAS = std::int64_t(1) << 23;

    std::atomic<std::uint64_t> s_kept{0};

    std::int64_t FloorDivide(std::int64_t in_value, std::int64_t in_by)
    {
        const std::int64_t quotient = in_value / in_by;
        return ((in_value % in_by) < 0) ? quotient - 1 : quotient;
    }

    /// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
    std::int64_t DaysFromCivil(std::int64_t in_year, unsigned in_month, unsigned in_day)
    {
        const std::int64_t year = in_year - ((in_month <= 2) ? 1 : 0);
        const std::int64_t era = FloorDivide(year, 400);
        const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
        const unsigned dayOfYear = (153 * (in_month + ((in_month > 2) ? -3 : 9)) + 2) / 5 + in_day - 1;
        const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
    }

    /// The fields of a time that is already local (or UTC), by arithmetic.
    void Civil(std::int64_t in_seconds, struct tm* out_time)
    {
        const std::int64_t days = FloorDivide(in_seconds, DAY);
        const std::int64_t secondOfDay = in_seconds - days * DAY;
        const std::int64_t shifted = days + 719468;
        const std::int64_t era = FloorDivide(shifted, 146097);
        const unsigned dayOfEra = static_cast<unsigned>(shifted - era * 146097);
        const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
        const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
        const unsigned month = (monthIndex < 10) ? monthIndex + 3 : monthIndex - 9;
        const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + ((month <= 2) ? 1 : 0);
        out_time->tm_year = static_cast<int>(year - 1900);
        out_time->tm_mon = static_cast<int>(month - 1);
        out_time->tm_mday = static_cast<int>(day);
        out_time->tm_hour = static_cast<int>(secondOfDay / 3600);
        out_time->tm_min = static_cast<int>((secondOfDay % 3600) / 60);
        out_time->tm_sec = static_cast<int>(secondOfDay % 60);
        // 1970-01-01 was a Thursday.
        out_time->tm_wday = static_cast<int>((days + 4) - 7 * FloorDivide(days + 4, 7));
        out_time->tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
    }

    void FromOffset(std::int64_t in_seconds, long in_offset, int in_isDst, struct tm* out_local)
    {
        Civil(in_seconds + in_offset, out_local);
        out_local->tm_isdst = in_isDst;
        out_local->tm_gmtoff = in_offset;
        out_local->tm_zone = nullptr;
    }
}

std::mutex& quarn_localtime_lock()
{
    // Never destroyed: a line may be logged from an exit handler.
    static std::mutex* s_lock = new std::mutex;
    return *s_lock;
}

void quarn_gmtime(std::time_t in_seconds, struct tm* out_utc)
{
    FromOffset(static_cast<std::int64_t>(in_seconds), 0, 0, out_utc);
}

void quarn_localtime_forget()
{
    s_kept.store(0, std::memory_order_relaxed);
}

void quarn_localtime(std::time_t in_seconds, struct tm* out_local)
{
    const std::int64_t seconds = static_cast<std::int64_t>(in_seconds);
    const std::int64_t quarter = FloorDivide(seconds, QUARTER_HOUR);
    const std::uint64_t kept = s_kept.load(std::memory_order_relaxed);
    if ((quarter >= 0) && (0 != kept) && (static_cast<std::uint64_t>(quarter + 1) == (kept >> QUARTER_SHIFT)))
    {
        const long offset = static_cast<long>(static_cast<std::int64_t>(kept & ((std::uint64_t(1) << DST_BIT) - 1)) -
                                              OFFSET_BIAS);
        FromOffset(seconds, offset, static_cast<int>((kept >> DST_BIT) & 1), out_local);
        return;
    }
    struct tm first = {};
    struct tm last = {};
    bool whole = false;
    {
        const std::lock_guard<std::mutex> lock(quarn_localtime_lock());
        const std::time_t start = static_cast<std::time_t>(quarter * QUARTER_HOUR);
        const std::time_t end = static_cast<std::time_t>(quarter * QUARTER_HOUR + QUARTER_HOUR - 1);
        whole = (nullptr != localtime_r(&start, &first)) && (nullptr != localtime_r(&end, &last));
        if (!whole || (first.tm_gmtoff != last.tm_gmtoff) || (first.tm_isdst != last.tm_isdst))
        {
            // A change of offset inside the quarter hour (none of today's
            // zones has one) or a time the C library cannot break down: asked
            // as it is, and nothing kept.
            if (nullptr == localtime_r(&in_seconds, out_local))
            {
                quarn_gmtime(in_seconds, out_local);
            }
            out_local->tm_zone = nullptr;
            return;
        }
    }
    const std::int64_t offset = first.tm_gmtoff;
    if ((quarter >= 0) && (offset > -OFFSET_BIAS) && (offset < OFFSET_BIAS))
    {
        s_kept.store((static_cast<std::uint64_t>(quarter + 1) << QUARTER_SHIFT) |
                         (static_cast<std::uint64_t>(first.tm_isdst > 0 ? 1 : 0) << DST_BIT) |
                         static_cast<std::uint64_t>(offset + OFFSET_BIAS),
                     std::memory_order_relaxed);
    }
    FromOffset(seconds, static_cast<long>(offset), first.tm_isdst, out_local);
}
