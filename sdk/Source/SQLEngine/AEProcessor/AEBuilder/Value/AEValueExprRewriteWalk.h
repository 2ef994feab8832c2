// The walks that the grouping composer and the outer-reference processor
// share: both rewrite a value expression in place, trying an operand as a
// whole before its parts.  What an expression is matched against, and what a
// column or an aggregate becomes, stays with each of them.  Internal to their
// sources.
#pragma once

#include "SQLEngine/AETree/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/AEValueExpr.h"
#include "SQLEngine/AETree/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/ThreadSafeSharedObject.h"

#include <utility>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
namespace ValueExprRewrite
{
    inline bool IsArithmeticNode(const AEValueExpr* in_node)
    {
        switch (in_node->GetNodeType())
        {
            case AE_NT_VX_ADD:
            case AE_NT_VX_SUBTRACT:
            case AE_NT_VX_MULTIPLY:
            case AE_NT_VX_DIVIDE:
                return true;
            default:
                return false;
        }
    }

    [[noreturn]] inline void RaiseNonGrouping(const quarn_wstring& in_text)
    {
        QR_THROW(QRSqlErrorException(QR_ERR_NON_GROUPING_COL,
                                     Support::LocalizableStringVecBuilder(1).AddParameter(in_text).GetParameters()));
    }

    /// Rewrites every element of a non-empty list with in_rewrite
    /// (AEValueExpr* -> SharedPtr<AEValueExpr>), replacing those that change.
    template <typename Rewrite>
    void RewriteElements(AEValueList* in_valueList, Rewrite&& in_rewrite)
    {
        for (quarn_uint32 i = 0; i < in_valueList->GetChildCount(); ++i)
        {
            AEValueExpr* element = in_valueList->GetChild(i)->GetAsValueExpr();
            Support::SharedPtr<AEValueExpr> rewritten = in_rewrite(element);
            if (rewritten.Get() != element)
            {
                in_valueList->ReplaceNode(i, std::move(rewritten));
            }
        }
    }

    /// Rewrites both operands of in_node.  A chain of arithmetic such as
    /// a + b + c + ... is walked with a stack of its own, left operand first,
    /// so that its length costs no native stack; every arithmetic operand is
    /// first offered whole to in_tryWhole (AEValueExpr*, SharedPtr& out ->
    /// bool) and only walked into when that declines; any other operand is
    /// rewritten by in_rewrite (AEValueExpr* -> SharedPtr<AEValueExpr>).
    template <typename TryWhole, typename Rewrite>
    void RewriteBinaryOperands(AEBinaryValueExprBase* in_node, TryWhole&& in_tryWhole, Rewrite&& in_rewrite)
    {
        struct Frame
        {
            AEBinaryValueExprBase* m_node;
            int m_side;
        };
        std::vector<Frame> stack{Frame{in_node, 0}};
        while (!stack.empty())
        {
            if (2 == stack.back().m_side)
            {
                stack.pop_back();
                continue;
            }
            AEBinaryValueExprBase* node = stack.back().m_node;
            const bool isLeft = (0 == stack.back().m_side);
            ++stack.back().m_side;
            AEValueExpr* operand = isLeft ? node->GetLeftOperand() : node->GetRightOperand();
            Support::SharedPtr<AEValueExpr> replacement;
            if (IsArithmeticNode(operand))
            {
                if (!in_tryWhole(operand, replacement))
                {
                    stack.push_back(Frame{static_cast<AEBinaryValueExprBase*>(operand), 0});
                    continue;
                }
            }
            else
            {
                replacement = in_rewrite(operand);
            }
            if (replacement.Get() == operand)
            {
                continue;
            }
            if (isLeft)
            {
                node->TakeLeftOperand();
                node->SetLeftOperand(std::move(replacement));
            }
            else
            {
                node->TakeRightOperand();
                node->SetRightOperand(std::move(replacement));
            }
        }
    }

    /// Rewrites the operand of in_node by in_rewrite.
    template <typename Rewrite>
    void RewriteUnaryOperand(AEUnaryValueExprBase* in_node, Rewrite&& in_rewrite)
    {
        Support::SharedPtr<AEValueExpr> operand = in_rewrite(in_node->GetOperand());
        in_node->TakeOperand();
        in_node->SetOperand(std::move(operand));
    }
}
}
}
