// AEJoinedTableBuilder: CROSS JOIN, the qualified joins with their ON
// condition, and the ODBC outer-join escape, which builds to the join inside.
#include "SQLEngine/AEBuilder/AEJoinedTableBuilder.h"

#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprRewriter.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Builds join nodes from the parse tree: both operands are built as table references in
        // the current scope, then, for a qualified join, the ON condition. While that condition is
        // built the scope knows the new join as its current join, and a guard puts the earlier one
        // back afterwards. In a scope with a parent, the condition also goes through
        // outer-reference processing before the join takes it over. The outer-join escape only
        // unwraps to the join within.
        bool HasPresentChildren(const PSNonTerminalParseNode& in_node, quarn_uint32 in_count)
        {
            if (in_count != in_node.GetChildCount())
            {
                return false;
            }
            for (quarn_uint32 i = 0; i < in_count; ++i)
            {
                if (IsNull(in_node.GetChild(i)))
                {
                    return false;
                }
            }
            return true;
        }

        AEJoinType JoinTypeOf(PSNonTerminalType in_kind)
        {
            switch (in_kind)
            {
                case PS_NT_INNER_JOIN: return AE_INNER_JOIN;
                case PS_NT_LEFT_OUTER_JOIN: return AE_LEFT_OUTER_JOIN;
                case PS_NT_OUTER_JOIN: return AE_RIGHT_OUTER_JOIN;
                case PS_NT_FULL_OUTER_JOIN: return AE_FULL_OUTER_JOIN;
                // The visitor lets only the four kinds above through to BuildJoin, so this is
                // reached only if a kind is added there and not here.
                default: QR_THROW_INVALID_ARGUMENT();
            }
        }

        /// Clears the scope's current join on every way out of an ON condition.
        class CurrentJoinGuard
        {
        public:
            // The earlier join is read in the initializer list, before the body overwrites it in
            // the scope.
            CurrentJoinGuard(AEQueryScope& in_scope, AEJoin* in_join) : m_scope(in_scope), m_previous(in_scope.GetCurrentJoin())
            {
                m_scope.SetCurrentJoin(in_join);
            }
            // Puts back the earlier join, not simply null, so that a join built inside another
            // join's ON condition does not lose the outer one. Being a destructor, it also runs
            // when building the condition throws.
            ~CurrentJoinGuard() { m_scope.SetCurrentJoin(m_previous); }
            CurrentJoinGuard(const CurrentJoinGuard&) = delete;
            CurrentJoinGuard& operator=(const CurrentJoinGuard&) = delete;

        private:
            // Only borrowed: the scope has to outlive the guard.
            AEQueryScope& m_scope;
            AEJoin* m_previous;
        };
    }

    void AEJoinedTableBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_CROSS_JOIN:
                BuildCrossJoin(in_node);
                return;
            case PS_NT_INNER_JOIN:
            case PS_NT_LEFT_OUTER_JOIN:
            case PS_NT_OUTER_JOIN:
            case PS_NT_FULL_OUTER_JOIN:
                BuildJoin(in_node.GetNonTerminalType(), in_node);
                return;
            case PS_NT_OUTER_JOIN_VT:
                BuildVSOuterJoin(in_node);
                return;
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    void AEJoinedTableBuilder::BuildCrossJoin(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_CROSS_JOIN == in_node.GetNonTerminalType());
        if (!HasPresentChildren(in_node, 2))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AETableRefBuilder builder(GetQueryScope());
        Support::AutoPtr<AERelationalExpr> left = builder.Build(in_node.GetChild(0));
        Support::AutoPtr<AERelationalExpr> right = builder.Build(in_node.GetChild(1));
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AECrossJoin(std::move(left), std::move(right)));
    }

    void AEJoinedTableBuilder::BuildJoin(PSNonTerminalType in_kind, PSNonTerminalParseNode& in_node)
    {
        if (!HasPresentChildren(in_node, 3))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Any outer join marks both operands, not just the side that can be filled with nulls: in
        // `a LEFT OUTER JOIN b` both a and b are flagged.
        const bool isOuter = (PS_NT_INNER_JOIN != in_kind);
        AETableRefBuilder builder(GetQueryScope());
        Support::AutoPtr<AERelationalExpr> left = builder.Build(in_node.GetChild(0));
        // Set before the operand is moved into the join, after which this pointer is empty.
        left->SetIsOuterJoinOperand(isOuter);
        Support::AutoPtr<AERelationalExpr> right = builder.Build(in_node.GetChild(1));
        right->SetIsOuterJoinOperand(isOuter);
        const AEJoinType type = JoinTypeOf(in_kind);
        // The join exists before its condition does, because building the condition needs it as
        // the scope's current join.
        Support::AutoPtr<AEJoin> join(new AEJoin(type, std::move(left), std::move(right)));

        AEQueryScope& scope = *GetQueryScope();
        // Declared outside the block so that it outlives the guard: the current join is already
        // restored when the rewriting below starts.
        Support::AutoPtr<AEBooleanExpr> condition;
        {
            CurrentJoinGuard guard(scope, join.Get());
            AEBooleanExprBuilder conditionBuilder(GetQueryScope());
            condition = conditionBuilder.Build(in_node.GetChild(2));
        }
        // Without a parent scope there is no outer query for the condition to refer to, so the
        // pass is left out.
        if (!scope.HasNoParent())
        {
            AEBooleanExprOuterRefProcessor::Rewrite(condition.Get(), GetQueryScope());
        }
        // The rewriting works on the condition in place and must come before this move, which
        // empties the pointer.
        join->SetJoinCond(std::move(condition));
        m_nodePtr = std::move(join);
    }

    void AEJoinedTableBuilder::BuildVSOuterJoin(PSNonTerminalParseNode& in_node)
    {
        if (!HasPresentChildren(in_node, 1))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // A fresh builder dispatches on the inner node, so its own checks apply there and a node
        // that is no join is refused.
        AEJoinedTableBuilder builder(GetQueryScope());
        m_nodePtr = builder.Build(in_node.GetChild(0));
    }
}
}
