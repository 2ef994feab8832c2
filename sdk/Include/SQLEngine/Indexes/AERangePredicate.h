// AERangePredicate: the column above a lower bound and/or below an upper
// bound, each bound taken from one comparison of the filter.
#pragma once

#include <optional>

#include "SQLEngine/Indexes/AEIndexablePredicate.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEComparison;
    class AEValueExpr;

    class AERangePredicate : public AEIndexablePredicate
    {
    public:
        struct Bound
        {
            /// The source conjunct of the bound.
            AEComparison* m_comparison;
            AEValueExpr* m_value;
            /// True for >= and <=.
            bool m_inclusive;
        };

        /// At least one bound (else the invalid-argument error).
        AERangePredicate(AERelationalExpr* in_relation, quarn_uint16 in_column, std::optional<Bound> in_lowerBound,
                         std::optional<Bound> in_upperBound);

        AERangePredicate* GetAsRangePredicate() override { return this; }
        using AEIndexablePredicate::GetAsRangePredicate;

        /// Null when absent.
        const Bound* GetLowerBound() const { return m_lowerBound ? &*m_lowerBound : nullptr; }
        const Bound* GetUpperBound() const { return m_upperBound ? &*m_upperBound : nullptr; }

        /// The source conjuncts: the lower bound's comparison, then the upper bound's.
        static std::vector<AEBooleanExpr*> CreateBooleanExprVector(const std::optional<Bound>& in_lowerBound,
                                                                   const std::optional<Bound>& in_upperBound);

    private:
        std::optional<Bound> m_lowerBound;
        std::optional<Bound> m_upperBound;
    };
}
}
