// Joins and cross joins become execution-tree joins: a nested-block join
// under a conditioned join when the operands are independent and something of
// the condition is left, a nested-loop join when nothing is left or the inner
// operand reads the outer one (whether or not it took a conjunct), and the
// columns above a join read through it. The key search finds the equalities
// between the two sides that a hash can partition both inputs by.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"
#include "Relational/RelationalTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/ETJoin.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/Materializer/HHInfoCreator.h"

namespace QuarnETreeTest
{
namespace
{
    class JoinExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit JoinExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    /// Reports the inner table as reading a value of the outer one, as a
    /// correlated index seek would, without taking any conjunct.
    class DependentTableMaterializer : public ETQuarnMaterializer
    {
    public:
        using ETQuarnMaterializer::ETQuarnMaterializer;

        Support::AutoPtr<ETRelationalExpr> MaterializeTable(AETable* in_node, IPushDownContainer* in_container) override
        {
            if ((in_node == m_dependent) && (nullptr != in_container))
            {
                in_container->AddSubtreeDependency(m_outer);
            }
            return ETQuarnMaterializer::MaterializeTable(in_node, in_container);
        }

        AETable* m_dependent = nullptr;
        AETable* m_outer = nullptr;
    };

    class ETJoinMaterializerTest : public ::testing::Test
    {
    protected:
        /// A table of three BIGINT columns and three rows (r * 10 + c).
        static Support::AutoPtr<AERelationalExpr> NewTable()
        {
            Support::SharedPtr<QuarnRelationalTest::FakeTable> table(new QuarnRelationalTest::FakeTable(3, 3));
            return Support::AutoPtr<AERelationalExpr>(new AETable(Support::SharedPtr<DSIExtResultSet>(table.Get())));
        }

        static Support::AutoPtr<AEValueList> ListOf(AENamedRelationalExpr* in_table, quarn_uint16 in_column)
        {
            Support::AutoPtr<AEValueList> list(new AEValueList());
            list->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(in_table, in_column)));
            return list;
        }

        /// NOT (column IS NULL): true on every row of the fake tables.
        static Support::AutoPtr<AEBooleanExpr> NotNull(AENamedRelationalExpr* in_table, quarn_uint16 in_column)
        {
            return Support::AutoPtr<AEBooleanExpr>(
                new AENot(Support::AutoPtr<AEBooleanExpr>(new AENullPredicate(ListOf(in_table, in_column)))));
        }

        Support::AutoPtr<AEBooleanExpr> Compare(QRComparisonType in_type, AENamedRelationalExpr* in_left,
                                                quarn_uint16 in_leftColumn, AENamedRelationalExpr* in_right,
                                                quarn_uint16 in_rightColumn)
        {
            return Support::AutoPtr<AEBooleanExpr>(new AEComparison(
                m_context, in_type, ListOf(in_left, in_leftColumn), ListOf(in_right, in_rightColumn)));
        }

        /// Gives a conditioned join the memory its scope would, and reads
        /// the first column of every row.
        static std::vector<quarn_int64> Run(ETRelationalExpr& io_join, quarn_uint16 in_column)
        {
            if (ET_NT_CONDITIONED_JOIN == io_join.GetNodeType())
            {
                ETConditionedJoin& join = static_cast<ETConditionedJoin&>(io_join);
                join.AssignMemory(join.GetMinimumMemory() + 4096);
            }
            io_join.Open(ETRelationalExpr::Context());
            std::vector<quarn_int64> values = QuarnRelationalTest::ReadColumn(io_join, in_column);
            io_join.Close();
            return values;
        }

        QuarnRelationalTest::TypeFactoryGuard m_factory;
        QuarnAETreeTest::FakeContext* m_context = new QuarnAETreeTest::FakeContext();
        JoinExecutorContext m_executor{m_context};
        ETQuarnMaterializer m_materializer{&m_executor};
    };

    TEST_F(ETJoinMaterializerTest, TheJoinKindFollowsWhatIsLeftOfTheCondition)
    {
        struct Case
        {
            AEJoinType m_type;
            bool m_condition;
            ETNodeType m_expected;
            size_t m_rows;
        };
        // B.c1 IS NOT NULL holds on every row, so the conditions keep every pair.
        const Case cases[] = {
            {AE_INNER_JOIN, true, ET_NT_CONDITIONED_JOIN, 9},      {AE_LEFT_OUTER_JOIN, true, ET_NT_CONDITIONED_JOIN, 9},
            {AE_RIGHT_OUTER_JOIN, true, ET_NT_CONDITIONED_JOIN, 9}, {AE_FULL_OUTER_JOIN, true, ET_NT_CONDITIONED_JOIN, 9},
            {AE_INNER_JOIN, false, ET_NT_CROSS_JOIN, 9},           {AE_LEFT_OUTER_JOIN, false, ET_NT_LEFT_OUTER_JOIN, 9},
            {AE_RIGHT_OUTER_JOIN, false, ET_NT_RIGHT_OUTER_JOIN, 9}, {AE_FULL_OUTER_JOIN, false, ET_NT_FULL_OUTER_JOIN, 9},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::to_string(test.m_type) + (test.m_condition ? " with a condition" : " without"));
            Support::AutoPtr<AERelationalExpr> a = NewTable();
            Support::AutoPtr<AERelationalExpr> b = NewTable();
            AENamedRelationalExpr* bTable = b->GetAsNamedRelationalExpr();
            AEJoin join(test.m_type, std::move(a), std::move(b));
            if (test.m_condition)
            {
                join.SetJoinCond(NotNull(bTable, 1));
            }
            Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(&join, nullptr);
            ASSERT_EQ(test.m_expected, node->GetNodeType());
            EXPECT_EQ(static_cast<void*>(node.Get()), join.GetMaterializedRelationalExpr());
            EXPECT_EQ(6, node->GetColumnCount());
            if (test.m_condition)
            {
                // The whole condition stays with the join node.
                ETConditionedJoin* conditioned = static_cast<ETConditionedJoin*>(node.Get());
                ASSERT_EQ(3u, conditioned->GetChildCount());
                EXPECT_EQ(ET_NT_NOT, conditioned->GetChild(2)->GetNodeType());
            }
            else if (AE_FULL_OUTER_JOIN == test.m_type)
            {
                // An outer join without a condition keeps an always-true one.
                EXPECT_EQ(ET_NT_BOOLEAN_TRUE, static_cast<ETFullOuterJoin*>(node.Get())->GetCondition()->GetNodeType());
            }
            else if (AE_INNER_JOIN != test.m_type)
            {
                EXPECT_EQ(ET_NT_BOOLEAN_TRUE, static_cast<ETLeftOuterJoin*>(node.Get())->GetCondition()->GetNodeType());
            }
            // Column 4 is B.c1: 1, 11, 21 for every row of A.
            std::vector<quarn_int64> values = Run(*node, 4);
            EXPECT_EQ(test.m_rows, values.size());
            std::sort(values.begin(), values.end());
            EXPECT_EQ((std::vector<quarn_int64>{1, 1, 1, 11, 11, 11, 21, 21, 21}), values);
        }
    }

    TEST_F(ETJoinMaterializerTest, ACrossJoinIsABlockJoinWithoutCondition)
    {
        AECrossJoin cross(NewTable(), NewTable());
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(&cross, nullptr);
        ASSERT_EQ(ET_NT_CONDITIONED_JOIN, node->GetNodeType());
        EXPECT_EQ(2u, node->GetChildCount());
        EXPECT_EQ(static_cast<void*>(node.Get()), cross.GetMaterializedRelationalExpr());
        std::vector<quarn_int64> values = Run(*node, 0);
        std::sort(values.begin(), values.end());
        EXPECT_EQ((std::vector<quarn_int64>{0, 0, 0, 10, 10, 10, 20, 20, 20}), values);
    }

    TEST_F(ETJoinMaterializerTest, AnInnerOperandThatReadsTheOuterOneIsJoinedByNestedLoopsEvenWithoutAConjunct)
    {
        // The inner table reads the outer one (as a correlated seek would)
        // but took none of the ON condition: the inner operand must be read
        // again for every outer row.
        for (const bool withCondition : {true, false})
        {
            SCOPED_TRACE(withCondition ? "with a condition" : "without one");
            DependentTableMaterializer materializer(&m_executor);
            Support::AutoPtr<AERelationalExpr> a = NewTable();
            Support::AutoPtr<AERelationalExpr> b = NewTable();
            materializer.m_outer = a->GetAsTable();
            materializer.m_dependent = b->GetAsTable();
            AENamedRelationalExpr* bTable = b->GetAsNamedRelationalExpr();
            AEJoin join(AE_INNER_JOIN, std::move(a), std::move(b));
            if (withCondition)
            {
                join.SetJoinCond(NotNull(bTable, 1));
            }
            Support::AutoPtr<ETRelationalExpr> node = materializer.MaterializeRelationalExpr(&join, nullptr);
            EXPECT_EQ(withCondition ? ET_NT_INNER_JOIN : ET_NT_CROSS_JOIN, node->GetNodeType());
            EXPECT_EQ(9u, Run(*node, 4).size());
        }
        DependentTableMaterializer materializer(&m_executor);
        Support::AutoPtr<AERelationalExpr> a = NewTable();
        Support::AutoPtr<AERelationalExpr> b = NewTable();
        materializer.m_outer = a->GetAsTable();
        materializer.m_dependent = b->GetAsTable();
        AECrossJoin cross(std::move(a), std::move(b));
        Support::AutoPtr<ETRelationalExpr> node = materializer.MaterializeRelationalExpr(&cross, nullptr);
        EXPECT_EQ(ET_NT_CROSS_JOIN, node->GetNodeType());
    }

    TEST_F(ETJoinMaterializerTest, ColumnsAboveAJoinReadThroughIt)
    {
        // SELECT B.c2, A.c1 over A JOIN B ON B.c1 IS NOT NULL, the join
        // itself the left operand of a cross join with C.
        Support::AutoPtr<AERelationalExpr> a = NewTable();
        Support::AutoPtr<AERelationalExpr> b = NewTable();
        AENamedRelationalExpr* aTable = a->GetAsNamedRelationalExpr();
        AENamedRelationalExpr* bTable = b->GetAsNamedRelationalExpr();
        Support::AutoPtr<AERelationalExpr> join(
            new AEJoin(AE_LEFT_OUTER_JOIN, std::move(a), std::move(b), NotNull(bTable, 1)));
        Support::AutoPtr<AERelationalExpr> cross(new AECrossJoin(NewTable(), std::move(join)));
        Support::AutoPtr<AEValueList> select(new AEValueList());
        select->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(bTable, 2)));
        select->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(aTable, 1)));
        AEProject* project = new AEProject(std::move(cross), std::move(select));
        AEQuery query{Support::AutoPtr<AEQueryOperation>(project)};
        m_executor.SetCurrentlyMaterializingStatement(&query);
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(project, nullptr);
        m_executor.SetCurrentlyMaterializingStatement(nullptr);
        ASSERT_EQ(ET_NT_PROJECT, node->GetNodeType());
        ETConditionedJoin* outer = static_cast<ETConditionedJoin*>(node->GetChild(0));
        ASSERT_EQ(ET_NT_CONDITIONED_JOIN, outer->GetNodeType());
        outer->AssignMemory(outer->GetMinimumMemory() + 4096);
        ETConditionedJoin* inner = static_cast<ETConditionedJoin*>(outer->GetChild(1));
        ASSERT_EQ(ET_NT_CONDITIONED_JOIN, inner->GetNodeType());
        inner->AssignMemory(inner->GetMinimumMemory() + 4096);
        node->Open(ETRelationalExpr::Context());
        std::vector<quarn_int64> bValues = QuarnRelationalTest::ReadColumn(*node, 0);
        node->Reset();
        std::vector<quarn_int64> aValues = QuarnRelationalTest::ReadColumn(*node, 1);
        node->Close();
        std::sort(bValues.begin(), bValues.end());
        std::sort(aValues.begin(), aValues.end());
        std::vector<quarn_int64> expectedB;
        std::vector<quarn_int64> expectedA;
        for (quarn_int64 v : {2, 12, 22})
        {
            expectedB.insert(expectedB.end(), 9, v);
        }
        for (quarn_int64 v : {1, 11, 21})
        {
            expectedA.insert(expectedA.end(), 9, v);
        }
        EXPECT_EQ(expectedB, bValues);
        EXPECT_EQ(expectedA, aValues);
    }

    TEST_F(ETJoinMaterializerTest, TheKeySearchTakesEqualitiesBetweenTheTwoSidesOnly)
    {
        Support::AutoPtr<AERelationalExpr> a = NewTable();
        Support::AutoPtr<AERelationalExpr> b = NewTable();
        AENamedRelationalExpr* aTable = a->GetAsNamedRelationalExpr();
        AENamedRelationalExpr* bTable = b->GetAsNamedRelationalExpr();
        auto and2 = [](Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right) {
            return Support::AutoPtr<AEBooleanExpr>(new AEAnd(std::move(in_left), std::move(in_right)));
        };
        auto columnOf = [](AEValueExpr* in_value) { return static_cast<AEColumn*>(in_value); };
        std::vector<AEValueExpr*> left;
        std::vector<AEValueExpr*> right;
        std::vector<AEComparison*> comparisons;

        // (B.c0 = A.c0 AND A.c1 < B.c1) AND (A.c1 = A.c2 AND (B.c2 IS NOT NULL AND A.c2 = B.c2))
        Support::AutoPtr<AEBooleanExpr> condition = and2(
            and2(Compare(QR_COMP_EQ, bTable, 0, aTable, 0), Compare(QR_COMP_LT, aTable, 1, bTable, 1)),
            and2(Compare(QR_COMP_EQ, aTable, 1, aTable, 2),
                 and2(NotNull(bTable, 2), Compare(QR_COMP_EQ, aTable, 2, bTable, 2))));
        HHInfoCreator::Create(nullptr, a.Get(), b.Get(), condition.Get(), left, right, comparisons);
        ASSERT_EQ(2u, left.size());
        ASSERT_EQ(2u, right.size());
        ASSERT_EQ(2u, comparisons.size());
        // Right conjuncts are met first; the left operand's value goes first
        // in a pair whichever side of the comparison it was written on.
        EXPECT_EQ(aTable, columnOf(left[0])->GetNamedRelationalExpr());
        EXPECT_EQ(2, columnOf(left[0])->GetColumnNum());
        EXPECT_EQ(bTable, columnOf(right[0])->GetNamedRelationalExpr());
        EXPECT_EQ(aTable, columnOf(left[1])->GetNamedRelationalExpr());
        EXPECT_EQ(0, columnOf(left[1])->GetColumnNum());
        EXPECT_EQ(bTable, columnOf(right[1])->GetNamedRelationalExpr());
        EXPECT_EQ(0, columnOf(right[1])->GetColumnNum());

        // Equalities under an OR hold for no joined row in particular.
        Support::AutoPtr<AEBooleanExpr> either(new AEOr(Compare(QR_COMP_EQ, aTable, 0, bTable, 0),
                                                        Compare(QR_COMP_EQ, aTable, 1, bTable, 1)));
        HHInfoCreator::Create(nullptr, a.Get(), b.Get(), either.Get(), left, right, comparisons);
        EXPECT_TRUE(left.empty() && right.empty() && comparisons.empty());

        HHInfoCreator::Create(nullptr, a.Get(), b.Get(), nullptr, left, right, comparisons);
        EXPECT_TRUE(left.empty() && right.empty() && comparisons.empty());
    }

    TEST_F(ETJoinMaterializerTest, TheKeySearchJudgesRowValuesByTheirFirstElementsAndNeedsAHasher)
    {
        // The left operand is itself a join: its tables are all left sources.
        Support::AutoPtr<AERelationalExpr> a = NewTable();
        Support::AutoPtr<AERelationalExpr> c = NewTable();
        Support::AutoPtr<AERelationalExpr> b = NewTable();
        AENamedRelationalExpr* aTable = a->GetAsNamedRelationalExpr();
        AENamedRelationalExpr* cTable = c->GetAsNamedRelationalExpr();
        AENamedRelationalExpr* bTable = b->GetAsNamedRelationalExpr();
        Support::AutoPtr<AERelationalExpr> ac(new AECrossJoin(std::move(a), std::move(c)));
        std::vector<AEValueExpr*> left;
        std::vector<AEValueExpr*> right;
        std::vector<AEComparison*> comparisons;

        // (B.c0, A.c1) = (C.c0, B.c1): the first elements make a pair.
        Support::AutoPtr<AEValueList> rowB = ListOf(bTable, 0);
        rowB->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(aTable, 1)));
        Support::AutoPtr<AEValueList> rowC = ListOf(cTable, 0);
        rowC->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(bTable, 1)));
        AEComparison rows(m_context, QR_COMP_EQ, std::move(rowB), std::move(rowC));
        HHInfoCreator::Create(nullptr, ac.Get(), b.Get(), &rows, left, right, comparisons);
        ASSERT_EQ(1u, left.size());
        EXPECT_EQ(cTable, static_cast<AEColumn*>(left[0])->GetNamedRelationalExpr());
        EXPECT_EQ(bTable, static_cast<AEColumn*>(right[0])->GetNamedRelationalExpr());
        EXPECT_EQ(&rows, comparisons[0]);

        // A value of a type the data store has no hasher for is no key.
        Support::AutoPtr<AEBooleanExpr> custom = Compare(QR_COMP_EQ, aTable, 0, bTable, 0);
        static_cast<AEComparison*>(custom.Get())->GetRightOperand()->GetChild(0)->GetAsValueExpr()->GetMetadata()
            ->SetCustomTypeSubcode(1);
        HHInfoCreator::Create(nullptr, ac.Get(), b.Get(), custom.Get(), left, right, comparisons);
        EXPECT_TRUE(left.empty() && right.empty() && comparisons.empty());
    }
}
}
