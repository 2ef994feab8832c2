// The exception being handled, as an ErrorException, a diagnostic or a text:
// for the catch (...) blocks that must report whatever they caught.
#include "Support/Exceptions/ErrorException.h"

#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace Quarn
{
namespace Support
{
namespace current_exception_detail
{
    const quarn_wstring& GetUnknownExceptionText()
    {
        static const quarn_wstring s_unknownExceptionType(u"Unknown exception type.");
        return s_unknownExceptionType;
    }

    const quarn_wstring& GetWrapperMessageKey()
    {
        static const quarn_wstring s_wrapperMessage(u"WrapperMessage");
        return s_wrapperMessage;
    }

    // wchar_t is UTF-32 on this platform.
    quarn_wstring FromWide(const wchar_t* in_text, quarn_size_t in_length)
    {
        return quarn_wstring(
            in_text, static_cast<quarn_int32>(in_length * sizeof(wchar_t)),
            (4 == sizeof(wchar_t)) ? ENC_UTF32_LE : ENC_UTF16_LE);
    }

    // The texts of thrown strings and character pointers; false when the
    // exception is of none of these types. Narrow text is in the application
    // encoding.
    bool GetThrownText(quarn_wstring& out_text)
    {
        try
        {
            throw;
        }
        catch (const std::u16string& e)
        {
            out_text = quarn_wstring(e);
        }
        catch (const std::wstring& e)
        {
            out_text = FromWide(e.c_str(), e.size());
        }
        catch (const std::string& e)
        {
            out_text = quarn_wstring(e);
        }
        catch (const quarn_wstring& e)
        {
            out_text = e;
        }
        catch (const char* e)
        {
            out_text = quarn_wstring(e);
        }
        catch (const char16_t* e)
        {
            out_text = quarn_wstring(e);
        }
        catch (const wchar_t* e)
        {
            out_text = (nullptr == e) ? quarn_wstring() : FromWide(e, std::wcslen(e));
        }
        catch (...)
        {
            return false;
        }
        return true;
    }

    const char* const s_outOfMemoryText =
        "Out-of-memory occurred in quarn_getCurrentExceptionMessageNoFail() while attempting to get exception message.";
    const char* const s_exceptionText =
        "Exception occurred in quarn_getCurrentExceptionMessageNoFail() while attempting to get exception message.";
}

    LocalizableDiagnostic ErrorException::GetCurrentExceptionLocalizableDiagnostic(quarn_int32 in_nativeErrorCode)
    {
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            return e.GetLocalizableDiagnostic();
        }
        catch (const LocalizableDiagnostic& e)
        {
            return e;
        }
        catch (const LocalizableString& e)
        {
            return LocalizableDiagnostic(
                SUPPORT_ERROR, current_exception_detail::GetWrapperMessageKey(), LocalizableStringVec{ e });
        }
        catch (const std::exception& e)
        {
            return LocalizableDiagnostic(quarn_wstring(e.what(), QUARN_NTS, quarn_wstring::GetAppCharEncoding()),
                                         in_nativeErrorCode);
        }
        catch (...)
        {
            quarn_wstring text;
            if (!current_exception_detail::GetThrownText(text))
            {
                text = current_exception_detail::GetUnknownExceptionText();
            }
            return LocalizableDiagnostic(text, in_nativeErrorCode);
        }
    }

    ErrorException ErrorException::GetCurrentExceptionAsErrorException(quarn_int32 in_nativeErrorCode)
    {
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            return e;
        }
        catch (...)
        {
            return ErrorException(DIAG_GENERAL_ERROR, GetCurrentExceptionLocalizableDiagnostic(in_nativeErrorCode));
        }
    }

    quarn_wstring GetCurrentExceptionMessage(IMessageSource* in_source, const quarn_string& in_locale)
    {
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            return (nullptr != in_source) ? e.GetMessageText(in_source, in_locale) : e.ToString();
        }
        catch (const std::exception& e)
        {
            return quarn_wstring(e.what(), QUARN_NTS, quarn_wstring::GetAppCharEncoding());
        }
        catch (const LocalizableString& e)
        {
            return (nullptr != in_source) ? e.Localize(in_source, in_locale) : e.ToString();
        }
        catch (...)
        {
            quarn_wstring text;
            if (!current_exception_detail::GetThrownText(text))
            {
                text = current_exception_detail::GetUnknownExceptionText();
            }
            return text;
        }
    }

    quarn_wstring GetCurrentExceptionMessage()
    {
        return GetCurrentExceptionMessage(nullptr, quarn_string());
    }

    const char* quarn_getCurrentExceptionMessageNoFail(bool* out_failed) noexcept
    {
        if (nullptr != out_failed)
        {
            *out_failed = false;
        }
        try
        {
            const std::string text = GetCurrentExceptionMessage().GetAsAnsiString(ENC_UTF8);
            char* copy = ::strdup(text.c_str());
            if (nullptr != copy)
            {
                return copy;
            }
        }
        catch (const std::bad_alloc&)
        {
        }
        catch (...)
        {
            if (0 != Quarn::quarn_trace_level())
            {
                try
                {
                    QUARN_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException(0));
                }
                catch (...)
                {
                }
            }
            if (nullptr != out_failed)
            {
                *out_failed = true;
            }
            return current_exception_detail::s_exceptionText;
        }
        if (nullptr != out_failed)
        {
            *out_failed = true;
        }
        return current_exception_detail::s_outOfMemoryText;
    }
}
}
