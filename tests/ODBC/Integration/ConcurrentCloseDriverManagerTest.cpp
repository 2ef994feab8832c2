// Closing from one thread what another thread is using, against the local
// node, in the SQL mode (0) and the default mode (2): a second thread
// allocates a statement, prepares, executes and fetches every row while the
// first disconnects, frees that statement or frees the whole connection
// 0 to 3 ms later.  Each round must end (the watch ends the program after
// a minute otherwise), no call may crash, and every answer is one a user can
// act on: success, HY010 while the other call runs (the close is then tried
// again), 08003 for a connection closed meanwhile, or SQL_INVALID_HANDLE
// for a handle that is gone.
//
// Through unixODBC as it serialises the calls on one connection
// (Threading=2): unixODBC does not check a handle against its own freed
// ones, so there the other thread, as an application must, starts no call
// once the close has begun: the close waits at a gate for the call the
// other thread is in, and comes between its calls.
// With the driver library loaded directly, where the two threads meet in
// the driver itself: the other thread goes on calling and must find its
// freed handles invalid, and a connection still connected is freed too
// (which unixODBC refuses itself).  There the close also goes as far as the
// driver manager's own after the last connection (disconnect, free the
// connection, free the environment, which stops the driver), a new
// environment every round, while a third thread cancels the other's
// statement and reads its diagnostics: the driver must outlive every call
// inside it, and a handle it no longer knows answers SQL_INVALID_HANDLE.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>

#include <sql.h>
#include <sqlext.h>

#include "DeadlockWatch.h"
#include "DriverApi.h"

namespace ConcurrentCloseTestDetail
{
    using Api = QuarnTest::DriverApi;

    /// The driver library's own exports, without a driver manager in between.
    void DirectlyLoaded(Api& out_api)
    {
        ASSERT_EQ("", QuarnTest::LoadDriverApi(QUARN_DRIVER_LIBRARY, out_api));
    }

    enum class Close
    {
        DISCONNECT,
        FREE_STATEMENT,
        FREE_CONNECTION,
        FREE_ENVIRONMENT
    };

    const char* Name(Close in_close)
    {
        switch (in_close)
        {
            case Close::DISCONNECT:
                return "SQLDisconnect";
            case Close::FREE_STATEMENT:
                return "SQLFreeHandle(SQL_HANDLE_STMT)";
            case Close::FREE_ENVIRONMENT:
                return "SQLDisconnect, SQLFreeHandle(SQL_HANDLE_DBC), SQLFreeHandle(SQL_HANDLE_ENV)";
            default:
                return "SQLFreeHandle(SQL_HANDLE_DBC)";
        }
    }

    class ConcurrentCloseTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            if (SQL_NULL_HANDLE != m_env)
            {
                if (SQL_NULL_HANDLE != m_dbc)
                {
                    m_api.m_disconnect(m_dbc);
                    m_api.m_free(SQL_HANDLE_DBC, m_dbc);
                }
                m_api.m_free(SQL_HANDLE_ENV, m_env);
            }
        }

        /// An environment and a connection in the mode; false without a node.
        bool Start(const Api& in_api, const std::string& in_connection)
        {
            m_api = in_api;
            m_connection = in_connection;
            EXPECT_EQ(SQL_SUCCESS, m_api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
            EXPECT_EQ(SQL_SUCCESS,
                      m_api.m_setEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            return Connect();
        }

        bool Connect()
        {
            if (SQL_NULL_HANDLE == m_env)
            {
                EXPECT_EQ(SQL_SUCCESS, m_api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
                EXPECT_EQ(SQL_SUCCESS, m_api.m_setEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                                          reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            }
            if (SQL_NULL_HANDLE == m_dbc)
            {
                EXPECT_EQ(SQL_SUCCESS, m_api.m_alloc(SQL_HANDLE_DBC, m_env, &m_dbc));
            }
            if (m_connected)
            {
                return true;
            }
            std::string text = m_connection;
            m_connected = SQL_SUCCEEDED(m_api.m_connect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
            return m_connected;
        }

        std::string State(SQLSMALLINT in_type, SQLHANDLE in_handle, std::string* out_text = nullptr)
        {
            return QuarnTest::FirstState(m_api, in_type, in_handle, out_text);
        }

        /// A failure of the other thread's call: what the close may leave it.
        void Note(const char* in_call, SQLRETURN in_rc, SQLSMALLINT in_type, SQLHANDLE in_handle)
        {
            if (SQL_SUCCEEDED(in_rc) || (SQL_NO_DATA == in_rc) || (SQL_INVALID_HANDLE == in_rc))
            {
                return;
            }
            const std::string state = State(in_type, in_handle);
            std::lock_guard<std::mutex> lock(m_lock);
            m_seen.insert(std::string(in_call) + " " + state);
            // HY008: the third thread's cancel reached the call.
            const bool cancelled = m_thirdThread && ("HY008" == state);
            if (("HY010" != state) && ("08003" != state) && ("(none)" != state) && !cancelled)
            {
                ADD_FAILURE() << in_call << " answered " << in_rc << " with " << state;
            }
        }

        /// One call of the other thread, and the reading of its diagnostics:
        /// with the driver alone always, beside the close; through unixODBC
        /// only until the close has begun, and never while it begins (the
        /// gate). False where the call was not made.
        template <typename Call>
        bool Gated(Call&& in_call)
        {
            if (m_callsAfterClose)
            {
                in_call();
                return true;
            }
            std::shared_lock<std::shared_mutex> gate(m_gate);
            if (m_closing.load())
            {
                return false;
            }
            in_call();
            return true;
        }

        /// The close begins: through unixODBC once the other thread's call has ended.
        void BeginClose()
        {
            if (m_callsAfterClose)
            {
                m_closing.store(true);
                return;
            }
            std::unique_lock<std::shared_mutex> gate(m_gate);
            m_closing.store(true);
        }

        /// The other thread's work on the statement: prepare, execute, every row.
        void Work(SQLHANDLE in_statement)
        {
            std::string text = "SELECT order_id, status FROM quarn_demo.orders";
            SQLRETURN prepared = SQL_ERROR;
            if (!Gated([&] {
                    prepared = m_api.m_prepare(in_statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
                    Note("SQLPrepare", prepared, SQL_HANDLE_STMT, in_statement);
                })
                || !SQL_SUCCEEDED(prepared))
            {
                return;
            }
            SQLRETURN executed = SQL_ERROR;
            if (!Gated([&] {
                    executed = m_api.m_execute(in_statement);
                    Note("SQLExecute", executed, SQL_HANDLE_STMT, in_statement);
                }))
            {
                return;
            }
            SQLRETURN fetched = SQL_SUCCEEDED(executed) ? SQL_SUCCESS : SQL_NO_DATA;
            while (SQL_SUCCEEDED(fetched))
            {
                if (!Gated([&] {
                        fetched = m_api.m_fetch(in_statement);
                        Note("SQLFetch", fetched, SQL_HANDLE_STMT, in_statement);
                    }))
                {
                    return;
                }
            }
        }

        /// One call of the close, tried again while it answers HY010 (another call still runs).
        void UntilDone(const char* in_name, SQLSMALLINT in_type, SQLHANDLE in_handle, const std::function<SQLRETURN()>& in_call)
        {
            while (true)
            {
                const SQLRETURN rc = in_call();
                if (SQL_SUCCESS == rc)
                {
                    return;
                }
                ASSERT_EQ(SQL_ERROR, rc) << in_name;
                // The other thread's next call on the handle (its statement's allocation) clears the records.
                const std::string state = State(in_type, in_handle);
                if ("(none)" != state)
                {
                    ASSERT_EQ("HY010", state) << in_name;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }

        /// The close, tried again while it answers HY010 (the other call still runs).
        void CloseOnce(Close in_close, SQLHANDLE in_statement)
        {
            if (Close::FREE_ENVIRONMENT == in_close)
            {
                UntilDone("SQLDisconnect", SQL_HANDLE_DBC, m_dbc, [&] { return m_api.m_disconnect(m_dbc); });
                UntilDone("SQLFreeHandle(SQL_HANDLE_DBC)", SQL_HANDLE_DBC, m_dbc,
                          [&] { return m_api.m_free(SQL_HANDLE_DBC, m_dbc); });
                UntilDone("SQLFreeHandle(SQL_HANDLE_ENV)", SQL_HANDLE_ENV, m_env,
                          [&] { return m_api.m_free(SQL_HANDLE_ENV, m_env); });
                m_connected = false;
                m_dbc = SQL_NULL_HANDLE;
                m_env = SQL_NULL_HANDLE;
                return;
            }
            while (true)
            {
                SQLRETURN rc = SQL_SUCCESS;
                SQLSMALLINT type = SQL_HANDLE_DBC;
                SQLHANDLE handle = m_dbc;
                if (Close::FREE_STATEMENT == in_close)
                {
                    type = SQL_HANDLE_STMT;
                    handle = in_statement;
                    rc = m_api.m_free(SQL_HANDLE_STMT, in_statement);
                }
                else
                {
                    // unixODBC frees only a connection that is disconnected; the
                    // driver itself frees a connected one, closing it.
                    const bool freeConnected = (Close::FREE_CONNECTION == in_close) && m_freeConnected;
                    rc = freeConnected ? SQL_SUCCESS : m_api.m_disconnect(m_dbc);
                    if ((SQL_SUCCESS == rc) && (Close::FREE_CONNECTION == in_close))
                    {
                        rc = m_api.m_free(SQL_HANDLE_DBC, m_dbc);
                    }
                }
                if (SQL_SUCCESS == rc)
                {
                    m_connected = (Close::FREE_STATEMENT == in_close);
                    if (Close::FREE_CONNECTION == in_close)
                    {
                        m_dbc = SQL_NULL_HANDLE;
                    }
                    return;
                }
                const std::string state = State(type, handle);
                ASSERT_EQ(SQL_ERROR, rc) << Name(in_close);
                // The other thread's next call on the statement clears its records.
                if ((Close::FREE_STATEMENT != in_close) || ("(none)" != state))
                {
                    ASSERT_EQ("HY010", state) << Name(in_close);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }

        /// The rounds of one close: the other thread starts its work, the close follows 0 to 3 ms later.
        void Rounds(Close in_close, int in_rounds)
        {
            SCOPED_TRACE(Name(in_close));
            QuarnTest::RunWithin(Name(in_close), [&] {
                for (int round = 0; round < in_rounds; ++round)
                {
                    ASSERT_TRUE(Connect()) << "round " << round;
                    SQLHANDLE statement = SQL_NULL_HANDLE;
                    if (Close::FREE_STATEMENT == in_close)
                    {
                        ASSERT_EQ(SQL_SUCCESS, m_api.m_alloc(SQL_HANDLE_STMT, m_dbc, &statement));
                    }
                    const SQLHANDLE connection = m_dbc;
                    m_closing.store(false);
                    m_working.store(true);
                    m_shared.store(statement);
                    std::thread other([&, statement, connection] {
                        SQLHANDLE own = statement;
                        if (SQL_NULL_HANDLE == own)
                        {
                            SQLRETURN allocated = SQL_ERROR;
                            if (!Gated([&] {
                                    allocated = m_api.m_alloc(SQL_HANDLE_STMT, connection, &own);
                                    Note("SQLAllocHandle", allocated, SQL_HANDLE_DBC, connection);
                                })
                                || !SQL_SUCCEEDED(allocated))
                            {
                                m_working.store(false);
                                return;
                            }
                        }
                        if (SQL_NULL_HANDLE != own)
                        {
                            m_shared.store(own);
                            Work(own);
                            if (m_thirdThread)
                            {
                                // Tried once, as applications do: the third thread's short
                                // calls are waited for, and a close that took the statement
                                // first leaves an invalid handle.
                                const SQLRETURN freed = m_api.m_free(SQL_HANDLE_STMT, own);
                                if ((SQL_SUCCESS != freed) && (SQL_INVALID_HANDLE != freed))
                                {
                                    ADD_FAILURE() << "SQLFreeHandle(SQL_HANDLE_STMT) answered " << freed << " with "
                                                  << State(SQL_HANDLE_STMT, own);
                                }
                            }
                        }
                        m_working.store(false);
                    });
                    // The watchdog and the logger: short calls on the other thread's statement, from a third.
                    std::thread third;
                    if (m_thirdThread)
                    {
                        third = std::thread([&] {
                            while (m_working.load())
                            {
                                const SQLHANDLE shared = m_shared.load();
                                if (SQL_NULL_HANDLE == shared)
                                {
                                    std::this_thread::yield();
                                    continue;
                                }
                                const SQLRETURN cancelled = m_api.m_cancel(shared);
                                EXPECT_TRUE(SQL_SUCCEEDED(cancelled) || (SQL_INVALID_HANDLE == cancelled)) << cancelled;
                                SQLCHAR state[6] = {};
                                SQLINTEGER native = 0;
                                SQLSMALLINT length = 0;
                                const SQLRETURN read = m_api.m_diagRec(SQL_HANDLE_STMT, shared, 1, state, &native,
                                                                       nullptr, 0, &length);
                                EXPECT_TRUE(SQL_SUCCEEDED(read) || (SQL_NO_DATA == read) || (SQL_INVALID_HANDLE == read))
                                    << read;
                            }
                        });
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds((round % 4) * 1000));
                    BeginClose();
                    CloseOnce(in_close, statement);
                    other.join();
                    if (third.joinable())
                    {
                        third.join();
                    }
                    if (::testing::Test::HasFatalFailure())
                    {
                        return;
                    }
                }
            });
        }

        /// in_direct: the driver library alone (calls go on after the close,
        /// and a connected connection is freed).
        void Run(const Api& in_api, const std::string& in_connection, bool in_direct)
        {
            m_freeConnected = in_direct;
            m_callsAfterClose = in_direct;
            for (const int mode : {0, 2})
            {
                SCOPED_TRACE("QueryMode=" + std::to_string(mode));
                TearDown();
                m_env = SQL_NULL_HANDLE;
                m_dbc = SQL_NULL_HANDLE;
                m_connected = false;
                if (!Start(in_api, in_connection + ";QueryMode=" + std::to_string(mode)))
                {
                    std::string text;
                    const std::string state = State(SQL_HANDLE_DBC, m_dbc, &text);
                    GTEST_SKIP() << "no Cassandra node to connect to: " << state << " " << text;
                }
                for (const Close close : {Close::DISCONNECT, Close::FREE_STATEMENT, Close::FREE_CONNECTION})
                {
                    Rounds(close, 100);
                }
                if (in_direct)
                {
                    m_thirdThread = true;
                    Rounds(Close::FREE_ENVIRONMENT, 100);
                    m_thirdThread = false;
                }
            }
            for (const std::string& seen : m_seen)
            {
                std::printf("the other thread saw: %s\n", seen.c_str());
            }
        }

        Api m_api;
        std::string m_connection;
        bool m_freeConnected = false;
        bool m_callsAfterClose = false;
        bool m_connected = false;
        bool m_thirdThread = false;
        std::atomic<bool> m_working{false};
        std::atomic<SQLHANDLE> m_shared{SQL_NULL_HANDLE};
        std::atomic<bool> m_closing{false};
        std::shared_mutex m_gate;
        SQLHANDLE m_env = SQL_NULL_HANDLE;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
        std::mutex m_lock;
        std::set<std::string> m_seen;
    };

    using QuarnTest::DirectConnectionString;
}

using namespace ConcurrentCloseTestDetail;

TEST_F(ConcurrentCloseTest, ClosingThroughTheDriverManagerBesideAnotherThreadsWork)
{
    Run(QuarnTest::DriverManagerApi(), "DSN=QuarnPlainSerialisedDSN", false);
}

TEST_F(ConcurrentCloseTest, ClosingTheDriverDirectlyBesideAnotherThreadsWork)
{
    Api api;
    DirectlyLoaded(api);
    Run(api, DirectConnectionString(), true);
}
