// Integer formatting and parsing, the cost of a trace call while the trace is
// off, and formatting into a stack buffer.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "buf.h"
#include "quarn_trace.h"

namespace {

using Quarn::Support::NumberConverter;

// Measures small number conversions, a trace call and a formatted line, each in a loop of its own
// with no state shared between benchmarks. Inputs are prepared before the loop, and results go
// through DoNotOptimize or ClobberMemory so that the work is not removed.
void BM_ConvertInt32ToWString(benchmark::State& io_state)
{
    quarn_int32 value = 123456789;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(NumberConverter::ConvertInt32ToWString(value));
        // Alternates between 123456789 and its negative, so both signs are formatted.
        value = -value;
    }
}
BENCHMARK(BM_ConvertInt32ToWString);

void BM_ConvertInt64ToString(benchmark::State& io_state)
{
    // One above the smallest 64-bit value, which gives a sign and 19 digits.
    quarn_int64 value = -9223372036854775807LL;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(NumberConverter::ConvertInt64ToString(value));
    }
}
BENCHMARK(BM_ConvertInt64ToString);

void BM_ConvertToStringField(benchmark::State& io_state)
{
    // Exactly four characters for the four digits of 2024, with no place for a terminator.
    char field[4] = {'0', '0', '0', '0'};
    quarn_uint16 year = 2024;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(NumberConverter::ConvertToString(year, 4, field, false));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertToStringField);

void BM_ConvertStringToInt32(benchmark::State& io_state)
{
    // Ten digits, still inside the 32-bit range that ends at -2147483648.
    const std::string text = "-1234567890";
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(NumberConverter::ConvertStringToInt32(text));
    }
}
BENCHMARK(BM_ConvertStringToInt32);

void BM_DisabledTrace(benchmark::State& io_state)
{
    ::unsetenv("TR4CE");
    for (auto _ : io_state)
    {
        QUARN_TRACE(1, "value %d", 42);
    }
}
BENCHMARK(BM_DisabledTrace);

void BM_StackBufPrintf(benchmark::State& io_state)
{
    for (auto _ : io_state)
    {
        // Created inside the loop, so its set-up and clean-up are timed with the formatting.
        Quarn::stack_buf<> line;
        Quarn::buf_printf(line, "%s:%d\t%s", "Quarn::Support::Function", 42, "a message of ordinary length");
        benchmark::DoNotOptimize(line->data);
    }
}
BENCHMARK(BM_StackBufPrintf);

} // namespace
