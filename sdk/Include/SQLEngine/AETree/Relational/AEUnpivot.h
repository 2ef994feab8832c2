// AEUnpivot: the relation of an UNPIVOT table reference. Its columns are the
// source columns no group mentions (pass-through), then one measure column
// per measure name, then one unpivot column per unpivot name. Each source row
// yields one row per group; the executor reads the column kinds, the mapping
// and the include-nulls flag.
#pragma once

#include <vector>

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AEUnpivot : public AEUnaryNamedRelationalExprBase
    {
    public:
        enum ColumnType : quarn_int32
        {
            PASS_THROUGH_COLUMN = 0,
            MEASURE_COLUMN = 1,
            UNPIVOT_COLUMN = 2
        };

        /// Builds the result columns; feeding columns of incompatible types
        /// raise "IncompatibleColumnTypes". The operand and the groups are
        /// required; the coercion handler may be null.
        AEUnpivot(Support::AutoPtr<AERelationalExpr> in_operand, const std::vector<quarn_wstring>& in_measureNames,
                  const std::vector<quarn_wstring>& in_unpivotNames,
                  Support::AutoPtr<AEUnpivotGroupDefinitionList> in_groups, ICoercionHandler* in_coercionHandler,
                  bool in_includeNulls, const quarn_wstring& in_correlationName);

        ~AEUnpivot() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEUnpivot* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_UNPIVOT; }
        quarn_wstring GetLogString() const override;

        /// 0 the source, 1 the group definitions.
        quarn_uint32 GetChildCount() const override { return 2; }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        AE_OVERRIDE_DOWNCAST(Unpivot)

        /// A pass-through column marks its operand column; a measure marks
        /// every group's operand column for it when it is needed; the label
        /// columns read nothing of the operand.
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        quarn_wstring& GetCatalogName(quarn_wstring& out_name) override;
        quarn_wstring& GetSchemaName(quarn_wstring& out_name) override;
        quarn_wstring& GetTableName(quarn_wstring& out_name) override;
        DSI::IColumn* GetBaseColumn(quarn_uint16 in_column) override;

        AEUnpivotGroupDefinitionList* GetUnpivotGroupDefinitionList() const { return m_groups.Get(); }
        bool IsIncludeNulls() const { return m_includeNulls; }
        const std::vector<quarn_int32>& GetColumnTypes() const { return m_columnTypes; }
        const std::vector<quarn_uint16>& GetRetrievalColumnMapping() const { return m_retrievalColumnMapping; }
        const std::vector<quarn_uint16>& GetPassThroughColumns() const { return m_passThroughColumns; }
        const std::vector<quarn_wstring>& GetMeasureColumnNames() const { return m_measureNames; }
        const std::vector<quarn_wstring>& GetUnpivotColumnNames() const { return m_unpivotNames; }

    private:
        AEUnpivot(const AEUnpivot& in_other);

        void BuildColumns();
        void AddColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_type,
                       Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, ColumnType in_columnType,
                       quarn_uint16 in_mapping);
        void AddCoercedColumn(const std::vector<DSI::IColumn*>& in_feeding, const quarn_wstring& in_name,
                              ColumnType in_columnType, quarn_uint16 in_mapping);

        std::vector<quarn_int32> m_columnTypes;
        std::vector<quarn_wstring> m_measureNames;
        std::vector<quarn_wstring> m_unpivotNames;
        Support::AutoPtr<AEUnpivotGroupDefinitionList> m_groups;
        ICoercionHandler* m_coercionHandler;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        std::vector<quarn_uint16> m_passThroughColumns;
        std::vector<quarn_uint16> m_retrievalColumnMapping;
        bool m_includeNulls;
    };
}
}
