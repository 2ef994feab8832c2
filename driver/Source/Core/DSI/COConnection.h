// COConnection: the driver's connection.  It owns the settings record, the
// Cassandra client and the connection log; reads every connection key at
// connect, builds the client, tells the ODBC layer which keys it needs and
// describes the data source through the connection properties.
#pragma once

#include <memory>

#include "Core/DSI/COConnectionSettings.h"
#include "Core/DSI/COReleaseVersion.h"
#include "Core/DSCommonConnection.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DriverSupport
{
    class DSLogger;
}
namespace ZizedovirIROZ
{
    class CassandraClient;
    using Support::DSIConnSettingRequestMap;
    using Support::DSIConnSettingResponseMap;
    using Support::quarn_wstring;

    class COConnection : public DriverSupport::DSCommonConnection
    {
    public:
        explicit COConnection(DSI::IEnvironment* in_environment);
        ~COConnection() override;

        DSI::IStatement* CreateStatement() override;
        void Disconnect() override;
        Support::ILogger* GetLog() override;
        DriverSupport::DSLogger* GetDSLogger() override;
        // SQL_ATTR_CONNECTION_DEAD is true in a forked child for a session
        // its parent made: a pool that asks before it hands the connection
        // out makes a new one rather than one every call refuses.
        DSI::DSIPropertyValue GetProperty(quarn_int32 in_key) override;

        using DSI::IConnection::PromptDialog;
        bool PromptDialog(DSIConnSettingResponseMap& io_responseMap, DSIConnSettingRequestMap& io_connectionSettings,
                          void* in_parentWindow, quarn_int32 in_promptType) override;

        // Reads every key that the connect reads before the client is built
        // into the record and the connection properties; out_keyspace gets
        // DefaultKeyspace.  The connect's own first half, open for tests.
        void ReadSettings(const DSIConnSettingRequestMap& in_settings, quarn_wstring& out_keyspace);

        const COConnectionSettings& GetSettings() const { return m_settings; }
        CassandraClient* GetClient() const { return m_client.Get(); }
        bool IsConnected() const { return m_isConnected; }
        const COReleaseVersion& GetReleaseVersion() const { return m_releaseVersion; }

        // The AuthMech value: 0, 1 or 2; any other number, and text that is
        // not a number, give 0.
        static quarn_uint32 ParseAuthMech(const quarn_wstring& in_value);

        // Base64 text of a protected password, recovered.
        static quarn_wstring DecryptPassword(const Support::quarn_string& in_text);

        // The settings summary of a connect, as the log gets it.
        void LogSettingsSummary(const quarn_wstring& in_keyspace);

    protected:
        void HandleConnect(const DSIConnSettingRequestMap& in_settings) override;
        void HandleInitializeProperties() override;
        void HandleUpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                            DSIConnSettingResponseMap& out_response) override;

    private:
        // Sets the properties that no key changes.
        void SetConnectionProperties();
        void ReadPassword(const DSIConnSettingRequestMap& in_settings, quarn_wstring& out_password);

        COConnectionSettings m_settings;
        Support::AutoPtr<CassandraClient> m_client;
        Support::AutoPtr<DriverSupport::DSLogger> m_log;
        bool m_isConnected;
        COReleaseVersion m_releaseVersion;
    };
}
}
