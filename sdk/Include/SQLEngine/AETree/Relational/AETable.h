// AETable: a reference to one table of the data engine, with stable column
// holders over its columns, its name or correlation name, and the DML intent
// and sort order recorded for the materializer.
#pragma once

#include <set>
#include <vector>

#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEColumnHolder;

    /// The ordering a passed-down sort produced: the sort handler's value and
    /// the sort keys (-1 and none when the rows are unordered).
    struct AETableSortInfo
    {
        quarn_int32 m_value = -1;
        std::vector<quarn_int32> m_specifications;
    };

    class AETable : public AETerminalExprT<AENamedRelationalExpr>
    {
    public:
        explicit AETable(Support::SharedPtr<DSIExtResultSet> in_table);

        /// A table that takes the place of another relation and answers to its
        /// correlation name and column names.
        AETable(
            Support::SharedPtr<DSIExtResultSet> in_table,
            AENamedRelationalExpr* in_correlationSource,
            const AETableSortInfo& in_sortInfo);

        ~AETable() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AETable* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_TABLE; }
        quarn_wstring GetLogString() const override;
        bool IsEqual(const AENode* in_another) const override;

        quarn_uint16 GetColumnCount() override;
        DSIExtIndexMetadataList* GetIndexes() override;
        AE_OVERRIDE_DOWNCAST(Table)
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        quarn_wstring& GetCatalogName(quarn_wstring& out_name) override;
        quarn_wstring& GetSchemaName(quarn_wstring& out_name) override;
        quarn_wstring& GetTableName(quarn_wstring& out_name) override;
        DSI::IColumn* GetBaseColumn(quarn_uint16 in_column) override;

        Support::SharedPtr<DSIExtResultSet> GetTable() const { return m_table; }

        /// Points the holders at the columns of another table of the same width.
        void SetTable(Support::SharedPtr<DSIExtResultSet> in_table);

        const std::set<quarn_uint16>& GetUpdatedColumnIndexes() const { return m_updatedColumns; }
        void SetUpdatedColumnIndexes(const std::set<quarn_uint16>& in_indexes);

        void MarkForUpdate() { m_dmlIntent = DML_UPDATE; }
        void MarkForDelete() { m_dmlIntent = DML_DELETE; }
        void MarkForUpsert() { m_dmlIntent = DML_UPSERT; }
        bool IsMarkedForUpdate() const { return DML_UPDATE == m_dmlIntent; }
        bool IsMarkedForDelete() const { return DML_DELETE == m_dmlIntent; }
        bool IsMarkedForUpsert() const { return DML_UPSERT == m_dmlIntent; }

        const AETableSortInfo& GetSortInfo() const { return m_sortInfo; }
        /// The ordering of a table that a passed-down sort produced.
        void SetSortInfo(const AETableSortInfo& in_sortInfo) { m_sortInfo = in_sortInfo; }

    private:
        enum DmlIntent : quarn_uint32
        {
            DML_NONE = 0,
            DML_UPDATE = 1,
            DML_DELETE = 2,
            DML_UPSERT = 3
        };

        AETable(const AETable& in_other);

        void InitializeColumns();

        Support::SharedPtr<DSIExtResultSet> m_table;
        std::vector<Support::AutoPtr<AEColumnHolder>> m_columns;
        std::set<quarn_uint16> m_updatedColumns;
        quarn_uint32 m_dmlIntent = DML_NONE;
        AETableSortInfo m_sortInfo;
    };
}
}
