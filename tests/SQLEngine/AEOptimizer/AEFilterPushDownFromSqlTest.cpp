// The push-down and De Morgan passes over trees the statement builder makes
// from SQL text: WHERE conjuncts reach their tables through joins, and a
// condition on the null-padded side of an outer join stays above that join;
// a negation that is an UPDATE's or a DELETE's whole condition goes down in
// place, and conditions a CASE holds are walked once.
#include "AEBuilder/AEBuilderTestSupport.h"
#include "TreeRewriteTestSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"
#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    class FilterPushDownFromSqlTest : public QuarnAEBuilderTest::BuilderFixture
    {
    protected:
        void SetUp() override
        {
            Engine().AddTable(u"T", {u"A", u"B"});
            Engine().AddTable(u"U", {u"E", u"F"});
            Engine().AddTable(u"S", {u"K", u"V"});
        }

        /// The tree below the query's project once both passes have run.
        std::string Optimized(const char16_t* in_sql)
        {
            AEStatementBuilder builder(&Engine());
            m_statement = builder.Build(Parse(in_sql));
            AEDeMorgansProcessor(&m_context, m_statement.Get());
            AEFilterOptimizer(&m_context, nullptr).Optimize(m_statement.Get());
            EXPECT_TRUE(ParentsConsistent(m_statement.Get()));
            return Render(m_statement->GetChild(0)->GetChild(0));
        }

        FakeContext m_context;
        Support::AutoPtr<AEStatement> m_statement;
    };

    TEST_F(FilterPushDownFromSqlTest, ANegationThatIsTheWholeConditionOfAnUpdateOrADeleteGoesDownInPlace)
    {
        const struct
        {
            const char16_t* sql;
            quarn_uint32 condition; // the statement's child that holds it
            const char* tree;
        } cases[] = {
            {u"DELETE FROM T WHERE NOT (A = 1 OR B = 2)", 1, "(T.A<>1 AND T.B<>2)"},
            {u"UPDATE T SET A = 3 WHERE NOT (A = 1 OR B = 2)", 2, "(T.A<>1 AND T.B<>2)"},
            {u"DELETE FROM T WHERE NOT (NOT A = 1)", 1, "T.A=1"},
            {u"UPDATE T SET B = 4 WHERE NOT A = 1", 2, "T.A<>1"},
        };
        SetConnection(DSI::DSI_CONN_ACCESS_MODE, Support::AttributeData::MakeNewUInt32AttributeData(0));
        SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                      Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
        for (const auto& c : cases)
        {
            AEStatementBuilder builder(&Engine());
            m_statement = builder.Build(Parse(c.sql));
            AEDeMorgansProcessor(&m_context, m_statement.Get());
            EXPECT_TRUE(ParentsConsistent(m_statement.Get())) << Narrow(quarn_wstring(c.sql));
            EXPECT_EQ(c.tree, Render(m_statement->GetChild(c.condition))) << Narrow(quarn_wstring(c.sql));
        }
    }

    TEST_F(FilterPushDownFromSqlTest, ConditionsMarkedWhereTheyStandDoNotStartTheWalkAgain)
    {
        // Each WHEN condition is a value: marked where it stands, after which
        // the walk goes on instead of starting again from the top, so a CASE
        // of many clauses is walked once, not once per clause. Only the
        // moves of the WHERE conjuncts start it again.
        constexpr int WHEN_CLAUSES = 500;
        std::u16string sql = u"SELECT CASE";
        for (int i = 0; i < WHEN_CLAUSES; ++i)
        {
            const std::u16string n = quarn_wstring(std::to_string(i)).GetAsPlatformWString();
            sql += u" WHEN A = " + n + u" THEN " + n;
        }
        sql += u" ELSE -1 END FROM T, U WHERE A = E AND B = 1";
        AEStatementBuilder builder(&Engine());
        m_statement = builder.Build(Parse(sql.c_str()));
        AEFilterOptimizer optimizer(&m_context, nullptr);
        optimizer.Optimize(m_statement.Get());
        EXPECT_TRUE(ParentsConsistent(m_statement.Get()));
        EXPECT_EQ("J(S(T;T.B=1),U;T.A=U.E)", Render(m_statement->GetChild(0)->GetChild(0)));
        EXPECT_GT(10u, optimizer.GetRestartCount());
    }

    TEST_F(FilterPushDownFromSqlTest, ConditionsReachTheirTables)
    {
        const struct
        {
            const char16_t* sql;
            const char* tree;
        } cases[] = {
            {u"SELECT A FROM T, U WHERE A = E AND B = 1 AND F = 2", "J(S(T;T.B=1),S(U;U.F=2);T.A=U.E)"},
            // EXISTS stays put, so the cross join's selection, where the
            // other conjunct landed, becomes the join condition whole.
            {u"SELECT A FROM T, U WHERE A = E AND EXISTS (SELECT K FROM S WHERE K = B)",
             "J(T,U;(T.A=U.E AND EXISTS(SQ(P(S(S;S.K=T.B))))))"},
            {u"SELECT A FROM T WHERE NOT (A = 1 OR B = 2)", "S(T;(T.A<>1 AND T.B<>2))"},
            // The preserved side's conjunct of an ON condition filters nothing.
            {u"SELECT A FROM T LEFT JOIN U ON A = E AND F = 2 AND B = 1", "JL(T,S(U;U.F=2);(T.B=1 AND T.A=U.E))"},
            // Rows padded with NULL for S must still meet V IS NULL.
            {u"SELECT A FROM T JOIN (U LEFT JOIN S ON E = K) ON A = E WHERE V IS NULL AND B = 1",
             "J(S(T;T.B=1),S(JL(U,S;U.E=S.K);S.V IS NULL);T.A=U.E)"},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.tree, Optimized(c.sql)) << Narrow(quarn_wstring(c.sql));
        }
    }
}
}
