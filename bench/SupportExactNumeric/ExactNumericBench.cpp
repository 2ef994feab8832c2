// Per-value costs of exact numerics: parsing and printing at 10, 20 and 38
// digits, addition, multiplication, division and comparison, and the hash
// and sort key that grouping and sorting pay per row.  Every benchmark also
// reports the heap allocations per value, which must be zero.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

// Every heap allocation of the process goes through malloc; counting there
// shows what a value costs in allocations without touching operator new.
std::atomic<long> g_allocations{0};

extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t in_size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(in_size);
}

namespace {

using namespace Quarn::Support;

// Texts of 10, 20 and 38 significant digits, scale 2 (the shape of a
// Cassandra decimal fetched as text).
const char* TextOfDigits(int in_digits)
{
    switch (in_digits)
    {
        case 10: return "-12345678.90";
        case 20: return "123456789012345678.90";
        default: return "-123456789012345678901234567890123456.78";
    }
}

TDWExactNumericType ValueOfDigits(int in_digits)
{
    const char* text = TextOfDigits(in_digits);
    return TDWExactNumericType(text, static_cast<quarn_int32>(std::strlen(text)), true);
}

// Allocations per iteration since the benchmark started.
class AllocationCounter
{
public:
    explicit AllocationCounter(benchmark::State& io_state) : m_state(io_state), m_start(g_allocations.load()) {}
    ~AllocationCounter()
    {
        const double iterations = static_cast<double>(m_state.iterations());
        m_state.counters["allocs/value"] =
            (iterations > 0) ? static_cast<double>(g_allocations.load() - m_start) / iterations : 0.0;
    }

private:
    benchmark::State& m_state;
    long m_start;
};

void BM_TextToDecimal(benchmark::State& state)
{
    const char* text = TextOfDigits(static_cast<int>(state.range(0)));
    const quarn_size_t length = std::strlen(text);
    TDWExactNumericType value;
    AllocationCounter counter(state);
    for (auto _ : state)
    {
        value.Set(text, length, false);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TextToDecimal)->Arg(10)->Arg(20)->Arg(38);

void BM_DecimalToText(benchmark::State& state)
{
    const TDWExactNumericType value = ValueOfDigits(static_cast<int>(state.range(0)));
    char buffer[64];
    AllocationCounter counter(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value.ToCharArray(buffer, true));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecimalToText)->Arg(10)->Arg(20)->Arg(38);

// Operands of the given digits and one sign: the second one at another scale
// and slightly larger, so that addition and comparison align exponents and
// comparison reaches the magnitudes.
template <typename Operation>
void RunBinary(benchmark::State& state, Operation in_operation)
{
    const TDWExactNumericType left = ValueOfDigits(static_cast<int>(state.range(0)));
    TDWExactNumericType right = ValueOfDigits(static_cast<int>(state.range(0)));
    right.SetScale(4);
    right = right + TDWExactNumericType(quarn_int32(7));
    AllocationCounter counter(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in_operation(left, right));
    }
}

void BM_Add(benchmark::State& state)
{
    RunBinary(state, [](const TDWExactNumericType& a, const TDWExactNumericType& b) { return a + b; });
}
BENCHMARK(BM_Add)->Arg(10)->Arg(20)->Arg(38);

void BM_Multiply(benchmark::State& state)
{
    RunBinary(state, [](const TDWExactNumericType& a, const TDWExactNumericType& b) { return a * b; });
}
BENCHMARK(BM_Multiply)->Arg(10)->Arg(20)->Arg(38);

void BM_Divide(benchmark::State& state)
{
    RunBinary(state, [](const TDWExactNumericType& a, const TDWExactNumericType& b) { return a / b; });
}
BENCHMARK(BM_Divide)->Arg(10)->Arg(20)->Arg(38);

// Division followed by the rounding to a result scale that SQL division does.
void BM_DivideAndRound(benchmark::State& state)
{
    RunBinary(state, [](const TDWExactNumericType& a, const TDWExactNumericType& b) {
        TDWExactNumericType q = a / b;
        q.Round(6);
        return q;
    });
}
BENCHMARK(BM_DivideAndRound)->Arg(10)->Arg(38);

void BM_Compare(benchmark::State& state)
{
    RunBinary(state, [](const TDWExactNumericType& a, const TDWExactNumericType& b) {
        return TDWExactNumericType::Compare(a, b);
    });
}
BENCHMARK(BM_Compare)->Arg(10)->Arg(20)->Arg(38);

void BM_Hash(benchmark::State& state)
{
    const TDWExactNumericType value = ValueOfDigits(static_cast<int>(state.range(0)));
    AllocationCounter counter(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value.Hash(42));
    }
}
BENCHMARK(BM_Hash)->Arg(10)->Arg(20)->Arg(38);

void BM_SortKey(benchmark::State& state)
{
    const TDWExactNumericType value = ValueOfDigits(static_cast<int>(state.range(0)));
    quarn_uint8 key[TDWExactNumericType::SORTKEY_BUFFER_LENGTH];
    AllocationCounter counter(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value.GetSortKey(key, sizeof(key)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortKey)->Arg(10)->Arg(38);

void BM_FromDouble(benchmark::State& state)
{
    double value = 1234.5678;
    AllocationCounter counter(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TDWExactNumericType(value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FromDouble);

void BM_GetDouble(benchmark::State& state)
{
    const TDWExactNumericType value = ValueOfDigits(static_cast<int>(state.range(0)));
    bool overflow = false;
    AllocationCounter counter(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value.GetDouble(overflow));
    }
}
BENCHMARK(BM_GetDouble)->Arg(10)->Arg(38);

} // namespace
