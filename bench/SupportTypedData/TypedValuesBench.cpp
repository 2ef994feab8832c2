// Per-value costs that sorts, hash tables and bulk conversions pay once per
// row: parsing and printing timestamps and GUIDs, writing sort keys, and
// hashing through the byte-range hasher.

#include <benchmark/benchmark.h>

#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstring>
#include <vector>

namespace {

using namespace Quarn::Support;

void BM_TimestampSet(benchmark::State& state)
{
    const char* text = "2024-03-15 08:05:03.123456";
    // The length is measured once, before the loop, so the timing covers only the parse.
    const quarn_size_t length = std::strlen(text);
    TDWTimestamp value;
    for (auto _ : state)
    {
        value.Set(text, length, false);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TimestampSet);

void BM_TimestampToCharArray(benchmark::State& state)
{
    const TDWTimestamp value(2024, 3, 15, 8, 5, 3, 123456789);
    char buffer[TDWTimestamp::MAX_TEXT_LENGTH];
    for (auto _ : state)
    {
        value.ToCharArray(buffer, 6, false);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_TimestampToCharArray);

void BM_GuidSetAndPrint(benchmark::State& state)
{
    const char* text = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    const quarn_size_t length = std::strlen(text);
    TDWGuid value;
    char buffer[TDWGuid::TEXT_LENGTH + 1];
    for (auto _ : state)
    {
        // One iteration parses and then prints, so the reported time is the sum of both; the
        // braces are part of the input.
        value.Set(text, length, false);
        value.ToCharArray(buffer, true);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_GuidSetAndPrint);

void BM_TimestampSortKeyAndHash(benchmark::State& state)
{
    const TDWTimestamp value(2024, 3, 15, 8, 5, 3, 123456789);
    quarn_uint8 key[TDWTimestamp::SORTKEY_LENGTH];
    for (auto _ : state)
    {
        value.GetSortKey(key, sizeof(key));
        benchmark::DoNotOptimize(key);
        // The key and the hash are timed together. The hash is handed to DoNotOptimize because an
        // unused result could let the compiler drop the call.
        benchmark::DoNotOptimize(TDWTimestamp::Hash(value, 17));
    }
}
BENCHMARK(BM_TimestampSortKeyAndHash);

void BM_DateAddDays(benchmark::State& state)
{
    const TDWDate start(2024, 3, 15);
    // The registered arguments are day counts from 2024-03-15: 1 gives 2024-03-16, 365 gives
    // 2025-03-15, and 36500 gives 2124-02-20, which crosses many leap years.
    const quarn_int64 days = state.range(0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(start + days);
    }
}
BENCHMARK(BM_DateAddDays)->Arg(1)->Arg(365)->Arg(36500);

void BM_BinaryHash(benchmark::State& state)
{
    // Filled once outside the loop, so neither the allocation nor the fill is timed.
    const std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DSIBinaryHasher::Hash(bytes.data(), bytes.size(), 3));
    }
    // Bytes per call times calls: 1,000 iterations at 16 bytes report 16,000 bytes. The resulting
    // throughput makes the 16-byte and 1,024-byte cases comparable.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BinaryHash)->Arg(16)->Arg(1024);

} // namespace
