// AECommonTableExprScope: a WITH clause and the query it prefixes.
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    AECommonTableExprScope::AECommonTableExprScope(Support::AutoPtr<AEWithClause> in_withClause,
                                                   Support::AutoPtr<AERelationalExpr> in_relationalExpr,
                                                   quarn_uint32 in_scopeIdentifier)
        : AECommonTableExprScopeBase(std::move(in_withClause), std::move(in_relationalExpr)),
          m_scopeIdentifier(in_scopeIdentifier)
    {
    }

    AECommonTableExprScope::AECommonTableExprScope(const AECommonTableExprScope& in_other)
        : AECommonTableExprScopeBase(in_other), m_scopeIdentifier(in_other.m_scopeIdentifier)
    {
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_leftOperand->SetParent(this);
        Support::AutoPtr<AENode> query(in_other.GetRightOperand()->Clone());
        m_rightOperand.Reset(query.Detach()->GetAsRelationalExpr());
        m_rightOperand->SetParent(this);
    }

    void AECommonTableExprScope::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCommonTableExprScope(this); }

    AECommonTableExprScope* AECommonTableExprScope::Clone() const { return new AECommonTableExprScope(*this); }

    quarn_wstring AECommonTableExprScope::GetLogString() const
    {
        return quarn_wstring(u"AECommonTableExprScope ") + Support::NumberConverter::ConvertUInt32ToWString(m_scopeIdentifier);
    }
}
}
