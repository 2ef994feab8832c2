// AEQuery: the statement of a SELECT.
#include "SQLEngine/AETree/Statement/AEQuery.h"

#include "DSI/Core/DSIStatementKinds.h"
#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Acts as the root of a SELECT and leaves most of the work to its one operand, the query
    // operation. Validation and result column metadata are both passed down to that operand, and
    // both throw if it is missing. Copying clones the operand, and Clone has the new tree checked
    // before releasing it to the caller.
    AEQuery::AEQuery(Support::AutoPtr<AEQueryOperation> in_operand) : AEQueryBase(std::move(in_operand)) {}

    AEQuery::AEQuery(const AEQuery& in_other) : AEQueryBase(in_other)
    {
        QUARN_ASSERT(nullptr != in_other.GetOperand());
        // The cast is not checked at run time: it relies on a clone being of the same kind as its
        // source.
        m_operand.Reset(static_cast<AEQueryOperation*>(in_other.GetOperand()->Clone()));
        m_operand->SetParent(this);
    }

    AEQuery::~AEQuery() = default;

    void AEQuery::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitQuery(this); }

    AEQuery* AEQuery::Clone() const
    {
        Support::AutoPtr<AEQuery> copy(new AEQuery(*this));
        AECloneValidator validator;
        // This checks the copy as a clone; it does not call the Validate method below.
        validator.Validate(copy.Get());
        return copy.Detach();
    }

    quarn_wstring AEQuery::GetLogString() const { return quarn_wstring(u"AEQuery"); }

    void AEQuery::Validate()
    {
        AEQueryOperation* operand = GetOperand();
        if (nullptr == operand)
        {
            AE_THROW_INVALID_AET();
        }
        operand->Validate();
    }

    const DSI::ExecutedSQLInfo& AEQuery::GetExecutedSQLInfo() const
    {
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_SELECT_CURSOR);
        return s_info;
    }

    Support::AutoPtr<DSI::DSIResultSetColumns> AEQuery::CreateResultSetColumns()
    {
        AEQueryOperation* operand = GetOperand();
        if (nullptr == operand)
        {
            AE_THROW_INVALID_AET();
        }
        // The columns are described from the operand alone, and the caller owns the returned
        // object.
        return AEMetadataUtils::CreateRelationalColumnMetadata(operand);
    }
}
}
