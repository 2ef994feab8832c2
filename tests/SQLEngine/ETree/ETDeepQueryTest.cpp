// Queries with nearly ten thousand terms, as generated SQL has them, go through every
// stage of the engine on a thread with a quarter of the 1 MiB stack the pool
// threads have, so that a walk which recursed once per term would overflow it
// even without a sanitizer's larger frames: the text is parsed, built,
// optimized, copied (with the copy's cross references re-bound), materialized
// and run, and every tree is destroyed, all on that thread.
#include "ETSqlRunSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "SmallStackSupport.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"

namespace QuarnSqlRunTest
{
namespace
{
    // As many as the parser's depth bound (ten thousand levels) leaves room
    // for below the statement's own levels.
    constexpr int TERMS = 9900;
    // Nestings of signs as deep as the parser takes them: it holds one
    // symbol per sign of - - - ... A, two per level of -(-( ... A)), four
    // per level of -(1 * -(1 * ... A)) and five per level of
    // 1 - (-( ... A)) until the innermost operand is read.
    constexpr int NESTED_SIGNS = 1995;
    constexpr int SIGN_CHAIN = 9900;
    constexpr int PARENTHESIZED_SIGNS = 4950;
    constexpr int SIGNED_PRODUCTS = 2480;

    std::u16string Repeat(int in_count, const std::function<std::u16string(int)>& in_piece)
    {
        std::u16string text;
        for (int i = 0; i < in_count; ++i)
        {
            text += in_piece(i);
        }
        return text;
    }

    std::u16string Number(int in_value) { return quarn_wstring(std::to_string(in_value)).GetAsPlatformWString(); }

    struct DeepShape
    {
        const char* m_name;
        std::u16string m_sql;
        std::vector<std::string> m_rows;
    };

    /// T holds A = 1, 2, 3, 4 and NULL.
    std::vector<DeepShape> DeepShapes()
    {
        const std::u16string ones = Repeat(TERMS - 1, [](int) { return std::u16string(u" + 1"); });
        const std::vector<std::string> sums{std::to_string(TERMS), std::to_string(TERMS + 1),
                                            std::to_string(TERMS + 2), std::to_string(TERMS + 3), "NULL"};
        std::vector<DeepShape> shapes;
        shapes.push_back({"sum chain", u"SELECT A" + ones + u" FROM T",
                          sums});
        // 1 + (1 + (... + (1 + A))): the chain leans the other way, and
        // the parser holds three symbols per level until the innermost one
        // is read, which bounds the nesting near a third of its depth.
        const int nested = 3000;
        shapes.push_back({"nested parentheses",
                          u"SELECT " + Repeat(nested - 1, [](int) { return std::u16string(u"1 + ("); }) + u"A" +
                              std::u16string(nested - 1, u')') + u" FROM T",
                          {std::to_string(nested), std::to_string(nested + 1), std::to_string(nested + 2),
                           std::to_string(nested + 3), "NULL"}});
        // 1 - (-(1 - (-(... A)))): each level a subtraction of a negation,
        // five held symbols a level, as deep as the parser goes.
        const int negations = NESTED_SIGNS;
        shapes.push_back({"nested signs",
                          u"SELECT " + Repeat(negations, [](int) { return std::u16string(u"1 - (-("); }) + u"A" +
                              std::u16string(2 * negations, u')') + u" FROM T",
                          {std::to_string(negations + 1), std::to_string(negations + 2), std::to_string(negations + 3),
                           std::to_string(negations + 4), "NULL"}});
        // - - - ... A and -(-(-( ... A))): signs alone, an even number of
        // them, so each value is itself.
        const std::vector<std::string> values{"1", "2", "3", "4", "NULL"};
        shapes.push_back({"sign chain", u"SELECT " + Repeat(SIGN_CHAIN, [](int) { return std::u16string(u"- "); }) +
                                            u"A FROM T",
                          values});
        shapes.push_back({"parenthesized signs",
                          u"SELECT " + Repeat(PARENTHESIZED_SIGNS, [](int) { return std::u16string(u"-("); }) + u"A" +
                              std::u16string(PARENTHESIZED_SIGNS, u')') + u" FROM T",
                          values});
        // -(1 * -(1 * ... A)): negations and products alternate through
        // materialization and execution.
        shapes.push_back({"signs between products",
                          u"SELECT " + Repeat(SIGNED_PRODUCTS, [](int) { return std::u16string(u"-(1 * "); }) + u"A" +
                              std::u16string(SIGNED_PRODUCTS, u')') + u" FROM T",
                          values});
        // Grouped: the grouping rewrite goes down to the grouping column at
        // the bottom, or matches the whole signed expression at once.
        const std::u16string signs = Repeat(PARENTHESIZED_SIGNS, [](int) { return std::u16string(u"-("); });
        const std::u16string closing(PARENTHESIZED_SIGNS, u')');
        shapes.push_back({"signs over a grouping column",
                          u"SELECT " + signs + u"A" + closing + u" FROM T GROUP BY A ORDER BY A", {"NULL", "1", "2", "3", "4"}});
        shapes.push_back({"signs grouped by themselves",
                          u"SELECT " + signs + u"A" + closing + u" FROM T GROUP BY " + signs + u"A" + closing +
                              u" ORDER BY 1",
                          {"NULL", "1", "2", "3", "4"}});
        shapes.push_back({"OR chain",
                          u"SELECT A FROM T WHERE A = 3" +
                              Repeat(TERMS - 1, [](int i) { return u" OR A < " + Number(-i); }),
                          {"3"}});
        shapes.push_back({"AND chain",
                          u"SELECT A FROM T WHERE A < 3" +
                              Repeat(TERMS - 1, [](int i) { return u" AND A + " + Number(i) + u" > " + Number(i); }),
                          {"1", "2"}});
        shapes.push_back({"AND of parenthesized OR",
                          u"SELECT A FROM T WHERE (A = 2 OR A = 4)" +
                              Repeat(TERMS / 2 - 1, [](int) { return std::u16string(u" AND (A = 4 OR A = 2)"); }),
                          {"2", "4"}});
        shapes.push_back({"CASE with many WHEN clauses",
                          u"SELECT CASE" +
                              Repeat(TERMS, [](int i) { return u" WHEN A = " + Number(i + 2) + u" THEN " + Number(i); }) +
                              u" ELSE -1 END FROM T",
                          {"-1", "0", "1", "2", "-1"}});
        // A sub-query's select list goes through the rewrite of references
        // to enclosing blocks: C + 9899 meets A + 9899 for C = 1 and 3.
        shapes.push_back({"sum chain in a sub-query",
                          u"SELECT A FROM T WHERE A + " + Number(TERMS - 1) + u" IN (SELECT C" + ones + u" FROM U)",
                          {"1", "3"}});
        // Grouped: the grouping rewrite offers each link of the chain whole.
        shapes.push_back({"sum chain over a grouping column",
                          u"SELECT A" + ones + u" FROM T GROUP BY A ORDER BY A", {"NULL", std::to_string(TERMS),
                          std::to_string(TERMS + 1), std::to_string(TERMS + 2), std::to_string(TERMS + 3)}});
        return shapes;
    }

    class ETDeepQueryTest : public SqlRunFixture
    {
    protected:
        void SetUp() override { AddDefaultTables(); }

        /// Every stage of the engine for the text, on the small stack; the
        /// query's first column.
        std::vector<std::string> RunDeep(const std::u16string& in_sql)
        {
            std::vector<std::string> rows;
            QuarnETreeTest::RunOnSmallStack(
                [&] {
                    try
                    {
                        RunStages(in_sql, rows);
                    }
                    catch (const Support::ErrorException& e)
                    {
                        ADD_FAILURE() << QuarnAETreeTest::Narrow(e.GetMessageKeyOrText());
                    }
                },
                QuarnETreeTest::QUARTER_MEBIBYTE);
            return rows;
        }

        /// Parse, build, optimize, copy, materialize, run; each tree is
        /// destroyed as soon as the next stage has what it needs.
        void RunStages(const std::u16string& in_sql, std::vector<std::string>& out_rows)
        {
            AutoPtr<PSRootParseNode> tree = ParseStatement(&m_connection, quarn_wstring(in_sql.c_str()), true);
            AEStatementBuilder builder(&Engine());
            AutoPtr<AEStatement> built = builder.Build(tree->GetRootNode());
            tree.Reset();
            m_executor = SharedPtr<RunExecutorContext>(new RunExecutorContext(Engine().GetContext()));
            m_executor->SetWarningListener(&m_listener);
            AEQuarnOptimizer(m_executor.Get(), 1).Optimize(built.Get());
            AutoPtr<AEQuery> copy(built->GetAsQuery()->Clone());
            built.Reset();
            AutoPtr<ETStatement> executable = Materialize(copy.Get());
            out_rows = FirstColumn(executable.Get());
            executable.Reset();
            copy.Reset();
            m_materializer.Reset();
            m_executor = SharedPtr<RunExecutorContext>();
        }
    };

    TEST_F(ETDeepQueryTest, NearlyTenThousandTermsOfEveryShapeRunOnAQuarterMebibyteStack)
    {
        for (const DeepShape& shape : DeepShapes())
        {
            SCOPED_TRACE(shape.m_name);
            EXPECT_EQ(shape.m_rows, RunDeep(shape.m_sql));
        }
    }
}
}
