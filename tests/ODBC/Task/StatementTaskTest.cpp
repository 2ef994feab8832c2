// Statement functions run as tasks over the test data store: executions
// polled to their result, the calls a pending task refuses or lets through,
// cancelling a task that runs on a worker, the statement's asynchronous mode
// following its connection, and outputs handed to the call that collects
// them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "DeadlockWatch.h"
#include "ODBC/CInterface/CInterfaceAnsi.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "ODBC/Statement/Statement.h"
#include "Support/PlatformAbstraction/ThreadPool.h"
#include "Support/SingletonWrapperT.h"

using namespace QuarnOdbcTest;

namespace StatementTaskTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CA = Quarn::ODBC::CInterfaceAnsi;

    class StatementTaskTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            Gate().m_blocked = false;
            Gate().m_released = false;
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            m_stmt = NewStatement();
        }

        void TearDown() override
        {
            Release();
            ConnectionFixture::TearDown();
        }

        SQLHANDLE NewStatement()
        {
            SQLHANDLE statement = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));
            return statement;
        }

        static SQLRETURN SetAsync(SQLHANDLE in_statement, bool in_on)
        {
            return CS::SQLSetStmtAttrW(in_statement, SQL_ATTR_ASYNC_ENABLE,
                                       reinterpret_cast<SQLPOINTER>(in_on ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF),
                                       0);
        }

        /// Repeats the call while it answers SQL_STILL_EXECUTING.
        static SQLRETURN Poll(const std::function<SQLRETURN()>& in_call)
        {
            SQLRETURN rc = SQL_STILL_EXECUTING;
            for (int i = 0; (i < 10000) && (SQL_STILL_EXECUTING == rc); ++i)
            {
                rc = in_call();
                if (SQL_STILL_EXECUTING == rc)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            return rc;
        }

        SQLRETURN ExecDirect(const std::string& in_text, SQLHANDLE in_statement = SQL_NULL_HANDLE)
        {
            Wide text(in_text);
            return CS::SQLExecDirectW(SQL_NULL_HANDLE == in_statement ? m_stmt : in_statement, text.Get(), SQL_NTS);
        }

        static void WaitForBlocked() { ASSERT_TRUE(WaitForBlockedExecution()); }
        static void Release() { ReleaseBlockedExecution(); }

        static void WaitUntilDone(SQLHANDLE in_statement)
        {
            while (!Object(in_statement).GetTask()->IsDone())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }

        static Quarn::ODBC::Statement& Object(SQLHANDLE in_statement)
        {
            return *Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(in_statement);
        }

        std::string StmtStates(SQLHANDLE in_statement = SQL_NULL_HANDLE)
        {
            return States(SQL_HANDLE_STMT, SQL_NULL_HANDLE == in_statement ? m_stmt : in_statement);
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };
}

using namespace StatementTaskTestDetail;

TEST_F(StatementTaskTest, AnExecutionIsPolledToItsResultAndAFurtherCallStartsNewWork)
{
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("ROWS:3"));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("ignored while the first call is pending"); }));
    EXPECT_EQ(1, StoreConfig().m_executions);

    // The counts never run as tasks, even on an asynchronous statement.
    SQLSMALLINT columns = -1;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLNumResultCols(m_stmt, &columns));
    EXPECT_EQ(2, columns);
    SQLSMALLINT parameters = -1;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLNumParams(m_stmt, &parameters));
    EXPECT_EQ(0, parameters);

    int rows = 0;
    while (true)
    {
        const SQLRETURN rc = Poll([&] { return CS::SQLFetch(m_stmt); });
        if (SQL_NO_DATA == rc)
        {
            break;
        }
        ASSERT_EQ(SQL_SUCCESS, rc);
        ++rows;
    }
    EXPECT_EQ(3, rows);
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:4"));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("COUNT:4"); }));
    EXPECT_EQ(2, StoreConfig().m_executions);
    EXPECT_EQ(nullptr, Object(m_stmt).GetTask());
}

TEST_F(StatementTaskTest, TheAnsiTextReachesTheEngineInTheApplicationsUtf8)
{
    // Characters outside the basic plane, a combining accent and quotes, past 64 KiB.
    std::string text = "COUNT:1 '\xF0\x9F\x98\x80 e\xCC\x81 it''s' ";
    while (text.size() < 70000)
    {
        text += "\xE6\x97\xA5\xF0\x90\x8D\x88 ";
    }
    const auto ansi = [&](bool in_prepare) {
        SQLCHAR* bytes = reinterpret_cast<SQLCHAR*>(text.data());
        const SQLINTEGER length = static_cast<SQLINTEGER>(text.size());
        return in_prepare ? CA::SQLPrepare(m_stmt, bytes, length) : CA::SQLExecDirect(m_stmt, bytes, length);
    };
    EXPECT_EQ(SQL_SUCCESS, ansi(false));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, ansi(true));
    // Posted calls hand on their own copy.
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ansi(false); }));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    // The wide entry has no UTF-8 to hand on.
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("COUNT:1 'x'"); }));
    EXPECT_EQ(4, StoreConfig().m_prepares);
    const std::pair<std::string, std::string> same(text, text);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{same, same, same}), StoreConfig().m_utf8Prepares);
    // Text that is not UTF-8 reaches no engine.
    EXPECT_EQ(SQL_SUCCESS, SetAsync(m_stmt, false));
    text = "COUNT:1 '\xED\xA0\x80'";
    EXPECT_EQ(SQL_ERROR, ansi(false));
    EXPECT_EQ(4, StoreConfig().m_prepares);
}

TEST_F(StatementTaskTest, APendingTaskRefusesOtherCallsAndIsEndedByACancel)
{
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1 BLOCK"));
    WaitForBlocked();
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1 BLOCK"));

    // Another task-capable function, and a direct call that would wait for
    // the worker or change what it uses: each refused with HY010, the task
    // goes on.
    SQLLEN value = 0;
    const std::vector<std::pair<const char*, std::function<SQLRETURN()>>> refused{
        {"SQLFetch", [&] { return CS::SQLFetch(m_stmt); }},
        {"SQLGetData", [&] { return CS::SQLGetData(m_stmt, 1, SQL_C_SLONG, &value, 0, nullptr); }},
        {"SQLCloseCursor", [&] { return CS::SQLCloseCursor(m_stmt); }},
        {"SQLFreeStmt(SQL_CLOSE)", [&] { return CI::SQLFreeStmt(m_stmt, SQL_CLOSE); }},
        {"SQLFreeStmt(SQL_UNBIND)", [&] { return CI::SQLFreeStmt(m_stmt, SQL_UNBIND); }},
        {"SQLRowCount", [&] { return CS::SQLRowCount(m_stmt, &value); }},
    };
    for (const auto& [name, call] : refused)
    {
        EXPECT_EQ(SQL_ERROR, call()) << name;
        EXPECT_EQ("HY010", StmtStates()) << name;
    }
    // A poll is the application's latest call: the refusal is no longer read.
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1 BLOCK"));
    EXPECT_EQ("", StmtStates());

    // The statement refuses to change or to be freed, in either form of the attribute call.
    const SQLPOINTER timeout = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(5));
    EXPECT_EQ(SQL_ERROR, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, timeout, 0));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_ERROR, CA::SQLSetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT, timeout, 0));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_ERROR, CI::SQLDisconnect(m_dbc));
    EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, m_dbc));

    // A cancel reaches the execution on the worker; the poll collects its end.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
    EXPECT_EQ(SQL_ERROR, Poll([&] { return ExecDirect("COUNT:1 BLOCK"); }));
    EXPECT_NE(std::string::npos, StmtStates().find("HY008"));
    EXPECT_EQ(1, StoreConfig().m_cancels);

    EXPECT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, timeout, 0));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
}

TEST_F(StatementTaskTest, ARefusalLeavesTheTasksOwnRecordsToItsCollection)
{
    // The execution fails on the worker and nobody has polled it yet: a
    // close is refused with HY010, read as its own record, and the poll that
    // collects the execution answers with the execution's failure, not the
    // refusal's.
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect("EXECFAIL"));
    WaitUntilDone(m_stmt);
    EXPECT_EQ(SQL_ERROR, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_ERROR, CS::SQLFetch(m_stmt));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_ERROR, Poll([&] { return ExecDirect("EXECFAIL"); }));
    EXPECT_EQ("HY000", StmtStates());
    // The statement is usable once the execution has been collected.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("ROWS:1"); }));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return CS::SQLFetch(m_stmt); }));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    EXPECT_EQ("", StmtStates());

    // A refusal made while the execution still runs, before the worker has
    // begun to write the execution's records, stays read until the poll.
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1 BLOCK"));
    EXPECT_EQ(SQL_ERROR, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    WaitForBlocked();
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
    EXPECT_EQ("", StmtStates()) << "the cancel is the latest call";
    EXPECT_EQ(SQL_ERROR, Poll([&] { return ExecDirect("COUNT:1 BLOCK"); }));
    EXPECT_EQ("HY008", StmtStates());
}

TEST_F(StatementTaskTest, TheHandleFormOfCancelEndsATaskToo)
{
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1 BLOCK"));
    WaitForBlocked();
    EXPECT_EQ(SQL_SUCCESS, CC::SQLCancelHandle(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, Poll([&] { return ExecDirect("COUNT:1 BLOCK"); }));
    EXPECT_NE(std::string::npos, StmtStates().find("HY008"));
}

namespace StatementTaskTestDetail
{
    /// Keeps every worker of the pool busy, and the pool from adding one, while it lives.
    class BusyPool
    {
    public:
        BusyPool() : m_pool(*Quarn::Support::SingletonWrapperT<Quarn::Support::ThreadPool>::GetInstance())
        {
            const size_t workers = std::max<size_t>(1, m_pool.GetThreadCount());
            m_pool.SetMaxThreadCount(static_cast<quarn_uint32>(workers));
            m_blockers.resize(workers);
            for (Blocker& blocker : m_blockers)
            {
                blocker.m_owner = this;
                m_pool.PostTask(&blocker);
            }
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return m_running == m_blockers.size(); });
        }

        ~BusyPool()
        {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_released = true;
                m_changed.notify_all();
            }
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return 0 == m_running; });
            m_pool.SetMaxThreadCount(0);
        }

    private:
        struct Blocker : Quarn::Support::ThreadPoolTask
        {
            void Run() override
            {
                std::unique_lock<std::mutex> lock(m_owner->m_lock);
                ++m_owner->m_running;
                m_owner->m_changed.notify_all();
                m_owner->m_changed.wait(lock, [&] { return m_owner->m_released; });
                --m_owner->m_running;
                m_owner->m_changed.notify_all();
            }
            BusyPool* m_owner = nullptr;
        };

        Quarn::Support::ThreadPool& m_pool;
        std::vector<Blocker> m_blockers;
        std::mutex m_lock;
        std::condition_variable m_changed;
        size_t m_running = 0;
        bool m_released = false;
    };
}

TEST_F(StatementTaskTest, ACancelEndsATaskStillWaitingForAWorker)
{
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    {
        BusyPool busy;
        ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1"));
        EXPECT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
        // The poll collects the cancel at once, with no worker free to run anything.
        EXPECT_EQ(SQL_ERROR, ExecDirect("COUNT:1"));
        EXPECT_EQ("HY008", StmtStates());

        ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:2"));
        EXPECT_EQ(SQL_SUCCESS, CC::SQLCancelHandle(SQL_HANDLE_STMT, m_stmt));
        EXPECT_EQ(SQL_ERROR, ExecDirect("COUNT:2"));
        EXPECT_EQ("HY008", StmtStates());
    }
    EXPECT_EQ(0, StoreConfig().m_executions);
    // The statement is left as it was: the next execution runs.
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:3"));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("COUNT:3"); }));
    EXPECT_EQ(1, StoreConfig().m_executions);
}

TEST_F(StatementTaskTest, TheDataAtExecutionDescribeParamAndSetPosCallsRunAsTasks)
{
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CDesc = Quarn::ODBC::CInterfaceDescriptor;
    SQLPOINTER token = nullptr;
    char piece[] = "x";
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    struct Case
    {
        const char* m_name;
        std::function<SQLRETURN(SQLHANDLE)> m_call;
    };
    const std::vector<Case> cases = {
        {"SQLParamData", [&](SQLHANDLE in_stmt) { return CD::SQLParamData(in_stmt, &token); }},
        {"SQLPutData", [&](SQLHANDLE in_stmt) { return CD::SQLPutData(in_stmt, piece, 1); }},
        {"SQLSetPos", [&](SQLHANDLE in_stmt) { return CD::SQLSetPos(in_stmt, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE); }},
        {"SQLDescribeParam",
         [&](SQLHANDLE in_stmt) { return CDesc::SQLDescribeParam(in_stmt, 1, &type, &size, nullptr, nullptr); }},
    };
    const SQLHANDLE plain = NewStatement();
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    for (const Case& c : cases)
    {
        // The same answer as a synchronous statement gives, collected by a poll.
        const SQLRETURN expected = c.m_call(plain);
        const std::string states = StmtStates(plain);
        EXPECT_EQ(SQL_ERROR, expected) << c.m_name << " " << states;
        EXPECT_NE("", states) << c.m_name;
        EXPECT_EQ(SQL_STILL_EXECUTING, c.m_call(m_stmt)) << c.m_name;
        EXPECT_EQ(SQL_ERROR, CS::SQLFetch(m_stmt)) << c.m_name << ": another function under the task";
        EXPECT_EQ(expected, Poll([&] { return c.m_call(m_stmt); })) << c.m_name;
        EXPECT_EQ(states, StmtStates()) << c.m_name;
        EXPECT_EQ(nullptr, Object(m_stmt).GetTask()) << c.m_name;
    }
}

TEST_F(StatementTaskTest, CursorAttributesOfAPreparedStatementCannotBeSetUnderAPendingExecute)
{
    Wide text("COUNT:1 BLOCK");
    ASSERT_EQ(SQL_SUCCESS, CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    ASSERT_EQ(SQL_STILL_EXECUTING, CS::SQLExecute(m_stmt));
    WaitForBlocked();
    const SQLPOINTER forwardOnly = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY));
    EXPECT_EQ(SQL_ERROR, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE, forwardOnly, 0));
    EXPECT_EQ("HY011", StmtStates());
    EXPECT_EQ(SQL_ERROR, CA::SQLSetStmtAttr(m_stmt, SQL_ATTR_CONCURRENCY, forwardOnly, 0));
    EXPECT_EQ("HY011", StmtStates());
    Release();
    EXPECT_EQ(SQL_ERROR, Poll([&] { return CS::SQLExecute(m_stmt); }));
    // With no task pending, an attribute reaches the statement.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, forwardOnly, 0));
}

TEST_F(StatementTaskTest, StatementsFollowTheConnectionsAsynchronousMode)
{
    const SQLPOINTER on = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_ON));
    const SQLPOINTER off = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_OFF));
    ASSERT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_ASYNC_ENABLE, on, 0));
    const SQLHANDLE later = NewStatement();
    for (SQLHANDLE statement : {m_stmt, later})
    {
        SQLULEN mode = 0;
        EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(statement, SQL_ATTR_ASYNC_ENABLE, &mode, 0, nullptr));
        EXPECT_EQ(SQL_ASYNC_ENABLE_ON, mode);
        EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1", statement));
    }

    // A statement with a task not yet collected: the connection refuses the change.
    for (SQLHANDLE statement : {m_stmt, later})
    {
        WaitUntilDone(statement);
    }
    EXPECT_EQ(SQL_ERROR, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_ASYNC_ENABLE, off, 0));
    EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, m_dbc));
    for (SQLHANDLE statement : {m_stmt, later})
    {
        EXPECT_EQ(SQL_SUCCESS, Poll([&] { return ExecDirect("COUNT:1", statement); }));
    }
    ASSERT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_ASYNC_ENABLE, off, 0));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(later, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("COUNT:1", later)) << "the existing statement follows the connection";

    // A finished task nobody collected goes with its statement, and the connection counts it no longer.
    ASSERT_EQ(SQL_SUCCESS, SetAsync(later, true));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(later, SQL_CLOSE));
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect("COUNT:1", later));
    WaitUntilDone(later);
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, later));
    EXPECT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_ASYNC_ENABLE, on, 0));
}

TEST_F(StatementTaskTest, AsynchronousExecutionDisabledForTheDriverCannotBeEnabled)
{
    // The setting is read when the driver starts: start it again.
    FreeEnv(m_env);
    UseSettings("DisableOdbcAsyncExecution=1\n");
    m_env = AllocEnv();
    m_dbc = AllocConnection(m_env);
    ASSERT_EQ(SQL_SUCCESS, DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
    m_stmt = NewStatement();
    EXPECT_EQ(SQL_ERROR, SetAsync(m_stmt, true));
    EXPECT_EQ("HYC00", StmtStates());
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("COUNT:1"));
}

TEST_F(StatementTaskTest, ADescriptionPostedIsHandedToTheCollectingCallsBuffers)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    struct Case
    {
        SQLSMALLINT m_collectBuffer;
        SQLRETURN m_result;
        std::string m_name;
        std::string m_states;
    };
    // Posted with room for 64 characters; collected with as much, or with room for two and the terminator.
    for (const Case& c : {Case{64, SQL_SUCCESS, "name", ""}, Case{3, SQL_SUCCESS_WITH_INFO, "na", "01004"}})
    {
        std::vector<SQLWCHAR> posted(64, 0);
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        ASSERT_EQ(SQL_STILL_EXECUTING,
                  CS::SQLDescribeColW(m_stmt, 2, posted.data(), 64, &length, &type, nullptr, nullptr, nullptr));
        std::vector<SQLWCHAR> collected(64, 0xFFFF);
        const SQLRETURN rc = Poll([&] {
            return CS::SQLDescribeColW(m_stmt, 2, collected.data(), c.m_collectBuffer, &length, &type, nullptr,
                                       nullptr, nullptr);
        });
        EXPECT_EQ(c.m_result, rc);
        EXPECT_EQ(c.m_name, N16(collected.data(), c.m_name.size()));
        EXPECT_EQ(0, collected[c.m_name.size()]) << "terminated";
        EXPECT_EQ(4, length) << "the full length";
        EXPECT_EQ(SQL_VARCHAR, type);
        EXPECT_EQ(c.m_states, StmtStates());
        EXPECT_EQ(0, posted[0]) << "the posting call's buffer is not written";
    }

    // A numeric field is written by the worker straight into the application's storage.
    SQLLEN numeric = 0;
    ASSERT_EQ(SQL_STILL_EXECUTING, CS::SQLColAttributeW(m_stmt, 1, SQL_DESC_TYPE, nullptr, 0, nullptr, &numeric));
    SQLLEN ignored = 0;
    EXPECT_EQ(SQL_SUCCESS, Poll([&] {
        return CS::SQLColAttributeW(m_stmt, 1, SQL_DESC_TYPE, nullptr, 0, nullptr, &ignored);
    }));
    EXPECT_EQ(SQL_INTEGER, numeric);
}

TEST_F(StatementTaskTest, ACatalogCallWithABadLengthLeavesNoTask)
{
    ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
    Wide table("items");
    EXPECT_EQ(SQL_ERROR, CS::SQLColumnsW(m_stmt, nullptr, 0, nullptr, 0, table.Get(), -5, nullptr, 0));
    EXPECT_EQ("HY090", StmtStates());
    EXPECT_EQ(nullptr, Object(m_stmt).GetTask());
    EXPECT_EQ(SQL_STILL_EXECUTING, CS::SQLColumnsW(m_stmt, nullptr, 0, nullptr, 0, table.Get(), SQL_NTS, nullptr, 0));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] {
        return CS::SQLColumnsW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    }));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    SQLCHAR narrowTable[] = "items";
    EXPECT_EQ(SQL_ERROR, CA::SQLTables(m_stmt, nullptr, 0, nullptr, 0, narrowTable, -5, nullptr, 0));
    EXPECT_EQ("HY090", StmtStates());
    EXPECT_EQ(SQL_STILL_EXECUTING, CA::SQLTables(m_stmt, nullptr, 0, nullptr, 0, narrowTable, SQL_NTS, nullptr, 0));
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return CA::SQLTables(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }));
}

TEST_F(StatementTaskTest, ReadingAColumnAndSettingTheModeOnOtherThreadsNeverDeadlock)
{
    // SQLGetData holds the task container's lock while the statement runs;
    // SQLSetStmtAttr changes the asynchronous mode while it holds the
    // statement's lock.  Two threads doing both at once must not wait for
    // each other.
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));
    QuarnTest::RunAgainstEachOther(
        "SQLGetData against SQLSetStmtAttr", 20000,
        [&] {
            SQLINTEGER value = 0;
            SQLLEN indicator = 0;
            // A column the result does not have: refused under the statement's lock.
            CS::SQLGetData(m_stmt, 9, SQL_C_SLONG, &value, 0, &indicator);
        },
        [&] { SetAsync(m_stmt, false); });
    EXPECT_EQ(nullptr, Object(m_stmt).GetTask());
}

TEST_F(StatementTaskTest, ReadingAColumnRunsAsATaskOnlyWhenTheDriverAllowsIt)
{
    for (const bool allowed : {false, true})
    {
        FreeEnv(m_env);
        UseSettings(allowed ? "SqlGetDataCanBeCancelledOrRunAsynchronously=1\n" : "");
        m_env = AllocEnv();
        m_dbc = AllocConnection(m_env);
        ASSERT_EQ(SQL_SUCCESS,
                  DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
        m_stmt = NewStatement();
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
        ASSERT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));
        ASSERT_EQ(SQL_SUCCESS, SetAsync(m_stmt, true));
        // A column the result does not have: the answer is an error either way.
        SQLINTEGER value = 0;
        SQLLEN indicator = 0;
        const SQLRETURN first = CS::SQLGetData(m_stmt, 9, SQL_C_SLONG, &value, 0, &indicator);
        if (!allowed)
        {
            EXPECT_EQ(SQL_ERROR, first) << "read at once";
            EXPECT_EQ("07009", StmtStates());
            continue;
        }
        EXPECT_EQ(SQL_STILL_EXECUTING, first);
        EXPECT_EQ(SQL_ERROR, Poll([&] { return CS::SQLGetData(m_stmt, 9, SQL_C_SLONG, &value, 0, &indicator); }));
        EXPECT_EQ("07009", StmtStates());
        EXPECT_EQ(nullptr, Object(m_stmt).GetTask());
    }
}

TEST_F(StatementTaskTest, TheConnectionsAsynchronousModeMeetsStatementsFreedOnAnotherThread)
{
    // The connection writes the mode into each of its statements; a statement
    // freed meanwhile on the other thread is kept until it is written or
    // skipped, never written once it is gone (the address sanitizer sees it).
    const SQLPOINTER on = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_ON));
    const SQLPOINTER off = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_OFF));
    int round = 0;
    std::atomic<int> unfreed{0};
    QuarnTest::RunAgainstEachOther(
        "SQLSetConnectAttr(SQL_ATTR_ASYNC_ENABLE) against SQLFreeHandle(SQL_HANDLE_STMT)", 5000,
        [&] {
            const SQLRETURN rc = CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_ASYNC_ENABLE, (0 == (++round % 2)) ? on : off, 0);
            EXPECT_EQ(SQL_SUCCESS, rc) << States(SQL_HANDLE_DBC, m_dbc);
        },
        [&] {
            SQLHANDLE statement = SQL_NULL_HANDLE;
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));
            // The mode's walk holds the statement a moment: the free waits for it.
            if (SQL_SUCCESS != CI::SQLFreeHandle(SQL_HANDLE_STMT, statement))
            {
                ++unfreed;
            }
        });
    EXPECT_EQ(0, unfreed.load());
    ASSERT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_ASYNC_ENABLE, off, 0));
    SQLULEN mode = SQL_ASYNC_ENABLE_ON;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE, &mode, 0, nullptr));
    EXPECT_EQ(SQL_ASYNC_ENABLE_OFF, mode);
}

TEST_F(StatementTaskTest, AnExplicitDescriptorIsNotFreedUnderAnotherThreadsExecution)
{
    // One thread executes and fetches through the statement's row
    // descriptor; the other makes an explicit descriptor the statement's ARD
    // and frees it.  A free while the execution runs answers HY010 and
    // changes nothing; once the execution ends it frees, and the statement
    // goes back to its own descriptor.
    SQLHANDLE held = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &held));
    ASSERT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_APP_ROW_DESC, held, 0));
    SQLRETURN executed = SQL_ERROR;
    std::thread execution([&] { executed = ExecDirect("COUNT:1 BLOCK"); });
    WaitForBlocked();
    // The execution is released once the free has answered; a free that
    // waited for the execution would wait for ever, so past a limit that
    // only a hang reaches it is released all the same, and the test says so.
    std::atomic<bool> answered{false};
    std::atomic<bool> releasedFirst{false};
    std::thread releaser([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!answered.load() && (std::chrono::steady_clock::now() < limit))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        releasedFirst.store(!answered.load());
        Release();
    });
    const SQLRETURN freed = CI::SQLFreeHandle(SQL_HANDLE_DESC, held);
    answered.store(true);
    EXPECT_EQ(SQL_ERROR, freed);
    EXPECT_EQ("HY010", States(SQL_HANDLE_DESC, held));
    EXPECT_FALSE(releasedFirst.load()) << "the free waited for the execution";
    releaser.join();
    execution.join();
    EXPECT_EQ(SQL_ERROR, executed);
    EXPECT_EQ("HY008", StmtStates()) << "a released execution reports a cancel";
    SQLHANDLE current = SQL_NULL_HANDLE;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_APP_ROW_DESC, &current, 0, nullptr));
    EXPECT_EQ(held, current) << "the refused free changed nothing";
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DESC, held));

    std::atomic<int> refused{0};
    std::atomic<int> unexpected{0};
    QuarnTest::RunAgainstEachOther(
        "SQLExecDirect and SQLFetch against SQLFreeHandle(SQL_HANDLE_DESC)", 1000,
        [&] {
            if (SQL_SUCCEEDED(ExecDirect("ROWS:3")))
            {
                while (SQL_SUCCEEDED(CS::SQLFetch(m_stmt)))
                {
                }
            }
            CS::SQLCloseCursor(m_stmt);
        },
        [&] {
            SQLHANDLE descriptor = SQL_NULL_HANDLE;
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &descriptor));
            CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_APP_ROW_DESC, descriptor, 0);
            // Refused while the other thread's execution or fetch runs, the
            // free is tried again until it finds the statement between calls
            // or the other thread's rounds are over; the watch ends a hang.
            for (;;)
            {
                const SQLRETURN rc = CI::SQLFreeHandle(SQL_HANDLE_DESC, descriptor);
                if (SQL_SUCCESS == rc)
                {
                    return;
                }
                if ((SQL_ERROR != rc) || ("HY010" != States(SQL_HANDLE_DESC, descriptor)))
                {
                    ++unexpected;
                    return;
                }
                ++refused;
                std::this_thread::yield();
            }
        });
    EXPECT_EQ(0, unexpected.load());
    std::printf("frees refused while the execution ran: %d\n", refused.load());
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_APP_ROW_DESC, &current, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));
}
