// AEProcedureCall: the procedure-call statement.
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"

#include "DSI/Core/DSIStatementKinds.h"
#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    // Holds the procedure of a call as its single operand and reports the statement as a call.
    // Copying clones the operand and makes the new node its parent, and Clone runs the clone
    // validator over the result before handing it out.
    AEProcedureCall::AEProcedureCall(Support::AutoPtr<AEProcedure> in_procedure)
        : AEProcedureCallBase(std::move(in_procedure))
    {
    }

    AEProcedureCall::AEProcedureCall(const AEProcedureCall& in_other) : AEProcedureCallBase(in_other)
    {
        QUARN_ASSERT(nullptr != in_other.GetOperand());
        m_operand.Reset(in_other.GetOperand()->Clone());
        m_operand->SetParent(this);
    }

    AEProcedureCall::~AEProcedureCall() = default;

    void AEProcedureCall::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitProcedureCall(this); }

    AEProcedureCall* AEProcedureCall::Clone() const
    {
        // The smart pointer owns the copy while it is checked, so a throw from the validator frees
        // it. Detach then passes ownership to the caller.
        Support::AutoPtr<AEProcedureCall> copy(new AEProcedureCall(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        return copy.Detach();
    }

    quarn_wstring AEProcedureCall::GetLogString() const { return quarn_wstring(u"AEProcedureCall"); }

    const DSI::ExecutedSQLInfo& AEProcedureCall::GetExecutedSQLInfo() const
    {
        // Built on the first call and shared by all instances afterwards, so the returned
        // reference stays valid after this node is gone.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_CALL);
        return s_info;
    }
}
}
