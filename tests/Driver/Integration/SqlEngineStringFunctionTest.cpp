// The character functions in the SQL engine over Cassandra text (which the
// driver describes as wide text) in query modes 0 and 2: the statement of
// REPEAT, SPACE and CONCAT over the shop's orders that once ended the
// process, and every function over a text beyond ASCII.
#include "SqlEngineTestSupport.h"

namespace
{
    using namespace SqlEngineTesting;

    // Checks character functions by comparing the SQL modes 0 and 2 with values the test builds
    // itself. Each test first opens mode 1 to read or write its data in CQL, then reopens the
    // connection per SQL mode and runs the same statements.
    class SqlEngineStringFunctionTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineStringFunctionTest() : SqlEngineNodeTest("strfn_") {}

        // Puts the rows in a fixed order, since the statements have no ORDER BY. An error becomes
        // a recorded failure and an empty result, so the remaining cases and the final cleanup
        // still run.
        Rows Sorted(const std::string& in_text)
        {
            try
            {
                return SortedRows(Query(in_text));
            }
            catch (const ErrorException& e)
            {
                ADD_FAILURE() << in_text << " failed: " << DescribeError(e);
                return {};
            }
        }
    };

    TEST_F(SqlEngineStringFunctionTest, RepeatSpaceAndConcatOverTheOrdersStatus)
    {
        Open(u"1");
        Rows expected;
        for (const Row& row : Query("SELECT status FROM quarn_demo.orders WHERE customer_id < 10 ALLOW FILTERING"))
        {
            // A status of "NEW" gives {"NEWNEW", three blanks, "  NEW"}, built here without the
            // engine's functions.
            expected.push_back({row.at(0) + row.at(0), "   ", "  " + row.at(0)});
        }
        // With no orders, the comparisons below could pass without testing a single value.
        ASSERT_FALSE(expected.empty());
        expected = SortedRows(expected);
        for (const char16_t* mode : {u"0", u"2"})
        {
            Open(mode);
            EXPECT_EQ(expected, Sorted("SELECT REPEAT(status, 2), SPACE(3), CONCAT(SPACE(2), status) "
                                       "FROM quarn_demo.orders WHERE customer_id < 10"))
                << "query mode " << static_cast<char>(mode[0]);
        }
    }

    TEST_F(SqlEngineStringFunctionTest, EveryFunctionOverTextBeyondAsciiInBothSqlModes)
    {
        Open(u"1");
        CreateKeyspace();
        const std::string t = m_keyspace + ".words";
        Run("CREATE TABLE IF NOT EXISTS " + t + " (k int PRIMARY KEY, w text)");
        // G r ö ß e, a blank, U+65E5.
        const std::string text = "Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5";
        // CQL overwrites on an equal key, so a table left from an earlier run still holds one row
        // for k = 1.
        Run("INSERT INTO " + t + " (k, w) VALUES (1, '" + text + "')");
        // Positions and lengths count characters from 1, not bytes: w has 7 characters in 11 UTF-8
        // bytes. LOCATE from position 2 still answers 7, counted from the start of w. UCASE
        // lengthens the text, as U+00DF becomes SS. Literals are split before "e" because a hex
        // escape would take it as another digit.
        const std::pair<std::string, std::string> cases[] = {
            {"ASCII(w)", "71"},
            {"CONCAT(w, 'x')", text + "x"},
            {"CONCAT('\xC3\xA9', w)", "\xC3\xA9" + text},
            {"LCASE(w)", "gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5"},
            {"UCASE(w)", "GR\xC3\x96SSE \xE6\x97\xA5"},
            {"LENGTH(w)", "7"},
            {"LTRIM(CONCAT('  ', w))", text},
            {"RTRIM(CONCAT(w, '  '))", text},
            {"REPEAT(w, 2)", text + text},
            {"SPACE(2)", "  "},
            {"CONCAT(SPACE(2), w)", "  " + text},
            {"LEFT(w, 3)", "Gr\xC3\xB6"},
            {"RIGHT(w, 2)", " \xE6\x97\xA5"},
            {"SUBSTRING(w, 4)", "\xC3\x9F" "e \xE6\x97\xA5"},
            {"SUBSTRING(w, 2, 3)", "r\xC3\xB6\xC3\x9F"},
            {"LOCATE('\xC3\x9F', w)", "4"},
            {"LOCATE('\xE6\x97\xA5', w, 2)", "7"},
            {"INSERT(w, 2, 3, 'xy')", "Gxye \xE6\x97\xA5"},
            {"REPLACE(w, '\xC3\x9F', 'ss')", "Gr\xC3\xB6sse \xE6\x97\xA5"},
            {"SOUNDEX(LEFT(w, 2))", "G600"},
            {"CHAR(65)", "A"},
        };
        for (const char16_t* mode : {u"0", u"2"})
        {
            Open(mode);
            for (const auto& c : cases)
            {
                const std::string sql = "SELECT " + c.first + " FROM " + t;
                // Numeric results are compared as text too, in one row of one column.
                EXPECT_EQ((Rows{{c.second}}), Sorted(sql)) << sql << " in query mode " << static_cast<char>(mode[0]);
            }
        }
        Open(u"1");
        Run("DROP KEYSPACE " + m_keyspace);
    }
}
