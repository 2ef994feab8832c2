// AEBooleanExprProcessor: every value operand of a condition composed over
// the block's aggregation.
#include "SQLEngine/AEBuilder/AEValueExprComposer.h"

#include "SQLEngine/AETree/AEAnd.h"
#include "SQLEngine/AETree/AEComparison.h"
#include "SQLEngine/AETree/AEExistsPredicate.h"
#include "SQLEngine/AETree/AEInPredicate.h"
#include "SQLEngine/AETree/AELikePredicate.h"
#include "SQLEngine/AETree/AENot.h"
#include "SQLEngine/AETree/AEOr.h"
#include "SQLEngine/AETree/AEQuantifiedComparison.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    AEBooleanExprProcessor::AEBooleanExprProcessor(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    AEBooleanExprProcessor::~AEBooleanExprProcessor() = default;

    void AEBooleanExprProcessor::Process(AEBooleanExpr* in_boolExpr, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_boolExpr && "in_boolExpr");
        AEBooleanExprProcessor processor(std::move(in_queryScope));
        processor.Process(in_boolExpr);
    }

    void AEBooleanExprProcessor::Process(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        in_node->AcceptVisitor(*this);
    }

    void AEBooleanExprProcessor::ProcessBinary(AEBinaryBooleanExprBase* in_node)
    {
        // Chains of AND and OR are walked with a stack of their own, left
        // operand first, so that their length costs no native stack.
        std::vector<AEBooleanExpr*> pending{in_node->GetRightOperand(), in_node->GetLeftOperand()};
        while (!pending.empty())
        {
            AEBooleanExpr* node = pending.back();
            pending.pop_back();
            const AENodeType type = node->GetNodeType();
            if ((AE_NT_BX_AND == type) || (AE_NT_BX_OR == type))
            {
                AEBinaryBooleanExprBase* connective = static_cast<AEBinaryBooleanExprBase*>(node);
                pending.push_back(connective->GetRightOperand());
                pending.push_back(connective->GetLeftOperand());
                continue;
            }
            Process(node);
        }
    }

    void AEBooleanExprProcessor::VisitAnd(AEAnd* in_node) { ProcessBinary(in_node); }

    void AEBooleanExprProcessor::VisitOr(AEOr* in_node) { ProcessBinary(in_node); }

    void AEBooleanExprProcessor::VisitNot(AENot* in_node) { Process(in_node->GetOperand()); }

    void AEBooleanExprProcessor::VisitComparison(AEComparison* in_node)
    {
        AEValueExprComposer::Compose(in_node->GetLeftOperand(), m_queryScope);
        AEValueExprComposer::Compose(in_node->GetRightOperand(), m_queryScope);
    }

    void AEBooleanExprProcessor::VisitInPredicate(AEInPredicate* in_node)
    {
        AEValueExprComposer::Compose(in_node->GetLeftOperand(), m_queryScope);
        AENode* right = in_node->GetRightOperand();
        if (AE_NT_VALUELIST == right->GetNodeType())
        {
            AEValueExprComposer::Compose(static_cast<AEValueList*>(right), m_queryScope);
        }
    }

    void AEBooleanExprProcessor::VisitLikePredicate(AELikePredicate* in_node)
    {
        Support::SharedPtr<AEValueExpr> left = in_node->TakeLeftOperand();
        in_node->SetLeftOperand(AEValueExprComposer::Compose(left.Get(), m_queryScope));
        Support::SharedPtr<AEValueExpr> right = in_node->TakeRightOperand();
        in_node->SetRightOperand(AEValueExprComposer::Compose(right.Get(), m_queryScope));
        if (in_node->HasEscapeCharacter())
        {
            Support::SharedPtr<AEValueExpr> escape = in_node->TakeEscapeCharacter();
            in_node->SetEscapeCharacter(AEValueExprComposer::Compose(escape.Get(), m_queryScope));
        }
    }

    void AEBooleanExprProcessor::VisitNullPredicate(AENullPredicate* in_node)
    {
        AEValueExprComposer::Compose(in_node->GetOperand(), m_queryScope);
    }

    void AEBooleanExprProcessor::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        AEValueExprComposer::Compose(in_node->GetLeftOperand(), m_queryScope);
    }

    void AEBooleanExprProcessor::VisitExistsPredicate(AEExistsPredicate*) {}

    void AEBooleanExprProcessor::DefaultVisit(AENode*) { QR_THROW_INVALID_OPERATION("DefaultVisit"); }
}
}
