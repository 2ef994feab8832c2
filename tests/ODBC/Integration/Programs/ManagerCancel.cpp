// A thread cancelled (pthread_cancel, deferred) as it calls SQLExecDirect
// through a driver manager that is not called libodbc.so: a copy of
// unixODBC under a packaging tool's name, loaded with dlopen (the path is
// the first argument), or unixODBC linked into this program itself (built
// so, with its entry points exported).  The cancel must not act inside the
// driver while the manager's frame is above it: the call returns to the
// thread, which ends at its own cancellation point, and the connection
// goes on (at Threading=2 an unwind through the manager left its lock of
// the connection held, and the next call waited for ever).  The data
// source is the second argument.  It prints nothing when all went well;
// otherwise what failed, on standard error, and a status of its own; 77
// without a node.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "DriverApi.h"

namespace
{
    constexpr int NO_NODE = 77;

    [[noreturn]] void Fail(int in_status, const std::string& in_what)
    {
        std::fprintf(stderr, "%s\n", in_what.c_str());
        std::fflush(stderr);
        ::_exit(in_status);
    }

    QuarnTest::DriverApi Load(const char* in_path)
    {
#ifdef QUARN_MANAGER_LINKED_IN
        static_cast<void>(in_path);
        return QuarnTest::DriverManagerApi();
#else
        QuarnTest::DriverApi api;
        const std::string missing = QuarnTest::LoadDriverApi(in_path, api);
        if (!missing.empty())
        {
            Fail(10, "the driver manager did not load, or lacks " + missing);
        }
        return api;
#endif
    }

    SQLCHAR g_query[] = "SELECT release_version FROM system.local";

    struct Run
    {
        const QuarnTest::DriverApi* m_api = nullptr;
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        std::atomic<bool> m_cancelSent{false};
        std::atomic<bool> m_returned{false};
        std::atomic<SQLRETURN> m_answer{SQL_ERROR};
    };

    void* Worker(void* in_run)
    {
        Run& run = *static_cast<Run*>(in_run);
        // A spin, not a wait: the cancel is pending before the call begins,
        // and nothing before the call is a cancellation point.
        while (!run.m_cancelSent.load())
        {
            sched_yield();
        }
        run.m_answer.store(run.m_api->m_execDirect(run.m_stmt, g_query, SQL_NTS));
        run.m_returned.store(true);
        pthread_testcancel();
        return nullptr;
    }

    void Expect(bool in_holds, int in_status, const char* in_what)
    {
        if (!in_holds)
        {
            Fail(in_status, in_what);
        }
    }
}

int main(int in_count, char** in_arguments)
{
    if (in_count < 3)
    {
        Fail(2, "usage: manager-cancel <driver manager library> <data source>");
    }
    const QuarnTest::DriverApi api = Load(in_arguments[1]);
    SQLHANDLE env = SQL_NULL_HANDLE;
    SQLHANDLE dbc = SQL_NULL_HANDLE;
    Expect(SQL_SUCCEEDED(api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)), 12, "no environment");
    api.m_setEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Expect(SQL_SUCCEEDED(api.m_alloc(SQL_HANDLE_DBC, env, &dbc)), 13, "no connection handle");
    std::string text = std::string("DSN=") + in_arguments[2];
    if (!SQL_SUCCEEDED(api.m_connect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr,
                                           0, nullptr, SQL_DRIVER_NOPROMPT)))
    {
        return NO_NODE;
    }

    Run run;
    run.m_api = &api;
    Expect(SQL_SUCCEEDED(api.m_alloc(SQL_HANDLE_STMT, dbc, &run.m_stmt)), 14, "no statement");
    pthread_t thread;
    Expect(0 == pthread_create(&thread, nullptr, &Worker, &run), 15, "no thread");
    pthread_cancel(thread);
    run.m_cancelSent.store(true);
    timespec limit{};
    ::clock_gettime(CLOCK_REALTIME, &limit);
    limit.tv_sec += 60;
    void* result = nullptr;
    Expect(0 == pthread_timedjoin_np(thread, &result, &limit), 16, "the cancelled thread did not end within a minute");
    Expect(PTHREAD_CANCELED == result, 17, "the thread ended without its cancel");
    Expect(run.m_returned.load(), 18,
           "the cancel acted inside the call, under the driver manager's frame: SQLExecDirect never returned");
    Expect(SQL_SUCCEEDED(run.m_answer.load()), 19, "the cancelled thread's SQLExecDirect failed");

    // The connection goes on: at Threading=2 this waits on the manager's
    // lock of the connection, which an unwind through its frame left held
    // (the caller's watchdog ends the wait).
    api.m_free(SQL_HANDLE_STMT, run.m_stmt);
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    Expect(SQL_SUCCEEDED(api.m_alloc(SQL_HANDLE_STMT, dbc, &stmt)), 20, "no statement after the cancel");
    Expect(SQL_SUCCEEDED(api.m_execDirect(stmt, g_query, SQL_NTS)), 21, "SQLExecDirect failed after the cancel");
    Expect(SQL_SUCCEEDED(api.m_fetch(stmt)), 22, "SQLFetch failed after the cancel");
    api.m_free(SQL_HANDLE_STMT, stmt);
    Expect(SQL_SUCCEEDED(api.m_disconnect(dbc)), 23, "SQLDisconnect failed after the cancel");
    api.m_free(SQL_HANDLE_DBC, dbc);
    api.m_free(SQL_HANDLE_ENV, env);
    return 0;
}
