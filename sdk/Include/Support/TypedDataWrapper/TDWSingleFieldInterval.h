// TDWSingleFieldInterval: one value of the single-field interval types (YEAR, MONTH, DAY, HOUR,
// MINUTE). The unit is the SQL type of the value that holds it; every
// operation here treats Value as a plain count.
//
// Text form "V" (the value between the quotes of an interval literal).
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWInterval.h"

namespace Quarn
{
namespace Support
{
    struct TDWSingleFieldInterval : TDWWholeInterval<TDWSingleFieldInterval>
    {
        quarn_uint32 Value;
        bool IsNegative;

        static constexpr quarn_size_t SORTKEY_LENGTH = 5;

        /// Zero.
        TDWSingleFieldInterval() : Value(0), IsNegative(false) {}

        /// Throws the structure's invalid-value error for a field beyond its limit.
        TDWSingleFieldInterval(quarn_uint32 in_value, bool in_isNegative);

        /// Reads a key of GetSortKey back (and tests the limits when asked).
        template <TDWIntervalDetail::SortKeyPointer P>
        TDWSingleFieldInterval(P in_sortkeyBuffer, quarn_size_t in_length, bool in_validate)
        {
            ReadSortKey(in_sortkeyBuffer, in_length, in_validate);
        }

        /// Set from the UTF-8 form of the text.
        TDWSingleFieldInterval(const quarn_wstring& in_value, quarn_uint32 in_leadingFieldPrecision, bool in_throwOnError);

        /// Parses the text form; on failure throws with in_throwOnError, else
        /// leaves every field at 4,294,967,295.
        void Set(const char* in_value, quarn_size_t in_length, quarn_uint32 in_leadingFieldPrecision, bool in_throwOnError);

        quarn_string ToString() const;

        using TDWIntervalBase<TDWSingleFieldInterval>::IsValid;

        /// The field test, the fraction limited to 999,999,999 too.
        static bool IsValid(quarn_uint32 in_value);

    private:
        void ReadSortKey(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate);
    };
}
}
