// The driver-support library's message component and its raising routine:
// every error it throws is logged and raised with a key of "DSMessages", and
// the localised and English texts of an error are read back from it.
#include "Core/DSMessages.h"

#include "Support/Exceptions/DiagState.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIMessageSource.h"
#include "DSI/Core/IDriver.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace Quarn
{
namespace DriverSupport
{
    void ThrowDSError(const quarn_wstring& in_messageKey, const std::vector<quarn_wstring>& in_parameters,
                      Support::ILogger* in_log)
    {
        Support::ErrorException error(Support::DIAG_GENERAL_ERROR, DS_ERROR, in_messageKey, in_parameters);
        QUARN_LOG_ERROR(in_log, "DriverSupport", "DSMessages", "ThrowDSError", "Throwing: %s", error.what());
        throw error;
    }

    void RegisterDSMessages()
    {
        DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
        if (nullptr == driver)
        {
            return;
        }
        Support::SharedPtr<DSI::IMessageSource> source = driver->GetMessageSource();
        if (DSI::DSIMessageSource* messages = dynamic_cast<DSI::DSIMessageSource*>(source.Get()))
        {
            try
            {
                messages->RegisterMessages(DS_MESSAGES_FILE, DS_ERROR);
            }
            catch (const Support::ErrorException& e)
            {
                // Registered by an earlier call: nothing to do.
                if (e.GetLocalizableDiagnostic().GetMessageKey() != quarn_wstring(u"DuplicateComponentErr"))
                {
                    throw;
                }
            }
        }
    }

    quarn_wstring GetLocalizedMessage(const Support::ErrorException& in_exception)
    {
        DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
        if (nullptr == driver)
        {
            return in_exception.GetMessageKeyOrText();
        }
        RegisterDSMessages();
        Support::SharedPtr<DSI::IMessageSource> source = driver->GetMessageSource();
        return in_exception.GetMessageText(source.Get(), Support::QuarnSettingReader::GetDriverLocale());
    }

    quarn_wstring GetEnglishMessage(const Support::ErrorException& in_exception)
    {
        DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
        if (nullptr == driver)
        {
            return quarn_wstring();
        }
        Support::SharedPtr<DSI::IMessageSource> source = driver->GetMessageSource();
        return in_exception.GetMessageText(source.Get(), "en-US");
    }
}
}
