// DSCommonConnection: the connection base of the driver.  It fixes the order
// of the connect sequence and calls the driver back at fixed points; reads
// the driver-support keys (transactions ignored, maximum identifier
// lengths, the diagnostic key ConfigValToTest); lets a file DSN override
// chosen keys before anything else is read; tells the settings dialog which
// of its keys are optional; and widens the set of attributes that are never
// shown or logged.
#pragma once

#include "Core/DSSettingProperties.h"
#include "DSI/Core/DSIConnection.h"
#include "Support/AutoPtr.h"
#include "Support/ConnectionSettingParser.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::DSIConnSettingRequestMap;
    using Support::DSIConnSettingResponseMap;

    class DSLogger;

    class DSCommonConnection : public DSI::DSIConnection
    {
    public:
        ~DSCommonConnection() override;

        using DSI::IConnection::Connect;
        using DSI::IConnection::UpdateConnectionSettings;

        void BeginTransaction() override;
        void Commit() override;
        void Rollback() override;

        /// The connect sequence; errors propagate unchanged.
        void Connect(const DSIConnSettingRequestMap& in_connectionSettings) override;

        /// Marks this class's keys optional when missing, then asks the driver.
        void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_connectionSettings,
                                      DSIConnSettingResponseMap& out_connectionSettings) override;

        /// The passwords and keys of every kind, then the base's user and password.
        bool IsSensitiveAttribute(const quarn_wstring& in_settingName) override;

        /// Whether the setting's value is a secret (a password or its protected
        /// form): never shown, logged, exported or echoed.
        static bool IsSecretSetting(const quarn_wstring& in_settingName);

        virtual bool GetIgnoreTransactions();

        /// The reading rules of one connect; the base's: no aliases, every flag off.
        virtual Support::AutoPtr<DSSettingProperties> DSConnectionSettingProperties(
            const DSIConnSettingRequestMap& in_settings);

        /// The logger that the connect configures from the settings; none here.
        virtual DSLogger* GetDSLogger();

    protected:
        explicit DSCommonConnection(DSI::IEnvironment* in_environment);

        void DoReset() override;

        /// The driver reads its own keys from the (file-DSN overridden) settings and connects.
        virtual void HandleConnect(const DSIConnSettingRequestMap& in_settings) = 0;
        /// The driver sets its data-store property values.
        virtual void HandleInitializeProperties() = 0;
        /// The driver marks its required and optional keys.
        virtual void HandleUpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                    DSIConnSettingResponseMap& out_response) = 0;

        virtual void ReadIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                            const DSSettingProperties& in_properties);
        virtual void ReadMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                           const DSSettingProperties& in_properties);
        virtual void ReadMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                          const DSSettingProperties& in_properties);
        virtual void ReadMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                          const DSSettingProperties& in_properties);
        virtual void ReadMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                         const DSSettingProperties& in_properties);

        /// The settings to use from now on: in_settings, or io_scratch holding
        /// a copy with the keys that the file DSN overrides.
        virtual const DSIConnSettingRequestMap& ReadSettingsValuesFromFileDSN(
            const DSIConnSettingRequestMap& in_settings, const DSSettingProperties& in_properties,
            DSIConnSettingRequestMap& io_scratch);

        /// Sets the maximum-length properties that were given.
        virtual void SetIdentiferMaxNameLenProperies();

        virtual void VerifyIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                              DSIConnSettingResponseMap& out_response);
        virtual void VerifyMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                             DSIConnSettingResponseMap& out_response);
        virtual void VerifyMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                            DSIConnSettingResponseMap& out_response);
        virtual void VerifyMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                            DSIConnSettingResponseMap& out_response);
        virtual void VerifyMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                           DSIConnSettingResponseMap& out_response);

        /// Refuses the connect with an error that reports how the named key resolved.
        void TestConfigValue(const DSIConnSettingRequestMap& in_settings, const DSSettingProperties& in_properties);

    private:
        /// Posts as a warning of this connection that its log, or the
        /// driver's, cannot be written; each failure once.
        void ReportLogFailures();

        void ReadMaxNameLen(const char16_t* in_key, const char* in_warningFormat, quarn_wstring& io_member,
                            const DSIConnSettingRequestMap& in_settings, const DSSettingProperties& in_properties);

        quarn_wstring m_maxCatalogNameLen;
        quarn_wstring m_maxSchemaNameLen;
        quarn_wstring m_maxTableNameLen;
        quarn_wstring m_maxColumnNameLen;
        bool m_ignoreTransactions;
    };
}
}
