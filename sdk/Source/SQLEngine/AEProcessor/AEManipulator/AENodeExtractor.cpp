// AENodeExtractor: detaching a filter and repairing the tree around it.
//
// Every check runs before the first operand is taken, so a refused
// extraction leaves the tree as it was. A detached filter has no parent.
#include "SQLEngine/AEManipulator/AENodeExtractor.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    Support::AutoPtr<AEBooleanExpr> NewProcessedTrue()
    {
        Support::AutoPtr<AEBooleanExpr> condition(new AEBooleanTrue());
        condition->SetIsProcessed(true);
        return condition;
    }
}

    Support::AutoPtr<AEBooleanExpr> AENodeExtractor::ExtractFilterFromBooleanExpr(AEBooleanExpr* in_nodeToExtractFrom,
                                                                                  AEBooleanExpr* in_filterToExtract)
    {
        QUARN_ASSERT(in_nodeToExtractFrom);
        QUARN_ASSERT(in_filterToExtract);

        Support::AutoPtr<AEBooleanExpr> result;
        switch (in_nodeToExtractFrom->GetNodeType())
        {
            case AE_NT_BX_AND:
            {
                AEAnd* andNode = in_nodeToExtractFrom->GetAsAnd();
                bool isLeft = (andNode->GetLeftOperand() == in_filterToExtract);
                if (!isLeft && (andNode->GetRightOperand() != in_filterToExtract))
                {
                    // Taking the right operand regardless would hand out a
                    // condition the caller never named.
                    QR_THROW_INVALID_OPERATION("ExtractFilterFromBooleanExpr");
                }
                if (!CanCollapse(andNode))
                {
                    QR_THROW_INVALID_OPERATION("ExtractAnd");
                }
                result = isLeft ? andNode->TakeLeftOperand() : andNode->TakeRightOperand();
                result->SetParent(nullptr);
                ExtractAnd(andNode, isLeft);
                break;
            }
            case AE_NT_BX_NOT:
            case AE_NT_BX_OR:
                break;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
        return result;
    }

    Support::AutoPtr<AEBooleanExpr> AENodeExtractor::ExtractFilterFromRelationalExpr(AERelationalExpr* in_nodeToExtractFrom)
    {
        QUARN_ASSERT(in_nodeToExtractFrom);

        Support::AutoPtr<AEBooleanExpr> result;
        switch (in_nodeToExtractFrom->GetNodeType())
        {
            case AE_NT_RX_JOIN:
            {
                AEJoin* join = in_nodeToExtractFrom->GetAsJoin();
                if (nullptr != join->GetJoinCond())
                {
                    result = join->TakeJoinCond();
                    result->SetParent(nullptr);
                }
                join->SetJoinCond(NewProcessedTrue());
                break;
            }
            case AE_NT_RX_SELECT:
            {
                AESelect* select = in_nodeToExtractFrom->GetAsSelect();
                if (nullptr != select->GetSelectCond())
                {
                    result = select->TakeSelectCond();
                    result->SetParent(nullptr);
                }
                select->SetSelectCond(NewProcessedTrue());
                break;
            }
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
        return result;
    }

    bool AENodeExtractor::CanCollapse(AEAnd* in_andNode)
    {
        AENode* parent = in_andNode->GetParent();
        if (nullptr == parent)
        {
            return false;
        }
        switch (parent->GetNodeType())
        {
            case AE_NT_RX_SELECT:
            case AE_NT_RX_JOIN:
                return true;
            case AE_NT_BX_AND:
            {
                AEAnd* parentAnd = parent->GetAsBooleanExpr()->GetAsAnd();
                QUARN_ASSERT((parentAnd->GetLeftOperand() == in_andNode) || (parentAnd->GetRightOperand() == in_andNode));
                return true;
            }
            default:
                return false;
        }
    }

    void AENodeExtractor::ExtractAnd(AEAnd* in_andNode, bool in_isLeftExtracted)
    {
        AENode* parent = in_andNode->GetParent();
        QUARN_ASSERT(parent);
        Support::AutoPtr<AEBooleanExpr> remaining =
            in_isLeftExtracted ? in_andNode->TakeRightOperand() : in_andNode->TakeLeftOperand();

        // Each branch takes the AND out of its place (destroying it, both
        // operands gone) and puts the remaining operand there.
        switch (parent->GetNodeType())
        {
            case AE_NT_RX_SELECT:
            {
                AESelect* select = parent->GetAsRelationalExpr()->GetAsSelect();
                select->TakeSelectCond();
                select->SetSelectCond(std::move(remaining));
                break;
            }
            case AE_NT_RX_JOIN:
            {
                AEJoin* join = parent->GetAsRelationalExpr()->GetAsJoin();
                join->TakeJoinCond();
                join->SetJoinCond(std::move(remaining));
                break;
            }
            case AE_NT_BX_AND:
            {
                AEAnd* parentAnd = parent->GetAsBooleanExpr()->GetAsAnd();
                if (parentAnd->GetLeftOperand() == in_andNode)
                {
                    parentAnd->TakeLeftOperand();
                    parentAnd->SetLeftOperand(std::move(remaining));
                }
                else
                {
                    QUARN_ASSERT(parentAnd->GetRightOperand() == in_andNode);
                    parentAnd->TakeRightOperand();
                    parentAnd->SetRightOperand(std::move(remaining));
                }
                break;
            }
            default:
                QR_THROW_INVALID_OPERATION("ExtractAnd");
        }
    }
}
}
