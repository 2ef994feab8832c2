// The exact numeric value's comparison and arithmetic: alignment of
// exponents, signs, the digits a quotient keeps, and where each operation
// fails.  The magnitudes are worked by LargeInteger; results are new values
// with the invalid flag clear, and an operation that throws leaves its
// operands as they were.
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <algorithm>
#include <limits>

#include "Support/Exceptions/SupportException.h"
#include "TypedDataWrapper/TDWExactNumericSupport.h"

namespace Quarn::Support {

namespace TDWExactNumericArithmeticDetail {

using namespace TDWExactNumericSupport;

// The signed sum of two magnitudes at one exponent.  Equal magnitudes of
// different signs give zero with the second operand's sign.
TDWExactNumericType SignedSum(const LargeInteger& in_a, quarn_int8 in_aSign, const LargeInteger& in_b,
                              quarn_int8 in_bSign, quarn_int32 in_exponent)
{
    TDWExactNumericType result;
    result.m_exponent = in_exponent;
    if (in_aSign == in_bSign)
    {
        result.m_magnitude = in_a + in_b;
        result.m_sign = in_aSign;
        return result;
    }
    const quarn_int32 order = LargeInteger::Compare(in_a, in_b);
    if (order > 0)
    {
        result.m_magnitude = in_a - in_b;
        result.m_sign = in_aSign;
    }
    else
    {
        result.m_magnitude = in_b - in_a;
        result.m_sign = in_bSign;
    }
    return result;
}

// a + b with the sign of b given apart (subtraction inverts it).
TDWExactNumericType Add(const TDWExactNumericType& in_a, const TDWExactNumericType& in_b, quarn_int8 in_bSign)
{
    if (in_a.m_exponent == in_b.m_exponent)
    {
        return SignedSum(in_a.m_magnitude, in_a.m_sign, in_b.m_magnitude, in_bSign, in_a.m_exponent);
    }
    const bool alignA = in_a.m_exponent > in_b.m_exponent;
    const TDWExactNumericType& high = alignA ? in_a : in_b;
    const quarn_int64 difference =
        static_cast<quarn_int64>(high.m_exponent) - std::min(in_a.m_exponent, in_b.m_exponent);
    LargeInteger aligned = high.m_magnitude;
    // A zero needs no alignment, however far its exponent lies.
    if (!aligned.IsZero())
    {
        if (difference + aligned.GetDigitCount() > TDWExactNumericType::MAX_NUMERIC_DIGITS)
        {
            ThrowNamed(QU_ERR_TDW_NUMERIC_ARITHMETIC, u"+");
        }
        aligned.ScaleByPow10(static_cast<quarn_int32>(difference));
    }
    const quarn_int32 exponent = std::min(in_a.m_exponent, in_b.m_exponent);
    return alignA ? SignedSum(aligned, in_a.m_sign, in_b.m_magnitude, in_bSign, exponent)
                  : SignedSum(in_a.m_magnitude, in_a.m_sign, aligned, in_bSign, exponent);
}

// An exponent of a product or quotient; one past the 32-bit range has no
// representation.
quarn_int32 ResultExponent(quarn_int64 in_exponent, const char16_t* in_operation)
{
    if ((in_exponent > std::numeric_limits<quarn_int32>::max()) || (in_exponent < std::numeric_limits<quarn_int32>::min()))
    {
        ThrowNamed(QU_ERR_TDW_NUMERIC_ARITHMETIC, in_operation);
    }
    return static_cast<quarn_int32>(in_exponent);
}

} // namespace TDWExactNumericArithmeticDetail

namespace ENA = TDWExactNumericArithmeticDetail;

quarn_int32 TDWExactNumericType::Compare(const TDWExactNumericType& in_left, const TDWExactNumericType& in_right)
{
    const bool leftZero = in_left.IsZero();
    const bool rightZero = in_right.IsZero();
    if (leftZero || rightZero)
    {
        if (leftZero && rightZero)
        {
            return 0;
        }
        return leftZero ? -in_right.m_sign : in_left.m_sign;
    }
    if (in_left.m_sign != in_right.m_sign)
    {
        return (in_left.m_sign < 0) ? -1 : 1;
    }
    const quarn_int32 sign = in_left.m_sign;
    if (in_left.m_exponent == in_right.m_exponent)
    {
        return sign * LargeInteger::Compare(in_left.m_magnitude, in_right.m_magnitude);
    }
    // The magnitude with the larger exponent is scaled down to the other's
    // exponent; when it outgrows 14 words it is the larger.
    const bool scaleLeft = in_left.m_exponent > in_right.m_exponent;
    const TDWExactNumericType& high = scaleLeft ? in_left : in_right;
    const TDWExactNumericType& low = scaleLeft ? in_right : in_left;
    LargeInteger aligned = high.m_magnitude;
    if (aligned.ScaleByPow10(ENA::ClampExponent(static_cast<quarn_int64>(high.m_exponent) - low.m_exponent)))
    {
        return scaleLeft ? sign : -sign;
    }
    const quarn_int32 order = LargeInteger::Compare(aligned, low.m_magnitude);
    return sign * (scaleLeft ? order : -order);
}

TDWExactNumericType TDWExactNumericType::operator+(const TDWExactNumericType& in_other) const
{
    return ENA::Add(*this, in_other, in_other.m_sign);
}

TDWExactNumericType TDWExactNumericType::operator+(quarn_int32 in_value) const
{
    return *this + TDWExactNumericType(in_value);
}

TDWExactNumericType TDWExactNumericType::operator-(const TDWExactNumericType& in_other) const
{
    return ENA::Add(*this, in_other, static_cast<quarn_int8>(-in_other.m_sign));
}

TDWExactNumericType TDWExactNumericType::operator*(const TDWExactNumericType& in_other) const
{
    TDWExactNumericType result;
    result.m_magnitude = m_magnitude * in_other.m_magnitude;
    result.m_exponent = ENA::ResultExponent(static_cast<quarn_int64>(m_exponent) + in_other.m_exponent, u"Multiply");
    result.m_sign = static_cast<quarn_int8>(m_sign * in_other.m_sign);
    return result;
}

TDWExactNumericType TDWExactNumericType::operator*(quarn_int32 in_value) const
{
    return *this * TDWExactNumericType(in_value);
}

TDWExactNumericType TDWExactNumericType::operator*(quarn_uint32 in_value) const
{
    TDWExactNumericType result = *this;
    result.m_magnitude = m_magnitude * in_value;
    result.m_invalid = false;
    return result;
}

TDWExactNumericType TDWExactNumericType::operator*(quarn_uint64 in_value) const
{
    TDWExactNumericType result = *this;
    result.m_magnitude = m_magnitude * in_value;
    result.m_invalid = false;
    return result;
}

TDWExactNumericType TDWExactNumericType::operator/(const TDWExactNumericType& in_other) const
{
    // The divisor first: 0 / 0 is no number either.
    if (in_other.IsZero())
    {
        ENA::ThrowDivisionByZero(u"/");
    }
    TDWExactNumericType result;
    if (IsZero())
    {
        return result;
    }
    result.m_sign = static_cast<quarn_int8>(m_sign * in_other.m_sign);
    if (m_magnitude == in_other.m_magnitude)
    {
        result.m_magnitude = LargeInteger(quarn_uint32(1));
        result.m_exponent = ENA::ResultExponent(static_cast<quarn_int64>(m_exponent) - in_other.m_exponent, u"Divide");
        return result;
    }
    // The dividend widened to 134 digits keeps the quotient's digits.
    const quarn_int32 widening = MAX_NUMERIC_DIGITS - m_magnitude.GetDigitCount();
    LargeInteger dividend = m_magnitude;
    dividend.ScaleByPow10(widening);
    result.m_magnitude = dividend / in_other.m_magnitude;
    result.m_exponent =
        ENA::ResultExponent(static_cast<quarn_int64>(m_exponent) - widening - in_other.m_exponent, u"Divide");
    return result;
}

TDWExactNumericType TDWExactNumericType::operator/(quarn_uint64 in_value) const
{
    return *this / TDWExactNumericType(in_value);
}

TDWExactNumericType TDWExactNumericType::operator%(const TDWExactNumericType& in_other) const
{
    if (in_other.IsZero())
    {
        ENA::ThrowDivisionByZero(u"%");
    }
    TDWExactNumericType result;
    result.m_sign = m_sign;
    result.m_exponent = std::min(m_exponent, in_other.m_exponent);
    if (IsZero() || ((m_magnitude == in_other.m_magnitude) && (m_exponent >= in_other.m_exponent)))
    {
        result.m_sign = 1;
        return result;
    }
    LargeInteger dividend = m_magnitude;
    LargeInteger divisor = in_other.m_magnitude;
    LargeInteger& aligned = (m_exponent > in_other.m_exponent) ? dividend : divisor;
    if (aligned.ScaleByPow10(ENA::ClampExponent(static_cast<quarn_int64>(std::max(m_exponent, in_other.m_exponent)) -
                                           result.m_exponent)))
    {
        ENA::ThrowWithText(QU_ERR_TDW_NUMERIC_RANGE, *this, u"%");
    }
    if (dividend < divisor)
    {
        // Already the remainder, at its own scale.
        result = *this;
        result.m_invalid = false;
        return result;
    }
    result.m_magnitude = dividend % divisor;
    return result;
}

TDWExactNumericType& TDWExactNumericType::operator+=(const TDWExactNumericType& in_other)
{
    *this = *this + in_other;
    return *this;
}

TDWExactNumericType& TDWExactNumericType::operator/=(const TDWExactNumericType& in_other)
{
    *this = *this / in_other;
    return *this;
}

} // namespace Quarn::Support
