// ETUnpivotMaterializer: the execution nodes of an UNPIVOT.
#include "SQLEngine/Materializer/ETUnpivotMaterializer.h"

#include <utility>
#include <vector>

#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Relational/AEUnpivotGroupDefinition.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "SQLEngine/ETree/Relational/ETUnpivot.h"
#include "SQLEngine/ETree/Value/ETUnpivotGroupDefinition.h"
#include "SQLEngine/ETree/Relational/ETUnpivotNoNull.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The output column of the kind whose retrieval index is in_index.
    const Support::SqlTypeMetadata* OutputType(AEUnpivot* in_node, AEUnpivot::ColumnType in_kind, quarn_uint16 in_index)
    {
        const std::vector<quarn_int32>& kinds = in_node->GetColumnTypes();
        const std::vector<quarn_uint16>& mapping = in_node->GetRetrievalColumnMapping();
        for (size_t c = 0; c < kinds.size(); ++c)
        {
            if ((in_kind == kinds[c]) && (in_index == mapping[c]))
            {
                return in_node->GetColumn(static_cast<quarn_uint16>(c))->GetMetadata();
            }
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    /// Whether a value of in_source read straight into a value of in_target
    /// is that value: the same type, and for text the same encoding, for
    /// exact numbers the same precision and scale. Lengths of fixed-size
    /// types and the declared lengths of text and binary data do not change
    /// what is read.
    bool ReadsAsIs(const Support::SqlTypeMetadata* in_target, const Support::SqlTypeMetadata* in_source)
    {
        if ((in_target->GetSqlType() != in_source->GetSqlType()) ||
            (in_target->GetCustomTypeSubcode() != in_source->GetCustomTypeSubcode()) ||
            (in_target->IsUnsigned() != in_source->IsUnsigned()))
        {
            return false;
        }
        if (in_target->IsAnyCharacterType())
        {
            return in_target->GetEncoding() == in_source->GetEncoding();
        }
        if (in_target->IsExactNumericType() || in_target->IsIntervalType())
        {
            return ETMaterializerUtils::TypesMatch(in_target, in_source, false);
        }
        return true;
    }

    AEColumn* GroupColumn(AEUnpivotGroupDefinition* in_group, quarn_uint32 in_index)
    {
        AEValueList* columns = in_group->GetColumns();
        if ((nullptr == columns) || (in_index >= columns->GetChildCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return columns->GetChild(in_index)->GetAsValueExpr()->GetAsColumn();
    }
}

    ETUnpivotMaterializer::ETUnpivotMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
    {
        if (nullptr == m_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    Support::AutoPtr<ETRelationalExpr> ETUnpivotMaterializer::Materialize(AEUnpivot* in_node)
    {
        QUARN_ASSERT(in_node);
        AERelationalExpr* aeOperand = in_node->GetOperand();
        AEUnpivotGroupDefinitionList* aeGroups = in_node->GetUnpivotGroupDefinitionList();
        QUARN_ASSERT(aeOperand && aeGroups);
        Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = m_materializer->GetParentConnection();

        Support::AutoPtr<ETRelationalExpr> operand = m_materializer->MaterializeRelationalExpr(aeOperand, nullptr);

        // The operand columns that feed a measure of another type are read
        // through a conversion to the type the unpivot's reader asks for.
        const quarn_uint16 operandColumns = aeOperand->GetColumnCount();
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> sourceTypes(operandColumns);
        bool convert = false;
        const quarn_uint32 groupCount = aeGroups->GetChildCount();
        const size_t measureCount = in_node->GetMeasureColumnNames().size();
        for (quarn_uint32 g = 0; g < groupCount; ++g)
        {
            AEUnpivotGroupDefinition* group = aeGroups->GetGroup(g);
            for (size_t m = 0; m < measureCount; ++m)
            {
                const quarn_uint16 column = GroupColumn(group, static_cast<quarn_uint32>(m))->GetColumnNum();
                if (column >= operandColumns)
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                const Support::SqlTypeMetadata* source = aeOperand->GetColumn(column)->GetMetadata();
                const Support::SqlTypeMetadata* target =
                    OutputType(in_node, AEUnpivot::MEASURE_COLUMN, static_cast<quarn_uint16>(m));
                if (sourceTypes[column].IsNull() && !ReadsAsIs(target, source))
                {
                    sourceTypes[column].Reset(source->Clone());
                    convert = true;
                }
            }
        }
        if (convert)
        {
            operand.Reset(new ETRelationalConvert(std::move(sourceTypes), std::move(operand), listener, connection));
        }

        Support::AutoPtr<ETUnpivotGroupDefinitionList> groups(new ETUnpivotGroupDefinitionList());
        for (quarn_uint32 g = 0; g < groupCount; ++g)
        {
            AEUnpivotGroupDefinition* group = aeGroups->GetGroup(g);
            std::vector<quarn_uint16> columns;
            std::vector<quarn_wstring> names;
            const quarn_uint32 columnCount = group->GetColumns()->GetChildCount();
            for (quarn_uint32 i = 0; i < columnCount; ++i)
            {
                AEColumn* column = GroupColumn(group, i);
                columns.push_back(column->GetColumnNum());
                names.emplace_back();
                column->GetName(names.back());
            }
            Support::AutoPtr<ETValueList> labels;
            if (group->HasAliasValues())
            {
                AEValueList* aliases = group->GetAliasValues();
                labels.Reset(new ETValueList());
                for (quarn_uint32 k = 0; k < aliases->GetChildCount(); ++k)
                {
                    AEValueExpr* alias = aliases->GetChild(k)->GetAsValueExpr();
                    Support::AutoPtr<ETValueExpr> value = m_materializer->MaterializeValueExpr(alias);
                    if (value.IsNull())
                    {
                        QR_THROW_INVALID_ARGUMENT();
                    }
                    if (ET_NT_NULL != value->GetNodeType())
                    {
                        ETMaterializerUtils::AddConversionNode(
                            alias, OutputType(in_node, AEUnpivot::UNPIVOT_COLUMN, static_cast<quarn_uint16>(k)), value,
                            listener, false, connection);
                    }
                    labels->AppendNode(Support::SharedPtr<ETValueExpr>(value.Detach()));
                }
            }
            groups->AppendNode(Support::SharedPtr<ETUnpivotGroupDefinition>(
                new ETUnpivotGroupDefinition(std::move(columns), names, std::move(labels))));
        }

        Support::AutoPtr<DSI::IColumns> outputColumns(AEMetadataUtils::CreateRelationalColumnMetadata(in_node).Detach());
        Support::AutoPtr<ETRelationalExpr> result;
        if (in_node->IsIncludeNulls())
        {
            result.Reset(new ETUnpivot(std::move(operand), std::move(groups), in_node->GetColumnTypes(),
                                       in_node->GetRetrievalColumnMapping(), std::move(outputColumns)));
        }
        else
        {
            result.Reset(new ETUnpivotNoNull(std::move(operand), std::move(groups), in_node->GetColumnTypes(),
                                             in_node->GetRetrievalColumnMapping(), std::move(outputColumns)));
        }
        in_node->SetMaterializedRelationalExpr(static_cast<void*>(result.Get()));
        return result;
    }
}
}
