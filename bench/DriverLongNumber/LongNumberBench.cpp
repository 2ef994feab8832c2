// The time of one read of a cell that holds a number past the engine's
// digits, in CQL mode through unixODBC: a decimal of 9,000 digits (3,737
// bytes) read as SQL_C_CHAR (its text is made and written), as SQL_C_NUMERIC
// and as SQL_C_LONG (refused with 22003: no text is wanted), and a varint of
// 4,800 bytes (11,560 digits, more than a text is made for) read as
// SQL_C_CHAR (refused with 22003).  Each iteration reads the column of every
// row of the table (kRows rows, one query); the counter is the time per
// cell, the query's own cost included.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace LongNumberBench {

constexpr int kRows = 40;
constexpr const char* kTable = "quarn_bench_long.cells";

std::string Env(const char* in_name, const char* in_default) {
  const char* value = std::getenv(in_name);
  return (value && *value) ? value : in_default;
}

struct Odbc {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;

  Odbc() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = Env("QUARN_BENCH_CONNECT", "DSN=QuarnCassDSN") + ";QueryMode=1";
    connected = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
  }
  ~Odbc() {
    if (connected) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }

  bool Run(const std::string& in_sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    std::string sql = in_sql;
    const bool ok = SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
    if (!ok) {
      SQLCHAR state[6] = {0};
      SQLCHAR message[512] = {0};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof(message), &length);
      std::fprintf(stderr, "%s: %s %s\n", sql.substr(0, 60).c_str(), state, message);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
  }
};

Odbc* s_odbc = nullptr;
bool s_filled = false;

// The table, filled on the first run: every row the same two numbers.
Odbc* Ready() {
  if (!s_odbc) s_odbc = new Odbc();
  if (!s_odbc->connected) return nullptr;
  if (!s_filled) {
    s_odbc->Run("CREATE KEYSPACE IF NOT EXISTS quarn_bench_long WITH replication = "
                "{'class': 'SimpleStrategy', 'replication_factor': 1}");
    s_odbc->Run(std::string("CREATE TABLE IF NOT EXISTS ") + kTable + " (k int PRIMARY KEY, d decimal, v varint)");
    // A whole number (the node's parser takes no fraction this long) of
    // 9,000 digits, and 10^11559, of 4,800 bytes.
    const std::string decimal(9000, '7');
    const std::string varint = "1" + std::string(11559, '0');
    for (int k = 0; k < kRows; ++k) {
      if (!s_odbc->Run(std::string("INSERT INTO ") + kTable + " (k, d, v) VALUES (" + std::to_string(k) + ", " +
                       decimal + ", " + varint + ")")) {
        return nullptr;
      }
    }
    s_filled = true;
  }
  return s_odbc;
}

// Every row's column in_column read with SQLGetData into in_cType; a refusal
// of the cell is what is measured for the refused reads.
void ReadCells(benchmark::State& state, const char* in_column, SQLSMALLINT in_cType, bool in_refused) {
  Odbc* odbc = Ready();
  if (!odbc) {
    state.SkipWithError("no connection or no table (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  std::vector<char> buffer(32768);
  long long cells = 0;
  for (auto _ : state) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc->dbc, &stmt);
    std::string sql = std::string("SELECT ") + in_column + " FROM " + kTable;
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
      state.SkipWithError("the query failed");
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return;
    }
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
      SQLLEN length = 0;
      const SQLRETURN rc = SQLGetData(stmt, 1, in_cType, buffer.data(), static_cast<SQLLEN>(buffer.size()), &length);
      if (SQL_SUCCEEDED(rc) == in_refused) {
        state.SkipWithError(in_refused ? "the cell was read" : "the cell was refused");
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return;
      }
      benchmark::DoNotOptimize(length);
      ++cells;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  state.counters["seconds_per_cell"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DecimalAsText(benchmark::State& state) { ReadCells(state, "d", SQL_C_CHAR, false); }
void DecimalAsNumeric(benchmark::State& state) { ReadCells(state, "d", SQL_C_NUMERIC, true); }
void DecimalAsLong(benchmark::State& state) { ReadCells(state, "d", SQL_C_LONG, true); }
void TooLongVarintAsText(benchmark::State& state) { ReadCells(state, "v", SQL_C_CHAR, true); }

BENCHMARK(DecimalAsText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(DecimalAsNumeric)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(DecimalAsLong)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(TooLongVarintAsText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace LongNumberBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete LongNumberBench::s_odbc;
  benchmark::Shutdown();
  return 0;
}
