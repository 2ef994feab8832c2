// AEValueExpr: the base of every node that yields one value. It carries the
// value's SQL type and result-column description, answers the column
// interface with them, and is shared through an intrusive count.
#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AEQColumnName.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueExpr : public AENode, public DSI::IColumn, public Support::UnsafeSharedObject
    {
    public:
        ~AEValueExpr() override;

        AEValueExpr* Clone() const override = 0;

        bool IsValueExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(ValueExpr)

        virtual bool IsBinaryValueExpr() const { return false; }
        AE_DECLARE_DOWNCAST(BinaryValueExpr);
        virtual bool IsUnaryValueExpr() const { return false; }
        AE_DECLARE_DOWNCAST(UnaryValueExpr);
        AE_DECLARE_DOWNCAST(AggrFunction);
        AE_DECLARE_DOWNCAST(BooleanValueExpr);
        AE_DECLARE_DOWNCAST(Column);
        AE_DECLARE_DOWNCAST(CountStarAggrFunction);
        AE_DECLARE_DOWNCAST(Default);
        AE_DECLARE_DOWNCAST(Literal);
        AE_DECLARE_DOWNCAST(IntervalLiteral);
        AE_DECLARE_DOWNCAST(Parameter);
        AE_DECLARE_DOWNCAST(ProxyColumn);
        AE_DECLARE_DOWNCAST(SearchedCase);
        AE_DECLARE_DOWNCAST(SearchedWhenClause);
        AE_DECLARE_DOWNCAST(SimpleCase);
        AE_DECLARE_DOWNCAST(SimpleWhenClause);
        AE_DECLARE_DOWNCAST(CustomAggregateFn);
        AE_DECLARE_DOWNCAST(CustomScalarFn);
        AE_DECLARE_DOWNCAST(ScalarFn);

        // Column face.
        quarn_unsigned_native GetColumnSize() override;
        quarn_int32 GetSearchable() override;
        void GetLabel(quarn_wstring& out_label) override;
        /// Empty, whatever the description holds: an expression has no base
        /// column or table; columns, proxies and aliases override these.
        quarn_wstring GetBaseColumnName() override;
        void GetName(quarn_wstring& out_name) override;
        quarn_wstring GetBaseTableName() override;
        void GetTableName(quarn_wstring& out_name) override;
        void GetCatalogName(quarn_wstring& out_name) override;
        void GetSchemaName(quarn_wstring& out_name) override;
        Support::SqlTypeMetadata* GetMetadata() override;
        DSI::DSIColumnMetadata* GetColumnMetadata() override;
        quarn_int32 GetUpdatable() override;
        void LogColumn(Support::ILogger* in_log) override;
        bool IsAutoUnique() override;
        bool IsCaseSensitive() override;
        quarn_int32 IsNullable() override;
        bool IsUnnamed() override;
        bool GetFourthFlag() override;
        quarn_int32 GetCollatingCoercibility() override;
        Support::SharedPtr<DSI::ICollation> GetCollation() override;
        Support::AutoPtr<Support::IHasher> CreateHasher(quarn_uint32 in_seed) override;

        /// Names an unnamed expression (an alias).
        void SetName(const quarn_wstring& in_name);

        /// Whether the qualified name designates this expression.
        bool MatchName(const AEQColumnName& in_qColName, bool in_unquotedCaseSensitive, bool in_quotedCaseSensitive);

        /// Fills the four name parts from the column face; the flags stay.
        void GetQColName(AEQColumnName& io_qColName);

        bool ContainsParameter() const { return m_containsParameter; }
        bool IsNullValue() const { return m_isNullValue; }

        void* GetMaterializedValueExpr() const { return m_materializedValueExpr; }
        void SetMaterializedValueExpr(void* in_node) { m_materializedValueExpr = in_node; }

    protected:
        AEValueExpr();

        /// Clones both metadata; no parent, no materialized node, count 0.
        AEValueExpr(const AEValueExpr& in_other);

        Support::AutoPtr<Support::SqlTypeMetadata> m_typeMetadata;
        Support::AutoPtr<DSI::DSIColumnMetadata> m_colMetadata;
        bool m_containsParameter = false;
        bool m_isNullValue = false;
        void* m_materializedValueExpr = nullptr;

        friend class AEValueList;
    };
}
}
