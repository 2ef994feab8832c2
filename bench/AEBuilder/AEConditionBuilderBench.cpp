// Building a WHERE condition of 2,000 ANDed comparisons, an IN predicate over
// a list of 5,000 literals, and an ORDER BY of 50 select-list names over a
// select list of 1,000 items.
#include <benchmark/benchmark.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AEBuilderTestSupport.h"
#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/AESelectListBuilder.h"
#include "SQLEngine/AEBuilder/AESortSpecListBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/AutoPtr.h"

namespace
{
using namespace QuarnAEBuilderTest;

std::u16string Text(const std::string& in_text) { return std::u16string(in_text.begin(), in_text.end()); }

// Searches depth first, testing a node before its children, so the outermost and leftmost match
// wins. Returns null when nothing matches.
PSParseNode* Find(PSParseNode* in_node, PSNonTerminalType in_type)
{
    // Only parent nodes carry a non-terminal type, so leaves such as identifiers and literals must
    // be turned away before the type is read.
    if ((nullptr == in_node) || (PS_DT_PARENT != in_node->GetDataType()))
    {
        return nullptr;
    }
    if (in_type == in_node->GetNonTerminalType())
    {
        return in_node;
    }
    for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
    {
        if (PSParseNode* found = Find(in_node->GetChild(i), in_type))
        {
            return found;
        }
    }
    return nullptr;
}

/// A statement, a data engine over fake tables and the parse trees of texts.
class World : public BuilderFixture
{
public:
    // An empty body makes the gtest fixture a concrete class, so a benchmark can create it as a
    // local object without a test runner.
    void TestBody() override {}

    using BuilderFixture::Engine;
    using BuilderFixture::Parse;

    // Builds the first table reference of the statement into a new top scope. The statement must
    // contain one, since the result of Find is passed on unchecked.
    SharedPtr<AEQueryScope> ScopeOver(PSParseNode* in_statement)
    {
        SharedPtr<AEQueryScope> scope = TopScope();
        AETableRefBuilder tables(scope);
        m_tables.push_back(tables.Build(Find(in_statement, PS_NT_TABLE_REFERENCE)));
        return scope;
    }

    // Keeps the built table expressions alive as long as the World, because callers of ScopeOver
    // receive just the scope.
    std::vector<AutoPtr<AERelationalExpr>> m_tables;
};

void BM_WhereOf2000AndedComparisons(benchmark::State& io_state)
{
    World world;
    world.Engine().AddTable(u"T", {u"A", u"B"});
    PSParseNode* statement = world.Parse(u"SELECT * FROM T");
    SharedPtr<AEQueryScope> scope = world.ScopeOver(statement);
    scope->SetCurrentClause(AE_QS_WHERE);

    // The chain as the parser makes it, leaning left, each term its own.
    std::vector<Quarn::Support::AutoPtr<PSParseNode>> nodes;
    // Hands ownership of a node to the vector and returns the plain pointer, so nodes can be
    // linked while being created. The vector outlives the timed loop, which reads the tree.
    auto keep = [&](PSParseNode* in_node) {
        nodes.emplace_back(in_node);
        return in_node;
    };
    // Makes an owned parent node and appends the children in the given order, which matters
    // because the positions of children carry meaning.
    auto node = [&](PSNonTerminalType in_type, std::vector<PSParseNode*> in_children) {
        PSNonTerminalParseNode* made = new PSNonTerminalParseNode(in_type);
        keep(made);
        for (PSParseNode* child : in_children)
        {
            made->AddChild(child);
        }
        return static_cast<PSParseNode*>(made);
    };
    PSParseNode* chain = nullptr;
    for (int i = 0; i < 2000; ++i)
    {
        // An unqualified column still fills all four child positions: three null nodes, then the
        // identifier. Even terms compare A and odd ones B, so term 5 reads B = 5.
        PSParseNode* column = node(PS_NT_COLUMN_REFERENCE,
                                   {keep(new PSNullParseNode()), keep(new PSNullParseNode()), keep(new PSNullParseNode()),
                                    keep(new PSIdentifierParseNode(quarn_wstring(0 == i % 2 ? u"A" : u"B"), false))});
        PSParseNode* literal = keep(new PSLiteralParseNode(quarn_wstring(Text(std::to_string(i))), PS_LITERAL_USINT));
        // Each side of the comparison is a row value list, here with a single element.
        PSParseNode* term =
            node(PS_NT_EQUALS_OP, {node(PS_NT_ROW_VALUE_LIST, {column}), node(PS_NT_ROW_VALUE_LIST, {literal})});
        // The first term stands alone and each later one wraps the chain: three terms give
        // AND(AND(t0, t1), t2). The 2,000 terms thus make 1,999 nested ANDs, so recursion down the
        // left side goes equally deep.
        chain = (nullptr == chain) ? term : node(PS_NT_AND, {chain, term});
    }
    PSParseNode* where = node(PS_NT_WHERE_CLAUSE, {chain});
    for (auto _ : io_state)
    {
        // The parse tree and scope are shared by all iterations, while the builder is new each
        // time. The condition dies at the end of the loop body, so freeing it is part of the
        // measured time.
        AEWhereSearchCondBuilder builder(scope);
        AutoPtr<AEBooleanExpr> condition = builder.Build(where);
        benchmark::DoNotOptimize(condition.Get());
    }
}
BENCHMARK(BM_WhereOf2000AndedComparisons)->Unit(benchmark::kMillisecond);

void BM_InListOf5000Literals(benchmark::State& io_state)
{
    World world;
    world.Engine().AddTable(u"T", {u"A"});
    std::u16string sql = u"SELECT * FROM T WHERE A IN (";
    for (int i = 0; i < 5000; ++i)
    {
        sql += (0 == i ? u"" : u", ") + Text(std::to_string(i));
    }
    sql += u")";
    // Parsed once, ahead of the loop, so that only the building of the predicate is measured.
    PSParseNode* statement = world.Parse(sql.c_str());
    SharedPtr<AEQueryScope> scope = world.ScopeOver(statement);
    scope->SetCurrentClause(AE_QS_WHERE);
    PSParseNode* where = Find(statement, PS_NT_WHERE_CLAUSE);
    for (auto _ : io_state)
    {
        AEWhereSearchCondBuilder builder(scope);
        AutoPtr<AEBooleanExpr> condition = builder.Build(where);
        benchmark::DoNotOptimize(condition.Get());
    }
}
BENCHMARK(BM_InListOf5000Literals)->Unit(benchmark::kMillisecond);

void BM_OrderBy50NamesOver1000SelectItems(benchmark::State& io_state)
{
    World world;
    std::vector<std::u16string> columns;
    std::u16string sql = u"SELECT ";
    for (int i = 0; i < 1000; ++i)
    {
        columns.push_back(Text("C" + std::to_string(i)));
        sql += (0 == i ? u"" : u", ") + columns.back();
    }
    world.Engine().AddTable(u"T", columns);
    sql += u" FROM T ORDER BY ";
    // The keys run from c19 (k = 0) to c999 (k = 49), all distinct. They are in lower case while
    // the columns are in upper case, so matching must ignore case.
    for (int k = 0; k < 50; ++k)
    {
        // Keys spread over the list, the later ones near its end.
        sql += (0 == k ? u"" : u", ") + Text("c" + std::to_string((k * 20 + 19) % 1000));
    }
    PSParseNode* statement = world.Parse(sql.c_str());
    SharedPtr<AEQueryScope> scope = world.ScopeOver(statement);
    // The current clause has to follow the part being built: the select list is built under its
    // own clause, then the scope switches to ORDER BY before the sort keys.
    scope->SetCurrentClause(AE_QS_SELECT_LIST);
    AESelectListBuilder select(scope);
    AutoPtr<AEValueList> selectList = select.Build(Find(statement, PS_NT_SELECT_LIST));
    scope->SetCurrentClause(AE_QS_ORDER_BY);
    PSParseNode* orderBy = Find(statement, PS_NT_SORT_SPECIFICATION_LIST);
    for (auto _ : io_state)
    {
        // The builder gets a plain pointer to the select list, which is built once and stays owned
        // outside the loop.
        AESortSpecListBuilder builder(scope, selectList.Get());
        AutoPtr<AEValueList> keys = builder.Build(orderBy);
        // The sort specifications are taken after Build has processed the keys. The temporary that
        // holds them is freed at the end of this statement.
        benchmark::DoNotOptimize(builder.TakeSortSpecs().Get());
    }
}
BENCHMARK(BM_OrderBy50NamesOver1000SelectItems)->Unit(benchmark::kMillisecond);
}
