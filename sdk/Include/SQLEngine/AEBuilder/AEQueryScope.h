// AEQueryScope: the query block scope in which the builder resolves names.
// Column references keep their scope alive through its plain reference count;
// the builder adds the resolution itself.
#pragma once

#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    /// The clause a query scope is building at the moment; the semantic
    /// checks read it to decide where an aggregate may stand.
    enum AEQueryScopeClause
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

    class AEQueryScope : public Support::UnsafeSharedObject
    {
    public:
        AEQueryScope() = default;

        AEQueryScopeClause GetCurrentClause() const { return m_currentClause; }
        void SetCurrentClause(AEQueryScopeClause in_clause) { m_currentClause = in_clause; }

    protected:
        ~AEQueryScope() override = default;

    private:
        AEQueryScopeClause m_currentClause = AE_QS_NONE;
    };
}
}
