// The driver's one road to a Cassandra cluster: one client per connection,
// owner of the client library's cluster configuration and session.  It
// connects when it is made, runs CQL text and prepared statements with the
// connection's consistency and page size, describes result columns, answers
// the schema and system queries and looks tables up for the data engine.
#pragma once

#include <atomic>
#include <chrono>

#include "Core/Client/AsyncWriteOutcome.h"
#include "Core/Client/CassHandle.h"
#include "Core/DSI/COConnectionSettings.h"
#include "Core/Schema/COSchemaMap.h"
#include "Core/Schema/COTableMetadata.h"
#include "Core/Client/StatementContext.h"
#include "DataEngine/SourceColumnRecord.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
}

namespace ZizedovirIROZ
{
    // Keyspace and table metadata are views into a schema snapshot: the maps
    // keep the snapshot alive for as long as they live.
    using COSchemaSnapshot = std::shared_ptr<const CassSchemaMeta>;

    struct COKeyspaceMap
    {
        COSchemaSnapshot m_snapshot;
        std::map<Support::quarn_wstring, const CassKeyspaceMeta*> m_keyspaces;
    };

    using COTableMetaMap = std::map<Support::quarn_wstring, const CassTableMeta*>;
    using COIndexMap = std::map<std::pair<Support::quarn_wstring, Support::quarn_wstring>, const CassIndexMeta*>;

    class COTableDescriptionCache;

    class CassandraClient
    {
    public:
        // Connects at once; any failure leaves by "CQLNativeError" with the
        // hosts, the port and the cause in words as its parameters, in
        // state 28000 for refused credentials and 08001 otherwise.
        CassandraClient(const COConnectionSettings* in_settings, const Support::quarn_wstring& in_userName,
                        const Support::quarn_wstring& in_password, const Support::quarn_wstring& in_defaultKeyspace,
                        Support::ILogger* in_log);
        virtual ~CassandraClient();

        CassandraClient(const CassandraClient&) = delete;
        CassandraClient& operator=(const CassandraClient&) = delete;

        virtual Support::ILogger* GetLog() { return m_log; }

        // The client library's own log lines, into the logger given as user
        // data (null: only the low-level trace); runs on the library's threads.
        static void CassandraLoggingCallback(const CassLogMessage* in_message, void* in_userData);

        // Frees the cluster and the session; the client is not usable again.
        void Disconnect();

        CassSession* GetSession() const { return m_session.Get(); }
        // Ends the call with the one plain record of a session made in
        // another process (a forked child's copy of its parent's
        // connection): every call that needs the session begins here, so
        // that none answers from what the copy holds (a catalog call from
        // an empty snapshot) or names another cause first.
        void RefuseSessionOfOtherProcess() const;
        bool IsSessionOfOtherProcess() const;
        const COConnectionSettings* GetSettings() const { return m_settings; }
        void GetDefaultKeyspace(Support::quarn_wstring& out_keyspace) const { out_keyspace = m_defaultKeyspace; }
        COSchemaMap& GetSchemaMap() { return m_schemaMap; }
        const std::vector<quarn_uint16>& GetReleaseVersionComponents() const { return m_releaseVersion; }

        // ---- statements ----
        // Executes (or only prepares) the text and stores the outcome in the
        // context; holds in_sendLock (when given) only while the request is
        // made and sent, not while its answer is awaited.
        void SubmitStatementInternal(const Support::quarn_string& in_query, StatementContext& io_context,
                                     bool in_prepareOnly, Support::CriticalSection* in_sendLock = nullptr);
        void ExecuteStatementDirect(const Support::quarn_string& in_query, StatementContext& io_context);
        void PrepareStatement(const Support::quarn_string& in_query, StatementContext& io_context);
        // With in_bindNew, first binds a new statement from the prepared one.
        void ExecutePreparedStatement(StatementContext& io_context, bool in_bindNew);
        // A statement bound from the prepared one, at the connection's
        // consistency level (TunableConsistency), as every statement the
        // driver sends is, whichever road it goes (by itself, in a batch,
        // among asynchronous writes); null without a prepared statement.
        CassStatement* BindStatement(const CassPrepared* in_prepared) const;
        // One column description per column of the context's result.
        void GetResultSetMetadata(StatementContext& io_context, const Support::quarn_wstring& in_schemaName,
                                  const Support::quarn_wstring& in_tableName, DSI::DSIResultSetColumns& io_columns);

        // ---- values and binding ----
        // Binds one row to a new statement of the context's prepared one: the
        // k-th record with a written column goes to marker k.  With
        // in_nullsUnset a record whose every value is null goes as unset, so
        // the node keeps what the column holds.
        void BindParametersOnNewStatement(const std::vector<quarn_uint8>& in_writtenFlags,
                                          const std::vector<quarn_uint8>& in_completedFlags,
                                          const std::vector<Support::SqlData*>& in_rowValues,
                                          std::vector<SourceColumnRecord>& io_records, StatementContext& io_context,
                                          bool in_nullsUnset = false);
        bool RetrieveData(quarn_uint16 in_cassColumn, quarn_uint32 in_resultColumn, Support::SqlData* io_data,
                          quarn_signed_native in_offset, quarn_signed_native in_maxSize, StatementContext& in_context);
        // The elements of the collection in the current row's column, one
        // value per element (per field of a user-defined-type element), the
        // metadata used in turn; a null collection adds nothing.
        void RetrieveCollectionAsSqlDatas(std::vector<Support::SqlTypeMetadata*> in_metadata,
                                          std::vector<Support::AutoPtr<Support::SqlData>>& io_values,
                                          StatementContext& in_context, quarn_uint16 in_column);

        // ---- write statements ----
        // INSERT of the records with a flagged column, prepared into the
        // context (a refusal: "COExecutionFailed").
        void PrepareUpsertOperation(const Support::quarn_wstring& in_keyspace, const Support::quarn_wstring& in_table,
                                    const std::vector<quarn_uint8>& in_flags,
                                    const std::vector<SourceColumnRecord>& in_records, StatementContext& io_context,
                                    bool in_unused);
        // UPDATE ks.t SET c = c + ? (or - ?) ... WHERE k = ? AND ...: the
        // records whose operator is '+' or '-' are the counters it adds to,
        // the others (0) the key; the markers follow the records' order
        // ("COPrepareFailed").  The context is marked a counter write.
        void PrepareCounterUpdate(const Support::quarn_wstring& in_keyspace, const Support::quarn_wstring& in_table,
                                  const std::vector<SourceColumnRecord>& in_records,
                                  const std::vector<char>& in_operators, StatementContext& io_context);
        // DELETE identified by the records with a flagged column ("COPrepareFailed").
        void PrepareDeleteOperation(const Support::quarn_wstring& in_keyspace, const Support::quarn_wstring& in_table,
                                    const std::vector<quarn_uint8>& in_flags,
                                    const std::vector<SourceColumnRecord>& in_records, StatementContext& io_context);

        // Reads the schema again after a statement met a table that another
        // client changed; a failure to read it is left to the next lookup.
        void FollowSchemaChange(const StatementContext& in_context);
        // After a write's prepare: every marker takes the type its record's
        // values were made for (the records in the markers' order), else the
        // prepared statement goes, the schema is read again and
        // "COTableMadeAgain" ends the write unsent.
        void CheckMarkerTypes(const Support::quarn_wstring& in_keyspace, const Support::quarn_wstring& in_table,
                              const std::vector<const SourceColumnRecord*>& in_markers, StatementContext& io_context);

        // ---- batches and asynchronous writes ----
        void StartBatch(StatementContext& io_context);
        void AddCurrentStatementToBatch(StatementContext& io_context);
        void ExecuteCurrentBatch(StatementContext& io_context);
        void StartAsync(StatementContext& io_context);
        void AddCurrentStatementToAsync(StatementContext& io_context);
        // Sends the queue through the insertion threads and returns once every
        // write has completed; the queue stays for the caller to clear.  A
        // cancel, the deadline or a thread that could not start is thrown,
        // and so is the first failed write unless out_outcomes is given:
        // then it receives each write's outcome in the queue's order (on a
        // throw too), and writes that failed each on their own are not
        // thrown.
        void ExecuteCurrentAsyncBatch(StatementContext& io_context,
                                      std::vector<AsyncWriteOutcome>* out_outcomes = nullptr);

        // ---- schema and system queries ----
        void GetVersions(Support::quarn_string& out_cqlVersion, Support::quarn_string& out_releaseVersion,
                         const RequestDeadline& in_deadline = RequestDeadline());
        void GetReleaseVersion(Support::quarn_string& out_releaseVersion);
        bool IsServerVersionBelow() const;
        // The keyspaces; the wait for the node bound as a statement's is.
        void GetSchemas(std::vector<Support::quarn_wstring>& out_keyspaces, const std::atomic<bool>* in_canceled = nullptr,
                        const RequestDeadline& in_deadline = RequestDeadline());
        COKeyspaceMap GetKeyspaces();
        COTableMetaMap GetTables(const CassKeyspaceMeta* in_keyspace);
        /// The keyspace of that name (UTF-8) in a new schema snapshot, kept
        /// with the snapshot; no entry when there is none of that name.
        COKeyspaceMap GetKeyspace(const Support::quarn_string& in_name);
        /// The keyspace's table of that name (UTF-8), or null.
        const CassTableMeta* GetTable(const CassKeyspaceMeta* in_keyspace, const Support::quarn_string& in_name);
        COIndexMap GetIndexes(const CassTableMeta* in_table);
        void GetPrimaryKeys(const Support::quarn_string& in_keyspace, const Support::quarn_string& in_table,
                            std::vector<Support::quarn_string>& out_partitionKeys,
                            std::vector<Support::quarn_string>& out_clusteringKeys);
        // Whether the cluster keeps partition keys in order (read at connect).
        bool IsOrderedPartitioner() const;

        void RequestSchemaRefresh();
        // Reads the keyspace list again when a refresh was asked for; the
        // deadline bounds the wait (the client's request timeout without
        // one), which holds no lock of the client's.
        void RefreshSchemas(const RequestDeadline& in_deadline = RequestDeadline());
        // The keyspace names as last refreshed, sorted by code units.
        std::vector<Support::quarn_wstring> GetKeyspaceNames();

        // Reads the schema where the session's snapshots may be out of date
        // (cass_session_refresh_schema_meta): with in_checkVersion, whether
        // another client changed it since it was last read.  The cancel flag
        // and the query timeout bound the wait; throws what ended it.  With
        // in_partOfDeadline the read has only a part of what is left
        // (SchemaReadBoundMs), so that a caller that can answer without it
        // still has time to.
        void RefreshSchema(bool in_checkVersion, const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline,
                           bool in_partOfDeadline = false);
        // Before a statement is described from the snapshot: when a schema
        // change event that names the table (or its keyspace as a whole) has
        // arrived since the schema was last read, reads it again (the session
        // shows the change only a moment after the event), through the
        // control connection and without asking every node for its version.
        // A change to another table (or to a table of another cluster)
        // reads nothing.  True when it read it.  The read has the query
        // timeout (the client's request timeout without one); a cancel, a
        // time-out or a failure of it is thrown: a statement never runs from
        // a snapshot older than a change that named its table.
        bool RefreshSchemaAfterEvents(const Support::quarn_wstring& in_schemaName,
                                      const Support::quarn_wstring& in_tableName,
                                      const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline);
        // The snapshot has no such table: reads the schema again as above,
        // whatever the events said (another client may have made it), within
        // what is left of the query timeout (the client's request timeout
        // without one).  A cancel, a time-out or a failure of the read is
        // thrown (COSchemaUnreadForTable): a table is missing only from a
        // schema the node gave.  False, and why in out_disagreement, when the
        // nodes that answer did not agree on one schema version within the
        // read's wait: the snapshot is the control node's all the same, but
        // a table missing from it may be one the control node has not taken
        // yet (ThrowSchemaDisagreesForTable says so).
        bool ReadSchemaForMissingTable(const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline,
                                       Support::quarn_wstring& out_disagreement);
        // COSchemaUnreadForTable (HY000) for a table missing from a schema
        // read without the nodes' agreement: whether it exists is not known,
        // and the statement may succeed when run again.
        [[noreturn]] static void ThrowSchemaDisagreesForTable(const Support::quarn_wstring& in_disagreement);
        // Whether the snapshots hold the secondary indexes: the connect reads
        // every keyspace's tables and columns, the indexes only the first
        // RefreshSchema that succeeds; until then a snapshot lists none.
        bool HoldsIndexes() const { return m_indexesRead.load(); }

        // The session's current schema snapshot, held by the client until
        // the session has a newer one; a caller that reads it holds its own
        // reference meanwhile.  The data types that table records and the
        // schema map borrow from a snapshot outlive it: the session keeps
        // every data type it handed out for its own life (one copy of each
        // distinct type), so an old snapshot is freed as soon as nothing
        // reads it, and another client's schema changes leave nothing behind
        // in a long-lived connection.  Null when there is no session.
        COSchemaSnapshot CurrentSchemaSnapshot();

        // Whether the table has the column in the session's current schema
        // snapshot (names as the schema spells them); false when there is no
        // session, keyspace or table.
        bool HasSchemaColumn(const Support::quarn_string& in_keyspace, const Support::quarn_string& in_table,
                             const Support::quarn_string& in_column);

        // ---- table lookup ----
        // Whether the keyspace holds the base or virtual table; when it does,
        // fills the column list and the table record.  A table missing from
        // the table map is generated into it, from the connection's
        // descriptions of the current schema snapshot where it can.
        bool HasTable(const Support::quarn_wstring& in_catalogName, const Support::quarn_wstring& in_schemaName,
                      const Support::quarn_wstring& in_tableName, COTableMap& io_tableMap,
                      DSI::DSIResultSetColumns& io_columns, COTableMetadata& out_table, bool in_retryLowerCase);

        // "-SNAPSHOT" and what follows dropped; each "."-separated piece as a
        // 16-bit number, 0 for a piece that is not one.
        static std::vector<quarn_uint16> ParseVersion(const Support::quarn_string& in_version);
        static bool IsVersionBelow(const std::vector<quarn_uint16>& in_version,
                                   const std::vector<quarn_uint16>& in_reference);

    private:
        /// The session's current schema metadata, freed with its last holder.
        COSchemaSnapshot TakeSchemaSnapshot();
        std::optional<bool> m_isOrderedPartitioner;
        void Connect();
        [[noreturn]] void ThrowConnectFailure(quarn_int64 in_clientCode, const Support::quarn_wstring& in_reason) const;
        // in_loginSeconds bounds the connect (the session's, within the
        // connect's whole bound).
        void ConfigureCluster(quarn_uint32 in_loginSeconds);
        void ConfigureSsl();
        void SelectDefaultKeyspace(const RequestDeadline& in_deadline);
        void RunSystemQuery(const char* in_query, StatementContext& io_context);
        // For a statement: its cancel flag and query timeout bound the wait.
        void RunSystemQuery(const char* in_query, StatementContext& io_context, const std::atomic<bool>* in_canceled,
                            const RequestDeadline& in_deadline);
        static void LeaveClientCount(bool in_failedConnect);

        Support::quarn_wstring m_defaultKeyspace;
        Support::quarn_wstring m_keyspacesTable;
        Support::quarn_wstring m_password;
        bool m_schemaRefreshRequested = true;
        std::vector<quarn_uint16> m_releaseVersion;
        std::vector<Support::quarn_wstring> m_keyspaceNames;
        Support::CriticalSection m_clientLock;
        const COConnectionSettings* m_settings;
        Support::quarn_wstring m_schemaKeyspace;
        Support::quarn_wstring m_userName;
        CassClusterHandle m_cluster;
        CassSessionHandle m_session;
        COSchemaMap m_schemaMap;
        Support::ILogger* m_log;
        COSchemaSnapshot m_currentSnapshot;
        // The tables the connection's statements opened, for the next ones.
        Support::AutoPtr<COTableDescriptionCache> m_tableDescriptions;
        bool m_countedClient = false;
        std::atomic<bool> m_indexesRead{false};
        // The process's count of schema change events before the last read
        // of the whole schema (or the connect).
        std::atomic<quarn_uint64> m_schemaEventsRead{0};

        // Waits for a schema read (the cancel flag and the query timeout
        // bound the wait) and throws its failure; once it is done, the
        // snapshots hold the indexes, and with in_events the events counted
        // before the read are read.
        void AwaitSchemaRead(CassFuture* in_future, const quarn_uint64* in_events, const std::atomic<bool>* in_canceled,
                             const RequestDeadline& in_deadline);
        // The keyspace and table (UTF-8, as the schema stores them when the
        // connection is not case sensitive) that HasTable looks up for these
        // names; false when no keyspace is named and the connection has none.
        bool StoredTableNames(const Support::quarn_wstring& in_schemaName, const Support::quarn_wstring& in_tableName,
                              Support::quarn_string& out_keyspace, Support::quarn_string& out_table,
                              Support::quarn_string& out_baseTable);
    };

    // The name with every double quote doubled, as a quoted CQL identifier
    // holds it.
    Support::quarn_string DoubleEmbeddedQuotes(const Support::quarn_string& in_name);
    /// Whether DoubleEmbeddedQuotes of the in_length bytes at in_name is
    /// in_quoted, found without making it.
    bool EqualsWithEmbeddedQuotesDoubled(const char* in_name, size_t in_length, const Support::quarn_string& in_quoted);

    // Quotes a CQL identifier in place: lower-cased first unless the names
    // are case-sensitive, every double quote inside doubled, then enclosed in
    // double quotes.
    void QuoteIdentifier(Support::quarn_string& io_identifier, bool in_caseSensitive);

    // Raises the future's error with the message key: code, then message.
    [[noreturn]] void ThrowFutureError(CassFuture* in_future, const char* in_messageKey);

    // Waits for the future; with a cancel flag or a deadline, in slices,
    // raising "OperationCanceled" once the flag is set and a time-out
    // (HYT00) once the deadline has passed.  The request itself goes
    // on in the client library and its answer is dropped.
    void WaitForAnswer(CassFuture* in_future, const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline = RequestDeadline());

    // Starts the prepare of the text, bound by what is left of the call's
    // deadline (none: the client's request timeout), as its execution would
    // be.
    CassFuture* StartPrepare(CassSession* in_session, const Support::quarn_string& in_text,
                             const RequestDeadline& in_deadline);
}
}
