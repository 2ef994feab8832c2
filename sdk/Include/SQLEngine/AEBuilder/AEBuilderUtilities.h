// Builder utilities shared by several builders: the top-N sort of a sorted
// query with TOP or LIMIT, and the column of a column definition or of a
// RETURNING type made through the data engine's column factory.
#pragma once

#include "SQLEngine/AETree/AEQueryScope.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumn;
}

namespace SQLEngine
{
    class AERelationalExpr;
    class AETopNSort;
    class PSParseNode;

    /// TOP n [PERCENT], LIMIT n or LIMIT skip, n over the relational expression,
    /// carrying the sort keys the scope holds (which it takes).
    Support::AutoPtr<AETopNSort> BuildTopNSortNode(PSParseNode* in_selLimitNode, Support::AutoPtr<AERelationalExpr> in_relExpr,
                                                   const Support::SharedPtr<AEQueryScope>& in_queryScope);

    /// The column of a column definition (name, type, type parameters) or of
    /// a RETURNING clause (no name), nullability unknown.
    Support::AutoPtr<DSI::DSIResultSetColumn> CreateColumn(PSParseNode* in_node,
                                                           const Support::SharedPtr<AEQueryScope>& in_queryScope);
}
}
