// Index seeks from SQL text over tables with indexes (IndexedMemoryTable.h):
// which node reads a table when the data engine uses indexes, which filters
// the index read takes over, the ranking of candidate indexes and the range
// test of seek bounds, the filter manager, and a table of queries that give
// the same rows with index use on and off.
#include "ETSqlRunSupport.h"
#include "IndexedMemoryTable.h"

#include <algorithm>

#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/ETree/Relational/ETBookmarkSource.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Relational/ETIndexedTable.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "Support/AttributeData.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETPushDownFilter.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Materializer/ETIndexUsage.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnSqlRunTest
{
namespace
{
    using QuarnDsiExtFrameTest::Text;

    /// The engine over T (A INTEGER, B VARCHAR, C SMALLINT) with the indexes
    /// IA on A, IB on B (which seeks NULL) and IC on C, each holding every
    /// column, U (C SMALLINT) without indexes, V (X INTEGER) whose only
    /// index serves through table bookmarks, and W (A, B, C INTEGER) whose
    /// indexes WA on A (sorted bookmarks, which it keeps while UPDATE changes
    /// A) and WB on B each hold only their key and give table bookmarks, and
    /// S (A INTEGER, B VARCHAR, D SMALLINT) whose index SA on A holds every
    /// column and gives table bookmarks in no order.
    class IndexedEngine : public SqlRunFixture
    {
    public:
        // The two strings reach the properties unchanged, so tests can pass near misses such as a
        // lower-case y. Each engine builds its own tables, so their counters and the rows an
        // UPDATE changes do not carry over to another engine.
        IndexedEngine(const char16_t* in_indexUse, const char16_t* in_fullScan = u"Y")
        {
            Engine().SetProperty(DSIEXT_DATAENGINE_TABLE_MATERIALIZER, Text(in_indexUse));
            Engine().SetProperty(DSIEXT_DATAENGINE_TRY_TABLE_PASSDOWN, Text(in_fullScan));
            // Column numbers count from zero. In the specs below the first list names the key
            // columns and the second set the columns the index holds, so with this set an index
            // can answer queries on T without going back to the table.
            const std::set<quarn_uint16> all = {0, 1, 2};
            FakeIndexSpec ia{u"IA", {0}, all};
            FakeIndexSpec ib{u"IB", {1}, all};
            ib.m_nullSeek = true;
            FakeIndexSpec ic{u"IC", {2}, all};
            // The rows hold the awkward values on purpose: A has 2 and 3 twice and one NULL, B has
            // both a NULL and an empty string, and C has a NULL. A seek that loses duplicates, or
            // mixes up NULL and the empty string, gives different rows from a scan.
            Add(new IndexedMemoryTable(u"T", {{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}, {u"C", SQL_SMALLINT}},
                                       {{quarn_int64(1), std::u16string(u"Gina"), quarn_int64(3)},
                                        {quarn_int64(2), std::u16string(u"Bob"), quarn_int64(1)},
                                        {quarn_int64(3), std::u16string(u"Gus"), quarn_int64(3)},
                                        {quarn_int64(4), std::monostate(), std::monostate()},
                                        {std::monostate(), std::u16string(u"Al"), quarn_int64(2)},
                                        {quarn_int64(2), std::u16string(u"Bea"), quarn_int64(5)},
                                        {quarn_int64(5), std::u16string(u"Gil"), quarn_int64(1)},
                                        {quarn_int64(3), std::u16string(u""), quarn_int64(4)}},
                                       {ia, ib, ic}));
            // The NULL in C serves the joins and subqueries that use U as the outer table:
            // comparing with it must match nothing in the inner table.
            Add(new IndexedMemoryTable(u"U", {{u"C", SQL_SMALLINT}}, {{quarn_int64(3)}, {quarn_int64(1)}, {std::monostate()}},
                                       {}));
            FakeIndexSpec ix{u"IX", {0}, {0}};
            ix.m_tableBookmarks = true;
            Add(new IndexedMemoryTable(u"V", {{u"X", SQL_INTEGER}}, {{quarn_int64(1)}, {quarn_int64(2)}}, {ix}));
            FakeIndexSpec wa{u"WA", {0}, {0}};
            wa.m_tableBookmarks = true;
            wa.m_sortedBookmarks = true;
            wa.m_keepsBookmarkOrder = true;
            wa.m_updateUsage = 1 | 2;
            FakeIndexSpec wb{u"WB", {1}, {1}};
            wb.m_tableBookmarks = true;
            std::vector<Row> rows;
            // A repeats after 4 rows and B after 3, so the 12 rows hold every pair of A and B
            // exactly once, and C equals the row number. Row 6, for example, is A = 2, B = 0, C =
            // 6. An equality on A alone finds three rows, one on B alone finds four.
            for (quarn_int64 r = 0; r < 12; ++r)
            {
                rows.push_back({quarn_int64(r % 4), quarn_int64((r % 3) * 10), quarn_int64(r)});
            }
            Add(new IndexedMemoryTable(u"W", {{u"A", SQL_INTEGER}, {u"B", SQL_INTEGER}, {u"C", SQL_INTEGER}},
                                       std::move(rows), {wa, wb}));
            FakeIndexSpec sa{u"SA", {0}, {0, 1, 2}};
            sa.m_tableBookmarks = true;
            // Five rows share A = 1, so a seek on A leaves work for conditions on B and D. The row
            // with fox would pass a test for x in B but has A = 2, and the NULLs in B and D check
            // that an unknown condition drops the row.
            Add(new IndexedMemoryTable(u"S", {{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}, {u"D", SQL_SMALLINT}},
                                       {{quarn_int64(1), std::u16string(u"box"), quarn_int64(0)},
                                        {quarn_int64(1), std::u16string(u"ax"), quarn_int64(2)},
                                        {quarn_int64(2), std::u16string(u"fox"), quarn_int64(5)},
                                        {quarn_int64(1), std::u16string(u"zoo"), quarn_int64(4)},
                                        {quarn_int64(1), std::monostate(), quarn_int64(3)},
                                        {quarn_int64(1), std::u16string(u"xx"), std::monostate()}},
                                       {sa}));
        }

        // The empty body makes the class concrete, so that tests can create engines as local
        // objects, several in one test if needed, instead of deriving from the fixture.
        void TestBody() override {}

        using SqlRunFixture::Build;
        using SqlRunFixture::RunRows;

        // Lets a test add a table of its own to an engine that is already built. The engine takes
        // a share in the table, so the caller passes a new object and does not delete it.
        void AddIndexedTable(IndexedMemoryTable* in_table) { Add(in_table); }

        /// The screening predicate of the conditions over a whole-index read
        /// of S's index, made as the statement's materialization makes it.
        Quarn::Support::AutoPtr<ETScreeningPredicate> Screen(AEStatement* in_statement, AETable* in_table,
                                                     const std::vector<AEBooleanExpr*>& in_exprs,
                                                     Quarn::Support::AutoPtr<ETIndex>& out_index)
        {
            // The screening is tied to table S and its first index; in_table and in_exprs must
            // therefore come from a statement over S.
            IndexedMemoryTable* s = Table("S");
            Quarn::Support::AutoPtr<DSIExtIndex> opened;
            s->OpenIndex(opened, s->GetIndexes()->GetIndexMetadata(0), false, true);
            // The index goes to the caller because the predicate is made over it. A caller should
            // declare the index before the predicate, so that the predicate is destroyed first.
            out_index = Quarn::Support::MakeAutoPtr<ETIndex>(SharedPtr<DSIExtSimpleResultSet>(s), std::move(opened), nullptr, false);
            // The executor holds this statement as a plain pointer while the predicate is made.
            // Both ways out of the function set it back to null, so that later work does not find
            // a statement left over from here.
            m_executor->SetCurrentlyMaterializingStatement(in_statement);
            ETQuarnMaterializer materializer(m_executor.Get());
            try
            {
                Quarn::Support::AutoPtr<ETScreeningPredicate> predicate =
                    ETIndexUsage::MaterializeScreeningPredicates(in_table, out_index.Get(), in_exprs, &materializer);
                m_executor->SetCurrentlyMaterializingStatement(nullptr);
                return predicate;
            }
            catch (...)
            {
                // The reset is needed on this path too: a test calls this function with an empty
                // condition list and expects the exception, which is passed on unchanged.
                m_executor->SetCurrentlyMaterializingStatement(nullptr);
                throw;
            }
        }

        IndexedMemoryTable* Table(const char* in_name)
        {
            // The cast is unchecked, which holds for the tables registered through Add, since it
            // takes nothing but IndexedMemoryTable. The pointer is borrowed from the engine and is
            // good only as long as the engine keeps the table.
            return static_cast<IndexedMemoryTable*>(Engine().m_tables.at(in_name).Get());
        }

        /// The rows of the query, sorted (an index read keeps key order),
        /// read with the tree's memory reserved as a result set reserves it.
        std::vector<std::string> SortedRows(const char16_t* in_sql)
        {
            // The tree is local, unlike in NodeTypes, so running a query here does not replace the
            // tree kept in m_tree.
            AutoPtr<ETStatement> tree = Materialize(Build(in_sql));
            std::vector<std::string> rows = ReservedRows(tree.Get());
            // The order is that of the row texts, not of the values, so 10 comes before 2. That is
            // enough for comparing two results, and repeated rows stay in the list and still
            // count.
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        /// The node types of the query's execution tree, in pre-order.
        std::vector<ETNodeType> NodeTypes(const char16_t* in_sql)
        {
            // The tree is kept in the member so that Find can search it afterwards. The next call
            // of NodeTypes or RunCount replaces it, and node pointers taken from the old tree are
            // then no longer valid.
            m_tree = Materialize(Build(in_sql));
            std::vector<ETNodeType> types;
            // The cast needs a query. For an UPDATE the tree is no ETQuery, which is why RunCount
            // goes with FindInStatement, starting at the statement itself.
            Collect(static_cast<ETQuery*>(m_tree.Get())->GetRelationalExpr(), types);
            return types;
        }

        /// The first node of the type in the tree NodeTypes made last, in pre-order.
        ETNode* Find(ETNodeType in_type) { return FindIn(static_cast<ETQuery*>(m_tree.Get())->GetRelationalExpr(), in_type); }

        /// Runs a row-count statement once; its count.
        quarn_uint64 RunCount(const char16_t* in_sql)
        {
            // The statements run here write to the tables, so the access mode is set and the data
            // source is marked as not read-only before the statement is built.
            SetConnection(DSI::DSI_CONN_ACCESS_MODE, Support::AttributeData::MakeNewUInt32AttributeData(0));
            SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                          Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
            // Kept after the run, so that a test can first check the count and then look for nodes
            // in the tree that produced it.
            m_tree = Materialize(Build(in_sql));
            // The qualified name is needed: this class's own RunCount, which takes SQL text, hides
            // the one of the base class, which takes a tree.
            return SqlRunFixture::RunCount(m_tree.Get());
        }

        /// The first node of the type in the statement's tree, in pre-order.
        ETNode* FindInStatement(ETNodeType in_type) { return FindIn(m_tree.Get(), in_type); }

        static bool Has(const std::vector<ETNodeType>& in_types, ETNodeType in_type)
        {
            return in_types.end() != std::find(in_types.begin(), in_types.end(), in_type);
        }

        /// The first table node of the statement named so, and the conjuncts
        /// of the selection right above it.
        std::pair<AETable*, std::vector<AEBooleanExpr*>> PartsOf(AEStatement* in_statement, const char16_t* in_table)
        {
            // A table is found only when a selection is its direct parent; for a table without a
            // filter use TableOf. When several selections match, the first one the walker meets is
            // taken. When none does, the test is marked as failed but goes on, and the caller gets
            // null and an empty list.
            AETable* table = nullptr;
            std::vector<AEBooleanExpr*> conjuncts;
            for (AETreeWalker walker(in_statement); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                // The order of the two tests matters: the first child is looked at only once the
                // node is known to be a selection, as other nodes may have no child.
                if ((AE_NT_RX_SELECT != node->GetNodeType()) ||
                    (AE_NT_RX_TABLE != node->GetChild(0)->GetNodeType()))
                {
                    continue;
                }
                AETable* candidate = node->GetChild(0)->GetAsRelationalExpr()->GetAsTable();
                quarn_wstring name;
                if (quarn_wstring(in_table) == candidate->GetTableName(name))
                {
                    table = candidate;
                    // The conjuncts are pointers into the statement's own tree, so changes to that
                    // tree, or its end, affect them as well.
                    Flatten(static_cast<AESelect*>(node->GetAsRelationalExpr())->GetSelectCond(), conjuncts);
                    break;
                }
            }
            EXPECT_NE(nullptr, table);
            return {table, conjuncts};
        }

        /// The table node of a name anywhere in the statement.
        static AETable* TableOf(AEStatement* in_statement, const char16_t* in_table)
        {
            // Unlike PartsOf this accepts a table under any parent and reports no failure when the
            // name is missing; it then returns null.
            for (AETreeWalker walker(in_statement); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                quarn_wstring name;
                if ((AE_NT_RX_TABLE == node->GetNodeType()) &&
                    (quarn_wstring(in_table) == node->GetAsRelationalExpr()->GetAsTable()->GetTableName(name)))
                {
                    return node->GetAsRelationalExpr()->GetAsTable();
                }
            }
            return nullptr;
        }

    private:
        void Add(IndexedMemoryTable* in_table)
        {
            quarn_wstring name;
            in_table->GetTableName(name);
            // The map key is the narrow form of the table's own name, which is what Table looks
            // up. Adding a second table of the same name replaces the first.
            Engine().m_tables[QuarnAETreeTest::Narrow(name)] = SharedPtr<DSIExtResultSet>(in_table);
        }

        static void Flatten(AEBooleanExpr* in_expr, std::vector<AEBooleanExpr*>& io_conjuncts)
        {
            // Splits at AND alone. An OR or a NOT stays one conjunct, even with an AND below it,
            // because its parts do not have to hold by themselves. The left side is handled first,
            // so A = 1 AND B > 'a' AND C = 3 gives the three conditions in written order.
            if (AE_NT_BX_AND == in_expr->GetNodeType())
            {
                Flatten(in_expr->GetChild(0)->GetAsBooleanExpr(), io_conjuncts);
                Flatten(in_expr->GetChild(1)->GetAsBooleanExpr(), io_conjuncts);
                return;
            }
            io_conjuncts.push_back(in_expr);
        }

        static ETNode* FindIn(ETNode* in_node, ETNodeType in_type)
        {
            // The node is tested before its children, which makes the result the first match in
            // pre-order. A node of the same type further down is reached by going on from the
            // result, not by a second call on the same root.
            if (in_type == in_node->GetNodeType())
            {
                return in_node;
            }
            for (quarn_size_t i = 0; i < in_node->GetChildCount(); ++i)
            {
                if (ETNode* found = FindIn(in_node->GetChild(i), in_type))
                {
                    return found;
                }
            }
            return nullptr;
        }

        static void Collect(ETNode* in_node, std::vector<ETNodeType>& io_types)
        {
            // The parent goes in before its children, and a type is listed once for each node that
            // has it.
            io_types.push_back(in_node->GetNodeType());
            for (quarn_size_t i = 0; i < in_node->GetChildCount(); ++i)
            {
                Collect(in_node->GetChild(i), io_types);
            }
        }

        // Owns the tree that Find and FindInStatement search. It is null until NodeTypes or
        // RunCount has run, so neither search may be called before that.
        AutoPtr<ETStatement> m_tree;
    };

    class IndexSeekSqlTest : public ::testing::Test
    {
    protected:
        // The platform is set up once for the whole suite. The tests create their engines inside
        // their bodies, so each engine is gone before the platform is taken down.
        static void SetUpTestSuite() { Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER); }
        static void TearDownTestSuite() { Support::Platform::UninitializePlatform(); }
    };

    TEST_F(IndexSeekSqlTest, TheIndexReadIsChosenOnlyWhenIndexUseIsExactlyY)
    {
        struct Case
        {
            const char16_t* m_indexUse;
            const char16_t* m_fullScan;
            const char16_t* m_sql;
            // Whether an index node is expected. The same flag also decides about the plain table
            // node, which must be there exactly when the index node is not.
            bool m_index;
            // Whether a selection is still expected in the tree, which means that some condition
            // was not taken over by the index.
            bool m_select;
        };
        const Case cases[] = {
            // The equality is taken over by the index: no selection is left.
            {u"Y", u"Y", u"SELECT A, B FROM T WHERE A = 2", true, false},
            {u"y", u"Y", u"SELECT A, B FROM T WHERE A = 2", false, true},
            {u"N", u"Y", u"SELECT A, B FROM T WHERE A = 2", false, true},
            // A whole-index read needs property 10 exactly "Y".
            {u"Y", u"Y", u"SELECT A FROM T", true, false},
            {u"Y", u"y", u"SELECT A FROM T", false, false},
            {u"Y", u"N", u"SELECT A FROM T", false, false},
            // Only the condition on A is the index's; the one on C stays above.
            {u"Y", u"Y", u"SELECT A FROM T WHERE A = 3 AND C = 4", true, true},
            // A table without indexes.
            {u"Y", u"Y", u"SELECT C FROM U WHERE C = 1", false, true},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)) + " index use " +
                         QuarnAETreeTest::Narrow(quarn_wstring(test.m_indexUse)));
            // A new engine for each case, because the property values are given only at
            // construction.
            IndexedEngine engine(test.m_indexUse, test.m_fullScan);
            const std::vector<ETNodeType> types = engine.NodeTypes(test.m_sql);
            EXPECT_EQ(test.m_index, IndexedEngine::Has(types, ET_NT_INDEX));
            // The two checks together demand exactly one way of reading the table. For a case with
            // index use N the first wants no index node and this one wants a table node; a tree
            // with both or with neither fails.
            EXPECT_NE(test.m_index, IndexedEngine::Has(types, ET_NT_TABLE));
            EXPECT_EQ(test.m_select, IndexedEngine::Has(types, ET_NT_SELECT));
        }
    }

    TEST_F(IndexSeekSqlTest, QueriesGiveTheSameRowsWithIndexUseOnAndOff)
    {
        // Many of the queries sit at an edge of the seek bounds. 2.5 lies between two keys, 1e20
        // is outside INTEGER and 70000 outside SMALLINT. The IN list names 3 twice and holds a
        // NULL, yet must give three rows: one for A = 1 and two for A = 3. A < 1e20 must give the
        // seven rows whose A is not NULL, as a NULL key does not satisfy a comparison.
        const char16_t* queries[] = {
            u"SELECT A, B FROM T WHERE A = 2",
            u"SELECT A, B FROM T WHERE A = 2.0",
            u"SELECT A, B FROM T WHERE A = 2.5",
            u"SELECT A, B FROM T WHERE A IN (3, NULL, 1, 3)",
            u"SELECT A FROM T WHERE A > 2.5",
            u"SELECT A FROM T WHERE A >= 2.5",
            u"SELECT A FROM T WHERE A < 2.5",
            u"SELECT A FROM T WHERE A BETWEEN 2 AND 4",
            u"SELECT A FROM T WHERE A > 3 AND A <= 5",
            u"SELECT A FROM T WHERE A > 1e20",
            u"SELECT A FROM T WHERE A < 1e20",
            u"SELECT A FROM T WHERE A IS NOT NULL",
            u"SELECT A, B FROM T WHERE B = 'Gus'",
            u"SELECT A, B FROM T WHERE B = ''",
            u"SELECT A, B FROM T WHERE B IS NULL",
            u"SELECT A, B FROM T WHERE B LIKE 'G%'",
            u"SELECT A, B FROM T WHERE B LIKE 'G%a'",
            u"SELECT A, C FROM T WHERE A = 3 AND C = 4",
            u"SELECT A, C FROM T WHERE C = 3",
            u"SELECT A, C FROM T WHERE C > 70000",
            u"SELECT A, B, C FROM T",
            u"SELECT T.A, U.C FROM U, T WHERE T.A = U.C",
            u"SELECT C FROM U WHERE EXISTS (SELECT * FROM T WHERE T.A = U.C)",
            u"SELECT C FROM U WHERE C IN (SELECT A FROM T WHERE A > 1)",
            u"SELECT X FROM V WHERE X = 1",
            u"SELECT X FROM V WHERE X = 3",
            u"SELECT A, B, C FROM W WHERE A = 2 AND B = 20",
            u"SELECT A, B, C FROM W WHERE A = 1 AND B = 10 AND C > 3",
            u"SELECT A, C FROM W WHERE A = 3",
            u"SELECT C FROM W WHERE B = 0",
            u"SELECT A, C FROM W WHERE A = 9 AND B = 0",
            u"SELECT W.C, U.C FROM U, W WHERE W.A = U.C AND W.B = 10",
            u"SELECT B, D FROM S WHERE A = 1 AND B > 'a' AND B LIKE '%x%'",
            u"SELECT B, D FROM S WHERE A = 1 AND D > 1",
            // Screening by an outer row: each row of U screens anew.
            u"SELECT C FROM U WHERE EXISTS (SELECT * FROM S WHERE S.A = 1 AND S.D > U.C)",
            u"SELECT C FROM U WHERE C IN (SELECT D FROM S WHERE S.A = 1 AND S.D >= U.C)",
        };
        // Both engines serve the whole list, so the counters checked at the end are sums over all
        // the queries.
        IndexedEngine on(u"Y");
        IndexedEngine off(u"N");
        for (const char16_t* sql : queries)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql)));
            std::vector<std::string> expected;
            // A failure here ends the test, since without the rows of the scan there is nothing to
            // compare with. A failure with index use on is only recorded, so the remaining queries
            // still run.
            ASSERT_NO_THROW(expected = off.SortedRows(sql));
            std::vector<std::string> rows;
            EXPECT_NO_THROW(rows = on.SortedRows(sql));
            EXPECT_EQ(expected, rows);
        }
        // The index reads did the work: T was not scanned with index use on.
        EXPECT_LT(0, on.Table("T")->m_counters.m_seeks);
        // Shows that the comparison has two different sides: if the second engine had opened an
        // index of T as well, equal rows would prove nothing about the seeks.
        EXPECT_EQ(0, off.Table("T")->m_counters.m_opens);
    }

    // The seek key comes from the current row of U. C = 3 finds the two rows of T with A = 3, C =
    // 1 finds one, and the NULL finds none, not even the row of T whose A is NULL. A seek that
    // kept the key of the first outer row would give 3 again for the second.
    TEST_F(IndexSeekSqlTest, AnOuterRowChangesTheSeekOfTheInnerTable)
    {
        IndexedEngine engine(u"Y");
        EXPECT_EQ((std::vector<std::string>{"1,1", "3,3", "3,3"}),
                  engine.SortedRows(u"SELECT T.A, U.C FROM U, T WHERE T.A = U.C"));
    }

    TEST_F(IndexSeekSqlTest, CandidatesRankByBookmarkOrderPlanBookmarksCoverageAndScreening)
    {
        IndexedEngine engine(u"Y");
        DSI::IColumns* columns = engine.Table("T")->GetSelectColumns();
        // Makes index metadata that differ in the two bookmark flags alone. Both key columns and
        // all three held columns are the same each time, so the flags and the other fields of a
        // record decide the ranking.
        auto index = [columns](bool in_sorted, bool in_bookmarks) {
            FakeIndexSpec spec{u"I", {0, 1}, {0, 1, 2}};
            spec.m_sortedBookmarks = in_sorted;
            spec.m_tableBookmarks = in_bookmarks;
            return Quarn::Support::MakeAutoPtr<FakeIndexMetadata>(spec, columns);
        };
        auto plain = index(false, false);
        // Has the same flags as plain but is a different object. The coverage and screening cases
        // need two indexes, because two records of the same index rank equal.
        auto other = index(false, false);
        auto sorted = index(true, false);
        auto bookmarks = index(false, true);
        // This address is not that of an expression. The ranking needs a list that is not empty
        // and nothing more, so the pointer may be copied and counted but not followed.
        AEBooleanExpr* screen = reinterpret_cast<AEBooleanExpr*>(&engine);

        struct Case
        {
            const char* m_rule;
            ProspectiveIndexUsageInfo m_better;
            ProspectiveIndexUsageInfo m_worse;
        };
        // The rules are listed from strongest to weakest, and in each case the worse record is
        // ahead on the weaker rules that can still differ. In the first, for instance, plain has
        // the longer plan, covers the query and has a screening condition, and still loses to
        // sorted bookmarks. A change in the order of the rules therefore makes a case fail.
        const Case cases[] = {
            {"bookmark order", {sorted.Get(), 0, {}, false}, {plain.Get(), 2, {screen}, true}},
            {"plan length", {plain.Get(), 2, {}, false}, {bookmarks.Get(), 1, {screen}, true}},
            {"table bookmarks", {bookmarks.Get(), 1, {}, false}, {plain.Get(), 1, {screen}, true}},
            {"coverage", {plain.Get(), 1, {}, true}, {other.Get(), 1, {screen}, false}},
            {"screening", {plain.Get(), 1, {screen}, true}, {other.Get(), 1, {}, true}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.m_rule);
            // Whichever is asked first.
            EXPECT_TRUE(test.m_better.RanksBefore(test.m_worse));
            // The opposite question must be answered no. Without this check a comparison that says
            // yes both ways would pass, and sorting the candidates with it would have no defined
            // result.
            EXPECT_FALSE(test.m_worse.RanksBefore(test.m_better));
        }
        // Records of one index rank equal whatever their other fields.
        ProspectiveIndexUsageInfo longer(plain.Get(), 2, {screen}, true);
        ProspectiveIndexUsageInfo shorter(plain.Get(), 0, {}, false);
        EXPECT_FALSE(longer.RanksBefore(shorter));
        EXPECT_FALSE(shorter.RanksBefore(longer));
        // The index has two key columns, so a plan can use two predicates at most; a length of 3
        // is refused at construction.
        EXPECT_THROW(ProspectiveIndexUsageInfo(plain.Get(), 3, {}, true), QRInvalidArgumentException);
    }

    TEST_F(IndexSeekSqlTest, CanExceedColumnRangeFollowsTheTypesTable)
    {
        struct Type
        {
            quarn_int16 m_sqlType;
            bool m_unsigned = false;
            // Zero means that precision and scale are left as the factory sets them, so a scale
            // given without a precision has no effect.
            quarn_int16 m_precision = 0;
            quarn_int16 m_scale = 0;
        };
        struct Case
        {
            Type m_value;
            Type m_column;
            // True when some value of the first type may lie outside the second, judged by the
            // types alone and not by an actual value.
            bool m_canExceed;
        };
        // Several pairs of cases sit on both sides of a limit. DECIMAL(9, 0) reaches 999999999,
        // which fits INTEGER with its top of 2147483647, while DECIMAL(10, 0) goes beyond it.
        // DECIMAL(2, 0) reaches 99 and fits TINYINT, DECIMAL(3, 0) reaches 999 and does not. The
        // answer may lean towards true: INTEGER into DECIMAL(10, 0) counts as exceeding although
        // ten digits would hold it, and 11 digits are wanted.
        const Case cases[] = {
            {{SQL_DECIMAL, false, 5, 2}, {SQL_DECIMAL, false, 10, 2}, false},
            {{SQL_DECIMAL, false, 12, 2}, {SQL_DECIMAL, false, 10, 2}, true},
            {{SQL_INTEGER}, {SQL_INTEGER}, false},
            {{SQL_INTEGER, true}, {SQL_INTEGER}, true},
            {{SQL_DOUBLE}, {SQL_BIGINT}, true},
            {{SQL_SMALLINT}, {SQL_INTEGER}, false},
            {{SQL_BIGINT}, {SQL_INTEGER}, true},
            {{SQL_SMALLINT}, {SQL_INTEGER, true}, true},
            {{SQL_INTEGER}, {SQL_TINYINT}, true},
            {{SQL_BIT}, {SQL_TINYINT}, false},
            {{SQL_TINYINT}, {SQL_SMALLINT}, false},
            {{SQL_DECIMAL, false, 3, 0}, {SQL_TINYINT}, true},
            {{SQL_DECIMAL, false, 2, 0}, {SQL_TINYINT}, false},
            {{SQL_DECIMAL, false, 9, 0}, {SQL_INTEGER}, false},
            {{SQL_DECIMAL, false, 10, 0}, {SQL_INTEGER}, true},
            {{SQL_INTEGER}, {SQL_DECIMAL, false, 10, 0}, true},
            {{SQL_INTEGER}, {SQL_DECIMAL, false, 11, 0}, false},
            {{SQL_INTEGER}, {SQL_DOUBLE}, false},
            {{SQL_DECIMAL, false, 5, 2}, {SQL_DOUBLE}, true},
            {{SQL_VARCHAR}, {SQL_DOUBLE}, true},
            {{SQL_INTEGER}, {SQL_BIT}, true},
            {{SQL_INTEGER}, {SQL_VARCHAR}, false},
        };
        IndexedEngine engine(u"Y");
        Support::SqlTypeMetadataFactory* factory =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
        // Returns a new type object that the caller owns. Precision and scale are set after
        // creation, and only for the cases that give them.
        auto make = [factory](const Type& in_type) {
            AutoPtr<Support::SqlTypeMetadata> type(factory->CreateNewSqlTypeMetadata(in_type.m_sqlType, in_type.m_unsigned));
            if (0 != in_type.m_precision)
            {
                type->SetPrecision(in_type.m_precision);
                type->SetScale(in_type.m_scale);
            }
            return type;
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::to_string(test.m_value.m_sqlType) + " into " + std::to_string(test.m_column.m_sqlType));
            // Both type objects are temporaries that live until the end of this statement, so the
            // call can use references to them but the result must not hold on to them.
            EXPECT_EQ(test.m_canExceed, ETIndexUsage::CanExceedColumnRange(*make(test.m_value), *make(test.m_column)));
        }
    }

    TEST_F(IndexSeekSqlTest, UsagePlansTakeTheBestPredicateOfEachLeadingKeyColumn)
    {
        struct Case
        {
            const char* m_name;
            const char16_t* m_sql;
            // The key columns in index order. The plan follows this order and not that of the
            // conditions in the SQL text.
            std::vector<quarn_uint16> m_keys;
            // Whether the index accepts a seek on just its first key columns. With three keys and
            // conditions on two of them, this flag alone decides between a plan of two predicates
            // and no plan.
            bool m_partialKey;
            // The kinds of seek condition the index supports. A predicate of a kind that is
            // missing here cannot enter the plan.
            quarn_uint32 m_conditions;
            bool m_usable;
            // The expected kinds of predicate, one for each key column used, starting with the
            // first. It stays empty when the index is not usable.
            std::vector<AEIndexablePredicateType> m_plan;
        };
        const quarn_uint32 all = DSIEXT_CONDITION_NOT_NULL | DSIEXT_CONDITION_RANGE | DSIEXT_CONDITION_IN_SET |
                                 DSIEXT_CONDITION_PREFIX;
        // A plan runs along the key columns and stops at the first one it cannot continue past. In
        // the range case A = 1 gives an equality and B > 'B' a range; C = 3 is left out, because
        // within a range of B the entries are not ordered by C. The 1000 in the last two cases
        // would fit SMALLINT, but the decision goes by the type of the literal.
        const Case cases[] = {
            {"no predicate on the first key", u"SELECT A FROM T WHERE B = 'Bob'", {0, 1}, true, all, false, {}},
            {"a leading part", u"SELECT A FROM T WHERE A = 1 AND B = 'Bob'", {0, 1, 2}, true, all, true,
             {AE_IDXPRED_EQUALITY, AE_IDXPRED_EQUALITY}},
            {"no partial keys", u"SELECT A FROM T WHERE A = 1 AND B = 'Bob'", {0, 1, 2}, false, all, false, {}},
            {"a range ends the plan", u"SELECT A FROM T WHERE A = 1 AND B > 'B' AND C = 3", {0, 1, 2}, true, all, true,
             {AE_IDXPRED_EQUALITY, AE_IDXPRED_RANGE}},
            {"equality before IN", u"SELECT A FROM T WHERE A IN (1, 2) AND A = 1", {0}, true, all, true,
             {AE_IDXPRED_EQUALITY}},
            {"IN without the in-set condition", u"SELECT A FROM T WHERE A IN (1, 2)", {0}, true,
             DSIEXT_CONDITION_RANGE, false, {}},
            // INTEGER bounds may lie outside SMALLINT: without a not-null
            // condition to fall back on the range is not used.
            {"a bound that can exceed the column", u"SELECT A FROM T WHERE C < 1000", {2}, true,
             DSIEXT_CONDITION_RANGE, false, {}},
            {"the same with not-null", u"SELECT A FROM T WHERE C < 1000", {2}, true, all, true, {AE_IDXPRED_RANGE}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.m_name);
            IndexedEngine engine(u"Y");
            auto [table, conjuncts] = engine.PartsOf(engine.Build(test.m_sql), u"T");
            ASSERT_NE(nullptr, table);
            // The list holds the predicates and the plan refers to them by plain pointers, so the
            // list is declared first and outlives the plan.
            AEIndexablePredicateList predicates;
            AEIndexUtilities::ExtractIndexablePredicates(table, conjuncts, predicates);
            FakeIndexSpec spec{u"I", test.m_keys, {0, 1, 2}};
            spec.m_partialKey = test.m_partialKey;
            spec.m_conditions = test.m_conditions;
            // This index is not added to the table. The plan is asked for it directly, so the
            // table's own indexes do not take part.
            FakeIndexMetadata index(spec, engine.Table("T")->GetSelectColumns());
            ETIndexUsagePlan plan;
            EXPECT_EQ(test.m_usable, ETIndexUsage::GetPredicateUsagePlanForIndex(table, &index, predicates, {}, plan));
            std::vector<AEIndexablePredicateType> kinds;
            for (AEIndexablePredicate* predicate : plan)
            {
                kinds.push_back(predicate->GetPredicateType());
            }
            // For the refused cases this also checks that no half-built plan is left behind.
            EXPECT_EQ(test.m_plan, kinds);
        }
    }

    TEST_F(IndexSeekSqlTest, APredicateAnotherIndexAnsweredIsTakenLast)
    {
        IndexedEngine engine(u"Y");
        auto [table, conjuncts] = engine.PartsOf(engine.Build(u"SELECT A FROM T WHERE A IN (1, 2) AND A = 1"), u"T");
        AEIndexablePredicateList predicates;
        AEIndexUtilities::ExtractIndexablePredicates(table, conjuncts, predicates);
        FakeIndexSpec spec{u"I", {0}, {0, 1, 2}};
        FakeIndexMetadata index(spec, engine.Table("T")->GetSelectColumns());
        ETIndexUsagePlan plan;
        ASSERT_TRUE(ETIndexUsage::GetPredicateUsagePlanForIndex(table, &index, predicates, {}, plan));
        ASSERT_EQ(AE_IDXPRED_EQUALITY, plan.at(0)->GetPredicateType());
        // Marks the equality as already answered elsewhere. It is still a predicate on the key
        // column, but using it again would narrow nothing, so the IN list now comes first.
        const std::set<AEIndexablePredicate*> satisfied = {plan.at(0)};
        // The same plan object is passed a second time, so the call must replace its contents. If
        // it appended, the first entry would still be the equality.
        ASSERT_TRUE(ETIndexUsage::GetPredicateUsagePlanForIndex(table, &index, predicates, satisfied, plan));
        EXPECT_EQ(AE_IDXPRED_IN, plan.at(0)->GetPredicateType());
    }

    TEST_F(IndexSeekSqlTest, UsableIndexesLeaveOutWhatTheStatementMayNotUse)
    {
        struct Case
        {
            const char* m_name;
            // Whether the table is treated as the target of an UPDATE. Only then does
            // m_updateUsage make a difference in these cases.
            bool m_update;
            quarn_uint32 m_updateUsage;
            bool m_usable;
            std::set<quarn_uint16> m_included;
            bool m_tableBookmarks;
            // How many records are expected for the added index: one when it is offered as a
            // candidate, none when it is left out.
            size_t m_expected;
        };
        const Case cases[] = {
            {"a covering index", false, 1, true, {0, 1, 2}, false, 1},
            {"an unusable index", false, 1, false, {0, 1, 2}, false, 0},
            {"an UPDATE target with no UPDATE usage", true, 0, true, {0, 1, 2}, false, 0},
            {"an UPDATE target the index may serve", true, 1, true, {0, 1, 2}, false, 1},
            // Neither all needed columns nor table bookmarks.
            {"an index short of a needed column", false, 1, true, {0}, false, 0},
            {"the same giving table bookmarks", false, 1, true, {0}, true, 1},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.m_name);
            IndexedEngine engine(u"Y");
            auto [table, conjuncts] = engine.PartsOf(engine.Build(u"SELECT A, B FROM T WHERE A = 1"), u"T");
            // The statement is only built, not executed, so the needed columns are marked by hand.
            // With A and B needed, an index that holds column 0 alone is short of B and must be
            // able to lead back to the table through bookmarks.
            table->SetDataNeeded(0, true);
            table->SetDataNeeded(1, true);
            if (test.m_update)
            {
                // Turns the table of a SELECT into an UPDATE target, so that the cases share one
                // statement and differ in nothing but the mark and the index.
                table->MarkForUpdate();
            }
            AEIndexablePredicateList predicates;
            AEIndexUtilities::ExtractIndexablePredicates(table, conjuncts, predicates);
            FakeIndexSpec spec{u"I", {0}, test.m_included};
            spec.m_updateUsage = test.m_updateUsage;
            spec.m_usable = test.m_usable;
            spec.m_tableBookmarks = test.m_tableBookmarks;
            DSIExtIndexMetadataList& list = *table->GetIndexes();
            // The count before the addition is also the position of the new entry, which is how it
            // is found again below.
            const quarn_uint32 before = list.GetCount();
            list.AddIndexMetadata(Quarn::Support::MakeAutoPtr<FakeIndexMetadata>(spec, engine.Table("T")->GetSelectColumns()));
            const std::vector<ProspectiveIndexUsageInfo> usable =
                ETIndexUsage::GetUsableIndexes(table, true, conjuncts, predicates);
            size_t found = 0;
            for (const ProspectiveIndexUsageInfo& record : usable)
            {
                // Compares by identity, because other indexes of the table may be among the
                // candidates too. They are ignored, and a double entry for the added index would
                // show as 2.
                found += (record.GetIndex() == list.GetIndexMetadata(before)) ? 1 : 0;
            }
            EXPECT_EQ(test.m_expected, found);
        }
    }

    TEST_F(IndexSeekSqlTest, TheFilterManagerHandsBackAnsweredFiltersAndTheirOuterRelations)
    {
        // A range made of two comparisons is answered when both are.
        {
            IndexedEngine engine(u"Y");
            auto [table, conjuncts] = engine.PartsOf(engine.Build(u"SELECT A FROM T WHERE A > 1 AND A < 5"), u"T");
            // The filters below are made from the two comparisons separately, so the test depends
            // on the condition having been split.
            ASSERT_EQ(2u, conjuncts.size());
            ETPushDownContainer container(nullptr);
            ETPushDownFilter first(conjuncts[0]);
            ETPushDownFilter second(conjuncts[1]);
            container.AddFilter(&first);
            container.AddFilter(&second);
            {
                // The inner block ends the life of the manager before the filters and the
                // container are checked. Both are declared outside it, since the manager works on
                // them until its end.
                PushedDownFilterManager manager(table, &container);
                // The two comparisons on A are joined into one range, which is why two filters
                // give a single predicate.
                ASSERT_EQ(1u, manager.GetIndexablePredicates().size());
                AEIndexablePredicate* range = manager.GetIndexablePredicates()[0].Get();
                EXPECT_EQ(AE_IDXPRED_RANGE, range->GetPredicateType());
                manager.AddSatisfiedBooleanExpression(conjuncts[0]);
                // Answering A > 1 alone leaves A < 5 open. If the range counted as done here, a
                // row with A = 7 could slip through.
                EXPECT_FALSE(manager.IsIndexablePredicateFullySatisfied(range));
                manager.AddSatisfiedBooleanExpression(conjuncts[1]);
                EXPECT_TRUE(manager.IsIndexablePredicateFullySatisfied(range));
                EXPECT_EQ(1u, manager.GetSatisfiedIndexablePredicates().count(range));
            }
            EXPECT_TRUE(first.IsPushedDown());
            EXPECT_TRUE(second.IsPushedDown());
            // Neither comparison refers to another table, so answering them creates no dependency.
            EXPECT_TRUE(container.GetSubtreeDependencies().empty());
        }
        // A prefix that still needs its LIKE is only partly answered by a seek.
        {
            IndexedEngine engine(u"Y");
            auto [table, conjuncts] = engine.PartsOf(engine.Build(u"SELECT A FROM T WHERE B LIKE 'G%a'"), u"T");
            ETPushDownContainer container(nullptr);
            ETPushDownFilter like(conjuncts.at(0));
            container.AddFilter(&like);
            {
                PushedDownFilterManager manager(table, &container);
                ASSERT_EQ(1u, manager.GetIndexablePredicates().size());
                AEIndexablePredicate* prefix = manager.GetIndexablePredicates()[0].Get();
                // This time the seek is reported by its predicate. The prefix G finds Gina, Gus
                // and Gil, but only Gina also ends in a, so the LIKE itself is not answered.
                manager.UpdateSatisfiedIndexablePredicates({prefix});
                EXPECT_EQ(1u, manager.GetPartiallySatisfiedIndexablePredicates().count(prefix));
                EXPECT_TRUE(manager.GetSatisfiedBooleanExprs().empty());
            }
            // The filter stays with its owner, who must still apply the LIKE to the rows the seek
            // returns.
            EXPECT_FALSE(like.IsPushedDown());
        }
        // A correlated filter: the outer table becomes a dependency.
        {
            IndexedEngine engine(u"Y");
            // The statement is kept in a variable because the outer table is looked up in the same
            // tree later, and the dependency is compared by node address.
            AEStatement* statement = engine.Build(u"SELECT C FROM U WHERE EXISTS (SELECT * FROM T WHERE T.A = U.C)");
            auto [table, conjuncts] = engine.PartsOf(statement, u"T");
            ETPushDownContainer container(nullptr);
            ETPushDownFilter correlated(conjuncts.at(0));
            container.AddFilter(&correlated);
            {
                PushedDownFilterManager manager(table, &container);
                manager.UpdateSatisfiedBooleanExpressions({conjuncts.at(0)});
            }
            EXPECT_TRUE(correlated.IsPushedDown());
            // The filter on T reads U.C, so whoever placed the filter has to know that this part
            // of the tree now depends on the current row of U.
            EXPECT_EQ((std::set<AERelationalExpr*>{IndexedEngine::TableOf(statement, u"U")}),
                      container.GetSubtreeDependencies());
        }
        // No filters: nothing listed, nothing handed back.
        {
            IndexedEngine engine(u"Y");
            // PartsOf would find nothing here, as a query without a WHERE has no selection above
            // its table.
            AETable* table = IndexedEngine::TableOf(engine.Build(u"SELECT A FROM T"), u"T");
            ETPushDownContainer container(nullptr);
            {
                PushedDownFilterManager manager(table, &container);
                EXPECT_TRUE(manager.GetPushedDownBooleanExprs().empty());
                EXPECT_TRUE(manager.GetIndexablePredicates().empty());
            }
            EXPECT_TRUE(container.GetSubtreeDependencies().empty());
        }
    }

    TEST_F(IndexSeekSqlTest, AnIndexThatGivesTableBookmarksReadsTheTableThroughThem)
    {
        IndexedEngine engine(u"Y");
        const std::vector<ETNodeType> types = engine.NodeTypes(u"SELECT X FROM V WHERE X = 1");
        EXPECT_TRUE(IndexedEngine::Has(types, ET_NT_INDEXED_TABLE));
        EXPECT_TRUE(IndexedEngine::Has(types, ET_NT_INDEX_BOOKMARK_SOURCE));
        EXPECT_FALSE(IndexedEngine::Has(types, ET_NT_TABLE));
        // The seek answers the filter.
        EXPECT_FALSE(IndexedEngine::Has(types, ET_NT_SELECT));
        EXPECT_EQ((std::vector<std::string>{"1"}), engine.SortedRows(u"SELECT X FROM V WHERE X = 1"));
        // X = 1 is in the first row, whose bookmark is 0. The single entry also shows that
        // NodeTypes, which made a tree for the same query before, read no row, and that the row
        // with X = 2 was not fetched.
        EXPECT_EQ((std::vector<quarn_int64>{0}), engine.Table("V")->m_bookmarksRead);
    }

    TEST_F(IndexSeekSqlTest, TwoIndexesIntersectTheirBookmarksTheLowerRankedSourceFirst)
    {
        IndexedEngine engine(u"Y");
        const std::vector<ETNodeType> types = engine.NodeTypes(u"SELECT A, B, C FROM W WHERE A = 2 AND B = 20");
        EXPECT_FALSE(IndexedEngine::Has(types, ET_NT_SELECT));
        // Both conditions are equalities on keys of different indexes. Each index yields the
        // bookmarks for its own condition, and a table row is read only when its bookmark is in
        // both sets.
        ETNode* intersection = engine.Find(ET_NT_BOOKMARK_SOURCE_INTERSECTION);
        ASSERT_NE(nullptr, intersection);
        EXPECT_EQ(ET_NT_INDEXED_TABLE, engine.Find(ET_NT_INDEXED_TABLE)->GetNodeType());
        // WA ranks first (its bookmarks are sorted): its source is the second
        // operand, read as it is; WB's unsorted bookmarks are sorted first.
        ETNode* first = intersection->GetChild(0);
        // These checks end the test when they fail, because the lines after them go on to children
        // and casts that make sense for this node type alone.
        ASSERT_EQ(ET_NT_SORTED_BOOKMARK_SOURCE, first->GetNodeType());
        ASSERT_EQ(ET_NT_INDEX_BOOKMARK_SOURCE, first->GetChild(0)->GetNodeType());
        ETNode* second = intersection->GetChild(1);
        ASSERT_EQ(ET_NT_INDEX_BOOKMARK_SOURCE, second->GetNodeType());
        // Expects a node already known to be an index bookmark source, as the cast is not checked.
        // The first GetIndex gives the engine's index node, the second the data source's index
        // with its metadata.
        auto indexName = [](ETNode* in_source) {
            return QuarnAETreeTest::Narrow(
                static_cast<ETIndexBookmarkSource*>(in_source)->GetIndex()->GetIndex()->GetMetadata()->GetName());
        };
        EXPECT_EQ("WB", indexName(first->GetChild(0)));
        EXPECT_EQ("WA", indexName(second));

        // Row 2 alone holds A = 2 and B = 20 (r mod 4 = 2, r mod 3 = 2).
        EXPECT_EQ((std::vector<std::string>{"2,20,2"}), engine.SortedRows(u"SELECT A, B, C FROM W WHERE A = 2 AND B = 20"));
        // A = 1 holds in rows 1, 5 and 9, B = 10 in rows 1, 4, 7 and 10, so the intersection
        // leaves row 1. C is in neither index, so C < 5 has to be tested on the row read from the
        // table.
        EXPECT_EQ((std::vector<std::string>{"1,10,1"}),
                  engine.SortedRows(u"SELECT A, B, C FROM W WHERE A = 1 AND B = 10 AND C < 5"));
    }

    TEST_F(IndexSeekSqlTest, AKeyUpdatingUpdateCollectsItsBookmarksBeforeTheFirstWrite)
    {
        struct Case
        {
            const char16_t* m_sql;
            // Whether the bookmarks must be gathered before writing starts. Writing A while the
            // index on A is still being walked would move entries under the walk, so a row could
            // be skipped or met again.
            bool m_collected;
        };
        const Case cases[] = {
            {u"UPDATE W SET A = A + 10 WHERE A = 2", true},
            // C is no key: the bookmarks stream as the rows are written.
            {u"UPDATE W SET C = 0 WHERE A = 2", false},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            IndexedEngine engine(u"Y");
            // Rows 2, 6 and 10 have A = 2. The count is taken first, because the counters and
            // bookmarks checked below are filled by this run.
            EXPECT_EQ(3u, engine.RunCount(test.m_sql));
            EXPECT_EQ(test.m_collected, nullptr != engine.FindInStatement(ET_NT_CACHED_BOOKMARK_SOURCE));
            ASSERT_NE(nullptr, engine.FindInStatement(ET_NT_INDEXED_TABLE));
            IndexedMemoryTable* table = engine.Table("W");
            // Each matching row is read once and in table order, in both cases, so collecting the
            // bookmarks changes neither which rows are read nor their sequence.
            EXPECT_EQ((std::vector<quarn_int64>{2, 6, 10}), table->m_bookmarksRead);
            // Three entries and the move that found no fourth.
            EXPECT_EQ(4, table->m_counters.m_moves);
            // With collecting, all four moves happen before the first row is written. With
            // streaming, one move finds row 2, that row is written, and the other three moves
            // follow.
            EXPECT_EQ(test.m_collected ? 4 : 1, table->m_movesAtFirstWrite);
        }
    }

    TEST_F(IndexSeekSqlTest, AKeyUpdateNoIndexCanCollectBookmarksForIsRefused)
    {
        // The only index of the table holds every column and fits no filter:
        // a whole-index read would walk the key the UPDATE changes.
        IndexedEngine engine(u"Y");
        // Holding both columns makes the index a candidate for reading the whole table, although
        // no condition can be used for a seek.
        FakeIndexSpec spec{u"ZA", {0}, {0, 1}};
        spec.m_tableBookmarks = true;
        spec.m_keepsBookmarkOrder = true;
        spec.m_updateUsage = 1 | 2;
        engine.AddIndexedTable(new IndexedMemoryTable(u"Z", {{u"A", SQL_INTEGER}, {u"B", SQL_INTEGER}},
                                                      {{quarn_int64(1), quarn_int64(2)}}, {spec}));
        try
        {
            // There is no WHERE, so no seek can supply bookmarks to collect, and A is the key the
            // statement changes.
            engine.RunCount(u"UPDATE Z SET A = 5");
            ADD_FAILURE() << "no error";
        }
        catch (const QRInvalidOperationException& e)
        {
            // The exception type alone could come from elsewhere, so its first parameter is
            // checked as well; it names the operation that refused.
            std::string parameter;
            e.GetParameterTexts().at(0).GetAsAnsiString(parameter);
            EXPECT_EQ("MaterializeTable", parameter);
        }
        // A column that is no key updates through a plain table read.
        EXPECT_EQ(1u, engine.RunCount(u"UPDATE Z SET B = 5"));
    }

    // Conditions that cannot extend the seek can still be tested on the index's own columns,
    // before the table row is fetched. This works here because SA holds B.
    TEST_F(IndexSeekSqlTest, ScreeningConditionsAreAndedTheLaterFirstAndAnsweredByTheSource)
    {
        IndexedEngine engine(u"Y");
        const char16_t* sql = u"SELECT B, D FROM S WHERE A = 1 AND B > 'a' AND B LIKE '%x%'";
        const std::vector<ETNodeType> types = engine.NodeTypes(sql);
        EXPECT_FALSE(IndexedEngine::Has(types, ET_NT_SELECT));
        // SA gives unsorted bookmarks: they are sorted; both conditions on B
        // screen the index rows.
        ETNode* sorted = engine.Find(ET_NT_SORTED_BOOKMARK_SOURCE);
        ASSERT_NE(nullptr, sorted);
        // The child of the sorting node is the index bookmark source. Its second child is the
        // screening predicate, and it would have just one child if no condition had been screened.
        ASSERT_EQ(2u, sorted->GetChild(0)->GetChildCount());
        EXPECT_EQ(ET_NT_AND, sorted->GetChild(0)->GetChild(1)->GetNodeType());
        // The seek leaves the five rows with A = 1. The LIKE drops zoo, the NULL in B drops its
        // row, and ax, box and xx are also greater than a. The NULL in D does no harm, since no
        // condition reads D.
        EXPECT_EQ((std::vector<std::string>{"ax,2", "box,0", "xx,NULL"}), engine.SortedRows(sql));

        // Built directly in either order, the later condition is the left operand.
        AEStatement* statement = engine.Build(sql);
        auto [table, conjuncts] = engine.PartsOf(statement, u"S");
        AEBooleanExpr* like = nullptr;
        // The seek condition A = 1 is a comparison too. The loop overwrites this pointer with each
        // comparison it meets, so the last one in the conjunct list is kept.
        AEBooleanExpr* comparison = nullptr;
        for (AEBooleanExpr* conjunct : conjuncts)
        {
            (AE_NT_BX_LIKE == conjunct->GetNodeType() ? like : comparison) = conjunct;
        }
        ASSERT_NE(nullptr, like);
        ASSERT_NE(nullptr, comparison);
        // The list in the order passed in, with the node type expected as the left operand. The
        // second entry of the list must come out on the left: like for the first order, the
        // comparison for the second.
        const std::pair<std::vector<AEBooleanExpr*>, ETNodeType> orders[] = {
            {{comparison, like}, ET_NT_LIKE_PREDICATE},
            {{like, comparison}, ET_NT_COMPARISON},
        };
        for (const auto& [list, left] : orders)
        {
            // Declared before the predicate, so it is destroyed after it.
            Quarn::Support::AutoPtr<ETIndex> index;
            Quarn::Support::AutoPtr<ETScreeningPredicate> predicate = engine.Screen(statement, table, list, index);
            // Ends the test if there is no AND, because the next line takes its left child.
            ASSERT_EQ(ET_NT_AND, predicate->GetBooleanExpr()->GetNodeType());
            EXPECT_EQ(left, predicate->GetBooleanExpr()->GetChild(0)->GetNodeType());
        }
        Quarn::Support::AutoPtr<ETIndex> index;
        // An empty list is an error and not a predicate that is true for every row, so callers
        // must check for conditions before asking for screening.
        EXPECT_THROW(engine.Screen(statement, table, {}, index), QRInvalidArgumentException);
    }
}
}
