// AESearchedUpsert: the upsert with a search condition.
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"

#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Represents an upsert with the same three operands as an update: table, SET clauses and
        // search condition. It borrows AESearchedUpdate's helper to give DEFAULT values the
        // metadata of their columns, once at construction and once more on the copy made by Clone.
        // Visitors and the statement info still treat it as a kind of its own.
        const DSI::ExecutedSQLInfo s_searchedUpsertInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_UPSERT);
    }

    AESearchedUpsert::AESearchedUpsert(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                                       Support::AutoPtr<AEBooleanExpr> in_condition)
        : AESearchedUpdateBase(std::move(in_table), std::move(in_setClauses), std::move(in_condition))
    {
        AESearchedUpdate::UpdateDefaultMetadata(GetSetClauses());
    }

    AESearchedUpsert::AESearchedUpsert(const AESearchedUpsert& in_other) : AESearchedUpdateBase(in_other)
    {
        // None of the three operands may be null in the source, as each is cloned without a test.
        SetFirstOperand(Support::AutoPtr<AETable>(in_other.GetFirstOperand()->Clone()));
        SetSecondOperand(Support::AutoPtr<AESetClauseList>(in_other.GetSecondOperand()->Clone()));
        SetThirdOperand(Support::AutoPtr<AEBooleanExpr>(in_other.GetThirdOperand()->Clone()));
    }

    void AESearchedUpsert::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSearchedUpsert(this); }

    AESearchedUpsert* AESearchedUpsert::Clone() const
    {
        // Checked like an UPDATE's copy: its columns must belong to the
        // copy's table before the DEFAULT values can take their types.
        Support::AutoPtr<AESearchedUpsert> copy(new AESearchedUpsert(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        // The constructor's own call does not cover this case: the copy constructor leaves DEFAULT
        // values as they were cloned.
        AESearchedUpdate::UpdateDefaultMetadata(copy->GetSetClauses());
        return copy.Detach();
    }

    quarn_wstring AESearchedUpsert::GetLogString() const { return quarn_wstring(u"AESearchedUpsert"); }

    const DSI::ExecutedSQLInfo& AESearchedUpsert::GetExecutedSQLInfo() const { return s_searchedUpsertInfo; }
}
}
