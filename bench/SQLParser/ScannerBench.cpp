// The SQL scanner's hot path: every byte of every statement passes through
// it, and names go through the keyword lookup. Reports bytes per second and
// heap allocations per token (token texts are packed into a few blocks).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AllocationCounter.h"
#include "ParserTestSupport.h"
#include "SQLEngine/Parser/PSKeywordTable.h"

// These four counters are shared by the malloc and free below and by the benchmarks that read
// them. Their initial values are set at compile time, so they already hold when code that runs
// before main allocates.
std::atomic<long> g_allocations{0};
std::atomic<bool> g_countHeap{true};
std::atomic<long> g_liveBytes{0};
std::atomic<long> g_peakBytes{0};

extern "C" void* __libc_malloc(size_t);
extern "C" void __libc_free(void*);
// C linkage and the standard name make this the malloc of the whole process. It must forward to
// __libc_malloc, since a call to malloc here would recurse without end.
extern "C" void* malloc(size_t in_size)
{
    void* block = __libc_malloc(in_size);
    if (!g_countHeap.load(std::memory_order_relaxed))
    {
        return block;
    }
    // Counted before the null test, so a failed call is still one allocation but adds no live
    // bytes.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (nullptr != block)
    {
        // fetch_add returns the total before this block, so the size is added once more: 1000 live
        // bytes and a block of 24 give 1024. The usable size is taken, not the requested one,
        // because free can ask for it again.
        const long live =
            g_liveBytes.fetch_add(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed) +
            static_cast<long>(malloc_usable_size(block));
        long peak = g_peakBytes.load(std::memory_order_relaxed);
        // A failed exchange reloads peak, so the loop ends once this total is stored or another
        // thread has stored one at least as high.
        while ((live > peak) && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed))
        {
        }
    }
    return block;
}
extern "C" void free(void* in_block)
{
    if ((nullptr != in_block) && g_countHeap.load(std::memory_order_relaxed))
    {
        // The size has to be read before the block is released; afterwards the pointer may no
        // longer be examined.
        g_liveBytes.fetch_sub(static_cast<long>(malloc_usable_size(in_block)), std::memory_order_relaxed);
    }
    __libc_free(in_block);
}

namespace
{
using namespace QuarnParserTest;

/// About 1 MB of typical statement text: names, keywords, numbers, strings,
/// markers, comments and white space.
std::string Workload()
{
    const std::string unit =
        "SELECT o.order_id, c.name, SUM(l.price * l.quantity) AS total, 'it''s' -- note\n"
        "FROM shop.orders o INNER JOIN shop.customers c ON o.customer_id = c.id /* join */\n"
        "WHERE o.created >= {ts '2024-01-01 00:00:00'} AND l.sku IN (?, ?, ?) AND x <> 1.5e3\n"
        "GROUP BY o.order_id, c.name ORDER BY total DESC LIMIT 100;\n";
    std::string text;
    // Whole units are appended, so the text ends after a complete statement, slightly past 1048576
    // bytes.
    while (text.size() < (1 << 20))
    {
        text += unit;
    }
    return text;
}

void BM_ScanStatementText(benchmark::State& io_state)
{
    TestConnection connection;
    const std::string text = Workload();
    long tokens = 0;
    long allocations = 0;
    for (auto _ : io_state)
    {
        // Each pass scans with a new checker and builder. Their setup lies inside the timed loop
        // but ahead of the allocation reading, so it counts towards the time and not towards
        // allocs_per_token.
        PSLimitChecker checker(&connection, true, false);
        PSParseTreeBuilder builder(&connection, checker, quarn_wstring(u""));
        builder.GetLexer().SetStringToParse(text);
        PSParseLocation location = {1, 1, 1, 1};
        PSSemanticValue value;
        void* scanner = builder.GetLexer().GetScanner();
        const long before = g_allocations.load(std::memory_order_relaxed);
        // A result of zero or less ends the scan and is not counted as a token.
        while (PSScanToken(&value, &location, scanner, &builder) > 0)
        {
            ++tokens;
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations()) * static_cast<int64_t>(text.size()));
    // kIsRate divides the total by the elapsed time, so this shows tokens per second.
    io_state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    io_state.counters["allocs_per_token"] = tokens ? static_cast<double>(allocations) / static_cast<double>(tokens) : 0;
}
BENCHMARK(BM_ScanStatementText)->Unit(benchmark::kMillisecond);

const char* const s_names[] = {"select", "customer_id", "CURRENT_TIMESTAMP", "Where", "quantity", "VAR_POP", "o", "total"};

// One iteration is eight lookups, strlen included. BM_KeywordLookupWalk runs the same names in the
// same way, so the two times compare directly.
void BM_KeywordLookupHalves(benchmark::State& io_state)
{
    for (auto _ : io_state)
    {
        for (const char* name : s_names)
        {
            benchmark::DoNotOptimize(PSFindKeyword(name, std::strlen(name)));
        }
    }
}
BENCHMARK(BM_KeywordLookupHalves);

void BM_KeywordLookupWalk(benchmark::State& io_state)
{
    for (auto _ : io_state)
    {
        for (const char* name : s_names)
        {
            benchmark::DoNotOptimize(PSFindKeywordLinear(name, std::strlen(name)));
        }
    }
}
BENCHMARK(BM_KeywordLookupWalk);
}
