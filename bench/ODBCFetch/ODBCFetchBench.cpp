// The driver's own cost per row of a full read of the 10-column benchmark
// table, in client CPU (the whole process, the client library's threads
// included) and in allocations (news_: through operator new; mallocs_: every
// allocation of the process, the news and the client library's included),
// next to the cass_* reader paging through the same table.  The driver reads
// through unixODBC
// with SQLGetData on every column and with every column bound at rowsets of
// 1 and 1,000 rows, in CQL mode (QueryMode=1) and in SQL mode (QueryMode=0).
// PointQuery runs a SELECT by key with the key written in, QUARN_BENCH_POINTS
// times (10,000 by default), and reports the CPU of one query.
// With QUARN_BENCH_BASELINE_CONNECT set to the connection string of another
// build of the driver (DRIVER=<path of its library>;Host=...;Port=...;
// AuthMech=0), the full reads run through that build too, named Baseline*,
// in paired rounds (RoundN/PlainReader, RoundN/GetData and
// RoundN/BaselineGetData, ..., the baseline first in the even rounds;
// QUARN_BENCH_ROUNDS, 3 by default), so that one run gives the figures
// before and after a change.  QUARN_BENCH_FIRST_CONNECT, the connection
// string of a third library (a copy of either file), is connected before
// both and not measured: the first driver library a process loads reads
// values some 10% cheaper than one loaded after it, whichever build it is,
// so that without it the build under test is favoured.  x_plain is a read's
// CPU per row over that of the plain read just before it (its round's in
// the paired rounds).  FetchRows is SQLFetch alone: its CPU per row
// is the cost of a fetch call, and GetData's less it, over the ten columns,
// that of one SQLGetData call.
#include "AllocationCounter.h"
#include "MallocCounter.h"
#include "DriverBenchReads.h"
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <cass.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ODBCFetchBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;
using namespace DriverBenchReads;

// The CPU seconds and allocations of the measured stretches of a run.
struct Meter {
  double cpu = 0;
  long allocations = 0, mallocs = 0;
  double cpuStart = 0;
  long allocationsStart = 0, mallocsStart = 0;

  void Start() {
    cpuStart = ProcessCpuSeconds();
    allocationsStart = QuarnBench::s_allocations.load();
    mallocsStart = QuarnBench::s_mallocs.load();
  }
  void Stop() {
    cpu += ProcessCpuSeconds() - cpuStart;
    allocations += QuarnBench::s_allocations.load() - allocationsStart;
    mallocs += QuarnBench::s_mallocs.load() - mallocsStart;
  }
};

// The CPU per row of the latest plain read of the run: each read through the
// driver after it gives its own as a multiple of it (x_plain), the figure
// that stays comparable between runs on a machine whose load changes.
double s_plainCpuPerRow = 0;

void Report(benchmark::State& state, const Meter& meter, double rows) {
  const double cpuPerRow = rows > 0 ? 1e6 * meter.cpu / rows : 0;
  state.counters["rows_per_second"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
  state.counters["cpu_us_per_row"] = cpuPerRow;
  if (s_plainCpuPerRow > 0) state.counters["x_plain"] = cpuPerRow / s_plainCpuPerRow;
  state.counters["news_per_row"] = rows > 0 ? static_cast<double>(meter.allocations) / rows : 0;
  state.counters["mallocs_per_row"] = rows > 0 ? static_cast<double>(meter.mallocs) / rows : 0;
}

void PlainReader(benchmark::State& state) {
  CassSession* s = Connect();
  if (!s) {
    state.SkipWithError("no node");
    return;
  }
  double rows = 0;
  Meter meter;
  for (auto _ : state) {
    cass_int64_t sum = 0;
    meter.Start();
    const long long read = PlainRead(s, sum);
    meter.Stop();
    if (read < 0) {
      state.SkipWithError("query failed");
      return;
    }
    rows += static_cast<double>(read);
    benchmark::DoNotOptimize(sum);
  }
  s_plainCpuPerRow = 0;
  Report(state, meter, rows);
  if (rows > 0) s_plainCpuPerRow = 1e6 * meter.cpu / rows;
}

// One connection per query mode and build (0: this one, 1: the baseline)
// for the whole run, closed by main.
Odbc* s_connections[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};

Odbc* Connection(benchmark::State& state, int mode, int build = 0) {
  if (!Connect()) {
    state.SkipWithError("no node");
    return nullptr;
  }
  Odbc*& odbc = s_connections[build][mode];
  if (!odbc) odbc = new Odbc(mode, "", build ? Env("QUARN_BENCH_BASELINE_CONNECT", "") : std::string());
  if (!odbc->connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return nullptr;
  }
  return odbc;
}

// One full read of the table per iteration: every column bound with
// rowsets of in_rowset rows, or, with in_rowset 0, every value of every row
// through SQLGetData, one row per SQLFetch, or, with in_rowset 0 and
// in_values false, SQLFetch alone (the cost of a fetch call, no value read);
// in_build 1 reads through the baseline build.
void FullRead(benchmark::State& state, int in_mode, SQLULEN in_rowset, int in_build = 0, bool in_values = true) {
  Odbc* odbc = Connection(state, in_mode, in_build);
  if (!odbc) return;
  Rowset rowset(in_rowset);
  double rows = 0;
  Meter meter;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc->dbc, &stmt);
    SQLULEN fetched = 0;
    if (in_rowset > 0) rowset.Bind(stmt, &fetched);
    std::string query = Select();
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
      state.SkipWithError(Diagnostic(stmt).c_str());
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return;
    }
    long long sum = 0;
    SQLRETURN rc;
    meter.Start();
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
      if (in_rowset > 0) {
        sum += rowset.Sum(fetched);
        rows += static_cast<double>(fetched);
      } else {
        if (in_values) sum += GetDataRow(stmt);
        ++rows;
      }
    }
    meter.Stop();
    if (rc != SQL_NO_DATA) state.SkipWithError(Diagnostic(stmt).c_str());
    benchmark::DoNotOptimize(sum);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  Report(state, meter, rows);
}

// SQLGetData on every column; state.range(0) is the query mode.
void GetData(benchmark::State& state) { FullRead(state, static_cast<int>(state.range(0)), 0); }

// Every column bound, state.range(1) rows per SQLFetch; state.range(0) is
// the query mode.
void BindCol(benchmark::State& state) {
  FullRead(state, static_cast<int>(state.range(0)), static_cast<SQLULEN>(state.range(1)));
}

// SQLFetch of every row and nothing else: the cost of a fetch call.  Its
// cpu_us_per_row taken from GetData's, over the ten columns, is the cost of
// one SQLGetData call.
void FetchRows(benchmark::State& state) { FullRead(state, static_cast<int>(state.range(0)), 0, 0, false); }

// The same reads through the baseline build.
void BaselineGetData(benchmark::State& state) { FullRead(state, static_cast<int>(state.range(0)), 0, 1); }

void BaselineFetchRows(benchmark::State& state) { FullRead(state, static_cast<int>(state.range(0)), 0, 1, false); }

void BaselineBindCol(benchmark::State& state) {
  FullRead(state, static_cast<int>(state.range(0)), static_cast<SQLULEN>(state.range(1)), 1);
}

// A SELECT of one row by its key, the key written into the text, executed
// QUARN_BENCH_POINTS times on one statement; state.range(0) is the query
// mode.  cpu_us_per_query is the whole process's CPU of one execution with
// its fetch and SQLGetData of its first three columns.
void PointQuery(benchmark::State& state) {
  Odbc* odbc = Connection(state, static_cast<int>(state.range(0)));
  if (!odbc) return;
  const int points = std::atoi(Env("QUARN_BENCH_POINTS", "10000").c_str());
  const int rows = Rows();
  double queries = 0;
  Meter meter;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc->dbc, &stmt);
    meter.Start();
    long long sum = 0;
    for (int i = 0; i < points; ++i) {
      std::string query = Select() + " WHERE id = " + std::to_string((i * 7919) % rows);
      if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
        state.SkipWithError(Diagnostic(stmt).c_str());
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return;
      }
      SQLBIGINT value;
      SQLLEN ind;
      while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        for (SQLUSMALLINT c = 1; c <= 3; ++c) {
          SQLGetData(stmt, c, SQL_C_SBIGINT, &value, 0, &ind);
          sum += value;
        }
      }
      SQLCloseCursor(stmt);
      ++queries;
    }
    meter.Stop();
    benchmark::DoNotOptimize(sum);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  state.counters["cpu_us_per_query"] = queries > 0 ? 1e6 * meter.cpu / queries : 0;
  state.counters["news_per_query"] = queries > 0 ? static_cast<double>(meter.allocations) / queries : 0;
  state.counters["mallocs_per_query"] = queries > 0 ? static_cast<double>(meter.mallocs) / queries : 0;
  state.counters["queries_per_second"] = benchmark::Counter(queries, benchmark::Counter::kIsRate);
}

BENCHMARK(PlainReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(GetData)->ArgName("mode")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FetchRows)->ArgName("mode")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BindCol)
    ->ArgNames({"mode", "rowset"})
    ->Args({1, 1})
    ->Args({1, 1000})
    ->Args({0, 1})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(PointQuery)->ArgName("mode")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace ODBCFetchBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!ODBCFetchBench::Env("QUARN_BENCH_BASELINE_CONNECT", "").empty()) {
    // Paired rounds, QUARN_BENCH_ROUNDS of them (3 by default): each read
    // through this build and at once through the baseline, so that a change
    // of the machine's load between them weighs on both alike.
    const int rounds = std::max(1, std::atoi(ODBCFetchBench::Env("QUARN_BENCH_ROUNDS", "3").c_str()));
    using Read = void (*)(benchmark::State&);
    struct Pair {
      const char* name;
      Read now, baseline;
      bool bound;
    };
    const Pair pairs[] = {
        {"GetData", ODBCFetchBench::GetData, ODBCFetchBench::BaselineGetData, false},
        {"FetchRows", ODBCFetchBench::FetchRows, ODBCFetchBench::BaselineFetchRows, false},
        {"BindCol", ODBCFetchBench::BindCol, ODBCFetchBench::BaselineBindCol, true},
    };
    for (int round = 1; round <= rounds; ++round) {
      // The round's plain read, which the round's reads through either build are measured against.
      benchmark::RegisterBenchmark(("Round" + std::to_string(round) + "/PlainReader").c_str(), ODBCFetchBench::PlainReader)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
      // Which build reads first alternates from round to round: the read
      // just after another one's finds the node's caches and the process's
      // heap as that one left them.
      const bool baselineFirst = round % 2 == 0;
      for (const Pair& pair : pairs) {
        for (const bool baseline : {baselineFirst, !baselineFirst}) {
          const std::string name =
              "Round" + std::to_string(round) + "/" + (baseline ? "Baseline" : "") + pair.name;
          auto* bench = benchmark::RegisterBenchmark(name.c_str(), baseline ? pair.baseline : pair.now);
          if (pair.bound) {
            bench->ArgNames({"mode", "rowset"})->Args({1, 1})->Args({1, 1000})->Args({0, 1})->Args({0, 1000});
          } else {
            bench->ArgName("mode")->Arg(1)->Arg(0);
          }
          bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
        }
      }
    }
  }
  // The library loaded first, kept connected through the run (see above).
  ODBCFetchBench::Odbc* first = nullptr;
  const std::string firstConnect = ODBCFetchBench::Env("QUARN_BENCH_FIRST_CONNECT", "");
  if (!firstConnect.empty()) first = new ODBCFetchBench::Odbc(1, "", firstConnect);
  benchmark::RunSpecifiedBenchmarks();
  for (auto& build : ODBCFetchBench::s_connections) {
    delete build[0];
    delete build[1];
  }
  delete first;
  benchmark::Shutdown();
  return 0;
}
