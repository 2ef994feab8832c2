// Resolving 200 column names in a query block of 10 tables of 50 columns
// (unqualified and qualified, spread over every table), and building an IN
// predicate whose list holds 10,000 values of mixed numeric types.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AETreeTestSupport.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "Support/AutoPtr.h"

namespace
{
using namespace QuarnAETreeTest;

constexpr int TABLES = 10;
constexpr int COLUMNS = 50;
// The formulas below repeat every 50 names, so the 200 lookups cover 50 distinct columns, four
// times each.
constexpr int NAMES = 200;

// Widens each byte to one UTF-16 unit without decoding, so the input must be plain ASCII.
std::u16string Text(const std::string& in_text) { return std::u16string(in_text.begin(), in_text.end()); }

void BM_ResolveColumn200NamesOver10TablesOf50Columns(benchmark::State& io_state)
{
    // Declared first so that it is destroyed last, after the tables and the scope.
    TypeFactoryGuard factory;
    std::vector<Support::AutoPtr<AETable>> tables;
    SharedPtr<AEQueryScope> scope(new AEQueryScope());
    for (int t = 0; t < TABLES; ++t)
    {
        std::vector<std::u16string> columns;
        for (int c = 0; c < COLUMNS; ++c)
        {
            // The table number is part of the column name, so an unqualified name matches one
            // table only.
            columns.push_back(Text("t" + std::to_string(t) + "_c" + std::to_string(c)));
        }
        const std::u16string name = Text("T" + std::to_string(t));
        tables.push_back(Support::MakeAutoPtr<AETable>(MakeTable(columns, u"", u"", name.c_str())));
        // The scope gets a plain pointer while the vector keeps ownership. The vector is declared
        // before the scope and therefore outlives it.
        scope->AddTable(tables.back().Get());
    }
    scope->SetCurrentClause(AE_QS_WHERE);

    // Every fourth name is qualified by its table; the names written in upper
    // case exercise the case-insensitive comparison.
    std::vector<AEQColumnName> names(NAMES);
    for (int i = 0; i < NAMES; ++i)
    {
        // For i = 12 this gives table 2 and column 84 % 50 = 34, so T2_C34 qualified by t2. For i
        // = 13 it gives T3_C41, unqualified.
        const int t = i % TABLES;
        const int c = (i * 7) % COLUMNS;
        names[i].m_column = quarn_wstring(Text("T" + std::to_string(t) + "_C" + std::to_string(c)));
        if (0 == (i % 4))
        {
            names[i].m_table = quarn_wstring(Text("t" + std::to_string(t)));
        }
    }
    // One result object is reused by every lookup, so constructing it stays out of the measured
    // time. Its first table and column are just starting values.
    AEColumnInfo info(tables.front().Get(), 0);
    for (auto _ : io_state)
    {
        for (const AEQColumnName& name : names)
        {
            scope->ResolveColumn(name, info);
            benchmark::DoNotOptimize(info.GetColNum());
        }
    }
    io_state.SetItemsProcessed(static_cast<int64_t>(io_state.iterations()) * NAMES);
}
BENCHMARK(BM_ResolveColumn200NamesOver10TablesOf50Columns);

void BM_InPredicateOver10000Values(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    FakeContext context;
    const int count = static_cast<int>(io_state.range(0));
    for (auto _ : io_state)
    {
        // The predicate's constructor takes both lists by move, so every iteration needs new ones.
        // They are built with the clock stopped.
        io_state.PauseTiming();
        Support::AutoPtr<AEValueList> left(new AEValueList());
        left->AddNode(Typed(4));
        Support::AutoPtr<AEValueList> right(new AEValueList());
        for (int i = 0; i < count; ++i)
        {
            // With 10,000 values, 3,334 get type code 3 and 6,666 get type code 4, the code of the
            // left operand.
            right->AddNode(Typed((0 == i % 3) ? 3 : 4));
        }
        io_state.ResumeTiming();
        Support::AutoPtr<AEInPredicate> in(new AEInPredicate(&context, std::move(left), std::move(right)));
        // Read while the clock runs, so the cost of the coerced metadata is counted whether it
        // arises in the constructor or here.
        benchmark::DoNotOptimize(in->GetCoercedMetadata());
        io_state.PauseTiming();
        // Freed explicitly while paused. Left to the end of the loop body, the destruction of
        // 10,000 nodes would be timed.
        in.Reset();
        io_state.ResumeTiming();
    }
    io_state.SetItemsProcessed(static_cast<int64_t>(io_state.iterations()) * count);
}
BENCHMARK(BM_InPredicateOver10000Values)->Arg(10000)->Unit(benchmark::kMicrosecond);
}
