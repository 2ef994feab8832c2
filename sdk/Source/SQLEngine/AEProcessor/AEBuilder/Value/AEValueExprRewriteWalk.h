// The walks that the grouping composer and the outer-reference processor
// share: both rewrite a value expression in place, trying an operand as a
// whole before its parts.  What an expression is matched against, and what a
// column or an aggregate becomes, stays with each of them.  Internal to their
// sources.
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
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

    /// Whether the rewrite walks into in_node with a stack of its own: a
    /// binary arithmetic node or a negation.
    inline bool IsWalkedNode(const AEValueExpr* in_node)
    {
        return IsArithmeticNode(in_node) || (AE_NT_VX_NEGATE == in_node->GetNodeType());
    }

    /// A negation or a rename has one operand; the other nodes the walk
    /// goes through have two.
    inline bool HasOneOperand(const AEValueExpr* in_node)
    {
        return (AE_NT_VX_NEGATE == in_node->GetNodeType()) || (AE_NT_VX_RENAME == in_node->GetNodeType());
    }

    /// Rewrites the operands of in_node (a node of two operands, a negation
    /// or a rename).  Arithmetic and signs below it, such as a + b + c + ...
    /// or 1 - (-(1 - (-( ... )))), are walked with a stack of their own, left
    /// operand first, so that their depth costs no native stack; every such
    /// operand is first offered whole to in_tryWhole (AEValueExpr*,
    /// SharedPtr& out -> bool) and only walked into when that declines; any
    /// other operand is rewritten by in_rewrite (AEValueExpr* ->
    /// SharedPtr<AEValueExpr>).  An operand is replaced only when its
    /// rewrite differs from it.
    template <typename TryWhole, typename Rewrite>
    void RewriteOperands(AEValueExpr* in_node, TryWhole&& in_tryWhole, Rewrite&& in_rewrite)
    {
        struct Frame
        {
            AEValueExpr* m_node;
            int m_next;
        };
        std::vector<Frame> stack{Frame{in_node, 0}};
        while (!stack.empty())
        {
            AEValueExpr* node = stack.back().m_node;
            const bool unary = HasOneOperand(node);
            const int index = stack.back().m_next;
            if ((unary ? 1 : 2) == index)
            {
                stack.pop_back();
                continue;
            }
            ++stack.back().m_next;
            AEValueExpr* operand = unary ? static_cast<AEUnaryValueExprBase*>(node)->GetOperand()
                                   : (0 == index) ? static_cast<AEBinaryValueExprBase*>(node)->GetLeftOperand()
                                                  : static_cast<AEBinaryValueExprBase*>(node)->GetRightOperand();
            Support::SharedPtr<AEValueExpr> replacement;
            if (IsWalkedNode(operand))
            {
                if (!in_tryWhole(operand, replacement))
                {
                    stack.push_back(Frame{operand, 0});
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
            if (unary)
            {
                AEUnaryValueExprBase* parent = static_cast<AEUnaryValueExprBase*>(node);
                parent->TakeOperand();
                parent->SetOperand(std::move(replacement));
            }
            else if (0 == index)
            {
                AEBinaryValueExprBase* parent = static_cast<AEBinaryValueExprBase*>(node);
                parent->TakeLeftOperand();
                parent->SetLeftOperand(std::move(replacement));
            }
            else
            {
                AEBinaryValueExprBase* parent = static_cast<AEBinaryValueExprBase*>(node);
                parent->TakeRightOperand();
                parent->SetRightOperand(std::move(replacement));
            }
        }
    }
}
}
}
