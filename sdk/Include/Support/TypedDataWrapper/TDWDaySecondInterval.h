// TDWDaySecondInterval: one value of INTERVAL DAY TO SECOND.
//
// Fraction counts units of 10^-p seconds, p being the fractional-seconds
// precision of the value's type, which every operation takes as an argument.
//
// Text form "D H:M:S[.F]" (the value between the quotes of an interval literal).
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWInterval.h"

namespace Quarn
{
namespace Support
{
    struct TDWDaySecondInterval : TDWFractionalInterval<TDWDaySecondInterval>
    {
        quarn_uint32 Day;
        quarn_uint32 Hour;
        quarn_uint32 Minute;
        quarn_uint32 Second;
        quarn_uint32 Fraction;
        bool IsNegative;

        static constexpr quarn_size_t SORTKEY_LENGTH = 21;

        /// Zero.
        TDWDaySecondInterval() : Day(0), Hour(0), Minute(0), Second(0), Fraction(0), IsNegative(false) {}

        /// Throws the structure's invalid-value error for a field beyond its limit.
        TDWDaySecondInterval(quarn_uint32 in_day, quarn_uint32 in_hour, quarn_uint32 in_minute, quarn_uint32 in_second, quarn_uint32 in_fraction, bool in_isNegative);

        /// Reads a key of GetSortKey back (and tests the limits when asked).
        template <TDWIntervalDetail::SortKeyPointer P>
        TDWDaySecondInterval(P in_sortkeyBuffer, quarn_size_t in_length, bool in_validate)
        {
            ReadSortKey(in_sortkeyBuffer, in_length, in_validate);
        }

        /// Set from the UTF-8 form of the text.
        TDWDaySecondInterval(const quarn_wstring& in_value, quarn_uint32 in_leadingPrecision, quarn_uint32 in_fractionalPrecision, bool in_throwOnError);

        /// Parses the text form; on failure throws with in_throwOnError, else
        /// leaves every field at 4,294,967,295.
        void Set(const char* in_value, quarn_size_t in_length, quarn_uint32 in_leadingPrecision, quarn_uint32 in_fractionalPrecision, bool in_throwOnError);

        /// The text with the fraction at in_precision digits, or none when
        /// in_precision is 0 or the fraction is 0 and not kept.
        quarn_string ToString(quarn_uint16 in_precision, bool in_keepZeroFraction) const;

        /// The fraction written with as many digits as it has.
        quarn_string ToString() const;

        using TDWIntervalBase<TDWDaySecondInterval>::IsValid;

        /// The field test, the fraction limited to 999,999,999 too.
        static bool IsValid(quarn_uint32 in_day, quarn_uint32 in_hour, quarn_uint32 in_minute, quarn_uint32 in_second, quarn_uint32 in_fraction);

    private:
        void ReadSortKey(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate);
    };
}
}
