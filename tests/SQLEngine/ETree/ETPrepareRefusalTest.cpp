// Statements the engine refuses while it prepares them, on the road every
// text takes (built, then checked for what the execution tree cannot run):
// a read of a common table expression, wherever it stands, and a named
// parameter. A WITH whose elements nobody reads still runs its query.
#include "ETSqlRunSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

namespace QuarnSqlRunTest
{
namespace
{
    class ETPrepareRefusalTest : public SqlRunFixture
    {
    protected:
        void SetUp() override { AddDefaultTables(); }

        /// The key and the parameters of the refusal of the text, built and
        /// checked as the data engine prepares it; empty when it passes.
        std::string Refusal(const char16_t* in_sql)
        {
            try
            {
                AEStatementBuilder builder(&Engine());
                AutoPtr<AEStatement> statement = builder.Build(Parse(in_sql));
                ETQuarnMaterializer::CheckExecutable(statement.Get());
            }
            catch (const Support::ErrorException& e)
            {
                std::string refusal = e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
                for (const quarn_wstring& text : e.GetParameterTexts())
                {
                    refusal += " " + text.GetAsAnsiString(Support::ENC_UTF8);
                }
                EXPECT_EQ(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState()) << refusal;
                return refusal;
            }
            return {};
        }
    };

    TEST_F(ETPrepareRefusalTest, AReadOfACommonTableExpressionIsRefusedNamingTheElement)
    {
        const struct
        {
            const char16_t* m_sql;
            const char* m_refusal;
        } cases[] = {
            {u"WITH C AS (SELECT A FROM T) SELECT COUNT(*) FROM C", "CommonTableExprNotSupported C"},
            {u"WITH C (X, Y) AS (SELECT A, B FROM T) SELECT X FROM C WHERE Y = 'Bob'", "CommonTableExprNotSupported C"},
            // Read twice under names of its own: the element's name, not theirs.
            {u"WITH C AS (SELECT A FROM T) SELECT X.A FROM C X, C Y WHERE X.A = Y.A", "CommonTableExprNotSupported C"},
            // An element that reads an earlier one is a read, whatever the query reads.
            {u"WITH C AS (SELECT A FROM T), D AS (SELECT A FROM C) SELECT 1", "CommonTableExprNotSupported C"},
            {u"SELECT S.A FROM (WITH C AS (SELECT A FROM T) SELECT A FROM C) S", "CommonTableExprNotSupported C"},
            {u"SELECT A FROM T WHERE A IN (WITH W AS (SELECT C FROM U) SELECT C FROM W)",
             "CommonTableExprNotSupported W"},
            {u"SELECT A FROM T WHERE EXISTS (WITH W AS (SELECT C FROM U) SELECT C FROM W WHERE W.C = T.A)",
             "CommonTableExprNotSupported W"},
            {u"WITH C AS (WITH D AS (SELECT A FROM T) SELECT A FROM D) SELECT A FROM T", "CommonTableExprNotSupported D"},
            {u"SELECT A FROM T UNION (WITH C AS (SELECT C FROM U) SELECT C FROM C)", "CommonTableExprNotSupported C"},
            // An element hides the table of its name.
            {u"WITH T AS (SELECT C FROM U) SELECT C FROM T", "CommonTableExprNotSupported T"},
            {u"WITH RECURSIVE C AS (SELECT A FROM T) SELECT A FROM C", "RecursiveWithClauseNotSupported"},
            {u"SELECT A FROM T WHERE A = :P", "NamedParameterNotSupported P"},
            {u"VALUES (5, :LIMIT)", "NamedParameterNotSupported LIMIT"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(quarn_wstring(c.m_sql).GetAsAnsiString(Support::ENC_UTF8));
            EXPECT_EQ(c.m_refusal, Refusal(c.m_sql));
        }
    }

    TEST_F(ETPrepareRefusalTest, AWithClauseThatNothingReadsRunsItsQuery)
    {
        EXPECT_EQ("", Refusal(u"WITH C AS (SELECT A FROM T) SELECT B FROM T WHERE A = 2"));
        EXPECT_EQ((std::vector<std::string>{"Bob"}), Run(u"WITH C AS (SELECT A FROM T) SELECT B FROM T WHERE A = 2"));
    }
}
}
