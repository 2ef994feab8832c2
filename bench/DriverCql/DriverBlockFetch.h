// The block fetch's benchmark table and reads: QUARN_BENCH_ROWS rows (200,000
// by default) of 10 columns (int key, bigint, int, text, double, boolean,
// timestamp, uuid, float, decimal) in cass_it.driverblocks_<rows>, made and
// filled through the cass_* interface when a benchmark first asks for it
// (no test loads it); the cass_* reader over it; and a full read through
// unixODBC with the 10 columns bound in rowsets of 1,000, with the process
// CPU time it took.
//
// The per-row reference is a driver without block sources, named by its
// connection string in QUARN_BENCH_REFERENCE_CONNECT (for example
// "DRIVER=/path/to/libquarncassodbc.so;Host=127.0.0.1;Port=9042" of a build
// of the commit before them): through the driver manager no bound C type
// keeps a rowset of this driver off the block path.
#pragma once

#include "DriverBenchReads.h"
#include "DriverBenchTable.h"

#include <benchmark/benchmark.h>
#include <cass.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace DriverBlockFetch {

// The process CPU seconds from getrusage: user and system time of every
// thread, the client library's too.
inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline std::string Table() { return "cass_it.driverblocks_" + std::to_string(DriverBenchTable::Rows()); }

inline std::string Select() { return "SELECT id, c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM " + Table(); }

inline void Fill(CassSession* s, int rows) {
  DriverBenchTable::FillTable(s, Table(), rows, [](CassStatement* st, int i) {
    DriverBenchTable::BindSharedColumns(st, i);
    // i * 3 hundredths, big-endian two's complement.
    const cass_int32_t unscaled = i * 3;
    const cass_byte_t varint[4] = {static_cast<cass_byte_t>(unscaled >> 24), static_cast<cass_byte_t>(unscaled >> 16),
                                   static_cast<cass_byte_t>(unscaled >> 8), static_cast<cass_byte_t>(unscaled)};
    cass_statement_bind_decimal(st, 9, varint, sizeof(varint), 2);
  });
}

// The session of DriverBenchTable with this table made and filled.
inline CassSession* Connect() {
  static CassSession* session = [] {
    CassSession* s = DriverBenchTable::Connect();
    if (!s) return s;
    DriverBenchTable::Run(s, "CREATE TABLE IF NOT EXISTS " + Table() + " (id int PRIMARY KEY, c1 bigint, c2 int, "
                             "c3 text, c4 double, c5 boolean, c6 timestamp, c7 uuid, c8 float, c9 decimal)");
    Fill(s, DriverBenchTable::Rows());
    return s;
  }();
  return session;
}

// Every value of the table through its typed getter, in pages of the
// driver's size; the rows read, or -1 when a page fails.
inline long long RawRead(CassSession* s, cass_int64_t& io_sum) {
  return DriverBenchReads::PlainRead(s, io_sum, Select(), [](const CassRow* row) {
    const cass_byte_t* varint;
    size_t size;
    cass_int32_t scale;
    cass_value_get_decimal(cass_row_get_column(row, 9), &varint, &size, &scale);
    // The first nine columns as the other table's reader reads them.
    return DriverBenchReads::ReadRow(row) + static_cast<cass_int64_t>(size) + scale;
  });
}

// The rowset of the other table's reads serves: the decimal is read as
// text, which keeps every value whole, so no row has a warning.
using DriverBenchReads::Rowset;

// One connection through the driver manager; the query mode is appended.
struct Connection {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;

  Connection(const std::string& in_text, int in_mode) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = in_text + ";QueryMode=" + std::to_string(in_mode);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    connected = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                               sizeof(out), &outLength, SQL_DRIVER_NOPROMPT));
  }
  ~Connection() {
    if (connected) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

// One full read of the table with the rowset bound; the rows read, or -1
// with the first diagnostic in out_error.  io_cpu gains the process CPU
// seconds of the read.
inline long long ReadAll(Connection& io_connection, Rowset& io_rowset, double& io_cpu, std::string& out_error) {
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_STMT, io_connection.dbc, &stmt);
  SQLULEN fetched = 0;
  io_rowset.Bind(stmt, &fetched);
  std::string query = Select();
  const double start = CpuSeconds();
  long long rows = 0, sum = 0;
  SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS);
  if (SQL_SUCCEEDED(rc)) {
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
      sum += io_rowset.Sum(fetched);
      rows += static_cast<long long>(fetched);
    }
  }
  io_cpu += CpuSeconds() - start;
  if (rc != SQL_NO_DATA) {
    SQLCHAR state[6] = {0}, message[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof(message), &length);
    out_error = std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
    rows = -1;
  }
  benchmark::DoNotOptimize(sum);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}

// Each iteration reads the table three times, one after the other: the
// cass_* reader (the floor), this driver's block path and the per-row
// reference, so that the three come from the same minutes of a shared
// machine.  The counters are CPU microseconds per row and the block path's
// share of the reference, also with the floor taken off both.
inline void CpuPerRow(benchmark::State& state, int in_mode) {
  CassSession* s = Connect();
  if (!s) {
    state.SkipWithError("no node");
    return;
  }
  // Kept for the life of the process: a disconnect among the static
  // destructors would find the drivers gone.
  static Connection* s_blocks[3] = {};
  static Connection* s_reference[3] = {};
  const std::string reference = DriverBenchTable::Env("QUARN_BENCH_REFERENCE_CONNECT", "");
  if (reference.empty()) {
    state.SkipWithError("QUARN_BENCH_REFERENCE_CONNECT names no driver without block sources");
    return;
  }
  if (!s_blocks[in_mode]) {
    s_blocks[in_mode] = new Connection(DriverBenchTable::Env("QUARN_BENCH_CONNECT", "DSN=QuarnCassDSN"), in_mode);
    s_reference[in_mode] = new Connection(reference, in_mode);
  }
  if (!s_blocks[in_mode]->connected || !s_reference[in_mode]->connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  Rowset rowset(1000);
  double floorCpu = 0, blockCpu = 0, referenceCpu = 0;
  long long rows = 0;
  for (auto _ : state) {
    std::string error;
    cass_int64_t sum = 0;
    const double start = CpuSeconds();
    const long long raw = RawRead(s, sum);
    floorCpu += CpuSeconds() - start;
    benchmark::DoNotOptimize(sum);
    const long long blocks = ReadAll(*s_blocks[in_mode], rowset, blockCpu, error);
    const long long perRow = (blocks < 0) ? -1 : ReadAll(*s_reference[in_mode], rowset, referenceCpu, error);
    if ((blocks < 0) || (perRow < 0)) {
      state.SkipWithError(error.c_str());
      return;
    }
    if ((raw != blocks) || (blocks != perRow) || (blocks != DriverBenchTable::Rows())) {
      state.SkipWithError(("rows read: cass_* " + std::to_string(raw) + ", blocks " + std::to_string(blocks) +
                           ", per row " + std::to_string(perRow)).c_str());
      return;
    }
    rows += blocks;
  }
  const double n = static_cast<double>(rows);
  state.counters["floor_cpu_us_per_row"] = 1e6 * floorCpu / n;
  state.counters["block_cpu_us_per_row"] = 1e6 * blockCpu / n;
  state.counters["per_row_cpu_us_per_row"] = 1e6 * referenceCpu / n;
  state.counters["block_to_per_row"] = blockCpu / referenceCpu;
  state.counters["above_floor_block_to_per_row"] = (blockCpu - floorCpu) / (referenceCpu - floorCpu);
  state.counters["peak_rss_mib"] = DriverBenchTable::PeakRssMiB();
}

}  // namespace DriverBlockFetch
