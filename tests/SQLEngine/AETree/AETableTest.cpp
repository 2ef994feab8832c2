// Relations, table references and the column references bound to them.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "../ETree/ETreeTestSupport.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    using TestUnaryRelationalBase = AEUnaryExprT<AERelationalExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    /// A relational node over one input that passes its columns through.
    class TestFilter : public TestUnaryRelationalBase
    {
    public:
        explicit TestFilter(Support::AutoPtr<AERelationalExpr> in_input) : TestUnaryRelationalBase(std::move(in_input)) {}

        void AcceptVisitor(AENodeVisitor&) override {}
        TestFilter* Clone() const override
        {
            // The input is cloned as well, so the two filters never share an operand. The new node
            // comes from the plain constructor, which is why it has no origin although the table
            // cloned inside it does; FlagsReachTheRelationalDescendants checks both.
            return new TestFilter(Support::AutoPtr<AERelationalExpr>(static_cast<AERelationalExpr*>(GetOperand()->Clone())));
        }
        // The filter borrows the node type of a selection, so code that goes by the type alone
        // will take it for one.
        AENodeType GetNodeType() const override { return AE_NT_RX_SELECT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestFilter"); }
        quarn_uint16 GetColumnCount() override { return GetOperand()->GetColumnCount(); }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return GetOperand()->GetColumn(in_column); }
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override
        {
            GetOperand()->SetDataNeeded(in_column, in_isNeeded);
        }
    };

    /// An execution node of a given kind whose columns are another table's.
    class FakeExecutionNode : public QuarnETreeTest::RelationStub
    {
    public:
        // The table is held by reference and not owned, so it has to outlive this node.
        FakeExecutionNode(ETNodeType in_type, AETable& in_columns) : m_type(in_type), m_columns(in_columns) {}

        ETNodeType GetNodeType() const override { return m_type; }
        // The index is passed on unchanged. A column bound to this node with number 2 therefore
        // reads column 2 of the table given to the constructor.
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.GetColumn(in_column); }

    private:
        ETNodeType m_type;
        AETable& m_columns;
    };

    class AETableTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // Wraps the out-parameter of GetName so that a column's name can stand directly inside an
    // expectation.
    quarn_wstring NameOf(DSI::IColumn* in_column)
    {
        quarn_wstring name;
        in_column->GetName(name);
        return name;
    }

    // Parts left out stay empty, which makes the reference unqualified at that level.
    // ColumnName(u"col", u"x") reads as x.col with an unquoted table name.
    AEQColumnName ColumnName(const char16_t* in_column, const char16_t* in_table = u"", bool in_tableQuoted = false,
                             const char16_t* in_schema = u"")
    {
        AEQColumnName name;
        name.m_column = quarn_wstring(in_column);
        name.m_table = quarn_wstring(in_table);
        name.m_isTableQuoted = in_tableQuoted;
        name.m_schema = quarn_wstring(in_schema);
        return name;
    }

    TEST_F(AETableTest, ColumnsNamesAndLogs)
    {
        // Without further arguments the helper names the table c.s.t, as the log check below
        // shows. Several tests here depend on these default names.
        AETable table(MakeTable({u"a", u"b", u"c"}));
        ASSERT_EQ(3, table.GetColumnCount());
        EXPECT_EQ(quarn_wstring(u"b"), NameOf(table.GetColumn(1)));
        // While there are no column aliases, GetColumn hands out the base column itself and not a
        // wrapper around it.
        EXPECT_EQ(table.GetBaseColumn(1), table.GetColumn(1));
        EXPECT_THROW(table.GetChild(0), QRInvalidArgumentException);
        EXPECT_EQ(quarn_wstring(u"AETable: c.s.t"), table.GetLogString());
        // An empty catalog is dropped together with its dot, giving s.t and not .s.t.
        EXPECT_EQ(quarn_wstring(u"AETable: s.t"), AETable(MakeTable({u"a"}, u"")).GetLogString());

        // From here on the alias is the only name the table reports: catalog and schema turn empty
        // and the log shows x instead of c.s.t.
        table.SetCorrelationName(u"x");
        quarn_wstring name;
        EXPECT_EQ(quarn_wstring(u""), table.GetCatalogName(name));
        EXPECT_EQ(quarn_wstring(u""), table.GetSchemaName(name));
        EXPECT_EQ(quarn_wstring(u"x"), table.GetTableName(name));
        EXPECT_EQ(quarn_wstring(u"AETable: x"), table.GetLogString());

        // Data needs go to the data-engine table; the indexes are its own.
        table.SetDataNeeded(2, true);
        EXPECT_TRUE(static_cast<FakeTable*>(table.GetTable().Get())->m_needed[2]);
        EXPECT_EQ(static_cast<FakeTable*>(table.GetTable().Get())->GetIndexes(), table.GetIndexes());

        SharedPtr<DSIExtResultSet> noColumns = MakeTable({});
        // An empty column list alone is accepted, as FindColumnScansEveryColumn relies on. It is
        // this flag that makes the constructor refuse the table, and with a different exception
        // than the one for a null pointer.
        static_cast<FakeTable*>(noColumns.Get())->m_hasColumns = false;
        EXPECT_THROW(AETable{noColumns}, AEInvalidAetException);
        EXPECT_THROW(AETable{SharedPtr<DSIExtResultSet>()}, QRInvalidArgumentException);
    }

    TEST_F(AETableTest, EqualityIsByReportedNames)
    {
        SharedPtr<DSIExtResultSet> data = MakeTable({u"a"});
        AETable plain(data);
        AETable again(data);
        AETable aliased(data);
        aliased.SetCorrelationName(u"x");
        // This table has its own data and a column z instead of a, but reports the same c.s.t.
        // Equality looks at the reported names only, so it must not be read as meaning the same
        // columns or the same data.
        AETable sameNames(MakeTable({u"z"}));
        // The filter stands over the same data, yet a node of another kind is never equal to the
        // table.
        TestFilter filter{Support::AutoPtr<AERelationalExpr>(new AETable(data))};

        EXPECT_TRUE(plain.IsEqual(&again));
        EXPECT_FALSE(plain.IsEqual(&aliased));
        EXPECT_TRUE(plain.IsEqual(&sameNames)) << "two tables reporting the same names are equal";
        EXPECT_FALSE(plain.IsEqual(&filter));
    }

    TEST_F(AETableTest, FindColumnScansEveryColumn)
    {
        // Positions 2 and 5 differ only in case, with other columns between and before them, so
        // the result depends on both the case rule and how far the scan goes.
        AETable table(MakeTable({u"x", u"y", u"abc", u"z", u"w", u"ABC"}));
        // The value 77 is no valid position here. It must survive the failed search that follows,
        // which shows that the index is left alone when nothing matches.
        quarn_uint16 index = 77;
        EXPECT_FALSE(AETable(MakeTable({})).FindColumn(quarn_wstring(u"a"), index, false));
        EXPECT_EQ(77, index);
        EXPECT_TRUE(table.FindColumn(quarn_wstring(u"abc"), index, true));
        EXPECT_EQ(2, index);
        // With case taken into account, Abc equals neither abc nor ABC, so this is a plain miss
        // and not an ambiguity.
        EXPECT_FALSE(table.FindColumn(quarn_wstring(u"Abc"), index, true));
        // Ignoring case, the name matches at 2 and again at 5. The scan goes on after its first
        // hit, and the second hit raises the error with the searched name as its one parameter. A
        // caller must not use the index after that error.
        EXPECT_EQ((std::vector<quarn_wstring>{quarn_wstring(u"ABC")}),
                  ParametersOf<QRSqlErrorException>([&] { table.FindColumn(quarn_wstring(u"ABC"), index, false); }));
        EXPECT_EQ(5, index) << "the index holds the second match";
        // A default-constructed string and an empty one are both refused as arguments instead of
        // being reported as not found.
        EXPECT_THROW(table.FindColumn(quarn_wstring(), index, false), QRInvalidArgumentException);
        EXPECT_THROW(table.FindColumn(quarn_wstring(u""), index, false), QRInvalidArgumentException);
    }

    TEST_F(AETableTest, QualifiedReferencesMatchTheReportedNames)
    {
        AETable aliased(MakeTable({u"col", u"other"}));
        aliased.SetCorrelationName(u"x");
        AETable plain(MakeTable({u"col"}));

        // Each case names the table to ask, the reference, whether a quoted table name is compared
        // by case, and whether a column should be found.
        struct Case
        {
            AETable* table;
            AEQColumnName name;
            bool quotedCaseSensitive;
            bool found;
        };
        // An unquoted X matches the alias x in either mode. A quoted X fails when quoted names are
        // case-sensitive and matches when they are not. The aliased table no longer answers to t,
        // nor to any reference with a schema, while the plain one accepts s.t, t alone, or no
        // qualifier, and refuses the schema other.
        const Case cases[] = {
            {&aliased, ColumnName(u"col", u"x"), true, true},
            {&aliased, ColumnName(u"col", u"X"), true, true},
            {&aliased, ColumnName(u"col", u"X", true), true, false},
            {&aliased, ColumnName(u"col", u"X", true), false, true},
            {&aliased, ColumnName(u"col", u"t"), true, false},
            {&aliased, ColumnName(u"col", u"x", false, u"s"), true, false},
            {&plain, ColumnName(u"col", u"t", false, u"s"), true, true},
            {&plain, ColumnName(u"col", u"t", false, u"other"), true, false},
            {&plain, ColumnName(u"col", u"t"), true, true},
            {&plain, ColumnName(u"col"), true, true},
            {&plain, ColumnName(u"missing"), true, false},
        };
        for (const Case& c : cases)
        {
            // The result starts with an invalid column number and the plain table. A successful
            // search has to replace the number, and for the aliased table the relation too, so
            // values left from the start cannot pass for a match.
            AEColumnInfo info(&plain, QR_INVALID_COLUMN_NUMBER);
            EXPECT_EQ(c.found, c.table->FindQColumn(c.name, false, c.quotedCaseSensitive, info))
                << Narrow(c.name.m_schema) << "." << Narrow(c.name.m_table) << "." << Narrow(c.name.m_column);
            if (c.found)
            {
                EXPECT_EQ(c.table, info.GetNamedRelationalExpr());
                // In both tables col is the first column, so position 0 is right for every case
                // that is found.
                EXPECT_EQ(0, info.GetColNum());
            }
        }

        AEColumnInfo info(&plain, 0);
        // The qualifier x does name this table, so a column it lacks is an error and the search
        // need not go on elsewhere. The unqualified missing in the cases above only gives false,
        // since another relation could still hold it.
        EXPECT_EQ((std::vector<quarn_wstring>{quarn_wstring(u"x.missing")}), ParametersOf<QRSqlErrorException>([&] {
                      aliased.FindQColumn(ColumnName(u"missing", u"x"), false, false, info);
                  }));
        EXPECT_THROW(aliased.FindQColumn(ColumnName(u""), false, false, info), QRInvalidArgumentException);
        // MatchName compares table names, so a reference without a table part is an invalid
        // argument for it.
        EXPECT_THROW(aliased.MatchName(ColumnName(u"col"), false, false), QRInvalidArgumentException);
        TestFilter filter{Support::AutoPtr<AERelationalExpr>(new AETable(MakeTable({u"a"})))};
        // The filter has no names of its own to match. It refuses the search outright, and the
        // first parameter of the error names the operation.
        EXPECT_EQ(quarn_wstring(u"FindQColumn"), ParametersOf<QRInvalidOperationException>([&] {
                      filter.FindQColumn(ColumnName(u"a"), false, false, info);
                  }).at(0));
    }

    TEST_F(AETableTest, ColumnAliases)
    {
        AETable table(MakeTable({u"a", u"b", u"c"}));
        table.SetCorrelationName(u"x");
        // The list must be as long as the table is wide. The parameters are the table's alias, its
        // 3 columns and the 2 names given.
        EXPECT_EQ((std::vector<quarn_wstring>{quarn_wstring(u"x"), quarn_wstring(u"3"), quarn_wstring(u"2")}),
                  ParametersOf<QRSqlErrorException>([&] {
                      table.OverrideColumnNames({quarn_wstring(u"p"), quarn_wstring(u"q")});
                  }));
        // The refused list leaves nothing behind, not even the two names that would have fitted.
        EXPECT_FALSE(table.HasColumnNames());

        table.OverrideColumnNames({quarn_wstring(u"p"), quarn_wstring(u"q"), quarn_wstring(u"r")});
        // A second list replaces the first as a whole. Nothing of p, q and r may show up in the
        // names read back below.
        table.OverrideColumnNames({quarn_wstring(u"u"), quarn_wstring(u"v"), quarn_wstring(u"w")});
        std::vector<quarn_wstring> names;
        table.GetColumnNames(names);
        EXPECT_EQ((std::vector<quarn_wstring>{quarn_wstring(u"u"), quarn_wstring(u"v"), quarn_wstring(u"w")}), names);
        // With names set, GetColumn returns an alias over the base column. Name, label and the
        // name in the column metadata come from the alias (v), while the base name (b) and the
        // type metadata still come from the column beneath.
        DSI::IColumn* alias = table.GetColumn(1);
        quarn_wstring label;
        alias->GetLabel(label);
        EXPECT_EQ(quarn_wstring(u"v"), NameOf(alias));
        EXPECT_EQ(quarn_wstring(u"v"), label);
        EXPECT_EQ(quarn_wstring(u"v"), alias->GetColumnMetadata()->m_name);
        EXPECT_EQ(quarn_wstring(u"b"), alias->GetBaseColumnName());
        EXPECT_EQ(table.GetBaseColumn(1)->GetMetadata(), alias->GetMetadata());
        EXPECT_FALSE(alias->IsUnnamed());
        EXPECT_THROW(table.GetColumn(3), QRInvalidArgumentException);

        AETable empty(MakeTable({u"a"}));
        // The vector still holds u, v and w from above. A table without names has to empty it and
        // not merely leave it alone.
        empty.GetColumnNames(names);
        EXPECT_TRUE(names.empty());

        // A replacing table takes the alias and names, remapped by position.
        AETable replacement(MakeTable({u"c2", u"a2", u"b2"}));
        // Entry i of the map says which of the source's names goes to column i. Column 0 takes
        // name 2 (w), column 1 takes name 0 (u), and column 2 takes name 1 (v).
        replacement.OverrideCorrelationSpec(&table, {2, 0, 1});
        EXPECT_EQ(quarn_wstring(u"x"), replacement.GetCorrelationName());
        EXPECT_EQ(quarn_wstring(u"w"), NameOf(replacement.GetColumn(0)));
        EXPECT_EQ(quarn_wstring(u"u"), NameOf(replacement.GetColumn(1)));
        // The map needs one entry for each column, so two entries for three columns are refused.
        // The next line has the right length but points at name 7, which the source does not have.
        EXPECT_THROW(replacement.OverrideCorrelationSpec(&table, {0, 1}), QRInvalidArgumentException);
        EXPECT_THROW(replacement.OverrideCorrelationSpec(&table, {0, 1, 7}), QRInvalidArgumentException);
        EXPECT_THROW(replacement.OverrideCorrelationSpec(nullptr), QRInvalidArgumentException);
        AETable plain(MakeTable({u"a"}));
        AETable target(MakeTable({u"z"}));
        // A source with neither alias nor column names passes nothing on, and the map may be left
        // out.
        target.OverrideCorrelationSpec(&plain);
        EXPECT_EQ(0, target.GetCorrelationName().GetLength());
        EXPECT_FALSE(target.HasColumnNames());

        // This constructor takes over alias and names from another table by position, without a
        // map, so column 1 answers v although its own name is k2.
        AETable passedDown(MakeTable({u"k1", u"k2", u"k3"}), &table, AETableSortInfo{4, {1, 2}});
        EXPECT_EQ(quarn_wstring(u"v"), NameOf(passedDown.GetColumn(1)));
        EXPECT_EQ(4, passedDown.GetSortInfo().m_value);
    }

    TEST_F(AETableTest, CopiesReadTheirOwnColumnsAfterTheSourceIsGone)
    {
        Support::AutoPtr<AETable> source(new AETable(MakeTable({u"a", u"b"})));
        source->SetCorrelationName(u"x");
        source->OverrideColumnNames({quarn_wstring(u"p"), quarn_wstring(u"q")});
        source->MarkForUpdate();
        // The table must be marked first: column indexes are refused on a table that is not marked
        // for an update, as the next test shows.
        source->SetUpdatedColumnIndexes({1});
        // The count is taken before cloning, so the check below measures just the one reference
        // that the copy adds.
        const quarn_size_t referencesBefore = source->GetTable()->GetRefCount();

        Support::AutoPtr<AETable> copy(source->Clone());
        EXPECT_EQ(referencesBefore + 1, source->GetTable()->GetRefCount()) << "the data-engine table is shared";
        EXPECT_EQ(source.Get(), copy->GetOrigin());
        // The data is shared but the column holders are not. Each table node has its own, which
        // lets the copy outlive its source.
        EXPECT_NE(source->GetBaseColumn(0), copy->GetBaseColumn(0));
        EXPECT_TRUE(copy->IsMarkedForUpdate());
        EXPECT_EQ(std::set<quarn_uint16>{1}, copy->GetUpdatedColumnIndexes());
        // Registrations come from the column references that point at a table. None points at the
        // copy yet, so its list must start empty.
        EXPECT_TRUE(copy->GetRegisteredColumns().empty());

        // Destroying the source before reading the copy turns any pointer still leading into the
        // source into a read of freed memory.
        source.Reset();
        // The aliases of the copy wrap the copy's holders, not the source's.
        EXPECT_EQ(quarn_wstring(u"q"), NameOf(copy->GetColumn(1)));
        EXPECT_EQ(quarn_wstring(u"b"), copy->GetColumn(1)->GetBaseColumnName());
        EXPECT_EQ(copy->GetBaseColumn(1)->GetMetadata(), copy->GetColumn(1)->GetMetadata());
    }

    TEST_F(AETableTest, ReplacingTheDataEngineTableKeepsTheHolders)
    {
        AETable table(MakeTable({u"a", u"b"}));
        // Aliases and other readers may hold this address, so exchanging the table underneath must
        // not move or recreate the holder.
        DSI::IColumn* holder = table.GetBaseColumn(1);
        table.SetTable(MakeTable({u"n1", u"n2"}, u"c2"));
        EXPECT_EQ(holder, table.GetBaseColumn(1));
        // The same holder now answers with the second column of the new table, since it is tied to
        // a position and not to a particular data-engine column.
        EXPECT_EQ(quarn_wstring(u"n2"), NameOf(holder));
        // The new table must have as many columns as the old one. With one column, the holder at
        // position 1 would have nothing to read.
        EXPECT_THROW(table.SetTable(MakeTable({u"only"})), QRInvalidArgumentException);
        EXPECT_EQ(quarn_wstring(u"n2"), NameOf(holder)) << "a refused table changes nothing";
        EXPECT_THROW(table.SetTable(SharedPtr<DSIExtResultSet>()), QRInvalidArgumentException);

        // Updated columns need a mark that writes column values. The unmarked table refuses them,
        // a delete mark refuses them too, and the upsert mark set further down accepts them.
        EXPECT_THROW(table.SetUpdatedColumnIndexes({0}), QRInvalidArgumentException);
        table.MarkForDelete();
        EXPECT_TRUE(table.IsMarkedForDelete());
        EXPECT_THROW(table.SetUpdatedColumnIndexes({0}), QRInvalidArgumentException);
        table.MarkForUpsert();
        table.SetUpdatedColumnIndexes({0, 1});
        EXPECT_EQ((std::set<quarn_uint16>{0, 1}), table.GetUpdatedColumnIndexes());
        // The table's own set is passed back to it. A setter that cleared its set before reading
        // the argument could lose both entries, so the size must still be 2.
        table.SetUpdatedColumnIndexes(table.GetUpdatedColumnIndexes());
        EXPECT_EQ(2u, table.GetUpdatedColumnIndexes().size());
    }

    TEST_F(AETableTest, ColumnsRegisterFromConstructionToDestruction)
    {
        AETable table(MakeTable({u"a", u"b"}));
        {
            AEColumn first(&table, 0);
            EXPECT_EQ((std::vector<AEColumn*>{&first}), table.GetRegisteredColumns());
            // A clone points at the same relation and registers there too, behind the column it
            // was copied from.
            Support::AutoPtr<AEColumn> copy(first.Clone());
            EXPECT_EQ((std::vector<AEColumn*>{&first, copy.Get()}), table.GetRegisteredColumns());
            EXPECT_TRUE(first.IsEqual(copy.Get()));
            // The copy is destroyed while the first column lives on, so exactly its own entry has
            // to go.
            copy.Reset();
            EXPECT_EQ((std::vector<AEColumn*>{&first}), table.GetRegisteredColumns());
        }
        EXPECT_TRUE(table.GetRegisteredColumns().empty());

        // Registering twice and unregistering once leaves one entry; an
        // unknown column changes nothing.
        AEColumn column(&table, 1);
        table.RegisterColumn(&column);
        // Registering is not counted. The constructor and the explicit call above make two
        // registrations of the same column, and the check expects one entry after a single
        // removal.
        table.UnregisterColumn(&column);
        EXPECT_EQ((std::vector<AEColumn*>{&column}), table.GetRegisteredColumns());
        AETable other(MakeTable({u"z"}));
        AEColumn stranger(&other, 0);
        // This column is registered with the other table only. Removing it here must not disturb
        // the entry that is present.
        table.UnregisterColumn(&stranger);
        EXPECT_EQ(1u, table.GetRegisteredColumns().size());

        // Moving a column to another relation re-registers it there.
        column.SetNamedRelationalExpr(&other);
        EXPECT_TRUE(table.GetRegisteredColumns().empty());
        // The entries keep the order of registration: the stranger was built on this table, and
        // the moved column was added after it.
        EXPECT_EQ((std::vector<AEColumn*>{&stranger, &column}), other.GetRegisteredColumns());

        // The resolution result built here carries no query scope. A column made from such a
        // result needs one, whereas the constructor taking a table and an index does not.
        EXPECT_THROW(AEColumn(AEColumnInfo(&table, 0)), QRInvalidArgumentException) << "a resolution needs a scope";
        EXPECT_THROW(AEColumnInfo(nullptr, 0), QRInvalidArgumentException);
    }

    TEST_F(AETableTest, DestroyedRelationsReleaseTheirColumns)
    {
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        Support::AutoPtr<AETable> table(new AETable(MakeTable({u"a", u"b"})));
        AEColumn first(table.Get(), 0, scope);
        AEColumn second(table.Get(), 1);
        AETable other(MakeTable({u"z"}));
        // One reference is the local variable and the other is held by the first column. The
        // second column was made without a scope and adds none.
        EXPECT_EQ(2u, scope->GetRefCount());
        EXPECT_EQ(scope.Get(), first.GetQueryScopeResolved().Get());

        // The table goes away while two references still point at it. Its destruction has to tell
        // them, otherwise their own destructors would later unregister from freed memory.
        table.Reset();
        EXPECT_FALSE(first.HasNamedRelation());
        EXPECT_FALSE(second.HasNamedRelation());
        // A notice from another relation only checks the flag.
        AEColumn bound(&other, 0);
        bound.NotifyNamedRelationDestroyed(table.Get());
        EXPECT_TRUE(bound.HasNamedRelation());
        // Destroying first and second now touches no dead relation (ASan),
        // and asking them for what only the relation knew is an error.
        EXPECT_EQ(quarn_wstring(u"Clone"), ParametersOf<QRInvalidOperationException>([&] { first.Clone(); }).at(0));
        // With the relation gone, nothing is left that could describe the column's type. The call
        // throws instead of following a dead pointer.
        EXPECT_THROW(first.GetMetadata(), QRInvalidOperationException);
        FakeExecutionNode join(ET_NT_JOIN_FOURTH_KIND, other);
        second.SetMaterializedRelationalExpr(&join, &join);
        // The number now counts within the join's columns. The join reads from a table with the
        // single column z, so only 0 is valid, although this reference was made for column 1.
        second.SetColumnNum(0);
        EXPECT_EQ(quarn_wstring(u"z"), second.GetBaseColumnName()) << "a join still describes it";
        // Catalog, schema and table name came from the destroyed relation, so only the column part
        // is left in the log.
        EXPECT_EQ(quarn_wstring(u"AEColumn: \"z\""), second.GetLogString());
    }

    TEST_F(AETableTest, ColumnsReadTheirRelationOrTheirJoinSource)
    {
        AETable table(MakeTable({u"a", u"b"}));
        AETable joined(MakeTable({u"j0", u"j1", u"j2"}));
        AEColumn column(&table, 1);
        AEColumn same(&table, 1);

        EXPECT_EQ(quarn_wstring(u"AEColumn: \"c\".\"s\".\"t\".\"b\""), column.GetLogString());
        // Empty catalog and schema are dropped with their quotes and dots, leaving only the table
        // and the column.
        AETable bare(MakeTable({u"a"}, u"", u""));
        EXPECT_EQ(quarn_wstring(u"AEColumn: \"t\".\"a\""), AEColumn(&bare, 0).GetLogString());
        EXPECT_EQ(1, column.GetColumnNum());

        FakeExecutionNode join(ET_NT_JOIN_FIRST_KIND, joined);
        FakeExecutionNode scan(static_cast<ETNodeType>(3), joined);
        column.SetMaterializedRelationalExpr(&scan, &scan);
        // Both references were made for column 1 of the same table. Binding just one of them to an
        // execution node is enough to make them differ.
        EXPECT_FALSE(column.IsEqual(&same));
        // Once a source is bound, the number refers to that source and no longer to the relation.
        // It is invalid until SetColumnNum gives it, so binding and numbering belong together.
        EXPECT_EQ(QR_INVALID_COLUMN_NUMBER, column.GetColumnNum());
        column.SetColumnNum(2);
        EXPECT_EQ(2, column.GetColumnNum());
        // Number 2 would be out of range in the two-column table, yet the name is still b. The
        // column's place in its relation is kept apart from its place in the source.
        EXPECT_EQ(quarn_wstring(u"b"), column.GetBaseColumnName()) << "not a join: the relation's column";

        // Changing the source keeps the number 2, so the description now comes from the third
        // column of the join's table, j2.
        column.SetMaterializedRelationalExpr(&join, &join);
        EXPECT_EQ(quarn_wstring(u"j2"), column.GetBaseColumnName()) << "a join supplies the description";
        EXPECT_EQ(joined.GetColumn(2)->GetMetadata(), column.GetMetadata());
        quarn_wstring name;
        column.GetName(name);
        EXPECT_EQ(quarn_wstring(u"b"), name) << "the name stays the relation's";

        std::vector<AENode*> pointers;
        // The reference does not own its relation, but reports it among the pointers it holds.
        column.CollectChildPointers(pointers);
        EXPECT_EQ((std::vector<AENode*>{&table}), pointers);
    }

    TEST_F(AETableTest, FlagsReachTheRelationalDescendants)
    {
        TestFilter filter{Support::AutoPtr<AERelationalExpr>(new AETable(MakeTable({u"a"})))};
        // The filter owns the table, so this raw pointer and the column bound to it rely on the
        // filter staying alive to the end of the test.
        AETable* table = filter.GetOperand()->GetAsTable();
        AEColumn column(table, 0);
        filter.SetIsRepeatedlyScanned(true);
        EXPECT_TRUE(filter.IsRepeatedlyScanned());
        EXPECT_TRUE(table->IsRepeatedlyScanned());

        // Any address will do as the source, because the test only compares it and never reads
        // through it.
        int marker = 0;
        // The call is made on the filter, yet the column is registered with the table below. The
        // source has to travel down to the table and from there to its registered columns.
        filter.SetColumnSourceForRegisteredColumns(&marker, nullptr);
        EXPECT_EQ(&marker, column.GetMaterializedRelationalExpr());

        filter.SetIsOuterJoinOperand(true);
        Support::AutoPtr<TestFilter> copy(filter.Clone());
        EXPECT_EQ(nullptr, copy->GetOrigin()) << "a node built by a constructor has no origin";
        EXPECT_EQ(filter.GetOperand(), copy->GetOperand()->GetOrigin());
        // Even a node built directly by its constructor returns an index collection that can be
        // asked for its count; it is simply empty.
        EXPECT_EQ(0u, copy->GetIndexes()->GetCount());
    }
}
}
