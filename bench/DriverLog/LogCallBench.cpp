// One trace call of the logging macros, as the per-row paths make them: to a
// file logger that is off, to one at trace whose file failed (its lines are
// dropped), and to one at trace that writes (the cost of a built line), by
// one thread and by eight at once.  The dropped one should cost what the
// disabled one does: one compare.
#include "DSI/Logging/DSIFileLogger.h"
#include "DSI/Logging/ETWLogger.h"
#include "Support/Logging/QuarnLog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Quarn::Support::quarn_wstring;

const std::string& Scratch() {
  static const std::string folder = [] {
    char name[] = "/tmp/quarn-log-call-bench-XXXXXX";
    const char* made = mkdtemp(name);
    const std::string path = made ? made : "/tmp";
    std::ofstream(path + "/plain") << "";
    return path;
  }();
  return folder;
}

quarn_wstring Wide(const std::string& in_text) {
  return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Quarn::Support::ENC_UTF8);
}

void NoEvent(int, const char*) {}

void Call(benchmark::State& state, Quarn::DSI::DSIFileLogger& io_logger) {
  long row = 0;
  for (auto _ : state) {
    QUARN_LOG_TRACE(&io_logger, "Quarn::ODBC", "ODBCStatement", "SQLGetData", "column %d of row %ld", 3, ++row);
  }
  benchmark::DoNotOptimize(row);
}

void LogOff(benchmark::State& state) {
  Quarn::DSI::DSIFileLogger logger(Wide(Scratch() + "/off.log"), Quarn::Support::LOG_OFF, "", 0, 1);
  Call(state, logger);
}

void LogDropped(benchmark::State& state) {
  Quarn::DSI::ETWLogger::SetEventWriter(&NoEvent);
  Quarn::DSI::DSIFileLogger logger(Wide(Scratch() + "/plain/logs/x.log"), Quarn::Support::LOG_TRACE, "", 0, 1);
  Call(state, logger);
  Quarn::DSI::ETWLogger::SetEventWriter(nullptr);
}

void LogWritten(benchmark::State& state) {
  // Size-rotated at 1 MiB into two files, so the run stays small on disk.
  Quarn::DSI::DSIFileLogger logger(Wide(Scratch() + "/written.log"), Quarn::Support::LOG_TRACE, "", 1 << 20, 2);
  Call(state, logger);
}

// Eight threads logging at trace to one file logger at once.
void LogWrittenByEightThreads(benchmark::State& state) {
  // Shared by the threads, and left for the process's end to write out.
  static Quarn::DSI::DSIFileLogger* const s_logger =
      new Quarn::DSI::DSIFileLogger(Wide(Scratch() + "/shared.log"), Quarn::Support::LOG_TRACE, "", 1 << 20, 2);
  Call(state, *s_logger);
}

BENCHMARK(LogOff);
BENCHMARK(LogDropped);
BENCHMARK(LogWritten);
BENCHMARK(LogWrittenByEightThreads)->Threads(8)->UseRealTime();

// Removes the scratch folder when the program ends.
// The folder is made first, so that its name outlives the cleaner.
struct ScratchCleaner {
  ScratchCleaner() { Scratch(); }
  ~ScratchCleaner() {
    std::error_code ignored;
    std::filesystem::remove_all(Scratch(), ignored);
  }
} s_cleaner;

}  // namespace
