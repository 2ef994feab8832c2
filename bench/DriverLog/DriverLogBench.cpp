// A full read of the benchmark table (QUARN_BENCH_ROWS rows, 200,000 by
// default), every value through SQLGetData, in CQL mode (1) and through the
// SQL engine (0), on a connection whose log is off against one at trace whose
// folder cannot be made.  The second one's lines go nowhere, so it should
// cost what the first does: a line that is dropped is not built.
#include "DriverBenchTable.h"
#include "DriverGetDataLoop.h"
#include "DriverSqlOdbc.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace DriverLogBench {

using namespace DriverBenchTable;
using DriverSqlOdbc::Odbc;

// A scratch folder holding a plain file: a log folder below it cannot be made.
const std::string& Scratch() {
  static const std::string folder = [] {
    char name[] = "/tmp/quarn-log-bench-XXXXXX";
    const char* made = mkdtemp(name);
    const std::string path = made ? made : "/tmp";
    std::ofstream(path + "/plain") << "";
    return path;
  }();
  return folder;
}

// One connection per (mode, log) for the whole run, closed by main.
std::map<int, Odbc*> s_connections;

Odbc& Connection(int in_mode, bool in_trace) {
  const int key = in_mode * 2 + (in_trace ? 1 : 0);
  Odbc*& odbc = s_connections[key];
  if (!odbc) {
    const std::string log = in_trace ? ";LogLevel=6;LogPath=" + Scratch() + "/plain/logs" : ";LogLevel=0";
    odbc = new Odbc(in_mode, log);
  }
  return *odbc;
}

// state.range(0): the query mode; state.range(1): 1 for the log at trace.
void ReadAllRows(benchmark::State& state) {
  Odbc& odbc = Connection(static_cast<int>(state.range(0)), 0 != state.range(1));
  DriverGetDataLoop::Run(state, odbc.dbc, odbc.connected);
}

BENCHMARK(ReadAllRows)
    ->ArgNames({"mode", "trace"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace DriverLogBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  for (auto& connection : DriverLogBench::s_connections) delete connection.second;
  std::error_code ignored;
  std::filesystem::remove_all(DriverLogBench::Scratch(), ignored);
  benchmark::Shutdown();
  return 0;
}
