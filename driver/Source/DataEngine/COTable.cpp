// COTable: construction, copy, destruction, the metadata accessors and the
// write descriptors built from the column records.
#include "DataEngine/COTable.h"

#include "Core/Client/ClientErrors.h"
#include "Core/DSI/COError.h"
#include "Core/Collections/PrimaryKeyToCollectionMap.h"
#include "Core/Schema/SplitQualifiedName.h"
#include "DataEngine/CODataEngine.h"
#include "DataEngine/CQLRequestErrors.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace cotable_detail
    {
        // Builds and copies the driver's table object and answers for its names, keys, indexes and
        // columns. The constructor turns the schema's visible columns into two lists that share
        // their indices, m_columnRecords and m_columnNames, looks up the keys unless only metadata
        // is wanted, and then derives the write descriptors from both lists. Index names and
        // schema handles are fetched from the client on first use and kept in the object. The copy
        // constructor takes those over, but starts a read and a write of its own.
        constexpr const char* TABLE_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* TABLE_CLASS = "COTable";

        Support::quarn_wstring WideFromUtf8(const Support::quarn_string& in_text)
        {
            return Support::quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Support::ENC_UTF8);
        }

        // The raw Cassandra name of a selector: case-sensitive selectors
        // carry embedded double quotes doubled.
        Support::quarn_string RawName(const Support::quarn_string& in_selector, bool in_caseSensitive)
        {
            if (!in_caseSensitive)
            {
                return in_selector;
            }
            Support::quarn_string raw;
            // Takes a doubled quote as one: a""b becomes a"b, and four quotes in a row become two.
            // A single quote with no partner is kept, and the bounds test lets a quote stand at
            // the very end.
            for (size_t i = 0; i < in_selector.size(); ++i)
            {
                raw += in_selector[i];
                if (('"' == in_selector[i]) && (i + 1 < in_selector.size()) && ('"' == in_selector[i + 1]))
                {
                    ++i;
                }
            }
            return raw;
        }

        // These are the types with sub types to describe. AppendChildDescriptors descends into
        // them and stops at the rest.
        bool IsCompositeValueType(quarn_int32 in_type)
        {
            return (CASS_VALUE_TYPE_LIST == in_type) || (CASS_VALUE_TYPE_SET == in_type) ||
                   (CASS_VALUE_TYPE_MAP == in_type) || (CASS_VALUE_TYPE_TUPLE == in_type) ||
                   (CASS_VALUE_TYPE_UDT == in_type);
        }

        Support::quarn_string UserTypeName(const CassDataType* in_type)
        {
            const char* name = nullptr;
            size_t length = 0;
            if ((CASS_OK != cass_data_type_type_name(in_type, &name, &length)) || (nullptr == name))
            {
                ThrowCOError("COUDTTypeNotFound");
            }
            // The library gives the name as pointer and length without promising a terminating
            // null, and the characters belong to the data type, so they are copied by length.
            return Support::quarn_string(name, length);
        }
    }

    using namespace cotable_detail;

    COTable::COTable(CassandraClient* in_client, const COConnectionSettings* in_settings,
                     Support::AutoPtr<DSI::IColumns> in_columns, const COTableMetadata& in_table,
                     CODataEngine* in_dataEngine, Support::ILogger* in_log, bool in_isReadOnly,
                     bool in_isMetadataOnly)
        : COResultSetBase(false),
          m_client(in_client),
          m_settings(in_settings),
          m_columns(std::move(in_columns)),
          m_tableMetadata(in_table),
          m_dataEngine(in_dataEngine),
          m_log(in_log),
          m_isReadOnly(in_isReadOnly)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "COTable");
        // Set before the key check below, which hands this context to the client when the schema
        // has to be read again.
        m_readContext.m_session = m_client->GetSession();

        for (const COColumnMetadata& source : m_tableMetadata.m_columns)
        {
            // Hidden columns enter neither list, so an index into m_columnRecords is not an index
            // into the schema record's columns: with a, a hidden b, and c, the column c has index
            // 1.
            if (source.m_hidden)
            {
                continue;
            }
            // Works on a copy because the selector of a user-type field is rewritten below, while
            // the schema record keeps its own form.
            COColumnMetadata column = source;
            std::vector<Support::quarn_string> triple;
            if (column.m_isUdtField)
            {
                // The parts are used by position from here on: the column, the field, and the name
                // of the user type. Parts beyond the third are cut off.
                SplitQualifiedName(column.m_selector, triple);
                if (triple.size() >= 3)
                {
                    triple.resize(3);
                }
                else
                {
                    // A selector with fewer than three parts is kept whole as the column name,
                    // with field and type empty, so that code reading triple[1] and triple[2]
                    // finds entries there.
                    triple = {column.m_selector, Support::quarn_string(), Support::quarn_string()};
                }
                // The parts addr, city and address_t give the selector "addr.city[address_t]".
                column.m_selector = triple[0] + "." + triple[1] + "[" + triple[2] + "]";
            }
            else
            {
                // The names list holds the raw name, with doubled quotes undone, while the
                // record's selector keeps the doubled form. The two differ only for case-sensitive
                // names that contain quotes.
                triple = {RawName(column.m_selector, m_settings->EnableCaseSensitive), Support::quarn_string(),
                          Support::quarn_string()};
            }
            // Both lists grow together for each visible column; BuildWriteDescriptors reads them
            // with one index.
            m_columnRecords.push_back(column);
            m_columnNames.push_back(triple);
            // Key columns are remembered by selector, so a user-type field would be entered in its
            // rewritten form.
            if (1 == column.m_isKey)
            {
                m_keyColumnNames.insert(column.m_selector);
            }
        }

        m_schemaName = WideFromUtf8(m_tableMetadata.GetSchemaName());
        m_tableName = WideFromUtf8(m_tableMetadata.GetTableName());
        m_sourceTableName = WideFromUtf8(m_tableMetadata.GetSourceTableName());

        const quarn_uint16 columnCount = m_columns.IsNull() ? 0 : m_columns->GetColumnCount();
        // A metadata-only table skips the lookup and the buffers. Its key lists stay empty until
        // GetPrimaryKeys is asked for them.
        if (!in_isMetadataOnly)
        {
            LookUpPrimaryKeys();
            if (m_partitionKeys.empty())
            {
                // Every Cassandra table has a partition key: a table the
                // schema shows without one (or no longer shows) is being
                // dropped or made again by another client, and the schema
                // was read half-way through the change.
                m_client->FollowSchemaChange(m_readContext);
                const Support::quarn_string table = m_tableMetadata.GetSchemaName() + "." +
                                                    m_tableMetadata.GetSourceTableName();
                // Throwing from the constructor means that a table opened for data never exists
                // without a partition key, and later code can count on at least one.
                ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_TABLE_CHANGED,
                                 WideFromUtf8("the schema shows " + table + " without its key while it changes"));
            }
            if (!m_isReadOnly)
            {
                // Only a writable table needs these. The first three hold one entry per result
                // column, starting as no value, not written and not read back; the key buffers are
                // sized by the key, which is why this comes after the key lookup.
                m_rowValues.assign(columnCount, nullptr);
                m_writtenFlags.assign(columnCount, 0);
                m_readBackFlags.assign(columnCount, 0);
                m_keyBuffers.resize(GetKeyColumnCount());
            }
        }
        // Filled for read-only and metadata-only tables too, one entry per result column; without
        // columns the list is empty.
        m_resultPositions.assign(columnCount, 0);
        // Has to follow the loop above, since it reads the finished record and name lists.
        BuildWriteDescriptors();

        // A table made without a data engine has no listener, and both contexts then carry null.
        Support::IWarningListener* listener = (nullptr == m_dataEngine) ? nullptr : m_dataEngine->GetWarningListener();
        m_readContext.m_warningListener = listener;
        m_writeContext.m_warningListener = listener;
    }

    // Settings, keys, filter, projection mappings, flags and counts are carried over, so the copy
    // needs no key lookup of its own. The row values only take the other table's size and start as
    // null, and the copy counts as not started, whatever the other table was doing.
    COTable::COTable(const COTable& in_other, bool in_cloneColumns)
        : COResultSetBase(false),
          m_client(in_other.m_client),
          m_settings(in_other.m_settings),
          m_writtenFlags(in_other.m_writtenFlags),
          m_readBackFlags(in_other.m_readBackFlags),
          m_firstRowFinished(in_other.m_firstRowFinished),
          m_rowValues(in_other.m_rowValues.size(), nullptr),
          m_columnNames(in_other.m_columnNames),
          m_writeDescriptors(in_other.m_writeDescriptors),
          m_tableMetadata(in_other.m_tableMetadata),
          m_columnRecords(in_other.m_columnRecords),
          m_resultPositions(in_other.m_resultPositions),
          m_columnsUsedOtherwise(in_other.m_columnsUsedOtherwise),
          m_hasRead(in_other.m_hasRead),
          m_partitionKeys(in_other.m_partitionKeys),
          m_clusteringKeys(in_other.m_clusteringKeys),
          m_keyColumnNames(in_other.m_keyColumnNames),
          m_indexMap(in_other.m_indexMap),
          m_dataEngine(in_other.m_dataEngine),
          m_log(in_other.m_log),
          m_filter(in_other.m_filter),
          m_limitAt(in_other.m_limitAt),
          m_schemaName(in_other.m_schemaName),
          m_keyspaces(in_other.m_keyspaces),
          m_keyspaceMetadata(in_other.m_keyspaceMetadata),
          m_tableMetadataHandle(in_other.m_tableMetadataHandle),
          m_tableName(in_other.m_tableName),
          m_sourceTableName(in_other.m_sourceTableName),
          m_asyncWriteCount(in_other.m_asyncWriteCount),
          m_batchedWriteCount(in_other.m_batchedWriteCount),
          m_listIndex(in_other.m_listIndex),
          m_writtenColumnCount(in_other.m_writtenColumnCount),
          m_projectionMappings(in_other.m_projectionMappings),
          m_writeKind(in_other.m_writeKind),
          m_isStarted(false),
          m_indexesLoaded(in_other.m_indexesLoaded),
          m_isReadOnly(in_other.m_isReadOnly),
          m_isAppend(in_other.m_isAppend),
          m_isUpdate(in_other.m_isUpdate),
          m_isTopTaken(in_other.m_isTopTaken),
          m_counterChanges(in_other.m_counterChanges),
          m_isCounterUpdateByKey(in_other.m_isCounterUpdateByKey),
          m_counterKeyCount(in_other.m_counterKeyCount)
    {
        // The client library's handles of the other table's contexts stay
        // with it: this copy starts its own read and write.
        m_readContext.m_session = in_other.m_readContext.m_session;
        m_readContext.m_warningListener = in_other.m_readContext.m_warningListener;
        m_writeContext.m_session = in_other.m_writeContext.m_session;
        m_writeContext.m_warningListener = in_other.m_writeContext.m_warningListener;
        // Only the number of key buffers is taken over, not what they hold.
        m_keyBuffers.resize(in_other.m_keyBuffers.size());
        CopyDataNeeded(in_other);
        // The columns are deep copies, so each table owns its own and can be destroyed
        // independently of the other. A table without a projection gives its copy none either,
        // because CloneDSIResultColumns leaves the target alone for a null source.
        if (in_cloneColumns)
        {
            CloneDSIResultColumns(in_other.m_columns.Get(), m_columns);
            CloneDSIResultColumns(in_other.m_projectionColumns.Get(), m_projectionColumns);
        }
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "COTable copy constructor.");
    }

    COTable::~COTable()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "~COTable");
    }

    void COTable::LookUpPrimaryKeys()
    {
        // Emptied first, so that a repeated lookup starts from nothing. The client is asked by the
        // source table's name, which is how a virtual table comes to have the keys of the table it
        // is drawn from.
        m_partitionKeys.clear();
        m_clusteringKeys.clear();
        m_client->GetPrimaryKeys(m_tableMetadata.GetSchemaName(), m_tableMetadata.GetSourceTableName(),
                                 m_partitionKeys, m_clusteringKeys);
    }

    Support::SqlTypeMetadata* COTable::ColumnType(quarn_uint16 in_column) const
    {
        // Needs m_columns to be set and in_column to be below its count; the type returned still
        // belongs to the column.
        return m_columns->GetColumn(in_column)->GetMetadata();
    }

    quarn_unsigned_native COTable::GetRowCount()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetRowCount");
        // The cast turns -1 into the largest value of the unsigned type, which stands for an
        // unknown count: nothing is counted before the rows are read.
        return static_cast<quarn_unsigned_native>(-1);
    }

    DSI::IColumns* COTable::GetSelectColumns()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetSelectColumns");
        // Once a projection is set, its columns replace the table's full list for the caller.
        return m_projectionColumns.IsNull() ? m_columns.Get() : m_projectionColumns.Get();
    }

    void COTable::GetCatalogName(Support::quarn_wstring& out_name)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetCatalogName");
        // The catalog is read from the first column. With no columns out_name stays as the caller
        // passed it.
        if (!m_columns.IsNull() && (m_columns->GetColumnCount() > 0))
        {
            m_columns->GetColumn(0)->GetCatalogName(out_name);
        }
    }

    void COTable::RefuseLeftOutColumn(const Support::quarn_wstring& in_name, bool in_caseSensitive)
    {
        const COLeftOutColumn* column =
                m_tableMetadata.FindLeftOutColumn(in_name.GetAsAnsiString(Support::ENC_UTF8), in_caseSensitive);
        // Throws only for a name the schema record lists as left out. For any other name it
        // returns quietly, and the caller goes on with its own handling of a column it does not
        // know.
        if (nullptr != column)
        {
            ThrowCOError(Support::DIAG_OPTL_FEAT_NOT_IMPLD, "COColumnTypeNotInSql",
                         {column->m_typeWords, WideFromUtf8(column->m_name)});
        }
    }

    void COTable::GetSourceSchemaName(Support::quarn_wstring& out_name) const
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetSourceSchemaName");
        out_name = WideFromUtf8(m_tableMetadata.GetSourceSchemaName());
    }

    void COTable::GetSourceTableName(Support::quarn_wstring& out_name) const
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetSourceTableName");
        out_name = m_sourceTableName;
    }

    void COTable::GetPrimaryKeys(std::vector<Support::quarn_string>& out_partitionKeys,
                                 std::vector<Support::quarn_string>& out_clusteringKeys)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetPrimaryKeys");
        // An empty partition key means that the lookup has not been made, as after a metadata-only
        // construction. Filled lists are reused without asking the client. If the lookup finds
        // nothing, the caller gets empty lists and the next call asks again.
        if (m_partitionKeys.empty())
        {
            LookUpPrimaryKeys();
        }
        out_partitionKeys = m_partitionKeys;
        out_clusteringKeys = m_clusteringKeys;
    }

    void COTable::GetPrimaryKeysODBC(std::vector<Support::quarn_string>& out_names) const
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetPrimaryKeysODBC");
        // Reads the column records and sends no request, so it also works on a metadata-only
        // table. Names are appended to what out_names already holds, in the order of the records,
        // and hidden key columns are missing because the constructor left them out.
        for (const COColumnMetadata& column : m_columnRecords)
        {
            if (1 == column.m_isKey)
            {
                out_names.push_back(column.m_name);
            }
        }
    }

    void COTable::GetIndexes(std::map<Support::quarn_wstring, Support::quarn_wstring>& out_indexes)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetIndexes");
        // A flag is needed because an empty map cannot tell a table without indexes from one not
        // yet asked about. It is set before the request, so later calls answer from the map.
        if (!m_indexesLoaded)
        {
            m_indexesLoaded = true;
            for (const auto& [names, meta] : m_client->GetIndexes(GetTableMetadata()))
            {
                (void)meta;
                // Entries with the same first name share one place in the map, and the last one
                // read stays.
                m_indexMap[names.first] = names.second;
            }
        }
        out_indexes = m_indexMap;
    }

    void COTable::GetForeignKeys(std::vector<Support::quarn_wstring>& out_names,
                                 std::vector<Support::quarn_wstring>& out_sourceNames) const
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetForeignKeys");
        // Only a virtual table has foreign keys here; for a base table both lists are left as they
        // came.
        if (!IsVirtualTable())
        {
            return;
        }
        for (const COColumnMetadata& column : m_columnRecords)
        {
            if ((1 == column.m_isKey) && !column.m_hidden)
            {
                // The two lists are filled in pairs: entry i of one names the column in this
                // table, entry i of the other its selector.
                out_names.push_back(WideFromUtf8(column.m_name));
                out_sourceNames.push_back(WideFromUtf8(column.m_selector));
            }
        }
    }

    void COTable::GetForeignTableNames(const Support::quarn_string& in_keyspace, const Support::quarn_string& in_table,
                                       const COTableMap& in_tableCache,
                                       std::vector<std::pair<Support::quarn_string, Support::quarn_string>>& out_names)
    {
        const Support::quarn_wstring keyspace = WideFromUtf8(in_keyspace);
        const Support::quarn_wstring table = WideFromUtf8(in_table);
        for (const auto& [key, record] : in_tableCache)
        {
            (void)key;
            // Looks through the whole cache for virtual tables, those with a collection type other
            // than 0, drawn from the given table. The last test keeps in_table itself out of its
            // own list. A match is reported by its own schema and table name, not by its source.
            if ((0 != record.m_collectionType) &&
                WideFromUtf8(record.GetSourceTableName()).IsEqual(table, false) &&
                WideFromUtf8(record.GetSourceSchemaName()).IsEqual(keyspace, false) &&
                (record.GetTableName() != in_table))
            {
                out_names.emplace_back(record.GetSchemaName(), record.GetTableName());
            }
        }
    }

    const CassKeyspaceMeta* COTable::GetKeyspaceMetadata()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetKeyspaceMetadata");
        // The keyspaces are kept in a member beside the handle that is found in them, and both
        // stay for the life of the table. A keyspace that was not found leaves null, so the next
        // call asks the client again.
        if (nullptr == m_keyspaceMetadata)
        {
            m_keyspaces = m_client->GetKeyspace(m_schemaName.GetAsAnsiString(Support::ENC_UTF8));
            auto found = m_keyspaces.m_keyspaces.find(m_schemaName);
            m_keyspaceMetadata = (found == m_keyspaces.m_keyspaces.end()) ? nullptr : found->second;
        }
        return m_keyspaceMetadata;
    }

    const CassTableMeta* COTable::GetTableMetadata()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "GetTableMetadata");
        // Goes through the keyspace, so an unknown keyspace gives null here as well, and null is
        // not remembered as an answer. The table is sought by its source name, since a virtual
        // table has no entry of its own in Cassandra's schema. The handle is borrowed from schema
        // metadata and is not freed here.
        if (nullptr == m_tableMetadataHandle)
        {
            const CassKeyspaceMeta* keyspace = GetKeyspaceMetadata();
            if (nullptr != keyspace)
            {
                m_tableMetadataHandle = m_client->GetTable(keyspace, m_sourceTableName.GetAsAnsiString(Support::ENC_UTF8));
            }
        }
        return m_tableMetadataHandle;
    }

    void COTable::CloneDSIResultColumns(DSI::IColumns* in_source, Support::AutoPtr<DSI::IColumns>& out_target)
    {
        if (nullptr == in_source)
        {
            return;
        }
        // The new list is complete before it replaces out_target, so an exception halfway leaves
        // the target as it was.
        Support::AutoPtr<DSI::DSIResultSetColumns> target(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 i = 0; i < in_source->GetColumnCount(); ++i)
        {
            DSI::DSIColumn* column = in_source->GetColumn(i);
            // Type and metadata are cloned separately and held by AutoPtrs until the new column
            // takes them, so nothing leaks if the second clone throws.
            Support::AutoPtr<Support::SqlTypeMetadata> type(column->GetMetadata()->Clone());
            Support::AutoPtr<DSI::DSIColumnMetadata> metadata(column->GetColumnMetadata()->Clone());
            target->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(std::move(type), std::move(metadata))));
        }
        out_target = std::move(target);
    }

    // ---------------------------------------------------------------- write descriptors

    void COTable::AppendChildDescriptors(SourceColumnRecord& io_parent, const CassDataType* in_type) const
    {
        // Together with the test for composite types this ends the recursion. For map<text,
        // frozen<list<int>>> the parent gets two children, text with none of its own and a list
        // with one child, int.
        if (nullptr == in_type)
        {
            return;
        }
        const quarn_int32 type = cass_data_type_type(in_type);
        if (!IsCompositeValueType(type))
        {
            return;
        }
        const bool isUserType = (CASS_VALUE_TYPE_UDT == type);
        // Only the fields of a user type have names. Children of lists, sets, maps and tuples keep
        // an empty column name and are told apart by position.
        const Support::quarn_string typeName = isUserType ? UserTypeName(in_type) : Support::quarn_string();
        // One for a list or set, two for a map (key, then value), and the number of members for a
        // tuple or user type.
        const size_t count = cass_data_type_sub_type_count(in_type);
        for (size_t i = 0; i < count; ++i)
        {
            const CassDataType* sub = cass_data_type_sub_data_type(in_type, i);
            // A sub type the library does not give is passed over in all three lists at once, so
            // they stay aligned even with fewer children than count.
            if (nullptr == sub)
            {
                continue;
            }
            SourceColumnRecord child;
            child.m_keyspace = io_parent.m_keyspace;
            child.m_dataType = sub;
            child.m_valueType = cass_data_type_type(sub);
            child.m_disableDecimalPadding = io_parent.m_disableDecimalPadding;
            if (isUserType)
            {
                const char* name = nullptr;
                size_t length = 0;
                // Index i picks both the field's name and its type, so the two belong together. A
                // field without a name cannot be written by name, and building the descriptors
                // ends with an error that tells the user type.
                if ((CASS_OK != cass_data_type_sub_type_name(in_type, i, &name, &length)) || (nullptr == name))
                {
                    ThrowCOError("COUDTSubTypeNotFound", {WideFromUtf8(typeName)});
                }
                child.m_columnName.assign(name, length);
                child.m_typeName = typeName;
            }
            // The child's own children are added first, because the child is moved into the parent
            // as the last step. Its name and value type are likewise read before the move.
            AppendChildDescriptors(child, sub);
            io_parent.m_fieldNames.push_back(child.m_columnName);
            io_parent.m_fieldTypes.push_back(child.m_valueType);
            io_parent.m_nestedRecords.push_back(std::move(child));
        }
    }

    void COTable::AppendFieldOfUserType(SourceColumnRecord& io_record, quarn_uint32 in_column)
    {
        // Adds one result column as a field of a user-type value. Index, field name, field type
        // and nested record are each appended once, so position k in all four lists of io_record
        // describes the same field.
        const COColumnMetadata& column = m_columnRecords[in_column];
        const std::vector<Support::quarn_string>& triple = m_columnNames[in_column];
        io_record.m_columnIndices.push_back(static_cast<quarn_int32>(in_column));
        io_record.m_fieldNames.push_back(triple[1]);
        // Without a data type from the schema, the value type in the column record has to do;
        // AppendChildDescriptors then adds nothing below it.
        const quarn_int32 fieldType =
                (nullptr == column.m_dataType) ? column.m_valueType : cass_data_type_type(column.m_dataType);
        io_record.m_fieldTypes.push_back(fieldType);
        SourceColumnRecord child;
        child.m_keyspace = io_record.m_keyspace;
        child.m_columnName = triple[1];
        child.m_typeName = triple[2];
        child.m_dataType = column.m_dataType;
        child.m_valueType = fieldType;
        child.m_disableDecimalPadding = m_settings->DisableDecimalPadding;
        AppendChildDescriptors(child, column.m_dataType);
        io_record.m_nestedRecords.push_back(std::move(child));
    }

    void COTable::BuildWriteDescriptors()
    {
        // Counts Cassandra columns from 1, not result columns. The columns id, addr.city, addr.zip
        // and name give three descriptors: id at position 1, addr at 2 with the column indices 1
        // and 2, and name at 3 with the column index 3.
        quarn_uint32 position = 0;
        Support::quarn_string rememberedColumn;
        Support::quarn_string rememberedType;
        bool remembered = false;
        const Support::quarn_string& keyspace = m_tableMetadata.GetSchemaName();
        for (quarn_uint32 i = 0; i < m_columnRecords.size(); ++i)
        {
            const COColumnMetadata& column = m_columnRecords[i];
            const std::vector<Support::quarn_string>& triple = m_columnNames[i];
            // A further field of the user-type column met last joins the existing descriptor and
            // takes no new position. The match needs both the column and the type name. Since the
            // field goes to the last descriptor, the fields of one user-type column must stand
            // next to each other in the column records.
            if (column.m_isUdtField && remembered && (triple[0] == rememberedColumn) && (triple[2] == rememberedType) &&
                !m_writeDescriptors.empty())
            {
                AppendFieldOfUserType(m_writeDescriptors.back(), i);
                continue;
            }
            SourceColumnRecord record;
            // This is the type of the column as the record shows it; m_valueType, set below, is
            // the type the value is written as. For a user type the first is that of its first
            // field and the second is the user type itself.
            record.m_typeCode = column.m_valueType;
            record.m_keyspace = keyspace;
            record.m_disableDecimalPadding = m_settings->DisableDecimalPadding;
            record.m_position = ++position;
            if (column.m_isUdtField)
            {
                record.m_columnName = triple[0];
                record.m_isUserDefinedType = true;
                record.m_typeName = triple[2];
                record.m_valueType = CASS_VALUE_TYPE_UDT;
                AppendFieldOfUserType(record, i);
                // Remembered only after the first field has opened the descriptor, so that the
                // next field of the same column finds it at the end of the list.
                rememberedColumn = triple[0];
                rememberedType = triple[2];
                remembered = true;
            }
            else
            {
                record.m_columnIndices.push_back(static_cast<quarn_int32>(i));
                record.m_columnName = triple[0];
                record.m_dataType = column.m_dataType;
                // What the value is written as: the Cassandra column's own
                // type on a base table (a frozen collection shown as text is
                // still a collection), the element's type for element columns.
                // An element that is a frozen collection or a tuple, shown as
                // text, is written as that value, as a column of it is.
                const bool plain = (CO_ROLE_PLAIN == column.m_role);
                const bool element = (CO_ROLE_ELEMENT_VALUE == column.m_role) && (nullptr != column.m_dataType);
                // A plain column whose source type is unknown, an element without a data type, and
                // the remaining roles all fall back to the record's own value type.
                record.m_valueType = (plain && (CASS_VALUE_TYPE_UNKNOWN != column.m_sourceValueType))
                                             ? column.m_sourceValueType
                                             : (element ? cass_data_type_type(column.m_dataType) : column.m_valueType);
                // Only these two roles write a whole value that may be nested; columns of other
                // roles get no child descriptors.
                if (plain || (CO_ROLE_ELEMENT_VALUE == column.m_role))
                {
                    AppendChildDescriptors(record, column.m_dataType);
                }
            }
            m_writeDescriptors.push_back(std::move(record));
        }
    }

    void COTable::TakeStatementBounds(StatementContext& io_context) const
    {
        // A table without a data engine has no statement to ask, and the context keeps the bounds
        // it already has.
        if (nullptr != m_dataEngine)
        {
            io_context.m_canceled = m_dataEngine->GetContext()->GetCancelFlag();
            io_context.m_callDeadline = StatementDeadline(m_dataEngine->GetParentStatement());
        }
    }

    void COTable::BuildCachedCollectionData()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TABLE_NS, TABLE_CLASS, "BuildCachedCollectionData");
        // The map gets pointers to this table's metadata, column records and write descriptors, so
        // those members must stay in place while it is in use, and m_columns must be set. The
        // cancel flag and deadline are handed over once, right after it is made, so they have to
        // be in m_writeContext by then.
        m_collectionMap = Support::MakeAutoPtr<PrimaryKeyToCollectionMap>(
                m_client, *m_columns, &m_tableMetadata, &m_columnRecords, &m_writeDescriptors,
                m_tableMetadata.m_collectionType, static_cast<quarn_int16>(GetKeyColumnCount()),
                (nullptr == m_dataEngine) ? nullptr : m_dataEngine->GetWarningListener());
        // The reads and write-backs of the collection are the write's own
        // requests.
        m_collectionMap->SetStatementBounds(m_writeContext.m_canceled, m_writeContext.m_callDeadline);
    }
}
}
