// Join conversions found by identity, removal of emptied selections, the
// replacement of a predicate's sub-query, and boolean replacement and
// negation in each kind of holder.
#include "TreeRewriteTestSupport.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    // Gives each test four tables to build trees from. The trees are compared by their rendered
    // text: S is a selection, P a projection, X a cross join, J an inner join and JL a left outer
    // join.
    class AERelationalRewritesTest : public TreeFixture
    {
    public:
        // Public and repeatable: a test that has moved its tables into one tree calls it again to
        // get new ones for the next. The plain pointers then name the new tables, while the
        // earlier tree keeps its own.
        void SetUp() override
        {
            m_tableA = Table(u"a", &m_a);
            m_tableB = Table(u"b", &m_b);
            m_tableC = Table(u"c", &m_c);
            m_tableD = Table(u"d", &m_d);
        }

        // These plain pointers are used to build columns. They stay valid after the matching owner
        // below has been moved from, for as long as the tree that received the table exists.
        AETable* m_a = nullptr;
        AETable* m_b = nullptr;
        AETable* m_c = nullptr;
        AETable* m_d = nullptr;
        // The owners become empty once a test moves them into a tree, so each can be used once per
        // SetUp.
        RelPtr m_tableA;
        RelPtr m_tableB;
        RelPtr m_tableC;
        RelPtr m_tableD;
    };

    // The selection and the cross join below it merge into one join, and the selection's condition
    // becomes the join condition. The result has to land in the projection's slot.
    TEST_F(AERelationalRewritesTest, ASelectionOverACrossJoinBecomesAnInnerJoin)
    {
        RelPtr select = Select(Cross(std::move(m_tableA), std::move(m_tableB)), Eq(Col(m_a, 0), Col(m_b, 0)));
        // Taken before the selection moves into the projection. The conversion removes this node
        // from the tree, so the pointer is of no use afterwards.
        AESelect* raw = select->GetAsSelect();
        RelPtr project = Project(std::move(select), {Col(m_a, 1)});
        AETreeManipulator::ConvertCrossJoinToJoin(raw);
        EXPECT_EQ("P(J(a,b;a.k=b.k))", Render(project.Get()));
        EXPECT_TRUE(ParentsConsistent(project.Get()));
    }

    // Both operands are selections of the same form. Each result must go back to the slot its own
    // selection had, so the first conversion may not affect the right side and the second may not
    // touch the left.
    TEST_F(AERelationalRewritesTest, TwoConvertedOperandsOfOneParentEachKeepTheirPlace)
    {
        RelPtr left = Select(Cross(std::move(m_tableA), std::move(m_tableB)), Eq(Col(m_a, 0), Col(m_b, 0)));
        RelPtr right = Select(Cross(std::move(m_tableC), std::move(m_tableD)), Eq(Col(m_c, 0), Col(m_d, 0)));
        AESelect* leftSelect = left->GetAsSelect();
        AESelect* rightSelect = right->GetAsSelect();
        RelPtr parent = Cross(std::move(left), std::move(right));
        AETreeManipulator::ConvertCrossJoinToJoin(leftSelect);
        AETreeManipulator::ConvertCrossJoinToJoin(rightSelect);
        EXPECT_EQ("X(J(a,b;a.k=b.k),J(c,d;c.k=d.k))", Render(parent.Get()));
        EXPECT_TRUE(ParentsConsistent(parent.Get()));
    }

    TEST_F(AERelationalRewritesTest, AnInnerJoinWithTrueBecomesACrossJoinInOrder)
    {
        // A join on TRUE keeps every pair of rows, just like a cross join, so this conversion
        // loses nothing. The a.k=1 condition belongs to the selection above and stays there.
        RelPtr select = Select(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), True()), Eq(Col(m_a, 0), Int(u"1")));
        AETreeManipulator::ConvertJoinToCrossJoin(select->GetAsSelect()->GetOperand());
        EXPECT_EQ("S(X(a,b);a.k=1)", Render(select.Get()));

        // The tables were moved into the first tree, so new ones are needed.
        SetUp();
        RelPtr conditioned = Select(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
                                    Eq(Col(m_a, 0), Int(u"1")));
        // Converting this join would drop a.k=b.k, so it is refused, and the check after it
        // confirms that the tree is unchanged. A null argument raises a different exception type.
        EXPECT_THROW(AETreeManipulator::ConvertJoinToCrossJoin(conditioned->GetAsSelect()->GetOperand()),
                     QRInvalidOperationException);
        EXPECT_EQ("S(J(a,b;a.k=b.k);a.k=1)", Render(conditioned.Get()));
        EXPECT_THROW(AETreeManipulator::ConvertJoinToCrossJoin(nullptr), QRInvalidArgumentException);
    }

    TEST_F(AERelationalRewritesTest, TheConvertedJoinIsReplacedNotAnOuterSiblingWithTrue)
    {
        // The left sibling, a LEFT JOIN whose condition is TRUE, looks like a
        // converted join by its state; only the right one is converted.
        RelPtr outer = Join(AE_LEFT_OUTER_JOIN, std::move(m_tableA), std::move(m_tableB), True());
        RelPtr inner = Join(AE_INNER_JOIN, std::move(m_tableC), std::move(m_tableD), True());
        // The conversion is told which node to change by this pointer, not by a description of it.
        AERelationalExpr* innerJoin = inner.Get();
        RelPtr parent = Cross(std::move(outer), std::move(inner));
        AETreeManipulator::ConvertJoinToCrossJoin(innerJoin);
        // The left join keeps its kind and its TRUE condition; only the right operand turns into
        // X.
        EXPECT_EQ("X(JL(a,b;TRUE),X(c,d))", Render(parent.Get()));

        // The same for a selection next to an emptied one.
        SetUp();
        // The sibling already has TRUE as its condition, so searching the parent for a selection
        // without a real condition would pick the wrong operand.
        RelPtr emptied = Select(std::move(m_tableA), True());
        RelPtr converted = Select(Cross(std::move(m_tableB), std::move(m_tableC)), Eq(Col(m_b, 0), Col(m_c, 0)));
        AESelect* convertedSelect = converted->GetAsSelect();
        RelPtr pair = Cross(std::move(emptied), std::move(converted));
        AETreeManipulator::ConvertCrossJoinToJoin(convertedSelect);
        EXPECT_EQ("X(S(a;TRUE),J(b,c;b.k=c.k))", Render(pair.Get()));
        EXPECT_TRUE(ParentsConsistent(pair.Get()));
    }

    // Removes selections that no longer filter anything, below a union, a projection and a query.
    // The first two take the operand in place of the selection; directly below a query the removal
    // is refused.
    TEST_F(AERelationalRewritesTest, RemovingASelectionPutsItsOperandInItsPlace)
    {
        // The union's constructor needs a coercion handler, taken here from the test context.
        ICoercionHandler* handler = m_context.GetCustomBehaviorProvider()->GetCoercionHandler();
        RelPtr right = Select(std::move(m_tableB), True());
        AESelect* rightSelect = right->GetAsSelect();
        RelPtr unionNode(new AEUnion(handler, std::move(m_tableA), std::move(right), false));
        AETreeManipulator::RemoveSelectNode(rightSelect);
        // The left operand must not move: the freed table belongs in slot 1, where its selection
        // stood.
        EXPECT_EQ("a", Render(unionNode->GetChild(0)));
        EXPECT_EQ("b", Render(unionNode->GetChild(1)));
        EXPECT_TRUE(ParentsConsistent(unionNode.Get()));

        RelPtr underProject = Project(Select(std::move(m_tableC), True()), {Col(m_c, 0)});
        AETreeManipulator::RemoveSelectNode(underProject->GetChild(0)->GetAsRelationalExpr()->GetAsSelect());
        EXPECT_EQ("P(c)", Render(underProject.Get()));

        Support::AutoPtr<AEQuery> query = Query(Select(std::move(m_tableD), True()));
        // The exception must come before any change, which the rendered text after it confirms.
        EXPECT_THROW(AETreeManipulator::RemoveSelectNode(query->GetChild(0)->GetAsRelationalExpr()->GetAsSelect()),
                     QRInvalidArgumentException);
        EXPECT_EQ("Query(S(d;TRUE))", Render(query.Get()));
    }

    // Swaps the sub-query of an IN and of an EXISTS predicate for a table and returns the old
    // sub-query to the caller, who then owns it.
    TEST_F(AERelationalRewritesTest, ThePredicateSubQueryIsHandedBack)
    {
        RelPtr sub(new AESubQuery(Project(std::move(m_tableB), {Col(m_b, 0)}), quarn_wstring(), false, AESubQuery::PREDICATE_CLAUSE));
        AESubQuery* subQuery = sub->GetAsSubQuery();
        BoolPtr in(new AEInPredicate(&m_context, List({Col(m_a, 0)}), Support::AutoPtr<AENode>(std::move(sub))));
        RelPtr select = Select(std::move(m_tableA), std::move(in));
        // Remembered to show later that the left side of the IN is still the same object and was
        // not rebuilt.
        AEValueList* values = select->GetAsSelect()->GetSelectCond()->GetAsInPredicate()->GetLeftOperand();

        Support::AutoPtr<AESubQuery> taken = AETreeManipulator::ReplaceSubQueryNode(subQuery, std::move(m_tableC));
        // The caller gets back the very node it named. Its parent link is cleared, as it no longer
        // belongs to the predicate.
        EXPECT_EQ(subQuery, taken.Get());
        EXPECT_EQ(nullptr, taken->GetParent());
        AEInPredicate* predicate = select->GetAsSelect()->GetSelectCond()->GetAsInPredicate();
        EXPECT_EQ(values, predicate->GetLeftOperand());
        EXPECT_EQ("a.k IN (c)", Render(predicate));
        EXPECT_TRUE(ParentsConsistent(select.Get()));

        RelPtr existsSub(new AESubQuery(std::move(m_tableD), quarn_wstring(), false, AESubQuery::PREDICATE_CLAUSE));
        AESubQuery* existsQuery = existsSub->GetAsSubQuery();
        BoolPtr exists(new AEExistsPredicate(std::move(existsSub)));
        // Set by the Table call in the next statement.
        AETable* e;
        Support::AutoPtr<AESubQuery> second = AETreeManipulator::ReplaceSubQueryNode(existsQuery, Table(u"e", &e));
        EXPECT_EQ("EXISTS(e)", Render(exists.Get()));
    }

    // Adds nothing of its own; it gives the boolean tests a separate suite name with the same
    // tables and set-up.
    class AEBooleanReplacementTest : public AERelationalRewritesTest
    {
    };

    // Uses one selection for three replacements in a row, so each expected text builds on the
    // previous one. Join, searched CASE and boolean value expression follow with trees of their
    // own.
    TEST_F(AEBooleanReplacementTest, ReplacementInEachHolder)
    {
        // The right operand of an AND: only that slot changes.
        RelPtr select = Select(std::move(m_tableA), And(Eq(Col(m_a, 0), Int(u"1")), Eq(Col(m_a, 1), Int(u"2"))));
        AEBooleanExpr* condition = select->GetAsSelect()->GetSelectCond();
        // Kept to prove that replacing the right operand leaves the left one as the same object.
        AENode* left = condition->GetChild(0);
        AETreeManipulator::FindAndReplaceFilter(condition->GetChild(1)->GetAsBooleanExpr(), Eq(Col(m_a, 2), Int(u"3")));
        EXPECT_EQ("S(a;(a.k=1 AND a.y=3))", Render(select.Get()));
        EXPECT_EQ(left, select->GetAsSelect()->GetSelectCond()->GetChild(0));

        // The whole WHERE condition.
        AETreeManipulator::FindAndReplaceFilter(select->GetAsSelect()->GetSelectCond(), Not(Eq(Col(m_a, 0), Int(u"4"))));
        // Replacing the root of the condition changes the selection itself, so the whole AND is
        // gone.
        EXPECT_EQ("S(a;NOT a.k=4)", Render(select.Get()));

        // The operand of a NOT, and a join condition.
        AETreeManipulator::FindAndReplaceFilter(select->GetAsSelect()->GetSelectCond()->GetChild(0)->GetAsBooleanExpr(),
                                                Eq(Col(m_a, 0), Int(u"5")));
        EXPECT_EQ("S(a;NOT a.k=5)", Render(select.Get()));
        RelPtr join = Join(AE_INNER_JOIN, std::move(m_tableB), std::move(m_tableC), Eq(Col(m_b, 0), Col(m_c, 0)));
        AETreeManipulator::FindAndReplaceFilter(join->GetAsJoin()->GetJoinCond(), True());
        EXPECT_EQ("J(b,c;TRUE)", Render(join.Get()));

        // The WHEN condition of a searched CASE; a boolean value expression.
        SharedPtr<AEValueExpr> when(new AESearchedWhenClause(Eq(Col(m_d, 0), Int(u"6")), Int(u"7")));
        // Child 0 of the clause is its WHEN condition. The table d is never moved in this test, so
        // its columns refer to a node the fixture still owns.
        AETreeManipulator::FindAndReplaceFilter(when->GetChild(0)->GetAsBooleanExpr(), Eq(Col(m_d, 0), Int(u"8")));
        EXPECT_EQ("d.k=8", Render(when->GetChild(0)));
        SharedPtr<AEValueExpr> value(new AEBooleanValueExpr(Eq(Col(m_d, 1), Int(u"9"))));
        AETreeManipulator::FindAndReplaceFilter(value->GetAsBooleanValueExpr()->GetBooleanExpr(), True());
        // Checks the node type, because the replacement TRUE has no operands that could be
        // compared.
        EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, value->GetAsBooleanValueExpr()->GetBooleanExpr()->GetNodeType());
        EXPECT_TRUE(ParentsConsistent(select.Get()));
        EXPECT_TRUE(ParentsConsistent(when.Get()));
    }

    // Puts a NOT above a given expression, whatever holds it: another NOT, a selection, an OR or a
    // join.
    TEST_F(AEBooleanReplacementTest, NegationInEachHolder)
    {
        RelPtr select = Select(std::move(m_tableA), Not(Eq(Col(m_a, 0), Int(u"1"))));
        AEBooleanExpr* x = select->GetAsSelect()->GetSelectCond()->GetChild(0)->GetAsBooleanExpr();
        // The new NOT goes between the existing one and x. The double negation is expected to
        // stay, since this call does not simplify.
        AETreeManipulator::AddNotAbove(x);
        EXPECT_EQ("S(a;NOT NOT a.k=1)", Render(select.Get()));
        // x itself is still there, one level deeper than before, so callers may go on using their
        // pointer.
        EXPECT_EQ(x, select->GetAsSelect()->GetSelectCond()->GetChild(0)->GetChild(0));

        AETreeManipulator::AddNotAbove(select->GetAsSelect()->GetSelectCond());
        EXPECT_EQ("S(a;NOT NOT NOT a.k=1)", Render(select.Get()));

        RelPtr join = Join(AE_INNER_JOIN, std::move(m_tableB), std::move(m_tableC),
                           Or(Eq(Col(m_b, 0), Int(u"1")), Eq(Col(m_c, 0), Int(u"2"))));
        // The right operand goes first. Once the whole condition is negated, its root is a NOT and
        // the OR can no longer be reached through GetChild(1) of the join condition.
        AETreeManipulator::AddNotAbove(join->GetAsJoin()->GetJoinCond()->GetChild(1)->GetAsBooleanExpr());
        AETreeManipulator::AddNotAbove(join->GetAsJoin()->GetJoinCond());
        EXPECT_EQ("J(b,c;NOT (b.k=1 OR NOT c.k=2))", Render(join.Get()));
        EXPECT_TRUE(ParentsConsistent(select.Get()));
        EXPECT_TRUE(ParentsConsistent(join.Get()));

        // A boolean value expression holds no NOT of its own: refused, unchanged.
        SharedPtr<AEValueExpr> value(new AEBooleanValueExpr(Eq(Col(m_d, 1), Int(u"9"))));
        AEBooleanExpr* held = value->GetAsBooleanValueExpr()->GetBooleanExpr();
        EXPECT_THROW(AETreeManipulator::AddNotAbove(held), QRInvalidArgumentException);
        // The same object must still be held, so the refusal happened before anything was
        // detached.
        EXPECT_EQ(held, value->GetAsBooleanValueExpr()->GetBooleanExpr());
    }
}
}
