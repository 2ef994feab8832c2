// The environment's last SQLDisconnect through unixODBC as the users'
// guide registers the driver (Threading=0): unixODBC then frees the
// driver's environment, the last one, inside the disconnect, while another
// thread is still calling on the connection (SQLGetInfo, SQLGetConnectAttr,
// SQLAllocHandle of a statement) or cancelling a statement of it.  Every
// run is a process of its own: a crash is classified by its stack, and one
// with a frame of the driver library fails the test, while one entirely in
// unixODBC (its own handle races, which the driver cannot prevent) is only
// counted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "ChildWithErrors.h"

namespace LastDisconnectTestDetail
{
    enum class Call
    {
        GET_INFO,
        GET_CONNECT_ATTR,
        ALLOC_STATEMENT,
        CANCEL
    };

    const char* Name(Call in_call)
    {
        switch (in_call)
        {
            case Call::GET_INFO:
                return "SQLGetInfo";
            case Call::GET_CONNECT_ATTR:
                return "SQLGetConnectAttr";
            case Call::ALLOC_STATEMENT:
                return "SQLAllocHandle(SQL_HANDLE_STMT)";
            default:
                return "SQLCancel";
        }
    }

    constexpr int NO_NODE = 77;

    /// The crash's frames on standard error, for the parent to read; then the crash goes on.
    void PrintFrames(int in_signal)
    {
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
        ::signal(in_signal, SIG_DFL);
        ::raise(in_signal);
    }

    /// One run, in the child: connect, let the other thread call, disconnect once.
    [[noreturn]] void RunChild(Call in_call, int in_delayMs)
    {
        void* warm[1];
        ::backtrace(warm, 1);
        for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
        {
            ::signal(signal, &PrintFrames);
        }
        SQLHANDLE env = SQL_NULL_HANDLE;
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        SQLHANDLE stmt = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        SQLCHAR text[] = "DSN=QuarnPlainDSN";
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        {
            ::_exit(NO_NODE);
        }
        if (Call::CANCEL == in_call)
        {
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        }
        std::atomic<bool> started{false};
        std::atomic<bool> stop{false};
        std::thread other([&] {
            // Bounded: the disconnect comes within milliseconds.
            for (int i = 0; (i < 1000000) && !stop.load(); ++i)
            {
                switch (in_call)
                {
                    case Call::GET_INFO:
                    {
                        SQLCHAR name[64];
                        SQLSMALLINT length = 0;
                        SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof(name), &length);
                        break;
                    }
                    case Call::GET_CONNECT_ATTR:
                    {
                        SQLUINTEGER mode = 0;
                        SQLGetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, &mode, 0, nullptr);
                        break;
                    }
                    case Call::ALLOC_STATEMENT:
                    {
                        SQLHANDLE own = SQL_NULL_HANDLE;
                        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &own)))
                        {
                            SQLFreeHandle(SQL_HANDLE_STMT, own);
                        }
                        break;
                    }
                    default:
                        SQLCancel(stmt);
                        break;
                }
                started.store(true);
            }
        });
        while (!started.load())
        {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(in_delayMs));
        const SQLRETURN disconnected = SQLDisconnect(dbc);
        stop.store(true);
        other.join();
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        std::fprintf(stderr, "disconnect=%d\n", disconnected);
        ::_exit(0);
    }

    struct Outcome
    {
        bool m_noNode = false;
        bool m_hung = false;
        bool m_crashed = false;
        bool m_driverFrame = false;
        std::string m_output;
    };

    Outcome RunOnce(Call in_call, int in_delayMs)
    {
        const QuarnTest::ChildOutcome child =
            QuarnTest::RunInChildReadingErrors([&] { RunChild(in_call, in_delayMs); }, std::chrono::seconds(30));
        Outcome outcome;
        outcome.m_output = child.m_errors;
        if (!child.m_ended)
        {
            outcome.m_hung = true;
            return outcome;
        }
        const int status = child.m_status;
        outcome.m_noNode = WIFEXITED(status) && (NO_NODE == WEXITSTATUS(status));
        outcome.m_crashed = WIFSIGNALED(status) || (WIFEXITED(status) && (0 != WEXITSTATUS(status)) && !outcome.m_noNode);
        outcome.m_driverFrame = outcome.m_crashed && (std::string::npos != outcome.m_output.find("libquarncassodbc"));
        return outcome;
    }
}

using namespace LastDisconnectTestDetail;

TEST(LastDisconnectTest, CallsOnTheConnectionBesideTheEnvironmentsLastDisconnectNeverCrashInTheDriver)
{
    int managerCrashes = 0;
    for (const Call call : {Call::GET_INFO, Call::GET_CONNECT_ATTR, Call::ALLOC_STATEMENT, Call::CANCEL})
    {
        SCOPED_TRACE(Name(call));
        for (int run = 0; run < 20; ++run)
        {
            const Outcome outcome = RunOnce(call, run % 4);
            if (outcome.m_noNode)
            {
                GTEST_SKIP() << "no Cassandra node to connect to (DSN=QuarnPlainDSN)";
            }
            ASSERT_FALSE(outcome.m_hung) << "run " << run << " did not end within 30 s";
            EXPECT_FALSE(outcome.m_driverFrame) << "run " << run << " crashed in the driver:\n" << outcome.m_output;
            if (outcome.m_crashed && !outcome.m_driverFrame)
            {
                ++managerCrashes;
                std::printf("%s, run %d: a crash in unixODBC alone:\n%s\n", Name(call), run, outcome.m_output.c_str());
            }
        }
    }
    std::printf("crashes in unixODBC alone: %d of 80 runs\n", managerCrashes);
}
