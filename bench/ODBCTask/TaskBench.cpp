// What the dispatcher adds to a call: one run at once (flag set, body,
// waiters woken) against the statement's method called directly, and one
// poll of a task that still runs on a worker.
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceConnection.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Statement/Statement.h"
#include "ODBCTestDriver.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace
{
    namespace CI = Quarn::ODBC::CInterface;
    namespace CC = Quarn::ODBC::CInterfaceConnection;
    namespace CS = Quarn::ODBC::CInterfaceStatement;

    // Times the same small call by two routes and then the polling of an unfinished one. A Session
    // opens an environment, a connection and a statement on the test driver; two benchmarks ask an
    // executed statement for its column count, one through the C interface and one on the
    // Statement object, so their difference is the cost of the layer between. The third switches
    // the statement to asynchronous execution, waits at the test driver's gate until the body is
    // blocked, and times repeated calls. Each benchmark builds its own Session, and setup stays
    // outside the timed loops.
    std::u16string Wide(const char* in_text)
    {
        return Quarn::Support::quarn_wstring(in_text).GetAsPlatformWString();
    }

    /// One connected environment over the test data store, with one statement.
    struct Session
    {
        // The factory is registered before the first handle is allocated. The rest keeps ODBC's
        // order: environment, version, connection handle, connect, statement.
        Session()
        {
            Quarn::DSI::SharedSingletonManager::SetDriverFactory(&QuarnOdbcTest::MakeTestDSIDriver);
            CI::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
            CI::SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            CI::SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
            std::u16string input = Wide("DRIVER={Test};Host=h;UID=u;PWD=secret");
            CC::SQLDriverConnectW(m_dbc, nullptr, reinterpret_cast<SQLWCHAR*>(input.data()), SQL_NTS, nullptr, 0,
                                  nullptr, SQL_DRIVER_NOPROMPT);
            CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt);
        }
        ~Session()
        {
            CI::SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        }
        SQLRETURN ExecDirect(const char* in_text)
        {
            // The call takes a mutable pointer, so the text is held in a local string, whose
            // terminator SQL_NTS relies on.
            std::u16string text = Wide(in_text);
            return CS::SQLExecDirectW(m_stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
        }
        SQLHANDLE m_env = SQL_NULL_HANDLE;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };

    void BM_ColumnCountThroughTheDispatcher(benchmark::State& io_state)
    {
        Session session;
        session.ExecDirect("ROWS:1");
        SQLSMALLINT count = 0;
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(CS::SQLNumResultCols(session.m_stmt, &count));
        }
    }
    BENCHMARK(BM_ColumnCountThroughTheDispatcher);

    void BM_ColumnCountCalledDirectly(benchmark::State& io_state)
    {
        Session session;
        session.ExecDirect("ROWS:1");
        // The handle is resolved to its object once, before the loop, so the lookup is not part of
        // the direct figure.
        Quarn::ODBC::Statement* statement = Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(session.m_stmt);
        SQLSMALLINT count = 0;
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(statement->SQLNumResultCols(&count));
        }
    }
    BENCHMARK(BM_ColumnCountCalledDirectly);

    void BM_PollOfARunningTask(benchmark::State& io_state)
    {
        Session session;
        // Set before the execution below, so that the call starts a task and returns while the
        // body still runs.
        CS::SQLSetStmtAttrW(session.m_stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON),
                            0);
        session.ExecDirect("COUNT:1 BLOCK");
        {
            std::unique_lock<std::mutex> lock(QuarnOdbcTest::Gate().m_lock);
            // The predicate covers a task that blocked before this wait began, as well as spurious
            // wakeups. The scope then releases the lock before polling starts.
            QuarnOdbcTest::Gate().m_changed.wait(lock, [] { return QuarnOdbcTest::Gate().m_blocked; });
        }
        // Converted once here; going through ExecDirect would add the conversion to every timed
        // poll.
        std::u16string text = Wide("COUNT:1 BLOCK");
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(
                CS::SQLExecDirectW(session.m_stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS));
        }
        // Cancelling only asks the task to stop. The loop repeats the call until it returns
        // something other than SQL_STILL_EXECUTING, so the Session is not destroyed under a
        // running task.
        CS::SQLCancel(session.m_stmt);
        while (SQL_STILL_EXECUTING == session.ExecDirect("COUNT:1 BLOCK"))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    BENCHMARK(BM_PollOfARunningTask);
}
