// Range-checked conversion of one integer type to another.
//
// A cast runs up to four tests in a fixed order (negative into unsigned, below
// the minimum, above the maximum, any other value outside the range); the
// first that fails reports the value through ThrowNumericCastError, which
// throws "NumberCastError".  Tests that cannot fail for the pair of types
// cost nothing.
#pragma once

#include <concepts>
#include <limits>
#include <typeinfo>
#include <utility>

#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn::Support {

// The failure path of the SQL parser's casts: returns at once when the check
// passed, otherwise formats the value and throws "NumberCastError".
template <std::integral Source, std::integral Destination>
void PSNumericCastCheck(bool in_checkPassed, const char* in_functionName, quarn_int32 in_line, Source in_value,
                        const char* in_fileName, const char* in_failedCheck)
{
    if (in_checkPassed)
    {
        return;
    }
    const std::string value = std::is_signed_v<Source>
        ? NumberConverter::ConvertInt64ToString(static_cast<quarn_int64>(in_value))
        : NumberConverter::ConvertUInt64ToString(static_cast<quarn_uint64>(in_value));
    ThrowNumericCastError(in_functionName, in_line, value.c_str(), typeid(Source).name(),
                          typeid(Destination).name(), in_fileName, in_failedCheck);
}

// The value as Destination, or "NumberCastError" when it does not fit.
template <std::integral Destination, std::integral Source>
Destination NumericCast(Source in_value, const char* in_functionName, const char* in_fileName, quarn_int32 in_line)
{
    using Check = void (*)(bool, const char*, quarn_int32, Source, const char*, const char*);
    const Check check = &PSNumericCastCheck<Source, Destination>;
    if constexpr (std::is_signed_v<Source> && !std::is_signed_v<Destination>)
    {
        check(in_value >= 0, in_functionName, in_line, in_value, in_fileName,
              "trying to assign a negative number to an unsigned type.");
    }
    check(std::cmp_greater_equal(in_value, std::numeric_limits<Destination>::min()), in_functionName, in_line,
          in_value, in_fileName, "due to being outside the minimum bound of the new type.");
    check(std::cmp_less_equal(in_value, std::numeric_limits<Destination>::max()), in_functionName, in_line, in_value,
          in_fileName, "due to being outside the maximum bound of the new type.");
    check(std::in_range<Destination>(in_value), in_functionName, in_line, in_value, in_fileName,
          "due to being outside the bound of the new type.");
    return static_cast<Destination>(in_value);
}

} // namespace Quarn::Support

// A range-checked cast from the current function.
#define QUARN_NUMERIC_CAST(Destination, value) \
    ::Quarn::Support::NumericCast<Destination>((value), __func__, __FILE__, __LINE__)
