// AEBooleanExprBuilder: AND, OR and NOT trees over predicates, and the WHERE
// clause around a condition.
#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"

#include "SQLEngine/AEBuilder/AEPredicateBuilders.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Turns the condition part of a parse tree into a tree of boolean expressions. BuildBinary
        // walks AND and OR with its own stack and asks BuildOperand for whatever lies below them;
        // BuildOperand chooses a predicate builder by non-terminal type, or BuildNot for NOT. A
        // visit leaves its result in m_nodePtr, and nested builders hand theirs over through
        // Build. All of them work on the same query scope, and a node of unexpected shape raises
        // an invalid-parse-tree exception. AEWhereSearchCondBuilder only unwraps the WHERE clause
        // and delegates its condition.
        bool IsConnective(PSParseNode* in_node)
        {
            return (PS_DT_PARENT == in_node->GetDataType()) &&
                   ((PS_NT_AND == in_node->GetNonTerminalType()) || (PS_NT_OR == in_node->GetNonTerminalType()));
        }

        bool IsAnd(PSParseNode* in_node)
        {
            return (PS_DT_PARENT == in_node->GetDataType()) && (PS_NT_AND == in_node->GetNonTerminalType());
        }

        template <typename B>
        Support::AutoPtr<AEBooleanExpr> BuildWith(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_node)
        {
            B builder(in_scope);
            return builder.Build(in_node);
        }
    }

    // AND and OR must not take the default branch: BuildOperand gives them to a new builder, whose
    // visit would arrive here again and never end.
    void AEBooleanExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_AND:
            case PS_NT_OR:
                BuildBinary(&in_node);
                return;
            default:
                m_nodePtr = BuildOperand(&in_node);
                return;
        }
    }

    Support::AutoPtr<AEBooleanExpr> AEBooleanExprBuilder::BuildOperand(PSParseNode* in_node)
    {
        // Literals, identifiers and null nodes are refused here, before the non-terminal type is
        // read.
        if (PS_DT_PARENT != in_node->GetDataType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        switch (in_node->GetNonTerminalType())
        {
            case PS_NT_AND:
            case PS_NT_OR:
            {
                AEBooleanExprBuilder builder(scope);
                return builder.Build(in_node);
            }
            case PS_NT_NOT:
            {
                // BuildNot delivers through m_nodePtr, so the result is moved out again for the
                // caller. BuildBinary can call this in mid-walk because it keeps its partial
                // results in its frames and sets m_nodePtr only at the end.
                BuildNot(in_node);
                return std::move(m_nodePtr);
            }
            case PS_NT_EQUALS_OP:
            case PS_NT_NOT_EQUALS_OP:
            case PS_NT_GREATER_THAN_OP:
            case PS_NT_GREATER_THAN_OR_EQUALS_OP:
            case PS_NT_LESS_THAN_OP:
            case PS_NT_LESS_THAN_OR_EQUALS_OP:
                return BuildWith<AEComparisonPredicateBuilder>(scope, in_node);
            case PS_NT_BETWEEN:
                return BuildWith<AEBetweenPredicateBuilder>(scope, in_node);
            case PS_NT_QUANTIFIED_COMPARISON_PREDICATE:
                return BuildWith<AEQuantifiedComparisonPredicateBuilder>(scope, in_node);
            case PS_NT_IN:
                return BuildWith<AEInPredicateBuilder>(scope, in_node);
            case PS_NT_LIKE:
                return BuildWith<AELikePredicateBuilder>(scope, in_node);
            case PS_NT_NULL:
                return BuildWith<AENullPredicateBuilder>(scope, in_node);
            case PS_NT_EXISTS:
                return BuildWith<AEExistsPredicateBuilder>(scope, in_node);
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    void AEBooleanExprBuilder::BuildBinary(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        // The connectives are walked with a stack of their own, so a chain of
        // thousands of terms needs one native frame per predicate only.  Each
        // connective builds its operands in the order, and lands them in the
        // places, that make chains of AND lean to the right.
        struct Frame
        {
            PSParseNode* m_node;
            // 0: no operand started; 1: the first is being built; 2: the second is being built.
            int m_stage;
            // True when the left child is an AND; the right child is then built first and becomes
            // the left operand.
            bool m_rightFirst;
            Support::AutoPtr<AEBooleanExpr> m_first;
        };
        std::vector<Frame> stack;
        // Holds the subtree finished last, until the frame on top of the stack collects it.
        Support::AutoPtr<AEBooleanExpr> result;

        // A connective is only pushed, and its result appears once its own frame is done; anything
        // else is built at once. Either way, result is filled by the time the waiting frame is on
        // top again.
        auto enter = [&](PSParseNode* in_child) -> bool {
            if (IsConnective(in_child))
            {
                stack.push_back(Frame{in_child, 0, false, Support::AutoPtr<AEBooleanExpr>()});
                return true;
            }
            result = BuildOperand(in_child);
            return false;
        };

        enter(in_node);
        while (!stack.empty())
        {
            // This reference dies as soon as enter pushes, since the vector may move its frames.
            // Every change to the frame is therefore made before enter, and the loop continues
            // right after it.
            Frame& frame = stack.back();
            PSParseNode* node = frame.m_node;
            if (0 == frame.m_stage)
            {
                if ((2 != node->GetChildCount()) || IsNull(node->GetChild(0)) || IsNull(node->GetChild(1)))
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                // For (A AND B) AND C the left child is an AND, so C is built first and the result
                // is AND(C, AND(A, B)). A AND (B AND C) already leans right and keeps its order.
                // The test looks only at the child, so (A AND B) OR C becomes OR(C, AND(A, B)).
                frame.m_rightFirst = IsAnd(node->GetChild(0));
                frame.m_stage = 1;
                enter(node->GetChild(frame.m_rightFirst ? 1 : 0));
                continue;
            }
            if (1 == frame.m_stage)
            {
                frame.m_first = std::move(result);
                frame.m_stage = 2;
                enter(node->GetChild(frame.m_rightFirst ? 0 : 1));
                continue;
            }
            Support::AutoPtr<AEBooleanExpr> first = std::move(frame.m_first);
            Support::AutoPtr<AEBooleanExpr> second = std::move(result);
            const bool isAnd = (PS_NT_AND == node->GetNonTerminalType());
            QUARN_ASSERT(isAnd || PS_NT_OR == node->GetNonTerminalType());
            // With an AND on both sides, swapping alone would give AND(AND(C, D), AND(A, B)),
            // which still has an AND on the left. The node type tests on the built operands also
            // justify the cast below.
            if (isAnd && frame.m_rightFirst && IsAnd(node->GetChild(1)) && (AE_NT_BX_AND == first->GetNodeType()) &&
                (AE_NT_BX_AND == second->GetNodeType()))
            {
                // (A AND B) AND (C AND D): AND(D, AND(C, AND(A, B))).
                AEAnd* right = static_cast<AEAnd*>(first.Get());
                Support::AutoPtr<AEBooleanExpr> rightLeft = right->TakeLeftOperand();
                Support::AutoPtr<AEBooleanExpr> rightRight = right->TakeRightOperand();
                Support::AutoPtr<AEBooleanExpr> inner(new AEAnd(std::move(rightLeft), std::move(second)));
                // This assignment frees the emptied AND that right points to, so both its operands
                // must have been taken before, and right must not be used afterwards.
                first = std::move(rightRight);
                second = std::move(inner);
            }
            // The frame is gone from here on; what is still needed was moved or copied into
            // locals.
            stack.pop_back();
            if (isAnd)
            {
                result.Reset(new AEAnd(std::move(first), std::move(second)));
            }
            else
            {
                result.Reset(new AEOr(std::move(first), std::move(second)));
            }
        }
        m_nodePtr = std::move(result);
    }

    // Requires exactly one child that is present. The operand gets a builder of its own, so nested
    // NOTs use native stack for each level, unlike chains of AND and OR.
    void AEBooleanExprBuilder::BuildNot(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_NT_NOT == in_node->GetNonTerminalType());
        if ((1 != in_node->GetChildCount()) || IsNull(in_node->GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEBooleanExprBuilder builder(GetQueryScope());
        Support::AutoPtr<AEBooleanExpr> operand = builder.Build(in_node->GetChild(0));
        m_nodePtr.Reset(new AENot(std::move(operand)));
    }

    void AEWhereSearchCondBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_WHERE_CLAUSE != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        if ((1 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // The general builder is used, so the condition may be a single predicate as well as a
        // tree of connectives.
        AEBooleanExprBuilder builder(GetQueryScope());
        m_nodePtr = builder.Build(in_node.GetChild(0));
    }
}
}
