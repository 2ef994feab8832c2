// The installer entry's work: a DSN added, configured (with or without the
// dialogs) or removed, a password given in the attributes protected before
// it is stored, and every failure posted to the installer.
#include "Setup/ConfigDSN.h"

#include <odbcinst.h>

#include <cstring>
#include <string>

#include "Core/DSInstaller.h"
#include "Core/DSMessages.h"
#include "Core/DSSetupException.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "GeneralUtils/DSEncryptionUtils.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Setup/CODSNConfiguration.h"
#include "Setup/COMainDialog.h"
#include "Setup/COSetupChoices.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/Platform.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace ConfigDSNDetail
    {
        const char* const CD_NS = "Quarn::ZizedovirIROZ";
        const char* const CD_CLS = "ConfigDSN";
        const char* const CD_FN = "ConfigDSNInternal";
        // The installer's BOOL answers.
        constexpr int CD_TRUE = 1;
        constexpr int CD_FALSE = 0;

        /// Holds the driver's start-up for one request.  Without a registered
        /// driver (and none running) there is nothing to start: the requests
        /// that need no driver object still work.
        class StartupGuard
        {
        public:
            StartupGuard() : m_started(false)
            {
                if (DSI::SharedSingletonManager::HasDriverFactory() || (0 < DSI::SharedSingletonManager::GetInitCount()))
                {
                    DSI::SharedSingletonManager::Initialize(Support::DriverType::DRIVER);
                    m_started = true;
                }
            }

            ~StartupGuard()
            {
                if (m_started)
                {
                    DSI::SharedSingletonManager::Uninitialize();
                }
            }

            StartupGuard(const StartupGuard&) = delete;
            StartupGuard& operator=(const StartupGuard&) = delete;

        private:
            bool m_started;
        };

        /// Without a window the attribute list must name the data source.
        void RequireName(const CODSNConfiguration& in_configuration)
        {
            if (0 == in_configuration.GetDSN().GetLength())
            {
                throw DriverSupport::DSSetupException(DriverSupport::DS_SETUP_INVALID_KEYWORD_VALUE);
            }
        }

        /// A password given in the attribute list is kept only in its
        /// protected form, as the setup dialog keeps a typed one.
        void ProtectGivenPassword(CODSNConfiguration& io_configuration)
        {
            const quarn_wstring key(u"PWD");
            if (!io_configuration.Has(key))
            {
                return;
            }
            const quarn_wstring password = io_configuration.Get(key);
            io_configuration.Remove(key);
            const bool allUsers = (0 != ReadInt32(io_configuration.GetAuthPasswordEncryptionMode(), 0));
            io_configuration.SetENCRYPTED_PWD(
                (0 < password.GetLength())
                    ? DriverSupport::FromUtf8(DriverSupport::DSEncryptionUtils::ProtectPassword(password, allUsers))
                    : quarn_wstring(u""));
            io_configuration.SetPasswordEncrypted(true);
        }

        int Remove(Support::ILogger* in_log, const quarn_wstring& in_driver, const quarn_wstring& in_attributes)
        {
            CODSNConfiguration configuration(in_driver, in_log, DriverSupport::DS_REQUEST_REMOVE);
            configuration.Load(in_attributes);
            QUARN_LOG_INFO(in_log, CD_NS, CD_CLS, CD_FN, "Removing DSN: %s", DriverSupport::ToUtf8(configuration.GetDSN()).c_str());
            return DriverSupport::DSInstaller::RemoveDSNFromIni(configuration.GetDSN()) ? CD_TRUE : CD_FALSE;
        }

        int Add(Support::ILogger* in_log, bool in_hasWindow, DriverSupport::DSForm* in_parent,
                const quarn_wstring& in_driver, const quarn_wstring& in_attributes)
        {
            CODSNConfiguration configuration(in_driver, in_log, DriverSupport::DS_REQUEST_ADD);
            QUARN_LOG_INFO(in_log, CD_NS, CD_CLS, CD_FN, "Adding new DSN.");
            if (!in_hasWindow)
            {
                // No one to ask: the attribute list says what the new DSN holds.
                configuration.ParseDSNAttribute(in_attributes);
                RequireName(configuration);
            }
            configuration.LoadDefaults();
            if (!in_hasWindow)
            {
                ProtectGivenPassword(configuration);
            }
            if (!in_hasWindow || COMainDialog::Show(in_parent, configuration))
            {
                configuration.Save();
            }
            return CD_TRUE;
        }

        int Configure(Support::ILogger* in_log, bool in_hasWindow, DriverSupport::DSForm* in_parent,
                      const quarn_wstring& in_driver, const quarn_wstring& in_attributes)
        {
            CODSNConfiguration configuration(in_driver, in_log, DriverSupport::DS_REQUEST_CONFIGURE);
            QUARN_LOG_INFO(in_log, CD_NS, CD_CLS, CD_FN, "Modifying existing DSN.");
            configuration.Load(in_attributes);
            if (!in_hasWindow)
            {
                RequireName(configuration);
                ProtectGivenPassword(configuration);
            }
            const quarn_wstring loadedName = configuration.GetDSN();
            QUARN_LOG_INFO(in_log, CD_NS, CD_CLS, CD_FN, "Loaded settings for DSN: %s", DriverSupport::ToUtf8(loadedName).c_str());
            if (in_hasWindow && !COMainDialog::Show(in_parent, configuration))
            {
                return CD_TRUE;
            }
            QUARN_LOG_INFO(in_log, CD_NS, CD_CLS, CD_FN, "Saving settings for DSN: %s",
                           DriverSupport::ToUtf8(configuration.GetDSN()).c_str());
            configuration.Save();
            if (!configuration.GetDSN().CaseInsensitiveEquals(loadedName))
            {
                return DriverSupport::DSInstaller::RemoveDSNFromIni(loadedName) ? CD_TRUE : CD_FALSE;
            }
            return CD_TRUE;
        }

        void Post(quarn_uint32 in_errorCode, const quarn_wstring& in_message)
        {
            DriverSupport::DSInstaller::PostInstallerError(in_errorCode, in_message);
        }
    }

    using namespace ConfigDSNDetail;

    int ConfigDSNInternal(bool in_hasWindow, DriverSupport::DSForm* in_parent, quarn_uint16 in_request,
                          const quarn_wstring& in_driver, const quarn_wstring& in_attributes)
    {
        try
        {
            StartupGuard startup;
            Support::ILogger* log = DSI::DSIDriverSingleton::GetDriverLog();
            QUARN_LOG_FUNCTION_ENTRANCE(log, CD_NS, CD_CLS, CD_FN);
            try
            {
                switch (in_request)
                {
                    case ODBC_ADD_DSN:
                    case ODBC_ADD_SYS_DSN:
                        return Add(log, in_hasWindow, in_parent, in_driver, in_attributes);
                    case ODBC_CONFIG_DSN:
                    case ODBC_CONFIG_SYS_DSN:
                        return Configure(log, in_hasWindow, in_parent, in_driver, in_attributes);
                    case ODBC_REMOVE_DSN:
                    case ODBC_REMOVE_SYS_DSN:
                        return Remove(log, in_driver, in_attributes);
                    default:
                        throw DriverSupport::DSSetupException(DriverSupport::DS_SETUP_INVALID_REQUEST_TYPE);
                }
            }
            catch (const DriverSupport::DSSetupException& e)
            {
                QUARN_LOG_ERROR(log, CD_NS, CD_CLS, CD_FN, "%s", DriverSupport::ToUtf8(e.GetMessage()).c_str());
                throw;
            }
        }
        catch (const Support::ErrorException& e)
        {
            Post(ODBC_ERROR_REQUEST_FAILED, e.GetMessageKeyOrText());
        }
        catch (const DriverSupport::DSSetupException& e)
        {
            const quarn_wstring message = e.GetMessage();
            // A caller without a window asked for no user interface: the
            // installer error alone tells it what went wrong.
            if (in_hasWindow)
            {
                DriverSupport::ShowErrorBox(in_parent, message);
            }
            const quarn_uint32 code = e.GetErrorCode();
            Post((code > ODBC_ERROR_REQUEST_FAILED) ? ODBC_ERROR_REQUEST_FAILED : code, message);
        }
        catch (...)
        {
            Post(ODBC_ERROR_REQUEST_FAILED,
                 DriverSupport::DSSetupException(DriverSupport::DS_SETUP_REQUEST_FAILED).GetMessage());
        }
        return CD_FALSE;
    }

    quarn_wstring AttributeListFromInstaller(const char* in_attributes)
    {
        std::string list;
        if (nullptr != in_attributes)
        {
            for (const char* entry = in_attributes; '\0' != *entry; entry += std::strlen(entry) + 1)
            {
                if (!list.empty())
                {
                    list.push_back('\0');
                }
                list.append(entry);
            }
        }
        return quarn_wstring(list.data(), static_cast<quarn_int32>(list.size()),
                             quarn_wstring::GetAppCharEncoding());
    }
}
}
