// Queries the SQL engine runs itself against the plain node (query mode 0):
// derived tables, EXISTS and IN over a sub-query, scalar sub-queries in the
// select list (plain and correlated), CASE in both forms and scalar
// functions, with the errors a sub-query or a missing function raises.
#include "SqlEngineTestSupport.h"

// Named: the test files are built together, and their own helpers must not meet.
namespace SqlEngineSubQueryTesting
{
    using namespace SqlEngineTesting;

    class SqlEngineSubQueryTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineSubQueryTest() : SqlEngineNodeTest("sq_") {}

        void SetUp() override
        {
            SqlEngineNodeTest::SetUp();
            if (IsSkipped())
            {
                return;
            }
            // The shop: three customers, and orders that refer to two of them.
            Open(u"1");
            CreateKeyspace();
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".c (k int PRIMARY KEY, v int, name text, vip boolean)");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".o (id int PRIMARY KEY, c int)");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".e (id int PRIMARY KEY)");
            Run("INSERT INTO " + m_keyspace + ".c (k, v, name, vip) VALUES (1, 10, 'ann', true)");
            Run("INSERT INTO " + m_keyspace + ".c (k, v, name, vip) VALUES (2, 20, 'Bob', false)");
            Run("INSERT INTO " + m_keyspace + ".c (k, v, name) VALUES (3, -30, 'Größe')");
            Run("INSERT INTO " + m_keyspace + ".o (id, c) VALUES (100, 1)");
            Run("INSERT INTO " + m_keyspace + ".o (id, c) VALUES (101, 1)");
            Run("INSERT INTO " + m_keyspace + ".o (id, c) VALUES (102, 3)");
            Open(u"0");
        }

        void TearDown() override
        {
            if (m_connection)
            {
                Open(u"1");
                Run("DROP KEYSPACE IF EXISTS " + m_keyspace);
            }
            SqlEngineNodeTest::TearDown();
        }

        /// Every row of the text's result, sorted.
        Rows Query(const std::string& in_text) { return SortedRows(SqlEngineNodeTest::Query(in_text)); }

        /// The text's rows are these; an error fails this case only, with its key and parameters.
        void Expect(const char* in_text, const Rows& in_rows)
        {
            try
            {
                EXPECT_EQ(in_rows, Query(In(in_text))) << in_text;
            }
            catch (const ErrorException& e)
            {
                ADD_FAILURE() << in_text << ": " << DescribeError(e);
            }
        }

        /// The text with every "$" replaced by the test's keyspace.
        std::string In(const std::string& in_text) const
        {
            std::string text;
            for (char c : in_text)
            {
                text += ('$' == c) ? m_keyspace : std::string(1, c);
            }
            return text;
        }
    };

    TEST_F(SqlEngineSubQueryTest, DerivedTablesExistsAndInFilterByTheirSubQueries)
    {
        struct Case
        {
            const char* m_text;
            Rows m_rows;
        };
        const Case cases[] = {
            {"SELECT * FROM (SELECT k, name FROM $.c) d", {{"1", "ann"}, {"2", "Bob"}, {"3", "Größe"}}},
            {"SELECT d.x FROM (SELECT v AS x FROM $.c) d WHERE d.x > 0", {{"10"}, {"20"}}},
            // A plain table under EXISTS, and a filtered one; an empty one.
            {"SELECT k FROM $.c WHERE EXISTS (SELECT id FROM $.o)", {{"1"}, {"2"}, {"3"}}},
            {"SELECT k FROM $.c WHERE EXISTS (SELECT id FROM $.o WHERE id > 200)", {}},
            {"SELECT k FROM $.c WHERE NOT EXISTS (SELECT id FROM $.e)", {{"1"}, {"2"}, {"3"}}},
            // Correlated: each customer's own orders.
            {"SELECT k FROM $.c WHERE EXISTS (SELECT id FROM $.o WHERE o.c = c.k)", {{"1"}, {"3"}}},
            {"SELECT k FROM $.c WHERE k IN (SELECT c FROM $.o)", {{"1"}, {"3"}}},
            {"SELECT k FROM $.c WHERE k NOT IN (SELECT c FROM $.o)", {{"2"}}},
            {"SELECT k FROM $.c WHERE k IN (SELECT id FROM $.e)", {}},
        };
        for (const Case& test : cases)
        {
            Expect(test.m_text, test.m_rows);
        }
    }

    TEST_F(SqlEngineSubQueryTest, ScalarSubQueriesGiveOneValueOrNullAndRefuseASecondRow)
    {
        // Correlated: each customer's latest order, none for the second.
        Expect("SELECT k, (SELECT id FROM $.o WHERE o.c = c.k AND id > 100) FROM $.c",
               {{"1", "101"}, {"2", "NULL"}, {"3", "102"}});
        Expect("SELECT k, (SELECT name FROM $.c i WHERE i.k = 1) FROM $.c", {{"1", "ann"}, {"2", "ann"}, {"3", "ann"}});
        // No row: NULL.
        Expect("SELECT k, (SELECT id FROM $.e) FROM $.c", {{"1", "NULL"}, {"2", "NULL"}, {"3", "NULL"}});
        EXPECT_EQ("InvalidValueSubQuery", ErrorKeyOf([&] { Query(In("SELECT k, (SELECT id FROM $.o) FROM $.c")); }));
        // Correlated, the second row is found when the cell of the outer row that has two is read.
        EXPECT_EQ("InvalidValueSubQuery",
                  ErrorKeyOf([&] { Query(In("SELECT k, (SELECT id FROM $.o WHERE o.c = c.k) FROM $.c")); }));
    }

    TEST_F(SqlEngineSubQueryTest, CaseAndScalarFunctionsComputeEachRow)
    {
        struct Case
        {
            const char* m_text;
            Rows m_rows;
        };
        const Case cases[] = {
            {"SELECT k, CASE WHEN vip = 1 THEN 'yes' ELSE 'no' END FROM $.c", {{"1", "yes"}, {"2", "no"}, {"3", "no"}}},
            {"SELECT k, CASE WHEN v < 0 THEN 'owes' WHEN v > 15 THEN 'big' END FROM $.c",
             {{"1", "NULL"}, {"2", "big"}, {"3", "owes"}}},
            {"SELECT k, CASE k WHEN 1 THEN 'one' WHEN 2 THEN 'two' END FROM $.c", {{"1", "one"}, {"2", "two"}, {"3", "NULL"}}},
            {"SELECT UCASE(name), LENGTH(name) FROM $.c", {{"ANN", "3"}, {"BOB", "3"}, {"GRÖSSE", "5"}}},
            {"SELECT k, ABS(v), MOD(v, 7), SIGN(v) FROM $.c", {{"1", "10", "3", "1"}, {"2", "20", "6", "1"}, {"3", "30", "-2", "-1"}}},
            {"SELECT SUBSTRING(name, 2, 2), LEFT(name, 1) FROM $.c", {{"nn", "a"}, {"ob", "B"}, {"rö", "G"}}},
            {"SELECT {fn CONCAT(name, '!')} FROM (SELECT name FROM $.c WHERE k = 1) d", {{"ann!"}}},
            {"SELECT CAST(v AS VARCHAR(10)) FROM $.c WHERE k = 3", {{"-30"}}},
        };
        for (const Case& test : cases)
        {
            Expect(test.m_text, test.m_rows);
        }
        // The clock is read once per execution: every row sees the same instant.
        Rows stamps;
        EXPECT_EQ("", ErrorKeyOf([&] { stamps = Query(In("SELECT CAST(CURRENT_TIMESTAMP AS VARCHAR(40)) FROM $.c")); }));
        ASSERT_EQ(3u, stamps.size());
        EXPECT_EQ(stamps.front(), stamps.back());
        Expect("SELECT {fn TIMESTAMPDIFF(SQL_TSI_DAY, CURRENT_TIMESTAMP, {fn TIMESTAMPADD(SQL_TSI_DAY, 3, CURRENT_TIMESTAMP)})} "
               "FROM $.c WHERE k = 1",
               {{"3"}});
        // An argument outside the function's domain ends the statement with an error, nothing crashes.
        EXPECT_EQ("ScalarFnDomainError", ErrorKeyOf([&] { Query(In("SELECT k, SQRT(v) FROM $.c")); }));
    }
}
