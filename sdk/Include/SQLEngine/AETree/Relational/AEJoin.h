// AEJoin: an explicit join of two inputs by a condition: inner, left, right
// or full outer. Its columns are the left input's followed by the right
// input's; a column name resolves in the one input that claims it.
#pragma once

#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    enum AEJoinType : quarn_uint32
    {
        AE_INNER_JOIN = 0,
        AE_LEFT_OUTER_JOIN = 1,
        AE_RIGHT_OUTER_JOIN = 2,
        AE_FULL_OUTER_JOIN = 3
    };

    class AEJoin : public AEBinaryRelationalExpr
    {
    public:
        /// A join whose condition is attached later with SetJoinCond.
        AEJoin(AEJoinType in_joinType, Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right);

        AEJoin(AEJoinType in_joinType, Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right,
               Support::AutoPtr<AEBooleanExpr> in_joinCond);

        ~AEJoin() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEJoin* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_JOIN; }
        quarn_wstring GetLogString() const override;

        /// 0 left, 1 right, 2 the condition (null while absent).
        quarn_uint32 GetChildCount() const override { return 3; }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        /// Both inputs and the condition must be present.
        void Validate() override;

        /// Joins of different types are different joins: the type takes part.
        bool IsEqual(const AENode* in_another) const override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        bool IsBinaryRelationalExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(BinaryRelationalExpr)
        AE_OVERRIDE_DOWNCAST(Join)

        /// A right outer join rescans its left input, every other join its right one.
        void MarkRepeatedlyScannedInputs() override;

        /// Asks both inputs; a name that both claim is ambiguous.
        bool FindQColumn(
            const AEQColumnName& in_qColName,
            bool in_unquotedCaseSensitive,
            bool in_quotedCaseSensitive,
            AEColumnInfo& io_columnInfo) override;

        /// Routes the request to the input that owns the column.
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        AEJoinType GetJoinType() const { return m_joinType; }
        AEBooleanExpr* GetJoinCond() const { return m_joinCond.Get(); }
        void SetJoinCond(Support::AutoPtr<AEBooleanExpr> in_joinCond);
        Support::AutoPtr<AEBooleanExpr> TakeJoinCond();

    private:
        AEJoin(const AEJoin& in_other);

        AERelationalExpr* GetPresentLeft() const;
        AERelationalExpr* GetPresentRight() const;

        AEJoinType m_joinType;
        Support::AutoPtr<AEBooleanExpr> m_joinCond;
    };
}
}
