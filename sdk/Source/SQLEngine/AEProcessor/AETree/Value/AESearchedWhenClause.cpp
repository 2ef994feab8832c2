// AESearchedWhenClause: WHEN condition THEN value of a searched CASE, which
// reports its THEN result's type.
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Pairs a WHEN condition with its THEN value and passes questions about type and column
    // description on to the THEN operand, so the condition has no say in what the branch reports.
    // The constructor settles once whether a parameter occurs in either half and keeps the answer
    // in m_containsParameter. Clone goes through the copy constructor, which gives the copy
    // operands of its own.
    AESearchedWhenClause::AESearchedWhenClause(Support::AutoPtr<AEBooleanExpr> in_condition,
                                               Support::SharedPtr<AEValueExpr> in_thenResult)
        : AESearchedWhenClauseBase(std::move(in_condition), std::move(in_thenResult))
    {
        // The THEN operand is a value node and can be asked directly. The condition is a boolean
        // expression, so its tree is walked node by node up to the first parameter; the loop body
        // does not run when the THEN side already holds one.
        m_containsParameter = GetRightOperand()->ContainsParameter();
        AETreeWalker walker(GetLeftOperand());
        while (!m_containsParameter && walker.HasMore())
        {
            m_containsParameter = (AE_NT_VX_PARAMETER == walker.GetNext()->GetNodeType());
        }
    }

    AESearchedWhenClause::AESearchedWhenClause(const AESearchedWhenClause& in_other) : AESearchedWhenClauseBase(in_other)
    {
        // Each clone has to be reparented as well, or a walk upwards from it would not arrive at
        // this copy.
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
    }

    void AESearchedWhenClause::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSearchedWhenClause(this); }

    AESearchedWhenClause* AESearchedWhenClause::Clone() const { return new AESearchedWhenClause(*this); }

    quarn_wstring AESearchedWhenClause::GetLogString() const { return quarn_wstring(u"AESearchedWhenClause"); }

    void AESearchedWhenClause::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(GetRightOperand());
    }

    Support::SqlTypeMetadata* AESearchedWhenClause::GetMetadata()
    {
        // A missing THEN operand raises an error that names the method instead of handing the
        // caller a null type.
        if (nullptr == GetRightOperand())
        {
            QR_THROW_INVALID_OPERATION("GetMetadata");
        }
        return GetRightOperand()->GetMetadata();
    }

    DSI::DSIColumnMetadata* AESearchedWhenClause::GetColumnMetadata()
    {
        if (nullptr == GetRightOperand())
        {
            QR_THROW_INVALID_OPERATION("GetColumnMetadata");
        }
        return GetRightOperand()->GetColumnMetadata();
    }
}
}
