// ETComparisonMaterializer: the execution nodes of the three comparing
// predicates: a plain comparison (a < b), IN over a value list, a sub-query
// or a table, and a quantified comparison (a > ANY (...)). Every operand is
// brought to the type the algebraic predicate settled for comparing both
// sides before the comparison factory picks the typed node. Made on the
// stack for one predicate.
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEComparison;
    class AEInPredicate;
    class AEQuantifiedComparison;
    class AERelationalExpr;
    class AEValueExpr;
    class ETBooleanExpr;
    class ETMaterializer;
    class ETRelationalExpr;
    class ETValueExpr;

    class ETComparisonMaterializer
    {
    public:
        /// The materializer is borrowed; a null one throws the invalid-argument error.
        explicit ETComparisonMaterializer(ETMaterializer* in_materializer);

        /// A row value on either side of a comparison is refused
        /// ("RowConstructorNotSupported") before anything is materialized.
        Support::AutoPtr<ETBooleanExpr> Materialize(AEComparison* in_node);

        /// Over a value list: the data engine's comparator when it has one
        /// for the coerced type, else equality comparisons joined by OR. Over
        /// a sub-query or a table: the IN node of the comparison factory.
        Support::AutoPtr<ETBooleanExpr> Materialize(AEInPredicate* in_node);

        Support::AutoPtr<ETBooleanExpr> Materialize(AEQuantifiedComparison* in_node);

    private:
        Support::AutoPtr<ETValueExpr> DoMaterialize(AEValueExpr* in_node);

        /// A sub-query operand is built without the push-down container of
        /// the operator around the predicate.
        Support::AutoPtr<ETRelationalExpr> DoMaterialize(AERelationalExpr* in_node);

        ETMaterializer* m_materializer;
    };
}
}
