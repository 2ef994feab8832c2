// AECommonTableExpr: a FROM-clause reference to a common table expression.
#include "SQLEngine/AETree/Relational/AECommonTableExpr.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    AECommonTableExpr::AECommonTableExpr(const AEWithClause::CTERef& in_reference) : m_reference(in_reference)
    {
        m_dataNeeded.assign(GetReferenced()->GetColumnCount(), false);
    }

    AENamedRelationalExpr* AECommonTableExpr::GetReferenced() const
    {
        if ((nullptr == m_reference.m_withClause) || (m_reference.m_index >= m_reference.m_withClause->GetChildCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_reference.m_withClause->GetCommonTableExpression(m_reference.m_index);
    }

    void AECommonTableExpr::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCommonTableExpr(this); }

    AECommonTableExpr* AECommonTableExpr::Clone() const { return new AECommonTableExpr(*this); }

    quarn_wstring AECommonTableExpr::GetLogString() const
    {
        quarn_wstring name;
        const_cast<AECommonTableExpr*>(this)->GetTableName(name);
        quarn_wstring cteName;
        GetReferenced()->GetTableName(cteName);
        quarn_wstring quoted;
        for (quarn_int32 i = 0; i < cteName.GetLength(); ++i)
        {
            const quarn_wstring unit = cteName.Substr(i, 1);
            quoted += unit;
            if (quarn_wstring(u"\"") == unit)
            {
                quoted += unit;
            }
        }
        return quarn_wstring(u"AECommonTableExpr: ") + name + quarn_wstring(u" (CTE=\"") + quoted +
               quarn_wstring(u"\" Scope=") + Support::NumberConverter::ConvertUInt32ToWString(m_reference.GetScopeIdentifier()) +
               quarn_wstring(u")");
    }

    void AECommonTableExpr::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        if (in_column >= m_dataNeeded.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_dataNeeded[in_column] = in_isNeeded;
    }

    quarn_wstring& AECommonTableExpr::GetCatalogName(quarn_wstring& out_name) { return GetReferenced()->GetCatalogName(out_name); }

    quarn_wstring& AECommonTableExpr::GetSchemaName(quarn_wstring& out_name) { return GetReferenced()->GetSchemaName(out_name); }

    quarn_wstring& AECommonTableExpr::GetTableName(quarn_wstring& out_name)
    {
        if (0 < GetCorrelationName().GetLength())
        {
            out_name = GetCorrelationName();
            return out_name;
        }
        return GetReferenced()->GetTableName(out_name);
    }

    DSI::IColumn* AECommonTableExpr::GetBaseColumn(quarn_uint16 in_column) { return GetReferenced()->GetColumn(in_column); }
}
}
