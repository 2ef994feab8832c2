// The pairs of the INTEGER and BIGINT sources, for the IntegerSources test of
// SqlToCBulkDifferentialIntegerTest.cpp: a source of their own keeps each
// compile small.
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
template void SqlToCBulkDifferentialTest::CompareSources<TDW_SQL_SINTEGER, TDW_SQL_UBIGINT>();
}
