// GROUP BY and the aggregate functions through the driver's data engine in the
// SQL query mode against the plain node: the groups and their aggregates over
// the demo customers checked against the rows CQL mode reads, NULL keys and
// NULL arguments, and the results over an empty table.
#include "SqlEngineTestSupport.h"

namespace SqlEngineAggregateTests
{
    using namespace SqlEngineTesting;

    class SqlEngineAggregateTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineAggregateTest() : SqlEngineNodeTest("ag_") {}

        /// Every row of the query's only result, its cells joined by "|",
        /// sorted (groups come in no particular order).
        std::vector<std::string> Rows(const std::string& in_text)
        {
            std::vector<std::string> rows;
            for (const Row& cells : Query(in_text))
            {
                std::string row;
                for (size_t c = 0; c < cells.size(); ++c)
                {
                    row += (0 == c ? "" : "|") + cells[c];
                }
                rows.push_back(row);
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        /// A table of the test's own: k, a grouping column g, a BIGINT v and
        /// a text s, with NULLs in g, v and s; and an empty one.
        void CreateTables()
        {
            CreateKeyspace();
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".t (k int PRIMARY KEY, g int, v bigint, s text)");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".empty (k int PRIMARY KEY, g int, v bigint)");
            Run("TRUNCATE " + m_keyspace + ".t");
            Run("TRUNCATE " + m_keyspace + ".empty");
            for (const char* values : {"(1, 1, 10, 'b')", "(2, 1, 20, 'a')", "(3, 2, NULL, 'c')", "(4, NULL, 5, NULL)",
                                       "(5, NULL, 7, 'z')", "(6, 2, NULL, NULL)"})
            {
                Run("INSERT INTO " + m_keyspace + ".t (k, g, v, s) VALUES " + values);
            }
        }
    };

TEST_F(SqlEngineAggregateTest, GroupingKeysFormOneGroupEachWithNullAsAGroupOfItsOwn)
{
    Open(u"1");
    CreateTables();
    Open(u"0");
    EXPECT_EQ((std::vector<std::string>{"1", "2", "NULL"}), Rows("SELECT g FROM " + m_keyspace + ".t GROUP BY g"));
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), Rows("SELECT vip FROM quarn_demo.customers GROUP BY vip"));
    EXPECT_TRUE(Rows("SELECT g FROM " + m_keyspace + ".empty GROUP BY g").empty()) << "no rows, no groups";
    Open(u"1");
    Run("DROP KEYSPACE " + m_keyspace);
}

// Each group's COUNT(*), COUNT, SUM, AVG, MIN and MAX skip the NULL arguments
// of its rows; a group whose arguments are all NULL counts 0 and sums NULL.
TEST_F(SqlEngineAggregateTest, AggregatesOfEachGroupSkipNullArguments)
{
    Open(u"1");
    CreateTables();
    Open(u"0");
    EXPECT_EQ((std::vector<std::string>{"1|2|2|30|15|a|20", "2|2|0|NULL|NULL|c|NULL", "NULL|2|2|12|6|z|7"}),
              Rows("SELECT g, COUNT(*), COUNT(v), SUM(v), AVG(v), MIN(s), MAX(v) FROM " + m_keyspace + ".t GROUP BY g"));
    // The key need not be selected.
    EXPECT_EQ((std::vector<std::string>{"2", "2", "2"}), Rows("SELECT COUNT(*) FROM " + m_keyspace + ".t GROUP BY g"));
    // DISTINCT sees each non-NULL value once; VAR_POP of 10, 20, 5 and 7.
    EXPECT_EQ(std::vector<std::string>{"2|4|42|33.25"},
              Rows("SELECT COUNT(DISTINCT g), COUNT(DISTINCT s), SUM(DISTINCT v), VAR_POP(v) FROM " + m_keyspace + ".t"));
    Open(u"1");
    Run("DROP KEYSPACE " + m_keyspace);
}

// Over no rows an ungrouped aggregation still gives one row: COUNT 0, the
// others NULL; grouped it gives none.
TEST_F(SqlEngineAggregateTest, AnEmptyTableGivesOneUngroupedRowAndNoGroups)
{
    Open(u"1");
    CreateTables();
    Open(u"0");
    EXPECT_EQ(std::vector<std::string>{"0|0|NULL|NULL|NULL|NULL"},
              Rows("SELECT COUNT(*), COUNT(v), SUM(v), AVG(v), MIN(v), MAX(v) FROM " + m_keyspace + ".empty"));
    EXPECT_TRUE(Rows("SELECT g, COUNT(*) FROM " + m_keyspace + ".empty GROUP BY g").empty());
    Open(u"1");
    Run("DROP KEYSPACE " + m_keyspace);
}

// The demo queries, checked against the plain rows of the same table.
TEST_F(SqlEngineAggregateTest, DemoCustomersAggregateAsTheirRowsSay)
{
    Open(u"0");
    std::map<int, std::vector<std::string>> names;
    std::map<int, int> maxId;
    int count = 0;
    long long sum = 0;
    for (const std::string& row : Rows("SELECT vip, customer_id, name FROM quarn_demo.customers"))
    {
        const size_t first = row.find('|');
        const size_t second = row.find('|', first + 1);
        const int vip = std::stoi(row.substr(0, first));
        const int id = std::stoi(row.substr(first + 1, second - first - 1));
        names[vip].push_back(row.substr(second + 1));
        maxId[vip] = std::max(maxId.count(vip) ? maxId[vip] : id, id);
        ++count;
        sum += id;
    }
    ASSERT_LT(0, count);
    std::vector<std::string> expected;
    for (auto& [vip, list] : names)
    {
        // Names are compared by their bytes, as the binary collation does.
        std::sort(list.begin(), list.end());
        expected.push_back(std::to_string(vip) + "|" + std::to_string(list.size()) + "|" + list.front() + "|" +
                           std::to_string(maxId[vip]));
    }
    EXPECT_EQ(expected, Rows("SELECT vip, COUNT(*), MIN(name), MAX(customer_id) FROM quarn_demo.customers GROUP BY vip"));
    EXPECT_EQ(std::vector<std::string>{std::to_string(count)}, Rows("SELECT COUNT(*) FROM quarn_demo.customers"));
    std::ostringstream average;
    average << static_cast<double>(sum) / count;
    EXPECT_EQ(std::vector<std::string>{std::to_string(sum) + "|" + average.str()},
              Rows("SELECT SUM(customer_id), AVG(customer_id) FROM quarn_demo.customers"));
}

// Text keys and DISTINCT aggregates group by sorting: the groups and their
// values are those of the hashing form.
TEST_F(SqlEngineAggregateTest, TextKeysAndDistinctAggregatesGroupBySorting)
{
    Open(u"1");
    CreateTables();
    Open(u"0");
    EXPECT_EQ((std::vector<std::string>{"NULL|2|5", "a|1|20", "b|1|10", "c|1|NULL", "z|1|7"}),
              Rows("SELECT s, COUNT(*), SUM(v) FROM " + m_keyspace + ".t GROUP BY s"));
    EXPECT_EQ((std::vector<std::string>{"1|2|2", "2|1|2", "NULL|1|2"}),
              Rows("SELECT g, COUNT(DISTINCT s), COUNT(*) FROM " + m_keyspace + ".t GROUP BY g"));
    // Two keys, one of them text.
    EXPECT_EQ((std::vector<std::string>{"1|a|1", "1|b|1", "2|NULL|1", "2|c|1", "NULL|NULL|1", "NULL|z|1"}),
              Rows("SELECT g, s, COUNT(*) FROM " + m_keyspace + ".t GROUP BY g, s"));
    Open(u"1");
    Run("DROP KEYSPACE " + m_keyspace);
}
}
