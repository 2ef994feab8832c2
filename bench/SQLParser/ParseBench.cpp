// Whole parses: statements parsed into a tree and destroyed per second, and
// heap allocations per statement, for a mix of typical statements (a join
// SELECT, a 20-column INSERT with markers, one that does not parse) on 1 to
// 8 threads, each with its own connection; and the time and peak heap of a
// 1 MB multi-row INSERT.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "AllocationCounter.h"
#include "ParserTestConnection.h"

#include "SQLEngine/Parser/PSParserException.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/ParseStatement.h"

namespace
{
using namespace QuarnParserTest;
using namespace Quarn::SQLEngine;
using Quarn::Support::quarn_wstring;

/// About 150 bytes: a join, a condition with a marker, ORDER BY and LIMIT.
const char16_t s_joinSelect[] =
    u"SELECT o.id, c.name, o.total FROM shop.orders o INNER JOIN shop.customers c ON o.customer_id = c.id "
    u"WHERE o.total > ? ORDER BY o.total DESC LIMIT 10";

std::u16string TwentyColumnInsert()
{
    std::u16string columns;
    std::u16string markers;
    for (int i = 0; i < 20; ++i)
    {
        columns += (0 == i ? u"" : u", ") + std::u16string(u"col") + static_cast<char16_t>(u'a' + i);
        markers += (0 == i ? u"?" : u", ?");
    }
    return u"INSERT INTO shop.items (" + columns + u") VALUES (" + markers + u")";
}

/// A CQL form, refused at ALLOW.
const char16_t s_unparsable[] = u"SELECT id FROM shop.orders WHERE total > 5 ALLOW FILTERING";

/// Parses and destroys one statement; false when it did not parse.
bool ParseOnce(TestConnection& io_connection, const quarn_wstring& in_statement)
{
    try
    {
        Quarn::Support::AutoPtr<PSRootParseNode> root = ParseStatement(&io_connection, in_statement, false);
        benchmark::DoNotOptimize(root.Get());
        return true;
    }
    catch (const PSParserException&)
    {
        return false;
    }
}

void BM_ParseTypicalStatements(benchmark::State& io_state)
{
    TestConnection connection;
    const quarn_wstring statements[] = {
        quarn_wstring(s_joinSelect), quarn_wstring(TwentyColumnInsert().c_str()), quarn_wstring(s_unparsable)};
    long parsed = 0;
    const bool alone = (1 == io_state.threads());
    if (0 == io_state.thread_index())
    {
        g_countHeap.store(alone, std::memory_order_relaxed);
    }
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : io_state)
    {
        for (const quarn_wstring& statement : statements)
        {
            ParseOnce(connection, statement);
            ++parsed;
        }
    }
    io_state.SetItemsProcessed(parsed);
    if (alone)
    {
        io_state.counters["allocs_per_stmt"] = static_cast<double>(g_allocations.load(std::memory_order_relaxed) - before) /
                                               static_cast<double>(parsed ? parsed : 1);
    }
    else if (0 == io_state.thread_index())
    {
        g_countHeap.store(true, std::memory_order_relaxed);
    }
}
BENCHMARK(BM_ParseTypicalStatements)->ThreadRange(1, 8)->UseRealTime();

/// Each statement alone, on one thread.
void BM_ParseOneKind(benchmark::State& io_state)
{
    TestConnection connection;
    const quarn_wstring statement = (0 == io_state.range(0))   ? quarn_wstring(s_joinSelect)
                                    : (1 == io_state.range(0)) ? quarn_wstring(TwentyColumnInsert().c_str())
                                                               : quarn_wstring(s_unparsable);
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : io_state)
    {
        ParseOnce(connection, statement);
    }
    io_state.SetItemsProcessed(io_state.iterations());
    io_state.counters["allocs_per_stmt"] =
        static_cast<double>(g_allocations.load(std::memory_order_relaxed) - before) /
        static_cast<double>(io_state.iterations());
}
BENCHMARK(BM_ParseOneKind)->Arg(0)->Arg(1)->Arg(2);

void BM_ParseMegabyteInsert(benchmark::State& io_state)
{
    TestConnection connection;
    std::u16string text = u"INSERT INTO shop.items (id, name, price, created) VALUES ";
    for (int row = 0; text.size() < (1 << 20); ++row)
    {
        text += (0 == row ? u"" : u", ");
        text += u"(" + std::u16string(u"12345") + u", 'item name', 19.99, {ts '2024-01-01 00:00:00'})";
    }
    const quarn_wstring statement(text.c_str());
    long peak = 0;
    for (auto _ : io_state)
    {
        const long base = g_liveBytes.load(std::memory_order_relaxed);
        g_peakBytes.store(base, std::memory_order_relaxed);
        if (!ParseOnce(connection, statement))
        {
            io_state.SkipWithError("the insert did not parse");
            return;
        }
        peak = std::max(peak, g_peakBytes.load(std::memory_order_relaxed) - base);
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations()) * static_cast<int64_t>(text.size()));
    io_state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseMegabyteInsert)->Unit(benchmark::kMillisecond);
}
