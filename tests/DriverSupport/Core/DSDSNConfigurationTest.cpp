// The DSN store: what a configuration reads from the attribute list, the
// installer's odbc.ini and the driver-wide settings, what it writes back, the
// test connection's string, the checked setters and the setup's error codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "../DSNSetupTestObjects.h"
#include "Core/DSDSNConfiguration.h"
#include "Core/DSSetupException.h"

namespace QuarnDriverSupportTest
{
    namespace DSNConfigurationTestDetail
    {
        /// A driver of two keys with defaults.
        class TwoKeyConfiguration : public DSDSNConfiguration
        {
        public:
            // Without arguments this is driver D with no logger. Tests that look at the log or the
            // driver's name pass their own.
            explicit TwoKeyConfiguration(Quarn::Support::ILogger* in_log = nullptr,
                                         const quarn_wstring& in_driver = quarn_wstring(u"D"))
                : DSDSNConfiguration(in_driver, in_log, DS_REQUEST_CONFIGURE, true, nullptr, nullptr, 0)
            {
            }

            // Values for keys that neither the attribute list nor the stored DSN gives. Tests
            // below rely on Mode being 7 when nothing sets it.
            DSDefaultSettings GetDefaultSettings() override
            {
                return {{quarn_wstring(u"Host"), quarn_wstring(u"dflt")}, {quarn_wstring(u"Mode"), quarn_wstring(u"7")}};
            }
        };

        // Runs the call and returns the code of the setup error it throws. Other exceptions pass
        // through and fail the test.
        quarn_uint32 CodeOf(const std::function<void()>& in_call)
        {
            try
            {
                in_call();
            }
            catch (const DSSetupException& e)
            {
                return e.GetCode();
            }
            // Means that nothing was thrown. No test expects 999, so a call that wrongly succeeds
            // fails the comparison.
            return 999;
        }
    }

    using namespace DSNConfigurationTestDetail;

    class DSDSNConfigurationTest : public DSNSetupTest
    {
    };

    TEST_F(DSDSNConfigurationTest, TheAttributeListWinsOverTheStoredDSNAndDefaultsFillTheRest)
    {
        // Port is not among the driver's defaults, so finding it later shows that the stored DSN's
        // further keys are loaded too.
        StoreDSN("Test", {{"Host", "a"}, {"Port", "1"}});
        TwoKeyConfiguration stored;
        stored.Load(AttributeList("DSN=Test"));
        EXPECT_EQ("Test", N(stored.GetDSN()));
        EXPECT_EQ("a", N(stored.Get(u"Host")));
        EXPECT_EQ("1", N(stored.Get(u"Port")));
        // Neither the list nor the stored DSN has Mode, so the driver's default fills it.
        EXPECT_EQ("7", N(stored.Get(u"Mode")));
        EXPECT_EQ("D", N(stored.Get(u"Driver")));
        // No source gives a log file size, so the default applies, counted in megabytes.
        EXPECT_EQ("20", N(stored.GetLogFileSize()));

        TwoKeyConfiguration given;
        // Host stands in all three sources and the list's "b" wins. Port is not in the list and
        // still comes from the stored DSN.
        given.Load(AttributeList("DSN=Test|Host=b"));
        EXPECT_EQ("b", N(given.Get(u"Host")));
        EXPECT_EQ("1", N(given.Get(u"Port")));
    }

    TEST_F(DSDSNConfigurationTest, AttributeEntriesAreCutAtTheFirstEqualsSign)
    {
        TwoKeyConfiguration configuration;
        // The bar separates the entries. "Description=a=b" keeps its second equals sign in the
        // value, "junk" has no equals sign and is dropped, and "=x" is kept under the empty key.
        configuration.ParseDSNAttribute(AttributeList("dsn=Lower|Description=a=b|junk|=x"));
        // Not the exact key "DSN": no name check, but the same key without regard to case.
        EXPECT_EQ("Lower", N(configuration.GetDSN()));
        EXPECT_EQ("a=b", N(configuration.GetDescription()));
        EXPECT_FALSE(configuration.Has(u"junk"));
        EXPECT_TRUE(configuration.Has(u""));
        EXPECT_EQ("x", N(configuration.Get(u"")));
    }

    TEST_F(DSDSNConfigurationTest, NamesTheInstallerRefusesAreSetupErrors)
    {
        TwoKeyConfiguration configuration;
        // A refused name gives code 7 from the setter and also from the attribute parser when the
        // key is exactly "DSN".
        EXPECT_EQ(7u, CodeOf([&] { configuration.SetDSN(W("bad[name")); }));
        EXPECT_EQ(7u, CodeOf([&] { configuration.ParseDSNAttribute(AttributeList("DSN=a;b")); }));
        // In lower case the key passes the parser without a name check, as the test above shows.
        // Load still refuses the name, but with code 1 and not 7.
        EXPECT_EQ(1u, CodeOf([&] { configuration.Load(AttributeList("dsn=a{b")); }));
        EXPECT_NO_THROW(configuration.SetDSN(W("Good Name")));

        // A configuration of a connection keeps its name.
        TwoKeyConfiguration prompt;
        // The true marks the settings as those of a connection and not of a DSN being set up.
        prompt.Load(DSConnectionSettingsMap(), true);
        // The same name that gave code 7 above is ignored here without an error, and the DSN stays
        // empty.
        prompt.SetDSN(W("bad[name"));
        EXPECT_EQ("", N(prompt.GetDSN()));
    }

    TEST_F(DSDSNConfigurationTest, SecretsOfTheAttributeListAreNeverLogged)
    {
        LineLogger log;
        TwoKeyConfiguration configuration(&log);
        // Three secret keys stand between two harmless ones, so the log line shows that only the
        // secrets are masked and that the order is kept.
        configuration.ParseDSNAttribute(AttributeList("DSN=x|PWD=pw1|ENCRYPTED_PWD=pw2|SSLUserKeyPWD=pw3|Host=h"));
        const std::vector<std::string> lines = log.Lines("INFO");
        ASSERT_EQ(1u, lines.size());
        // The mask has four stars for values of three characters, so it does not give away their
        // length.
        EXPECT_EQ("DSN=x; PWD=****; ENCRYPTED_PWD=****; SSLUserKeyPWD=****; Host=h", lines[0]);
        // Masking touches the logged text only; the configuration keeps the real value.
        EXPECT_EQ("pw2", N(configuration.Get(u"ENCRYPTED_PWD")));
    }

    // The driver-wide settings hold bytes and the dialog's value is in megabytes, so loading
    // divides by 1048576 and saving multiplies by it.
    TEST_F(DSDSNConfigurationTest, TheLogFileSizeMovesBetweenBytesAndMegabytesIn64Bits)
    {
        // 10485760 / 1048576 is 10, and 4294967296 gives 4096, the upper limit, although it does
        // not fit in 32 bits. One byte more is out of range and falls back to 20, as do text and a
        // missing value.
        const struct
        {
            const char* m_driverWide;
            const char* m_loaded;
        } cases[] = {
            {"LogFileSize=10485760\n", "10"}, {"LogFileSize=abc\n", "20"},       {"", "20"},
            {"LogFileSize=4294967296\n", "4096"}, {"LogFileSize=4294967297\n", "20"},
        };
        for (const auto& c : cases)
        {
            WriteMachineWide(c.m_driverWide);
            TwoKeyConfiguration configuration;
            configuration.LoadDefaults();
            EXPECT_EQ(c.m_loaded, N(configuration.GetLogFileSize())) << c.m_driverWide;
        }

        // The way back: 10 becomes 10485760 bytes, 4096 becomes 4294967296, which 32-bit
        // arithmetic would turn into 0, and an empty size is written as 0.
        for (const auto& saved : {std::make_pair("10", "LogFileSize=10485760"),
                                  std::make_pair("4096", "LogFileSize=4294967296"), std::make_pair("", "LogFileSize=0")})
        {
            TwoKeyConfiguration configuration;
            configuration.LoadDefaults();
            configuration.SetDSN(W("Sized"));
            configuration.SetLogFileSize(W(saved.first));
            // Save writes the logging values driver-wide only after this call; without it the
            // machine-wide file would not get the size.
            configuration.MarkLoggingPropertiesSaved();
            configuration.Save();
            EXPECT_NE(std::string::npos, MachineWide().find(saved.second)) << MachineWide();
        }
    }

    TEST_F(DSDSNConfigurationTest, LogLevelAndCountComeFromTheDriverWideSettings)
    {
        WriteMachineWide("LogLevel=LOG_DEBUG\nLogPath=/var/log/x\nLogFileCount=3\n");
        TwoKeyConfiguration configuration;
        configuration.LoadDefaults();
        // The level is given by name in the file but held as a number: LOG_DEBUG becomes 5. Path
        // and count are taken over as they are.
        EXPECT_EQ("5", N(configuration.GetLogLevel()));
        EXPECT_EQ("/var/log/x", N(configuration.GetLogPath()));
        EXPECT_EQ("3", N(configuration.GetLogFileCount()));
    }

    TEST_F(DSDSNConfigurationTest, TheSettersCheckSizeAndCount)
    {
        TwoKeyConfiguration configuration;
        // 4097 is the first size above the limit. 4294967296 is 2 to the 32nd and would wrap to 0,
        // a valid size, if it were cut to 32 bits.
        for (const char* size : {"4097", "70000", "-1", "abc", "1.5", "4294967296"})
        {
            EXPECT_EQ(9u, CodeOf([&] { configuration.SetLogFileSize(W(size)); })) << size;
        }
        // Empty and 0 are allowed, and each text is kept as it was entered; the empty one does not
        // turn into "0" here.
        for (const char* size : {"", "0", "4096"})
        {
            EXPECT_NO_THROW(configuration.SetLogFileSize(W(size))) << size;
            EXPECT_EQ(size, N(configuration.GetLogFileSize()));
        }
        // The count has no limit of its own below the 32-bit range: 4294967295 is the last value
        // accepted and 4294967296 the first refused.
        for (const char* count : {"-1", "4294967296", "x"})
        {
            EXPECT_EQ(8u, CodeOf([&] { configuration.SetLogFileCount(W(count)); })) << count;
        }
        EXPECT_NO_THROW(configuration.SetLogFileCount(W("4294967295")));
        EXPECT_NO_THROW(configuration.SetLogFileCount(W("")));
    }

    TEST_F(DSDSNConfigurationTest, SavingWritesTheDSNWithoutItsNameAndLoggingKeys)
    {
        TwoKeyConfiguration configuration;
        configuration.LoadDefaults();
        configuration.SetDSN(W("Saved"));
        configuration.Set(u"Host", W("h1"));
        configuration.Set(u"Empty", W(""));
        configuration.Save();
        EXPECT_EQ("D", Stored("Saved", "Driver"));
        EXPECT_EQ("h1", Stored("Saved", "Host"));
        // Mode was never set by hand; it comes from LoadDefaults and is saved like any other key.
        EXPECT_EQ("7", Stored("Saved", "Mode"));
        EXPECT_EQ("", Stored("Saved", "Empty"));
        for (const char* key : {"DSN", "LogLevel", "LogPath", "LogFileSize", "LogFileCount"})
        {
            EXPECT_EQ("<none>", Stored("Saved", key)) << key;
        }
        // The driver-wide settings are not the DSN's: the defaults it loaded
        // are not written, and no file or folder is made for them.
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/root/etc"));

        // Saved again without the key: the section is written anew.
        TwoKeyConfiguration again;
        // Loads what the first save wrote, Empty included, so that removing the key has something
        // to take away.
        again.Load(AttributeList("DSN=Saved"));
        again.Remove(W("Empty"));
        again.Save();
        EXPECT_EQ("<none>", Stored("Saved", "Empty"));
        EXPECT_EQ("h1", Stored("Saved", "Host"));
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/root/etc"));

        // Once the user saved the logging values, they go driver-wide.
        again.SetLogLevel(W("4"));
        again.MarkLoggingPropertiesSaved();
        again.Save();
        EXPECT_NE(std::string::npos, MachineWide().find("LogLevel=4")) << MachineWide();
        // The test never set a count. Once marked as saved, the logging values go out together,
        // with defaults such as 50 for those left alone.
        EXPECT_NE(std::string::npos, MachineWide().find("LogFileCount=50")) << MachineWide();
        EXPECT_EQ("<none>", Stored("Saved", "LogLevel"));
    }

    TEST_F(DSDSNConfigurationTest, AFailedDriverWideWriteIsDroppedOnlyForAUserDSN)
    {
        // A file where the settings folder should be: nothing can be written there.
        Write("root/etc", "not a folder");
        TwoKeyConfiguration user;
        user.LoadDefaults();
        user.SetDSN(W("UserDsn"));
        // Needed for the failure: without the mark Save would not try the driver-wide write at
        // all.
        user.MarkLoggingPropertiesSaved();
        EXPECT_NO_THROW(user.Save());
        // The DSN's own section is written even though the driver-wide part failed.
        EXPECT_EQ("D", Stored("UserDsn", "Driver"));

        // From here the same failure concerns a system DSN, and Save reports it with code 6.
        SQLSetConfigMode(ODBC_SYSTEM_DSN);
        TwoKeyConfiguration system;
        system.LoadDefaults();
        system.SetDSN(W("SystemDsn"));
        system.MarkLoggingPropertiesSaved();
        // The code is kept in a variable so that the mode is back to user DSNs before the result
        // is checked; later tests depend on that mode.
        const quarn_uint32 code = CodeOf([&] { system.Save(); });
        SQLSetConfigMode(ODBC_USER_DSN);
        EXPECT_EQ(6u, code);
    }

    TEST_F(DSDSNConfigurationTest, TheConnectionStringBracesEveryValue)
    {
        TwoKeyConfiguration configuration(nullptr, W("Drv"));
        configuration.Set(u"Driver", W("Drv"));
        configuration.Set(u"DSN", W("d"));
        configuration.Set(u"Host", W("a}b"));
        // A closing brace inside a value is doubled, so "a}b" becomes "{a}}b}". The driver stands
        // twice, in front and again among the settings, and the DSN's name is left out.
        EXPECT_EQ("Driver={Drv};Driver={Drv};Host={a}}b}", N(configuration.GetConnectionString()));

        configuration.Set(u"LogLevel", W("4"));
        configuration.Set(u"LogPath", W("/l"));
        configuration.Set(u"LogNamespace", W("n"));
        configuration.Set(u"LogFileSize", W("1"));
        configuration.Set(u"", W("empty key"));
        // Of the values just set only LogFileSize gets into the string; level, path, namespace and
        // the entry with the empty key are skipped.
        EXPECT_EQ("Driver={Drv};Driver={Drv};Host={a}}b};LogFileSize={1}", N(configuration.GetConnectionString()));
    }

    TEST_F(DSDSNConfigurationTest, ConnectionSettingsLeaveTheLoggingKeysOut)
    {
        TwoKeyConfiguration configuration;
        DSConnectionSettingsMap given;
        // Takes the place of the name "D" that the constructor was given.
        given[W("Driver")] = Variant(W("Other"));
        given[W("Host")] = Variant(W("h"));
        configuration.Load(given, true);
        EXPECT_EQ("Other", N(configuration.GetDriverName()));
        EXPECT_FALSE(configuration.IsDSNSetup());

        DSConnectionSettingsMap out;
        configuration.GetConnectionSettings(out);
        EXPECT_EQ("h", N(out[W("Host")].GetWStringValue()));
        // Mode was not in the given settings, so the driver's defaults are filled in for a
        // connection as well.
        EXPECT_EQ("7", N(out[W("Mode")].GetWStringValue()));
        // Uses count because operator[] would add the missing key and so hide its absence.
        EXPECT_EQ(1u, out.count(W("Driver")));
        for (const char* key : {"LogLevel", "LogPath", "LogFileSize", "LogFileCount"})
        {
            EXPECT_EQ(0u, out.count(W(key))) << key;
        }
    }

    TEST(DSSetupExceptionTest, EachCodeHasItsInstallerErrorAndText)
    {
        // Several codes share an installer error, as 1 and 7 share 8. The unknown code 42 gets the
        // same error and text as code 4.
        const struct
        {
            quarn_uint32 m_code;
            quarn_uint32 m_installerError;
            const char* m_text;
        } cases[] = {
            {0, 3, "Invalid window handle."},
            {1, 8, "Invalid keyword-value pairs."},
            {3, 5, "Invalid type of request."},
            {4, 11, "Request failed."},
            {6, 19, "Error writing changes to registry, ensure proper permissions have been granted."},
            {7, 8, "Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\"},
            {9, 11, "Invalid value for the maximum size of each log file in MB, valid values are [0, 4096]."},
            {42, 11, "Request failed."},
        };
        for (const auto& c : cases)
        {
            const DSSetupException e(c.m_code);
            EXPECT_EQ(c.m_installerError, e.GetErrorCode()) << c.m_code;
            EXPECT_EQ(c.m_text, N(e.GetMessage())) << c.m_code;
        }
    }
}
