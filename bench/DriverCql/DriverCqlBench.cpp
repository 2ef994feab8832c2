// Rows per second of a full read of a 10-column table (QUARN_BENCH_ROWS rows,
// 200,000 by default) in CQL mode through unixODBC, with SQLGetData and with
// bound rowsets of 1 and 1,000 rows, against the cass_* reader paging through
// the same table with the same page size.  Every value of every row is read.
// The table (cass_it.drivercql_<rows>) is made and filled on first use.  The
// peak resident memory of the process is reported with each run: run once
// with 200,000 and once with 2,000,000 rows to see that it stays flat.
#include "DriverBenchReads.h"
#include "DriverBenchTable.h"
#include "DriverBlockFetch.h"
#include "DriverGetDataLoop.h"

#include <benchmark/benchmark.h>
#include <cass.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace DriverCqlBench {

using namespace DriverBenchTable;
using namespace DriverBenchReads;

// The cass_* reader: pages of kPageSize rows one after the other, each value
// through its typed getter.
void RawCassReader(benchmark::State& state) {
  CassSession* s = Connect();
  if (!s) {
    state.SkipWithError("no node");
    return;
  }
  size_t rows = 0;
  for (auto _ : state) {
    cass_int64_t sum = 0;
    const long long read = PlainRead(s, sum);
    if (read < 0) {
      state.SkipWithError("query failed");
      return;
    }
    rows += static_cast<size_t>(read);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["peak_rss_mib"] = PeakRssMiB();
}

// One connection in CQL mode for the whole run.
struct Odbc {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;

  Odbc() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = Env("QUARN_BENCH_CONNECT", "DSN=QuarnCassDSN") + ";QueryMode=1";
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                    sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    connected = SQL_SUCCEEDED(rc);
  }
  ~Odbc() {
    if (connected) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

// Made on first use and closed by main before the process exits: the client
// library's threads are gone by the time static objects are destroyed.
Odbc* s_odbc = nullptr;

Odbc& Connection() {
  if (!s_odbc) s_odbc = new Odbc();
  return *s_odbc;
}

// Every value of every row through SQLGetData, one row per SQLFetch.
void OdbcGetData(benchmark::State& state) {
  Odbc& odbc = Connection();
  if (DriverGetDataLoop::Run(state, odbc.dbc, odbc.connected)) state.counters["peak_rss_mib"] = PeakRssMiB();
}

// Every column bound, state.range(0) rows per SQLFetch.
void OdbcBindCol(benchmark::State& state) {
  Odbc& odbc = Connection();
  if (!Connect() || !odbc.connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  SQLUSMALLINT supported = SQL_FALSE;
  SQLGetFunctions(odbc.dbc, SQL_API_SQLBINDCOL, &supported);
  if (supported != SQL_TRUE) {
    state.SkipWithError("the driver does not offer SQLBindCol");
    return;
  }
  Rowset rowset(static_cast<SQLULEN>(state.range(0)));
  size_t rows = 0;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
    SQLULEN fetched = 0;
    rowset.Bind(stmt, &fetched);
    std::string query = Select();
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
      state.SkipWithError(DiagnosticOf(SQL_HANDLE_STMT, stmt).c_str());
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return;
    }
    long long sum = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
      sum += rowset.Sum(fetched);
      rows += fetched;
    }
    if (rc != SQL_NO_DATA) state.SkipWithError(DiagnosticOf(SQL_HANDLE_STMT, stmt).c_str());
    benchmark::DoNotOptimize(sum);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["peak_rss_mib"] = PeakRssMiB();
}

// Client CPU per row of a full read of the block table in CQL mode: the
// block path against the per-row reference, the cass_* reader as the floor.
void BlockFetchCpuPerRow(benchmark::State& state) { DriverBlockFetch::CpuPerRow(state, 1); }

BENCHMARK(RawCassReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OdbcGetData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OdbcBindCol)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BlockFetchCpuPerRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace DriverCqlBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete DriverCqlBench::s_odbc;
  benchmark::Shutdown();
  return 0;
}
