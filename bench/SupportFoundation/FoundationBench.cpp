// Double to text (fixed and exponent forms), text to double, the
// connection-string parse, and an uncontended enter and leave of the
// re-entrant lock.
#include <benchmark/benchmark.h>

#include <string>

#include "Support/ConnectionSettingParser.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_strtod.h"

namespace QuarnFoundationBench {

using namespace Quarn::Support;

// Times number formatting and parsing, the splitting of a connection string and a lock taken by
// one thread. Each benchmark keeps its input outside the loop and owns its buffers, so none
// depends on another having run.
void BM_ConvertDoubleToCharBufferFixed(benchmark::State& io_state)
{
    // Room for the longest exponent form at 17 digits: sign, 17 digits, point, e, exponent sign
    // and three exponent digits make 24, and the terminator makes 25.
    char buffer[25];
    double value = 12345.678901234;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(ConvertDoubleToCharBuffer(value, buffer, 17));
        value = -value;
    }
}
BENCHMARK(BM_ConvertDoubleToCharBufferFixed);

void BM_ConvertDoubleToCharBufferExponent(benchmark::State& io_state)
{
    char buffer[25];
    double value = 1.2345678901234e200;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(DoubleToCharArrayHelper(value, 17, buffer, sizeof(buffer)));
    }
}
BENCHMARK(BM_ConvertDoubleToCharBufferExponent);

void BM_ConvertStringToDouble(benchmark::State& io_state)
{
    // Exercises sign, fraction and negative exponent together; the value is -12.3456789.
    const std::string text = "-12345.6789e-3";
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(
            NumberConverter::ConvertStringToFloatingPoint<double>(text.data(), text.size(), true));
    }
}
BENCHMARK(BM_ConvertStringToDouble);

void BM_ParseConnectionString(benchmark::State& io_state)
{
    // The braced value holds a semicolon that must not end it and a doubled closing brace that
    // stands for one, so a plain split at semicolons would not do.
    const quarn_wstring text(u"DRIVER={Quarn Cassandra};HOST=127.0.0.1;PORT=9042;UID=user;PWD={p;w}}d};"
                             u"KEYSPACE=shop;QUERYMODE=SQL");
    for (auto _ : io_state)
    {
        // Fresh maps give each parse an empty start, and their construction and destruction count
        // in the time.
        DSIConnSettingRequestMap settings;
        DSIConnSettingRequestMap raw;
        benchmark::DoNotOptimize(ConnectionSettingParser::ParseConnectionString(text, settings, raw));
    }
}
BENCHMARK(BM_ParseConnectionString);

void BM_CriticalSectionEnterLeave(benchmark::State& io_state)
{
    CriticalSection section;
    for (auto _ : io_state)
    {
        // Leaves the section at the end of each iteration, so every enter finds it free.
        CriticalSectionLock lock(section);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CriticalSectionEnterLeave);

} // namespace QuarnFoundationBench
