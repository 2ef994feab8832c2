// AETop: the first rows of its input (TOP, LIMIT), optionally after skipping
// some, or a percentage of them. The count and the skip count are value
// expressions evaluated per execution. They are not children: walkers do not
// enter them, so whoever resets or rebinds the tree reaches them here.
#pragma once

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETop : public AEUnaryRelationalExpr
    {
    public:
        /// Skip the first in_skipValueExpr rows, then return in_topValueExpr rows.
        AETop(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_skipValueExpr,
              Support::SharedPtr<AEValueExpr> in_topValueExpr);

        /// Return in_topValueExpr rows, or that percentage of them.
        AETop(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_topValueExpr,
              bool in_isPercent);

        ~AETop() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AETop* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_TOP; }
        quarn_wstring GetLogString() const override;

        /// Tops of other counts, skips or kinds are other tops.
        bool IsEqual(const AENode* in_another) const override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        AE_OVERRIDE_DOWNCAST(Top)

        AEValueExpr* GetTopValueExpr() const { return m_topValueExpr.Get(); }
        AEValueExpr* GetSkipValueExpr() const { return m_skipValueExpr.Get(); }
        bool IsPercent() const { return m_isPercent; }

        /// Installs the new count and hands the old one out.
        Support::SharedPtr<AEValueExpr> ReplaceTopValueExpr(Support::SharedPtr<AEValueExpr> in_expr);

        /// Installs the new skip count and hands the old one (or null) out.
        Support::SharedPtr<AEValueExpr> ReplaceSkipValueExpr(Support::SharedPtr<AEValueExpr> in_expr);

    private:
        AETop(const AETop& in_other);

        Support::SharedPtr<AEValueExpr> m_skipValueExpr;
        Support::SharedPtr<AEValueExpr> m_topValueExpr;
        bool m_isPercent;
    };
}
}
