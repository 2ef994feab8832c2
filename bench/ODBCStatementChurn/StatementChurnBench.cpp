// Statements allocated, run and freed on eight threads at once, the driver
// library called directly: each thread has its own connection, and each
// iteration of the benchmark runs STATEMENTS statements on every thread.
// "cpu_us_per_statement" (the process's user and system time over all the
// statements) is the figure to compare between builds (QUARN_BENCH_LIBRARY):
// what one thread's statement costs every other thread shows in it too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DriverLibrary.h"

namespace
{
    // Measures the processor time that short queries cost when several connections run them side
    // by side. The driver's functions are looked up at run time and kept as pointers here, and one
    // environment with a connection per thread is opened before timing begins. Each iteration
    // starts a fresh set of threads, which share the environment, these pointers and a failure
    // counter, and joins them before the second clock reading. The readings add up to one total
    // that is divided by the statements run. Teardown follows ODBC's order: disconnect, free the
    // connections, then free the environment.
    struct Api
    {
        decltype(&::SQLAllocHandle) m_alloc = nullptr;
        decltype(&::SQLFreeHandle) m_free = nullptr;
        decltype(&::SQLSetEnvAttr) m_setEnvAttr = nullptr;
        decltype(&::SQLDriverConnect) m_connect = nullptr;
        decltype(&::SQLDisconnect) m_disconnect = nullptr;
        decltype(&::SQLExecDirect) m_execDirect = nullptr;
        decltype(&::SQLFetch) m_fetch = nullptr;
    };

    using QuarnBench::Bind;

    // RUSAGE_SELF covers all threads of the process, including those already joined. The
    // microsecond parts may add up to more than a second without harm: 1 s 700000 us user and 0 s
    // 500000 us system give 1 + 1.2 = 2.2.
    double ProcessCpuSeconds()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
             + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }

    constexpr int THREADS = 8;
    constexpr int STATEMENTS = 1000;

    void BM_StatementPerQueryOnEightThreads(benchmark::State& io_state)
    {
        void* library = QuarnBench::LoadDriver(QUARN_DRIVER_LIBRARY);
        Api api;
        // The null test comes first, so Bind is not reached without a library, and the first name
        // that fails to bind ends the chain.
        if ((nullptr == library) || !Bind(library, "SQLAllocHandle", api.m_alloc) || !Bind(library, "SQLFreeHandle", api.m_free)
            || !Bind(library, "SQLSetEnvAttr", api.m_setEnvAttr) || !Bind(library, "SQLDriverConnect", api.m_connect)
            || !Bind(library, "SQLDisconnect", api.m_disconnect) || !Bind(library, "SQLExecDirect", api.m_execDirect)
            || !Bind(library, "SQLFetch", api.m_fetch))
        {
            io_state.SkipWithError("the driver library does not load");
            return;
        }
        SQLHANDLE env = SQL_NULL_HANDLE;
        api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // ODBC wants the version set before a connection handle is allocated. The attribute is an
        // integer, so its value travels in the pointer argument itself.
        api.m_setEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        std::string text = QuarnBench::NodeConnectionString();
        std::vector<SQLHANDLE> connections(THREADS, SQL_NULL_HANDLE);
        for (SQLHANDLE& dbc : connections)
        {
            api.m_alloc(SQL_HANDLE_DBC, env, &dbc);
            if (!SQL_SUCCEEDED(api.m_connect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                             nullptr, SQL_DRIVER_NOPROMPT)))
            {
                io_state.SkipWithError("no node to connect to");
                return;
            }
        }
        std::atomic<int> failures{0};
        // Captures by reference, so api and failures must outlive the threads; the join inside
        // each iteration ensures that. The query text is a local, which gives every thread its own
        // buffer.
        const auto run = [&](SQLHANDLE in_connection) {
            std::string query = "SELECT 1";
            for (int i = 0; i < STATEMENTS; ++i)
            {
                SQLHANDLE stmt = SQL_NULL_HANDLE;
                // The first call that fails ends this thread's run, so a thread adds at most one
                // failure per iteration.
                if (!SQL_SUCCEEDED(api.m_alloc(SQL_HANDLE_STMT, in_connection, &stmt))
                    || !SQL_SUCCEEDED(api.m_execDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))
                    || !SQL_SUCCEEDED(api.m_fetch(stmt)) || !SQL_SUCCEEDED(api.m_free(SQL_HANDLE_STMT, stmt)))
                {
                    ++failures;
                    return;
                }
            }
        };
        double cpu = 0;
        for (auto _ : io_state)
        {
            // Starting and joining the threads falls between the two readings, a cost spread over
            // 8 * 1000 = 8000 statements.
            const double before = ProcessCpuSeconds();
            std::vector<std::thread> threads;
            for (SQLHANDLE dbc : connections)
            {
                threads.emplace_back(run, dbc);
            }
            for (std::thread& thread : threads)
            {
                thread.join();
            }
            cpu += ProcessCpuSeconds() - before;
        }
        if (0 != failures.load())
        {
            io_state.SkipWithError("a statement failed");
        }
        // With 5 iterations this is 5 * 8 * 1000 = 40000; 2 s of processor time would then show as
        // 50 us per statement.
        const double statements = static_cast<double>(io_state.iterations()) * THREADS * STATEMENTS;
        io_state.counters["cpu_us_per_statement"] = 1e6 * cpu / statements;
        io_state.counters["statements"] = statements;
        for (SQLHANDLE dbc : connections)
        {
            api.m_disconnect(dbc);
            api.m_free(SQL_HANDLE_DBC, dbc);
        }
        api.m_free(SQL_HANDLE_ENV, env);
    }
}

// Wall time is reported because the benchmark's own thread mostly waits in join. Each repetition
// runs the whole function again, connecting included.
BENCHMARK(BM_StatementPerQueryOnEightThreads)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
