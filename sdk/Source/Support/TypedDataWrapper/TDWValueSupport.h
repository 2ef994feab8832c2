// Helpers shared by the date, time, timestamp and GUID structures: the
// failures of text entry (thrown or turned into an invalid marker by the
// caller), the digit readers, the big-endian sort-key and little-endian hash
// byte writers, and the time-of-day syntax that times and timestamps share.
#pragma once

#include "Support/Exceptions/SupportError.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
namespace TDWValueSupport
{
    /// A failed text entry: the error type and the text it reports, kept as a
    /// view so the non-throwing path allocates nothing.
    struct ParseFailure
    {
        SupportErrorType m_errorType;
        const char* m_text;
        quarn_size_t m_length;
    };

    /// Throws a SupportException with no parameters.
    [[noreturn]] void Throw(SupportErrorType in_errorType);

    /// Throws a SupportException whose one parameter is the narrow text (a null
    /// string for a null pointer).
    [[noreturn]] void Throw(SupportErrorType in_errorType, const char* in_text, quarn_size_t in_length);

    [[noreturn]] void Throw(SupportErrorType in_errorType, const quarn_string& in_text);
    [[noreturn]] void Throw(SupportErrorType in_errorType, const quarn_wstring& in_text);
    [[noreturn]] void Throw(const ParseFailure& in_failure);

    /// The text constructors: Set, then, when asked to throw, the validity
    /// test with the text as it was passed in.
    template <typename T, typename... Text>
    void SetFromText(T& io_value, SupportErrorType in_invalidError, bool in_throwOnError, const Text&... in_text)
    {
        io_value.Set(in_text..., in_throwOnError);
        if (in_throwOnError && !io_value.IsValid())
        {
            Throw(in_invalidError, in_text...);
        }
    }

    /// Wide text as the UTF-8 that every Set parses; null and empty give "".
    quarn_string ToUtf8(const quarn_wstring& in_text);

    inline bool IsDigit(char in_char)
    {
        return (in_char >= '0') && (in_char <= '9');
    }

    /// Two decimal digits at in_text into out_value; false, and out_value
    /// untouched, when either is not a digit.
    inline bool ReadTwoDigits(const char* in_text, quarn_uint16& out_value)
    {
        if (!IsDigit(in_text[0]) || !IsDigit(in_text[1]))
        {
            return false;
        }
        out_value = static_cast<quarn_uint16>((in_text[0] - '0') * 10 + (in_text[1] - '0'));
        return true;
    }

    /// "yyyy-mm-dd" digits after the sign: the year is stored (negated when
    /// asked) before its digits are tested, then the month and the day, each
    /// only when its digits are; false at the first non-digit.
    inline bool ReadDateFields(
        const char* in_text,
        bool in_isNegative,
        quarn_int16& io_year,
        quarn_uint16& io_month,
        quarn_uint16& io_day)
    {
        const bool yearIsDigits =
            IsDigit(in_text[0]) && IsDigit(in_text[1]) && IsDigit(in_text[2]) && IsDigit(in_text[3]);
        const int year =
            (in_text[0] - '0') * 1000 + (in_text[1] - '0') * 100 + (in_text[2] - '0') * 10 + (in_text[3] - '0');
        io_year = static_cast<quarn_int16>(in_isNegative ? -year : year);
        return yearIsDigits && ReadTwoDigits(in_text + 5, io_month) && ReadTwoDigits(in_text + 8, io_day);
    }

    inline void PutBigEndian16(quarn_uint8* io_buffer, quarn_uint16 in_value)
    {
        io_buffer[0] = static_cast<quarn_uint8>(in_value >> 8);
        io_buffer[1] = static_cast<quarn_uint8>(in_value);
    }

    inline void PutBigEndian32(quarn_uint8* io_buffer, quarn_uint32 in_value)
    {
        io_buffer[0] = static_cast<quarn_uint8>(in_value >> 24);
        io_buffer[1] = static_cast<quarn_uint8>(in_value >> 16);
        io_buffer[2] = static_cast<quarn_uint8>(in_value >> 8);
        io_buffer[3] = static_cast<quarn_uint8>(in_value);
    }

    inline quarn_uint16 GetBigEndian16(const quarn_uint8* in_buffer)
    {
        return static_cast<quarn_uint16>((in_buffer[0] << 8) | in_buffer[1]);
    }

    inline quarn_uint32 GetBigEndian32(const quarn_uint8* in_buffer)
    {
        return (static_cast<quarn_uint32>(in_buffer[0]) << 24) | (static_cast<quarn_uint32>(in_buffer[1]) << 16) |
               (static_cast<quarn_uint32>(in_buffer[2]) << 8) | static_cast<quarn_uint32>(in_buffer[3]);
    }

    /// A signed 16-bit field in order-preserving form: the top bit inverted.
    inline void PutOrderedInt16(quarn_uint8* io_buffer, quarn_int16 in_value)
    {
        PutBigEndian16(io_buffer, static_cast<quarn_uint16>(static_cast<quarn_uint16>(in_value) ^ 0x8000u));
    }

    inline quarn_int16 GetOrderedInt16(const quarn_uint8* in_buffer)
    {
        return static_cast<quarn_int16>(GetBigEndian16(in_buffer) ^ 0x8000u);
    }

    inline void PutLittleEndian16(quarn_uint8* io_buffer, quarn_uint16 in_value)
    {
        io_buffer[0] = static_cast<quarn_uint8>(in_value);
        io_buffer[1] = static_cast<quarn_uint8>(in_value >> 8);
    }

    inline void PutLittleEndian32(quarn_uint8* io_buffer, quarn_uint32 in_value)
    {
        io_buffer[0] = static_cast<quarn_uint8>(in_value);
        io_buffer[1] = static_cast<quarn_uint8>(in_value >> 8);
        io_buffer[2] = static_cast<quarn_uint8>(in_value >> 16);
        io_buffer[3] = static_cast<quarn_uint8>(in_value >> 24);
    }

    /// How the time-of-day syntax rejected a text.
    enum TimeSyntaxResult
    {
        TIME_SYNTAX_OK,
        TIME_SYNTAX_BAD_FORMAT,
        TIME_SYNTAX_BAD_VALUE
    };

    /// "hh:mm:ss" with an optional point and one to nine fraction digits,
    /// scaled to nanoseconds. Fields read before a failure are stored.
    TimeSyntaxResult ParseTimeOfDay(
        const char* in_text,
        quarn_size_t in_length,
        quarn_uint16& io_hour,
        quarn_uint16& io_minute,
        quarn_uint16& io_second,
        quarn_uint32& io_fraction);
}
}
}
