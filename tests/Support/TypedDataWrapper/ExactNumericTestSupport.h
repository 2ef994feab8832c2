// Shorthands of the exact numeric tests: a value from its text, and the raw
// form of a value ("-15e-1": sign, magnitude digits, exponent) so that a test
// can check the representation and not only the value.
#pragma once

#include <cstring>
#include <string>

#include "Support/TypedDataWrapper/LargeInteger.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace ExactNumericTestSupport {

inline Quarn::Support::TDWExactNumericType N(const char* in_text)
{
    return Quarn::Support::TDWExactNumericType(in_text, static_cast<quarn_int32>(std::strlen(in_text)),
                                               true);
}

inline std::string Digits(const Quarn::Support::LargeInteger& in_value)
{
    char text[Quarn::Support::LargeInteger::MAX_DIGITS + 2];
    return std::string(text, in_value.ToString(text, 0));
}

inline Quarn::Support::LargeInteger L(const std::string& in_digits)
{
    return Quarn::Support::LargeInteger(in_digits.data(), in_digits.size());
}

inline std::string Raw(const Quarn::Support::TDWExactNumericType& in_value)
{
    return std::string((in_value.m_sign < 0) ? "-" : "") + Digits(in_value.m_magnitude) + "e" +
           std::to_string(in_value.m_exponent);
}

inline std::string Text(const Quarn::Support::TDWExactNumericType& in_value, bool in_keepLeadingZero = true)
{
    return in_value.ToString(in_keepLeadingZero);
}

} // namespace ExactNumericTestSupport
