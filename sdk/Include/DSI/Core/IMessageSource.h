// IMessageSource: the one shared object that turns a locale, a message key,
// a component id and parameters into a message text and a native error code.
// It is reference counted; the driver, environments, connections and
// statements hold it through SharedPtr.
#pragma once

#include "Support/IMessageSource.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    class IMessageSource : public Support::ThreadSafeSharedObject, public Support::IMessageSource
    {
    public:
        using Support::IMessageSource::LoadMessage;

        /// The text alone, with the parameters put in.
        quarn_wstring LoadMessage(const quarn_string& in_locale, const quarn_wstring& in_messageKey,
                                  quarn_int32 in_componentId, const std::vector<quarn_wstring>& in_parameters)
        {
            quarn_int32 nativeErrorCode = -1;
            return LoadMessage(in_locale, in_messageKey, in_componentId, in_parameters, nativeErrorCode);
        }

        quarn_wstring LoadMessage(const quarn_string& in_locale, const quarn_wstring& in_messageKey,
                                  quarn_int32 in_componentId)
        {
            quarn_int32 nativeErrorCode = -1;
            return LoadMessage(in_locale, in_messageKey, in_componentId, nativeErrorCode);
        }

        /// A stored message without the "[vendor][component] (code) " that
        /// starts it, for a text that goes inside another message, which
        /// brings its own; a text without it comes back as it is.
        static quarn_wstring WithoutMessagePrefix(const quarn_wstring& in_text, quarn_int32 in_nativeErrorCode);

    protected:
        ~IMessageSource() override = default;
    };
}
}
