// The pairs of the interval sources from MINUTE to YEAR TO MONTH (in id
// order), for the IntervalSources test of
// SqlToCBulkDifferentialIntervalTest.cpp: a source of their own keeps each
// compile small.
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
template void SqlToCBulkDifferentialTest::CompareSources<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_YEAR_TO_MONTH>();
}
