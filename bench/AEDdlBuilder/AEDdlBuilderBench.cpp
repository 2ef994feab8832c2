// Parsing and building a CREATE TABLE of 50 columns of the Cassandra types
// with the engine's own column factory.  The factory looks every type name
// up in the data engine context's type-name map, which the context fills
// from the data engine's type information on the first lookup: once per
// statement, since each statement has a data engine of its own.  The two
// cases show what that fill costs: a fresh data engine per statement (as
// the driver runs), and one data engine for every statement (the map
// already filled). The wide cases build CREATE TABLE texts of 9,189 and
// 25,924 definitions, whose time per column should stay flat, and one of
// 65,536 that is refused at the limit of columns in a table.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AEBuilderTestSupport.h"
#include "Core/DSI/COConnectionSettings.h"
#include "DataEngine/Metadata/COTypeInfoMetadataSource.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

namespace
{
using namespace QuarnAEBuilderTest;

/// The data engine of the builder tests with the driver's type information.
class CassandraTypesEngine : public TableEngine
{
public:
    explicit CassandraTypesEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

    using TableEngine::MakeNewMetadataTable;
    AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(DSI::DSIMetadataTableId in_id,
                                                         const DSI::DSIMetadataRestrictions& in_restrictions,
                                                         const quarn_wstring&, const quarn_wstring&, bool) override
    {
        if (DSI::DSI_MDT_TYPE_INFO != in_id)
        {
            return {};
        }
        return AutoPtr<DSI::DSIMetadataSource>(
            new Quarn::ZizedovirIROZ::COTypeInfoMetadataSource(&m_settings, in_restrictions, nullptr, true));
    }

private:
    Quarn::ZizedovirIROZ::COConnectionSettings m_settings;
};

class CreateTableWorld : public BuilderFixture
{
public:
    CreateTableWorld()
    {
        SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
        SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
        SetConnection(DSI::DSI_CONN_CREATE_TABLE, AttributeData::MakeNewUInt32AttributeData(0x1001));
        SetConnection(DSI::DSI_CONN_DROP_TABLE, AttributeData::MakeNewUInt32AttributeData(1));
        SetConnection(DSI::DSI_CONN_DDL_INDEX, AttributeData::MakeNewUInt32AttributeData(0));
    }
    void TestBody() override {}

    Quarn::Support::AutoPtr<CassandraTypesEngine> NewEngine() { return Quarn::Support::MakeAutoPtr<CassandraTypesEngine>(&m_statement); }

    using BuilderFixture::m_connection;
};

quarn_wstring CreateTableText(int in_columns)
{
    static const char* const types[] = {"int", "bigint", "text", "double", "boolean",
                                        "timestamp", "uuid", "decimal", "float", "varchar"};
    std::string text = "CREATE TABLE wide (";
    for (int c = 0; c < in_columns; ++c)
    {
        text += (0 == c) ? "" : ", ";
        text += "c" + std::to_string(c) + " " + types[c % 10];
    }
    text += ", PRIMARY KEY (c0))";
    return quarn_wstring(std::u16string(text.begin(), text.end()));
}

/// The statement builds as a CREATE TABLE (an unknown type name throws).
bool BuildsOnce(CreateTableWorld& io_world, const quarn_wstring& in_sql, benchmark::State& io_state)
{
    Quarn::Support::AutoPtr<CassandraTypesEngine> engine = io_world.NewEngine();
    AutoPtr<PSRootParseNode> tree = ParseStatement(&io_world.m_connection, in_sql, true);
    AEStatementBuilder builder(engine.Get());
    AutoPtr<AEStatement> statement = builder.Build(tree->GetRootNode());
    if (AE_NT_STMT_CREATETABLE != statement->GetNodeType())
    {
        io_state.SkipWithError("the text did not build as a CREATE TABLE");
        return false;
    }
    return true;
}

void BM_CreateTableFreshDataEngine(benchmark::State& io_state)
{
    CreateTableWorld world;
    const quarn_wstring sql = CreateTableText(static_cast<int>(io_state.range(0)));
    if (!BuildsOnce(world, sql, io_state))
    {
        return;
    }
    for (auto _ : io_state)
    {
        Quarn::Support::AutoPtr<CassandraTypesEngine> engine = world.NewEngine();
        AutoPtr<PSRootParseNode> tree = ParseStatement(&world.m_connection, sql, true);
        AEStatementBuilder builder(engine.Get());
        AutoPtr<AEStatement> statement = builder.Build(tree->GetRootNode());
        benchmark::DoNotOptimize(statement.Get());
    }
}
BENCHMARK(BM_CreateTableFreshDataEngine)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_CreateTableOneDataEngine(benchmark::State& io_state)
{
    CreateTableWorld world;
    const quarn_wstring sql = CreateTableText(static_cast<int>(io_state.range(0)));
    Quarn::Support::AutoPtr<CassandraTypesEngine> engine = world.NewEngine();
    for (auto _ : io_state)
    {
        AutoPtr<PSRootParseNode> tree = ParseStatement(&world.m_connection, sql, true);
        AEStatementBuilder builder(engine.Get());
        AutoPtr<AEStatement> statement = builder.Build(tree->GetRootNode());
        benchmark::DoNotOptimize(statement.Get());
    }
}
BENCHMARK(BM_CreateTableOneDataEngine)->Arg(50)->Unit(benchmark::kMicrosecond);

/// Parse and build of a CREATE TABLE of range(0) columns, timed per column;
/// in_refused: the text must be refused.
void RunWide(benchmark::State& io_state, bool in_refused)
{
    CreateTableWorld world;
    const int columns = static_cast<int>(io_state.range(0));
    const quarn_wstring sql = CreateTableText(columns);
    Quarn::Support::AutoPtr<CassandraTypesEngine> engine = world.NewEngine();
    for (auto _ : io_state)
    {
        AutoPtr<PSRootParseNode> tree = ParseStatement(&world.m_connection, sql, true);
        AEStatementBuilder builder(engine.Get());
        bool refused = false;
        try
        {
            AutoPtr<AEStatement> statement = builder.Build(tree->GetRootNode());
            benchmark::DoNotOptimize(statement.Get());
        }
        catch (const Quarn::Support::ErrorException&)
        {
            refused = true;
        }
        if (refused != in_refused)
        {
            io_state.SkipWithError(in_refused ? "the text was not refused" : "the text was refused");
            return;
        }
    }
    io_state.counters["per_column"] = benchmark::Counter(
        static_cast<double>(columns), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CreateTableWide(benchmark::State& io_state) { RunWide(io_state, false); }
BENCHMARK(BM_CreateTableWide)->Arg(9189)->Arg(25924)->Unit(benchmark::kMillisecond);

/// Past the limit the text is refused: the time is that of reading it.
void BM_CreateTableRefusedPastTheLimit(benchmark::State& io_state) { RunWide(io_state, true); }
BENCHMARK(BM_CreateTableRefusedPastTheLimit)->Arg(65536)->Unit(benchmark::kMillisecond);
}
