// Replacing every item of a wide select list one by one, as the projection
// passdown does when the data source computes the whole list: each item is
// found in its list by identity and replaced by a column reference. The
// whole pass must grow linearly with the list.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <vector>

#include "AETreeTestSupport.h"
#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace
{
using namespace QuarnAETreeTest;

/// A select list of in_count equal items (equal items are the worst case of
/// a search by structure; identity tells them apart).
SharedPtr<AEValueList> WideList(int in_count)
{
    SharedPtr<AEValueList> list(new AEValueList());
    for (int i = 0; i < in_count; ++i)
    {
        list->AddNode(Value<TestValue>());
    }
    return list;
}

/// ReplaceValueExpr on every item of the list, last item first (the far end
/// of a front-to-back search).
void BM_ReplaceEverySelectListItem(benchmark::State& io_state)
{
    TypeFactoryGuard factory;
    const int count = static_cast<int>(io_state.range(0));
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        SharedPtr<AEValueList> list = WideList(count);
        std::vector<AEValueExpr*> items;
        items.reserve(count);
        for (int i = count - 1; i >= 0; --i)
        {
            items.push_back(list->GetChild(static_cast<quarn_uint32>(i))->GetAsValueExpr());
        }
        io_state.ResumeTiming();
        for (AEValueExpr* item : items)
        {
            SharedPtr<AEValueExpr> old =
                AETreeManipulator::ReplaceValueExpr(item, Support::AutoPtr<AEValueExpr>(new TestValue(u"c", 1)));
            benchmark::DoNotOptimize(old.Get());
        }
        io_state.PauseTiming();
        list.Reset();
        io_state.ResumeTiming();
    }
    io_state.SetItemsProcessed(io_state.iterations() * count);
}
BENCHMARK(BM_ReplaceEverySelectListItem)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
}
