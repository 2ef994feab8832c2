// Failure reporting and the time-of-day syntax shared by the date-time and
// GUID structures.
#include "TypedDataWrapper/TDWValueSupport.h"

#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"

namespace Quarn
{
namespace Support
{
namespace TDWValueSupport
{
    void Throw(SupportErrorType in_errorType)
    {
        QUARN_THROW(SupportException(SupportError(in_errorType)));
    }

    void Throw(SupportErrorType in_errorType, const char* in_text, quarn_size_t in_length)
    {
        // Texts reach here as UTF-8 (wide texts are converted before parsing).
        const quarn_wstring parameter = (nullptr == in_text)
                                            ? quarn_wstring()
                                            : quarn_wstring(in_text, static_cast<quarn_int32>(in_length), ENC_UTF8);
        Throw(in_errorType, parameter);
    }

    void Throw(SupportErrorType in_errorType, const quarn_string& in_text)
    {
        Throw(in_errorType, in_text.data(), in_text.size());
    }

    void Throw(SupportErrorType in_errorType, const quarn_wstring& in_text)
    {
        QUARN_THROW(SupportException(
            SupportError(in_errorType), LocalizableStringVecBuilder(1).AddParameter(in_text).GetParameters()));
    }

    void Throw(const ParseFailure& in_failure)
    {
        Throw(in_failure.m_errorType, in_failure.m_text, in_failure.m_length);
    }

    quarn_string ToUtf8(const quarn_wstring& in_text)
    {
        return in_text.GetAsAnsiString(ENC_UTF8);
    }

    TimeSyntaxResult ParseTimeOfDay(
        const char* in_text,
        quarn_size_t in_length,
        quarn_uint16& io_hour,
        quarn_uint16& io_minute,
        quarn_uint16& io_second,
        quarn_uint32& io_fraction)
    {
        if ((nullptr == in_text) || (in_length < 8) || (in_length > 18))
        {
            return TIME_SYNTAX_BAD_FORMAT;
        }
        if ((':' != in_text[2]) || (':' != in_text[5]))
        {
            return TIME_SYNTAX_BAD_FORMAT;
        }
        if (!ReadTwoDigits(in_text, io_hour) || !ReadTwoDigits(in_text + 3, io_minute) ||
            !ReadTwoDigits(in_text + 6, io_second))
        {
            return TIME_SYNTAX_BAD_VALUE;
        }
        if (8 == in_length)
        {
            io_fraction = 0;
            return TIME_SYNTAX_OK;
        }
        // A longer text is a point and one to nine digits: at most 18 characters.
        if ('.' != in_text[8] || (in_length < 10))
        {
            return TIME_SYNTAX_BAD_VALUE;
        }
        quarn_uint32 fraction = 0;
        for (quarn_size_t i = 9; i < in_length; ++i)
        {
            if (!IsDigit(in_text[i]))
            {
                return TIME_SYNTAX_BAD_VALUE;
            }
            fraction = fraction * 10 + static_cast<quarn_uint32>(in_text[i] - '0');
        }
        for (quarn_size_t digits = in_length - 9; digits < 9; ++digits)
        {
            fraction *= 10;
        }
        io_fraction = fraction;
        return TIME_SYNTAX_OK;
    }
}
}
}
