// A prepared statement's tree as the engine handles it between executions:
// copying an INSERT ... SELECT of 2,000 nodes (the copy re-binds its column
// references), validating it, and clearing what a materialization left; and
// the parameter data of a 50-marker INSERT made afresh for each of 10,000
// executions.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <cstring>

#include "AEInsertSelectFixture.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace
{
using namespace QuarnAETreeTest;

/// 248 CASE columns: 8 nodes each, with the statement, both tables, the
/// projection and its list, 1,989 nodes.
constexpr quarn_uint16 BENCH_CASE_COLUMNS = 248;

quarn_uint32 CountNodes(AENode* in_root)
{
    quarn_uint32 count = 0;
    AETreeWalker walker(in_root);
    while (walker.HasMore())
    {
        walker.GetNext();
        ++count;
    }
    return count;
}

void BM_CloneStatement(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    FakeContext context;
    Support::AutoPtr<AEInsert> insert = MakeInsertSelect(&context, BENCH_CASE_COLUMNS);
    for (auto _ : io_state)
    {
        Support::AutoPtr<AEInsert> copy(insert->Clone());
        benchmark::DoNotOptimize(copy.Get());
    }
    io_state.counters["nodes"] = CountNodes(insert.Get());
}
BENCHMARK(BM_CloneStatement)->Unit(benchmark::kMicrosecond);

void BM_ValidateStatement(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    FakeContext context;
    Support::AutoPtr<AEInsert> insert = MakeInsertSelect(&context, BENCH_CASE_COLUMNS);
    for (auto _ : io_state)
    {
        insert->Validate();
    }
    io_state.counters["nodes"] = CountNodes(insert.Get());
}
BENCHMARK(BM_ValidateStatement)->Unit(benchmark::kMicrosecond);

void BM_ResetMaterializationState(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    FakeContext context;
    Support::AutoPtr<AEInsert> insert = MakeInsertSelect(&context, BENCH_CASE_COLUMNS);
    int executionNode = 0;
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        AETreeWalker walker(insert.Get());
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (node->IsValueExpr())
            {
                node->GetAsValueExpr()->SetMaterializedValueExpr(&executionNode);
            }
        }
        io_state.ResumeTiming();
        insert->ResetMaterializationState();
    }
}
BENCHMARK(BM_ResetMaterializationState)->Unit(benchmark::kMicrosecond);

/// INSERT INTO a VALUES (?, ... ?) with 50 markers: each execution binds a
/// new value to every marker, clears the last execution's data and makes the
/// parameter data of each marker. 10,000 executions per iteration.
void BM_ParameterDataOf10000Executions(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    FakeContext context;
    constexpr quarn_uint16 markers = 50;
    std::vector<SharedPtr<AEValueExpr>> row;
    for (quarn_uint16 i = 1; i <= markers; ++i)
    {
        row.push_back(SharedPtr<AEValueExpr>(new AEParameter(i, false, &context)));
    }
    Support::AutoPtr<AEInsert> insert(new AEInsert(
        Support::AutoPtr<AETable>(new AETable(MakeTable(InsertSelectColumnNames(markers), u"c", u"s", u"a"))),
        Support::AutoPtr<AEValueList>(new AEValueList()),
        Support::AutoPtr<AERelationalExpr>(new AETableConstructor(Arguments(row))), &context));
    Support::SqlDataFactory dataFactory;
    Support::AutoPtr<Support::SqlTypeMetadata> type(NewType(4));
    Support::AutoPtr<Support::SqlData> value = dataFactory.CreateNewSqlData(type.Get());
    for (auto _ : io_state)
    {
        for (quarn_int32 execution = 0; execution < 10000; ++execution)
        {
            std::memcpy(value->GetBuffer(), &execution, sizeof(execution));
            for (SharedPtr<AEValueExpr>& marker : row)
            {
                marker->GetAsParameter()->SetInputData(value.Get(), 4);
            }
            insert->ResetMaterializationState();
            for (SharedPtr<AEValueExpr>& marker : row)
            {
                benchmark::DoNotOptimize(insert->GetOrCreateParameterData(marker->GetAsParameter()).Get());
            }
        }
    }
    io_state.SetItemsProcessed(io_state.iterations() * 10000);
}
BENCHMARK(BM_ParameterDataOf10000Executions)->Unit(benchmark::kMillisecond);
}
