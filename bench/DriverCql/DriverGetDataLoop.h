// The timed loop of the full-table reads through SQLGetData that several
// driver benchmarks run on a connection of their own: every value of every
// row of the benchmark table, one row per SQLFetch, and the rows per second.
#pragma once

#include "DriverBenchReads.h"
#include "DriverBenchTable.h"

#include <benchmark/benchmark.h>
#include <sql.h>

#include <cstddef>
#include <string>

namespace DriverGetDataLoop {

// False (the benchmark skipped) when the connection or the table is missing.
inline bool Run(benchmark::State& state, SQLHDBC dbc, bool connected) {
  if (!DriverBenchTable::Connect() || !connected) {
    state.SkipWithError("no connection (is ODBCSYSINI set to the tests' configuration?)");
    return false;
  }
  size_t rows = 0;
  for (auto _ : state) {
    long long sum = 0;
    std::string error;
    const long long read = DriverBenchReads::GetDataReadAll(dbc, DriverBenchTable::Select(), sum, error);
    if (read < 0) {
      state.SkipWithError(error.c_str());
      return false;
    }
    rows += static_cast<size_t>(read);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  return true;
}

}  // namespace DriverGetDataLoop
