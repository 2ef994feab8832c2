// The clause a query scope is building at the moment; name resolution and the
// semantic checks read it to decide where a name is looked up and where an
// aggregate may stand.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    enum AEQueryScopeClause : int
    {
        AE_QS_NONE = 0,
        AE_QS_FROM = 1,
        AE_QS_UNPIVOT = 2,
        AE_QS_WHERE = 3,
        AE_QS_GROUP_BY = 4,
        AE_QS_HAVING = 5,
        AE_QS_PIVOT = 6,
        AE_QS_SELECT_LIST = 7,
        AE_QS_ORDER_BY = 8
    };
}
}
