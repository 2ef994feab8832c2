// The SQL-to-C creator table: the list of converting pairs, and the built
// table holding a creator exactly for the listed pairs.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

namespace sql_to_c_table_test
{
using namespace Quarn::Support;

TEST(SqlToCTableTest, ListHoldsTheConvertingPairs)
{
    int pairs = 0;
    for (int s = 0; s < TDW_TYPE_COUNT; ++s)
    {
        for (int c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            pairs += IsSqlToCPair(s, c) ? 1 : 0;
        }
    }
    // The 887 pairs of the conversion list and the five twins it had left
    // out, less the 13 intervals of BIT, REAL, FLOAT and DOUBLE.
    EXPECT_EQ(892 - 4 * 13, pairs);
    for (const int s : {TDW_SQL_BIT, TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE})
    {
        for (int c = TDW_C_INTERVAL_DAY; c <= TDW_C_INTERVAL_YEAR_TO_MONTH; ++c)
        {
            EXPECT_FALSE(IsSqlToCPair(s, c)) << s << " -> " << c;
        }
    }
    // An integer column bound as C INTERVAL MINUTE TO SECOND is refused once
    // (07006), not value by value.
    EXPECT_FALSE(IsSqlToCPair(TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND));
    EXPECT_TRUE(IsSqlToCPair(TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT));
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_WLONGVARCHAR; ++s)
    {
        EXPECT_TRUE(IsSqlToCPair(s, TDW_C_LONG)) << s;
    }
    EXPECT_FALSE(IsSqlToCPair(TDW_SQL_INTERVAL_DAY, TDW_C_BIT));
    EXPECT_FALSE(IsSqlToCPair(TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIME));
    EXPECT_FALSE(IsSqlToCPair(TDW_SQL_NUMERIC, TDW_C_GUID));
    EXPECT_FALSE(IsSqlToCPair(TDW_SQL_CHAR, TDW_C_DEFAULT));
    EXPECT_FALSE(IsSqlToCPair(TDW_SQL_CUSTOM, TDW_C_BINARY));
}

TEST(SqlToCTableTest, BuiltTableFillsOnlyListedPairs)
{
    std::vector<SqlToCConverterCreator> table(SqlConverterFactory::TABLE_SIZE, nullptr);
    InitSqlToCTable(nullptr, table.data());
    int integerPairs = 0;
    for (int s = 0; s < TDW_TYPE_COUNT; ++s)
    {
        for (int c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            const bool filled = (nullptr != table[static_cast<size_t>(s * TDW_TYPE_COUNT + c)]);
            if (filled)
            {
                EXPECT_TRUE(IsSqlToCPair(s, c)) << s << " -> " << c;
            }
            // Every listed pair has its routine.
            EXPECT_EQ(IsSqlToCPair(s, c), filled) << s << " -> " << c;
            if ((s >= TDW_SQL_STINYINT) && (s <= TDW_SQL_UBIGINT))
            {
                EXPECT_EQ(IsSqlToCPair(s, c), filled) << s << " -> " << c;
                integerPairs += filled ? 1 : 0;
            }
        }
    }
    // SINTEGER has no pair into C INTERVAL MINUTE TO SECOND.
    EXPECT_EQ(247, integerPairs);
    // The character sources reach every number target they list.
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_WLONGVARCHAR; ++s)
    {
        for (int c : { TDW_C_CHAR, TDW_C_WCHAR, TDW_C_BINARY, TDW_C_BIT, TDW_C_NUMERIC, TDW_C_SLONG, TDW_C_DOUBLE })
        {
            EXPECT_NE(nullptr, table[static_cast<size_t>(s * TDW_TYPE_COUNT + c)]) << s << " -> " << c;
        }
    }
}
}
