// Correlated sub-queries through the driver's SQL engine (QueryMode=0)
// against the CQL-mode read of the rows they need, through unixODBC:
//   dims   cass_it.sq_dims (gkey int PRIMARY KEY, region text): 1,000 rows
//   facts  cass_it.sq_facts_<rows> (id int PRIMARY KEY, gkey int, x double):
//          QUARN_BENCH_ROWS rows (200,000 by default), gkey = id % 1,000,
//          x = (id * 7,919 % 100,000) / 10, so one row in a thousand has
//          x > 9990
// Each iteration reads facts (gkey, x) and dims in CQL mode, then runs the
// statement in SQL mode; the reported time is the statement's, the counter
// to_cql_read its time over the CQL read's. Run the same way as the SQL
// read benchmark (CMakeLists.txt); QUARN_BENCH_CONNECT names the driver, so
// two builds of it can be measured in one run of each.
#include "DriverBenchReads.h"
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <string>

namespace DriverSqlSubQueryBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;

constexpr int kDims = 1000;

Odbc* s_sql = nullptr;
Odbc* s_cql = nullptr;

std::string Facts() { return "cass_it.sq_facts_" + std::to_string(Rows()); }

bool Prepare() {
  static bool ready = [] {
    CassSession* s = Connect();
    if (!s) return false;
    Run(s, "CREATE TABLE IF NOT EXISTS cass_it.sq_dims (gkey int PRIMARY KEY, region text)");
    Run(s, "CREATE TABLE IF NOT EXISTS " + Facts() + " (id int PRIMARY KEY, gkey int, x double)");
    CassFuture* pf = cass_session_prepare(s, "INSERT INTO cass_it.sq_dims (gkey, region) VALUES (?, ?)");
    const CassPrepared* p = cass_future_get_prepared(pf);
    cass_future_free(pf);
    for (int i = 0; i < kDims; ++i) {
      CassStatement* st = cass_prepared_bind(p);
      cass_statement_bind_int32(st, 0, i);
      cass_statement_bind_string(st, 1, ("r" + std::to_string(i % 7)).c_str());
      CassFuture* f = cass_session_execute(s, st);
      Ok(f, "insert dims");
      cass_future_free(f);
      cass_statement_free(st);
    }
    cass_prepared_free(p);
    CassStatement* count = cass_statement_new(("SELECT COUNT(*) FROM " + Facts()).c_str(), 0);
    cass_statement_set_request_timeout(count, 120000);
    CassFuture* cf = cass_session_execute(s, count);
    const CassResult* r = cass_future_get_result(cf);
    cass_int64_t have = 0;
    if (r) cass_value_get_int64(cass_row_get_column(cass_result_first_row(r), 0), &have);
    cass_result_free(r);
    cass_future_free(cf);
    cass_statement_free(count);
    if (have < Rows()) {
      pf = cass_session_prepare(s, ("INSERT INTO " + Facts() + " (id, gkey, x) VALUES (?, ?, ?)").c_str());
      p = cass_future_get_prepared(pf);
      cass_future_free(pf);
      std::vector<CassFuture*> pending;
      for (int i = 0; i < Rows(); ++i) {
        CassStatement* st = cass_prepared_bind(p);
        cass_statement_bind_int32(st, 0, i);
        cass_statement_bind_int32(st, 1, i % kDims);
        cass_statement_bind_double(st, 2, static_cast<double>((static_cast<long long>(i) * 7919) % 100000) / 10.0);
        pending.push_back(cass_session_execute(s, st));
        cass_statement_free(st);
        if (pending.size() == 512 || i == Rows() - 1) {
          for (CassFuture* f : pending) {
            Ok(f, "insert facts");
            cass_future_free(f);
          }
          pending.clear();
        }
      }
      cass_prepared_free(p);
    }
    return true;
  }();
  return ready;
}

// Runs a statement and fetches every row, reading column 1 of each; the
// rows, or -1 with the diagnostic in out_error.
long long Fetch(Odbc& odbc, const std::string& query, std::string& out_error) {
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
  SQLINTEGER value = 0;
  SQLLEN indicator = 0;
  SQLBindCol(stmt, 1, SQL_C_SLONG, &value, sizeof(value), &indicator);
  std::string text = query;
  if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
    out_error = Diagnostic(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return -1;
  }
  long long rows = 0, sum = 0;
  SQLRETURN rc;
  while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
    sum += value;
    ++rows;
  }
  if (rc != SQL_NO_DATA) {
    out_error = Diagnostic(stmt);
    rows = -1;
  }
  benchmark::DoNotOptimize(sum);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}

const char* const kQueries[] = {
    // 0: the correlated EXISTS
    "SELECT d.gkey, d.region FROM cass_it.sq_dims d WHERE EXISTS "
    "(SELECT 1 FROM {facts} f WHERE f.gkey = d.gkey AND f.x > 9990.0)",
    // 1: NOT EXISTS
    "SELECT d.gkey FROM cass_it.sq_dims d WHERE NOT EXISTS "
    "(SELECT 1 FROM {facts} f WHERE f.gkey = d.gkey AND f.x > 9990.0)",
    // 2: IN with a correlated sub-query
    "SELECT d.gkey FROM cass_it.sq_dims d WHERE d.gkey IN "
    "(SELECT f.gkey FROM {facts} f WHERE f.gkey = d.gkey AND f.x > 9990.0)",
    // 3: NOT IN with a correlated sub-query
    "SELECT d.gkey FROM cass_it.sq_dims d WHERE d.gkey NOT IN "
    "(SELECT f.gkey FROM {facts} f WHERE f.gkey = d.gkey AND f.x > 9990.0)",
    // 4: a correlated COUNT compared in WHERE
    "SELECT d.gkey FROM cass_it.sq_dims d WHERE "
    "(SELECT COUNT(*) FROM {facts} f WHERE f.gkey = d.gkey AND f.x > 9990.0) = 0",
};

std::string QueryText(int index) {
  std::string text = kQueries[index];
  const std::string mark = "{facts}";
  text.replace(text.find(mark), mark.size(), Facts());
  return text;
}

void CorrelatedAgainstCqlRead(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("no node");
    return;
  }
  if (!s_sql) s_sql = new Odbc(0);
  if (!s_cql) s_cql = new Odbc(1);
  if (!s_sql->connected || !s_cql->connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  const std::string query = QueryText(static_cast<int>(state.range(0)));
  double sqlSeconds = 0, cqlSeconds = 0;
  long long answer = 0;
  for (auto _ : state) {
    std::string error;
    auto start = std::chrono::steady_clock::now();
    const long long facts = Fetch(*s_cql, "SELECT gkey, x FROM " + Facts(), error);
    const long long dims = (facts < 0) ? -1 : Fetch(*s_cql, "SELECT gkey, region FROM cass_it.sq_dims", error);
    auto middle = std::chrono::steady_clock::now();
    answer = (dims < 0) ? -1 : Fetch(*s_sql, query, error);
    auto end = std::chrono::steady_clock::now();
    if (answer < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (facts != Rows() || dims != kDims) {
      state.SkipWithError("the tables hold other rows than the benchmark made");
      return;
    }
    const double sqlTime = std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(sqlTime);
    sqlSeconds += sqlTime;
    cqlSeconds += std::chrono::duration<double>(middle - start).count();
  }
  state.counters["fact_rows"] = Rows();
  state.counters["answer_rows"] = static_cast<double>(answer);
  state.counters["to_cql_read"] = sqlSeconds / cqlSeconds;
  state.counters["peak_rss_mib"] = PeakRssMiB();
}

BENCHMARK(CorrelatedAgainstCqlRead)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace DriverSqlSubQueryBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete DriverSqlSubQueryBench::s_sql;
  delete DriverSqlSubQueryBench::s_cql;
  benchmark::Shutdown();
  return 0;
}
