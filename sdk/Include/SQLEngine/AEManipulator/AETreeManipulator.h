// AETreeManipulator: rewrites of the algebraic tree that put one node in the
// place of another without the caller knowing where the old one hangs.
#pragma once

#include "SQLEngine/AETree/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEPivot;
    class AEQueryScope;
    class DSIExtOperationHandlerFactory;
    class AERelationalExpr;

    class AETreeManipulator
    {
    public:
        AETreeManipulator() = delete;

        /// Rewrites the PIVOT into a sub-query over a grouped aggregation of
        /// conditional aggregates, in its place; the PIVOT is deleted. With a
        /// factory the sub-query is offered to the data engine at once.
        static void ConvertPivot(AEPivot* in_pivot, DSIExtOperationHandlerFactory* in_opHandlerFactory);

        /// Puts in_toReplaceWith where in_toReplace stands (under the same
        /// parent, at the same place) and hands in_toReplace out; its parent
        /// link still names the old parent. A place that cannot be replaced
        /// raises "ReplaceValueExpr", leaves the tree unchanged and releases
        /// the replacement. Types are not compared: the caller puts in a value
        /// of the same type.
        static Support::SharedPtr<AEValueExpr> ReplaceValueExpr(AEValueExpr* in_toReplace,
                                                                Support::AutoPtr<AEValueExpr> in_toReplaceWith);

        /// Makes every proxy column the scope registered refer to in_relExpr,
        /// the node that now produces their values. Each proxy must have been
        /// resolved in that scope and carry a valid column number.
        static void UpdateProxyColumns(AERelationalExpr* in_relExpr, AEQueryScope& in_queryScope);
    };
}
}
