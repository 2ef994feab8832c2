// The connection's reading of its keys (defaults, accepted values, the
// values replaced with or without a warning, required keys), the keys it
// asks for, what a disconnect resets, and its log names.
#include "../../../Support/SavedEnvironment.h"
#include "../../ConnectionTestSupport.h"

#include "Core/DSI/CODriverUtilities.h"
#include "Core/DSLogger.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IStatement.h"
#include "GeneralUtils/DSEncryptionUtils.h"
#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "Support/AutoPtr.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace
{
    using namespace DriverTest;

    // Starts from the two keys a connect without authentication needs and lays the given ones over
    // them. A key given again replaces the base value, so a caller can pass AuthMech "1" without
    // removing the "0".
    DSIConnSettingRequestMap PlainKeys(std::initializer_list<std::pair<const char16_t*, const char16_t*>> in_more)
    {
        DSIConnSettingRequestMap settings = Settings({{u"AuthMech", u"0"}, {u"Host", u"127.0.0.1"}});
        for (const auto& pair : in_more)
        {
            settings[quarn_wstring(pair.first)] = Variant(quarn_wstring(pair.second));
        }
        return settings;
    }

    // Runs the action and returns the message key of its error, or "no error" when nothing is
    // thrown. Exceptions of other types are not caught and fail the test.
    std::string ErrorKey(const std::function<void()>& in_action)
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

    struct NumberCase
    {
        const char16_t* m_key;
        const char16_t* m_value;
        // Reads one setting as a 64-bit number, so that fields of different types fit into one
        // table.
        std::function<quarn_uint64(const COConnectionSettings&)> m_field;
        quarn_uint64 m_expected;
        const char* m_warning; // null: no warning
    };
}

// Covers values that are numbers but lie outside what a key accepts, and that do not end the
// connect. Each row pins the value used instead and whether the log mentions the replacement.
TEST(COConnectionSettingsTest, NumbersAreClampedReplacedOrIgnoredAsEachKeySays)
{
    const auto stringLength = [](const COConnectionSettings& s) { return quarn_uint64(s.StringColumnLength); };
    const auto binaryLength = [](const COConnectionSettings& s) { return quarn_uint64(s.BinaryColumnLength); };
    const auto scale = [](const COConnectionSettings& s) { return quarn_uint64(s.DecimalColumnScale); };
    const auto tunable = [](const COConnectionSettings& s) { return quarn_uint64(s.TunableConsistency); };
    const auto cluster = [](const COConnectionSettings& s) { return quarn_uint64(s.ClusterConsistency); };
    const auto serial = [](const COConnectionSettings& s) { return quarn_uint64(s.SerialConsistency); };
    const auto batch = [](const COConnectionSettings& s) { return quarn_uint64(s.BatchType); };
    const auto ioThreads = [](const COConnectionSettings& s) { return quarn_uint64(s.NumThreadsIO); };
    // Returned without a cast. The row with 9000000000 needs more than 32 bits and would fail if
    // the setting were narrowed on the way.
    const auto cachedRows = [](const COConnectionSettings& s) { return s.CachedRowsLimit; };
    const auto queryMode = [](const COConnectionSettings& s) { return quarn_uint64(s.QueryMode); };
    const auto sslMode = [](const COConnectionSettings& s) { return quarn_uint64(s.SSLMode); };
    const auto timeouts = [](const COConnectionSettings& s) { return quarn_uint64(s.AsyncWriteTimeoutHandling); };
    // The keys do not share one rule. StringColumnLength is clamped to 255..67108864 except for 0,
    // which gives the maximum. DecimalColumnScale accepts 38 but turns 39 into 10, not 38. The
    // consistency, batch, query and SSL keys fall back to a default and log a warning, while
    // CachedRowsLimit and NumThreadsIO replace a 0 without one.
    const NumberCase cases[] = {
        {u"StringColumnLength", u"0", stringLength, 67108864, nullptr},
        {u"StringColumnLength", u"1", stringLength, 255, nullptr},
        {u"StringColumnLength", u"70000000", stringLength, 67108864, nullptr},
        {u"StringColumnLength", u"300", stringLength, 300, nullptr},
        {u"BinaryColumnLength", u"254", binaryLength, 255, nullptr},
        {u"DecimalColumnScale", u"39", scale, 10, nullptr},
        {u"DecimalColumnScale", u"38", scale, 38, nullptr},
        {u"TunableConsistency", u"8", tunable, 1,
         "Warning: Unsupported cql consistency option used: 8. Using default (ONE)."},
        {u"TunableConsistency", u"10", tunable, 10, nullptr},
        {u"ClusterConsistency", u"9", cluster, 10,
         "Warning: Unsupported cql consistency option used: 9. Using default (LOCAL_ONE)."},
        {u"ClusterConsistency", u"4", cluster, 4, nullptr},
        {u"SerialConsistency", u"10", serial, 10, nullptr},
        {u"SerialConsistency", u"11", serial, 1,
         "Warning: Unsupported serial consistency option used: 11. Using default (ONE)."},
        {u"BatchType", u"3", batch, 1, "Warning: Unsupported batch type option used: 3. Using default Unlogged."},
        {u"BatchType", u"2", batch, 2, nullptr},
        {u"NumThreadsIO", u"0", ioThreads, 1, nullptr},
        {u"NumThreadsIO", u"4", ioThreads, 4, nullptr},
        {u"CachedRowsLimit", u"0", cachedRows, 5000, nullptr},
        {u"CachedRowsLimit", u"9000000000", cachedRows, 9000000000ULL, nullptr},
        {u"QueryMode", u"5", queryMode, 2, "Warning: Unsupported query mode option used: 5."},
        {u"QueryMode", u"1", queryMode, 1, nullptr},
        {u"SSLMode", u"4", sslMode, 0, "Warning: Unsupported SSL Mode option used: 4. Using default No SSL."},
        {u"AsyncWriteTimeoutHandling", u"0", timeouts, 0, nullptr},
    };
    for (const NumberCase& c : cases)
    {
        // Each row reads into a new connection with its own log, so a warning from one row cannot
        // satisfy or spoil another.
        const Quarn::Support::AutoPtr<LoggedConnection> connection = ReadInto(PlainKeys({{c.m_key, c.m_value}}));
        const std::string label = quarn_wstring(c.m_key).GetAsAnsiString(ENC_UTF8) + "=" +
                                  quarn_wstring(c.m_value).GetAsAnsiString(ENC_UTF8);
        EXPECT_EQ(c.m_expected, c.m_field(connection->GetSettings())) << label;
        const std::vector<std::string> warnings = connection->m_lines.Lines("WARNING");
        if (nullptr == c.m_warning)
        {
            // No warning of any kind may appear, so a row also fails when an unrelated key starts
            // to warn.
            EXPECT_TRUE(warnings.empty()) << label;
        }
        else
        {
            EXPECT_TRUE(AnyLineContains(warnings, c.m_warning)) << label;
        }
    }
}

// The counterpart to the replaced numbers: here the connect ends with an error that names the key
// and the value. The key names tell three causes apart: outside the bounds, not a number, and too
// large for the type.
TEST(COConnectionSettingsTest, NumbersOutsideTheirBoundsOrNoNumbersEndTheConnect)
{
    struct RefusedCase
    {
        const char16_t* m_key;
        const char16_t* m_value;
        const char* m_error;
    };
    // Three port values would look different if cut to 16 bits: 65536 and 131072 would become 0,
    // and 75273 would become the plausible port 9737. They must be refused before any narrowing.
    // An empty port is not treated as absent but as no number. -1 is out of range for Port, yet
    // too large for NumThreadsIO.
    const RefusedCase cases[] = {
        {u"Port", u"0", "COSettingOutOfRange"},
        {u"Port", u"65536", "COSettingOutOfRange"},
        {u"Port", u"75273", "COSettingOutOfRange"},
        {u"Port", u"131072", "COSettingOutOfRange"},
        {u"Port", u"-1", "COSettingOutOfRange"},
        {u"Port", u"abc", "COSettingNotANumber"},
        {u"Port", u"", "COSettingNotANumber"},
        {u"Port", u"99999999999", "COSettingNumberTooLarge"},
        {u"CoreConnectionsPerHost", u"0", "COSettingOutOfRange"},
        {u"LoadBalancingPolicy", u"2", "COSettingOutOfRange"},
        {u"COLoadBalancingPolicy", u"-1", "COSettingOutOfRange"},
        {u"AsyncWriteTimeoutHandling", u"3", "COSettingOutOfRange"},
        {u"NumThreadsIO", u"-1", "COSettingNumberTooLarge"},
        {u"StringColumnLength", u"4294967296", "COSettingNumberTooLarge"},
        {u"TunableConsistency", u"one", "COSettingNotANumber"},
        {u"RowsPerPage", u"many", "COSettingNotANumber"},
    };
    for (const RefusedCase& c : cases)
    {
        const std::string label = quarn_wstring(c.m_key).GetAsAnsiString(ENC_UTF8) + "=" +
                                  quarn_wstring(c.m_value).GetAsAnsiString(ENC_UTF8);
        try
        {
            ReadInto(PlainKeys({{c.m_key, c.m_value}}));
            // Reached only when the read did not throw. The test then goes on with the next row.
            ADD_FAILURE() << label << ": accepted";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(c.m_error, e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8)) << label;
            // At least two parameters must be present before the first two are read. More are
            // allowed, so the check does not depend on what else a message carries.
            ASSERT_LE(2u, e.GetParameterTexts().size()) << label;
            EXPECT_EQ(quarn_wstring(c.m_key), e.GetParameterTexts()[0]) << label;
            EXPECT_EQ(quarn_wstring(c.m_value), e.GetParameterTexts()[1]) << label;
        }
    }
    // The two ends of the accepted port range. The temporary connection lives until the end of the
    // statement, so reading a setting from it here is valid.
    EXPECT_EQ(65535, ReadInto(PlainKeys({{u"Port", u"65535"}}))->GetSettings().Port);
    EXPECT_EQ(1, ReadInto(PlainKeys({{u"Port", u"1"}}))->GetSettings().Port);
}

TEST(COConnectionSettingsTest, FlagsAreTrueOnlyForTheTextOne)
{
    struct FlagCase
    {
        const char16_t* m_value;
        bool m_expected;
    };
    // The comparison is with the exact text "1". A leading blank or zero makes the flag false, and
    // so does an empty value, without any error.
    const FlagCase cases[] = {{u"1", true}, {u"true", false}, {u"yes", false}, {u" 1", false},
                              {u"01", false}, {u"", false}, {u"0", false}};
    for (const FlagCase& c : cases)
    {
        // Three flags are given the same text in one read, to show that they share the rule.
        const auto connection = ReadInto(PlainKeys({{u"EnableCaseSensitive", c.m_value}, {u"UseSqlWVarchar", c.m_value},
                                                     {u"EnableTokenAware", c.m_value}}));
        const std::string label = quarn_wstring(c.m_value).GetAsAnsiString(ENC_UTF8);
        EXPECT_EQ(c.m_expected, connection->GetSettings().EnableCaseSensitive) << label;
        EXPECT_EQ(c.m_expected, connection->GetSettings().UseSqlWVarchar) << label;
        EXPECT_EQ(c.m_expected, connection->GetSettings().EnableTokenAware) << label;
        // Both identifier-case properties follow EnableCaseSensitive: 3 when it is on, 2 when it
        // is off. They change during the read, so a client must ask for them after the settings
        // are known.
        const quarn_uint16 identifierCase = c.m_expected ? 3 : 2;
        EXPECT_EQ(identifierCase, connection->GetProperty(Quarn::DSI::DSI_CONN_IDENTIFIER_CASE)->GetUInt16Value());
        EXPECT_EQ(identifierCase,
                  connection->GetProperty(Quarn::DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE)->GetUInt16Value());
    }

    // Absent keys keep the defaults; an empty ReturnUdtAsString counts as absent.
    const auto defaults = ReadInto(PlainKeys({{u"ReturnUdtAsString", u""}}));
    // The default is true, while an empty value in the table above gave false: for this flag
    // absent and empty are different.
    EXPECT_TRUE(defaults->GetSettings().EnableCaseSensitive);
    EXPECT_TRUE(defaults->GetSettings().EnableJoins);
    EXPECT_FALSE(defaults->GetSettings().ReturnUdtAsString);
    EXPECT_EQ(3, defaults->GetProperty(Quarn::DSI::DSI_CONN_IDENTIFIER_CASE)->GetUInt16Value());
    EXPECT_EQ(2u, defaults->GetProperty(Quarn::DSI::DSI_CONN_STOP_ON_ERROR)->GetUInt32Value());
    // The lenient reading is only for the key-password flag; EnableCompressSwapFile sets its property only.
    const auto compressed = ReadInto(PlainKeys({{u"EnableCompressSwapFile", u"1"}}));
    EXPECT_EQ(1, compressed->GetProperty(Quarn::DSI::DSI_CONN_SHOULD_COMPRESS)->GetUInt16Value());
}

TEST(COConnectionSettingsTest, AuthenticationEndpointAndRequiredKeys)
{
    // Any AuthMech other than 0, 1 and 2 means no authentication.
    for (const char16_t* value : {u"7", u"x", u"-1"})
    {
        // Even a text that is no number is accepted here, unlike the numeric keys that end the
        // connect with an error. A mistyped AuthMech therefore connects without credentials.
        EXPECT_EQ(0u, ReadInto(Settings({{u"AuthMech", value}, {u"Host", u"h"}}))->GetSettings().AuthMech);
    }
    // AuthMech has to be present although almost any value will do, and Host is required as soon
    // as the mode is not the bundle one.
    EXPECT_EQ("DSIReqSettingNotFound", ErrorKey([] { ReadInto(Settings({{u"Host", u"h"}})); }));
    EXPECT_EQ("DSIReqSettingNotFound", ErrorKey([] { ReadInto(Settings({{u"AuthMech", u"0"}})); }));

    const auto withPort = ReadInto(PlainKeys({{u"Port", u"9042"}, {u"DefaultKeyspace", u"ks"}}));
    EXPECT_EQ(9042, withPort->GetSettings().Port);
    EXPECT_EQ("127.0.0.1", withPort->GetSettings().Host);
    // An absent port reads as -1. The same number given as text is refused, so the marker cannot
    // come from the user.
    EXPECT_EQ(-1, ReadInto(PlainKeys({}))->GetSettings().Port);

    // The cloud bundle needs no host and reads no port, not even a malformed one.
    const auto cloud = ReadInto(Settings({{u"AuthMech", u"2"}, {u"SecureConnectionBundlePath", u"/b.zip"},
                                          {u"Port", u"abc"}, {u"Host", u"ignored"}, {u"PWD", u"secret"}}));
    EXPECT_EQ(2u, cloud->GetSettings().AuthMech);
    // The host given in the settings is dropped, not kept beside the bundle, so later code cannot
    // pick it up by mistake.
    EXPECT_EQ("", cloud->GetSettings().Host);
    EXPECT_EQ(-1, cloud->GetSettings().Port);
    EXPECT_EQ("/b.zip", cloud->GetSettings().SecureConnectionBundlePath);
    // The password is still read in this mode, although no user name was given.
    EXPECT_EQ(quarn_wstring(u"secret"), cloud->GetSettings().Password);
    EXPECT_EQ("DSIReqSettingNotFound", ErrorKey([] { ReadInto(Settings({{u"AuthMech", u"2"}})); }));

    // COLoadBalancingPolicy is a second name for the same setting and is used when
    // LoadBalancingPolicy is absent.
    const auto roundRobin = ReadInto(PlainKeys({{u"COLoadBalancingPolicy", u"1"}}));
    EXPECT_EQ(1u, roundRobin->GetSettings().LoadBalancingPolicy);
    // When both are given, LoadBalancingPolicy decides. Its value of 0 must count as given, so the
    // choice has to go by presence and not by whether the number is zero.
    const auto primaryWins = ReadInto(PlainKeys({{u"LoadBalancingPolicy", u"0"}, {u"COLoadBalancingPolicy", u"1"}}));
    EXPECT_EQ(0u, primaryWins->GetSettings().LoadBalancingPolicy);
}

TEST(COConnectionSettingsTest, ProtectedPasswordsAndThePlainOneThatWins)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("co-connection-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    QuarnTestSupport::SavedEnvironment environment;
    // XDG_CONFIG_HOME is the usual base of per-user configuration on Linux. It is set before the
    // first password is sealed and stays the same for all the reads, so sealing and opening see
    // the same folder.
    environment.Set("XDG_CONFIG_HOME", folder.string());
    // The letter ä takes two bytes in UTF-8, so the round trip would fail if the password were
    // handled as ASCII or counted in characters.
    const std::string sealed = Quarn::DriverSupport::DSEncryptionUtils::ProtectPassword(quarn_wstring(u"pässword"));
    const quarn_wstring sealedText(sealed.data(), static_cast<quarn_int32>(sealed.size()), ENC_UTF8);

    EXPECT_EQ(quarn_wstring(u"pässword"), COConnection::DecryptPassword(sealed));
    // AuthMech 1 replaces the 0 of the plain keys, as no password is read without authentication.
    // The map is then extended step by step, and each read sees all keys set so far.
    DSIConnSettingRequestMap settings = PlainKeys({{u"AuthMech", u"1"}});
    settings[quarn_wstring(u"ENCRYPTED_PWD")] = Variant(sealedText);
    EXPECT_EQ(quarn_wstring(u"pässword"), ReadInto(settings)->GetSettings().Password);
    // An empty PWD still wins over the sealed password. Presence decides, not content.
    settings[quarn_wstring(u"PWD")] = Variant(quarn_wstring(u""));
    EXPECT_EQ(quarn_wstring(u""), ReadInto(settings)->GetSettings().Password);
    // Without authentication no password is read at all.
    EXPECT_TRUE(ReadInto(PlainKeys({{u"PWD", u"x"}}))->GetSettings().Password.IsNull());
    // A key password that is not a sealed text ends the connect when it is said to be one.
    EXPECT_NE("no error", ErrorKey([] {
                  ReadInto(PlainKeys({{u"SSLMode", u"2"}, {u"SSLUserCertsPath", u"c"}, {u"SSLUserKeyPath", u"k"},
                                      {u"SSLUserKeyPWD", u"bm61HXVoBMeeNU=="}, {u"SSLKeyFilePasswordEncrypted", u"yes"}}));
              }));
    // Comes last because the reads above open the sealed password while the folder is in use.
    std::filesystem::remove_all(folder);
}

TEST(COConnectionSettingsTest, TlsKeysAreReadOnlyInTheirModes)
{
    // Mode 0 ignores every other TLS key, malformed or not.
    const auto none = ReadInto(PlainKeys({{u"SSLUserKeyPath", u"/k"}, {u"UseSslIdentityCheck", u"1"}}));
    // Paths given in mode 0 are dropped, so the field stays empty and not merely unused.
    EXPECT_EQ("", none->GetSettings().SSLUserKeyPath);
    EXPECT_FALSE(none->GetSettings().UseSslIdentityCheck);

    // Mode 1 reads the identity check and the trusted certificates but leaves out the client's own
    // key, which only mode 2 uses.
    const auto oneWay = ReadInto(PlainKeys({{u"SSLMode", u"1"}, {u"UseSslIdentityCheck", u"1"}, {u"SSLUserKeyPath", u"/k"}}));
    EXPECT_TRUE(oneWay->GetSettings().UseSslIdentityCheck);
    EXPECT_EQ("", oneWay->GetSettings().SSLUserKeyPath);
    // A reference into the settings of oneWay, valid because that connection lives to the end of
    // the test.
    const std::string& trusted = oneWay->GetSettings().SSLTrustedCertsPath;
    // "/cacerts.pem" has 12 characters. Without this check a shorter path would make the
    // subtraction below wrap around, and substr would throw.
    ASSERT_GE(trusted.size(), 12u);
    EXPECT_EQ("/cacerts.pem", trusted.substr(trusted.size() - 12));
    // An empty path counts as absent and gives the same default, in contrast to an empty PWD,
    // which is taken as given.
    EXPECT_EQ(trusted, ReadInto(PlainKeys({{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u""}}))->GetSettings().SSLTrustedCertsPath);

    // Mode 2 needs the certificate and the key together. With only the certificate path the
    // connect ends.
    EXPECT_EQ("DSIReqSettingNotFound",
              ErrorKey([] { ReadInto(PlainKeys({{u"SSLMode", u"2"}, {u"SSLUserCertsPath", u"/c"}})); }));
    const auto twoWay = ReadInto(PlainKeys({{u"SSLMode", u"2"}, {u"SSLUserCertsPath", u"/c"}, {u"SSLUserKeyPath", u"/k"},
                                            {u"SSLUserKeyPWD", u"kp"}, {u"SSLTrustedCertsPath", u"/ca"}}));
    EXPECT_EQ("/c", twoWay->GetSettings().SSLUserCertsPath);
    EXPECT_EQ("/k", twoWay->GetSettings().SSLUserKeyPath);
    // The key password is taken as it stands, since SSLKeyFilePasswordEncrypted is not among these
    // keys.
    EXPECT_EQ("kp", twoWay->GetSettings().SSLUserKeyPWD);
    EXPECT_EQ("/ca", twoWay->GetSettings().SSLTrustedCertsPath);
}

// Checks the step before connecting, in which the connection reports the keys it still wants. The
// response lists missing keys only, so a key already given must not appear again.
TEST(COConnectionTest, AsksForTheKeysItsAuthenticationNeeds)
{
    struct AskCase
    {
        DSIConnSettingRequestMap m_settings;
        // Keys that must be in the response and marked as required.
        std::vector<const char16_t*> m_required;
        // Keys that must not be in the response at all, either because they were given or because
        // the mode has no use for them.
        std::vector<const char16_t*> m_absent;
    };
    // Without AuthMech the mode is unknown, so AuthMech and Host are asked for, but no user. Mode
    // 2 asks for the bundle and the user and drops Host. In the last row Host is present but
    // empty, which is enough for it not to be asked for again.
    const AskCase cases[] = {
        {Settings({}), {u"AuthMech", u"Host"}, {u"UID", u"SecureConnectionBundlePath"}},
        {Settings({{u"AuthMech", u"2"}}), {u"SecureConnectionBundlePath", u"UID"}, {u"Host", u"AuthMech"}},
        {Settings({{u"AuthMech", u"1"}, {u"Host", u""}}), {u"UID"}, {u"Host", u"SecureConnectionBundlePath"}},
    };
    for (const AskCase& c : cases)
    {
        // A new connection and an empty response for each row, so that no key is left over from
        // the row before.
        LoggedConnection connection;
        DSIConnSettingResponseMap response;
        connection.HandleUpdateConnectionSettings(c.m_settings, response);
        for (const char16_t* key : c.m_required)
        {
            const auto found = response.find(quarn_wstring(key));
            // Must hold before the entry is used, as reading through the end iterator is
            // undefined. Keys of the other list are looked up the same way but are never read.
            ASSERT_NE(response.end(), found) << quarn_wstring(key).GetAsAnsiString(ENC_UTF8);
            EXPECT_TRUE(found->second.IsRequired()) << quarn_wstring(key).GetAsAnsiString(ENC_UTF8);
        }
        for (const char16_t* key : c.m_absent)
        {
            EXPECT_EQ(response.end(), response.find(quarn_wstring(key))) << quarn_wstring(key).GetAsAnsiString(ENC_UTF8);
        }
        // Port is offered in every row, even for the bundle, where the connect does not read it.
        // It stays optional in all of them.
        const auto port = response.find(quarn_wstring(u"Port"));
        ASSERT_NE(response.end(), port);
        EXPECT_TRUE(port->second.IsOptional());
    }
}

TEST(COConnectionTest, DescribesTheDataSourceAndResetsAtDisconnect)
{
    // The properties are read before any settings are, so these are the values the constructor
    // leaves. No server is involved in this test.
    LoggedConnection connection;
    EXPECT_EQ(quarn_wstring(u"Cassandra"), connection.GetProperty(Quarn::DSI::DSI_CONN_DBMS_NAME)->GetWStringValue());
    EXPECT_EQ(quarn_wstring(u"User"), connection.GetProperty(Quarn::DSI::DSI_CONN_USER_NAME)->GetWStringValue());
    EXPECT_EQ(0x1001u, connection.GetProperty(Quarn::DSI::DSI_CONN_CREATE_TABLE)->GetUInt32Value());
    EXPECT_EQ(1u, connection.GetProperty(Quarn::DSI::DSI_CONN_DROP_TABLE)->GetUInt32Value());
    EXPECT_EQ(2u, connection.GetProperty(Quarn::DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS)->GetUInt32Value());
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_FALSE(connection.GetReleaseVersion().IsParsed());
    EXPECT_EQ(3u, connection.GetSettings().OdbcVersion);

    quarn_wstring keyspace;
    // Reads the settings without opening a session. The keyspace is an output argument and is not
    // examined here.
    connection.ReadSettings(PlainKeys({{u"DecimalColumnScale", u"5"}}), keyspace);
    EXPECT_EQ(5, connection.GetSettings().DecimalColumnScale);
    // Disconnect may be called although nothing was connected. It puts all the way back to the
    // default of 10 the scale that had been set to 5, so settings of one connect do not reach the
    // next one on the same object.
    connection.Disconnect();
    EXPECT_EQ(10, connection.GetSettings().DecimalColumnScale);
    EXPECT_EQ(nullptr, connection.GetClient());

    DSIConnSettingResponseMap response;
    DSIConnSettingRequestMap settings;
    // With no parent window the dialog reports false and the caller gets no settings from it.
    EXPECT_FALSE(connection.PromptDialog(response, settings, nullptr, 0));

    // The caller owns the statement. It refers to its connection, so it is declared after it and
    // destroyed first. The data engine requested at the end would also belong to the caller, which
    // is why the result is deleted if none of it throws.
    Quarn::Support::AutoPtr<Quarn::DSI::IStatement> statement(connection.CreateStatement());
    ASSERT_NE(nullptr, statement);
    EXPECT_EQ(&connection, statement->GetParentConnection());
    // A data engine needs the connection's client: refused, not a crash.
    EXPECT_EQ("InvalidArgument", ErrorKey([&] { delete statement->CreateDataEngine(); }));
}

TEST(COConnectionTest, EachConnectionLogGetsTheNextNumber)
{
    // Both connections stay alive together, and nothing else may create one between them, because
    // the last line expects neighbouring numbers.
    COConnection first(Driver().m_environment.Get());
    COConnection second(Driver().m_environment.Get());
    const auto number = [](COConnection& in_connection) {
        const std::string name = in_connection.GetDSLogger()->GetName().GetAsAnsiString(ENC_UTF8);
        // The last occurrence is taken, so the same words in an earlier part of the name do no
        // harm.
        const size_t at = name.rfind("_connection_");
        EXPECT_NE(std::string::npos, at) << name;
        EXPECT_EQ(".log", name.substr(name.size() - 4)) << name;
        // "_connection_" has 12 characters, so the number starts right behind it. The conversion
        // stops at the first character that is no digit: a name ending in "_connection_7.log"
        // gives 7.
        return std::stoul(name.substr(at + 12));
    };
    EXPECT_EQ(number(first) + 1, number(second));
}

// Two places state which conversions exist: the masks applications ask the connection for, and the
// engine's own check. They are compared pair by pair, so a change to one needs the same change to
// the other.
TEST(COConnectionTest, TheEngineConvertsWhatTheConnectionReports)
{
    // The conversion masks of the connection, source by source; the engine
    // must accept exactly those pairs in SQL text.
    const std::pair<quarn_int32, quarn_int16> sources[] = {
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS, SQL_BIGINT},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_BINARY_CONVERSIONS, SQL_BINARY},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_BIT_CONVERSIONS, SQL_BIT},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_CHAR_CONVERSIONS, SQL_CHAR},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_GUID_CONVERSIONS, SQL_GUID},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_DATE_CONVERSIONS, SQL_TYPE_DATE},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_DECIMAL_CONVERSIONS, SQL_DECIMAL},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_DOUBLE_CONVERSIONS, SQL_DOUBLE},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_FLOAT_CONVERSIONS, SQL_FLOAT},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_INTEGER_CONVERSIONS, SQL_INTEGER},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_INTERVAL_YEAR_MONTH_CONVERSIONS, SQL_INTERVAL_YEAR},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS, SQL_INTERVAL_DAY},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_LONGVARBINARY_CONVERSIONS, SQL_LONGVARBINARY},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_LONGVARCHAR_CONVERSIONS, SQL_LONGVARCHAR},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_NUMERIC_CONVERSIONS, SQL_NUMERIC},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_REAL_CONVERSIONS, SQL_REAL},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_SMALLINT_CONVERSIONS, SQL_SMALLINT},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_TIME_CONVERSIONS, SQL_TYPE_TIME},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_TIMESTAMP_CONVERSIONS, SQL_TYPE_TIMESTAMP},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_TINYINT_CONVERSIONS, SQL_TINYINT},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_VARBINARY_CONVERSIONS, SQL_VARBINARY},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_VARCHAR_CONVERSIONS, SQL_VARCHAR},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_WCHAR_CONVERSIONS, SQL_WCHAR},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_WLONGVARCHAR_CONVERSIONS, SQL_WLONGVARCHAR},
        {Quarn::DSI::DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS, SQL_WVARCHAR},
    };
    // One interval type stands for each family, and another member is used here than among the
    // sources: month beside year, and hour beside day. The families share one mask property each.
    const quarn_int16 targets[] = {SQL_CHAR,      SQL_NUMERIC,       SQL_DECIMAL,       SQL_INTEGER,     SQL_SMALLINT,
                                   SQL_FLOAT,     SQL_REAL,          SQL_DOUBLE,        SQL_VARCHAR,     SQL_LONGVARCHAR,
                                   SQL_BINARY,    SQL_VARBINARY,     SQL_BIT,           SQL_TINYINT,     SQL_BIGINT,
                                   SQL_TYPE_DATE, SQL_TYPE_TIME,     SQL_TYPE_TIMESTAMP, SQL_LONGVARBINARY,
                                   SQL_INTERVAL_MONTH, SQL_INTERVAL_HOUR, SQL_WCHAR,   SQL_WLONGVARCHAR, SQL_WVARCHAR,
                                   SQL_GUID};
    LoggedConnection connection;
    Quarn::SQLEngine::DSIExtSupportedConversions conversions;
    for (const auto& source : sources)
    {
        // One mask per source type, fetched once, with a bit for each target type.
        const quarn_uint32 reported = connection.GetProperty(source.first)->GetUInt32Value();
        for (const quarn_int16 target : targets)
        {
            // A target is supported if its bit is set in the source's mask.
            const bool byConnection =
                0 != (reported & Quarn::SQLEngine::DSIExtSupportedConversions::SqlTypeToBitMask(target));
            // Equality catches both directions: a conversion that is reported but refused, and one
            // that is accepted but never reported.
            EXPECT_EQ(byConnection, conversions.IsSupportedConversion(source.second, target))
                << source.second << " -> " << target;
        }
    }
}

// Covers the order in which a feature flag gets its value: the key if it is given with content,
// otherwise the product value.
TEST(COConnectionSettingsTest, FeatureFlagsFallBackToTheProductValues)
{
    Driver();
    // The object is named so that it lasts until the end of the test. Each read below, and the
    // final check, has to happen while these values are in place.
    const ProductValues product("<enable-joins>0</enable-joins>\n<enable-asynchronous-writes>7</enable-asynchronous-writes>\n"
                                "<post-insert-warning>1</post-insert-warning>\n");
    // EnableJoins is passed empty and still takes the product's 0, so for this key empty counts as
    // absent. The product value 7 turns asynchronous writes on, whereas a connection key would
    // need the exact text "1".
    const auto fallback = ReadInto(PlainKeys({{u"EnableJoins", u""}}));
    EXPECT_FALSE(fallback->GetSettings().EnableJoins);
    EXPECT_TRUE(fallback->GetSettings().EnableAsynchronousWrites);
    // A key that is given wins over the product value.
    const auto given = ReadInto(PlainKeys({{u"EnableJoins", u"1"}, {u"EnableAsynchronousWrites", u"0"}}));
    // Both keys are set against the product values, one on and one off, so neither result could
    // come from the fallback.
    EXPECT_TRUE(given->GetSettings().EnableJoins);
    EXPECT_FALSE(given->GetSettings().EnableAsynchronousWrites);
    // This flag is read by a free function from the product values, with no connection or key
    // involved.
    EXPECT_TRUE(IsPostInsertWarningEnabled());
}
