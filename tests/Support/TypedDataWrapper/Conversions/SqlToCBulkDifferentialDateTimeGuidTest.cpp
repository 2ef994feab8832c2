// The column converters of the date-time and GUID sources against the
// value-at-a-time table (SqlToCBulkDifferentialFixture.h).
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
TEST_F(SqlToCBulkDifferentialTest, DateTimeSources)
{
    CompareSources<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>();
    EXPECT_EQ(5 + 5 + 6, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}

TEST_F(SqlToCBulkDifferentialTest, GuidSources)
{
    CompareSources<TDW_SQL_GUID, TDW_SQL_CUSTOM>();
    EXPECT_EQ(4, m_comparedPairs);
    EXPECT_LT(100, m_writtenRows);
}
}
