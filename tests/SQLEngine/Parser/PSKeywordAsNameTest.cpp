// Every keyword of the scanner's table in every place the grammar takes a
// name: the parse either builds a tree or stops with a syntax or limit error,
// never with an internal failure or the end of the process. The relaxed words
// are names wherever a name may stand, unquoted, in any letter case.
#include "GrammarTestSupport.h"

#include "SQLEngine/Parser/PSKeywordTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace QuarnParserTest;

/// The places a name stands, "@" marking it.
const char* const s_namePlaces[] = {
    "SELECT @",
    "SELECT @ FROM t",
    "SELECT @.a FROM t",
    "SELECT a AS @ FROM t",
    "SELECT a @ FROM t",
    "SELECT @(1)",
    "SELECT 1 FROM @",
    "SELECT 1 FROM @.t",
    "SELECT 1 FROM @.s.t",
    "SELECT 1 FROM t @",
    "SELECT 1 FROM t AS @",
    "SELECT 1 FROM t AS x (@)",
    "SELECT 1 FROM t WHERE @ = 1",
    "SELECT 1 FROM t GROUP BY @",
    "SELECT 1 FROM t ORDER BY @",
    "SELECT 1 FROM t JOIN @ ON 1 = 1",
    "SELECT 1 FROM (SELECT 1) @",
    "WITH @ AS (SELECT 1) SELECT 1 FROM @",
    "WITH w (@) AS (SELECT 1) SELECT 1 FROM w",
    "SELECT 1 FROM t PIVOT (SUM(v) FOR @ IN (1))",
    "SELECT 1 FROM t PIVOT (SUM(v) FOR k IN (1 AS @))",
    "SELECT 1 FROM t UNPIVOT (@ FOR u IN (a))",
    "SELECT 1 FROM t UNPIVOT (m FOR @ IN (a))",
    "INSERT INTO @ (id) VALUES (1)",
    "INSERT INTO @.items (id) VALUES (1)",
    "INSERT INTO t (@) VALUES (1)",
    "UPDATE @ SET a = 1",
    "UPDATE t SET @ = 1",
    "UPSERT t SET @ = 1",
    "DELETE FROM @",
    "DELETE FROM t WHERE @ IS NULL",
    "MERGE INTO @ t USING s ON t.k = s.k WHEN MATCHED THEN UPDATE SET v = 1",
    "MERGE INTO t @ USING s ON 1 = 1 WHEN MATCHED THEN UPDATE SET v = 1",
    "MERGE INTO t USING @ ON 1 = 1 WHEN NOT MATCHED THEN INSERT (@) VALUES (1)",
    "CREATE TABLE @ (a INTEGER)",
    "CREATE TABLE t (@ INTEGER)",
    "CREATE TABLE t (a INTEGER, PRIMARY KEY (@))",
    "CREATE VIEW @ AS SELECT 1",
    "CREATE INDEX @ ON t (a)",
    "CREATE INDEX i ON t (@)",
    "DROP TABLE @",
    "DROP VIEW @ RESTRICT",
    "DROP INDEX @ ON t",
    "ALTER TABLE @ ADD COLUMN a INTEGER",
    "GRANT SELECT ON @ TO u",
    "GRANT SELECT ON t TO @",
    "REVOKE SELECT ON t FROM @",
    "{call @}",
    "{call @.p(1)}",
    "{native 'x' PASSING (1 AS @) COLUMNS (a INT)}",
    "{native 'x' COLUMNS (@ INT)}",
};

std::string Place(const char* in_place, const std::string& in_word)
{
    std::string text;
    for (const char* c = in_place; '\0' != *c; ++c)
    {
        text += ('@' == *c) ? in_word : std::string(1, *c);
    }
    return text;
}

std::string Lower(std::string in_text)
{
    for (char& c : in_text)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return in_text;
}

class PSKeywordAsNameTest : public ::testing::Test
{
protected:
    TestConnection m_connection;
};

TEST_F(PSKeywordAsNameTest, EveryKeywordInEveryNamePlaceParsesOrIsASyntaxError)
{
    std::size_t count = 0;
    const PSKeyword* keywords = PSGetKeywords(count);
    ASSERT_EQ(140u, count);
    for (std::size_t i = 0; i < count; ++i)
    {
        for (const std::string& word : {std::string(keywords[i].m_word), Lower(keywords[i].m_word)})
        {
            for (const char* place : s_namePlaces)
            {
                const std::string text = Place(place, word);
                const std::string outcome = Outcome(m_connection, text);
                // A tree, a syntax error at a place, or a limit of the data source.
                EXPECT_NE(0u, outcome.rfind("engine ", 0)) << text << " -> " << outcome;
            }
        }
    }
}

TEST_F(PSKeywordAsNameTest, RelaxedWordsAreNamesUnquotedInEveryLetterCase)
{
    // The words the grammar takes as names without quotes; the three words of
    // UNPIVOT's INCLUDE NULLS / EXCLUDE NULLS among them.
    const char* const relaxed[] = {
        "AVG", "BREADTH", "CHECK", "COLUMNS", "COUNT", "CYCLE", "DATE", "DAY", "DAYOFWEEK", "DEPTH",
        "END", "EXCLUDE", "EXTRACT", "FIRST", "FORMAT", "HOUR", "INCLUDE", "MAX", "MIN", "MINUTE",
        "MONTH", "NATIVE", "NULLS", "PASSING", "PERCENT", "POSITION", "QUARTER", "RETURN", "RETURNING",
        "SEARCH", "SECOND", "SUM", "TIME", "TIMESTAMP", "UPSERT", "WEEK", "YEAR"};
    for (const char* word : relaxed)
    {
        for (const std::string& written : {std::string(word), Lower(word)})
        {
            EXPECT_EQ("TABLE_REFERENCE_LIST(TABLE_REFERENCE(TABLE_NAME(SCHEMA_NAME(_, _), " + written + "), _, _))",
                      Outcome(m_connection, "SELECT 1 FROM " + written, {3}))
                << written;
            EXPECT_EQ("TABLE_NAME(SCHEMA_NAME(_, " + written + "), items)",
                      Outcome(m_connection, "INSERT INTO " + written + ".items (id) VALUES (1)", {0}))
                << written;
            EXPECT_EQ("TABLE_NAME(SCHEMA_NAME(_, _), " + written + ")",
                      Outcome(m_connection, "MERGE INTO " + written + " t USING s ON t.k = s.k WHEN MATCHED THEN UPDATE SET v = 1", {0}))
                << written;
        }
    }
    // The select list takes them where no call or other form begins.
    EXPECT_EQ("COLUMN_REFERENCE(_, _, _, NULLS)", ExpressionOutcome(m_connection, "NULLS"));
    EXPECT_EQ("COLUMN_REFERENCE(_, _, _, include)", ExpressionOutcome(m_connection, "include"));
    EXPECT_EQ("COLUMN_REFERENCE(_, _, _, Exclude)", ExpressionOutcome(m_connection, "Exclude"));
    // And UNPIVOT still reads them as its flag.
    EXPECT_EQ("#EXCLUDE", Outcome(m_connection, "SELECT 1 FROM t UNPIVOT EXCLUDE NULLS (m FOR u IN (a))", {3, 0, 0}));
    EXPECT_EQ("#INCLUDE", Outcome(m_connection, "SELECT 1 FROM t UNPIVOT INCLUDE NULLS (m FOR u IN (a))", {3, 0, 0}));
}

TEST_F(PSKeywordAsNameTest, ReservedWordsAreSyntaxErrorsWhereANameMustStand)
{
    const char* const cases[][2] = {
        {"SELECT 1 FROM SELECT", "error Syntax error at SELECT 1 FROM SELECT<<< ??? >>>"},
        {"INSERT INTO WHERE.items (id) VALUES (1)", "error Syntax error at INSERT INTO WHERE<<< ??? >>>.items (id) VALUES (1)"},
        {"MERGE INTO FROM t USING s ON 1 = 1 WHEN MATCHED THEN UPDATE SET v = 1",
         "error Syntax error at MERGE INTO FROM<<< ??? >>> t USING s ON 1 = 1 WHEN MATCHED THEN UPDATE SET v = 1"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c[1], Outcome(m_connection, c[0])) << c[0];
    }
}
}
