// An UPDATE by primary key over an array of parameter sets against the same
// sets executed one at a time on the same prepared statement, through the
// driver's SQL engine (QueryMode=0) on the local node.  Each iteration runs
// UPDATE ... SET c2 = c2 + ? WHERE id = ? once as one array of
// QUARN_BENCH_SETS sets (1,000 by default; bound column-wise, or row-wise
// with the argument 1) and once as that many single executions, each set a
// key of its own spread over the benchmark table (QUARN_BENCH_ROWS rows,
// 33,554 by default here).  The reported time is the array's; array_to_single
// is the ratio of the two times, which stays near 1 when every set's key
// reaches Cassandra as a single execution's does.  Run by hand:
//   ctest -R driver_odbc_config
//   ODBCSYSINI=build/driver-odbc-tests build/bench/DriverSql/driver_sql_array_bench
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace DriverSqlArrayBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;

int Sets() { return std::atoi(Env("QUARN_BENCH_SETS", "1000").c_str()); }

double Seconds(std::chrono::steady_clock::time_point in_start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - in_start).count();
}

// One set of the row-wise array.
struct Set {
  SQLINTEGER delta;
  SQLLEN deltaLength;
  SQLINTEGER key;
  SQLLEN keyLength;
};

void UpdateByKeyArrayAgainstOneAtATime(benchmark::State& state) {
  if (!Connect()) {
    state.SkipWithError("no node");
    return;
  }
  Odbc odbc(0);
  if (!odbc.connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  const bool rowWise = (1 == state.range(0));
  const int sets = Sets();
  std::vector<Set> rows(sets);
  std::vector<SQLINTEGER> deltas(sets), keys(sets);
  std::vector<SQLLEN> lengths(sets, sizeof(SQLINTEGER));
  for (int i = 0; i < sets; ++i) {
    keys[i] = static_cast<SQLINTEGER>((static_cast<long long>(i) * 7919) % Rows());
    deltas[i] = 1;
    rows[i] = Set{1, sizeof(SQLINTEGER), keys[i], sizeof(SQLINTEGER)};
  }
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
  std::string text = "UPDATE " + Table() + " SET c2 = c2 + ? WHERE id = ?";
  if (!SQL_SUCCEEDED(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
    state.SkipWithError(("the prepare failed: " + Diagnostic(stmt)).c_str());
    return;
  }
  std::vector<SQLUSMALLINT> statuses(sets);
  auto bindArray = [&] {
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(sets)), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0);
    if (rowWise) {
      SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Set)), 0);
      SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &rows[0].delta, 0,
                       &rows[0].deltaLength);
      SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &rows[0].key, 0,
                       &rows[0].keyLength);
    } else {
      SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
      SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, deltas.data(), 0, lengths.data());
      SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keys.data(), 0, lengths.data());
    }
  };
  SQLINTEGER delta = 1, key = 0;
  SQLLEN length = sizeof(SQLINTEGER);
  auto bindOne = [&] {
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &delta, 0, &length);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, &length);
  };
  double arraySeconds = 0, singleSeconds = 0;
  for (auto _ : state) {
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    bindArray();
    auto start = std::chrono::steady_clock::now();
    SQLLEN changed = 0;
    if (!SQL_SUCCEEDED(SQLExecute(stmt)) || !SQL_SUCCEEDED(SQLRowCount(stmt, &changed)) || changed != sets) {
      state.SkipWithError(("the array failed or missed rows: " + Diagnostic(stmt)).c_str());
      return;
    }
    const double arrayTime = Seconds(start);
    bindOne();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < sets; ++i) {
      key = keys[i];
      if (!SQL_SUCCEEDED(SQLExecute(stmt)) || !SQL_SUCCEEDED(SQLRowCount(stmt, &changed)) || changed != 1) {
        state.SkipWithError(("a single execution failed or missed its row: " + Diagnostic(stmt)).c_str());
        return;
      }
    }
    singleSeconds += Seconds(start);
    arraySeconds += arrayTime;
    state.SetIterationTime(arrayTime);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  const double executions = static_cast<double>(sets) * state.iterations();
  state.counters["array_us_per_set"] = 1e6 * arraySeconds / executions;
  state.counters["single_us_per_execution"] = 1e6 * singleSeconds / executions;
  state.counters["array_to_single"] = arraySeconds / singleSeconds;
  state.SetLabel(rowWise ? "row-wise" : "column-wise");
}

BENCHMARK(UpdateByKeyArrayAgainstOneAtATime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(3);

}  // namespace DriverSqlArrayBench

int main(int argc, char** argv) {
  // The table of this benchmark: 30,000 rows and more make a whole-table
  // read per set plain in the figures.
  setenv("QUARN_BENCH_ROWS", "33554", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
