// The algebraic tree's wide cases: name resolution scans every column of a
// relation, a table reference tells each bound column when it goes (and each
// column unregisters when it goes first), and repeated expressions are found
// by searching value lists.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AETreeTestSupport.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace
{
using namespace QuarnAETreeTest;

std::vector<std::u16string> ColumnNames(int in_count)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < in_count; ++i)
    {
        const std::string name = "column_" + std::to_string(i);
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

/// Qualified references t.column_N resolved against a 1,000-column table,
/// unquoted and so compared without letter case.
void BM_ResolveColumnReference(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    AETable table(MakeTable(ColumnNames(1000)));
    std::vector<AEQColumnName> references;
    for (int i = 0; i < 1000; i += 37)
    {
        AEQColumnName name;
        name.m_table = quarn_wstring(u"T");
        const std::string column = "COLUMN_" + std::to_string(i);
        name.m_column = quarn_wstring(column.c_str());
        references.push_back(name);
    }
    size_t next = 0;
    for (auto _ : io_state)
    {
        AEColumnInfo info(&table, QR_INVALID_COLUMN_NUMBER);
        benchmark::DoNotOptimize(table.FindQColumn(references[next], false, true, info));
        next = (next + 1) % references.size();
    }
    io_state.SetItemsProcessed(io_state.iterations());
}
BENCHMARK(BM_ResolveColumnReference);

/// A 2,000-column table reference with one column reference per column; the
/// references go first, in the order the tree releases them (registration
/// order, or reversed), then the table.
void BM_DestroyWideTableWithColumns(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    SharedPtr<DSIExtResultSet> data = MakeTable(ColumnNames(2000));
    const bool reversed = 1 == io_state.range(0);
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        auto table = Quarn::Support::MakeAutoPtr<AETable>(data);
        std::vector<Quarn::Support::AutoPtr<AEColumn>> columns;
        columns.reserve(2000);
        for (quarn_uint16 i = 0; i < 2000; ++i)
        {
            columns.push_back(Quarn::Support::MakeAutoPtr<AEColumn>(table.Get(), i));
        }
        io_state.ResumeTiming();
        if (reversed)
        {
            while (!columns.empty())
            {
                columns.pop_back();
            }
        }
        else
        {
            columns.clear();
        }
        table.Reset();
    }
}
BENCHMARK(BM_DestroyWideTableWithColumns)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The table goes first and tells its 2,000 columns.
void BM_DestroyWideTableBeforeColumns(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    SharedPtr<DSIExtResultSet> data = MakeTable(ColumnNames(2000));
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        auto table = Quarn::Support::MakeAutoPtr<AETable>(data);
        std::vector<Quarn::Support::AutoPtr<AEColumn>> columns;
        for (quarn_uint16 i = 0; i < 2000; ++i)
        {
            columns.push_back(Quarn::Support::MakeAutoPtr<AEColumn>(table.Get(), i));
        }
        io_state.ResumeTiming();
        table.Reset();
        columns.clear();
    }
}
BENCHMARK(BM_DestroyWideTableBeforeColumns)->Unit(benchmark::kMicrosecond);

/// For comparison: 2,000 unregistrations from a plain list that searches and
/// erases in place, in registration order and reversed.
void BM_LinearUnregisterBaseline(benchmark::State& io_state)
{
    std::vector<int> storage(2000);
    const bool reversed = 1 == io_state.range(0);
    for (auto _ : io_state)
    {
        std::vector<int*> registered;
        for (int& entry : storage)
        {
            registered.push_back(&entry);
        }
        for (int i = 0; i < 2000; ++i)
        {
            int* gone = &storage[reversed ? 1999 - i : i];
            registered.erase(std::find(registered.begin(), registered.end(), gone));
        }
        benchmark::DoNotOptimize(registered.data());
    }
}
BENCHMARK(BM_LinearUnregisterBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// FindNode over a 500-entry list for an element that is not in it.
void BM_FindNodeInValueList(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    AEValueList list;
    for (int i = 0; i < 500; ++i)
    {
        list.AddNode(Value<TestValue>(nullptr, i));
    }
    TestValue sought(nullptr, -1);
    for (auto _ : io_state)
    {
        quarn_uint32 position = 0;
        benchmark::DoNotOptimize(list.FindNode(&sought, 0, 500, position));
    }
    io_state.SetItemsProcessed(io_state.iterations() * 500);
}
BENCHMARK(BM_FindNodeInValueList);
}
