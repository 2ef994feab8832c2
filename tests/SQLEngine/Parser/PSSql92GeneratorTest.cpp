// The SQL-92 generator over parsed trees: the exact text of every printer,
// operator nesting, TOP and LIMIT in both settings, joins and set
// operations, CASE forms and set functions, DDL and procedure calls, the
// refusals, and deep trees on a small thread stack.
#include "GrammarTestSupport.h"

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/Parser/PSSql92Generator.h"
#include "Support/AutoPtr.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace PSSql92GeneratorTestDetail
{
using namespace QuarnParserTest;

// One statement and the one text expected for it. The expected text may also be "error KEY", so
// accepted and refused statements can stand in tables of the same form.
struct TextCase
{
    const char* m_statement;
    const char* m_expected;
};

/// The generator's text of a statement, or "error KEY" when parsing or printing fails.
std::string PrintStatement(TestConnection& io_connection, const std::string& in_statement, bool in_useLimitClause)
{
    // Parsing and printing share one try block, so an error key in a table doesn't tell which of
    // the two steps raised it.
    try
    {
        Support::AutoPtr<PSRootParseNode> root = ParseStatement(&io_connection, PSDecodeUtf8(in_statement.c_str()), false);
        PSSql92Generator generator(true, in_useLimitClause);
        // The generator gets a plain pointer while the AutoPtr keeps the tree. The root is
        // declared first and so outlives the generator that points to it.
        generator.SetRootNode(root.Get());
        return Narrow(generator.GenerateSqlStatement());
    }
    catch (const Support::ErrorException& e)
    {
        return "error " + KeyOf(e);
    }
}

// Runs any callable that returns a quarn_wstring and turns the outcome into one comparable string.
// The "text " prefix keeps a result apart from an error, and when a call succeeds against
// expectation the failure message shows what it printed. PrintStatement, by contrast, returns its
// text without a prefix.
template <typename Call>
std::string KeyOfCall(Call in_call)
{
    try
    {
        return "text " + Narrow(in_call());
    }
    catch (const Support::ErrorException& e)
    {
        return "error " + KeyOf(e);
    }
}

// Holds the connection that the statements of a test are parsed against. Tables of statements go
// through ExpectTexts; tests that need single nodes take a tree from Parse and walk it.
class PSSql92GeneratorTest : public ::testing::Test
{
protected:
    /// The same text with either setting of the row limit.
    void ExpectTexts(const std::vector<TextCase>& in_cases)
    {
        for (const TextCase& c : in_cases)
        {
            // Each case is printed under both settings against the same text, so a statement whose
            // row limit moves between TOP and LIMIT can't stand in these tables; it belongs in the
            // LimitCase table with its two texts.
            EXPECT_EQ(c.m_expected, PrintStatement(m_connection, c.m_statement, false)) << c.m_statement;
            EXPECT_EQ(c.m_expected, PrintStatement(m_connection, c.m_statement, true)) << c.m_statement;
        }
    }

    // The caller owns the returned tree and must keep it alive as long as it uses a node or a
    // generator pointing into it.
    Support::AutoPtr<PSRootParseNode> Parse(const std::string& in_statement)
    {
        return ParseStatement(&m_connection, PSDecodeUtf8(in_statement.c_str()), false);
    }

    TestConnection m_connection;
};

// Nodes made by hand for the shapes the parser never builds.
class HandTree
{
public:
    // Builds a node of the given type from its constructor arguments. The tree keeps ownership;
    // the returned pointer is borrowed and is good as long as this HandTree lives.
    template <typename Node, typename... Args>
    PSParseNode* Make(Args&&... in_args)
    {
        // The vector holds owners, not the nodes themselves, so its growth moves the owners and
        // leaves earlier node pointers valid.
        m_nodes.push_back(Support::AutoPtr<PSParseNode>(new Node(std::forward<Args>(in_args)...)));
        return m_nodes.back().Get();
    }

    // Children are added in the order given, and the printers find them by position. A child isn't
    // taken over by its parent, so one node may hang under several parents, as the shared select
    // does further down.
    PSParseNode* NonTerminal(PSNonTerminalType in_type, std::initializer_list<PSParseNode*> in_children)
    {
        PSParseNode* node = Make<PSNonTerminalParseNode>(in_type);
        for (PSParseNode* child : in_children)
        {
            node->AddChild(child);
        }
        return node;
    }

private:
    // Parents and children are all owned here side by side, which works only while AddChild leaves
    // ownership alone.
    std::vector<Support::AutoPtr<PSParseNode>> m_nodes;
};
}

using namespace PSSql92GeneratorTestDetail;

// Covers the parts of a query block and the one place where the generator's setting changes the
// text. Most rows expect equal texts, which shows that the setting touches nothing but the row
// limit.
TEST_F(PSSql92GeneratorTest, SelectBlocksAndRowLimitsInBothSettings)
{
    struct LimitCase
    {
        const char* m_statement;
        const char* m_withTop;
        const char* m_withLimit;
    };
    // Plain names come back with their case kept and double quotes added. A limit of two numbers
    // is the exception to the TOP rule: "LIMIT 5, 10" stays at the end in both settings. DISTINCT
    // comes before TOP, and COUNT(*) prints with a blank behind the star.
    const LimitCase cases[] = {
        {"SELECT 1", "SELECT 1", "SELECT 1"},
        {"SELECT DISTINCT a FROM t", "SELECT DISTINCT \"a\" FROM \"t\"", "SELECT DISTINCT \"a\" FROM \"t\""},
        {"SELECT ALL a FROM t", "SELECT ALL \"a\" FROM \"t\"", "SELECT ALL \"a\" FROM \"t\""},
        {"SELECT * FROM t", "SELECT * FROM \"t\"", "SELECT * FROM \"t\""},
        {"SELECT t.*, s.t.c, c..t.x, a b FROM c.s.t", "SELECT \"t\".*, \"s\".\"t\".\"c\", \"c\"..\"t\".\"x\", \"a\" AS \"b\" FROM \"c\".\"s\".\"t\"",
         "SELECT \"t\".*, \"s\".\"t\".\"c\", \"c\"..\"t\".\"x\", \"a\" AS \"b\" FROM \"c\".\"s\".\"t\""},
        {"SELECT \"a\"\"b\", \"Mixed\" FROM \"T\"", "SELECT \"a\"\"b\", \"Mixed\" FROM \"T\"", "SELECT \"a\"\"b\", \"Mixed\" FROM \"T\""},
        // TOP n and LIMIT n make the same node: the setting alone chooses the word and its place.
        {"SELECT TOP 5 a FROM t ORDER BY a DESC, b", "SELECT TOP 5 \"a\" FROM \"t\" ORDER BY \"a\" DESC, \"b\"",
         "SELECT \"a\" FROM \"t\" ORDER BY \"a\" DESC, \"b\" LIMIT 5"},
        {"SELECT DISTINCT a FROM t LIMIT ?", "SELECT DISTINCT TOP ? \"a\" FROM \"t\"", "SELECT DISTINCT \"a\" FROM \"t\" LIMIT ?"},
        {"SELECT a FROM t ORDER BY a ASC LIMIT 5, 10", "SELECT \"a\" FROM \"t\" ORDER BY \"a\" ASC LIMIT 5, 10",
         "SELECT \"a\" FROM \"t\" ORDER BY \"a\" ASC LIMIT 5, 10"},
        {"SELECT a, COUNT(*) FROM t WHERE a > 0 GROUP BY a, b HAVING COUNT(*) > 1",
         "SELECT \"a\", COUNT(* ) FROM \"t\" WHERE \"a\" > 0 GROUP BY \"a\", \"b\" HAVING COUNT(* ) > 1",
         "SELECT \"a\", COUNT(* ) FROM \"t\" WHERE \"a\" > 0 GROUP BY \"a\", \"b\" HAVING COUNT(* ) > 1"},
        // Nested queries stand in parentheses; their limit follows the same rule inside them.
        {"SELECT a FROM t WHERE a IN (SELECT TOP 3 b FROM u)", "SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT TOP 3 \"b\" FROM \"u\")",
         "SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT \"b\" FROM \"u\" LIMIT 3)"},
        {"SELECT a FROM t WHERE a IN (SELECT b FROM u LIMIT 1, 2)", "SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT \"b\" FROM \"u\" LIMIT 1, 2)",
         "SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT \"b\" FROM \"u\" LIMIT 1, 2)"},
        {"SELECT a FROM t WHERE a IN (SELECT b FROM u ORDER BY b LIMIT 2)",
         "SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT TOP 2 \"b\" FROM \"u\" ORDER BY \"b\")",
         "SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT \"b\" FROM \"u\" ORDER BY \"b\" LIMIT 2)"},
        {"SELECT (SELECT MAX(b) FROM u) + 1", "SELECT ((SELECT MAX(\"b\") FROM \"u\") + 1)", "SELECT ((SELECT MAX(\"b\") FROM \"u\") + 1)"},
        {"WITH RECURSIVE w AS (SELECT 1) SELECT a FROM w", "WITH RECURSIVE \"w\" AS ((SELECT 1)) (SELECT \"a\" FROM \"w\")",
         "WITH RECURSIVE \"w\" AS ((SELECT 1)) (SELECT \"a\" FROM \"w\")"},
        {"WITH w (x, y) AS (SELECT 1, 2), v AS (SELECT 3) SELECT TOP 1 a FROM w",
         "WITH \"w\"(\"x\", \"y\") AS ((SELECT 1, 2)), \"v\" AS ((SELECT 3)) (SELECT TOP 1 \"a\" FROM \"w\")",
         "WITH \"w\"(\"x\", \"y\") AS ((SELECT 1, 2)), \"v\" AS ((SELECT 3)) (SELECT \"a\" FROM \"w\" LIMIT 1)"},
        {"WITH w AS (SELECT 1) SEARCH DEPTH FIRST BY x SET s CYCLE x, y SET m TO 1 DEFAULT 0 USING p SELECT a FROM w",
         "WITH \"w\" AS ((SELECT 1)) SEARCH DEPTH FIRST BY \"x\" SET \"s\" CYCLE \"x\", \"y\" SET \"m\" TO 1 DEFAULT 0 USING \"p\" (SELECT \"a\" FROM \"w\")",
         "WITH \"w\" AS ((SELECT 1)) SEARCH DEPTH FIRST BY \"x\" SET \"s\" CYCLE \"x\", \"y\" SET \"m\" TO 1 DEFAULT 0 USING \"p\" (SELECT \"a\" FROM \"w\")"},
        {"WITH w AS (SELECT 1) SEARCH BREADTH FIRST BY x DESC SET s SELECT a FROM w",
         "WITH \"w\" AS ((SELECT 1)) SEARCH BREADTH FIRST BY \"x\" DESC SET \"s\" (SELECT \"a\" FROM \"w\")",
         "WITH \"w\" AS ((SELECT 1)) SEARCH BREADTH FIRST BY \"x\" DESC SET \"s\" (SELECT \"a\" FROM \"w\")"},
    };
    for (const LimitCase& c : cases)
    {
        // False asks for TOP and true for LIMIT, so the order of the two checks matches the order
        // of the texts in LimitCase.
        EXPECT_EQ(c.m_withTop, PrintStatement(m_connection, c.m_statement, false)) << c.m_statement;
        EXPECT_EQ(c.m_withLimit, PrintStatement(m_connection, c.m_statement, true)) << c.m_statement;
    }
}

// Arithmetic, concatenation, AND, OR and NOT put parentheses around themselves, whether the source
// had them or not, while comparisons stay bare. The grouping of the tree thus survives without any
// precedence rule: a + b * c becomes ("a" + ("b" * "c")).
TEST_F(PSSql92GeneratorTest, OperatorsNestInParenthesesAndLiteralsPrintAsSql)
{
    // The interval rows show two changes. A sign before the string moves inside it, so - '1-2'
    // becomes '-1-2'. A precision that was left out is printed as 9, both on the leading field and
    // on a closing SECOND: HOUR TO SECOND becomes HOUR(9) TO SECOND(9). For -(a + 1) the
    // parentheses are those of the addition, not of the minus.
    ExpectTexts({
        {"SELECT a + b * c, (a + b) * c, a - b / c, -5, -x, - (a + 1)",
         "SELECT (\"a\" + (\"b\" * \"c\")), ((\"a\" + \"b\") * \"c\"), (\"a\" - (\"b\" / \"c\")), -5, -\"x\", -(\"a\" + 1)"},
        // Concatenation keeps its operator and its grouping.
        {"SELECT (a || b) * c, a || 'x' || b, a + b || c",
         "SELECT ((\"a\" || \"b\") * \"c\"), ((\"a\" || 'x') || \"b\"), ((\"a\" + \"b\") || \"c\")"},
        {"SELECT 1 FROM t WHERE x = 1 AND y = 2 OR z = 3", "SELECT 1 FROM \"t\" WHERE ((\"x\" = 1 AND \"y\" = 2) OR \"z\" = 3)"},
        {"SELECT 1 FROM t WHERE x = 1 AND (y = 2 OR z = 3)", "SELECT 1 FROM \"t\" WHERE (\"x\" = 1 AND (\"y\" = 2 OR \"z\" = 3))"},
        {"SELECT 1 FROM t WHERE NOT x = 1 AND NOT (y = 2)", "SELECT 1 FROM \"t\" WHERE ((NOT \"x\" = 1) AND (NOT \"y\" = 2))"},
        {"SELECT 'O''Brien', '', '''', 'a''''b', 1.5E3, 2.50, 42, NULL",
         "SELECT 'O''Brien', '', '''', 'a''''b', 1.5E3, 2.50, 42, NULL"},
        // Date-time literals double their inner quotes again; escapes print in keyword form.
        {"SELECT DATE '2024-01-31', {d '2024-01-31'}, {t '10:11:12'}, {ts '2024-01-31 10:11:12'}",
         "SELECT DATE '2024-01-31', DATE '2024-01-31', TIME '10:11:12', TIMESTAMP '2024-01-31 10:11:12'"},
        {"SELECT DATE 'a''b', TIME '1''2', TIMESTAMP '''x'''", "SELECT DATE 'a''b', TIME '1''2', TIMESTAMP '''x'''"},
        {"SELECT INTERVAL '3' DAY, INTERVAL - '1-2' YEAR(3) TO MONTH, INTERVAL '12.5' SECOND(2, 3), "
         "INTERVAL '1 2:03:04.5' DAY(2) TO SECOND(3)",
         "SELECT INTERVAL '3' DAY(9), INTERVAL '-1-2' YEAR(3) TO MONTH, INTERVAL '12.5' SECOND(2, 3), "
         "INTERVAL '1 2:03:04.5' DAY(2) TO SECOND(3)"},
        {"SELECT INTERVAL '1' YEAR, INTERVAL '1' MONTH(2), INTERVAL '1 2' DAY TO HOUR, INTERVAL '1 2:3' DAY TO MINUTE",
         "SELECT INTERVAL '1' YEAR(9), INTERVAL '1' MONTH(2), INTERVAL '1 2' DAY(9) TO HOUR, INTERVAL '1 2:3' DAY(9) TO MINUTE"},
        {"SELECT INTERVAL '1' HOUR, INTERVAL '1:2' HOUR TO MINUTE, INTERVAL '1:2:3' HOUR TO SECOND, "
         "INTERVAL '1' MINUTE, INTERVAL '1:2' MINUTE TO SECOND(4)",
         "SELECT INTERVAL '1' HOUR(9), INTERVAL '1:2' HOUR(9) TO MINUTE, INTERVAL '1:2:3' HOUR(9) TO SECOND(9), "
         "INTERVAL '1' MINUTE(9), INTERVAL '1:2' MINUTE(9) TO SECOND(4)"},
    });
}

// Checks the printed form of each predicate and how predicates combine. A negated predicate keeps
// its NOT inside, as in "a" NOT BETWEEN 1 AND 2, while a NOT written before a condition gets
// parentheses of its own.
TEST_F(PSSql92GeneratorTest, Predicates)
{
    // The <> operator comes out as !=. AND groups to the left, so five comparisons open four
    // parentheses at the front. A row of one value loses its parentheses: (c) = (3) prints as "c"
    // = 3, while (a, b) keeps them.
    ExpectTexts({
        {"SELECT 1 FROM t WHERE a <> b AND a >= c AND a < d AND a <= e AND a > f",
         "SELECT 1 FROM \"t\" WHERE ((((\"a\" != \"b\" AND \"a\" >= \"c\") AND \"a\" < \"d\") AND \"a\" <= \"e\") AND \"a\" > \"f\")"},
        {"SELECT 1 FROM t WHERE a NOT BETWEEN 1 AND 2 AND b BETWEEN 3 AND 4",
         "SELECT 1 FROM \"t\" WHERE (\"a\" NOT BETWEEN 1 AND 2 AND \"b\" BETWEEN 3 AND 4)"},
        {"SELECT 1 FROM t WHERE a IN (1, 2) AND b NOT IN (SELECT c FROM u) AND d IN (5)",
         "SELECT 1 FROM \"t\" WHERE ((\"a\" IN (1, 2) AND \"b\" NOT IN (SELECT \"c\" FROM \"u\")) AND \"d\" IN (5))"},
        {"SELECT 1 FROM t WHERE a LIKE 'x%' AND b NOT LIKE 'y' ESCAPE '!'",
         "SELECT 1 FROM \"t\" WHERE (\"a\" LIKE 'x%' AND \"b\" NOT LIKE 'y' ESCAPE '!')"},
        {"SELECT 1 FROM t WHERE a IS NULL AND b IS NOT NULL", "SELECT 1 FROM \"t\" WHERE (\"a\" IS NULL AND \"b\" IS NOT NULL)"},
        {"SELECT 1 FROM t WHERE a > ALL (SELECT b FROM u) AND a = ANY (SELECT b FROM u) AND EXISTS (SELECT 1 FROM v)",
         "SELECT 1 FROM \"t\" WHERE ((\"a\" > ALL (SELECT \"b\" FROM \"u\") AND \"a\" = ANY (SELECT \"b\" FROM \"u\")) "
         "AND EXISTS (SELECT 1 FROM \"v\"))"},
        {"SELECT 1 FROM t WHERE (a, b) = (1, 2) AND (c) = (3)", "SELECT 1 FROM \"t\" WHERE ((\"a\", \"b\") = (1, 2) AND \"c\" = 3)"},
    });
}

// Tables in a comma list and tables in a written join take different paths: the list is joined by
// CROSS JOIN without parentheses, a written join is wrapped.
TEST_F(PSSql92GeneratorTest, TablesJoinsAndSetOperations)
{
    // One row shows both table forms: "t CROSS JOIN u, v" gives ("t" CROSS JOIN "u") CROSS JOIN
    // "v". In the {OJ ...} escape the braces stand in place of the join's parentheses. UNION wraps
    // its whole result as well as its SELECT operands, and a nested UNION isn't wrapped a second
    // time; EXCEPT wraps just the operands.
    ExpectTexts({
        {"SELECT a FROM t, u, v", "SELECT \"a\" FROM \"t\" CROSS JOIN \"u\" CROSS JOIN \"v\""},
        {"SELECT a FROM t AS x, t y, t AS z (p, q)", "SELECT \"a\" FROM \"t\" AS \"x\" CROSS JOIN \"t\" AS \"y\" CROSS JOIN \"t\" AS \"z\"(\"p\", \"q\")"},
        {"SELECT a FROM (SELECT b FROM u) AS d", "SELECT \"a\" FROM (SELECT \"b\" FROM \"u\") AS \"d\""},
        // Joins end in a blank after their condition and nest their parentheses.
        {"SELECT a FROM t JOIN u ON t.a = u.a INNER JOIN v ON 1 = 1",
         "SELECT \"a\" FROM ((\"t\" INNER JOIN \"u\" ON \"t\".\"a\" = \"u\".\"a\" ) INNER JOIN \"v\" ON 1 = 1 )"},
        {"SELECT a FROM t LEFT JOIN u ON c = 1 RIGHT JOIN v ON d = 1 FULL OUTER JOIN w ON e = 1",
         "SELECT \"a\" FROM (((\"t\" LEFT OUTER JOIN \"u\" ON \"c\" = 1 ) RIGHT OUTER JOIN \"v\" ON \"d\" = 1 ) FULL OUTER JOIN \"w\" ON \"e\" = 1 )"},
        {"SELECT a FROM t1 JOIN (t2 JOIN t3 ON 1 = 1) ON 2 = 2",
         "SELECT \"a\" FROM (\"t1\" INNER JOIN (\"t2\" INNER JOIN \"t3\" ON 1 = 1 ) ON 2 = 2 )"},
        {"SELECT a FROM t CROSS JOIN u, v", "SELECT \"a\" FROM (\"t\" CROSS JOIN \"u\") CROSS JOIN \"v\""},
        {"SELECT a FROM {oj t LEFT OUTER JOIN u ON t.a = u.a}", "SELECT \"a\" FROM {OJ \"t\" LEFT OUTER JOIN \"u\" ON \"t\".\"a\" = \"u\".\"a\" }"},
        {"SELECT a FROM t UNION SELECT b FROM u UNION ALL SELECT c FROM v",
         "(((SELECT \"a\" FROM \"t\") UNION (SELECT \"b\" FROM \"u\")) UNION ALL (SELECT \"c\" FROM \"v\"))"},
        {"SELECT a FROM t EXCEPT SELECT b FROM u", "(SELECT \"a\" FROM \"t\") EXCEPT (SELECT \"b\" FROM \"u\")"},
        {"SELECT a FROM t EXCEPT ALL SELECT b FROM u", "(SELECT \"a\" FROM \"t\") EXCEPT ALL (SELECT \"b\" FROM \"u\")"},
    });
}

// Covers calls printed by the general rule, name and argument list, next to those that need a
// syntax of their own, such as CAST, EXTRACT and CASE.
TEST_F(PSSql92GeneratorTest, FunctionsCaseFormsAndSetFunctions)
{
    // Some calls don't come back as written. The {fn ...} wrapper is dropped, CURRENT_DATE gains
    // empty parentheses, POSITION(a IN b) becomes LOCATE with the arguments in the same order, and
    // IF(c = 1, a, b) becomes a CASE with one WHEN and an ELSE. EXTRACT has a blank before its
    // parenthesis and keeps the case of its field.
    ExpectTexts({
        {"SELECT f(a, b), g(), CURRENT_DATE, {fn UCASE(x)}, POSITION(a IN b), myagg(DISTINCT x)",
         "SELECT f(\"a\", \"b\"), g(), CURRENT_DATE(), UCASE(\"x\"), LOCATE(\"a\", \"b\"), myagg(DISTINCT \"x\")"},
        // Type names are quoted identifiers: CAST and CONVERT print them as visited.
        {"SELECT CAST(x AS INTEGER), CAST(x AS DECIMAL(10, 2)), CAST(x AS INTERVAL DAY)",
         "SELECT CAST(\"x\" AS \"INTEGER\"), CAST(\"x\" AS \"DECIMAL\"(10, 2)), CAST(\"x\" AS INTERVAL DAY(9))"},
        {"SELECT CAST(x AS CHAR(10) FORMAT 'YYYY-MM-DD'), CAST(x AS CHAR(1) FORMAT 'a''b')",
         "SELECT CAST(\"x\" AS \"CHAR\"(10) FORMAT 'YYYY-MM-DD'), CAST(\"x\" AS \"CHAR\"(1) FORMAT 'a''b')"},
        {"SELECT CONVERT(x, SQL_INTEGER), CONVERT(x, SQL_DECIMAL(10, 2))", "SELECT CONVERT(\"x\", \"SQL_INTEGER\"), CONVERT(\"x\", \"SQL_DECIMAL\"(10, 2))"},
        {"SELECT EXTRACT(YEAR FROM d), EXTRACT(year FROM d)", "SELECT EXTRACT (YEAR FROM \"d\"), EXTRACT (year FROM \"d\")"},
        {"SELECT TIMESTAMPADD(SQL_TSI_DAY, 1, d)", "SELECT TIMESTAMPADD(SQL_TSI_DAY, 1, \"d\")"},
        {"SELECT COALESCE(a, b, c), NULLIF(a, b), IF(c = 1, a, b)",
         "SELECT COALESCE(\"a\", \"b\", \"c\"), NULLIF(\"a\", \"b\"), CASE WHEN \"c\" = 1 THEN \"a\" ELSE \"b\" END"},
        {"SELECT CASE WHEN c = 1 THEN r END, CASE WHEN c = 1 THEN r WHEN d = 2 THEN s ELSE e END",
         "SELECT CASE WHEN \"c\" = 1 THEN \"r\" END, CASE WHEN \"c\" = 1 THEN \"r\" WHEN \"d\" = 2 THEN \"s\" ELSE \"e\" END"},
        {"SELECT CASE x WHEN 1 THEN a ELSE b END, CASE x WHEN 1 THEN a WHEN 2 THEN b END",
         "SELECT CASE \"x\" WHEN 1 THEN \"a\" ELSE \"b\" END, CASE \"x\" WHEN 1 THEN \"a\" WHEN 2 THEN \"b\" END"},
        {"SELECT COUNT(*), COUNT(DISTINCT x), SUM(ALL x), AVG(x), VAR(x), VAR_POP(x), STDDEV(x), STDDEV_POP(x), MIN(x), MAX(x)",
         "SELECT COUNT(* ), COUNT(DISTINCT \"x\"), SUM(ALL \"x\"), AVG(\"x\"), VAR(\"x\"), VAR_POP(\"x\"), STDDEV(\"x\"), "
         "STDDEV_POP(\"x\"), MIN(\"x\"), MAX(\"x\")"},
    });
}

// Checks the one DDL statement that has a printer, CREATE TABLE, and the call escape. Blanks count
// here, since the expected strings are compared exactly.
TEST_F(PSSql92GeneratorTest, CreateTableAndProcedureCalls)
{
    // A column definition ends in a blank, so one stands before each comma that follows a column.
    // A PRIMARY KEY written on a column moves to the end as a table constraint, which makes the
    // fourth row print like the first. Column types are bare, unlike the quoted type names in
    // CAST. {call p} and {call p()} stay distinct, and the return parameter leaves two blanks
    // before CALL.
    ExpectTexts({
        {"CREATE TABLE t (a INT, b VARCHAR(10) NOT NULL, PRIMARY KEY (a))",
         "CREATE TABLE \"t\" (\"a\" INT , \"b\" VARCHAR(10) NOT NULL , PRIMARY KEY (\"a\") )"},
        {"CREATE TABLE s.t (a INT NULL, b DECIMAL(10, 2), c INTERVAL DAY TO SECOND, UNIQUE (a, b))",
         "CREATE TABLE \"s\".\"t\" (\"a\" INT NULL , \"b\" DECIMAL(10, 2) , \"c\" INTERVAL DAY(9) TO SECOND(9) , UNIQUE (\"a\", \"b\") )"},
        {"CREATE TABLE t (a INT)", "CREATE TABLE \"t\" (\"a\" INT )"},
        {"CREATE TABLE t (a INT PRIMARY KEY, b VARCHAR(10) NOT NULL)",
         "CREATE TABLE \"t\" (\"a\" INT , \"b\" VARCHAR(10) NOT NULL , PRIMARY KEY (\"a\") )"},
        {"{call p}", "{CALL \"p\" }"},
        {"{call p()}", "{CALL \"p\" () }"},
        {"{call p(1, ?)}", "{CALL \"p\" (1, ?) }"},
        {"{? = call p(1)}", "{? =  CALL \"p\" (1) }"},
        {"{call c.s.p(1)}", "{CALL \"c\".\"s\".\"p\" (1) }"},
    });
}

// The key tells the kind of refusal, so a change that only swaps one key for another fails here
// too.
TEST_F(PSSql92GeneratorTest, ConstructsWithoutSql92FormAreRefused)
{
    // A statement kind without a printer gives FeatureNotSupported. INTERSECT as the whole
    // statement gives InvalidOperation, but the same INTERSECT inside a derived table gives
    // InvalidArgument, because nested nodes are reached by another route than the statement
    // itself.
    ExpectTexts({
        {"INSERT INTO t VALUES (1)", "error FeatureNotSupported"},
        {"UPDATE t SET a = 1", "error FeatureNotSupported"},
        {"DELETE FROM t", "error FeatureNotSupported"},
        {"DROP TABLE t", "error FeatureNotSupported"},
        {"GRANT SELECT ON t TO u", "error FeatureNotSupported"},
        {"MERGE INTO t USING u ON t.a = u.a WHEN MATCHED THEN UPDATE SET b = 1", "error FeatureNotSupported"},
        {"CREATE VIEW v AS SELECT 1", "error FeatureNotSupported"},
        {"SET SCHEMA 's'", "error FeatureNotSupported"},
        {"SET CATALOG 'c'", "error FeatureNotSupported"},
        {"SELECT a FROM t INTERSECT SELECT b FROM u", "error InvalidOperation"},
        {"SELECT a FROM (SELECT a FROM t INTERSECT SELECT b FROM u) AS x", "error InvalidArgument"},
        {"SELECT a FROM t UNION SELECT b FROM u ORDER BY 1", "error InvalidArgument"},
        {"WITH w AS (SELECT 1) SELECT a FROM w ORDER BY a", "error InvalidArgument"},
        {"SELECT a FROM t PIVOT (SUM(x) FOR y IN (1, 2))", "error InvalidArgument"},
        {"SELECT a FROM t UNPIVOT (v FOR c IN (x, y))", "error InvalidArgument"},
        {"SELECT 0xAB", "error InvalidArgument"},
        {"SELECT {guid '12345678-1234-1234-1234-123456789012'}", "error InvalidArgument"},
        {"SELECT a FROM {oj t CROSS JOIN u}", "error InvalidArgument"},
    });
}

// Drives one generator through both entry points on nodes of the same tree: fragments print a node
// in isolation, statements demand a node that can stand as a whole statement.
TEST_F(PSSql92GeneratorTest, FragmentsAndStatementsOfOneTree)
{
    Support::AutoPtr<PSRootParseNode> root = Parse("SELECT a FROM t WHERE b IN (SELECT c FROM u ORDER BY c)");
    // No root is set yet. The fragment calls below don't need one, and the call without an
    // argument must fail because of it.
    PSSql92Generator generator(false, false);
    PSParseNode* select = root->GetRootNode();
    // The child positions used next hold for a SELECT node, so its type is asserted before they
    // are relied on.
    ASSERT_EQ(PS_NT_SELECT_STATEMENT, select->GetNonTerminalType());
    // Child 4 of the SELECT is its WHERE clause, whose child 0 is the condition. The IN node holds
    // the left operand, the IS flag and the right side, in that order.
    PSParseNode* in = select->GetChild(4)->GetChild(0);
    PSParseNode* sorted = in->GetChild(2);
    ASSERT_EQ(PS_NT_SORTED_SELECT_STATEMENT, sorted->GetNonTerminalType());

    // A SELECT as a fragment prints bare, as a child in parentheses.
    EXPECT_EQ("SELECT \"a\" FROM \"t\" WHERE \"b\" IN (SELECT \"c\" FROM \"u\" ORDER BY \"c\")",
              Narrow(generator.GenerateSqlFragment(select)));
    // Now the same subquery is a child of the printed node and gets its parentheses; printed
    // directly, two lines further on, it has none.
    EXPECT_EQ("\"b\" IN (SELECT \"c\" FROM \"u\" ORDER BY \"c\")", Narrow(generator.GenerateSqlFragment(in)));
    EXPECT_EQ("SELECT \"c\" FROM \"u\" ORDER BY \"c\"", Narrow(generator.GenerateSqlFragment(sorted)));
    // The sorted SELECT inside IN prints as a fragment but isn't accepted as a statement of its
    // own.
    EXPECT_EQ("error InvalidOperation", KeyOfCall([&] { return generator.GenerateSqlStatement(sorted); }));
    EXPECT_EQ("text \"b\"", KeyOfCall([&] { return generator.GenerateSqlFragment(in->GetChild(0)); }));
    // Printed alone the flag gives IS, a word that doesn't appear in the text of the IN predicate
    // it belongs to.
    EXPECT_EQ("text IS", KeyOfCall([&] { return generator.GenerateSqlFragment(in->GetChild(1)); }));
    // Clause nodes have no printer of their own; a null node cannot be visited.
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlFragment(select->GetChild(4)); }));
    // Child 0 is a null node, an object that marks an absent part, and gives InvalidOperation. A
    // null pointer in the next line is a different fault and gives InvalidArgument.
    EXPECT_EQ("error InvalidOperation", KeyOfCall([&] { return generator.GenerateSqlFragment(select->GetChild(0)); }));
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlFragment(nullptr); }));
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlStatement(nullptr); }));
    // This call uses the stored root, so it must come before the first SetRootNode to show what
    // happens without one.
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlStatement(); }));

    // The generator stays usable after a failure, and a new root replaces the old one.
    generator.SetRootNode(root.Get());
    // The calls above have thrown several times on this generator, so a clean text here shows that
    // no partial output is carried over.
    EXPECT_EQ("SELECT \"a\" FROM \"t\" WHERE \"b\" IN (SELECT \"c\" FROM \"u\" ORDER BY \"c\")", Narrow(generator.GenerateSqlStatement()));
    Support::AutoPtr<PSRootParseNode> other = Parse("SELECT ?");
    // Both trees remain in scope to the end of the test, so neither the old nor the new root
    // dangles.
    generator.SetRootNode(other.Get());
    EXPECT_EQ("SELECT ?", Narrow(generator.GenerateSqlStatement()));
    // The path runs from the select list to its first column and then to that column's expression,
    // the parameter.
    EXPECT_EQ("?", Narrow(generator.GenerateSqlFragment(other->GetRootNode()->GetChild(2)->GetChild(0)->GetChild(0))));
}

// The printers can be called directly, not just through the two entry points, so each must check
// its own argument before it reads a child.
TEST_F(PSSql92GeneratorTest, PrintersRejectAbsentAndForeignNodes)
{
    PSSql92Generator generator(true, false);
    // A pointer to member works for the whole list because these printers share one signature. A
    // printer added to the table must have it too.
    typedef quarn_wstring (PSSql92Generator::*Printer)(PSParseNode*);
    const Printer printers[] = {
        &PSSql92Generator::GenerateSelectStmt, &PSSql92Generator::GenerateSelectLimit,
        &PSSql92Generator::GenerateWhereClause, &PSSql92Generator::GenerateEqualsOp,
        &PSSql92Generator::GenerateBetweenPredicate, &PSSql92Generator::GenerateInPredicate,
        &PSSql92Generator::GenerateRowValueConstructor, &PSSql92Generator::GenerateAnd,
        &PSSql92Generator::GenerateConcat, &PSSql92Generator::GenerateNot, &PSSql92Generator::GenerateInnerJoin,
        &PSSql92Generator::GenerateUnion, &PSSql92Generator::GenerateCount, &PSSql92Generator::GenerateColumnReference,
        &PSSql92Generator::GenerateTableName, &PSSql92Generator::GenerateScalarFn, &PSSql92Generator::GenerateCastScalarFn,
        &PSSql92Generator::GenerateProcedureCall, &PSSql92Generator::GenerateDataType, &PSSql92Generator::GenerateCreateTable,
        &PSSql92Generator::GenerateIdentifier, &PSSql92Generator::GenerateCharacterLiteral,
        &PSSql92Generator::GenerateIntervalLiteral, &PSSql92Generator::GenerateDateLiteral,
        &PSSql92Generator::GenerateSearchedCase, &PSSql92Generator::GenerateParameterList,
    };
    for (Printer printer : printers)
    {
        // The call goes through the member pointer with a null node; a printer that read the node
        // before checking it would crash the test run instead of failing one row.
        EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return (generator.*printer)(nullptr); }));
    }
    // The common table expression reports its shape faults as a bad tree.
    EXPECT_EQ("error InvalidParseTree", KeyOfCall([&] { return generator.GenerateCommonTableExpression(nullptr); }));

    // A node of another type, even another predicate, is refused.
    Support::AutoPtr<PSRootParseNode> root = Parse("SELECT 1 FROM t WHERE a = 1");
    // This is the condition a = 1, a well-formed node. The last check of the test prints it, so
    // the two refusals before that come from the node type and not from a damaged tree.
    PSParseNode* equals = root->GetRootNode()->GetChild(4)->GetChild(0);
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateNotEqualsOp(equals); }));
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateLikePredicate(equals); }));
    EXPECT_EQ("text \"a\" = 1", KeyOfCall([&] { return generator.GenerateEqualsOp(equals); }));
}

// Leaves and lists are built by hand to reach states that no statement in the tables above
// produces, such as a literal without quotes or an empty WHEN list.
TEST_F(PSSql92GeneratorTest, LeavesAndShapesMadeByHand)
{
    PSSql92Generator generator(true, false);
    HandTree tree;
    // The literal text is stored with its outer quotes. The first check passes three quotes, which
    // is one quote between two delimiters; the inner one is doubled, so four are printed.
    const auto literal = [&](const char16_t* in_text, PSLiteralType in_type) {
        return tree.Make<PSLiteralParseNode>(quarn_wstring(in_text), in_type);
    };
    // Character literals must come with their quotes.
    EXPECT_EQ("text ''''", KeyOfCall([&] { return generator.GenerateCharacterLiteral(literal(u"'''", PS_LITERAL_CHAR_STR)); }));
    // The four texts lack both quotes, the closing one, a second character, and the opening one.
    // The lone quote matters most: it is first and last character at once, so checking both ends
    // without the length would accept it.
    for (const char16_t* bad : {u"a", u"'a", u"'", u"a'"})
    {
        EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateCharacterLiteral(literal(bad, PS_LITERAL_CHAR_STR)); }));
    }
    // The printer for numbers goes by the literal's type and refuses a character string before its
    // text matters.
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateArithmeticLiteral(literal(u"'x'", PS_LITERAL_CHAR_STR)); }));
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlFragment(literal(u"X'0A'", PS_LITERAL_HEX)); }));
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlFragment(literal(u"{1}", PS_LITERAL_GUID)); }));
    // An interval node must hold an interval kind.
    PSParseNode* notInterval = tree.Make<PSIntervalLiteralParseNode>(PS_LITERAL_CHAR_STR, quarn_wstring(u"1"), 2u, 3u);
    // The node class is right and only the literal kind is wrong, which gives InvalidOperation and
    // not the InvalidArgument of a foreign node.
    EXPECT_EQ("error InvalidOperation", KeyOfCall([&] { return generator.GenerateIntervalLiteral(notInterval); }));

    // Identifiers: a double quote inside is doubled.
    PSParseNode* quoted = tree.Make<PSIdentifierParseNode>(quarn_wstring(u"a\"b"), true);
    EXPECT_EQ("\"a\"\"b\"", Narrow(generator.GenerateIdentifier(quoted)));

    // A table name with a catalog and no schema keeps both periods.
    PSParseNode* catalogOnly = tree.NonTerminal(
        PS_NT_TABLE_NAME,
        {tree.NonTerminal(PS_NT_SCHEMA_NAME, {tree.Make<PSIdentifierParseNode>(quarn_wstring(u"c"), false), tree.Make<PSNullParseNode>()}),
         tree.Make<PSIdentifierParseNode>(quarn_wstring(u"t"), false)});
    // Both periods are needed: with one, the catalog would read as a schema. The parsed column
    // c..t.x in the first table follows the same rule.
    EXPECT_EQ("\"c\"..\"t\"", Narrow(generator.GenerateTableName(catalogOnly)));

    // Lists: none, one and three elements.
    const auto param = [&] { return tree.Make<PSParameterParseNode>(quarn_uint16(1), false); };
    // An empty list gives a null string, not an empty one, so a caller can tell it by IsNull.
    EXPECT_TRUE(generator.ProcessList(tree.NonTerminal(PS_NT_VALUE_LIST, {})).IsNull());
    EXPECT_EQ("?", Narrow(generator.ProcessList(tree.NonTerminal(PS_NT_VALUE_LIST, {param()}))));
    EXPECT_EQ("?, ?, ?", Narrow(generator.ProcessList(tree.NonTerminal(PS_NT_PARAMETER_LIST, {param(), param(), param()}))));
    // The node's type decides, not its children: this AND node is as empty as the value list
    // above, yet it is refused.
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.ProcessList(tree.NonTerminal(PS_NT_AND, {})); }));

    // A BETWEEN whose bounds are not a two-child AND is a bad tree.
    PSParseNode* between = tree.NonTerminal(
        PS_NT_BETWEEN, {param(), tree.Make<PSFlagParseNode>(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS), tree.NonTerminal(PS_NT_OR, {param(), param()})});
    // The operand and the flag are valid and the third node has two children, so its type, OR
    // instead of AND, is the one thing wrong.
    EXPECT_EQ("error InvalidParseTree", KeyOfCall([&] { return generator.GenerateBetweenPredicate(between); }));
    PSParseNode* searched = tree.NonTerminal(PS_NT_SEARCHED_CASE, {tree.NonTerminal(PS_NT_SEARCHED_WHEN_CLAUSE_LIST, {}), tree.Make<PSNullParseNode>()});
    // A searched CASE without a single WHEN has no valid text, so the empty list is refused rather
    // than printed as CASE END.
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSearchedCase(searched); }));

    // Word joining adds its mark after any word, an empty one too.
    quarn_wstring text;
    // Step by step the text grows to " ", then " .", then " .x, " and at last " .x, y". The comma
    // brings its own blank, and AddWord adds no mark, so it suits the last word of a list.
    generator.AddWordWithSpace(text, quarn_wstring(u""));
    generator.AddWordWithPeriod(text, quarn_wstring(u""));
    generator.AddWordWithComma(text, quarn_wstring(u"x"));
    generator.AddWord(text, quarn_wstring(u"y"));
    EXPECT_EQ(" .x, y", Narrow(text));
}

// Hand-made trees reach the branches that depend on a node's flag value, child count or quoting
// mark. The small builders below repeat the parser's shapes so that each check can spoil exactly
// one part.
TEST_F(PSSql92GeneratorTest, ShapesTheParserDoesNotMakeFollowTheSameRules)
{
    HandTree tree;
    const auto null = [&] { return tree.Make<PSNullParseNode>(); };
    const auto param = [&] { return tree.Make<PSParameterParseNode>(quarn_uint16(1), false); };
    const auto name = [&](const char16_t* in_name, bool in_quoted) {
        return tree.Make<PSIdentifierParseNode>(quarn_wstring(in_name), in_quoted);
    };
    // Wraps a name and its arguments in the shape of a parsed function call, so that
    // GenerateSqlFragment picks the printer by name as it does for real statements.
    const auto call = [&](const char16_t* in_name, std::initializer_list<PSParseNode*> in_arguments) {
        return tree.NonTerminal(
            PS_NT_SCALAR_OR_AGGR_FN,
            {tree.NonTerminal(PS_NT_FUNC, {tree.Make<PSScalarOrAggrFnParseNode>(quarn_wstring(in_name)),
                                           tree.NonTerminal(PS_NT_PARAMETER_LIST, in_arguments)})});
    };
    // A TOP limit with a PERCENT marker shows it only as TOP.
    PSParseNode* percent = tree.NonTerminal(PS_NT_SELECT_LIMIT, {param(), param()});
    // The second child counts by its presence: it is a parameter node, yet PERCENT is printed and
    // not a second question mark.
    EXPECT_EQ("TOP ? PERCENT", Narrow(PSSql92Generator(true, false).GenerateSelectLimit(percent)));
    // With LIMIT chosen, the marker leaves no trace in the text.
    EXPECT_EQ("LIMIT ?", Narrow(PSSql92Generator(true, true).GenerateSelectLimit(percent)));

    PSSql92Generator generator(true, false);
    // CAST prints a type name not marked as quoted bare; CONVERT always visits it.
    EXPECT_EQ("CAST(? AS INTEGER)", Narrow(generator.GenerateSqlFragment(call(u"CAST", {param(), name(u"INTEGER", false)}))));
    // The type name is the same unquoted identifier as in the CAST check above, so the differing
    // quotes come from the two printers and not from the node.
    EXPECT_EQ("CONVERT(?, \"INTEGER\")", Narrow(generator.GenerateSqlFragment(call(u"CONVERT", {param(), name(u"INTEGER", false)}))));
    // The three names are matched in capitals only.
    EXPECT_EQ("cast(?, \"INTEGER\")", Narrow(generator.GenerateSqlFragment(call(u"cast", {param(), name(u"INTEGER", false)}))));
    // CAST and CONVERT need a second argument, and EXTRACT doesn't take three. A wrong count is
    // reported as a bad tree.
    EXPECT_EQ("error InvalidParseTree", KeyOfCall([&] { return generator.GenerateSqlFragment(call(u"CAST", {param()})); }));
    EXPECT_EQ("error InvalidParseTree", KeyOfCall([&] { return generator.GenerateSqlFragment(call(u"CONVERT", {param()})); }));
    EXPECT_EQ("error InvalidParseTree",
              KeyOfCall([&] { return generator.GenerateSqlFragment(call(u"EXTRACT", {param(), param(), param()})); }));
    // Called directly, the CAST printer also checks the function name. The two arguments would fit
    // CAST, so the name alone causes the refusal.
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateCastScalarFn(call(u"CONVERT", {param(), param()})); }));

    // WITH wants the RECURSIVE flag or nothing; a WITH element's SEARCH wants one of its two orders.
    PSParseNode* select = tree.NonTerminal(
        PS_NT_SELECT_STATEMENT,
        {null(), null(), tree.NonTerminal(PS_NT_SELECT_LIST, {param()}), null(), null(), null(), null()});
    // The children are the query, the element's name, its column list, left out here, and the
    // SEARCH or CYCLE part under test.
    const auto cte = [&](PSParseNode* in_searchOrCycle) {
        return tree.NonTerminal(PS_NT_COMMON_TABLE_EXPRESSION, {select, name(u"w", false), null(), in_searchOrCycle});
    };
    // The children are the list of elements, the main query and the flag for RECURSIVE. The same
    // select node serves as the element's query and as the main query, which is possible because
    // printing only reads it.
    const auto with = [&](PSParseNode* in_element, PSParseNode* in_flag) {
        return tree.NonTerminal(PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE,
                                {tree.NonTerminal(PS_NT_WITH_CLAUSE_LIST, {in_element}), select, in_flag});
    };
    // This is the valid base form that the following checks vary. The doubled parentheses are
    // expected: one pair belongs to AS, the other to the nested SELECT.
    EXPECT_EQ("WITH \"w\" AS ((SELECT ?)) (SELECT ?)", Narrow(generator.GenerateSqlStatement(with(cte(null()), null()))));
    EXPECT_EQ("error InvalidParseTree", KeyOfCall([&] {
                  // The flag node has the right type but holds ALL instead of RECURSIVE, so the
                  // printer has to look at the value as well.
                  return generator.GenerateSqlStatement(with(cte(null()), tree.Make<PSFlagParseNode>(PS_NT_WITH_CLAUSE_TYPE, PS_FLAG_ALL)));
              }));
    // Again the node type fits and the value doesn't: ASC is neither of the two search orders.
    PSParseNode* wrongOrder = tree.NonTerminal(
        PS_NT_SEARCH_OR_CYCLE_CLAUSE,
        {tree.NonTerminal(PS_NT_SEARCH_CLAUSE, {tree.Make<PSFlagParseNode>(PS_NT_SEARCH_CLAUSE_TYPE, PS_FLAG_ASC),
                                                tree.NonTerminal(PS_NT_SORT_SPECIFICATION_LIST, {}), name(u"s", false)}),
         null()});
    EXPECT_EQ("error InvalidParseTree", KeyOfCall([&] { return generator.GenerateCommonTableExpression(cte(wrongOrder)); }));
    // A null node in place of the whole clause is fine, as the base form shows, but a clause node
    // that is present must hold a SEARCH or a CYCLE part.
    PSParseNode* neither = tree.NonTerminal(PS_NT_SEARCH_OR_CYCLE_CLAUSE, {null(), null()});
    EXPECT_EQ("error InvalidParseTree", KeyOfCall([&] { return generator.GenerateCommonTableExpression(cte(neither)); }));

    // A RETURN escape is a statement without SQL-92 form and no fragment at all.
    PSParseNode* returnEscape = tree.NonTerminal(PS_NT_RETURN_ESCAPE, {});
    // The same node gives two keys, because the statement entry judges which statement kinds it
    // can print and the fragment entry which node types have a printer.
    EXPECT_EQ("error FeatureNotSupported", KeyOfCall([&] { return generator.GenerateSqlStatement(returnEscape); }));
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlFragment(returnEscape); }));
    PSParseNode* intersect = tree.NonTerminal(PS_NT_INTERSECT, {select, select});
    // The parsed INTERSECT rows gave these two keys as well; here they are tied to the two entry
    // points directly.
    EXPECT_EQ("error InvalidOperation", KeyOfCall([&] { return generator.GenerateSqlStatement(intersect); }));
    EXPECT_EQ("error InvalidArgument", KeyOfCall([&] { return generator.GenerateSqlFragment(intersect); }));
}

namespace PSSql92GeneratorTestDetail
{
/// Prints identifiers bare, as a dialect without delimited names would.
class BareNameGenerator : public PSSql92Generator
{
public:
    // The row limit setting is false, so a limit would print as TOP, but the statements below have
    // none.
    BareNameGenerator() : PSSql92Generator(true, false) {}

    // The text is returned as stored, without delimiters and without doubling inner quotes. It
    // overrides one virtual method, and the inherited printers must call it for names instead of
    // quoting by themselves.
    quarn_wstring GenerateIdentifier(PSParseNode* in_node) override { return in_node->ToString(); }
};
}

// Table, schema, column and type names must all pass through the overridden method; a printer that
// added quotes on its own would show up in the text.
TEST_F(PSSql92GeneratorTest, AnOverriddenPrinterChangesEveryPlaceItPrints)
{
    Support::AutoPtr<PSRootParseNode> root = Parse("SELECT t.a, CAST(b AS INTEGER) FROM s.t WHERE c = 1");
    BareNameGenerator generator;
    generator.SetRootNode(root.Get());
    EXPECT_EQ("SELECT t.a, CAST(b AS INTEGER) FROM s.t WHERE c = 1", Narrow(generator.GenerateSqlStatement()));
    // The delimited type name stands for x followed by one double quote. The base class prints
    // column types bare, so quotes may be taken off only when the identifier printer put them on;
    // cutting every outer quote would lose the one that belongs to the name.
    Support::AutoPtr<PSRootParseNode> create = Parse("CREATE TABLE t (a \"x\"\"\")");
    generator.SetRootNode(create.Get());
    // Type names keep their text when the identifier printer adds no quotes.
    EXPECT_EQ("CREATE TABLE t (a x\" )", Narrow(generator.GenerateSqlStatement()));
}

namespace PSSql92GeneratorTestDetail
{
// Carries the input to the thread and the result back, as a thread function takes a single
// pointer. The creator owns it and must keep it alive until the join.
struct DeepJob
{
    TestConnection* m_connection;
    std::string m_statement;
    std::string m_text;
};

// Has the signature pthread_create asks for. PrintStatement turns the library's ErrorException
// into text, so such an error reaches the test as a result instead of escaping from the thread.
void* PrintOnSmallStack(void* in_job)
{
    DeepJob* job = static_cast<DeepJob*>(in_job);
    // PrintStatement parses as well as prints, so both steps have to manage with the small stack.
    job->m_text = PrintStatement(*job->m_connection, job->m_statement, true);
    return nullptr;
}
}

// A left-deep chain is the hard case for recursive code, since each further addition puts the
// first operand one level deeper.
TEST_F(PSSql92GeneratorTest, TreesAtTheDepthBoundPrintOnASmallThreadStack)
{
#if defined(__SANITIZE_THREAD__)
    // The printer goes about 70,000 calls deep here; the thread sanitizer's
    // run-time stores the stack of each allocation and aborts on one of more
    // than 65,535 frames.
    GTEST_SKIP() << "the thread sanitizer cannot record a stack this deep";
#endif
    // 9,990 additions make a left-deep chain near the parser's 10,000 levels.
    const int additions = 9990;
    DeepJob job{&m_connection, "SELECT 1", ""};
    // Each addition wraps all that stands before it, so the opening parentheses gather at the
    // front. Two additions would give SELECT ((1 + 1) + 1).
    std::string expected = "SELECT " + std::string(additions, '(') + "1";
    // Statement and expected text grow in the same loop, so their lengths can't drift apart when
    // the number of additions changes.
    for (int i = 0; i < additions; ++i)
    {
        job.m_statement += " + 1";
        expected += " + 1)";
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The size is fixed at 1 MiB so that the result doesn't depend on the platform's default.
    // Spread over some 70,000 calls that is about 15 bytes each, too little for ordinary stack
    // frames, so the depth can't rest on this stack alone.
    pthread_attr_setstacksize(&attributes, 1024 * 1024);
    pthread_t thread;
    // Without a thread there is nothing to join, so a failed start ends the test here.
    ASSERT_EQ(0, pthread_create(&thread, &attributes, &PrintOnSmallStack, &job));
    // The attributes are needed only for the creation; destroying them doesn't affect the running
    // thread.
    pthread_attr_destroy(&attributes);
    // The join must come before the comparison, since the thread writes m_text, and before the
    // return, since job is a local variable.
    pthread_join(thread, nullptr);
    EXPECT_EQ(expected, job.m_text);
}
