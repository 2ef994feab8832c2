// AEEqualityPredicate: column = value, the value being the side of the
// comparison that does not reference the relation.
#pragma once

#include "SQLEngine/Indexes/AEIndexablePredicate.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEComparison;
    class AEValueExpr;

    class AEEqualityPredicate : public AEIndexablePredicate
    {
    public:
        /// A null value raises the invalid-argument error.
        AEEqualityPredicate(AEComparison* in_comparison, AERelationalExpr* in_relation, quarn_uint16 in_column,
                            AEValueExpr* in_value);

        AEEqualityPredicate* GetAsEqualityPredicate() override { return this; }
        using AEIndexablePredicate::GetAsEqualityPredicate;

        AEValueExpr* GetValue() const { return m_value; }

    private:
        AEValueExpr* m_value;
    };
}
}
