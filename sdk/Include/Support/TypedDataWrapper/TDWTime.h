// TDWTime: one value of the SQL TIME type, a time of day in nanoseconds with
// leap seconds (second 60 and 61) allowed.
//
// The fraction is always in nanoseconds whatever the type's fractional
// precision; the precision only shapes the text. The timestamp uses the
// validity rule and the second arithmetic, which reports the days carried.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWOrdered.h"

namespace Quarn
{
namespace Support
{
    struct TDWTime : TDWOrdered<TDWTime>
    {
        quarn_uint16 Hour;
        quarn_uint16 Minute;
        quarn_uint16 Second;
        quarn_uint32 Fraction;

        static constexpr quarn_size_t SORTKEY_LENGTH = 10;

        /// Midnight.
        TDWTime();

        /// Throws "InvalidDatetimeValue" when the fields are no time.
        TDWTime(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second, quarn_uint32 in_fraction);

        /// Parses the text; with in_throwOnError an invalid time throws "InvalidTimeValue".
        TDWTime(const quarn_wstring& in_value, bool in_throwOnError);

        /// Reads a key of GetSortKey back.
        TDWTime(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate);

        /// "hh:mm:ss[.f...]" with one to nine fraction digits; syntax only.
        void Set(const quarn_wstring& in_value, bool in_throwOnError);
        void Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError);

        bool IsValid() const;
        static bool IsValid(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second, quarn_uint32 in_fraction);

        /// The text with at most in_precision (0 to 9) fraction digits, cut not rounded.
        quarn_string ToString(quarn_uint16 in_precision, bool in_keepZeroFraction) const;

        /// The time moved by a duration whose sign is that of in_seconds; the
        /// days carried across midnight go to out_days.
        TDWTime AddSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds, quarn_int64& out_days) const;

        /// The same, wrapping around midnight.
        TDWTime AddSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const;
        TDWTime SubtractSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const;

        /// AddSeconds with in_seconds negated, defined for the most negative count too.
        TDWTime SubtractSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds, quarn_int64& out_days) const;

        /// Field by field; the other comparisons follow from these two.
        bool operator==(const TDWTime& in_other) const;
        bool operator<(const TDWTime& in_other) const;

        quarn_size_t GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const;

        /// Over Hour, Minute and Second: times that differ only in the fraction hash alike.
        static quarn_uint64 Hash(const TDWTime& in_value, quarn_uint32 in_seed);

    private:
        void SetInvalid();
    };
}
}
