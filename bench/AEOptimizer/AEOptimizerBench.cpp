// One execution of a prepared SELECT a, b FROM t WHERE k = ? as the result
// factory runs it: copy the prepared tree, then optimize the copy with a data
// engine that takes the filter and the projection, so that the tree collapses
// into one table. 10,000 executions per iteration; the figure to read is the
// time per execution, against one round trip to the node (about 100 us or
// more on a local node).
#include <benchmark/benchmark.h>

#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnAEOptimizerTest;

    constexpr int EXECUTIONS_PER_ITERATION = 10000;

    class BenchContext : public DSIExtDataEngineContext
    {
    public:
        BenchContext()
        {
            m_caching.Reset(Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
            m_rewrite.Reset(Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
            m_dumps.Reset(Support::AttributeData::MakeNewUInt32AttributeData(0));
        }

        const Support::AttributeData* GetProperty(quarn_int32 in_key) const override
        {
            switch (in_key)
            {
                case DSIEXT_DATAENGINE_TABLE_CACHING:
                    return m_caching.Get();
                case DSIEXT_DATAENGINE_OPTIMIZE:
                    return m_rewrite.Get();
                case DSIEXT_DATAENGINE_DEBUG_DUMPS:
                    return m_dumps.Get();
                default:
                    return nullptr;
            }
        }

    private:
        Quarn::Support::AutoPtr<Support::AttributeData> m_caching;
        Quarn::Support::AutoPtr<Support::AttributeData> m_rewrite;
        Quarn::Support::AutoPtr<Support::AttributeData> m_dumps;
    };

    class BenchExecutorContext : public DSIExtExecutorContext
    {
    public:
        BenchExecutorContext() : DSIExtExecutorContext(SharedPtr<DSIExtDataEngineContext>(new BenchContext()), nullptr, nullptr) {}
        ~BenchExecutorContext() override = default;
    };

    void BM_OptimizeKeyLookupPerExecution(benchmark::State& io_state)
    {
        QuarnAETreeTest::TypeFactoryGuard types;
        QuarnAETreeTest::FakeContext context;

        // The prepared tree: PROJECT a, b over SELECT k = <value> over t.
        AutoPtr<AERelationalExpr> table = Table({u"k", u"a", u"b"});
        AENamedRelationalExpr* t = table->GetAsNamedRelationalExpr();
        AutoPtr<AEValueList> left = Columns(t, {0});
        AutoPtr<AEValueList> right(new AEValueList());
        right->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_DECNUM, quarn_wstring(u"7"), false, false)));
        AutoPtr<AEBooleanExpr> keyIsValue(new AEComparison(&context, QR_COMP_EQ, std::move(left), std::move(right)));
        AutoPtr<AERelationalExpr> select(new AESelect(std::move(table), std::move(keyIsValue)));
        AEQuery prepared(AutoPtr<AEQueryOperation>(new AEProject(std::move(select), Columns(t, {1, 2}))));

        FakeFactory factory;
        factory.m_filter = true;
        factory.m_filterPlan.m_takesWhole = true;
        factory.m_resultColumns = {u"k", u"a", u"b"};
        factory.m_projectionColumns = {u"a", u"b"};
        BenchExecutorContext executor;
        executor.SetOperationHandlerFactory(&factory);

        for (auto _ : io_state)
        {
            for (int i = 0; i < EXECUTIONS_PER_ITERATION; ++i)
            {
                Quarn::Support::AutoPtr<AENode> copy(prepared.Clone());
                AEQuarnOptimizer(&executor, 1).Optimize(copy.Get());
                benchmark::DoNotOptimize(copy->GetChild(0));
            }
            factory.m_log.clear();
            factory.m_filterTables.clear();
        }
        io_state.SetItemsProcessed(io_state.iterations() * EXECUTIONS_PER_ITERATION);
        io_state.counters["per_execution"] = benchmark::Counter(
            static_cast<double>(io_state.iterations()) * EXECUTIONS_PER_ITERATION,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK(BM_OptimizeKeyLookupPerExecution)->Unit(benchmark::kMillisecond);
