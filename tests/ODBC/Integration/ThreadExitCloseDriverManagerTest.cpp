// Connections closed as their threads end, through unixODBC: held by a C++
// thread_local made before the thread's first call of the driver (so that
// it is destroyed after the driver's own thread-local storage of that
// thread), or by the destructor of a pthread key (which runs after all of
// it).  A thread ends by returning, or by its cancel (pthread_cancel) while
// it loops on calls of its connection's statement, at its own cancellation
// point between them: the destructors then run in the cancelled thread's
// exit.  Each run is a process of its own, its standard error kept: every
// close succeeds and nothing is printed, also not by the sanitizers' leak
// check at the child's exit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "ChildWithErrors.h"

namespace ThreadExitCloseTestDetail
{
    constexpr int NO_NODE = 77;
    constexpr int THREADS = 8;

    enum class Holder
    {
        THREAD_LOCAL,
        PTHREAD_KEY
    };

    SQLHENV g_environment = SQL_NULL_HANDLE;
    std::atomic<int> g_opened{0};
    std::atomic<int> g_closed{0};
    std::atomic<int> g_failed{0};

    /// A connection with a statement that read a row, closed by Close.
    struct Held
    {
        SQLHDBC m_dbc = SQL_NULL_HANDLE;
        SQLHSTMT m_stmt = SQL_NULL_HANDLE;

        bool Open()
        {
            SQLAllocHandle(SQL_HANDLE_DBC, g_environment, &m_dbc);
            SQLCHAR text[] = "DSN=QuarnPlainDSN";
            if (!SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr,
                                                SQL_DRIVER_NOPROMPT)))
            {
                SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
                m_dbc = SQL_NULL_HANDLE;
                return false;
            }
            SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt);
            SQLCHAR query[] = "SELECT release_version FROM system.local";
            if (!SQL_SUCCEEDED(SQLExecDirect(m_stmt, query, SQL_NTS)) || !SQL_SUCCEEDED(SQLFetch(m_stmt)))
            {
                g_failed.fetch_add(1);
            }
            g_opened.fetch_add(1);
            return true;
        }

        void Close()
        {
            if (SQL_NULL_HANDLE == m_dbc)
            {
                return;
            }
            const bool freedStatement = SQL_SUCCESS == SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            const bool disconnected = SQL_SUCCESS == SQLDisconnect(m_dbc);
            const bool freedConnection = SQL_SUCCESS == SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = SQL_NULL_HANDLE;
            (freedStatement && disconnected && freedConnection ? g_closed : g_failed).fetch_add(1);
        }

        ~Held()
        {
            Close();
        }
    };

    enum class End
    {
        RETURN,
        CANCEL
    };

    thread_local Held t_held;
    pthread_key_t g_key;

    void CloseHeld(void* in_held)
    {
        Held* held = static_cast<Held*>(in_held);
        held->Close();
        delete held;
    }

    struct Start
    {
        Holder m_holder = Holder::THREAD_LOCAL;
        End m_end = End::RETURN;
        std::atomic<bool>* m_noNode = nullptr;
        std::atomic<int>* m_ready = nullptr;
    };

    /// Opens the thread's held connection; to be cancelled, loops on its
    /// statement with a cancellation point of its own between the calls.
    void* ThreadBody(void* in_start)
    {
        const Start& start = *static_cast<const Start*>(in_start);
        // The thread_local is made (its destructor registered) here, before
        // the driver's thread-local storage of this thread.
        Held* held = (Holder::THREAD_LOCAL == start.m_holder) ? &t_held : new Held;
        if (Holder::PTHREAD_KEY == start.m_holder)
        {
            ::pthread_setspecific(g_key, held);
        }
        if (!held->Open())
        {
            start.m_noNode->store(true);
        }
        start.m_ready->fetch_add(1);
        while ((End::CANCEL == start.m_end) && (SQL_NULL_HANDLE != held->m_stmt))
        {
            SQLCHAR query[] = "SELECT release_version FROM system.local";
            SQLFreeStmt(held->m_stmt, SQL_CLOSE);
            if (!SQL_SUCCEEDED(SQLExecDirect(held->m_stmt, query, SQL_NTS)) || !SQL_SUCCEEDED(SQLFetch(held->m_stmt)))
            {
                g_failed.fetch_add(1);
            }
            pthread_testcancel();
        }
        return nullptr;
    }

    /// In the child: THREADS threads each open a connection that their end
    /// closes; the child's exit code says how that went.
    [[noreturn]] void ChildBody(Holder in_holder, End in_end)
    {
        ::pthread_key_create(&g_key, &CloseHeld);
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_environment);
        SQLSetEnvAttr(g_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        std::atomic<bool> noNode{false};
        std::atomic<int> ready{0};
        const Start start{in_holder, in_end, &noNode, &ready};
        std::vector<pthread_t> threads(THREADS);
        for (pthread_t& thread : threads)
        {
            ::pthread_create(&thread, nullptr, &ThreadBody, const_cast<Start*>(&start));
        }
        while (ready.load() < THREADS)
        {
            std::this_thread::yield();
        }
        for (pthread_t& thread : threads)
        {
            if (End::CANCEL == in_end)
            {
                ::pthread_cancel(thread);
            }
            ::pthread_join(thread, nullptr);
        }
        if (noNode.load())
        {
            ::_exit(NO_NODE);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, g_environment);
        const bool allClosed = (THREADS == g_opened.load()) && (THREADS == g_closed.load()) && (0 == g_failed.load());
        std::fflush(nullptr);
        // A normal exit, so that a leak check of the sanitizers runs.
        std::exit(allClosed ? 0 : 1);
    }

    QuarnTest::ChildOutcome RunInChild(Holder in_holder, End in_end)
    {
        // Bounded only to end a hang: the child ends within seconds.
        return QuarnTest::RunInChildReadingErrors([in_holder, in_end] { ChildBody(in_holder, in_end); },
                                                  std::chrono::seconds(120));
    }
}

using namespace ThreadExitCloseTestDetail;

TEST(ThreadExitCloseTest, ConnectionsClosedByThreadExitDestructorsCloseQuietly)
{
    for (End end : {End::RETURN, End::CANCEL})
    {
        for (Holder holder : {Holder::THREAD_LOCAL, Holder::PTHREAD_KEY})
        {
            const std::string name = std::string((Holder::THREAD_LOCAL == holder) ? "thread_local holder"
                                                                                  : "pthread key destructor")
                                     + ((End::CANCEL == end) ? ", the thread cancelled" : "");
            const QuarnTest::ChildOutcome outcome = RunInChild(holder, end);
            ASSERT_TRUE(outcome.m_ended) << name << ": the child did not end; standard error:\n" << outcome.m_errors;
            if (WIFEXITED(outcome.m_status) && (NO_NODE == WEXITSTATUS(outcome.m_status)))
            {
                GTEST_SKIP() << "no Cassandra node to connect to (DSN=QuarnPlainDSN)";
            }
            EXPECT_TRUE(WIFEXITED(outcome.m_status) && (0 == WEXITSTATUS(outcome.m_status)))
                << name << ": a close failed or the child ended abnormally (status " << outcome.m_status << ")";
            EXPECT_EQ("", outcome.m_errors) << name;
        }
    }
}
