// AESearchedUpdate: UPDATE with a search condition and its SET list.
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"

#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Represents an UPDATE as a table, a list of SET clauses and a search condition. Each
        // DEFAULT in the list borrows the metadata of its target column, so that link is set when
        // the statement is built and set again when it is cloned. Clone copies, validates,
        // re-points the DEFAULT values and then hands the copy over, in that order.
        const DSI::ExecutedSQLInfo s_searchedUpdateInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_UPDATE_WHERE);
    }

    AESearchedUpdate::AESearchedUpdate(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                                       Support::AutoPtr<AEBooleanExpr> in_condition)
        : AESearchedUpdateBase(std::move(in_table), std::move(in_setClauses), std::move(in_condition))
    {
        // This has to wait until the base holds the list, because the parameter is empty after the
        // move.
        UpdateDefaultMetadata(GetSetClauses());
    }

    AESearchedUpdate::AESearchedUpdate(const AESearchedUpdate& in_other) : AESearchedUpdateBase(in_other)
    {
        // The copies are deep, so the new statement shares no operand nodes with the source. A
        // DEFAULT among them keeps the source's column metadata until Clone corrects it.
        SetFirstOperand(Support::AutoPtr<AETable>(in_other.GetFirstOperand()->Clone()));
        SetSecondOperand(Support::AutoPtr<AESetClauseList>(in_other.GetSecondOperand()->Clone()));
        SetThirdOperand(Support::AutoPtr<AEBooleanExpr>(in_other.GetThirdOperand()->Clone()));
    }

    void AESearchedUpdate::UpdateDefaultMetadata(AESetClauseList* io_setClauses)
    {
        QUARN_ASSERT(io_setClauses);
        for (quarn_uint32 i = 0; i < io_setClauses->GetChildCount(); ++i)
        {
            AESetClause* clause = io_setClauses->GetClause(i);
            QUARN_ASSERT(clause && (2 == clause->GetChildCount()));
            AEValueExpr* value = clause->GetValue();
            // Other values carry metadata of their own and are left alone: in SET a = 1, b =
            // DEFAULT only the second clause is touched.
            if (AE_NT_VX_DEFAULT == value->GetNodeType())
            {
                value->GetAsDefault()->SetMetadata(clause->GetColumn()->GetMetadata());
            }
        }
    }

    void AESearchedUpdate::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSearchedUpdate(this); }

    AESearchedUpdate* AESearchedUpdate::Clone() const
    {
        Support::AutoPtr<AESearchedUpdate> copy(new AESearchedUpdate(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        // The copied DEFAULT values still point at the source's column types,
        // which may go with the source: point them at the copy's own.
        UpdateDefaultMetadata(copy->GetSetClauses());
        // Ownership passes to the caller only here, so a throw in any earlier step frees the copy.
        return copy.Detach();
    }

    quarn_wstring AESearchedUpdate::GetLogString() const { return quarn_wstring(u"AESearchedUpdate"); }

    const DSI::ExecutedSQLInfo& AESearchedUpdate::GetExecutedSQLInfo() const { return s_searchedUpdateInfo; }
}
}
