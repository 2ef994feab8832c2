// The driver's connection against the local nodes: the keys of a connect
// reach the client, the connection describes the server it reached, its
// log carries the settings summary and never a secret, and a connect that
// fails leaves the connection as it was.
#include "../ConnectionTestSupport.h"

#include "Core/Client/CassandraClient.h"
#include "DSI/Core/DSIConnProperties.h"
#include "Support/IWarningListener.h"

#include <cstdlib>
#include <functional>

namespace
{
    using namespace DriverTest;

    std::string ConnectErrorKey(const std::function<void()>& in_action)
    {
        try
        {
            in_action();
        }
        catch (const ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
        }
        return "no error";
    }

    void Put(DSIConnSettingRequestMap& io_settings, const char16_t* in_key, const std::string& in_value)
    {
        io_settings[quarn_wstring(in_key)] =
            Variant(quarn_wstring(in_value.data(), static_cast<quarn_int32>(in_value.size()), ENC_UTF8));
    }

    std::vector<std::string> EveryLine(LineLogger& in_log)
    {
        std::vector<std::string> all;
        for (const char* tag : {"FATAL", "ERROR", "WARNING", "INFO", "DEBUG", "TRACE"})
        {
            const std::vector<std::string> lines = in_log.Lines(tag);
            all.insert(all.end(), lines.begin(), lines.end());
        }
        return all;
    }

    struct RecordingListener : public Quarn::Support::IWarningListener
    {
        void Post(const Quarn::Support::PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        std::vector<Quarn::Support::PostedDiagnostic> m_posted;
    };

    std::string WideText(const quarn_wstring& in_text)
    {
        return in_text.GetAsAnsiString(ENC_UTF8);
    }
}

TEST(ConnectionConnectTest, ConnectsToThePlainNodeAndDescribesIt)
{
    if (!Env("QUARN_TEST_CASSANDRA_HOST"))
    {
        GTEST_SKIP() << "the plain node's variables are not set";
    }
    DSIConnSettingRequestMap settings = Settings({{u"AuthMech", u"0"}, {u"TunableConsistency", u"8"},
                                                  {u"RowsPerPage", u"0"}, {u"DefaultKeyspace", u"system"},
                                                  {u"StringColumnLength", u"1"}});
    Put(settings, u"Host", Env("QUARN_TEST_CASSANDRA_HOST"));
    Put(settings, u"Port", Env("QUARN_TEST_CASSANDRA_PORT"));

    LoggedConnection connection;
    connection.Connect(settings);
    ASSERT_TRUE(connection.IsConnected());
    ASSERT_NE(nullptr, connection.GetClient());
    EXPECT_EQ(1u, connection.GetSettings().TunableConsistency);
    EXPECT_EQ(10000, connection.GetSettings().RowsPerPage);
    EXPECT_EQ(255u, connection.GetSettings().StringColumnLength);

    quarn_string release;
    connection.GetClient()->GetReleaseVersion(release);
    EXPECT_TRUE(connection.GetReleaseVersion().IsParsed()) << release;
    EXPECT_EQ(release, connection.GetReleaseVersion().m_text);
    EXPECT_EQ(release, WideText(connection.GetProperty(Quarn::DSI::DSI_CONN_DBMS_VER)->GetWStringValue()));
    EXPECT_EQ("Cassandra", WideText(connection.GetProperty(Quarn::DSI::DSI_CONN_DBMS_NAME)->GetWStringValue()));
    EXPECT_EQ("Cassandra", WideText(connection.GetProperty(Quarn::DSI::DSI_CONN_CURRENT_CATALOG)->GetWStringValue()));
    EXPECT_EQ(std::string(Env("QUARN_TEST_CASSANDRA_HOST")),
              WideText(connection.GetProperty(Quarn::DSI::DSI_CONN_SERVER_NAME)->GetWStringValue()));

    EXPECT_TRUE(AnyLineContains(connection.m_lines.Lines("WARNING"),
                                "Warning: Unsupported cql consistency option used: 8. Using default (ONE)."));
    const std::vector<std::string> info = connection.m_lines.Lines("INFO");
    EXPECT_TRUE(AnyLineContains(info, " loaded this " + std::to_string(sizeof(void*) * 8) + "-bit driver"));
    EXPECT_TRUE(AnyLineContains(info, "Cassandra version: " + release));
    EXPECT_TRUE(AnyLineContains(info, "Keyspace: system"));
    EXPECT_TRUE(AnyLineContains(info, "CQL consistency: 1"));
    EXPECT_TRUE(AnyLineContains(info, "Rows Per Page: 10000"));
    EXPECT_TRUE(AnyLineContains(info, "Enable Paging: enabled"));

    connection.Disconnect();
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(nullptr, connection.GetClient());
    EXPECT_EQ(1u, connection.GetSettings().TunableConsistency);
    EXPECT_EQ(4000u, connection.GetSettings().StringColumnLength);
}

TEST(ConnectionConnectTest, AFailedConnectLeavesNoClient)
{
    if (!Env("QUARN_TEST_CASSANDRA_HOST"))
    {
        GTEST_SKIP() << "the plain node's variables are not set";
    }
    // Nothing listens on port 1.
    DSIConnSettingRequestMap settings = Settings({{u"AuthMech", u"0"}, {u"Port", u"1"}});
    Put(settings, u"Host", Env("QUARN_TEST_CASSANDRA_HOST"));
    LoggedConnection connection;
    EXPECT_NE("no error", ConnectErrorKey([&] { connection.Connect(settings); }));
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(nullptr, connection.GetClient());

    settings[quarn_wstring(u"Port")] = Variant(quarn_wstring(u"abc"));
    EXPECT_EQ("COSettingNotANumber", ConnectErrorKey([&] { connection.Connect(settings); }));
    EXPECT_FALSE(connection.IsConnected());
}

TEST(ConnectionConnectTest, CredentialsReachTheNodeAndNeverTheLog)
{
    if (!Env("QUARN_TEST_AUTH_HOST"))
    {
        GTEST_SKIP() << "the auth variant is not running";
    }
    const std::string user = Env("QUARN_TEST_AUTH_USER");
    const std::string password = Env("QUARN_TEST_AUTH_PASSWORD");
    DSIConnSettingRequestMap settings = Settings({{u"AuthMech", u"1"}});
    Put(settings, u"Host", Env("QUARN_TEST_AUTH_HOST"));
    Put(settings, u"Port", Env("QUARN_TEST_AUTH_PORT"));

    LoggedConnection connection;
    EXPECT_EQ("DSIReqSettingNotFound", ConnectErrorKey([&] { connection.Connect(settings); }));
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(nullptr, connection.GetClient());

    Put(settings, u"UID", user);
    Put(settings, u"PWD", password);
    connection.Connect(settings);
    ASSERT_TRUE(connection.IsConnected());
    EXPECT_EQ(user, WideText(connection.GetProperty(Quarn::DSI::DSI_CONN_USER_NAME)->GetWStringValue()));
    for (const std::string& line : EveryLine(connection.m_lines))
    {
        EXPECT_EQ(std::string::npos, line.find(password)) << line;
    }
    connection.Disconnect();
}

TEST(ConnectionConnectTest, TheClientKeyPasswordNeverReachesTheLog)
{
    if (!Env("QUARN_TEST_MTLS_HOST") || !Env("QUARN_TEST_TLS_PROTECTED_KEY"))
    {
        GTEST_SKIP() << "the mtls variant is not running";
    }
    const std::string keyPassword = Env("QUARN_TEST_TLS_KEY_PASSWORD");
    DSIConnSettingRequestMap settings = Settings({{u"AuthMech", u"0"}, {u"SSLMode", u"2"}});
    Put(settings, u"Host", Env("QUARN_TEST_MTLS_HOST"));
    Put(settings, u"Port", Env("QUARN_TEST_MTLS_PORT"));
    Put(settings, u"SSLTrustedCertsPath", Env("QUARN_TEST_TLS_CA"));
    Put(settings, u"SSLUserCertsPath", Env("QUARN_TEST_TLS_PROTECTED_CERT"));
    Put(settings, u"SSLUserKeyPath", Env("QUARN_TEST_TLS_PROTECTED_KEY"));
    Put(settings, u"SSLUserKeyPWD", keyPassword);

    LoggedConnection connection;
    connection.Connect(settings);
    ASSERT_TRUE(connection.IsConnected());
    EXPECT_TRUE(AnyLineContains(connection.m_lines.Lines("INFO"), "SSL Mode: 2"));
    for (const std::string& line : EveryLine(connection.m_lines))
    {
        EXPECT_EQ(std::string::npos, line.find(keyPassword)) << line;
    }
    connection.Disconnect();
}

TEST(ConnectionConnectTest, TheProductCanMakeEveryConnectWarnAboutUpserts)
{
    if (!Env("QUARN_TEST_CASSANDRA_HOST"))
    {
        GTEST_SKIP() << "the plain node's variables are not set";
    }
    DSIConnSettingRequestMap settings = Settings({{u"AuthMech", u"0"}});
    Put(settings, u"Host", Env("QUARN_TEST_CASSANDRA_HOST"));
    Put(settings, u"Port", Env("QUARN_TEST_CASSANDRA_PORT"));
    RecordingListener listener;
    {
        LoggedConnection connection;
        connection.RegisterWarningListener(&listener);
        connection.Connect(settings);
        connection.Disconnect();
    }
    EXPECT_TRUE(listener.m_posted.empty());

    Driver();
    const ProductValues product("<post-insert-warning>1</post-insert-warning>\n");
    LoggedConnection connection;
    connection.RegisterWarningListener(&listener);
    connection.Connect(settings);
    ASSERT_EQ(1u, listener.m_posted.size());
    EXPECT_FALSE(listener.m_posted[0].m_isError);
    EXPECT_EQ(CO_MESSAGE_COMPONENT, listener.m_posted[0].m_componentId);
    EXPECT_EQ(quarn_wstring(u"COInsertAsUpsertWarning"), listener.m_posted[0].m_messageKey);
    connection.Disconnect();
}
