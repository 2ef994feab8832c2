// AETreeSearcher: read-only searches of a subtree.
#include "SQLEngine/AEManipulator/AETreeSearcher.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The relation a column or proxy column refers to; null for every other node.
    AERelationalExpr* ReferencedRelation(AENode* in_node)
    {
        switch (in_node->GetNodeType())
        {
            // The type test comes first, so the casts below run only on nodes of the matching
            // kind.
            case AE_NT_VX_COLUMN:
                return in_node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
            case AE_NT_VX_PROXYCOLUMN:
                return in_node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr();
            default:
                return nullptr;
        }
    }

    // Hands each non-null node to in_match in walker order and stops at the first hit, so the
    // predicates below may dereference their argument without a test. Returns null when nothing
    // matches.
    template <typename Match>
    AENode* FindFirst(AENode* in_subtree, Match in_match)
    {
        AETreeWalker walker(in_subtree);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if ((nullptr != node) && in_match(node))
            {
                return node;
            }
        }
        return nullptr;
    }
}

    // The walk skips nothing, so relations inside nested sub-queries are included. The filter
    // optimizer relies on this to tell a condition's inner relations from outer ones. The set
    // holds addresses: two nodes naming the same table are two entries.
    std::set<AERelationalExpr*> AETreeSearcher::GetAllRelationsInSubtree(AENode* in_root)
    {
        QUARN_ASSERT(in_root);
        std::set<AERelationalExpr*> relations;
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if ((nullptr != node) && node->IsRelationalExpr())
            {
                relations.insert(node->GetAsRelationalExpr());
            }
        }
        return relations;
    }

    // Looks for columns that refer to the relation, compared by address and not by name. The
    // relation node itself standing in the subtree does not count as a reference.
    bool AETreeSearcher::IsRelationReferencedInSubTree(AERelationalExpr* in_relationalExpr, AENode* in_subtree)
    {
        QUARN_ASSERT(in_relationalExpr);
        QUARN_ASSERT(in_subtree);
        return nullptr != FindFirst(in_subtree, [in_relationalExpr](AENode* in_node) {
                   AERelationalExpr* referenced = ReferencedRelation(in_node);
                   // ReferencedRelation returns null for nodes that are no columns, and the null
                   // test keeps those from ever counting as a match.
                   return (nullptr != referenced) && (referenced == in_relationalExpr);
               });
    }

    bool AETreeSearcher::IsAnyRelationReferencedInSubTree(const std::set<AERelationalExpr*>& in_relations,
                                                          AENode* in_subtree)
    {
        QUARN_ASSERT(in_subtree);
        // One walk serves the whole set, with a lookup per node. An empty set always gives false.
        return nullptr != FindFirst(in_subtree, [&in_relations](AENode* in_node) {
                   AERelationalExpr* referenced = ReferencedRelation(in_node);
                   return (nullptr != referenced) && (0 != in_relations.count(referenced));
               });
    }

    // Note that the parameter order is the reverse of FindFirstNodeOfType.
    bool AETreeSearcher::ContainsNodeType(AENodeType in_nodeType, AENode* in_subtree)
    {
        return nullptr != FindFirstNodeOfType(in_subtree, in_nodeType);
    }

    AENode* AETreeSearcher::FindFirstNodeOfType(AENode* in_subtree, AENodeType in_nodeType)
    {
        QUARN_ASSERT(in_subtree);
        return FindFirst(in_subtree, [in_nodeType](AENode* in_node) { return in_nodeType == in_node->GetNodeType(); });
    }

    // Compares addresses only and never reads through in_node. A null in_node yields null, because
    // FindFirst passes no null nodes to the predicate.
    AENode* AETreeSearcher::FindNodeInSubTree(AENode* in_subtree, const AENode* in_node)
    {
        QUARN_ASSERT(in_subtree);
        return FindFirst(in_subtree, [in_node](AENode* in_candidate) { return in_candidate == in_node; });
    }
}
}
