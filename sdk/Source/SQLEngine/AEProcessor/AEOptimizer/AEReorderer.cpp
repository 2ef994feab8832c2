// AEReorderer: the reordering of FROM-list relations by their connections.
//
// The walk over the leaves never enters a named relation: a derived table
// takes part itself, and the walk stops after it, so the relations inside it
// and the ones after it keep their places.
#include "SQLEngine/AEOptimizer/AEReorderer.h"

#include <algorithm>

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    Support::quarn_wstring NameOf(AENamedRelationalExpr* in_relation)
    {
        Support::quarn_wstring name;
        in_relation->GetTableName(name);
        return name;
    }

    std::string Narrow(const Support::quarn_wstring& in_text)
    {
        Support::quarn_string narrow;
        in_text.GetAsAnsiString(narrow);
        return std::string(narrow.c_str());
    }

    std::string RenderPairs(const AEReorderer::RelationPairs& in_pairs)
    {
        std::string text;
        for (const AEReorderer::RelationPair& pair : in_pairs)
        {
            text += " (" + Narrow(pair.m_firstName) + "," + Narrow(pair.m_secondName) + ") ";
        }
        return text;
    }

    std::string RenderOrder(const AEReorderer::RelationOrder& in_order)
    {
        std::string text;
        for (AENamedRelationalExpr* relation : in_order)
        {
            text += Narrow(NameOf(relation)) + " ->";
        }
        return text;
    }

    // Callers test this before rendering, so the trace strings are built only at trace level 3 or
    // above.
    bool TraceOn() { return 3 <= quarn_trace_level(); }

    // Yields null for a null node or anything that is not a column. ConditionsOnRelExpr checks the
    // node type first, so a null there means a column bound to no relation, which its asserts
    // reject.
    AENamedRelationalExpr* ColumnRelation(AENode* in_value)
    {
        if ((nullptr == in_value) || (AE_NT_VX_COLUMN != in_value->GetNodeType()))
        {
            return nullptr;
        }
        return in_value->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
    }
}

    AEReorderer::AEReorderer(DSIExtDataEngineContext* in_deContext) : m_deContext(in_deContext)
    {
        QUARN_ASSERT(in_deContext);
    }

    // Gathers the selections first and reorders afterwards, because Reorder detaches and
    // reattaches nodes that a running walker could be standing on. The gathered pointers stay
    // valid: reordering only moves relations between cross joins and deletes none.
    void AEReorderer::Optimize(AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        std::vector<AESelect*> selects;
        AETreeWalker walker(io_node);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            if (AE_NT_RX_SELECT == node->GetNodeType())
            {
                selects.push_back(node->GetAsRelationalExpr()->GetAsSelect());
            }
        }
        // The leaves move, the selections stay.
        for (AESelect* select : selects)
        {
            ReorderExpressions(select);
        }
    }

    // Works only on a selection placed directly over a cross join, and only when that join has
    // another cross join beneath it. For A x B there is nothing to gain and the method returns; (A
    // x B) x C goes on.
    void AEReorderer::ReorderExpressions(AESelect* in_select)
    {
        QUARN_ASSERT(in_select);
        AERelationalExpr* child = in_select->GetOperand();
        QUARN_ASSERT(child);
        if (AE_NT_RX_CROSSJOIN != child->GetNodeType())
        {
            return;
        }
        AECrossJoin* crossJoin = child->GetAsCrossJoin();
        AERelationalExpr* leftOperand = crossJoin->GetLeftOperand();
        AERelationalExpr* rightOperand = crossJoin->GetRightOperand();
        QUARN_ASSERT(leftOperand);
        QUARN_ASSERT(rightOperand);
        if ((AE_NT_RX_CROSSJOIN != leftOperand->GetNodeType()) && (AE_NT_RX_CROSSJOIN != rightOperand->GetNodeType()))
        {
            return;
        }

        // The condition is only read. If it gives no pairs, the new order equals the existing one
        // and Reorder puts every relation back where it was.
        RelationPairs pairs = ConditionsOnRelExpr(in_select->GetSelectCond());
        if (TraceOn())
        {
            quarn_trace(3, __func__, __FILE__, __LINE__, "RELATIONAL EXPRESSION CONDITIONS: %s", RenderPairs(pairs).c_str());
        }
        RelationOrder existing;
        RelationOrder newOrder;
        BuildRelExprOrder(crossJoin, pairs, existing, newOrder);
        if (TraceOn())
        {
            quarn_trace(3, __func__, __FILE__, __LINE__, "ORIGINAL RELATIONAL EPXRESSION ORDER: (%s)",
                        RenderOrder(existing).c_str());
            quarn_trace(3, __func__, __FILE__, __LINE__, "NEW RELATIONAL EPXRESSION ORDER: (%s)",
                        RenderOrder(newOrder).c_str());
        }
        // Both orders must hold the same relations, each once, since Reorder matches them by
        // index.
        Reorder(crossJoin, existing, newOrder);
    }

    // Collects the pairs of different relations that a column-to-column comparison connects. The
    // operator and the surrounding AND, OR or NOT are not looked at, so a pair says only that two
    // relations are mentioned together; it guides placement and is no join condition.
    AEReorderer::RelationPairs AEReorderer::ConditionsOnRelExpr(AEBooleanExpr* in_selectCondition)
    {
        QUARN_ASSERT(in_selectCondition);
        RelationPairs pairs;
        AETreeWalker walker(in_selectCondition);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            if (!node->IsBooleanExpr())
            {
                // Whatever hangs below a non-boolean node is passed over, so a comparison inside a
                // nested query used as a value adds no pair for this FROM list.
                walker.SkipCurSubTree();
                continue;
            }
            if (AE_NT_BX_COMPARISON != node->GetNodeType())
            {
                continue;
            }
            AEComparison* comparisonNode = node->GetAsBooleanExpr()->GetAsComparison();
            QUARN_ASSERT(comparisonNode);
            // Each operand is a list, and only its first item is examined. A comparison therefore
            // yields at most one pair, even between longer rows.
            AENode* leftOperand = comparisonNode->GetLeftOperand()->GetChild(0);
            AENode* rightOperand = comparisonNode->GetRightOperand()->GetChild(0);
            QUARN_ASSERT(leftOperand);
            QUARN_ASSERT(rightOperand);
            if ((AE_NT_VX_COLUMN != leftOperand->GetNodeType()) || (AE_NT_VX_COLUMN != rightOperand->GetNodeType()))
            {
                continue;
            }
            AENamedRelationalExpr* leftRelExpr = ColumnRelation(leftOperand);
            AENamedRelationalExpr* rightRelExpr = ColumnRelation(rightOperand);
            QUARN_ASSERT(leftRelExpr);
            QUARN_ASSERT(rightRelExpr);
            // A comparison such as A.x = A.y connects nothing, and a pair with itself would put A
            // into the order twice.
            if (leftRelExpr == rightRelExpr)
            {
                continue;
            }
            RelationPair pair{leftRelExpr, rightRelExpr, NameOf(leftRelExpr), NameOf(rightRelExpr)};
            // Puts the smaller name first, so A.x = B.y and B.x = A.y both give (A,B). Pointers
            // and names are swapped together to keep them matched.
            if (pair.m_secondName < pair.m_firstName)
            {
                std::swap(pair.m_first, pair.m_second);
                std::swap(pair.m_firstName, pair.m_secondName);
            }
            pairs.insert(pair);
        }
        return pairs;
    }

    // Fills the existing order from the tree, then puts connected relations side by side, larger
    // groups first and unconnected relations last. With relations A to F and the pairs (A,C),
    // (B,D), (D,E) taken in that order, the groups are A C and B D E, and the new order is B D E A
    // C F.
    void AEReorderer::BuildRelExprOrder(AECrossJoin* in_rootCrossjoin, const RelationPairs& in_pairs,
                                        RelationOrder& out_existingOrder, RelationOrder& out_newOrder)
    {
        QUARN_ASSERT(in_rootCrossjoin);
        AETreeWalker walker(in_rootCrossjoin);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            if (!node->IsRelationalExpr())
            {
                break;
            }
            AERelationalExpr* relExpr = node->GetAsRelationalExpr();
            QUARN_ASSERT(relExpr);
            if (relExpr->IsNamedRelationalExpr())
            {
                out_existingOrder.push_back(relExpr->GetAsNamedRelationalExpr());
                // A named relation with children ends the walk once it is recorded. Going on would
                // collect relations from inside it, whose parents need not be cross joins, and
                // Reorder relies on every recorded relation hanging directly below one.
                if (0 != relExpr->GetChildCount())
                {
                    break;
                }
                continue;
            }
            // Only cross joins are walked through. Another kind of relation ends the walk, and it
            // keeps its place along with whatever follows it.
            if (AE_NT_RX_CROSSJOIN != relExpr->GetNodeType())
            {
                break;
            }
        }

        auto inExisting = [&out_existingOrder](AENamedRelationalExpr* in_relation) {
            return out_existingOrder.end() != std::find(out_existingOrder.begin(), out_existingOrder.end(), in_relation);
        };
        RelationPairs remaining;
        for (const RelationPair& pair : in_pairs)
        {
            // Both ends must have been recorded by the walk. Otherwise the new order would name a
            // relation that has no recorded position, and the two orders would differ in length.
            if (inExisting(pair.m_first) && inExisting(pair.m_second))
            {
                remaining.insert(pair);
            }
        }
        if (TraceOn())
        {
            quarn_trace(3, __func__, __FILE__, __LINE__, "FILTERED RELATIONAL EXPRESSION CONDITIONS: %s",
                        RenderPairs(remaining).c_str());
        }

        RelationOrder list;
        std::vector<size_t> groupSizes;
        auto inList = [&list](AENamedRelationalExpr* in_relation) {
            return list.end() != std::find(list.begin(), list.end(), in_relation);
        };
        // Each round grows one connected group from the first pair left. The round before ran
        // until no remaining pair touched the list, so neither end of this pair can be in it
        // already.
        while (!remaining.empty())
        {
            RelationPair first = *remaining.begin();
            remaining.erase(remaining.begin());
            list.push_back(first.m_first);
            list.push_back(first.m_second);
            size_t size = 2;
            bool added = true;
            // Rescans until a pass adds nothing, since a pair skipped early can become reachable
            // later. With (A,E), (B,D), (D,E) the first pass skips (B,D) and adds D through E; the
            // second adds B, giving A E D B.
            while (added)
            {
                added = false;
                for (auto it = remaining.begin(); it != remaining.end();)
                {
                    bool hasFirst = inList(it->m_first);
                    bool hasSecond = inList(it->m_second);
                    // A pair that closes a cycle, such as (B,C) once A, B and C are listed, brings
                    // no new relation and is dropped.
                    if (hasFirst && hasSecond)
                    {
                        it = remaining.erase(it);
                    }
                    else if (hasFirst || hasSecond)
                    {
                        // Exactly one end is listed here, so the other one is the newcomer.
                        list.push_back(hasFirst ? it->m_second : it->m_first);
                        ++size;
                        added = true;
                        it = remaining.erase(it);
                    }
                    else
                    {
                        ++it;
                    }
                }
            }
            groupSizes.push_back(size);
        }

        // Each entry joins an index into the list with the size of the group it belongs to. Groups
        // of 2 and 3 give (0,2), (1,2), (2,3), (3,3), (4,3), which sort to the indexes 2, 3, 4, 0,
        // 1.
        std::vector<std::pair<size_t, size_t>> indexAndForestSize;
        size_t position = 0;
        for (size_t size : groupSizes)
        {
            for (size_t i = 0; i < size; ++i)
            {
                indexAndForestSize.emplace_back(position++, size);
            }
        }
        // Stability matters: it keeps the relations of a group in the order they were found and
        // stops two groups of equal size from being interleaved.
        std::stable_sort(indexAndForestSize.begin(), indexAndForestSize.end(),
                         [](const std::pair<size_t, size_t>& in_a, const std::pair<size_t, size_t>& in_b) {
                             return in_a.second > in_b.second;
                         });
        QUARN_ASSERT(indexAndForestSize.size() == list.size());

        out_newOrder.clear();
        for (const std::pair<size_t, size_t>& entry : indexAndForestSize)
        {
            out_newOrder.push_back(list[entry.first]);
        }
        // Relations that no pair connects follow in their existing order, which makes the new
        // order a full permutation of the existing one.
        for (AENamedRelationalExpr* relation : out_existingOrder)
        {
            if (!inList(relation))
            {
                out_newOrder.push_back(relation);
            }
        }
    }

    // Keeps the shape of the cross join tree and changes only which relation sits in which place.
    // For (A x B) x C and the new order C, A, B the result is (C x A) x B.
    void AEReorderer::Reorder(AECrossJoin* io_node, const RelationOrder& in_existingOrder, const RelationOrder& in_newOrder)
    {
        QUARN_ASSERT(io_node);
        struct Position
        {
            AECrossJoin* m_parent;
            bool m_isLeft;
        };
        // The places are recorded while every relation is still attached, because parent and side
        // are read from the relations themselves.
        std::vector<Position> parentAndChildPos;
        for (AENamedRelationalExpr* relation : in_existingOrder)
        {
            AENode* parent = relation->GetParent();
            QUARN_ASSERT(parent);
            AECrossJoin* crossJoin = parent->GetAsRelationalExpr()->GetAsCrossJoin();
            parentAndChildPos.push_back({crossJoin, crossJoin->GetLeftOperand() == relation});
        }

        // Owns the relations between the two steps. All places are emptied before the first is
        // filled, so no relation is overwritten while still waiting to be moved.
        std::vector<Support::AutoPtr<AERelationalExpr>> newRelExprOrderOwnership;
        for (AENamedRelationalExpr* relation : in_newOrder)
        {
            AECrossJoin* parent = relation->GetParent()->GetAsRelationalExpr()->GetAsCrossJoin();
            newRelExprOrderOwnership.push_back((parent->GetLeftOperand() == relation) ? parent->TakeLeftOperand()
                                                                                       : parent->TakeRightOperand());
        }
        QUARN_ASSERT(newRelExprOrderOwnership.size() == parentAndChildPos.size());

        // The i-th relation of the new order goes into the place that the i-th relation of the
        // existing order held.
        for (size_t i = 0; i < parentAndChildPos.size(); ++i)
        {
            if (parentAndChildPos[i].m_isLeft)
            {
                parentAndChildPos[i].m_parent->SetLeftOperand(std::move(newRelExprOrderOwnership[i]));
            }
            else
            {
                parentAndChildPos[i].m_parent->SetRightOperand(std::move(newRelExprOrderOwnership[i]));
            }
        }
    }
}
}
