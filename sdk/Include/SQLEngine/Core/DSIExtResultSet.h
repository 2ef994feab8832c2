// DSIExtResultSet: a data-source table as the SQL engine holds it, shared
// through a plain reference count. The engine reads it through the result
// interface, revisits rows through its bookmarks and drives its writes
// through the DML notifications below; every write operation refuses until
// a writable table overrides it.
#pragma once

#include <optional>
#include <vector>

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/IBookmarkable.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    class DSIExtBookmarkSource;
    class DSIExtIndex;
    class DSIExtIndexColumn;
    class DSIExtIndexMetadata;
    class DSIExtIndexMetadataList;

    /// What became of one row of a send whose rows were answered each on
    /// its own (a table's asynchronous writes): its number among the rows
    /// the table has finished (GetFinishedRowCount, from 1), and for a row
    /// not written, or sent and not known to be, its own failure.
    struct DSIExtRowOutcome
    {
        enum Fate : quarn_uint8
        {
            WRITTEN,
            NOT_WRITTEN,
            OUTCOME_UNKNOWN
        };

        quarn_uint64 m_row = 0;
        Fate m_fate = WRITTEN;
        std::optional<Support::ErrorException> m_error;
    };

    /// The kinds of OnStartDMLBatch.
    enum DSIExtDmlKind : quarn_int32
    {
        DSIEXT_DML_INSERT = 0,
        DSIEXT_DML_UPDATE = 1,
        DSIEXT_DML_DELETE = 2,
        DSIEXT_DML_UPSERT = 3
    };

    class DSIExtResultSet : public DSI::IResult, public IBookmarkable, public Support::UnsafeSharedObject
    {
    public:
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override;
        void MarkCell(const void* in_cellMark) override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetFetchRowsetSize(quarn_unsigned_native /* in_rowsetSize */) override {}

        virtual void GetCatalogName(quarn_wstring& out_name) = 0;
        virtual void GetSchemaName(quarn_wstring& out_name) = 0;
        virtual void GetTableName(quarn_wstring& out_name) = 0;

        /// The table's indexes; the table keeps the list.
        virtual DSIExtIndexMetadataList* GetIndexes() = 0;

        /// Rewinds to before the first row.
        virtual void Reset();

        /// Row movement follows the source's bookmarks; null returns to the
        /// table's own order.
        virtual void SetBookmarkSource(DSIExtBookmarkSource* in_source);

        virtual void OpenIndex(Support::AutoPtr<DSIExtIndex>& out_index, DSIExtIndexMetadata* in_metadata,
                               bool in_sortedBookmarks, bool in_forBookmarks);

        virtual void AppendRow();

        /// Creates the index of the name over the key columns, of the index
        /// type the statement wrote (null when none) and unique or not; the
        /// invalid-operation error "CreateIndex" unless a table takes indexes.
        virtual void CreateIndex(const quarn_wstring& in_name, const std::vector<DSIExtIndexColumn>& in_columns,
                                 const quarn_wstring& in_indexType, bool in_isUnique);

        virtual void DeleteRow();

        /// Drops the index of the table's list; "DropIndex" unless a table
        /// takes indexes.
        virtual void DropIndex(DSIExtIndexMetadata* in_index);
        virtual void ResolveColumn();
        /// On a joined table: where column in_column of the input in_source
        /// stands, or 65535 when it does not.
        virtual quarn_uint16 ResolveColumn(DSIExtResultSet* /* in_source */, quarn_uint16 /* in_column */)
        {
            return 0xFFFF;
        }
        virtual bool IsOffsetSupported() { return false; }

        /// A column name that none of the table's columns has: a table that
        /// leaves a column of that name out of its columns (of a type it
        /// cannot present) throws the refusal that says so, so that a
        /// statement naming it is not told the column is not there; by
        /// default nothing.
        virtual void RefuseLeftOutColumn(const quarn_wstring& /* in_name */, bool /* in_caseSensitive */) {}

        /// Stores one written value; true when it was truncated. A null value
        /// with the is-default flag means the column takes its default.
        virtual bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                               bool in_isDefault);

        /// With columns to hand back it refuses unless overridden; without
        /// them it reaches the two-argument form.
        virtual void OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount,
                                     const std::vector<quarn_uint16>& in_requestedColumns);
        virtual void OnStartDMLBatch(quarn_int32 /* in_kind */, quarn_signed_native /* in_rowCount */) {}
        virtual void OnStartRowUpdate() {}
        virtual void OnFinishRowUpdate() {}

        /// Empties the out-argument, then reaches the no-argument form.
        virtual void OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result);
        virtual void OnFinishDMLBatch() {}

        /// Whether written rows are held, not yet sent to the data store: a
        /// table that sends its writes in batches holds them until a batch
        /// is full or ends. The rows of parameter sets that only reached the
        /// table are not yet done.
        virtual bool HasUnsentChanges() const { return false; }

        /// How many times held rows were dropped because sending them
        /// failed, over the table's life: the parameter sets that wrote them
        /// failed with the send.
        virtual quarn_uint64 GetDroppedChangeCount() const { return 0; }

        /// Whether the rows of the last drop may have been written all the
        /// same: their send was cut off once it had gone (a time-out, a
        /// cancel, a lost connection), so that their sets' outcome is not
        /// known.
        virtual bool IsLastDropOutcomeUnknown() const { return false; }

        /// The rows the table's writes have finished, over its life (every
        /// row it was given, whether sent yet or not): the numbers of
        /// DSIExtRowOutcome::m_row.
        virtual quarn_uint64 GetFinishedRowCount() const { return 0; }

        /// The first row (in the numbers of GetFinishedRowCount) of the
        /// current write, from its OnStartDMLBatch, and of the send the
        /// table last dropped (GetDroppedChangeCount); 0 where the table
        /// does not tell. A set whose rows begin before the dropped ones had
        /// rows in a send that went before, and is partly written.
        virtual quarn_uint64 GetWriteFirstRow() const { return 0; }
        virtual quarn_uint64 GetLastDropFirstRow() const { return 0; }

        /// How many sends were answered row by row with a row not written,
        /// over the table's life, and the rows of the last of them: each
        /// row's set has that row's outcome. Such a send that was not cut
        /// off is not thrown: the write goes on, and the rows tell it. A
        /// table that begins a write (OnStartDMLBatch) holds no rows of an
        /// earlier one's answer.
        virtual quarn_uint64 GetRowOutcomeReportCount() const { return 0; }
        virtual const std::vector<DSIExtRowOutcome>& GetLastRowOutcomes() const;

    protected:
        ~DSIExtResultSet() override = default;
    };
}
}
