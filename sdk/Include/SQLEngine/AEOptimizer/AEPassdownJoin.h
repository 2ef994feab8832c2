// AEPassdownJoin: offers a join of two data-engine tables to the data engine
// as one operation. When the data engine joins them, the join becomes one
// table over the joined result set, every reference to a column of either
// input reads the matching column of that table, and what the data engine
// left of the condition stays above it.
#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECrossJoin;
    class AEJoin;
    class DSIExtOperationHandlerFactory;

    class AEPassdownJoin
    {
    public:
        explicit AEPassdownJoin(DSIExtOperationHandlerFactory* in_opHandlerFactory);

        /// A table, or null when the data engine does not join the two.
        Support::AutoPtr<AERelationalExpr> Passdown(AECrossJoin* in_node);

        /// A table, a selection over a table, or null.
        Support::AutoPtr<AERelationalExpr> Passdown(AEJoin* in_node);

    private:
        DSIExtOperationHandlerFactory* m_opHandlerFactory;
    };
}
}
