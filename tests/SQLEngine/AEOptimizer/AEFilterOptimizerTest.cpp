// The filter push-down pass end to end: conjuncts split and moved to the
// side that holds their relations, the outer-join rules for WHERE and ON
// conditions, conditions never moved, a target the placement does not take,
// and the tidy-up of selections and joins left with TRUE.
#include "TreeRewriteTestSupport.h"

#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    class AEFilterOptimizerTest : public TreeFixture
    {
    public:
        void SetUp() override
        {
            m_tableA = Table(u"a", &m_a);
            m_tableB = Table(u"b", &m_b);
            m_tableC = Table(u"c", &m_c);
        }

        /// Query(P(S(from; where))), or Query(P(from)) without a WHERE
        /// condition, optimized; the shape below the project.
        std::string Optimized(RelPtr in_from, BoolPtr in_where)
        {
            RelPtr body = in_where.IsNull() ? std::move(in_from) : Select(std::move(in_from), std::move(in_where));
            m_query = Query(Project(std::move(body), {Col(m_a, 0)}));
            AEFilterOptimizer optimizer(&m_context, nullptr);
            optimizer.Optimize(m_query.Get());
            EXPECT_TRUE(ParentsConsistent(m_query.Get()));
            return Render(m_query->GetChild(0)->GetChild(0));
        }

        AETable* m_a = nullptr;
        AETable* m_b = nullptr;
        AETable* m_c = nullptr;
        RelPtr m_tableA;
        RelPtr m_tableB;
        RelPtr m_tableC;
        Support::AutoPtr<AEQuery> m_query;
    };

    TEST_F(AEFilterOptimizerTest, ConjunctsGoToTheirSidesOfAnInnerJoin)
    {
        EXPECT_EQ("J(S(a;a.x=1),S(b;b.y=2);a.k=b.k)",
                  Optimized(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
                            And(Eq(Col(m_a, 1), Int(u"1")), Eq(Col(m_b, 2), Int(u"2")))));
    }

    TEST_F(AEFilterOptimizerTest, AComparisonOfTwoRelationsTurnsTheCrossJoinIntoAJoin)
    {
        EXPECT_EQ("J(a,b;a.x=b.y)", Optimized(Cross(std::move(m_tableA), std::move(m_tableB)), Eq(Col(m_a, 1), Col(m_b, 2))));

        SetUp();
        RelPtr inner = Cross(std::move(m_tableA), std::move(m_tableB));
        EXPECT_EQ("X(J(a,b;a.k=b.k),S(c;c.x=3))",
                  Optimized(Cross(std::move(inner), std::move(m_tableC)),
                            And(Eq(Col(m_a, 0), Col(m_b, 0)), Eq(Col(m_c, 1), Int(u"3")))));
    }

    TEST_F(AEFilterOptimizerTest, AFromListBecomesAChainOfJoins)
    {
        // FROM a, b, c WHERE a.k = b.k AND b.k = c.k AND c.x = 1 AND a.y = 2
        RelPtr ab = Cross(std::move(m_tableA), std::move(m_tableB));
        EXPECT_EQ("J(J(S(a;a.y=2),b;a.k=b.k),S(c;c.x=1);b.k=c.k)",
                  Optimized(Cross(std::move(ab), std::move(m_tableC)),
                            And(And(And(Eq(Col(m_a, 0), Col(m_b, 0)), Eq(Col(m_b, 0), Col(m_c, 0))), Eq(Col(m_c, 1), Int(u"1"))),
                                Eq(Col(m_a, 2), Int(u"2")))));
    }

    TEST_F(AEFilterOptimizerTest, OuterJoinRules)
    {
        struct Case
        {
            const char* m_name;
            AEJoinType m_type;
            bool m_inOn;
            const char* m_shape;
        };
        // The condition is b.y = 5 (or b.y IS NULL for the WHERE of a LEFT JOIN).
        const Case cases[] = {
            {"WHERE on the padded side of a LEFT JOIN stays", AE_LEFT_OUTER_JOIN, false,
             "S(JL(a,b;a.k=b.k);b.y IS NULL)"},
            {"ON on the padded side of a LEFT JOIN goes into it", AE_LEFT_OUTER_JOIN, true, "JL(a,S(b;b.y=5);a.k=b.k)"},
            {"WHERE on the kept side of a RIGHT JOIN goes into it", AE_RIGHT_OUTER_JOIN, false,
             "JR(a,S(b;b.y IS NULL);a.k=b.k)"},
            {"ON on the kept side of a RIGHT JOIN stays", AE_RIGHT_OUTER_JOIN, true, "JR(a,b;(b.y=5 AND a.k=b.k))"},
            {"WHERE over a FULL JOIN stays", AE_FULL_OUTER_JOIN, false, "S(JF(a,b;a.k=b.k);b.y IS NULL)"},
            {"ON of a FULL JOIN stays", AE_FULL_OUTER_JOIN, true, "JF(a,b;(b.y=5 AND a.k=b.k))"},
        };
        for (const Case& c : cases)
        {
            SetUp();
            BoolPtr on = c.m_inOn ? And(Eq(Col(m_b, 2), Int(u"5")), Eq(Col(m_a, 0), Col(m_b, 0))) : Eq(Col(m_a, 0), Col(m_b, 0));
            BoolPtr where = c.m_inOn ? BoolPtr() : IsNull(Col(m_b, 2));
            RelPtr join = Join(c.m_type, std::move(m_tableA), std::move(m_tableB), std::move(on));
            EXPECT_EQ(c.m_shape, Optimized(std::move(join), std::move(where))) << c.m_name;
        }
    }

    TEST_F(AEFilterOptimizerTest, AnOnConditionGoesBelowANestedOuterJoinNotIntoIt)
    {
        AETable* b2;
        RelPtr tableB2 = Table(u"b2", &b2);
        RelPtr nested = Join(AE_LEFT_OUTER_JOIN, std::move(m_tableB), std::move(tableB2), Eq(Col(m_b, 0), Col(b2, 0)));
        RelPtr outer = Join(AE_LEFT_OUTER_JOIN, std::move(m_tableA), std::move(nested),
                            And(Eq(Col(m_b, 1), Int(u"7")), Eq(Col(m_a, 0), Col(m_b, 0))));
        EXPECT_EQ("JL(S(a;a.x=1),JL(S(b;b.x=7),b2;b.k=b2.k);a.k=b.k)", Optimized(std::move(outer), Eq(Col(m_a, 1), Int(u"1"))));
    }

    TEST_F(AEFilterOptimizerTest, AWhereConditionOnALeftJoinUnderAnInnerJoinStaysAboveIt)
    {
        // b.y = 5 in the LEFT JOIN's ON moves into b and leaves ON with TRUE;
        // WHERE a.x = b.y then needs both sides of the LEFT JOIN: it must stay
        // a selection above that join, not become its ON condition.
        RelPtr left = Join(AE_LEFT_OUTER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_b, 2), Int(u"5")));
        EXPECT_EQ("J(S(JL(a,S(b;b.y=5);TRUE);a.x=b.y),c;a.k=c.k)",
                  Optimized(Join(AE_INNER_JOIN, std::move(left), std::move(m_tableC), Eq(Col(m_a, 0), Col(m_c, 0))),
                            Eq(Col(m_a, 1), Col(m_b, 2))));

        // A WHERE conjunct equal to the LEFT JOIN's ON condition is not dropped.
        SetUp();
        left = Join(AE_LEFT_OUTER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0)));
        EXPECT_EQ("J(S(JL(a,b;a.k=b.k);a.k=b.k),c;a.k=c.k)",
                  Optimized(Join(AE_INNER_JOIN, std::move(left), std::move(m_tableC), Eq(Col(m_a, 0), Col(m_c, 0))),
                            Eq(Col(m_a, 0), Col(m_b, 0))));
    }

    TEST_F(AEFilterOptimizerTest, ConditionsThatAreNeverMoved)
    {
        RelPtr sub(new AESubQuery(Project(std::move(m_tableC), {Col(m_c, 0)}), quarn_wstring(), false,
                                  AESubQuery::PREDICATE_CLAUSE));
        BoolPtr exists(new AEExistsPredicate(std::move(sub)));
        std::string shape = Optimized(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
                                      std::move(exists));
        EXPECT_EQ("S(J(a,b;a.k=b.k);EXISTS(SQ(P(c))))", shape);

        SetUp();
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        SharedPtr<AEValueExpr> proxy(new AEProxyColumn(Col(m_a, 1), scope.Get(), m_a, 1));
        BoolPtr proxied = Eq(proxy, Int(u"4"));
        shape = Optimized(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
                          std::move(proxied));
        EXPECT_EQ(0u, shape.find("S(J(a,b;a.k=b.k);")) << shape;
    }

    TEST_F(AEFilterOptimizerTest, AConditionWithoutRelationsGoesToTheLeftmostSide)
    {
        RelPtr inner = Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0)));
        EXPECT_EQ("J(J(S(a;1=1),b;a.k=b.k),c;a.k=c.k)",
                  Optimized(Join(AE_INNER_JOIN, std::move(inner), std::move(m_tableC), Eq(Col(m_a, 0), Col(m_c, 0))),
                            Eq(Int(u"1"), Int(u"1"))));
    }

    TEST_F(AEFilterOptimizerTest, AConditionAboveAnAggregationStaysAboveIt)
    {
        // HAVING 1 = 0 over an aggregation without grouping gives no row; the
        // same condition below it would leave one group of zero rows.
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        RelPtr cross = Cross(std::move(m_tableA), std::move(m_tableB));
        RelPtr aggregate(new AEAggregate(std::move(cross), Support::AutoPtr<AEValueList>(), AEGroupingMap(),
                                         List({SharedPtr<AEValueExpr>(new AECountStarAggrFunction())}), scope.Get()));
        EXPECT_EQ("S(A(X(a,b));1=0)", Optimized(std::move(aggregate), Eq(Int(u"1"), Int(u"0"))));
    }

    TEST_F(AEFilterOptimizerTest, AnOperandThePlacementCannotTakeLeavesTheConditionMarkedInPlace)
    {
        // The left operand of the join is a DISTINCT over a: it holds every
        // relation the condition reads, but no condition can be put there.
        RelPtr distinct(new AEDistinct(std::move(m_tableA)));
        EXPECT_EQ("S(J(D(a),b;a.k=b.k);a.x=1)",
                  Optimized(Join(AE_INNER_JOIN, std::move(distinct), std::move(m_tableB), Eq(Col(m_a, 0), Col(m_b, 0))),
                            Eq(Col(m_a, 1), Int(u"1"))));
    }

    TEST_F(AEFilterOptimizerTest, InnerJoinsEmptiedOfTheirConditionBecomeCrossJoins)
    {
        // The ON condition reads only b: it goes into b, and the join is left with TRUE.
        EXPECT_EQ("X(S(a;a.x=3),S(b;b.x=2))",
                  Optimized(Join(AE_INNER_JOIN, std::move(m_tableA), std::move(m_tableB), Eq(Col(m_b, 1), Int(u"2"))),
                            Eq(Col(m_a, 1), Int(u"3"))));
    }
}
}
