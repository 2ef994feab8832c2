// AESimpleWhenClause: WHEN value THEN value of a simple CASE, which reports
// its THEN result's type.
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Pairs the value a simple CASE compares with and the result it yields, and lets the THEN
    // operand answer for type and column description. Both halves are value expressions, so the
    // parameter flag is built from their own answers without a tree walk. Clone relies on the copy
    // constructor to produce a branch with its own operands.
    AESimpleWhenClause::AESimpleWhenClause(Support::SharedPtr<AEValueExpr> in_whenValue,
                                           Support::SharedPtr<AEValueExpr> in_thenResult)
        : AEBinaryValueExprBase(std::move(in_whenValue), std::move(in_thenResult))
    {
        // A parameter in either half marks the whole clause; the right operand is asked only when
        // the left one has none.
        m_containsParameter = GetLeftOperand()->ContainsParameter() || GetRightOperand()->ContainsParameter();
    }

    AESimpleWhenClause::AESimpleWhenClause(const AESimpleWhenClause& in_other) : AEBinaryValueExprBase(in_other)
    {
        // The operands are cloned first and then pointed at this node, so that changes below the
        // copy do not reach the operands of in_other.
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
    }

    void AESimpleWhenClause::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSimpleWhenClause(this); }

    AESimpleWhenClause* AESimpleWhenClause::Clone() const { return new AESimpleWhenClause(*this); }

    quarn_wstring AESimpleWhenClause::GetLogString() const { return quarn_wstring(u"AESimpleWhenClause"); }

    void AESimpleWhenClause::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(GetRightOperand());
    }

    Support::SqlTypeMetadata* AESimpleWhenClause::GetMetadata()
    {
        // The THEN operand must be present before it can be asked; without it the call throws
        // rather than returning null.
        if (nullptr == GetRightOperand())
        {
            QR_THROW_INVALID_OPERATION("GetMetadata");
        }
        return GetRightOperand()->GetMetadata();
    }

    DSI::DSIColumnMetadata* AESimpleWhenClause::GetColumnMetadata()
    {
        if (nullptr == GetRightOperand())
        {
            QR_THROW_INVALID_OPERATION("GetColumnMetadata");
        }
        return GetRightOperand()->GetColumnMetadata();
    }
}
}
