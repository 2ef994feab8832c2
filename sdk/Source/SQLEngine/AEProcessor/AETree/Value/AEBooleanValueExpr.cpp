// AEBooleanValueExpr: a condition used as a BIT value.
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    AEBooleanValueExpr::AEBooleanValueExpr(Support::AutoPtr<AEBooleanExpr> in_condition)
    {
        if (in_condition.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_typeMetadata.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_BIT, false, Support::TDW_BUFFER_OWNED));
        m_condition = std::move(in_condition);
        m_condition->SetParent(this);
    }

    AEBooleanValueExpr::AEBooleanValueExpr(const AEBooleanValueExpr& in_other) : AEValueExpr(in_other)
    {
        if (!in_other.m_condition.IsNull())
        {
            m_condition.Reset(in_other.m_condition->Clone());
            m_condition->SetParent(this);
        }
    }

    AEBooleanValueExpr::~AEBooleanValueExpr() { m_condition.Reset(); }

    void AEBooleanValueExpr::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitBooleanValue(this); }

    AEBooleanValueExpr* AEBooleanValueExpr::Clone() const { return new AEBooleanValueExpr(*this); }

    quarn_wstring AEBooleanValueExpr::GetLogString() const { return quarn_wstring(u"AEBooleanValueExpr"); }

    const AENode* AEBooleanValueExpr::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEBooleanValueExpr*>(this)->GetChild(in_index);
    }

    AENode* AEBooleanValueExpr::GetChild(quarn_uint32 in_index)
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (m_condition.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetChild");
        }
        return m_condition.Get();
    }

    void AEBooleanValueExpr::Validate()
    {
        if (m_condition.IsNull() || m_typeMetadata.IsNull())
        {
            AE_THROW_INVALID_AET();
        }
        AENode::Validate();
    }

    void AEBooleanValueExpr::SetBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_condition)
    {
        if (in_condition.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (in_condition.Get() == m_condition.Get())
        {
            // The held condition handed back: keep it rather than destroy it
            // while it is still in use.
            in_condition.Detach();
            return;
        }
        m_condition = std::move(in_condition);
        m_condition->SetParent(this);
    }
}
}
