// The benchmark table of the driver's full-table reads: QUARN_BENCH_ROWS rows
// (200,000 by default) of 10 columns in cass_it.drivercql_<rows>, made and
// filled through the cass_* interface on first use.  The CQL-mode and the
// SQL-mode read benchmarks share it, so both read the same rows.
#pragma once

#include <cass.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace DriverBenchTable {

inline constexpr int kPageSize = 10000;  // the driver's RowsPerPage default

// An empty variable counts as unset, so both give the fallback.
inline std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// Text that is not a number gives 0, and FillTable then inserts nothing.
inline int Rows() { return std::atoi(Env("QUARN_BENCH_ROWS", "200000").c_str()); }

// The row count is part of the name, so runs of different sizes keep separate tables and never
// read each other's rows.
inline std::string Table() { return "cass_it.drivercql_" + std::to_string(Rows()); }

// Readers take the columns by position, so this order must match ReadRow, GetDataRow and
// Rowset::Bind.
inline std::string Select() { return "SELECT id, c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM " + Table(); }

inline double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so a benchmark also
  // reports the peak of those run before it in the process.
  return usage.ru_maxrss / 1024.0;
}

inline bool Ok(CassFuture* f, const char* what) {
  // Waits until the future is done, which makes Run and the insert loop synchronous.
  CassError rc = cass_future_error_code(f);
  if (rc != CASS_OK) {
    const char* m;
    size_t n;
    cass_future_error_message(f, &m, &n);
    // The message belongs to the future and comes with a length, so it is printed by that length
    // before the caller frees the future.
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(n), m);
  }
  return rc == CASS_OK;
}

inline bool Run(CassSession* s, const std::string& cql) {
  CassStatement* st = cass_statement_new(cql.c_str(), 0);
  CassFuture* f = cass_session_execute(s, st);
  bool ok = Ok(f, cql.c_str());
  cass_future_free(f);
  cass_statement_free(st);
  return ok;
}

// Binds columns 0 to 8 of row i, which both benchmark tables share.
inline void BindSharedColumns(CassStatement* st, int i) {
  cass_statement_bind_int32(st, 0, i);
  // The LL suffix makes the product 64-bit: row 200,000 would give 200,000,600,000, too large for
  // an int.
  cass_statement_bind_int64(st, 1, i * 1000003LL);
  cass_statement_bind_int32(st, 2, -i);
  cass_statement_bind_string(st, 3, ("label-" + std::to_string(i)).c_str());
  cass_statement_bind_double(st, 4, i / 7.0);
  cass_statement_bind_bool(st, 5, i % 2 ? cass_true : cass_false);
  cass_statement_bind_int64(st, 6, 1700000000000LL + i);
  cass_statement_bind_uuid(st, 7, CassUuid{static_cast<cass_uint64_t>(i), 0x8000000000000000ULL});
  cass_statement_bind_float(st, 8, i * 0.5f);
}

// Fills the table (columns id, c1 to c9) up to the rows unless it has them
// already; in_bind binds the values of row i.
template <typename Bind>
inline void FillTable(CassSession* s, const std::string& table, int rows, Bind in_bind) {
  CassStatement* count = cass_statement_new(("SELECT COUNT(*) FROM " + table).c_str(), 0);
  cass_statement_set_request_timeout(count, 120000);
  CassFuture* cf = cass_session_execute(s, count);
  const CassResult* r = cass_future_get_result(cf);
  cass_int64_t have = 0;
  // If the count fails, have stays 0 and the whole table is written again.
  if (r) cass_value_get_int64(cass_row_get_column(cass_result_first_row(r), 0), &have);
  cass_result_free(r);
  cass_future_free(cf);
  cass_statement_free(count);
  // A partly filled table is refilled from row 0; an INSERT on an existing key overwrites it, so
  // no duplicates arise.
  if (have >= rows) return;
  CassFuture* pf = cass_session_prepare(
      s, ("INSERT INTO " + table + " (id, c1, c2, c3, c4, c5, c6, c7, c8, c9) VALUES (?,?,?,?,?,?,?,?,?,?)").c_str());
  const CassPrepared* p = cass_future_get_prepared(pf);
  cass_future_free(pf);
  std::vector<CassFuture*> pending;
  for (int i = 0; i < rows; ++i) {
    CassStatement* st = cass_prepared_bind(p);
    in_bind(st, i);
    pending.push_back(cass_session_execute(s, st));
    cass_statement_free(st);
    // At most 512 inserts are in flight. The second condition flushes the last, shorter batch:
    // 200,000 rows make 390 full batches and one of 320.
    if (pending.size() == 512 || i == rows - 1) {
      for (CassFuture* f : pending) {
        // A failed insert is only printed and the loop goes on; the lower count makes the next
        // process fill the table again.
        Ok(f, "insert");
        cass_future_free(f);
      }
      pending.clear();
    }
  }
  cass_prepared_free(p);
}

inline void Fill(CassSession* s, int rows) {
  FillTable(s, Table(), rows, [](CassStatement* st, int i) {
    BindSharedColumns(st, i);
    cass_statement_bind_string(st, 9, "a somewhat longer text value for every row");
  });
}

inline CassSession* Connect() {
  // Runs once per process; a failed connect is remembered too, so later calls return null without
  // another try.
  static CassSession* session = [] {
    CassCluster* c = cass_cluster_new();
    cass_cluster_set_contact_points(c, Env("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1").c_str());
    cass_cluster_set_port(c, std::atoi(Env("QUARN_TEST_CASSANDRA_PORT", "9042").c_str()));
    CassSession* s = cass_session_new();
    CassFuture* f = cass_session_connect(s, c);
    bool ok = Ok(f, "connect");
    cass_future_free(f);
    cass_cluster_free(c);
    if (!ok) return static_cast<CassSession*>(nullptr);
    // The order matters: the table needs its keyspace, and Fill counts and inserts into the table.
    Run(s, "CREATE KEYSPACE IF NOT EXISTS cass_it WITH replication = "
           "{'class': 'SimpleStrategy', 'replication_factor': 1}");
    Run(s, "CREATE TABLE IF NOT EXISTS " + Table() + " (id int PRIMARY KEY, c1 bigint, c2 int, c3 text, "
           "c4 double, c5 boolean, c6 timestamp, c7 uuid, c8 float, c9 text)");
    Fill(s, Rows());
    return s;
  }();
  return session;
}

}  // namespace DriverBenchTable
