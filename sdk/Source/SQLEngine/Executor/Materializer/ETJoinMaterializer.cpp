// ETJoinMaterializer: the distribution of a join condition to the operands
// and the choice of the join node and algorithm.
#include "SQLEngine/Materializer/ETJoinMaterializer.h"

#include <set>
#include <utility>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/TemporaryTable/TableInRowlist.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/CBJoinAlgorithm.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/ETree/Relational/ETJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinKeyHash.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/Materializer/HHInfoCreator.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using JoinConjunctSet = std::set<AEBooleanExpr*>;
    using JoinRelationSet = std::set<AERelationalExpr*>;

    /// Whether a conjunct reads a column of a relation of the set.
    bool JoinReferencesAnyOf(const JoinRelationSet& in_relations, AEBooleanExpr* in_filter)
    {
        QUARN_ASSERT(in_filter);
        return AETreeSearcher::IsAnyRelationReferencedInSubTree(in_relations, in_filter);
    }

    JoinRelationSet JoinUnion(const JoinRelationSet& in_first, const JoinRelationSet& in_second)
    {
        JoinRelationSet all = in_first;
        all.insert(in_second.begin(), in_second.end());
        return all;
    }

    /// What the operands of one join became, and what happened to the
    /// conjuncts of its condition.
    struct JoinOperands
    {
        Support::AutoPtr<ETRelationalExpr> m_outer;
        Support::AutoPtr<ETRelationalExpr> m_inner;
        JoinConjunctSet m_handled;
        JoinConjunctSet m_unhandled;
        bool m_hasSubtreeDependencies = false;
    };

    /// Offers the conjuncts of the condition to the operands by join type,
    /// then materializes the outer operand and the inner one.
    void MaterializeJoinOperands(ETMaterializer* in_materializer,
                                 IPushDownContainer* in_container,
                                 AEJoinType in_joinType,
                                 AERelationalExpr* in_outer,
                                 JoinRelationSet in_outerRelations,
                                 AERelationalExpr* in_inner,
                                 JoinRelationSet in_innerRelations,
                                 AEBooleanExpr* in_condition,
                                 JoinOperands& out_operands)
    {
        QUARN_ASSERT(in_materializer);
        QUARN_ASSERT(in_outer);
        QUARN_ASSERT(in_inner);
        if (in_joinType > AE_FULL_OUTER_JOIN)
        {
            AE_THROW_INVALID_AET();
        }
        std::vector<Support::AutoPtr<ETPushDownFilter>> wrappers;
        if (nullptr != in_condition)
        {
            ETMaterializerUtils::SplitFilterForPushDown(in_condition, wrappers);
        }
        // The conjuncts that read the inner operand go first (the order of
        // the rest is not kept).
        size_t front = 0;
        size_t back = wrappers.size();
        for (;;)
        {
            while ((front < back) && JoinReferencesAnyOf(in_innerRelations, wrappers[front]->GetFilter()))
            {
                ++front;
            }
            while ((front < back) && !JoinReferencesAnyOf(in_innerRelations, wrappers[back - 1]->GetFilter()))
            {
                --back;
            }
            if (front >= back)
            {
                break;
            }
            std::swap(wrappers[front], wrappers[back - 1]);
            ++front;
            --back;
        }
        const size_t innerCount = front;

        // The sets are the containers' own from here: a chain of joins makes
        // them at every level, each of every relation below it.
        ETPushDownContainer innerContainer(in_container, std::move(in_innerRelations));
        ETPushDownContainer outerContainer(in_container, std::move(in_outerRelations));
        std::vector<ETPushDownFilter*> filters;
        for (const Support::AutoPtr<ETPushDownFilter>& wrapper : wrappers)
        {
            filters.push_back(wrapper.Get());
        }
        if (AE_INNER_JOIN == in_joinType)
        {
            outerContainer.AddFilters(filters.begin() + static_cast<std::ptrdiff_t>(innerCount), filters.end());
        }
        if (AE_FULL_OUTER_JOIN != in_joinType)
        {
            innerContainer.AddFilters(filters.begin(), filters.begin() + static_cast<std::ptrdiff_t>(innerCount));
        }

        out_operands.m_outer = in_materializer->MaterializeRelationalExpr(in_outer, &outerContainer);
        out_operands.m_inner = in_materializer->MaterializeRelationalExpr(in_inner, &innerContainer);

        for (const Support::AutoPtr<ETPushDownFilter>& wrapper : wrappers)
        {
            (wrapper->WasPushedDown() ? out_operands.m_handled : out_operands.m_unhandled).insert(wrapper->GetFilter());
        }
        out_operands.m_hasSubtreeDependencies = !innerContainer.GetSubtreeDependencies().empty();
    }

    /// After a join node was built: the algebraic node records it, and every
    /// column of the statement (outside the join) and of the join condition
    /// that reads a relation under the join reads through the join instead.
    void JoinCommonTail(ETMaterializer* in_materializer, AERelationalExpr* in_node, AEBooleanExpr* in_condition,
                        ETRelationalExpr* in_join)
    {
        in_node->SetMaterializedRelationalExpr(static_cast<void*>(in_join));
        AEStatement* statement = in_materializer->GetExecutorContext()->GetCurrentlyMaterializingStatement();
        if ((nullptr != statement) || (nullptr != in_condition))
        {
            ETMaterializerUtils::UpdateColRefs(statement, in_node, in_condition, in_node, in_join);
        }
    }

    Support::AutoPtr<ETRelationalExpr> BuildNestedLoopJoin(ETMaterializer* in_materializer,
                                                           AERelationalExpr* in_node,
                                                           AEBooleanExpr* in_aeCondition,
                                                           AEJoinType in_joinType,
                                                           Support::AutoPtr<ETRelationalExpr> in_left,
                                                           Support::AutoPtr<ETRelationalExpr> in_right,
                                                           Support::AutoPtr<ETBooleanExpr> in_condition)
    {
        QUARN_ASSERT(!in_left.IsNull());
        QUARN_ASSERT(!in_right.IsNull());
        const bool trivial = in_condition.IsNull();
        if (trivial)
        {
            in_condition.Reset(new ETBooleanTrue());
        }
        Support::AutoPtr<ETRelationalExpr> join;
        switch (in_joinType)
        {
            case AE_INNER_JOIN:
                if (trivial)
                {
                    join.Reset(new ETCrossJoin(std::move(in_left), std::move(in_right)));
                }
                else
                {
                    join.Reset(new ETInnerJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
                }
                break;
            case AE_LEFT_OUTER_JOIN:
                join.Reset(new ETLeftOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
                break;
            case AE_RIGHT_OUTER_JOIN:
                join.Reset(new ETRightOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
                break;
            case AE_FULL_OUTER_JOIN:
                join.Reset(new ETFullOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
                break;
            default:
                AE_THROW_INVALID_AET();
        }
        JoinCommonTail(in_materializer, in_node, in_aeCondition, join.Get());
        return join;
    }

    /// The nested-block join under a conditioned join, registered as a
    /// memory consumer of the current scope.
    Support::AutoPtr<ETConditionedJoin> BuildNestedBlockJoin(ETMaterializer* in_materializer,
                                                             AERelationalExpr* in_node,
                                                             AEBooleanExpr* in_aeCondition,
                                                             AEJoinType in_joinType,
                                                             Support::AutoPtr<ETRelationalExpr> in_left,
                                                             Support::AutoPtr<ETRelationalExpr> in_right)
    {
        QUARN_ASSERT(!in_left.IsNull());
        QUARN_ASSERT(!in_right.IsNull());
        DSIExtExecutorContext* executor = in_materializer->GetExecutorContext();
        const std::atomic<bool>* cancelFlag = executor->GetCancelFlag();
        Support::AutoPtr<IJoinAlgorithm> algorithm(
            new NBJoinAlgorithm(executor->GetDataEngineContext(), executor->GetDataEngineContext(), in_left.Get(),
                                in_right.Get(), static_cast<quarn_uint32>(in_joinType), cancelFlag));
        Support::AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(
            Support::AutoPtr<ETBooleanExpr>(), std::move(in_left), std::move(in_right), std::move(algorithm), cancelFlag));
        JoinCommonTail(in_materializer, in_node, in_aeCondition, join.Get());
        return join;
    }

    /// The block-pair join of an inner join, over row-list caches in the
    /// engine's work folder; null when there is no such folder, or when its
    /// files would have to be encrypted, which the row-list caches cannot be.
    Support::AutoPtr<ETConditionedJoin> BuildCBJoin(ETMaterializer* in_materializer,
                                                    AERelationalExpr* in_node,
                                                    AEBooleanExpr* in_aeCondition,
                                                    Support::AutoPtr<ETRelationalExpr>& io_left,
                                                    Support::AutoPtr<ETRelationalExpr>& io_right)
    {
        QUARN_ASSERT(!io_left.IsNull());
        QUARN_ASSERT(!io_right.IsNull());
        if ((nullptr == DSI::DSIDriverSingleton::GetInstance()) || !DSI::TableInRowlist::IsAvailable() ||
            (0 == DSI::DSIDriverSingleton::GetChilbertFilePath().GetLength()))
        {
            return Support::AutoPtr<ETConditionedJoin>();
        }
        DSIExtExecutorContext* executor = in_materializer->GetExecutorContext();
        DSIExtDataEngineContext* context = executor->GetDataEngineContext();
        Support::AutoPtr<IJoinAlgorithm> algorithm(new CBJoinAlgorithm(
            (nullptr == context) ? nullptr : context->GetStatement(), context, io_left.Get(), io_right.Get()));
        Support::AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(Support::AutoPtr<ETBooleanExpr>(),
                                                                       std::move(io_left), std::move(io_right),
                                                                       std::move(algorithm), executor->GetCancelFlag()));
        JoinCommonTail(in_materializer, in_node, in_aeCondition, join.Get());
        return join;
    }

    /// The key pairs of a hash join: both keys of a pair materialized and
    /// converted to the type their comparison compares in, with a copy of
    /// that type and of the comparison's column metadata per pair.
    struct HashJoinKeys
    {
        Support::AutoPtr<ETValueList> m_outer{new ETValueList()};
        Support::AutoPtr<ETValueList> m_inner{new ETValueList()};
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_compSqlTypeMeta;
        std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> m_compColMeta;
    };

    void AppendKey(ETValueList& io_list, Support::AutoPtr<ETValueExpr> in_key)
    {
        if (in_key.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        io_list.AppendNode(Support::SharedPtr<ETValueExpr>(in_key.Detach()));
    }

    void MaterializeHashJoinKeys(ETMaterializer* in_materializer,
                                 const std::vector<AEValueExpr*>& in_outerExprs,
                                 const std::vector<AEValueExpr*>& in_innerExprs,
                                 const std::vector<AEComparison*>& in_comparisons,
                                 HashJoinKeys& out_keys)
    {
        out_keys.m_compSqlTypeMeta.reserve(in_comparisons.size());
        out_keys.m_compColMeta.reserve(in_comparisons.size());
        Support::IWarningListener* listener = in_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = in_materializer->GetParentConnection();
        for (size_t i = 0; i < in_comparisons.size(); ++i)
        {
            Support::AutoPtr<ETValueExpr> outer = in_materializer->MaterializeValueExpr(in_outerExprs[i]);
            Support::AutoPtr<ETValueExpr> inner = in_materializer->MaterializeValueExpr(in_innerExprs[i]);
            const Support::SqlTypeMetadata* type = in_comparisons[i]->GetMetadata();
            const DSI::DSIColumnMetadata* column = in_comparisons[i]->GetColumnMetadata();
            QUARN_ASSERT(type && column);
            ETMaterializerUtils::AddConversionNode(in_outerExprs[i], type, outer, listener, false, connection);
            ETMaterializerUtils::AddConversionNode(in_innerExprs[i], type, inner, listener, false, connection);
            if (type->IsCharacterOrBinaryType())
            {
                // A text or binary value may be longer than its declared size
                // and than a record of the join's files: the join keeps its
                // hash under the comparison's collation, and the condition,
                // which holds the equality, decides among equal hashes.
                outer.Reset(new ETJoinKeyHash(Support::SharedPtr<ETValueExpr>(outer.Detach()), type, column));
                inner.Reset(new ETJoinKeyHash(Support::SharedPtr<ETValueExpr>(inner.Detach()), type, column));
                AppendKey(*out_keys.m_outer, std::move(outer));
                AppendKey(*out_keys.m_inner, std::move(inner));
                out_keys.m_compSqlTypeMeta.emplace_back(ETJoinKeyHash::NewKeyType());
                Support::AutoPtr<DSI::DSIColumnMetadata> hashColumn(column->Clone());
                hashColumn->m_collation = DSI::DSIBinaryCollation::GetInstance();
                out_keys.m_compColMeta.push_back(std::move(hashColumn));
                continue;
            }
            AppendKey(*out_keys.m_outer, std::move(outer));
            AppendKey(*out_keys.m_inner, std::move(inner));
            out_keys.m_compSqlTypeMeta.emplace_back(type->Clone());
            out_keys.m_compColMeta.emplace_back(column->Clone());
        }
    }

    /// The hybrid hash join under a conditioned join; the key lists are in
    /// left and right order.
    Support::AutoPtr<ETConditionedJoin> BuildHybridHashJoin(ETMaterializer* in_materializer,
                                                            AERelationalExpr* in_node,
                                                            AEBooleanExpr* in_aeCondition,
                                                            AEJoinType in_joinType,
                                                            Support::AutoPtr<ETRelationalExpr> in_left,
                                                            Support::AutoPtr<ETRelationalExpr> in_right,
                                                            Support::AutoPtr<ETValueList> in_leftKeys,
                                                            Support::AutoPtr<ETValueList> in_rightKeys,
                                                            HashJoinKeys& io_keys)
    {
        QUARN_ASSERT(!in_left.IsNull());
        QUARN_ASSERT(!in_right.IsNull());
        DSIExtExecutorContext* executor = in_materializer->GetExecutorContext();
        const std::atomic<bool>* cancelFlag = executor->GetCancelFlag();
        Support::AutoPtr<IJoinAlgorithm> algorithm(new HybridHashJoinAlgorithm(
            executor, in_left.Get(), in_right.Get(), std::move(in_leftKeys), std::move(in_rightKeys),
            static_cast<quarn_uint32>(in_joinType), std::move(io_keys.m_compSqlTypeMeta),
            std::move(io_keys.m_compColMeta), static_cast<void*>(executor->GetWarningListener()),
            executor->GetDataEngineContext(), in_materializer->GetCustomOperatorProvider(), cancelFlag));
        Support::AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(
            Support::AutoPtr<ETBooleanExpr>(), std::move(in_left), std::move(in_right), std::move(algorithm), cancelFlag));
        JoinCommonTail(in_materializer, in_node, in_aeCondition, join.Get());
        return join;
    }

    /// Whether the hash join's own match of a key of the type is the
    /// equality itself: the integers and DATE, whose equal values are equal
    /// bytes in their comparison type.
    bool IsConfirmedExactly(const Support::SqlTypeMetadata& in_type)
    {
        switch (in_type.GetSqlType())
        {
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
            case SQL_BIGINT:
            case SQL_TYPE_DATE:
                return 0 == in_type.GetCustomTypeSubcode();
            default:
                return false;
        }
    }

    void RegisterJoinMemory(ETMaterializer* in_materializer, ETConditionedJoin* in_join)
    {
        ETMaterializerContext* context = in_materializer->GetMaterializerContext();
        if (nullptr != context)
        {
            context->AddMemoryConsumer(in_join);
        }
    }
}

    ETJoinMaterializer::ETJoinMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
    {
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    Support::AutoPtr<ETRelationalExpr> ETJoinMaterializer::MaterializeJoin(AEJoin* in_node, IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        const AEJoinType joinType = in_node->GetJoinType();
        if (joinType > AE_FULL_OUTER_JOIN)
        {
            AE_THROW_INVALID_AET();
        }
        const bool rightOuter = (AE_RIGHT_OUTER_JOIN == joinType);
        AERelationalExpr* outer = rightOuter ? in_node->GetRightOperand() : in_node->GetLeftOperand();
        AERelationalExpr* inner = rightOuter ? in_node->GetLeftOperand() : in_node->GetRightOperand();
        JoinRelationSet outerRelations = AETreeSearcher::GetAllRelationsInSubtree(outer);
        JoinRelationSet innerRelations = AETreeSearcher::GetAllRelationsInSubtree(inner);
        ETPushDownContainer joinContainer(in_container, JoinUnion(outerRelations, innerRelations));

        AEBooleanExpr* condition = in_node->GetJoinCond();
        JoinOperands operands;
        MaterializeJoinOperands(m_materializer, &joinContainer, joinType, outer, std::move(outerRelations), inner,
                                std::move(innerRelations), condition, operands);
        Support::AutoPtr<ETRelationalExpr> left = rightOuter ? std::move(operands.m_inner) : std::move(operands.m_outer);
        Support::AutoPtr<ETRelationalExpr> right = rightOuter ? std::move(operands.m_outer) : std::move(operands.m_inner);

        // An inner operand that reads values of the outer one must be read
        // again for every outer row, whether or not it took a conjunct of the
        // condition: that is a nested-loop join.
        if (operands.m_hasSubtreeDependencies || operands.m_unhandled.empty())
        {
            Support::AutoPtr<ETBooleanExpr> remaining;
            if (!operands.m_unhandled.empty())
            {
                remaining = m_materializer->MaterializeBooleanExpr(condition, operands.m_unhandled);
            }
            return BuildNestedLoopJoin(m_materializer, in_node, condition, joinType, std::move(left), std::move(right),
                                       std::move(remaining));
        }

        // Equality keys make a hash join (the node still evaluates the
        // remaining condition, the keys the join does not match exactly
        // included); an inner join without them is a block-pair join where
        // it can be.
        std::vector<AEValueExpr*> outerKeys;
        std::vector<AEValueExpr*> innerKeys;
        std::vector<AEComparison*> keyComparisons;
        HHInfoCreator::Create(m_materializer, outer, inner, condition, outerKeys, innerKeys, keyComparisons);

        Support::AutoPtr<ETConditionedJoin> join;
        JoinConjunctSet remaining = operands.m_unhandled;
        if (!keyComparisons.empty())
        {
            // The hash join confirms keys of these types exactly: the node
            // need not compare them again. A text key is only its hash.
            for (AEComparison* comparison : keyComparisons)
            {
                if (IsConfirmedExactly(*comparison->GetMetadata()))
                {
                    remaining.erase(comparison);
                }
            }
            HashJoinKeys keys;
            MaterializeHashJoinKeys(m_materializer, outerKeys, innerKeys, keyComparisons, keys);
            Support::AutoPtr<ETValueList> leftKeys = rightOuter ? std::move(keys.m_inner) : std::move(keys.m_outer);
            Support::AutoPtr<ETValueList> rightKeys = rightOuter ? std::move(keys.m_outer) : std::move(keys.m_inner);
            join = BuildHybridHashJoin(m_materializer, in_node, condition, joinType, std::move(left), std::move(right),
                                       std::move(leftKeys), std::move(rightKeys), keys);
        }
        else if (AE_INNER_JOIN == joinType)
        {
            join = BuildCBJoin(m_materializer, in_node, condition, left, right);
        }
        if (join.IsNull())
        {
            join = BuildNestedBlockJoin(m_materializer, in_node, condition, joinType, std::move(left), std::move(right));
        }
        if (nullptr == dynamic_cast<HybridHashJoinAlgorithm*>(join->GetAlgorithm()))
        {
            remaining = operands.m_unhandled;
        }
        join->SetJoinCondition(m_materializer->MaterializeBooleanExpr(condition, remaining));
        RegisterJoinMemory(m_materializer, join.Get());
        return join;
    }

    Support::AutoPtr<ETRelationalExpr> ETJoinMaterializer::MaterializeCrossJoin(AECrossJoin* in_node,
                                                                                IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        AERelationalExpr* outer = in_node->GetLeftOperand();
        AERelationalExpr* inner = in_node->GetRightOperand();
        JoinRelationSet outerRelations = AETreeSearcher::GetAllRelationsInSubtree(outer);
        JoinRelationSet innerRelations = AETreeSearcher::GetAllRelationsInSubtree(inner);
        ETPushDownContainer joinContainer(in_container, JoinUnion(outerRelations, innerRelations));

        JoinOperands operands;
        MaterializeJoinOperands(m_materializer, &joinContainer, AE_INNER_JOIN, outer, std::move(outerRelations), inner,
                                std::move(innerRelations), nullptr, operands);
        QUARN_ASSERT(operands.m_handled.empty() && operands.m_unhandled.empty());

        Support::AutoPtr<ETRelationalExpr> result;
        if (operands.m_hasSubtreeDependencies)
        {
            // The right operand reads the left one's row: it is read again
            // for every left row. Its columns keep reading their own nodes.
            result.Reset(new ETCrossJoin(std::move(operands.m_outer), std::move(operands.m_inner)));
            in_node->SetMaterializedRelationalExpr(static_cast<void*>(result.Get()));
            return result;
        }
        Support::AutoPtr<ETConditionedJoin> join =
            BuildCBJoin(m_materializer, in_node, nullptr, operands.m_outer, operands.m_inner);
        if (join.IsNull())
        {
            join = BuildNestedBlockJoin(m_materializer, in_node, nullptr, AE_INNER_JOIN, std::move(operands.m_outer),
                                        std::move(operands.m_inner));
        }
        RegisterJoinMemory(m_materializer, join.Get());
        result = std::move(join);
        return result;
    }
}
}
