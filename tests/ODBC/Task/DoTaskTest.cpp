// The dispatch of task-capable calls over a task class of the test's own on
// a connection: polling a posted task to completion, refusing another
// function while one is pending, kinds that never run asynchronously, one
// call at a time per handle in every mode, failures on the worker, freeing
// a handle under a running task, and a post the pool refuses.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "ODBC/Connection/Connection.h"
#include "ODBC/Task/DoTask.h"
#include "ODBCTestFixture.h"

using namespace Quarn::ODBC;
using namespace QuarnOdbcTest;

namespace DoTaskTestDetail
{
    /// What the test's bodies do: wait for the gate, count how many run at once, fail as told.
    struct Work
    {
        // Guards the fields below against bodies on other threads. The tests touch the counts and
        // m_failure directly only while no body runs.
        std::mutex m_lock;
        // Signalled both when a body has entered and when the gate moves. Waiters with different
        // conditions share it, so it is notified with notify_all.
        std::condition_variable m_changed;
        bool m_open = true;
        // Bodies that have entered and not yet passed the gate, those waiting at it included.
        int m_running = 0;
        int m_mostAtOnce = 0;
        int m_runs = 0;
        enum Failure
        {
            NONE,
            NO_MEMORY,
            ERROR_EXCEPTION
        } m_failure = NONE;

        // The one Work outlives each test, so counts and a failure set by an earlier test would
        // otherwise carry over.
        void Reset()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
            m_running = m_mostAtOnce = m_runs = 0;
            m_failure = NONE;
        }

        void SetOpen(bool in_open)
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = in_open;
            m_changed.notify_all();
        }

        // Counts itself in, waits at the gate, then posts a warning and throws if a failure is
        // set. The connection is touched only in that failing case.
        void Do(Connection& io_connection)
        {
            std::unique_lock<std::mutex> lock(m_lock);
            ++m_runs;
            // The increment comes first, so a lone body records 1 and a second one entering before
            // the first has left records 2.
            m_mostAtOnce = std::max(m_mostAtOnce, ++m_running);
            m_changed.notify_all();
            // The wait gives up the lock, which lets SetOpen move the gate and lets another body
            // enter and be counted.
            m_changed.wait(lock, [this] { return m_open; });
            --m_running;
            // Copied while the lock is still held, since the rest runs without it.
            const Failure failure = m_failure;
            lock.unlock();
            if (NONE != failure)
            {
                // Posted ahead of the throw so that a test can tell whether the failure's record
                // replaces earlier ones or joins them.
                io_connection.GetDiagManager().PostWarning(Quarn::Support::DIAG_GENERAL_WARNING, 1, u"GenErr");
            }
            if (NO_MEMORY == failure)
            {
                throw std::bad_alloc();
            }
            if (ERROR_EXCEPTION == failure)
            {
                throw Quarn::Support::ErrorException(Quarn::Support::DIAG_INVALID_CURSOR_STATE, 1, u"GenErr");
            }
        }

        // Close the gate before posting the work: through an open gate a body can enter and leave
        // before this looks, and m_running is back at 0.
        void WaitForRunning(int in_count)
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return m_running >= in_count; });
        }
    };

    // The task's bodies are static functions with no way to the fixture, so they and the tests
    // meet in this one object.
    Work& TheWork()
    {
        static Work work;
        return work;
    }

    // The task class handed to DoTask. The parameters give the same bodies different kinds and
    // function ids, so a call of one instance can meet a pending task of another.
    template <quarn_uint32 KIND, SQLUSMALLINT FUNCTION>
    struct TestTask
    {
        typedef Connection THandle;
        static constexpr quarn_uint32 ASYNC_ID = KIND;
        static constexpr SQLUSMALLINT FUNCTION_ID = FUNCTION;
        static constexpr const char* TASK_NAME = "TestTask";

        // What one call passes in. m_output must point to an int, since both the synchronous body
        // and Complete write through it.
        struct Arguments
        {
            SQLRETURN m_result = SQL_SUCCESS;
            int* m_output = nullptr;
        };

        // The worker's own copy. It takes the result to answer with but not the caller's output
        // pointer: the posting call has returned by then, and the output goes to whichever call
        // collects the task.
        struct StoredArguments
        {
            explicit StoredArguments(Arguments& in_arguments) : m_result(in_arguments.m_result) {}
            SQLRETURN m_result;
            int m_output = 0;
        };

        static HandleUse<Connection> Find(Driver* in_driver, SQLHANDLE in_handle) { return in_driver->UseConnection(in_handle); }

        // Writes 1 where the worker's body writes 2, so the output tells a test which path ran.
        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments& io_arguments)
        {
            TheWork().Do(io_connection);
            *io_arguments.m_output = 1;
            return io_arguments.m_result;
        }

        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments& io_stored)
        {
            TheWork().Do(io_connection);
            io_stored.m_output = 2;
            return io_stored.m_result;
        }

        // Runs in the collecting call and copies the worker's output to that call's pointer. The
        // cast is unchecked, so the task must be one posted for this same TestTask.
        static SQLRETURN Complete(ODBCTask& in_task, Arguments& io_arguments, SQLRETURN in_result)
        {
            *io_arguments.m_output = static_cast<ODBCTaskT<Connection, TestTask>&>(in_task).GetStored().m_output;
            return in_result;
        }
    };

    typedef TestTask<ASYNC_SQLEXECUTE, SQL_API_SQLEXECUTE> ExecuteTask;
    typedef TestTask<ASYNC_SQLFETCH, SQL_API_SQLFETCH> FetchTask;
    // A kind that AsyncConfig does not allow, so it runs on the caller's thread even on an
    // asynchronous connection.
    typedef TestTask<ASYNC_SQLNUMPARAMS, SQL_API_SQLNUMPARAMS> NumParamsTask;

    class DoTaskTest : public OdbcFixture
    {
    protected:
        void SetUp() override
        {
            OdbcFixture::SetUp();
            TheWork().Reset();
        }

        // Opens the gate first, so that a body left waiting by a failed test can end before the
        // handles are torn down.
        void TearDown() override
        {
            TheWork().SetOpen(true);
            OdbcFixture::TearDown();
        }

        // Allocates an environment and a connection without connecting, and sets the mode on the
        // object directly instead of through an attribute call.
        SQLHANDLE Open(bool in_async)
        {
            m_env = AllocEnv();
            const SQLHANDLE connection = AllocConnection(m_env);
            Object(connection).SetExecutionModeAtomic(in_async);
            return connection;
        }

        static Connection& Object(SQLHANDLE in_handle)
        {
            return *Driver::GetInstanceUnlocked()->GetConnection(in_handle);
        }

        // in_result counts only in a call that starts work. A call that collects answers with the
        // result stored when the task was posted.
        template <typename T>
        static SQLRETURN Call(SQLHANDLE in_handle, int& out_output, SQLRETURN in_result = SQL_SUCCESS)
        {
            typename T::Arguments arguments;
            arguments.m_result = in_result;
            arguments.m_output = &out_output;
            return DoTask<T>("SQLExecute", in_handle, arguments);
        }

        // Ends after 10000 tries with SQL_STILL_EXECUTING. Call it only while a task is pending,
        // since with none the first call would start new work.
        template <typename T>
        static SQLRETURN PollToEnd(SQLHANDLE in_handle, int& out_output)
        {
            SQLRETURN rc = SQL_STILL_EXECUTING;
            for (int i = 0; i < 10000 && SQL_STILL_EXECUTING == rc; ++i)
            {
                rc = Call<T>(in_handle, out_output);
                if (SQL_STILL_EXECUTING == rc)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            return rc;
        }

        SQLHANDLE m_env = SQL_NULL_HANDLE;
    };
}

using namespace DoTaskTestDetail;

TEST_F(DoTaskTest, APostedTaskIsPolledToItsResult)
{
    const SQLHANDLE connection = Open(true);
    TheWork().SetOpen(false);
    int output = 0;
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecuteTask>(connection, output, SQL_SUCCESS_WITH_INFO));
    // Makes sure the next call meets a body that is running, not one still queued.
    TheWork().WaitForRunning(1);
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecuteTask>(connection, output));
    EXPECT_EQ(0, output);

    // Another function meanwhile is refused with HY010; the task goes on.
    int other = 0;
    EXPECT_EQ(SQL_ERROR, Call<FetchTask>(connection, other));
    EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, connection));

    TheWork().SetOpen(true);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, PollToEnd<ExecuteTask>(connection, output));
    EXPECT_EQ(2, output) << "the worker's output reaches the collecting call";
    EXPECT_EQ(nullptr, Object(connection).GetTask());

    // A further call starts new work.
    output = 0;
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecuteTask>(connection, output));
    EXPECT_EQ(SQL_SUCCESS, PollToEnd<ExecuteTask>(connection, output));
    // One run for each of the two posted tasks: neither the polls nor the refused fetch ran a
    // body.
    EXPECT_EQ(2, TheWork().m_runs);
}

TEST_F(DoTaskTest, SomeKindsAndSomeHandlesNeverRunAsynchronously)
{
    EXPECT_FALSE(AsyncConfig::IsAsyncAllowed(ASYNC_SQLNUMPARAMS));
    EXPECT_FALSE(AsyncConfig::IsAsyncAllowed(ASYNC_SQLNUMRESULTCOLS));
    EXPECT_TRUE(AsyncConfig::IsAsyncAllowed(ASYNC_SQLBROWSECONNECT));
    EXPECT_TRUE(AsyncConfig::IsAsyncAllowed(ASYNC_SQLTABLES));
    // Kinds are below ASYNC_MAX_ID. One past the range ends the process, and the text is looked
    // for in what it prints as it dies.
    EXPECT_DEATH(AsyncConfig::IsAsyncAllowed(32), "ASYNC_MAX_ID");

    const SQLHANDLE connection = Open(true);
    int output = 0;
    EXPECT_EQ(SQL_SUCCESS, Call<NumParamsTask>(connection, output));
    EXPECT_EQ(1, output) << "ran on the caller's thread";

    Object(connection).SetExecutionModeAtomic(false);
    EXPECT_EQ(SQL_SUCCESS, Call<ExecuteTask>(connection, output));
    EXPECT_EQ(1, output);
}

TEST_F(DoTaskTest, OneCallAtATimeRunsOnAHandleInEveryMode)
{
    for (const char* settings : {"", "DisableOdbcAsyncExecution=1\n"})
    {
        // Set before Open, because the driver reads its settings when it starts. Freeing the
        // environment at the end of each pass lets the next one start it again.
        UseSettings(settings);
        TheWork().Reset();
        // With asynchronous execution disabled for the process, the enabled handle runs synchronously.
        const SQLHANDLE connection = Open(0 != std::strlen(settings));
        TheWork().SetOpen(false);
        std::vector<std::thread> threads;
        std::atomic<int> successes{0};
        for (int t = 0; t < 3; ++t)
        {
            threads.emplace_back([&] {
                int output = 0;
                if (SQL_SUCCESS == Call<ExecuteTask>(connection, output) && 1 == output)
                {
                    ++successes;
                }
            });
        }
        TheWork().WaitForRunning(1);
        // Gives the other two threads time to reach the call while the first body is held at the
        // gate. If they were let in, m_mostAtOnce would rise above 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        TheWork().SetOpen(true);
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        EXPECT_EQ(3, successes.load()) << settings;
        EXPECT_EQ(1, TheWork().m_mostAtOnce) << settings;
        EXPECT_EQ(3, TheWork().m_runs) << settings;
        FreeEnv(m_env);
    }
}

TEST_F(DoTaskTest, AFailureOnTheWorkerIsTheOnlyRecord)
{
    struct Case
    {
        Work::Failure m_failure;
        const char* m_state;
    };
    for (const Case& c : {Case{Work::NO_MEMORY, "HY001"}, Case{Work::ERROR_EXCEPTION, "24000"}})
    {
        const SQLHANDLE connection = Open(true);
        // Set before the post, since the worker may read it as soon as the task is queued.
        TheWork().m_failure = c.m_failure;
        int output = 0;
        EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecuteTask>(connection, output));
        EXPECT_EQ(SQL_ERROR, PollToEnd<ExecuteTask>(connection, output));
        EXPECT_EQ(c.m_state, States(SQL_HANDLE_DBC, connection)) << "the warning posted before the failure is gone";
        FreeEnv(m_env);
    }
}

TEST_F(DoTaskTest, AConnectionIsNotFreedUnderARunningTask)
{
    const SQLHANDLE connection = Open(true);
    TheWork().SetOpen(false);
    int output = 0;
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecuteTask>(connection, output));
    // The free below has to meet a body that is certainly running.
    TheWork().WaitForRunning(1);
    EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, connection)) << "on the handle the free was given";
    TheWork().SetOpen(true);
    // Done but never collected: freeing drops the task.
    while (!Object(connection).GetTask()->IsDone())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));

    // The environment is not freed under its connection's running task: it still has the connection.
    const SQLHANDLE second = AllocConnection(m_env);
    Object(second).SetExecutionModeAtomic(true);
    // The first task needed the gate open to finish, so it is closed again to hold the second
    // connection's body.
    TheWork().SetOpen(false);
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecuteTask>(second, output));
    TheWork().WaitForRunning(1);
    EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_ENV, m_env));
    EXPECT_EQ("HY010", States(SQL_HANDLE_ENV, m_env));
    TheWork().SetOpen(true);
    EXPECT_EQ(SQL_SUCCESS, PollToEnd<ExecuteTask>(second, output));
    FreeEnv(m_env);
    // One body for each connection: the refused frees and the polls ran none.
    EXPECT_EQ(2, TheWork().m_runs);
}

TEST_F(DoTaskTest, APostThePoolRefusesLeavesNoTaskBehind)
{
    const SQLHANDLE connection = Open(true);
    Quarn::Support::ThreadPool* pool = Quarn::Support::SingletonWrapperT<Quarn::Support::ThreadPool>::GetInstance();
    // A stopped pool makes the post fail. It is started again before the remaining checks because
    // the whole process shares it.
    pool->Stop();
    int output = 0;
    EXPECT_EQ(SQL_ERROR, Call<ExecuteTask>(connection, output));
    pool->Start();
    EXPECT_EQ(1u, Records(SQL_HANDLE_DBC, connection).size());
    EXPECT_EQ(nullptr, Object(connection).GetTask());
    // The handle is free for other work.
    Object(connection).SetExecutionModeAtomic(false);
    // A different function on purpose: an execute task left behind would have it refused with
    // HY010.
    EXPECT_EQ(SQL_SUCCESS, Call<FetchTask>(connection, output));
}
