// TDWHourMinuteInterval: one value of INTERVAL HOUR TO MINUTE.
//
// Text form "H:M" (the value between the quotes of an interval literal).
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWInterval.h"

namespace Quarn
{
namespace Support
{
    struct TDWHourMinuteInterval : TDWWholeInterval<TDWHourMinuteInterval>
    {
        quarn_uint32 Hour;
        quarn_uint32 Minute;
        bool IsNegative;

        static constexpr quarn_size_t SORTKEY_LENGTH = 9;

        /// Zero.
        TDWHourMinuteInterval() : Hour(0), Minute(0), IsNegative(false) {}

        /// Throws the structure's invalid-value error for a field beyond its limit.
        TDWHourMinuteInterval(quarn_uint32 in_hour, quarn_uint32 in_minute, bool in_isNegative);

        /// Reads a key of GetSortKey back (and tests the limits when asked).
        template <TDWIntervalDetail::SortKeyPointer P>
        TDWHourMinuteInterval(P in_sortkeyBuffer, quarn_size_t in_length, bool in_validate)
        {
            ReadSortKey(in_sortkeyBuffer, in_length, in_validate);
        }

        /// Set from the UTF-8 form of the text.
        TDWHourMinuteInterval(const quarn_wstring& in_value, quarn_uint32 in_leadingFieldPrecision, bool in_throwOnError);

        /// Parses the text form; on failure throws with in_throwOnError, else
        /// leaves every field at 4,294,967,295.
        void Set(const char* in_value, quarn_size_t in_length, quarn_uint32 in_leadingFieldPrecision, bool in_throwOnError);

        quarn_string ToString() const;

        using TDWIntervalBase<TDWHourMinuteInterval>::IsValid;

        /// The field test, the fraction limited to 999,999,999 too.
        static bool IsValid(quarn_uint32 in_hour, quarn_uint32 in_minute);

    private:
        void ReadSortKey(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate);
    };
}
}
