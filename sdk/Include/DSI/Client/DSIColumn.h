// DSIColumn: a result column or parameter description that crosses the data
// store interface: its SQL type and its column metadata, both owned.
#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace DSI
{
    // The inline getters read the column metadata on each call and keep no copies, so a change
    // made through GetColumnMetadata shows in the next getter call.
    class DSIColumn : public IColumn
    {
    public:
        /// Takes both over; raises the invalid-argument error when the
        /// column metadata has no collation.
        DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                  Support::AutoPtr<DSIColumnMetadata> in_columnMetadata);

        // Releases both metadata objects through their owning pointers, also when the column is
        // deleted as an IColumn.
        ~DSIColumn() override = default;

        quarn_unsigned_native GetColumnSize() override;
        quarn_int32 GetSearchable() override { return m_columnMetadata->m_searchable; }
        void GetLabel(quarn_wstring& out_label) override { out_label = m_columnMetadata->m_label; }
        quarn_wstring GetBaseColumnName() override;
        void GetName(quarn_wstring& out_name) override { out_name = m_columnMetadata->m_name; }
        quarn_wstring GetBaseTableName() override;
        void GetTableName(quarn_wstring& out_name) override { out_name = m_columnMetadata->m_tableName; }
        void GetCatalogName(quarn_wstring& out_name) override { out_name = m_columnMetadata->m_catalogName; }
        void GetSchemaName(quarn_wstring& out_name) override { out_name = m_columnMetadata->m_schemaName; }
        // The pointer is borrowed: the column keeps ownership, so it must not be deleted or used
        // after the column is gone.
        Support::SqlTypeMetadata* GetMetadata() override { return m_metadata.Get(); }
        DSIColumnMetadata* GetColumnMetadata() override { return m_columnMetadata.Get(); }
        quarn_int32 GetUpdatable() override { return m_columnMetadata->m_updatable; }
        void LogColumn(Support::ILogger* in_log) override;
        bool IsAutoUnique() override { return m_columnMetadata->m_autoUnique; }
        bool IsCaseSensitive() override { return m_columnMetadata->m_caseSensitive; }
        quarn_int32 IsNullable() override { return m_columnMetadata->m_nullable; }
        // Independent of GetName, which returns the stored name whatever this flag says. The flag
        // starts as true, so a creator that sets a name has to clear it as well.
        bool IsUnnamed() override { return m_columnMetadata->m_unnamed; }
        bool GetFourthFlag() override { return m_columnMetadata->m_fourthFlag; }
        quarn_int32 GetCollatingCoercibility() override { return m_columnMetadata->m_collatingCoercibility; }
        // Returns a shared reference, so the collation stays alive for the caller even after the
        // column is destroyed.
        Support::SharedPtr<ICollation> GetCollation() override { return m_columnMetadata->m_collation; }
        // The caller owns the returned hasher.
        Support::AutoPtr<Support::IHasher> CreateHasher(quarn_uint32 in_seed) override;

    protected:
        Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
        // Must stay non-null for the column's whole life, because the inline getters dereference
        // it without a test. A derived class that moves it out would break them.
        Support::AutoPtr<DSIColumnMetadata> m_columnMetadata;
    };

    /// The column of result-set column lists.
    class DSIResultSetColumn : public DSIColumn
    {
    public:
        using DSIColumn::DSIColumn;
        // Adds no state or behaviour to DSIColumn. The inherited constructor takes over the same
        // two objects, so only the type tells these columns apart.
        ~DSIResultSetColumn() override = default;
    };
}
}
