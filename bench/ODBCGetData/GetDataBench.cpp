// SQLGetData per value, the driver library called directly: the rows of
// system_schema.columns (present on every node), each row fetched outside
// the timing and its six columns (five texts and an integer) read into C
// text and a C integer inside it.  "ns_per_value" is the figure to compare
// between builds (QUARN_BENCH_LIBRARY).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include <sql.h>
#include <sqlext.h>

#include "DriverLibrary.h"

namespace
{
    // Entry points looked up in the loaded library rather than linked, so that calls reach that
    // library directly. decltype takes each signature from the ODBC headers.
    struct Api
    {
        decltype(&::SQLAllocHandle) m_alloc = nullptr;
        decltype(&::SQLFreeHandle) m_free = nullptr;
        decltype(&::SQLSetEnvAttr) m_setEnvAttr = nullptr;
        decltype(&::SQLDriverConnect) m_connect = nullptr;
        decltype(&::SQLDisconnect) m_disconnect = nullptr;
        decltype(&::SQLExecDirect) m_execDirect = nullptr;
        decltype(&::SQLFetch) m_fetch = nullptr;
        decltype(&::SQLGetData) m_getData = nullptr;
        decltype(&::SQLCloseCursor) m_closeCursor = nullptr;
    };

    using QuarnBench::Bind;

    // Must equal the number of columns in the query, with the integer last; it also divides the
    // time into a figure per value.
    constexpr SQLUSMALLINT COLUMNS = 6;

    void BM_SQLGetDataPerValue(benchmark::State& io_state)
    {
        void* library = QuarnBench::LoadDriver(QUARN_DRIVER_LIBRARY);
        Api api;
        // The null test comes first, so no name is looked up in a library that did not load.
        if ((nullptr == library) || !Bind(library, "SQLAllocHandle", api.m_alloc) || !Bind(library, "SQLFreeHandle", api.m_free)
            || !Bind(library, "SQLSetEnvAttr", api.m_setEnvAttr) || !Bind(library, "SQLDriverConnect", api.m_connect)
            || !Bind(library, "SQLDisconnect", api.m_disconnect) || !Bind(library, "SQLExecDirect", api.m_execDirect)
            || !Bind(library, "SQLFetch", api.m_fetch) || !Bind(library, "SQLGetData", api.m_getData)
            || !Bind(library, "SQLCloseCursor", api.m_closeCursor))
        {
            io_state.SkipWithError("the driver library does not load");
            return;
        }
        SQLHANDLE env = SQL_NULL_HANDLE;
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        SQLHANDLE stmt = SQL_NULL_HANDLE;
        if (!QuarnBench::ConnectToNode(api, env, dbc))
        {
            io_state.SkipWithError("no node to connect to");
            return;
        }
        api.m_alloc(SQL_HANDLE_STMT, dbc, &stmt);
        std::string query =
            "SELECT keyspace_name, table_name, column_name, kind, type, position FROM system_schema.columns";
        // Closing comes first because a statement whose cursor is open can't be executed again,
        // even after its last row. On the first call there is no cursor, and the result of the
        // close is ignored.
        const auto execute = [&] {
            api.m_closeCursor(stmt);
            return SQL_SUCCEEDED(api.m_execDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS));
        };
        if (!execute())
        {
            io_state.SkipWithError("the query failed");
            return;
        }
        char buffer[256];
        SQLINTEGER number = 0;
        SQLLEN length = 0;
        for (auto _ : io_state)
        {
            // When the rows run out, the query runs again and its first row is taken, so the
            // iteration count does not depend on the table's size. All of this stays outside the
            // timed stretch.
            if (!SQL_SUCCEEDED(api.m_fetch(stmt)))
            {
                execute();
                api.m_fetch(stmt);
            }
            // One pair of clock readings spans six calls, which spreads the clock's own cost over
            // six values.
            const auto start = std::chrono::steady_clock::now();
            for (SQLUSMALLINT column = 1; column < COLUMNS; ++column)
            {
                api.m_getData(stmt, column, SQL_C_CHAR, buffer, sizeof(buffer), &length);
            }
            // A buffer length of 0 will do, since ODBC ignores it for fixed-length C types.
            api.m_getData(stmt, COLUMNS, SQL_C_SLONG, &number, 0, &length);
            const auto end = std::chrono::steady_clock::now();
            io_state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            benchmark::DoNotOptimize(buffer);
            benchmark::DoNotOptimize(number);
        }
        // 200,000 iterations make 1,200,000 values; if they took 0.12 s of the manual time, the
        // counter would show 100 ns.
        io_state.counters["ns_per_value"] = benchmark::Counter(
            static_cast<double>(io_state.iterations()) * COLUMNS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        // Children go before parents: ODBC refuses to free a connection still connected, or an
        // environment that still has connections.
        api.m_free(SQL_HANDLE_STMT, stmt);
        api.m_disconnect(dbc);
        api.m_free(SQL_HANDLE_DBC, dbc);
        api.m_free(SQL_HANDLE_ENV, env);
    }
}

// The fixed count gives each build the same work. Each repetition enters the function anew, with
// its own connection.
BENCHMARK(BM_SQLGetDataPerValue)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(200000)->Repetitions(5);
