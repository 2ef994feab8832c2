// AEColumn: a reference to a column of a named relation. It holds no type of
// its own: it reads the referenced column live, and is registered with the
// relation for as long as it is bound to it.
#pragma once

#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AESubQuery;

    class AEColumn : public AETerminalExprT<AEValueExpr>
    {
    public:
        explicit AEColumn(const AEColumnInfo& in_columnInfo);
        AEColumn(AENamedRelationalExpr* in_namedRelationalExpr, quarn_uint16 in_colNum);
        AEColumn(
            AENamedRelationalExpr* in_namedRelationalExpr,
            quarn_uint16 in_colNum,
            const Support::SharedPtr<AEQueryScope>& in_queryScope);

        /// Unregisters from the relation while still bound to it.
        ~AEColumn() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEColumn* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_COLUMN; }
        quarn_wstring GetLogString() const override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(Column)

        // Column face: naming attributes from the relation while bound, the
        // rest from the source column.
        quarn_unsigned_native GetColumnSize() override;
        quarn_int32 GetSearchable() override;
        void GetLabel(quarn_wstring& out_label) override;
        quarn_wstring GetBaseColumnName() override;
        void GetName(quarn_wstring& out_name) override;
        quarn_wstring GetBaseTableName() override;
        void GetTableName(quarn_wstring& out_name) override;
        void GetCatalogName(quarn_wstring& out_name) override;
        void GetSchemaName(quarn_wstring& out_name) override;
        Support::SqlTypeMetadata* GetMetadata() override;
        DSI::DSIColumnMetadata* GetColumnMetadata() override;
        quarn_int32 GetUpdatable() override;
        bool IsAutoUnique() override;
        bool IsCaseSensitive() override;
        quarn_int32 IsNullable() override;
        bool IsUnnamed() override;
        bool GetFourthFlag() override;
        quarn_int32 GetCollatingCoercibility() override;
        Support::SharedPtr<DSI::ICollation> GetCollation() override;

        AENamedRelationalExpr* GetNamedRelationalExpr() const { return m_colInfo.GetNamedRelationalExpr(); }
        const Support::SharedPtr<AEQueryScope>& GetQueryScopeResolved() const;

        /// Whether the column names the query block it was resolved in; a
        /// PIVOT's own grouping columns do not (their block holds them).
        bool HasQueryScopeResolved() const { return !m_colInfo.GetQueryScopeResolved().IsNull(); }
        bool GetColumnRefFlag() const { return m_colInfo.GetColumnRefFlag(); }
        void* GetMaterializedRelationalExpr() const { return m_colInfo.GetMaterializedRelationalExpr(); }
        /// The execution node, and the same node as a source of column
        /// descriptions (both null, or both the node).
        void SetMaterializedRelationalExpr(void* in_node, IMaterializedColumnSource* in_source)
        {
            m_colInfo.SetMaterializedRelationalExpr(in_node, in_source);
        }

        /// The number in the materialized relation once there is one, else in
        /// the named relation.
        quarn_uint16 GetColumnNum() const;
        void SetColumnNum(quarn_uint16 in_colNum);

        /// Moves the column to another relation (unregistering, registering).
        void SetNamedRelationalExpr(AENamedRelationalExpr* in_namedRelation);

        /// Called by a relation that is being destroyed.
        void NotifyNamedRelationDestroyed(AENamedRelationalExpr* in_namedRelation);

        bool HasNamedRelation() const { return m_hasNamedRelation; }

        /// GetColumnMetadata()->m_unnamed, read from a derived table's kept
        /// names where it has them rather than through every inner level.
        bool IsDescribedUnnamed();

        /// The same of any value: a column's as above, another's own.
        static bool IsDescribedUnnamed(AEValueExpr* in_value);

    private:
        AEColumn(const AEColumn& in_other);

        void Register();
        DSI::IColumn* GetNamingColumn();
        DSI::IColumn* GetSourceColumn();

        /// The derived table the column names, when it keeps its built names.
        const AESubQuery* GetNamedDerivedTable() const;

        /// Whether an outer join above the column's relation pads it with NULLs.
        bool IsOnNullPaddedSide() const;

        /// SQL_NULLABLE of the column attributes.
        static constexpr quarn_int32 SQL_NULLABLE_VALUE = 1;

        AEColumnInfo m_colInfo;
        bool m_hasNamedRelation = false;
        /// m_colMetadata holds the nullable copy of the source description.
        bool m_hasPaddedMetadata = false;
    };
}
}
