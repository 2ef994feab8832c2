// The column converters of the character sources against the value-at-a-time
// table (SqlToCBulkDifferentialFixture.h); the wide character sources' pairs
// are compiled in SqlToCBulkDifferentialWideCharacterTest.cpp.
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
extern template void SqlToCBulkDifferentialTest::CompareSources<TDW_SQL_WCHAR, TDW_SQL_WLONGVARCHAR>();

TEST_F(SqlToCBulkDifferentialTest, CharacterSources)
{
    CompareSources<TDW_SQL_CHAR, TDW_SQL_LONGVARCHAR>();
    CompareSources<TDW_SQL_WCHAR, TDW_SQL_WLONGVARCHAR>();
    // 35 targets each, less C LONG for all but LONGVARCHAR.
    EXPECT_EQ(6 * 35 - 5, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}
}
