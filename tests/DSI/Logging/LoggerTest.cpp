// The loggers: level texts and parsing, the level test and namespace filter,
// the file logger's line and its one failure, the debug-dump log, the
// event-log logger's shared registration and its datagrams to the system log.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "DSI/Logging/DSIFileLogger.h"
#include "DSI/Logging/DSILog.h"
#include "DSI/Logging/ETWLogger.h"
#include "MessageTestSupport.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;
using Quarn::Support::LogLevel;

// Declared here: <syslog.h> would bring macros named like the log levels.
extern "C" int setlogmask(int in_mask);

namespace LoggerTestDetail
{
    /// Keeps every formatted line.
    class RecordingLogger : public DSILogger
    {
    public:
        // The level and the filter go to the base class, which decides what reaches LogLine.
        RecordingLogger(LogLevel in_level, const std::string& in_filter) : DSILogger(in_level, in_filter) {}

        std::vector<std::string> m_lines;

    protected:
        // Called by the base class for the lines that passed its level and namespace tests, so
        // m_lines holds what was let through and nothing else. The overload that logs an exception
        // ends here too.
        void LogLine(LogLevel in_level, const char* in_namespace, const char* in_className, const char* in_functionName,
                     const char* in_format, va_list in_args) override
        {
            // vsnprintf cuts a longer message to 511 characters and a terminating null.
            char text[512];
            vsnprintf(text, sizeof(text), in_format, in_args);
            // Only in_format is formatted; the names are joined as they are, so a percent sign in
            // them stays plain text.
            m_lines.push_back(std::string(GetLogLevelName(in_level)) + " " + in_namespace + "::" + in_className + "::"
                              + in_functionName + ": " + text);
        }
    };

    // Binary mode keeps the line ends as written, which the "\r\n" checks need. A file that cannot
    // be opened gives "", the same as an empty one.
    std::string ReadFile(const std::string& in_path)
    {
        std::ifstream in(in_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    class LoggerTest : public SettingsFolderTest
    {
    };

    // Global because the event writer is a plain function pointer with no object to carry the
    // list. It outlives each test, so a test that counts events clears it first.
    std::vector<std::pair<int, std::string>> g_events;

    // The text is copied into a string, so the record stays valid whatever becomes of in_text
    // after the call.
    void RecordEvent(int in_priority, const char* in_text)
    {
        g_events.push_back({in_priority, in_text});
    }

    const Quarn::Support::QuarnGuid PROVIDER = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The small second and third numbers show the zero padding in the refusal text below: 0x1 is
    // printed as 0001.
    const Quarn::Support::QuarnGuid OTHER_PROVIDER = {0x87654321, 0x1, 0x2, {8, 7, 6, 5, 4, 3, 2, 1}};
}

using namespace LoggerTestDetail;

TEST_F(LoggerTest, LevelTextsAreParsedAndNamed)
{
    // A name counts in any case and with or without "LOG_", but only whole: "WARN" gives 0 where
    // "log_warning" gives 3. Bare numbers above the range are held at 6, so "7" gives 6, yet
    // "LOG_7" gives 0, as do a negative number, an empty text and an unknown word.
    const std::pair<const char*, int> cases[] = {
        {"trace", 6}, {"LOG_TRACE", 6}, {"log_warning", 3}, {"WARN", 0}, {"LOG_WARN", 0}, {"LOG_6", 6},
        {"7", 6}, {"LOG_7", 0}, {"-3", 0}, {"", 0}, {"abc", 0}, {"Info", 4}, {"5", 5}, {"LOG_", 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, DSILogger::ParseLogLevel(std::string(c.first))) << c.first;
    }
    EXPECT_EQ(Quarn::Support::LOG_DEBUG, DSILogger::ParseLogLevel(quarn_wstring(u"debug")));
    // Names are padded to five characters, which keeps the columns of a log line aligned; the name
    // for a number outside 0 to 6 has five as well.
    EXPECT_STREQ("OFF  ", DSILogger::GetLogLevelName(0));
    EXPECT_STREQ("WARN ", DSILogger::GetLogLevelName(3));
    EXPECT_STREQ("TRACE", DSILogger::GetLogLevelName(6));
    EXPECT_STREQ("UNKWN", DSILogger::GetLogLevelName(7));
    EXPECT_STREQ("UNKWN", DSILogger::GetLogLevelName(-1));
}

TEST_F(LoggerTest, TheLevelAndTheNamespacePrefixDecide)
{
    // The filter compares leading characters, not whole namespace parts, so "Quarn::DSIExt" passes
    // the filter "Quarn::DSI" below.
    RecordingLogger logger(Quarn::Support::LOG_WARNING, "Quarn::DSI");
    logger.LogError("Quarn::DSI", "C", "M", "e%d", 1);
    logger.LogWarning("Quarn::DSIExt", "C", "M", "w");
    logger.LogInfo("Quarn::DSI", "C", "M", "dropped by level");
    logger.LogError("Quarn::ODBC", "C", "M", "dropped by filter");
    // An entrance is logged at trace level, so a logger at warning drops it although its namespace
    // fits.
    logger.LogFunctionEntrance("Quarn::DSI", "C", "M");
    ASSERT_EQ(2u, logger.m_lines.size());
    EXPECT_EQ("ERROR Quarn::DSI::C::M: e1", logger.m_lines[0]);
    EXPECT_EQ("WARN  Quarn::DSIExt::C::M: w", logger.m_lines[1]);

    // The level lets everything through here, so the empty result is due to the filter alone: its
    // comparison is case-sensitive.
    RecordingLogger lower(Quarn::Support::LOG_TRACE, "quarn::dsi");
    lower.LogError("Quarn::DSI", "C", "M", "x");
    EXPECT_TRUE(lower.m_lines.empty());

    RecordingLogger all(Quarn::Support::LOG_TRACE, "");
    // An empty namespace still gets its separator, so the line starts with "::".
    all.LogFunctionEntrance("", "CInterface", "SQLAllocHandle");
    all.LogError("Quarn::DSI", "C", "M",
                 Quarn::Support::ErrorException(Quarn::Support::DIAG_GENERAL_ERROR, 2, quarn_wstring(u"GenErr1")));
    ASSERT_EQ(2u, all.m_lines.size());
    EXPECT_EQ("TRACE ::CInterface::SQLAllocHandle: +++++ enter +++++", all.m_lines[0]);
    EXPECT_NE(std::string::npos, all.m_lines[1].find("GenErr1"));
}

TEST_F(LoggerTest, LogFileSettingsAreParsed)
{
    // A count of 0, an empty text and a text without a number all mean "not set" and give the
    // default passed in.
    EXPECT_EQ(50u, ParseLogFileCount("0", 50));
    EXPECT_EQ(50u, ParseLogFileCount("", 50));
    EXPECT_EQ(50u, ParseLogFileCount("x", 50));
    EXPECT_EQ(7u, ParseLogFileCount("7", 50));
    // Units are powers of 1024 in either case, with or without a "b", and blanks around them are
    // ignored: "1.5M" is 1.5 * 1048576 = 1572864. "5G" would be 5368709120, more than 32 bits
    // hold, so it stops at 4294967295. Negative and non-numeric texts give the default.
    const std::pair<const char*, quarn_uint32> sizes[] = {
        {"", 20971520}, {"100", 100}, {"2K", 2048}, {"2 kb", 2048}, {"1.5M", 1572864}, {"1g", 1073741824},
        {"5G", 4294967295U}, {"-1", 20971520}, {"abc", 20971520}, {"nan", 20971520}, {"10B", 10}, {" 3 M ", 3145728}};
    for (const auto& s : sizes)
    {
        EXPECT_EQ(s.second, ParseLogFileSize(s.first, 20971520)) << s.first;
    }
}

TEST_F(LoggerTest, AFileLoggerWritesTheLineFormat)
{
    UseSettings("LogPath=" + m_dir + "\nLogLevel=4\nLogFileCount=0\n");
    {
        // A bare name is placed in the LogPath folder, and the LogFileCount of 0 in the settings
        // becomes the default of 50.
        DSIFileLogger logger(quarn_wstring(u"driver.log"));
        EXPECT_EQ(m_dir + "/driver.log", N(logger.GetFilePath()));
        EXPECT_EQ(50u, logger.GetMaxFileCount());
        EXPECT_EQ(20971520u, logger.GetMaxFileSize());
        // The "%s" in the class name has no argument: it must reach the file as it stands, since
        // only the last text is a format.
        logger.LogInfo("Quarn::DSI", "Cls%s", "Method", "value %d", 42);
        // Level 4 is info and debug is 5, so this line must not be written.
        logger.LogDebug("Quarn::DSI", "Cls", "Method", "dropped");
    }
    const std::string content = ReadFile(m_dir + "/driver.log");
    // regex_match has to cover the whole content, so the pattern also proves that the debug line
    // is absent. The time has milliseconds, and the line ends in "\r\n".
    const std::regex line("[A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} INFO  [0-9]+ "
                          "Quarn::DSI::Cls%s::Method: value 42\r\n");
    EXPECT_TRUE(std::regex_match(content, line)) << content;
}

TEST_F(LoggerTest, AFileLoggerWhoseFolderCannotBeMadeFailsOnceAndDropsItsLines)
{
    // The folder cannot be made: a plain file has its name.
    Write("plain", "");
    g_events.clear();
    ETWLogger::SetEventWriter(&RecordEvent);
    const std::string path = m_dir + "/plain/x.log";
    DSIFileLogger logger(W(path), Quarn::Support::LOG_TRACE, "", 1000, 2);
    // A second log in the same folder, there to show that the folder's failure is reported once
    // and not once per log.
    DSIFileLogger neighbour(W(m_dir + "/plain/y.log"), Quarn::Support::LOG_TRACE, "", 1000, 2);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    logger.LogError("NS", "C", "M", "dropped %s", "first");
    // Failed once, the file is not tried again, even where it could be now.
    std::filesystem::remove(m_dir + "/plain");
    std::filesystem::create_directory(m_dir + "/plain");
    logger.LogError("NS", "C", "M", "dropped %s", "second");
    // This logger's first line comes after the folder exists, and the event count below must still
    // be one.
    neighbour.LogError("NS", "C", "M", "dropped %s", "third");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    // Taken off before the ASSERTs below, which leave the test at once on a failure and would keep
    // the recorder installed for later tests.
    ETWLogger::SetEventWriter(nullptr);
    // The folder was there for the second line, so a logger that tried again would have made this
    // file.
    EXPECT_FALSE(std::filesystem::exists(path));

    // One warning event for the folder, whichever of its logs failed first.
    ASSERT_EQ(1u, g_events.size());
    EXPECT_EQ(ETWLogger::ToSyslogPriority(3), g_events[0].first);
    EXPECT_NE(std::string::npos, g_events[0].second.find(path + " cannot be written")) << g_events[0].second;
    // The reason is the one of the first attempt, when "plain" was still a file.
    EXPECT_NE(std::string::npos, g_events[0].second.find("Not a directory")) << g_events[0].second;

    // The owner learns it once, with the reason in words.
    quarn_wstring failedPath;
    quarn_wstring reason;
    // Taking the failure also clears it, which is why the same call returns false a few lines
    // below.
    ASSERT_TRUE(logger.TakeWriteFailure(failedPath, reason));
    EXPECT_EQ(path, N(failedPath));
    EXPECT_NE(std::string::npos, N(reason).find("Not a directory")) << N(reason);
    EXPECT_EQ(std::string::npos, N(reason).find("Unformatted")) << N(reason);
    EXPECT_FALSE(logger.TakeWriteFailure(failedPath, reason));

    // A logger that wrote its lines has nothing to tell.
    DSIFileLogger written(W(m_dir + "/written.log"), Quarn::Support::LOG_TRACE, "", 1000, 2);
    // The line is needed: a logger that never wrote would have no failure to tell either.
    written.LogError("NS", "C", "M", "kept");
    EXPECT_FALSE(written.TakeWriteFailure(failedPath, reason));
    EXPECT_NE(std::string::npos, ReadFile(m_dir + "/written.log").find("NS::C::M: kept"));
}

// A message the log would drop is not built: after its file failed, a
// logger at trace answers LOG_OFF and the macro does not even evaluate its
// arguments; a level set meanwhile does not bring the lines back.
TEST_F(LoggerTest, ALoggerWhoseFileFailedBuildsNoMoreLines)
{
    Write("plain", "");
    g_events.clear();
    ETWLogger::SetEventWriter(&RecordEvent);
    DSIFileLogger logger(W(m_dir + "/plain/x.log"), Quarn::Support::LOG_TRACE, "", 1000, 2);
    int built = 0;
    // Counts how often the macro evaluates its argument, which tells a message that was never
    // built from one that was built and dropped.
    const auto argument = [&built]() { ++built; return "text"; };
    QUARN_LOG_TRACE(&logger, "NS", "C", "M", "first %s", argument());
    // The first argument was still evaluated, so constructing the logger did not turn it off; the
    // failed write of this line did.
    EXPECT_EQ(1, built);
    EXPECT_TRUE(logger.AreLinesDropped());
    EXPECT_EQ(Quarn::Support::LOG_OFF, logger.GetLogLevel());
    EXPECT_EQ(Quarn::Support::LOG_OFF, logger.GetPublishedLogLevel());
    QUARN_LOG_TRACE(&logger, "NS", "C", "M", "second %s", argument());
    // Even the most severe level is dropped, because the logger now answers LOG_OFF.
    QUARN_LOG_FATAL(&logger, "NS", "C", "M", "third %s", argument());
    logger.SetLogLevel(Quarn::Support::LOG_DEBUG);
    QUARN_LOG_ERROR(&logger, "NS", "C", "M", "fourth %s", argument());
    EXPECT_EQ(1, built);
    EXPECT_EQ(Quarn::Support::LOG_OFF, logger.GetPublishedLogLevel());
    ETWLogger::SetEventWriter(nullptr);
    EXPECT_EQ(1u, g_events.size());
    quarn_wstring failedPath;
    quarn_wstring reason;
    // The lines dropped since then have not used up the failure; the owner can still fetch it.
    EXPECT_TRUE(logger.TakeWriteFailure(failedPath, reason));

    // The debug dump without its folder drops its lines the same way, and
    // takes them again once it has a file.
    UseSettings("LogPath=" + m_dir + "/missing\nLogLevel=6\n");
    // Installed around the constructor alone, since the dump tries its file there: its level is
    // already off below, before a line was logged.
    ETWLogger::SetEventWriter(&RecordEvent);
    DSILog dump(quarn_wstring(u"dump.log"));
    ETWLogger::SetEventWriter(nullptr);
    EXPECT_EQ(Quarn::Support::LOG_OFF, dump.GetPublishedLogLevel());
    QUARN_LOG_TRACE(&dump, "NS", "C", "M", "dropped %s", argument());
    EXPECT_EQ(1, built);
    dump.SetLogFileName(W(m_dir + "/dump.log"));
    // The trace level comes from the settings and is in force again without a call to SetLogLevel.
    EXPECT_EQ(Quarn::Support::LOG_TRACE, dump.GetPublishedLogLevel());
    QUARN_LOG_TRACE(&dump, "NS", "C", "M", "kept %s", argument());
    EXPECT_EQ(2, built);
    // The dump still exists here, so the line must be in the file without waiting for its
    // destructor.
    EXPECT_NE(std::string::npos, ReadFile(m_dir + "/dump.log").find("NS::C::M: kept text"));
}

TEST_F(LoggerTest, TheDebugDumpAppendsAndClosesAtOff)
{
    UseSettings("LogPath=" + m_dir + "\nLogLevel=6\n");
    // Two dumps in a row use the same file. The pattern below wants exactly two lines, so the
    // second must append and not start over.
    for (int run = 0; run < 2; ++run)
    {
        DSILog log(quarn_wstring(u"AETree.log"));
        log.SetLogNamespace("Quarn::SQLEngine");
        log.LogTrace("Quarn::SQLEngine", "AETree%d", "Dump", "run %d", run);
        log.LogTrace("Quarn::DSI", "Other", "Dump", "filtered");
        // Switching off closes the file at once, and the error logged after it must not open it
        // again.
        log.SetLogLevel(Quarn::Support::LOG_OFF);
        EXPECT_FALSE(log.HasOpenStream());
        log.LogError("Quarn::SQLEngine", "AETree", "Dump", "off");
    }
    const std::string content = ReadFile(m_dir + "/AETree.log");
    // Unlike the file logger's lines, these have no milliseconds and end in "\n" alone.
    const std::regex lines("([A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} TRACE [0-9]+ "
                           "Quarn::SQLEngine::AETree%d::Dump: run [01]\n){2}");
    EXPECT_TRUE(std::regex_match(content, lines)) << content;

    // Without its folder the dump is dropped, never sent to standard error.
    UseSettings("LogPath=" + m_dir + "/missing\nLogLevel=6\n");
    g_events.clear();
    ETWLogger::SetEventWriter(&RecordEvent);
    ::testing::internal::CaptureStderr();
    DSILog dropped(quarn_wstring(u"x.log"));
    dropped.LogWarning("Quarn::SQLEngine", "C", "M", "here");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    ETWLogger::SetEventWriter(nullptr);
    EXPECT_FALSE(dropped.HasOpenStream());
    // A single event, although a warning was logged after the file could not be opened.
    ASSERT_EQ(1u, g_events.size());
    EXPECT_NE(std::string::npos, g_events[0].second.find(m_dir + "/missing/x.log cannot be written"))
        << g_events[0].second;
}

TEST_F(LoggerTest, EventLoggersShareOneRegistration)
{
    UseSettings("LogLevel=4\n");
    g_events.clear();
    ETWLogger::SetEventWriter(&RecordEvent);
    // Counts are compared with this starting value, so loggers that already exist in the process
    // do not disturb the test.
    const quarn_uint32 before = ETWLogger::GetLoggerCount();
    {
        ETWLogger first(PROVIDER);
        {
            ETWLogger second(PROVIDER);
            EXPECT_EQ(before + 2, ETWLogger::GetLoggerCount());
            try
            {
                // A second provider id is refused while loggers with the first one exist; the
                // constructor throws, and the next line runs only if it does not.
                ETWLogger refused(OTHER_PROVIDER);
                ADD_FAILURE() << "no error";
            }
            catch (const std::runtime_error& e)
            {
                // The message names both ids, the refused and the registered one, in braces and
                // upper-case hex.
                EXPECT_NE(std::string::npos, std::string(e.what()).find("{87654321-0001-0002-0807-060504030201}"));
                EXPECT_NE(std::string::npos, std::string(e.what()).find("{12345678-9ABC-DEF0-0102-030405060708}"));
            }
            // The refused logger counts for nothing.
            EXPECT_EQ(before + 2, ETWLogger::GetLoggerCount());
        }
        // Only the second logger has ended; the first keeps the registration in use for the lines
        // below.
        EXPECT_EQ(before + 1, ETWLogger::GetLoggerCount());

        // The default (empty) namespace filter passes every namespace.
        first.LogInfo("Quarn::DSI", "C", "M", "info %d", 1);
        first.LogDebug("Quarn::DSI", "C", "M", "dropped at level 4");
        // Longer than a small fixed buffer would hold: all 2000 characters must arrive in the
        // event.
        first.LogError("Quarn::DSI", "C", "M", "%s", std::string(2000, 'x').c_str());
        first.LogFatal("", "C", "M", "fatal");
    }
    EXPECT_EQ(before, ETWLogger::GetLoggerCount());
    ETWLogger::SetEventWriter(nullptr);
    // Three of the four lines: the debug line is above level 4. The ASSERT guards the indexes
    // below, which follow the order of logging.
    ASSERT_EQ(3u, g_events.size());
    EXPECT_EQ(ETWLogger::ToSyslogPriority(4), g_events[0].first);
    // The event text carries no level name, "info 1" being the message itself; the level travels
    // as the priority.
    EXPECT_TRUE(std::regex_match(g_events[0].second,
                                 std::regex("00000000-0000-0000-0000-000000000000:[A-Z][a-z]{2} [0-9]{2} "
                                            "[0-9:]{8} [0-9]+ Quarn::DSI::C::M info 1")))
        << g_events[0].second;
    EXPECT_EQ(ETWLogger::ToSyslogPriority(2), g_events[1].first);
    EXPECT_NE(std::string::npos, g_events[1].second.find(std::string(2000, 'x')));
    EXPECT_EQ(ETWLogger::ToSyslogPriority(1), g_events[2].first);
    EXPECT_NE(ETWLogger::ToSyslogPriority(1), ETWLogger::ToSyslogPriority(3));
}

TEST_F(LoggerTest, APriorityTheSystemLogMasksOutIsNoEvent)
{
    // Level 6 lets both lines through the logger, so only the mask can hold back the informational
    // one.
    UseSettings("LogLevel=6\n");
    g_events.clear();
    ETWLogger::SetEventWriter(&RecordEvent);
    // Priorities 0 to 3 only (emergency to error): informational lines go to
    // the trace.  The mask is read as the log opens, with its first logger.
    const int saved = setlogmask(0x0F);
    {
        // Must be constructed after setlogmask, or the logger would work with the earlier mask.
        ETWLogger logger(PROVIDER);
        logger.LogInfo("NS", "C", "M", "to the trace");
        logger.LogError("NS", "C", "M", "an event");
    }
    // The mask belongs to the whole process, so it is put back for the tests that follow.
    setlogmask(saved);
    ETWLogger::SetEventWriter(nullptr);
    ASSERT_EQ(1u, g_events.size());
    EXPECT_NE(std::string::npos, g_events[0].second.find("an event"));
}

// An event is one datagram to the system log's socket in the form syslog()
// gives it; a log that takes no more is never waited for: the events it
// refuses are dropped and counted.
TEST_F(LoggerTest, AnEventIsOneSyslogDatagramAndAFullLogDropsItAtOnce)
{
    const std::string path = m_dir + "/log.socket";
    // A datagram socket keeps message borders, so one recv returns exactly one event.
    const int log = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_LE(0, log);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes size() + 1 bytes to include the terminating
    // null.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(0, ::bind(log, reinterpret_cast<const sockaddr*>(&address), sizeof(address))) << strerror(errno);
    ETWLogger::SetSystemLogSocket(path);

    // No event writer is installed, so this goes to the socket. The percent sign must arrive
    // unchanged: the text is not a format.
    ETWLogger::WriteEvent(ETWLogger::ToSyslogPriority(3), "an event 100% whole");
    // A bound on a hang only: the datagram is there at once.
    pollfd ready{log, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&ready, 1, 30000));
    char received[512];
    const ssize_t length = ::recv(log, received, sizeof(received), 0);
    ASSERT_LT(0, length);
    // user.warning: facility 1, priority 4.
    const std::string datagram(received, static_cast<size_t>(length));
    // The number in front is facility * 8 + priority, here 1 * 8 + 4 = 12. A one-digit day is
    // padded with a blank, and the process id stands in the square brackets.
    EXPECT_TRUE(std::regex_match(datagram, std::regex("<12>(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                      "[ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] quarncassodbc\\["
                                                      + std::to_string(::getpid()) + "\\]: an event 100% whole")))
        << datagram;

    // Nobody reads: the socket's queue fills, and each later event returns
    // at once, dropped.
    const unsigned long dropped = ETWLogger::GetDroppedEventCount();
    // If a full queue made the call wait, this loop would never end, since nothing reads the
    // socket in the meantime.
    for (int i = 0; i < 2000; ++i)
    {
        ETWLogger::WriteEvent(ETWLogger::ToSyslogPriority(4), "one of many");
    }
    // Some events were dropped but not all 2000: the queue took the first ones before it was full.
    EXPECT_LT(dropped, ETWLogger::GetDroppedEventCount());
    EXPECT_GT(dropped + 2000, ETWLogger::GetDroppedEventCount());

    // A log that went away and came back is reached again.
    ::close(log);
    ::unlink(path.c_str());
    // The socket is closed and its name removed, so the one event sent now has no receiver and
    // must raise the count by exactly one.
    const unsigned long beforeGone = ETWLogger::GetDroppedEventCount();
    ETWLogger::WriteEvent(ETWLogger::ToSyslogPriority(3), "nobody there");
    EXPECT_EQ(beforeGone + 1, ETWLogger::GetDroppedEventCount());
    // Binding the same path again works only because the old name was unlinked. SetSystemLogSocket
    // is not called again: the next event has to find the new socket by itself.
    const int again = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(0, ::bind(again, reinterpret_cast<const sockaddr*>(&address), sizeof(address))) << strerror(errno);
    ETWLogger::WriteEvent(ETWLogger::ToSyslogPriority(3), "back again");
    pollfd back{again, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&back, 1, 30000));
    const ssize_t backLength = ::recv(again, received, sizeof(received), 0);
    ASSERT_LT(0, backLength);
    // This is the first datagram in the new socket, so the event sent while nobody was there was
    // dropped, not kept for later.
    EXPECT_NE(std::string::npos, std::string(received, static_cast<size_t>(backLength)).find("]: back again"));
    ::close(again);
    ETWLogger::SetSystemLogSocket("");
}
