// AESelect: the rows of its input for which its condition holds (a WHERE
// clause). Its columns are its input's. The optimizer lifts the condition out
// and puts it back, so a selection is without one only between the two calls.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AESelect : public AEUnaryRelationalExpr
    {
    public:
        /// Takes both over; a null condition is refused.
        AESelect(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEBooleanExpr> in_selectCond);

        ~AESelect() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESelect* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_SELECT; }
        quarn_wstring GetLogString() const override;

        /// 0 the input, 1 the condition (null while taken out).
        quarn_uint32 GetChildCount() const override { return 2; }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSIExtIndexMetadataList* GetIndexes() override;

        AE_OVERRIDE_DOWNCAST(Select)

        AEBooleanExpr* GetSelectCond() const { return m_selectCond.Get(); }

        /// Attaches a condition to a selection that has none.
        void SetSelectCond(Support::AutoPtr<AEBooleanExpr> in_selectCond);

        /// Hands the condition out; its parent link is left as it was.
        Support::AutoPtr<AEBooleanExpr> TakeSelectCond();

    private:
        AESelect(const AESelect& in_other);

        Support::AutoPtr<AEBooleanExpr> m_selectCond;
    };
}
}
