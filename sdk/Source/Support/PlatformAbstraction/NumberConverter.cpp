// Integers to and from decimal text.
//
// Formatting writes two digits per division through the digit-pair table,
// from the right, into a stack buffer sized for the widest value of the type;
// the unbounded writer (local buffers that always suffice) makes no bound
// tests, the bounded writer (caller's fixed-width fields) checks every step.
// Parsing is one pass with a range test against constants only; negative
// texts accumulate downwards so that the minimum is reachable.  Nothing here
// depends on the process locale.

#include "Support/PlatformAbstraction/NumberConverter.h"

#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "Support/Exceptions/NumberConversionException.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"
#include "buf.h"
#include "quarn_trace.h"

namespace Quarn::Support {

namespace NumberConverterDetail {

constexpr char s_digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr char s_minInt32Text[] = "-2147483648";
constexpr char s_minInt64Text[] = "-9223372036854775808";

constexpr bool IsDigit(unsigned char in_char)
{
    return (in_char >= '0') && (in_char <= '9');
}

// The flags of every byte value: exactly '0' to '9' are digits.
struct DigitTable
{
    bool m_isDigit[256] = {};
    constexpr DigitTable()
    {
        for (int c = 0; c < 256; ++c)
        {
            m_isDigit[c] = IsDigit(static_cast<unsigned char>(c));
        }
    }
};
constexpr DigitTable s_digitTable;

template <typename T>
constexpr const char* MinValueText()
{
    if constexpr (sizeof(T) == sizeof(quarn_int64))
    {
        return s_minInt64Text;
    }
    else
    {
        return s_minInt32Text;
    }
}

[[noreturn]] void ThrowNumToStrFailed()
{
    QUARN_THROW(NumberConversionInvalidDataException(quarn_wstring(u"NumToStrConvFailed")));
}

[[noreturn]] void ThrowStrToNum(bool in_outOfRange, const char16_t* in_key, const quarn_wstring& in_text)
{
    const LocalizableDiagnostic diagnostic(SUPPORT_ERROR, quarn_wstring(in_key), std::vector<quarn_wstring>{in_text});
    if (in_outOfRange)
    {
        QUARN_THROW(NumberConversionOutOfRangeException(diagnostic));
    }
    QUARN_THROW(NumberConversionInvalidDataException(diagnostic));
}

// Writes the decimal text of in_value right-aligned into in_buffer[0, in_length)
// and returns its first character.  T is a 32- or 64-bit integer; Char is char
// or char16_t.  Positions are indices so that running out of room never forms
// a pointer before the buffer.
template <bool Bounded, typename T, typename Char>
Char* WriteDecimal(T in_value, quarn_size_t in_length, Char* io_buffer, bool in_nullTerminate)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "values are widened to 32 or 64 bits first");
    using Unsigned = std::make_unsigned_t<T>;
    if (0 == in_length)
    {
        ThrowNumToStrFailed();
    }
    std::ptrdiff_t p = static_cast<std::ptrdiff_t>(in_length) - 1;
    if (in_nullTerminate)
    {
        io_buffer[p] = Char(0);
        if (1 == in_length)
        {
            ThrowNumToStrFailed();
        }
        --p;
    }
    if (0 == in_value)
    {
        io_buffer[p] = Char('0');
        return io_buffer + p;
    }
    bool negative = false;
    Unsigned value = static_cast<Unsigned>(in_value);
    if constexpr (std::is_signed_v<T>)
    {
        if (in_value < 0)
        {
            if (std::numeric_limits<T>::min() == in_value)
            {
                // The one value that cannot be negated: copied as text.
                const char* text = MinValueText<T>();
                const std::ptrdiff_t textLength = static_cast<std::ptrdiff_t>(std::strlen(text));
                if (p + 1 < textLength)
                {
                    ThrowStrToNum(false, u"StrToNumConvFailed", quarn_wstring(text, static_cast<quarn_int32>(textLength)));
                }
                const std::ptrdiff_t first = p + 1 - textLength;
                for (std::ptrdiff_t i = 0; i < textLength; ++i)
                {
                    io_buffer[first + i] = Char(text[i]);
                }
                return io_buffer + first;
            }
            negative = true;
            value = static_cast<Unsigned>(0) - value;
        }
    }
    // The bounded writer keeps the first byte free for the sign.
    const std::ptrdiff_t start = negative ? 1 : 0;
    while ((value >= 10) && (!Bounded || (p > start)))
    {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        io_buffer[p - 1] = Char(s_digitPairs[pair]);
        io_buffer[p] = Char(s_digitPairs[pair + 1]);
        p -= 2;
        value /= 100;
    }
    if constexpr (Bounded)
    {
        while ((0 != value) && (p >= start))
        {
            io_buffer[p--] = Char('0' + static_cast<int>(value % 10));
            value /= 10;
        }
        if (0 != value)
        {
            ThrowNumToStrFailed();
        }
    }
    else if (0 != value)
    {
        io_buffer[p--] = Char('0' + static_cast<int>(value));
    }
    if (negative)
    {
        io_buffer[p] = Char('-');
        return io_buffer + p;
    }
    return io_buffer + p + 1;
}

// 8- and 16-bit values are written as 32-bit ones.
template <typename T>
using Widened = std::conditional_t<(sizeof(T) > 4), T, std::conditional_t<std::is_signed_v<T>, quarn_int32, quarn_uint32>>;

// The longest text of the type plus its NUL.
template <typename T>
constexpr quarn_size_t WorkBufferSize()
{
    return static_cast<quarn_size_t>(std::numeric_limits<T>::digits10) + 2 + (std::is_signed_v<T> ? 1 : 0);
}

template <typename T>
std::string ToNarrow(T in_value)
{
    char buffer[WorkBufferSize<T>()];
    const char* first = WriteDecimal<false>(static_cast<Widened<T>>(in_value), sizeof(buffer), buffer, true);
    return std::string(first, static_cast<std::size_t>(buffer + sizeof(buffer) - 1 - first));
}

template <typename T>
quarn_wstring ToWide(T in_value)
{
    char16_t buffer[WorkBufferSize<T>()];
    constexpr quarn_size_t length = sizeof(buffer) / sizeof(buffer[0]);
    const char16_t* first = WriteDecimal<false>(static_cast<Widened<T>>(in_value), length, buffer, true);
    return quarn_wstring(first, static_cast<quarn_int32>(buffer + length - 1 - first));
}

template <typename T>
char* ToBuffer(T in_value, quarn_size_t in_length, char* io_buffer, bool in_nullTerminate)
{
    QUARN_ASSERT(io_buffer);
    return WriteDecimal<true>(static_cast<Widened<T>>(in_value), in_length, io_buffer, in_nullTerminate);
}

// Input over a NUL-terminated text.  Orig reads the text back in the
// encoding it came in: the application encoding for narrow callers, UTF-8
// for text that was converted from a wide string.
class NulTerminatedIterator
{
public:
    explicit NulTerminatedIterator(const char* in_text, bool in_isUtf8 = false)
        : m_orig(in_text), m_current(in_text), m_isUtf8(in_isUtf8)
    {
    }
    unsigned char Current() const { return static_cast<unsigned char>(*m_current); }
    void Next() { ++m_current; }
    bool AtEnd() const { return '\0' == *m_current; }
    quarn_wstring Orig() const
    {
        return m_isUtf8 ? quarn_wstring(m_orig, QUARN_NTS, ENC_UTF8) : quarn_wstring(m_orig);
    }

private:
    const char* m_orig;
    const char* m_current;
    bool m_isUtf8;
};

// Input over a length-bounded text; a NUL inside is an ordinary non-digit.
class CharArrayIterator
{
public:
    CharArrayIterator(const char* in_text, quarn_size_t in_length)
        : m_current(in_text), m_orig(in_text), m_remaining(in_length), m_length(in_length)
    {
    }
    unsigned char Current() const { return static_cast<unsigned char>(*m_current); }
    void Next()
    {
        ++m_current;
        --m_remaining;
    }
    bool AtEnd() const { return 0 == m_remaining; }
    quarn_wstring Orig() const
    {
        return quarn_wstring(m_orig, QUARN_NUMERIC_CAST(quarn_int32, m_length));
    }

private:
    const char* m_current;
    const char* m_orig;
    quarn_size_t m_remaining;
    quarn_size_t m_length;
};

template <typename T, typename Iterator>
T StringToInteger(Iterator io_it, bool in_isStrict)
{
    constexpr T maxValue = std::numeric_limits<T>::max();
    constexpr T minValue = std::numeric_limits<T>::min();
    bool negative = false;
    if (!io_it.AtEnd())
    {
        if ('-' == io_it.Current())
        {
            if constexpr (!std::is_signed_v<T>)
            {
                ThrowStrToNum(true, u"StrToNumConvFailedUnsigned", io_it.Orig());
            }
            negative = true;
            io_it.Next();
        }
        else if ('+' == io_it.Current())
        {
            io_it.Next();
        }
    }
    if (in_isStrict && io_it.AtEnd())
    {
        ThrowStrToNum(false, u"StrToNumConvFailed", io_it.Orig());
    }
    T value = 0;
    bool outOfRange = false;
    for (; !io_it.AtEnd(); io_it.Next())
    {
        const unsigned char c = io_it.Current();
        if (!s_digitTable.m_isDigit[c])
        {
            if (in_isStrict)
            {
                ThrowStrToNum(false, u"StrToNumConvFailed", io_it.Orig());
            }
            break;
        }
        if (outOfRange)
        {
            continue;
        }
        const T digit = static_cast<T>(c - '0');
        if (!negative)
        {
            if ((value > maxValue / 10) || (value * 10 > maxValue - digit))
            {
                outOfRange = true;
                continue;
            }
            value = static_cast<T>(value * 10 + digit);
        }
        else
        {
            if ((value < minValue / 10) || (value * 10 < minValue + digit))
            {
                outOfRange = true;
                continue;
            }
            value = static_cast<T>(value * 10 - digit);
        }
    }
    if (outOfRange)
    {
        ThrowStrToNum(true, negative ? u"StrToNumConvFailedUnderflow" : u"StrToNumConvFailedOverflow",
                      io_it.Orig());
    }
    return value;
}

template <typename T>
T FromText(const char* in_strValue, bool in_isStrict)
{
    QUARN_ASSERT(in_strValue);
    return StringToInteger<T>(NulTerminatedIterator(in_strValue), in_isStrict);
}

template <typename T>
T FromText(const char* in_strValue, quarn_size_t in_length, bool in_isStrict)
{
    QUARN_ASSERT(in_strValue);
    if (0 == in_length)
    {
        ThrowStrToNum(false, u"StrToNumConvFailed", quarn_wstring(u""));
    }
    return StringToInteger<T>(CharArrayIterator(in_strValue, in_length), in_isStrict);
}

template <typename T>
T FromWide(const quarn_wstring& in_strValue, bool in_isStrict)
{
    const quarn_string text = in_strValue.GetAsAnsiString(ENC_UTF8);
    return StringToInteger<T>(NulTerminatedIterator(text.c_str(), true), in_isStrict);
}

// Digits of the absolute value by comparisons with the powers of ten.
template <typename T>
quarn_uint8 DigitCount(T in_value)
{
    const quarn_uint64 magnitude = (in_value < 0) ? static_cast<quarn_uint64>(0) - static_cast<quarn_uint64>(in_value)
                                                  : static_cast<quarn_uint64>(in_value);
    quarn_uint8 digits = 1;
    quarn_uint64 power = 10;
    // 10^19 is the last power that fits 64 bits; above it only 20 digits remain.
    while ((magnitude >= power) && (++digits < 20))
    {
        power *= 10;
    }
    return digits;
}

} // namespace NumberConverterDetail

namespace NCD = NumberConverterDetail;

quarn_wstring NumberConverter::ConvertToWString(quarn_int8 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertToWString(quarn_int16 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertToWString(quarn_int32 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertInt16ToWString(quarn_int16 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertUInt16ToWString(quarn_uint16 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertInt32ToWString(quarn_int32 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertUInt32ToWString(quarn_uint32 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertInt64ToWString(quarn_int64 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertUInt64ToWString(quarn_uint64 in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertIntNativeToWString(quarn_signed_native in_value) { return NCD::ToWide(in_value); }
quarn_wstring NumberConverter::ConvertUIntNativeToWString(quarn_unsigned_native in_value) { return NCD::ToWide(in_value); }

std::string NumberConverter::ConvertInt8ToString(quarn_int8 in_value) { return NCD::ToNarrow(in_value); }
std::string NumberConverter::ConvertInt16ToString(quarn_int16 in_value) { return NCD::ToNarrow(in_value); }
std::string NumberConverter::ConvertInt32ToString(quarn_int32 in_value) { return NCD::ToNarrow(in_value); }
std::string NumberConverter::ConvertInt64ToString(quarn_int64 in_value) { return NCD::ToNarrow(in_value); }
std::string NumberConverter::ConvertUInt8ToString(quarn_uint8 in_value) { return NCD::ToNarrow(in_value); }
std::string NumberConverter::ConvertUInt16ToString(quarn_uint16 in_value) { return NCD::ToNarrow(in_value); }
std::string NumberConverter::ConvertUInt32ToString(quarn_uint32 in_value) { return NCD::ToNarrow(in_value); }
std::string NumberConverter::ConvertUInt64ToString(quarn_uint64 in_value) { return NCD::ToNarrow(in_value); }

char* NumberConverter::ConvertToString(quarn_int16 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                       bool in_nullTerminate)
{
    return NCD::ToBuffer(in_value, in_bufferLength, io_buffer, in_nullTerminate);
}

char* NumberConverter::ConvertToString(quarn_uint16 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                       bool in_nullTerminate)
{
    return NCD::ToBuffer(in_value, in_bufferLength, io_buffer, in_nullTerminate);
}

char* NumberConverter::ConvertToString(quarn_int32 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                       bool in_nullTerminate)
{
    return NCD::ToBuffer(in_value, in_bufferLength, io_buffer, in_nullTerminate);
}

char* NumberConverter::ConvertToString(quarn_uint32 in_value, quarn_size_t in_bufferLength, char* io_buffer,
                                       bool in_nullTerminate)
{
    return NCD::ToBuffer(in_value, in_bufferLength, io_buffer, in_nullTerminate);
}

char* NumberConverter::ConvertUInt32ToString(quarn_uint32 in_value, quarn_size_t in_bufferLength, char* io_buffer)
{
    return NCD::ToBuffer(in_value, in_bufferLength, io_buffer, true);
}

quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_int8 in_value) { return NCD::DigitCount(in_value); }
quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_uint8 in_value) { return NCD::DigitCount(in_value); }
quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_int16 in_value) { return NCD::DigitCount(in_value); }
quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_uint16 in_value) { return NCD::DigitCount(in_value); }
quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_int32 in_value) { return NCD::DigitCount(in_value); }
quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_uint32 in_value) { return NCD::DigitCount(in_value); }
quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_int64 in_value) { return NCD::DigitCount(in_value); }
quarn_uint8 NumberConverter::GetNumberOfDigits(quarn_uint64 in_value) { return NCD::DigitCount(in_value); }

quarn_int8 NumberConverter::ConvertStringToInt8(const std::string& in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_int8>(in_strValue.c_str(), in_isStrict);
}
quarn_int16 NumberConverter::ConvertStringToInt16(const std::string& in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_int16>(in_strValue.c_str(), in_isStrict);
}
quarn_int32 NumberConverter::ConvertStringToInt32(const std::string& in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_int32>(in_strValue.c_str(), in_isStrict);
}
quarn_int64 NumberConverter::ConvertStringToInt64(const std::string& in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_int64>(in_strValue.c_str(), in_isStrict);
}
quarn_uint16 NumberConverter::ConvertStringToUInt16(const std::string& in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_uint16>(in_strValue.c_str(), in_isStrict);
}
quarn_uint32 NumberConverter::ConvertStringToUInt32(const std::string& in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_uint32>(in_strValue.c_str(), in_isStrict);
}
quarn_int32 NumberConverter::ConvertStringToInt32(const char* in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_int32>(in_strValue, in_isStrict);
}
quarn_uint16 NumberConverter::ConvertStringToUInt16(const char* in_strValue, bool in_isStrict)
{
    return NCD::FromText<quarn_uint16>(in_strValue, in_isStrict);
}
quarn_int16 NumberConverter::ConvertStringToInt16(const char* in_strValue, quarn_size_t in_length, bool in_isStrict)
{
    return NCD::FromText<quarn_int16>(in_strValue, in_length, in_isStrict);
}
quarn_int32 NumberConverter::ConvertStringToInt32(const char* in_strValue, quarn_size_t in_length, bool in_isStrict)
{
    return NCD::FromText<quarn_int32>(in_strValue, in_length, in_isStrict);
}
quarn_uint32 NumberConverter::ConvertStringToUInt32(const char* in_strValue, quarn_size_t in_length,
                                                    bool in_isStrict)
{
    return NCD::FromText<quarn_uint32>(in_strValue, in_length, in_isStrict);
}

quarn_int8 NumberConverter::ConvertWStringToInt8(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_int8>(in_strValue, in_isStrict);
}
quarn_uint8 NumberConverter::ConvertWStringToUInt8(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_uint8>(in_strValue, in_isStrict);
}
quarn_int16 NumberConverter::ConvertWStringToInt16(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_int16>(in_strValue, in_isStrict);
}
quarn_uint16 NumberConverter::ConvertWStringToUInt16(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_uint16>(in_strValue, in_isStrict);
}
quarn_int32 NumberConverter::ConvertWStringToInt32(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_int32>(in_strValue, in_isStrict);
}
quarn_uint32 NumberConverter::ConvertWStringToUInt32(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_uint32>(in_strValue, in_isStrict);
}
quarn_int64 NumberConverter::ConvertWStringToInt64(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_int64>(in_strValue, in_isStrict);
}
quarn_uint64 NumberConverter::ConvertWStringToUInt64(const quarn_wstring& in_strValue, bool in_isStrict)
{
    return NCD::FromWide<quarn_uint64>(in_strValue, in_isStrict);
}

void ThrowNumericCastError(const char* in_functionName, quarn_int32 in_line, const char* in_sourceValue,
                           const char* in_sourceType, const char* in_destinationType, const char* in_fileName,
                           const char* in_failedCheck)
{
    Quarn::quarn_trace(1, in_functionName, in_fileName, in_line,
                       "The cast failed: source value: (%s), source type: (%s), destination type: (%s). "
                       "Failed Check: (%s).",
                       in_sourceValue, in_sourceType, in_destinationType, in_failedCheck);
    const std::vector<quarn_wstring> parameters = {
        quarn_wstring(in_sourceValue),  quarn_wstring(in_sourceType), quarn_wstring(in_destinationType),
        quarn_wstring(in_failedCheck),  quarn_wstring(in_functionName),
        NumberConverter::ConvertInt32ToWString(in_line), quarn_wstring(in_fileName)};
    QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, quarn_wstring(u"NumberCastError"), parameters, -1, -1));
}

} // namespace Quarn::Support
