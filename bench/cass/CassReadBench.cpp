// Rows per second of a 10,000-row, 10-column table read to the end through
// cass_*: every value of every row goes through its typed getter.  The table
// (cass_it.bench10) is made and filled on first use.
#include "DriverBenchReads.h"

#include <benchmark/benchmark.h>
#include <cass.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Counts the heap allocations of the process (the Rust side allocates with
// malloc too), so that the walk through the getters can show that it
// allocates nothing per value.
namespace CassBenchAlloc {
// Initialized at compile time, so it is ready for allocations made before main. Atomic because the
// library's threads allocate too; relaxed order is enough for a plain count.
std::atomic<size_t> s_count{0};
}
// The allocator's own entry point in glibc. The replacement below must forward to it, since
// calling malloc there would recurse without end.
extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t n) {
  CassBenchAlloc::s_count.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}

namespace CassBench {

// Used as the table's size, the threshold for filling it and the page size of the read; the three
// have to agree.
const int kRows = 10000;

std::string Env(const char* name, const char* fallback) {
  // A variable that is set but empty counts as unset.
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// Waits for the future and prints its error, if any. The message comes with a length, hence the
// bounded format, and belongs to the future, so callers free the future only afterwards.
bool Ok(CassFuture* f, const char* what) {
  CassError rc = cass_future_error_code(f);
  if (rc != CASS_OK) {
    const char* m;
    size_t n;
    cass_future_error_message(f, &m, &n);
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(n), m);
  }
  return rc == CASS_OK;
}

bool Run(CassSession* s, const char* cql) {
  CassStatement* st = cass_statement_new(cql, 0);
  CassFuture* f = cass_session_execute(s, st);
  bool ok = Ok(f, cql);
  cass_future_free(f);
  cass_statement_free(st);
  return ok;
}

CassSession* Connect() {
  // The initializer runs once per process, so repeated calls of the benchmark function share one
  // session. A failed connect is remembered as null and not tried again.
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
    Run(s, "CREATE KEYSPACE IF NOT EXISTS cass_it WITH replication = "
           "{'class': 'SimpleStrategy', 'replication_factor': 1}");
    Run(s, "CREATE TABLE IF NOT EXISTS cass_it.bench10 (id int PRIMARY KEY, c1 bigint, c2 int, c3 text, "
           "c4 double, c5 boolean, c6 timestamp, c7 uuid, c8 float, c9 text)");
    CassStatement* count = cass_statement_new("SELECT COUNT(*) FROM cass_it.bench10", 0);
    CassFuture* cf = cass_session_execute(s, count);
    const CassResult* r = cass_future_get_result(cf);
    // Stays 0 when the count cannot be read, which leads to a fill.
    cass_int64_t have = 0;
    if (r) cass_value_get_int64(cass_row_get_column(cass_result_first_row(r), 0), &have);
    cass_result_free(r);
    cass_future_free(cf);
    cass_statement_free(count);
    // A partly filled table is written again from row 0. An INSERT on an existing primary key
    // overwrites the row, so this creates no duplicates.
    if (have < kRows) {
      CassFuture* pf = cass_session_prepare(
          s, "INSERT INTO cass_it.bench10 (id, c1, c2, c3, c4, c5, c6, c7, c8, c9) VALUES (?,?,?,?,?,?,?,?,?,?)");
      const CassPrepared* p = cass_future_get_prepared(pf);
      // The prepared statement stays valid without its future and is freed after the last bind.
      cass_future_free(pf);
      std::vector<CassFuture*> pending;
      for (int i = 0; i < kRows; ++i) {
        CassStatement* st = cass_prepared_bind(p);
        cass_statement_bind_int32(st, 0, i);
        cass_statement_bind_int64(st, 1, i * 1000003LL);
        cass_statement_bind_int32(st, 2, -i);
        cass_statement_bind_string(st, 3, ("label-" + std::to_string(i)).c_str());
        cass_statement_bind_double(st, 4, i / 7.0);
        cass_statement_bind_bool(st, 5, i % 2 ? cass_true : cass_false);
        cass_statement_bind_int64(st, 6, 1700000000000LL + i);
        cass_statement_bind_uuid(st, 7, CassUuid{static_cast<cass_uint64_t>(i), 0x8000000000000000ULL});
        cass_statement_bind_float(st, 8, i * 0.5f);
        cass_statement_bind_string(st, 9, "a somewhat longer text value for every row");
        pending.push_back(cass_session_execute(s, st));
        cass_statement_free(st);
        // Keeps at most 256 inserts in flight. 10,000 rows make 39 full batches and one of 16,
        // which the test for the last row flushes.
        if (pending.size() == 256 || i == kRows - 1) {
          for (CassFuture* f : pending) {
            Ok(f, "insert");
            cass_future_free(f);
          }
          pending.clear();
        }
      }
      cass_prepared_free(p);
    }
    return s;
  }();
  return session;
}

void ReadThroughGetters(benchmark::State& state) {
  CassSession* s = Connect();
  if (!s) {
    state.SkipWithError("no node");
    return;
  }
  CassStatement* st = cass_statement_new("SELECT id, c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM cass_it.bench10", 0);
  // Puts the whole table in one page. The loop below never asks for a further page, so a smaller
  // size would leave rows unread.
  cass_statement_set_paging_size(st, kRows);
  size_t rows = 0, walks = 0, walkAllocs = 0;
  for (auto _ : state) {
    CassFuture* f = cass_session_execute(s, st);
    const CassResult* r = cass_future_get_result(f);
    cass_future_free(f);
    if (!r) {
      state.SkipWithError("query failed");
      break;
    }
    // Read after the result has arrived, so the request's allocations stay out; creating the
    // iterator is counted.
    size_t before = CassBenchAlloc::s_count.load(std::memory_order_relaxed);
    CassIterator* it = cass_iterator_from_result(r);
    cass_int64_t sum = 0;
    while (cass_iterator_next(it)) {
      sum += DriverBenchReads::ReadRow(cass_iterator_get_row(it));
      ++rows;
    }
    // Uses the sum of what the getters returned, so the compiler cannot drop the reads.
    benchmark::DoNotOptimize(sum);
    // The iterator walks the result's data, so it is freed first.
    cass_iterator_free(it);
    walkAllocs += CassBenchAlloc::s_count.load(std::memory_order_relaxed) - before;
    ++walks;
    cass_result_free(r);
  }
  cass_statement_free(st);
  // The library divides the total of rows over all iterations by the elapsed time.
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  // Allocations while walking one page (the iterator itself; other threads
  // of the library may add a few): far below one per value.
  state.counters["allocs_per_page_walk"] = walks ? static_cast<double>(walkAllocs) / walks : 0;
}

// Wall time is used because the thread mostly waits for the server, which its CPU time would not
// show.
BENCHMARK(ReadThroughGetters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace CassBench

BENCHMARK_MAIN();
