// The column converters of the interval sources against the value-at-a-time
// table (SqlToCBulkDifferentialFixture.h); the pairs of the sources from
// MINUTE on (in id order) are compiled in
// SqlToCBulkDifferentialLaterIntervalTest.cpp.
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
extern template void SqlToCBulkDifferentialTest::CompareSources<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_YEAR_TO_MONTH>();

TEST_F(SqlToCBulkDifferentialTest, IntervalSources)
{
    CompareSources<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>();
    CompareSources<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_YEAR_TO_MONTH>();
    // DAY, HOUR and SECOND into 25; MINUTE into 24 (no C TINYINT); MONTH and
    // YEAR into 18; YEAR TO MONTH into 6; the six other day-time ones into 13.
    EXPECT_EQ(3 * 25 + 24 + 2 * 18 + 6 + 6 * 13, m_comparedPairs);
    EXPECT_LT(1000, m_writtenRows);
}
}
