// DISTINCT aggregates over character values: values that differ only in
// trailing blanks are one value, as they are to comparison, DISTINCT and
// GROUP BY; letter case and inner blanks still count. The deviation of exact
// numerics is the root of their variance as VAR delivers it.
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

    TEST_F(ETDistinctAggregateFnTest, TheDeviationOfExactNumericsIsTheRootOfTheVarianceAsDelivered)
    {
        // G * 1E-10 holds 1E-10, 2E-10 and 3E-10 as DECIMAL of scale 10, so
        // the four functions have scale 21. VAR_POP, 2/3 E-20, is delivered
        // as 7E-21; STDDEV_POP is the root of that, 8.3666002653E-11 (the
        // root of the exact variance would be 8.1649658093E-11). STDDEV's
        // variance, 1E-20, is exact. With DISTINCT or over the distinct
        // values, the same.
        const std::vector<std::pair<const char16_t*, std::string>> cases = {
            {u"SELECT CAST(VAR_POP(DISTINCT G * 0.0000000001) AS VARCHAR(60)) FROM W", ".000000000000000000007"},
            {u"SELECT CAST(STDDEV_POP(DISTINCT G * 0.0000000001) AS VARCHAR(60)) FROM W", ".000000000083666002653"},
            {u"SELECT CAST(STDDEV_POP(G * 0.0000000001) AS VARCHAR(60)) FROM (SELECT DISTINCT G FROM W) X",
             ".000000000083666002653"},
            {u"SELECT CAST(STDDEV(DISTINCT G * 0.0000000001) AS VARCHAR(60)) FROM W", ".000000000100000000000"},
        };
        for (const auto& [sql, value] : cases)
        {
            EXPECT_EQ(std::vector<std::string>{value}, Run(sql)) << QuarnAETreeTest::Narrow(quarn_wstring(sql));
        }
    }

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
