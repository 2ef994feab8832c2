// A connection per request on one environment, the way a service that
// connects for each request does: allocate, SQLDriverConnect with a DRIVER=
// string, disconnect and free, CONNECTS times.  The figures are the memory
// the process keeps per connection after the first WARM_UP ones (whatever
// the first connects make once is paid by then): "resident_KB_per_connect"
// from /proc/self/statm and "heap_KB_per_connect" from the C library's heap.
// Two ways in: the driver library loaded directly, and unixODBC's libodbc
// (which needs the driver registered: ODBCSYSINI=build/driver-odbc-tests,
// after ctest -R driver_odbc_config).  The EnvironmentPerRequest ones also
// allocate and free the environment around each connection, as a program
// that runs each request from a fresh start of its ODBC use does: the last
// environment's free stops the client library's threads, and the next
// connect starts them again, which "ms_per_connect" measures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include <sql.h>
#include <sqlext.h>

#include "DriverLibrary.h"
#include "ProcessMemory.h"

namespace
{
    void RunConnects(benchmark::State& io_state, void* in_library, bool in_environmentPerRequest)
    {
        QuarnBench::DriverApi api;
        if (!api.BindFrom(in_library))
        {
            io_state.SkipWithError("the library does not load");
            return;
        }
        const int warmUp = QuarnBench::Count("QUARN_BENCH_WARM_UP", 1000);
        const int connects = QuarnBench::Count("QUARN_BENCH_CONNECTS", 6000);
        std::string text = QuarnBench::Env("QUARN_BENCH_CONNECT", QuarnBench::NodeConnectionString().c_str());
        SQLHANDLE env = SQL_NULL_HANDLE;
        const auto newEnvironment = [&]() {
            api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
            api.m_setEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        };
        newEnvironment();
        const auto cycle = [&]() {
            if (in_environmentPerRequest)
            {
                api.m_free(SQL_HANDLE_ENV, env);
                newEnvironment();
            }
            SQLHANDLE dbc = SQL_NULL_HANDLE;
            api.m_alloc(SQL_HANDLE_DBC, env, &dbc);
            const bool connected = SQL_SUCCEEDED(api.m_connect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                                               SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
            if (connected)
            {
                api.m_disconnect(dbc);
            }
            api.m_free(SQL_HANDLE_DBC, dbc);
            return connected;
        };
        for (auto _ : io_state)
        {
            for (int i = 0; i < warmUp; ++i)
            {
                if (!cycle())
                {
                    io_state.SkipWithError("a connect failed (no node, or the driver is not registered)");
                    return;
                }
            }
            const QuarnBench::ProcessMemory before = QuarnBench::ProcessMemory::Now();
            const auto start = std::chrono::steady_clock::now();
            for (int i = warmUp; i < connects; ++i)
            {
                if (!cycle())
                {
                    io_state.SkipWithError("a connect failed");
                    return;
                }
            }
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            const QuarnBench::ProcessMemory after = QuarnBench::ProcessMemory::Now();
            const double measured = static_cast<double>(connects - warmUp);
            io_state.counters["ms_per_connect"] = spent.count() / measured;
            io_state.counters["resident_KB_per_connect"] =
                (after.m_residentBytes - before.m_residentBytes) / 1024.0 / measured;
            io_state.counters["heap_KB_per_connect"] = (after.m_heapBytes - before.m_heapBytes) / 1024.0 / measured;
            io_state.counters["connects"] = connects;
        }
        api.m_free(SQL_HANDLE_ENV, env);
    }

    void BM_ConnectPerRequestDirect(benchmark::State& io_state)
    {
        RunConnects(io_state, QuarnBench::LoadDriver(QUARN_DRIVER_LIBRARY), false);
    }

    void BM_ConnectPerRequestDriverManager(benchmark::State& io_state)
    {
        RunConnects(io_state, ::dlopen("libodbc.so.2", RTLD_NOW | RTLD_LOCAL), false);
    }

    void BM_EnvironmentPerRequestDirect(benchmark::State& io_state)
    {
        RunConnects(io_state, QuarnBench::LoadDriver(QUARN_DRIVER_LIBRARY), true);
    }

    void BM_EnvironmentPerRequestDriverManager(benchmark::State& io_state)
    {
        RunConnects(io_state, ::dlopen("libodbc.so.2", RTLD_NOW | RTLD_LOCAL), true);
    }
}

// One run each: the figure is the growth over the run, not a time.
BENCHMARK(BM_ConnectPerRequestDirect)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ConnectPerRequestDriverManager)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_EnvironmentPerRequestDirect)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_EnvironmentPerRequestDriverManager)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
