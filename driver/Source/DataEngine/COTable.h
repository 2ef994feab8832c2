// COTable: the driver's table, through which the SQL engine reads, inserts,
// updates and deletes the rows of one Cassandra table, or of the virtual
// table that presents one collection column of a Cassandra table as rows.
// Reading builds one paged SELECT from the columns the engine needs and the
// filter and limit that passdown handed over; writing collects each row's
// values, prepares one INSERT or DELETE for the statement's column set and
// sends the rows in batches or through the insertion threads; writes to a
// virtual table become element changes of the base rows.
#pragma once

#include "Core/Client/CassandraClient.h"
#include "Core/Schema/COColumnMetadata.h"
#include "Core/DSI/COConnectionSettings.h"
#include "Core/Schema/COTableMetadata.h"
#include "Core/Conversion/COValueCopy.h"
#include "Core/Client/StatementContext.h"
#include "DataEngine/COResultSetBase.h"
#include "DataEngine/SourceColumnRecord.h"

#include "DSI/Core/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <optional>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CODataEngine;
    class PrimaryKeyToCollectionMap;

    class COTable : public COResultSetBase
    {
    public:
        // Takes the column list over and copies the record. A table opened
        // with the metadata-only flag skips its key lookup and serves only
        // reads and metadata.
        COTable(CassandraClient* in_client, const COConnectionSettings* in_settings,
                Support::AutoPtr<DSI::IColumns> in_columns, const COTableMetadata& in_table,
                CODataEngine* in_dataEngine, Support::ILogger* in_log, bool in_isReadOnly, bool in_isMetadataOnly);

        // A private copy for a passdown handler: the same columns, names,
        // filter and flags; nothing read or written so far.
        COTable(const COTable& in_other, bool in_cloneColumns);

        ~COTable() override;

        COTable& operator=(const COTable&) = delete;

        // ---- the engine's table operations ----
        using COResultSetBase::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        bool HasRowCount() override { return false; }
        quarn_unsigned_native GetRowCount() override;
        DSI::IColumns* GetSelectColumns() override;
        void GetCatalogName(Support::quarn_wstring& out_name) override;
        void GetSchemaName(Support::quarn_wstring& out_name) override { out_name = m_schemaName; }
        void GetTableName(Support::quarn_wstring& out_name) override { out_name = m_tableName; }
        using COResultSetBase::GetIndexes;
        // A column the table left out (a duration): HYC00, naming its type
        // and the column.
        void RefuseLeftOutColumn(const Support::quarn_wstring& in_name, bool in_caseSensitive) override;

        void AppendRow() override;
        void DeleteRow() override;
        using COResultSetBase::OnFinishDMLBatch;
        void OnFinishDMLBatch() override;
        void OnFinishRowUpdate() override;
        using COResultSetBase::OnStartDMLBatch;
        void OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount) override;
        void OnStartRowUpdate() override;
        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                       bool in_isDefault) override;
        // Rows are sent in batches of CachedRowsLimit: those of a batch not
        // yet full are held; a failed send drops them.
        bool HasUnsentChanges() const override;
        quarn_uint64 GetDroppedChangeCount() const override { return m_droppedChangeCount; }
        bool IsLastDropOutcomeUnknown() const override { return m_isLastDropOutcomeUnknown; }
        // Asynchronous writes are answered each on its own: a send with a
        // row not written keeps each row's outcome for its set.
        quarn_uint64 GetFinishedRowCount() const override { return m_rowsOfWrite; }
        quarn_uint64 GetWriteFirstRow() const override { return m_writeFirstRow; }
        quarn_uint64 GetLastDropFirstRow() const override { return m_lastDropFirstRow; }
        quarn_uint64 GetRowOutcomeReportCount() const override { return m_rowOutcomeReportCount; }
        const std::vector<SQLEngine::DSIExtRowOutcome>& GetLastRowOutcomes() const override
        {
            return m_lastRowOutcomes;
        }

        // ---- metadata for passdown and the catalog sources ----
        bool IsVirtualTable() const { return 0 != m_tableMetadata.m_collectionType; }
        const std::vector<COColumnMetadata>& GetColumns() const { return m_columnRecords; }
        const COTableColumnNames& GetColumnNames() const { return m_columnNames; }
        const std::vector<SourceColumnRecord>& GetDMLColumns() const { return m_writeDescriptors; }
        const COTableMetadata& GetTableMap() const { return m_tableMetadata; }
        void GetSourceSchemaName(Support::quarn_wstring& out_name) const;
        void GetSourceTableName(Support::quarn_wstring& out_name) const;
        void GetPrimaryKeys(std::vector<Support::quarn_string>& out_partitionKeys,
                            std::vector<Support::quarn_string>& out_clusteringKeys);
        void GetPrimaryKeysODBC(std::vector<Support::quarn_string>& out_names) const;
        // The secondary indexes: indexed column to index name; asks the
        // client once.
        void GetIndexes(std::map<Support::quarn_wstring, Support::quarn_wstring>& out_indexes);
        // Virtual tables only: the columns that refer to the base table's key.
        void GetForeignKeys(std::vector<Support::quarn_wstring>& out_names,
                            std::vector<Support::quarn_wstring>& out_sourceNames) const;
        // The virtual tables made from the base table, in cache order.
        static void GetForeignTableNames(const Support::quarn_string& in_keyspace, const Support::quarn_string& in_table,
                                         const COTableMap& in_tableCache,
                                         std::vector<std::pair<Support::quarn_string, Support::quarn_string>>& out_names);
        const CassKeyspaceMeta* GetKeyspaceMetadata();
        const CassTableMeta* GetTableMetadata();
        static void CloneDSIResultColumns(DSI::IColumns* in_source, Support::AutoPtr<DSI::IColumns>& out_target);
        quarn_uint16 GetKeyColumnCount() const { return static_cast<quarn_uint16>(m_keyColumnNames.size()); }

        // ---- passdown of filter, limit and projection ----
        void SetFilter(const Support::quarn_wstring& in_filter);
        Support::quarn_wstring GetFilter() const { return m_filter; }
        void ClearFilter();
        void AddLimit(quarn_uint64 in_limit);
        void SetProjectionColumns(Support::AutoPtr<DSI::IColumns> in_columns);
        void SetProjectionMappings(std::vector<quarn_uint16>& io_mappings);
        const std::vector<quarn_uint16>& GetProjectionMappings() const { return m_projectionMappings; }
        bool IsTopTaken() const { return m_isTopTaken; }
        bool IsCaseSensitive() const { return m_settings->EnableCaseSensitive; }
        bool IsInPredicatePassdownForced() const { return m_settings->ForceInPredPassdown; }
        CassandraClient* GetClient() const { return m_client; }
        CODataEngine* GetDataEngine() const { return m_dataEngine; }
        // Gives a context the statement's cancel flag and query time-out,
        // which bound every request sent with it.  Taken when the work
        // starts: the application may set them after the prepare.
        void TakeStatementBounds(StatementContext& io_context) const;
        void SetTopTaken() { m_isTopTaken = true; }

        // The field of a user-defined-type column as CQL selects it.
        static Support::quarn_string BuildUDTFieldReference(const Support::quarn_string& in_column,
                                                            const Support::quarn_string& in_field,
                                                            bool in_caseSensitive);

        // The SELECT the next read runs (built, not sent); for tests and logs.
        Support::quarn_string BuildSelectQuery();
        // After the node refused the read for a column it does not know:
        // reads the schema again and marks the columns read that another
        // client has dropped since the statement was prepared; true when it
        // marked any and the read can run without them (a read of a SELECT
        // that has read rows before, none of them in the passed-down
        // filter).
        bool MarkDroppedColumns();
        /// In line: every value read asks (nothing is marked dropped but
        /// after a column was).
        bool IsDroppedColumn(quarn_uint16 in_column) const
        {
            return (in_column < m_droppedColumns.size()) && m_droppedColumns[in_column];
        }
        // The columns the prepared statement uses for more than their own
        // values in its select list (a condition, ordering, grouping,
        // aggregate, join or written value): such a column another client
        // drops fails the statement, where the others may read as NULL.  Not
        // told: every column may.
        void SetColumnsUsedOtherwise(std::vector<bool> in_columns) { m_columnsUsedOtherwise = std::move(in_columns); }
        // After the read's first answer: each plain column it selected has
        // the type the table's description gives it, else the schema is read
        // again and "COTableMadeAgain" ends the read before a value is
        // converted (another client made the table again with other types).
        void CheckResultTypes();

        // A query as the log may show it: any password literal masked.
        static Support::quarn_string MaskedForLog(const Support::quarn_string& in_query);

        // ---- writing, callable for the flushes of a statement ----
        void RetrievePrimaryKeyToIdentifyCurrentCassandraRow();
        /// Joins a later piece of a long value to the cell's copy; a piece
        /// that does not start where the cell's bytes end throws the
        /// invalid-argument error.
        void AppendPiece(quarn_uint16 in_column, const Support::SqlData& in_piece, quarn_signed_native in_offset);
        /// A copy of the value to keep until the next flush.
        Support::SqlData* CopyValue(quarn_uint16 in_column, const Support::SqlData& in_value);
        /// Whether two values of one type hold the same bytes (or both NULL).
        static bool IsSameValue(const Support::SqlData& in_left, const Support::SqlData& in_right);
        void PrepareAndBindCachedRows(bool in_force);
        void FlushBatchedOps(bool in_force);
        void FlushAsyncOps(bool in_force);

        // ---- counters ----
        bool IsCounterColumn(quarn_uint16 in_column) const;
        /// The statement is an UPDATE that adds to counters: per column '+'
        /// or '-' for a counter it adds to or takes from, 0 for the others.
        /// Each row then becomes one counter update of the row's key.  A
        /// non-zero in_keyCount says that the statement names its keys in
        /// its SET values instead of a condition: the table gives that many
        /// rows without reading, whether Cassandra holds counters there or
        /// not.  The SET value of a key column named by several values picks
        /// one of them by the row's place (0, 1, ...), which is what a
        /// counter column reads in such a row: no counter's value is read
        /// by an update that only adds to it.
        void SetCounterChanges(std::vector<char> in_changes, quarn_uint32 in_keyCount);

        // ---- collections and user-defined types ----
        void BuildCachedCollectionData();
        void RetrieveAndCacheUDTData();

    protected:
        void DoCloseCursor() override;
        void MoveToBeforeFirstRow() override;
        bool MoveToNextRow() override;

    private:
        void BuildWriteDescriptors();
        void AppendChildDescriptors(SourceColumnRecord& io_parent, const CassDataType* in_type) const;
        void AppendFieldOfUserType(SourceColumnRecord& io_record, quarn_uint32 in_column);
        void LookUpPrimaryKeys();
        void AppendColumnReference(quarn_uint32 in_column, Support::quarn_string& io_query) const;
        Support::quarn_string Quoted(const Support::quarn_string& in_name) const;
        void BindCurrentRow(const std::vector<quarn_uint8>& in_writtenFlags,
                            const std::vector<quarn_uint8>& in_readBackFlags,
                            const std::vector<Support::SqlData*>& in_rowValues, quarn_uint64 in_row,
                            bool in_nullsUnset = false);
        // in_row: the row's number in the write (GetFinishedRowCount).
        void QueueCurrentStatement(quarn_uint64 in_row);
        // The asynchronous queue sent; a send whose rows were answered each
        // on its own keeps their outcomes, and is thrown only when cut off.
        void SendAsyncQueue();
        void KeepRowOutcomes(const std::vector<AsyncWriteOutcome>& in_outcomes,
                             const Support::ErrorException* in_cutOff);
        void CountAndFlush();
        // The flush of both kinds; in_atBaseRowBoundary is the flush of a
        // read that has just left a base row's elements.
        void Flush(bool in_force, bool in_atBaseRowBoundary);
        void FinishVirtualRow();
        void FinishCounterRow();
        // The failed send's rows go; a counter update that may have reached
        // a node says that its outcome is not known.
        void DropFailedSend(quarn_uint64& io_count, Support::ErrorException* io_error);
        // Counts a drop of the rows held since the last send.
        void NoteDroppedRows();
        void FreeReadState(StatementContext& io_context);
        void ClearHeldValues();
        bool IsKeyColumn(quarn_uint16 in_column) const { return in_column < GetKeyColumnCount(); }
        Support::SqlTypeMetadata* ColumnType(quarn_uint16 in_column) const;

        StatementContext m_readContext;
        StatementContext m_writeContext;
        CassandraClient* m_client;
        const COConnectionSettings* m_settings;
        std::vector<Support::AutoPtr<Support::SqlData>> m_keyBuffers;
        std::vector<Support::AutoPtr<Support::SqlData>> m_readBackValues;
        // The copies of the values written since the last flush are the first
        // m_copiedCount; the rest are kept to be written over, so a batch of
        // the same columns as the one before allocates nothing. Each copy's
        // description is its column's in m_copyTypes, the clone of the
        // description the batch's values of that column came with
        // (m_copyTypeSources, compared only), kept until the next batch.
        std::vector<Support::AutoPtr<Support::SqlData>> m_copiedValues;
        size_t m_copiedCount = 0;
        std::vector<Support::SqlTypeMetadata*> m_copyTypes;
        std::vector<const Support::SqlTypeMetadata*> m_copyTypeSources;
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_copyTypeStore;
        std::vector<quarn_uint8> m_writtenFlags;
        std::vector<quarn_uint8> m_readBackFlags;
        bool m_firstRowFinished = false;
        std::vector<Support::SqlData*> m_rowValues;
        std::vector<std::vector<Support::SqlData*>> m_cachedRows;
        // The numbers of the cached rows, and of the rows of the queued
        // asynchronous statements, in their order.
        std::vector<quarn_uint64> m_cachedRowNumbers;
        std::vector<quarn_uint64> m_queuedRowNumbers;
        COTableColumnNames m_columnNames;
        Support::AutoPtr<DSI::IColumns> m_columns;
        Support::AutoPtr<DSI::IColumns> m_projectionColumns;
        std::vector<SourceColumnRecord> m_writeDescriptors;
        COTableMetadata m_tableMetadata;
        std::vector<COColumnMetadata> m_columnRecords;
        std::vector<quarn_uint16> m_resultPositions;
        // The plain columns the last SELECT names, with their places in it.
        std::vector<std::pair<quarn_uint16, quarn_uint16>> m_selectedPlainColumns;
        // The columns another client dropped after the statement was
        // prepared (MarkDroppedColumns): read as NULL, not asked for.
        std::vector<bool> m_droppedColumns;
        std::vector<bool> m_columnsUsedOtherwise;
        // A read of the statement has had the node's answer: the columns it
        // names were the node's then.  Before that, the connection's
        // snapshot alone says a column the node refuses was ever there, and
        // a snapshot that missed another client's change would have the
        // statement read NULL for a column that is no longer stored.  Shared
        // with the table's copies: a narrowed copy made for an execution
        // reads for the statement.
        std::shared_ptr<bool> m_hasRead = std::make_shared<bool>(false);
        std::vector<Support::quarn_string> m_partitionKeys;
        std::vector<Support::quarn_string> m_clusteringKeys;
        std::set<Support::quarn_string> m_keyColumnNames;
        std::map<Support::quarn_wstring, Support::quarn_wstring> m_indexMap;
        CODataEngine* m_dataEngine;
        Support::AutoPtr<PrimaryKeyToCollectionMap> m_collectionMap;
        Support::ILogger* m_log;
        Support::quarn_wstring m_filter;
        // Where AddLimit's LIMIT begins in the filter's text, if it added one.
        std::optional<size_t> m_limitAt;
        Support::quarn_wstring m_schemaName;
        // Keeps the schema snapshot the cached handles point into.
        COKeyspaceMap m_keyspaces;
        const CassKeyspaceMeta* m_keyspaceMetadata = nullptr;
        const CassTableMeta* m_tableMetadataHandle = nullptr;
        Support::quarn_wstring m_tableName;
        Support::quarn_wstring m_sourceTableName;
        quarn_uint64 m_asyncWriteCount = 0;
        quarn_uint64 m_batchedWriteCount = 0;
        quarn_uint64 m_droppedChangeCount = 0;
        // Whether the rows the last drop took may have been written all the
        // same (their send was cut off once it had gone).
        bool m_isLastDropOutcomeUnknown = false;
        // The rows the current write has finished (of every parameter set
        // it has taken so far): those a refused row leaves sent.
        quarn_uint64 m_finishedWriteRows = 0;
        // The rows the table has finished, deleted ones too, over its
        // life: a write of one parameter set at a time starts a write for
        // each set, and the numbers go on across them.
        quarn_uint64 m_rowsOfWrite = 0;
        // Rows go out in order: the first row of the current write, the
        // last row of a send that was answered (whatever it answered) or
        // dropped, and the first row of the last dropped send.
        quarn_uint64 m_writeFirstRow = 0;
        quarn_uint64 m_sentThroughRow = 0;
        quarn_uint64 m_lastDropFirstRow = 0;
        quarn_uint64 m_rowOutcomeReportCount = 0;
        std::vector<SQLEngine::DSIExtRowOutcome> m_lastRowOutcomes;
        quarn_int32 m_listIndex = -1;
        quarn_uint16 m_writtenColumnCount = 0;
        std::vector<quarn_uint16> m_projectionMappings;
        quarn_int32 m_writeKind = 0;
        bool m_isStarted = false;
        bool m_indexesLoaded = false;
        bool m_isReadOnly;
        bool m_isAppend = false;
        bool m_isUpdate = false;
        bool m_isTopTaken = false;
        // See SetCounterChanges; empty when the statement changes no counter.
        std::vector<char> m_counterChanges;
        // The counter update's records, the counters first, then the key,
        // and the operator of each (0 for a key column).
        std::vector<SourceColumnRecord> m_counterRecords;
        std::vector<char> m_counterOperators;
        bool m_isCounterUpdateByKey = false;
        // The update by key: the rows it gives, and those given so far.
        quarn_uint32 m_counterKeyCount = 0;
        quarn_uint32 m_counterKeyRow = 0;
    };
}
}
