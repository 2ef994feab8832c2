// AEBooleanExprOuterRefProcessor: every value operand of a sub-query's
// condition checked for references to enclosing queries that aggregate.
#include "SQLEngine/AEBuilder/AEValueExprOuterRefProcessor.h"

#include "SQLEngine/AETree/AEAnd.h"
#include "SQLEngine/AETree/AEComparison.h"
#include "SQLEngine/AETree/AEExistsPredicate.h"
#include "SQLEngine/AETree/AEInPredicate.h"
#include "SQLEngine/AETree/AELikePredicate.h"
#include "SQLEngine/AETree/AENot.h"
#include "SQLEngine/AETree/AEOr.h"
#include "SQLEngine/AETree/AEQuantifiedComparison.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/QuarnAssert.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    AEBooleanExprOuterRefProcessor::AEBooleanExprOuterRefProcessor(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    AEBooleanExprOuterRefProcessor::~AEBooleanExprOuterRefProcessor() = default;

    void AEBooleanExprOuterRefProcessor::Process(AEBooleanExpr* in_boolExpr, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_boolExpr && "in_boolExpr");
        AEBooleanExprOuterRefProcessor processor(std::move(in_queryScope));
        processor.Process(in_boolExpr);
    }

    void AEBooleanExprOuterRefProcessor::Process(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        in_node->AcceptVisitor(*this);
    }

    void AEBooleanExprOuterRefProcessor::ProcessBinary(AEBinaryBooleanExprBase* in_node)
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

    void AEBooleanExprOuterRefProcessor::VisitAnd(AEAnd* in_node) { ProcessBinary(in_node); }

    void AEBooleanExprOuterRefProcessor::VisitOr(AEOr* in_node) { ProcessBinary(in_node); }

    void AEBooleanExprOuterRefProcessor::VisitNot(AENot* in_node) { Process(in_node->GetOperand()); }

    void AEBooleanExprOuterRefProcessor::VisitComparison(AEComparison* in_node)
    {
        AEValueExprOuterRefProcessor::Process(in_node->GetLeftOperand(), m_queryScope);
        AEValueExprOuterRefProcessor::Process(in_node->GetRightOperand(), m_queryScope);
    }

    void AEBooleanExprOuterRefProcessor::VisitInPredicate(AEInPredicate* in_node)
    {
        AEValueExprOuterRefProcessor::Process(in_node->GetLeftOperand(), m_queryScope);
        AENode* right = in_node->GetRightOperand();
        if (AE_NT_VALUELIST == right->GetNodeType())
        {
            AEValueExprOuterRefProcessor::Process(static_cast<AEValueList*>(right), m_queryScope);
        }
    }

    void AEBooleanExprOuterRefProcessor::VisitLikePredicate(AELikePredicate* in_node)
    {
        Support::SharedPtr<AEValueExpr> left = in_node->TakeLeftOperand();
        in_node->SetLeftOperand(AEValueExprOuterRefProcessor::Process(left.Get(), m_queryScope));
        Support::SharedPtr<AEValueExpr> right = in_node->TakeRightOperand();
        in_node->SetRightOperand(AEValueExprOuterRefProcessor::Process(right.Get(), m_queryScope));
        if (in_node->HasEscapeCharacter())
        {
            Support::SharedPtr<AEValueExpr> escape = in_node->TakeEscapeCharacter();
            in_node->SetEscapeCharacter(AEValueExprOuterRefProcessor::Process(escape.Get(), m_queryScope));
        }
    }

    void AEBooleanExprOuterRefProcessor::VisitNullPredicate(AENullPredicate* in_node)
    {
        AEValueExprOuterRefProcessor::Process(in_node->GetOperand(), m_queryScope);
    }

    void AEBooleanExprOuterRefProcessor::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        AEValueExprOuterRefProcessor::Process(in_node->GetLeftOperand(), m_queryScope);
    }

    void AEBooleanExprOuterRefProcessor::VisitExistsPredicate(AEExistsPredicate*) {}

    void AEBooleanExprOuterRefProcessor::DefaultVisit(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        QR_THROW(QRSqlErrorException(QR_ERR_NON_GROUPING_COL,
                                     Support::LocalizableStringVecBuilder(1).AddParameter(in_node->GetLogString()).GetParameters()));
    }
}
}
