// AEColumnAlias: the column interface of a column that has been given an
// alias: the new name, and everything else from the base column.
#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IColumn.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    class AENamedRelationalExpr;

    class AEColumnAlias : public DSI::IColumn
    {
    public:
        /// The alias of column in_column of in_owner. The base column is
        /// asked of the owner at each use, so an operand the optimizer
        /// replaces never leaves the alias reading a column that is gone.
        AEColumnAlias(AENamedRelationalExpr* in_owner, quarn_uint16 in_column, const quarn_wstring& in_name);

        quarn_unsigned_native GetColumnSize() override { return Base()->GetColumnSize(); }
        quarn_int32 GetSearchable() override { return Base()->GetSearchable(); }
        void GetLabel(quarn_wstring& out_label) override { out_label = m_name; }
        quarn_wstring GetBaseColumnName() override { return Base()->GetBaseColumnName(); }
        void GetName(quarn_wstring& out_name) override { out_name = m_name; }
        quarn_wstring GetBaseTableName() override { return Base()->GetBaseTableName(); }
        void GetTableName(quarn_wstring& out_name) override { Base()->GetTableName(out_name); }
        void GetCatalogName(quarn_wstring& out_name) override { Base()->GetCatalogName(out_name); }
        void GetSchemaName(quarn_wstring& out_name) override { Base()->GetSchemaName(out_name); }
        Support::SqlTypeMetadata* GetMetadata() override { return Base()->GetMetadata(); }
        DSI::DSIColumnMetadata* GetColumnMetadata() override { return m_metadata.Get(); }
        quarn_int32 GetUpdatable() override { return Base()->GetUpdatable(); }
        void LogColumn(Support::ILogger* in_log) override { Base()->LogColumn(in_log); }
        bool IsAutoUnique() override { return Base()->IsAutoUnique(); }
        bool IsCaseSensitive() override { return Base()->IsCaseSensitive(); }
        quarn_int32 IsNullable() override { return Base()->IsNullable(); }
        bool IsUnnamed() override { return false; }
        bool GetFourthFlag() override { return Base()->GetFourthFlag(); }
        quarn_int32 GetCollatingCoercibility() override { return Base()->GetCollatingCoercibility(); }
        Support::SharedPtr<DSI::ICollation> GetCollation() override { return Base()->GetCollation(); }
        Support::AutoPtr<Support::IHasher> CreateHasher(quarn_uint32 in_seed) override
        {
            return Base()->CreateHasher(in_seed);
        }

        DSI::IColumn* GetBaseColumn() const { return Base(); }
        const quarn_wstring& GetAliasName() const { return m_name; }

    private:
        DSI::IColumn* Base() const;

        AENamedRelationalExpr* m_owner;
        quarn_uint16 m_column;
        quarn_wstring m_name;
        Support::AutoPtr<DSI::DSIColumnMetadata> m_metadata;
    };
}
}
