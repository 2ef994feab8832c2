// LargeInteger: the unsigned magnitude of the exact numeric values.
//
// At most 448 bits in fourteen 32-bit words, least significant word first,
// with the count of words in use; normalised (the top word in use is not
// zero, zero has count 0) and zero above the count.  Plain data, copied by
// value, no heap memory.  Every operation gives the exact result or reports
// overflow (an exception, or a flag for the scaling and integer getters);
// nothing wraps silently.  The constant tables of powers of ten and five
// that the decimal work reads are built at compile time.
#pragma once

#include <array>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn::Support {

class LargeInteger
{
public:
    static constexpr quarn_uint16 WORD_ARRAY_SIZE = 14;

    // 2^448 - 1 has 135 decimal digits; 10^134 is the largest power of ten
    // that fits.
    static constexpr quarn_uint16 MAX_DIGITS = 135;

    constexpr LargeInteger() = default;

    LargeInteger(const quarn_uint8& in_value) : LargeInteger(static_cast<quarn_uint32>(in_value)) {}
    LargeInteger(const quarn_uint16& in_value) : LargeInteger(static_cast<quarn_uint32>(in_value)) {}
    LargeInteger(const quarn_uint32& in_value);
    LargeInteger(const quarn_uint64& in_value);
    // The magnitude of the value (the most negative one gives 2^31, 2^63).
    LargeInteger(const quarn_int32& in_value);
    LargeInteger(const quarn_int64& in_value);

    // The first in_wordCount words (at most WORD_ARRAY_SIZE); high zero words
    // are dropped.
    LargeInteger(const quarn_uint32* in_words, quarn_uint16 in_wordCount);

    // A constant table entry: the first in_wordCount (1 to 14) of the words,
    // the others zero.
    constexpr LargeInteger(quarn_uint16 in_wordCount, const std::array<quarn_uint32, WORD_ARRAY_SIZE>& in_words)
        : m_wordCount(in_wordCount)
    {
        for (quarn_uint16 i = 0; i < in_wordCount; ++i)
        {
            m_words[i] = in_words[i];
        }
    }

    // Decimal digits only (FromString).
    LargeInteger(const char* in_digits, quarn_size_t in_length);

    // -1, 0 or 1: more words in use is larger, then the top words decide.
    static quarn_int32 Compare(const LargeInteger& in_left, const LargeInteger& in_right);
    bool operator==(const LargeInteger& in_other) const { return 0 == Compare(*this, in_other); }
    bool operator<(const LargeInteger& in_other) const { return Compare(*this, in_other) < 0; }
    bool operator>(const LargeInteger& in_other) const { return Compare(*this, in_other) > 0; }
    bool operator>(quarn_int32 in_value) const;

    bool IsZero() const;

    // Sums and products past 14 words throw SupportException
    // "TDWNumericArithmeticError" ("Add" or "Multiply"); a subtrahend larger
    // than the minuend and a zero divisor throw InvalidArgumentException
    // "InvalidArgumentParam" ("Subtract", "Divide", "Modulus").  A throwing
    // operator changes neither operand.
    LargeInteger operator+(const LargeInteger& in_other) const;
    LargeInteger operator-(const LargeInteger& in_other) const;
    LargeInteger operator*(const LargeInteger& in_other) const;
    LargeInteger operator*(quarn_uint32 in_factor) const;
    LargeInteger operator*(quarn_uint64 in_factor) const;
    LargeInteger& operator*=(const LargeInteger& in_other);
    // Truncated toward zero.
    LargeInteger operator/(const LargeInteger& in_divisor) const;
    LargeInteger operator%(const LargeInteger& in_divisor) const;

    // Adds one word in place (the "Add" overflow rule).
    void AddWord(quarn_uint32 in_value);

    // Decimal digits; 1 for zero.
    quarn_uint16 GetDigitCount() const;

    // Multiplies by 10^in_exponent when it is positive, divides by
    // 10^-in_exponent (truncating) when it is negative, storing the exact
    // value of the dropped digits in out_remainder when one is asked for.
    // Returns true when a multiplication needs a fifteenth word; the value
    // is then unusable.  Dividing never overflows.
    bool ScaleByPow10(quarn_int32 in_exponent, LargeInteger* out_remainder = nullptr);

    // As ScaleByPow10, but a division rounds half up.
    bool RoundByPow10(quarn_int32 in_exponent);

    // The value negated when in_isNegative; out of the type's range (the
    // negative side holds one more) sets out_overflow and gives 0.
    quarn_int8 GetInt8(bool in_isNegative, bool& out_overflow) const;
    quarn_int16 GetInt16(bool in_isNegative, bool& out_overflow) const;
    quarn_int32 GetInt32(bool in_isNegative, bool& out_overflow) const;
    quarn_int64 GetInt64(bool in_isNegative, bool& out_overflow) const;

    // Out of range sets out_overflow; the low bits are returned in any case.
    quarn_uint8 GetUInt8(bool& out_overflow) const;
    quarn_uint16 GetUInt16(bool& out_overflow) const;
    quarn_uint32 GetUInt32(bool& out_overflow) const;
    quarn_uint64 GetUInt64(bool& out_overflow) const;

    // The bytes of the words, least significant first.  With fewer than
    // 4 x count bytes of room, fills the room and returns true; else stores
    // 4 x count in io_size and returns false.
    bool GetBytes(quarn_uint8* out_buffer, quarn_int64& io_size) const;

    // The 16 value bytes of an ODBC numeric structure and the digit count.
    // More than 4 words writes nothing and sets out_overflow; more than 38
    // digits writes the bytes and sets it.
    void ToSqlNumericMagnitude(quarn_uint8* out_value, quarn_uint8& out_precision, bool& out_overflow) const;

    // SupportException "InvalidNumeric" for a word count of 15 or more (raw
    // bytes received from elsewhere).
    void Validate() const;

    // Decimal digits only, no sign, point or blank.  An empty text or another
    // character throws InvalidArgumentException ("FromString"); a value past
    // 14 words throws "TDWNumericArithmeticError" ("RadixTwoConversion").
    void FromString(const char* in_digits, quarn_size_t in_length);

    // Writes the digits, with a point before the last in_fracDigitCount of
    // them when that is positive (zeros padded after the point, none before
    // it: 5 with 2 gives ".05"), and a NUL; returns the length without the
    // NUL.  Zero is "0" in every case.  The buffer holds the digits, the
    // point and the padding zeros: MAX_DIGITS + 2 + in_fracDigitCount.
    quarn_size_t ToString(char* out_string, quarn_int32 in_fracDigitCount) const;

    // Sets the value so that value x 10^(result) approximates
    // in_mantissa x 2^in_binaryExponent: exact unless the binary exponent
    // is 384 or more or below -165, where intermediate values keep 19
    // significant digits.
    quarn_int16 SetFromBinary(quarn_uint64 in_mantissa, quarn_int16 in_binaryExponent);

    // The 24-bit single-precision mantissa (leading one at bit 23, or a
    // subnormal mantissa with the exponent -127) and binary exponent of
    // value x 10^in_decimalExponent.  Zero gives 0 and -127.
    quarn_uint32 GetFloatMantissa(quarn_int32 in_decimalExponent, quarn_int16& out_binaryExponent) const;

    constexpr quarn_uint16 GetWordCount() const { return m_wordCount; }
    constexpr quarn_uint32 GetWord(quarn_uint16 in_index) const { return m_words[in_index]; }
    constexpr const quarn_uint32* GetWords() const { return m_words.data(); }

private:
    friend struct LargeIntegerLayout;

    std::array<quarn_uint32, WORD_ARRAY_SIZE> m_words{};
    quarn_uint16 m_wordCount = 0;
};

// 10^1 to 10^134 (entry n - 1 holds 10^n) and 5^1 to 5^165 (entry n - 1
// holds 5^n).  There is no entry for the exponent 0.
inline constexpr quarn_size_t POWERS_OF_TEN_COUNT = 134;
inline constexpr quarn_size_t POWERS_OF_FIVE_COUNT = 165;
extern const std::array<LargeInteger, POWERS_OF_TEN_COUNT> g_largeIntegerPowersOfTen;
extern const std::array<LargeInteger, POWERS_OF_FIVE_COUNT> g_largeIntegerPowersOfFive;

// The decimal digits of 2^(32 (count - 1) + bits) - 1, indexed by word count
// (1 to 14) and bit length of the top word (0 to 32): a first guess of a
// digit count that one comparison with a power of ten corrects.
extern const std::array<std::array<quarn_uint8, 33>, LargeInteger::WORD_ARRAY_SIZE + 1> g_largeIntegerDigitEstimates;

} // namespace Quarn::Support
