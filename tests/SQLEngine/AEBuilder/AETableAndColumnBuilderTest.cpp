// Table names, table references with correlation names and aliases, common
// table expressions, column references under each case rule, and the
// insertion builders.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/AEInsertionTableBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AETree/Relational/AECommonTableExpr.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"

namespace TableBuilderTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    /// Parse nodes made by hand; the pool owns them (non-terminals do not own
    /// their children).
    class NodePool
    {
    public:
        PSParseNode* Id(const char16_t* in_text, bool in_quoted = false)
        {
            // A fresh node goes straight into the pool, so callers can nest these calls as
            // arguments without tracking ownership.
            return Keep(new PSIdentifierParseNode(quarn_wstring(in_text), in_quoted));
        }
        PSParseNode* Null() { return Keep(new PSNullParseNode()); }
        PSParseNode* Node(PSNonTerminalType in_type, std::vector<PSParseNode*> in_children)
        {
            PSNonTerminalParseNode* node = new PSNonTerminalParseNode(in_type);
            // The pool takes the node before children are added, so it has an owner even if adding
            // one throws.
            Keep(node);
            // Children are only borrowed and keep the order given, which is the order the builders
            // read them in. They must live as long as the parent, which holds when they come from
            // the same pool.
            for (PSParseNode* child : in_children)
            {
                node->AddChild(child);
            }
            return node;
        }

        /// [catalog.][schema.]table; null parts for empty texts.
        PSParseNode* TableName(const char16_t* in_table, const char16_t* in_schema = u"", const char16_t* in_catalog = u"",
                               bool in_quoted = false)
        {
            // The qualifier is one child with two slots, catalog then schema. Table "T" alone
            // gives a null node, schema "S" gives {null, S}, and catalog "K" without a schema
            // gives {K, null}. The texts are dereferenced, so a missing part is an empty string
            // and not a null pointer.
            PSParseNode* schema = (0 == *in_schema && 0 == *in_catalog)
                                      ? Null()
                                      : Node(PS_NT_SCHEMA_NAME, {*in_catalog ? Id(in_catalog) : Null(),
                                                                 *in_schema ? Id(in_schema) : Null()});
            return Node(PS_NT_TABLE_NAME, {schema, Id(in_table, in_quoted)});
        }

        // The node has three children whatever is left out: the table, the correlation name and
        // the alias list. Absent parts become null nodes, since the builder refuses a reference
        // with fewer children. Here a missing alias is a null pointer, not an empty string.
        PSParseNode* TableRef(PSParseNode* in_primary, const char16_t* in_alias = nullptr,
                              std::vector<const char16_t*> in_columns = {})
        {
            PSParseNode* columns = Null();
            if (!in_columns.empty())
            {
                std::vector<PSParseNode*> ids;
                for (const char16_t* name : in_columns)
                {
                    ids.push_back(Id(name));
                }
                columns = Node(PS_NT_COLUMN_NAME_LIST, ids);
            }
            return Node(PS_NT_TABLE_REFERENCE, {in_primary, in_alias ? Id(in_alias) : Null(), columns});
        }

        // Gives four children in the order catalog, schema, table, column, with a null node for
        // each empty text. The column is passed as a node so that a test can quote it or put a
        // null node in its place.
        PSParseNode* ColumnRef(const char16_t* in_catalog, const char16_t* in_schema, const char16_t* in_table,
                               PSParseNode* in_column)
        {
            auto part = [&](const char16_t* in_text) { return *in_text ? Id(in_text) : Null(); };
            return Node(PS_NT_COLUMN_REFERENCE, {part(in_catalog), part(in_schema), part(in_table), in_column});
        }

    private:
        PSParseNode* Keep(PSParseNode* in_node)
        {
            m_nodes.emplace_back(in_node);
            return in_node;
        }

        // Frees the nodes together with the pool, so trees stay valid for the whole test.
        std::vector<Quarn::Support::AutoPtr<PSParseNode>> m_nodes;
    };

    // Holds the parse nodes and the built relations for the length of a test, because both are
    // referred to by plain pointers elsewhere.
    class TableBuilderTest : public BuilderFixture
    {
    protected:
        void SetUp() override
        {
            // Column C is in both tables on purpose: unqualified it is ambiguous, while A and D
            // each belong to one table only.
            Engine().AddTable(u"T", {u"A", u"C"});
            Engine().AddTable(u"U", {u"C", u"D"});
        }

        /// Builds one table reference into the scope; the error key, or "ok".
        std::string AddRef(const SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_ref,
                           std::vector<std::string>* out_parameters = nullptr)
        {
            return ResultKey(
                [&] {
                    AETableRefBuilder builder(in_scope);
                    // The scope keeps plain pointers to its tables, so the relation must stay
                    // alive after this call. When Build throws, nothing is pushed, and
                    // m_built.back() is still the last reference that succeeded.
                    m_built.push_back(builder.Build(in_ref));
                },
                out_parameters);
        }

        // Passes the error key through and turns KeyOf's "no error" into "ok".
        static std::string ResultKey(const std::function<void()>& in_call, std::vector<std::string>* out_parameters = nullptr)
        {
            const std::string key = KeyOf(in_call, out_parameters);
            return ("no error" == key) ? "ok" : key;
        }

        static std::string NameOf(AERelationalExpr* in_relation)
        {
            quarn_wstring name;
            in_relation->GetAsNamedRelationalExpr()->GetTableName(name);
            return Narrow(name);
        }

        NodePool m_nodes;
        // Relations in the order they were built, so m_built[0] belongs to the first AddRef that
        // succeeded.
        std::vector<AutoPtr<AERelationalExpr>> m_built;
    };
}
using namespace TableBuilderTests;

TEST_F(TableBuilderTest, TableNamesOpenTheDataSourcesTableOrReportItMissing)
{
    SharedPtr<AEQueryScope> scope = TopScope();
    // False means no correlation name follows, so the builder itself adds the table to the scope.
    // With true it leaves that to its caller, as the writer further down shows.
    AETableNameBuilder builder(scope, false);
    AutoPtr<AENamedRelationalExpr> t = builder.Build(m_nodes.TableName(u"T"));
    EXPECT_EQ(AE_NT_RX_TABLE, t->GetNodeType());
    EXPECT_EQ(0, Engine().m_lastOpenType) << "a query opens its tables read-only";
    ASSERT_EQ(1u, scope->GetSymbols().GetTables().size());
    // The scope holds the very object the caller owns, not a copy, so t has to outlive any use of
    // the scope's table list.
    EXPECT_EQ(t.Get(), scope->GetSymbols().GetTables()[0]);

    std::vector<std::string> parameters;
    EXPECT_EQ("TableOrViewNotFound", ResultKey([&] { builder.Build(m_nodes.TableName(u"X")); }, &parameters));
    EXPECT_EQ(std::vector<std::string>{"X"}, parameters) << "the table as written, no empty parts";

    SharedPtr<AEQueryScope> target = TopScope();
    // The open type is read from the scope, so it is set before the table name is built.
    target->SetTableOpenType(1);
    AETableNameBuilder writer(target, true);
    // The result may be dropped at once because this builder did not record it in the scope.
    writer.Build(m_nodes.TableName(u"U"));
    EXPECT_EQ(1, Engine().m_lastOpenType);
    EXPECT_TRUE(target->GetSymbols().GetTables().empty()) << "not added when a correlation name follows";
    EXPECT_EQ("InvalidArgument", ResultKey([] { AETableNameBuilder none(SharedPtr<AEQueryScope>(), false); }));
    // The node has only one child. Even an unqualified name needs the qualifier slot, filled with
    // a null node.
    EXPECT_EQ("InvalidParseTree", ResultKey([&] { builder.Build(m_nodes.Node(PS_NT_TABLE_NAME, {m_nodes.Id(u"T")})); }));
}

TEST_F(TableBuilderTest, AnUnqualifiedNameMayNameACommonTableExpressionOfAnEnclosingScope)
{
    // The scope is given only the address of this clause, so the clause is declared first and
    // outlives the scopes that look into it.
    AEWithClause with;
    with.AddCommonTableExpression(Quarn::Support::AutoPtr<AENamedRelationalExpr>(
        new AESubQuery(QuarnAETreeTest::TableRef({u"k"}), quarn_wstring(u"cte"), false, -1)));
    // A real table has the same name as the common table expression, so either lookup could
    // succeed and the node type tells which one won.
    Engine().AddTable(u"cte", {u"z"});
    SharedPtr<AEQueryScope> outer = TopScope();
    outer->SetWithClause(&with);
    // The inner scope has no WITH clause of its own, so the name can be found only by going up to
    // the outer scope.
    SharedPtr<AEQueryScope> inner = AEQueryScope::MakeChildScope(outer);

    // The scope borrows the tables it is given: the test keeps them.
    AETableNameBuilder builder(inner, false);
    AutoPtr<AENamedRelationalExpr> reference = builder.Build(m_nodes.TableName(u"CTE"));
    EXPECT_EQ(AE_NT_RX_COMMONTABLEEXPR, reference->GetNodeType()) << "an unquoted name ignores case by default";
    // A separate child scope keeps this table apart from the reference already recorded in the
    // inner one.
    AETableNameBuilder other(AEQueryScope::MakeChildScope(outer), false);
    AutoPtr<AENamedRelationalExpr> table = other.Build(m_nodes.TableName(u"cte", u"S"));
    EXPECT_EQ(AE_NT_RX_TABLE, table->GetNodeType()) << "a qualified name always names a table";

    SharedPtr<AEQueryScope> target = AEQueryScope::MakeChildScope(outer);
    target->SetTableOpenType(1);
    AETableNameBuilder writer(target, false);
    // The table "cte" exists and could be opened, yet the unqualified name meets the common table
    // expression first and the open type for writing turns that into an error.
    EXPECT_EQ("DmlOnCteNotSupported", ResultKey([&] { writer.Build(m_nodes.TableName(u"cte")); }));
}

TEST_F(TableBuilderTest, CorrelationNamesAndAliasesNameTheReference)
{
    SharedPtr<AEQueryScope> scope = TopScope();
    EXPECT_EQ("ok", AddRef(scope, m_nodes.TableRef(m_nodes.TableName(u"T"), u"X")));
    EXPECT_EQ("X", NameOf(m_built.back().Get()));
    // T appears twice in this scope without a clash because the references are named X and Y.
    EXPECT_EQ("ok", AddRef(scope, m_nodes.TableRef(m_nodes.TableName(u"T"), u"Y", {u"P", u"Q"})));
    quarn_wstring column;
    // Column numbers start at 0, so column 1 is C in the table and carries the second alias, Q.
    m_built.back()->GetColumn(1)->GetName(column);
    EXPECT_EQ("Q", Narrow(column));
    // Two references must give two entries. There would be more if the table name builder and the
    // reference builder both added the table.
    EXPECT_EQ(2u, scope->GetSymbols().GetTables().size()) << "each reference is added once";

    SharedPtr<AEQueryScope> twice = TopScope();
    EXPECT_EQ("ok", AddRef(twice, m_nodes.TableRef(m_nodes.TableName(u"T"))));
    // Without correlation names both references are called T, so the second is refused.
    EXPECT_EQ("TableOrCorNameNotUnique", AddRef(twice, m_nodes.TableRef(m_nodes.TableName(u"T"))));

    std::vector<std::string> parameters;
    EXPECT_EQ("CorrelationSpecInvalidNumColumns",
              AddRef(TopScope(), m_nodes.TableRef(m_nodes.TableName(u"T"), u"D", {u"P", u"Q", u"R"}), &parameters));
    // The parameters are the correlation name, the number of columns the table has (A and C, so 2)
    // and the number of aliases given (P, Q and R, so 3).
    EXPECT_EQ((std::vector<std::string>{"D", "2", "3"}), parameters);

    // All three children are present, but the alias list comes with a null node for the
    // correlation name. Aliases are accepted only together with a name.
    PSParseNode* aliasesWithoutName = m_nodes.Node(
        PS_NT_TABLE_REFERENCE, {m_nodes.TableName(u"T"), m_nodes.Null(), m_nodes.Node(PS_NT_COLUMN_NAME_LIST, {m_nodes.Id(u"P")})});
    EXPECT_EQ("InvalidParseTree", AddRef(TopScope(), aliasesWithoutName));
    EXPECT_EQ("InvalidParseTree", AddRef(TopScope(), m_nodes.Node(PS_NT_TABLE_REFERENCE, {m_nodes.TableName(u"T")})));
}

TEST_F(TableBuilderTest, AliasListsHoldIdentifiersOnly)
{
    EXPECT_EQ("InvalidArgument", ResultKey([] { GetRenamedColumnNames(nullptr); }));
    // A null node counts as a missing argument, just like a null pointer, so callers have to test
    // for an absent list first. A real node of the wrong kind is a parse tree error instead.
    EXPECT_EQ("InvalidArgument", ResultKey([&] { GetRenamedColumnNames(m_nodes.Null()); }));
    EXPECT_EQ("InvalidParseTree", ResultKey([&] { GetRenamedColumnNames(m_nodes.Node(PS_NT_TABLE_NAME, {})); }));
    EXPECT_EQ("InvalidParseTree", ResultKey([&] {
                  // The list's kind is right and its first entry is valid, so this shows that the
                  // entries are checked one by one.
                  GetRenamedColumnNames(m_nodes.Node(PS_NT_COLUMN_NAME_LIST, {m_nodes.Id(u"a"), m_nodes.Null()}));
              }));
    const std::vector<quarn_wstring> names =
        GetRenamedColumnNames(m_nodes.Node(PS_NT_COLUMN_NAME_LIST, {m_nodes.Id(u"a"), m_nodes.Id(u"a")}));
    EXPECT_EQ(2u, names.size()) << "duplicates are for the relation to judge";
}

TEST_F(TableBuilderTest, ColumnsResolveToTheirTableAndPosition)
{
    SharedPtr<AEQueryScope> scope = TopScope();
    AddRef(scope, m_nodes.TableRef(m_nodes.TableName(u"T")));
    AddRef(scope, m_nodes.TableRef(m_nodes.TableName(u"U")));
    // The clause is set once the table references are in place and before a column is built, so
    // the names resolve as they would in a WHERE condition.
    scope->SetCurrentClause(AE_QS_WHERE);
    // The index follows the order of the AddRef calls: T first, then U. The plain pointers stay
    // valid while m_built owns the relations.
    AETable* t = m_built[0]->GetAsTable();
    AETable* u = m_built[1]->GetAsTable();

    AEColumnBuilder builder(scope);
    // Only T has a column A, at position 0, so the bare name is enough.
    SharedPtr<AEColumn> a = builder.Build(m_nodes.Id(u"A"));
    EXPECT_EQ(t, a->GetNamedRelationalExpr());
    EXPECT_EQ(0, a->GetColumnNum());
    SharedPtr<AEColumn> d = builder.Build(m_nodes.Id(u"D"));
    EXPECT_EQ(u, d->GetNamedRelationalExpr());
    EXPECT_EQ(1, d->GetColumnNum());
    // C is in both tables, and the qualifier picks T, where it is at position 1. In U it would be
    // at position 0, so the number also tells the two apart.
    SharedPtr<AEColumn> tc = builder.Build(m_nodes.ColumnRef(u"", u"", u"T", m_nodes.Id(u"C")));
    EXPECT_EQ(t, tc->GetNamedRelationalExpr());
    EXPECT_EQ(1, tc->GetColumnNum());

    // The bare C matches T and U, and the builder reports the ambiguity instead of taking the
    // first match.
    EXPECT_EQ("NonUniqueColRef", ResultKey([&] { builder.Build(m_nodes.Id(u"C")); }));
    EXPECT_EQ("ColumnNotFound", ResultKey([&] { builder.Build(m_nodes.Id(u"Z")); }));
    // Two children are refused even though the column is there, because a column reference needs
    // all four slots.
    EXPECT_EQ("InvalidParseTree",
              ResultKey([&] { builder.Build(m_nodes.Node(PS_NT_COLUMN_REFERENCE, {m_nodes.Null(), m_nodes.Id(u"C")})); }));
    // Here the four slots are present, but the column is the one part that may not be null.
    EXPECT_EQ("InvalidParseTree", ResultKey([&] { builder.Build(m_nodes.ColumnRef(u"", u"", u"T", m_nodes.Null())); }));
    EXPECT_EQ("InvalidParseTree", ResultKey([&] { builder.Build(m_nodes.Node(PS_NT_TABLE_NAME, {})); }));
}

TEST_F(TableBuilderTest, QuotedPartsFollowTheQuotedCaseRule)
{
    // The two settings differ so that the result shows which rule was applied: below, unquoted
    // names ignore case and quoted ones do not.
    SetConnection(DSI::DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(4));
    SetConnection(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(3));
    SharedPtr<AEQueryScope> scope = TopScope();
    AddRef(scope, m_nodes.TableRef(m_nodes.TableName(u"T")));
    scope->SetCurrentClause(AE_QS_WHERE);
    AEColumnBuilder builder(scope);
    EXPECT_EQ("ok", ResultKey([&] { builder.Build(m_nodes.Id(u"a")); }));
    // The column is named A, so quoted "a" finds nothing, although the same text without quotes
    // has just matched.
    EXPECT_EQ("ColumnNotFound", ResultKey([&] { builder.Build(m_nodes.Id(u"a", true)); }));
    EXPECT_EQ("ok", ResultKey([&] { builder.Build(m_nodes.Id(u"A", true)); }));
    // The rule covers the qualifier too: unquoted t finds the table T.
    EXPECT_EQ("ok", ResultKey([&] { builder.Build(m_nodes.ColumnRef(u"", u"", u"t", m_nodes.Id(u"A"))); }));
}

TEST_F(TableBuilderTest, ASchemaWithoutCatalogBecomesTheCatalogWhereThereAreNoSchemas)
{
    // Catalogs are available and the schema term is empty, which the code takes as a data source
    // without schemas.
    SetConnection(DSI::DSI_CONN_CATALOG_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
    SetConnection(DSI::DSI_CONN_SCHEMA_TERM, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
    AEQColumnName name;
    NodePool& nodes = m_nodes;
    // This call needs only the context and the node, with no scope or table lookup. It splits the
    // name into parts, so S can be seen moving from the schema slot to the catalog slot.
    AEColumnBuilder::GetQualifiedColumnName(Engine().GetContext().Get(), nodes.ColumnRef(u"", u"S", u"T", nodes.Id(u"C")),
                                            name);
    EXPECT_EQ("S", Narrow(name.m_catalog));
    EXPECT_EQ(0u, name.m_schema.GetLength());
    EXPECT_EQ("T", Narrow(name.m_table));
    // With K already in the catalog slot, S cannot move there and is refused instead of being
    // dropped.
    EXPECT_EQ("SchemaNotSupported", ResultKey([&] {
                  AEColumnBuilder::GetQualifiedColumnName(Engine().GetContext().Get(),
                                                          nodes.ColumnRef(u"K", u"S", u"T", nodes.Id(u"C")), name);
              }));
}

TEST_F(TableBuilderTest, ACatalogWhereThereAreNoCatalogsIsRefused)
{
    SetConnection(DSI::DSI_CONN_CATALOG_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
    SharedPtr<AEQueryScope> scope = TopScope();
    AEColumnBuilder builder(scope);
    // The scope has no tables yet, but the answer is not ColumnNotFound, so the catalog is checked
    // before the column is looked up.
    EXPECT_EQ("CatalogNotSupported", ResultKey([&] { builder.Build(m_nodes.ColumnRef(u"K", u"", u"T", m_nodes.Id(u"A"))); }));
    AETableNameBuilder tables(scope, false);
    // T exists in the engine, so the refusal comes from the catalog part alone. The table builder
    // keeps the same rule as the column builder.
    EXPECT_EQ("CatalogNotSupported", ResultKey([&] { tables.Build(m_nodes.TableName(u"T", u"", u"K")); }));
}

TEST_F(TableBuilderTest, InsertionRowsAndDefaultValues)
{
    AutoPtr<DSI::IColumns> columns(new DSI::DSIResultSetColumns(true));
    // The builder takes over the column list, and the local pointer must not be used after the
    // move.
    AEInsertionTableBuilder builder(TopScope(), std::move(columns));
    // A row of no values builds: its width is checked against the target
    // columns by the INSERT itself.
    PSParseNode* values = m_nodes.Node(PS_NT_TABLE_VALUE_LIST, {m_nodes.Node(PS_NT_ROW_VALUE_LIST, {})});
    EXPECT_EQ("ok", ResultKey([&] { builder.Build(values); }));

    // The statement takes ownership of the table and shows it as its single child, at index 0.
    AEInsertDefaults insert(AutoPtr<AETable>(new AETable(Engine().m_tables["T"])));
    EXPECT_EQ(1u, insert.GetChildCount());
    EXPECT_EQ(AE_NT_RX_TABLE, insert.GetChild(0)->GetNodeType());
    Quarn::Support::AutoPtr<AEInsertDefaults> copy(insert.Clone());
    // Cloning copies the table as well, so the original and the copy can be destroyed
    // independently.
    EXPECT_NE(insert.GetChild(0), copy->GetChild(0));
    // With one child, index 1 is the first one out of range.
    EXPECT_EQ("InvalidArgument", ResultKey([&] { insert.GetChild(1); }));
    // An empty pointer is refused in the constructor, so a statement without a target table cannot
    // come into being.
    EXPECT_EQ("InvalidArgument", ResultKey([] { AEInsertDefaults none{AutoPtr<AETable>()}; }));
    EXPECT_EQ("INSERT", Narrow(quarn_wstring(insert.GetExecutedSQLInfo().m_statementName)));
}
