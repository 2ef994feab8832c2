// TDWExactNumericType: the value of the SQL NUMERIC and DECIMAL types.
//
// sign x magnitude x 10^exponent, with a 448-bit magnitude; a plain value
// structure without virtual operations, copied by value and carried as raw
// bytes between layers.  So far: the fields, the constructors that the
// Support layer builds, and the magnitude-bytes Set; the arithmetic and the
// text forms come with the exact-numeric issue.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/LargeInteger.h"

struct tagSQL_NUMERIC_STRUCT;

namespace Quarn::Support {

struct TDWExactNumericType
{
    // Zero with exponent 0 and sign +1.
    TDWExactNumericType() = default;

    // From an ODBC numeric structure: its 16 magnitude bytes, positive when
    // its sign byte is 1, with the scale given here (the structure's own
    // precision and scale are not read).
    TDWExactNumericType(const tagSQL_NUMERIC_STRUCT& in_numeric, quarn_int32 in_scale);

    // The copy is valid even when the source is not; assignment copies the
    // invalid flag too.
    TDWExactNumericType(const TDWExactNumericType& in_other);
    TDWExactNumericType& operator=(const TDWExactNumericType& in_other) = default;

    // From little-endian magnitude bytes (at most 55).  A negative or too long
    // length throws SupportException "TDWNumericOutOfRangeError" with
    // in_throwOnError, and leaves the value invalid without it.
    void Set(const quarn_uint8* in_bytes, quarn_int16 in_length, bool in_isPositive, quarn_int16 in_scale,
             bool in_throwOnError);

    bool IsZero() const { return m_magnitude.IsZero(); }
    bool IsPositive() const { return (1 == m_sign) || IsZero(); }
    bool IsValid() const { return !m_invalid; }
    quarn_int32 GetScale() const { return -m_exponent; }
    const LargeInteger& GetMagnitude() const { return m_magnitude; }

    quarn_int32 m_exponent = 0;
    LargeInteger m_magnitude;
    quarn_int8 m_sign = 1;
    bool m_invalid = false;
};

} // namespace Quarn::Support
