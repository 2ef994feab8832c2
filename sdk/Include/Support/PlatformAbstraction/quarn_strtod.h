// Locale-free conversions between binary floating point and decimal text.
//
// quarn_strtod reads a number from a bounded text the way the number
// converter needs it (leading white space, an optional '+', fast_float's
// general syntax, correctly rounded); ConvertDoubleToCharBuffer writes the
// driver's text form of a double, which applications see for every REAL,
// FLOAT and DOUBLE value fetched as character data.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn::Support {

// The value of the text [in_start, in_end); *out_end (when given) receives the
// end of what was consumed.  errno is 0, EINVAL (no number) or ERANGE (too
// large: infinity; too small: zero).
quarn_double64 quarn_strtod(const char* in_start, const char* in_end, const char** out_end = nullptr);

// As quarn_strtod, rounded to a float once, from the digits.
quarn_double32 quarn_strtof(const char* in_start, const char* in_end, const char** out_end = nullptr);

// Writes in_value with in_precision significant digits (at most 17) into
// out_buffer, which holds at least 25 bytes; returns the characters written
// before the NUL.  Magnitudes from 10^-precision up to 2147483647 are written
// in fixed notation without trailing zeros, others in the "%.*g" form with a
// two-digit exponent.  in_value must not be a NaN.
quarn_size_t ConvertDoubleToCharBuffer(quarn_double64 in_value, char* out_buffer, quarn_uint16 in_precision);

// The text of a float or double (T) as the number converter writes it:
// "NaN", "INFINITY", "-INFINITY", or ConvertDoubleToCharBuffer's text with a
// two-digit exponent widened to three ("1e+020").  A buffer shorter than 25
// bytes raises NumberConversionInvalidDataException "NumToStrConvFailed".
template <typename T>
quarn_size_t DoubleToCharArrayHelper(T in_value, quarn_uint16 in_precision, char* out_buffer,
                                     quarn_size_t in_bufferLen);

// The driver's text of a float or double (T), which applications see for
// every REAL, FLOAT and DOUBLE value read as character data: the fewest
// significant digits that read back as the same value (at most 9 for a
// float, 17 for a double).  Magnitudes from 10^-7 (float) or 10^-15 (double)
// up to 2147483647, and larger ones below 10^7 (10^15), are written
// positionally where that text is at most FloatingPointTextLength<T>
// characters long, others with an exponent of at least three digits
// ("1.5e-020"); a NaN is "NaN", infinities "INFINITY"
// and "-INFINITY", -0 is "0".  out_buffer holds FLOATING_POINT_TEXT_BUFFER
// bytes; returns the characters written before the NUL.
constexpr quarn_size_t FLOATING_POINT_TEXT_BUFFER = 25;

// The longest such text: 16 characters for a float ("-1.23456789e-038"), 24
// for a double.
template <typename T>
constexpr quarn_int32 FloatingPointTextLength = (sizeof(T) == 4) ? 16 : 24;

template <typename T>
quarn_size_t WriteFloatingPointText(T in_value, char* out_buffer);

// Whether the bits are a NaN: exponent all ones and a mantissa not zero.
bool IsNaN(const quarn_double32& in_value);
bool IsNaN(const quarn_double64& in_value);

} // namespace Quarn::Support
