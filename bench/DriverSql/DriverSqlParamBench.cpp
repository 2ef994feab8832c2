// Bound parameters through the driver against the local node.
// PreparedPointQueryAgainstLiterals runs SELECT ... WHERE id = ? prepared once
// and executed QUARN_BENCH_EXECUTIONS times (10,000 by default) with a new key
// bound each time, against the same number of texts with the key written in,
// in the same iteration and the same query mode (0: the SQL engine, 1: CQL
// for the literal texts only, as CQL mode takes no parameters); the reported
// time is the prepared run's and prepared_to_literal the ratio of the two
// times.  InsertArraysAgainstCqlLiterals inserts 10,000 rows of five columns
// (int, text, double, timestamp, decimal) as arrays of 1,000 parameter sets
// in mode 0, against the same rows as CQL INSERT texts with literals in mode
// 1; insert_to_cql is the ratio of the two rates.  Run by hand:
//   ctest -R driver_odbc_config
//   ODBCSYSINI=build/driver-odbc-tests build/bench/DriverSql/driver_sql_param_bench
#include "DriverBenchTable.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace DriverSqlParamBench {

using namespace DriverBenchTable;
using namespace DriverSqlOdbc;

// The loop conditions below call this on every pass, so the cost of the lookup falls in both timed
// runs alike.
int Executions() { return std::atoi(Env("QUARN_BENCH_EXECUTIONS", "10000").c_str()); }

// Must stay a multiple of kSetsPerArray: the array loop sends whole arrays (10000 / 1000 = 10 of
// them), while the literal loop and the rates count exactly kInsertRows rows.
constexpr int kInsertRows = 10000;
constexpr int kSetsPerArray = 1000;
// Bytes per text element, terminator included. The longest text, "row 9999 of the arrays", takes
// 22 characters; one that did not fit would be cut while its recorded length still counted the
// full text.
constexpr SQLULEN kTextWidth = 32;
constexpr SQLULEN kDecimalWidth = 24;

double Seconds(std::chrono::steady_clock::time_point in_start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - in_start).count();
}

// Reads every row of the statement's result and closes the cursor; the rows
// read, or -1.
int Drain(SQLHSTMT in_stmt) {
  int rows = 0;
  SQLRETURN rc;
  while (SQL_SUCCEEDED(rc = SQLFetch(in_stmt))) ++rows;
  // The statement is executed again by the caller, which ODBC refuses while a cursor is open on
  // it.
  SQLFreeStmt(in_stmt, SQL_CLOSE);
  // rc still holds what the last fetch returned, so a fetch that broke off midway gives -1 and not
  // a short count.
  return (SQL_NO_DATA == rc) ? rows : -1;
}

// Spreads the lookups over the ids 0 to Rows() - 1, each of which must exist because the callers
// demand exactly one row. As 7919 is prime, no key comes twice within Rows() consecutive
// executions unless Rows() is a multiple of it. With 200,000 rows, execution 30 gives 237,570 %
// 200,000 = 37,570. The product has to fit an int, which it does up to execution 271,181.
int KeyOf(int in_execution) { return (in_execution * 7919) % Rows(); }

void PreparedPointQueryAgainstLiterals(benchmark::State& state) {
  if (!Connect()) {
    state.SkipWithError("no node");
    return;
  }
  const int literalMode = static_cast<int>(state.range(0));
  // The query mode is part of the connection string, so each side needs a connection of its own
  // even when both use mode 0.
  Odbc prepared(0), literal(literalMode);
  if (!prepared.connected || !literal.connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  const std::string select = "SELECT id, c3 FROM " + Table() + " WHERE id = ";
  SQLHSTMT byMarker, byText;
  SQLAllocHandle(SQL_HANDLE_STMT, prepared.dbc, &byMarker);
  SQLAllocHandle(SQL_HANDLE_STMT, literal.dbc, &byText);
  std::string withMarker = select + "?";
  // Bound by address: SQLExecute reads the variable's value at that moment, so the loop only
  // assigns a new key and never binds again. Both variables must outlive the last execution.
  SQLINTEGER key = 0;
  SQLLEN keyLength = 0;
  if (!SQL_SUCCEEDED(SQLPrepare(byMarker, reinterpret_cast<SQLCHAR*>(withMarker.data()), SQL_NTS)) ||
      !SQL_SUCCEEDED(SQLBindParameter(byMarker, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0,
                                      &keyLength))) {
    state.SkipWithError(("the prepare failed: " + Diagnostic(byMarker)).c_str());
    return;
  }
  double markerSeconds = 0, textSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Executions(); ++i) {
      key = KeyOf(i);
      if (!SQL_SUCCEEDED(SQLExecute(byMarker)) || Drain(byMarker) != 1) {
        state.SkipWithError(("a prepared execution failed: " + Diagnostic(byMarker)).c_str());
        return;
      }
    }
    // Taken before start is reset for the literal run.
    const double markerTime = Seconds(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < Executions(); ++i) {
      // Building the text is inside the timed part, as a client without parameters would have to
      // do it for each key.
      std::string text = select + std::to_string(KeyOf(i));
      if (!SQL_SUCCEEDED(SQLExecDirect(byText, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)) ||
          Drain(byText) != 1) {
        state.SkipWithError(("a literal text failed: " + Diagnostic(byText)).c_str());
        return;
      }
    }
    textSeconds += Seconds(start);
    markerSeconds += markerTime;
    state.SetIterationTime(markerTime);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, byMarker);
  SQLFreeHandle(SQL_HANDLE_STMT, byText);
  // Seconds summed over all iterations, so the divisor is executions times iterations: 6 s over 3
  // iterations of 10,000 gives 200 microseconds.
  state.counters["prepared_us_per_execution"] = 1e6 * markerSeconds / (Executions() * state.iterations());
  state.counters["literal_us_per_execution"] = 1e6 * textSeconds / (Executions() * state.iterations());
  state.counters["prepared_to_literal"] = markerSeconds / textSeconds;
  state.SetLabel(literalMode == 0 ? "literals in SQL mode" : "literals in CQL mode");
}

// The TRUNCATE is what empties a table left by an earlier run. It happens once per benchmark, not
// per iteration, so later iterations write the same ids again.
bool MakeInsertTarget(CassSession* s, const std::string& in_table) {
  return Run(s, "CREATE TABLE IF NOT EXISTS " + in_table +
                    " (id int PRIMARY KEY, t text, d double, ts timestamp, n decimal)") &&
         Run(s, "TRUNCATE " + in_table);
}

// The rows of the insert benchmark, column-wise as the arrays bind them.
struct InsertRows {
  std::vector<SQLINTEGER> ids;
  // One flat buffer, with the text of row i starting at i * kTextWidth; decimals is laid out the
  // same way with kDecimalWidth.
  std::vector<char> texts;
  std::vector<double> doubles;
  std::vector<SQL_TIMESTAMP_STRUCT> stamps;
  std::vector<char> decimals;
  std::vector<SQLLEN> idLengths, textLengths, doubleLengths, stampLengths, decimalLengths;

  // Fills one array with the rows in_base to in_base + kSetsPerArray - 1. Row 3007 becomes the
  // text "row 3007 of the arrays", the double 503.25, the timestamp 2026-12-12 07:07:07 and the
  // decimal "3007.07".
  explicit InsertRows(int in_base) {
    ids.resize(kSetsPerArray);
    texts.resize(kSetsPerArray * kTextWidth);
    doubles.resize(kSetsPerArray);
    stamps.resize(kSetsPerArray);
    decimals.resize(kSetsPerArray * kDecimalWidth);
    // For the fixed-size types 0 merely says "not NULL"; the text and decimal lengths are
    // overwritten below.
    for (auto* lengths : {&idLengths, &textLengths, &doubleLengths, &stampLengths, &decimalLengths}) {
      lengths->assign(kSetsPerArray, 0);
    }
    for (int i = 0; i < kSetsPerArray; ++i) {
      const int row = in_base + i;
      ids[i] = row;
      // snprintf returns the length without the terminator, which is the length ODBC expects here.
      textLengths[i] = std::snprintf(&texts[i * kTextWidth], kTextWidth, "row %d of the arrays", row);
      doubles[i] = row * 0.5 - 1000.25;
      // The day runs from 1 to 28 and the other parts stay in their ranges, so every row number
      // gives a valid timestamp.
      stamps[i] = SQL_TIMESTAMP_STRUCT{2026, 12, static_cast<SQLUSMALLINT>(1 + row % 28),
                                       static_cast<SQLUSMALLINT>(row % 24), static_cast<SQLUSMALLINT>(row % 60),
                                       static_cast<SQLUSMALLINT>(row % 60), 0};
      decimalLengths[i] = std::snprintf(&decimals[i * kDecimalWidth], kDecimalWidth, "%d.%02d", row, row % 100);
    }
  }
};

void InsertArraysAgainstCqlLiterals(benchmark::State& state) {
  CassSession* s = Connect();
  const std::string arrays = Table() + "_params", literals = Table() + "_literals";
  if (!s || !MakeInsertTarget(s, arrays) || !MakeInsertTarget(s, literals)) {
    state.SkipWithError("no node, or the target tables could not be made");
    return;
  }
  // The driver reads the schema when it connects, so the targets come first.
  Odbc sql(0), cql(1);
  if (!sql.connected || !cql.connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return;
  }
  double arraySeconds = 0, literalSeconds = 0;
  for (auto _ : state) {
    SQLHSTMT insert, text;
    SQLAllocHandle(SQL_HANDLE_STMT, sql.dbc, &insert);
    SQLAllocHandle(SQL_HANDLE_STMT, cql.dbc, &text);
    std::string withMarkers = "INSERT INTO " + arrays + " (id, t, d, ts, n) VALUES (?, ?, ?, ?, ?)";
    // The parameter binding type is left at its default, column-wise, which is the layout of
    // InsertRows.
    SQLSetStmtAttr(insert, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(kSetsPerArray), 0);
    if (!SQL_SUCCEEDED(SQLPrepare(insert, reinterpret_cast<SQLCHAR*>(withMarkers.data()), SQL_NTS))) {
      state.SkipWithError(("the prepare failed: " + Diagnostic(insert)).c_str());
      return;
    }
    auto start = std::chrono::steady_clock::now();
    for (int base = 0; base < kInsertRows; base += kSetsPerArray) {
      // New buffers for each array, hence the binding inside the loop; they live until the
      // SQLExecute of the same pass has read them. Filling them counts towards the array time.
      InsertRows rows(base);
      SQLBindParameter(insert, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, rows.ids.data(), 0,
                       rows.idLengths.data());
      // The buffer length is also the step from one element to the next, so it must equal the
      // width the texts were written with.
      SQLBindParameter(insert, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, kTextWidth, 0, rows.texts.data(),
                       kTextWidth, rows.textLengths.data());
      SQLBindParameter(insert, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, rows.doubles.data(), 0,
                       rows.doubleLengths.data());
      // 23 characters and 3 fractional digits describe yyyy-mm-dd hh:mm:ss.fff.
      SQLBindParameter(insert, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                       rows.stamps.data(), 0, rows.stampLengths.data());
      SQLBindParameter(insert, 5, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 20, 2, rows.decimals.data(),
                       kDecimalWidth, rows.decimalLengths.data());
      if (!SQL_SUCCEEDED(SQLExecute(insert))) {
        state.SkipWithError(("an array failed: " + Diagnostic(insert)).c_str());
        return;
      }
    }
    const double arrayTime = Seconds(start);
    start = std::chrono::steady_clock::now();
    char literal[256];
    for (int row = 0; row < kInsertRows; ++row) {
      // The same formulas as in InsertRows, to be changed together with them. Two decimals lose
      // nothing of the double, as its values are multiples of 0.25.
      std::snprintf(literal, sizeof(literal),
                    "INSERT INTO %s (id, t, d, ts, n) VALUES (%d, 'row %d of the arrays', %.2f, "
                    "'2026-12-%02d %02d:%02d:%02d', %d.%02d)",
                    literals.c_str(), row, row, row * 0.5 - 1000.25, 1 + row % 28, row % 24, row % 60, row % 60,
                    row, row % 100);
      if (!SQL_SUCCEEDED(SQLExecDirect(text, reinterpret_cast<SQLCHAR*>(literal), SQL_NTS))) {
        state.SkipWithError(("a literal INSERT failed: " + Diagnostic(text)).c_str());
        return;
      }
    }
    literalSeconds += Seconds(start);
    arraySeconds += arrayTime;
    state.SetIterationTime(arrayTime);
    SQLFreeHandle(SQL_HANDLE_STMT, insert);
    SQLFreeHandle(SQL_HANDLE_STMT, text);
  }
  const double rows = static_cast<double>(kInsertRows) * state.iterations();
  state.counters["array_rows_per_second"] = rows / arraySeconds;
  state.counters["cql_literal_rows_per_second"] = rows / literalSeconds;
  // Equal to literalSeconds / arraySeconds: 2 s for the arrays against 6 s for the literals gives
  // 3, so above 1 the arrays are faster.
  state.counters["insert_to_cql"] = (rows / arraySeconds) / (rows / literalSeconds);
}

// The argument is the query mode of the literal side; the prepared side stays in mode 0.
BENCHMARK(PreparedPointQueryAgainstLiterals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(3);
BENCHMARK(InsertArraysAgainstCqlLiterals)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace DriverSqlParamBench

BENCHMARK_MAIN();
