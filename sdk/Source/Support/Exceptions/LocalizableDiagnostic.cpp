// The three implementations behind LocalizableString and LocalizableDiagnostic:
// a plain text, a key diagnostic looked up in a message source, and a
// preformatted diagnostic.
#include "Support/Exceptions/LocalizableDiagnostic.h"

#include "Support/IMessageSource.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
namespace localizable_diagnostic_detail
{
    class PlainTextImpl : public LocalizableString::Impl
    {
    public:
        explicit PlainTextImpl(const quarn_wstring& in_text) : m_text(in_text) {}

        quarn_wstring Localize(IMessageSource*, const quarn_string&) const override { return m_text; }
        quarn_wstring ToString() const override { return m_text; }
        bool IsDiagnostic() const override { return false; }

    private:
        quarn_wstring m_text;
    };

    // '"' + the text with every '"' as '\"' + '"'.
    quarn_wstring Quote(const quarn_wstring& in_text)
    {
        quarn_wstring quoted(in_text.IsNull() ? quarn_wstring::GetEmptyString() : in_text);
        quoted.Replace(u"\"", u"\\\"");
        return u"\"" + quoted + quarn_wstring(u"\"");
    }

    class KeyDiagnosticImpl : public LocalizableDiagnostic::Impl
    {
    public:
        KeyDiagnosticImpl(quarn_int32 in_componentId, const quarn_wstring& in_messageKey, LocalizableStringVec in_parameters) :
            m_messageKey(in_messageKey),
            m_parameters(std::move(in_parameters)),
            m_componentId(in_componentId)
        {
        }

        quarn_wstring Localize(IMessageSource* in_source, const quarn_string& in_locale) const override
        {
            quarn_int32 nativeErrorCode = 0;
            return GetMessage(in_source, in_locale, nativeErrorCode);
        }

        quarn_wstring ToString() const override
        {
            quarn_wstring text(u"LocalizableDiagnostic(MessageKey=");
            text += Quote(m_messageKey);
            text += u" ComponentID=";
            text += NumberConverter::ConvertInt32ToWString(m_componentId);
            if (!m_parameters.empty())
            {
                text += u" Params=[";
                for (quarn_size_t i = 0; i < m_parameters.size(); ++i)
                {
                    if (0 != i)
                    {
                        text += u", ";
                    }
                    text += m_parameters[i].ToString();
                }
                text += u"]";
            }
            text += u")";
            return text;
        }

        bool IsDiagnostic() const override { return true; }

        quarn_wstring GetMessage(
            IMessageSource* in_source,
            const quarn_string& in_locale,
            quarn_int32& out_nativeErrorCode) const override
        {
            QUARN_ASSERT(in_source);
            if (m_parameters.empty())
            {
                return in_source->LoadMessage(in_locale, m_messageKey, m_componentId, out_nativeErrorCode);
            }
            // Nested diagnostics become their own looked-up messages first.
            std::vector<quarn_wstring> parameterTexts;
            parameterTexts.reserve(m_parameters.size());
            for (const LocalizableString& parameter : m_parameters)
            {
                parameterTexts.push_back(parameter.Localize(in_source, in_locale));
            }
            return in_source->LoadMessage(in_locale, m_messageKey, m_componentId, parameterTexts, out_nativeErrorCode);
        }

        quarn_int32 GetComponentId() const override { return m_componentId; }
        const quarn_wstring& GetMessageKey() const override { return m_messageKey; }
        const LocalizableStringVec& GetParameters() const override { return m_parameters; }

        quarn_int32 GetNativeErrorCode() const override
        {
            quarn_abort(
                __func__, __FILE__, __LINE__, "Assertion Failed: %s", "Should never be called, is not preformatted!");
        }

        quarn_int32 GetNativeErrorCode(IMessageSource* in_source) const override
        {
            QUARN_ASSERT(in_source);
            return in_source->GetNativeErrorCode(m_messageKey, m_componentId);
        }

        bool IsPreformatted() const override { return false; }

    private:
        quarn_wstring m_messageKey;
        LocalizableStringVec m_parameters;
        quarn_int32 m_componentId;
    };

    class PreformattedDiagnosticImpl : public LocalizableDiagnostic::Impl
    {
    public:
        PreformattedDiagnosticImpl(const quarn_wstring& in_messageText, quarn_int32 in_nativeErrorCode) :
            m_messageText(in_messageText),
            m_nativeErrorCode(in_nativeErrorCode)
        {
        }

        quarn_wstring Localize(IMessageSource*, const quarn_string&) const override { return m_messageText; }
        quarn_wstring ToString() const override { return m_messageText; }
        bool IsDiagnostic() const override { return true; }

        quarn_wstring GetMessage(IMessageSource*, const quarn_string&, quarn_int32& out_nativeErrorCode) const override
        {
            out_nativeErrorCode = m_nativeErrorCode;
            return m_messageText;
        }

        quarn_int32 GetComponentId() const override { return 0; }
        const quarn_wstring& GetMessageKey() const override { return m_messageText; }

        const LocalizableStringVec& GetParameters() const override { return NoParameters(); }

        // Made while the library loads (below), never first beside a fork.
        static const LocalizableStringVec& NoParameters()
        {
            static const LocalizableStringVec s_noParameters;
            return s_noParameters;
        }

        quarn_int32 GetNativeErrorCode() const override { return m_nativeErrorCode; }
        quarn_int32 GetNativeErrorCode(IMessageSource*) const override { return m_nativeErrorCode; }
        bool IsPreformatted() const override { return true; }

    private:
        quarn_wstring m_messageText;
        quarn_int32 m_nativeErrorCode;
    };

    __attribute__((constructor)) void MakeNoParametersAtLoad()
    {
        PreformattedDiagnosticImpl::NoParameters();
    }

    LocalizableStringVec WrapTexts(const std::vector<quarn_wstring>& in_texts)
    {
        LocalizableStringVec parameters;
        parameters.reserve(in_texts.size());
        for (const quarn_wstring& text : in_texts)
        {
            parameters.emplace_back(text);
        }
        return parameters;
    }
}

    // LocalizableString

    LocalizableString::LocalizableString(const quarn_wstring& in_text) :
        m_impl(new localizable_diagnostic_detail::PlainTextImpl(in_text))
    {
    }

    LocalizableString::LocalizableString(const SharedPtr<Impl>& in_impl) : m_impl(in_impl)
    {
        QUARN_ASSERT(!m_impl.IsNull());
    }

    LocalizableString::~LocalizableString() = default;

    bool LocalizableString::IsDiagnostic() const
    {
        return false;
    }

    quarn_wstring LocalizableString::Localize(IMessageSource* in_source, const quarn_string& in_locale) const
    {
        return m_impl->Localize(in_source, in_locale);
    }

    quarn_wstring LocalizableString::ToString() const
    {
        return m_impl->ToString();
    }

    // LocalizableDiagnostic

    LocalizableDiagnostic::LocalizableDiagnostic(
        quarn_int32 in_componentId,
        const quarn_wstring& in_messageKey,
        const std::vector<quarn_wstring>& in_parameters) :
        LocalizableDiagnostic(in_componentId, in_messageKey, localizable_diagnostic_detail::WrapTexts(in_parameters))
    {
    }

    LocalizableDiagnostic::LocalizableDiagnostic(
        quarn_int32 in_componentId,
        const quarn_wstring& in_messageKey,
        LocalizableStringVec in_parameters) :
        LocalizableString(SharedPtr<LocalizableString::Impl>(
            new localizable_diagnostic_detail::KeyDiagnosticImpl(in_componentId, in_messageKey, std::move(in_parameters))))
    {
    }

    LocalizableDiagnostic::LocalizableDiagnostic(const quarn_wstring& in_messageText, quarn_int32 in_nativeErrorCode) :
        LocalizableString(SharedPtr<LocalizableString::Impl>(
            new localizable_diagnostic_detail::PreformattedDiagnosticImpl(in_messageText, in_nativeErrorCode)))
    {
    }

    const LocalizableDiagnostic::Impl& LocalizableDiagnostic::GetImpl() const
    {
        // Only the constructors above set the implementation.
        return static_cast<const Impl&>(*m_impl);
    }

    bool LocalizableDiagnostic::IsDiagnostic() const
    {
        return true;
    }

    bool LocalizableDiagnostic::IsPreformatted() const
    {
        return GetImpl().IsPreformatted();
    }

    quarn_wstring LocalizableDiagnostic::GetMessage(
        IMessageSource* in_source,
        const quarn_string& in_locale,
        quarn_int32& out_nativeErrorCode) const
    {
        return GetImpl().GetMessage(in_source, in_locale, out_nativeErrorCode);
    }

    quarn_int32 LocalizableDiagnostic::GetComponentId() const
    {
        return GetImpl().GetComponentId();
    }

    const quarn_wstring& LocalizableDiagnostic::GetMessageKey() const
    {
        return GetImpl().GetMessageKey();
    }

    const LocalizableStringVec& LocalizableDiagnostic::GetParameters() const
    {
        return GetImpl().GetParameters();
    }

    quarn_int32 LocalizableDiagnostic::GetNativeErrorCode() const
    {
        return GetImpl().GetNativeErrorCode();
    }

    quarn_int32 LocalizableDiagnostic::GetNativeErrorCode(IMessageSource* in_source) const
    {
        return GetImpl().GetNativeErrorCode(in_source);
    }
}
}
