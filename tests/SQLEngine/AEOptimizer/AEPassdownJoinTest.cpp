// The join passdown: joins the data engine takes become one table, the
// references of the query read its columns, and what it left of the
// condition stays above it; set operations and the sub-queries of
// conditions go down whole.
#include "AEOptimizerTestSupport.h"

#include <algorithm>

#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEOptimizer/AEPassdownJoin.h"
#include "SQLEngine/AEOptimizer/AEPassdownSetOperations.h"
#include "SQLEngine/AEOptimizer/AEPassdownSubQuery.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

using namespace QuarnAEOptimizerTest;

namespace
{
    // Build has to run before a test touches the tree. It hands ownership of all nodes to
    // m_project and keeps raw pointers into them, which stay good until the next Build replaces
    // the project. It sets m_join or m_cross but not both, so a test uses the one that matches its
    // in_cross. The factory keeps its settings and log across Build calls.
    class PassdownJoinTest : public ::testing::Test
    {
    protected:
        /// SELECT l.b, r.x FROM l <kind> JOIN r ON c1 AND c2, or, when
        /// in_cross, FROM l CROSS JOIN r.
        void Build(AEJoinType in_kind, bool in_leftNames = false, bool in_cross = false)
        {
            AutoPtr<AERelationalExpr> left = Table({u"a", u"b"}, u"l");
            AutoPtr<AERelationalExpr> right = Table({u"x", u"y"}, u"r");
            // Taken before the inputs are moved into the join. The move transfers ownership and
            // leaves the nodes where they are, so the pointers stay usable.
            m_left = left->GetAsTable();
            m_right = right->GetAsTable();
            if (in_leftNames)
            {
                // Renames the columns of the table node from a, b to p, q, while the result set
                // beneath still calls them a and b.
                m_left->OverrideColumnNames({quarn_wstring(u"p"), quarn_wstring(u"q")});
            }
            AutoPtr<AERelationalExpr> join;
            if (in_cross)
            {
                join.Reset(new AECrossJoin(std::move(left), std::move(right)));
                m_cross = static_cast<AECrossJoin*>(join.Get());
            }
            else
            {
                join.Reset(new AEJoin(in_kind, std::move(left), std::move(right), And(Condition(1), Condition(2))));
                m_join = join->GetAsJoin();
            }
            // The select list reads column 1 of l and column 0 of r. The two numbers differ from
            // each other, and r.x has to change from 0 to 2 in the joined table, so a reference
            // that was not renumbered shows up.
            AutoPtr<AEValueList> list = Columns(m_left, {1});
            list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(m_right, 0)));
            m_project.Reset(new AEProject(std::move(join), std::move(list)));

            // The joined table lists the columns of l and then those of r. Its position map is
            // keyed by source table and source column: l.a gives 0, l.b gives 1, r.x gives 0 + 2 =
            // 2 and r.y gives 1 + 2 = 3.
            auto* joined = new JoinedTable({u"a", u"b", u"x", u"y"});
            for (quarn_uint16 i = 0; i < 2; ++i)
            {
                joined->m_positions[{m_left->GetTable().Get(), i}] = i;
                joined->m_positions[{m_right->GetTable().Get(), i}] = static_cast<quarn_uint16>(2 + i);
            }
            // The table is merely kept ready here. A test puts it into the factory itself, which
            // lets it also run the passdown with no joined table to be had.
            m_joined.Reset(joined);
        }

        AEColumn* SelectColumn(quarn_uint32 in_index)
        {
            // The cast is unchecked and relies on Build filling the select list with plain
            // columns, at indexes 0 and 1.
            return static_cast<AEColumn*>(m_project->GetProjectionList()->GetChild(in_index));
        }

        QuarnAETreeTest::TypeFactoryGuard m_types;
        QuarnAETreeTest::FakeContext m_context;
        FakeFactory m_factory;
        AutoPtr<AEProject> m_project;
        AETable* m_left = nullptr;
        AETable* m_right = nullptr;
        AEJoin* m_join = nullptr;
        AECrossJoin* m_cross = nullptr;
        SharedPtr<DSIExtResultSet> m_joined;
    };

    TEST_F(PassdownJoinTest, NoHandlerOrNoResultLeavesTheJoinWhole)
    {
        Build(AE_INNER_JOIN);
        // The factory has no joined table yet, so the passdown ends after asking for a handler.
        // The same join is passed down again below, which needs this first attempt to have left
        // the tree as it was.
        EXPECT_TRUE(AEPassdownJoin(&m_factory).Passdown(m_join).IsNull());
        EXPECT_EQ("join handler 0", m_factory.m_log.back());

        m_factory.m_joined = m_joined;
        // Now there is a handler, but it takes no clause. A join without an accepted condition
        // yields no table, and both the condition and the select list must still be the original
        // ones.
        m_factory.m_joinPlan.m_takes = {};
        EXPECT_TRUE(AEPassdownJoin(&m_factory).Passdown(m_join).IsNull());
        EXPECT_EQ("(c1 and c2)", Clauses(m_join->GetJoinCond()));
        EXPECT_EQ(m_left, SelectColumn(0)->GetNamedRelationalExpr());

        // An outer join's condition is offered whole, never clause by clause.
        Build(AE_LEFT_OUTER_JOIN);
        // The two passdowns above have already logged, and the exact comparison below is meant for
        // the outer join alone.
        m_factory.m_log.clear();
        m_factory.m_joined = m_joined;
        // The plan would accept c1 and c2 one by one but not the AND as a whole. A null result
        // therefore proves that the condition was not split. Splitting it would change the answer,
        // as a clause of an outer join's condition cannot be moved above the join: there it would
        // drop the null-extended rows.
        m_factory.m_joinPlan.m_takes = {1, 2};
        EXPECT_TRUE(AEPassdownJoin(&m_factory).Passdown(m_join).IsNull());
        EXPECT_EQ(std::vector<std::string>({"join handler 1", "offer and"}), m_factory.m_log);
        EXPECT_EQ("(c1 and c2)", Clauses(m_join->GetJoinCond()));
    }

    TEST_F(PassdownJoinTest, TakenJoinIsOneTableAndTheQueryReadsItsColumns)
    {
        // m_joinTakes and m_joinWhole steer the join handler, and m_filterTakesRest says whether a
        // filter handler then accepts what the join left over. m_shape is "table" when nothing
        // remains above the result, or "select" with the remaining clauses.
        struct JoinCase
        {
            AEJoinType m_kind;
            std::set<int> m_joinTakes;
            bool m_joinWhole;
            bool m_filterTakesRest;
            std::string m_shape;
        };
        // In the first two rows the join takes c1 and leaves c2. With no help from the filter the
        // result is a select on c2 over the joined table; with it, c2 goes down as well and a
        // filtered table comes back. In the third row both clauses go with the join and nothing is
        // left to filter. The last row is a full outer join, which can only go down with its
        // condition accepted whole.
        for (const JoinCase& c :
             {JoinCase{AE_INNER_JOIN, {1}, false, false, "select c2"}, JoinCase{AE_INNER_JOIN, {1}, false, true, "table"},
              JoinCase{AE_INNER_JOIN, {1, 2}, false, false, "table"}, JoinCase{AE_FULL_OUTER_JOIN, {}, true, false, "table"}})
        {
            Build(c.m_kind);
            m_factory.m_joined = m_joined;
            // Resets the plan, so that what an earlier row let the handler take does not leak into
            // this one.
            m_factory.m_joinPlan = BooleanPlan();
            m_factory.m_joinPlan.m_takes = c.m_joinTakes;
            m_factory.m_joinPlan.m_takesWhole = c.m_joinWhole;
            m_factory.m_filter = true;
            m_factory.m_filterPlan.m_takesWhole = c.m_filterTakesRest;
            // The filtered table has the same four columns in the same order as the joined one, so
            // the column numbers checked below hold whichever of the two comes back.
            m_factory.m_resultColumns = {u"a", u"b", u"x", u"y"};
            AutoPtr<AERelationalExpr> result = AEPassdownJoin(&m_factory).Passdown(m_join);
            ASSERT_FALSE(result.IsNull());

            // Assumes at first that the result is the table itself. Under a select the table is
            // the operand, and that is the node the select list has to refer to, not the select.
            AERelationalExpr* table = result.Get();
            std::string shape = "table";
            if (AE_NT_RX_SELECT == result->GetNodeType())
            {
                shape = "select " + Clauses(result->GetAsSelect()->GetSelectCond());
                table = result->GetAsSelect()->GetOperand();
            }
            EXPECT_EQ(c.m_shape, shape);
            // "filtered" is expected in the second row alone. There the join took one clause of
            // two and the filter took the other. In the other rows the filter accepts nothing, so
            // the joined table itself is read.
            EXPECT_EQ(c.m_filterTakesRest && (c.m_joinTakes.size() == 1) ? "filtered" : "joined", TableName(table));
            // l.b and r.x are columns 1 and 2 of the joined table.
            EXPECT_EQ(table, SelectColumn(0)->GetNamedRelationalExpr());
            EXPECT_EQ(1, SelectColumn(0)->GetColumnNum());
            EXPECT_EQ(table, SelectColumn(1)->GetNamedRelationalExpr());
            EXPECT_EQ(2, SelectColumn(1)->GetColumnNum());
        }
    }

    TEST_F(PassdownJoinTest, ACrossJoinGoesDownAsAnInnerJoinOnTrue)
    {
        // Refused TRUE: the cross join stays.
        Build(AE_INNER_JOIN, false, true);
        m_factory.m_joined = m_joined;
        EXPECT_TRUE(AEPassdownJoin(&m_factory).Passdown(m_cross).IsNull());
        ASSERT_FALSE(m_factory.m_log.empty());
        EXPECT_EQ("join handler 0", m_factory.m_log.front());
        // Searches the log instead of comparing it whole, so the entries between the handler
        // request and the offer of TRUE are left open.
        EXPECT_NE(m_factory.m_log.end(), std::find(m_factory.m_log.begin(), m_factory.m_log.end(), "offer true"));
        EXPECT_EQ(m_left, SelectColumn(0)->GetNamedRelationalExpr());

        // Taken TRUE: one table, nothing left above it.
        Build(AE_INNER_JOIN, false, true);
        m_factory.m_joined = m_joined;
        // The log is not cleared after the refused attempt, so from here on the test looks at the
        // result and the references alone.
        m_factory.m_joinPlan.m_takesTrue = true;
        AutoPtr<AERelationalExpr> result = AEPassdownJoin(&m_factory).Passdown(m_cross);
        // The name can be read straight off the result, which means no select stands above the
        // table: a TRUE that was taken leaves no condition behind.
        ASSERT_EQ("joined", TableName(result.Get()));
        EXPECT_EQ(result.Get(), SelectColumn(0)->GetNamedRelationalExpr());
        EXPECT_EQ(1, SelectColumn(0)->GetColumnNum());
        EXPECT_EQ(result.Get(), SelectColumn(1)->GetNamedRelationalExpr());
        EXPECT_EQ(2, SelectColumn(1)->GetColumnNum());
    }

    TEST_F(PassdownJoinTest, ColumnNamesOfEitherInputCarryOver)
    {
        // The left input carries the overriding names p and q, the right one keeps its own. The
        // joined result set itself says a, b, x and y, so p and q can reach the result from the
        // left table node only.
        Build(AE_INNER_JOIN, true);
        m_factory.m_joined = m_joined;
        m_factory.m_joinPlan.m_takesWhole = true;
        AutoPtr<AERelationalExpr> result = AEPassdownJoin(&m_factory).Passdown(m_join);
        ASSERT_EQ("joined", TableName(result.Get()));
        std::vector<quarn_wstring> names;
        result->GetAsTable()->GetColumnNames(names);
        std::vector<std::string> narrow;
        for (const quarn_wstring& name : names)
        {
            narrow.push_back(Narrow(name));
        }
        EXPECT_EQ(std::vector<std::string>({"p", "q", "x", "y"}), narrow);
    }

    TEST_F(PassdownJoinTest, AColumnTheJoinedTableLacksIsALogicError)
    {
        Build(AE_INNER_JOIN);
        // Removes the position of r.x, which the select list reads. The join is still accepted
        // whole, so the error arises when that reference is to be moved to the joined table.
        // Leaving it pointing at the old input would not do, as that input is no longer part of
        // the query.
        static_cast<JoinedTable*>(m_joined.Get())->m_positions.erase({m_right->GetTable().Get(), 0});
        m_factory.m_joined = m_joined;
        m_factory.m_joinPlan.m_takesWhole = true;
        EXPECT_THROW(AEPassdownJoin(&m_factory).Passdown(m_join), QRLogicErrorException);
    }

    TEST_F(PassdownJoinTest, SetOperationsGoDownWholeAsATableNamedLikeTheLeft)
    {
        // Step 0 has no set operation handler, step 1 has one that refuses, and step 2 has one
        // that takes the union. A table may come back in the last step only.
        for (int step = 0; step < 3; ++step)
        {
            AutoPtr<AERelationalExpr> left = Table({u"a", u"b"}, u"l");
            // The correlation name differs from the table name l, so finding v on the result shows
            // that the left operand's name was carried over.
            left->GetAsNamedRelationalExpr()->SetCorrelationName(quarn_wstring(u"v"));
            AEUnion unionNode(m_context.GetCustomBehaviorProvider()->GetCoercionHandler(), std::move(left), Table({u"a", u"b"}, u"r"), false);
            m_factory.m_setOperations = (0 < step);
            m_factory.m_refuse = (1 == step);
            AutoPtr<AERelationalExpr> result = AEPassdownUnion(&m_factory).Passdown(&unionNode);
            EXPECT_EQ(2 == step, !result.IsNull());
            if (!result.IsNull())
            {
                EXPECT_EQ("combined", TableName(result.Get()));
                EXPECT_EQ("v", Narrow(result->GetAsNamedRelationalExpr()->GetCorrelationName()));
            }
        }
    }

    TEST_F(PassdownJoinTest, SubQueriesOfConditionsGoDownWhenUncorrelated)
    {
        m_factory.m_filter = true;
        m_factory.m_filterPlan.m_takesWhole = true;
        m_factory.m_resultColumns = {u"c"};

        // x IN (SELECT c FROM t WHERE c1): the predicate reads one table, its only column needed.
        AutoPtr<AEValueList> probe(new AEValueList());
        // The probe list is built once and cloned per round, because the predicate takes ownership
        // of the list it is given.
        probe->AddNode(QuarnAETreeTest::Typed(4));
        // The flag is set by hand and the inner select is the same in both rounds, so the flag
        // alone decides. With it set, the sub-query depends on the outer row and must stay the
        // very same node, even though the filter would take its condition.
        for (bool correlated : {true, false})
        {
            AutoPtr<AERelationalExpr> inside(new AESelect(Table({u"c"}), Condition(1)));
            AutoPtr<AESubQuery> subQuery(new AESubQuery(std::move(inside), quarn_wstring(), correlated, AESubQuery::PREDICATE_CLAUSE));
            // Remembered before the move into the predicate, to compare the identity of the node
            // later.
            AESubQuery* query = subQuery.Get();
            AutoPtr<AEValueList> probeCopy(probe->Clone());
            AEInPredicate in(&m_context, std::move(probeCopy), std::move(subQuery));
            // Replaces the operand inside the predicate instead of returning something, so the
            // outcome is read back through the predicate.
            AEPassdownConditionSubQueries(&in, &m_factory);
            if (correlated)
            {
                EXPECT_EQ(query, in.GetRightOperand());
                continue;
            }
            ASSERT_EQ("filtered", TableName(in.GetRightOperand()));
            // The assertion on the name above guards these unchecked casts: a table called
            // "filtered" is one the fake factory made. Index 0 is its only column, which IN
            // compares with the probe and therefore has to fetch.
            auto* table = static_cast<FakeTable*>(static_cast<AERelationalExpr*>(in.GetRightOperand())->GetAsTable()->GetTable().Get());
            EXPECT_TRUE(table->m_needed[0]);
        }

        // EXISTS (SELECT * FROM t WHERE c1): one table of any width, nothing marked.
        m_factory.m_resultColumns = {u"c", u"d"};
        AEExistsPredicate exists(AutoPtr<AERelationalExpr>(new AESubQuery(
            AutoPtr<AERelationalExpr>(new AESelect(Table({u"c", u"d"}), Condition(1))), quarn_wstring(), false,
            AESubQuery::PREDICATE_CLAUSE)));
        AEPassdownConditionSubQueries(&exists, &m_factory);
        ASSERT_EQ("filtered", TableName(exists.GetOperand()));
        // EXISTS asks whether there is a row and reads no column value, so no column may have been
        // marked as needed.
        EXPECT_TRUE(static_cast<FakeTable*>(exists.GetOperand()->GetAsTable()->GetTable().Get())->m_needed.empty());

        // A scalar sub-query whose inside stays keeps its operand.
        m_factory.m_filter = false;
        AEValueSubQuery scalar(AutoPtr<AERelationalExpr>(new AESelect(Table({u"c"}), Condition(1))), false);
        // With the filter handler switched off the select cannot become a table. The pointer is
        // taken beforehand to show that the operand is left as the same node, not replaced by an
        // equal one.
        AERelationalExpr* inside = scalar.GetOperand();
        AEPassdownSubQuery(&m_factory).Passdown(&scalar);
        EXPECT_EQ(inside, scalar.GetOperand());
    }
}
