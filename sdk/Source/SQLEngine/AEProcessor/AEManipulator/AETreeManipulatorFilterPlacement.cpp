// AETreeManipulator: moving a filter to the relational node it belongs to,
// detaching it from its old place and inserting selections for it.
//
// A filter aimed at an outer join never enters the join's condition, not
// even one that is TRUE or equal to the filter: the ON condition of an outer
// join pads rows with nulls instead of removing them, so a WHERE conjunct
// must stay a selection above the join.
#include "SQLEngine/AEManipulator/AETreeManipulator.h"

#include "AERelationalSlots.h"
#include "SQLEngine/AEManipulator/AENodeExtractor.h"
#include "SQLEngine/Passdown/IPassdownInfo.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AEManipulator/AENodeUtils.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using FilterPtr = Support::AutoPtr<AEBooleanExpr>;

    /// Detaches the filter from its place (when it has one) and marks it processed.
    FilterPtr ProcessFilter(AEBooleanExpr* in_filter)
    {
        QUARN_ASSERT(in_filter);
        FilterPtr filter;
        if (nullptr != in_filter->GetParent())
        {
            filter = AETreeManipulator::CleanUpAtFilterRemoval(in_filter->GetParent(), in_filter);
        }
        else
        {
            filter = FilterPtr(in_filter);
        }
        if (!filter.IsNull())
        {
            filter->SetIsProcessed(true);
        }
        return filter;
    }

    void InsertSelectInUnaryRelExpr(AERelationalExpr* in_node, FilterPtr in_filter)
    {
        QUARN_ASSERT(in_node);
        if (in_filter.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AERelationalPlace place = FindRelationalPlace(in_node, GetAsUnaryRelationalExpr(in_node)->GetOperand());
        Support::AutoPtr<AERelationalExpr> operand = TakeRelationalAt(in_node, place);
        SetRelationalAt(in_node, place,
                        Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(operand), std::move(in_filter))));
    }

    void InsertSelectInBinaryRelExpr(AERelationalExpr* in_node, AERelationalExpr* in_compareNode, FilterPtr in_filter)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_compareNode);
        if (in_filter.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        in_filter->SetIsProcessed(true);
        AERelationalPlace place = FindRelationalPlace(in_node, in_compareNode);
        QUARN_ASSERT((AERelationalPlace::LEFT == place) || (AERelationalPlace::RIGHT == place));
        Support::AutoPtr<AERelationalExpr> operand = TakeRelationalAt(in_node, place);
        SetRelationalAt(in_node, place,
                        Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(operand), std::move(in_filter))));
    }

    void InsertSelectInQueryStatement(AEQuery* in_node, FilterPtr in_filter)
    {
        QUARN_ASSERT(in_node);
        if (in_filter.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::AutoPtr<AERelationalExpr> operand = TakeRelationalAt(in_node, AERelationalPlace::QUERY);
        SetRelationalAt(in_node, AERelationalPlace::QUERY,
                        Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(operand), std::move(in_filter))));
    }

    /// Merges a detached filter into the selection's condition.
    void PushToSelect(FilterPtr in_filter, AESelect* in_select)
    {
        QUARN_ASSERT(!in_filter.IsNull());
        QUARN_ASSERT(in_select);
        if (AE_NT_BX_BOOLEANTRUE == in_select->GetSelectCond()->GetNodeType())
        {
            in_select->TakeSelectCond();
            in_select->SetSelectCond(std::move(in_filter));
            return;
        }
        FilterPtr old = in_select->TakeSelectCond();
        in_select->SetSelectCond(FilterPtr(new AEAnd(std::move(in_filter), std::move(old))));
    }

    /// A new selection for the filter directly above in_node, wherever in_node
    /// stands; under a parent without a relational place for it (none is
    /// known) the filter stays where it was, marked processed.
    void InsertSelectAbove(AERelationalExpr* in_node, AEBooleanExpr* in_filter)
    {
        AENode* parent = in_node->GetParent();
        QUARN_ASSERT(parent);
        AERelationalPlace place = FindRelationalPlace(parent, in_node);
        if (AERelationalPlace::NONE == place)
        {
            return;
        }
        // Detaching changes conditions only, never the relational places.
        FilterPtr filter = ProcessFilter(in_filter);
        if (filter.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::AutoPtr<AERelationalExpr> operand = TakeRelationalAt(parent, place);
        SetRelationalAt(parent, place,
                        Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(operand), std::move(filter))));
    }

    void PushToJoin(AEBooleanExpr* in_filter, AEJoin* in_join)
    {
        QUARN_ASSERT(in_filter);
        QUARN_ASSERT(in_join);
        in_filter->SetIsProcessed(true);

        // Already part of the join's own condition.
        AEBooleanExpr* condition = in_join->GetJoinCond();
        if (nullptr != condition)
        {
            AETreeWalker walker(condition);
            while (walker.HasMore())
            {
                if (walker.GetNext() == in_filter)
                {
                    return;
                }
            }
        }

        if (IsOuterJoin(in_join))
        {
            InsertSelectAbove(in_join, in_filter);
            return;
        }
        if ((nullptr != condition) && in_filter->IsEquivalent(condition))
        {
            ProcessFilter(in_filter);
            return;
        }
        FilterPtr filter = ProcessFilter(in_filter);
        if (filter.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Detaching may have rebuilt conditions above the join, never its own.
        if (nullptr == in_join->GetJoinCond())
        {
            in_join->SetJoinCond(std::move(filter));
            return;
        }
        if (AE_NT_BX_BOOLEANTRUE == in_join->GetJoinCond()->GetNodeType())
        {
            in_join->TakeJoinCond();
            in_join->SetJoinCond(std::move(filter));
            return;
        }
        FilterPtr old = in_join->TakeJoinCond();
        in_join->SetJoinCond(FilterPtr(new AEAnd(std::move(filter), std::move(old))));
    }

    void PushToCrossJoin(AEBooleanExpr* in_filter, AECrossJoin* in_crossJoin)
    {
        QUARN_ASSERT(in_filter);
        QUARN_ASSERT(in_crossJoin);
        AENode* parent = in_crossJoin->GetParent();
        QUARN_ASSERT(parent);
        if ((AE_NT_RX_SELECT == parent->GetNodeType()) && in_filter->IsEquivalent(GetAsSelect(parent)->GetSelectCond()))
        {
            in_filter->SetIsProcessed(true);
            return;
        }

        FilterPtr filter = ProcessFilter(in_filter);
        parent = in_crossJoin->GetParent();
        switch (parent->GetNodeType())
        {
            case AE_NT_STMT_QUERY:
                InsertSelectInQueryStatement(GetAsQuery(parent), std::move(filter));
                break;
            case AE_NT_RX_SELECT:
                PushToSelect(std::move(filter), GetAsSelect(parent));
                break;
            case AE_NT_RX_AGGREGATE:
            case AE_NT_RX_DISTINCT:
            case AE_NT_RX_PROJECT:
                InsertSelectInUnaryRelExpr(parent->GetAsRelationalExpr(), std::move(filter));
                break;
            case AE_NT_RX_CROSSJOIN:
            case AE_NT_RX_JOIN:
                InsertSelectInBinaryRelExpr(parent->GetAsRelationalExpr(), in_crossJoin, std::move(filter));
                break;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void PushToSubQuery(AEBooleanExpr* in_filter, AERelationalExpr* in_sub)
    {
        QUARN_ASSERT(in_filter);
        QUARN_ASSERT(in_sub);
        if (AE_NT_RX_SUBQUERY != in_sub->GetNodeType())
        {
            QR_THROW_INVALID_OPERATION("PushToSubQuery");
        }
        AENode* parent = in_sub->GetParent();
        QUARN_ASSERT(parent);
        switch (parent->GetNodeType())
        {
            case AE_NT_RX_CROSSJOIN:
            case AE_NT_RX_JOIN:
                InsertSelectInBinaryRelExpr(parent->GetAsRelationalExpr(), in_sub, ProcessFilter(in_filter));
                break;
            case AE_NT_RX_AGGREGATE:
            case AE_NT_RX_DISTINCT:
            case AE_NT_RX_PROJECT:
            case AE_NT_RX_SELECT:
                InsertSelectInUnaryRelExpr(parent->GetAsRelationalExpr(), ProcessFilter(in_filter));
                break;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void PushToTable(IPassdownInfo* in_pdInfo, AEBooleanExpr* in_filter, AERelationalExpr* in_table)
    {
        QUARN_ASSERT(in_pdInfo);
        QUARN_ASSERT(in_filter);
        QUARN_ASSERT(in_table);
        if (AE_NT_RX_TABLE != in_table->GetNodeType())
        {
            QR_THROW_INVALID_OPERATION("PushToTable");
        }
        in_filter->SetIsProcessed(true);
        AENode* parent = in_table->GetParent();
        QUARN_ASSERT(parent);
        switch (parent->GetNodeType())
        {
            case AE_NT_RX_CROSSJOIN:
            case AE_NT_RX_JOIN:
            {
                AERelationalExpr* join = parent->GetAsRelationalExpr();
                if (!in_pdInfo->CanPassdownFilter(in_filter) && in_pdInfo->CanPassdownJoin(join))
                {
                    // The data engine takes the join whole, filter included.
                    return;
                }
                InsertSelectInBinaryRelExpr(join, in_table, ProcessFilter(in_filter));
                break;
            }
            case AE_NT_RX_SELECT:
                PushToSelect(ProcessFilter(in_filter), GetAsSelect(parent));
                break;
            case AE_NT_RX_AGGREGATE:
            case AE_NT_RX_DISTINCT:
            case AE_NT_RX_PROJECT:
                InsertSelectInUnaryRelExpr(parent->GetAsRelationalExpr(), ProcessFilter(in_filter));
                break;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }
}

    void AETreeManipulator::PushDownFilter(IPassdownInfo* in_pdInfo, AEBooleanExpr* in_filter,
                                           AERelationalExpr* in_position)
    {
        QUARN_ASSERT(in_filter);
        QUARN_ASSERT(in_position);
        switch (in_position->GetNodeType())
        {
            case AE_NT_RX_CROSSJOIN:
                PushToCrossJoin(in_filter, in_position->GetAsCrossJoin());
                break;
            case AE_NT_RX_JOIN:
                PushToJoin(in_filter, in_position->GetAsJoin());
                break;
            case AE_NT_RX_SELECT:
            {
                FilterPtr filter = ProcessFilter(in_filter);
                if (filter.IsNull())
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                PushToSelect(std::move(filter), in_position->GetAsSelect());
                break;
            }
            case AE_NT_RX_SUBQUERY:
                PushToSubQuery(in_filter, in_position);
                break;
            case AE_NT_RX_TABLE:
            {
                IPassdownInfo defaultInfo;
                PushToTable((nullptr == in_pdInfo) ? &defaultInfo : in_pdInfo, in_filter, in_position);
                break;
            }
            default:
                break;
        }
    }

    Support::AutoPtr<AEBooleanExpr> AETreeManipulator::CleanUpAtFilterRemoval(AENode* in_extractPos,
                                                                              AEBooleanExpr* in_filter)
    {
        QUARN_ASSERT(in_extractPos);
        QUARN_ASSERT(in_filter);
        if (in_extractPos->IsBooleanExpr())
        {
            return AENodeExtractor::ExtractFilterFromBooleanExpr(in_extractPos->GetAsBooleanExpr(), in_filter);
        }
        if (in_extractPos->IsRelationalExpr())
        {
            return AENodeExtractor::ExtractFilterFromRelationalExpr(in_extractPos->GetAsRelationalExpr());
        }
        QR_THROW_LOGIC_ERROR();
    }
}
}
