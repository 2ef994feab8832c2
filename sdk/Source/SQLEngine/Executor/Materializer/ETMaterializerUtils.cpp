// ETMaterializerUtils: conjunct splitting, filter inheritance and the column
// offsets of relations under joins.
#include "SQLEngine/ETree/ETMaterializerUtils.h"

#include "SQLEngine/AETree/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/AEBooleanExpr.h"
#include "SQLEngine/AETree/AEColumn.h"
#include "SQLEngine/AETree/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AERelationalExpr.h"
#include "SQLEngine/AETree/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/AEValueExpr.h"
#include "SQLEngine/AETree/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETMaterializer.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETConvert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <set>

namespace Quarn
{
namespace SQLEngine
{
    bool ETMaterializerUtils::TypesMatch(const Support::SqlTypeMetadata* in_target,
                                         const Support::SqlTypeMetadata* in_source, bool in_compareLengths)
    {
        QUARN_ASSERT(in_target);
        QUARN_ASSERT(in_source);
        if ((in_target->GetCustomTypeSubcode() != in_source->GetCustomTypeSubcode()) ||
            (in_target->GetSqlType() != in_source->GetSqlType()))
        {
            return false;
        }
        if ((0 == in_target->GetCustomTypeSubcode()) && in_target->IsAnyCharacterType() &&
            in_source->IsAnyCharacterType())
        {
            return (in_target->GetEncoding() == in_source->GetEncoding()) &&
                   (!in_compareLengths ||
                    (in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision()));
        }
        if (in_target->IsCharacterOrBinaryType())
        {
            return in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision();
        }
        if (in_target->IsExactNumericType())
        {
            return (in_target->GetScale() == in_source->GetScale()) &&
                   (in_target->GetPrecision() == in_source->GetPrecision());
        }
        if (in_target->IsIntervalType())
        {
            return (in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision()) &&
                   (in_target->GetPrecision() == in_source->GetPrecision());
        }
        return (in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision()) &&
               (in_target->GetScale() == in_source->GetScale()) &&
               (in_target->GetPrecision() == in_source->GetPrecision()) &&
               (in_target->IsUnsigned() == in_source->IsUnsigned());
    }

    void ETMaterializerUtils::AddConversionNode(AEValueExpr* in_aeValueExpr,
                                                const Support::SqlTypeMetadata* in_targetMetadata,
                                                Support::AutoPtr<ETValueExpr>& io_value,
                                                Support::IWarningListener* in_warningListener, bool in_compareLengths,
                                                DSI::IConnection* in_connection)
    {
        QUARN_ASSERT(in_aeValueExpr);
        QUARN_ASSERT(in_warningListener);
        const Support::SqlTypeMetadata* source = in_aeValueExpr->GetMetadata();
        if (TypesMatch(in_targetMetadata, source, in_compareLengths))
        {
            return;
        }
        io_value.Reset(new ETConvert(source, std::move(io_value), in_targetMetadata, in_warningListener,
                                     in_connection));
    }

    Support::AutoPtr<ETBooleanExpr> ETMaterializerUtils::ChainOrComparisons(
        ETMaterializer* in_materializer, AEValueList* in_valueList, const Support::SqlTypeMetadata* in_metadata,
        const ETComparisonMaker& in_makeComparison, const ETOrMaker& in_makeOr)
    {
        QUARN_ASSERT(in_materializer);
        QUARN_ASSERT(in_valueList);
        QUARN_ASSERT(in_metadata);
        Support::IWarningListener* listener = in_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = in_materializer->GetParentConnection();
        const quarn_uint32 count = in_valueList->GetChildCount();
        std::vector<Support::AutoPtr<ETBooleanExpr>> comparisons;
        comparisons.reserve(count);
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AEValueExpr* element = in_valueList->GetChild(i)->GetAsValueExpr();
            Support::AutoPtr<ETValueExpr> value = in_materializer->MaterializeValueExpr(element);
            AddConversionNode(element, in_metadata, value, listener, false, connection);
            Support::AutoPtr<ETBooleanExpr> comparison = in_makeComparison(std::move(value));
            QUARN_ASSERT(!comparison.IsNull());
            comparisons.push_back(std::move(comparison));
        }
        return BuildBalancedOr(std::move(comparisons), in_makeOr);
    }

    void ETMaterializerUtils::SplitFilterForPushDown(AEBooleanExpr* in_filter,
                                                     std::vector<std::unique_ptr<ETPushDownFilter>>& out_filters)
    {
        QUARN_ASSERT(in_filter);
        // A long AND chain nests as deep as it is long: walk it with a stack
        // of our own, the right operand pushed first so the left comes out first.
        std::vector<AEBooleanExpr*> pending{in_filter};
        while (!pending.empty())
        {
            AEBooleanExpr* current = pending.back();
            pending.pop_back();
            QUARN_ASSERT(current);
            if (AE_NT_BX_AND == current->GetNodeType())
            {
                AEBinaryBooleanExpr* conjunction = current->GetAsBinaryBooleanExpr();
                pending.push_back(conjunction->GetRightOperand());
                pending.push_back(conjunction->GetLeftOperand());
                continue;
            }
            out_filters.push_back(std::make_unique<ETPushDownFilter>(current));
        }
    }

    void ETMaterializerUtils::InheritFilters(const IPushDownContainer* in_parent, ETPushDownContainer* in_child)
    {
        QUARN_ASSERT(in_child);
        if (nullptr == in_parent)
        {
            return;
        }
        const std::vector<ETPushDownFilter*>& filters = in_parent->GetFilters();
        in_child->AddFilters(filters.begin(), filters.end());
    }

    void ETMaterializerUtils::UpdateColRefs(AENode* in_root, AENode* in_skip, AERelationalExpr* in_relation,
                                            ETRelationalExpr* in_join)
    {
        QUARN_ASSERT(in_root);
        QUARN_ASSERT(in_relation);
        QUARN_ASSERT(in_join);
        std::set<void*> materialized;
        for (AETreeWalker walker(in_relation); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (node->IsRelationalExpr() && (nullptr != node->GetAsRelationalExpr()->GetMaterializedRelationalExpr()))
            {
                materialized.insert(node->GetAsRelationalExpr()->GetMaterializedRelationalExpr());
            }
        }
        for (AETreeWalker walker(in_root); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            if (node == in_skip)
            {
                walker.SkipCurSubTree();
                continue;
            }
            if (AE_NT_VX_COLUMN != node->GetNodeType())
            {
                continue;
            }
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            void* source = column->GetMaterializedRelationalExpr();
            if ((nullptr == source) && (nullptr != column->GetNamedRelationalExpr()))
            {
                source = column->GetNamedRelationalExpr()->GetMaterializedRelationalExpr();
            }
            if ((nullptr == source) || (0 == materialized.count(source)))
            {
                continue;
            }
            const quarn_uint16 columnNum = column->GetColumnNum();
            column->SetMaterializedRelationalExpr(in_join);
            // The number is set even without an offset: once the column reads
            // through the join, its number is the join's and must not be left
            // to whatever the join's numbering held before.
            quarn_uint16 offset = 0;
            GetRelationColumnOffset(in_relation, static_cast<const ETRelationalExpr*>(source), offset);
            const quarn_uint32 moved = static_cast<quarn_uint32>(columnNum) + offset;
            if (moved > 0xFFFF)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            column->SetColumnNum(static_cast<quarn_uint16>(moved));
        }
    }

    bool ETMaterializerUtils::GetRelationColumnOffset(AERelationalExpr* in_node, const ETRelationalExpr* in_target,
                                                      quarn_uint16& io_offset)
    {
        QUARN_ASSERT(in_node);
        // Selections are followed in a loop and only the join's right
        // operand recurses, after the left one was searched.
        AERelationalExpr* current = in_node;
        while (true)
        {
            if ((nullptr != in_target) && (current->GetMaterializedRelationalExpr() == in_target))
            {
                return true;
            }
            const AENodeType type = current->GetNodeType();
            if ((AE_NT_RX_CROSSJOIN == type) || (AE_NT_RX_JOIN == type))
            {
                AEBinaryRelationalExpr* join = current->GetAsBinaryRelationalExpr();
                if (GetRelationColumnOffset(join->GetLeftOperand(), in_target, io_offset))
                {
                    return true;
                }
                quarn_uint16 rightOffset = 0;
                if (!GetRelationColumnOffset(join->GetRightOperand(), in_target, rightOffset))
                {
                    return false;
                }
                const quarn_uint32 total = static_cast<quarn_uint32>(io_offset) +
                                           join->GetLeftOperand()->GetColumnCount() + rightOffset;
                if (total > 0xFFFF)
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                io_offset = static_cast<quarn_uint16>(total);
                return true;
            }
            if (AE_NT_RX_SELECT == type)
            {
                current = current->GetAsUnaryRelationalExpr()->GetOperand();
                QUARN_ASSERT(current);
                continue;
            }
            return false;
        }
    }
}
}
