// The run-time domain checks of the mathematical functions over 4,096 values,
// the fold of every built-in name to its id, and building a value of nested
// function calls and CASE forms over typed columns.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AEScalarFnTestSupport.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AEBuilder/AEScalarOrAggrFnBuilder.h"

namespace
{
using namespace ScalarFnTestSupport;

constexpr size_t g_valueCount = 4096;

/// Values inside every domain the checks test: (0, 1] so that ACOS, ASIN,
/// LOG, LOG10, SQRT, COT and MOD all pass.
std::vector<double> DomainValues()
{
    std::vector<double> values(g_valueCount);
    for (size_t i = 0; i < g_valueCount; ++i)
    {
        values[i] = static_cast<double>(i + 1) / static_cast<double>(g_valueCount);
    }
    return values;
}

void BM_RunTimeDomainChecksOf4096Values(benchmark::State& io_state)
{
    using Factory = AEScalarFnMetadataFactory;
    const std::vector<double> values = DomainValues();
    for (auto _ : io_state)
    {
        for (double value : values)
        {
            Factory::ValidateACosArgs(value);
            Factory::ValidateASinArgs(-value);
            Factory::ValidateATan2Args(value, 0.0);
            Factory::ValidateCotArgs(value);
            Factory::ValidateLogArgs(value);
            Factory::ValidateLog10Args(value);
            Factory::ValidateSqrtArgs(value);
            Factory::ValidatePowerArgs(-value, 3);
            Factory::ValidatePowerArgs(-value, 2.0);
            Factory::ValidateModArgs(value);
        }
        benchmark::ClobberMemory();
    }
    io_state.SetItemsProcessed(static_cast<int64_t>(io_state.iterations() * g_valueCount * 10));
}
BENCHMARK(BM_RunTimeDomainChecksOf4096Values)->Unit(benchmark::kMicrosecond);

void BM_FoldOfEveryBuiltInName(benchmark::State& io_state)
{
    struct Call
    {
        quarn_wstring m_name;
        quarn_uint32 m_count;
    };
    std::vector<Call> calls;
    for (const char16_t* name :
         {u"ascii", u"char", u"concat", u"insert", u"lcase", u"left", u"length", u"ltrim", u"repeat", u"replace",
          u"right", u"rtrim", u"soundex", u"space", u"ucase", u"curdate", u"curtime", u"current_date", u"dayname",
          u"dayofmonth", u"dayofweek", u"dayofyear", u"extract", u"hour", u"minute", u"month", u"monthname",
          u"now", u"quarter", u"second", u"timestampadd", u"timestampdiff", u"week", u"week_iso", u"year",
          u"abs", u"acos", u"asin", u"atan", u"atan2", u"ceiling", u"cos", u"cot", u"degrees", u"exp", u"floor",
          u"log", u"log10", u"mod", u"pi", u"power", u"radians", u"round", u"sign", u"sin", u"sqrt", u"tan",
          u"truncate", u"database", u"ifnull", u"user", u"convert", u"cast", u"lower", u"upper", u"unknown_fn"})
    {
        calls.push_back({quarn_wstring(name), 1});
    }
    calls.push_back({quarn_wstring(u"Substring"), 3});
    calls.push_back({quarn_wstring(u"Locate"), 2});
    calls.push_back({quarn_wstring(u"Current_Timestamp"), 0});
    for (auto _ : io_state)
    {
        for (const Call& call : calls)
        {
            benchmark::DoNotOptimize(AEScalarOrAggrFnBuilder::GetScalarFnID(call.m_name, call.m_count));
        }
    }
    io_state.SetItemsProcessed(static_cast<int64_t>(io_state.iterations() * calls.size()));
}
BENCHMARK(BM_FoldOfEveryBuiltInName)->Unit(benchmark::kMicrosecond);

/// The table S of typed columns and the parse tree of one value over it.
class World : public FnBuilderFixture
{
public:
    World() { FnBuilderFixture::SetUp(); }
    void TestBody() override {}

    using FnBuilderFixture::Parse;
    using FnBuilderFixture::ScopeOver;
};

void BM_BuildNestedCallsAndCaseForms(benchmark::State& io_state)
{
    World world;
    const std::u16string value = u"COALESCE(NULLIF(ABS(I), 0), MOD(I, 7), "
                                 u"CASE WHEN I > 1 THEN POWER(I, 2) ELSE CEILING(D102) END, "
                                 u"IF(V10 = 'a', LENGTH(CONCAT(V10, V5)), LOCATE(V3, V50, 2)))";
    PSParseNode* statement = world.Parse((u"SELECT * FROM S WHERE " + value + u" IS NULL").c_str());
    SharedPtr<AEQueryScope> scope = world.ScopeOver(statement);
    PSParseNode* root = FindKind(statement, PS_NT_ROW_VALUE_LIST)->GetChild(0);
    for (auto _ : io_state)
    {
        AEValueExprBuilder builder(scope);
        SharedPtr<AEValueExpr> built = builder.Build(root);
        benchmark::DoNotOptimize(built.Get());
    }
}
BENCHMARK(BM_BuildNestedCallsAndCaseForms)->Unit(benchmark::kMicrosecond);
}

namespace
{
/// COALESCE nested in its own first argument: each level holds its first
/// argument twice (in the IS NULL test and as the value), so the tree, and
/// the work of building it, doubles with every level.
void BM_BuildCoalesceNestedInItsFirstArgument(benchmark::State& io_state)
{
    World world;
    std::u16string value = u"I";
    for (int64_t level = 0; level < io_state.range(0); ++level)
    {
        value = u"COALESCE(" + value + u", 0)";
    }
    PSParseNode* statement = world.Parse((u"SELECT * FROM S WHERE " + value + u" IS NULL").c_str());
    SharedPtr<AEQueryScope> scope = world.ScopeOver(statement);
    PSParseNode* root = FindKind(statement, PS_NT_ROW_VALUE_LIST)->GetChild(0);
    for (auto _ : io_state)
    {
        AEValueExprBuilder builder(scope);
        SharedPtr<AEValueExpr> built = builder.Build(root);
        benchmark::DoNotOptimize(built.Get());
    }
}
BENCHMARK(BM_BuildCoalesceNestedInItsFirstArgument)->Arg(1)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);
}
