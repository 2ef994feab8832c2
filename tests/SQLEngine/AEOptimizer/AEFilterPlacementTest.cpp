// Filter placement: a filter moved to each kind of position, from a WHERE
// selection and from AND chains; outer joins always get a selection of
// their own above them; refusals and positions the placement does not take.
#include "TreeRewriteTestSupport.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/Passdown/IPassdownInfo.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    /// The answers of a data engine that takes joins whole but no filters.
    class JoinsOnly : public IPassdownInfo
    {
    public:
        bool CanPassdownFilter(AEBooleanExpr*) override { return false; }
    };

    class AEFilterPlacementTest : public TreeFixture
    {
    public:
        void SetUp() override
        {
            m_tableA = Table(u"a", &m_a);
            m_tableB = Table(u"b", &m_b);
            m_tableC = Table(u"c", &m_c);
        }

        /// Query(P(S(in_from; in_where))) with the WHERE condition's first comparison as m_filter.
        void Build(RelPtr in_from, BoolPtr in_where)
        {
            m_query = Query(Project(Select(std::move(in_from), std::move(in_where)), {Col(m_a, 0)}));
            m_where = m_query->GetChild(0)->GetChild(0)->GetAsRelationalExpr()->GetAsSelect();
            AENode* first = m_where->GetSelectCond();
            while (AE_NT_BX_AND == first->GetNodeType())
            {
                first = first->GetChild(0);
            }
            m_filter = first->GetAsBooleanExpr();
        }

        std::string Shape() { return Render(m_query->GetChild(0)->GetChild(0)); }

        AEJoin* FindJoin(AEJoinType in_type)
        {
            AETreeWalker walker(m_query.Get());
            while (walker.HasMore())
            {
                AENode* node = walker.GetNext();
                if ((AE_NT_RX_JOIN == node->GetNodeType()) && (in_type == node->GetAsRelationalExpr()->GetAsJoin()->GetJoinType()))
                {
                    return node->GetAsRelationalExpr()->GetAsJoin();
                }
            }
            return nullptr;
        }

        AETable* m_a = nullptr;
        AETable* m_b = nullptr;
        AETable* m_c = nullptr;
        RelPtr m_tableA;
        RelPtr m_tableB;
        RelPtr m_tableC;
        Support::AutoPtr<AEQuery> m_query;
        AESelect* m_where = nullptr;
        AEBooleanExpr* m_filter = nullptr;
        IPassdownInfo m_defaults;
    };

    TEST_F(AEFilterPlacementTest, ATableUnderAJoinGetsASelectionAndTheOldOneKeepsTrue)
    {
        Build(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
              Eq(Col(m_b, 1), Int(u"5")));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, m_b);
        EXPECT_EQ("S(J(a,S(b;b.x=5);a.k=b.k);TRUE)", Shape());
        EXPECT_TRUE(m_filter->IsProcessed());
        EXPECT_TRUE(ParentsConsistent(m_query.Get()));
    }

    TEST_F(AEFilterPlacementTest, AConjunctLeavesItsAndAndTheOthersStay)
    {
        Build(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
              And(Eq(Col(m_a, 1), Int(u"1")), Eq(Col(m_b, 1), Int(u"2"))));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, m_a);
        EXPECT_EQ("S(J(S(a;a.x=1),b;a.k=b.k);b.x=2)", Shape());
        EXPECT_TRUE(ParentsConsistent(m_query.Get()));
    }

    TEST_F(AEFilterPlacementTest, InnerJoinConditions)
    {
        // TRUE gives way to the filter, with no AND around it.
        Build(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), True()), Eq(Col(m_a, 0), Col(m_b, 0)));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, FindJoin(AE_INNER_JOIN));
        EXPECT_EQ("S(J(a,b;a.k=b.k);TRUE)", Shape());

        // A filter already inside the condition stays, marked.
        AEBooleanExpr* inside = FindJoin(AE_INNER_JOIN)->GetJoinCond();
        inside->SetIsProcessed(false);
        AETreeManipulator::PushDownFilter(&m_defaults, inside, FindJoin(AE_INNER_JOIN));
        EXPECT_EQ("S(J(a,b;a.k=b.k);TRUE)", Shape());
        EXPECT_TRUE(inside->IsProcessed());
    }

    TEST_F(AEFilterPlacementTest, AnInnerJoinAndsAFilterInAndDropsAnEquivalentOne)
    {
        Build(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
              And(Eq(Col(m_a, 0), Col(m_b, 0)), Eq(Col(m_a, 1), Col(m_b, 1))));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, FindJoin(AE_INNER_JOIN));
        EXPECT_EQ("S(J(a,b;a.k=b.k);a.x=b.x)", Shape());

        AETreeManipulator::PushDownFilter(&m_defaults, m_where->GetSelectCond(), FindJoin(AE_INNER_JOIN));
        EXPECT_EQ("S(J(a,b;(a.x=b.x AND a.k=b.k));TRUE)", Shape());
        EXPECT_TRUE(ParentsConsistent(m_query.Get()));
    }

    TEST_F(AEFilterPlacementTest, AnOuterJoinAlwaysGetsASelectionAboveIt)
    {
        // WHERE b.x = 5 aimed at a LEFT JOIN whose condition is TRUE, under
        // an inner join: moving it into ON would keep the null-padded rows.
        struct Case
        {
            const char* m_name;
            bool m_trueCondition;
            const char* m_shape;
        };
        const Case cases[] = {
            {"TRUE condition", true, "S(J(S(JL(a,b;TRUE);b.x=5),c;a.k=c.k);TRUE)"},
            {"equivalent condition", false, "S(J(S(JL(a,b;b.x=5);b.x=5),c;a.k=c.k);TRUE)"},
        };
        for (const Case& c : cases)
        {
            SetUp();
            BoolPtr on = c.m_trueCondition ? True() : Eq(Col(m_b, 1), Int(u"5"));
            RelPtr left = Join(AE_LEFT_OUTER_JOIN, std::move(m_tableA), std::move(m_tableB), std::move(on));
            Build(Join(AE_INNER_JOIN, std::move(left), std::move(m_tableC), Eq(Col(m_a, 0), Col(m_c, 0))),
                  Eq(Col(m_b, 1), Int(u"5")));
            AETreeManipulator::PushDownFilter(&m_defaults, m_filter, FindJoin(AE_LEFT_OUTER_JOIN));
            EXPECT_EQ(c.m_shape, Shape()) << c.m_name;
            EXPECT_TRUE(m_filter->IsProcessed()) << c.m_name;
            EXPECT_TRUE(ParentsConsistent(m_query.Get())) << c.m_name;
        }
    }

    TEST_F(AEFilterPlacementTest, AnOuterJoinUnderAProjectOrTheStatement)
    {
        Build(Join(AE_FULL_OUTER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
              Eq(Col(m_a, 1), Col(m_b, 1)));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, FindJoin(AE_FULL_OUTER_JOIN));
        EXPECT_EQ("S(S(JF(a,b;a.k=b.k);a.x=b.x);TRUE)", Shape());

        // Directly under the statement: a selection between the two.
        SetUp();
        AETable* a = m_a;
        AETable* b = m_b;
        Support::AutoPtr<AEQuery> query =
            Query(Join(AE_LEFT_OUTER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(a, 0), Col(b, 0))));
        BoolPtr loose = Eq(Col(b, 1), Int(u"1"));
        AEBooleanExpr* filter = loose.Detach();
        AETreeManipulator::PushDownFilter(&m_defaults, filter, query->GetChild(0)->GetAsRelationalExpr());
        EXPECT_EQ("Query(S(JL(a,b;a.k=b.k);b.x=1))", Render(query.Get()));
    }

    TEST_F(AEFilterPlacementTest, CrossJoinPositions)
    {
        // The selection standing on the cross join absorbs the filter.
        Build(Cross(std::move(m_tableA), std::move(m_tableB)), And(Eq(Col(m_a, 0), Col(m_b, 0)), Eq(Col(m_a, 1), Int(u"1"))));
        AERelationalExpr* cross = m_where->GetOperand();
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, cross);
        EXPECT_EQ("S(X(a,b);(a.k=b.k AND a.x=1))", Shape());
        EXPECT_TRUE(m_filter->IsProcessed());

        // A filter equal to that selection's whole condition is only marked.
        SetUp();
        Build(Cross(std::move(m_tableA), std::move(m_tableB)), Eq(Col(m_a, 0), Col(m_b, 0)));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, m_where->GetOperand());
        EXPECT_EQ("S(X(a,b);a.k=b.k)", Shape());
        EXPECT_TRUE(m_filter->IsProcessed());

        // Under another cross join, a new selection on the cross join's side.
        SetUp();
        RelPtr inner = Cross(std::move(m_tableA), std::move(m_tableB));
        AERelationalExpr* innerCross = inner.Get();
        Build(Cross(std::move(m_tableC), std::move(inner)), Eq(Col(m_a, 0), Col(m_b, 0)));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, innerCross);
        EXPECT_EQ("S(X(c,S(X(a,b);a.k=b.k));TRUE)", Shape());
        EXPECT_TRUE(ParentsConsistent(m_query.Get()));
    }

    TEST_F(AEFilterPlacementTest, ASubQueryUnderASelectionGetsASecondSelection)
    {
        RelPtr sub(new AESubQuery(Project(std::move(m_tableA), {Col(m_a, 0)}), quarn_wstring(u"d"), false, 1));
        AERelationalExpr* subQuery = sub.Get();
        Build(std::move(sub), Eq(Col(m_b, 0), Int(u"1")));
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, subQuery);
        EXPECT_EQ("S(S(SQ(P(a));b.k=1);TRUE)", Shape());

        // A node of another kind is not a sub-query.
        EXPECT_NO_THROW(AETreeManipulator::PushDownFilter(&m_defaults, m_where->GetSelectCond(), m_where));
    }

    TEST_F(AEFilterPlacementTest, RefusedAndUnhandledPositions)
    {
        // A data engine that takes the join whole keeps the filter above it.
        JoinsOnly joinsOnly;
        Build(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
              Eq(Col(m_b, 1), Int(u"5")));
        AETreeManipulator::PushDownFilter(&joinsOnly, m_filter, m_b);
        EXPECT_EQ("S(J(a,b;a.k=b.k);b.x=5)", Shape());
        EXPECT_TRUE(m_filter->IsProcessed());

        // A position of another kind: no change, no mark.
        m_filter->SetIsProcessed(false);
        AERelationalExpr* project = m_query->GetChild(0)->GetAsRelationalExpr();
        AETreeManipulator::PushDownFilter(&m_defaults, m_filter, project);
        EXPECT_EQ("S(J(a,b;a.k=b.k);b.x=5)", Shape());
        EXPECT_FALSE(m_filter->IsProcessed());

        // A table directly under the statement has no place for a selection.
        SetUp();
        AETable* a = m_a;
        Support::AutoPtr<AEQuery> query = Query(std::move(m_tableA));
        BoolPtr loose = Eq(Col(a, 1), Int(u"1"));
        EXPECT_THROW(AETreeManipulator::PushDownFilter(&m_defaults, loose.Get(), a), QRInvalidArgumentException);
    }

    TEST_F(AEFilterPlacementTest, TheCleanUpRefusesAParentThatIsNeitherBooleanNorRelational)
    {
        Build(std::move(m_tableA), Eq(Col(m_a, 0), Int(u"1")));
        EXPECT_THROW(AETreeManipulator::CleanUpAtFilterRemoval(m_query.Get(), m_filter), QRLogicErrorException);
    }
}
}
