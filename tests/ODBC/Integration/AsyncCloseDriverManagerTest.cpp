// SQLFreeStmt(SQL_CLOSE) on a statement whose asynchronous SELECT still
// runs, as an application that gives up on a query closes it early: the
// close answers HY010 with its record (a function sequence error, the
// execution still running), and once the execution has been polled to its
// end the statement reads its rows and closes.  The same after a thread
// that polled the execution was cancelled (pthread_cancel) between its
// polls, as a watchdog cancels a stuck worker: another thread finds the
// statement as the cancelled one left it.  Loaded directly (the driver's
// own answer) and through unixODBC, which answers the close itself: it
// keeps the statement's state and refuses the close before the driver
// sees it.
#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include <sql.h>
#include <sqlext.h>

#include "DriverApi.h"

namespace AsyncCloseTestDetail
{
    SQLCHAR g_query[] = "SELECT keyspace_name, table_name, column_name FROM system_schema.columns";

    struct Loading
    {
        const char* m_name;
        bool m_direct;
    };

    void PrintTo(const Loading& in_loading, std::ostream* io_stream)
    {
        *io_stream << in_loading.m_name;
    }

    std::string FirstState(const QuarnTest::DriverApi& in_api, SQLHANDLE in_stmt)
    {
        return QuarnTest::FirstState(in_api, SQL_HANDLE_STMT, in_stmt);
    }

    /// The execution polled while it answers SQL_STILL_EXECUTING (bounded).
    SQLRETURN PollToEnd(const QuarnTest::DriverApi& in_api, SQLHANDLE in_stmt)
    {
        SQLRETURN rc = SQL_STILL_EXECUTING;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((SQL_STILL_EXECUTING == rc) && (std::chrono::steady_clock::now() < limit))
        {
            rc = in_api.m_execDirect(in_stmt, g_query, SQL_NTS);
            if (SQL_STILL_EXECUTING == rc)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return rc;
    }

    struct Poller
    {
        const QuarnTest::DriverApi* m_api = nullptr;
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        std::atomic<int> m_polls{0};
        std::atomic<bool> m_ended{false};
    };

    /// Polls until cancelled: the thread's own cancellation point is the
    /// pause between polls (through unixODBC) or the end of a poll (loaded
    /// directly).  Should the execution end first, the thread ends too.
    void* Poll(void* in_poller)
    {
        Poller& poller = *static_cast<Poller*>(in_poller);
        while (SQL_STILL_EXECUTING == poller.m_api->m_execDirect(poller.m_stmt, g_query, SQL_NTS))
        {
            poller.m_polls.fetch_add(1);
            const timespec pause{0, 200000};
            ::nanosleep(&pause, nullptr);
        }
        poller.m_ended.store(true);
        return nullptr;
    }

    class AsyncCloseTest : public ::testing::TestWithParam<Loading>
    {
    protected:
        void SetUp() override
        {
            if (GetParam().m_direct)
            {
                const std::string missing = QuarnTest::LoadDriverApi(QUARN_DRIVER_LIBRARY, m_api);
                ASSERT_EQ("", missing) << "the driver library lacks exports";
            }
            else
            {
                m_api = QuarnTest::DriverManagerApi();
            }
            ASSERT_TRUE(SQL_SUCCEEDED(m_api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)));
            m_api.m_setEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            ASSERT_TRUE(SQL_SUCCEEDED(m_api.m_alloc(SQL_HANDLE_DBC, m_env, &m_dbc)));
            std::string text = GetParam().m_direct ? QuarnTest::DirectConnectionString() : "DSN=QuarnPlainDSN";
            if (!SQL_SUCCEEDED(m_api.m_connect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            {
                GTEST_SKIP() << "no Cassandra node to connect to";
            }
            m_connected = true;
            ASSERT_TRUE(SQL_SUCCEEDED(m_api.m_alloc(SQL_HANDLE_STMT, m_dbc, &m_stmt)));
            ASSERT_TRUE(SQL_SUCCEEDED(m_api.m_setStmtAttr(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                           reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0)));
        }

        void TearDown() override
        {
            if (SQL_NULL_HANDLE != m_stmt)
            {
                m_api.m_free(SQL_HANDLE_STMT, m_stmt);
            }
            if (m_connected)
            {
                m_api.m_disconnect(m_dbc);
            }
            if (SQL_NULL_HANDLE != m_dbc)
            {
                m_api.m_free(SQL_HANDLE_DBC, m_dbc);
            }
            if (SQL_NULL_HANDLE != m_env)
            {
                m_api.m_free(SQL_HANDLE_ENV, m_env);
            }
        }

        /// While the execution may still run: the close is refused with its
        /// record; polled to its end, the execution's rows read and the
        /// statement closes.
        void ExpectCloseRefusedThenUsable(const std::string& in_when)
        {
            EXPECT_EQ(SQL_ERROR, m_api.m_freeStmt(m_stmt, SQL_CLOSE)) << in_when;
            EXPECT_EQ("HY010", FirstState(m_api, m_stmt)) << in_when;
            EXPECT_EQ(SQL_SUCCESS, PollToEnd(m_api, m_stmt)) << in_when << ": " << FirstState(m_api, m_stmt);
            EXPECT_EQ(SQL_SUCCESS, m_api.m_setStmtAttr(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                       reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0))
                << in_when;
            EXPECT_EQ(SQL_SUCCESS, m_api.m_fetch(m_stmt)) << in_when << ": " << FirstState(m_api, m_stmt);
            EXPECT_EQ(SQL_SUCCESS, m_api.m_freeStmt(m_stmt, SQL_CLOSE)) << in_when << ": " << FirstState(m_api, m_stmt);
            EXPECT_EQ(SQL_SUCCESS, m_api.m_setStmtAttr(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                       reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0))
                << in_when;
        }

        QuarnTest::DriverApi m_api;
        SQLHANDLE m_env = SQL_NULL_HANDLE;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        bool m_connected = false;
    };
}

using namespace AsyncCloseTestDetail;

TEST_P(AsyncCloseTest, CloseWhileTheExecutionRunsIsRefusedWithItsRecord)
{
    for (int run = 0; run < 5; ++run)
    {
        const SQLRETURN started = m_api.m_execDirect(m_stmt, g_query, SQL_NTS);
        ASSERT_EQ(SQL_STILL_EXECUTING, started) << "run " << run << ": " << FirstState(m_api, m_stmt);
        ExpectCloseRefusedThenUsable("run " + std::to_string(run));
    }
}

TEST_P(AsyncCloseTest, CloseAfterAPollingThreadWasCancelledIsRefusedWithItsRecord)
{
    for (int run = 0; run < 5; ++run)
    {
        ASSERT_EQ(SQL_STILL_EXECUTING, m_api.m_execDirect(m_stmt, g_query, SQL_NTS)) << FirstState(m_api, m_stmt);
        Poller poller;
        poller.m_api = &m_api;
        poller.m_stmt = m_stmt;
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(&thread, nullptr, &Poll, &poller));
        // Cancelled while it polls, once it has polled at least once.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((0 == poller.m_polls.load()) && !poller.m_ended.load() && (std::chrono::steady_clock::now() < limit))
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        pthread_cancel(thread);
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += 60;
        void* result = nullptr;
        ASSERT_EQ(0, pthread_timedjoin_np(thread, &result, &until)) << "the cancelled thread did not end";
        if (poller.m_ended.load())
        {
            // The execution ended before the cancel came: nothing is left running.
            EXPECT_EQ(SQL_SUCCESS, m_api.m_freeStmt(m_stmt, SQL_CLOSE)) << FirstState(m_api, m_stmt);
            continue;
        }
        EXPECT_EQ(PTHREAD_CANCELED, result);
        ExpectCloseRefusedThenUsable("run " + std::to_string(run) + ", after " +
                                     std::to_string(poller.m_polls.load()) + " polls");
    }
}

INSTANTIATE_TEST_SUITE_P(Loadings, AsyncCloseTest,
                         ::testing::Values(Loading{"Direct", true}, Loading{"ThroughDriverManager", false}),
                         [](const ::testing::TestParamInfo<Loading>& in_info) { return std::string(in_info.param.m_name); });
