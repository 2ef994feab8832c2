// Rows per second of a full read of a 10-column table (QUARN_BENCH_ROWS rows,
// 200,000 by default) in CQL mode through unixODBC, with SQLGetData and with
// bound rowsets of 1 and 1,000 rows, against the cass_* reader paging through
// the same table with the same page size.  Every value of every row is read.
// The table (cass_it.drivercql_<rows>) is made and filled on first use.  The
// peak resident memory of the process is reported with each run: run once
// with 200,000 and once with 2,000,000 rows to see that it stays flat.
#include "DriverBenchTable.h"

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

std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {0}, message[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof(message), &length);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
}

// Every value of every row through SQLGetData, one row per SQLFetch.
void OdbcGetData(benchmark::State& state) {
  Odbc& odbc = Connection();
  if (!Connect() || !odbc.connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  size_t rows = 0;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
    std::string query = Select();
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
      state.SkipWithError(Diagnostic(SQL_HANDLE_STMT, stmt).c_str());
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
    if (rc != SQL_NO_DATA) state.SkipWithError(Diagnostic(SQL_HANDLE_STMT, stmt).c_str());
    benchmark::DoNotOptimize(sum);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["peak_rss_mib"] = PeakRssMiB();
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
  const SQLULEN rowset = static_cast<SQLULEN>(state.range(0));
  std::vector<SQLINTEGER> id(rowset), c2(rowset);
  std::vector<SQLBIGINT> c1(rowset);
  std::vector<SQLDOUBLE> c4(rowset);
  std::vector<SQLCHAR> c5(rowset), c3(rowset * 64), c9(rowset * 64);
  std::vector<SQL_TIMESTAMP_STRUCT> c6(rowset);
  std::vector<SQLGUID> c7(rowset);
  std::vector<SQLREAL> c8(rowset);
  std::vector<SQLLEN> ind(rowset * 10);
  size_t rows = 0;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLBindCol(stmt, 1, SQL_C_SLONG, id.data(), 0, &ind[0 * rowset]);
    SQLBindCol(stmt, 2, SQL_C_SBIGINT, c1.data(), 0, &ind[1 * rowset]);
    SQLBindCol(stmt, 3, SQL_C_SLONG, c2.data(), 0, &ind[2 * rowset]);
    SQLBindCol(stmt, 4, SQL_C_CHAR, c3.data(), 64, &ind[3 * rowset]);
    SQLBindCol(stmt, 5, SQL_C_DOUBLE, c4.data(), 0, &ind[4 * rowset]);
    SQLBindCol(stmt, 6, SQL_C_BIT, c5.data(), 0, &ind[5 * rowset]);
    SQLBindCol(stmt, 7, SQL_C_TYPE_TIMESTAMP, c6.data(), 0, &ind[6 * rowset]);
    SQLBindCol(stmt, 8, SQL_C_GUID, c7.data(), 0, &ind[7 * rowset]);
    SQLBindCol(stmt, 9, SQL_C_FLOAT, c8.data(), 0, &ind[8 * rowset]);
    SQLBindCol(stmt, 10, SQL_C_CHAR, c9.data(), 64, &ind[9 * rowset]);
    std::string query = Select();
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS))) {
      state.SkipWithError(Diagnostic(SQL_HANDLE_STMT, stmt).c_str());
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return;
    }
    long long sum = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
      for (SQLULEN i = 0; i < fetched; ++i) sum += id[i] + c1[i] + c5[i];
      rows += fetched;
    }
    if (rc != SQL_NO_DATA) state.SkipWithError(Diagnostic(SQL_HANDLE_STMT, stmt).c_str());
    benchmark::DoNotOptimize(sum);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["peak_rss_mib"] = PeakRssMiB();
}

BENCHMARK(RawCassReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OdbcGetData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OdbcBindCol)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace DriverCqlBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete DriverCqlBench::s_odbc;
  benchmark::Shutdown();
  return 0;
}
