// The order-dependent kinds become the nodes that deliver their order: one
// sort where an order asked from above can be served below, duplicate
// removal by sorting every column, UNION as duplicate removal over UNION
// ALL, and a VALUES row as a constant table.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"
#include "Relational/RelationalTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "Support/IWarningListener.h"

namespace QuarnETreeTest
{
namespace
{
    // Materializes sorts, DISTINCT, unions and a VALUES row, and checks where sort nodes appear in
    // the result and which rows come out. The fixture supplies the table, wraps operands in a sort
    // and reads a node from opening to closing into one flat list of values, so an expected list
    // shows row order and column order at once. Node shapes are tested as well as values, because
    // a needless second sort would deliver the same rows.
    class SortKindsExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit SortKindsExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    // Accepts diagnostics and drops them, for tests that look at nodes and rows alone.
    class SortKindsListener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic&) override {}
    };

    class ETQuarnMaterializerSortTest : public ::testing::Test
    {
    protected:
        // Runs before each test body, so the executor has its listener by the time anything is
        // materialized.
        void SetUp() override { m_executor.SetWarningListener(&m_listener); }

        /// A table of three BIGINT columns and three rows (row r, column c holds r * 10 + c).
        static Support::AutoPtr<AERelationalExpr> NewTable(AETable** out_table = nullptr)
        {
            Support::SharedPtr<QuarnRelationalTest::FakeTable> data(new QuarnRelationalTest::FakeTable(3, 3));
            AETable* table = new AETable(Support::SharedPtr<DSIExtResultSet>(data.Get()));
            // The table is returned as a general relation, so this pointer is how a test can still
            // build columns over it after handing it on.
            if (nullptr != out_table)
            {
                *out_table = table;
            }
            return Support::AutoPtr<AERelationalExpr>(table);
        }

        // Wraps the operand, which it takes over, in a sort by the given keys. Keys are column
        // positions counted from zero, and false in a key stands for descending.
        static Support::AutoPtr<AERelationalExpr> SortOf(Support::AutoPtr<AERelationalExpr> in_operand, AESortSpecs in_specs)
        {
            return Support::AutoPtr<AERelationalExpr>(
                new AESort(std::move(in_operand), Support::AutoPtr<AESortSpecs>(new AESortSpecs(in_specs)), 0));
        }

        /// Every row's values, column after column.
        static std::vector<quarn_int64> ReadAll(ETRelationalExpr& io_node)
        {
            // Opens and closes the node itself, so callers pass a node that is not open.
            io_node.Open(ETRelationalExpr::Context());
            Support::AutoPtr<Support::SqlTypeMetadata> type(QuarnRelationalTest::TypeFactoryGuard::NewType(SQL_BIGINT));
            ETDataRequest request(type.Get(), false);
            std::vector<quarn_int64> values;
            while (io_node.Move(QuarnRelationalTest::MoveOf(DSI::DSI_DIR_NEXT)))
            {
                for (quarn_uint16 c = 0; c < io_node.GetColumnCount(); ++c)
                {
                    // The same data object receives every value, so the mark left by a NULL is
                    // cleared before the next value is retrieved.
                    request.GetSqlData()->SetNull(false);
                    io_node.RetrieveData(c, request);
                    // NULL is written as -1, which cannot be mistaken for table data, as that runs
                    // from 0 to 22.
                    values.push_back(request.GetSqlData()->IsNull() ? -1 : QuarnRelationalTest::BigIntOf(request.GetSqlData()));
                }
            }
            io_node.Close();
            return values;
        }

        QuarnRelationalTest::TypeFactoryGuard m_factory;
        QuarnAETreeTest::FakeContext* m_context = new QuarnAETreeTest::FakeContext();
        SortKindsExecutorContext m_executor{m_context};
        SortKindsListener m_listener;
        ETQuarnMaterializer m_materializer{&m_executor};
    };

    TEST_F(ETQuarnMaterializerSortTest, AnOrderOverATableIsOneSortOverItAndARepeatedKeyCountsOnce)
    {
        AETable* table = nullptr;
        // Column 1 is named twice, first descending and then ascending. The first mention decides,
        // since rows that tie on column 1 tie on its repetition too, so the row with 21 in that
        // column comes first.
        Support::AutoPtr<AERelationalExpr> sort =
            SortOf(NewTable(&table), AESortSpecs{AESortSpec{1, false}, AESortSpec{1, true}});
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(sort.Get(), nullptr);
        ASSERT_EQ(ET_NT_SORT, node->GetNodeType());
        EXPECT_EQ(ET_NT_TABLE, node->GetChild(0)->GetNodeType());
        EXPECT_EQ(node.Get(), sort->GetMaterializedRelationalExpr());
        EXPECT_EQ((std::vector<quarn_int64>{20, 21, 22, 10, 11, 12, 0, 1, 2}), ReadAll(*node));
    }

    TEST_F(ETQuarnMaterializerSortTest, AnOrderDirectlyOverDistinctIsServedByTheDistinctsOwnSort)
    {
        // ORDER BY c1 DESC over DISTINCT: the distinct sorts (c1 DESC, c0, c2)
        // and no second sort is made.
        Support::AutoPtr<AERelationalExpr> direct = SortOf(
            Support::AutoPtr<AERelationalExpr>(new AEDistinct(NewTable())), AESortSpecs{AESortSpec{1, false}});
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(direct.Get(), nullptr);
        // Duplicate removal needs equal rows next to each other, which any sort over all columns
        // gives. Putting the requested column first among the keys therefore serves both purposes,
        // and the distinct node itself ends up on top.
        ASSERT_EQ(ET_NT_DISTINCT_MOVE, node->GetNodeType());
        ASSERT_EQ(ET_NT_SORT, node->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_TABLE, node->GetChild(0)->GetChild(0)->GetNodeType());
        EXPECT_EQ((std::vector<quarn_int64>{20, 21, 22, 10, 11, 12, 0, 1, 2}), ReadAll(*node));

        // A projection between them stops the request: two sorts.
        AETable* table = nullptr;
        Support::AutoPtr<AERelationalExpr> distinct(new AEDistinct(NewTable(&table)));
        Support::AutoPtr<AEValueList> list(new AEValueList());
        // Table column 2 becomes column 0 of the projection, and the sort key below counts in the
        // projection's columns.
        list->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(table, 2)));
        Support::AutoPtr<AERelationalExpr> projected = SortOf(
            Support::AutoPtr<AERelationalExpr>(new AEProject(std::move(distinct), std::move(list))),
            AESortSpecs{AESortSpec{0, false}});
        // From the top: the requested sort, the projection, the duplicate removal and the sort
        // that it needs for itself.
        Support::AutoPtr<ETRelationalExpr> twice = m_materializer.MaterializeRelationalExpr(projected.Get(), nullptr);
        ASSERT_EQ(ET_NT_SORT, twice->GetNodeType());
        ASSERT_EQ(ET_NT_PROJECT, twice->GetChild(0)->GetNodeType());
        ASSERT_EQ(ET_NT_DISTINCT_MOVE, twice->GetChild(0)->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_SORT, twice->GetChild(0)->GetChild(0)->GetChild(0)->GetNodeType());
    }

    TEST_F(ETQuarnMaterializerSortTest, UnionRemovesDuplicatesBySortingItsUnionAllAndUnionAllKeepsEveryRow)
    {
        ICoercionHandler* handler = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
        AEUnion all(handler, NewTable(), NewTable(), true);
        Support::AutoPtr<ETRelationalExpr> kept = m_materializer.MaterializeRelationalExpr(&all, nullptr);
        ASSERT_EQ(ET_NT_UNION_ALL, kept->GetNodeType());
        // Two tables of three rows and three columns give 18 values, so the repeated rows of the
        // second table are all kept.
        EXPECT_EQ(18u, ReadAll(*kept).size());

        AEUnion distinct(handler, NewTable(), NewTable(), false);
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(&distinct, nullptr);
        // Both inputs hold the same rows, so they must be joined before duplicates are removed:
        // the UNION ALL lies at the bottom and the sort brings each pair of equal rows together.
        ASSERT_EQ(ET_NT_DISTINCT_MOVE, node->GetNodeType());
        ASSERT_EQ(ET_NT_SORT, node->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_UNION_ALL, node->GetChild(0)->GetChild(0)->GetNodeType());
        // One algebra node became three execution nodes, and the one recorded for it must be the
        // topmost, the one that delivers the finished rows.
        EXPECT_EQ(node.Get(), distinct.GetMaterializedRelationalExpr());
        // Six rows shrink to three. No order was asked for; the ascending one comes from the sort
        // used to find duplicates.
        EXPECT_EQ((std::vector<quarn_int64>{0, 1, 2, 10, 11, 12, 20, 21, 22}), ReadAll(*node));
    }

    TEST_F(ETQuarnMaterializerSortTest, AValuesRowIsAConstantTableOfOneRow)
    {
        Support::SharedPtr<AEValueList> row(new AEValueList());
        row->AddNode(Support::SharedPtr<AEValueExpr>(new AENull()));
        row->AddNode(Support::SharedPtr<AEValueExpr>(new AENull()));
        AETableConstructor values(row);
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(&values, nullptr);
        ASSERT_EQ(ET_NT_TABLE_CONSTRUCTOR, node->GetNodeType());
        quarn_uint64 count = 0;
        // The row count is available before the node is opened; the return value says whether it
        // is known and the argument receives it.
        EXPECT_TRUE(node->GetRowCount(count));
        EXPECT_EQ(1u, count);
        // One row of two columns, both NULL, which ReadAll writes as -1.
        EXPECT_EQ((std::vector<quarn_int64>{-1, -1}), ReadAll(*node));
        EXPECT_EQ(8, node->GetBookmarkSize());
    }
}
}
