// The column converters of the bit, binary and exact numeric sources against
// the value-at-a-time table (SqlToCBulkDifferentialFixture.h).
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
TEST_F(SqlToCBulkDifferentialTest, BitAndBinarySources)
{
    CompareSources<TDW_SQL_BIT, TDW_SQL_LONGVARBINARY>();
    EXPECT_EQ(18 + 3 * 3, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}

TEST_F(SqlToCBulkDifferentialTest, ExactNumericSources)
{
    CompareSources<TDW_SQL_NUMERIC, TDW_SQL_DECIMAL>();
    EXPECT_EQ(2 * 30, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}
}
