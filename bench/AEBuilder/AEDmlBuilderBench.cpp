// Parsing and building an INSERT of 10 to 1,000 VALUES rows of 10 columns:
// the insertion rows and the per-position count, type and literal checks of
// the statement (should grow linearly with the row count).
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AEBuilderTestSupport.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"

namespace
{
using namespace QuarnAEBuilderTest;

// Widens access to the fixture members that the benchmark function, which is not a member, has to
// reach.
class InsertWorld : public BuilderFixture
{
public:
    void TestBody() override {}

    using BuilderFixture::Engine;
    using BuilderFixture::m_connection;
    using BuilderFixture::SetConnection;
};

void BM_ParseAndBuildInsertValuesRows(benchmark::State& io_state)
{
    const int rows = static_cast<int>(io_state.range(0));
    InsertWorld world;
    // The connection attributes are set once, before any statement is parsed or built.
    world.SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
    world.SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
    std::vector<std::u16string> columns;
    for (int c = 0; c < 10; ++c)
    {
        // Adding c to the digit zero yields one character, which holds only while c stays below
        // 10. The names are C0 to C9.
        columns.push_back(u"C" + std::u16string(1, static_cast<char16_t>(u'0' + c)));
    }
    world.Engine().AddTable(u"WIDE", columns);
    std::string text = "INSERT INTO WIDE VALUES ";
    for (int r = 0; r < rows; ++r)
    {
        text += (0 == r) ? "(" : ", (";
        for (int c = 0; c < 10; ++c)
        {
            text += (0 == c) ? "" : ", ";
            // Every value is distinct: row 2 holds 20 to 29, and 1,000 rows end at 9999.
            text += std::to_string(r * 10 + c);
        }
        text += ")";
    }
    const quarn_wstring sql(std::u16string(text.begin(), text.end()));
    for (auto _ : io_state)
    {
        // Parsing is inside the loop, so the time covers both stages. The tree is declared before
        // the builder and the statement and so outlives them.
        AutoPtr<PSRootParseNode> tree = ParseStatement(&world.m_connection, sql, true);
        AEStatementBuilder builder(&world.Engine());
        AutoPtr<AEStatement> statement = builder.Build(tree->GetRootNode());
        benchmark::DoNotOptimize(statement.Get());
    }
    io_state.SetComplexityN(rows);
}
// Runs 10, 100 and 1,000 rows. Complexity without an argument lets the library choose the best
// fitting curve instead of assuming a linear one.
BENCHMARK(BM_ParseAndBuildInsertValuesRows)->RangeMultiplier(10)->Range(10, 1000)->Complexity()->Unit(benchmark::kMicrosecond);
}
