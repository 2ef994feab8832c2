// Equality joins in the SQL engine (QueryMode=0) against the plain node: the
// execution-tree log shows the hybrid hash join, and every join kind gives
// the rows worked out here, text values longer than their column's declared
// size and than a record of the join's partition file included, on an
// integer key and on a text key (hashed by its collation), with the default
// string length and with StringColumnLength=64.
#include "SqlEngineTestSupport.h"

#include <functional>
#include <map>
#include <optional>

namespace SqlEngineHashJoinTesting
{
    using namespace SqlEngineTesting;

    using Text = std::optional<std::string>;

    struct TableRow
    {
        Text m_key;
        Text m_value;
    };

    /// Longer than StringColumnLength's default of 4000 and than a record.
    const std::string LONG_A = std::string(19990, 'a') + "0123456789";
    const std::string LONG_B = std::string(9000, 'b') + "end";
    const std::string LONG_KEY = std::string(12000, 'k') + "!";

    const std::map<int, TableRow> LEFT = {{1, {"k1", LONG_A}},       {2, {"k2", "short"}}, {3, {LONG_KEY, "x"}},
                                          {4, {std::nullopt, LONG_B}}, {5, {"k5", std::nullopt}}, {6, {"", ""}}};
    const std::map<int, TableRow> RIGHT = {{1, {"k1", LONG_B}},  {3, {LONG_KEY, LONG_A}}, {6, {"", "e"}},
                                           {7, {"k7", "seven"}}, {8, {std::nullopt, "n"}}, {9, {"k2", LONG_A}}};

    /// A cell as the results show it: long values by their length and last characters.
    std::string Shown(const std::string& in_cell)
    {
        return (in_cell.size() <= 40) ? in_cell
                                      : "<" + std::to_string(in_cell.size()) + " chars ..." + in_cell.substr(in_cell.size() - 10) + ">";
    }

    Rows ShownRows(Rows in_rows)
    {
        for (Row& row : in_rows)
        {
            for (std::string& cell : row)
            {
                cell = Shown(cell);
            }
        }
        std::sort(in_rows.begin(), in_rows.end());
        return in_rows;
    }

    std::string CellOf(const Text& in_text) { return in_text ? *in_text : std::string("NULL"); }

    enum class Kind
    {
        INNER,
        LEFT,
        RIGHT,
        FULL
    };

    const std::pair<Kind, const char*> KINDS[] = {
        {Kind::INNER, "JOIN"}, {Kind::LEFT, "LEFT OUTER JOIN"}, {Kind::RIGHT, "RIGHT OUTER JOIN"}, {Kind::FULL, "FULL OUTER JOIN"}};

    /// The rows (left id, right id, left value, right value) of the join of
    /// the tables on the key given, by plain nested loops.
    Rows JoinedRows(Kind in_kind, const std::function<Text(int, const TableRow&)>& in_key)
    {
        Rows rows;
        std::map<int, bool> rightMatched;
        for (const auto& [leftId, left] : LEFT)
        {
            bool matched = false;
            for (const auto& [rightId, right] : RIGHT)
            {
                const Text leftKey = in_key(leftId, left);
                const Text rightKey = in_key(rightId, right);
                if (leftKey && rightKey && (*leftKey == *rightKey))
                {
                    rows.push_back({std::to_string(leftId), std::to_string(rightId), CellOf(left.m_value),
                                    CellOf(right.m_value)});
                    matched = rightMatched[rightId] = true;
                }
            }
            if (!matched && ((Kind::LEFT == in_kind) || (Kind::FULL == in_kind)))
            {
                rows.push_back({std::to_string(leftId), "NULL", CellOf(left.m_value), "NULL"});
            }
        }
        for (const auto& [rightId, right] : RIGHT)
        {
            if (!rightMatched[rightId] && ((Kind::RIGHT == in_kind) || (Kind::FULL == in_kind)))
            {
                rows.push_back({"NULL", std::to_string(rightId), "NULL", CellOf(right.m_value)});
            }
        }
        return ShownRows(rows);
    }

    class SqlEngineHashJoinTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineHashJoinTest() : SqlEngineNodeTest("hj_") {}

        void SetUp() override
        {
            SqlEngineNodeTest::SetUp();
            if (IsSkipped())
            {
                return;
            }
            Open(u"1");
            CreateKeyspace();
            for (const auto& [table, rows] : {std::make_pair("l", &LEFT), std::make_pair("r", &RIGHT)})
            {
                Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + "." + table + " (id int PRIMARY KEY, k text, v text)");
                for (const auto& [id, row] : *rows)
                {
                    Run("INSERT INTO " + m_keyspace + "." + table + " (id, k, v) VALUES (" + std::to_string(id) + ", " +
                        Literal(row.m_key) + ", " + Literal(row.m_value) + ")");
                }
            }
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

        static std::string Literal(const Text& in_text) { return in_text ? "'" + *in_text + "'" : "null"; }

        /// Each join kind on the condition, with both string lengths: the
        /// rows worked out by the key, and the tree log showing the hash join
        /// or the nested-block join.
        void CheckEveryKind(const std::string& in_condition, const std::function<Text(int, const TableRow&)>& in_key,
                            bool in_hashJoin)
        {
            for (const auto& [length, lengthName] : {std::make_pair(u"4000", "4000"), std::make_pair(u"64", "64")})
            {
                Open(u"0", {{u"StringColumnLength", length}});
                for (const auto& [kind, sql] : KINDS)
                {
                    const std::string text =
                        InKeyspace(std::string("SELECT x.id, y.id, x.v, y.v FROM $.l x ") + sql + " $.r y ON " + in_condition);
                    SCOPED_TRACE(testing::Message() << text << ", StringColumnLength " << lengthName);
                    std::string log;
                    EXPECT_EQ(JoinedRows(kind, in_key), ShownRows(QueryLoggingTree(text, log)));
                    EXPECT_NE(std::string::npos, log.find("ETConditionedJoin")) << log;
                    EXPECT_EQ(in_hashJoin, std::string::npos != log.find("HybridHashJoinAlgorithm")) << log;
                }
            }
        }
    };

    TEST_F(SqlEngineHashJoinTest, AnIntegerKeyJoinsByTheHashJoinAndKeepsLongTextWhole)
    {
        CheckEveryKind("x.id = y.id", [](int in_id, const TableRow&) { return Text(std::to_string(in_id)); }, true);
    }

    TEST_F(SqlEngineHashJoinTest, ATextKeyLongerThanItsColumnAndARecordFindsItsPartnerByItsHash)
    {
        // The column's type of the node's own gives no hasher, its collation
        // does; the join keeps the hash of the whole value, the concatenation's
        // alike, and the equality decides among equal hashes.
        const auto key = [](int, const TableRow& in_row) { return in_row.m_key; };
        CheckEveryKind("x.k = y.k", key, true);
        CheckEveryKind("x.k || '' = y.k || ''", key, true);
    }
}
