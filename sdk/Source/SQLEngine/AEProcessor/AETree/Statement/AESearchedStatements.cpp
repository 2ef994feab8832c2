// AESearchedDelete, AESearchedUpdate and AESearchedUpsert: the searched DML
// statements.
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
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
        // Implements the three data-changing statements that carry a search condition. Each has a
        // table and a condition, and the update and upsert have a list of SET clauses between
        // them. A DEFAULT value has no type of its own to go by, so the update and upsert give it
        // the metadata of the column it is assigned to, both at construction and after cloning.
        // Each Clone makes a deep copy, validates it and only then releases it. The statement
        // infos are built once and shared by all instances of their kind.
        const DSI::ExecutedSQLInfo s_searchedDeleteInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_DELETE_WHERE);
        const DSI::ExecutedSQLInfo s_searchedUpdateInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_UPDATE_WHERE);
        const DSI::ExecutedSQLInfo s_searchedUpsertInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_UPSERT);
    }

    AESearchedDelete::AESearchedDelete(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AEBooleanExpr> in_condition)
        : AESearchedDeleteBase(std::move(in_table), std::move(in_condition))
    {
    }

    AESearchedDelete::AESearchedDelete(const AESearchedDelete& in_other) : AESearchedDeleteBase(in_other)
    {
        // Table and condition are dereferenced without a null test, so a statement can be copied
        // only when it has both. The new parent is set by hand because the operands are replaced
        // directly.
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
    }

    void AESearchedDelete::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSearchedDelete(this); }

    AESearchedDelete* AESearchedDelete::Clone() const
    {
        // Until Detach, the copy belongs to the smart pointer and is freed if validation throws.
        Support::AutoPtr<AESearchedDelete> copy(new AESearchedDelete(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        return copy.Detach();
    }

    quarn_wstring AESearchedDelete::GetLogString() const { return quarn_wstring(u"AESearchedDelete"); }

    const DSI::ExecutedSQLInfo& AESearchedDelete::GetExecutedSQLInfo() const { return s_searchedDeleteInfo; }

    AESearchedUpdate::AESearchedUpdate(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                                       Support::AutoPtr<AEBooleanExpr> in_condition)
        : AESearchedUpdateBase(std::move(in_table), std::move(in_setClauses), std::move(in_condition))
    {
        // The clauses are read back from the operand, since in_setClauses was emptied by the move
        // into the base.
        UpdateDefaultMetadata(GetSetClauses());
    }

    // DEFAULT values are not re-pointed here. Clone does that after validation, so code that calls
    // this constructor directly has to do it as well.
    AESearchedUpdate::AESearchedUpdate(const AESearchedUpdate& in_other) : AESearchedUpdateBase(in_other)
    {
        SetFirstOperand(Support::AutoPtr<AETable>(in_other.GetFirstOperand()->Clone()));
        SetSecondOperand(Support::AutoPtr<AESetClauseList>(in_other.GetSecondOperand()->Clone()));
        SetThirdOperand(Support::AutoPtr<AEBooleanExpr>(in_other.GetThirdOperand()->Clone()));
    }

    // Works only on the list it is given, which lets Clone apply it to the copy and
    // AESearchedUpsert use it too. For SET a = DEFAULT, b = 5 the first value takes the metadata
    // of a, and the second is skipped because it is not a DEFAULT node. An empty list passes
    // through unchanged.
    void AESearchedUpdate::UpdateDefaultMetadata(AESetClauseList* io_setClauses)
    {
        QUARN_ASSERT(io_setClauses);
        for (quarn_uint32 i = 0; i < io_setClauses->GetChildCount(); ++i)
        {
            AESetClause* clause = io_setClauses->GetClause(i);
            // The two children are the column and its value; both are used below without further
            // tests.
            QUARN_ASSERT(clause && (2 == clause->GetChildCount()));
            AEValueExpr* value = clause->GetValue();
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
        return copy.Detach();
    }

    quarn_wstring AESearchedUpdate::GetLogString() const { return quarn_wstring(u"AESearchedUpdate"); }

    const DSI::ExecutedSQLInfo& AESearchedUpdate::GetExecutedSQLInfo() const { return s_searchedUpdateInfo; }

    AESearchedUpsert::AESearchedUpsert(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                                       Support::AutoPtr<AEBooleanExpr> in_condition)
        : AESearchedUpdateBase(std::move(in_table), std::move(in_setClauses), std::move(in_condition))
    {
        // The upsert shares its base class with AESearchedUpdate but does not derive from it,
        // hence the qualified call to the same helper.
        AESearchedUpdate::UpdateDefaultMetadata(GetSetClauses());
    }

    AESearchedUpsert::AESearchedUpsert(const AESearchedUpsert& in_other) : AESearchedUpdateBase(in_other)
    {
        // Each temporary smart pointer owns its clone until the setter takes it over. All three
        // operands of the source must be present.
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
        AESearchedUpdate::UpdateDefaultMetadata(copy->GetSetClauses());
        return copy.Detach();
    }

    quarn_wstring AESearchedUpsert::GetLogString() const { return quarn_wstring(u"AESearchedUpsert"); }

    const DSI::ExecutedSQLInfo& AESearchedUpsert::GetExecutedSQLInfo() const { return s_searchedUpsertInfo; }
}
}
