// AESearchedDelete: DELETE with a search condition.
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"

#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Represents a DELETE as a table on the left and a search condition on the right. The
        // statement info is built once, during static initialization, and every instance returns a
        // reference to that same object. Clone copies both operands through the copy constructor,
        // then validates the new tree before giving it away.
        const DSI::ExecutedSQLInfo s_searchedDeleteInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_DELETE_WHERE);
    }

    AESearchedDelete::AESearchedDelete(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AEBooleanExpr> in_condition)
        : AESearchedDeleteBase(std::move(in_table), std::move(in_condition))
    {
    }

    AESearchedDelete::AESearchedDelete(const AESearchedDelete& in_other) : AESearchedDeleteBase(in_other)
    {
        // Both operands must be present in the source, as neither is tested for null. The clones
        // need this node as their parent, since upward links must stay inside the new tree.
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
    }

    void AESearchedDelete::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSearchedDelete(this); }

    AESearchedDelete* AESearchedDelete::Clone() const
    {
        Support::AutoPtr<AESearchedDelete> copy(new AESearchedDelete(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        return copy.Detach();
    }

    quarn_wstring AESearchedDelete::GetLogString() const { return quarn_wstring(u"AESearchedDelete"); }

    const DSI::ExecutedSQLInfo& AESearchedDelete::GetExecutedSQLInfo() const { return s_searchedDeleteInfo; }
}
}
