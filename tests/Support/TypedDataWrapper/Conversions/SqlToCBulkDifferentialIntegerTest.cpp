// The column converters of the integer sources against the value-at-a-time
// table (SqlToCBulkDifferentialFixture.h); the pairs of INTEGER and BIGINT are
// compiled in SqlToCBulkDifferentialWideIntegerTest.cpp.
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
extern template void SqlToCBulkDifferentialTest::CompareSources<TDW_SQL_SINTEGER, TDW_SQL_UBIGINT>();

TEST_F(SqlToCBulkDifferentialTest, IntegerSources)
{
    CompareSources<TDW_SQL_STINYINT, TDW_SQL_USMALLINT>();
    CompareSources<TDW_SQL_SINTEGER, TDW_SQL_UBIGINT>();
    EXPECT_EQ(8 * 31 - 1, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}
}
