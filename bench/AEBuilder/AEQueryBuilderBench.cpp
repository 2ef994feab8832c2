// Parsing and building SELECT * over a table of 500 columns into an
// algebraic tree, and the clause walker's walk, Reset and removal of every
// second clause over conjunctions of 10 to 10,000 clauses (each should grow
// linearly with the clause count).
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AEBuilderTestSupport.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AEOptimizer/AECNFWalker.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"

namespace
{
using namespace QuarnAEBuilderTest;

// Copies byte by byte, which is correct for ASCII text only.
std::u16string QueryText(const std::string& in_text) { return std::u16string(in_text.begin(), in_text.end()); }

class QueryWorld : public BuilderFixture
{
public:
    void TestBody() override {}

    using BuilderFixture::Engine;
    using BuilderFixture::m_connection;
};

void BM_ParseAndBuildSelectStarOver500Columns(benchmark::State& io_state)
{
    QueryWorld world;
    std::vector<std::u16string> columns;
    for (int c = 0; c < 500; ++c)
    {
        columns.push_back(QueryText("C" + std::to_string(c)));
    }
    world.Engine().AddTable(u"WIDE", columns);
    // C1 and C2 exist among the columns C0 to C499, so both the filter and the sort key name real
    // columns. The text is converted once, outside the measured time.
    const quarn_wstring sql(u"SELECT * FROM WIDE WHERE C1 = 1 ORDER BY C2");
    for (auto _ : io_state)
    {
        AutoPtr<PSRootParseNode> tree = ParseStatement(&world.m_connection, sql, true);
        AEStatementBuilder builder(&world.Engine());
        AutoPtr<AEStatement> statement = builder.Build(tree->GetRootNode());
        benchmark::DoNotOptimize(statement.Get());
    }
}
BENCHMARK(BM_ParseAndBuildSelectStarOver500Columns)->Unit(benchmark::kMicrosecond);

/// A left-deep conjunction of in_count clauses, as the boolean builder makes
/// AND chains.
AutoPtr<AEBooleanExpr> Conjunction(int in_count)
{
    // A count of 1 or less returns this single condition without any AND.
    AutoPtr<AEBooleanExpr> root = QuarnAETreeTest::Condition(0);
    for (int i = 1; i < in_count; ++i)
    {
        // The old root moves into the new AND as its left operand before root is assigned again.
        // Three clauses give AND(AND(c0, c1), c2), and n clauses need n - 1 ANDs.
        root = AutoPtr<AEBooleanExpr>(new AEAnd(std::move(root), QuarnAETreeTest::Condition(i)));
    }
    return root;
}

void BM_CNFWalkAndReset(benchmark::State& io_state)
{
    const int count = static_cast<int>(io_state.range(0));
    // One tree serves all iterations, because this walk removes nothing.
    AutoPtr<AEBooleanExpr> root = Conjunction(count);
    AECNFWalker walker(root);
    for (auto _ : io_state)
    {
        // Rewinds first, since the previous iteration left the walker at the end. Without it, only
        // the first iteration would visit any clause.
        walker.Reset();
        while (walker.HasMoreClauses())
        {
            benchmark::DoNotOptimize(walker.GetNextClause());
        }
        benchmark::DoNotOptimize(walker.GetClauseCount());
    }
    io_state.SetComplexityN(count);
}
// Fits the times for 10, 100, 1,000 and 10,000 clauses to a linear curve.
BENCHMARK(BM_CNFWalkAndReset)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

void BM_CNFRemoveEverySecondClause(benchmark::State& io_state)
{
    const int count = static_cast<int>(io_state.range(0));
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        // Removal changes the tree, so each iteration starts from a full one, built off the clock.
        // Constructing the walker is timed.
        AutoPtr<AEBooleanExpr> root = Conjunction(count);
        io_state.ResumeTiming();
        AECNFWalker walker(root);
        bool remove = true;
        while (walker.HasMoreClauses())
        {
            // Must come before the removal, which acts on the clause just fetched.
            walker.GetNextClause();
            if (remove)
            {
                // Receives the removed clause and frees it at the end of this block, within the
                // measured time.
                AutoPtr<AEBooleanExpr> removed;
                walker.RemoveCurClause(removed);
            }
            // Alternates starting with a removal, so 10 clauses lose the first, third, fifth,
            // seventh and ninth and keep five.
            remove = !remove;
        }
        io_state.PauseTiming();
        // Frees the remaining clauses while the clock is stopped, so that tearing down the tree
        // does not count.
        root = AutoPtr<AEBooleanExpr>();
        io_state.ResumeTiming();
    }
    io_state.SetComplexityN(count);
}
BENCHMARK(BM_CNFRemoveEverySecondClause)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);
}
