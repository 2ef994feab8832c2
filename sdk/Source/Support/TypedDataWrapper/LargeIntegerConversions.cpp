// The large integer's conversions: decimal digit text in and out (nine digits
// per base-10^9 chunk), a binary floating-point mantissa and exponent into a
// decimal magnitude and exponent, and a decimal magnitude and exponent into a
// single-precision mantissa.  Nothing here allocates.
#include "Support/TypedDataWrapper/LargeInteger.h"

#include <bit>
#include <cstring>
#include <algorithm>

#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/LargeIntegerWords.h"

namespace Quarn::Support {

namespace LargeIntegerConversionsDetail {

using namespace LargeIntegerWords;

// Up to nine digits, already checked.
inline Word FastStringToInt(const char* in_digits, quarn_size_t in_length)
{
    Word value = 0;
    for (quarn_size_t i = 0; i < in_length; ++i)
    {
        value = value * 10 + static_cast<Word>(in_digits[i] - '0');
    }
    return value;
}

// The two digits of n, from 0 to 99, start at offset 2n, so one lookup replaces two divisions.
constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Nine digits, zero padded.
inline void WriteNineDigits(char* out_text, Word in_chunk)
{
    const Word high = in_chunk / 10000000u; // first two digits (0 to 99)
    Word low = in_chunk % 10000000u;        // seven digits
    std::memcpy(out_text, DIGIT_PAIRS + 2 * high, 2);
    out_text[8] = static_cast<char>('0' + low % 10);
    low /= 10;
    for (int i = 6; i >= 2; i -= 2)
    {
        std::memcpy(out_text + i, DIGIT_PAIRS + 2 * (low % 100), 2);
        low /= 100;
    }
}

// The digits of a chunk without padding; returns their count.
inline quarn_size_t WriteChunk(char* out_text, Word in_chunk)
{
    // Starts at 1 so that a chunk of 0 still writes one digit.
    quarn_size_t digits = 1;
    while ((digits < 9) && (in_chunk >= SMALL_POWERS_OF_TEN[digits]))
    {
        ++digits;
    }
    for (quarn_size_t i = digits; i > 0; --i)
    {
        out_text[i - 1] = static_cast<char>('0' + in_chunk % 10);
        in_chunk /= 10;
    }
    return digits;
}

// Needs a non-zero top word. For 2^32, words {0, 1}, it is 32 + 1 = 33.
quarn_uint32 BitLength(const Word* in_words, quarn_uint16 in_count)
{
    return (0 == in_count) ? 0 : 32u * (in_count - 1u) + (32u - std::countl_zero(in_words[in_count - 1]));
}

// The value shifted right by in_shift bits, at least 33 of its bits kept.
quarn_uint64 BitsFrom(const LargeInteger& in_value, quarn_uint32 in_shift)
{
    // Joins two neighbouring words and shifts within them, so bits above that 64-bit window are
    // not returned. Words past the capacity read as zero.
    const quarn_uint32 index = in_shift / 32;
    const quarn_uint64 low = (index < CAPACITY) ? in_value.GetWord(static_cast<quarn_uint16>(index)) : 0;
    const quarn_uint64 high = (index + 1 < CAPACITY) ? in_value.GetWord(static_cast<quarn_uint16>(index + 1)) : 0;
    return ((high << 32) | low) >> (in_shift % 32);
}

bool TestBit(const LargeInteger& in_value, quarn_uint32 in_bit)
{
    return (in_bit / 32 < CAPACITY) && (0 != ((in_value.GetWord(static_cast<quarn_uint16>(in_bit / 32)) >>
                                                (in_bit % 32)) & 1u));
}

// in_value x 2^in_bits; the caller keeps the result within 14 words.
LargeInteger ShiftLeft(const LargeInteger& in_value, quarn_uint32 in_bits)
{
    Word words[CAPACITY] = {};
    const quarn_uint32 wordShift = in_bits / 32;
    const quarn_uint32 bitShift = in_bits % 32;
    for (quarn_int32 i = in_value.GetWordCount() - 1; i >= 0; --i)
    {
        // Widened first, so the bits pushed out of the word stay in the upper half and go to the
        // next word.
        const quarn_uint64 shifted = static_cast<quarn_uint64>(in_value.GetWord(static_cast<quarn_uint16>(i)))
                                     << bitShift;
        const quarn_uint32 low = i + wordShift;
        QUARN_ASSERT(low < CAPACITY);
        // Combined by OR because a word can receive two parts: its own shifted low bits and the
        // spill from the word below, which occupy different bits.
        words[low] |= static_cast<Word>(shifted);
        if (0 != (shifted >> 32))
        {
            QUARN_ASSERT(low + 1 < CAPACITY);
            words[low + 1] |= static_cast<Word>(shifted >> 32);
        }
    }
    return LargeInteger(words, CAPACITY);
}

// Brings the value to 19 significant digits, rounding half up; returns the
// number of digits dropped.
quarn_int32 ReduceTo19Digits(LargeInteger& io_value)
{
    const quarn_int32 dropped = io_value.GetDigitCount() - 19;
    if (dropped > 0)
    {
        // Rounding up a run of nines gives 10^19, which has 20 digits but is below 2^64, so the
        // result still fits in two words. SetFromBinary depends on that.
        io_value.RoundByPow10(-dropped);
        return dropped;
    }
    return 0;
}

} // namespace LargeIntegerConversionsDetail

namespace LIC = LargeIntegerConversionsDetail;

LargeInteger::LargeInteger(const char* in_digits, quarn_size_t in_length)
{
    FromString(in_digits, in_length);
}

void LargeInteger::FromString(const char* in_digits, quarn_size_t in_length)
{
    if (0 == in_length)
    {
        LIC::ThrowInvalidArgument(u"FromString", __FILE__, __LINE__);
    }
    // Checks the whole text before any conversion, because FastStringToInt takes its characters
    // unchecked.
    for (quarn_size_t i = 0; i < in_length; ++i)
    {
        if ((in_digits[i] < '0') || (in_digits[i] > '9'))
        {
            LIC::ThrowInvalidArgument(u"FromString", __FILE__, __LINE__);
        }
    }
    // Leading zeros add nothing; what remains past 135 digits cannot fit.
    while ((in_length > 1) && ('0' == *in_digits))
    {
        ++in_digits;
        --in_length;
    }
    if (in_length > MAX_DIGITS)
    {
        LIC::ThrowArithmetic(u"RadixTwoConversion");
    }
    LIC::Word words[LIC::CAPACITY] = {};
    quarn_uint16 count = 0;
    // The odd-sized chunk goes first so that each later one has exactly nine digits and one factor
    // of 10^9 serves them all: 1234567890123 is read as 1234, then 567890123.
    quarn_size_t chunk = in_length % 9;
    if (0 == chunk)
    {
        chunk = 9;
    }
    for (quarn_size_t position = 0; position < in_length; position += chunk, chunk = 9)
    {
        // Still needed after the length check, as the largest 135-digit numbers exceed 14 words.
        // The work is done in a local array, so a throw leaves this value as it was.
        if (!LIC::MultiplyAddWordInPlace(words, count, LIC::TEN_TO_NINE, LIC::FastStringToInt(in_digits + position, chunk)))
        {
            LIC::ThrowArithmetic(u"RadixTwoConversion");
        }
    }
    std::memcpy(m_words.data(), words, sizeof(words));
    m_wordCount = count;
}

// Writes the digits with in_fracDigitCount of them after the point, ends them with a null
// character and returns the length without it. There is no size argument: the buffer must hold the
// larger of digit count and in_fracDigitCount, plus two.
quarn_size_t LargeInteger::ToString(char* out_string, quarn_int32 in_fracDigitCount) const
{
    // Zero is written as a plain 0 whatever the number of fraction digits.
    if (0 == m_wordCount)
    {
        out_string[0] = '0';
        out_string[1] = '\0';
        return 1;
    }
    LIC::Word words[LIC::CAPACITY];
    std::memcpy(words, m_words.data(), sizeof(words));
    quarn_uint16 count = m_wordCount;
    LIC::Word chunks[16];
    quarn_size_t chunkCount = 0;
    // Each division takes off the lowest nine digits, so the chunks are stored in reverse. It
    // destroys its input, hence the copy. Fifteen chunks cover 135 digits.
    while (count > 0)
    {
        chunks[chunkCount++] = LIC::DivideWordInPlace<LIC::TEN_TO_NINE>(words, count);
    }
    char digits[MAX_DIGITS + 9];
    // Only the highest chunk goes without padding; in the others leading zeros are digits of the
    // number.
    quarn_size_t length = LIC::WriteChunk(digits, chunks[chunkCount - 1]);
    for (quarn_size_t i = chunkCount - 1; i > 0; --i, length += 9)
    {
        LIC::WriteNineDigits(digits + length, chunks[i - 1]);
    }
    if (in_fracDigitCount <= 0)
    {
        std::memcpy(out_string, digits, length);
        out_string[length] = '\0';
        return length;
    }
    const quarn_size_t fraction = static_cast<quarn_size_t>(in_fracDigitCount);
    // 12345 with two fraction digits gives 123.45 and returns 6.
    if (length > fraction)
    {
        const quarn_size_t integral = length - fraction;
        std::memcpy(out_string, digits, integral);
        out_string[integral] = '.';
        std::memcpy(out_string + integral + 1, digits + integral, fraction);
        out_string[length + 1] = '\0';
        return length + 1;
    }
    // No digit is left for the integral part and none is written: 5 with three fraction digits
    // gives .005 and returns 4.
    out_string[0] = '.';
    std::memset(out_string + 1, '0', fraction - length);
    std::memcpy(out_string + 1 + fraction - length, digits, length);
    out_string[fraction + 1] = '\0';
    return fraction + 1;
}

// Turns in_mantissa x 2^in_binaryExponent into this value times ten to the returned exponent. Long
// shifts drop digits beyond 19 on the way and raise the exponent to match, so such results are
// rounded.
quarn_int16 LargeInteger::SetFromBinary(quarn_uint64 in_mantissa, quarn_int16 in_binaryExponent)
{
    *this = LargeInteger(in_mantissa);
    if (0 == in_mantissa)
    {
        return 0;
    }
    quarn_int32 decimalExponent = 0;
    if (in_binaryExponent > 0)
    {
        // Whole words first; twelve at a time is a multiplication by 2^384,
        // which a two-word value survives within 14 words.
        quarn_int32 wordShift = in_binaryExponent / 32;
        const quarn_uint32 bitShift = in_binaryExponent % 32;
        // An exponent of 971 is 30 words and 11 bits: two passes here, then 6 words, then the 11
        // bits.
        for (; wordShift >= 12; wordShift -= 12)
        {
            *this = LIC::ShiftLeft(*this, 32 * 12);
            decimalExponent += LIC::ReduceTo19Digits(*this);
        }
        if (wordShift > 0)
        {
            *this = LIC::ShiftLeft(*this, 32 * wordShift);
            if (LIC::CAPACITY == m_wordCount)
            {
                decimalExponent += LIC::ReduceTo19Digits(*this);
            }
        }
        // Adds at most one word: two words, up to eleven more and this one stay within 14.
        if (bitShift > 0)
        {
            *this = LIC::ShiftLeft(*this, bitShift);
        }
    }
    else if (in_binaryExponent < 0)
    {
        // M x 2^-E = M x 5^E x 10^-E, in steps of 5^165.
        quarn_int32 exponent = -static_cast<quarn_int32>(in_binaryExponent);
        // Compares with greater than, so at least 1 remains for the lookup after the loop. For
        // 1074 six passes leave 84.
        for (; exponent > static_cast<quarn_int32>(POWERS_OF_FIVE_COUNT); exponent -= POWERS_OF_FIVE_COUNT)
        {
            *this = *this * g_largeIntegerPowersOfFive[POWERS_OF_FIVE_COUNT - 1];
            decimalExponent -= POWERS_OF_FIVE_COUNT;
            // 5^165 fills 12 words, so the value must be back at two words before the next
            // product.
            decimalExponent += LIC::ReduceTo19Digits(*this);
        }
        *this = *this * g_largeIntegerPowersOfFive[exponent - 1];
        decimalExponent -= exponent;
    }
    return static_cast<quarn_int16>(decimalExponent);
}

// Rounds this value times 10^in_decimalExponent to a float. A normal result has 24 bits with the
// top one set and stands for mantissa x 2^(exponent - 23). Exponent -127 marks zero and
// subnormals, 128 an overflow.
quarn_uint32 LargeInteger::GetFloatMantissa(quarn_int32 in_decimalExponent, quarn_int16& out_binaryExponent) const
{
    constexpr quarn_int16 ZERO_EXPONENT = -127;
    constexpr quarn_int16 OVERFLOW_EXPONENT = 128;
    out_binaryExponent = ZERO_EXPONENT;
    if (IsZero())
    {
        return 0;
    }
    // Nineteen significant digits are far more than a float holds; beyond
    // 10^40 a float overflows, below 10^-46 it is zero.
    LargeInteger value = *this;
    // Held in 64 bits so that adding digit counts to an extreme exponent cannot overflow.
    quarn_int64 exponent = in_decimalExponent;
    const quarn_int32 digits = value.GetDigitCount();
    if (digits > 19)
    {
        value.ScaleByPow10(19 - digits);
        exponent += digits - 19;
    }
    // The value lies between 10^(magnitude - 1) and 10^magnitude. The two bounds also limit the
    // work below: the exponent stays between -65 and 39, within the table and the 14 words.
    const quarn_int64 magnitude = exponent + value.GetDigitCount();
    if (magnitude > 40)
    {
        out_binaryExponent = OVERFLOW_EXPONENT;
        return 0;
    }
    if (magnitude < -46)
    {
        return 0;
    }
    // N x 2^-shift is the value, with N holding 25 bits or more.
    LargeInteger n;
    quarn_int32 shift = 0;
    if (exponent >= 0)
    {
        n = value;
        n.ScaleByPow10(static_cast<quarn_int32>(exponent));
    }
    else
    {
        const LargeInteger& divisor = g_largeIntegerPowersOfTen[-exponent - 1];
        // Shifts far enough for the quotient to have at least 26 bits: 24 to keep and one to round
        // on. For 0.1, value 1 over 10, the shift is 4 - 1 + 26 = 29 and n is 2^29 / 10 =
        // 53687091, of 26 bits.
        shift = std::max<quarn_int32>(0, static_cast<quarn_int32>(LIC::BitLength(divisor.GetWords(), divisor.GetWordCount())) -
                                             static_cast<quarn_int32>(LIC::BitLength(value.GetWords(), value.GetWordCount())) +
                                             26);
        n = LIC::ShiftLeft(value, shift) / divisor;
    }
    const quarn_int32 bits = static_cast<quarn_int32>(LIC::BitLength(n.GetWords(), n.GetWordCount()));
    // The position of n's top bit, less the shift. For 0.1 it is 26 - 1 - 29 = -4.
    quarn_int32 binaryExponent = bits - 1 - shift;
    if (binaryExponent > -127)
    {
        quarn_uint64 mantissa = 0;
        if (bits <= 24)
        {
            mantissa = static_cast<quarn_uint64>(n.GetWord(0)) << (24 - bits);
        }
        else
        {
            mantissa = LIC::BitsFrom(n, bits - 24) & 0xFFFFFFu;
            // Rounding half up needs only the highest dropped bit, so the remainder lost in the
            // division does not matter. For 0.1, 53687091 >> 2 is 13421772, the next bit is set
            // and the mantissa becomes 13421773.
            if (LIC::TestBit(n, bits - 25))
            {
                ++mantissa;
            }
            // Rounding up 0xFFFFFF carries into a 25th bit; halving restores 24 bits and the
            // exponent takes the factor of two.
            if (mantissa >= (1u << 24))
            {
                mantissa >>= 1;
                ++binaryExponent;
            }
        }
        out_binaryExponent = static_cast<quarn_int16>(std::min<quarn_int32>(binaryExponent, OVERFLOW_EXPONENT));
        return static_cast<quarn_uint32>(mantissa);
    }
    // Subnormal: units of 2^-149, rounded half up on the last bit dropped.
    const quarn_int32 dropped = shift - 149;
    quarn_uint64 mantissa = (dropped >= bits) ? 0 : LIC::BitsFrom(n, dropped);
    // Also applies when every bit was dropped: if dropped equals bits, n's top bit is tested here
    // and the result rounds up to one unit.
    if ((dropped >= 1) && LIC::TestBit(n, dropped - 1))
    {
        ++mantissa;
    }
    // Rounding reached 2^23 units, which is 2^-126, the smallest normal float, so the exponent
    // must change from the subnormal mark.
    if (mantissa >= (1u << 23))
    {
        out_binaryExponent = -126;
    }
    return static_cast<quarn_uint32>(mantissa);
}

} // namespace Quarn::Support
