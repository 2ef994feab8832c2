// The element cache of one virtual table: per base row the changes made to
// its collection through the virtual table's rows, the stored collection
// read once when a change needs it, and the write-back at each flush as one
// appending, prepending or rewriting statement per base row.
#pragma once

#include "Core/Client/CassandraClient.h"
#include "Core/Schema/COColumnMetadata.h"
#include "Core/Schema/COTableMetadata.h"
#include "Core/Collections/CollectionDMLQueryGenerator.h"
#include "Core/Client/StatementContext.h"
#include "DataEngine/SourceColumnRecord.h"

#include "DSI/Core/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <array>
#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using COSqlDataList = std::vector<Support::AutoPtr<Support::SqlData>>;
    // The base row's primary key: K values, not owned.
    using COCollectionKey = std::vector<Support::SqlData*>;

    struct CachedCollection
    {
        // Prepended while not loaded, newest first.
        COSqlDataList m_prepended;
        // The whole collection once loaded; a deleted element leaves empty
        // slots.
        COSqlDataList m_values;
        // Appended while not loaded, in order.
        COSqlDataList m_appended;
        bool m_isLoaded = false;
    };

    // Position by position: the shorter value first, then the bytes unsigned.
    struct COCollectionKeyLess
    {
        bool operator()(const COCollectionKey& in_left, const COCollectionKey& in_right) const;
    };

    class PrimaryKeyToCollectionMap
    {
    public:
        PrimaryKeyToCollectionMap(CassandraClient* in_client, DSI::IColumns& in_columnList,
                                  const COTableMetadata* in_tableMetadata, const std::vector<COColumnMetadata>* in_columns,
                                  std::vector<SourceColumnRecord>* in_sourceColumns, quarn_int32 in_collectionType,
                                  quarn_int16 in_keyColumnCount, Support::IWarningListener* in_warningListener);
        ~PrimaryKeyToCollectionMap();

        PrimaryKeyToCollectionMap(const PrimaryKeyToCollectionMap&) = delete;
        PrimaryKeyToCollectionMap& operator=(const PrimaryKeyToCollectionMap&) = delete;

        std::pair<COCollectionKey, CachedCollection*> GetFromCollectionMap(const COCollectionKey& in_key);
        std::pair<COCollectionKey, CachedCollection*> LoadCollectionFromCassandra(const COCollectionKey& in_key);

        // An INSERT of one virtual-table row (all its values in column
        // order) at the element position, -1 for the end.
        void AddToCollection(const COCollectionKey& in_key, const std::vector<Support::SqlData*>& in_row,
                             quarn_int32 in_position);
        // Null entries of the row are columns the UPDATE did not assign.
        void UpdateValue(const COCollectionKey& in_key, const std::vector<Support::SqlData*>& in_row,
                         quarn_int32 in_position);
        void DeleteElement(const COCollectionKey& in_key, quarn_int32 in_position);

        void SendDataToCassandra();
        void Clear();

        // The cancel flag and query time-out of the statement that writes:
        // they bound every read and write-back of the cache.
        void SetStatementBounds(const std::atomic<bool>* in_canceled, const RequestDeadline& in_deadline);

        static void DeleteSqlDataVector(COSqlDataList& io_list);

        // The SELECT that reads the collection of one base row.
        Support::quarn_string BuildSelectQuery() const;

        const std::vector<quarn_int32>& GetValueColumns() const { return m_valueColumns; }
        quarn_uint16 GetKeySourceColumnCount() const { return m_keySourceColumnCount; }

    private:
        using CollectionEntries = std::map<COCollectionKey, Support::AutoPtr<CachedCollection>, COCollectionKeyLess>;
        using DeletedValues = std::map<COCollectionKey, std::vector<bool>, COCollectionKeyLess>;

        Support::SqlData* CloneSqlData(const Support::SqlData& in_source, Support::SqlTypeMetadata* in_metadata,
                                       COSqlDataList& io_list, quarn_int64 in_index);
        // Loads an entry before an element of it is changed, taking in what
        // was appended or prepended to it earlier in the cycle; returns how
        // many elements came in ahead of the stored ones.
        CachedCollection* LoadForChange(const COCollectionKey& in_key, size_t& out_offset);
        void BindKey(StatementContext& io_context, const COCollectionKey& in_key, quarn_uint16 in_firstMarker);
        void BindParameters(StatementContext& io_context, const COCollectionKey& in_key, const COSqlDataList& in_values,
                            CollectionOperation in_operation, std::vector<CassCollection*>& io_collections);
        void PrepareDmlStatement(StatementContext& io_context, CollectionOperation in_operation);
        // After the prepare: the node's markers take the key and collection
        // types of the connection's description, else "COTableMadeAgain".
        void CheckMarkerTypes(StatementContext& io_context, CollectionOperation in_operation);
        CassCollection* ConvertSqlDataVectorToCollection(const COCollectionKey& in_key, const COSqlDataList* in_values);
        void ResetContexts();
        size_t ValueWidth() const { return m_valueColumns.size(); }
        std::array<StatementContext*, 4> Contexts();

        StatementContext m_selectContext;
        StatementContext m_rewriteContext;
        StatementContext m_appendContext;
        StatementContext m_prependContext;
        CassandraClient* m_client;
        std::vector<SourceColumnRecord>* m_sourceColumns;
        const COTableMetadata* m_tableMetadata;
        const std::vector<COColumnMetadata>* m_columns;
        CollectionEntries m_collections;
        COSqlDataList m_ownedValues;
        Support::IWarningListener* m_warningListener;
        quarn_int32 m_collectionType;
        quarn_int16 m_keyColumnCount;
        quarn_uint16 m_keySourceColumnCount = 0;
        std::vector<quarn_int32> m_valueColumns;
        std::vector<quarn_uint16> m_valueSourceColumns;
        DeletedValues m_deletedValues;
        std::vector<Support::SqlTypeMetadata*> m_valueMetadata;
        // The descriptions of the key columns, which the stored key copies
        // use: the caller's values may not outlive the call.
        std::vector<Support::SqlTypeMetadata*> m_keyMetadata;
        const std::atomic<bool>* m_canceled = nullptr;
        RequestDeadline m_callDeadline;
    };
}
}
