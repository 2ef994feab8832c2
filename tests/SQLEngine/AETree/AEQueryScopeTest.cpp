// Name resolution through query scopes, the block's table symbols, the column
// walk, and the grouping and aggregate entries of a SELECT.
#include "../AEBuilder/AEBuilderTestSupport.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "Support/AutoPtr.h"

using namespace QuarnAEBuilderTest;
using QuarnAETreeTest::MakeTable;
using QuarnAETreeTest::Narrow;
namespace QueryScopeTests
{
}
using namespace QueryScopeTests;

namespace QueryScopeTests
{
    // Checks how a query scope resolves column names, admits tables, walks columns and collects
    // grouping and aggregate entries. A test makes its tables with Table, joins them into a scope
    // with Block, and hands names to Resolve, which returns either the column found or the error
    // key as one string. The fixture owns the tables while the scopes receive bare pointers. The
    // scope's current clause is shared state that changes most answers, so tests set it before the
    // call they check. Resolve needs at least one table to have been made first.
    AEQColumnName Name(const char16_t* in_column, const char16_t* in_table = u"", bool in_columnQuoted = false,
                       const char16_t* in_schema = u"")
    {
        AEQColumnName name;
        name.m_column = quarn_wstring(in_column);
        name.m_isColumnQuoted = in_columnQuoted;
        name.m_table = quarn_wstring(in_table);
        name.m_schema = quarn_wstring(in_schema);
        return name;
    }

    class QueryScopeTest : public BuilderFixture
    {
    protected:
        /// A table of the block under the given name (with that correlation
        /// name when in_alias is set).
        AETable* Table(const char16_t* in_name, const std::vector<std::u16string>& in_columns,
                       const char16_t* in_alias = nullptr, const char16_t* in_schema = u"")
        {
            // m_tables keeps ownership. When the vector grows it moves the smart pointers and not
            // the tables, so pointers returned by earlier calls stay valid.
            m_tables.push_back(Quarn::Support::MakeAutoPtr<AETable>(MakeTable(in_columns, u"", in_schema, in_name)));
            if (nullptr != in_alias)
            {
                m_tables.back()->SetCorrelationName(quarn_wstring(in_alias));
            }
            return m_tables.back().Get();
        }

        /// A scope of the block with its tables, building WHERE.
        SharedPtr<AEQueryScope> Block(std::vector<AETable*> in_tables, SharedPtr<AEQueryScope> in_parent = SharedPtr<AEQueryScope>())
        {
            // A null parent gives a top-level scope. With a parent, names this block lacks may be
            // looked for in the enclosing one.
            SharedPtr<AEQueryScope> scope = in_parent.IsNull() ? TopScope() : AEQueryScope::MakeChildScope(in_parent);
            for (AETable* table : in_tables)
            {
                scope->AddTable(table);
            }
            // A new child scope starts in FROM, where the block's own columns are not found, so
            // without this step Resolve would miss them.
            scope->SetCurrentClause(AE_QS_WHERE);
            return scope;
        }

        /// Where the name resolves: "table.column", or the error key.
        std::string Resolve(AEQueryScope& in_scope, const AEQColumnName& in_name, bool* out_outer = nullptr,
                            std::vector<std::string>* out_parameters = nullptr)
        {
            // Stays empty when the lookup throws; the error key is returned then.
            std::string where;
            const std::string key = KeyOf(
                [&] {
                    // AEColumnInfo cannot be built without a table and a column number, so the
                    // first table and column 0 serve as placeholders. A successful ResolveColumn
                    // overwrites them.
                    AETable* any = m_tables.front().Get();
                    AEColumnInfo info(any, 0);
                    in_scope.ResolveColumn(in_name, info);
                    quarn_wstring table;
                    info.GetNamedRelationalExpr()->GetTableName(table);
                    quarn_wstring column;
                    info.GetNamedRelationalExpr()->GetColumn(info.GetColNum())->GetName(column);
                    where = Narrow(table) + "." + Narrow(column);
                    // Reached only after a successful lookup: on an error the caller's flag keeps
                    // its old value.
                    if (nullptr != out_outer)
                    {
                        *out_outer = info.GetColumnRefFlag();
                    }
                },
                out_parameters);
            return ("no error" == key) ? where : key;
        }

        std::vector<Quarn::Support::AutoPtr<AETable>> m_tables;
    };

    struct ResolutionCase
    {
        const char16_t* m_column;
        const char16_t* m_table;
        const char16_t* m_schema;
        std::string m_expected;
        // Empty when the row checks no error parameter.
        std::string m_parameter;
    };
}

TEST_F(QueryScopeTest, ResolvesWithinTheBlockAndReportsEveryResolutionError)
{
    // C stands in both T and U, so it is ambiguous alone and unique once a table name precedes it.
    AETable* t = Table(u"T", {u"A", u"C"});
    AETable* u = Table(u"U", {u"C", u"D"});
    // T2 carries the correlation name T, so T names a table in both blocks. The nearest one must
    // end the search, even when it lacks the column.
    SharedPtr<AEQueryScope> outer = Block({Table(u"O", {u"X"}), Table(u"T2", {u"Z"}, u"T")});
    SharedPtr<AEQueryScope> scope = Block({t, u}, outer);

    // The reported name keeps the place of a missing part: schema S and column C without a table
    // give "S..C", with nothing between the dots.
    const ResolutionCase cases[] = {
        {u"A", u"", u"", "T.A", ""},
        {u"a", u"", u"", "T.A", ""},  // unquoted names ignore case by default
        {u"C", u"", u"", "NonUniqueColRef", "C"},
        {u"C", u"T", u"", "T.C", ""},
        {u"C", u"U", u"", "U.C", ""},
        {u"C", u"", u"S", "MultiPartColNameNotBound", "S..C"},
        // T has no Z here: an error at once, though the enclosing T has one.
        {u"Z", u"T", u"", "MultiPartColNameNotBound", "T.Z"},
        {u"Q", u"", u"", "ColumnNotFound", "Q"},
        {u"Q", u"V", u"", "MultiPartColNameNotBound", "V.Q"},
    };
    for (const ResolutionCase& c : cases)
    {
        std::vector<std::string> parameters;
        EXPECT_EQ(c.m_expected, Resolve(*scope, Name(c.m_column, c.m_table, false, c.m_schema), nullptr, &parameters))
            << Narrow(quarn_wstring(c.m_table)) << "." << Narrow(quarn_wstring(c.m_column));
        if (!c.m_parameter.empty())
        {
            // Compares the whole vector, so an additional parameter would fail as well.
            EXPECT_EQ(std::vector<std::string>{c.m_parameter}, parameters);
        }
    }
    EXPECT_FALSE(scope->IsCorrelated()) << "failed and inner resolutions correlate nothing";
}

TEST_F(QueryScopeTest, OuterReferencesCorrelateEveryScopeTheyPassThrough)
{
    SharedPtr<AEQueryScope> outer = Block({Table(u"O", {u"X", u"A"})});
    SharedPtr<AEQueryScope> middle = Block({Table(u"M", {u"Y"})}, outer);
    SharedPtr<AEQueryScope> inner = Block({Table(u"I", {u"A"})}, middle);

    // Starts as true so that the false expected below proves that the lookup reported it.
    bool isOuter = true;
    EXPECT_EQ("I.A", Resolve(*inner, Name(u"A"), &isOuter)) << "the inner name hides the outer one";
    EXPECT_FALSE(isOuter);
    EXPECT_FALSE(inner->IsCorrelated());

    EXPECT_EQ("O.X", Resolve(*inner, Name(u"X"), &isOuter));
    EXPECT_TRUE(isOuter);
    EXPECT_TRUE(inner->IsCorrelated());
    EXPECT_TRUE(middle->IsCorrelated());
    EXPECT_FALSE(outer->IsCorrelated()) << "the resolving scope itself is not correlated";
}

TEST_F(QueryScopeTest, TheClauseDecidesWhereANameIsLookedFor)
{
    SharedPtr<AEQueryScope> outer = Block({Table(u"O", {u"X"})});
    SharedPtr<AEQueryScope> inner = Block({Table(u"I", {u"A"})}, outer);

    // In GROUP BY the search stays within the block: X exists in O but is not found, with or
    // without its table name, while the block's own A is.
    inner->SetCurrentClause(AE_QS_GROUP_BY);
    EXPECT_EQ("ColumnNotFound", Resolve(*inner, Name(u"X")));
    EXPECT_EQ("MultiPartColNameNotBound", Resolve(*inner, Name(u"X", u"O")));
    EXPECT_EQ("I.A", Resolve(*inner, Name(u"A")));

    inner->SetCurrentClause(AE_QS_SELECT_LIST);
    // Now the enclosing block is the one in GROUP BY. X is found there but refused, and the
    // refused lookup must leave the inner scope uncorrelated.
    outer->SetCurrentClause(AE_QS_GROUP_BY);
    EXPECT_EQ("AggrFnAndSubQueryInGroupBy", Resolve(*inner, Name(u"X")));
    EXPECT_FALSE(inner->IsCorrelated());

    // Outside an ON condition the FROM clause sees no column of its own block.
    outer->SetCurrentClause(AE_QS_WHERE);
    inner->SetCurrentClause(AE_QS_FROM);
    EXPECT_EQ("ColumnNotFound", Resolve(*inner, Name(u"A")));
    // Enclosing columns remain visible from FROM. This needs the outer scope back in WHERE, since
    // its GROUP BY would refuse X again.
    EXPECT_EQ("O.X", Resolve(*inner, Name(u"X")));
}

TEST_F(QueryScopeTest, QuotedAndUnquotedNamesFollowTheirOwnCaseRule)
{
    // These two values make the rules differ: unquoted names ignore case and quoted ones do not,
    // as the two checks after the scope is built confirm.
    SetConnection(DSI::DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(4));
    SetConnection(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(3));
    SharedPtr<AEQueryScope> scope = Block({Table(u"T", {u"Abc"})});
    EXPECT_FALSE(scope->IsIdentifierCaseSensitive());
    EXPECT_TRUE(scope->IsQuotedIdentifierCaseSensitive());

    EXPECT_EQ("T.Abc", Resolve(*scope, Name(u"ABC")));
    // The same letters that matched unquoted on the line before fail once quoted, because the
    // column is spelled Abc.
    EXPECT_EQ("ColumnNotFound", Resolve(*scope, Name(u"ABC", u"", true)));
    EXPECT_EQ("T.Abc", Resolve(*scope, Name(u"Abc", u"", true)));
    // The table name follows the unquoted rule here too: t finds T.
    EXPECT_EQ("T.Abc", Resolve(*scope, Name(u"abc", u"t")));
}

TEST_F(QueryScopeTest, TableNamesOfABlockAreUniqueAndEveryColumnIsNamed)
{
    SetConnection(DSI::DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(1));
    SetConnection(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(1));
    SharedPtr<AEQueryScope> scope = Block({Table(u"T", {u"A"})});
    EXPECT_EQ("TableOrCorNameNotUnique", KeyOf([&] { scope->AddTable(Table(u"t", {u"B"})); }));
    // The correlation name is what clashes; the table's own name U is still free.
    EXPECT_EQ("TableOrCorNameNotUnique", KeyOf([&] { scope->AddTable(Table(u"U", {u"B"}, u"T")); }));
    // A correlation name hides the table's own name, so a second T is accepted as U.
    EXPECT_EQ("no error", KeyOf([&] { scope->AddTable(Table(u"T", {u"B"}, u"U")); }));
    // Only names count: S1.T and S2.T are the same name in one block.
    SharedPtr<AEQueryScope> schemas = Block({Table(u"T", {u"A"}, nullptr, u"S1")});
    EXPECT_EQ("TableOrCorNameNotUnique", KeyOf([&] { schemas->AddTable(Table(u"T", {u"A"}, nullptr, u"S2")); }));

    std::vector<std::string> parameters;
    // The third column has no name. The error gives its position counted from 1, so 3, and then
    // the table.
    EXPECT_EQ("NoColumnNameSpecified", KeyOf([&] { scope->AddTable(Table(u"V", {u"A", u"B", u""})); }, &parameters));
    EXPECT_EQ((std::vector<std::string>{"3", "V"}), parameters);
    // The two are the first T and the T known as U; the refused t, U and V left no trace.
    EXPECT_EQ(2u, scope->GetSymbols().GetTables().size()) << "refused tables are not added";
    EXPECT_EQ("InvalidArgument", KeyOf([&] { scope->AddTable(nullptr); }));

    // A connection whose quoted names are case-sensitive (both rules in
    // {sensitive, mixed}).
    m_connection.SetProperty(DSI::DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(4));
    m_connection.SetProperty(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(3));
    TableEngine other(&m_statement);
    SharedPtr<AEQueryScope> sensitive = AEQueryScope::MakeTopLevelScope(&other);
    sensitive->AddTable(Table(u"T", {u"A"}));
    EXPECT_EQ("no error", KeyOf([&] { sensitive->AddTable(Table(u"t", {u"A"})); }))
        << "either case rule being sensitive keeps T and t apart";
}

TEST_F(QueryScopeTest, ColumnWalkCoversTheTablesInOrder)
{
    // The error comes from GetColumns itself, before any iterator exists.
    SharedPtr<AEQueryScope> empty = TopScope();
    // SELECT * of a block without tables.
    EXPECT_EQ("SelectStarWithoutTable", KeyOf([&] { empty->GetColumns(); }));

    AETable* t = Table(u"T", {u"A", u"B"});
    AETable* u = Table(u"U", {u"C", u"D", u"E"});
    SharedPtr<AEQueryScope> scope = Block({t, u});
    AEColumnIterator all = scope->GetColumns();
    // Holds table pointers, so the comparison below is by identity and not by name.
    std::vector<std::pair<AENamedRelationalExpr*, quarn_uint16>> walked;
    while (all.HasMore())
    {
        AEColumnInfo info = all.Next();
        walked.emplace_back(info.GetNamedRelationalExpr(), info.GetColNum());
    }
    // Column numbers restart at 0 with each table: two for T, then three for U.
    const std::vector<std::pair<AENamedRelationalExpr*, quarn_uint16>> expected = {
        {t, 0}, {t, 1}, {u, 0}, {u, 1}, {u, 2}};
    EXPECT_EQ(expected, walked);
    // Stepping past the end is an error and not an end marker, so callers must ask HasMore first.
    EXPECT_EQ("InvalidOperation", KeyOf([&] { all.Next(); }));

    // A name with a table but no column limits the walk to that table, as U.* would; u matches U
    // because case is ignored by default.
    AEColumnIterator ofU = scope->GetColumns(Name(u"", u"u"));
    int count = 0;
    for (; ofU.HasMore(); ++count)
    {
        EXPECT_EQ(u, ofU.Next().GetNamedRelationalExpr());
    }
    EXPECT_EQ(3, count);
    std::vector<std::string> parameters;
    // An unknown table name is refused when the walk is requested, not at the first step.
    EXPECT_EQ("InvalidColumnPrefix", KeyOf([&] { scope->GetColumns(Name(u"", u"W")); }, &parameters));
    EXPECT_EQ(std::vector<std::string>{"W"}, parameters);
}

namespace QueryScopeTests
{
    class AggregationTest : public QueryScopeTest
    {
    protected:
        void SetUp() override
        {
            // Block's argument makes the table, so the last entry of m_tables is this T.
            m_scope = Block({Table(u"T", {u"A", u"B"})});
            m_table = m_tables.back().Get();
        }

        SharedPtr<AEValueExpr> Column(quarn_uint16 in_column)
        {
            // Each call builds a new node, so entries that merge in the tests below do so by
            // equivalence and not by pointer.
            return SharedPtr<AEValueExpr>(new AEColumn(m_table, in_column));
        }

        SharedPtr<AEValueExpr> Sum(quarn_uint16 in_column)
        {
            return SharedPtr<AEValueExpr>(new AEAggrFunction(QR_FUNCT_SUM, QR_SQ_ALL, Column(in_column), nullptr));
        }

        // Destroyed before the base fixture's m_tables, so the scope goes before the tables added
        // to it.
        SharedPtr<AEQueryScope> m_scope;
        AETable* m_table = nullptr;
    };
}

TEST_F(AggregationTest, EquivalentAggregatesShareOneEntryWithAProxyEach)
{
    m_scope->SetCurrentClause(AE_QS_SELECT_LIST);
    // Two separately built SUM(A) share one column number, yet each caller gets a proxy of its
    // own, so two proxies stand for one entry.
    SharedPtr<AEProxyColumn> first = m_scope->AddAggrFunction(Sum(0));
    SharedPtr<AEProxyColumn> second = m_scope->AddAggrFunction(Sum(0));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first->GetColumnNum(), second->GetColumnNum());
    EXPECT_EQ(2u, m_scope->GetProxyColumns().size());

    m_scope->SetCurrentClause(AE_QS_ORDER_BY);
    m_scope->AddAggrFunction(Sum(0));
    EXPECT_FALSE(m_scope->NeedsExtraProjection()) << "an entry of the select list needs no extra projection";
    // SUM(B) is not in the select list. It becomes entry 1, after SUM(A) at 0, and being added for
    // ORDER BY it calls for the extra projection.
    SharedPtr<AEProxyColumn> third = m_scope->AddAggrFunction(Sum(1));
    EXPECT_EQ(1, third->GetColumnNum());
    EXPECT_TRUE(m_scope->NeedsExtraProjection());

    m_scope->SetCurrentClause(AE_QS_HAVING);
    // Setting the earlier clause is accepted; adding under it is not, even though SUM(B) already
    // has an entry.
    EXPECT_EQ("LogicError", KeyOf([&] { m_scope->AddAggrFunction(Sum(1)); })) << "clauses only move forward";

    // Four successful additions left two entries, SUM(A) and SUM(B). Taking the list hands it
    // over, so a second take fails.
    SharedPtr<AEValueList> list = m_scope->TakeAggrList();
    EXPECT_EQ(2u, list->GetChildCount());
    EXPECT_EQ("InvalidOperation", KeyOf([&] { m_scope->TakeAggrList(); }));
}

TEST_F(AggregationTest, GroupingEntriesComeFirstAndMergeOnlyUnderAnExactY)
{
    m_scope->SetCurrentClause(AE_QS_GROUP_BY);
    SharedPtr<AEProxyColumn> a = m_scope->AddGroupingExpr(Column(0));
    // A null result tells the caller that the expression merged with an existing entry and no new
    // one was made.
    EXPECT_TRUE(m_scope->AddGroupingExpr(Column(0)).IsNull()) << "property 5 is \"Y\" by default";
    EXPECT_EQ(0, a->GetColumnNum());
    // Looks up an equivalent grouping entry without adding one; B was never grouped, so it yields
    // null.
    EXPECT_FALSE(m_scope->ProxyGroupingExpr(Column(0).Get()).IsNull());
    EXPECT_TRUE(m_scope->ProxyGroupingExpr(Column(1).Get()).IsNull());

    m_scope->SetCurrentClause(AE_QS_SELECT_LIST);
    m_scope->AddAggrFunction(Sum(1));
    m_scope->SetCurrentClause(AE_QS_GROUP_BY);
    EXPECT_EQ("LogicError", KeyOf([&] { m_scope->AddGroupingExpr(Column(1)); }))
        << "no grouping entry after an aggregate of a later clause";

    // Any other value, even a lower-case y, keeps duplicates apart.
    TableEngine other(&m_statement);
    other.SetProperty(DSIEXT_DATAENGINE_QUERY_SCOPE, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"y")));
    SharedPtr<AEQueryScope> separate = AEQueryScope::MakeTopLevelScope(&other);
    // The same table object serves a second scope; the fixture still owns it.
    separate->AddTable(m_table);
    separate->SetCurrentClause(AE_QS_GROUP_BY);
    separate->AddGroupingExpr(Column(0));
    // The duplicate is kept as an entry, so a proxy comes back and not null.
    EXPECT_FALSE(separate->AddGroupingExpr(Column(0)).IsNull());
}

TEST_F(AggregationTest, AnAggregationListBeyondTheLastColumnNumberIsAStatementError)
{
    AEQuerySpecInfo info;
    SharedPtr<AEValueExpr> column = Column(0);
    // The bound is inclusive because numbers start at 0, which makes QR_MAX_COLUMN_NUMBER + 1
    // entries. The counter is wider than the 16-bit column numbers, so it can pass the limit and
    // end the loop.
    for (quarn_uint32 i = 0; i <= QR_MAX_COLUMN_NUMBER; ++i)
    {
        // Clones give each entry its own node; the original is kept for the addition that must
        // fail.
        info.AddGroupingExpr(SharedPtr<AEValueExpr>(column->Clone()));
    }
    EXPECT_EQ("MaxColumnsInGroupByExceeded", KeyOf([&] { info.AddGroupingExpr(column); }));
    // The refused expression is not counted.
    EXPECT_EQ(QR_MAX_COLUMN_NUMBER + 1u, info.GetGroupingCount());
}

TEST_F(QueryScopeTest, NamesCountPerScopeAndTheSortSpecificationIsTakenOnce)
{
    SharedPtr<AEQueryScope> top = TopScope();
    EXPECT_EQ("EXPR_1", Narrow(top->GenerateExprName()));
    EXPECT_EQ("EXPR_2", Narrow(top->GenerateExprName()));
    SharedPtr<AEQueryScope> child = AEQueryScope::MakeChildScope(top);
    // The child counts from 1 again although its parent has already given out two names.
    EXPECT_EQ("EXPR_1", Narrow(child->GenerateExprName()));
    EXPECT_EQ(AE_QS_FROM, child->GetCurrentClause());
    EXPECT_FALSE(child->HasNoParent());

    // One element here and none in the next vector, so the size checked below tells which of the
    // two was kept.
    top->SetSortSpec(AutoPtr<std::vector<AESortSpec>>(new std::vector<AESortSpec>(1)));
    EXPECT_EQ("InvalidOperation",
              KeyOf([&] { top->SetSortSpec(AutoPtr<std::vector<AESortSpec>>(new std::vector<AESortSpec>())); }));
    EXPECT_EQ(1u, top->TakeSortSpec()->size()) << "the first sort keys stay";
    EXPECT_EQ("InvalidOperation", KeyOf([&] { top->TakeSortSpec(); }));
    // A null pointer is a different error from a second specification; the first one has already
    // been taken here.
    EXPECT_EQ("InvalidArgument", KeyOf([&] { top->SetSortSpec(AutoPtr<std::vector<AESortSpec>>()); }));
}

TEST_F(QueryScopeTest, ACopiedScopeKeepsItsOwnTableList)
{
    SharedPtr<AEQueryScope> scope = Block({Table(u"T", {u"A"})});
    SharedPtr<AEQueryScope> copy(new AEQueryScope(*scope));
    // Added to the copy alone: the original must still have one table. The current clause, in
    // contrast, came along with the copy.
    copy->AddTable(Table(u"U", {u"B"}));
    EXPECT_EQ(1u, scope->GetSymbols().GetTables().size());
    EXPECT_EQ(2u, copy->GetSymbols().GetTables().size());
    EXPECT_EQ(AE_QS_WHERE, copy->GetCurrentClause());
}
