// Result-type lookups: 10^7 lookups over a spread of type pairs and codes per
// iteration, with the heap allocations they make counted (expected: none).
#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <atomic>
#include <cstddef>

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

// Every heap allocation of the process goes through malloc; counting there
// shows what a lookup costs in allocations without touching operator new.
std::atomic<long> g_lookupAllocations{0};

extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t in_size)
{
    g_lookupAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(in_size);
}

namespace
{
using namespace Quarn;
using namespace Quarn::SQLEngine;

struct LookupCase
{
    AELUTCode m_code;
    quarn_int16 m_left;
    bool m_leftUnsigned;
    quarn_int16 m_right;
    bool m_rightUnsigned;
};

// Only compatible pairs: the failure path builds its message and is not the
// hot path.
constexpr LookupCase LOOKUP_CASES[] = {
    {AE_LTC_BINARY_PLUS, SQL_INTEGER, false, SQL_INTEGER, false},
    {AE_LTC_BOOLEAN_OP, SQL_INTEGER, false, SQL_INTEGER, true},
    {AE_LTC_BOOLEAN_OP, SQL_VARCHAR, false, SQL_WVARCHAR, false},
    {AE_LTC_MULTIPLY, SQL_DECIMAL, false, SQL_FLOAT, false},
    {AE_LTC_BINARY_MINUS, SQL_TIMESTAMP, false, SQL_TYPE_DATE, false},
    {AE_LTC_UNION, SQL_CHAR, false, SQL_CHAR, false},
    {AE_LTC_BINARY_PLUS, SQL_TYPE_TIME, false, SQL_INTERVAL_MINUTE, false},
    {AE_LTC_BOOLEAN_OP, SQL_GUID, false, SQL_GUID, false},
};
constexpr int LOOKUP_CASE_COUNT = sizeof(LOOKUP_CASES) / sizeof(LOOKUP_CASES[0]);
constexpr long LOOKUPS_PER_ITERATION = 10000000;

void BM_ResultTypeLookup(benchmark::State& io_state)
{
    long allocations = 0;
    for (auto _ : io_state)
    {
        const long before = g_lookupAllocations.load(std::memory_order_relaxed);
        for (long i = 0; i < LOOKUPS_PER_ITERATION; ++i)
        {
            const LookupCase& c = LOOKUP_CASES[i % LOOKUP_CASE_COUNT];
            benchmark::DoNotOptimize(
                AESqlTypesLookupTable::GetEntry(c.m_code, c.m_left, c.m_leftUnsigned, c.m_right, c.m_rightUnsigned));
        }
        allocations += g_lookupAllocations.load(std::memory_order_relaxed) - before;
    }
    io_state.SetItemsProcessed(io_state.iterations() * LOOKUPS_PER_ITERATION);
    io_state.counters["allocs_per_lookup"] =
        static_cast<double>(allocations) / static_cast<double>(io_state.iterations() * LOOKUPS_PER_ITERATION);
}
BENCHMARK(BM_ResultTypeLookup)->Unit(benchmark::kMillisecond);
}
