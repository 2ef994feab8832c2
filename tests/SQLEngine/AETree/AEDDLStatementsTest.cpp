// Data-definition statement nodes: members as given (CREATE TABLE AS's
// catalog and schema come in the other order), the statement kinds they
// report, children, the query's operations, and copies that share the opened
// table but not the query.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // Answers every override with nothing, zero or false, just enough to create an object. The
    // tests compare its address and read no data from it.
    class OpenedTable : public DSIExtSimpleResultSet
    {
    public:
        bool HasRowCount() override { return false; }
        DSI::IColumns* GetSelectColumns() override { return nullptr; }
        // The name getters leave the caller's string untouched, so no statement text in these
        // tests can come from the opened table.
        void GetCatalogName(quarn_wstring&) override {}
        void GetSchemaName(quarn_wstring&) override {}
        void GetTableName(quarn_wstring&) override {}
        quarn_uint16 GetBookmarkSize() override { return 0; }
        bool GotoBookmark(const quarn_uint8*) override { return false; }

    protected:
        void DoCloseCursor() override {}
        void MoveToBeforeFirstRow() override {}
        bool MoveToNextRow() override { return false; }
    };

    std::string TextOf(const quarn_wstring& in_text) { return Narrow(in_text); }

    /// SELECT t.b FROM t, the query of a CREATE TABLE AS.
    Support::AutoPtr<AERelationalExpr> Query()
    {
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"a", u"b"});
        // Taken while table still owns the node. The column below needs the address, and the
        // projection takes over ownership at the end.
        AETable* named = table->GetAsTable();
        Support::AutoPtr<AEValueList> list(new AEValueList());
        // Column numbers start at zero, so 1 selects b.
        list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 1)));
        return Support::AutoPtr<AERelationalExpr>(new AEProject(std::move(table), std::move(list)));
    }

    class AEDDLStatementsTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // Creates one node of each kind and checks it against the row with the same index in expected.
    // Both lists have to keep the same order and length.
    TEST_F(AEDDLStatementsTest, KindsTextsAndChildren)
    {
        SharedPtr<DSIExtSimpleResultSet> opened(new OpenedTable());
        std::vector<Support::AutoPtr<TableConstraint>> constraints;
        SharedPtr<TableSpecification> spec(
            new TableSpecification(u"c", u"s", u"t", constraints, Support::AutoPtr<DSI::IColumns>()));
        // Declared before nodes and so destroyed after them. The index column keeps this value's
        // address and does not own it.
        TestValue column(u"k");

        std::vector<Support::AutoPtr<AEStatement>> nodes;
        nodes.emplace_back(new AECreateIndex(u"ix", {DSIExtIndexColumn(&column, DSIEXT_SORT_DESCENDING)}, quarn_wstring(),
                                             true, opened));
        nodes.emplace_back(new AECreateTable(spec));
        // The schema comes before the catalog in this constructor, unlike in AEDropTable two lines
        // below.
        nodes.emplace_back(new AECreateTableAsSelect(u"s", u"c", u"t", {}, Query()));
        nodes.emplace_back(new AEDropIndex(u"ix", opened));
        nodes.emplace_back(new AEDropTable(u"c", u"s", u"t"));

        struct Expected
        {
            AENodeType m_type;
            const char* m_log;
            quarn_int16 m_code;
            const char* m_name;
            // Serves twice: as the expected child count and as the first child number that
            // GetChild must refuse.
            quarn_uint32 m_children;
        };
        // CREATE TABLE AS reports the same code and statement name as CREATE TABLE. The two rows
        // differ in node type, log text and the one child for the query.
        const Expected expected[] = {
            {AE_NT_STMT_CREATEINDEX, "AECreateIndex", -1, "CREATE INDEX", 0},
            {AE_NT_STMT_CREATETABLE, "AECreateTable", 77, "CREATE TABLE", 0},
            {AE_NT_STMT_CREATETABLEASSELECT, "AECreateTableAsSelect", 77, "CREATE TABLE", 1},
            {AE_NT_STMT_DROPINDEX, "AEDropIndex", -2, "DROP INDEX", 0},
            {AE_NT_STMT_DROPTABLE, "AEDropTable", 32, "DROP TABLE", 0},
        };
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            AEStatement* node = nodes[i].Get();
            const Expected& e = expected[i];
            EXPECT_EQ(e.m_type, node->GetNodeType()) << e.m_log;
            EXPECT_EQ(e.m_log, TextOf(node->GetLogString()));
            EXPECT_EQ(e.m_code, node->GetExecutedSQLInfo().m_statementCode) << e.m_log;
            EXPECT_EQ(e.m_name, TextOf(node->GetExecutedSQLInfo().m_statementName)) << e.m_log;
            EXPECT_EQ(e.m_children, node->GetChildCount()) << e.m_log;
            // For the kinds without children this asks for child 0, for CREATE TABLE AS it asks
            // for child 1.
            EXPECT_THROW(node->GetChild(e.m_children), QRInvalidArgumentException) << e.m_log;
            EXPECT_TRUE(node->IsStatement());
            // Each of these statements also answers as a row count statement and gives back
            // itself, not a helper object.
            EXPECT_EQ(node, node->GetAsRowCountStatement()) << e.m_log;
            node->Validate();

            // Cloned through the base class pointer, so the virtual Clone has to give back the
            // full kind.
            Support::AutoPtr<AENode> copy(node->Clone());
            EXPECT_EQ(e.m_type, copy->GetNodeType());
            EXPECT_NE(static_cast<AENode*>(node), copy.Get());
        }
        // Asking a node for its own kind returns the node itself.
        EXPECT_EQ(nodes[0].Get(), nodes[0]->GetAsCreateIndex());
        EXPECT_EQ(nodes[1].Get(), nodes[1]->GetAsCreateTable());
        EXPECT_EQ(nodes[2].Get(), nodes[2]->GetAsCreateTableAsSelect());
        EXPECT_EQ(nodes[3].Get(), nodes[3]->GetAsDropIndex());
        EXPECT_EQ(nodes[4].Get(), nodes[4]->GetAsDropTable());
        // Asking for another kind throws and does not return null, so callers have to check the
        // node type first.
        EXPECT_THROW(nodes[4]->GetAsCreateTable(), QRInvalidOperationException);
    }

    TEST_F(AEDDLStatementsTest, MembersAndCopiesShareTheOpenedTable)
    {
        SharedPtr<DSIExtSimpleResultSet> opened(new OpenedTable());
        TestValue first(u"k");
        TestValue second(u"m");
        // The columns are given as m descending, then k ascending. The order differs from both
        // declaration and alphabet, so any reordering would show.
        AECreateIndex create(u"ix", {DSIExtIndexColumn(&second, DSIEXT_SORT_DESCENDING), DSIExtIndexColumn(&first, DSIEXT_SORT_ASCENDING)},
                             u"HASH", true, opened);
        Support::AutoPtr<AECreateIndex> createCopy(create.Clone());
        // Runs the same checks on the source and the copy, which also shows that cloning left the
        // source as it was.
        for (AECreateIndex* node : {&create, createCopy.Get()})
        {
            EXPECT_EQ("ix", TextOf(node->GetIndexName()));
            EXPECT_EQ("HASH", TextOf(node->GetIndexType()));
            EXPECT_TRUE(node->IsUnique());
            ASSERT_EQ(2u, node->GetIndexColumns().size());
            // The copy names the same column values as the source, since index columns are not
            // cloned. The values must therefore outlive both nodes.
            EXPECT_EQ(&second, node->GetIndexColumns()[0].GetTableColumn());
            EXPECT_EQ(DSIEXT_SORT_DESCENDING, node->GetIndexColumns()[0].GetSortOrder());
            EXPECT_EQ(&first, node->GetIndexColumns()[1].GetTableColumn());
            // The opened table is shared through its pointer, so a copy does not open or duplicate
            // it.
            EXPECT_EQ(opened.Get(), node->GetTable().Get());
        }
        // An index type that was not given stays null, which keeps it distinct from a type such as
        // HASH.
        EXPECT_TRUE(AECreateIndex(u"ix", {}, quarn_wstring(), false, opened).GetIndexType().IsNull());

        AEDropIndex drop(u"ix", opened);
        Support::AutoPtr<AEDropIndex> dropCopy(drop.Clone());
        EXPECT_EQ("ix", TextOf(dropCopy->GetIndexName()));
        EXPECT_EQ(opened.Get(), dropCopy->GetTable().Get());

        // Three different texts, so a part stored under the wrong name would be noticed.
        AEDropTable dropTable(u"cat", u"sch", u"tab");
        Support::AutoPtr<AEDropTable> dropTableCopy(dropTable.Clone());
        EXPECT_EQ("cat", TextOf(dropTableCopy->GetCatalogName()));
        EXPECT_EQ("sch", TextOf(dropTableCopy->GetSchemaName()));
        EXPECT_EQ("tab", TextOf(dropTableCopy->GetTableName()));

        std::vector<Support::AutoPtr<TableConstraint>> constraints;
        SharedPtr<TableSpecification> spec(
            new TableSpecification(u"c", u"s", u"t", constraints, Support::AutoPtr<DSI::IColumns>()));
        AECreateTable createTable(spec);
        Support::AutoPtr<AECreateTable> createTableCopy(createTable.Clone());
        // Like the opened table, the specification is shared by source and copy, so a change made
        // through one would be seen by the other.
        EXPECT_EQ(spec.Get(), createTableCopy->GetTableSpecification().Get());
        // A missing specification is refused at construction, so a node of this kind starts out
        // with one.
        EXPECT_THROW(AECreateTable(SharedPtr<TableSpecification>()), QRInvalidArgumentException);
    }

    TEST_F(AEDDLStatementsTest, CreateTableAsTakesTheSchemaBeforeTheCatalog)
    {
        AECreateTableAsSelect node(u"sch", u"cat", u"tab", {u"x"}, Query());
        // The first argument was the schema, yet the getters must return each part under its own
        // name.
        EXPECT_EQ("cat", TextOf(node.GetCatalogName()));
        EXPECT_EQ("sch", TextOf(node.GetSchemaName()));
        EXPECT_EQ("tab", TextOf(node.GetTableName()));
        ASSERT_EQ(1u, node.GetColumnNames().size());
        EXPECT_EQ("x", TextOf(node.GetColumnNames()[0]));
        // The constructor has to make the statement the parent of the query it takes over.
        EXPECT_EQ(&node, node.GetOperand()->GetParent());
        EXPECT_EQ(node.GetOperand(), node.GetChild(0));
        std::vector<AENode*> pointers;
        node.CollectChildPointers(pointers);
        // The query is reported here as well as through GetChild, so code that walks the collected
        // pointers reaches it.
        EXPECT_EQ(std::vector<AENode*>{node.GetOperand()}, pointers);

        // The copy owns its own query, whose column reads the copy's table.
        Support::AutoPtr<AECreateTableAsSelect> copy(node.Clone());
        EXPECT_EQ("cat", TextOf(copy->GetCatalogName()));
        // A copy that passed catalog and schema to the constructor in the usual order would come
        // out with the two swapped.
        EXPECT_EQ("sch", TextOf(copy->GetSchemaName()));
        EXPECT_NE(node.GetOperand(), copy->GetOperand());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
        AEProject* project = copy->GetOperand()->GetAsProject();
        AEColumn* column = project->GetProjectionList()->GetChild(0)->GetAsValueExpr()->GetAsColumn();
        // The projection's operand is the copied table, so the column was redirected as part of
        // Clone without a separate validator call.
        EXPECT_EQ(project->GetOperand(), column->GetNamedRelationalExpr());

        EXPECT_THROW(AECreateTableAsSelect(u"s", u"c", u"t", {}, Support::AutoPtr<AERelationalExpr>()), QRInvalidArgumentException);
    }

    // The query slot is either filled or empty. SetOperand fills an empty slot, ReplaceOperand
    // swaps a filled one and returns the old query, and TakeOperand empties it. With an empty slot
    // the statement can neither be validated nor cloned.
    TEST_F(AEDDLStatementsTest, CreateTableAsQueryOperations)
    {
        AECreateTableAsSelect node(u"s", u"c", u"t", {}, Query());
        // The slot is already filled, so setting is refused and the held query is not dropped
        // silently. The first exception parameter names the refused operation.
        EXPECT_EQ("SetOperand", TextOf(ParametersOf<QRInvalidOperationException>([&] { node.SetOperand(Query()); }).at(0)));

        Support::AutoPtr<AERelationalExpr> replacement = TableRef({u"z"});
        // Kept because the move below empties replacement, and the checks need to recognise the
        // installed node.
        AERelationalExpr* installed = replacement.Get();
        Support::AutoPtr<AERelationalExpr> old = node.ReplaceOperand(std::move(replacement));
        // The old query is the projection from Query, while the new one is a plain table, so the
        // kind tells them apart. The caller now owns the old one.
        EXPECT_EQ(AE_NT_RX_PROJECT, old->GetNodeType());
        EXPECT_EQ(installed, node.GetOperand());
        EXPECT_EQ(&node, installed->GetParent());

        Support::AutoPtr<AERelationalExpr> taken = node.TakeOperand();
        EXPECT_EQ(installed, taken.Get());
        // The slot was emptied just above, so a second take has nothing to hand out and throws
        // instead of returning null.
        EXPECT_EQ("TakeOperand", TextOf(ParametersOf<QRInvalidOperationException>([&] { node.TakeOperand(); }).at(0)));
        // An empty slot is a valid passing state while a query is being exchanged, but not one in
        // which the tree may be used.
        EXPECT_THROW(node.Validate(), AEInvalidAetException);
        EXPECT_THROW(node.Clone(), AEInvalidAetException);
        // Null is refused even though the slot is empty, and with a different exception than a
        // filled slot gives.
        EXPECT_THROW(node.SetOperand(Support::AutoPtr<AERelationalExpr>()), QRInvalidArgumentException);

        // Now that the slot is empty the call is accepted, and the statement passes validation
        // again.
        node.SetOperand(std::move(taken));
        node.Validate();
    }
}
}
