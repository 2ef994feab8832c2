// Conversions between the day, millisecond and microsecond counts in which
// Cassandra stores dates and timestamps and the typed date and timestamp
// values: UTC, proleptic Gregorian calendar.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Each returns false, leaving the output unchanged, when the year lies
    // outside what the structure's 16-bit year holds.
    bool DaysToDate(quarn_int64 in_days, Support::TDWDate& out_date);

    // The fraction is the remainder below the second, never negative.
    bool MillisecondsToTimestamp(quarn_int64 in_milliseconds, Support::TDWTimestamp& out_timestamp);
    bool MicrosecondsToTimestamp(quarn_int64 in_microseconds, Support::TDWTimestamp& out_timestamp);

    // The write direction, years counted as the read direction counts them
    // (each 16-bit year, those below 1 too, is a Cassandra date).  Fractions
    // count in nanoseconds; below a millisecond they are dropped.
    bool DateToDayCount(const Support::TDWDate& in_date, quarn_int64& out_days);
    bool TimestampToMilliseconds(const Support::TDWTimestamp& in_timestamp, quarn_int64& out_milliseconds);
    bool TimeToMilliseconds(const Support::TDWTime& in_time, quarn_int64& out_milliseconds);

    // Whether the fields are a time of day that a Cassandra time or
    // timestamp holds: below 24:00:00, with no leap second (23:59:60 would
    // be stored as the next day's midnight, or a time no client can read).
    bool IsTimeOfDay(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second, quarn_uint32 in_fraction);

    // The nanoseconds since midnight of a Cassandra time; throws 22008
    // (DatetimeFieldOverflow) for a time that is not a time of day.
    quarn_int64 TimeToNanoseconds(const Support::TDWTime& in_time);

    // Throws 22008 (DatetimeFieldOverflow) where the timestamp's time is not
    // a time of day.
    void CheckTimestampTimeOfDay(const Support::TDWTimestamp& in_timestamp);
}
}
