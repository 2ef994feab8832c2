// Handles that are live when the application exits, closed after the
// exit has begun: by an exit handler that a C program registered at its
// start, and by the destructor of a static C++ object, each through
// unixODBC and with the driver library linked into the program.  Every call
// answers as it would before the exit, nothing is written on the
// program's standard error (Programs/), and the static object's calls reach
// its connection's log.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildWithErrors.h"

namespace ExitCloseTestDetail
{
    constexpr int NO_NODE = 77;

    struct Program
    {
        const char* m_name;
        const char* m_path;
    };

    void PrintTo(const Program& in_program, std::ostream* out_stream)
    {
        *out_stream << in_program.m_name;
    }

    struct Outcome
    {
        bool m_ended = false;
        int m_status = 0;
        std::string m_output;
        std::string m_errors;
    };

    /// Runs the program with this process's environment; two minutes end a hang.
    Outcome RunProgram(const char* in_path)
    {
        int out[2];
        int err[2];
        EXPECT_EQ(0, ::pipe2(out, O_CLOEXEC));
        EXPECT_EQ(0, ::pipe2(err, O_CLOEXEC));
        const pid_t child = ::fork();
        if (0 == child)
        {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            char* const arguments[] = {const_cast<char*>(in_path), nullptr};
            ::execv(in_path, arguments);
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        Outcome outcome;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        std::vector<pollfd> readers{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        char buffer[4096];
        int open = 2;
        while ((open > 0) && (std::chrono::steady_clock::now() < limit))
        {
            if (::poll(readers.data(), readers.size(), 100) <= 0)
            {
                continue;
            }
            for (pollfd& reader : readers)
            {
                if ((reader.fd < 0) || (0 == reader.revents))
                {
                    continue;
                }
                const ssize_t got = ::read(reader.fd, buffer, sizeof(buffer));
                if (got <= 0)
                {
                    ::close(reader.fd);
                    reader.fd = -1;
                    --open;
                    continue;
                }
                (reader.fd == out[0] ? outcome.m_output : outcome.m_errors).append(buffer, static_cast<size_t>(got));
            }
        }
        for (const pollfd& reader : readers)
        {
            if (reader.fd >= 0)
            {
                ::close(reader.fd);
            }
        }
        outcome.m_ended = QuarnTest::ReapBefore(child, outcome.m_status, limit);
        return outcome;
    }
}

using namespace ExitCloseTestDetail;

class ExitCloseTest : public ::testing::TestWithParam<Program>
{
};

TEST_P(ExitCloseTest, HandlesLiveAtExitCloseWithSuccessAndNothingOnStandardError)
{
    const Outcome outcome = RunProgram(GetParam().m_path);
    ASSERT_TRUE(outcome.m_ended) << "the program did not end within two minutes:\n"
                                 << outcome.m_output << outcome.m_errors;
    if (WIFEXITED(outcome.m_status) && (NO_NODE == WEXITSTATUS(outcome.m_status)))
    {
        GTEST_SKIP() << "no Cassandra node to connect to";
    }
    EXPECT_TRUE(WIFEXITED(outcome.m_status) && (0 == WEXITSTATUS(outcome.m_status)))
        << (WIFSIGNALED(outcome.m_status) ? "signal " + std::to_string(WTERMSIG(outcome.m_status))
                                          : "status " + std::to_string(WEXITSTATUS(outcome.m_status)))
        << ": " << outcome.m_output;
    EXPECT_EQ("", outcome.m_errors);
}

// The lines the destructor's calls log are in the connection's log once
// the process ended: none is lost with the exit.
TEST(ExitCloseLogTest, AStaticObjectsCallsAtExitReachTheConnectionsLog)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "exit-close-logs";
    ASSERT_NE(std::string::npos, folder.string().find("/exit-close-logs"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ::setenv("QUARN_EXIT_CLOSE_LOG_FOLDER", folder.c_str(), 1);
    const Outcome outcome = RunProgram(QUARN_EXIT_CLOSE_STATIC_DIRECT);
    ::unsetenv("QUARN_EXIT_CLOSE_LOG_FOLDER");
    ASSERT_TRUE(outcome.m_ended) << outcome.m_output << outcome.m_errors;
    if (WIFEXITED(outcome.m_status) && (NO_NODE == WEXITSTATUS(outcome.m_status)))
    {
        GTEST_SKIP() << "no Cassandra node to connect to";
    }
    ASSERT_TRUE(WIFEXITED(outcome.m_status) && (0 == WEXITSTATUS(outcome.m_status))) << outcome.m_output;
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (std::string::npos != entry.path().filename().string().find("_connection_"))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            text += content.str();
        }
    }
    EXPECT_NE(std::string::npos, text.find("COConnection::Disconnect: +++++ enter +++++")) << text.size();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ExitCloseTest,
    ::testing::Values(Program{"AtExitHandlerThroughDriverManager", QUARN_EXIT_CLOSE_ATEXIT_DM},
                      Program{"AtExitHandlerLinkedWithTheDriver", QUARN_EXIT_CLOSE_ATEXIT_DIRECT},
                      Program{"StaticObjectThroughDriverManager", QUARN_EXIT_CLOSE_STATIC_DM},
                      Program{"StaticObjectLinkedWithTheDriver", QUARN_EXIT_CLOSE_STATIC_DIRECT}),
    [](const ::testing::TestParamInfo<Program>& in_info) { return std::string(in_info.param.m_name); });
