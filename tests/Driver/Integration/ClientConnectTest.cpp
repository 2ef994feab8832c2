// Connecting the client: versions and schema tables, the default keyspace,
// authentication, TLS verification and the connect failures.
#include "ClientTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
    using namespace DriverTest;

    // Each test opens a client against the running node, against a variant of it, or against a
    // port where nothing listens, and checks what the connection yields. Connects that should
    // succeed mostly go through ConnectedClient, which also keeps the log lines that some tests
    // inspect. Connects that should fail build CassandraClient directly inside ErrorKeyOf, which
    // turns the thrown error into its key. Where the parameters or the diagnostic state matter, an
    // inner catch copies them out and rethrows, so that ErrorKeyOf still sees the error. Hosts,
    // ports, credentials and certificate paths of the variants come from environment variables,
    // and a test skips itself when its variant is not configured.
    class ClientConnectTest : public ::testing::Test
    {
    protected:
        // A skip raised here also keeps the test body from running, so even the tests that aim at
        // a closed port are skipped when no node is configured.
        void SetUp() override
        {
            InstallFactories();
            DRIVER_REQUIRE_NODE();
        }
    };

    TEST_F(ClientConnectTest, ReadsVersionsAndListsKeyspaces)
    {
        ConnectedClient client;
        std::string cql;
        std::string release;
        client->GetVersions(cql, release);
        EXPECT_FALSE(cql.empty());
        // With a start position of 0, rfind can match only at the very beginning: "5.0.2" gives 0,
        // while "4.15.1" gives npos although it contains "5." further on.
        EXPECT_EQ(0u, release.rfind("5.", 0)) << release;
        EXPECT_FALSE(client->IsServerVersionBelow());
        // The first component must agree with the "5." prefix checked above; at() throws if the
        // list came back empty.
        EXPECT_EQ(5u, client->GetReleaseVersionComponents().at(0));

        std::vector<quarn_wstring> names;
        client->GetSchemas(names);
        // The fixture keyspace has to be on the node before the tests run, whereas system_schema
        // is present on every server of this major version.
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), quarn_wstring(u"quarn_fixture")));
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), quarn_wstring(u"system_schema")));
        EXPECT_FALSE(client->IsOrderedPartitioner());
    }

    TEST_F(ClientConnectTest, SmallPagesStillListEveryKeyspace)
    {
        COConnectionSettings settings = PlainSettings();
        // Five or more names are required below, and at two rows a page they cannot fit in two
        // pages, so a listing that stops after the first or second page fails.
        settings.RowsPerPage = 2;
        ConnectedClient client(settings, u"quarn_paging");
        quarn_wstring keyspace;
        client->GetDefaultKeyspace(keyspace);
        // The paging setting must not disturb the choice of keyspace; quarn_paging has to exist on
        // the node, since an unknown name would leave the default null.
        EXPECT_EQ(quarn_wstring(u"quarn_paging"), keyspace);
        std::vector<quarn_wstring> names;
        client->GetSchemas(names);
        EXPECT_GT(names.size(), 4u);
    }

    TEST_F(ClientConnectTest, DefaultKeyspaceIsSelected)
    {
        ConnectedClient client(PlainSettings(), u"quarn_fixture");
        quarn_wstring keyspace;
        client->GetDefaultKeyspace(keyspace);
        EXPECT_EQ(quarn_wstring(u"quarn_fixture"), keyspace);
        // The table name carries no keyspace, so the query works only if the session itself was
        // put into quarn_fixture and not merely the client's stored name.
        auto context = client.Run("SELECT id FROM all_types WHERE id = 1");
        EXPECT_NE(nullptr, FirstRow(*context));
        // Falling back to no keyspace is reported as a warning, so an empty list shows that the
        // requested name was accepted.
        EXPECT_TRUE(client.m_log.Lines("WARNING").empty());
    }

    TEST_F(ClientConnectTest, UnknownDefaultKeyspaceWarnsAndConnectsWithout)
    {
        // Names compare exactly: a keyspace differing only in case is another.
        ConnectedClient client(PlainSettings(), u"Quarn_Fixture");
        quarn_wstring keyspace;
        client->GetDefaultKeyspace(keyspace);
        // The fallback leaves the name null, not set to the rejected text.
        EXPECT_TRUE(keyspace.IsNull());
        const std::vector<std::string> warnings = client.m_log.Lines("WARNING");
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ("The Keyspace Quarn_Fixture was not valid. Reverting to not specifying a keyspace.", warnings[0]);
        // The same kind of unqualified query that succeeds in the fixture keyspace must fail here,
        // which shows that the session has no keyspace at all. The client is still connected, so
        // the error comes from executing the statement.
        EXPECT_EQ("COExecutionFailed", ErrorKeyOf([&] { client.Run("SELECT id FROM all_types"); }));
    }

    TEST_F(ClientConnectTest, MixedCaseDefaultKeyspaceIsQuoted)
    {
        ConnectedClient admin;
        // CQL folds unquoted identifiers to lower case, so the capitals survive only if every
        // statement quotes the name, including the one with which the client selects its keyspace.
        ScratchKeyspace mixed(admin, "Cdriver_Mixed");
        admin.Run("CREATE TABLE \"" + mixed.m_name + "\".t (id int PRIMARY KEY)");
        // Declared after the scratch keyspace, so it is destroyed first: this client disconnects,
        // then the keyspace is dropped through admin, and admin disconnects last.
        ConnectedClient client(PlainSettings(), quarn_wstring(mixed.m_name.c_str()));
        quarn_wstring keyspace;
        client->GetDefaultKeyspace(keyspace);
        EXPECT_EQ(quarn_wstring(mixed.m_name.c_str()), keyspace);
        EXPECT_TRUE(client.m_log.Lines("WARNING").empty());
        auto context = client.Run("SELECT id FROM t");
        // The table is empty, so only the presence of a result is checked, not a row.
        EXPECT_NE(nullptr, context->m_result.Get());
    }

    TEST_F(ClientConnectTest, FailuresArriveAsOneKeyWithTheHostThePortAndTheCause)
    {
        // One way to spoil the plain settings and the text the cause must contain. The change is a
        // plain function pointer, so the lambdas in the table cannot capture anything.
        struct FailCase
        {
            const char* m_name;
            void (*m_change)(COConnectionSettings&);
            const char* m_cause;
        };
        const FailCase cases[] = {
            {"closed port", [](COConnectionSettings& s) { s.Port = 1; }, "Connection refused"},
            {"cloud mode without bundle", [](COConnectionSettings& s) { s.SSLMode = 3; },
             "Invalid SSLMode. The chosen mode can only apply to a cloud connection"},
            {"bundle without cloud mode", [](COConnectionSettings& s) { s.AuthMech = 2; },
             "Invalid SSLMode for Cloud connection"},
            {"white list without the node", [](COConnectionSettings& s) { s.WhitelistFilteringHosts = u"127.0.0.99"; },
             ""},
            {"missing trusted certificates",
             [](COConnectionSettings& s) {
                 s.SSLMode = 1;
                 s.SSLTrustedCertsPath = "/nonexistent/ca.pem";
             },
             "The SSL is enabled, couldn't open the Trusted Certificate file (SSLTrustedCertsPath) "
             "\"/nonexistent/ca.pem\": No such file or directory"},
        };
        for (const FailCase& c : cases)
        {
            // Fresh settings for every case keep one case's change from reaching the next.
            COConnectionSettings settings = PlainSettings();
            settings.LoginTimeout = 5;
            // Applied last, so that a case can override any default, the login timeout included.
            c.m_change(settings);
            LineLogger log;
            std::vector<std::string> parameters;
            // Starts as a value that the check below does not accept, so a connect that throws
            // nothing cannot pass by accident.
            Quarn::Support::DiagState state = Quarn::Support::DIAG_INVALID;
            const std::string key = ErrorKeyOf([&] {
                try
                {
                    CassandraClient client(&settings, u"", u"", quarn_wstring(), &log);
                }
                catch (const ErrorException& e)
                {
                    for (const quarn_wstring& parameter : e.GetParameterTexts())
                    {
                        parameters.push_back(parameter.GetAsAnsiString(ENC_UTF8));
                    }
                    state = e.GetDiagState();
                    // Without the rethrow ErrorKeyOf would see a lambda that ended normally and
                    // the key would be lost.
                    throw;
                }
            });
            EXPECT_EQ("CQLNativeError", key) << c.m_name;
            EXPECT_EQ(Quarn::Support::DIAG_UNABLE_TO_CONNECT, state) << c.m_name;
            // Fatal on purpose: the lines below index three parameters. It leaves the whole test,
            // so later cases do not run after a wrong count.
            ASSERT_EQ(3u, parameters.size()) << c.m_name;
            EXPECT_EQ(settings.Host, parameters[0]) << c.m_name;
            // Host and port are compared with the changed settings, not with the plain ones: the
            // closed port case must report "1".
            EXPECT_EQ(std::to_string(settings.Port), parameters[1]) << c.m_name;
            EXPECT_NE(std::string::npos, parameters[2].find(c.m_cause)) << c.m_name << ": " << parameters[2];
            // The cause is the readable text of the underlying error. None of the keys of the
            // errors wrapped on the way up may show through in it.
            for (const char* inner : {"Unformatted", "LocalizableDiagnostic", "COExecutionFailed", "COConnectError"})
            {
                EXPECT_EQ(std::string::npos, parameters[2].find(inner)) << c.m_name << ": " << parameters[2];
            }
        }
    }

    TEST_F(ClientConnectTest, PasswordAuthentication)
    {
        // The host variable stands for the whole variant: a run that sets it must also set the
        // port, user and password variables read below.
        if (!Env("QUARN_TEST_AUTH_HOST"))
        {
            GTEST_SKIP() << "the auth variant is not running";
        }
        COConnectionSettings settings = PlainSettings();
        settings.Host = Env("QUARN_TEST_AUTH_HOST");
        settings.Port = std::atoi(Env("QUARN_TEST_AUTH_PORT"));
        settings.AuthMech = 1;
        const quarn_wstring user(Env("QUARN_TEST_AUTH_USER"));
        // The argument orders differ: ConnectedClient takes the keyspace before user and password,
        // while CassandraClient takes it after them. The settings are copied here, so the same
        // object can serve the second attempt.
        ConnectedClient client(settings, quarn_wstring(), user, quarn_wstring(Env("QUARN_TEST_AUTH_PASSWORD")));
        EXPECT_NE(nullptr, FirstRow(*client.Run("SELECT release_version FROM system.local")));

        LineLogger log;
        Quarn::Support::DiagState state = Quarn::Support::DIAG_INVALID;
        EXPECT_EQ("CQLNativeError", ErrorKeyOf([&] {
                      try
                      {
                          CassandraClient wrong(&settings, user, u"not the password", quarn_wstring(), &log);
                      }
                      catch (const ErrorException& e)
                      {
                          state = e.GetDiagState();
                          throw;
                      }
                  }));
        // The key is the same as for an unreachable node; only the diagnostic state tells a
        // refused login from a failed connection.
        EXPECT_EQ(Quarn::Support::DIAG_INVALID_AUTH_SPEC, state);
    }

    // The certificates and the key are read and handed to the client before
    // any node is asked: the port here is closed, and each refusal names the
    // file, its setting and the reason, never the client's number.  The key
    // cases need the openssl program to make an encrypted key.
    TEST_F(ClientConnectTest, RefusedTlsFilesAreNamedWithTheirReasonBeforeAnyNode)
    {
        // The process id keeps test processes that share a working directory out of each other's
        // files.
        const std::string folder =
            (std::filesystem::current_path() / ("client-tls-load-" + std::to_string(::getpid()))).string();
        // An earlier process with the same id may have left its folder behind, so it is emptied
        // before use.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the client reads it.
        std::ofstream(folder + "/not-a-cert.pem") << "not a certificate\n";
        // The request yields a self-signed certificate and a key encrypted with the password
        // "right". Being self-signed, cert.pem can serve both as the client's certificate and as
        // the trusted certificate of the key cases.
        const std::string make = "openssl req -x509 -newkey rsa:2048 -days 1 -subj /CN=quarn-test -passout pass:right "
                                 "-keyout '" + folder + "/key.pem' -out '" + folder + "/cert.pem' >/dev/null 2>&1";
        const bool haveKey = (0 == std::system(make.c_str()));
        // A file fault and its expected message, split in two because the folder is known only at
        // run time: m_cause ends at the opening quote of the path, and m_file begins with the file
        // name and runs on into the reason.
        struct LoadCase
        {
            const char* m_name;
            const char* m_trusted;
            const char* m_password;
            const char* m_cause;
            const char* m_file;
            bool m_needsKey;
        };
        const LoadCase cases[] = {
            {"a CA file that is not a certificate", "not-a-cert.pem", nullptr,
             "Unable to load the trusted certificates (SSLTrustedCertsPath) \"", "not-a-cert.pem\": it holds no PEM "
             "certificate", false},
            {"a CA file that is not there", "absent.pem", nullptr,
             "couldn't open the Trusted Certificate file (SSLTrustedCertsPath) \"", "absent.pem\": No such file",
             false},
            {"a wrong key password", "cert.pem", "wrong",
             "Unable to load the client key (SSLUserKeyPath, its password SSLUserKeyPWD) \"",
             "key.pem\": the password does not decrypt it", true},
            {"an encrypted key without its password", "cert.pem", "",
             "Unable to load the client key (SSLUserKeyPath, its password SSLUserKeyPWD) \"",
             "key.pem\": it is encrypted and no password was given", true},
        };
        for (const LoadCase& c : cases)
        {
            // A missing openssl counts as a failure and not as a skip, but only for the cases that
            // need the key; the certificate cases still run.
            if (c.m_needsKey && !haveKey)
            {
                ADD_FAILURE() << c.m_name << ": the openssl program could not make a key";
                continue;
            }
            COConnectionSettings settings = PlainSettings();
            // Nothing listens here, so a client that went to the network before reading the files
            // would report a refused connection, which the list of forbidden texts below catches.
            settings.Port = 1;
            // A null password marks a case about the trusted certificates, run in mode 1; any
            // other value selects mode 2, in which the client key is loaded too.
            settings.SSLMode = (nullptr == c.m_password) ? 1 : 2;
            // The key cases name the valid cert.pem here, so loading gets past the trusted
            // certificates and fails at the key.
            settings.SSLTrustedCertsPath = folder + "/" + c.m_trusted;
            settings.SSLUserCertsPath = folder + "/cert.pem";
            settings.SSLUserKeyPath = folder + "/key.pem";
            settings.SSLUserKeyPWD = (nullptr == c.m_password) ? "" : c.m_password;
            LineLogger log;
            std::string cause;
            const std::string key = ErrorKeyOf([&] {
                try
                {
                    CassandraClient client(&settings, u"", u"", quarn_wstring(), &log);
                }
                catch (const ErrorException& e)
                {
                    // The parameters are host, port and cause in that order, so index 2 is the
                    // cause.
                    cause = e.GetParameterTexts().at(2).GetAsAnsiString(ENC_UTF8);
                    throw;
                }
            });
            EXPECT_EQ("CQLNativeError", key) << c.m_name;
            EXPECT_NE(std::string::npos, cause.find(c.m_cause)) << c.m_name << ": " << cause;
            EXPECT_NE(std::string::npos, cause.find(folder + "/" + c.m_file)) << c.m_name << ": " << cause;
            // "right" and "wrong" are the key's password and the one offered in its place: neither
            // may be repeated in the message. The message quotes the path, so the file names made
            // above must not contain any of these words.
            for (const char* never : {"Connection refused", "client error", "50331", "right", "wrong"})
            {
                EXPECT_EQ(std::string::npos, cause.find(never)) << c.m_name << ": " << cause;
            }
        }
        std::filesystem::remove_all(folder);
    }

    // One connection attempt. The host, port and certificate members hold names of environment
    // variables, looked up only when the case runs, and m_connects is the expected outcome.
    struct TlsCase
    {
        const char* m_name;
        const char* m_hostVariable;
        const char* m_portVariable;
        quarn_uint32 m_sslMode;
        const char* m_caVariable;
        bool m_identityCheck;
        bool m_connects;
    };

    TEST_F(ClientConnectTest, TlsVerifiesTheServerInEveryMode)
    {
        // The three hosts stand for their variants; the ports, certificates and client key read
        // below must be set along with them.
        if (!Env("QUARN_TEST_TLS_HOST") || !Env("QUARN_TEST_TLS_WRONG_HOST") || !Env("QUARN_TEST_MTLS_HOST"))
        {
            GTEST_SKIP() << "the TLS variants are not running";
        }
        // Neighbouring cases differ in one thing, so that a failure has one explanation. The two
        // wrong-identity cases differ only in the identity check, and the trusted and untrusted
        // ones only in the certificate file.
        const TlsCase cases[] = {
            {"trusted chain", "QUARN_TEST_TLS_HOST", "QUARN_TEST_TLS_PORT", 1, "QUARN_TEST_TLS_CA", false, true},
            {"trusted chain and identity", "QUARN_TEST_TLS_HOST", "QUARN_TEST_TLS_PORT", 1, "QUARN_TEST_TLS_CA", true,
             true},
            // One-way TLS checks the chain even without the identity check.
            {"untrusted server", "QUARN_TEST_TLS_HOST", "QUARN_TEST_TLS_PORT", 1, "QUARN_TEST_TLS_ROGUE_CA", false,
             false},
            {"wrong identity, not checked", "QUARN_TEST_TLS_WRONG_HOST", "QUARN_TEST_TLS_WRONG_PORT", 1,
             "QUARN_TEST_TLS_CA", false, true},
            {"wrong identity, checked", "QUARN_TEST_TLS_WRONG_HOST", "QUARN_TEST_TLS_WRONG_PORT", 1,
             "QUARN_TEST_TLS_CA", true, false},
            {"two-way", "QUARN_TEST_MTLS_HOST", "QUARN_TEST_MTLS_PORT", 2, "QUARN_TEST_TLS_CA", false, true},
            {"two-way, untrusted server", "QUARN_TEST_MTLS_HOST", "QUARN_TEST_MTLS_PORT", 2,
             "QUARN_TEST_TLS_ROGUE_CA", false, false},
            {"two-way needs a client certificate", "QUARN_TEST_MTLS_HOST", "QUARN_TEST_MTLS_PORT", 1,
             "QUARN_TEST_TLS_CA", false, false},
        };
        for (const TlsCase& c : cases)
        {
            COConnectionSettings settings = PlainSettings();
            settings.LoginTimeout = 10;
            settings.Host = Env(c.m_hostVariable);
            settings.Port = std::atoi(Env(c.m_portVariable));
            settings.SSLMode = c.m_sslMode;
            settings.SSLTrustedCertsPath = Env(c.m_caVariable);
            settings.UseSslIdentityCheck = c.m_identityCheck;
            // Given in every mode, also in mode 1. The last case therefore shows that the mode,
            // not the presence of the paths, decides whether the server gets a client certificate.
            settings.SSLUserCertsPath = Env("QUARN_TEST_TLS_CLIENT_CERT");
            settings.SSLUserKeyPath = Env("QUARN_TEST_TLS_CLIENT_KEY");
            LineLogger log;
            const std::string key = ErrorKeyOf([&] {
                CassandraClient client(&settings, u"", u"", quarn_wstring(), &log);
                // Inside the lambda, so an error while disconnecting fails the case as well.
                client.Disconnect();
            });
            EXPECT_EQ(c.m_connects ? "" : "CQLNativeError", key) << c.m_name;
        }
    }

    TEST_F(ClientConnectTest, EncryptedClientKeyTakesItsPassword)
    {
        if (!Env("QUARN_TEST_MTLS_HOST") || !Env("QUARN_TEST_TLS_KEY_PASSWORD"))
        {
            GTEST_SKIP() << "the mtls variant is not running";
        }
        COConnectionSettings settings = PlainSettings();
        settings.Host = Env("QUARN_TEST_MTLS_HOST");
        settings.Port = std::atoi(Env("QUARN_TEST_MTLS_PORT"));
        settings.SSLMode = 2;
        settings.SSLTrustedCertsPath = Env("QUARN_TEST_TLS_CA");
        settings.SSLUserCertsPath = Env("QUARN_TEST_TLS_PROTECTED_CERT");
        settings.SSLUserKeyPath = Env("QUARN_TEST_TLS_PROTECTED_KEY");
        settings.SSLUserKeyPWD = Env("QUARN_TEST_TLS_KEY_PASSWORD");
        // Holds its own copy of the settings, so the password changed below does not touch this
        // open client.
        ConnectedClient client(settings);
        EXPECT_NE(nullptr, FirstRow(*client.Run("SELECT release_version FROM system.local")));

        settings.SSLUserKeyPWD = "wrong";
        LineLogger log;
        // Stays empty if the second connect succeeds, and both searches below then fail.
        std::string text;
        try
        {
            CassandraClient wrong(&settings, u"", u"", quarn_wstring(), &log);
        }
        catch (const ErrorException& e)
        {
            text = e.GetParameterTexts().at(2).GetAsAnsiString(ENC_UTF8);
        }
        EXPECT_NE(std::string::npos, text.find("the password does not decrypt it")) << text;
        EXPECT_NE(std::string::npos, text.find(settings.SSLUserKeyPath)) << text;
    }
}
