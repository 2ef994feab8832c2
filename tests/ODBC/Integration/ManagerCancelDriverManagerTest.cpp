// A cancel that meets a call made through a driver manager acts once the
// call has returned to the application, also when the manager is not
// called libodbc.so: a copy of the system's unixODBC under the name a
// wheel-bundling tool gives it (copied below the test's own folder), and
// unixODBC linked into the program itself.  Each program (Programs/
// ManagerCancel.cpp) runs at Threading=0 and at Threading=2, where an
// unwind through the manager's frame leaves its lock of the connection
// held.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sql.h>

#include "ChildWithErrors.h"

namespace ManagerCancelTestDetail
{
    constexpr int NO_NODE = 77;

    /// The system's libodbc (the one this test is linked with) copied to
    /// in_folder under in_name; empty when it could not be.
    std::string CopyOfManager(const std::string& in_folder, const std::string& in_name)
    {
        Dl_info info{};
        if ((0 == ::dladdr(reinterpret_cast<void*>(&::SQLAllocHandle), &info)) || (nullptr == info.dli_fname))
        {
            return std::string();
        }
        std::error_code failure;
        std::filesystem::create_directories(in_folder, failure);
        const std::filesystem::path copy = std::filesystem::path(in_folder) / in_name;
        std::filesystem::copy_file(info.dli_fname, copy, std::filesystem::copy_options::overwrite_existing, failure);
        return failure ? std::string() : copy.string();
    }

    std::string Describe(const QuarnTest::ChildOutcome& in_outcome)
    {
        if (!in_outcome.m_ended)
        {
            return "still running after two minutes (killed): " + in_outcome.m_errors;
        }
        if (WIFSIGNALED(in_outcome.m_status))
        {
            return "signal " + std::to_string(WTERMSIG(in_outcome.m_status)) + ": " + in_outcome.m_errors;
        }
        return "status " + std::to_string(WEXITSTATUS(in_outcome.m_status)) + ": " + in_outcome.m_errors;
    }
}

using namespace ManagerCancelTestDetail;

TEST(ManagerCancelTest, CancelActsAfterTheCallThroughAManagerOfAnyName)
{
    // The test's own build folder: the one its binary is in.
    std::error_code failure;
    const std::filesystem::path work = std::filesystem::read_symlink("/proc/self/exe", failure).parent_path();
    ASSERT_FALSE(failure || work.empty() || (work == work.root_path())) << "no build folder of the test's own";
    const std::string renamed = CopyOfManager((work / "renamed-manager").string(), "libodbc-1a2b3c4d.so.2.0.0");
    ASSERT_NE("", renamed) << "the system's libodbc could not be copied below " << work;

    struct Case
    {
        const char* m_what;
        std::string m_program;
        std::string m_library;
    };
    std::vector<Case> cases{{"a renamed copy of unixODBC", QUARN_MANAGER_CANCEL_LOADING, renamed}};
#ifdef QUARN_MANAGER_CANCEL_LINKED
    cases.push_back({"unixODBC linked into the program", QUARN_MANAGER_CANCEL_LINKED, "-"});
#endif
    int ran = 0;
    for (const Case& c : cases)
    {
        for (const char* dsn : {"QuarnPlainDSN", "QuarnPlainSerialisedDSN"})
        {
            SCOPED_TRACE(std::string(c.m_what) + ", " + dsn);
            const QuarnTest::ChildOutcome outcome = QuarnTest::RunInChildReadingErrors(
                [&c, dsn]() {
                    char* const arguments[] = {const_cast<char*>(c.m_program.c_str()),
                                               const_cast<char*>(c.m_library.c_str()), const_cast<char*>(dsn),
                                               nullptr};
                    ::execv(c.m_program.c_str(), arguments);
                    ::_exit(127);
                },
                std::chrono::minutes(2));
            if (outcome.m_ended && WIFEXITED(outcome.m_status) && (NO_NODE == WEXITSTATUS(outcome.m_status)))
            {
                continue;
            }
            ++ran;
            EXPECT_TRUE(outcome.m_ended && WIFEXITED(outcome.m_status) && (0 == WEXITSTATUS(outcome.m_status)))
                << Describe(outcome);
        }
    }
    if (0 == ran)
    {
        GTEST_SKIP() << "no Cassandra node to connect to";
    }
}
