// Floating point to and from text: the number converter's float and double
// members, quarn_strtod over fast_float, and the driver's own double-to-text
// routine.  Nothing here reads the process locale: parsing is fast_float
// with '.' as the decimal point, and the rare wide-magnitude texts come from
// std::to_chars, which prints what "%.*g" prints in the "C" locale.
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_strtod.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <fast_float/fast_float.h>

#include "Support/Exceptions/NumberConversionException.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"
#include "Support/SupportConstants.h"
#include "buf.h"
#include "quarn_trace.h"

namespace Quarn::Support {

namespace FloatTextDetail {

constexpr quarn_size_t MIN_BUFFER_LENGTH = 25;
constexpr quarn_uint16 MAX_PRECISION = 17;

constexpr quarn_double64 s_powersOfTen[MAX_PRECISION + 1] = {
    1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
constexpr quarn_double64 s_negativePowersOfTen[MAX_PRECISION + 1] = {
    1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17};
constexpr quarn_uint64 s_integerPowersOfTen[MAX_PRECISION + 1] = {1ull,
                                                                  10ull,
                                                                  100ull,
                                                                  1000ull,
                                                                  10000ull,
                                                                  100000ull,
                                                                  1000000ull,
                                                                  10000000ull,
                                                                  100000000ull,
                                                                  1000000000ull,
                                                                  10000000000ull,
                                                                  100000000000ull,
                                                                  1000000000000ull,
                                                                  10000000000000ull,
                                                                  100000000000000ull,
                                                                  1000000000000000ull,
                                                                  10000000000000000ull,
                                                                  100000000000000000ull};

inline bool IsBlank(char in_c)
{
    return (' ' == in_c) || (('\t' <= in_c) && (in_c <= '\r'));
}

inline char AsciiLower(char in_c)
{
    return (('A' <= in_c) && (in_c <= 'Z')) ? static_cast<char>(in_c - 'A' + 'a') : in_c;
}

// The first in_length characters of in_text equal the start of in_word, in
// any letter case, the comparison stopping at a NUL of either.
bool StartsWordIgnoringCase(const char* in_text, quarn_size_t in_length, const char* in_word)
{
    for (quarn_size_t i = 0; i < in_length; ++i)
    {
        if (AsciiLower(in_text[i]) != AsciiLower(in_word[i]))
        {
            return false;
        }
        if ('\0' == in_text[i])
        {
            return true;
        }
    }
    return true;
}

// The special words; true with *out_value set when the text is one.
bool ParseSpecialWord(const char* in_text, quarn_size_t in_length, quarn_double64& out_value)
{
    if ((in_length < 3) || (in_length > 9))
    {
        return false;
    }
    const char first = AsciiLower(('-' == in_text[0]) ? in_text[1] : in_text[0]);
    if (('i' != first) && ('n' != first))
    {
        return false;
    }
    if (StartsWordIgnoringCase(in_text, in_length, Constants::s_narrowInfinity))
    {
        out_value = std::numeric_limits<quarn_double64>::infinity();
        return true;
    }
    if ((in_length >= 4) && StartsWordIgnoringCase(in_text, in_length, Constants::s_narrowNegativeInfinity))
    {
        out_value = -std::numeric_limits<quarn_double64>::infinity();
        return true;
    }
    if ((3 == in_length) && StartsWordIgnoringCase(in_text, in_length, Constants::s_narrowNaN))
    {
        out_value = std::numeric_limits<quarn_double64>::quiet_NaN();
        return true;
    }
    return false;
}

// fast_float of this release reports no range errors: a finite decimal text
// that came out infinite overflowed, one with a non-zero digit that came
// out zero underflowed.
bool IsOutOfRange(const char* in_first, const char* in_last, quarn_double64 in_value)
{
    const char* p = in_first;
    if ((p < in_last) && ('-' == *p))
    {
        ++p;
    }
    if ((p == in_last) || !((('0' <= *p) && (*p <= '9')) || ('.' == *p)))
    {
        return false; // "inf", "nan" and their kin
    }
    if (std::isinf(in_value))
    {
        return true;
    }
    if (0.0 == in_value)
    {
        for (; (p < in_last) && ('e' != *p) && ('E' != *p); ++p)
        {
            if (('1' <= *p) && (*p <= '9'))
            {
                return true;
            }
        }
    }
    return false;
}

// The number of characters of the text, without its NUL.
quarn_size_t CountDigits(quarn_uint64 in_value)
{
    quarn_size_t count = 0;
    for (; 0 != in_value; in_value /= 10)
    {
        ++count;
    }
    return count;
}

template <typename T>
std::string FloatingPointToString(T in_value)
{
    char buffer[FLOATING_POINT_TEXT_BUFFER];
    const quarn_size_t count = WriteFloatingPointText(in_value, buffer);
    return std::string(buffer, count);
}

} // namespace FloatTextDetail

template <typename T>
quarn_size_t DoubleToCharArrayHelper(T in_value, quarn_uint16 in_precision, char* out_buffer,
                                     quarn_size_t in_bufferLen)
{
    QUARN_ASSERT(out_buffer);
    if (in_bufferLen < FloatTextDetail::MIN_BUFFER_LENGTH)
    {
        QUARN_TRACE(1, "in_bufferLen=%zu", in_bufferLen);
        QUARN_THROW(NumberConversionInvalidDataException(quarn_wstring(u"NumToStrConvFailed")));
    }
    if (IsNaN(in_value))
    {
        quarn_memcpy(out_buffer, in_bufferLen, Constants::s_narrowNaN, sizeof(Constants::s_narrowNaN));
        return sizeof(Constants::s_narrowNaN) - 1;
    }
    if (std::isinf(in_value))
    {
        const bool negative = in_value < 0;
        const char* word = negative ? Constants::s_narrowNegativeInfinity : Constants::s_narrowInfinity;
        const quarn_size_t size =
            negative ? sizeof(Constants::s_narrowNegativeInfinity) : sizeof(Constants::s_narrowInfinity);
        quarn_memcpy(out_buffer, in_bufferLen, word, size);
        return size - 1;
    }
    quarn_size_t count = ConvertDoubleToCharBuffer(static_cast<quarn_double64>(in_value), out_buffer, in_precision);
    QUARN_ASSERT(count <= 25);
    // Two exponent digits become three ("e+20" to "e+020"), in place.
    if ((count > 4) && ('e' == out_buffer[count - 4]))
    {
        out_buffer[count + 1] = '\0';
        out_buffer[count] = out_buffer[count - 1];
        out_buffer[count - 1] = out_buffer[count - 2];
        out_buffer[count - 2] = '0';
        ++count;
    }
    return count;
}

template <typename T>
quarn_size_t WriteFloatingPointText(T in_value, char* out_buffer)
{
    QUARN_ASSERT(out_buffer);
    if (IsNaN(in_value) || std::isinf(in_value))
    {
        return DoubleToCharArrayHelper(in_value, 1, out_buffer, FLOATING_POINT_TEXT_BUFFER);
    }
    if (0 == in_value)
    {
        in_value = 0; // -0 is written as 0
    }
    // The shortest digits that read back as the value, from the scientific
    // form "d.ddde-xx".
    char scientific[32];
    const std::to_chars_result result =
        std::to_chars(scientific, scientific + sizeof(scientific), in_value, std::chars_format::scientific);
    QUARN_ASSERT(std::errc() == result.ec);
    const char* p = scientific;
    const bool negative = ('-' == *p);
    if (negative)
    {
        ++p;
    }
    char digits[20];
    quarn_size_t digitCount = 0;
    for (; 'e' != *p; ++p)
    {
        if ('.' != *p)
        {
            digits[digitCount++] = *p;
        }
    }
    const bool negativeExponent = ('-' == p[1]);
    int exponent = 0;
    for (p += 2; p < result.ptr; ++p)
    {
        exponent = exponent * 10 + (*p - '0');
    }
    if (negativeExponent)
    {
        exponent = -exponent;
    }

    quarn_size_t n = 0;
    if (negative)
    {
        out_buffer[n++] = '-';
    }
    // Positional from 10^-7 (10^-15) up to 2147483647, and above it while
    // the exponent is below 7 (15), as "%.7g" ("%.15g") has it.
    constexpr int positionalDigits = (sizeof(T) == 4) ? 7 : 15;
    const quarn_double64 magnitude = negative ? -static_cast<quarn_double64>(in_value) : in_value;
    const bool positionalRange = (magnitude <= 2147483647.0) ? (exponent >= -positionalDigits)
                                                             : (exponent < positionalDigits);
    // Positional: the integer digits (zeros past the digits), the point and
    // the rest, or "0." and the zeros before the first digit.
    const quarn_size_t positionalLength = n + ((exponent >= 0)
        ? std::max<quarn_size_t>(digitCount, static_cast<quarn_size_t>(exponent) + 1) +
              ((digitCount > static_cast<quarn_size_t>(exponent) + 1) ? 1 : 0)
        : 2 + static_cast<quarn_size_t>(-exponent - 1) + digitCount);
    if (positionalRange && (positionalLength <= static_cast<quarn_size_t>(FloatingPointTextLength<T>)))
    {
        if (exponent < 0)
        {
            out_buffer[n++] = '0';
            out_buffer[n++] = '.';
            for (int i = -1; i > exponent; --i)
            {
                out_buffer[n++] = '0';
            }
            std::memcpy(out_buffer + n, digits, digitCount);
            n += digitCount;
        }
        else
        {
            const quarn_size_t integerDigits = static_cast<quarn_size_t>(exponent) + 1;
            for (quarn_size_t i = 0; i < integerDigits; ++i)
            {
                out_buffer[n++] = (i < digitCount) ? digits[i] : '0';
            }
            if (digitCount > integerDigits)
            {
                out_buffer[n++] = '.';
                std::memcpy(out_buffer + n, digits + integerDigits, digitCount - integerDigits);
                n += digitCount - integerDigits;
            }
        }
    }
    else
    {
        out_buffer[n++] = digits[0];
        if (digitCount > 1)
        {
            out_buffer[n++] = '.';
            std::memcpy(out_buffer + n, digits + 1, digitCount - 1);
            n += digitCount - 1;
        }
        out_buffer[n++] = 'e';
        out_buffer[n++] = (exponent < 0) ? '-' : '+';
        const int e = (exponent < 0) ? -exponent : exponent;
        out_buffer[n++] = static_cast<char>('0' + (e / 100));
        out_buffer[n++] = static_cast<char>('0' + ((e / 10) % 10));
        out_buffer[n++] = static_cast<char>('0' + (e % 10));
    }
    QUARN_ASSERT(n <= static_cast<quarn_size_t>(FloatingPointTextLength<T>));
    out_buffer[n] = '\0';
    return n;
}

template quarn_size_t WriteFloatingPointText<quarn_double32>(quarn_double32, char*);
template quarn_size_t WriteFloatingPointText<quarn_double64>(quarn_double64, char*);

template quarn_size_t DoubleToCharArrayHelper<quarn_double32>(quarn_double32, quarn_uint16, char*, quarn_size_t);
template quarn_size_t DoubleToCharArrayHelper<quarn_double64>(quarn_double64, quarn_uint16, char*, quarn_size_t);


bool IsNaN(const quarn_double32& in_value)
{
    const quarn_uint32 bits = std::bit_cast<quarn_uint32>(in_value);
    return ((bits & 0x7F800000u) == 0x7F800000u) && (0 != (bits & 0x007FFFFFu));
}

bool IsNaN(const quarn_double64& in_value)
{
    const quarn_uint64 bits = std::bit_cast<quarn_uint64>(in_value);
    return ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) && (0 != (bits & 0x000FFFFFFFFFFFFFull));
}

namespace FloatTextDetail {

// The value of the text in T, rounded once from the decimal digits: a float
// read through a double would round twice, and a text that the double
// rounds past the float's largest value (its shortest text, 3.4028235e38)
// would overflow.
template <typename T>
T ParseFloating(const char* in_start, const char* in_end, const char** out_end)
{
    QUARN_ASSERT(in_start);
    QUARN_ASSERT(in_end);
    const char* p = in_start;
    while ((p < in_end) && IsBlank(*p))
    {
        ++p;
    }
    if ((p < in_end) && ('+' == *p))
    {
        ++p;
        if ((p < in_end) && ('-' == *p))
        {
            errno = EINVAL;
            if (out_end)
            {
                *out_end = p;
            }
            return 0;
        }
    }
    T value = 0;
    const fast_float::from_chars_result result =
        fast_float::from_chars_advanced(p, in_end, value, fast_float::parse_options(fast_float::chars_format::general, '.'));
    if (std::errc() == result.ec)
    {
        errno = IsOutOfRange(p, result.ptr, static_cast<quarn_double64>(value)) ? ERANGE : 0;
    }
    else
    {
        errno = (std::errc::result_out_of_range == result.ec) ? ERANGE : EINVAL;
    }
    if (out_end)
    {
        *out_end = result.ptr;
    }
    return value;
}

} // namespace FloatTextDetail

quarn_double64 quarn_strtod(const char* in_start, const char* in_end, const char** out_end)
{
    return FloatTextDetail::ParseFloating<quarn_double64>(in_start, in_end, out_end);
}

quarn_double32 quarn_strtof(const char* in_start, const char* in_end, const char** out_end)
{
    return FloatTextDetail::ParseFloating<quarn_double32>(in_start, in_end, out_end);
}

quarn_size_t ConvertDoubleToCharBuffer(quarn_double64 in_value, char* out_buffer, quarn_uint16 in_precision)
{
    using namespace FloatTextDetail;
    if (0.0 == in_value)
    {
        in_value = 0.0; // -0.0 is written as 0
    }
    const bool negative = in_value < 0;
    const quarn_double64 v = negative ? -in_value : in_value;
    const quarn_uint16 p = (in_precision > MAX_PRECISION) ? MAX_PRECISION : in_precision;

    if ((v > 2147483647.0) || (v < s_negativePowersOfTen[p]))
    {
        const std::to_chars_result result = std::to_chars(
            out_buffer, out_buffer + MIN_BUFFER_LENGTH - 1, in_value, std::chars_format::general, (0 == p) ? 1 : p);
        QUARN_ASSERT(std::errc() == result.ec);
        *result.ptr = '\0';
        return static_cast<quarn_size_t>(result.ptr - out_buffer);
    }

    quarn_uint64 integral = static_cast<quarn_uint64>(v);
    const quarn_size_t integralDigits = CountDigits(integral);
    quarn_size_t fractionDigits = p - ((p < integralDigits) ? p : integralDigits);
    const quarn_double64 scaled = (v - static_cast<quarn_double64>(integral)) * s_powersOfTen[fractionDigits];
    quarn_uint64 fraction = static_cast<quarn_uint64>(scaled);
    const quarn_double64 rest = scaled - static_cast<quarn_double64>(fraction);
    // A tie keeps an even, non-zero last digit and rounds up otherwise.
    if ((rest > 0.5) || ((0.5 == rest) && ((0 == fraction) || (1 == (fraction & 1)))))
    {
        ++fraction;
    }
    if (fraction == s_integerPowersOfTen[fractionDigits])
    {
        ++integral;
        fraction = 0;
    }

    // Built from the right, reversed at the end.
    quarn_size_t n = 0;
    if ((fractionDigits > 0) && (fraction > 0))
    {
        while (0 == (fraction % 10))
        {
            fraction /= 10;
            --fractionDigits;
        }
        quarn_size_t written = 0;
        for (; 0 != fraction; fraction /= 10, ++written)
        {
            out_buffer[n++] = static_cast<char>('0' + (fraction % 10));
        }
        for (; written < fractionDigits; ++written)
        {
            out_buffer[n++] = '0';
        }
        out_buffer[n++] = '.';
    }
    do
    {
        out_buffer[n++] = static_cast<char>('0' + (integral % 10));
        integral /= 10;
    } while (0 != integral);
    if (negative)
    {
        out_buffer[n++] = '-';
    }
    out_buffer[n] = '\0';
    for (quarn_size_t i = 0, j = n - 1; i < j; ++i, --j)
    {
        const char c = out_buffer[i];
        out_buffer[i] = out_buffer[j];
        out_buffer[j] = c;
    }
    return n;
}

template <typename T>
T NumberConverter::ConvertStringToFloatingPoint(const char* in_source, quarn_size_t in_length, bool in_throwOnError,
                                                bool* out_failed)
{
    QUARN_ASSERT(in_source);
    if (out_failed)
    {
        *out_failed = false;
    }
    quarn_double64 value = 0.0;
    if (FloatTextDetail::ParseSpecialWord(in_source, in_length, value))
    {
        return static_cast<T>(value);
    }
    errno = 0;
    const char* end = nullptr;
    const T parsed = FloatTextDetail::ParseFloating<T>(in_source, in_source + in_length, &end);
    if (((0 == errno) || (ERANGE == errno)) && (end == in_source + in_length))
    {
        // Out of the type's range the reading gives infinity or zero.
        return parsed;
    }
    QUARN_TRACE(1, "Failed to convert \"%.*s\"", QUARN_NUMERIC_CAST(int, in_length), in_source);
    if (in_throwOnError)
    {
        const LocalizableDiagnostic diagnostic(
            SUPPORT_ERROR, quarn_wstring(u"StrToNumConvFailed"),
            std::vector<quarn_wstring>{
                quarn_wstring(in_source, QUARN_NUMERIC_CAST(quarn_int32, in_length), ENC_UTF8)});
        QUARN_THROW(NumberConversionInvalidDataException(diagnostic));
    }
    if (out_failed)
    {
        *out_failed = true;
    }
    return 0;
}

template quarn_double64 NumberConverter::ConvertStringToFloatingPoint<quarn_double64>(const char*, quarn_size_t, bool,
                                                                                      bool*);
template quarn_double32 NumberConverter::ConvertStringToFloatingPoint<quarn_double32>(const char*, quarn_size_t, bool,
                                                                                      bool*);

quarn_double64 NumberConverter::ConvertWStringToDouble(const quarn_wstring& in_source, bool in_throwOnError)
{
    const quarn_string text = in_source.GetAsAnsiString(ENC_UTF8);
    return ConvertStringToFloatingPoint<quarn_double64>(text.c_str(), text.size(), in_throwOnError);
}

quarn_double32 NumberConverter::ConvertWStringToFloat(const quarn_wstring& in_source, bool in_throwOnError)
{
    const quarn_string text = in_source.GetAsAnsiString(ENC_UTF8);
    return ConvertStringToFloatingPoint<quarn_double32>(text.c_str(), text.size(), in_throwOnError);
}

std::string NumberConverter::ConvertFloatToString(quarn_double32 in_value)
{
    return FloatTextDetail::FloatingPointToString(in_value);
}

std::string NumberConverter::ConvertDoubleToString(quarn_double64 in_value)
{
    return FloatTextDetail::FloatingPointToString(in_value);
}

} // namespace Quarn::Support
