// AEColumnAlias: the column interface of a column that has been given an
// alias: the new name, and everything else from the base column.
#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    // Answers the name and label from its own string and the column metadata from an object it
    // owns. The remaining questions go to the base column at the moment they are asked, so a later
    // change there shows through. Aliases can be stacked: each layer replaces the name, while the
    // base column and table names still come from the innermost column.
    class AEColumnAlias : public DSI::IColumn
    {
    public:
        AEColumnAlias(DSI::IColumn* in_baseColumn, const quarn_wstring& in_name);

        quarn_unsigned_native GetColumnSize() override { return m_baseColumn->GetColumnSize(); }
        quarn_int32 GetSearchable() override { return m_baseColumn->GetSearchable(); }
        void GetLabel(quarn_wstring& out_label) override { out_label = m_name; }
        // Forwarded, so the source stays traceable: with alias "total" over a column named
        // "amount", GetName gives "total" and this still gives the base's answer.
        quarn_wstring GetBaseColumnName() override { return m_baseColumn->GetBaseColumnName(); }
        void GetName(quarn_wstring& out_name) override { out_name = m_name; }
        quarn_wstring GetBaseTableName() override { return m_baseColumn->GetBaseTableName(); }
        void GetTableName(quarn_wstring& out_name) override { m_baseColumn->GetTableName(out_name); }
        void GetCatalogName(quarn_wstring& out_name) override { m_baseColumn->GetCatalogName(out_name); }
        void GetSchemaName(quarn_wstring& out_name) override { m_baseColumn->GetSchemaName(out_name); }
        Support::SqlTypeMetadata* GetMetadata() override { return m_baseColumn->GetMetadata(); }
        // Unlike GetMetadata, returns the alias's own object; the pointer is good only while the
        // alias holds it.
        DSI::DSIColumnMetadata* GetColumnMetadata() override { return m_metadata.Get(); }
        quarn_int32 GetUpdatable() override { return m_baseColumn->GetUpdatable(); }
        void LogColumn(Support::ILogger* in_log) override { m_baseColumn->LogColumn(in_log); }
        bool IsAutoUnique() override { return m_baseColumn->IsAutoUnique(); }
        bool IsCaseSensitive() override { return m_baseColumn->IsCaseSensitive(); }
        quarn_int32 IsNullable() override { return m_baseColumn->IsNullable(); }
        // An alias counts as named even over a base that reports itself unnamed.
        bool IsUnnamed() override { return false; }
        bool GetFourthFlag() override { return m_baseColumn->GetFourthFlag(); }
        quarn_int32 GetCollatingCoercibility() override { return m_baseColumn->GetCollatingCoercibility(); }
        Support::SharedPtr<DSI::ICollation> GetCollation() override { return m_baseColumn->GetCollation(); }
        Support::AutoPtr<Support::IHasher> CreateHasher(quarn_uint32 in_seed) override
        {
            return m_baseColumn->CreateHasher(in_seed);
        }

        DSI::IColumn* GetBaseColumn() const { return m_baseColumn; }
        const quarn_wstring& GetAliasName() const { return m_name; }

    private:
        // Borrowed and not deleted here; the forwarding getters dereference it directly, so it
        // must stay a live column while the alias is used.
        DSI::IColumn* m_baseColumn;
        quarn_wstring m_name;
        Support::AutoPtr<DSI::DSIColumnMetadata> m_metadata;
    };
}
}
