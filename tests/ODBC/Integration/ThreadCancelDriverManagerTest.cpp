// A thread of the application cancelled (pthread_cancel, deferred) while it
// is inside SQLExecDirect, SQLFetch or SQLGetData, through unixODBC
// (Threading=0), as a watchdog or a thread pool cancels a stuck worker: the
// process goes on,
// the call the cancel met answers as it would have, the thread ends at its
// own next cancellation point, and the statement it used is still read and
// freed from another thread.  The connection's pages are two rows long, so
// that fetches ask the node for more.  The value reads write the connection's
// log at every call and read their text in pieces too short for it, each
// piece a warning: their cancellation points are the log's writes.  Every scenario runs in a child
// process of its own, so that an abort shows as a failure with what the
// child printed.
//
// With the driver library loaded directly, a thread whose loop is all
// driver calls (allocate, execute, fetch, free, no cancellation point of its
// own) ends at the end of the call its cancel met, and what it left is
// whole: its statement is freed from another thread (or, cancelled at the
// end of its free, answers SQL_INVALID_HANDLE) and the connection runs a
// query, disconnects and is freed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "ChildWithErrors.h"
#include "DriverApi.h"

namespace ThreadCancelTestDetail
{
    constexpr int NO_NODE = 77;
    constexpr int RUNS = 10;

    enum class Inside
    {
        EXEC_DIRECT,
        FETCH,
        GET_DATA
    };

    /// What the cancelled thread and the main thread share in one run.
    struct Run
    {
        Inside m_inside = Inside::EXEC_DIRECT;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
        /// The cancel is sent before the call begins (it then meets the
        /// call's first wait), else while the call may be running.
        bool m_pendingAtEntry = false;
        std::atomic<SQLHANDLE> m_stmt{SQL_NULL_HANDLE};
        std::atomic<bool> m_entering{false};
        std::atomic<bool> m_cancelSent{false};
        /// The calls the cancel was meant for that the thread made, and those that failed.
        std::atomic<int> m_calls{0};
        std::atomic<int> m_failedCalls{0};
    };

    [[noreturn]] void Fail(int in_code, const char* in_what)
    {
        std::fprintf(stderr, "%s\n", in_what);
        std::fflush(stderr);
        ::_exit(in_code);
    }

    SQLCHAR g_query[] = "SELECT keyspace_name, table_name, column_name FROM system_schema.columns";

    /// The call the run's cancel is meant for, and the thread's own cancellation point after it.
    void CallAndTestCancel(Run& io_run, SQLHANDLE in_stmt)
    {
        io_run.m_entering.store(true);
        if (io_run.m_pendingAtEntry)
        {
            // A spin, not a wait: no cancellation point before the call.
            while (!io_run.m_cancelSent.load())
            {
                sched_yield();
            }
        }
        SQLRETURN rc = SQL_ERROR;
        if (Inside::EXEC_DIRECT == io_run.m_inside)
        {
            rc = SQLExecDirect(in_stmt, g_query, SQL_NTS);
        }
        else if (Inside::FETCH == io_run.m_inside)
        {
            // Six rows: three pages asked for inside the fetches.
            for (int i = 0; (i < 6) && SQL_SUCCEEDED(rc = SQLFetch(in_stmt)); ++i)
            {
            }
        }
        else
        {
            // Every column of the current row, four bytes at a time: each
            // piece but the last answers SQL_SUCCESS_WITH_INFO (01004).
            for (SQLUSMALLINT column = 1; column <= 3; ++column)
            {
                char piece[4];
                SQLLEN length = 0;
                while (SQL_SUCCEEDED(rc = SQLGetData(in_stmt, column, SQL_C_CHAR, piece, sizeof(piece), &length))
                       && (SQL_SUCCESS_WITH_INFO == rc))
                {
                }
                if (SQL_NO_DATA == rc)
                {
                    rc = SQL_SUCCESS;
                }
                if (!SQL_SUCCEEDED(rc))
                {
                    break;
                }
            }
        }
        io_run.m_calls.fetch_add(1);
        if (!SQL_SUCCEEDED(rc))
        {
            io_run.m_failedCalls.fetch_add(1);
        }
        pthread_testcancel();
    }

    /// The worker's loop: allocate, execute, fetch, free, until its cancel acts (bounded).
    void* Worker(void* in_run)
    {
        Run& run = *static_cast<Run*>(in_run);
        for (int i = 0; i < 100000; ++i)
        {
            SQLHANDLE stmt = SQL_NULL_HANDLE;
            if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, run.m_dbc, &stmt)))
            {
                Fail(20, "the worker's statement was not allocated");
            }
            run.m_stmt.store(stmt);
            if (Inside::EXEC_DIRECT != run.m_inside)
            {
                if (!SQL_SUCCEEDED(SQLExecDirect(stmt, g_query, SQL_NTS)))
                {
                    Fail(21, "the worker's execution failed");
                }
            }
            if ((Inside::GET_DATA == run.m_inside) && !SQL_SUCCEEDED(SQLFetch(stmt)))
            {
                Fail(22, "the worker's first row was not fetched");
            }
            CallAndTestCancel(run, stmt);
            SQLRETURN rc = SQL_SUCCESS;
            while (SQL_SUCCEEDED(rc))
            {
                rc = SQLFetch(stmt);
            }
            run.m_stmt.store(SQL_NULL_HANDLE);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        return nullptr;
    }

    /// Ends a join that never comes: a minute, far past any run.
    bool JoinWithin(pthread_t in_thread, void** out_result)
    {
        timespec deadline{};
        ::clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += 60;
        return 0 == ::pthread_timedjoin_np(in_thread, out_result, &deadline);
    }

    /// One scenario in the child: ten workers in turn on one connection, each cancelled in the call.
    [[noreturn]] void RunChild(Inside in_inside)
    {
        SQLHANDLE env = SQL_NULL_HANDLE;
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        std::string text = "DSN=QuarnPlainDSN;RowsPerPage=2";
        if (Inside::GET_DATA == in_inside)
        {
            // The log goes below the tests' own folder.
            const char* work = std::getenv("QUARN_TEST_WORK_DIR");
            const std::string logs = std::string((nullptr != work) ? work : ".") + "/thread-cancel-logs";
            ::mkdir(logs.c_str(), 0700);
            text += ";LogLevel=6;LogPath=" + logs;
        }
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr,
                                            0, nullptr, SQL_DRIVER_NOPROMPT)))
        {
            ::_exit(NO_NODE);
        }
        for (int i = 0; i < RUNS; ++i)
        {
            Run run;
            run.m_inside = in_inside;
            run.m_dbc = dbc;
            run.m_pendingAtEntry = (0 == i % 2);
            pthread_t worker;
            if (0 != ::pthread_create(&worker, nullptr, &Worker, &run))
            {
                Fail(10, "no worker thread");
            }
            while (!run.m_entering.load())
            {
                sched_yield();
            }
            ::pthread_cancel(worker);
            run.m_cancelSent.store(true);
            void* result = nullptr;
            if (!JoinWithin(worker, &result))
            {
                Fail(11, "the cancelled worker did not end within a minute");
            }
            if (PTHREAD_CANCELED != result)
            {
                Fail(12, "the worker ended otherwise than by its cancel");
            }
            // A cancel sent while the call runs may come after the thread's
            // cancellation point, on a loaded machine: it then acts after the next call.
            const bool once = !run.m_pendingAtEntry || (1 == run.m_calls.load());
            if (!once || (0 != run.m_failedCalls.load()))
            {
                std::fprintf(stderr, "run %d: %d calls, %d failed\n", i, run.m_calls.load(),
                             run.m_failedCalls.load());
                Fail(13, "the call the cancel met did not answer as it would have");
            }
            // The worker's statement, from this thread: rows from its cursor (some
            // of them on pages still to ask for), then its free.
            SQLHANDLE stmt = run.m_stmt.load();
            int rows = 0;
            while ((rows < 5) && SQL_SUCCEEDED(SQLFetch(stmt)))
            {
                ++rows;
            }
            if (5 != rows)
            {
                Fail(14, "the worker's statement did not give its next rows");
            }
            if (SQL_SUCCESS != SQLFreeHandle(SQL_HANDLE_STMT, stmt))
            {
                Fail(15, "the worker's statement was not freed");
            }
        }
        if ((SQL_SUCCESS != SQLDisconnect(dbc)) || (SQL_SUCCESS != SQLFreeHandle(SQL_HANDLE_DBC, dbc))
            || (SQL_SUCCESS != SQLFreeHandle(SQL_HANDLE_ENV, env)))
        {
            Fail(16, "the connection was not closed");
        }
        ::_exit(0);
    }

    /// What the worker of a direct run and the main thread share.
    struct DirectRun
    {
        const QuarnTest::DriverApi* m_api = nullptr;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
        /// Written by the driver's SQLAllocHandle itself: a cancel at the end
        /// of that call leaves the new handle here.
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        std::atomic<int> m_rounds{0};
    };

    /// Allocate, execute, fetch three rows, free, for ever: no cancellation
    /// point but the driver's calls.
    void* DirectWorker(void* in_run)
    {
        DirectRun& run = *static_cast<DirectRun*>(in_run);
        const QuarnTest::DriverApi& api = *run.m_api;
        for (;;)
        {
            if (!SQL_SUCCEEDED(api.m_alloc(SQL_HANDLE_STMT, run.m_dbc, &run.m_stmt))
                || !SQL_SUCCEEDED(api.m_execDirect(run.m_stmt, g_query, SQL_NTS)))
            {
                Fail(41, "the worker's statement failed");
            }
            for (int i = 0; (i < 3) && SQL_SUCCEEDED(api.m_fetch(run.m_stmt)); ++i)
            {
            }
            api.m_free(SQL_HANDLE_STMT, run.m_stmt);
            run.m_stmt = SQL_NULL_HANDLE;
            run.m_rounds.fetch_add(1);
        }
        return nullptr;
    }

    [[noreturn]] void RunDirectChild()
    {
        QuarnTest::DriverApi api;
        const std::string missing = QuarnTest::LoadDriverApi(QUARN_DRIVER_LIBRARY, api);
        if (!missing.empty())
        {
            Fail(42, missing.c_str());
        }
        SQLHANDLE env = SQL_NULL_HANDLE;
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        api.m_setEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        api.m_alloc(SQL_HANDLE_DBC, env, &dbc);
        std::string text = QuarnTest::DirectConnectionString() + ";RowsPerPage=2";
        if (!SQL_SUCCEEDED(api.m_connect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                         nullptr, SQL_DRIVER_NOPROMPT)))
        {
            ::_exit(NO_NODE);
        }
        for (int i = 0; i < RUNS; ++i)
        {
            DirectRun run;
            run.m_api = &api;
            run.m_dbc = dbc;
            pthread_t worker;
            if (0 != ::pthread_create(&worker, nullptr, &DirectWorker, &run))
            {
                Fail(10, "no worker thread");
            }
            // Half the runs cancel at once (the cancel meets the first
            // call), half once the loop has gone round (any call).
            while ((0 != i % 2) && (run.m_rounds.load() < i))
            {
                sched_yield();
            }
            ::pthread_cancel(worker);
            void* result = nullptr;
            if (!JoinWithin(worker, &result))
            {
                Fail(11, "the cancelled worker did not end within a minute");
            }
            if (PTHREAD_CANCELED != result)
            {
                Fail(12, "the worker ended otherwise than by its cancel");
            }
            if (SQL_NULL_HANDLE != run.m_stmt)
            {
                const SQLRETURN rc = api.m_free(SQL_HANDLE_STMT, run.m_stmt);
                if ((SQL_SUCCESS != rc) && (SQL_INVALID_HANDLE != rc))
                {
                    std::fprintf(stderr, "run %d: the free answered %d\n", i, rc);
                    Fail(43, "the worker's statement was not freed");
                }
            }
            SQLHANDLE stmt = SQL_NULL_HANDLE;
            int rows = 0;
            if (SQL_SUCCEEDED(api.m_alloc(SQL_HANDLE_STMT, dbc, &stmt))
                && SQL_SUCCEEDED(api.m_execDirect(stmt, g_query, SQL_NTS)))
            {
                while ((rows < 5) && SQL_SUCCEEDED(api.m_fetch(stmt)))
                {
                    ++rows;
                }
            }
            if ((5 != rows) || (SQL_SUCCESS != api.m_free(SQL_HANDLE_STMT, stmt)))
            {
                Fail(44, "the connection did not run a query after the worker's cancel");
            }
        }
        if ((SQL_SUCCESS != api.m_disconnect(dbc)) || (SQL_SUCCESS != api.m_free(SQL_HANDLE_DBC, dbc))
            || (SQL_SUCCESS != api.m_free(SQL_HANDLE_ENV, env)))
        {
            Fail(16, "the connection was not closed");
        }
        ::_exit(0);
    }

    /// The scenario in a child whose standard error is read here; two minutes end a hang.
    QuarnTest::ChildOutcome InChild(Inside in_inside)
    {
        return QuarnTest::RunInChildReadingErrors([in_inside] { RunChild(in_inside); }, std::chrono::minutes(2));
    }

    void PrintTo(Inside in_inside, std::ostream* out_stream)
    {
        *out_stream << ((Inside::EXEC_DIRECT == in_inside) ? "SQLExecDirect"
                        : (Inside::FETCH == in_inside)    ? "SQLFetch"
                                                          : "SQLGetData");
    }

    std::string Describe(int in_status)
    {
        if (WIFSIGNALED(in_status))
        {
            return "killed by signal " + std::to_string(WTERMSIG(in_status));
        }
        return "exit code " + std::to_string(WEXITSTATUS(in_status));
    }
}

using namespace ThreadCancelTestDetail;

class ThreadCancelTest : public ::testing::TestWithParam<Inside>
{
};

/// The scenario's child ended by itself, with exit code 0 (or found no node).
void ExpectScenarioPassed(const QuarnTest::ChildOutcome& in_outcome)
{
    ASSERT_TRUE(in_outcome.m_ended) << "the scenario did not end within two minutes:\n" << in_outcome.m_errors;
    if (WIFEXITED(in_outcome.m_status) && (NO_NODE == WEXITSTATUS(in_outcome.m_status)))
    {
        GTEST_SKIP() << "no Cassandra node to connect to";
    }
    EXPECT_TRUE(WIFEXITED(in_outcome.m_status) && (0 == WEXITSTATUS(in_outcome.m_status)))
        << Describe(in_outcome.m_status) << ":\n"
        << in_outcome.m_errors;
}

TEST_P(ThreadCancelTest, ACancelledThreadEndsAfterTheCallAndItsStatementStaysUsable)
{
    ExpectScenarioPassed(InChild(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Calls, ThreadCancelTest, ::testing::Values(Inside::EXEC_DIRECT, Inside::FETCH, Inside::GET_DATA),
                         [](const ::testing::TestParamInfo<Inside>& in_info) {
                             return (Inside::EXEC_DIRECT == in_info.param) ? std::string("InsideSQLExecDirect")
                                    : (Inside::FETCH == in_info.param)     ? std::string("InsideSQLFetch")
                                                                           : std::string("InsideSQLGetData");
                         });

TEST(ThreadCancelDirectTest, AThreadCancelledInALoopOfDriverCallsAloneEndsAtTheCallsEnd)
{
    ExpectScenarioPassed(QuarnTest::RunInChildReadingErrors([] { RunDirectChild(); }, std::chrono::minutes(2)));
}
