// Calendar arithmetic on day counts: eras of 400 years (146097 days)
// counted from 0000-03-01, so that the leap day ends each year.
#include "Core/Calendar/COCalendar.h"

#include "Support/Exceptions/SupportException.h"

#include <limits>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // Rounds toward minus infinity, where C++ division rounds toward zero. -1 / 86400 gives 0
        // with remainder -1; the signs differ, so the quotient becomes -1, the day before the
        // epoch.
        quarn_int64 CalendarFloorDiv(quarn_int64 in_value, quarn_int64 in_divisor)
        {
            quarn_int64 quotient = in_value / in_divisor;
            if (((in_value % in_divisor) != 0) && ((in_value < 0) != (in_divisor < 0)))
            {
                --quotient;
            }
            return quotient;
        }

        // The remainder of CalendarFloorDiv, never negative; no product that could
        // overflow at the ends of the 64-bit range.
        quarn_int64 CalendarFloorMod(quarn_int64 in_value, quarn_int64 in_divisor)
        {
            const quarn_int64 remainder = in_value % in_divisor;
            // Holds for positive divisors, the only kind passed here: -1 modulo 86400 leaves -1,
            // which becomes 86399.
            return (remainder < 0) ? remainder + in_divisor : remainder;
        }

        // Day 0 traced: z is 719468, era 4, day of era 135080, year of era 369, day of year 306
        // and month index 10, which gives 1970-01-01.
        void CivilFromDays(quarn_int64 in_days, quarn_int64& out_year, quarn_uint16& out_month,
                           quarn_uint16& out_day)
        {
            const quarn_int64 z = in_days + 719468;
            const quarn_int64 era = CalendarFloorDiv(z, 146097);
            const quarn_int64 dayOfEra = z - era * 146097;
            // Takes out the leap days before dividing by 365: one per 1460 days, less one per
            // century of 36524. The last term matters only on day 146096, where without it 146000
            // / 365 would give year 400 instead of 399.
            const quarn_int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
            const quarn_int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
            // Months run from March as 0, and five of them from March take 153 days, so integer
            // division follows the pattern of 31 and 30 days.
            const quarn_int64 monthIndex = (5 * dayOfYear + 2) / 153;
            out_day = static_cast<quarn_uint16>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
            out_month = static_cast<quarn_uint16>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
            // January and February close the March-based year, so they belong to the next calendar
            // year; out_month must be set before this line.
            out_year = yearOfEra + era * 400 + (out_month <= 2 ? 1 : 0);
        }

        bool FitsYear(quarn_int64 in_year)
        {
            return (in_year >= std::numeric_limits<quarn_int16>::min()) &&
                   (in_year <= std::numeric_limits<quarn_int16>::max());
        }
    }

    bool DaysToDate(quarn_int64 in_days, Support::TDWDate& out_date)
    {
        // Far beyond any 16-bit year, and keeps the era arithmetic in range.
        constexpr quarn_int64 DAY_LIMIT = 1000000000000LL;
        // Must come before CivilFromDays, which adds to the count and would overflow near the
        // upper 64-bit limit.
        if ((in_days > DAY_LIMIT) || (in_days < -DAY_LIMIT))
        {
            return false;
        }
        quarn_int64 year = 0;
        quarn_uint16 month = 0;
        quarn_uint16 day = 0;
        CivilFromDays(in_days, year, month, day);
        // Tested before the cast, since a year such as 32768 does not fit 16 bits. out_date is
        // untouched on failure.
        if (!FitsYear(year))
        {
            return false;
        }
        out_date.Year = static_cast<quarn_int16>(year);
        out_date.Month = month;
        out_date.Day = day;
        return true;
    }

    namespace
    {
        // Second -1 splits into day -1 and second 86399, so it becomes 1969-12-31 23:59:59 and not
        // a negative time. in_fraction is in nanoseconds.
        bool SecondsToTimestamp(quarn_int64 in_seconds, quarn_uint32 in_fraction, Support::TDWTimestamp& out_timestamp)
        {
            const quarn_int64 days = CalendarFloorDiv(in_seconds, 86400);
            const quarn_int64 secondOfDay = CalendarFloorMod(in_seconds, 86400);
            Support::TDWDate date;
            if (!DaysToDate(days, date))
            {
                return false;
            }
            out_timestamp.Year = date.Year;
            out_timestamp.Month = date.Month;
            out_timestamp.Day = date.Day;
            out_timestamp.Hour = static_cast<quarn_uint16>(secondOfDay / 3600);
            out_timestamp.Minute = static_cast<quarn_uint16>((secondOfDay % 3600) / 60);
            out_timestamp.Second = static_cast<quarn_uint16>(secondOfDay % 60);
            out_timestamp.Fraction = in_fraction;
            return true;
        }
    }

    // A count of -1 becomes second -1 and 999 milliseconds, so Fraction is 999000000 and counts
    // forward from the whole second.
    bool MillisecondsToTimestamp(quarn_int64 in_milliseconds, Support::TDWTimestamp& out_timestamp)
    {
        // Split before scaling: the whole range of the count stays exact.
        return SecondsToTimestamp(CalendarFloorDiv(in_milliseconds, 1000),
                                  static_cast<quarn_uint32>(CalendarFloorMod(in_milliseconds, 1000) * 1000000), out_timestamp);
    }

    bool MicrosecondsToTimestamp(quarn_int64 in_microseconds, Support::TDWTimestamp& out_timestamp)
    {
        return SecondsToTimestamp(CalendarFloorDiv(in_microseconds, 1000000),
                                  static_cast<quarn_uint32>(CalendarFloorMod(in_microseconds, 1000000) * 1000), out_timestamp);
    }

    namespace
    {
        // Days since 1970-01-01 of a date of the proleptic Gregorian calendar,
        // the inverse of CivilFromDays.
        quarn_int64 DaysFromCivil(quarn_int64 in_year, quarn_uint16 in_month, quarn_uint16 in_day)
        {
            // January and February count to the year before, matching the March start; 1970-01-01
            // gives year 1969, day of year 306, day of era 135080 and result 0.
            const quarn_int64 year = in_year - ((in_month <= 2) ? 1 : 0);
            const quarn_int64 era = CalendarFloorDiv(year, 400);
            const quarn_int64 yearOfEra = year - era * 400;
            const quarn_int64 month = in_month;
            const quarn_int64 dayOfYear = (153 * (month + ((month > 2) ? -3 : 9)) + 2) / 5 + in_day - 1;
            const quarn_int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
            return era * 146097 + dayOfEra - 719468;
        }
    }

    bool DateToDayCount(const Support::TDWDate& in_date, quarn_int64& out_days)
    {
        // A 16-bit year keeps the count far inside 64 bits, so there is no failure to report.
        out_days = DaysFromCivil(in_date.Year, in_date.Month, in_date.Day);
        return true;
    }

    bool TimestampToMilliseconds(const Support::TDWTimestamp& in_timestamp, quarn_int64& out_milliseconds)
    {
        const quarn_int64 days = DaysFromCivil(in_timestamp.Year, in_timestamp.Month, in_timestamp.Day);
        // The fraction is added forward even before 1970: 1969-12-31 23:59:59.999 gives -1000 +
        // 999 = -1. Digits below a millisecond are dropped.
        out_milliseconds = ((days * 24 + in_timestamp.Hour) * 3600 + in_timestamp.Minute * 60 + in_timestamp.Second) *
                                   1000 +
                           in_timestamp.Fraction / 1000000;
        return true;
    }

    bool IsTimeOfDay(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second, quarn_uint32 in_fraction)
    {
        // Second 60 is refused, so a leap second does not pass.
        return (in_hour < 24) && (in_minute < 60) && (in_second < 60) && (in_fraction < 1000000000u);
    }

    quarn_int64 TimeToNanoseconds(const Support::TDWTime& in_time)
    {
        if (!IsTimeOfDay(in_time.Hour, in_time.Minute, in_time.Second, in_time.Fraction))
        {
            throw Support::SupportException(Support::SupportError(Support::QU_ERR_DATETIME_FIELD_OVERFLOW));
        }
        // The cast makes the product 64-bit; the largest time of day gives 86399999999999, far
        // beyond 32 bits.
        return (static_cast<quarn_int64>(in_time.Hour) * 3600 + in_time.Minute * 60 + in_time.Second) * 1000000000 +
               in_time.Fraction;
    }

    // TimestampToMilliseconds does not test its time fields; this throws the same overflow error
    // for them as TimeToNanoseconds does.
    void CheckTimestampTimeOfDay(const Support::TDWTimestamp& in_timestamp)
    {
        if (!IsTimeOfDay(in_timestamp.Hour, in_timestamp.Minute, in_timestamp.Second, in_timestamp.Fraction))
        {
            throw Support::SupportException(Support::SupportError(Support::QU_ERR_DATETIME_FIELD_OVERFLOW));
        }
    }

    // Truncates to the millisecond and, unlike TimeToNanoseconds, does not test the fields;
    // IsTimeOfDay is the test for that.
    bool TimeToMilliseconds(const Support::TDWTime& in_time, quarn_int64& out_milliseconds)
    {
        out_milliseconds = (static_cast<quarn_int64>(in_time.Hour) * 3600 + in_time.Minute * 60 + in_time.Second) *
                                   1000 +
                           in_time.Fraction / 1000000;
        return true;
    }
}
}
