// ErrorException: construction, accessors, and the lazily made texts (log
// text, localised message, UTF-8 what text) kept in immutable cache records.
#include "Support/Exceptions/ErrorException.h"

#include "Support/IMessageSource.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

#include <typeinfo>

namespace Quarn
{
namespace Support
{
    // Never changed once published: a fill makes a new record. The UTF-8 text
    // is shared between records, so what() stays valid across later fills.
    struct ErrorException::MessageCache
    {
        quarn_int32 m_nativeErrorCode = 0;
        std::shared_ptr<const std::string> m_narrowText;
        quarn_wstring m_messageText;
        std::vector<quarn_wstring> m_parameterTexts;
    };

    const std::shared_ptr<const ErrorException::MessageCache>& ErrorException::GetEmptyCache()
    {
        static const std::shared_ptr<const MessageCache> s_emptyCache = std::make_shared<const MessageCache>();
        return s_emptyCache;
    }

namespace
{
    // The statics a record reads are made while the library loads, before
    // any thread of the program calls it: one made by a thread while another
    // forks would leave the child waiting for ever on its guard.
    __attribute__((constructor)) void MakeRecordStaticsAtLoad()
    {
        const ErrorException first(DIAG_GENERAL_ERROR, 0, quarn_wstring());
        first.GetFollowingRecords();
    }
}

namespace error_exception_detail
{
    quarn_wstring Quote(const quarn_wstring& in_text)
    {
        quarn_wstring quoted(in_text.IsNull() ? quarn_wstring::GetEmptyString() : in_text);
        quoted.Replace(u"\"", u"\\\"");
        return u"\"" + quoted + quarn_wstring(u"\"");
    }
}

    ErrorException::ErrorException(
        DiagState in_diagState,
        const SQLState& in_sqlState,
        const LocalizableDiagnostic& in_diagnostic,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        m_diagState(in_diagState),
        m_customState(in_sqlState),
        m_diagnostic(in_diagnostic),
        m_rowNumber(in_rowNumber),
        m_columnNumber(in_columnNumber),
        m_cache(GetEmptyCache())
    {
    }

    ErrorException::ErrorException(
        DiagState in_diagState,
        quarn_int32 in_componentId,
        const quarn_wstring& in_messageKey,
        const std::vector<quarn_wstring>& in_parameters,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        ErrorException(in_diagState, SQLState(), LocalizableDiagnostic(in_componentId, in_messageKey, in_parameters),
                       in_rowNumber, in_columnNumber)
    {
    }

    ErrorException::ErrorException(
        DiagState in_diagState,
        quarn_int32 in_componentId,
        const quarn_wstring& in_messageKey,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        ErrorException(in_diagState, SQLState(), LocalizableDiagnostic(in_componentId, in_messageKey), in_rowNumber,
                       in_columnNumber)
    {
    }

    ErrorException::ErrorException(
        DiagState in_diagState,
        const LocalizableDiagnostic& in_diagnostic,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        ErrorException(in_diagState, SQLState(), in_diagnostic, in_rowNumber, in_columnNumber)
    {
    }

    ErrorException::ErrorException(
        const SQLState& in_sqlState,
        quarn_int32 in_componentId,
        const quarn_wstring& in_messageKey,
        const std::vector<quarn_wstring>& in_parameters,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        ErrorException(DIAG_GENERAL_ERROR, in_sqlState, LocalizableDiagnostic(in_componentId, in_messageKey, in_parameters),
                       in_rowNumber, in_columnNumber)
    {
    }

    ErrorException::ErrorException(
        const SQLState& in_sqlState,
        quarn_int32 in_componentId,
        const quarn_wstring& in_messageKey,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        ErrorException(DIAG_GENERAL_ERROR, in_sqlState, LocalizableDiagnostic(in_componentId, in_messageKey),
                       in_rowNumber, in_columnNumber)
    {
    }

    ErrorException::ErrorException(
        PreformattedMessageTag,
        const SQLState& in_sqlState,
        quarn_int32 in_nativeErrorCode,
        const quarn_wstring& in_messageText,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        ErrorException(DIAG_GENERAL_ERROR, in_sqlState, LocalizableDiagnostic(in_messageText, in_nativeErrorCode),
                       in_rowNumber, in_columnNumber)
    {
    }

    ErrorException::ErrorException(
        PreformattedMessageTag,
        DiagState in_diagState,
        quarn_int32 in_nativeErrorCode,
        const quarn_wstring& in_messageText,
        quarn_signed_native in_rowNumber,
        quarn_int32 in_columnNumber) :
        ErrorException(in_diagState, SQLState(), LocalizableDiagnostic(in_messageText, in_nativeErrorCode),
                       in_rowNumber, in_columnNumber)
    {
    }

    ErrorException::ErrorException(const SupportError& in_error, LocalizableStringVec in_parameters) :
        ErrorException(in_error.GetDiagState(), SQLState(),
                       LocalizableDiagnostic(SUPPORT_ERROR, in_error.GetMessageKey(), std::move(in_parameters)),
                       in_error.GetRowNum(), in_error.GetColumnNum())
    {
    }

    ErrorException::ErrorException(const ErrorException& in_other) = default;
    ErrorException& ErrorException::operator=(const ErrorException& in_other) = default;
    ErrorException::~ErrorException() = default;

    void ErrorException::AddFollowingRecord(const ErrorException& in_record)
    {
        auto records = m_followingRecords ? std::make_shared<std::vector<ErrorException>>(*m_followingRecords)
                                          : std::make_shared<std::vector<ErrorException>>();
        // Kept flat: a record's own followers come right after it.
        ErrorException alone(in_record);
        alone.m_followingRecords.reset();
        records->push_back(std::move(alone));
        const std::vector<ErrorException>& further = in_record.GetFollowingRecords();
        records->insert(records->end(), further.begin(), further.end());
        m_followingRecords = std::move(records);
    }

    const std::vector<ErrorException>& ErrorException::GetFollowingRecords() const
    {
        static const std::vector<ErrorException> s_none;
        return m_followingRecords ? *m_followingRecords : s_none;
    }

    quarn_int32 ErrorException::GetComponentId() const
    {
        return m_diagnostic.GetComponentId();
    }

    bool ErrorException::HasMessageParams() const
    {
        return !m_diagnostic.GetParameters().empty();
    }

    bool ErrorException::HasCustomSQLState() const
    {
        return m_customState.IsSet();
    }

    void ErrorException::SetRowNumber(quarn_signed_native in_rowNumber, bool in_overwrite)
    {
        if ((-1 == m_rowNumber) || in_overwrite)
        {
            m_rowNumber = in_rowNumber;
        }
    }

    void ErrorException::SetColumnNumber(quarn_int32 in_columnNumber, bool in_overwrite)
    {
        if ((-1 == m_columnNumber) || in_overwrite)
        {
            m_columnNumber = in_columnNumber;
        }
    }

    quarn_wstring ErrorException::GetMessageKeyOrText() const
    {
        if (!m_cache->m_messageText.IsNull())
        {
            return m_cache->m_messageText;
        }
        return m_diagnostic.GetMessageKey();
    }

    bool ErrorException::HasPreformattedMessage() const
    {
        return !m_cache->m_messageText.IsNull() || m_diagnostic.IsPreformatted();
    }

    const std::vector<quarn_wstring>& ErrorException::GetParameterTexts() const
    {
        const LocalizableStringVec& parameters = m_diagnostic.GetParameters();
        if (m_cache->m_parameterTexts.empty() && !parameters.empty())
        {
            auto record = std::make_shared<MessageCache>(*m_cache);
            for (const LocalizableString& parameter : parameters)
            {
                record->m_parameterTexts.push_back(parameter.ToString());
            }
            m_cache = std::move(record);
        }
        return m_cache->m_parameterTexts;
    }

    quarn_wstring ErrorException::GetMessageText(IMessageSource* in_source, const quarn_string& in_locale) const
    {
        if (m_diagnostic.IsPreformatted())
        {
            return m_diagnostic.GetMessageKey();
        }
        if (m_cache->m_messageText.IsNull())
        {
            quarn_int32 nativeErrorCode = -1;
            quarn_wstring text;
            if (nullptr != in_source)
            {
                text = m_diagnostic.GetMessage(in_source, in_locale, nativeErrorCode);
            }
            else
            {
                text = u"Cannot create a message with a NULL message source.";
            }
            auto record = std::make_shared<MessageCache>(*m_cache);
            record->m_nativeErrorCode = nativeErrorCode;
            record->m_narrowText = std::make_shared<const std::string>(text.GetAsAnsiString(ENC_UTF8));
            record->m_messageText = std::move(text);
            m_cache = std::move(record);
        }
        return m_cache->m_messageText;
    }

    quarn_wstring ErrorException::ToString() const
    {
        if (!m_cache->m_messageText.IsNull())
        {
            return m_cache->m_messageText;
        }
        if (m_diagnostic.IsPreformatted())
        {
            return m_diagnostic.GetMessageKey();
        }
        quarn_wstring text(u"Unformatted ErrorException: {Message=");
        text += error_exception_detail::Quote(m_diagnostic.ToString());
        text += u" ComponentID=";
        text += NumberConverter::ConvertInt32ToWString(GetComponentId());
        text += u"' RowNumber=";
        text += (-1 == m_rowNumber) ? quarn_wstring(u"UNKNOWN") : NumberConverter::ConvertIntNativeToWString(m_rowNumber);
        text += u" ColumnNumber=";
        text += (-1 == m_columnNumber) ? quarn_wstring(u"UNKNOWN") : NumberConverter::ConvertInt32ToWString(m_columnNumber);
        if (m_customState.IsSet())
        {
            text += u" CustomState=";
            text += error_exception_detail::Quote(quarn_wstring(m_customState.GetState(), 5, ENC_UTF8));
        }
        text += u" DiagState=";
        text += NumberConverter::ConvertInt32ToWString(m_diagState);
        text += u"}";
        return text;
    }

    const char* ErrorException::what() const noexcept
    {
        try
        {
            if (!m_cache->m_narrowText || m_cache->m_narrowText->empty())
            {
                auto record = std::make_shared<MessageCache>(*m_cache);
                record->m_narrowText = std::make_shared<const std::string>(ToString().GetAsAnsiString(ENC_UTF8));
                record->m_messageText.SetNull();
                m_cache = std::move(record);
            }
            return m_cache->m_narrowText->c_str();
        }
        catch (...)
        {
            return "Failed to generate message for std::exception::what().";
        }
    }

    quarn_uint32 CheckedSizeCast(
        quarn_int64 in_value,
        const char* in_functionName,
        const char* in_fileName,
        quarn_int32 in_line)
    {
        const char* failedCheck = nullptr;
        if (in_value < 0)
        {
            failedCheck = "trying to assign a negative number to an unsigned type.";
        }
        else if (0 != (static_cast<quarn_uint64>(in_value) >> 32))
        {
            failedCheck = "due to being outside the bound of the new type.";
        }
        if (nullptr != failedCheck)
        {
            const std::string value = NumberConverter::ConvertInt64ToString(in_value);
            ThrowNumericCastError(
                in_functionName, in_line, value.c_str(), typeid(quarn_int64).name(), typeid(quarn_uint32).name(),
                in_fileName, failedCheck);
        }
        return static_cast<quarn_uint32>(in_value);
    }

namespace Impl
{
    void TraceException(const char* in_function, const char* in_file, int in_line, const ErrorException& in_exception) noexcept
    {
        try
        {
            if (0 == Quarn::quarn_trace_level())
            {
                return;
            }
            try
            {
                const std::string text = in_exception.ToString().GetAsAnsiString(ENC_UTF8);
                Quarn::quarn_trace(1, in_function, in_file, in_line, "Exception: %s", text.c_str());
            }
            catch (...)
            {
                Quarn::quarn_trace(
                    1, in_function, in_file, in_line, "%s",
                    "QUARN_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException()) threw!");
            }
        }
        catch (...)
        {
        }
    }
}
}
}
