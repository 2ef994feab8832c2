// Local and UTC times by arithmetic from the offset kept for the current
// quarter hour; see quarn_localtime.h.
#include "quarn_localtime.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>

#include <sys/stat.h>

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
    // What the kept offset was read under: the zone's name (TZ) and its
    // file, as ZoneKey gives them.  s_keptSequence is odd while the two
    // are being written, so that a reader never pairs an offset with
    // another zone's key.
    std::atomic<std::uint64_t> s_keptZone{0};
    std::atomic<std::uint64_t> s_keptSequence{0};

    std::uint64_t Mix(std::uint64_t io_hash, const void* in_bytes, std::size_t in_length)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(in_bytes);
        for (std::size_t i = 0; i < in_length; ++i)
        {
            io_hash = (io_hash ^ bytes[i]) * 0x100000001b3ULL;
        }
        return io_hash;
    }

    /// A digest of the zone the C library reads now: the value of TZ (or
    /// its absence) and the identity and change time of the zone file it
    /// names, so that a changed TZ, a zone file replaced or a link moved
    /// gives another key.  getenv and stat take no lock of the C library.
    std::uint64_t ZoneKey()
    {
        const char* name = std::getenv("TZ");
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        const unsigned char present = (nullptr != name) ? 1 : 0;
        hash = Mix(hash, &present, 1);
        // No allocation: a forked child may call here first.
        char path[4096] = "";
        if (nullptr == name)
        {
            std::snprintf(path, sizeof(path), "%s", "/etc/localtime");
        }
        else
        {
            hash = Mix(hash, name, std::strlen(name));
            const char* file = (':' == name[0]) ? name + 1 : name;
            if ('/' == file[0])
            {
                std::snprintf(path, sizeof(path), "%s", file);
            }
            else if ('\0' != file[0])
            {
                const char* folder = std::getenv("TZDIR");
                std::snprintf(path, sizeof(path), "%s/%s",
                              ((nullptr != folder) && ('\0' != folder[0])) ? folder : "/usr/share/zoneinfo", file);
            }
        }
        struct stat status = {};
        if (('\0' != path[0]) && (0 == ::stat(path, &status)))
        {
            const std::int64_t fields[] = {static_cast<std::int64_t>(status.st_dev),
                                           static_cast<std::int64_t>(status.st_ino),
                                           static_cast<std::int64_t>(status.st_size),
                                           static_cast<std::int64_t>(status.st_mtim.tv_sec),
                                           static_cast<std::int64_t>(status.st_mtim.tv_nsec),
                                           static_cast<std::int64_t>(status.st_ctim.tv_sec),
                                           static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
            hash = Mix(hash, fields, sizeof(fields));
        }
        // 0 stands for no zone kept.
        return (0 == hash) ? 1 : hash;
    }

    /// The kept offset when it was read under in_zone, else 0.
    std::uint64_t KeptFor(std::uint64_t in_zone)
    {
        const std::uint64_t before = s_keptSequence.load(std::memory_order_acquire);
        if (0 != (before & 1))
        {
            return 0;
        }
        const std::uint64_t kept = s_kept.load(std::memory_order_relaxed);
        const std::uint64_t zone = s_keptZone.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before != s_keptSequence.load(std::memory_order_relaxed)) || (zone != in_zone))
        {
            return 0;
        }
        return kept;
    }

    /// Keeps an offset with its zone; called under quarn_localtime_lock().
    void Keep(std::uint64_t in_kept, std::uint64_t in_zone)
    {
        const std::uint64_t sequence = s_keptSequence.load(std::memory_order_relaxed);
        s_keptSequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        s_kept.store(in_kept, std::memory_order_relaxed);
        s_keptZone.store(in_zone, std::memory_order_relaxed);
        s_keptSequence.store(sequence + 2, std::memory_order_release);
    }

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
    const std::lock_guard<std::mutex> lock(quarn_localtime_lock());
    Keep(0, 0);
}

void quarn_localtime(std::time_t in_seconds, struct tm* out_local)
{
    const std::int64_t seconds = static_cast<std::int64_t>(in_seconds);
    const std::int64_t quarter = FloorDivide(seconds, QUARTER_HOUR);
    const std::uint64_t zone = ZoneKey();
    const std::uint64_t kept = KeptFor(zone);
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
        if (zone != s_keptZone.load(std::memory_order_relaxed))
        {
            // Another zone than the kept offset's: localtime_r reads TZ
            // only after a tzset, which a program that changed TZ may not
            // have called.
            ::tzset();
        }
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
            Keep(0, zone);
            return;
        }
        const std::int64_t firstOffset = first.tm_gmtoff;
        const bool keepable = (quarter >= 0) && (firstOffset > -OFFSET_BIAS) && (firstOffset < OFFSET_BIAS);
        Keep(keepable ? ((static_cast<std::uint64_t>(quarter + 1) << QUARTER_SHIFT) |
                         (static_cast<std::uint64_t>(first.tm_isdst > 0 ? 1 : 0) << DST_BIT) |
                         static_cast<std::uint64_t>(firstOffset + OFFSET_BIAS))
                      : 0,
             zone);
    }
    const std::int64_t offset = first.tm_gmtoff;
    FromOffset(seconds, static_cast<long>(offset), first.tm_isdst, out_local);
}
