// ETUnpivotMaterializer: turns an algebraic UNPIVOT into ETUnpivot (INCLUDE
// NULLS) or ETUnpivotNoNull. The operand is materialized on its own (no
// container: nothing above is offered to it) and read through a conversion
// wherever a column feeds a measure of another type, since the unpivot reads
// operand columns straight into requests of the measure's type; each group's
// label values are converted to their unpivot column's type. Made on the
// stack for one node.
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEUnpivot;
    class ETMaterializer;
    class ETRelationalExpr;

    class ETUnpivotMaterializer
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETUnpivotMaterializer(ETMaterializer* in_materializer);

        /// Records the result as the node's execution node, which the column
        /// references above read through.
        Support::AutoPtr<ETRelationalExpr> Materialize(AEUnpivot* in_node);

    private:
        ETMaterializer* m_materializer;
    };
}
}
