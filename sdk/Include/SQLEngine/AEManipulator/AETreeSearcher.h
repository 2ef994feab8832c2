// AETreeSearcher: questions about a subtree of the algebraic tree, answered
// by a pre-order walk that starts with the subtree's root and changes nothing.
#pragma once

#include <set>

#include "SQLEngine/AETree/AENodeType.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENode;
    class AERelationalExpr;

    class AETreeSearcher
    {
    public:
        AETreeSearcher() = delete;

        /// Every relational node of the subtree, the root included when it is one.
        static std::set<AERelationalExpr*> GetAllRelationsInSubtree(AENode* in_root);

        /// True when a column of the subtree belongs to in_relationalExpr or a
        /// proxy column of it stands for in_relationalExpr. Relational nodes do
        /// not count by themselves: a relation is referenced through columns.
        static bool IsRelationReferencedInSubTree(AERelationalExpr* in_relationalExpr, AENode* in_subtree);

        /// The same for any member of the set.
        static bool IsAnyRelationReferencedInSubTree(const std::set<AERelationalExpr*>& in_relations, AENode* in_subtree);

        static bool ContainsNodeType(AENodeType in_nodeType, AENode* in_subtree);

        /// The first node of the kind in pre-order, or null.
        static AENode* FindFirstNodeOfType(AENode* in_subtree, AENodeType in_nodeType);

        /// in_node itself when it is the subtree's root or lies below it, else null.
        static AENode* FindNodeInSubTree(AENode* in_subtree, const AENode* in_node);
    };
}
}
