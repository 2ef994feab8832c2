// AETable: a table reference over a data-engine table.
#include "SQLEngine/AETree/Relational/AETable.h"

#include "AEColumnHolder.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    AETable::AETable(Support::SharedPtr<DSIExtResultSet> in_table) : m_table(std::move(in_table))
    {
        InitializeColumns();
    }

    AETable::AETable(
        Support::SharedPtr<DSIExtResultSet> in_table,
        AENamedRelationalExpr* in_correlationSource,
        const AETableSortInfo& in_sortInfo)
        : m_table(std::move(in_table)), m_sortInfo(in_sortInfo)
    {
        InitializeColumns();
        OverrideCorrelationSpec(in_correlationSource);
    }

    AETable::AETable(const AETable& in_other)
        : AETerminalExprT<AENamedRelationalExpr>(in_other),
          m_table(in_other.m_table),
          m_updatedColumns(in_other.m_updatedColumns),
          m_dmlIntent(in_other.m_dmlIntent),
          m_sortInfo(in_other.m_sortInfo)
    {
        InitializeColumns();
        RebuildColumnAliases();
    }

    AETable::~AETable() = default;

    void AETable::InitializeColumns()
    {
        if (m_table.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        DSI::IColumns* columns = m_table->GetSelectColumns();
        if (nullptr == columns)
        {
            AE_THROW_INVALID_AET();
        }
        std::vector<Support::AutoPtr<AEColumnHolder>> holders;
        const quarn_uint16 count = columns->GetColumnCount();
        holders.reserve(count);
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            holders.push_back(Support::MakeAutoPtr<AEColumnHolder>(columns->GetColumn(i)));
        }
        m_columns.swap(holders);
    }

    void AETable::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitTable(this); }

    AETable* AETable::Clone() const { return new AETable(*this); }

    quarn_wstring AETable::GetLogString() const
    {
        AETable* self = const_cast<AETable*>(this);
        quarn_wstring catalog;
        quarn_wstring schema;
        quarn_wstring table;
        self->GetCatalogName(catalog);
        self->GetSchemaName(schema);
        self->GetTableName(table);
        QUARN_ASSERT(0 < table.GetLength());
        quarn_wstring text(u"AETable: ");
        const quarn_wstring dot(u".");
        if (0 < catalog.GetLength())
        {
            text += catalog;
            text += dot;
        }
        if (0 < schema.GetLength())
        {
            text += schema;
            text += dot;
        }
        text += table;
        return text;
    }

    bool AETable::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_RX_TABLE != in_another->GetNodeType())
        {
            return false;
        }
        AETable* self = const_cast<AETable*>(this);
        AETable* other = const_cast<AENode*>(in_another)->GetAsRelationalExpr()->GetAsTable();
        quarn_wstring mine;
        quarn_wstring theirs;
        if (self->GetTableName(mine) != other->GetTableName(theirs))
        {
            return false;
        }
        if (self->GetSchemaName(mine) != other->GetSchemaName(theirs))
        {
            return false;
        }
        return self->GetCatalogName(mine) == other->GetCatalogName(theirs);
    }

    quarn_uint16 AETable::GetColumnCount() { return static_cast<quarn_uint16>(m_columns.size()); }

    DSIExtIndexMetadataList* AETable::GetIndexes()
    {
        QUARN_ASSERT(!m_table.IsNull());
        return m_table->GetIndexes();
    }

    void AETable::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) { m_table->SetDataNeeded(in_column, in_isNeeded); }

    quarn_wstring& AETable::GetCatalogName(quarn_wstring& out_name)
    {
        if (0 < GetCorrelationName().GetLength())
        {
            out_name = quarn_wstring(u"");
        }
        else
        {
            m_table->GetCatalogName(out_name);
        }
        return out_name;
    }

    quarn_wstring& AETable::GetSchemaName(quarn_wstring& out_name)
    {
        if (0 < GetCorrelationName().GetLength())
        {
            out_name = quarn_wstring(u"");
        }
        else
        {
            m_table->GetSchemaName(out_name);
        }
        return out_name;
    }

    quarn_wstring& AETable::GetTableName(quarn_wstring& out_name)
    {
        if (0 < GetCorrelationName().GetLength())
        {
            out_name = GetCorrelationName();
        }
        else
        {
            m_table->GetTableName(out_name);
        }
        return out_name;
    }

    DSI::IColumn* AETable::GetBaseColumn(quarn_uint16 in_column)
    {
        if (in_column >= m_columns.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_columns[in_column].Get();
    }

    void AETable::SetTable(Support::SharedPtr<DSIExtResultSet> in_table)
    {
        if (in_table.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        DSI::IColumns* columns = in_table->GetSelectColumns();
        QUARN_ASSERT(columns);
        if (columns->GetColumnCount() != GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_table = std::move(in_table);
        for (quarn_uint16 i = 0; i < GetColumnCount(); ++i)
        {
            m_columns[i]->Reset(columns->GetColumn(i));
        }
    }

    void AETable::SetUpdatedColumnIndexes(const std::set<quarn_uint16>& in_indexes)
    {
        if ((DML_UPDATE != m_dmlIntent) && (DML_UPSERT != m_dmlIntent))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (&in_indexes != &m_updatedColumns)
        {
            m_updatedColumns = in_indexes;
        }
    }
}
}
