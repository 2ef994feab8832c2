// The pairs of the wide character sources, for the CharacterSources test of
// SqlToCBulkDifferentialCharacterTest.cpp: a source of their own keeps each
// compile small.
#include "SqlToCBulkDifferentialFixture.h"

namespace sql_to_c_bulk_differential_test
{
template void SqlToCBulkDifferentialTest::CompareSources<TDW_SQL_WCHAR, TDW_SQL_WLONGVARCHAR>();
}
