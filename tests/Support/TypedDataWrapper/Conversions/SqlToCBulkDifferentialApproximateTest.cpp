// The column converters of the approximate sources against the
// value-at-a-time table (SqlToCBulkDifferentialFixture.h).
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
TEST_F(SqlToCBulkDifferentialTest, ApproximateSources)
{
    CompareSources<TDW_SQL_REAL, TDW_SQL_FLOAT>();
    EXPECT_EQ(2 * 18, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}

TEST_F(SqlToCBulkDifferentialTest, DoubleSources)
{
    CompareSources<TDW_SQL_DOUBLE, TDW_SQL_DOUBLE>();
    EXPECT_EQ(18, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}
}
