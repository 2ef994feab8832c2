// Row order through the SQL engine against the plain node (query mode SQL):
// ORDER BY in both directions with NULLs placed as the connection reports,
// DISTINCT, UNION and UNION ALL, TOP with and without an order, names
// sorted as the engine's collation orders them, and signed integer keys of
// every width in their signed order in the SQL modes.
#include "SqlEngineTestSupport.h"

namespace
{
    using namespace SqlEngineTesting;

    class SqlEngineSortTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineSortTest() : SqlEngineNodeTest("srt_") {}

        /// Executes the text and reads every row's first column as text
        /// ("NULL" for NULL), each value in the column's own type; an error
        /// fails the case with its key.
        std::vector<std::string> Read(const std::string& in_text)
        {
            try
            {
                std::vector<std::string> values;
                for (const Row& row : Query(in_text))
                {
                    values.push_back(row.at(0));
                }
                return values;
            }
            catch (const ErrorException& e)
            {
                ADD_FAILURE() << in_text << " failed: " << DescribeError(e);
                return {"failed: " + DescribeError(e)};
            }
        }

        /// An empty table of the test's keyspace with the columns given in CQL.
        std::string EmptyTable(const std::string& in_name, const std::string& in_columns)
        {
            CreateKeyspace();
            const std::string table = m_keyspace + "." + in_name;
            Run("CREATE TABLE IF NOT EXISTS " + table + " (" + in_columns + ")");
            Run("TRUNCATE " + table);
            return table;
        }

        /// A table of its own: k 1..6 with v (one NULL) and w.
        std::string CreateTable()
        {
            const std::string table = EmptyTable("t", "k int PRIMARY KEY, v int, w int");
            const char* rows[] = {"1, 30, 1", "2, 10, 2", "3, 30, 3", "4, 20, 1", "5, 10, 2", "6, null, 3"};
            for (const char* row : rows)
            {
                Run("INSERT INTO " + table + " (k, v, w) VALUES (" + row + ")");
            }
            return table;
        }
    };

    using SortTestTexts = std::vector<std::string>;

    TEST_F(SqlEngineSortTest, OrderAndDistinctGiveTheirRowsInTheEngine)
    {
        Open(u"1");
        const std::string t = CreateTable();
        Open(u"0");
        struct Case
        {
            std::string query;
            SortTestTexts expected;
        };
        // The connection reports NULLs as the lowest values: first ascending,
        // last descending.
        const Case cases[] = {
            {"SELECT v FROM " + t + " ORDER BY v", {"NULL", "10", "10", "20", "30", "30"}},
            {"SELECT k FROM " + t + " ORDER BY v DESC, k", {"1", "3", "4", "2", "5", "6"}},
            {"SELECT k FROM " + t + " ORDER BY w DESC, v", {"6", "3", "5", "2", "4", "1"}},
            {"SELECT DISTINCT v FROM " + t, {"NULL", "10", "20", "30"}},
            {"SELECT DISTINCT v FROM " + t + " ORDER BY v DESC", {"30", "20", "10", "NULL"}},
            {"SELECT DISTINCT w, v FROM " + t + " ORDER BY w, v", {"1", "1", "2", "3", "3"}},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.expected, Read(c.query)) << c.query;
        }

        Open(u"1");
        Run("DROP KEYSPACE " + m_keyspace);
    }

    TEST_F(SqlEngineSortTest, UnionTopAndValuesGiveTheirRowsInTheEngine)
    {
        Open(u"1");
        const std::string t = CreateTable();
        Open(u"0");
        struct Case
        {
            std::string query;
            SortTestTexts expected;
        };
        const Case cases[] = {
            {"SELECT v FROM " + t + " UNION SELECT w FROM " + t, {"NULL", "1", "2", "3", "10", "20", "30"}},
            {"SELECT TOP 2 k FROM " + t + " ORDER BY k DESC", {"6", "5"}},
            {"SELECT TOP 3 v FROM " + t + " ORDER BY v DESC", {"30", "30", "20"}},
            {"SELECT TOP 0 k FROM " + t + " ORDER BY k", {}},
            {"SELECT * FROM (VALUES (1, 'a'), (2, 'b')) v(x, y)", {"1", "2"}},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.expected, Read(c.query)) << c.query;
        }
        // Without an order, TOP keeps as many rows and UNION ALL keeps them all.
        EXPECT_EQ(2u, Read("SELECT TOP 2 k FROM " + t).size());
        SortTestTexts all = Read("SELECT v FROM " + t + " UNION ALL SELECT w FROM " + t);
        std::sort(all.begin(), all.end());
        EXPECT_EQ((SortTestTexts{"1", "1", "10", "10", "2", "2", "20", "3", "3", "30", "30", "NULL"}), all);
        Open(u"1");
        Run("DROP KEYSPACE " + m_keyspace);
    }

    TEST_F(SqlEngineSortTest, NamesSortInTheEngineAsTheyDoOverTheCqlRows)
    {
        Open(u"1");
        SortTestTexts names = Read("SELECT name FROM quarn_demo.customers");
        ASSERT_FALSE(names.empty());
        std::sort(names.begin(), names.end());
        Open(u"0");
        EXPECT_EQ(names, Read("SELECT name FROM quarn_demo.customers ORDER BY name"));
        SortTestTexts descending(names.rbegin(), names.rend());
        descending.resize(std::min<size_t>(2, descending.size()));
        EXPECT_EQ(descending, Read("SELECT TOP 2 name FROM quarn_demo.customers ORDER BY name DESC"));
        // A UNION of a table with itself is its rows once, in the union's sort order.
        EXPECT_EQ(names, Read("SELECT name FROM quarn_demo.customers UNION SELECT name FROM quarn_demo.customers"));
        const SortTestTexts vip = Read("SELECT DISTINCT vip FROM quarn_demo.customers");
        EXPECT_TRUE(std::is_sorted(vip.begin(), vip.end()));
        EXPECT_EQ(vip.end(), std::adjacent_find(vip.begin(), vip.end()));
    }

    TEST_F(SqlEngineSortTest, TextBeyondAsciiSortsAndComparesByCodePoint)
    {
        Open(u"1");
        const std::string table = EmptyTable("words", "k int PRIMARY KEY, w text");
        // a, r, U+0100, U+5C71, U+FF5A, U+1F600: in UTF-8 their bytes sort as
        // their code points do, which is the order Cassandra keeps text in.
        const SortTestTexts words = {"a", "r", "\xC4\x80", "\xE5\xB1\xB1", "\xEF\xBD\x9A", "\xF0\x9F\x98\x80"};
        for (size_t i = 0; i < words.size(); ++i)
        {
            Run("INSERT INTO " + table + " (k, w) VALUES (" + std::to_string(words.size() - i) + ", '" + words[i] + "')");
        }
        Open(u"0");
        EXPECT_EQ(words, Read("SELECT w FROM " + table + " ORDER BY w"));
        EXPECT_EQ(SortTestTexts(words.begin() + 2, words.end()),
                  Read("SELECT w FROM " + table + " WHERE w > 'r' ORDER BY w"));
        EXPECT_EQ(SortTestTexts{words.back()}, Read("SELECT MAX(w) FROM " + table));
    }

    TEST_F(SqlEngineSortTest, SignedIntegerKeysSortBelowZeroInBothSqlModes)
    {
        Open(u"1");
        const std::string t = EmptyTable("signed", "k int PRIMARY KEY, b bigint, s smallint, y tinyint");
        // Each row's narrower columns hold the key's sign and extremes of their own width.
        const char* rows[] = {"-2147483648, -9223372036854775808, -32768, -128", "-1, -1, -1, -1", "0, 0, 0, 0",
                              "1, 1, 1, 1", "2, 9223372036854775807, 32767, 127", "2147483647, 2, 2, 2",
                              "-7, null, null, null"};
        for (const char* row : rows)
        {
            Run("INSERT INTO " + t + " (k, b, s, y) VALUES (" + row + ")");
        }
        // The reference order: each column's values as numbers, NULLs lowest.
        auto sorted = [this, &t](const std::string& in_column, bool in_descending) {
            SortTestTexts values = Read("SELECT " + in_column + " FROM " + t);
            std::sort(values.begin(), values.end(), [](const std::string& l, const std::string& r) {
                if (("NULL" == l) || ("NULL" == r))
                {
                    return ("NULL" == l) && ("NULL" != r);
                }
                return std::stoll(l) < std::stoll(r);
            });
            if (in_descending)
            {
                std::reverse(values.begin(), values.end());
            }
            return values;
        };
        struct Expected
        {
            std::string m_column;
            SortTestTexts m_ascending;
            SortTestTexts m_descending;
        };
        std::vector<Expected> columns;
        for (const char* column : {"k", "b", "s", "y"})
        {
            columns.push_back({column, sorted(column, false), sorted(column, true)});
        }
        ASSERT_EQ((SortTestTexts{"-2147483648", "-7", "-1", "0", "1", "2", "2147483647"}), columns[0].m_ascending);

        for (const char16_t* mode : {u"0", u"2"})
        {
            Open(mode);
            SCOPED_TRACE(mode[0] == u'0' ? "query mode 0" : "query mode 2");
            // The reported statement.
            EXPECT_EQ((SortTestTexts{"-2147483648", "-7", "-1", "0", "1", "2"}),
                      Read("SELECT k FROM " + t + " WHERE k < 3 ORDER BY k"));
            EXPECT_EQ((SortTestTexts{"2", "1", "0", "-1", "-7", "-2147483648"}),
                      Read("SELECT k FROM " + t + " WHERE k < 3 ORDER BY k DESC"));
            for (const Expected& c : columns)
            {
                const std::string from = " FROM " + t;
                SortTestTexts distinct = c.m_ascending;
                distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
                EXPECT_EQ(c.m_ascending, Read("SELECT " + c.m_column + from + " ORDER BY " + c.m_column)) << c.m_column;
                EXPECT_EQ(c.m_descending, Read("SELECT " + c.m_column + from + " ORDER BY " + c.m_column + " DESC"))
                    << c.m_column;
                EXPECT_EQ(SortTestTexts(c.m_ascending.begin(), c.m_ascending.begin() + 3),
                          Read("SELECT TOP 3 " + c.m_column + from + " ORDER BY " + c.m_column)) << c.m_column;
                EXPECT_EQ(distinct, Read("SELECT DISTINCT " + c.m_column + from)) << c.m_column;
                EXPECT_EQ(distinct, Read("SELECT " + c.m_column + from + " UNION SELECT " + c.m_column + from))
                    << c.m_column;
                const auto lowest = std::find_if(c.m_ascending.begin(), c.m_ascending.end(),
                                                 [](const std::string& v) { return "NULL" != v; });
                const SortTestTexts extremes{*lowest, c.m_ascending.back()};
                SortTestTexts both = Read("SELECT MIN(" + c.m_column + ")" + from);
                both.push_back(Read("SELECT MAX(" + c.m_column + ")" + from).at(0));
                EXPECT_EQ(extremes, both) << c.m_column;
            }
        }
        Open(u"1");
        Run("DROP KEYSPACE " + m_keyspace);
    }
}
