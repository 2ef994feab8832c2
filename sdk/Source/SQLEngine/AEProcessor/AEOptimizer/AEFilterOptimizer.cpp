// AEFilterOptimizer: the filter push-down pass.
//
// Every condition ends up either moved (and marked by the placement) or
// marked where it stands: a condition left neither would be found again by
// every restarted walk, so a target the placement does not handle is marked
// too.
#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"

#include <utility>
#include <vector>

#include "AEProcessor/AEManipulator/AERelationalSlots.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AEManipulator/AENodeUtils.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    bool IsJoin(AENode* in_node)
    {
        AENodeType type = in_node->GetNodeType();
        return (AE_NT_RX_JOIN == type) || (AE_NT_RX_CROSSJOIN == type);
    }

    bool IsNamedRelationalExpr(AENode* in_node)
    {
        return in_node->IsRelationalExpr() && in_node->GetAsRelationalExpr()->IsNamedRelationalExpr();
    }

    /// Operators a condition above them cannot cross: below an aggregation
    /// without grouping or a row limit, even a condition that reads no
    /// relation (HAVING 1 = 0) would answer differently.
    bool IsBarrier(AENode* in_node)
    {
        AENodeType type = in_node->GetNodeType();
        return (AE_NT_RX_AGGREGATE == type) || (AE_NT_RX_TOP == type) || (AE_NT_TOPNSORT == type);
    }

    /// The kinds a condition can be moved to.
    bool IsPlaceableTarget(AERelationalExpr* in_target)
    {
        switch (in_target->GetNodeType())
        {
            case AE_NT_RX_CROSSJOIN:
            case AE_NT_RX_JOIN:
            case AE_NT_RX_SELECT:
            case AE_NT_RX_SUBQUERY:
            case AE_NT_RX_TABLE:
                return true;
            default:
                return false;
        }
    }

    /// Whether the filter is (a part of) the join's own condition, by its
    /// ancestors up to that condition.
    bool IsInJoinCondition(AEBooleanExpr* in_filter, AERelationalExpr* in_target)
    {
        if (AE_NT_RX_JOIN != in_target->GetNodeType())
        {
            return false;
        }
        const AENode* condition = in_target->GetAsJoin()->GetJoinCond();
        for (AENode* node = in_filter; (nullptr != node) && node->IsBooleanExpr(); node = node->GetParent())
        {
            if (node == condition)
            {
                return true;
            }
        }
        return false;
    }

    AERelationalExpr* LeftOf(AERelationalExpr* in_join)
    {
        return (AE_NT_RX_JOIN == in_join->GetNodeType()) ? in_join->GetAsJoin()->GetLeftOperand()
                                                         : in_join->GetAsCrossJoin()->GetLeftOperand();
    }

    AERelationalExpr* RightOf(AERelationalExpr* in_join)
    {
        return (AE_NT_RX_JOIN == in_join->GetNodeType()) ? in_join->GetAsJoin()->GetRightOperand()
                                                         : in_join->GetAsCrossJoin()->GetRightOperand();
    }
}

    AEFilterOptimizer::AEFilterOptimizer(DSIExtDataEngineContext* in_context, IPassdownInfo* in_pdInfo)
        : m_context(in_context), m_pdInfo((nullptr == in_pdInfo) ? &m_defaultInfo : in_pdInfo)
    {
    }

    void AEFilterOptimizer::Optimize(AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        m_subRoot = io_node;
        m_qualifiedNames.clear();
        DoOptimize(io_node);
        m_qualifiedNames.clear();
        CleanUp(io_node);
    }

    const Support::quarn_wstring& AEFilterOptimizer::CachedQName(AENamedRelationalExpr* in_relation)
    {
        auto found = m_qualifiedNames.find(in_relation);
        if (m_qualifiedNames.end() == found)
        {
            found = m_qualifiedNames.emplace(in_relation, GetQName(in_relation)).first;
        }
        return found->second;
    }

    void AEFilterOptimizer::SetFilterOptimized(AEBooleanExpr* in_node) { in_node->SetIsProcessed(true); }

    void AEFilterOptimizer::OptimizeSubQuery(AENode* in_subQuery)
    {
        AENode* saved = m_subRoot;
        m_subRoot = in_subQuery;
        DoOptimize(in_subQuery);
        m_subRoot = saved;
    }

    void AEFilterOptimizer::DoOptimize(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        AETreeWalker walker(in_node);
        while (walker.HasMore())
        {
            AENode* nextNode = walker.GetNext();
            QUARN_ASSERT(nextNode);
            if ((nextNode != in_node) && IsSubQuery(nextNode))
            {
                walker.SkipCurSubTree();
                OptimizeSubQuery(nextNode);
                continue;
            }
            if (!nextNode->IsBooleanExpr())
            {
                continue;
            }
            AEBooleanExpr* condition = nextNode->GetAsBooleanExpr();
            if (condition->IsProcessed() || (AE_NT_BX_BOOLEANTRUE == condition->GetNodeType()))
            {
                walker.SkipCurSubTree();
                continue;
            }
            if (AETreeSearcher::ContainsNodeType(AE_NT_VX_PROXYCOLUMN, condition))
            {
                // Its conjuncts stay with it: one of them under an OR or NOT
                // cannot be moved on its own.
                SetFilterOptimized(condition);
                walker.SkipCurSubTree();
                continue;
            }
            const quarn_uint64 moves = m_moves;
            PushDownFilter(condition, false);
            if (moves == m_moves)
            {
                // Nothing moved: the condition and everything below it is
                // marked where it stands, and the walk goes on after it. A
                // CASE of thousands of WHEN clauses is walked once so.
                walker.SkipCurSubTree();
                continue;
            }
            ++m_restarts;
            walker = AETreeWalker(in_node);
        }
    }

    void AEFilterOptimizer::PushDownFilter(AEBooleanExpr* in_node, bool in_isOuterJoinCondition)
    {
        QUARN_ASSERT(in_node);
        if (AENode* valueSubQuery = AETreeSearcher::FindFirstNodeOfType(in_node, AE_NT_VX_SUBQUERY))
        {
            OptimizeSubQuery(valueSubQuery);
        }
        if (AENode* subQuery = AETreeSearcher::FindFirstNodeOfType(in_node, AE_NT_RX_SUBQUERY))
        {
            OptimizeSubQuery(subQuery);
        }

        bool isOuterJoinCondition = in_isOuterJoinCondition;
        AENode* parent = in_node->GetParent();
        if ((nullptr != parent) && IsOuterJoin(parent))
        {
            isOuterJoinCondition = true;
        }
        else
        {
            AENode* ancestor = parent;
            while ((nullptr != ancestor) && ancestor->IsBooleanExpr())
            {
                ancestor = ancestor->GetParent();
            }
            if ((nullptr != ancestor) && ancestor->IsValueExpr())
            {
                // A condition used as a value (inside a CASE, say) stays.
                SetFilterOptimized(in_node);
            }
        }
        if (in_node->IsProcessed())
        {
            return;
        }

        switch (in_node->GetNodeType())
        {
            case AE_NT_BX_AND:
                PushDownAnd(in_node, isOuterJoinCondition);
                break;
            case AE_NT_BX_OR:
                PushDownOr(in_node, isOuterJoinCondition);
                break;
            case AE_NT_BX_NOT:
                PushDownNot(in_node, isOuterJoinCondition);
                break;
            case AE_NT_BX_IN:
                PushDownInPredicate(in_node, isOuterJoinCondition);
                break;
            case AE_NT_BX_COMPARISON:
            case AE_NT_BX_LIKE:
            case AE_NT_BX_NULL:
                PushDownSimpleFilter(in_node, isOuterJoinCondition);
                break;
            default:
                // EXISTS and quantified comparisons are never moved; a kind
                // without a rule stays where it is.
                SetFilterOptimized(in_node);
                break;
        }
    }

    void AEFilterOptimizer::PushDownAnd(AEBooleanExpr* in_node, bool in_isOuterJoinCondition)
    {
        QUARN_ASSERT(in_node);
        // The chain is taken apart with a stack of its own: a generated WHERE
        // clause may hold thousands of conjuncts. An AND whose operands are
        // both marked is marked on the way back up; the unmarked conjuncts are
        // collected first, in order, since moving one dissolves its AND.
        std::vector<AEBooleanExpr*> conjuncts;
        std::vector<std::pair<AEBooleanExpr*, bool>> pending{{in_node, false}};
        while (!pending.empty())
        {
            auto [node, operandsDone] = pending.back();
            pending.pop_back();
            if (AE_NT_BX_AND != node->GetNodeType())
            {
                if (!node->IsProcessed())
                {
                    conjuncts.push_back(node);
                }
                continue;
            }
            AEAnd* andNode = node->GetAsAnd();
            AEBooleanExpr* lOperand = andNode->GetLeftOperand();
            AEBooleanExpr* rOperand = andNode->GetRightOperand();
            QUARN_ASSERT(lOperand);
            QUARN_ASSERT(rOperand);
            if (operandsDone)
            {
                if (lOperand->IsProcessed() && rOperand->IsProcessed())
                {
                    SetFilterOptimized(node);
                }
                continue;
            }
            if (node->IsProcessed())
            {
                continue;
            }
            pending.push_back({node, true});
            pending.push_back({rOperand, false});
            pending.push_back({lOperand, false});
        }
        for (AEBooleanExpr* conjunct : conjuncts)
        {
            PushDownFilter(conjunct, in_isOuterJoinCondition);
        }
    }

    void AEFilterOptimizer::PushDownOr(AEBooleanExpr* in_node, bool in_isOuterJoinCondition)
    {
        // Marked first: the move may destroy a condition its target already applies.
        SetFilterOptimized(in_node);
        PushDownSimpleFilter(in_node, in_isOuterJoinCondition);
    }

    void AEFilterOptimizer::PushDownNot(AEBooleanExpr* in_node, bool in_isOuterJoinCondition)
    {
        SetFilterOptimized(in_node);
        PushDownSimpleFilter(in_node, in_isOuterJoinCondition);
    }

    void AEFilterOptimizer::PushDownInPredicate(AEBooleanExpr* in_node, bool in_isOuterJoinCondition)
    {
        AEInPredicate* in = in_node->GetAsInPredicate();
        if (AE_NT_RX_SUBQUERY == in->GetRightOperand()->GetNodeType())
        {
            SetFilterOptimized(in_node);
            return;
        }
        PushDownSimpleFilter(in_node, in_isOuterJoinCondition);
    }

    void AEFilterOptimizer::PushDownSimpleFilter(AEBooleanExpr* in_node, bool in_isOuterJoinCondition)
    {
        QUARN_ASSERT(in_node);
        DoPushDownFilter(in_node, in_isOuterJoinCondition);
    }

    void AEFilterOptimizer::DoPushDownFilter(AEBooleanExpr* in_filter, bool in_isOuterJoinCondition)
    {
        QUARN_ASSERT(in_filter);
        QUARN_ASSERT(m_subRoot);

        std::set<Support::quarn_wstring> relations;
        ExtractRelExprsFromExpr(in_filter, relations);

        AENode* start = in_filter->GetParent();
        while ((nullptr != start) && !start->IsRelationalExpr() && !IsSubQuery(start) && (start != m_subRoot))
        {
            start = start->GetParent();
        }
        if (nullptr == start)
        {
            SetFilterOptimized(in_filter);
            return;
        }

        bool isOuterJoinCondition = in_isOuterJoinCondition;
        AERelationalExpr* target = nullptr;
        AENode* passOver = nullptr;
        AETreeWalker walker(start);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            // Joins lie among the relational nodes: conditions and values are
            // passed over, and with them the sub-queries inside them.
            if ((node == passOver) ||
                ((node != start) && (!node->IsRelationalExpr() || IsSubQuery(node) || IsBarrier(node))))
            {
                walker.SkipCurSubTree();
                continue;
            }
            if (!IsJoin(node))
            {
                continue;
            }
            AERelationalExpr* join = node->GetAsRelationalExpr();
            JoinRecord record{join, false, false, true, isOuterJoinCondition, relations};
            if (!ProcessJoinNode(record))
            {
                walker.SkipCurSubTree();
                continue;
            }
            if (record.m_pushLeft)
            {
                target = LeftOf(join);
                isOuterJoinCondition = false;
                walker = AETreeWalker(target);
            }
            else if (!record.m_foundInLeft)
            {
                target = RightOf(join);
                isOuterJoinCondition = false;
                walker = AETreeWalker(target);
            }
            else
            {
                // The whole left operand was searched and lacks a relation of
                // the filter, so no join inside it holds them all: a chain of
                // joins would search it again for every level below.
                passOver = LeftOf(join);
                if (!IsOuterJoin(join))
                {
                    target = join;
                }
            }
        }

        if ((nullptr != target) && IsPlaceableTarget(target))
        {
            if (IsInJoinCondition(in_filter, target))
            {
                // Placed where it stands (as the move would leave it): the
                // tree is unchanged, and the walk need not start again for
                // each condition of a chain of joins.
                SetFilterOptimized(in_filter);
                return;
            }
            ++m_moves;
            AETreeManipulator::PushDownFilter(m_pdInfo, in_filter, target);
            return;
        }
        SetFilterOptimized(in_filter);
    }

    bool AEFilterOptimizer::ProcessJoinNode(JoinRecord& io_record)
    {
        QUARN_ASSERT(io_record.m_joinNode);
        AERelationalExpr* join = io_record.m_joinNode;
        if (!IsJoin(join))
        {
            QR_THROW_INVALID_ARGUMENT();
        }

        std::set<Support::quarn_wstring>& sought = io_record.m_relations;
        auto search = [this, &sought](AERelationalExpr* in_operand) {
            bool removed = false;
            AETreeWalker walker(in_operand);
            while (walker.HasMore())
            {
                AENode* node = walker.GetNext();
                if (!node->IsRelationalExpr())
                {
                    // Conditions and values name no relation outside their sub-queries.
                    walker.SkipCurSubTree();
                    continue;
                }
                if (IsNamedRelationalExpr(node))
                {
                    removed = (0 != sought.erase(CachedQName(node->GetAsRelationalExpr()->GetAsNamedRelationalExpr()))) ||
                              removed;
                    if (sought.empty())
                    {
                        return true;
                    }
                }
                if (IsSubQuery(node))
                {
                    walker.SkipCurSubTree();
                }
            }
            return removed;
        };

        auto searchLeftOnly = [&]() {
            io_record.m_foundInLeft = search(LeftOf(join));
            io_record.m_pushLeft = true;
            return sought.empty();
        };
        auto searchRightOnly = [&]() {
            io_record.m_pushLeft = false;
            io_record.m_foundInRight = search(RightOf(join));
            return io_record.m_foundInRight && sought.empty();
        };

        AEJoinType type =
            (AE_NT_RX_CROSSJOIN == join->GetNodeType()) ? AE_INNER_JOIN : join->GetAsJoin()->GetJoinType();
        switch (type)
        {
            case AE_INNER_JOIN:
                io_record.m_foundInLeft = search(LeftOf(join));
                if (io_record.m_foundInLeft && sought.empty())
                {
                    io_record.m_pushLeft = true;
                    return true;
                }
                return searchRightOnly();
            case AE_FULL_OUTER_JOIN:
                return false;
            case AE_LEFT_OUTER_JOIN:
                return io_record.m_outerJoinCondition ? searchRightOnly() : searchLeftOnly();
            case AE_RIGHT_OUTER_JOIN:
                return io_record.m_outerJoinCondition ? searchLeftOnly() : searchRightOnly();
        }
        return false;
    }

    void AEFilterOptimizer::CleanUp(AENode* in_root)
    {
        // Only nodes that hold a relational place in their parent are
        // replaced; a selection that is a statement's whole query, or the
        // operand of a predicate, stays as it is.
        auto replaceable = [](AENode* in_node) {
            AENode* parent = in_node->GetParent();
            return (nullptr != parent) && (AERelationalPlace::NONE != FindRelationalPlace(parent, in_node));
        };
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            bool changed = false;
            if (AE_NT_RX_JOIN == node->GetNodeType())
            {
                AEJoin* join = node->GetAsRelationalExpr()->GetAsJoin();
                if ((AE_INNER_JOIN == join->GetJoinType()) && (nullptr != join->GetJoinCond()) &&
                    (AE_NT_BX_BOOLEANTRUE == join->GetJoinCond()->GetNodeType()) && replaceable(join))
                {
                    AETreeManipulator::ConvertJoinToCrossJoin(join);
                    changed = true;
                }
            }
            else if ((AE_NT_RX_SELECT == node->GetNodeType()) && replaceable(node))
            {
                AESelect* select = GetAsSelect(node);
                if (AE_NT_BX_BOOLEANTRUE == select->GetSelectCond()->GetNodeType())
                {
                    if (select->GetParent()->IsRelationalExpr())
                    {
                        AETreeManipulator::RemoveSelectNode(select);
                        changed = true;
                    }
                }
                if (!changed && (AE_NT_RX_CROSSJOIN == select->GetOperand()->GetNodeType()))
                {
                    AETreeManipulator::ConvertCrossJoinToJoin(select);
                    changed = true;
                }
            }
            if (changed)
            {
                ++m_restarts;
                walker = AETreeWalker(in_root);
            }
        }
    }

    void AEFilterOptimizer::ExtractRelExprsFromExpr(AEBooleanExpr* in_expr, std::set<Support::quarn_wstring>& io_relations)
    {
        // Relations of the condition's own sub-queries are not sought outside them.
        std::set<AERelationalExpr*> inner = AETreeSearcher::GetAllRelationsInSubtree(in_expr);
        AETreeWalker walker(in_expr);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_VX_COLUMN != node->GetNodeType())
            {
                continue;
            }
            AENamedRelationalExpr* relation = node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
            if ((nullptr != relation) && (0 == inner.count(relation)))
            {
                io_relations.insert(GetQName(relation));
            }
        }
    }

    Support::quarn_wstring AEFilterOptimizer::GetQName(AENamedRelationalExpr* in_relation)
    {
        QUARN_ASSERT(in_relation);
        Support::quarn_wstring catalog;
        Support::quarn_wstring schema;
        Support::quarn_wstring table;
        in_relation->GetCatalogName(catalog);
        in_relation->GetSchemaName(schema);
        in_relation->GetTableName(table);
        // Asked of every relation a filter passes on its way down a chain of
        // joins: the separator is made once, not converted twice a call.
        static const Support::quarn_wstring separator(u".");
        Support::quarn_wstring name(catalog);
        name += separator;
        name += schema;
        name += separator;
        name += table;
        return name;
    }
}
}
