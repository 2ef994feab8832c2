// The external forms of the exact numeric value: the decimal text it reads
// and writes, the canonical text that it hashes, the order-preserving sort
// key and its reader.  Each works on the magnitude's digits, written once
// into a buffer on the stack.
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Support/Exceptions/SupportException.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/TDWExactNumericSupport.h"
#include "TypedDataWrapper/TDWValueSupport.h"

namespace Quarn::Support {

namespace TDWExactNumericTextDetail {

using namespace TDWExactNumericSupport;

// Bounds the length of a fraction and, where the text has an exponent part, the final exponent in
// both directions.
constexpr quarn_int32 MAX_EXPONENT_TEXT = 32767;

// A rejected text: the text as given and "ToString".
[[noreturn]] void ThrowTextError(SupportErrorType in_errorType, const char* in_text, quarn_size_t in_length)
{
    QUARN_THROW(SupportException(
        SupportError(in_errorType),
        std::vector<quarn_wstring>{quarn_wstring(in_text, static_cast<quarn_int32>(in_length), ENC_UTF8),
                                   quarn_wstring(u"ToString")}));
}

// The magnitude's digits without trailing zeros.
struct NormalDigits
{
    // Dropped trailing zeros stay in the buffer, so readers must stop at m_count.
    char m_digits[LargeInteger::MAX_DIGITS + 2];
    quarn_size_t m_count;        // digits kept
    quarn_int64 m_exponent;      // the exponent of the last digit kept
    quarn_int64 m_adjusted;      // exponent + all digits: where the point stands
};

// Callers deal with zero before they come here. 12.00, held as 1200 x 10^-2, gives count 2,
// exponent 0 and adjusted 2; 12 held as 12 x 10^0 gives the same three, which is what lets the
// keys ignore the scale.
void GetNormalDigits(const TDWExactNumericType& in_value, NormalDigits& out_digits)
{
    const quarn_size_t all = in_value.m_magnitude.ToString(out_digits.m_digits, 0);
    quarn_size_t count = all;
    // Keeps at least one digit, so the count cannot reach zero.
    while ((count > 1) && ('0' == out_digits.m_digits[count - 1]))
    {
        --count;
    }
    out_digits.m_count = count;
    out_digits.m_exponent = static_cast<quarn_int64>(in_value.m_exponent) + static_cast<quarn_int64>(all - count);
    // Counts all digits, dropped zeros included: each zero dropped raises m_exponent by one and
    // lowers m_count by one, so this sum equals m_exponent + m_count.
    out_digits.m_adjusted = static_cast<quarn_int64>(in_value.m_exponent) + static_cast<quarn_int64>(all);
}

// The added one keeps nibbles at 1 to 10, so a pair of digits is at least 0x11 and stays above the
// 0x00 that ends a positive sort key.
inline quarn_uint8 DigitNibble(char in_digit)
{
    QUARN_ASSERT(('0' <= in_digit) && (in_digit <= '9'));
    return static_cast<quarn_uint8>(in_digit - '0' + 1);
}

} // namespace TDWExactNumericTextDetail

namespace ENX = TDWExactNumericTextDetail;

// Accepts an optional sign, digits with an optional point, and an optional exponent part; "5." and
// ".5" both pass, blanks do not. The text is first measured as index ranges, and the magnitude and
// exponent are assigned at the end, so a rejected text leaves those two as they were, though
// m_sign may have changed.
void TDWExactNumericType::FromString(const char* in_value, quarn_size_t in_length)
{
    // Has to come before the sign test, which reads the first character.
    if (0 == in_length)
    {
        ENX::ThrowTextError(QU_ERR_TDW_NUMERIC_STRING, in_value, in_length);
    }
    quarn_size_t position = 0;
    m_sign = 1;
    if (('-' == in_value[0]) || ('+' == in_value[0]))
    {
        // "-0" keeps the sign -1 on a zero magnitude; the writers below test IsZero before they
        // look at the sign.
        m_sign = ('-' == in_value[0]) ? -1 : 1;
        ++position;
    }
    const quarn_size_t integralStart = position;
    while ((position < in_length) && TDWValueSupport::IsDigit(in_value[position]))
    {
        ++position;
    }
    const quarn_size_t integralEnd = position;
    // Without a point the fraction starts and ends here, so its length is 0 in the sums below.
    quarn_size_t fractionStart = position;
    const bool hasPoint = (position < in_length) && ('.' == in_value[position]);
    if (hasPoint)
    {
        fractionStart = ++position;
        while ((position < in_length) && TDWValueSupport::IsDigit(in_value[position]))
        {
            ++position;
        }
    }
    const quarn_size_t fractionEnd = position;
    // No digit at all: a lone sign, a lone point, letters.
    if ((integralStart == integralEnd) && (fractionStart == fractionEnd))
    {
        ENX::ThrowTextError(QU_ERR_TDW_NUMERIC_STRING, in_value, in_length);
    }
    bool hasExponentPart = false;
    if (position < in_length)
    {
        // Anything but an exponent part (a second point, a blank, a letter).
        if (('e' != in_value[position]) && ('E' != in_value[position]))
        {
            ENX::ThrowTextError(QU_ERR_TDW_NUMERIC_STRING, in_value, in_length);
        }
        // Position now stands on the 'e'; the number behind it is converted after the digits have
        // passed their range check.
        hasExponentPart = true;
    }
    const quarn_size_t fractionLength = fractionEnd - fractionStart;
    if (fractionLength > static_cast<quarn_size_t>(ENX::MAX_EXPONENT_TEXT))
    {
        ENX::ThrowTextError(QU_ERR_TDW_NUMERIC_STRING, in_value, in_length);
    }

    // The significant digits: from the first non-zero one to the end of the
    // run, the point removed, so that the value has the scale the text is
    // written with (1200 is 1200, 1.2E+3 is 12 x 10^2); only an integer
    // without a point whose trailing zeros take it past the digits held
    // gives them to the exponent.
    quarn_size_t first = integralStart;
    while ((first < integralEnd) && ('0' == in_value[first]))
    {
        ++first;
    }
    // Zeros behind the point are leading zeros only if the integral part has no other digit:
    // 0.0012 leaves the digits 12, while 10.05 needs all of 1005.
    quarn_size_t fractionFirst = fractionStart;
    if (first == integralEnd)
    {
        while ((fractionFirst < fractionEnd) && ('0' == in_value[fractionFirst]))
        {
            ++fractionFirst;
        }
    }
    // Counts the whole fraction, skipped and trailing zeros included: 0.0012 is 12 x 10^-4 and
    // 1.20 is 120 x 10^-2.
    quarn_int64 exponent = hasPoint ? -static_cast<quarn_int64>(fractionLength) : 0;
    quarn_size_t integralLast = integralEnd;
    if (!hasPoint && ((integralEnd - first) > static_cast<quarn_size_t>(MAX_NUMERIC_DIGITS)))
    {
        // Takes all trailing zeros, not just the excess, and so leaves the shortest run of digits
        // to be measured below.
        while ((integralLast > first) && ('0' == in_value[integralLast - 1]))
        {
            --integralLast;
        }
        exponent = static_cast<quarn_int64>(integralEnd - integralLast);
    }
    const quarn_size_t integralDigits = integralLast - first;
    const quarn_size_t fractionDigits = (first == integralEnd) ? (fractionEnd - fractionFirst) : fractionLength;
    const quarn_size_t significant = integralDigits + fractionDigits;
    // Too many digits are refused, not rounded. Unlike the syntax errors, this one also marks the
    // value invalid before it throws.
    if (significant > static_cast<quarn_size_t>(MAX_NUMERIC_DIGITS))
    {
        m_invalid = true;
        ENX::ThrowTextError(QU_ERR_TDW_NUMERIC_RANGE, in_value, in_length);
    }
    if (hasExponentPart)
    {
        const quarn_int16 exponentPart =
            NumberConverter::ConvertStringToInt16(in_value + position + 1, in_length - position - 1, true);
        // The limit applies to the sum, not to the part as written: 1.25e3 gives -2 + 3 = 1, so
        // 125 x 10^1, while 1.5e-32767 gives -32768 and is refused.
        exponent += exponentPart;
        if ((exponent > ENX::MAX_EXPONENT_TEXT) || (exponent < -ENX::MAX_EXPONENT_TEXT))
        {
            ENX::ThrowTextError(QU_ERR_TDW_NUMERIC_STRING, in_value, in_length);
        }
    }
    // A zero still keeps its exponent: 0.00 is stored with exponent -2 and is written back as
    // 0.00.
    if (0 == significant)
    {
        m_magnitude = LargeInteger();
    }
    else if (0 == fractionDigits)
    {
        // Here the digits lie side by side in the input and need no copy.
        m_magnitude.FromString(in_value + first, integralDigits);
    }
    else
    {
        char digits[MAX_NUMERIC_DIGITS];
        std::memcpy(digits, in_value + first, integralDigits);
        // Joins the two runs without the point. Counting back from the fraction's end skips its
        // leading zeros, and the check of significant above keeps both copies inside the buffer.
        std::memcpy(digits + integralDigits, in_value + fractionEnd - fractionDigits, fractionDigits);
        m_magnitude.FromString(digits, significant);
    }
    m_exponent = static_cast<quarn_int32>(exponent);
    // Makes an object usable again that an earlier text had left invalid.
    m_invalid = false;
}

// Without in_throwOnError a bad text shows in m_invalid alone, so the caller has to test it; the
// magnitude and exponent may still be those of the previous value. Exceptions other than
// ErrorException pass through.
void TDWExactNumericType::Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError)
{
    if (in_throwOnError)
    {
        FromString(in_value, in_length);
        return;
    }
    try
    {
        FromString(in_value, in_length);
    }
    catch (const ErrorException&)
    {
        m_invalid = true;
    }
}

void TDWExactNumericType::Set(const quarn_wstring& in_value, bool in_throwOnError)
{
    const quarn_string text = TDWValueSupport::ToUtf8(in_value);
    Set(text.c_str(), text.size(), in_throwOnError);
}

// An upper bound that includes the terminator, not the exact length.
quarn_size_t TDWExactNumericType::GetCharArraySize(bool /*in_keepLeadingZero*/) const
{
    if (IsZero())
    {
        // "0" and the terminator, or "0." with one zero per scale digit and the terminator:
        // exponent -2 needs 5 for "0.00".
        return (m_exponent >= 0) ? 2 : static_cast<quarn_size_t>(3 - static_cast<quarn_int64>(m_exponent));
    }
    const quarn_int64 exponent = m_exponent;
    // The 4 covers sign, leading zero, point and terminator. 5 x 10^-2 gives 1 + 2 + 4 = 7, enough
    // for "-0.05" and its end.
    return static_cast<quarn_size_t>(m_magnitude.GetDigitCount() + ((exponent < 0) ? -exponent : exponent) + 4);
}

// Returns the length without the terminator. A zero is written without a sign and with its leading
// zero, whatever in_keepLeadingZero says.
quarn_size_t TDWExactNumericType::ToCharArray(std::span<char> out_buffer, bool in_keepLeadingZero) const
{
    QUARN_ASSERT(out_buffer.data());
    QUARN_ASSERT(out_buffer.size() >= GetCharArraySize(in_keepLeadingZero));
    char* current = out_buffer.data();
    if (IsZero())
    {
        *current++ = '0';
        if (m_exponent < 0)
        {
            *current++ = '.';
            const quarn_size_t zeros = static_cast<quarn_size_t>(-static_cast<quarn_int64>(m_exponent));
            std::memset(current, '0', zeros);
            current += zeros;
        }
    }
    else
    {
        if (m_sign < 0)
        {
            *current++ = '-';
        }
        if (m_exponent < 0)
        {
            // With no digit before the point, the zero has to be written here: 5 x 10^-2 has 2 >=
            // 1 and becomes 0.05, while 12 x 10^-1 has 1 < 2 and already starts with a digit.
            if (in_keepLeadingZero && (-static_cast<quarn_int64>(m_exponent) >= m_magnitude.GetDigitCount()))
            {
                *current++ = '0';
            }
            current += m_magnitude.ToString(current, -m_exponent);
        }
        else
        {
            current += m_magnitude.ToString(current, 0);
            // A positive exponent is written out as zeros, so 12 x 10^2 reads 1200 and its scale
            // cannot be told from the text.
            std::memset(current, '0', static_cast<quarn_size_t>(m_exponent));
            current += m_exponent;
        }
    }
    QUARN_ASSERT(current < out_buffer.data() + out_buffer.size());
    *current = '\0';
    return static_cast<quarn_size_t>(current - out_buffer.data());
}

quarn_string TDWExactNumericType::ToString(bool in_keepLeadingZero) const
{
    quarn_string text(GetCharArraySize(in_keepLeadingZero), '\0');
    // Cuts the string from the upper bound to the length written, which also drops the terminator.
    text.resize(ToCharArray(std::span<char>(text.data(), text.size()), in_keepLeadingZero));
    return text;
}

// The key is not terminated; the returned length is its only end. Zeros of any sign and scale
// share the key "0".
quarn_size_t TDWExactNumericType::ToCharKey(std::span<char> out_buffer) const
{
    QUARN_ASSERT(out_buffer.data());
    QUARN_ASSERT(out_buffer.size() >= CHAR_KEY_BUFFER_LENGTH);
    char* current = out_buffer.data();
    if (IsZero())
    {
        *current = '0';
        return 1;
    }
    // Trailing zeros go first, so equal values of any scale and any length
    // write the same text.
    ENX::NormalDigits digits;
    ENX::GetNormalDigits(*this, digits);
    if (m_sign < 0)
    {
        *current++ = '-';
    }
    const quarn_int64 exponent = digits.m_exponent;
    const quarn_int64 count = static_cast<quarn_int64>(digits.m_count);
    // Tests the normalised count and exponent, so equal values take the same form; testing the
    // stored ones could give one value two keys. The 2 stands for sign and point.
    if (count + ((exponent < 0) ? -exponent : exponent) + 2 < LargeInteger::MAX_DIGITS)
    {
        if (exponent >= 0)
        {
            std::memcpy(current, digits.m_digits, digits.m_count);
            current += digits.m_count;
            std::memset(current, '0', static_cast<quarn_size_t>(exponent));
            current += exponent;
        }
        else if (count > -exponent)
        {
            // 125 x 10^-2 has 3 + -2 = 1 integral digit and gives 1.25.
            const quarn_size_t integral = static_cast<quarn_size_t>(count + exponent);
            std::memcpy(current, digits.m_digits, integral);
            current[integral] = '.';
            std::memcpy(current + integral + 1, digits.m_digits + integral, static_cast<quarn_size_t>(-exponent));
            current += count + 1;
        }
        else
        {
            *current++ = '.';
            // Pads between the point and the digits, with no zero before the point: 5 x 10^-3
            // gives .005.
            std::memset(current, '0', static_cast<quarn_size_t>(-exponent - count));
            current += -exponent - count;
            std::memcpy(current, digits.m_digits, digits.m_count);
            current += digits.m_count;
        }
    }
    else
    {
        // Digits, 'E' and the exponent: plain texts never hold an 'E'.
        std::memcpy(current, digits.m_digits, digits.m_count);
        current += digits.m_count;
        *current++ = 'E';
        current = std::to_chars(current, out_buffer.data() + out_buffer.size(), exponent).ptr;
    }
    return static_cast<quarn_size_t>(current - out_buffer.data());
}

// Hashes the canonical key, so 1.5 and 1.50 hash alike under the same seed.
quarn_uint64 TDWExactNumericType::Hash(quarn_uint32 in_seed) const
{
    char key[CHAR_KEY_BUFFER_LENGTH];
    const quarn_size_t length = ToCharKey(key);
    return DSIBinaryHasher::Hash(key, length, in_seed);
}

// Keys compare as unsigned bytes: sign, exponent in four bytes, digit pairs, end byte. 12.5 has
// digits 125 and adjusted 2, so it gives 01 80 00 00 02 23 61 00; -12.5 gives 00 7F FF FF FD DC 9E
// FF.
quarn_size_t TDWExactNumericType::GetSortKey(quarn_uint8* out_sortKeyBuffer, quarn_size_t in_lengthSortKeyBuffer) const
{
    QUARN_ASSERT(out_sortKeyBuffer);
    QUARN_ASSERT(in_lengthSortKeyBuffer >= SORTKEY_BUFFER_LENGTH);
    if (IsZero())
    {
        // Below every positive key (whose exponent bytes are never all zero)
        // and above every negative one.
        const quarn_uint8 zero[6] = {1, 0, 0, 0, 0, 0};
        std::memcpy(out_sortKeyBuffer, zero, sizeof(zero));
        return sizeof(zero);
    }
    ENX::NormalDigits digits;
    ENX::GetNormalDigits(*this, digits);
    QUARN_ASSERT(digits.m_count <= LargeInteger::MAX_DIGITS);
    const quarn_uint8 invert = (m_sign < 0) ? 0xFF : 0x00;
    out_sortKeyBuffer[0] = (m_sign < 0) ? 0 : 1;
    // Flipping the top bit turns signed order into unsigned order: -1 becomes 0x7FFFFFFF, just
    // below the 0x80000000 of 0.
    const quarn_uint32 adjusted = static_cast<quarn_uint32>(static_cast<quarn_int32>(digits.m_adjusted)) ^ 0x80000000u;
    TDWValueSupport::PutBigEndian32(out_sortKeyBuffer + 1, (m_sign < 0) ? ~adjusted : adjusted);
    quarn_size_t length = 5;
    for (quarn_size_t i = 0; i < digits.m_count; i += 2)
    {
        const quarn_uint8 high = ENX::DigitNibble(digits.m_digits[i]);
        // An odd count is filled up with a zero digit. The reader can tell it from a real one
        // because the last digit kept is not zero.
        const quarn_uint8 low = (i + 1 < digits.m_count) ? ENX::DigitNibble(digits.m_digits[i + 1]) : ENX::DigitNibble('0');
        out_sortKeyBuffer[length++] = static_cast<quarn_uint8>(((high << 4) | low) ^ invert);
    }
    // Orders a number against a longer one that starts with the same digits: 1.2 ends 23 00 and
    // sorts below 1.234 with 23 45 00. For negatives, 0xFF reverses that.
    out_sortKeyBuffer[length++] = invert;
    return length;
}

// Undoes GetSortKey. A malformed key does not throw but sets m_invalid, and the scale the value
// once had is lost: the key of 12.50 comes back as 125 x 10^-1.
TDWExactNumericType::TDWExactNumericType(const quarn_uint8* in_sortKeyBuff, quarn_size_t in_sortKeyLength)
{
    QUARN_ASSERT(in_sortKeyBuff);
    QUARN_ASSERT(in_sortKeyLength >= (sizeof(quarn_uint8) + sizeof(quarn_uint32) + 1));
    const bool isNegative = (1 != in_sortKeyBuff[0]);
    const quarn_uint8 invert = isNegative ? 0xFF : 0x00;
    const quarn_uint32 raw = TDWValueSupport::GetBigEndian32(in_sortKeyBuff + 1);
    const quarn_int32 adjusted = static_cast<quarn_int32>((isNegative ? ~raw : raw) ^ 0x80000000u);
    // Five bytes in front and one at the end hold no digits; a length below 6 would wrap around
    // here.
    const quarn_size_t digitBytes = in_sortKeyLength - 6;
    if (0 == digitBytes)
    {
        // Only zero has no digits.
        m_invalid = (0 != raw) || isNegative;
        return;
    }
    // Also bounds the loop below, which writes two characters per byte into digits.
    if ((in_sortKeyBuff[0] > 1) || (digitBytes > (LargeInteger::MAX_DIGITS + 1) / 2))
    {
        m_invalid = true;
        return;
    }
    char digits[LargeInteger::MAX_DIGITS + 1];
    quarn_size_t count = 0;
    for (quarn_size_t i = 0; i < digitBytes; ++i)
    {
        const quarn_uint8 pair = in_sortKeyBuff[5 + i] ^ invert;
        for (const quarn_int32 nibble : {pair >> 4, pair & 0x0F})
        {
            // DigitNibble yields 1 to 10, so 0 and 11 to 15 cannot come from a written key.
            if ((nibble < 1) || (nibble > 10))
            {
                m_invalid = true;
                return;
            }
            digits[count++] = static_cast<char>('0' + nibble - 1);
        }
    }
    // The last digit of an odd count is the padding zero.
    if ('0' == digits[count - 1])
    {
        --count;
    }
    // GetSortKey starts with a non-zero digit, so a leading zero marks a foreign key.
    if ((count > LargeInteger::MAX_DIGITS) || ('0' == digits[0]))
    {
        m_invalid = true;
        return;
    }
    m_magnitude.FromString(digits, count);
    // The reverse of m_adjusted: for 12.5, 2 - 3 = -1.
    m_exponent = static_cast<quarn_int32>(static_cast<quarn_int64>(adjusted) - static_cast<quarn_int64>(count));
    m_sign = isNegative ? -1 : 1;
}

} // namespace Quarn::Support
