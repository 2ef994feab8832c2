// DSIMessageSource: the message source of the driver.  It owns the message
// manager that reads and caches the XML message files, puts the numbered
// parameters (%1%, %2%, ...) into the texts, logs lookup failures, and has
// the manager reload every file when the ERRORMESSAGESPATH setting changes.
#pragma once

#include "DSI/Core/IMessageSource.h"
#include "DSI/Core/IMessageSource.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ISettingListener.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace DSI
{
    class DSIMessageManager;

    class DSIMessageSource : public IMessageSource, public Support::ISettingListener
    {
    public:
        /// in_useVendorPrefix: whether stored texts begin with "[vendor]".
        explicit DSIMessageSource(bool in_useVendorPrefix);

        /// The message file (narrow name in the application encoding) of a component.
        void RegisterMessages(const quarn_string& in_fileName, quarn_int32 in_componentId);

        void SetVendorName(const quarn_wstring& in_vendorName);

        /// -1 when the message is missing.
        quarn_int32 GetNativeErrorCode(const quarn_wstring& in_messageKey, quarn_int32 in_componentId) override;

        /// The text with its parameters put in; a text with native error code
        /// -1 (a fallback) keeps its references.
        quarn_wstring LoadMessage(const quarn_string& in_locale, const quarn_wstring& in_messageKey,
                                  quarn_int32 in_componentId, const std::vector<quarn_wstring>& in_parameters,
                                  quarn_int32& out_nativeErrorCode) override;

        quarn_wstring LoadMessage(const quarn_string& in_locale, const quarn_wstring& in_messageKey,
                                  quarn_int32 in_componentId, quarn_int32& out_nativeErrorCode) override;

        using IMessageSource::LoadMessage;

        void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                              const std::string& in_newValue) override;

        /// What a client's diagnostic buffer (SQL_MAX_MESSAGE_LENGTH, 512 with
        /// its terminator) holds of a message after what the driver manager
        /// keeps of it for its own "[unixODBC]": in UTF-16 units and in narrow
        /// bytes. Measured through unixODBC: isql shows 499 units of a longer
        /// text, and iusql shows no record at all of a text of 500.
        static constexpr quarn_int32 MESSAGE_ROOM = 499;

        /// Puts the parameters into the references of a text; unused
        /// parameters and references out of range are logged as warnings on
        /// in_log (when given).  A message that would pass MESSAGE_ROOM has
        /// what it quotes cut, each parameter at a character boundary and
        /// marked "...", its own words kept.  Never throws.
        static quarn_wstring GetParameterizedMessage(const quarn_wstring& in_text,
                                                     const std::vector<quarn_wstring>& in_parameters,
                                                     Support::ILogger* in_log);

    protected:
        ~DSIMessageSource() override;

    private:
        /// out_uses (when given, one count a parameter): how often each is put in.
        static quarn_wstring PutParameters(const quarn_wstring& in_text,
                                           const std::vector<quarn_wstring>& in_parameters, Support::ILogger* in_log,
                                           std::vector<quarn_int32>* out_uses);

        Support::AutoPtr<DSIMessageManager> m_messageManager;
    };
}
}
