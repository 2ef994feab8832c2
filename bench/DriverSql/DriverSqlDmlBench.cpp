// Writes run by the driver's SQL engine (QueryMode=0) against the local node.
// InsertSelectAgainstRawBatches copies the benchmark table (QUARN_BENCH_ROWS
// rows of 10 columns) into an empty table of its shape with one INSERT ...
// SELECT, and in the same iteration the raw cass_* client pages through the
// source and writes the same rows in unlogged batches of the driver's size
// (QUARN_BENCH_BATCH rows, 5,000 by default, handed to the driver as
// CachedRowsLimit); the reported time is the SQL copy's and sql_to_raw the
// ratio of the two rates.  UpdateByKeyAgainstNonKey times one UPDATE whose
// key condition goes down to Cassandra against one whose non-key condition
// the engine checks on every row of the table.
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <string>
#include <vector>

namespace DriverSqlDmlBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;

int BatchRows() { return std::atoi(Env("QUARN_BENCH_BATCH", "5000").c_str()); }

std::string Target(const char* in_kind) { return Table() + "_" + in_kind; }

const char* kColumns = "id, c1, c2, c3, c4, c5, c6, c7, c8, c9";

bool MakeTarget(CassSession* s, const std::string& in_table) {
  return Run(s, "CREATE TABLE IF NOT EXISTS " + in_table + " (id int PRIMARY KEY, c1 bigint, c2 int, c3 text, "
                "c4 double, c5 boolean, c6 timestamp, c7 uuid, c8 float, c9 text)") &&
         Run(s, "TRUNCATE " + in_table);
}

Odbc* s_odbc = nullptr;

// The statement's row count, or -1 with the diagnostic in out_error.
long long Execute(const std::string& in_sql, std::string& out_error) {
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_STMT, s_odbc->dbc, &stmt);
  std::string text = in_sql;
  long long count = -1;
  if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
    SQLLEN rows = 0;
    SQLRowCount(stmt, &rows);
    count = rows;
  } else {
    out_error = Diagnostic(stmt);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return count;
}

bool Ready(benchmark::State& state) {
  if (!Connect()) {
    state.SkipWithError("no node");
    return false;
  }
  // The driver reads the schema when it connects, so the targets come first.
  if (!s_odbc && (!MakeTarget(Connect(), Target("sqlcopy")) || !MakeTarget(Connect(), Target("rawcopy")))) {
    state.SkipWithError("the target tables could not be made");
    return false;
  }
  if (!s_odbc) s_odbc = new Odbc(0, ";CachedRowsLimit=" + std::to_string(BatchRows()));
  if (!s_odbc->connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return false;
  }
  return true;
}

// Each column of a source row into the INSERT, read and bound by its type.
void BindRow(CassStatement* st, const CassRow* row) {
  auto column = [row](size_t c) { return cass_row_get_column(row, c); };
  cass_int32_t i32 = 0;
  cass_int64_t i64 = 0;
  cass_double_t d = 0;
  cass_float_t f = 0;
  cass_bool_t b = cass_false;
  CassUuid u{};
  const char* text = nullptr;
  size_t length = 0;
  cass_value_get_int32(column(0), &i32);
  cass_statement_bind_int32(st, 0, i32);
  cass_value_get_int64(column(1), &i64);
  cass_statement_bind_int64(st, 1, i64);
  cass_value_get_int32(column(2), &i32);
  cass_statement_bind_int32(st, 2, i32);
  cass_value_get_string(column(3), &text, &length);
  cass_statement_bind_string_n(st, 3, text, length);
  cass_value_get_double(column(4), &d);
  cass_statement_bind_double(st, 4, d);
  cass_value_get_bool(column(5), &b);
  cass_statement_bind_bool(st, 5, b);
  cass_value_get_int64(column(6), &i64);
  cass_statement_bind_int64(st, 6, i64);
  cass_value_get_uuid(column(7), &u);
  cass_statement_bind_uuid(st, 7, u);
  cass_value_get_float(column(8), &f);
  cass_statement_bind_float(st, 8, f);
  cass_value_get_string(column(9), &text, &length);
  cass_statement_bind_string_n(st, 9, text, length);
}

// The source copied through the client: every page read, every row bound
// into a prepared INSERT, in unlogged batches of BatchRows() rows.
long long RawCopy(CassSession* s, const std::string& in_target) {
  CassFuture* pf = cass_session_prepare(
      s, ("INSERT INTO " + in_target + " (" + kColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?)").c_str());
  const CassPrepared* p = cass_future_get_prepared(pf);
  cass_future_free(pf);
  if (!p) return -1;
  CassStatement* read = cass_statement_new(Select().c_str(), 0);
  cass_statement_set_paging_size(read, kPageSize);
  CassBatch* batch = cass_batch_new(CASS_BATCH_TYPE_UNLOGGED);
  int inBatch = 0;
  long long rows = 0;
  bool ok = true;
  auto send = [&] {
    CassFuture* f = cass_session_execute_batch(s, batch);
    ok = Ok(f, "batch") && ok;
    cass_future_free(f);
    cass_batch_free(batch);
    batch = cass_batch_new(CASS_BATCH_TYPE_UNLOGGED);
    inBatch = 0;
  };
  for (bool more = true; more && ok;) {
    CassFuture* f = cass_session_execute(s, read);
    const CassResult* result = cass_future_get_result(f);
    cass_future_free(f);
    if (!result) return -1;
    CassIterator* it = cass_iterator_from_result(result);
    while (cass_iterator_next(it)) {
      const CassRow* row = cass_iterator_get_row(it);
      CassStatement* st = cass_prepared_bind(p);
      BindRow(st, row);
      cass_batch_add_statement(batch, st);
      cass_statement_free(st);
      ++rows;
      if (++inBatch == BatchRows()) send();
    }
    cass_iterator_free(it);
    more = cass_result_has_more_pages(result);
    if (more) cass_statement_set_paging_state(read, result);
    cass_result_free(result);
  }
  if (inBatch > 0) send();
  cass_batch_free(batch);
  cass_statement_free(read);
  cass_prepared_free(p);
  return ok ? rows : -1;
}

void InsertSelectAgainstRawBatches(benchmark::State& state) {
  if (!Ready(state)) return;
  CassSession* s = Connect();
  const std::string sqlTarget = Target("sqlcopy"), rawTarget = Target("rawcopy");
  double sqlSeconds = 0, rawSeconds = 0;
  long long sqlRows = 0, rawRows = 0;
  for (auto _ : state) {
    if (!MakeTarget(s, sqlTarget) || !MakeTarget(s, rawTarget)) {
      state.SkipWithError("the target tables could not be made empty");
      return;
    }
    std::string error;
    auto start = std::chrono::steady_clock::now();
    const long long sql =
        Execute("INSERT INTO " + sqlTarget + " SELECT " + kColumns + " FROM " + Table(), error);
    auto middle = std::chrono::steady_clock::now();
    const long long raw = (sql < 0) ? -1 : RawCopy(s, rawTarget);
    auto end = std::chrono::steady_clock::now();
    if (sql != Rows() || raw != Rows()) {
      state.SkipWithError(("the SQL copy counted " + std::to_string(sql) + " rows, the raw one " +
                           std::to_string(raw) + " " + error).c_str());
      return;
    }
    const double sqlTime = std::chrono::duration<double>(middle - start).count();
    state.SetIterationTime(sqlTime);
    sqlSeconds += sqlTime;
    rawSeconds += std::chrono::duration<double>(end - middle).count();
    sqlRows += sql;
    rawRows += raw;
  }
  const double sqlRate = sqlRows / sqlSeconds, rawRate = rawRows / rawSeconds;
  state.counters["sql_rows_per_second"] = sqlRate;
  state.counters["raw_rows_per_second"] = rawRate;
  state.counters["sql_to_raw"] = sqlRate / rawRate;
  state.counters["peak_rss_mib"] = PeakRssMiB();
}

void UpdateByKeyAgainstNonKey(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string table = Target("sqlcopy");
  // The copy the first benchmark leaves behind, or one made now.
  std::string error;
  if (Execute("UPDATE " + table + " SET c2 = c2 WHERE id = 1", error) != 1) {
    CassSession* s = Connect();
    if (!MakeTarget(s, table) || RawCopy(s, table) != Rows()) {
      state.SkipWithError("the table to update could not be filled");
      return;
    }
  }
  const bool byKey = state.range(0) != 0;
  const int id = Rows() / 2;
  const std::string sql = "UPDATE " + table + " SET c1 = c1 + 1 WHERE " +
                          (byKey ? "id = " + std::to_string(id) : "c2 = " + std::to_string(-id));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const long long count = Execute(sql, error);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (count != 1) {
      state.SkipWithError(("the UPDATE counted " + std::to_string(count) + " rows " + error).c_str());
      return;
    }
  }
  state.SetLabel(byKey ? "key condition" : "non-key condition");
}

BENCHMARK(InsertSelectAgainstRawBatches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(UpdateByKeyAgainstNonKey)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace DriverSqlDmlBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete DriverSqlDmlBench::s_odbc;
  benchmark::Shutdown();
  return 0;
}
