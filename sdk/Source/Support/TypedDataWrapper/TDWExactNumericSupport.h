// Steps that the exact numeric value's files share: its failures (each names
// the value's text, as ToString writes it with the leading zero, and the
// operation), and the truncating change of scale on which SetScale, Adjust
// and the ODBC numeric structure rest.
#pragma once

#include "Support/Exceptions/SupportError.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Quarn::Support::TDWExactNumericSupport {

// SupportException of the error type with the value's text and in_operation.
[[noreturn]] void ThrowWithText(SupportErrorType in_errorType, const TDWExactNumericType& in_value,
                                const char16_t* in_operation);

// SupportException of the error type with the one parameter in_operation.
[[noreturn]] void ThrowNamed(SupportErrorType in_errorType, const char16_t* in_operation);

// The division error: a zero divisor, whatever the dividend.
[[noreturn]] void ThrowDivisionByZero(const char16_t* in_operation);

// The magnitude of in_value at scale in_scale, truncating toward zero, into
// out_magnitude; out_digitsDropped tells whether non-zero digits were cut.
// False when a multiplication overflows, or when a negative scale would cut
// non-zero integral digits.
bool ScaleTruncating(const TDWExactNumericType& in_value, quarn_int32 in_scale, LargeInteger& out_magnitude,
                     bool& out_digitsDropped);

// The exponent difference as the argument of the power-of-ten scaling,
// saturated: far beyond the capacity every shift has the same outcome.
inline quarn_int32 ClampExponent(quarn_int64 in_exponent)
{
    constexpr quarn_int64 LIMIT = 1000000;
    return static_cast<quarn_int32>((in_exponent > LIMIT) ? LIMIT : ((in_exponent < -LIMIT) ? -LIMIT : in_exponent));
}

} // namespace Quarn::Support::TDWExactNumericSupport
