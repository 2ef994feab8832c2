// A busy process through unixODBC in which SQLCancel from another thread
// ends a SELECT's calls, as the users' guide recommends it (a watchdog, or
// pyodbc's cursor.cancel(), cancelling a call that is running), while
// fourteen more threads, two of each kind, work beside it on the shared
// environment: connects and disconnects, statements allocated and freed,
// SQLTables, SQLPrepare, a polled asynchronous SELECT, a SELECT read by
// SQLGetData, and the cancelled SELECT with its fetches and
// SQLFreeStmt(SQL_CLOSE).  Each cancelling thread looks every 3 ms and
// cancels the other thread's call once it has run WATCHED_MS, once a call.
//
// unixODBC 2.3.11's SQLCancel frees the statement's diagnostic records
// before anything else, without a lock at any Threading level; the
// statement's own thread frees the same records as it begins its next call
// (and fills them as a failed call returns).  A cancel that meets either
// frees them twice and aborts the process: QUARN_CANCEL_MIX_BLIND=1 cancels
// every 3 ms whatever the other thread does, which shows it (through a
// unixODBC built with ASan, within seconds).  A cancel of a call that has
// run for a while meets neither: the call's start is long past, and its end
// comes after the driver has seen the cancel.
//
// It runs in a child for QUARN_CANCEL_MIX_SECONDS (10 by default; the
// users' guide's figures come from 600), at Threading 0 and 2, and must end
// by itself: no abort, no hang, every kind of thread having made calls, and
// every cancelled call answering HY008 with its record.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include "ChildWithErrors.h"

namespace CrossThreadCancelTestDetail
{
    constexpr int NO_NODE = 77;

    enum Kind
    {
        CONNECT,
        ALLOCATE,
        TABLES,
        PREPARE,
        ASYNC_SELECT,
        SELECT,
        CANCEL,
        GET_DATA,
        KINDS
    };

    const char* const NAMES[KINDS] = {"connect",      "allocate", "tables", "prepare",
                                      "async select", "select",   "cancel", "get data"};

    SQLCHAR g_query[] = "SELECT keyspace_name, table_name, column_name FROM system_schema.columns";

    /// A call of the cancelled SELECT as its cancelling thread sees it.
    struct Watched
    {
        std::atomic<SQLHSTMT> m_stmt{SQL_NULL_HANDLE};
        /// The number of the call running, 0 between calls.
        std::atomic<long> m_call{0};
        std::atomic<std::chrono::steady_clock::rep> m_since{0};
        /// The SELECT's loop has ended: its cancelling thread ends too.
        std::atomic<bool> m_done{false};
    };

    /// How long a call runs before it is cancelled: far past its start in
    /// unixODBC, far short of its own end (the query runs for seconds).
    constexpr std::chrono::milliseconds WATCHED_MS{200};

    struct Mix
    {
        std::string m_connection;
        bool m_blind = false;
        SQLHENV m_env = SQL_NULL_HANDLE;
        std::atomic<bool> m_stop{false};
        std::atomic<bool> m_cancelsEnded{false};
        /// The SELECTs the two cancelling threads cancel, one each.
        Watched m_watched[2];
        std::atomic<long> m_calls[KINDS] = {};
        std::atomic<long> m_cancelledCalls{0};
    };

    [[noreturn]] void Fail(int in_code, const std::string& in_what)
    {
        std::fprintf(stderr, "%s\n", in_what.c_str());
        std::fflush(stderr);
        ::_exit(in_code);
    }

    std::string StateOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        SQLCHAR state[6] = {};
        SQLCHAR text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length)))
        {
            return "(none)";
        }
        return reinterpret_cast<char*>(state);
    }

    SQLHDBC Connect(Mix& io_mix)
    {
        SQLHDBC dbc = SQL_NULL_HANDLE;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, io_mix.m_env, &dbc)))
        {
            Fail(20, "no connection handle");
        }
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr,
                                            reinterpret_cast<SQLCHAR*>(io_mix.m_connection.data()), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        {
            Fail(21, "a connect failed: " + StateOf(SQL_HANDLE_DBC, dbc));
        }
        return dbc;
    }

    void Close(SQLHDBC in_dbc)
    {
        if ((SQL_SUCCESS != SQLDisconnect(in_dbc)) || (SQL_SUCCESS != SQLFreeHandle(SQL_HANDLE_DBC, in_dbc)))
        {
            Fail(22, "a connection was not closed");
        }
    }

    SQLHSTMT Statement(SQLHDBC in_dbc)
    {
        SQLHSTMT stmt = SQL_NULL_HANDLE;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt)))
        {
            Fail(23, "no statement handle");
        }
        return stmt;
    }

    /// A call of a thread that no cancel reaches: it succeeds.
    void Expect(SQLRETURN in_rc, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_call)
    {
        if (!SQL_SUCCEEDED(in_rc) && (SQL_NO_DATA != in_rc))
        {
            Fail(24, std::string(in_call) + " failed with " + StateOf(in_type, in_handle));
        }
    }

    void FetchAll(SQLHSTMT in_stmt, const char* in_call)
    {
        SQLRETURN rc = SQL_SUCCESS;
        while (SQL_SUCCEEDED(rc = SQLFetch(in_stmt)))
        {
        }
        Expect(rc, SQL_HANDLE_STMT, in_stmt, in_call);
    }

    /// A query the SQL engine works at for seconds (a nested loop over four
    /// tables of the node's schema), returning no row: it ends by its cancel.
    SQLCHAR g_longQuery[] = "SELECT a.column_name FROM system_schema.columns a CROSS JOIN system_schema.columns b "
                            "CROSS JOIN system_schema.keyspaces k CROSS JOIN system_schema.keyspaces l "
                            "WHERE a.column_name || b.column_name || k.keyspace_name || l.keyspace_name = 'none'";

    /// The cancelled SELECT: each call is marked running for its cancelling
    /// thread, and each failure is its cancel's, HY008 with its record
    /// (blind, also unixODBC's answers to a fetch on a cursor a cancel
    /// closed, and no record where the cancel cleared it).
    void CancelledSelect(Mix& io_mix, SQLHDBC in_dbc, int in_pair)
    {
        Watched& watched = io_mix.m_watched[in_pair];
        SQLHSTMT stmt = Statement(in_dbc);
        watched.m_stmt.store(stmt);
        long calls = 0;
        auto call = [&](auto in_call) {
            watched.m_since.store(std::chrono::steady_clock::now().time_since_epoch().count());
            watched.m_call.store(++calls);
            const SQLRETURN rc = in_call();
            watched.m_call.store(0);
            if (SQL_SUCCEEDED(rc) || (SQL_NO_DATA == rc))
            {
                return rc;
            }
            const std::string state = StateOf(SQL_HANDLE_STMT, stmt);
            const bool blindAnswer = ("24000" == state) || ("HY010" == state) || ("(none)" == state);
            if (("HY008" != state) && !(io_mix.m_blind && blindAnswer))
            {
                Fail(25, "the cancelled SELECT answered " + state);
            }
            io_mix.m_cancelledCalls.fetch_add(1);
            return rc;
        };
        while (!io_mix.m_stop.load())
        {
            SQLCHAR* text = io_mix.m_blind ? g_query : g_longQuery;
            if (SQL_SUCCEEDED(call([&] { return SQLExecDirect(stmt, text, SQL_NTS); })))
            {
                while (SQL_SUCCEEDED(call([&] { return SQLFetch(stmt); })))
                {
                }
            }
            call([&] { return SQLFreeStmt(stmt, SQL_CLOSE); });
            io_mix.m_calls[SELECT].fetch_add(1);
        }
        watched.m_done.store(true);
        // The free meets no cancel: the cancelling threads have ended.
        while (!io_mix.m_cancelsEnded.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Expect(SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_HANDLE_DBC, in_dbc, "SQLFreeHandle");
    }

    /// Every 3 ms: the other thread's call, once it has run WATCHED_MS, is
    /// cancelled, once (blind: the statement, whatever its thread does).
    void Cancel(Mix& io_mix, int in_pair)
    {
        Watched& watched = io_mix.m_watched[in_pair];
        long cancelled = 0;
        // Also past the stop: the last call ends by its cancel.
        while (!watched.m_done.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            const SQLHSTMT stmt = watched.m_stmt.load();
            if (SQL_NULL_HANDLE == stmt)
            {
                continue;
            }
            if (!io_mix.m_blind)
            {
                const long running = watched.m_call.load();
                const std::chrono::steady_clock::time_point since{
                    std::chrono::steady_clock::duration(watched.m_since.load())};
                if ((0 == running) || (running == cancelled) || (watched.m_call.load() != running)
                    || (std::chrono::steady_clock::now() - since < WATCHED_MS))
                {
                    continue;
                }
                cancelled = running;
            }
            // Blind, only what unixODBC does with the memory counts (at
            // Threading=3 its SQLCancel answers SQL_ERROR, with no record,
            // after the driver's success).
            const SQLRETURN rc = SQLCancel(stmt);
            if (!io_mix.m_blind)
            {
                Expect(rc, SQL_HANDLE_STMT, stmt, "SQLCancel");
            }
            io_mix.m_calls[CANCEL].fetch_add(1);
        }
    }

    void Work(Mix& io_mix, Kind in_kind, int in_pair)
    {
        if (CONNECT == in_kind)
        {
            while (!io_mix.m_stop.load())
            {
                Close(Connect(io_mix));
                io_mix.m_calls[in_kind].fetch_add(1);
            }
            return;
        }
        if (CANCEL == in_kind)
        {
            Cancel(io_mix, in_pair);
            return;
        }
        const SQLHDBC dbc = Connect(io_mix);
        if (SELECT == in_kind)
        {
            CancelledSelect(io_mix, dbc, in_pair);
            Close(dbc);
            return;
        }
        SQLHSTMT stmt = Statement(dbc);
        if (ASYNC_SELECT == in_kind)
        {
            Expect(SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0),
                   SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr(SQL_ATTR_ASYNC_ENABLE)");
        }
        while (!io_mix.m_stop.load())
        {
            if (ALLOCATE == in_kind)
            {
                SQLHSTMT other = Statement(dbc);
                Expect(SQLFreeHandle(SQL_HANDLE_STMT, other), SQL_HANDLE_DBC, dbc, "SQLFreeHandle");
            }
            else if (TABLES == in_kind)
            {
                Expect(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, stmt,
                       "SQLTables");
                FetchAll(stmt, "SQLFetch after SQLTables");
                Expect(SQLFreeStmt(stmt, SQL_CLOSE), SQL_HANDLE_STMT, stmt, NAMES[in_kind]);
            }
            else if (PREPARE == in_kind)
            {
                SQLCHAR text[] = "SELECT table_name FROM system_schema.tables WHERE keyspace_name = ?";
                Expect(SQLPrepare(stmt, text, SQL_NTS), SQL_HANDLE_STMT, stmt, "SQLPrepare");
            }
            else if (ASYNC_SELECT == in_kind)
            {
                SQLRETURN rc;
                while (SQL_STILL_EXECUTING == (rc = SQLExecDirect(stmt, g_query, SQL_NTS)))
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                Expect(rc, SQL_HANDLE_STMT, stmt, "the asynchronous SQLExecDirect");
                // Rows short of the end: unixODBC 2.3.11 leaves a statement
                // whose polled fetch ended with SQL_NO_DATA asynchronous, and
                // refuses its close then (HY010).
                for (int row = 0; row < 20; ++row)
                {
                    while (SQL_STILL_EXECUTING == (rc = SQLFetch(stmt)))
                    {
                    }
                    Expect(rc, SQL_HANDLE_STMT, stmt, "the asynchronous SQLFetch");
                }
                Expect(SQLFreeStmt(stmt, SQL_CLOSE), SQL_HANDLE_STMT, stmt, NAMES[in_kind]);
            }
            else
            {
                Expect(SQLExecDirect(stmt, g_query, SQL_NTS), SQL_HANDLE_STMT, stmt, "SQLExecDirect");
                SQLRETURN rc;
                while (SQL_SUCCEEDED(rc = SQLFetch(stmt)))
                {
                    for (SQLUSMALLINT column = 1; column <= 3; ++column)
                    {
                        char value[64];
                        SQLLEN length = 0;
                        Expect(SQLGetData(stmt, column, SQL_C_CHAR, value, sizeof(value), &length), SQL_HANDLE_STMT,
                               stmt, "SQLGetData");
                    }
                }
                Expect(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
                Expect(SQLFreeStmt(stmt, SQL_CLOSE), SQL_HANDLE_STMT, stmt, NAMES[in_kind]);
            }
            io_mix.m_calls[in_kind].fetch_add(1);
        }
        Expect(SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_HANDLE_DBC, dbc, "SQLFreeHandle");
        Close(dbc);
    }

    int Seconds()
    {
        const char* given = std::getenv("QUARN_CANCEL_MIX_SECONDS");
        const int seconds = (nullptr != given) ? std::atoi(given) : 0;
        return (seconds > 0) ? seconds : 10;
    }

    [[noreturn]] void RunChild(const std::string& in_dsn)
    {
        Mix mix;
        mix.m_connection = "DSN=" + in_dsn + ";RowsPerPage=50";
        mix.m_blind = (nullptr != std::getenv("QUARN_CANCEL_MIX_BLIND"));
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &mix.m_env);
        SQLSetEnvAttr(mix.m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        {
            SQLHDBC probe = SQL_NULL_HANDLE;
            SQLAllocHandle(SQL_HANDLE_DBC, mix.m_env, &probe);
            if (!SQL_SUCCEEDED(SQLDriverConnect(probe, nullptr, reinterpret_cast<SQLCHAR*>(mix.m_connection.data()),
                                                SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            {
                ::_exit(NO_NODE);
            }
            Close(probe);
        }
        std::vector<std::thread> threads;
        std::vector<std::thread> selects;
        for (int kind = 0; kind < KINDS; ++kind)
        {
            for (int pair = 0; pair < 2; ++pair)
            {
                (SELECT == kind ? selects : threads).emplace_back(&Work, std::ref(mix), Kind(kind), pair);
            }
        }
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(Seconds()));
        // The cancelling threads end before the SELECTs free their statements.
        mix.m_stop.store(true);
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        mix.m_cancelsEnded.store(true);
        for (std::thread& thread : selects)
        {
            thread.join();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string figures;
        for (int kind = 0; kind < KINDS; ++kind)
        {
            figures += std::string(NAMES[kind]) + " " + std::to_string(mix.m_calls[kind].load()) + ", ";
            if (0 == mix.m_calls[kind].load())
            {
                Fail(30, std::string("no ") + NAMES[kind] + " thread made a call");
            }
        }
        std::fprintf(stderr, "%s: %.0f s; rounds (cancels): %scalls ended by a cancel %ld\n", in_dsn.c_str(), seconds,
                     figures.c_str(), mix.m_cancelledCalls.load());
        if (0 == mix.m_cancelledCalls.load())
        {
            Fail(32, "no cancel ended a call");
        }
        if (SQL_SUCCESS != SQLFreeHandle(SQL_HANDLE_ENV, mix.m_env))
        {
            Fail(31, "the environment was not freed");
        }
        ::_exit(0);
    }
}

using namespace CrossThreadCancelTestDetail;

class CrossThreadCancelTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(CrossThreadCancelTest, ABusyProcessOutlivesCancelsOfRunningCalls)
{
    const std::string dsn = GetParam();
    const QuarnTest::ChildOutcome outcome = QuarnTest::RunInChildReadingErrors(
        [&dsn] { RunChild(dsn); }, std::chrono::seconds(Seconds() + 120));
    ASSERT_TRUE(outcome.m_ended) << "the mix did not end within two minutes of its time:\n" << outcome.m_errors;
    if (WIFEXITED(outcome.m_status) && (NO_NODE == WEXITSTATUS(outcome.m_status)))
    {
        GTEST_SKIP() << "no Cassandra node to connect to (DSN=" << dsn << ")";
    }
    EXPECT_TRUE(WIFEXITED(outcome.m_status) && (0 == WEXITSTATUS(outcome.m_status)))
        << (WIFSIGNALED(outcome.m_status) ? "killed by signal " + std::to_string(WTERMSIG(outcome.m_status))
                                          : "exit code " + std::to_string(WEXITSTATUS(outcome.m_status)))
        << ":\n"
        << outcome.m_errors;
    std::printf("%s", outcome.m_errors.c_str());
}

INSTANTIATE_TEST_SUITE_P(Threading, CrossThreadCancelTest,
                         ::testing::Values("QuarnPlainDSN", "QuarnPlainSerialisedDSN"),
                         [](const ::testing::TestParamInfo<const char*>& in_info) {
                             return std::string(0 == std::strcmp(in_info.param, "QuarnPlainDSN") ? "Threading0"
                                                                                                  : "Threading2");
                         });
