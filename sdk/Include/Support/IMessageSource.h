// The source of message texts, looked up by component, key and locale.
//
// The data store interface implements it over its XML message files; the
// Support layer only asks it for texts when an exception is reported.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class IMessageSource
    {
    public:
        virtual ~IMessageSource() {}

        /// The native error code of a message.
        virtual quarn_int32 GetNativeErrorCode(const quarn_wstring& in_messageKey, quarn_int32 in_componentId) = 0;

        /// The message with its placeholders filled from the (already localised) parameters.
        virtual quarn_wstring LoadMessage(
            const quarn_string& in_locale,
            const quarn_wstring& in_messageKey,
            quarn_int32 in_componentId,
            const std::vector<quarn_wstring>& in_parameters,
            quarn_int32& out_nativeErrorCode) = 0;

        /// The message of a key without parameters.
        virtual quarn_wstring LoadMessage(
            const quarn_string& in_locale,
            const quarn_wstring& in_messageKey,
            quarn_int32 in_componentId,
            quarn_int32& out_nativeErrorCode) = 0;
    };
}
}
