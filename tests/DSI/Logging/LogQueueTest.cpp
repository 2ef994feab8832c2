// The log files' queues: every line written once and in its thread's order,
// whether the thread that logged it wrote it at once, once it let go of a
// lock that a fork holds, or left it to the log writer, across the file's
// rotation; a line logged under such a lock is written when the thread lets
// go; a line left to the writer reaches the file with nobody logging after
// it; a child forked beside a write under way writes its own lines only;
// and a
// debug build ends the process, saying why, when a thread would wait on the
// file while it holds such a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DSI/Logging/DSIFileLogger.h"
#include "DSI/Logging/LogQueue.h"
#include "MessageTestSupport.h"
#include "Support/PlatformAbstraction/ForkHold.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;
namespace ForkHold = Quarn::Support::ForkHold;

// A flush of a file named "stalled.log" waits while g_holdFlush is set, the
// way a write to a disk that stalls does; every other flush goes through.
namespace
{
    std::atomic<bool> g_holdFlush{false};
    std::atomic<bool> g_inHeldFlush{false};

    bool IsStalledFile(FILE* in_stream)
    {
        const int fd = (nullptr == in_stream) ? -1 : fileno(in_stream);
        char link[64];
        char path[4096];
        std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
        const ssize_t length = (fd < 0) ? -1 : ::readlink(link, path, sizeof(path) - 1);
        return (length > 0) && std::string(path, static_cast<size_t>(length)).ends_with("/stalled.log");
    }
}

extern "C" int fflush(FILE* in_stream)
{
    static const auto next = reinterpret_cast<int (*)(FILE*)>(::dlsym(RTLD_NEXT, "fflush"));
    if (g_holdFlush.load() && IsStalledFile(in_stream))
    {
        g_inHeldFlush.store(true);
        while (g_holdFlush.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return next(in_stream);
}

namespace LogQueueTestDetail
{
    class LogQueueTest : public SettingsFolderTest
    {
    protected:
        std::string ReadFile(const std::string& in_path)
        {
            std::ifstream in(in_path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        /// The lines of the live file and its copies, oldest first.
        std::vector<std::string> SeriesLines(const std::string& in_base, int in_copies, size_t& out_largest)
        {
            std::vector<std::string> lines;
            out_largest = 0;
            for (int copy = in_copies; copy >= 0; --copy)
            {
                const std::string path = m_dir + "/" + in_base + ((0 == copy) ? "" : "." + std::to_string(copy)) + ".log";
                if (!std::filesystem::exists(path))
                {
                    continue;
                }
                const std::string text = ReadFile(path);
                out_largest = std::max(out_largest, text.size());
                std::istringstream in(text);
                for (std::string line; std::getline(in, line);)
                {
                    lines.push_back(line);
                }
            }
            return lines;
        }
    };
}

using LogQueueTestDetail::LogQueueTest;

// Eight threads log at once, a third of their lines written at once, a
// third under a lock a fork holds, a third left to the writer: each line is
// in the series once, each thread's in order, and the files were rotated at
// their size.
TEST_F(LogQueueTest, EveryLineOnceInItsThreadsOrderAcrossRotation)
{
    constexpr int THREADS = 8;
    constexpr int LINES = 1500;
    constexpr quarn_uint32 SIZE = 16384;
    {
        DSIFileLogger logger(W(m_dir + "/series.log"), Quarn::Support::LOG_TRACE, "", SIZE, 200);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
        {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < LINES; ++i)
                {
                    if (0 == (i % 3))
                    {
                        logger.LogInfo("NS", "C", "M", "line %d %d", t, i);
                    }
                    else if (1 == (i % 3))
                    {
                        const ForkHold::Held held;
                        logger.LogInfo("NS", "C", "M", "line %d %d", t, i);
                    }
                    else
                    {
                        const LogQueue::LeftToWriter left;
                        logger.LogInfo("NS", "C", "M", "line %d %d", t, i);
                    }
                }
            });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        // The owner lets go holding nothing: the lines still queued are
        // written before the logger is gone.
    }
    size_t largest = 0;
    const std::vector<std::string> lines = SeriesLines("series", 200, largest);
    std::map<int, int> next;
    int count = 0;
    for (const std::string& line : lines)
    {
        const size_t at = line.find("NS::C::M: line ");
        ASSERT_NE(std::string::npos, at) << line;
        std::istringstream fields(line.substr(at + 15));
        int thread = -1;
        int number = -1;
        fields >> thread >> number;
        EXPECT_EQ(next[thread], number) << "thread " << thread << ": " << line;
        next[thread] = number + 1;
        ++count;
    }
    EXPECT_EQ(THREADS * LINES, count);
    // A file is rotated after the line that reached its size.
    EXPECT_LT(largest, SIZE + 200u);
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/series.1.log"));
}

// A line logged under a lock that a fork holds is not written under it, and
// is in the file once the thread let go of its last such lock.
TEST_F(LogQueueTest, ALineLoggedUnderAHeldLockIsWrittenWhenTheThreadLetsGo)
{
    DSIFileLogger logger(W(m_dir + "/held.log"), Quarn::Support::LOG_TRACE, "", 0, 2);
    {
        const ForkHold::Held outer;
        {
            const ForkHold::Held inner;
            logger.LogInfo("NS", "C", "M", "under %s", "two");
        }
        logger.LogInfo("NS", "C", "M", "under %s", "one");
        EXPECT_EQ("", ReadFile(m_dir + "/held.log"));
    }
    const std::string text = ReadFile(m_dir + "/held.log");
    const size_t two = text.find("NS::C::M: under two\r\n");
    EXPECT_NE(std::string::npos, two) << text;
    EXPECT_LT(two, text.find("NS::C::M: under one\r\n")) << text;
}

// A line left to the log writer (its thread may hold locks no Held counts)
// reaches the file with no line after it and its logger still there.
TEST_F(LogQueueTest, ALineLeftToTheWriterReachesTheFile)
{
    DSIFileLogger logger(W(m_dir + "/left.log"), Quarn::Support::LOG_TRACE, "", 0, 2);
    {
        const LogQueue::LeftToWriter left;
        logger.LogInfo("NS", "C", "M", "left %s", "behind");
    }
    // A bound on a hang only: the writer starts at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((ReadFile(m_dir + "/left.log").find("NS::C::M: left behind") == std::string::npos)
           && (std::chrono::steady_clock::now() < end))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(std::string::npos, ReadFile(m_dir + "/left.log").find("NS::C::M: left behind\r\n"));
}

// A child forked while a thread of its parent is inside the write of a
// line writes its own lines to the file through a handler of its own, and
// none of the lines its parent had queued: each line is in the file once.
TEST_F(LogQueueTest, AChildForkedBesideAStalledWriteWritesItsOwnLinesOnly)
{
    const std::string path = m_dir + "/stalled.log";
    DSIFileLogger logger(W(path), Quarn::Support::LOG_TRACE, "", 0, 2);
    g_holdFlush.store(true);
    std::thread writer([&logger] { logger.LogInfo("NS", "C", "M", "first"); });
    // A bound on a hang only.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!g_inHeldFlush.load() && (std::chrono::steady_clock::now() < end))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(g_inHeldFlush.load());
    // Queued behind the stalled write, for the writing thread to write.
    logger.LogInfo("NS", "C", "M", "queued before the fork");
    // No flush of every stream first: the stalled line stays in its stream's
    // buffer, where the child finds it.
    const pid_t child = ::fork();
    if (0 == child)
    {
        // The child's copy of the stall ends; a hung child is ended.
        g_holdFlush.store(false);
        ::alarm(30);
        logger.LogInfo("NS", "C", "M", "from the child");
        ::_exit(0);
    }
    ASSERT_LT(0, child);
    int status = -1;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && (0 == WEXITSTATUS(status))) << status;
    // The child wrote while the parent's write still waits.
    EXPECT_NE(std::string::npos, ReadFile(path).find("NS::C::M: from the child\r\n"));
    g_holdFlush.store(false);
    writer.join();
    logger.LogInfo("NS", "C", "M", "last");
    const std::string text = ReadFile(path);
    for (const char* line : {"first", "queued before the fork", "from the child", "last"})
    {
        const std::string whole = std::string("NS::C::M: ") + line + "\r\n";
        const size_t at = text.find(whole);
        EXPECT_NE(std::string::npos, at) << line << " in:\n" << text;
        EXPECT_EQ(std::string::npos, text.find(whole, at + 1)) << line << " twice in:\n" << text;
    }
    EXPECT_LT(text.find("first"), text.find("queued before the fork"));
    EXPECT_LT(text.find("queued before the fork"), text.find("last"));
}

// The count is the thread's own.
TEST(ForkHoldHeld, CountsThisThreadsHeldLocks)
{
    EXPECT_EQ(0, ForkHold::HeldOnThisThread());
    {
        const ForkHold::Held outer;
        const ForkHold::Held inner;
        EXPECT_EQ(2, ForkHold::HeldOnThisThread());
        int other = -1;
        std::thread([&other] { other = ForkHold::HeldOnThisThread(); }).join();
        EXPECT_EQ(0, other);
    }
    EXPECT_EQ(0, ForkHold::HeldOnThisThread());
    ForkHold::AssertNoneHeld("Nothing");
}

#ifndef NDEBUG
TEST(ForkHoldHeldDeathTest, AWaitOutsideUnderAHeldLockEndsADebugBuild)
{
    EXPECT_DEATH(
        {
            const ForkHold::Held held;
            ForkHold::AssertNoneHeld("A log line's write to its file");
        },
        "A log line's write to its file would wait outside the process while this thread holds 1 lock");
}
#endif
