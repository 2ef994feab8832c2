// The tree searcher's answers, and the node extractor: a conjunct taken out
// of AND chains of any shape, whole conditions replaced by a marked TRUE,
// and refusals that leave the tree as it was.
#include "TreeRewriteTestSupport.h"

#include "SQLEngine/AEManipulator/AENodeExtractor.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    class AETreeSearcherTest : public TreeFixture
    {
    };

    TEST_F(AETreeSearcherTest, RelationsAreFoundThroughColumnsOnly)
    {
        AETable* a;
        AETable* b;
        RelPtr tableA = Table(u"a", &a);
        EXPECT_EQ((std::set<AERelationalExpr*>{a}), AETreeSearcher::GetAllRelationsInSubtree(a));
        EXPECT_FALSE(AETreeSearcher::IsRelationReferencedInSubTree(a, a));

        RelPtr project = Project(std::move(tableA), {Col(a, 1)});
        EXPECT_TRUE(AETreeSearcher::IsRelationReferencedInSubTree(a, project.Get()));

        RelPtr tableB = Table(u"b", &b);
        RelPtr join = Join(AE_INNER_JOIN, std::move(project), std::move(tableB), Eq(Col(b, 0), Int(u"1")));
        std::set<AERelationalExpr*> all = AETreeSearcher::GetAllRelationsInSubtree(join.Get());
        EXPECT_EQ(4u, all.size());
        EXPECT_EQ(1u, all.count(join.Get()));
        EXPECT_TRUE(AETreeSearcher::IsRelationReferencedInSubTree(b, join->GetAsJoin()->GetJoinCond()));
        EXPECT_FALSE(AETreeSearcher::IsRelationReferencedInSubTree(a, join->GetAsJoin()->GetJoinCond()));
        EXPECT_TRUE(AETreeSearcher::IsAnyRelationReferencedInSubTree({a, b}, join->GetAsJoin()->GetJoinCond()));
        EXPECT_FALSE(AETreeSearcher::IsAnyRelationReferencedInSubTree({a}, join->GetAsJoin()->GetJoinCond()));
    }

    TEST_F(AETreeSearcherTest, AProxyColumnRefersToTheRelationItStandsFor)
    {
        AETable* a;
        RelPtr tableA = Table(u"a", &a);
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        SharedPtr<AEValueExpr> proxy(new AEProxyColumn(Col(a, 0), scope.Get(), a, 0));
        BoolPtr condition = Eq(proxy, Int(u"3"));
        EXPECT_TRUE(AETreeSearcher::IsRelationReferencedInSubTree(a, condition.Get()));
    }

    TEST_F(AETreeSearcherTest, KindsAndNodesAreSearchedFromTheRootInPreOrder)
    {
        AETable* a;
        RelPtr tableA = Table(u"a", &a);
        RelPtr select = Select(std::move(tableA), And(Eq(Col(a, 0), Int(u"1")), Eq(Col(a, 1), Int(u"2"))));
        AEBooleanExpr* condition = select->GetAsSelect()->GetSelectCond();
        EXPECT_TRUE(AETreeSearcher::ContainsNodeType(AE_NT_RX_SELECT, select.Get()));
        EXPECT_FALSE(AETreeSearcher::ContainsNodeType(AE_NT_BX_OR, select.Get()));
        EXPECT_EQ(condition->GetChild(0), AETreeSearcher::FindFirstNodeOfType(select.Get(), AE_NT_BX_COMPARISON));
        EXPECT_EQ(nullptr, AETreeSearcher::FindFirstNodeOfType(select.Get(), AE_NT_RX_JOIN));
        EXPECT_EQ(a, AETreeSearcher::FindNodeInSubTree(select.Get(), a));
        EXPECT_EQ(nullptr, AETreeSearcher::FindNodeInSubTree(condition, a));
    }

    class AENodeExtractorTest : public TreeFixture
    {
    public:
        /// t.x = n for the conjunct numbered n.
        BoolPtr C(const char16_t* in_n) { return Eq(Col(m_t, 1), Int(in_n)); }

        /// A selection over the fixture's table t, made before its condition.
        RelPtr SelectOver(std::function<BoolPtr()> in_condition)
        {
            RelPtr table = Table(u"t", &m_t);
            return Select(std::move(table), in_condition());
        }

        AETable* m_t = nullptr;
    };

    TEST_F(AENodeExtractorTest, AConjunctLeavesTheOthersInOrder)
    {
        struct Case
        {
            const char* m_name;
            std::function<BoolPtr(AENodeExtractorTest&)> m_condition;
            const char* m_left;
        };
        // The filter is always t.x=9.
        const Case cases[] = {
            {"left of one AND", [](AENodeExtractorTest& f) { return And(f.C(u"9"), f.C(u"2")); }, "t.x=2"},
            {"right of one AND", [](AENodeExtractorTest& f) { return And(f.C(u"1"), f.C(u"9")); }, "t.x=1"},
            {"inner AND on the left",
             [](AENodeExtractorTest& f) { return And(And(f.C(u"1"), f.C(u"9")), f.C(u"3")); }, "(t.x=1 AND t.x=3)"},
            {"inner AND on the right",
             [](AENodeExtractorTest& f) { return And(f.C(u"1"), And(f.C(u"9"), f.C(u"3"))); }, "(t.x=1 AND t.x=3)"},
            {"deep chain",
             [](AENodeExtractorTest& f) {
                 return And(And(And(And(f.C(u"1"), f.C(u"2")), f.C(u"9")), f.C(u"4")), f.C(u"5"));
             },
             "(((t.x=1 AND t.x=2) AND t.x=4) AND t.x=5)"},
        };
        for (const Case& c : cases)
        {
            RelPtr select = SelectOver([&] { return c.m_condition(*this); });
            AENode* filter = AETreeSearcher::FindFirstNodeOfType(select.Get(), AE_NT_BX_COMPARISON);
            AETreeWalker walker(select->GetAsSelect()->GetSelectCond());
            while (walker.HasMore())
            {
                AENode* node = walker.GetNext();
                if ((AE_NT_BX_COMPARISON == node->GetNodeType()) && ("t.x=9" == Render(node)))
                {
                    filter = node;
                }
            }
            BoolPtr taken = AENodeExtractor::ExtractFilterFromBooleanExpr(filter->GetParent()->GetAsBooleanExpr(),
                                                                          filter->GetAsBooleanExpr());
            ASSERT_EQ(filter, taken.Get()) << c.m_name;
            EXPECT_EQ(std::string("S(t;") + c.m_left + ")", Render(select.Get())) << c.m_name;
            EXPECT_TRUE(ParentsConsistent(select.Get())) << c.m_name;
        }
    }

    TEST_F(AENodeExtractorTest, AJoinConditionConjunctIsTakenToo)
    {
        AETable* b;
        RelPtr t = Table(u"t", &m_t);
        RelPtr tableB = Table(u"b", &b);
        RelPtr join = Join(AE_INNER_JOIN, std::move(t), std::move(tableB), And(C(u"1"), C(u"9")));
        AEAnd* andNode = join->GetAsJoin()->GetJoinCond()->GetAsAnd();
        BoolPtr taken = AENodeExtractor::ExtractFilterFromBooleanExpr(andNode, andNode->GetRightOperand());
        EXPECT_EQ("t.x=9", Render(taken.Get()));
        EXPECT_EQ("J(t,b;t.x=1)", Render(join.Get()));
    }

    TEST_F(AENodeExtractorTest, AWholeConditionLeavesAMarkedTrue)
    {
        RelPtr select = SelectOver([&] { return C(u"9"); });
        BoolPtr taken = AENodeExtractor::ExtractFilterFromRelationalExpr(select.Get());
        EXPECT_EQ("t.x=9", Render(taken.Get()));
        ASSERT_EQ(AE_NT_BX_BOOLEANTRUE, select->GetAsSelect()->GetSelectCond()->GetNodeType());
        EXPECT_TRUE(select->GetAsSelect()->GetSelectCond()->IsProcessed());
        EXPECT_EQ(nullptr, taken->GetParent());
    }

    TEST_F(AENodeExtractorTest, RefusalsChangeNothing)
    {
        // Under an OR nothing is detached.
        RelPtr orSelect = SelectOver([&] { return Or(C(u"9"), C(u"2")); });
        AEBooleanExpr* orNode = orSelect->GetAsSelect()->GetSelectCond();
        EXPECT_TRUE(AENodeExtractor::ExtractFilterFromBooleanExpr(orNode, orNode->GetChild(0)->GetAsBooleanExpr()).IsNull());
        EXPECT_EQ("S(t;(t.x=9 OR t.x=2))", Render(orSelect.Get()));

        // A comparison is no boolean parent; a table no relational one.
        AEBooleanExpr* comparison = orNode->GetChild(0)->GetAsBooleanExpr();
        EXPECT_THROW(AENodeExtractor::ExtractFilterFromBooleanExpr(comparison, comparison), QRInvalidArgumentException);
        EXPECT_THROW(AENodeExtractor::ExtractFilterFromRelationalExpr(m_t), QRInvalidArgumentException);

        // An AND under a NOT cannot collapse: the check comes before the
        // filter is taken, so the tree stays whole.
        RelPtr notSelect = SelectOver([&] { return Not(And(C(u"9"), C(u"2"))); });
        AEBooleanExpr* andNode = notSelect->GetAsSelect()->GetSelectCond()->GetChild(0)->GetAsBooleanExpr();
        EXPECT_THROW(AENodeExtractor::ExtractFilterFromBooleanExpr(andNode, andNode->GetChild(0)->GetAsBooleanExpr()),
                     QRInvalidOperationException);
        EXPECT_EQ("S(t;NOT (t.x=9 AND t.x=2))", Render(notSelect.Get()));
        EXPECT_TRUE(ParentsConsistent(notSelect.Get()));

        // A filter that is neither operand of the AND is not taken in place of one.
        RelPtr andSelect = SelectOver([&] { return And(C(u"1"), C(u"2")); });
        BoolPtr stranger = C(u"7");
        EXPECT_THROW(AENodeExtractor::ExtractFilterFromBooleanExpr(andSelect->GetAsSelect()->GetSelectCond(), stranger.Get()),
                     QRInvalidOperationException);
        EXPECT_EQ("S(t;(t.x=1 AND t.x=2))", Render(andSelect.Get()));
    }
}
}
