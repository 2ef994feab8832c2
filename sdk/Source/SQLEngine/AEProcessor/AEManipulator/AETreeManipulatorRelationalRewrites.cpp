// AETreeManipulator: joins made from selections over cross joins and back,
// removal of emptied selections, replacement of a predicate's sub-query, and
// the replacement or negation of a boolean node wherever it stands.
//
// A converted node is replaced where it stands, found by identity: telling
// it from a sibling by its state would pick an outer-join sibling whose
// condition is TRUE as readily as the join being converted.
#include "SQLEngine/AEManipulator/AETreeManipulator.h"

#include "AERelationalSlots.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AEManipulator/AENodeUtils.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using FilterPtr = Support::AutoPtr<AEBooleanExpr>;
    using RelPtr = Support::AutoPtr<AERelationalExpr>;

    /// Puts in_rewrite(condition) in place of the condition of a searched
    /// DELETE, UPDATE, UPSERT or MERGE; false when in_parent is none of them.
    template <typename Rewrite>
    bool RewriteWriteCondition(AENode* in_parent, Rewrite&& in_rewrite)
    {
        if (!in_parent->IsStatement())
        {
            return false;
        }
        AEStatement* statement = in_parent->GetAsStatement();
        switch (in_parent->GetNodeType())
        {
            case AE_NT_STMT_SEARCHEDDELETE:
            {
                AESearchedDelete* write = statement->GetAsSearchedDelete();
                write->SetRightOperand(in_rewrite(write->TakeRightOperand()));
                return true;
            }
            case AE_NT_STMT_SEARCHEDUPDATE:
            {
                AESearchedUpdate* write = statement->GetAsSearchedUpdate();
                write->SetThirdOperand(in_rewrite(write->TakeThirdOperand()));
                return true;
            }
            case AE_NT_STMT_SEARCHEDUPSERT:
            {
                AESearchedUpsert* write = statement->GetAsSearchedUpsert();
                write->SetThirdOperand(in_rewrite(write->TakeThirdOperand()));
                return true;
            }
            case AE_NT_STMT_MERGE:
            {
                AEMerge* write = statement->GetAsMerge();
                write->SetThirdOperand(in_rewrite(write->TakeThirdOperand()));
                return true;
            }
            default:
                return false;
        }
    }

    /// Puts in_new where in_old stands under in_node and destroys in_old with
    /// what it still owns.
    void ReplaceRelExprOperand(AENode* in_node, AERelationalExpr* in_old, RelPtr in_new)
    {
        QUARN_ASSERT(in_node);
        if (in_new.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (in_node->IsStatement() && (AE_NT_STMT_QUERY != in_node->GetNodeType()))
        {
            QR_THROW_INVALID_OPERATION("ReplaceRelExprOperand");
        }
        AERelationalPlace place = FindRelationalPlace(in_node, in_old);
        if (AERelationalPlace::NONE == place)
        {
            QR_THROW_INVALID_OPERATION("ReplaceRelExprOperand");
        }
        TakeRelationalAt(in_node, place);
        SetRelationalAt(in_node, place, std::move(in_new));
    }

    using WhenBase = AESearchedWhenClauseBase;
}

    void AETreeManipulator::ConvertCrossJoinToJoin(AESelect* in_select)
    {
        if ((nullptr == in_select) || (nullptr == in_select->GetSelectCond()) || (nullptr == in_select->GetOperand()) ||
            (nullptr == in_select->GetParent()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AECrossJoin* crossJoin = in_select->GetOperand()->GetAsCrossJoin();
        AENode* parent = in_select->GetParent();
        // Nothing is taken before the place of the selection is known.
        if (AERelationalPlace::NONE == FindRelationalPlace(parent, in_select))
        {
            QR_THROW_INVALID_OPERATION("ReplaceRelExprOperand");
        }

        FilterPtr condition = in_select->TakeSelectCond();
        RelPtr right = crossJoin->TakeRightOperand();
        RelPtr left = crossJoin->TakeLeftOperand();
        RelPtr join(new AEJoin(AE_INNER_JOIN, std::move(left), std::move(right), std::move(condition)));
        ReplaceRelExprOperand(parent, in_select, std::move(join));
    }

    void AETreeManipulator::ConvertJoinToCrossJoin(AERelationalExpr* in_join)
    {
        if (nullptr == in_join)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AEJoin* join = in_join->GetAsJoin();
        if ((nullptr == join->GetJoinCond()) || (AE_NT_BX_BOOLEANTRUE != join->GetJoinCond()->GetNodeType()))
        {
            QR_THROW_INVALID_OPERATION("ConvertJoinToCrossJoin");
        }
        AENode* parent = join->GetParent();
        QUARN_ASSERT(parent);
        if (AERelationalPlace::NONE == FindRelationalPlace(parent, join))
        {
            QR_THROW_INVALID_OPERATION("ReplaceRelExprOperand");
        }

        RelPtr left = join->TakeLeftOperand();
        RelPtr right = join->TakeRightOperand();
        RelPtr crossJoin(new AECrossJoin(std::move(left), std::move(right)));
        ReplaceRelExprOperand(parent, join, std::move(crossJoin));
    }

    void AETreeManipulator::RemoveSelectNode(AESelect* in_selectRef)
    {
        QUARN_ASSERT(in_selectRef);
        AENode* parent = in_selectRef->GetParent();
        QUARN_ASSERT(parent);
        QUARN_ASSERT(nullptr != in_selectRef->GetOperand());

        // Relational parents only; a selection directly under a statement
        // is the statement's whole query and stays.
        AERelationalPlace place = parent->IsRelationalExpr() ? FindRelationalPlace(parent, in_selectRef)
                                                             : AERelationalPlace::NONE;
        if (AERelationalPlace::NONE == place)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        RelPtr child = in_selectRef->TakeOperand();
        TakeRelationalAt(parent, place);
        SetRelationalAt(parent, place, std::move(child));
    }

    Support::AutoPtr<AESubQuery> AETreeManipulator::ReplaceSubQueryNode(AESubQuery* in_subQuery, RelPtr in_newNode)
    {
        QUARN_ASSERT(in_subQuery);
        AENode* parent = in_subQuery->GetParent();
        QUARN_ASSERT(parent && parent->IsBooleanExpr());
        if (in_newNode.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }

        AEBooleanExpr* predicate = parent->GetAsBooleanExpr();
        RelPtr taken;
        switch (predicate->GetNodeType())
        {
            case AE_NT_BX_EXISTS:
            {
                AEExistsPredicate* exists = predicate->GetAsExistsPredicate();
                QUARN_ASSERT(exists->GetOperand() == in_subQuery);
                taken = exists->TakeOperand();
                exists->SetOperand(std::move(in_newNode));
                break;
            }
            case AE_NT_BX_IN:
            {
                AEInPredicate* in = predicate->GetAsInPredicate();
                QUARN_ASSERT(in->GetRightOperand() == in_subQuery);
                Support::AutoPtr<AENode> right = in->TakeRightOperand();
                right.Detach();
                taken = RelPtr(in_subQuery);
                in->SetRightOperand(Support::AutoPtr<AENode>(std::move(in_newNode)));
                break;
            }
            case AE_NT_BX_QUANTIFIEDCOMPARISON:
            {
                AEQuantifiedComparison* quantified = predicate->GetAsQuantifiedComparison();
                QUARN_ASSERT(quantified->GetRightOperand() == in_subQuery);
                taken = quantified->TakeRightOperand();
                quantified->SetRightOperand(std::move(in_newNode));
                break;
            }
            default:
                QR_THROW_INVALID_OPERATION("ReplaceSubQueryNode");
        }
        QUARN_ASSERT(AE_NT_RX_SUBQUERY == taken->GetNodeType());
        taken.Detach();
        in_subQuery->SetParent(nullptr);
        return Support::AutoPtr<AESubQuery>(in_subQuery);
    }

    void AETreeManipulator::FindAndReplaceFilter(AEBooleanExpr* in_replace, FilterPtr in_replacement)
    {
        QUARN_ASSERT(in_replace);
        AENode* parent = in_replace->GetParent();
        QUARN_ASSERT(parent);
        if (in_replacement.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }

        if (parent->IsBooleanExpr())
        {
            AEBooleanExpr* booleanParent = parent->GetAsBooleanExpr();
            if (booleanParent->IsBinaryBooleanExpr())
            {
                AEBinaryBooleanExpr* binary = booleanParent->GetAsBinaryBooleanExpr();
                if (binary->GetLeftOperand() == in_replace)
                {
                    binary->TakeLeftOperand();
                    binary->SetLeftOperand(std::move(in_replacement));
                }
                else
                {
                    QUARN_ASSERT(binary->GetRightOperand() == in_replace);
                    binary->TakeRightOperand();
                    binary->SetRightOperand(std::move(in_replacement));
                }
                return;
            }
            if (AE_NT_BX_NOT == booleanParent->GetNodeType())
            {
                AENot* notNode = booleanParent->GetAsNot();
                notNode->TakeOperand();
                notNode->SetOperand(std::move(in_replacement));
                return;
            }
            QR_THROW_INVALID_ARGUMENT();
        }

        switch (parent->GetNodeType())
        {
            case AE_NT_RX_JOIN:
            {
                AEJoin* join = parent->GetAsRelationalExpr()->GetAsJoin();
                join->TakeJoinCond();
                join->SetJoinCond(std::move(in_replacement));
                return;
            }
            case AE_NT_RX_SELECT:
            {
                AESelect* select = parent->GetAsRelationalExpr()->GetAsSelect();
                select->TakeSelectCond();
                select->SetSelectCond(std::move(in_replacement));
                return;
            }
            case AE_NT_VX_SEARCHEDWHENCLAUSE:
            {
                WhenBase* when = dynamic_cast<WhenBase*>(parent);
                QUARN_ASSERT(when);
                when->TakeLeftOperand();
                when->SetLeftOperand(std::move(in_replacement));
                return;
            }
            case AE_NT_VX_BOOLEANVALUE:
                parent->GetAsValueExpr()->GetAsBooleanValueExpr()->SetBooleanExpr(std::move(in_replacement));
                return;
            default:
                if (RewriteWriteCondition(parent, [&](FilterPtr) { return std::move(in_replacement); }))
                {
                    return;
                }
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AETreeManipulator::AddNotAbove(AEBooleanExpr* in_toNegate)
    {
        QUARN_ASSERT(in_toNegate);
        AENode* parent = in_toNegate->GetParent();
        QUARN_ASSERT(parent);

        if (parent->IsBooleanExpr())
        {
            AEBooleanExpr* booleanParent = parent->GetAsBooleanExpr();
            if (booleanParent->IsBinaryBooleanExpr())
            {
                AEBinaryBooleanExpr* binary = booleanParent->GetAsBinaryBooleanExpr();
                if (binary->GetLeftOperand() == in_toNegate)
                {
                    binary->SetLeftOperand(FilterPtr(new AENot(binary->TakeLeftOperand())));
                }
                else
                {
                    QUARN_ASSERT(binary->GetRightOperand() == in_toNegate);
                    binary->SetRightOperand(FilterPtr(new AENot(binary->TakeRightOperand())));
                }
                return;
            }
            if (AE_NT_BX_NOT == booleanParent->GetNodeType())
            {
                AENot* notNode = booleanParent->GetAsNot();
                notNode->SetOperand(FilterPtr(new AENot(notNode->TakeOperand())));
                return;
            }
            QR_THROW_INVALID_ARGUMENT();
        }

        switch (parent->GetNodeType())
        {
            case AE_NT_RX_JOIN:
            {
                AEJoin* join = parent->GetAsRelationalExpr()->GetAsJoin();
                join->SetJoinCond(FilterPtr(new AENot(join->TakeJoinCond())));
                return;
            }
            case AE_NT_RX_SELECT:
            {
                AESelect* select = parent->GetAsRelationalExpr()->GetAsSelect();
                select->SetSelectCond(FilterPtr(new AENot(select->TakeSelectCond())));
                return;
            }
            case AE_NT_VX_SEARCHEDWHENCLAUSE:
            {
                WhenBase* when = dynamic_cast<WhenBase*>(parent);
                QUARN_ASSERT(when);
                when->SetLeftOperand(FilterPtr(new AENot(when->TakeLeftOperand())));
                return;
            }
            default:
                if (RewriteWriteCondition(parent,
                                          [](FilterPtr in_condition) { return FilterPtr(new AENot(std::move(in_condition))); }))
                {
                    return;
                }
                QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
