// The driver's own cost per row of a full read of the 10-column benchmark
// table, in client CPU (the whole process, the client library's threads
// included) and in allocations through operator new, next to the cass_*
// reader paging through the same table.  The driver reads through unixODBC
// with SQLGetData on every column and with every column bound at rowsets of
// 1 and 1,000 rows, in CQL mode (QueryMode=1) and in SQL mode (QueryMode=0).
// PointQuery runs a SELECT by key with the key written in, QUARN_BENCH_POINTS
// times (10,000 by default), and reports the CPU of one query.
#include "AllocationCounter.h"
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <cass.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace ODBCFetchBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The CPU seconds and allocations of the measured stretches of a run.
struct Meter {
  double cpu = 0;
  long allocations = 0;
  double cpuStart = 0;
  long allocationsStart = 0;

  void Start() {
    cpuStart = ProcessCpuSeconds();
    allocationsStart = QuarnBench::s_allocations.load();
  }
  void Stop() {
    cpu += ProcessCpuSeconds() - cpuStart;
    allocations += QuarnBench::s_allocations.load() - allocationsStart;
  }
};

void Report(benchmark::State& state, const Meter& meter, double rows) {
  state.counters["rows_per_second"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
  state.counters["cpu_us_per_row"] = rows > 0 ? 1e6 * meter.cpu / rows : 0;
  state.counters["allocs_per_row"] = rows > 0 ? static_cast<double>(meter.allocations) / rows : 0;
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
    meter.Start();
    CassStatement* st = cass_statement_new(Select().c_str(), 0);
    cass_statement_set_paging_size(st, kPageSize);
    cass_int64_t sum = 0;
    bool more = true;
    while (more) {
      CassFuture* f = cass_session_execute(s, st);
      const CassResult* r = cass_future_get_result(f);
      cass_future_free(f);
      if (!r) {
        state.SkipWithError("query failed");
        cass_statement_free(st);
        return;
      }
      CassIterator* it = cass_iterator_from_result(r);
      while (cass_iterator_next(it)) {
        const CassRow* row = cass_iterator_get_row(it);
        cass_int32_t i32;
        cass_int64_t i64;
        cass_double_t d;
        cass_float_t fl;
        cass_bool_t b;
        CassUuid u;
        const char* text;
        size_t len;
        cass_value_get_int32(cass_row_get_column(row, 0), &i32);
        cass_value_get_int64(cass_row_get_column(row, 1), &i64);
        sum += i32 + i64;
        cass_value_get_int32(cass_row_get_column(row, 2), &i32);
        cass_value_get_string(cass_row_get_column(row, 3), &text, &len);
        sum += static_cast<cass_int64_t>(len);
        cass_value_get_double(cass_row_get_column(row, 4), &d);
        cass_value_get_bool(cass_row_get_column(row, 5), &b);
        cass_value_get_int64(cass_row_get_column(row, 6), &i64);
        cass_value_get_uuid(cass_row_get_column(row, 7), &u);
        cass_value_get_float(cass_row_get_column(row, 8), &fl);
        cass_value_get_string(cass_row_get_column(row, 9), &text, &len);
        sum += i32 + b + static_cast<cass_int64_t>(d + fl) + static_cast<cass_int64_t>(u.time_and_version);
        ++rows;
      }
      cass_iterator_free(it);
      more = cass_result_has_more_pages(r);
      if (more) cass_statement_set_paging_state(st, r);
      cass_result_free(r);
    }
    benchmark::DoNotOptimize(sum);
    cass_statement_free(st);
    meter.Stop();
  }
  Report(state, meter, rows);
}

// One connection per query mode for the whole run, closed by main.
Odbc* s_connections[2] = {nullptr, nullptr};

Odbc* Connection(benchmark::State& state, int mode) {
  if (!Connect()) {
    state.SkipWithError("no node");
    return nullptr;
  }
  if (!s_connections[mode]) s_connections[mode] = new Odbc(mode);
  if (!s_connections[mode]->connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return nullptr;
  }
  return s_connections[mode];
}

// Every value of every row through SQLGetData, one row per SQLFetch;
// state.range(0) is the query mode.
void GetData(benchmark::State& state) {
  Odbc* odbc = Connection(state, static_cast<int>(state.range(0)));
  if (!odbc) return;
  double rows = 0;
  Meter meter;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc->dbc, &stmt);
    std::string query = Select();
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
      state.SkipWithError(Diagnostic(stmt).c_str());
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return;
    }
    SQLINTEGER i32;
    SQLBIGINT i64;
    SQLDOUBLE d;
    SQLREAL fl;
    SQLCHAR b, text[128];
    SQL_TIMESTAMP_STRUCT ts;
    SQLGUID guid;
    SQLLEN ind;
    long long sum = 0;
    SQLRETURN rc;
    meter.Start();
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
      SQLGetData(stmt, 1, SQL_C_SLONG, &i32, 0, &ind);
      SQLGetData(stmt, 2, SQL_C_SBIGINT, &i64, 0, &ind);
      sum += i32 + i64;
      SQLGetData(stmt, 3, SQL_C_SLONG, &i32, 0, &ind);
      SQLGetData(stmt, 4, SQL_C_CHAR, text, sizeof(text), &ind);
      sum += ind;
      SQLGetData(stmt, 5, SQL_C_DOUBLE, &d, 0, &ind);
      SQLGetData(stmt, 6, SQL_C_BIT, &b, 0, &ind);
      SQLGetData(stmt, 7, SQL_C_TYPE_TIMESTAMP, &ts, 0, &ind);
      SQLGetData(stmt, 8, SQL_C_GUID, &guid, 0, &ind);
      SQLGetData(stmt, 9, SQL_C_FLOAT, &fl, 0, &ind);
      SQLGetData(stmt, 10, SQL_C_CHAR, text, sizeof(text), &ind);
      sum += i32 + b + static_cast<long long>(d + fl) + ts.second + guid.Data1 + ind;
      ++rows;
    }
    meter.Stop();
    if (rc != SQL_NO_DATA) state.SkipWithError(Diagnostic(stmt).c_str());
    benchmark::DoNotOptimize(sum);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  Report(state, meter, rows);
}

// Every column bound, state.range(1) rows per SQLFetch; state.range(0) is
// the query mode.
void BindCol(benchmark::State& state) {
  Odbc* odbc = Connection(state, static_cast<int>(state.range(0)));
  if (!odbc) return;
  const SQLULEN n = static_cast<SQLULEN>(state.range(1));
  std::vector<SQLINTEGER> id(n), c2(n);
  std::vector<SQLBIGINT> c1(n);
  std::vector<SQLDOUBLE> c4(n);
  std::vector<SQLCHAR> c5(n), c3(n * 64), c9(n * 64);
  std::vector<SQL_TIMESTAMP_STRUCT> c6(n);
  std::vector<SQLGUID> c7(n);
  std::vector<SQLREAL> c8(n);
  std::vector<SQLLEN> ind(n * 10);
  double rows = 0;
  Meter meter;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc->dbc, &stmt);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(n), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLBindCol(stmt, 1, SQL_C_SLONG, id.data(), 0, &ind[0 * n]);
    SQLBindCol(stmt, 2, SQL_C_SBIGINT, c1.data(), 0, &ind[1 * n]);
    SQLBindCol(stmt, 3, SQL_C_SLONG, c2.data(), 0, &ind[2 * n]);
    SQLBindCol(stmt, 4, SQL_C_CHAR, c3.data(), 64, &ind[3 * n]);
    SQLBindCol(stmt, 5, SQL_C_DOUBLE, c4.data(), 0, &ind[4 * n]);
    SQLBindCol(stmt, 6, SQL_C_BIT, c5.data(), 0, &ind[5 * n]);
    SQLBindCol(stmt, 7, SQL_C_TYPE_TIMESTAMP, c6.data(), 0, &ind[6 * n]);
    SQLBindCol(stmt, 8, SQL_C_GUID, c7.data(), 0, &ind[7 * n]);
    SQLBindCol(stmt, 9, SQL_C_FLOAT, c8.data(), 0, &ind[8 * n]);
    SQLBindCol(stmt, 10, SQL_C_CHAR, c9.data(), 64, &ind[9 * n]);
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
      for (SQLULEN i = 0; i < fetched; ++i) sum += id[i] + c1[i] + c5[i];
      rows += static_cast<double>(fetched);
    }
    meter.Stop();
    if (rc != SQL_NO_DATA) state.SkipWithError(Diagnostic(stmt).c_str());
    benchmark::DoNotOptimize(sum);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  Report(state, meter, rows);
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
  state.counters["allocs_per_query"] = queries > 0 ? static_cast<double>(meter.allocations) / queries : 0;
  state.counters["queries_per_second"] = benchmark::Counter(queries, benchmark::Counter::kIsRate);
}

BENCHMARK(PlainReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(GetData)->ArgName("mode")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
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
  benchmark::RunSpecifiedBenchmarks();
  delete ODBCFetchBench::s_connections[0];
  delete ODBCFetchBench::s_connections[1];
  benchmark::Shutdown();
  return 0;
}
