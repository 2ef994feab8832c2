// AENodeUtils: the node-kind tests and views that the tree rewrites share.
// Each takes a node that must be given; a view of a node of another family
// fails as the node's own downcast does.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AENode;
    class AEBinaryBooleanExpr;
    class AEBinaryRelationalExpr;
    class AEQuery;
    class AESelect;
    class AESort;
    class AEUnaryRelationalExpr;

    AEBinaryBooleanExpr* GetAsBinaryBooleanExpr(AENode* in_node);

    /// Joins, cross joins and the set operations.
    AEBinaryRelationalExpr* GetAsBinaryRelationalExpr(AENode* in_node);

    AEQuery* GetAsQuery(AENode* in_node);

    AESelect* GetAsSelect(AENode* in_node);

    AESort* GetAsSort(AENode* in_node);

    AEUnaryRelationalExpr* GetAsUnaryRelationalExpr(AENode* in_node);

    bool IsBinaryRelationalExpr(AENode* in_node);

    bool IsUnaryRelationalExpr(AENode* in_node);

    /// True for a join of the left, right or full outer type; false for an
    /// inner join and for every other kind, a cross join included.
    bool IsOuterJoin(AENode* in_node);
}
}
