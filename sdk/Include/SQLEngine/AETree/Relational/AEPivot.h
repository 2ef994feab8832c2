// AEPivot: the relation of a PIVOT table reference. Its columns are the input
// columns the PIVOT does not consume (the group-by columns, each registered
// with the query scope as a grouping expression), then one measure column for
// every pair of an aggregate function and an IN-list entry, aggregate-major,
// named by the data engine's pivot column-name generator.
#pragma once

#include <vector>

#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEColumn;
    class AEProxyColumn;
    class AEQueryScope;
    class AERename;
    class PivotColumnNameGenerator;
    class PSParseNode;

    class AEPivot : public AEUnaryNamedRelationalExprBase
    {
    public:
        /// in_pivotColumnNodes holds one parse node per IN-list entry, in the
        /// same order; the first child of each is the list of its value nodes.
        /// Two aggregates without an alias raise "AggrFunctionAliasInPivot", a
        /// measure name met twice "DuplicatedColumnName".
        AEPivot(Support::SharedPtr<AEQueryScope> in_queryScope, Support::AutoPtr<AERelationalExpr> in_operand,
                Support::AutoPtr<AEValueList> in_aggrList, Support::AutoPtr<AEValueList> in_forColumnList,
                Support::AutoPtr<AEPivotColumnList> in_pivotColumnList,
                const std::vector<PSParseNode*>& in_pivotColumnNodes, const quarn_wstring& in_correlationName);

        ~AEPivot() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEPivot* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_PIVOT; }
        quarn_wstring GetLogString() const override;

        /// The operand, the three lists, then the grouping proxy columns. The
        /// band past the count answers the expressions the proxies stand for.
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        /// Refused: the group-by columns are bound to the operand.
        void SetOperand(Support::AutoPtr<AERelationalExpr> in_operand) override;

        /// Puts in the new operand and rebinds the group-by columns to it.
        Support::AutoPtr<AERelationalExpr> ReplaceNode(Support::AutoPtr<AERelationalExpr> in_operand) override;

        /// Every input column is read: nothing is passed on.
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        quarn_wstring& GetCatalogName(quarn_wstring& out_name) override;
        quarn_wstring& GetSchemaName(quarn_wstring& out_name) override;
        quarn_wstring& GetTableName(quarn_wstring& out_name) override;
        DSI::IColumn* GetBaseColumn(quarn_uint16 in_column) override;

        Support::SharedPtr<AEQueryScope> GetQueryScope() const { return m_queryScope; }
        quarn_uint32 GetGroupingProxyColumnCount() const { return static_cast<quarn_uint32>(m_groupingProxyColumns.size()); }
        Support::SharedPtr<AEValueExpr> GetGroupingProxyColumn(quarn_uint32 in_index) const;
        quarn_uint16 GetGroupByColumnCount() const { return static_cast<quarn_uint16>(m_groupByColumns.size()); }
        AEValueList* GetAggregationList() const { return m_aggrList.Get(); }
        AEValueList* GetForColumnList() const { return m_forColumnList.Get(); }
        AEPivotColumnList* GetPivotColumnList() const { return m_pivotColumnList.Get(); }

    private:
        AEPivot(const AEPivot& in_other);

        void InitializeColumns(const std::vector<PSParseNode*>& in_pivotColumnNodes);
        void GenerateResultColumns(AEValueExpr* in_aggregate, const std::vector<PSParseNode*>& in_pivotColumnNodes);
        void GetBaseColumnsInPivot(std::vector<AEColumn*>& io_columns);
        void InitializeGroupByColumns(const std::vector<AEColumn*>& in_columns);
        void CopyGroupByColumns(const AEPivot& in_other);

        Support::SharedPtr<AEQueryScope> m_queryScope;
        Support::AutoPtr<AEValueList> m_aggrList;
        Support::AutoPtr<AEValueList> m_forColumnList;
        Support::AutoPtr<AEPivotColumnList> m_pivotColumnList;
        /// Points at the columns m_groupByNodes keeps.
        std::vector<DSI::IColumn*> m_groupByColumns;
        std::vector<Support::SharedPtr<AEColumn>> m_groupByNodes;
        std::vector<Support::SharedPtr<AEProxyColumn>> m_groupingProxyColumns;
        std::vector<Support::SharedPtr<AERename>> m_pivotMeasureColumns;
        PivotColumnNameGenerator* m_columnNameGenerator;
    };
}
}
