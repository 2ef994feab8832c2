// AEValueSubQuery: a scalar sub-query.
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include <sqlext.h>

#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEValueSubQuery::AEValueSubQuery(Support::AutoPtr<AERelationalExpr> in_operand, bool in_isCorrelated)
        : AEValueSubQueryBase(std::move(in_operand)), m_isCorrelated(in_isCorrelated)
    {
        AERelationalExpr* query = GetOperand();
        QUARN_ASSERT(query->GetColumnCount() >= 1);
        AESubQuery::MarkQueryInputs(query, m_isCorrelated);
        TakeFirstColumnsType();
    }

    void AEValueSubQuery::TakeFirstColumnsType()
    {
        DSI::IColumn* first = GetOperand()->GetColumn(0);
        m_typeMetadata = AEUtils::CloneMetadata(first->GetMetadata());
        AEUtils::CopyColMetadata(first, m_colMetadata.Get());
        // A sub-query that finds no row is NULL, whatever its column is.
        m_colMetadata->m_nullable = SQL_NULLABLE;
    }

    void AEValueSubQuery::UpdateMetadata(DSIExtDataEngineContext*)
    {
        // The column's type follows a marker's bound type (MAX(?) in the
        // sub-query); a copy of the type it had when prepared would read
        // the value as that type.
        TakeFirstColumnsType();
    }

    AEValueSubQuery::AEValueSubQuery(const AEValueSubQuery& in_other)
        : AEValueSubQueryBase(in_other), m_isCorrelated(in_other.m_isCorrelated)
    {
        QUARN_ASSERT(nullptr != in_other.GetOperand());
        m_operand.Reset(in_other.GetOperand()->Clone());
        m_operand->SetParent(this);
    }

    AEValueSubQuery::~AEValueSubQuery() = default;

    void AEValueSubQuery::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitValueSubQuery(this); }

    AEValueSubQuery* AEValueSubQuery::Clone() const { return new AEValueSubQuery(*this); }

    quarn_wstring AEValueSubQuery::GetLogString() const { return quarn_wstring(u"AEValueSubQuery"); }
}
}
