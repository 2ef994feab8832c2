// AEColumn: a column reference that reads the referenced column live.
#include "SQLEngine/AETree/Value/AEColumn.h"

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/IMaterializedColumnSource.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Whether an outer join above the relation pads its rows with NULLs:
    /// the relation lies, at any depth of its own query, in the right input
    /// of a left outer join, the left input of a right outer join, or either
    /// input of a full outer join. The walk ends where the query does: a
    /// join around a derived table pads the derived table's columns (whose
    /// own walk finds it), not the values its query reads, and a walk to the
    /// root from every level of nested queries would cost the square of the
    /// depth.
    bool IsNullPadded(const AENode* in_relation)
    {
        const AENode* child = in_relation;
        for (const AENode* parent = child->GetParent(); nullptr != parent; child = parent, parent = parent->GetParent())
        {
            const AENodeType type = parent->GetNodeType();
            if ((AE_NT_RX_SUBQUERY == type) || (AE_NT_VX_SUBQUERY == type))
            {
                return false;
            }
            if (AE_NT_RX_JOIN != type)
            {
                continue;
            }
            const AEJoin* join = static_cast<const AEJoin*>(parent);
            const bool isLeft = (join->GetChild(0) == child);
            const bool isRight = (join->GetChild(1) == child);
            switch (join->GetJoinType())
            {
                case AE_LEFT_OUTER_JOIN:
                    if (isRight)
                    {
                        return true;
                    }
                    break;
                case AE_RIGHT_OUTER_JOIN:
                    if (isLeft)
                    {
                        return true;
                    }
                    break;
                case AE_FULL_OUTER_JOIN:
                    if (isLeft || isRight)
                    {
                        return true;
                    }
                    break;
                default:
                    break;
            }
        }
        return false;
    }
}

    AEColumn::AEColumn(const AEColumnInfo& in_columnInfo) : m_colInfo(in_columnInfo)
    {
        if (!m_colInfo.IsValid())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Register();
    }

    AEColumn::AEColumn(AENamedRelationalExpr* in_namedRelationalExpr, quarn_uint16 in_colNum)
        : m_colInfo(in_namedRelationalExpr, in_colNum)
    {
        Register();
    }

    AEColumn::AEColumn(
        AENamedRelationalExpr* in_namedRelationalExpr,
        quarn_uint16 in_colNum,
        const Support::SharedPtr<AEQueryScope>& in_queryScope)
        : m_colInfo(in_namedRelationalExpr, in_colNum)
    {
        Register();
        m_colInfo.SetQueryScope(in_queryScope.Get());
    }

    AEColumn::AEColumn(const AEColumn& in_other) : AETerminalExprT<AEValueExpr>(in_other), m_colInfo(in_other.m_colInfo)
    {
        QUARN_ASSERT(m_colInfo.GetNamedRelationalExpr());
        // The relation of a column whose relation was destroyed is gone: a
        // copy must not register with it.
        if (!in_other.m_hasNamedRelation)
        {
            QR_THROW_INVALID_OPERATION("Clone");
        }
        Register();
    }

    AEColumn::~AEColumn()
    {
        if (m_hasNamedRelation)
        {
            m_colInfo.GetNamedRelationalExpr()->UnregisterColumn(this);
        }
    }

    void AEColumn::Register()
    {
        m_colInfo.GetNamedRelationalExpr()->RegisterColumn(this);
        m_hasNamedRelation = true;
    }

    void AEColumn::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitColumn(this); }

    AEColumn* AEColumn::Clone() const { return new AEColumn(*this); }

    quarn_wstring AEColumn::GetLogString() const
    {
        AEColumn* self = const_cast<AEColumn*>(this);
        AENamedRelationalExpr* relation = m_colInfo.GetNamedRelationalExpr();
        const quarn_wstring quote(u"\"");
        quarn_wstring text(u"AEColumn: ");
        quarn_wstring part;
        for (int i = 0; m_hasNamedRelation && (i < 3); ++i)
        {
            if (0 == i)
            {
                relation->GetCatalogName(part);
            }
            else if (1 == i)
            {
                relation->GetSchemaName(part);
            }
            else
            {
                relation->GetTableName(part);
            }
            if (0 < part.GetLength())
            {
                text += quote + part + quote + quarn_wstring(u".");
            }
        }
        self->GetSourceColumn()->GetName(part);
        text += quote + part + quote;
        return text;
    }

    void AEColumn::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(m_colInfo.GetNamedRelationalExpr());
    }

    bool AEColumn::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_VX_COLUMN != in_another->GetNodeType())
        {
            return false;
        }
        const AEColumn* other = in_another->GetAsValueExpr()->GetAsColumn();
        return (m_colInfo.GetColNum() == other->m_colInfo.GetColNum()) &&
               (m_colInfo.GetNamedRelationalExpr() == other->m_colInfo.GetNamedRelationalExpr()) &&
               (m_colInfo.GetMaterializedRelationalExpr() == other->m_colInfo.GetMaterializedRelationalExpr()) &&
               (m_colInfo.GetMaterializedColNum() == other->m_colInfo.GetMaterializedColNum());
    }

    DSI::IColumn* AEColumn::GetNamingColumn()
    {
        return m_hasNamedRelation ? m_colInfo.GetNamedRelationalExpr()->GetColumn(m_colInfo.GetColNum()) : GetSourceColumn();
    }

    DSI::IColumn* AEColumn::GetSourceColumn()
    {
        IMaterializedColumnSource* materialized = m_colInfo.GetMaterializedColumnSource();
        if ((nullptr != materialized) && materialized->DescribesColumns() &&
            (QR_INVALID_COLUMN_NUMBER != m_colInfo.GetMaterializedColNum()))
        {
            return materialized->GetColumn(m_colInfo.GetMaterializedColNum());
        }
        if (!m_hasNamedRelation)
        {
            // Only a join's execution node can describe a column whose
            // relation is gone; anything else would read freed memory.
            QR_THROW_INVALID_OPERATION("GetSourceColumn");
        }
        return m_colInfo.GetNamedRelationalExpr()->GetColumn(m_colInfo.GetColNum());
    }

    quarn_unsigned_native AEColumn::GetColumnSize() { return GetSourceColumn()->GetColumnSize(); }
    quarn_int32 AEColumn::GetSearchable() { return GetSourceColumn()->GetSearchable(); }
    void AEColumn::GetLabel(quarn_wstring& out_label) { GetNamingColumn()->GetLabel(out_label); }
    quarn_wstring AEColumn::GetBaseColumnName() { return GetSourceColumn()->GetBaseColumnName(); }
    void AEColumn::GetName(quarn_wstring& out_name)
    {
        const AESubQuery* derived = GetNamedDerivedTable();
        if ((nullptr != derived) && derived->GetBuiltColumnName(m_colInfo.GetColNum(), out_name))
        {
            return;
        }
        GetNamingColumn()->GetName(out_name);
    }

    const AESubQuery* AEColumn::GetNamedDerivedTable() const
    {
        if (!m_hasNamedRelation || (AE_NT_RX_SUBQUERY != m_colInfo.GetNamedRelationalExpr()->GetNodeType()))
        {
            return nullptr;
        }
        return m_colInfo.GetNamedRelationalExpr()->GetAsSubQuery();
    }

    bool AEColumn::IsDescribedUnnamed()
    {
        // The same source as GetSourceColumn: a materialized column first.
        IMaterializedColumnSource* materialized = m_colInfo.GetMaterializedColumnSource();
        const bool isMaterialized = (nullptr != materialized) && materialized->DescribesColumns() &&
                                    (QR_INVALID_COLUMN_NUMBER != m_colInfo.GetMaterializedColNum());
        const AESubQuery* derived = isMaterialized ? nullptr : GetNamedDerivedTable();
        bool unnamed = false;
        if ((nullptr != derived) && derived->GetBuiltColumnUnnamed(m_colInfo.GetColNum(), unnamed))
        {
            return unnamed;
        }
        return GetColumnMetadata()->m_unnamed;
    }

    bool AEColumn::IsDescribedUnnamed(AEValueExpr* in_value)
    {
        return (AE_NT_VX_COLUMN == in_value->GetNodeType()) ? in_value->GetAsColumn()->IsDescribedUnnamed()
                                                            : in_value->GetColumnMetadata()->m_unnamed;
    }
    quarn_wstring AEColumn::GetBaseTableName() { return GetSourceColumn()->GetBaseTableName(); }
    void AEColumn::GetTableName(quarn_wstring& out_name) { GetNamingColumn()->GetTableName(out_name); }
    void AEColumn::GetCatalogName(quarn_wstring& out_name) { GetNamingColumn()->GetCatalogName(out_name); }
    void AEColumn::GetSchemaName(quarn_wstring& out_name) { GetNamingColumn()->GetSchemaName(out_name); }
    Support::SqlTypeMetadata* AEColumn::GetMetadata() { return GetSourceColumn()->GetMetadata(); }
    DSI::DSIColumnMetadata* AEColumn::GetColumnMetadata()
    {
        DSI::DSIColumnMetadata* source = GetSourceColumn()->GetColumnMetadata();
        if ((nullptr == source) || (SQL_NULLABLE_VALUE == source->m_nullable) || !IsOnNullPaddedSide())
        {
            return source;
        }
        // A column that an outer join pads with NULLs is nullable whatever its
        // table says: its own copy of the description says so.
        if (!m_hasPaddedMetadata)
        {
            m_colMetadata.Reset(source->Clone());
            m_colMetadata->m_nullable = SQL_NULLABLE_VALUE;
            m_hasPaddedMetadata = true;
        }
        return m_colMetadata.Get();
    }

    bool AEColumn::IsOnNullPaddedSide() const
    {
        return m_hasNamedRelation && IsNullPadded(m_colInfo.GetNamedRelationalExpr());
    }
    quarn_int32 AEColumn::GetUpdatable() { return GetSourceColumn()->GetUpdatable(); }
    bool AEColumn::IsAutoUnique() { return GetSourceColumn()->IsAutoUnique(); }
    bool AEColumn::IsCaseSensitive() { return GetSourceColumn()->IsCaseSensitive(); }
    quarn_int32 AEColumn::IsNullable()
    {
        return IsOnNullPaddedSide() ? SQL_NULLABLE_VALUE : GetSourceColumn()->IsNullable();
    }
    bool AEColumn::IsUnnamed() { return GetNamingColumn()->IsUnnamed(); }
    bool AEColumn::GetFourthFlag() { return GetSourceColumn()->GetFourthFlag(); }
    quarn_int32 AEColumn::GetCollatingCoercibility() { return GetSourceColumn()->GetCollatingCoercibility(); }
    Support::SharedPtr<DSI::ICollation> AEColumn::GetCollation() { return GetSourceColumn()->GetCollation(); }

    const Support::SharedPtr<AEQueryScope>& AEColumn::GetQueryScopeResolved() const
    {
        QUARN_ASSERT(m_colInfo.GetQueryScopeResolved().Get());
        return m_colInfo.GetQueryScopeResolved();
    }

    quarn_uint16 AEColumn::GetColumnNum() const
    {
        return (nullptr != m_colInfo.GetMaterializedRelationalExpr()) ? m_colInfo.GetMaterializedColNum()
                                                                       : m_colInfo.GetColNum();
    }

    void AEColumn::SetColumnNum(quarn_uint16 in_colNum)
    {
        if (nullptr != m_colInfo.GetMaterializedRelationalExpr())
        {
            m_colInfo.SetMaterializedColNum(in_colNum);
        }
        else
        {
            m_colInfo.SetColNum(in_colNum);
        }
    }

    void AEColumn::SetNamedRelationalExpr(AENamedRelationalExpr* in_namedRelation)
    {
        QUARN_ASSERT(in_namedRelation);
        if (m_hasNamedRelation)
        {
            m_colInfo.GetNamedRelationalExpr()->UnregisterColumn(this);
        }
        m_colInfo.SetNamedRelationalExpr(in_namedRelation);
        Register();
    }

    void AEColumn::NotifyNamedRelationDestroyed(AENamedRelationalExpr* in_namedRelation)
    {
        QUARN_ASSERT(m_hasNamedRelation);
        if (in_namedRelation == m_colInfo.GetNamedRelationalExpr())
        {
            m_hasNamedRelation = false;
        }
    }
}
}
