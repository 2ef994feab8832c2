// Rows per second of a full-table SELECT of the 10-column benchmark table
// through the driver's SQL engine (QueryMode=0) against the same SELECT in
// CQL mode (QueryMode=1), both through unixODBC with every column bound and
// rowsets of 1 and 1,000 rows.  Each iteration reads the table once in each
// mode, one after the other, so the two rates come from the same minutes of
// a shared machine; the reported time is the SQL read's, the counter
// sql_to_cql is the ratio of the two rates, and the CPU microseconds per row
// of each mode show the driver's own work apart from the node's.
#include "DriverBenchReads.h"
#include "DriverBenchTable.h"
#include "DriverBlockFetch.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <string>
#include <vector>

namespace DriverSqlBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;
using namespace DriverBenchReads;

// Made on first use and closed by main before the process exits.
Odbc* s_sql = nullptr;
Odbc* s_cql = nullptr;

// One full read with every column bound; the rows read, or -1 with the
// diagnostic in out_error.
long long ReadAll(Odbc& odbc, Rowset& r, std::string& out_error) {
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
  SQLULEN fetched = 0;
  r.Bind(stmt, &fetched);
  std::string query = Select();
  if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
    out_error = Diagnostic(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return -1;
  }
  long long rows = 0, sum = 0;
  SQLRETURN rc;
  while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
    sum += r.Sum(fetched);
    rows += static_cast<long long>(fetched);
  }
  if (rc != SQL_NO_DATA) {
    out_error = Diagnostic(stmt);
    rows = -1;
  }
  benchmark::DoNotOptimize(sum);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}

void SqlAgainstCqlBindCol(benchmark::State& state) {
  if (!Connect()) {
    state.SkipWithError("no node");
    return;
  }
  if (!s_sql) s_sql = new Odbc(0);
  if (!s_cql) s_cql = new Odbc(1);
  if (!s_sql->connected || !s_cql->connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  Rowset rowset(static_cast<SQLULEN>(state.range(0)));
  double sqlSeconds = 0, cqlSeconds = 0, sqlCpu = 0, cqlCpu = 0;
  long long sqlRows = 0, cqlRows = 0;
  for (auto _ : state) {
    std::string error;
    const double cpuStart = ProcessCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    const long long cql = ReadAll(*s_cql, rowset, error);
    auto middle = std::chrono::steady_clock::now();
    const double cpuMiddle = ProcessCpuSeconds();
    const long long sql = (cql < 0) ? -1 : ReadAll(*s_sql, rowset, error);
    auto end = std::chrono::steady_clock::now();
    const double cpuEnd = ProcessCpuSeconds();
    if (cql < 0 || sql < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (cql != sql || sql != Rows()) {
      state.SkipWithError(("SQL mode read " + std::to_string(sql) + " rows, CQL mode " + std::to_string(cql)).c_str());
      return;
    }
    const double sqlTime = std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(sqlTime);
    sqlSeconds += sqlTime;
    cqlSeconds += std::chrono::duration<double>(middle - start).count();
    cqlCpu += cpuMiddle - cpuStart;
    sqlCpu += cpuEnd - cpuMiddle;
    sqlRows += sql;
    cqlRows += cql;
  }
  const double sqlRate = sqlRows / sqlSeconds, cqlRate = cqlRows / cqlSeconds;
  state.counters["sql_rows_per_second"] = sqlRate;
  state.counters["cql_rows_per_second"] = cqlRate;
  state.counters["sql_to_cql"] = sqlRate / cqlRate;
  // The driver's own work, which a loaded machine's waits do not blur.
  state.counters["sql_cpu_us_per_row"] = 1e6 * sqlCpu / static_cast<double>(sqlRows);
  state.counters["cql_cpu_us_per_row"] = 1e6 * cqlCpu / static_cast<double>(cqlRows);
  state.counters["peak_rss_mib"] = PeakRssMiB();
}

// Client CPU per row of a full read of the block table in SQL mode: the
// engine's staged blocks against the per-row reference, the cass_* reader
// as the floor.
void SqlBlockFetchCpuPerRow(benchmark::State& state) { DriverBlockFetch::CpuPerRow(state, 0); }

BENCHMARK(SqlBlockFetchCpuPerRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SqlAgainstCqlBindCol)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace DriverSqlBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete DriverSqlBench::s_sql;
  delete DriverSqlBench::s_cql;
  benchmark::Shutdown();
  return 0;
}
