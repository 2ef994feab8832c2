// AEIndexablePredicate: a conjunct of a table's filter in a form an index
// seek can serve: an equality, a range, a null test, an IN list or a LIKE
// prefix on one column of the table. It points into the algebraic tree (its
// source conjuncts, the relation and the compared values), which must
// outlive it. IS NULL and IS NOT NULL predicates are plain instances.
#pragma once

#include <utility>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AERelationalExpr;
    class AEEqualityPredicate;
    class AEInIndexablePredicate;
    class AEPrefixPredicate;
    class AERangePredicate;

    enum AEIndexablePredicateType : quarn_uint32
    {
        AE_IDXPRED_EQUALITY = 1,
        AE_IDXPRED_RANGE = 2,
        AE_IDXPRED_IS_NULL = 4,
        AE_IDXPRED_IS_NOT_NULL = 8,
        AE_IDXPRED_IN = 16,
        AE_IDXPRED_PREFIX = 32
    };

    class AEIndexablePredicate
    {
    public:
        /// Raises the invalid-argument error for a missing relation, an empty
        /// list or a null entry in it, and a column number the relation lacks.
        AEIndexablePredicate(AEIndexablePredicateType in_type, std::vector<AEBooleanExpr*> in_booleanExprs,
                             AERelationalExpr* in_relation, quarn_uint16 in_column);

        AEIndexablePredicate(AEIndexablePredicateType in_type, AEBooleanExpr* in_booleanExpr,
                             AERelationalExpr* in_relation, quarn_uint16 in_column);

        AEIndexablePredicate(const AEIndexablePredicate&) = delete;
        AEIndexablePredicate& operator=(const AEIndexablePredicate&) = delete;

        virtual ~AEIndexablePredicate();

        /// Whether rows found through the predicate must still pass its source conjuncts.
        virtual bool RequiresResidualFilter() const;

        /// Downcasts; the wrong kind raises the invalid-operation error.
        virtual AEEqualityPredicate* GetAsEqualityPredicate();
        virtual AEInIndexablePredicate* GetAsInPredicate();
        virtual AEPrefixPredicate* GetAsPrefixPredicate();
        virtual AERangePredicate* GetAsRangePredicate();

        const AEEqualityPredicate* GetAsEqualityPredicate() const;
        const AEPrefixPredicate* GetAsPrefixPredicate() const;
        const AERangePredicate* GetAsRangePredicate() const;

        AEIndexablePredicateType GetPredicateType() const { return m_type; }

        /// The conjuncts the predicate was made from (two for a range with both bounds).
        const std::vector<AEBooleanExpr*>& GetBooleanExprs() const { return m_booleanExprs; }

        /// The relation and the number of the constrained column in it.
        std::pair<AERelationalExpr*, quarn_uint16> GetIndexedColumn() const { return {m_relation, m_column}; }

    private:
        AEIndexablePredicateType m_type;
        std::vector<AEBooleanExpr*> m_booleanExprs;
        AERelationalExpr* m_relation;
        quarn_uint16 m_column;
    };

    using AEIndexablePredicateList = std::vector<Support::AutoPtr<AEIndexablePredicate>>;
}
}
