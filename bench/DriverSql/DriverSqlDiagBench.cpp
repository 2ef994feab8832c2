// The diagnostics of a statement that warns for every row: a sort of about
// 2,000,000 joined rows (quarn_paging.items x the first QUARN_BENCH_LEFT rows
// of quarn_skew.l, 99 by default) whose select list takes the LEFT of each
// label by a text parameter '1.5', which the engine converts to INTEGER with
// a dropped fraction (01S07) for each row the sort reads at execution,
// against the same statement with '1', which converts without a warning.  Each
// iteration executes one through unixODBC and reads its diagnostics the way
// an application does: SQL_DIAG_NUMBER first (the driver manager then copies
// the driver's records), then every record.  Reported: the execution, the
// first read and the whole read in milliseconds, the records, and the
// resident size the executed statement holds (MiB above the size before it).
// Run by hand, one variant per process for clean peaks:
//   ctest -R driver_odbc_config
//   ODBCSYSINI=build/driver-odbc-tests build/bench/DriverSql/driver_sql_diag_bench --benchmark_filter=Warns
//   ODBCSYSINI=build/driver-odbc-tests build/bench/DriverSql/driver_sql_diag_bench --benchmark_filter=Quiet
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace DriverSqlDiagBench {

using namespace DriverSqlOdbc;

double ResidentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double MillisecondsSince(std::chrono::steady_clock::time_point in_start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - in_start).count();
}

void Run(benchmark::State& state, const char* in_compared) {
  Odbc odbc(0);
  if (!odbc.connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  const std::string left = DriverBenchTable::Env("QUARN_BENCH_LEFT", "99");
  std::string query = std::string("SELECT LEFT(i.label, ?), i.id FROM quarn_paging.items i, "
                                  "quarn_skew.l l WHERE l.id <= ") + left + " ORDER BY 2";
  std::string compared(in_compared);
  SQLLEN comparedLength = static_cast<SQLLEN>(compared.size());
  double execute = 0, first = 0, all = 0, held = 0;
  SQLINTEGER records = 0;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
    const double before = ResidentMiB();
    auto start = std::chrono::steady_clock::now();
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, compared.size(), 0, compared.data(),
                     static_cast<SQLLEN>(compared.size()), &comparedLength);
    const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS);
    execute += MillisecondsSince(start);
    if (!SQL_SUCCEEDED(rc)) {
      state.SkipWithError(Diagnostic(stmt).c_str());
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return;
    }
    held += ResidentMiB() - before;
    start = std::chrono::steady_clock::now();
    SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_NUMBER, &records, 0, nullptr);
    first += MillisecondsSince(start);
    for (SQLSMALLINT i = 1; i <= records; ++i) {
      SQLCHAR sqlState[6] = {0}, message[512] = {0};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      SQLGetDiagRec(SQL_HANDLE_STMT, stmt, i, sqlState, &native, message, sizeof(message), &length);
    }
    all += MillisecondsSince(start);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["execute_ms"] = execute / n;
  state.counters["first_diag_read_ms"] = first / n;
  state.counters["all_diag_read_ms"] = all / n;
  state.counters["records"] = records;
  state.counters["held_rss_mib"] = held / n;
  state.counters["peak_rss_mib"] = DriverBenchTable::PeakRssMiB();
}

void Warns(benchmark::State& state) { Run(state, "1.5"); }
void Quiet(benchmark::State& state) { Run(state, "1"); }

BENCHMARK(Warns)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Quiet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace DriverSqlDiagBench

BENCHMARK_MAIN();
