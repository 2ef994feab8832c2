// Runs a piece of test code in a fresh process with "TR4CE" set.
//
// The trace reads its variable once per process, so every traced case needs
// a process of its own: the death-test machinery re-executes the test binary
// ("threadsafe" style) and runs only the given statement there, with a clean
// trace word.  The statement's process ends with exit code 0; the test then
// reads what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace QuarnTestTrace {

// A folder of this run of the test binary, shared with its re-executed
// children (they inherit the variable), so that test binaries run at the
// same time never write into each other's files.  Removed at the end.
inline std::string RunFolder()
{
    // The child can tell itself apart only once the style is known.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* variable = "QUARN_TEST_RUN_FOLDER";
    const char* folder = std::getenv(variable);
    if (nullptr != folder)
    {
        return folder;
    }
    const std::string created = ::testing::TempDir() + "quarn_tests_" + std::to_string(::getpid()) + "/";
    ::mkdir(created.c_str(), 0700);
    ::setenv(variable, created.c_str(), 1);
    return created;
}

class RunFolderCleanup : public ::testing::Environment
{
public:
    void TearDown() override
    {
        const char* folder = std::getenv("QUARN_TEST_RUN_FOLDER");
        const std::string mine = ::testing::TempDir() + "quarn_tests_" + std::to_string(::getpid()) + "/";
        if ((nullptr != folder) && (mine == folder))
        {
            std::error_code ignored;
            std::filesystem::remove_all(mine, ignored);
        }
    }
};

inline ::testing::Environment* const s_runFolderCleanup =
    ::testing::AddGlobalTestEnvironment(new RunFolderCleanup());

// A file name in the run folder, the same in the test and in its
// re-executed child.
inline std::string TraceFilePath(const std::string& in_leaf)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return RunFolder() + info->test_suite_name() + "_" + info->name() + "_" + in_leaf;
}

// Removes a file left from an earlier test; the re-executed child, which
// runs the test body again up to its statement, leaves it alone.
inline void RemoveOldFile(const std::string& in_path)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!::testing::internal::InDeathTestChild())
    {
        std::remove(in_path.c_str());
    }
}

inline std::string ReadFile(const std::string& in_path)
{
    std::ifstream stream(in_path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline bool FileExists(const std::string& in_path)
{
    struct stat info;
    return 0 == ::stat(in_path.c_str(), &info);
}

} // namespace QuarnTestTrace

// Runs in_body in a fresh process with TR4CE=in_value; expects exit code 0 and
// standard error matching in_stderrRegex.
#define QUARN_RUN_TRACED(in_value, in_stderrRegex, in_body)                          \
    do                                                                               \
    {                                                                                \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                              \
        EXPECT_EXIT(                                                                 \
            {                                                                        \
                ::setenv("TR4CE", std::string(in_value).c_str(), 1);                 \
                in_body;                                                             \
                std::fflush(nullptr);                                                \
                std::_Exit(0);                                                       \
            },                                                                       \
            ::testing::ExitedWithCode(0), in_stderrRegex);                           \
    } while (0)
