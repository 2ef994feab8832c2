// The wide string's conversions and comparisons, and the log entry's decision
// for a message that no logger and no trace takes.

#include <benchmark/benchmark.h>

#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace QuarnTextBench {

using namespace Quarn::Support;

const char s_utf8Text[] = "SELECT col_a, col_b FROM ks.table_\xC3\xA9 WHERE id = 42";

void BM_FromUtf8(benchmark::State& io_state)
{
    for (auto _ : io_state)
    {
        quarn_wstring text(s_utf8Text, sizeof(s_utf8Text) - 1, ENC_UTF8);
        benchmark::DoNotOptimize(text.GetConstBuffer());
    }
}
BENCHMARK(BM_FromUtf8);

void BM_FromUtf16(benchmark::State& io_state)
{
    const std::u16string source(u"SELECT col_a, col_b FROM ks.table_x WHERE id = 42");
    for (auto _ : io_state)
    {
        quarn_wstring text(source);
        benchmark::DoNotOptimize(text.GetConstBuffer());
    }
}
BENCHMARK(BM_FromUtf16);

void BM_ToUtf8(benchmark::State& io_state)
{
    const quarn_wstring text(s_utf8Text, sizeof(s_utf8Text) - 1, ENC_UTF8);
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(text.GetAsAnsiString(ENC_UTF8));
    }
}
BENCHMARK(BM_ToUtf8);

void BM_CaseInsensitiveEquals(benchmark::State& io_state)
{
    const quarn_wstring left(u"ConnectionTimeout");
    const quarn_wstring right(u"CONNECTIONTIMEOUT");
    const CaseInsensitiveMode mode = static_cast<CaseInsensitiveMode>(io_state.range(0));
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(left.CaseInsensitiveEquals(right, mode));
    }
}
BENCHMARK(BM_CaseInsensitiveEquals)->Arg(CASE_INSENSITIVE_LOCALE)->Arg(CASE_INSENSITIVE_FOLD);

class SilentLogger : public ILogger
{
public:
    SilentLogger() { PublishLogLevel(LOG_ERROR); }
    quarn_string GetLocale() override { return "en-US"; }
    LogLevel GetLogLevel() override { return LOG_ERROR; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const ErrorException&) override {}
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntrance(const char*, const char*, const char*) override {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char*, const char*, const char*, const char*, ...) override {}
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const quarn_string&) override {}
    void SetLogLevel(LogLevel) override {}
};

// A message to a logger at LOG_ERROR with the trace off: a debug message
// (macro level 4) costs one virtual call and one read of the trace word and
// is never formatted; an error (macro level 1) is formatted once on the stack.
void BM_LogCall(benchmark::State& io_state)
{
    SilentLogger logger;
    const int macroLevel = static_cast<int>(io_state.range(0));
    int value = 7;
    for (auto _ : io_state)
    {
        Impl::LogAndOrTr4ce(&logger, macroLevel, true, __FILE__, "Quarn::Bench", "Class", "Method", __LINE__,
                            "value %d of %s", value, "text");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LogCall)->Arg(4)->Arg(1);

// The same disabled debug message through the macro, as code on a per-row
// path writes it: the inline compare against the logger's published level
// and the trace word, no call.
void BM_DisabledLogMacro(benchmark::State& io_state)
{
    SilentLogger logger;
    int value = 7;
    for (auto _ : io_state)
    {
        QUARN_LOG_DEBUG(&logger, "Quarn::Bench", "Class", "Method", "value %d of %s", value, "text");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisabledLogMacro);

} // namespace QuarnTextBench
