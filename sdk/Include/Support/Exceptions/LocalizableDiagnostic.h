// LocalizableDiagnostic: a component id, a message key and parameters, to be
// looked up in a message source later; or a preformatted text with its native
// error code.
#pragma once

#include "Support/Exceptions/LocalizableString.h"

namespace Quarn
{
namespace Support
{
    class LocalizableDiagnostic : public LocalizableString
    {
    public:
        class Impl : public LocalizableString::Impl
        {
        public:
            /// The looked-up text and its native error code.
            virtual quarn_wstring GetMessage(
                IMessageSource* in_source,
                const quarn_string& in_locale,
                quarn_int32& out_nativeErrorCode) const = 0;
            virtual quarn_int32 GetComponentId() const = 0;
            /// The key; for a preformatted diagnostic its text.
            virtual const quarn_wstring& GetMessageKey() const = 0;
            virtual const LocalizableStringVec& GetParameters() const = 0;
            /// Only for a preformatted diagnostic: ends the process otherwise.
            virtual quarn_int32 GetNativeErrorCode() const = 0;
            virtual quarn_int32 GetNativeErrorCode(IMessageSource* in_source) const = 0;
            virtual bool IsPreformatted() const = 0;
        };

        /// A key diagnostic; each text becomes a plain-text parameter.
        LocalizableDiagnostic(
            quarn_int32 in_componentId,
            const quarn_wstring& in_messageKey,
            const std::vector<quarn_wstring>& in_parameters);

        /// A key diagnostic taking over the parameters.
        LocalizableDiagnostic(
            quarn_int32 in_componentId,
            const quarn_wstring& in_messageKey,
            LocalizableStringVec in_parameters = LocalizableStringVec());

        /// A preformatted diagnostic (component id 0).
        LocalizableDiagnostic(const quarn_wstring& in_messageText, quarn_int32 in_nativeErrorCode);

        bool IsDiagnostic() const override;
        virtual bool IsPreformatted() const;

        quarn_wstring GetMessage(
            IMessageSource* in_source,
            const quarn_string& in_locale,
            quarn_int32& out_nativeErrorCode) const;
        quarn_int32 GetComponentId() const;
        const quarn_wstring& GetMessageKey() const;
        const LocalizableStringVec& GetParameters() const;
        quarn_int32 GetNativeErrorCode() const;
        quarn_int32 GetNativeErrorCode(IMessageSource* in_source) const;

    private:
        const Impl& GetImpl() const;
    };
}
}
