// An INSERT of rows whose nullable columns hold NULLs at random against the
// same rows with a value in every column, through the driver's SQL engine
// on the local node.  Each iteration runs INSERT INTO ... (k, c0 .. c15)
// VALUES (?, ...) once as one array of QUARN_BENCH_SETS rows (5,000 by
// default, bound column-wise as SQL_C_SLONG) with no NULL, and once as the
// same rows with each of the 16 values NULL with p = 0.5 (SQL_NULL_DATA),
// over the same keys.  The reported time is the NULLs' array;
// nulls_to_none is the ratio of the two times, which stays near 1 when a
// NULL costs what a value does (one prepared statement whatever the NULLs).
// The argument is the query mode (0 or 2).  Run by hand:
//   ctest -R driver_odbc_config
//   ODBCSYSINI=build/driver-odbc-tests build/bench/DriverSql/driver_sql_nulls_bench
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace DriverSqlNullsBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;

constexpr int kNullable = 16;

int Sets() { return std::atoi(Env("QUARN_BENCH_SETS", "5000").c_str()); }

std::string NullsTable() { return "cass_it.driversql_nulls"; }

double Seconds(std::chrono::steady_clock::time_point in_start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - in_start).count();
}

// The array's columns: the key, then the 16 values, each with its lengths.
struct Columns {
  std::vector<std::vector<SQLINTEGER>> values;
  std::vector<std::vector<SQLLEN>> lengths;
};

Columns MakeColumns(int in_sets, bool in_nulls) {
  Columns columns{std::vector<std::vector<SQLINTEGER>>(kNullable + 1, std::vector<SQLINTEGER>(in_sets)),
                  std::vector<std::vector<SQLLEN>>(kNullable + 1, std::vector<SQLLEN>(in_sets, sizeof(SQLINTEGER)))};
  std::mt19937 draw(177);
  for (int s = 0; s < in_sets; ++s) {
    columns.values[0][s] = s;
    for (int c = 1; c <= kNullable; ++c) {
      columns.values[c][s] = s * 100 + c;
      if (in_nulls && (draw() & 1)) {
        columns.lengths[c][s] = SQL_NULL_DATA;
      }
    }
  }
  return columns;
}

void InsertWithRandomNullsAgainstNone(benchmark::State& state) {
  CassSession* session = Connect();
  if (nullptr == session) {
    state.SkipWithError("no node");
    return;
  }
  std::string columns = "k int PRIMARY KEY";
  std::string names = "k";
  std::string markers = "?";
  for (int c = 0; c < kNullable; ++c) {
    columns += ", c" + std::to_string(c) + " int";
    names += ", c" + std::to_string(c);
    markers += ", ?";
  }
  Run(session, "CREATE TABLE IF NOT EXISTS " + NullsTable() + " (" + columns + ")");
  Odbc odbc(static_cast<int>(state.range(0)));
  if (!odbc.connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  const int sets = Sets();
  Columns none = MakeColumns(sets, false);
  Columns nulls = MakeColumns(sets, true);
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
  std::string text = "INSERT INTO " + NullsTable() + " (" + names + ") VALUES (" + markers + ")";
  if (!SQL_SUCCEEDED(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
    state.SkipWithError(("the prepare failed: " + Diagnostic(stmt)).c_str());
    return;
  }
  std::vector<SQLUSMALLINT> statuses(sets);
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(sets)), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0);
  auto run = [&](Columns& in_columns) {
    for (int c = 0; c <= kNullable; ++c) {
      SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                       in_columns.values[c].data(), 0, in_columns.lengths[c].data());
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ok = SQL_SUCCEEDED(SQLExecute(stmt));
    return ok ? Seconds(start) : -1.0;
  };
  double noneSeconds = 0, nullsSeconds = 0;
  for (auto _ : state) {
    const double noneTime = run(none);
    const double nullsTime = run(nulls);
    if ((noneTime < 0) || (nullsTime < 0)) {
      state.SkipWithError(("an array failed: " + Diagnostic(stmt)).c_str());
      return;
    }
    noneSeconds += noneTime;
    nullsSeconds += nullsTime;
    state.SetIterationTime(nullsTime);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["none_ms"] = 1e3 * noneSeconds / iterations;
  state.counters["nulls_ms"] = 1e3 * nullsSeconds / iterations;
  state.counters["nulls_to_none"] = nullsSeconds / noneSeconds;
  state.SetLabel("QueryMode=" + std::to_string(state.range(0)));
}

BENCHMARK(InsertWithRandomNullsAgainstNone)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(5);

}  // namespace DriverSqlNullsBench

int main(int argc, char** argv) {
  // The shared benchmark table is not read here: a small one is made.
  setenv("QUARN_BENCH_ROWS", "1000", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
