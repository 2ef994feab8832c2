// The connection base: transactions, identifier limits, the diagnostic key,
// sensitive names, the verify sequence, reset, and the file-DSN overrides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "DriverSupportTestObjects.h"
#include "DSI/Core/DSIException.h"
#include "Support/AutoPtr.h"

namespace QuarnDriverSupportTest
{
    // Gives each test a connection with its environment and driver. Tests that need a fresh
    // connection for every case build their own on the same environment, and those share the
    // driver and its log with the fixture's connection.
    class DSCommonConnectionTest : public DriverSupportTest
    {
    protected:
        // The driver listens to the driver-wide settings, so it lives within
        // the settings of the test and goes before they are cleared.
        void SetUp() override
        {
            DriverSupportTest::SetUp();
            // Each object is built on a plain pointer to the one before it, which fixes the order:
            // driver, environment, connection.
            m_driverObject = Quarn::Support::MakeAutoPtr<QuarnDsiCoreTest::TestDriver>();
            m_environmentObject = Quarn::Support::MakeAutoPtr<QuarnDsiCoreTest::TestEnvironment>(m_driverObject.Get());
            m_connectionObject = Quarn::Support::MakeAutoPtr<TestConnection>(m_environmentObject.Get());
        }

        void TearDown() override
        {
            // Released in the reverse of the order in SetUp, so that no object outlives the one it
            // points to.
            m_connectionObject.Reset();
            m_environmentObject.Reset();
            m_driverObject.Reset();
            DriverSupportTest::TearDown();
        }

        // The limits are unsigned 16-bit properties, so 65535 is the highest a connection can
        // report.
        quarn_uint16 Limit(quarn_int32 in_key) { return m_connectionObject->GetProperty(in_key)->GetUInt16Value(); }

        /// The message key of the error the connect ends with ("" when it succeeds).
        std::string ConnectError(const DSIConnSettingRequestMap& in_settings,
                                 std::vector<std::string>* out_parameters = nullptr)
        {
            try
            {
                m_connectionObject->Connect(in_settings);
                return "";
            }
            catch (const Quarn::Support::ErrorException& e)
            {
                // Parameters are appended and the vector is not cleared first. A test that reuses
                // one has to empty it between calls.
                if (out_parameters)
                {
                    for (const quarn_wstring& parameter : e.GetParameterTexts())
                    {
                        out_parameters->push_back(N(parameter));
                    }
                }
                // The key is compared instead of the message text, so the tests do not depend on
                // wording or language.
                return N(e.GetLocalizableDiagnostic().GetMessageKey());
            }
        }

        // Runs one operation on the fixture's connection and returns the message key of its error,
        // or "" when it succeeds. The name has to be "begin", "commit" or "rollback"; any other
        // runs nothing and so also gives "".
        std::string TransactionError(const char* in_operation)
        {
            try
            {
                const std::string operation = in_operation;
                if ("begin" == operation) m_connectionObject->BeginTransaction();
                if ("commit" == operation) m_connectionObject->Commit();
                if ("rollback" == operation) m_connectionObject->Rollback();
                return "";
            }
            catch (const Quarn::Support::ErrorException& e)
            {
                return N(e.GetLocalizableDiagnostic().GetMessageKey());
            }
        }

        // Returns all warnings the driver has logged so far, from every connection of the test. To
        // check a single connect, compare the count before and after it.
        std::vector<std::string> Warnings() { return m_driverObject->m_lineLogger->Lines("WARNING"); }

        Quarn::Support::AutoPtr<QuarnDsiCoreTest::TestDriver> m_driverObject;
        Quarn::Support::AutoPtr<QuarnDsiCoreTest::TestEnvironment> m_environmentObject;
        Quarn::Support::AutoPtr<TestConnection> m_connectionObject;

    };

    TEST_F(DSCommonConnectionTest, TransactionsAreIgnoredOnlyWhenAsked)
    {
        // The connection has not been connected and so has no IgnoreTransactions setting, which
        // shows that refusing is the default.
        for (const char* operation : {"begin", "commit", "rollback"})
        {
            EXPECT_EQ("FuncNotSupported", TransactionError(operation)) << operation;
        }
        // Only "1" and "true" in any letter case switch it on. The value is not trimmed, so " 1"
        // counts as off, and so does "yes".
        const struct
        {
            const char* m_value;
            bool m_ignored;
        } cases[] = {{"1", true}, {"TRUE", true}, {"tRuE", true}, {"yes", false}, {" 1", false}, {"0", false}};
        for (const auto& c : cases)
        {
            // A new connection for each case keeps the setting of one from reaching the next.
            TestConnection connection(m_environmentObject.Get());
            connection.Connect(Settings({{"IgnoreTransactions", c.m_value}}));
            EXPECT_EQ(c.m_ignored, connection.GetIgnoreTransactions()) << c.m_value;
            for (const char* operation : {"begin", "commit", "rollback"})
            {
                std::string error;
                // TransactionError works on the fixture's connection, so the same steps are
                // repeated here on the local one.
                try
                {
                    const std::string name = operation;
                    if ("begin" == name) connection.BeginTransaction();
                    if ("commit" == name) connection.Commit();
                    if ("rollback" == name) connection.Rollback();
                }
                catch (const Quarn::Support::ErrorException& e)
                {
                    error = N(e.GetLocalizableDiagnostic().GetMessageKey());
                }
                EXPECT_EQ(c.m_ignored ? "" : "FuncNotSupported", error) << c.m_value << " " << operation;
            }
        }
    }

    TEST_F(DSCommonConnectionTest, GivenLimitsOverrideTheDriversAndSurviveAReset)
    {
        // The four numbers all differ, so a limit written to the wrong property would show.
        m_connectionObject->Connect(Settings({{"MaxSchemaNameLen", "64"}, {"MaxCatalogNameLen", "10"},
                                       {"MaxTableNameLen", "11"}, {"MaxColumnNameLen", "12"}}));
        EXPECT_EQ(1, m_connectionObject->m_connects);
        EXPECT_EQ(64, Limit(Quarn::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN));
        EXPECT_EQ(10, Limit(Quarn::DSI::DSI_CONN_MAX_CATALOG_NAME_LEN));
        EXPECT_EQ(11, Limit(Quarn::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
        EXPECT_EQ(12, Limit(Quarn::DSI::DSI_CONN_MAX_COLUMN_NAME_LEN));

        m_connectionObject->DoReset();
        // The counter shows that the reset did run the driver's initialization again. The given
        // limits have to be applied after it, or the driver's own values would be back, such as 48
        // for the schema name.
        EXPECT_EQ(1, m_connectionObject->m_initializations);
        EXPECT_EQ(64, Limit(Quarn::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN));
        EXPECT_EQ(12, Limit(Quarn::DSI::DSI_CONN_MAX_COLUMN_NAME_LEN));
    }

    TEST_F(DSCommonConnectionTest, InvalidLimitsWarnAndKeepTheDriversValue)
    {
        // "abc" and the empty text are no numbers, 70000 is above the 16-bit maximum of 65535, and
        // -1 is below zero. None of them fails the connect.
        for (const char* value : {"abc", "70000", "-1", ""})
        {
            TestConnection connection(m_environmentObject.Get());
            // The log is shared by all rounds, so one warning per round is checked as a
            // difference: the first round takes the count from 0 to 1, the second from 1 to 2, if
            // nothing was logged before.
            const size_t before = Warnings().size();
            connection.Connect(Settings({{"MaxSchemaNameLen", value}}));
            EXPECT_EQ(48, connection.GetProperty(Quarn::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN)->GetUInt16Value());
            const std::vector<std::string> warnings = Warnings();
            ASSERT_EQ(before + 1, warnings.size()) << value;
            // Position 0 means the line starts with this text. What follows "Error: " is left
            // open, because it differs with the reason for the failure.
            EXPECT_EQ(0u, warnings.back().find(std::string("Invalid max schema name length value ") + value + ". Error: "))
                << warnings.back();
        }
    }

    TEST_F(DSCommonConnectionTest, ConfigValToTestReportsHowAKeyResolved)
    {
        std::vector<std::string> parameters;
        // The requested name is trimmed and then looked up regardless of case: " Host " becomes
        // "Host" and finds the value given under "host". The error carries the trimmed name and
        // the value.
        EXPECT_EQ("DSConfigValTest", ConnectError(Settings({{"ConfigValToTest", " Host "}, {"host", "node1"}}),
                                                  &parameters));
        EXPECT_EQ((std::vector<std::string>{"Host", "node1"}), parameters);
        // The check ends the connect before the driver's own part of it, so no connection is
        // tried.
        EXPECT_EQ(0, m_connectionObject->m_connects);

        parameters.clear();
        EXPECT_EQ("DSTestConfigNotPassedInError", ConnectError(Settings({{"ConfigValToTest", "Nowhere"}}), &parameters));
        EXPECT_EQ((std::vector<std::string>{"Nowhere"}), parameters);

        // A blank name asks for no check, so the connect goes through as usual.
        for (const char* blank : {"", "   "})
        {
            EXPECT_EQ("", ConnectError(Settings({{"ConfigValToTest", blank}})));
        }
    }

    TEST_F(DSCommonConnectionTest, SecretsAreNeverEchoed)
    {
        // The names are matched whatever their letter case, and the user name counts as sensitive
        // along with the passwords.
        for (const char* name : {"PWD", "pwd", "UID", "PASSWORD", "ProxyPWD", "ClientPrivateKeyPWD",
                                 "KerberosPassword", "encrypted_pwd", "SSLUserKeyPWD"})
        {
            EXPECT_TRUE(m_connectionObject->IsSensitiveAttribute(W(name))) << name;
            std::vector<std::string> parameters;
            EXPECT_EQ("DSSensitiveConfigUsedInTestError",
                      ConnectError(Settings({{"ConfigValToTest", name}, {name, "s3cret"}}), &parameters));
            // For a key like Host the error has two parameters, the name and the value. Here the
            // name must be the only one, or the secret would end up in a message.
            EXPECT_EQ((std::vector<std::string>{name}), parameters);
        }
        EXPECT_FALSE(m_connectionObject->IsSensitiveAttribute(W("Host")));
        // A name that merely begins with PWD is not sensitive: the whole name has to match.
        EXPECT_FALSE(m_connectionObject->IsSensitiveAttribute(W("PWDX")));
    }

    TEST_F(DSCommonConnectionTest, MissingKeysAreListedAsOptional)
    {
        DSIConnSettingResponseMap response;
        // The response asks only for what is missing. Of the base's five keys one is given, so the
        // other four come back as optional and MaxSchemaNameLen does not appear.
        m_connectionObject->UpdateConnectionSettings(Settings({{"MaxSchemaNameLen", "5"}}), response);
        for (const char* key : {"MaxCatalogNameLen", "MaxColumnNameLen", "MaxTableNameLen", "IgnoreTransactions"})
        {
            const auto it = response.find(W(key));
            // An ASSERT, because the next line reads through the iterator and must not do so at
            // the end of the map.
            ASSERT_NE(response.end(), it) << key;
            EXPECT_TRUE(it->second.IsOptional()) << key;
        }
        EXPECT_EQ(0u, response.count(W("MaxSchemaNameLen")));
        // The driver's own keys follow.
        EXPECT_TRUE(response.at(W("Host")).IsRequired());
    }

    class DSFileDSNTest : public DSCommonConnectionTest
    {
    protected:
        // Writes the lines into the [ODBC] section, where a file DSN keeps its settings, and
        // returns the full path. The file name is fixed, so a second call in the same test
        // replaces the first file.
        std::string FileDSN(const std::string& in_lines)
        {
            Write("file.dsn", "[ODBC]\n" + in_lines);
            return m_dir + "/file.dsn";
        }

        // Returns the value the driver's own connect was given, that is, after the file has been
        // merged in. "<absent>" tells a missing key from an empty value.
        std::string Connected(const char* in_key)
        {
            const auto it = m_connectionObject->m_connectedWith.find(W(in_key));
            return (m_connectionObject->m_connectedWith.end() == it) ? "<absent>" : N(it->second.GetWStringValue());
        }

        std::vector<std::string> Debug() { return m_driverObject->m_lineLogger->Lines("DEBUG"); }

        // Looks for a whole line at DEBUG level. A line that merely contains the text does not
        // count.
        bool Logged(const std::string& in_line)
        {
            const std::vector<std::string> lines = Debug();
            return std::find(lines.begin(), lines.end(), in_line) != lines.end();
        }
    };

    TEST_F(DSFileDSNTest, ListedKeysComeFromTheFile)
    {
        const std::string path = FileDSN("HOST=filehost\nPORT=9999\nOnlyInFile=f\nUnlisted=u\n");
        // The list is deliberately untidy: the spaces, the tab and the empty items at the end must
        // be ignored, and Host has to match HOST in the file.
        m_connectionObject->Connect(Settings({{"ConfigsFromFileDSN", " Host ,\tPort, OnlyInFile,Absent,,"},
                                       {"FILEDSN", path}, {"Host", "stringhost"}, {"Port", "9042"},
                                       {"Other", "o"}}));
        // A listed key takes the file's value over the one in the settings, and is added if the
        // settings lack it. A key outside the list keeps its given value, and one that only the
        // file has is left out.
        EXPECT_EQ("filehost", Connected("Host"));
        EXPECT_EQ("9999", Connected("Port"));
        EXPECT_EQ("f", Connected("OnlyInFile"));
        EXPECT_EQ("o", Connected("Other"));
        EXPECT_EQ("<absent>", Connected("Absent"));
        EXPECT_EQ("<absent>", Connected("Unlisted"));
        EXPECT_TRUE(Logged("Successfully read the section ODBC from the file DSN " + path + "."));
        EXPECT_TRUE(Logged("The configuration, Host, can be found in the file DSN."));
        EXPECT_TRUE(Logged("The configuration, Absent, cannot be found in the file DSN."));
    }

    TEST_F(DSFileDSNTest, FileValuesReachTheBasesOwnKeys)
    {
        const std::string path = FileDSN("MaxTableNameLen=33\n");
        m_connectionObject->Connect(Settings({{"ConfigsFromFileDSN", "MaxTableNameLen"}, {"FILEDSNPATH", path},
                                       {"MaxTableNameLen", "99"}}));
        // 33 and not 99 shows that the file is merged before the base reads its own keys. The path
        // was given here as FILEDSNPATH, which serves when FILEDSN is not there.
        EXPECT_EQ(33, Limit(Quarn::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
    }

    TEST_F(DSFileDSNTest, WithoutAUsableListOrPathNothingChanges)
    {
        // The file is readable and holds another host, so an "h" at the end means that the file
        // was not used, not that it had nothing to offer.
        const std::string path = FileDSN("Host=filehost\n");
        const struct
        {
            DSIConnSettingRequestMap m_settings;
            const char* m_logged;
        } cases[] = {
            {Settings({{"FILEDSN", path}, {"Host", "h"}}), "Unable to read a valid value for ConfigsFromFileDSN"},
            {Settings({{"ConfigsFromFileDSN", "  "}, {"FILEDSN", path}, {"Host", "h"}}),
             "Unable to read a valid value for ConfigsFromFileDSN"},
            {Settings({{"ConfigsFromFileDSN", "Host"}, {"Host", "h"}}), "Unable to read a valid value for FILEDSN"},
            // A blank FILEDSN does not fall back to FILEDSNPATH.
            {Settings({{"ConfigsFromFileDSN", "Host"}, {"FILEDSN", " "}, {"FILEDSNPATH", path}, {"Host", "h"}}),
             "Unable to read a valid value for FILEDSN"},
        };
        for (const auto& c : cases)
        {
            TestConnection connection(m_environmentObject.Get());
            connection.Connect(c.m_settings);
            const auto it = connection.m_connectedWith.find(W("Host"));
            ASSERT_NE(connection.m_connectedWith.end(), it);
            EXPECT_EQ("h", N(it->second.GetWStringValue())) << c.m_logged;
            EXPECT_TRUE(Logged(c.m_logged)) << c.m_logged;
        }
    }

    TEST_F(DSFileDSNTest, AnUnreadableFileIsLoggedAndTheConnectGoesOn)
    {
        // The section is there, but its line has no equals sign, so the file cannot be read as
        // settings.
        Write("bad.dsn", "[ODBC]\nthis line is not a setting\n");
        // A FIFO is not read: the connect would wait for a writer for ever.
        ASSERT_EQ(0, ::mkfifo((m_dir + "/fifo.dsn").c_str(), 0600));
        // A missing file, a malformed one and one that is no regular file are treated alike: the
        // same line is logged and the host from the settings stays.
        for (const std::string& path : {m_dir + "/missing.dsn", m_dir + "/bad.dsn", m_dir + "/fifo.dsn"})
        {
            TestConnection connection(m_environmentObject.Get());
            connection.Connect(Settings({{"ConfigsFromFileDSN", "Host"}, {"FILEDSN", path}, {"Host", "h"}}));
            EXPECT_EQ("h", N(connection.m_connectedWith.at(W("Host")).GetWStringValue()));
            EXPECT_TRUE(Logged("Unable to open the file DSN " + path + ".")) << path;
        }
    }
}

namespace QuarnDriverSupportTest
{
    TEST_F(DSFileDSNTest, ARelativeFileDSNIsLookedUpBesideTheLibrary)
    {
        // The file goes into the library's directory, which other runs may share, so the process
        // id keeps their names apart.
        const std::string name = "quarn-ds-test-" + std::to_string(::getpid()) + ".dsn";
        // The name is appended without a separator, so the directory has to end with one.
        const std::string beside = N(DSProductHelper::GetModuleDirectory()) + name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the connect reads it.
        std::ofstream(beside) << "[ODBC]\nHost=besidehost\n";
        // From another working directory, which holds no such file: the
        // name is still looked up beside the library, never from there.
        const std::filesystem::path before = std::filesystem::current_path();
        // The working directory belongs to the whole process, so it is changed only for the
        // connect and put back right after it.
        std::filesystem::current_path(m_dir);
        m_connectionObject->Connect(Settings({{"ConfigsFromFileDSN", "Host"}, {"FILEDSN", name}, {"Host", "h"}}));
        std::filesystem::current_path(before);
        std::filesystem::remove(beside);
        // A file that was not found would leave the "h" from the settings, so this value can only
        // come from the file beside the library.
        EXPECT_EQ("besidehost", Connected("Host"));
    }
}
