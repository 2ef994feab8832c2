// DISTINCT aggregates over character values: values that differ only in
// trailing blanks are one value, as they are to comparison, DISTINCT and
// GROUP BY; letter case and inner blanks still count.
#include "../ETSqlRunSupport.h"

namespace QuarnSqlRunTest
{
namespace
{
    class ETDistinctAggregateFnTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            AddTable(u"W", {{u"G", SQL_INTEGER}, {u"S", SQL_VARCHAR}},
                     {{quarn_int64(1), std::u16string(u"apple")},
                      {quarn_int64(1), std::u16string(u"apple ")},
                      {quarn_int64(1), std::u16string(u"apple\t ")},
                      {quarn_int64(1), std::u16string(u"Apple")},
                      {quarn_int64(2), std::u16string(u"caf\u00e9  ")},
                      {quarn_int64(2), std::u16string(u"caf\u00e9")},
                      {quarn_int64(2), std::u16string(u"")},
                      {quarn_int64(2), std::u16string(u"  ")},
                      {quarn_int64(2), std::u16string(u"a b")},
                      {quarn_int64(2), std::u16string(u"ab")},
                      {quarn_int64(3), std::monostate()}});
        }
    };

    TEST_F(ETDistinctAggregateFnTest, TrailingBlanksDoNotMakeAnotherValue)
    {
        // (query, its rows)
        const std::vector<std::pair<const char16_t*, std::vector<std::string>>> cases = {
            {u"SELECT CAST(COUNT(DISTINCT S) AS INTEGER) FROM W", {"6"}},
            {u"SELECT CAST(COUNT(DISTINCT S) AS INTEGER) FROM W WHERE G = 1", {"2"}},
            {u"SELECT CAST(COUNT(DISTINCT S) AS INTEGER) FROM W GROUP BY G", {"2", "4", "0"}},
            // The same values counted the way DISTINCT counts them.
            {u"SELECT CAST(COUNT(*) AS INTEGER) FROM (SELECT DISTINCT S FROM W WHERE S IS NOT NULL) X", {"6"}},
        };
        for (const auto& [sql, rows] : cases)
        {
            std::vector<std::string> got = Run(sql);
            std::sort(got.begin(), got.end());
            std::vector<std::string> expected = rows;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(got, expected) << QuarnAETreeTest::Narrow(quarn_wstring(sql));
        }
    }
}
}
