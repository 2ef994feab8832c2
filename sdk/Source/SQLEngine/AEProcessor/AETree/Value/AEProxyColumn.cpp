// AEProxyColumn: a value delivered by an aggregation, read from above.
#include "SQLEngine/AETree/Value/AEProxyColumn.h"

#include "SQLEngine/AETree/AEQueryScope.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    AEProxyColumn::AEProxyColumn(
        const Support::SharedPtr<AEValueExpr>& in_refExpr,
        AEQueryScope* in_queryScope,
        AERelationalExpr* in_relExpr,
        quarn_uint16 in_colNum)
        : m_queryScope(in_queryScope), m_refExpr(in_refExpr), m_relExpr(in_relExpr), m_colNum(in_colNum)
    {
        if ((nullptr == in_queryScope) || (nullptr == in_refExpr.Get()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if ((nullptr != in_relExpr) && (in_colNum >= in_relExpr->GetColumnCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    AEProxyColumn::AEProxyColumn(const AEProxyColumn& in_other)
        : AETerminalExprT<AEValueExpr>(in_other),
          m_queryScope(in_other.m_queryScope),
          m_relExpr(in_other.m_relExpr),
          m_colNum(in_other.m_colNum)
    {
    }

    AEProxyColumn::~AEProxyColumn()
    {
        // The scope keeps plain pointers to the proxies it made; it must not
        // keep one to a proxy that is gone (a dropped copy of a pivot, say).
        if (!m_queryScope.IsNull())
        {
            m_queryScope->UnregisterProxyColumn(this);
        }
    }

    void AEProxyColumn::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitProxyColumn(this); }

    AEProxyColumn* AEProxyColumn::Clone() const { return new AEProxyColumn(*this); }

    quarn_wstring AEProxyColumn::GetLogString() const
    {
        if (nullptr == m_relExpr)
        {
            QR_THROW_LOGIC_ERROR();
        }
        DSI::IColumn* column = GetColumn();
        quarn_wstring text(u"AEProxyColumn: ");
        if (column->IsUnnamed())
        {
            text += m_relExpr->GetLogString();
            text += quarn_wstring(u" - column #");
            text += Support::NumberConverter::ConvertUInt16ToWString(m_colNum);
            return text;
        }
        quarn_wstring part;
        column->GetCatalogName(part);
        if (0 < part.GetLength())
        {
            text += part + quarn_wstring(u".");
        }
        column->GetSchemaName(part);
        if (0 < part.GetLength())
        {
            text += part + quarn_wstring(u".");
        }
        column->GetTableName(part);
        if (0 < part.GetLength())
        {
            text += part + quarn_wstring(u".");
        }
        column->GetName(part);
        return text + part;
    }

    void AEProxyColumn::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(m_refExpr.Get());
        io_pointers.push_back(m_relExpr);
    }

    bool AEProxyColumn::IsEqual(const AENode* in_another) const
    {
        // Equality is by binding; an unbound proxy (reachable from SQL text
        // through repeated-subtree detection) has nothing to compare yet.
        if ((nullptr == in_another) || (nullptr == m_relExpr) || (QR_INVALID_COLUMN_NUMBER == m_colNum))
        {
            QR_THROW_INVALID_OPERATION("IsEqual");
        }
        if (AE_NT_VX_PROXYCOLUMN != in_another->GetNodeType())
        {
            return false;
        }
        const AEProxyColumn* other = static_cast<const AEProxyColumn*>(in_another);
        return (m_colNum == other->m_colNum) && (m_relExpr == other->m_relExpr);
    }

    DSI::IColumn* AEProxyColumn::GetColumn() const
    {
        if (nullptr != m_relExpr)
        {
            if (QR_INVALID_COLUMN_NUMBER == m_colNum)
            {
                QR_THROW_LOGIC_ERROR();
            }
            return m_relExpr->GetColumn(m_colNum);
        }
        return m_refExpr.Get();
    }

    void AEProxyColumn::SetRelationalExpr(AERelationalExpr* in_relExpr)
    {
        if (nullptr == in_relExpr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_relExpr = in_relExpr;
    }

    void AEProxyColumn::SetMaterializedRelationalExpr(ETRelationalExpr* in_relExpr)
    {
        if (nullptr == in_relExpr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_materializedRelExpr = in_relExpr;
    }

    DSI::IColumn* AEProxyColumn::GetTarget()
    {
        DSI::IColumn* column = GetColumn();
        if (nullptr == column)
        {
            QR_THROW_INVALID_OPERATION("GetColumn");
        }
        return column;
    }

    quarn_unsigned_native AEProxyColumn::GetColumnSize() { return GetTarget()->GetColumnSize(); }
    quarn_int32 AEProxyColumn::GetSearchable() { return GetTarget()->GetSearchable(); }
    void AEProxyColumn::GetLabel(quarn_wstring& out_label) { GetTarget()->GetLabel(out_label); }
    quarn_wstring AEProxyColumn::GetBaseColumnName() { return GetTarget()->GetBaseColumnName(); }
    void AEProxyColumn::GetName(quarn_wstring& out_name) { GetTarget()->GetName(out_name); }
    quarn_wstring AEProxyColumn::GetBaseTableName() { return GetTarget()->GetBaseTableName(); }
    void AEProxyColumn::GetTableName(quarn_wstring& out_name) { GetTarget()->GetTableName(out_name); }
    void AEProxyColumn::GetCatalogName(quarn_wstring& out_name) { GetTarget()->GetCatalogName(out_name); }
    void AEProxyColumn::GetSchemaName(quarn_wstring& out_name) { GetTarget()->GetSchemaName(out_name); }
    Support::SqlTypeMetadata* AEProxyColumn::GetMetadata() { return GetTarget()->GetMetadata(); }
    DSI::DSIColumnMetadata* AEProxyColumn::GetColumnMetadata() { return GetTarget()->GetColumnMetadata(); }
    quarn_int32 AEProxyColumn::GetUpdatable() { return GetTarget()->GetUpdatable(); }
    bool AEProxyColumn::IsAutoUnique() { return GetTarget()->IsAutoUnique(); }
    bool AEProxyColumn::IsCaseSensitive() { return GetTarget()->IsCaseSensitive(); }
    quarn_int32 AEProxyColumn::IsNullable() { return GetTarget()->IsNullable(); }
    bool AEProxyColumn::IsUnnamed() { return GetTarget()->IsUnnamed(); }
    bool AEProxyColumn::GetFourthFlag() { return GetTarget()->GetFourthFlag(); }
    quarn_int32 AEProxyColumn::GetCollatingCoercibility() { return GetTarget()->GetCollatingCoercibility(); }
    Support::SharedPtr<DSI::ICollation> AEProxyColumn::GetCollation() { return GetTarget()->GetCollation(); }
}
}
