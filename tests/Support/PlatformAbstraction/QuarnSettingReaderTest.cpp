// The driver-wide settings: the choice of source, key comparison, typed
// getters, encodings, listeners and their calls during a load, and the
// reload only after Clear.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "DeadlockWatch.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace QuarnSettingReaderTest {

using namespace Quarn::Support;

// The reader is used through static calls only, so its state is shared by all tests of the process
// and each one has to begin with Clear.
typedef QuarnSettingReader R;

class QuarnSettingReaderTest : public ::testing::Test
{
protected:
    // Gives each test a directory of its own as configuration root, then drops loaded settings and
    // the encoding variable, so that neither an installed configuration nor the caller's
    // environment reaches the test.
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quarn-settings-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
        ConfigurationLocations::SetRootForTesting(m_dir);
        R::Clear();
        unsetenv(R::APP_ANSI_ENCODING_VARIABLE);
    }

    // Undoes the shared state as well as the files. Clear also drops registered listeners, which
    // are locals of the tests and are gone by now.
    void TearDown() override
    {
        R::Clear();
        R::SetOptimizedConvertersHook(nullptr);
        ConfigurationLocations::SetRootForTesting("");
        unsetenv(R::APP_ANSI_ENCODING_VARIABLE);
        std::filesystem::remove_all(m_dir);
    }

    // Creates missing parent folders, so a name such as etc/quarn/quarn.ini works in an empty
    // directory. The stream is a temporary: the file is closed, and its content written, when the
    // statement ends.
    void Write(const std::string& in_name, const std::string& in_content)
    {
        const std::string path = m_dir + "/" + in_name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << in_content;
    }

    // Points the reader at <dir>/quarn.ini, section Driver, with the keys given.
    void UseIni(const std::string& in_driverSection)
    {
        Write("quarn.ini", "[Driver]\n" + in_driverSection);
        const std::string path = m_dir + "/quarn.ini";
        R::SetConfigurationSource(quarn_wstring(path.data(), static_cast<quarn_int32>(path.size()), ENC_UTF8),
                                  quarn_wstring(u"Quarn"), quarn_wstring(u"Driver"));
    }

    std::string m_dir;
};

TEST_F(QuarnSettingReaderTest, AnOpenedIniFileIsTheOnlySource)
{
    // This file would be used if the named ini file were missing. Its LogType must not fill the
    // gap the other file leaves, since sources are not merged.
    Write("etc/quarn/quarn.ini", "[Driver]\nLogLevel=6\nLogType=file\n");
    UseIni("LogLevel=2\n");
    EXPECT_EQ("2", R::GetLogLevel());
    EXPECT_EQ("", R::GetLogType());
}

TEST_F(QuarnSettingReaderTest, WithoutTheIniFileTheSettingsKeyIsRead)
{
    Write("etc/quarn/quarn.ini", "[Driver]\nDRIVER=/x.so\nLogLevel=6\n");
    // The named file does not exist, so the reader falls back to etc/quarn/quarn.ini under the
    // test root.
    R::SetConfigurationSource(quarn_wstring(m_dir.c_str()) + quarn_wstring(u"/missing.ini"), quarn_wstring(u"Quarn"),
                              quarn_wstring(u"Driver"));
    EXPECT_EQ("6", R::GetLogLevel());
    // The DRIVER entry stands in the section that was read, yet it is not handed out as a setting.
    EXPECT_EQ("", R::ReadSetting("DRIVER"));
}

TEST_F(QuarnSettingReaderTest, NoSourceAtAllAnswersEmpty)
{
    // The named file is missing and the test root holds no fallback either. A plain getter then
    // gives an empty string, while the locale has a default of its own.
    R::SetConfigurationSource(quarn_wstring(u"/nonexistent/quarn.ini"), quarn_wstring(u"Quarn"),
                              quarn_wstring(u"Driver"));
    EXPECT_EQ("", R::GetLogLevel());
    EXPECT_EQ("en-US", R::GetDriverLocale());
}

TEST_F(QuarnSettingReaderTest, KeysMatchWithoutCaseUnderEveryComparator)
{
    // Each comparator must find the key in a spelling that differs from the file's. Switching back
    // to ASCII afterwards checks that the settings already loaded survive a change of comparator.
    for (KeyComparatorKind kind : {KEY_COMPARATOR_ASCII, KEY_COMPARATOR_WIDE_LOCALE, KEY_COMPARATOR_WIDE_FOLD})
    {
        R::Clear();
        UseIni("loglevel=4\n");
        R::OverrideKeyComparator(kind);
        EXPECT_EQ("4", R::GetLogLevel()) << kind;
        EXPECT_EQ("4", R::ReadSetting("LOGLEVEL")) << kind;
        R::OverrideKeyComparator(KEY_COMPARATOR_ASCII);
        EXPECT_EQ("4", R::ReadSetting("LogLevel")) << kind;
    }
}

TEST_F(QuarnSettingReaderTest, OverridingTheComparatorRefusesToMergeKeys)
{
    // Different under the ASCII comparison, one key under the wide ones.
    UseIni("\xC3\x89t\xC3\xA9=1\n");
    // The file holds only the key with the capital first letter. The ASCII comparison takes the
    // two first letters as different bytes, so this lookup finds nothing.
    EXPECT_EQ("", R::ReadSetting("\xC3\xA9t\xC3\xA9"));
    // The key just asked for and the key of the file would become one under the wide comparison,
    // and the override throws instead of dropping either.
    EXPECT_THROW(R::OverrideKeyComparator(KEY_COMPARATOR_WIDE_LOCALE), std::runtime_error);
    // The last letter differs from the file's in its non-ASCII bytes, so finding the value means
    // that the wide comparison is in force after the throw and that the file's entry is kept.
    EXPECT_EQ("1", R::ReadSetting("\xC3\x89T\xC3\x89"));
}

// The three getters read the same text by different rules. With "yes" only handle validation is
// on, with "true" the log prefix is on as well, and with "1" all three are. "0" and an empty value
// turn all of them off.
TEST_F(QuarnSettingReaderTest, BooleanGetters)
{
    struct Case
    {
        const char* text;
        bool traceToStdErr;
        bool useLogPrefix;
        bool handleValidation;
    };
    for (const Case& c : {Case{"1", true, true, true}, Case{"true", false, true, true}, Case{"TRUE", false, true, true},
                          Case{"yes", false, false, true}, Case{"0", false, false, false}, Case{"", false, false, false}})
    {
        R::Clear();
        UseIni(std::string("TRACETOSTDERR=") + c.text + "\nUseLogPrefix=" + c.text +
               "\nEnableODBCHandleValidation=" + c.text + "\n");
        EXPECT_EQ(c.traceToStdErr, R::GetTraceToStdErr()) << c.text;
        EXPECT_EQ(c.useLogPrefix, R::GetUseLogPrefix()) << c.text;
        EXPECT_EQ(c.handleValidation, R::GetEnableODBCHandleValidation()) << c.text;
    }
}

// A directory always comes back with one closing slash. A relative error message path is joined to
// the directory passed in, so "msgs" with "/opt/drv" gives "/opt/drv/msgs/", while the log path
// stays relative. An absolute path ignores the argument.
TEST_F(QuarnSettingReaderTest, DirectoryGetters)
{
    struct Case
    {
        const char* setting;
        const char* logPath;
        const char* messages;
    };
    for (const Case& c : {Case{"", "./", "/opt/drv/"}, Case{"msgs", "msgs/", "/opt/drv/msgs/"},
                          Case{"/var/log/", "/var/log/", "/var/log/"}, Case{"/srv/x", "/srv/x/", "/srv/x/"}})
    {
        R::Clear();
        UseIni(std::string("LogPath=") + c.setting + "\nERRORMESSAGESPATH=" + c.setting + "\nSWAPFILEPATH=" +
               c.setting + "\n");
        EXPECT_EQ(c.logPath, R::GetLogPath()) << c.setting;
        EXPECT_EQ(c.messages, R::GetErrorMessagesPath("/opt/drv")) << c.setting;
        const std::string swap = R::GetSwapFilePath();
        EXPECT_EQ('/', swap.back());
        // With an empty setting the swap path comes from a default that this test does not fix;
        // only its closing slash is checked.
        if (*c.setting)
        {
            EXPECT_EQ(c.logPath, swap);
        }
    }
}

TEST_F(QuarnSettingReaderTest, Encodings)
{
    UseIni("ANSIENCODING=UTF-16\nDRIVERMANAGERENCODING=UTF-8\n");
    // A name without a byte order resolves to little-endian, as it does for UTF-32 further down.
    EXPECT_EQ(ENC_UTF16_LE, R::GetAppCharEncoding());
    EXPECT_EQ(ENC_UTF8, R::GetDriverManagerEncoding());

    R::Clear();
    // Only the exact "UTF-16" is the special case: "utf-16" is an encoding
    // name like any other.
    UseIni("ANSIENCODING=utf-16\nDRIVERMANAGERENCODING=utf-8\n");
    // Whether ICU's lookup knows the lower-case name is left open. The getter must agree with it:
    // the same encoding if the lookup succeeds, a start-up exception if it throws.
    try
    {
        const EncodingType expected = ICUUtils::GetEncodingEnum("utf-16");
        EXPECT_EQ(expected, R::GetAppCharEncoding());
    }
    catch (const ErrorException&)
    {
        EXPECT_THROW(R::GetAppCharEncoding(), StartupInitException);
    }
    // Driver manager names are matched exactly, so "utf-8" is refused where "UTF-8" was accepted
    // above.
    EXPECT_THROW(R::GetDriverManagerEncoding(), StartupInitException);

    R::Clear();
    UseIni("ANSIENCODING=iso-8859-1\n");
    EXPECT_EQ(ICUUtils::GetEncodingEnum("ISO-8859-1"), R::GetAppCharEncoding());

    R::Clear();
    UseIni("ANSIENCODING=no-such-encoding\n");
    EXPECT_THROW(R::GetAppCharEncoding(), StartupInitException);
    // The bad application encoding in the same file does not affect this getter, which falls back
    // to its default because its own key is absent.
    EXPECT_EQ(ENC_UTF16_LE, R::GetDriverManagerEncoding());

    // The variable is read at each call, so no Clear is needed, and it goes before the setting
    // even when empty. The result is ENC_INVALID and not the exception that the unknown name in
    // the file caused above.
    setenv(R::APP_ANSI_ENCODING_VARIABLE, "", 1);
    EXPECT_EQ(ENC_INVALID, R::GetAppCharEncoding());
    setenv(R::APP_ANSI_ENCODING_VARIABLE, "UTF-32", 1);
    EXPECT_EQ(ENC_UTF32_LE, R::GetAppCharEncoding());
}

// The names the refusal of an unknown application encoding offers all
// resolve to encodings of byte-sized code units, and the reader says where the name it resolves came from.
TEST_F(QuarnSettingReaderTest, AppEncodingNamesAndTheirSource)
{
    std::string source;
    UseIni("ANSIENCODING=cp1252\n");
    // The name comes back as written, without being resolved, and the out parameter tells whether
    // the setting or the variable supplied it.
    EXPECT_EQ("cp1252", R::GetAppCharEncodingName(source));
    EXPECT_EQ(R::SETTING_ANSIENCODING, source);
    setenv(R::APP_ANSI_ENCODING_VARIABLE, "", 1);
    EXPECT_EQ("", R::GetAppCharEncodingName(source));
    EXPECT_EQ(R::APP_ANSI_ENCODING_VARIABLE, source);

    // "ISO-8859-1 (latin1)" offers two names.
    std::string names(R::APP_ANSI_ENCODING_EXAMPLES);
    for (char& c : names)
    {
        // Commas and parentheses become blanks, so that the stream below splits the list into
        // single names.
        c = ((',' == c) || ('(' == c) || (')' == c)) ? ' ' : c;
    }
    std::istringstream words(names);
    std::string name;
    int count = 0;
    while (words >> name)
    {
        ++count;
        setenv(R::APP_ANSI_ENCODING_VARIABLE, name.c_str(), 1);
        // Starting from the invalid value makes a name that throws fail the checks below too, and
        // not pass on the encoding of the name before it.
        EncodingType encoding = ENC_INVALID;
        EXPECT_NO_THROW(encoding = R::GetAppCharEncoding()) << name;
        EXPECT_NE(ENC_INVALID, encoding) << name;
        EXPECT_EQ(1, EncodingInfo::GetNumBytesInCodeUnit(encoding)) << name;
        EXPECT_TRUE(ICUUtils::KeepsAscii(encoding)) << name;
    }
    // Guards against a loop that ran over nothing: at least 11 names have to be offered.
    EXPECT_LT(10, count);
}

TEST_F(QuarnSettingReaderTest, LoadedValuesStayUntilClear)
{
    UseIni("LogLevel=1\n");
    // The first getter loads the whole source. LogType is absent in that file, and this empty
    // answer has to last until Clear.
    EXPECT_EQ("", R::GetLogType());
    // The file and the source are both renewed, but without Clear the values loaded before stay in
    // use.
    UseIni("LogLevel=2\nLogType=file\n");
    EXPECT_EQ("1", R::GetLogLevel());
    EXPECT_EQ("", R::GetLogType());
    R::Clear();
    UseIni("LogLevel=2\nLogType=file\n");
    EXPECT_EQ("2", R::GetLogLevel());
    EXPECT_EQ("file", R::GetLogType());
}

class RecordingListener : public ISettingListener
{
public:
    void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                          const std::string& in_newValue) override
    {
        // Key, old value and new value are joined into one string, so a single comparison checks
        // all three arguments and their order.
        m_calls.push_back(in_key + ":" + in_oldValue + ">" + in_newValue);
        // A listener may read settings again; the change is in place.
        m_seen = QuarnSettingReader::GetErrorMessagesPath("/d");
    }

    std::vector<std::string> m_calls;
    std::string m_seen;
};

TEST_F(QuarnSettingReaderTest, ListenersHearTheFirstLoadOnce)
{
    RecordingListener listener;
    R::RegisterListener(&listener, R::SETTING_ERRORMESSAGESPATH);
    UseIni("errormessagespath=/m\n");
    EXPECT_EQ("/m/", R::GetErrorMessagesPath("/d"));
    // The second read finds the settings loaded and causes no further call, hence the count of 1.
    EXPECT_EQ("/m/", R::GetErrorMessagesPath("/d"));
    ASSERT_EQ(1u, listener.m_calls.size());
    // The key is reported in the constant's spelling, not the file's lower case, and the value is
    // the raw "/m": the closing slash is added by the getter.
    EXPECT_EQ("ERRORMESSAGESPATH:>/m", listener.m_calls[0]);
    EXPECT_EQ("/m/", listener.m_seen);

    // After Clear the listener is gone.
    R::Clear();
    UseIni("ERRORMESSAGESPATH=/n\n");
    EXPECT_EQ("/n/", R::GetErrorMessagesPath("/d"));
    EXPECT_EQ(1u, listener.m_calls.size());

    R::Clear();
    R::RegisterListener(&listener, R::SETTING_ERRORMESSAGESPATH);
    UseIni("LogLevel=1\n");
    // The file lacks the key, so its value stays empty, nothing has changed and the listener is
    // not called.
    EXPECT_EQ("/d/", R::GetErrorMessagesPath("/d"));
    EXPECT_EQ(1u, listener.m_calls.size());
    // Unregistering also matches without regard to case. A key that did not match would end the
    // process, as the death test below shows.
    R::UnregisterListener(&listener, "errorMessagesPath");
}

// A listener with a re-entrant lock of its own that it takes when it hears
// of a change, as the message manager does; the manager also reads settings
// while it holds that lock.
class LockingListener : public ISettingListener
{
public:
    void OnSettingChanged(const std::string&, const std::string&, const std::string&) override
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        ++m_calls;
    }

    std::recursive_mutex m_lock;
    int m_calls = 0;
};

TEST_F(QuarnSettingReaderTest, AListenerIsCalledOutsideTheReadersLock)
{
    LockingListener listener;
    Write("quarn.ini", "[Driver]\nERRORMESSAGESPATH=/m\n");
    const std::string path = m_dir + "/quarn.ini";
    const quarn_wstring ini(path.data(), static_cast<quarn_int32>(path.size()), ENC_UTF8);
    // One thread loads again and again (each load tells the listener); the
    // other reads a setting while it holds the listener's lock.
    QuarnTest::RunAgainstEachOther(
        "a load that tells a listener against a read under the listener's lock", 2000,
        [&] {
            // Clear has to come first because it removes the listener, and registering the same
            // pair twice ends the process. The getter comes last because it is the call that loads
            // and so tells the listener.
            R::Clear();
            R::SetConfigurationSource(ini, quarn_wstring(u"Quarn"), quarn_wstring(u"Driver"));
            R::RegisterListener(&listener, R::SETTING_ERRORMESSAGESPATH);
            R::GetErrorMessagesPath("/d");
        },
        [&] {
            // This thread takes the listener's lock and then the reader's. If a load called the
            // listener while holding the reader's lock, the other thread would take them in the
            // opposite order and both could wait forever.
            std::lock_guard<std::recursive_mutex> guard(listener.m_lock);
            R::GetLogLevel();
        });
    // Drops the registration before the listener, a local, is destroyed.
    R::Clear();
    // A load the other thread made before the registration told nobody.
    std::lock_guard<std::recursive_mutex> guard(listener.m_lock);
    EXPECT_LT(0, listener.m_calls);
}

namespace {
// The hook is a plain function pointer without a context argument, so what it receives has to be
// recorded in a global.
std::vector<bool> g_hookCalls;
void RecordHook(bool in_useOptimized)
{
    g_hookCalls.push_back(in_useOptimized);
}
} // namespace

TEST_F(QuarnSettingReaderTest, OptimizedConvertersFollowTheSettingWhenAPlatformListens)
{
    g_hookCalls.clear();
    UseIni("DisableOptimizedEncodingConverter=1\n");
    R::GetLogLevel(); // no platform yet: the change reaches nobody
    EXPECT_TRUE(g_hookCalls.empty());
    R::Clear();
    // The hook is set after Clear and before the getter, because the change is reported during the
    // load.
    R::SetOptimizedConvertersHook(&RecordHook);
    UseIni("DisableOptimizedEncodingConverter=1\n");
    R::GetLogLevel();
    // The setting disables and the hook's argument enables, so the value 1 arrives as false, and
    // exactly once.
    EXPECT_EQ(std::vector<bool>{false}, g_hookCalls);
}

// A global for the same reason as g_hookCalls: the log hook takes only the line.
std::vector<std::string> g_stdErrLines;
void RecordStdErr(const std::string& in_line)
{
    g_stdErrLines.push_back(in_line);
}

TEST_F(QuarnSettingReaderTest, EncodingNoticesGoToThePlatformsStandardErrorLog)
{
    g_stdErrLines.clear();
    R::SetStdErrLogHook(&RecordStdErr);
    UseIni("ANSIENCODING=UTF-32\n");
    EXPECT_EQ(ENC_UTF32_LE, R::GetAppCharEncoding());
    EXPECT_EQ(ENC_UTF16_LE, R::GetDriverManagerEncoding());
    // The hook is removed before the comparison, so later tests do not write into this list.
    R::SetStdErrLogHook(nullptr);
    // The lines come in the order of the two calls. The first gives the resolved name, UTF-32LE
    // for the UTF-32 of the file; the second tells that the default was used because the key is
    // absent.
    EXPECT_EQ((std::vector<std::string>{"QuarnSettingReader::GetAppCharEncoding(): UTF-32LE",
                                        "QuarnSettingReader::GetDriverManagerEncoding(): DriverManagerEncoding setting "
                                        "not loaded, using default: UTF-16_LE."}),
              g_stdErrLines);
}

// The two keys differ only in case and so count as one. The registrations are made in the child
// process and leave nothing behind in this one.
TEST(QuarnSettingReaderDeathTest, RegisteringTwiceEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RecordingListener listener;
    EXPECT_DEATH(
        {
            QuarnSettingReader::RegisterListener(&listener, "LogLevel");
            QuarnSettingReader::RegisterListener(&listener, "LOGLEVEL");
        },
        "register same <Listener, Key> combination twice");
    EXPECT_DEATH(QuarnSettingReader::UnregisterListener(&listener, "NeverRegistered"), "No listeners on that key");
}

} // namespace QuarnSettingReaderTest
