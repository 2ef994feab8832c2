// The exact numeric value's constructors, its precision and scale and the
// operations that change them, its conversions to integers, floating point
// and the ODBC numeric structure, and the check of raw bytes.
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <sqltypes.h>
#include <type_traits>

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/TDWExactNumericSupport.h"

namespace Quarn::Support {

// The raw layout that the type descriptors of the data store interface
// describe and that typed SQL values copy as bytes.
struct LargeIntegerLayout
{
    // The offsetof checks below rely on this, since offsetof is guaranteed for standard-layout
    // types only.
    static_assert(std::is_standard_layout_v<LargeInteger>);
    static_assert(offsetof(LargeInteger, m_words) == 0);
    // The 14 words of 4 bytes come first; Validate reads the word count at this offset from raw
    // bytes.
    static_assert(offsetof(LargeInteger, m_wordCount) == 56);
    static_assert(sizeof(LargeInteger) == 60);
};
static_assert(std::is_standard_layout_v<TDWExactNumericType>);
// A change in member order or size breaks the build here, before bytes copied under the old layout
// could be read wrongly.
static_assert(offsetof(TDWExactNumericType, m_exponent) == 0);
static_assert(offsetof(TDWExactNumericType, m_magnitude) == 4);
static_assert(offsetof(TDWExactNumericType, m_magnitude) + 56 == 60, "word count at 60");
static_assert(offsetof(TDWExactNumericType, m_sign) == 64);
static_assert(offsetof(TDWExactNumericType, m_invalid) == 65);
// The flag at 65 ends the members at 66, and alignment to 4 rounds that up to 68. Validate demands
// exactly this length.
static_assert(sizeof(TDWExactNumericType) == 68);
// Precision, scale and sign take one byte each and the magnitude 16.
static_assert(sizeof(SQL_NUMERIC_STRUCT) == 19);

namespace TDWExactNumericSupport {

// Puts the value's own text into the message, so a caller has to throw before it changes the
// value.
void ThrowWithText(SupportErrorType in_errorType, const TDWExactNumericType& in_value, const char16_t* in_operation)
{
    const quarn_string text = in_value.ToString(true);
    QUARN_THROW(SupportException(
        SupportError(in_errorType),
        std::vector<quarn_wstring>{quarn_wstring(text.c_str(), static_cast<quarn_int32>(text.size()), ENC_UTF8),
                                   quarn_wstring(in_operation)}));
}

// For errors with no value text to show, such as a text of negative length.
void ThrowNamed(SupportErrorType in_errorType, const char16_t* in_operation)
{
    QUARN_THROW(SupportException(SupportError(in_errorType), std::vector<quarn_wstring>{quarn_wstring(in_operation)}));
}

void ThrowDivisionByZero(const char16_t* in_operation)
{
    QUARN_THROW(SupportException(
        DIAG_DIVISION_BY_ZERO,
        LocalizableDiagnostic(SUPPORT_ERROR, quarn_wstring(u"DivisionByZero"),
                              std::vector<quarn_wstring>{quarn_wstring(in_operation)})));
}

// Brings the magnitude to in_scale by cutting digits, without rounding. It returns false if the
// result does not fit or a negative scale would lose non-zero digits, and out_magnitude is then no
// usable result. 1.25 at scale 1 gives 12 with digits dropped; at scale 4 it gives 12500.
bool ScaleTruncating(const TDWExactNumericType& in_value, quarn_int32 in_scale, LargeInteger& out_magnitude,
                     bool& out_digitsDropped)
{
    // ToSqlNumericStruct passes in_value's own magnitude as the output. That works because after
    // this line only the exponent of in_value is read.
    out_magnitude = in_value.m_magnitude;
    out_digitsDropped = false;
    // m x 10^e at scale s is the integer m x 10^(s + e). The sum is taken in 64 bits so that it
    // cannot overflow before it is clamped.
    const quarn_int32 shift = ClampExponent(static_cast<quarn_int64>(in_scale) + in_value.m_exponent);
    if (shift > 0)
    {
        // ScaleByPow10 reports overflow as true, the opposite of what this function returns.
        return !out_magnitude.ScaleByPow10(shift);
    }
    if (shift < 0)
    {
        LargeInteger remainder;
        out_magnitude.ScaleByPow10(shift, &remainder);
        out_digitsDropped = !remainder.IsZero();
        // Integral digits may be dropped only when they are zeros.
        return !((in_scale < 0) && out_digitsDropped);
    }
    return true;
}

} // namespace TDWExactNumericSupport

namespace TDWExactNumericTypeDetail {

using namespace TDWExactNumericSupport;

// IEEE binary layout of a float or a double.
template <typename Float>
struct BinaryLayout;

template <>
struct BinaryLayout<quarn_double64>
{
    typedef quarn_uint64 Bits;
    static constexpr int FRACTION_BITS = 52;
    static constexpr int EXPONENT_BITS = 11;
    static constexpr int BIAS = 1023;
    // 17 digits are enough to tell any two doubles apart.
    static constexpr quarn_int32 SIGNIFICANT_DIGITS = 17;
};

template <>
struct BinaryLayout<quarn_double32>
{
    typedef quarn_uint32 Bits;
    static constexpr int FRACTION_BITS = 23;
    static constexpr int EXPONENT_BITS = 8;
    static constexpr int BIAS = 127;
    // 9 digits do the same for a float.
    static constexpr quarn_int32 SIGNIFICANT_DIGITS = 9;
};

// The binary value exactly (up to the reductions of SetFromBinary), then
// rounded once to the type's significant digits.
template <typename Float>
void SetFromFloatingPoint(TDWExactNumericType& out_value, Float in_value)
{
    typedef BinaryLayout<Float> Layout;
    // Takes the bits as an integer, so sign, exponent and fraction can be cut out by shift and
    // mask.
    const typename Layout::Bits bits = std::bit_cast<typename Layout::Bits>(in_value);
    constexpr typename Layout::Bits FRACTION_MASK = (typename Layout::Bits(1) << Layout::FRACTION_BITS) - 1;
    constexpr quarn_int32 EXPONENT_MAX = (1 << Layout::EXPONENT_BITS) - 1;
    const quarn_int32 field = static_cast<quarn_int32>((bits >> Layout::FRACTION_BITS) & EXPONENT_MAX);
    const quarn_uint64 fraction = bits & FRACTION_MASK;
    if (EXPONENT_MAX == field)
    {
        // NaN and the infinities have no decimal value.
        QUARN_THROW(SupportException(SupportError(QU_ERR_NUMERIC_VAL_OUT_OF_RANGE)));
    }
    // Both zeros leave the value as constructed, so -0.0 loses its sign.
    if ((0 == field) && (0 == fraction))
    {
        return;
    }
    // Normal numbers have a leading one that is not stored and is added here. Subnormal numbers,
    // with field 0, have none and use the exponent of field 1.
    const quarn_uint64 mantissa = (0 == field) ? fraction : (fraction | (quarn_uint64(1) << Layout::FRACTION_BITS));
    // Makes the value mantissa x 2^binaryExponent with an integer mantissa: 1.0 has field 1023, so
    // 2^52 x 2^-52.
    const quarn_int32 binaryExponent =
        ((0 == field) ? 1 : field) - Layout::BIAS - Layout::FRACTION_BITS;
    // The result is the power of ten that belongs to the magnitude just set; the steps below must
    // keep the two in line.
    quarn_int32 exponent = out_value.m_magnitude.SetFromBinary(mantissa, static_cast<quarn_int16>(binaryExponent));
    const quarn_int32 digits = out_value.m_magnitude.GetDigitCount();
    if (digits > Layout::SIGNIFICANT_DIGITS)
    {
        // Digits cut from the magnitude are added to the exponent, so the value keeps its size.
        // The double nearest to 0.1 ends up as 0.10000000000000001.
        out_value.m_magnitude.RoundByPow10(Layout::SIGNIFICANT_DIGITS - digits);
        exponent += digits - Layout::SIGNIFICANT_DIGITS;
        // A carry out of the last digit (9.99... to 10.00...) leaves one
        // digit too many, a zero.
        if (out_value.m_magnitude.GetDigitCount() > Layout::SIGNIFICANT_DIGITS)
        {
            out_value.m_magnitude.ScaleByPow10(-1);
            ++exponent;
        }
    }
    out_value.m_exponent = exponent;
    // Only the sign bit is left after the shift.
    out_value.m_sign = (0 != (bits >> (Layout::FRACTION_BITS + Layout::EXPONENT_BITS))) ? -1 : 1;
}

// The magnitude of the integral part; false when a positive exponent
// overflows.
bool GetIntegralMagnitude(const TDWExactNumericType& in_value, LargeInteger& out_magnitude)
{
    out_magnitude = in_value.m_magnitude;
    return !out_magnitude.ScaleByPow10(ClampExponent(in_value.m_exponent));
}

// The conversion goes through 64 bits and is then checked against the range of T. A lost fraction
// is not an overflow, so -1.9 gives -1; on overflow the result is 0.
template <typename T>
T GetSignedInteger(const TDWExactNumericType& in_value, bool& out_overflow)
{
    out_overflow = false;
    if (in_value.IsZero())
    {
        return 0;
    }
    LargeInteger magnitude;
    if (!GetIntegralMagnitude(in_value, magnitude))
    {
        out_overflow = true;
        return 0;
    }
    const bool isNegative = in_value.m_sign < 0;
    // The sign goes along because the negative range reaches one further than the positive one.
    const quarn_int64 value = magnitude.GetInt64(isNegative, out_overflow);
    if (out_overflow || (value > std::numeric_limits<T>::max()) || (value < std::numeric_limits<T>::min()))
    {
        out_overflow = true;
        return 0;
    }
    return static_cast<T>(value);
}

// The result counts only while out_overflow is false: 300 read as 8 bits sets the flag and still
// returns the low byte, 44.
template <typename T>
T GetUnsignedInteger(const TDWExactNumericType& in_value, bool& out_overflow)
{
    out_overflow = false;
    if (in_value.IsZero())
    {
        return 0;
    }
    LargeInteger magnitude;
    if (!GetIntegralMagnitude(in_value, magnitude))
    {
        out_overflow = true;
        return 0;
    }
    if (in_value.m_sign < 0)
    {
        // A negative value passes if nothing is left of it after the cut: -0.9 gives 0, -1
        // overflows.
        out_overflow = !magnitude.IsZero();
        return 0;
    }
    const quarn_uint64 value = magnitude.GetUInt64(out_overflow);
    out_overflow = out_overflow || (value > std::numeric_limits<T>::max());
    return static_cast<T>(value);
}

// The type name stands in the message where other errors name the operation.
template <typename T>
T GetUnsignedOrThrow(const TDWExactNumericType& in_value, const char16_t* in_typeName)
{
    bool overflow = false;
    const T value = GetUnsignedInteger<T>(in_value, overflow);
    if (overflow)
    {
        ThrowWithText(QU_ERR_TDW_NUMERIC_RANGE, in_value, in_typeName);
    }
    return value;
}

} // namespace TDWExactNumericTypeDetail

namespace ENT = TDWExactNumericTypeDetail;

// The sign is held apart from the magnitude; 0 gets the sign 1.
TDWExactNumericType::TDWExactNumericType(quarn_int64 in_value)
    : m_magnitude(in_value), m_sign(static_cast<quarn_int8>((in_value < 0) ? -1 : 1))
{
}

TDWExactNumericType::TDWExactNumericType(quarn_int8 in_value, quarn_int16 in_scale)
    : TDWExactNumericType(static_cast<quarn_int64>(in_value))
{
    // A scale is stored as a negated exponent: 125 with scale 2 is 125 x 10^-2, or 1.25. The
    // negation is done in int, so even a scale of -32768 does not overflow.
    m_exponent = -in_scale;
}

TDWExactNumericType::TDWExactNumericType(quarn_int16 in_value, quarn_int16 in_scale)
    : TDWExactNumericType(static_cast<quarn_int64>(in_value))
{
    m_exponent = -in_scale;
}

TDWExactNumericType::TDWExactNumericType(quarn_uint8 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign)
    : TDWExactNumericType(static_cast<quarn_uint64>(in_magnitude), in_scale, in_sign)
{
}

TDWExactNumericType::TDWExactNumericType(quarn_uint16 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign)
    : TDWExactNumericType(static_cast<quarn_uint64>(in_magnitude), in_scale, in_sign)
{
}

TDWExactNumericType::TDWExactNumericType(quarn_uint32 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign)
    : TDWExactNumericType(static_cast<quarn_uint64>(in_magnitude), in_scale, in_sign)
{
}

// The narrower unsigned constructors end here. Only whether in_sign is below zero matters, so 0
// counts as positive.
TDWExactNumericType::TDWExactNumericType(quarn_uint64 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign)
    : m_exponent(-in_scale), m_magnitude(in_magnitude), m_sign(static_cast<quarn_int8>((in_sign < 0) ? -1 : 1))
{
}

TDWExactNumericType::TDWExactNumericType(quarn_double64 in_value)
{
    ENT::SetFromFloatingPoint(*this, in_value);
}

TDWExactNumericType::TDWExactNumericType(quarn_double32 in_value)
{
    ENT::SetFromFloatingPoint(*this, in_value);
}

TDWExactNumericType::TDWExactNumericType(const quarn_wstring& in_value, bool in_throwOnError)
{
    Set(in_value, in_throwOnError);
}

TDWExactNumericType::TDWExactNumericType(const char* in_value, quarn_int32 in_length, bool in_throwOnError)
{
    // A negative length must be stopped here, as the cast below would turn it into a huge one. The
    // message cannot quote the text for the same reason.
    if (in_length < 0)
    {
        if (in_throwOnError)
        {
            ENT::ThrowNamed(QU_ERR_TDW_NUMERIC_STRING, u"ToString");
        }
        m_invalid = true;
        return;
    }
    Set(in_value, static_cast<quarn_size_t>(in_length), in_throwOnError);
}

TDWExactNumericType::TDWExactNumericType(const tagSQL_NUMERIC_STRUCT& in_numeric, quarn_int32 in_scale)
{
    // In the ODBC structure a sign of 1 means positive. The scale comes from in_scale; the one
    // inside the structure is not read.
    Set(in_numeric.val, SQL_MAX_NUMERIC_LEN, 1 == in_numeric.sign, static_cast<quarn_int16>(in_scale), true);
}

// Looks at the digits, not at the scale: 1.00 is 100 x 10^-2, leaves remainder 0 and has no
// fractional part, while 1.05 leaves 5.
bool TDWExactNumericType::HasFractionalPart() const
{
    if (m_exponent >= 0)
    {
        return false;
    }
    // ScaleByPow10 works in place, so it gets a copy.
    LargeInteger magnitude = m_magnitude;
    LargeInteger remainder;
    magnitude.ScaleByPow10(ENT::ClampExponent(m_exponent), &remainder);
    return !remainder.IsZero();
}

TDWExactNumericType& TDWExactNumericType::Negate()
{
    // Zero changes sign too; the writers of text, keys and the ODBC structure take care of a zero
    // with sign -1.
    m_sign = static_cast<quarn_int8>(-m_sign);
    return *this;
}

quarn_int32 TDWExactNumericType::GetPrecision() const
{
    const quarn_int64 digits = m_magnitude.GetDigitCount();
    // Counts digits as a decimal column would: 12 x 10^2 needs 4, 12.5 needs 3, and 5 x 10^-3
    // needs 3 because the zeros behind the point count.
    const quarn_int64 precision = (m_exponent >= 0) ? digits + m_exponent : std::max<quarn_int64>(digits, -static_cast<quarn_int64>(m_exponent));
    return static_cast<quarn_int32>(std::min<quarn_int64>(precision, std::numeric_limits<quarn_int32>::max()));
}

// Cuts without rounding and without telling the caller: 1.259 at scale 2 becomes 1.25. At a
// negative scale it throws rather than lose non-zero digits.
void TDWExactNumericType::SetScale(quarn_int16 in_scale)
{
    // The work is done on a local magnitude, so a throw leaves the value unchanged and its text
    // can go into the message.
    LargeInteger magnitude;
    bool dropped = false;
    if (!ENT::ScaleTruncating(*this, in_scale, magnitude, dropped))
    {
        ENT::ThrowWithText(QU_ERR_TDW_NUMERIC_ARITHMETIC, *this, u"SetScale");
    }
    m_magnitude = magnitude;
    m_exponent = -in_scale;
}

// Unlike SetScale, this rounds and accepts the loss of integral digits: 1.27 at scale 1 becomes
// 1.3, and 1270 at scale -2 becomes 13 x 10^2.
void TDWExactNumericType::Round(quarn_int16 in_scale)
{
    LargeInteger magnitude = m_magnitude;
    if (magnitude.RoundByPow10(ENT::ClampExponent(static_cast<quarn_int64>(in_scale) + m_exponent)))
    {
        ENT::ThrowNamed(QU_ERR_TDW_NUMERIC_ARITHMETIC, u"Round");
    }
    m_magnitude = magnitude;
    m_exponent = -in_scale;
}

// Cuts like SetScale, but a negative scale may drop non-zero integral digits: 1270 at scale -2
// becomes 12 x 10^2, where SetScale throws.
void TDWExactNumericType::Truncate(quarn_int16 in_scale)
{
    LargeInteger magnitude = m_magnitude;
    if (magnitude.ScaleByPow10(ENT::ClampExponent(static_cast<quarn_int64>(in_scale) + m_exponent)))
    {
        ENT::ThrowNamed(QU_ERR_TDW_NUMERIC_ARITHMETIC, u"Truncate");
    }
    m_magnitude = magnitude;
    m_exponent = -in_scale;
}

// Fits the value to a precision and scale, or throws and leaves it and the flag untouched. Lost
// fraction digits are no error and are reported through out_digitsDropped, which may be null.
void TDWExactNumericType::Adjust(quarn_uint16 in_precision, quarn_int16 in_scale, bool* out_digitsDropped)
{
    // A scale above the precision is refused even if the value itself would fit.
    if (static_cast<quarn_int32>(in_precision) < in_scale)
    {
        ENT::ThrowWithText(QU_ERR_TDW_NUMERIC_RANGE, *this, u"Adjust");
    }
    TDWExactNumericType adjusted = *this;
    LargeInteger magnitude;
    bool dropped = false;
    if (!ENT::ScaleTruncating(*this, in_scale, magnitude, dropped))
    {
        ENT::ThrowWithText(QU_ERR_TDW_NUMERIC_ARITHMETIC, *this, u"SetScale");
    }
    adjusted.m_magnitude = magnitude;
    adjusted.m_exponent = -in_scale;
    // Has to follow the scaling, which changes the digit count. For precision 5 and scale 2,
    // 123.456 becomes 12345 and fits, while 1234.5 becomes 123450, six digits, and is refused.
    if (adjusted.GetPrecision() > static_cast<quarn_int32>(in_precision))
    {
        ENT::ThrowWithText(QU_ERR_TDW_NUMERIC_RANGE, *this, u"Adjust");
    }
    *this = adjusted;
    if (out_digitsDropped)
    {
        *out_digitsDropped = dropped;
    }
}

quarn_int8 TDWExactNumericType::GetInt8(bool& out_overflow) const
{
    return ENT::GetSignedInteger<quarn_int8>(*this, out_overflow);
}

quarn_int16 TDWExactNumericType::GetInt16(bool& out_overflow) const
{
    return ENT::GetSignedInteger<quarn_int16>(*this, out_overflow);
}

quarn_int32 TDWExactNumericType::GetInt32(bool& out_overflow) const
{
    return ENT::GetSignedInteger<quarn_int32>(*this, out_overflow);
}

quarn_int64 TDWExactNumericType::GetInt64(bool& out_overflow) const
{
    return ENT::GetSignedInteger<quarn_int64>(*this, out_overflow);
}

quarn_uint8 TDWExactNumericType::GetUInt8(bool& out_overflow) const
{
    return ENT::GetUnsignedInteger<quarn_uint8>(*this, out_overflow);
}

quarn_uint16 TDWExactNumericType::GetUInt16(bool& out_overflow) const
{
    return ENT::GetUnsignedInteger<quarn_uint16>(*this, out_overflow);
}

quarn_uint32 TDWExactNumericType::GetUInt32(bool& out_overflow) const
{
    return ENT::GetUnsignedInteger<quarn_uint32>(*this, out_overflow);
}

quarn_uint64 TDWExactNumericType::GetUInt64(bool& out_overflow) const
{
    return ENT::GetUnsignedInteger<quarn_uint64>(*this, out_overflow);
}

// Throws where the overload with a flag would report overflow.
quarn_uint32 TDWExactNumericType::GetUInt32() const
{
    return ENT::GetUnsignedOrThrow<quarn_uint32>(*this, u"uint32");
}

quarn_uint64 TDWExactNumericType::GetUInt64() const
{
    return ENT::GetUnsignedOrThrow<quarn_uint64>(*this, u"uint64");
}

// Returns the fraction as an integer of in_precision digits, without the sign. 1.05 at precision 3
// has fraction 5 and shift 1 and gives 50, to be read as 050; 1.2345 at precision 2 gives 23 with
// digits dropped.
quarn_uint32 TDWExactNumericType::GetFractionalPart(bool& out_digitsDropped, bool& out_overflow,
                                                    quarn_uint16 in_precision) const
{
    out_digitsDropped = false;
    out_overflow = false;
    if (m_exponent >= 0)
    {
        return 0;
    }
    // The fraction's digits, then brought from -exponent digits to
    // in_precision digits.
    LargeInteger integral = m_magnitude;
    LargeInteger fraction;
    // The remainder is what counts here; the quotient left in integral is not used.
    integral.ScaleByPow10(ENT::ClampExponent(m_exponent), &fraction);
    const quarn_int32 shift = ENT::ClampExponent(static_cast<quarn_int64>(in_precision) + m_exponent);
    LargeInteger dropped;
    if (fraction.ScaleByPow10(shift, &dropped))
    {
        out_overflow = true;
        return 0;
    }
    out_digitsDropped = (shift < 0) && !dropped.IsZero();
    // The result has to fit 32 bits: .5 at precision 10 would be 5000000000, which is too large.
    return fraction.GetUInt32(out_overflow);
}

// Writes the value as digits and a power of ten, such as -125e-2, and has that text parsed, so no
// power of ten is computed in floating point here.
quarn_double64 TDWExactNumericType::GetDouble(bool& out_overflow) const
{
    out_overflow = false;
    if (IsZero())
    {
        return 0.0;
    }
    // Room for the sign, the digits and the 'e'; the last 16 hold the exponent, which takes at
    // most 11 characters.
    char text[1 + LargeInteger::MAX_DIGITS + 1 + 16];
    char* position = text;
    if (m_sign < 0)
    {
        *position++ = '-';
    }
    position += m_magnitude.ToString(position, 0);
    if (0 != m_exponent)
    {
        *position++ = 'e';
        position = std::to_chars(position, text + sizeof(text), m_exponent).ptr;
    }
    const quarn_double64 value = NumberConverter::ConvertStringToFloatingPoint<quarn_double64>(
        text, static_cast<quarn_size_t>(position - text), true);
    // A value too large for a double comes back as infinity, and that is what sets the flag.
    out_overflow = std::isinf(value);
    return value;
}

quarn_double64 TDWExactNumericType::GetDouble() const
{
    bool overflow = false;
    const quarn_double64 value = GetDouble(overflow);
    if (overflow)
    {
        ENT::ThrowWithText(QU_ERR_TDW_NUMERIC_RANGE, *this, u"double");
    }
    return value;
}

// Builds the float from its bits. For 1.0 the biased exponent is 127, which gives 0x3F800000.
quarn_double32 TDWExactNumericType::GetFloat(bool& out_overflow) const
{
    out_overflow = false;
    if (IsZero())
    {
        return 0.0f;
    }
    quarn_int16 binaryExponent = 0;
    const quarn_uint32 mantissa = m_magnitude.GetFloatMantissa(m_exponent, binaryExponent);
    const quarn_int32 biased = binaryExponent + 127;
    // The mask removes the leading one, which the format implies. A biased exponent of 0 or less
    // is stored as field 0, the mark of a subnormal number.
    const quarn_uint32 magnitudeBits =
        (static_cast<quarn_uint32>(std::max(biased, 0)) << 23) | (mantissa & 0x7FFFFFu);
    // Field 255 would mean infinity or NaN. Bits of zero mean that a non-zero value is too small
    // for a float, which is reported as overflow too.
    if ((biased >= 255) || (0 == magnitudeBits))
    {
        out_overflow = true;
        return 0.0f;
    }
    return std::bit_cast<quarn_double32>(magnitudeBits | ((m_sign < 0) ? 0x80000000u : 0u));
}

// Rescales a copy, checks the precision, then writes the structure. After an overflow sign, scale
// and precision are not set, so the caller must test out_overflow before reading out_numeric.
void TDWExactNumericType::ToSqlNumericStruct(tagSQL_NUMERIC_STRUCT& out_numeric, quarn_uint16 in_precision,
                                             quarn_int16 in_scale, bool& out_overflow, bool& out_digitsDropped) const
{
    out_overflow = false;
    out_digitsDropped = false;
    TDWExactNumericType copy = *this;
    if (copy.m_exponent != -static_cast<quarn_int32>(in_scale))
    {
        // The structure holds its scale in one signed byte, so a scale that calls for a conversion
        // is first brought into that range.
        const quarn_int16 scale = static_cast<quarn_int16>(std::clamp<quarn_int32>(in_scale, -128, 127));
        // False also covers non-zero digits lost at a negative scale, so those come out as
        // overflow and not just as dropped digits.
        if (!ENT::ScaleTruncating(copy, scale, copy.m_magnitude, out_digitsDropped))
        {
            out_overflow = true;
            return;
        }
        copy.m_exponent = -scale;
    }
    if (copy.GetPrecision() > static_cast<quarn_int32>(in_precision))
    {
        out_overflow = true;
        return;
    }
    quarn_uint8 digits = 0;
    // The structure has 16 bytes for the magnitude, so a value that passes the precision check can
    // still overflow here.
    copy.m_magnitude.ToSqlNumericMagnitude(out_numeric.val, digits, out_overflow);
    if (out_overflow)
    {
        return;
    }
    // A zero has no sign, whatever sign the value it was worked out from
    // had (ROUND(-0.4, 0), 0 * -1.5, -0.4 read at scale 0): 1, as for 0.
    out_numeric.sign = ((1 == m_sign) || copy.m_magnitude.IsZero()) ? 1 : 0;
    out_numeric.scale = static_cast<SQLSCHAR>(copy.GetScale());
    // Reports the precision asked for, not the number of digits the value has.
    out_numeric.precision = static_cast<SQLCHAR>(in_precision);
}

// Checks raw bytes before they are used as a value: an oversized word count would lead reads past
// the word array, and the code expects the sign to be 1 or -1.
void TDWExactNumericType::Validate(const void* in_data, quarn_size_t in_length)
{
    // The bytes come from outside the value classes: a wrong length is an
    // invalid value, not a programming error.
    if ((nullptr == in_data) || (sizeof(TDWExactNumericType) != in_length))
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_INVALID_NUMERIC)));
    }
    quarn_uint16 wordCount = 0;
    quarn_int8 sign = 0;
    // Copied out byte by byte because in_data need not be aligned; no object is formed from the
    // bytes here.
    std::memcpy(&wordCount, static_cast<const quarn_uint8*>(in_data) + offsetof(TDWExactNumericType, m_magnitude) + 56,
                sizeof(wordCount));
    std::memcpy(&sign, static_cast<const quarn_uint8*>(in_data) + offsetof(TDWExactNumericType, m_sign), sizeof(sign));
    if ((wordCount > LargeInteger::WORD_ARRAY_SIZE) || ((1 != sign) && (-1 != sign)))
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_INVALID_NUMERIC)));
    }
}

// Reads a magnitude with its lowest byte first. The bytes 39 30 (hex) make 0x3039, which is 12345,
// and with scale 2 the value is 123.45.
void TDWExactNumericType::Set(const quarn_uint8* in_bytes, quarn_int16 in_length, bool in_isPositive,
                              quarn_int16 in_scale, bool in_throwOnError)
{
    // Every word of the magnitude: a value of 134 digits may need all 56 bytes.
    constexpr quarn_int16 MAX_MAGNITUDE_BYTES = 4 * LargeInteger::WORD_ARRAY_SIZE;
    // Also keeps the loop below within the 14 words.
    if ((in_length < 0) || (in_length > MAX_MAGNITUDE_BYTES))
    {
        if (in_throwOnError)
        {
            QUARN_THROW(SupportException(
                SupportError(QU_ERR_TDW_NUMERIC_RANGE),
                std::vector<quarn_wstring>{
                    quarn_wstring((in_length < 0) ? u"Negative value length" : u"Value length out-of-range"),
                    quarn_wstring(u"Set")}));
        }
        m_invalid = true;
        return;
    }
    // Must start as zeros: the bytes are merged in with OR, and the last word may be filled only
    // in part.
    quarn_uint32 words[LargeInteger::WORD_ARRAY_SIZE] = {};
    for (quarn_int16 i = 0; i < in_length; ++i)
    {
        words[i / 4] |= static_cast<quarn_uint32>(in_bytes[i]) << (8 * (i % 4));
    }
    // Rounds up to whole words, so 5 bytes make 2 words and a length of 0 makes none.
    m_magnitude = LargeInteger(words, static_cast<quarn_uint16>((in_length + 3) / 4));
    m_exponent = -in_scale;
    m_sign = in_isPositive ? 1 : -1;
}

} // namespace Quarn::Support
