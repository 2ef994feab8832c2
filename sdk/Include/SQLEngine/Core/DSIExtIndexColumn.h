// DSIExtIndexColumn: one key column of an index, answering as the table
// column it stands for, with the key's sort order.
#pragma once

#include "DSI/Core/IColumn.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    /// The sort orders of an index key column.
    enum DSIExtSortOrder : quarn_int32
    {
        DSIEXT_SORT_ASCENDING = 0,
        DSIEXT_SORT_DESCENDING = 1,
        DSIEXT_SORT_NONE = 2
    };

    // A forwarding adapter: the inline column questions below go straight to the table column at
    // the time of the call and nothing is cached, so a later change in the table column's answers
    // shows here at once. The sort order is the one thing it adds.
    class DSIExtIndexColumn : public DSI::IColumn
    {
    public:
        /// The table column is not owned and must not be null.
        DSIExtIndexColumn(DSI::IColumn* in_tableColumn, DSIExtSortOrder in_sortOrder);

        // Copies are shallow: both objects then point at the same table column. Being copyable
        // lets index metadata keep its key columns by value in a vector.
        DSIExtIndexColumn(const DSIExtIndexColumn&) = default;
        DSIExtIndexColumn& operator=(const DSIExtIndexColumn&) = default;

        DSIExtSortOrder GetSortOrder() const { return m_sortOrder; }
        // Hands out the borrowed pointer itself; the caller must not delete it.
        DSI::IColumn* GetTableColumn() const { return m_tableColumn; }

        quarn_unsigned_native GetColumnSize() override { return m_tableColumn->GetColumnSize(); }
        quarn_int32 GetSearchable() override { return m_tableColumn->GetSearchable(); }
        void GetLabel(quarn_wstring& out_label) override { m_tableColumn->GetLabel(out_label); }
        quarn_wstring GetBaseColumnName() override { return m_tableColumn->GetBaseColumnName(); }
        void GetName(quarn_wstring& out_name) override { m_tableColumn->GetName(out_name); }
        quarn_wstring GetBaseTableName() override { return m_tableColumn->GetBaseTableName(); }
        void GetTableName(quarn_wstring& out_name) override { m_tableColumn->GetTableName(out_name); }
        void GetCatalogName(quarn_wstring& out_name) override { m_tableColumn->GetCatalogName(out_name); }
        void GetSchemaName(quarn_wstring& out_name) override { m_tableColumn->GetSchemaName(out_name); }
        // The pointer is the one the table column returns, not a copy, so a change made through it
        // is not private to the index.
        Support::SqlTypeMetadata* GetMetadata() override { return m_tableColumn->GetMetadata(); }
        DSI::DSIColumnMetadata* GetColumnMetadata() override { return m_tableColumn->GetColumnMetadata(); }
        quarn_int32 GetUpdatable() override { return m_tableColumn->GetUpdatable(); }
        void LogColumn(Support::ILogger* in_log) override;
        bool IsAutoUnique() override { return m_tableColumn->IsAutoUnique(); }
        bool IsCaseSensitive() override { return m_tableColumn->IsCaseSensitive(); }
        quarn_int32 IsNullable() override { return m_tableColumn->IsNullable(); }
        bool IsUnnamed() override { return m_tableColumn->IsUnnamed(); }
        bool GetFourthFlag() override { return m_tableColumn->GetFourthFlag(); }
        quarn_int32 GetCollatingCoercibility() override { return m_tableColumn->GetCollatingCoercibility(); }
        Support::SharedPtr<DSI::ICollation> GetCollation() override { return m_tableColumn->GetCollation(); }
        // The seed is passed on unchanged and the sort order plays no part, so an ascending and a
        // descending key over one column make the same request.
        Support::AutoPtr<Support::IHasher> CreateHasher(quarn_uint32 in_seed) override
        {
            return m_tableColumn->CreateHasher(in_seed);
        }

    private:
        // Must outlive this object and every copy of it, since the forwarding methods dereference
        // it without a check.
        DSI::IColumn* m_tableColumn;
        // Kept beside the column rather than in it, so one table column can serve several indexes
        // with different orders.
        DSIExtSortOrder m_sortOrder;
    };
}
}
