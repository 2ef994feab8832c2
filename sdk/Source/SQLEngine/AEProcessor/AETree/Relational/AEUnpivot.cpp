// AEUnpivot: the result columns of an UNPIVOT and its copies.
#include "SQLEngine/AETree/Relational/AEUnpivot.h"

#include <set>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// A name list of the log text: ={"a","b"}.
    quarn_wstring UnpivotNameList(const std::vector<quarn_wstring>& in_names)
    {
        quarn_wstring text(u"={");
        for (size_t i = 0; i < in_names.size(); ++i)
        {
            if (0 != i)
            {
                text += quarn_wstring(u",");
            }
            text += quarn_wstring(u"\"") + in_names[i] + quarn_wstring(u"\"");
        }
        return text + quarn_wstring(u"}");
    }

    /// The column of a group's value list at a position.
    AEValueExpr* GroupValue(AEValueList* in_list, quarn_uint32 in_index)
    {
        if ((nullptr == in_list) || (in_index >= in_list->GetChildCount()))
        {
            AE_THROW_INVALID_AET();
        }
        return in_list->GetChild(in_index)->GetAsValueExpr();
    }
}

    AEUnpivot::AEUnpivot(Support::AutoPtr<AERelationalExpr> in_operand, const std::vector<quarn_wstring>& in_measureNames,
                         const std::vector<quarn_wstring>& in_unpivotNames,
                         Support::AutoPtr<AEUnpivotGroupDefinitionList> in_groups, ICoercionHandler* in_coercionHandler,
                         bool in_includeNulls, const quarn_wstring& in_correlationName)
        : AEUnaryNamedRelationalExprBase(std::move(in_operand)),
          m_measureNames(in_measureNames),
          m_unpivotNames(in_unpivotNames),
          m_groups(std::move(in_groups)),
          m_coercionHandler(in_coercionHandler),
          m_columns(new DSI::DSIResultSetColumns(true)),
          m_includeNulls(in_includeNulls)
    {
        if (m_groups.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_groups->SetParent(this);
        SetCorrelationName(in_correlationName);
        BuildColumns();
    }

    AEUnpivot::AEUnpivot(const AEUnpivot& in_other)
        : AEUnaryNamedRelationalExprBase(in_other),
          m_columnTypes(in_other.m_columnTypes),
          m_measureNames(in_other.m_measureNames),
          m_unpivotNames(in_other.m_unpivotNames),
          m_groups(in_other.m_groups->Clone()),
          m_coercionHandler(in_other.m_coercionHandler),
          m_columns(new DSI::DSIResultSetColumns(true)),
          m_passThroughColumns(in_other.m_passThroughColumns),
          m_retrievalColumnMapping(in_other.m_retrievalColumnMapping),
          m_includeNulls(in_other.m_includeNulls)
    {
        QUARN_ASSERT(nullptr != in_other.GetOperand());
        m_operand.Reset(in_other.GetOperand()->Clone());
        m_operand->SetParent(this);
        m_groups->SetParent(this);
        const quarn_uint16 count = in_other.m_columns->GetColumnCount();
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            DSI::DSIColumn* column = in_other.m_columns->GetColumn(i);
            m_columns->AddColumn(new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(column->GetMetadata()->Clone()),
                                                    Support::AutoPtr<DSI::DSIColumnMetadata>(column->GetColumnMetadata()->Clone())));
        }
        RebuildColumnAliases();
    }

    AEUnpivot::~AEUnpivot() = default;

    void AEUnpivot::AddColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_type,
                              Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, ColumnType in_columnType,
                              quarn_uint16 in_mapping)
    {
        m_columns->AddColumn(new DSI::DSIColumn(std::move(in_type), std::move(in_columnMetadata)));
        m_columnTypes.push_back(in_columnType);
        m_retrievalColumnMapping.push_back(in_mapping);
    }

    void AEUnpivot::AddCoercedColumn(const std::vector<DSI::IColumn*>& in_feeding, const quarn_wstring& in_name,
                                     ColumnType in_columnType, quarn_uint16 in_mapping)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type;
        Support::AutoPtr<DSI::DSIColumnMetadata> description;
        AEMetadataUtils::CoerceMetadataForUnion(m_coercionHandler, in_feeding, type, description);
        description->m_name = in_name;
        description->m_label = in_name;
        description->m_tableName = GetCorrelationName();
        description->m_unnamed = false;
        AddColumn(std::move(type), std::move(description), in_columnType, in_mapping);
    }

    void AEUnpivot::BuildColumns()
    {
        AERelationalExpr* source = GetOperand();
        const quarn_uint32 groupCount = m_groups->GetChildCount();
        if (0 == groupCount)
        {
            AE_THROW_INVALID_AET();
        }

        // Pass-through columns: every source column that no group names.
        std::set<quarn_uint16> grouped;
        for (quarn_uint32 g = 0; g < groupCount; ++g)
        {
            AEValueList* columns = m_groups->GetGroup(g)->GetColumns();
            for (quarn_uint32 i = 0; i < columns->GetChildCount(); ++i)
            {
                grouped.insert(GroupValue(columns, i)->GetAsColumn()->GetColumnNum());
            }
        }
        const quarn_uint16 sourceCount = source->GetColumnCount();
        for (quarn_uint16 c = 0; c < sourceCount; ++c)
        {
            if (grouped.end() != grouped.find(c))
            {
                continue;
            }
            DSI::IColumn* column = source->GetColumn(c);
            m_passThroughColumns.push_back(c);
            AddColumn(Support::AutoPtr<Support::SqlTypeMetadata>(column->GetMetadata()->Clone()),
                      Support::AutoPtr<DSI::DSIColumnMetadata>(column->GetColumnMetadata()->Clone()), PASS_THROUGH_COLUMN,
                      c);
        }

        // Measure column i: the common type of every group's i-th column.
        for (size_t i = 0; i < m_measureNames.size(); ++i)
        {
            std::vector<DSI::IColumn*> feeding;
            for (quarn_uint32 g = 0; g < groupCount; ++g)
            {
                feeding.push_back(GroupValue(m_groups->GetGroup(g)->GetColumns(), static_cast<quarn_uint32>(i)));
            }
            AddCoercedColumn(feeding, m_measureNames[i], MEASURE_COLUMN, static_cast<quarn_uint16>(i));
        }

        // Unpivot column k: the groups' k-th alias values (NULL constants
        // set aside), or the text of the group's joined column names.
        Support::SqlTypeMetadataFactory* types = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
        for (size_t k = 0; k < m_unpivotNames.size(); ++k)
        {
            std::vector<DSI::IColumn*> feeding;
            std::vector<Support::AutoPtr<DSI::DSIColumn>> nameColumns;
            DSI::IColumn* lastNull = nullptr;
            for (quarn_uint32 g = 0; g < groupCount; ++g)
            {
                AEUnpivotGroupDefinition* group = m_groups->GetGroup(g);
                if (group->HasAliasValues())
                {
                    AEValueExpr* alias = GroupValue(group->GetAliasValues(), static_cast<quarn_uint32>(k));
                    if (AE_NT_VX_NULL == alias->GetNodeType())
                    {
                        lastNull = alias;
                        continue;
                    }
                    feeding.push_back(alias);
                    continue;
                }
                AEValueList* columns = group->GetColumns();
                quarn_uint32 length = (0 < columns->GetChildCount()) ? columns->GetChildCount() - 1 : 0;
                for (quarn_uint32 i = 0; i < columns->GetChildCount(); ++i)
                {
                    quarn_wstring name;
                    GroupValue(columns, i)->GetName(name);
                    length += name.GetLength();
                }
                Support::AutoPtr<Support::SqlTypeMetadata> type(types->CreateNewSqlTypeMetadata(SQL_WVARCHAR));
                type->SetLengthOrIntervalPrecision(length);
                Support::AutoPtr<DSI::DSIColumnMetadata> description(new DSI::DSIColumnMetadata());
                description->m_columnLength = length;
                nameColumns.push_back(Support::MakeAutoPtr<DSI::DSIColumn>(std::move(type), std::move(description)));
                feeding.push_back(nameColumns.back().Get());
            }
            if (feeding.empty())
            {
                QUARN_ASSERT(lastNull);
                feeding.push_back(lastNull);
            }
            AddCoercedColumn(feeding, m_unpivotNames[k], UNPIVOT_COLUMN, static_cast<quarn_uint16>(k));
        }
    }

    void AEUnpivot::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitUnpivot(this); }

    AEUnpivot* AEUnpivot::Clone() const { return new AEUnpivot(*this); }

    quarn_wstring AEUnpivot::GetLogString() const
    {
        QUARN_ASSERT(!GetCorrelationName().IsNull());
        return quarn_wstring(u"AEUnpivot: Alias=\"") + GetCorrelationName() + quarn_wstring(u"\" MeasureCols") +
               UnpivotNameList(m_measureNames) + quarn_wstring(u" UnpivotCols") + UnpivotNameList(m_unpivotNames);
    }

    const AENode* AEUnpivot::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEUnpivot*>(this)->GetChild(in_index);
    }

    AENode* AEUnpivot::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return GetOperand();
            case 1: return m_groups.Get();
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AEUnpivot::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(GetOperand());
        io_pointers.push_back(m_groups.Get());
    }

    quarn_uint16 AEUnpivot::GetColumnCount() { return m_columns->GetColumnCount(); }

    DSI::IColumn* AEUnpivot::GetColumn(quarn_uint16 in_column)
    {
        // Column names given after the correlation name rename the result.
        return HasColumnNames() ? AENamedRelationalExpr::GetColumn(in_column) : GetBaseColumn(in_column);
    }

    void AEUnpivot::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        if (in_column >= m_columnTypes.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AERelationalExpr* operand = GetOperand();
        const quarn_uint16 mapping = m_retrievalColumnMapping[in_column];
        switch (m_columnTypes[in_column])
        {
            case PASS_THROUGH_COLUMN:
                // A pass-through column is one operand column of its own.
                operand->SetDataNeeded(mapping, in_isNeeded);
                break;
            case MEASURE_COLUMN:
                // Each group reads its own operand column for the measure;
                // other measures may read them too, so none is let go here.
                if (in_isNeeded)
                {
                    for (quarn_uint32 g = 0; g < m_groups->GetChildCount(); ++g)
                    {
                        operand->SetDataNeeded(
                            GroupValue(m_groups->GetGroup(g)->GetColumns(), mapping)->GetAsColumn()->GetColumnNum(),
                            true);
                    }
                }
                break;
            default:
                // The labels are the groups' own.
                break;
        }
    }

    quarn_wstring& AEUnpivot::GetCatalogName(quarn_wstring& out_name)
    {
        out_name = quarn_wstring(u"");
        return out_name;
    }

    quarn_wstring& AEUnpivot::GetSchemaName(quarn_wstring& out_name)
    {
        out_name = quarn_wstring(u"");
        return out_name;
    }

    quarn_wstring& AEUnpivot::GetTableName(quarn_wstring& out_name)
    {
        out_name = GetCorrelationName();
        return out_name;
    }

    DSI::IColumn* AEUnpivot::GetBaseColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column < m_columns->GetColumnCount());
        return m_columns->GetColumn(in_column);
    }
}
}
