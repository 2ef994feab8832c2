// AEColumnHolder: a stable column object over a data-engine column. Column
// references and aliases point at the holder; when the table behind a table
// reference is replaced, the holder is pointed at the new column and every
// pointer to it stays valid.
#pragma once

#include "DSI/Core/IColumn.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Forwards each column call to the held column and stores none of the answers, so after a
    // Reset the next call already describes the new column. It does not own that column: whoever
    // does must keep it alive until the holder is reset or no longer used.
    class AEColumnHolder : public DSI::IColumn
    {
    public:
        explicit AEColumnHolder(DSI::IColumn* in_column) : m_column(in_column) { QUARN_ASSERT(in_column); }

        // Swaps the target only; the previous column is not released. Null is ruled out because
        // the forwarding methods dereference the pointer unchecked.
        void Reset(DSI::IColumn* in_column)
        {
            QUARN_ASSERT(in_column);
            m_column = in_column;
        }

        // Gives the real column behind the holder. Code that keeps this pointer, rather than the
        // holder, will not follow a later Reset.
        DSI::IColumn* GetHeldColumn() const { return m_column; }

        quarn_unsigned_native GetColumnSize() override { return m_column->GetColumnSize(); }
        quarn_int32 GetSearchable() override { return m_column->GetSearchable(); }
        void GetLabel(quarn_wstring& out_label) override { m_column->GetLabel(out_label); }
        quarn_wstring GetBaseColumnName() override { return m_column->GetBaseColumnName(); }
        void GetName(quarn_wstring& out_name) override { m_column->GetName(out_name); }
        quarn_wstring GetBaseTableName() override { return m_column->GetBaseTableName(); }
        void GetTableName(quarn_wstring& out_name) override { m_column->GetTableName(out_name); }
        void GetCatalogName(quarn_wstring& out_name) override { m_column->GetCatalogName(out_name); }
        void GetSchemaName(quarn_wstring& out_name) override { m_column->GetSchemaName(out_name); }
        // The pointer comes straight from the held column, so it should be fetched again after a
        // Reset and not kept across one. The same goes for GetColumnMetadata.
        Support::SqlTypeMetadata* GetMetadata() override { return m_column->GetMetadata(); }
        DSI::DSIColumnMetadata* GetColumnMetadata() override { return m_column->GetColumnMetadata(); }
        quarn_int32 GetUpdatable() override { return m_column->GetUpdatable(); }
        void LogColumn(Support::ILogger* in_log) override { m_column->LogColumn(in_log); }
        bool IsAutoUnique() override { return m_column->IsAutoUnique(); }
        bool IsCaseSensitive() override { return m_column->IsCaseSensitive(); }
        quarn_int32 IsNullable() override { return m_column->IsNullable(); }
        bool IsUnnamed() override { return m_column->IsUnnamed(); }
        bool GetFourthFlag() override { return m_column->GetFourthFlag(); }
        quarn_int32 GetCollatingCoercibility() override { return m_column->GetCollatingCoercibility(); }
        Support::SharedPtr<DSI::ICollation> GetCollation() override { return m_column->GetCollation(); }
        // The hasher is made by the column held at the time of the call; a later Reset does not
        // exchange it.
        Support::AutoPtr<Support::IHasher> CreateHasher(quarn_uint32 in_seed) override
        {
            return m_column->CreateHasher(in_seed);
        }

    private:
        // Not owned, and expected to be non-null from construction onwards, as both places that
        // set it assert.
        DSI::IColumn* m_column;
    };
}
}
