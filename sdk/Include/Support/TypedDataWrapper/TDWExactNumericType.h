// TDWExactNumericType: the value of the SQL NUMERIC and DECIMAL types.
//
// sign x magnitude x 10^exponent, with a 448-bit magnitude (LargeInteger); a
// plain value structure without virtual operations, copied by value and
// carried as raw bytes between layers (its layout is fixed: exponent at 0,
// magnitude words at 4, word count at 60, sign at 64, invalid flag at 65,
// 68 bytes).  The representation is not canonical: 1.50 (150, -2) and 1.5
// (15, -1) are equal values of different scale, and a zero may carry the
// sign -1; every comparison, test, text, sort key and hash treats them as
// the value they stand for.
//
// Nothing allocates except the operations that build a text (ToString and
// the parameters of a thrown exception).
#pragma once

#include <span>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/LargeInteger.h"

struct tagSQL_NUMERIC_STRUCT;

namespace Quarn::Support {

struct TDWExactNumericType
{
    // Parsing and addition keep at most this many significant digits.
    static constexpr quarn_int32 MAX_NUMERIC_DIGITS = 134;

    // GetSortKey's buffer, and the longest key it writes (sign, four
    // exponent bytes, 68 digit bytes, terminator).
    static constexpr quarn_size_t SORTKEY_BUFFER_LENGTH = 140;
    static constexpr quarn_size_t MAX_SORTKEY_LENGTH = 74;

    // ToCharKey's buffer: sign, 135 digits, 'E' and a 32-bit exponent.
    static constexpr quarn_size_t CHAR_KEY_BUFFER_LENGTH = 150;

    // Zero with exponent 0 and sign +1.
    TDWExactNumericType() = default;

    // Exponent 0; sign -1 for a negative value and the magnitude its
    // absolute value.
    explicit TDWExactNumericType(quarn_int8 in_value) : TDWExactNumericType(static_cast<quarn_int64>(in_value)) {}
    explicit TDWExactNumericType(quarn_int16 in_value) : TDWExactNumericType(static_cast<quarn_int64>(in_value)) {}
    explicit TDWExactNumericType(quarn_int32 in_value) : TDWExactNumericType(static_cast<quarn_int64>(in_value)) {}
    explicit TDWExactNumericType(quarn_int64 in_value);
    explicit TDWExactNumericType(quarn_uint8 in_value) : m_magnitude(in_value) {}
    explicit TDWExactNumericType(quarn_uint16 in_value) : m_magnitude(in_value) {}
    explicit TDWExactNumericType(quarn_uint32 in_value) : m_magnitude(in_value) {}
    explicit TDWExactNumericType(quarn_uint64 in_value) : m_magnitude(in_value) {}

    // The value with exponent -in_scale.
    TDWExactNumericType(quarn_int8 in_value, quarn_int16 in_scale);
    TDWExactNumericType(quarn_int16 in_value, quarn_int16 in_scale);

    // An unsigned magnitude, exponent -in_scale, negative when in_sign is.
    TDWExactNumericType(quarn_uint8 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign);
    TDWExactNumericType(quarn_uint16 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign);
    TDWExactNumericType(quarn_uint32 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign);
    TDWExactNumericType(quarn_uint64 in_magnitude, quarn_int16 in_scale, quarn_int16 in_sign);

    // The binary value rounded once to 17 (double) or 9 (float) significant
    // digits, half away from zero; trailing zeros are kept (the double 0.1
    // is 10000000000000001 x 10^-17).  NaN and the infinities throw
    // SupportException "NumericValOutOfRange".
    explicit TDWExactNumericType(quarn_double64 in_value);
    explicit TDWExactNumericType(quarn_double32 in_value);

    // Text (see FromString); with in_throwOnError false a failure leaves the
    // value invalid instead of throwing.
    TDWExactNumericType(const quarn_wstring& in_value, bool in_throwOnError);
    TDWExactNumericType(const char* in_value, quarn_int32 in_length, bool in_throwOnError);

    // Reads a key of GetSortKey back: the value with its trailing zeros
    // removed (the scale is not kept).  A key that GetSortKey cannot have
    // written leaves the value invalid.
    TDWExactNumericType(const quarn_uint8* in_sortKeyBuff, quarn_size_t in_sortKeyLength);

    // From an ODBC numeric structure: its 16 magnitude bytes, positive when
    // its sign byte is 1, with the scale given here (the structure's own
    // precision and scale are not read).
    TDWExactNumericType(const tagSQL_NUMERIC_STRUCT& in_numeric, quarn_int32 in_scale);

    // Copy and assignment both keep the invalid flag.
    TDWExactNumericType(const TDWExactNumericType& in_other) = default;
    TDWExactNumericType& operator=(const TDWExactNumericType& in_other) = default;

    // ---- state ----
    bool IsZero() const { return m_magnitude.IsZero(); }
    bool IsPositive() const { return (1 == m_sign) || IsZero(); }
    bool IsValid() const { return !m_invalid; }
    // Whether dividing by 10^-exponent leaves a remainder: 1.50 has one,
    // 2.00 none.
    bool HasFractionalPart() const;
    TDWExactNumericType& Negate();

    quarn_int32 GetScale() const { return -m_exponent; }
    quarn_int32 GetExponent() const { return m_exponent; }
    quarn_int8 GetSign() const { return m_sign; }
    const LargeInteger& GetMagnitude() const { return m_magnitude; }

    // Digits of the magnitude plus a positive exponent, or the larger of the
    // digits and the scale: 0.05 has 2, 1200 (12 x 10^2) has 4.
    quarn_int32 GetPrecision() const;

    // ---- scale ----
    // Truncating toward zero.  Throws "TDWNumericArithmeticError" (the
    // value's text, "SetScale") on overflow, or when a negative scale would
    // drop non-zero integral digits (12345 to scale -2); the value is then
    // unchanged.
    void SetScale(quarn_int16 in_scale);
    // Half away from zero; "TDWNumericArithmeticError" ("Round") on overflow.
    void Round(quarn_int16 in_scale);
    // Truncating, integral digits included; "TDWNumericArithmeticError"
    // ("Truncate") on overflow.
    void Truncate(quarn_int16 in_scale);
    // SetScale, then the precision must fit; otherwise (or for a precision
    // below the scale) "TDWNumericOutOfRangeError" (the value's text,
    // "Adjust").  out_digitsDropped tells whether non-zero digits were cut.
    void Adjust(quarn_uint16 in_precision, quarn_int16 in_scale, bool* out_digitsDropped = nullptr);

    // ---- integers: truncated toward zero; out of range sets the flag ----
    quarn_int8 GetInt8(bool& out_overflow) const;
    quarn_int16 GetInt16(bool& out_overflow) const;
    quarn_int32 GetInt32(bool& out_overflow) const;
    quarn_int64 GetInt64(bool& out_overflow) const;
    // A negative value gives 0, without overflow only when its integral part
    // is zero (-0.9); otherwise the low bits of the magnitude.
    quarn_uint8 GetUInt8(bool& out_overflow) const;
    quarn_uint16 GetUInt16(bool& out_overflow) const;
    quarn_uint32 GetUInt32(bool& out_overflow) const;
    quarn_uint64 GetUInt64(bool& out_overflow) const;
    // Out of range throws "TDWNumericOutOfRangeError" (text, "uint32"/"uint64").
    quarn_uint32 GetUInt32() const;
    quarn_uint64 GetUInt64() const;

    // The first in_precision digits after the point as an integer (1.2345
    // with 2 gives 23, 1.5 with 3 gives 500).
    quarn_uint32 GetFractionalPart(bool& out_digitsDropped, bool& out_overflow, quarn_uint16 in_precision) const;

    // ---- floating point ----
    // Through the locale-free text-to-double conversion of "digits e exp";
    // an infinite result sets the flag (or throws "TDWNumericOutOfRangeError"
    // with the value's text and "double").
    quarn_double64 GetDouble(bool& out_overflow) const;
    quarn_double64 GetDouble() const;
    // From the 24-bit mantissa; overflow, and a non-zero value that comes out
    // as zero, set the flag.
    quarn_double32 GetFloat(bool& out_overflow) const;

    // ---- ODBC numeric structure ----
    // At in_scale (truncating) and in_precision: a precision or magnitude
    // that does not fit sets out_overflow; out_digitsDropped reports cut
    // non-zero digits.
    void ToSqlNumericStruct(tagSQL_NUMERIC_STRUCT& out_numeric, quarn_uint16 in_precision, quarn_int16 in_scale,
                            bool& out_overflow, bool& out_digitsDropped) const;

    // Raw bytes of another layer: a word count above 14 or a sign other than
    // 1 and -1 throws SupportException "InvalidNumeric".
    static void Validate(const void* in_data, quarn_size_t in_length);

    // ---- comparison and arithmetic ----
    static quarn_int32 Compare(const TDWExactNumericType& in_left, const TDWExactNumericType& in_right);
    bool operator==(const TDWExactNumericType& in_other) const { return 0 == Compare(*this, in_other); }
    bool operator!=(const TDWExactNumericType& in_other) const { return 0 != Compare(*this, in_other); }
    bool operator<(const TDWExactNumericType& in_other) const { return Compare(*this, in_other) < 0; }
    bool operator<=(const TDWExactNumericType& in_other) const { return Compare(*this, in_other) <= 0; }
    bool operator>(const TDWExactNumericType& in_other) const { return Compare(*this, in_other) > 0; }
    bool operator>=(const TDWExactNumericType& in_other) const { return Compare(*this, in_other) >= 0; }
    bool operator==(quarn_int32 in_value) const { return *this == TDWExactNumericType(in_value); }
    bool operator<(quarn_int32 in_value) const { return *this < TDWExactNumericType(in_value); }
    bool operator>(quarn_int32 in_value) const { return *this > TDWExactNumericType(in_value); }
    bool operator>=(quarn_int32 in_value) const { return *this >= TDWExactNumericType(in_value); }

    // Sums align to the smaller exponent and keep at most 134 digits
    // ("TDWNumericArithmeticError", "+"); products may use all 135.
    TDWExactNumericType operator+(const TDWExactNumericType& in_other) const;
    TDWExactNumericType operator+(quarn_int32 in_value) const;
    TDWExactNumericType operator-(const TDWExactNumericType& in_other) const;
    TDWExactNumericType operator*(const TDWExactNumericType& in_other) const;
    TDWExactNumericType operator*(quarn_int32 in_value) const;
    TDWExactNumericType operator*(quarn_uint32 in_value) const;
    TDWExactNumericType operator*(quarn_uint64 in_value) const;
    // A zero divisor, whatever the dividend, throws the division error
    // (SupportException "DivisionByZero", SQLSTATE 22012).  The quotient
    // keeps 134 - (divisor digits) or one more significant digits,
    // truncated: callers round it to the scale they need.
    TDWExactNumericType operator/(const TDWExactNumericType& in_other) const;
    TDWExactNumericType operator/(quarn_uint64 in_value) const;
    // The remainder takes the dividend's sign; a zero divisor is the
    // division error too.
    TDWExactNumericType operator%(const TDWExactNumericType& in_other) const;
    TDWExactNumericType& operator+=(const TDWExactNumericType& in_other);
    TDWExactNumericType& operator/=(const TDWExactNumericType& in_other);

    // ---- text ----
    // [sign] digits with at most one point [e|E exponent], no blanks.
    // Failures are SupportExceptions with the text and "ToString":
    // "TDWNumericStringError" for a malformed text (a lone sign included),
    // "TDWNumericOutOfRangeError" beyond 134 significant digits (the value
    // is then invalid); a malformed exponent throws the number converter's
    // exception.
    void FromString(const char* in_value, quarn_size_t in_length);
    void Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError);
    void Set(const quarn_wstring& in_value, bool in_throwOnError);

    // The buffer ToCharArray needs, NUL included.
    quarn_size_t GetCharArraySize(bool in_keepLeadingZero) const;
    // The text at the value's own scale, never in exponent notation; zero
    // without a sign ("0", "0.000").  Returns the length without the NUL.
    quarn_size_t ToCharArray(std::span<char> out_buffer, bool in_keepLeadingZero) const;
    quarn_string ToString(bool in_keepLeadingZero) const;

    // The canonical text of the value: equal values of any scale give the
    // same text ("1.5" for 1.50, "150" for 15 x 10^1, "0" for every zero),
    // distinct values distinct texts.  Values whose plain text would not be
    // short are written as their digits without trailing zeros, 'E' and the
    // exponent.  out_buffer holds CHAR_KEY_BUFFER_LENGTH characters; returns
    // the length (no NUL).
    quarn_size_t ToCharKey(std::span<char> out_buffer) const;

    // The byte-range hash of the canonical text: equal values hash equally.
    quarn_uint64 Hash(quarn_uint32 in_seed) const;
    static quarn_uint64 Hash(const TDWExactNumericType& in_value, quarn_uint32 in_seed)
    {
        return in_value.Hash(in_seed);
    }

    // ---- sort key ----
    // Order-preserving bytes (unsigned bytewise order is the value order;
    // equal values give equal keys); returns the length, at most
    // MAX_SORTKEY_LENGTH.  The buffer holds SORTKEY_BUFFER_LENGTH bytes.
    quarn_size_t GetSortKey(quarn_uint8* out_sortKeyBuffer, quarn_size_t in_lengthSortKeyBuffer) const;

    // ---- magnitude bytes ----
    // Little-endian; true when the buffer was too small.
    bool GetBytes(quarn_uint8* out_buffer, quarn_int64& io_size) const { return m_magnitude.GetBytes(out_buffer, io_size); }
    quarn_int16 GetByteLength() const { return static_cast<quarn_int16>(4 * m_magnitude.GetWordCount()); }

    // From little-endian magnitude bytes (at most 56, the 14 words of the
    // magnitude, which 134 digits may fill).  A negative or too long
    // length throws SupportException "TDWNumericOutOfRangeError" with
    // in_throwOnError, and leaves the value invalid without it.
    void Set(const quarn_uint8* in_bytes, quarn_int16 in_length, bool in_isPositive, quarn_int16 in_scale,
             bool in_throwOnError);

    quarn_int32 m_exponent = 0;
    LargeInteger m_magnitude;
    quarn_int8 m_sign = 1;
    bool m_invalid = false;
};

} // namespace Quarn::Support
