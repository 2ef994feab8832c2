// TDWYearMonthInterval: one value of INTERVAL YEAR TO MONTH.
//
// Text form "Y-M" (the value between the quotes of an interval literal).
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWInterval.h"

namespace Quarn
{
namespace Support
{
    struct TDWYearMonthInterval : TDWWholeInterval<TDWYearMonthInterval>
    {
        quarn_uint32 Year;
        quarn_uint32 Month;
        bool IsNegative;

        static constexpr quarn_size_t SORTKEY_LENGTH = 9;

        /// Zero.
        TDWYearMonthInterval() : Year(0), Month(0), IsNegative(false) {}

        /// Throws the structure's invalid-value error for a field beyond its limit.
        TDWYearMonthInterval(quarn_uint32 in_year, quarn_uint32 in_month, bool in_isNegative);

        /// Reads a key of GetSortKey back (and tests the limits when asked).
        template <TDWIntervalDetail::SortKeyPointer P>
        TDWYearMonthInterval(P in_sortkeyBuffer, quarn_size_t in_length, bool in_validate)
        {
            ReadSortKey(in_sortkeyBuffer, in_length, in_validate);
        }

        /// Set from the UTF-8 form of the text.
        TDWYearMonthInterval(const quarn_wstring& in_value, quarn_uint32 in_leadingFieldPrecision, bool in_throwOnError);

        /// Parses the text form; on failure throws with in_throwOnError, else
        /// leaves every field at 4,294,967,295.
        void Set(const char* in_value, quarn_size_t in_length, quarn_uint32 in_leadingFieldPrecision, bool in_throwOnError);

        quarn_string ToString() const;

        using TDWIntervalBase<TDWYearMonthInterval>::IsValid;

        /// The field test, the fraction limited to 999,999,999 too.
        static bool IsValid(quarn_uint32 in_year, quarn_uint32 in_month);

    private:
        void ReadSortKey(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate);
    };
}
}
