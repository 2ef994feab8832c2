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

    // The write direction.  A year below 0 gives false.  Fractions count in
    // nanoseconds; below a millisecond they are dropped.
    bool DateToDayCount(const Support::TDWDate& in_date, quarn_int64& out_days);
    bool TimestampToMilliseconds(const Support::TDWTimestamp& in_timestamp, quarn_int64& out_milliseconds);
    bool TimeToMilliseconds(const Support::TDWTime& in_time, quarn_int64& out_milliseconds);
}
}
