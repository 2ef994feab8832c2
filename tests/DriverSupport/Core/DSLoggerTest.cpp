// The driver-support logger: file or event log, reconfiguration from
// connection settings, the namespace filter in both modes, and the activity id.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Core/DSLogger.h"
#include "DriverSupportTestObjects.h"
#include "DSI/Logging/ETWLogger.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/Platform.h"

namespace QuarnDriverSupportTest
{
    namespace LoggerTestDetail
    {
        // Held while an event is added, since lines may be logged from more than one thread.
        std::mutex s_eventsLock;
        // Shared by all tests of the fixture and emptied in SetUp.
        std::vector<std::string> s_events;

        // Stands in for the system's event log. The text is copied into the vector, so the pointer
        // need only be valid during the call.
        void CollectEvent(int, const char* in_text)
        {
            std::lock_guard<std::mutex> lock(s_eventsLock);
            s_events.push_back(in_text);
        }

        // A static object, so its address stays valid for as long as SetETWProvider may hold it.
        const Quarn::Support::QuarnGuid s_provider = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    }

    using namespace LoggerTestDetail;

    class DSLoggerTest : public DriverSupportTest
    {
    protected:
        // Events are cleared before the collector is installed, so that a test counts only its
        // own.
        void SetUp() override
        {
            DriverSupportTest::SetUp();
            s_events.clear();
            Quarn::DSI::ETWLogger::SetEventWriter(CollectEvent);
        }

        // Provider and event writer are settings of the process, not of one logger. Both are taken
        // back so that the next test starts without them.
        void TearDown() override
        {
            SetETWProvider(nullptr);
            Quarn::DSI::ETWLogger::SetEventWriter(nullptr);
            DriverSupportTest::TearDown();
        }

        // Returns an empty string when the file cannot be opened. Tests call it while the logger
        // still exists, so a line must have reached the file by the time the log call returns.
        std::string ReadFile(const std::string& in_path)
        {
            std::ifstream in(in_path);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
    };

    TEST_F(DSLoggerTest, LogFolderCountAndSizeComeFromTheSettings)
    {
        DSLogger logger(W("conn.log"));
        // One logger is configured again and again, so each step also shows that new settings
        // replace the old.
        const struct
        {
            std::string m_path;
            // The folder gets exactly one slash at its end, whether the setting has one or not,
            // and an empty path means the current folder.
            std::string m_folder;
        } folders[] = {{m_dir + "/logs/", m_dir + "/logs/"}, {m_dir + "/logs", m_dir + "/logs/"}, {"", "./"}};
        for (const auto& f : folders)
        {
            logger.ConfigureFromSettings(Settings({{"LogLevel", "6"}, {"LogPath", f.m_path}}));
            EXPECT_EQ(f.m_folder + "conn.log", N(logger.GetFilePath())) << f.m_path;
            EXPECT_EQ(50u, logger.GetMaxFileCount());
            // The default size in bytes: 20 * 1024 * 1024.
            EXPECT_EQ(20971520u, logger.GetMaxFileSize());
        }
        // Zero, text that is no number and an empty value all give the default of 50 files.
        for (const char* count : {"0", "abc", ""})
        {
            logger.ConfigureFromSettings(Settings({{"LogLevel", "6"}, {"LogFileCount", count}}));
            EXPECT_EQ(50u, logger.GetMaxFileCount()) << count;
        }
        // The level may be a name in lower case, and the size may carry a unit: "2 KB" is 2 * 1024
        // = 2048 bytes.
        logger.ConfigureFromSettings(Settings({{"LogLevel", "debug"}, {"LogFileCount", "3"}, {"LogFileSize", "2 KB"}}));
        EXPECT_EQ(3u, logger.GetMaxFileCount());
        EXPECT_EQ(2048u, logger.GetMaxFileSize());
        EXPECT_EQ(Quarn::Support::LOG_DEBUG, logger.GetLogLevel());
    }

    TEST_F(DSLoggerTest, WithoutLogLevelNothingChanges)
    {
        DSLogger logger(W("conn.log"));
        logger.ConfigureFromSettings(Settings({{"LogLevel", "warning"}, {"LogPath", m_dir}}));
        // LogLevel decides whether the settings are looked at. Without it the new path and type
        // are ignored and the first configuration stays whole.
        logger.ConfigureFromSettings(Settings({{"LogPath", m_dir + "/elsewhere"}, {"LogType", "ETW"}}));
        EXPECT_EQ(m_dir + "/conn.log", N(logger.GetFilePath()));
        EXPECT_EQ(Quarn::Support::LOG_WARNING, logger.GetLogLevel());
        EXPECT_FALSE(logger.IsUsingETW());
    }

    TEST_F(DSLoggerTest, LinesReachTheFileThroughTheNamespaceFilter)
    {
        // The filter comes from the driver's configuration file, not from the connection settings,
        // and is in place before the logger is made.
        UseSettings("LogNamespace=Quarn.Keep\n");
        DSLogger logger(W("lines.log"));
        logger.ConfigureFromSettings(Settings({{"LogLevel", "trace"}, {"LogPath", m_dir}}));
        // The filter matches by beginning: Quarn.Keep.Core passes for Quarn.Keep, Quarn.Other does
        // not.
        logger.LogInfo("Quarn.Keep.Core", "C", "F", "kept %d", 1);
        logger.LogInfo("Quarn.Other", "C", "F", "dropped %d", 2);
        const std::string text = ReadFile(m_dir + "/lines.log");
        EXPECT_NE(std::string::npos, text.find("kept 1"));
        EXPECT_EQ(std::string::npos, text.find("dropped"));
        // The product information is written under the library's own namespace, which the filter drops.
        EXPECT_EQ(std::string::npos, text.find("Vendor name: "));
        // Cross-check with the filter gone: the vendor line now appears, so its absence above was
        // the filter's work.
        UseSettings("");
        DSLogger unfiltered(W("all.log"));
        unfiltered.ConfigureFromSettings(Settings({{"LogLevel", "trace"}, {"LogPath", m_dir}}));
        EXPECT_NE(std::string::npos, ReadFile(m_dir + "/all.log").find("Vendor name: "));
    }

    // The logger the macros see is the outer one: once its file failed it
    // answers LOG_OFF, so that a line for nowhere is not built, until a
    // reconfiguration gives it a file it can write.
    TEST_F(DSLoggerTest, AFailedFileDropsTheLinesUntilANewFolder)
    {
        // Makes an ordinary file where the settings below name a folder, so "plain/conn.log"
        // cannot be opened.
        std::ofstream(m_dir + "/plain") << "";
        DSLogger logger(W("conn.log"));
        logger.ConfigureFromSettings(Settings({{"LogLevel", "trace"}, {"LogPath", m_dir + "/plain"}}));
        EXPECT_EQ(Quarn::Support::LOG_OFF, logger.GetPublishedLogLevel());
        EXPECT_EQ(Quarn::Support::LOG_OFF, logger.GetLogLevel());
        int built = 0;
        // Counts how often the macro evaluates its argument. A macro that checks the level first
        // leaves the count alone when logging is off.
        const auto argument = [&built]() { ++built; return "text"; };
        QUARN_LOG_TRACE(&logger, "NS", "C", "M", "dropped %s", argument());
        EXPECT_EQ(0, built);
        quarn_wstring path;
        quarn_wstring reason;
        // Returns true when a write failure is waiting, and hands out the path and the reason.
        EXPECT_TRUE(logger.TakeWriteFailure(path, reason));
        // The failure also reaches the event writer, exactly once, although the logger was set to
        // write to a file.
        EXPECT_EQ(1u, s_events.size());

        // A folder that can be written brings the level back from LOG_OFF to the one configured.
        logger.ConfigureFromSettings(Settings({{"LogLevel", "trace"}, {"LogPath", m_dir}}));
        EXPECT_EQ(Quarn::Support::LOG_TRACE, logger.GetPublishedLogLevel());
        QUARN_LOG_TRACE(&logger, "NS", "C", "M", "kept %s", argument());
        // One and not two: the argument of the dropped line was never built.
        EXPECT_EQ(1, built);
        EXPECT_NE(std::string::npos, ReadFile(m_dir + "/conn.log").find("NS::C::M: kept text"));
    }

    TEST_F(DSLoggerTest, UseLogPrefixIsKeptUntilSwitchedOff)
    {
        DSLogger logger(W("p.log"));
        // User name and process id, each followed by an underscore, so the log becomes
        // "<user>_<pid>_p.log".
        const std::string prefix = N(Quarn::Support::Platform::GetCurrentUserName()) + "_"
                                   + N(Quarn::Support::Platform::GetCurrentProcessIdString()) + "_";
        logger.ConfigureFromSettings(Settings({{"LogLevel", "1"}, {"LogPath", m_dir}, {"UseLogPrefix", "1"}}));
        EXPECT_EQ(prefix, N(logger.GetFilePrefix()));
        // "true" is neither "1" nor "0", so it changes nothing and the prefix from the step before
        // stays.
        logger.ConfigureFromSettings(Settings({{"LogLevel", "1"}, {"LogPath", m_dir}, {"UseLogPrefix", "true"}}));
        EXPECT_EQ(m_dir + "/" + prefix + "p.log", N(logger.GetFilePath()));
        // Only this "0" takes the prefix away, and the file name follows at once.
        logger.ConfigureFromSettings(Settings({{"LogLevel", "1"}, {"LogPath", m_dir}, {"UseLogPrefix", "0"}}));
        EXPECT_EQ("", N(logger.GetFilePrefix()));
        EXPECT_EQ(m_dir + "/p.log", N(logger.GetFilePath()));
    }

    TEST_F(DSLoggerTest, TheEventLogNeedsAProvider)
    {
        // Asks for the event log and also gives a path, which is what the logger falls back to.
        UseSettings("LogType=ETW\nLogPath=" + m_dir + "/\n");
        {
            // Without a provider the request is dropped both when the logger is made and when it
            // is configured again; it writes to the file instead.
            DSLogger logger(W("noprovider.log"));
            EXPECT_FALSE(logger.IsUsingETW());
            EXPECT_EQ(m_dir + "/noprovider.log", N(logger.GetFilePath()));
            logger.ConfigureFromSettings(Settings({{"LogLevel", "6"}, {"LogType", "ETW"}}));
            EXPECT_FALSE(logger.IsUsingETW());
        }
        SetETWProvider(&s_provider);
        DSLogger logger(W("events.log"));
        // No ConfigureFromSettings came before, so the constructor itself reads LogType and finds
        // the provider.
        EXPECT_TRUE(logger.IsUsingETW());
        // An event logger has no file, and its path is null rather than empty.
        EXPECT_TRUE(logger.GetFilePath().IsNull());
    }

    TEST_F(DSLoggerTest, EventLogLinesCarryTheActivityIdAndPassTheFilter)
    {
        SetETWProvider(&s_provider);
        UseSettings("LogNamespace=Quarn.Keep\n");
        DSLogger logger(W("events.log"));
        // "etw" is not "ETW": the file stays.
        logger.ConfigureFromSettings(Settings({{"LogLevel", "6"}, {"LogType", "etw"}, {"LogPath", m_dir}}));
        EXPECT_FALSE(logger.IsUsingETW());
        // While the logger writes to a file the id is not taken up, so the tag stays empty.
        SetLoggerActivityId(W("act-1"), &logger);
        EXPECT_EQ("", logger.GetActivityTag());

        logger.ConfigureFromSettings(Settings({{"LogLevel", "6"}, {"LogType", "ETW"}}));
        ASSERT_TRUE(logger.IsUsingETW());
        // Has to be set again after the switch, because the first call had no effect.
        SetLoggerActivityId(W("act-1"), &logger);
        EXPECT_EQ("act-1:", logger.GetActivityTag());
        // Drops events sent by the reconfiguration, so that the count below covers just the next
        // two lines.
        s_events.clear();
        logger.LogWarning("Quarn.Keep", "C", "F", "event %s", "one");
        logger.LogWarning("Elsewhere", "C", "F", "event %s", "two");
        // The lock is held to the end of the test. CollectEvent takes the same lock, which is not
        // recursive, so logging an event below this line would block. It is released before the
        // logger is destroyed, as locals go in reverse order.
        std::lock_guard<std::mutex> lock(s_eventsLock);
        ASSERT_EQ(1u, s_events.size());
        // Position 0 means that the event begins with the tag; finding it further on would not do.
        EXPECT_EQ(0u, s_events[0].find("act-1:"));
        EXPECT_NE(std::string::npos, s_events[0].find("event one"));

        // A null logger must be accepted and do nothing.
        SetLoggerActivityId(W("ignored"), nullptr);
    }

    TEST_F(DSLoggerTest, CreateDSLoggerNamesTheLog)
    {
        // The new logger goes straight into an AutoPtr, so the test does not delete it by hand.
        Quarn::Support::AutoPtr<DSLogger> logger(CreateDSLogger(W("made.log")));
        ASSERT_TRUE(logger);
        EXPECT_EQ("made.log", N(logger->GetName()));
    }

    // A thread writes lines to a logger, the file rotating every few lines
    // or the system log taking them, while the main thread forks: each
    // child writes a line to the same logger and makes one of its own,
    // finding every lock of the log (the logger's, the file's, the clock's,
    // the system log's and its registration) free.
    TEST_F(DSLoggerTest, AChildForkedBesideAThreadWritingLinesWritesItsOwn)
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a fork beside an allocating thread does not survive the sanitizer's run-time";
#endif
        SetETWProvider(&s_provider);
        // The system log itself, not the test's collector.
        Quarn::DSI::ETWLogger::SetEventWriter(nullptr);
        // Two kilobytes and three files make the file rotate every few lines, so forks also fall
        // into a rotation. The second case covers the locks of the system log.
        const std::vector<std::pair<const char*, Quarn::Support::DSIConnSettingRequestMap>> cases = {
            {"a file", Settings({{"LogLevel", "6"}, {"LogPath", m_dir}, {"LogFileSize", "2 KB"}, {"LogFileCount", "3"}})},
            {"the system log", Settings({{"LogLevel", "6"}, {"LogType", "ETW"}})},
        };
        for (const auto& [name, settings] : cases)
        {
            DSLogger logger(W("forked.log"));
            logger.ConfigureFromSettings(settings);
            std::atomic<bool> stop{false};
            std::atomic<long> lines{0};
            // The thread refers to the logger and the counters on this stack, so it has to be
            // joined before they go out of scope.
            std::thread writer([&] {
                while (!stop.load())
                {
                    logger.LogInfo("Quarn.Test", "C", "F", "a line of the parent's %ld", lines.fetch_add(1));
                }
            });
            // Waits for the first line to be started, so that no fork happens before the writer is
            // at work.
            while (0 == lines.load())
            {
                std::this_thread::yield();
            }
            int hung = 0;
            // Many forks, because one alone would rarely hit a moment when the writer holds a
            // lock. The loop ends at the first child that hangs.
            for (int i = 0; (i < 50) && (0 == hung); ++i)
            {
                const pid_t child = ::fork();
                // The child has only the thread that called fork. A lock held by the writer at
                // that moment would have no owner left to release it, and the child would wait for
                // ever.
                if (0 == child)
                {
                    logger.LogInfo("Quarn.Test", "C", "F", "a line of the child's");
                    // Making and configuring a new logger also goes through the locks shared by
                    // all loggers, which the line above may not need.
                    DSLogger own(W("child.log"));
                    own.ConfigureFromSettings(settings);
                    own.LogInfo("Quarn.Test", "C", "F", "a line of the child's own logger");
                    ::_exit(0);
                }
                ASSERT_LT(0, child);
                // Stands for "not ended yet"; a child that exits normally with 0 gives a status of
                // 0.
                int status = -1;
                // 6000 waits of 10 milliseconds give each child about a minute before it counts as
                // hung.
                for (int waited = 0; waited < 6000; ++waited)
                {
                    if (child == ::waitpid(child, &status, WNOHANG))
                    {
                        break;
                    }
                    ::usleep(10000);
                    status = -1;
                }
                // A hung child is killed and then waited for, so that neither a stuck process nor
                // a zombie is left behind.
                if (-1 == status)
                {
                    ::kill(child, SIGKILL);
                    ::waitpid(child, nullptr, 0);
                    ++hung;
                }
            }
            // Stop first, then join: the writer ends only when it sees the flag, and the logger it
            // uses is destroyed at the end of this round.
            stop.store(true);
            writer.join();
            EXPECT_EQ(0, hung) << "a child forked beside lines to " << name << " waited for ever";
        }
    }
}
