// The De Morgan pass, the reorder of FROM-list relations and the COUNT
// simplification, each over small trees built from nodes.
#include "TreeRewriteTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"
#include "SQLEngine/AEOptimizer/AEReorderer.h"
#include "SQLEngine/AEOptimizer/AEValueExprSimplifier.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AENull.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    class AEDeMorgansProcessorTest : public TreeFixture
    {
    public:
        void SetUp() override { m_table = Table(u"t", &m_t); }

        SharedPtr<AEValueExpr> X() { return Col(m_t, 1); }

        /// The WHERE condition of Query(S(t; condition)) after the pass.
        std::string Processed(BoolPtr in_condition)
        {
            m_query = Query(Select(std::move(m_table), std::move(in_condition)));
            AEDeMorgansProcessor(&m_context, m_query.Get());
            EXPECT_TRUE(ParentsConsistent(m_query.Get()));
            return Render(m_query->GetChild(0)->GetChild(1));
        }

        AETable* m_t = nullptr;
        RelPtr m_table;
        Support::AutoPtr<AEQuery> m_query;
    };

    TEST_F(AEDeMorgansProcessorTest, NegationsReachThePredicates)
    {
        struct Case
        {
            const char* m_name;
            std::function<BoolPtr(AEDeMorgansProcessorTest&)> m_condition;
            const char* m_result;
        };
        const Case cases[] = {
            {"AND with a LIKE",
             [](AEDeMorgansProcessorTest& f) {
                 return Not(And(f.Eq(f.X(), f.Int(u"1")), f.Like(f.Col(f.m_t, 2), f.Text(u"'x%'"))));
             },
             "(t.x<>1 OR NOT t.y LIKE x%)"},
            {"OR with a negated comparison",
             [](AEDeMorgansProcessorTest& f) {
                 return Not(Or(f.Cmp(QR_COMP_GT, f.X(), f.Int(u"1")), Not(f.Cmp(QR_COMP_LT, f.X(), f.Int(u"2")))));
             },
             "(t.x<=1 AND t.x<2)"},
            {"double negation", [](AEDeMorgansProcessorTest& f) { return Not(Not(f.Eq(f.X(), f.Int(u"1")))); }, "t.x=1"},
            {"triple negation", [](AEDeMorgansProcessorTest& f) { return Not(Not(Not(f.Cmp(QR_COMP_GE, f.X(), f.Int(u"1"))))); },
             "t.x<1"},
            {"null test", [](AEDeMorgansProcessorTest& f) { return Not(f.IsNull(f.X())); }, "NOT t.x IS NULL"},
            {"no NOT", [](AEDeMorgansProcessorTest& f) { return And(f.Eq(f.X(), f.Int(u"1")), f.IsNull(f.X())); },
             "(t.x=1 AND t.x IS NULL)"},
            {"each comparison operator",
             [](AEDeMorgansProcessorTest& f) {
                 return Not(Or(Or(f.Cmp(QR_COMP_NE, f.X(), f.Int(u"1")), f.Cmp(QR_COMP_LE, f.X(), f.Int(u"2"))),
                               f.Cmp(QR_COMP_GE, f.X(), f.Int(u"3"))));
             },
             "((t.x=1 AND t.x>2) AND t.x<3)"},
        };
        for (const Case& c : cases)
        {
            SetUp();
            EXPECT_EQ(c.m_result, Processed(c.m_condition(*this))) << c.m_name;
        }
    }

    TEST_F(AEDeMorgansProcessorTest, ApproximateComparisonsKeepTheirNot)
    {
        // NaN compares false both ways, so NOT (d = 1.5) is not d <> 1.5.
        SharedPtr<AEValueExpr> dbl = Typed(SQL_DOUBLE);
        EXPECT_EQ("NOT TestValue=1.5", Processed(Not(Eq(dbl, SharedPtr<AEValueExpr>(new AELiteral(
                                                                   PS_LITERAL_APPROX_NUM, quarn_wstring(u"1.5"), false, false))))));
        SetUp();
        EXPECT_EQ("(NOT TestValue=1 OR t.x<>2)",
                  Processed(Not(And(Eq(Typed(SQL_REAL), Int(u"1")), Eq(X(), Int(u"2"))))));
    }

    TEST_F(AEDeMorgansProcessorTest, NotsInsideValuesAndSubQueriesAreFound)
    {
        // A CASE condition inside the select list of a sub-query under NOT EXISTS.
        AETable* u;
        RelPtr inner = Table(u"u", &u);
        SharedPtr<AEValueExpr> caseCondition(new AEBooleanValueExpr(Not(Eq(Col(u, 0), Int(u"3")))));
        RelPtr sub(new AESubQuery(Project(Select(std::move(inner), Not(Cmp(QR_COMP_LT, Col(u, 1), Int(u"4")))), {caseCondition}),
                                  quarn_wstring(), false, AESubQuery::PREDICATE_CLAUSE));
        BoolPtr exists(new AEExistsPredicate(std::move(sub)));
        EXPECT_EQ("NOT EXISTS(SQ(P(S(u;u.x>=4))))", Processed(Not(std::move(exists))));
        EXPECT_EQ("u.k<>3", Render(caseCondition->GetAsBooleanValueExpr()->GetBooleanExpr()));
    }

    class AEReordererTest : public TreeFixture
    {
    public:
        void SetUp() override
        {
            for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"})
            {
                AETable* table;
                m_tables.push_back(Table(name, &table));
                m_raw.push_back(table);
            }
        }

        RelPtr Take(size_t in_index) { return std::move(m_tables[in_index]); }
        AETable* T(size_t in_index) { return m_raw[in_index]; }

        /// S(left-deep cross joins of the relations in order; condition), reordered.
        std::string Reordered(std::vector<RelPtr> in_relations, BoolPtr in_condition)
        {
            RelPtr from = std::move(in_relations[0]);
            for (size_t i = 1; i < in_relations.size(); ++i)
            {
                from = Cross(std::move(from), std::move(in_relations[i]));
            }
            m_query = Query(Select(std::move(from), std::move(in_condition)));
            AEReorderer reorderer(&m_context);
            reorderer.Optimize(m_query.Get());
            EXPECT_TRUE(ParentsConsistent(m_query.Get()));
            return Render(m_query->GetChild(0)->GetChild(0));
        }

        std::vector<RelPtr> m_tables;
        std::vector<AETable*> m_raw;
        Support::AutoPtr<AEQuery> m_query;
    };

    TEST_F(AEReordererTest, ConnectedRelationsComeTogetherLargestGroupFirst)
    {
        std::vector<RelPtr> four;
        for (size_t i = 0; i < 4; ++i)
        {
            four.push_back(Take(i));
        }
        EXPECT_EQ("X(X(X(a,c),d),b)",
                  Reordered(std::move(four), And(Eq(Col(T(0), 1), Col(T(2), 1)), Eq(Col(T(3), 2), Col(T(2), 2)))));

        // Groups (a,b) and (c,d,e): the group of three first, though formed second.
        m_tables.clear();
        m_raw.clear();
        SetUp();
        std::vector<RelPtr> five;
        for (size_t i = 0; i < 5; ++i)
        {
            five.push_back(Take(i));
        }
        EXPECT_EQ("X(X(X(X(c,d),e),a),b)",
                  Reordered(std::move(five), And(And(Eq(Col(T(0), 0), Col(T(1), 0)), Eq(Col(T(2), 0), Col(T(3), 0))),
                                                 Eq(Col(T(4), 0), Col(T(3), 1)))));
    }

    TEST_F(AEReordererTest, WhatCountsAsAConnection)
    {
        // Under OR and NOT a comparison connects too.
        std::vector<RelPtr> three;
        for (size_t i = 0; i < 3; ++i)
        {
            three.push_back(Take(i));
        }
        EXPECT_EQ("X(X(a,c),b)", Reordered(std::move(three), Or(Eq(Col(T(0), 0), Int(u"1")), Not(Eq(Col(T(2), 0), Col(T(0), 0))))));

        // A literal, or two columns of one relation, connect nothing: unchanged.
        m_tables.clear();
        m_raw.clear();
        SetUp();
        std::vector<RelPtr> again;
        for (size_t i = 0; i < 3; ++i)
        {
            again.push_back(Take(i));
        }
        EXPECT_EQ("X(X(a,b),c)", Reordered(std::move(again), And(Eq(Col(T(2), 0), Int(u"1")), Eq(Col(T(2), 0), Col(T(2), 1)))));

        // Two relations: nothing to reorder.
        m_tables.clear();
        m_raw.clear();
        SetUp();
        std::vector<RelPtr> two;
        two.push_back(Take(0));
        two.push_back(Take(1));
        EXPECT_EQ("X(a,b)", Reordered(std::move(two), Eq(Col(T(1), 0), Col(T(0), 0))));
    }

    TEST_F(AEReordererTest, CorrelationNamesTellASelfJoinApart)
    {
        AETable* x;
        AETable* y;
        RelPtr first = Table(u"t", &x);
        RelPtr second = Table(u"t", &y);
        x->SetCorrelationName(quarn_wstring(u"x"));
        y->SetCorrelationName(quarn_wstring(u"y"));
        std::vector<RelPtr> relations;
        relations.push_back(std::move(first));
        relations.push_back(Take(0));
        relations.push_back(std::move(second));
        EXPECT_EQ("X(X(x,y),a)", Reordered(std::move(relations), Eq(Col(y, 0), Col(x, 0))));
    }

    TEST_F(AEReordererTest, RelationsAfterADerivedTableKeepTheirPlaces)
    {
        // a, the derived table d, then c and b: only a and d take part, so the
        // pair (c,b) after d does not move them.
        RelPtr derived(new AESubQuery(Project(Take(4), {Col(T(4), 0)}), quarn_wstring(u"d"), false, 1));
        AERelationalExpr* d = derived.Get();
        std::vector<RelPtr> relations;
        relations.push_back(Take(0));
        relations.push_back(std::move(derived));
        relations.push_back(Take(2));
        relations.push_back(Take(1));
        (void)d;
        EXPECT_EQ("X(X(X(a,SQ(P(e))),c),b)", Reordered(std::move(relations), Eq(Col(T(2), 0), Col(T(1), 0))));
    }

    class AEValueExprSimplifierTest : public TreeFixture
    {
    public:
        SharedPtr<AEValueExpr> Count(SharedPtr<AEValueExpr> in_operand, QRSetQuantifier in_quantifier = QR_SQ_ALL)
        {
            return SharedPtr<AEValueExpr>(new AEAggrFunction(QR_FUNCT_COUNT, in_quantifier, in_operand, nullptr));
        }
    };

    TEST_F(AEValueExprSimplifierTest, OnlyCountOverALiteralBecomesCountStar)
    {
        AETable* t;
        RelPtr table = Table(u"t", &t);
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        SharedPtr<AEValueExpr> column = Count(Col(t, 0));
        SharedPtr<AEValueExpr> distinct = Count(Int(u"1"), QR_SQ_DISTINCT);
        SharedPtr<AEValueExpr> ofNull = Count(SharedPtr<AEValueExpr>(new AENull()));
        RelPtr aggregate(new AEAggregate(std::move(table), Support::AutoPtr<AEValueList>(), AEGroupingMap(),
                                         List({Count(Text(u"'x'")), column, distinct, ofNull, Count(Int(u"1"))}), scope.Get()));

        // Inside a sub-query of the statement, reached by the same walk.
        RelPtr sub(new AESubQuery(std::move(aggregate), quarn_wstring(u"q"), false, 1));
        Support::AutoPtr<AEQuery> query = Query(Project(std::move(sub), {Int(u"0")}));
        AEValueExprSimplifier::Optimize(query.Get());

        AEValueList* list = query->GetChild(0)->GetChild(0)->GetChild(0)->GetAsRelationalExpr()->GetAsAggregate()->GetAggregateList();
        ASSERT_EQ(5u, list->GetChildCount());
        EXPECT_EQ(AE_NT_VX_COUNTSTAR, list->GetChild(0)->GetNodeType());
        EXPECT_EQ(column.Get(), list->GetChild(1));
        EXPECT_EQ(distinct.Get(), list->GetChild(2));
        EXPECT_EQ(ofNull.Get(), list->GetChild(3));
        EXPECT_EQ(AE_NT_VX_COUNTSTAR, list->GetChild(4)->GetNodeType());
        EXPECT_EQ(list, list->GetChild(4)->GetParent());
    }
}
}
