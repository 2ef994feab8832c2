// Long-lived connections beside another client that changes the schema: 1
// and 4 connections, each running a statement on a table after every change
// (a SELECT of the fixture's quarn_fixture.floats, read to its end), while
// python3-cassandra (schema_churn_client.py) makes and drops a table of its
// own keyspace, one change at a time; in the "distinct" runs each table it
// makes has a name of its own, dropped at the next change.  The figures are the memory the
// process keeps per change and connection over CHANGES changes, after
// WARM_UP of them: "resident_KB_per_change" (/proc/self/statm) and
// "heap_KB_per_change" (the C library's heap), each the least of a few
// readings a moment apart at both ends.  The driver library is loaded
// directly; QUARN_BENCH_LIBRARY names another build's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DriverLibrary.h"
#include "ProcessMemory.h"

namespace
{
    /// The other client, its standard input and output piped to us.
    class OtherClient
    {
    public:
        bool Start(bool in_distinctNames)
        {
            int toChild[2];
            int fromChild[2];
            if ((0 != ::pipe(toChild)) || (0 != ::pipe(fromChild)))
            {
                return false;
            }
            const std::string script = std::string(QUARN_BENCH_SOURCE_DIR) + "/schema_churn_client.py";
            const std::string host = QuarnBench::Env("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1");
            const std::string port = QuarnBench::Env("QUARN_TEST_CASSANDRA_PORT", "9042");
            m_pid = ::fork();
            if (0 == m_pid)
            {
                ::dup2(toChild[0], 0);
                ::dup2(fromChild[1], 1);
                ::close(toChild[1]);
                ::close(fromChild[0]);
                ::execl("/usr/bin/python3", "python3", script.c_str(), host.c_str(), port.c_str(),
                        in_distinctNames ? "distinct" : "same", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(toChild[0]);
            ::close(fromChild[1]);
            m_in = ::fdopen(toChild[1], "w");
            m_out = ::fdopen(fromChild[0], "r");
            return (m_pid > 0) && Answered("ready");
        }

        /// One schema change, made and agreed on when this returns true.
        bool Change()
        {
            std::fputs("go\n", m_in);
            std::fflush(m_in);
            return Answered("done");
        }

        ~OtherClient()
        {
            if (nullptr != m_in)
            {
                std::fclose(m_in);
            }
            if (nullptr != m_out)
            {
                std::fclose(m_out);
            }
            if (m_pid > 0)
            {
                int status = 0;
                ::waitpid(m_pid, &status, 0);
            }
        }

    private:
        bool Answered(const char* in_word)
        {
            char line[64] = {};
            return (nullptr != std::fgets(line, sizeof(line), m_out)) && (0 == std::string(line).rfind(in_word, 0));
        }

        pid_t m_pid = -1;
        FILE* m_in = nullptr;
        FILE* m_out = nullptr;
    };

    void SchemaChangesBesideLongLivedConnections(benchmark::State& io_state, bool in_distinctNames)
    {
        QuarnBench::DriverApi api;
        if (!api.BindFrom(QuarnBench::LoadDriver(QUARN_DRIVER_LIBRARY)))
        {
            io_state.SkipWithError("the driver library does not load");
            return;
        }
        const int count = static_cast<int>(io_state.range(0));
        const int warmUp = QuarnBench::Count("QUARN_BENCH_WARM_UP", 20);
        const int changes = QuarnBench::Count("QUARN_BENCH_CHANGES", 300);
        std::string query = QuarnBench::Env("QUARN_BENCH_QUERY", "SELECT id, d FROM quarn_fixture.floats");
        SQLHANDLE env = SQL_NULL_HANDLE;
        api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        api.m_setEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        std::string text = QuarnBench::NodeConnectionString();
        std::vector<SQLHANDLE> connections(static_cast<size_t>(count), SQL_NULL_HANDLE);
        std::vector<SQLHANDLE> statements(static_cast<size_t>(count), SQL_NULL_HANDLE);
        for (size_t i = 0; i < connections.size(); ++i)
        {
            api.m_alloc(SQL_HANDLE_DBC, env, &connections[i]);
            if (!SQL_SUCCEEDED(api.m_connect(connections[i], nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            {
                io_state.SkipWithError("no node to connect to");
                return;
            }
            api.m_alloc(SQL_HANDLE_STMT, connections[i], &statements[i]);
        }
        bool failed = false;
        const auto runStatements = [&]() {
            for (SQLHANDLE stmt : statements)
            {
                if (!SQL_SUCCEEDED(api.m_execDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS)))
                {
                    failed = true;
                }
                while (SQL_SUCCEEDED(api.m_fetch(stmt)))
                {
                }
                api.m_freeStmt(stmt, SQL_CLOSE);
            }
        };
        // After each change the statements run twice, the second time a
        // moment later: the node's event of the change reaches the
        // connections on its own time, after the other client's answer.
        const auto change = [&](OtherClient& io_client) {
            if (!io_client.Change())
            {
                return false;
            }
            runStatements();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            runStatements();
            return true;
        };
        for (auto _ : io_state)
        {
            OtherClient client;
            if (!client.Start(in_distinctNames))
            {
                io_state.SkipWithError("the other client (python3-cassandra) did not start");
                break;
            }
            runStatements();
            for (int i = 0; i < warmUp; ++i)
            {
                if (!change(client))
                {
                    io_state.SkipWithError("a schema change failed");
                    break;
                }
            }
            const QuarnBench::ProcessMemory before = QuarnBench::ProcessMemory::Settled();
            for (int i = 0; i < changes; ++i)
            {
                if (!change(client))
                {
                    io_state.SkipWithError("a schema change failed");
                    break;
                }
            }
            const QuarnBench::ProcessMemory after = QuarnBench::ProcessMemory::Settled();
            const double per = static_cast<double>(changes) * count * 1024.0;
            io_state.counters["resident_KB_per_change"] = (after.m_residentBytes - before.m_residentBytes) / per;
            io_state.counters["heap_KB_per_change"] = (after.m_heapBytes - before.m_heapBytes) / per;
            io_state.counters["changes"] = changes;
            io_state.counters["distinct_names"] = in_distinctNames ? changes / 2 : 0;
        }
        if (failed)
        {
            io_state.SkipWithError("a statement failed");
        }
        for (size_t i = 0; i < connections.size(); ++i)
        {
            api.m_free(SQL_HANDLE_STMT, statements[i]);
            api.m_disconnect(connections[i]);
            api.m_free(SQL_HANDLE_DBC, connections[i]);
        }
        api.m_free(SQL_HANDLE_ENV, env);
    }

    void BM_SchemaChangesBesideLongLivedConnections(benchmark::State& io_state)
    {
        SchemaChangesBesideLongLivedConnections(io_state, false);
    }

    /// Each change makes or drops a table of a name not seen before: what
    /// the process keeps per name is the figure (half the changes are
    /// names).
    void BM_DistinctTableNamesBesideLongLivedConnections(benchmark::State& io_state)
    {
        SchemaChangesBesideLongLivedConnections(io_state, true);
    }
}

// One run each: the figure is the growth over the run, not a time.
BENCHMARK(BM_SchemaChangesBesideLongLivedConnections)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK(BM_DistinctTableNamesBesideLongLivedConnections)
    ->ArgName("connections")
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
