// The filter push-down and index-predicate extraction on large inputs.
#include <benchmark/benchmark.h>

#include "TreeRewriteTestSupport.h"

#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"

namespace
{
    using namespace QuarnTreeRewriteTest;

    // Builds the wide filter query for the push-down run and lends its tree-making helpers to the
    // two extraction runs. Each benchmark creates one object first and its trees afterwards, so
    // the trees are freed while the context and type factory still exist. The push-down run makes
    // a fresh query per iteration, because the optimizer works on the tree in place; the
    // extraction runs build their conjuncts once and only collect predicates from them.
    class Trees : public TreeFixture
    {
    public:
        void TestBody() override {}

        /// SELECT .. FROM t0, .., t9 WHERE t0.k = t1.k AND .. AND ti.x = n ..:
        /// nine join comparisons among 50 conjuncts.
        Support::AutoPtr<AEQuery> PushDownQuery()
        {
            std::vector<AETable*> tables(10);
            RelPtr from;
            for (size_t i = 0; i < tables.size(); ++i)
            {
                std::u16string name = u"t" + std::u16string(1, static_cast<char16_t>(u'0' + i));
                RelPtr table = Table(name.c_str(), &tables[i]);
                // The first table starts the chain and each later one is crossed onto its right,
                // giving ((t0 x t1) x t2) and so on.
                from = from.IsNull() ? std::move(table) : Cross(std::move(from), std::move(table));
            }
            BoolPtr where;
            for (size_t i = 0; i < 50; ++i)
            {
                // Conjuncts 0 to 8 link neighbours, the last being t8 with t9, so i + 1 stays
                // within the ten tables. The other 41 are filters spread by i % 10: conjunct 9
                // goes to t9, conjunct 10 to t0.
                BoolPtr conjunct = (i < 9) ? Eq(Col(tables[i], 0), Col(tables[i + 1], 0))
                                           : Eq(Col(tables[i % 10], 1), Int(u"7"));
                where = where.IsNull() ? std::move(conjunct) : And(std::move(where), std::move(conjunct));
            }
            return Query(Project(Select(std::move(from), std::move(where)), {Col(tables[0], 0)}));
        }

        TypeFactoryGuard m_guard;
    };

    void BM_FilterPushDown(benchmark::State& io_state)
    {
        Trees trees;
        quarn_uint64 restarts = 0;
        for (auto _ : io_state)
        {
            io_state.PauseTiming();
            Support::AutoPtr<AEQuery> query = trees.PushDownQuery();
            io_state.ResumeTiming();
            AEFilterOptimizer optimizer(&trees.m_context, nullptr);
            optimizer.Optimize(query.Get());
            restarts = optimizer.GetRestartCount();
            io_state.PauseTiming();
            // Freed here while the clock is stopped; left to the end of the scope, the tree's
            // destruction would be timed.
            query.Reset(nullptr);
            io_state.ResumeTiming();
        }
        io_state.counters["restarts"] = static_cast<double>(restarts);
    }
    BENCHMARK(BM_FilterPushDown)->Unit(benchmark::kMillisecond);

    void BM_ExtractOverConjuncts(benchmark::State& io_state)
    {
        Trees trees;
        AETable* t;
        std::vector<std::u16string> names;
        for (int i = 0; i < 100; ++i)
        {
            // Two letters keep the 100 names distinct: column 0 is cAa, column 26 is cAb, column
            // 99 is cVd.
            names.push_back(u"c" + std::u16string(1, static_cast<char16_t>(u'A' + (i % 26))) +
                            std::u16string(1, static_cast<char16_t>(u'a' + (i / 26))));
        }
        RelPtr table = trees.Table(u"t", &t, names);
        std::vector<BoolPtr> owned;
        std::vector<AEBooleanExpr*> conjuncts;
        for (int i = 0; i < 1000; ++i)
        {
            // As 100 is a multiple of 4, a column meets one predicate shape only: column 6 comes
            // up at 6, 106, ... 906, each time with i % 4 = 2. That gives ten conjuncts per
            // column.
            quarn_uint16 column = static_cast<quarn_uint16>(i % 100);
            switch (i % 4)
            {
                case 0: owned.push_back(trees.Eq(trees.Col(t, column), trees.Int(u"1"))); break;
                case 1: owned.push_back(trees.Cmp(QR_COMP_GT, trees.Col(t, column), trees.Int(u"2"))); break;
                // The literal stands on the left, so this is the mirrored form of column >= 9.
                case 2: owned.push_back(trees.Cmp(QR_COMP_LE, trees.Int(u"9"), trees.Col(t, column))); break;
                default: owned.push_back(trees.IsNull(trees.Col(t, column))); break;
            }
            conjuncts.push_back(owned.back().Get());
        }
        size_t found = 0;
        for (auto _ : io_state)
        {
            AEIndexablePredicateList predicates;
            AEIndexUtilities::ExtractIndexablePredicates(t, conjuncts, predicates);
            found = predicates.size();
            benchmark::DoNotOptimize(predicates.data());
        }
        io_state.counters["predicates"] = static_cast<double>(found);
        io_state.SetItemsProcessed(io_state.iterations() * 1000);
    }
    BENCHMARK(BM_ExtractOverConjuncts)->Unit(benchmark::kMicrosecond);

    void BM_ExtractInList(benchmark::State& io_state)
    {
        Trees trees;
        AETable* t;
        RelPtr table = trees.Table(u"t", &t);
        std::vector<SharedPtr<AEValueExpr>> values;
        for (int i = 0; i < 10000; ++i)
        {
            values.push_back(trees.Int(quarn_wstring(std::to_string(i + 1)).GetAsPlatformWString().c_str()));
        }
        BoolPtr in(new AEInPredicate(&trees.m_context, trees.List({trees.Col(t, 0)}),
                                     Support::AutoPtr<AENode>(trees.List(std::move(values)))));
        std::vector<AEBooleanExpr*> conjuncts{in.Get()};
        for (auto _ : io_state)
        {
            AEIndexablePredicateList predicates;
            AEIndexUtilities::ExtractIndexablePredicates(t, conjuncts, predicates);
            benchmark::DoNotOptimize(predicates.data());
        }
        // Counts list values, not conjuncts: the single IN predicate holds 10,000 of them.
        io_state.SetItemsProcessed(io_state.iterations() * 10000);
    }
    BENCHMARK(BM_ExtractInList)->Unit(benchmark::kMicrosecond);
}
