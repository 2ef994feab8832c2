// AEProxyColumn: stands, above an aggregation, for a value the aggregation
// computes once (an aggregate function or a grouping expression) and delivers
// as one of its output columns. Until bound it describes itself as the
// expression it stands for; once bound, as the relation's column.
#pragma once

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRelationalExpr;

    class AEProxyColumn : public AETerminalExprT<AEValueExpr>
    {
    public:
        /// in_relExpr may be null (bound later); when given, in_colNum must be
        /// one of its columns.
        AEProxyColumn(
            const Support::SharedPtr<AEValueExpr>& in_refExpr,
            AEQueryScope* in_queryScope,
            AERelationalExpr* in_relExpr,
            quarn_uint16 in_colNum);

        ~AEProxyColumn() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// A copy stands only for the column it is bound to: it has no
        /// referenced expression and no execution binding.
        AEProxyColumn* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_PROXYCOLUMN; }
        quarn_wstring GetLogString() const override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(ProxyColumn)

        virtual AEValueExpr* GetRefExpr() const { return m_refExpr.Get(); }
        Support::SharedPtr<AEValueExpr> GetRefExprShared() const { return m_refExpr; }

        /// The column the proxy reads: the relation's once bound, else the
        /// referenced expression's (null for an unbound copy).
        DSI::IColumn* GetColumn() const;

        void SetRelationalExpr(AERelationalExpr* in_relExpr);
        AERelationalExpr* GetRelationalExpr() const { return m_relExpr; }
        void SetMaterializedRelationalExpr(ETRelationalExpr* in_relExpr);
        ETRelationalExpr* GetMaterializedRelationalExpr() const { return m_materializedRelExpr; }
        AEQueryScope* GetQueryScopeResolved() const { return m_queryScope.Get(); }
        quarn_uint16 GetColumnNum() const { return m_colNum; }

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

    private:
        AEProxyColumn(const AEProxyColumn& in_other);

        /// The target of the column face; raises when there is none, so no
        /// face query can read through a null column.
        DSI::IColumn* GetTarget();

        Support::SharedPtr<AEQueryScope> m_queryScope;
        ETRelationalExpr* m_materializedRelExpr = nullptr;
        Support::SharedPtr<AEValueExpr> m_refExpr;
        AERelationalExpr* m_relExpr = nullptr;
        quarn_uint16 m_colNum;
    };
}
}
