// Threads cancelled inside driver calls, as a watchdog cancels a worker
// thread that takes too long: a thread per call on one connection, each
// with its own statement, its cancel made pending (pthread_cancel of
// itself) as it enters SQLPrepare or SQLTables, so that it acts at the
// call's end, the driver's cancellation point; beside it the same threads
// ending normally after the call.  The figures are what the process keeps
// per thread over CALLS threads after WARM_UP of them:
// "heap_KB_per_thread" (the C library's heap) and "resident_KB_per_thread"
// (/proc/self/statm), each the least of a few readings a moment apart at
// both ends.  The driver library is loaded directly;
// QUARN_BENCH_LIBRARY names another build's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <pthread.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "DriverLibrary.h"
#include "ProcessMemory.h"

namespace
{
    enum class Call
    {
        PREPARE,
        TABLES
    };

    /// How a thread's cancel comes: none (the thread ends after its
    /// call), made pending by the thread itself as it enters the call, or
    /// sent by another thread a moment after the call began.
    enum class Cancel
    {
        NONE,
        PENDING,
        SENT
    };

    struct Work
    {
        QuarnBench::DriverApi* m_api = nullptr;
        decltype(&::SQLPrepare) m_prepare = nullptr;
        decltype(&::SQLTables) m_tables = nullptr;
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        Call m_call = Call::PREPARE;
        Cancel m_cancel = Cancel::NONE;
        std::atomic<bool> m_entered{false};
        bool m_returned = false;
        // the prepares take m_texts texts in turn
        int m_number = 0;
        int m_texts = 64;
    };

    void* RunCall(void* in_work)
    {
        Work& work = *static_cast<Work*>(in_work);
        if (Cancel::PENDING == work.m_cancel)
        {
            ::pthread_cancel(::pthread_self());
        }
        work.m_entered.store(true);
        if (Call::PREPARE == work.m_call)
        {
            std::string text = "SELECT id, d FROM quarn_fixture.floats WHERE id = ? AND d > " +
                               std::to_string(work.m_number % work.m_texts);
            work.m_prepare(work.m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        }
        else
        {
            static char schema[] = "quarn_fixture";
            work.m_tables(work.m_stmt, nullptr, 0, reinterpret_cast<SQLCHAR*>(schema), SQL_NTS, nullptr, 0, nullptr,
                          0);
        }
        // Reached only where the cancel did not act inside the call; a cancel
        // sent late acts at the next cancellation point.
        work.m_returned = true;
        if (Cancel::SENT == work.m_cancel)
        {
            for (;;)
            {
                ::usleep(1000);
            }
        }
        return nullptr;
    }

    /// One thread's call; false where the thread could not be made.
    bool OneThread(Work& io_work, SQLHANDLE in_dbc, int& io_uncancelled, std::minstd_rand& io_random)
    {
        io_work.m_returned = false;
        io_work.m_entered.store(false);
        ++io_work.m_number;
        io_work.m_api->m_alloc(SQL_HANDLE_STMT, in_dbc, &io_work.m_stmt);
        pthread_t thread;
        if (0 != ::pthread_create(&thread, nullptr, RunCall, &io_work))
        {
            return false;
        }
        if (Cancel::SENT == io_work.m_cancel)
        {
            while (!io_work.m_entered.load())
            {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(io_random() % 1000));
            ::pthread_cancel(thread);
        }
        ::pthread_join(thread, nullptr);
        if ((Cancel::NONE != io_work.m_cancel) && io_work.m_returned)
        {
            ++io_uncancelled;
        }
        io_work.m_api->m_free(SQL_HANDLE_STMT, io_work.m_stmt);
        return true;
    }

    void CancelledThreads(benchmark::State& io_state, Call in_call)
    {
        QuarnBench::DriverApi api;
        void* library = QuarnBench::LoadDriver(QUARN_DRIVER_LIBRARY);
        Work work;
        if (!api.BindFrom(library) || !QuarnBench::Bind(library, "SQLPrepare", work.m_prepare) ||
            !QuarnBench::Bind(library, "SQLTables", work.m_tables))
        {
            io_state.SkipWithError("the driver library does not load");
            return;
        }
        work.m_api = &api;
        work.m_call = in_call;
        work.m_cancel = static_cast<Cancel>(io_state.range(0));
        work.m_texts = std::max(1, QuarnBench::Count("QUARN_BENCH_TEXTS", 64));
        std::minstd_rand random(7);
        const int warmUp = QuarnBench::Count("QUARN_BENCH_WARM_UP", 1000);
        const int calls = QuarnBench::Count("QUARN_BENCH_CALLS", 5000);
        SQLHANDLE env = SQL_NULL_HANDLE;
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        if (!QuarnBench::ConnectToNode(api, env, dbc))
        {
            io_state.SkipWithError("no node to connect to");
            return;
        }
        int uncancelled = 0;
        for (auto _ : io_state)
        {
            bool made = true;
            for (int i = 0; made && (i < warmUp); ++i)
            {
                made = OneThread(work, dbc, uncancelled, random);
            }
            const QuarnBench::ProcessMemory before = QuarnBench::ProcessMemory::Settled();
            for (int i = 0; made && (i < calls); ++i)
            {
                made = OneThread(work, dbc, uncancelled, random);
            }
            const QuarnBench::ProcessMemory after = QuarnBench::ProcessMemory::Settled();
            if (!made)
            {
                io_state.SkipWithError("a thread could not be made");
                break;
            }
            const double per = static_cast<double>(calls) * 1024.0;
            io_state.counters["heap_KB_per_thread"] = (after.m_heapBytes - before.m_heapBytes) / per;
            io_state.counters["resident_KB_per_thread"] = (after.m_residentBytes - before.m_residentBytes) / per;
            io_state.counters["threads"] = calls;
            // the threads whose cancel came after their call had returned
            io_state.counters["cancelled_after"] = uncancelled;
        }
        api.m_disconnect(dbc);
        api.m_free(SQL_HANDLE_DBC, dbc);
        api.m_free(SQL_HANDLE_ENV, env);
    }

    void BM_ThreadPerPrepare(benchmark::State& io_state)
    {
        CancelledThreads(io_state, Call::PREPARE);
    }

    void BM_ThreadPerTables(benchmark::State& io_state)
    {
        CancelledThreads(io_state, Call::TABLES);
    }
}

// One run each: the figure is the growth over the run, not a time.
// cancel 0: none, 1: pending as the call begins, 2: sent while it runs.
BENCHMARK(BM_ThreadPerPrepare)->ArgName("cancel")->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ThreadPerTables)->ArgName("cancel")->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
