// AESelect: the selection by a search condition.
#include "SQLEngine/AETree/Relational/AESelect.h"

#include "SQLEngine/AETree/AENodePtr.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Filters the rows of one operand by a boolean condition and leaves the columns alone: column
    // and index requests go straight to the operand. The node owns the condition and is its
    // parent, and it shows operand and condition to tree walks as children 0 and 1.
    AESelect::AESelect(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEBooleanExpr> in_selectCond)
        : AEUnaryRelationalExpr(std::move(in_operand)), m_selectCond(std::move(in_selectCond))
    {
        if (m_selectCond.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_selectCond->SetParent(this);
    }

    AESelect::AESelect(const AESelect& in_other) : AEUnaryRelationalExpr(in_other)
    {
        // Tested before the clone dereferences it; a node without a condition cannot be copied.
        if (in_other.m_selectCond.IsNull())
        {
            AE_THROW_INVALID_AET();
        }
        m_selectCond.Reset(in_other.m_selectCond->Clone());
        m_selectCond->SetParent(this);
    }

    AESelect::~AESelect() = default;

    void AESelect::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSelect(this); }

    AESelect* AESelect::Clone() const { return new AESelect(*this); }

    quarn_wstring AESelect::GetLogString() const { return quarn_wstring(u"AESelect"); }

    const AENode* AESelect::GetChild(quarn_uint32 in_index) const
    {
        // The cast selects the non-const overload, so the child order is written once; without it
        // this method would call itself forever.
        return const_cast<AESelect*>(this)->GetChild(in_index);
    }

    AENode* AESelect::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return GetOperand();
            // The index stays valid while no condition is held; the caller then gets null, so
            // walkers have to test the child.
            case 1: return m_selectCond.Get();
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    quarn_uint16 AESelect::GetColumnCount() { return GetPresentOperand()->GetColumnCount(); }

    DSI::IColumn* AESelect::GetColumn(quarn_uint16 in_column) { return GetPresentOperand()->GetColumn(in_column); }

    DSIExtIndexMetadataList* AESelect::GetIndexes() { return GetPresentOperand()->GetIndexes(); }

    void AESelect::SetSelectCond(Support::AutoPtr<AEBooleanExpr> in_selectCond)
    {
        detail::AttachToPlace(this, m_selectCond, std::move(in_selectCond), "SetSelectCond");
    }

    Support::AutoPtr<AEBooleanExpr> AESelect::TakeSelectCond() { return detail::TakeFromPlace(m_selectCond, "TakeSelectCond"); }
}
}
