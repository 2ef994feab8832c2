// The element cache of a virtual table and its write-back.
#include "Core/Collections/PrimaryKeyToCollectionMap.h"

#include "Core/Conversion/COValueCopy.h"

#include "Core/Conversion/CODataConverter.h"
#include "Core/DSI/COError.h"
#include "Core/Client/ResultPaging.h"

#include "DSI/Client/DSIColumn.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        using Support::quarn_string;
        using Support::SqlData;

        constexpr const char* CACHE_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* CACHE_CLASS = "PrimaryKeyToCollectionMap";

        // Frees the collection values of one write-back on every path.
        struct CollectionValues
        {
            // The pointers are owned from the moment they are put into m_made. BindParameters adds
            // each collection before binding it, so a failing bind frees it as well.
            ~CollectionValues()
            {
                for (CassCollection* collection : m_made)
                {
                    cass_collection_free(collection);
                }
            }
            std::vector<CassCollection*> m_made;
        };

        // Moves the owning pointers, not the values, so a raw SqlData pointer taken earlier stays
        // valid. The order within io_from is kept at either end: [a, b] moved to the front of [c]
        // gives [a, b, c].
        void MoveAll(COSqlDataList& io_from, COSqlDataList& io_to, bool in_toFront)
        {
            if (in_toFront)
            {
                io_to.insert(io_to.begin(), std::make_move_iterator(io_from.begin()),
                             std::make_move_iterator(io_from.end()));
            }
            else
            {
                io_to.insert(io_to.end(), std::make_move_iterator(io_from.begin()),
                             std::make_move_iterator(io_from.end()));
            }
            // The moved-from pointers are still counted in the list. Without the clear, a later
            // empty() test would take them for pending elements.
            io_from.clear();
        }
    }

    // Compares what the pointers lead to, not the pointers, so a caller's key finds an entry
    // stored under cloned values. The order is by length and then by raw bytes, which need not be
    // the natural order of the type; the map needs no more than a consistent one.
    bool COCollectionKeyLess::operator()(const COCollectionKey& in_left, const COCollectionKey& in_right) const
    {
        const size_t count = std::min(in_left.size(), in_right.size());
        for (size_t i = 0; i < count; ++i)
        {
            const quarn_uint32 leftLength = in_left[i]->GetLength();
            const quarn_uint32 rightLength = in_right[i]->GetLength();
            if (leftLength != rightLength)
            {
                return leftLength < rightLength;
            }
            // memcmp is not called for empty values, whose buffers may be null.
            const int order = (0 == leftLength) ? 0 : std::memcmp(in_left[i]->GetBuffer(), in_right[i]->GetBuffer(), leftLength);
            if (0 != order)
            {
                return order < 0;
            }
        }
        // All shared components are equal here, so the shorter key sorts first, and only keys of
        // the same size can count as equal.
        return in_left.size() < in_right.size();
    }

    PrimaryKeyToCollectionMap::PrimaryKeyToCollectionMap(CassandraClient* in_client, DSI::IColumns& in_columnList,
                                                         const COTableMetadata* in_tableMetadata,
                                                         const std::vector<COColumnMetadata>* in_columns,
                                                         std::vector<SourceColumnRecord>* in_sourceColumns,
                                                         quarn_int32 in_collectionType, quarn_int16 in_keyColumnCount,
                                                         Support::IWarningListener* in_warningListener) :
        m_client(in_client),
        m_sourceColumns(in_sourceColumns),
        m_tableMetadata(in_tableMetadata),
        m_columns(in_columns),
        m_warningListener(in_warningListener),
        m_collectionType(in_collectionType),
        m_keyColumnCount(in_keyColumnCount)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "PrimaryKeyToCollectionMap");
        // Collects the element value columns in record order. m_valueColumns and m_valueMetadata
        // run in parallel, one entry per value, while m_valueSourceColumns holds each record once,
        // even if it spans several columns.
        for (quarn_uint16 r = 0; r < m_sourceColumns->size(); ++r)
        {
            bool holdsValues = false;
            for (const quarn_int32 column : (*m_sourceColumns)[r].m_columnIndices)
            {
                if ((column >= 0) && (static_cast<size_t>(column) < m_columns->size()) &&
                    (CO_ROLE_ELEMENT_VALUE == (*m_columns)[column].m_role))
                {
                    m_valueColumns.push_back(column);
                    m_valueMetadata.push_back(in_columnList.GetColumn(static_cast<quarn_uint16>(column))->GetMetadata());
                    holdsValues = true;
                }
            }
            if (holdsValues)
            {
                m_valueSourceColumns.push_back(r);
            }
        }
        // A negative key column count is treated as zero, as the cast to unsigned would otherwise
        // turn it into a huge count.
        const quarn_uint16 keyColumns = static_cast<quarn_uint16>(std::max<quarn_int16>(0, m_keyColumnCount));
        for (quarn_uint16 k = 0; (k < keyColumns) && (k < in_columnList.GetColumnCount()); ++k)
        {
            m_keyMetadata.push_back(in_columnList.GetColumn(k)->GetMetadata());
        }
        // Counts the leading records that together cover the key columns, since one record can
        // stand for several. Example: 3 key columns and records of 1 and 2 columns take covered
        // from 0 to 1 to 3, which makes 2 key records, and so 2 markers to bind.
        size_t covered = 0;
        while ((m_keySourceColumnCount < m_sourceColumns->size()) &&
               (covered < static_cast<size_t>(std::max<quarn_int16>(0, m_keyColumnCount))))
        {
            covered += (*m_sourceColumns)[m_keySourceColumnCount].m_columnIndices.size();
            ++m_keySourceColumnCount;
        }
        ResetContexts();
    }

    PrimaryKeyToCollectionMap::~PrimaryKeyToCollectionMap()
    {
        // Clear logs and calls the client, and an exception that left a destructor would end the
        // process.
        try
        {
            Clear();
        }
        catch (...)
        {
        }
    }

    // ---------------------------------------------------------------- values

    SqlData* PrimaryKeyToCollectionMap::CloneSqlData(const SqlData& in_source, Support::SqlTypeMetadata* in_metadata,
                                                     COSqlDataList& io_list, quarn_int64 in_index)
    {
        Support::AutoPtr<SqlData> copy = CopySqlData(in_source, in_metadata);
        // Taken before the move, which leaves copy empty.
        SqlData* made = copy.Get();
        // An index inside the list inserts before that place; a negative one, or one at or past
        // the end, appends. With 4 values, index 2 inserts between the second and the third, while
        // -1 and 4 both append.
        if ((in_index >= 0) && (static_cast<size_t>(in_index) < io_list.size()))
        {
            io_list.insert(io_list.begin() + in_index, std::move(copy));
        }
        else
        {
            io_list.push_back(std::move(copy));
        }
        return made;
    }

    void PrimaryKeyToCollectionMap::DeleteSqlDataVector(COSqlDataList& io_list)
    {
        io_list.clear();
    }

    // ---------------------------------------------------------------- lookup and loading

    std::pair<COCollectionKey, CachedCollection*> PrimaryKeyToCollectionMap::GetFromCollectionMap(
            const COCollectionKey& in_key)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "GetFromCollectionMap");
        auto found = m_collections.find(in_key);
        if (found != m_collections.end())
        {
            return {found->first, found->second.Get()};
        }
        // A key is a list of plain pointers, so the values are cloned into m_ownedValues first.
        // Storing in_key itself would leave the map pointing at the caller's data.
        COCollectionKey stored;
        stored.reserve(in_key.size());
        for (size_t k = 0; k < in_key.size(); ++k)
        {
            Support::SqlTypeMetadata* metadata = (k < m_keyMetadata.size()) ? m_keyMetadata[k] : in_key[k]->GetMetadata();
            stored.push_back(CloneSqlData(*in_key[k], metadata, m_ownedValues, -1));
        }
        auto inserted = m_collections.emplace(stored, Support::MakeAutoPtr<CachedCollection>());
        return {inserted.first->first, inserted.first->second.Get()};
    }

    quarn_string PrimaryKeyToCollectionMap::BuildSelectQuery() const
    {
        quarn_string restrictions;
        for (const SourceColumnRecord& record : *m_sourceColumns)
        {
            if (record.m_columnIndices.empty())
            {
                continue;
            }
            const COColumnMetadata& column = (*m_columns)[record.m_columnIndices.front()];
            // The element index can be part of the virtual table's key, but it is no column of the
            // base table and cannot stand in its WHERE clause.
            if ((1 != column.m_isKey) || (CO_ROLE_ELEMENT_INDEX == column.m_role))
            {
                continue;
            }
            if (!restrictions.empty())
            {
                restrictions += " AND ";
            }
            // Quoted like every other name of the text: a key column whose
            // name has capitals is otherwise not found.
            restrictions += QuoteStoredName(record.m_columnName) + " = ? ";
        }
        // For keys a and b and a collection c the text reads SELECT "c" ... WHERE "a" = ? AND "b"
        // = ?. Its markers follow the order of the records, which is the order BindKey binds them
        // in.
        return "SELECT " + QuoteStoredName(m_sourceColumns->back().m_columnName) + " FROM " +
               QuoteStoredName(m_tableMetadata->GetSourceSchemaName()) + "." +
               QuoteStoredName(m_tableMetadata->GetSourceTableName()) + " WHERE " + restrictions + " ALLOW FILTERING";
    }

    // Binds one marker per key record, starting at in_firstMarker: 0 for the SELECT and the
    // INSERT, whose markers begin with the keys, and 1 for the UPDATEs, whose marker 0 is the
    // collection.
    void PrimaryKeyToCollectionMap::BindKey(StatementContext& io_context, const COCollectionKey& in_key,
                                            quarn_uint16 in_firstMarker)
    {
        const bool odbc3 = m_client->GetSettings()->OdbcVersion >= 3;
        for (quarn_uint16 i = 0; i < m_keySourceColumnCount; ++i)
        {
            SourceColumnRecord& record = (*m_sourceColumns)[i];
            // The shared records serve as scratch space: their values are replaced on each call
            // and merely point into in_key. The column number is used directly as the index into
            // the key, so the key columns must be the first columns of the virtual table.
            record.m_values.clear();
            for (const quarn_int32 column : record.m_columnIndices)
            {
                record.m_values.push_back((column >= 0) && (static_cast<size_t>(column) < in_key.size()) ? in_key[column]
                                                                                                        : nullptr);
            }
            record.m_writtenFlags.assign(record.m_columnIndices.size(), 1);
            CODataConverter::PushParameter(&io_context, static_cast<quarn_uint16>(in_firstMarker + i), nullptr, record,
                                           odbc3, m_client->GetLog(), m_client->GetSession());
        }
    }

    std::pair<COCollectionKey, CachedCollection*> PrimaryKeyToCollectionMap::LoadCollectionFromCassandra(
            const COCollectionKey& in_key)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "LoadCollectionFromCassandra");
        auto entry = GetFromCollectionMap(in_key);
        CachedCollection& collection = *entry.second;
        // One query per key and cycle is enough; later calls work on the cached values, including
        // changes made to them since.
        if (collection.m_isLoaded)
        {
            return entry;
        }
        // Prepared and bound once, then reused for every further key. BindKey overwrites all
        // markers, so no value of the previous key remains.
        if (!m_selectContext.m_statement)
        {
            m_client->PrepareStatement(BuildSelectQuery(), m_selectContext);
            m_selectContext.m_statement.Reset(m_client->BindStatement(m_selectContext.m_prepared.Get()));
        }
        BindKey(m_selectContext, entry.first, 0);
        m_client->ExecutePreparedStatement(m_selectContext, false);
        if (FetchNextRow(m_selectContext, m_client->GetSettings()->EnablePaging))
        {
            m_client->RetrieveCollectionAsSqlDatas(m_valueMetadata, collection.m_values, m_selectContext, 0);
            // An entry is needed even while nothing is deleted, because
            // ConvertSqlDataVectorToCollection returns an empty collection for a key that has
            // none.
            m_deletedValues[entry.first].assign(collection.m_values.size(), false);
        }
        // The iterators read from the result, so they are released before it. The statement itself
        // stays for the next key.
        m_selectContext.m_elementIterator.Reset();
        m_selectContext.m_rowIterator.Reset();
        m_selectContext.m_nextPage.Reset();
        m_selectContext.m_result.Reset();
        m_selectContext.m_elementFlags[0] = false;
        m_selectContext.m_elementIndex = -1;
        // Also set when no row was found, so a missing row counts as a loaded, empty collection
        // and is not queried again. An exception above leaves the flag unset, and the next call
        // queries again.
        collection.m_isLoaded = true;
        return entry;
    }

    // Used by UpdateValue and DeleteElement, which need all elements in one list. out_offset is
    // what the caller has to add to the position it was given.
    CachedCollection* PrimaryKeyToCollectionMap::LoadForChange(const COCollectionKey& in_key, size_t& out_offset)
    {
        out_offset = 0;
        auto entry = LoadCollectionFromCassandra(in_key);
        CachedCollection& collection = *entry.second;
        if (collection.m_prepended.empty() && collection.m_appended.empty())
        {
            return &collection;
        }
        // Elements added earlier in the cycle join the stored ones, so that
        // the rewrite keeps them; the positions the cursor read now lie
        // behind the prepended ones.
        out_offset = (0 == ValueWidth()) ? 0 : collection.m_prepended.size() / ValueWidth();
        MoveAll(collection.m_prepended, collection.m_values, true);
        MoveAll(collection.m_appended, collection.m_values, false);
        m_deletedValues[entry.first].assign(collection.m_values.size(), false);
        return &collection;
    }

    // ---------------------------------------------------------------- changes

    void PrimaryKeyToCollectionMap::AddToCollection(const COCollectionKey& in_key,
                                                    const std::vector<SqlData*>& in_row, quarn_int32 in_position)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "AddToCollection");
        // Every negative position means append. Appending and putting at the front need no
        // knowledge of the stored elements, so only a position above 0 costs a query.
        const quarn_int32 position = (in_position < 0) ? -1 : in_position;
        auto entry = ((-1 == position) || (0 == position)) ? GetFromCollectionMap(in_key)
                                                           : LoadCollectionFromCassandra(in_key);
        CachedCollection& collection = *entry.second;
        COSqlDataList* target = nullptr;
        // Once the elements are known there is a single list to rewrite, so pending additions join
        // it and the new element goes there too. Otherwise the element waits in the list that its
        // UPDATE will send.
        if (collection.m_isLoaded)
        {
            MoveAll(collection.m_appended, collection.m_values, false);
            MoveAll(collection.m_prepended, collection.m_values, true);
            target = &collection.m_values;
        }
        else
        {
            target = (-1 == position) ? &collection.m_appended : &collection.m_prepended;
        }
        const size_t width = ValueWidth();
        for (size_t u = 0; u < width; ++u)
        {
            const quarn_int32 column = m_valueColumns[u];
            SqlData* value = (static_cast<size_t>(column) < in_row.size()) ? in_row[column] : nullptr;
            // With a width of 2, position 1 gives the indexes 2 and 3, and position 0 gives 0 and
            // 1, so the values of an element stay in order even at the front. Position -1 gives -2
            // and -1, both negative, which CloneSqlData takes as appending.
            const quarn_int64 index = static_cast<quarn_int64>(width) * position + static_cast<quarn_int64>(u);
            if (nullptr == value)
            {
                // A value column the INSERT did not give: a null element value.
                Support::AutoPtr<SqlData> null =
                        Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
                                m_valueMetadata[u]);
                null->SetNull(true);
                CloneSqlData(*null, m_valueMetadata[u], *target, index);
                continue;
            }
            CloneSqlData(*value, m_valueMetadata[u], *target, index);
        }
        m_deletedValues[entry.first].assign(target->size(), false);
    }

    void PrimaryKeyToCollectionMap::UpdateValue(const COCollectionKey& in_key, const std::vector<SqlData*>& in_row,
                                                quarn_int32 in_position)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "UpdateValue");
        size_t offset = 0;
        CachedCollection& collection = *LoadForChange(in_key, offset);
        // The collection is loaded by now even though nothing changes, so SendDataToCassandra will
        // still rewrite it.
        if (in_position < 0)
        {
            return;
        }
        const size_t width = ValueWidth();
        for (size_t u = 0; u < width; ++u)
        {
            const size_t i = width * (static_cast<size_t>(in_position) + offset) + u;
            const quarn_int32 column = m_valueColumns[u];
            SqlData* value = (static_cast<size_t>(column) < in_row.size()) ? in_row[column] : nullptr;
            // Skips what cannot or need not change: a position past the end, a column the row does
            // not give, whose cached value is kept, and an element already deleted, whose pointer
            // is null.
            if ((i >= collection.m_values.size()) || (nullptr == value) || (nullptr == collection.m_values[i].Get()))
            {
                continue;
            }
            SqlData& cached = *collection.m_values[i];
            // The length is set before the buffer is fetched, and the copy is limited to the
            // smaller of the two lengths. The null flag is taken over last, and separately, since
            // a null value may have no buffer to copy.
            cached.SetLength(value->GetLength());
            if ((nullptr != cached.GetBuffer()) && (nullptr != value->GetBuffer()))
            {
                std::memcpy(cached.GetBuffer(), value->GetBuffer(), std::min(cached.GetLength(), value->GetLength()));
            }
            cached.SetNull(value->IsNull());
        }
    }

    void PrimaryKeyToCollectionMap::DeleteElement(const COCollectionKey& in_key, quarn_int32 in_position)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "DeleteElement");
        size_t offset = 0;
        // The stored key is fetched first because m_deletedValues keeps the pointers of the key it
        // is given. Indexing it with in_key could leave it holding pointers into the caller's row.
        auto stored = GetFromCollectionMap(in_key).first;
        CachedCollection& collection = *LoadForChange(stored, offset);
        const size_t width = ValueWidth();
        // The element must lie wholly inside the list. With a width of 2, 6 values and no offset,
        // position 2 ends at 6 and is accepted, while position 3 would end at 8 and is ignored.
        if ((in_position < 0) || ((static_cast<size_t>(in_position) + offset + 1) * width > collection.m_values.size()))
        {
            return;
        }
        std::vector<bool>& deleted = m_deletedValues[stored];
        deleted.resize(std::max(deleted.size(), collection.m_values.size()), false);
        for (size_t u = 0; u < width; ++u)
        {
            const size_t i = width * (static_cast<size_t>(in_position) + offset) + u;
            // The slot is emptied but not removed, so the positions of the elements behind it do
            // not shift within the cycle. The flag makes the write-back leave it out.
            collection.m_values[i].Reset();
            deleted[i] = true;
        }
    }

    // ---------------------------------------------------------------- write-back

    CassCollection* PrimaryKeyToCollectionMap::ConvertSqlDataVectorToCollection(const COCollectionKey& in_key,
                                                                                const COSqlDataList* in_values)
    {
        // The count includes deleted values; the driver uses it only as an approximate size.
        CassCollection* collection = cass_collection_new(static_cast<CassCollectionType>(m_collectionType),
                                                         (nullptr == in_values) ? 0 : in_values->size());
        if (nullptr == in_values)
        {
            return collection;
        }
        // Null values or a key without flags give an empty collection rather than an error, which
        // is why loading and adding both create the flags.
        auto bits = m_deletedValues.find(in_key);
        if (bits == m_deletedValues.end())
        {
            return collection;
        }
        const bool odbc3 = m_client->GetSettings()->OdbcVersion >= 3;
        size_t i = 0;
        while (i < in_values->size())
        {
            const size_t before = i;
            // Each record takes as many values as it has columns and adds one item to the
            // collection, so a record of 3 columns uses 3 values. The outer loop repeats this
            // until the list is used up.
            for (const quarn_uint16 r : m_valueSourceColumns)
            {
                if (i >= in_values->size())
                {
                    break;
                }
                SourceColumnRecord& record = (*m_sourceColumns)[r];
                const size_t count = record.m_columnIndices.size();
                // Testing the first value is enough, as DeleteElement marks all values of an
                // element. A value beyond the flags counts as kept, since both pending lists share
                // one flag vector: 3 appended values followed by 1 prepended leave a single flag,
                // yet all 3 are still sent.
                const bool isDeleted = (i < bits->second.size()) && bits->second[i];
                if (!isDeleted)
                {
                    record.m_values.clear();
                    for (size_t v = i; (v < i + count) && (v < in_values->size()); ++v)
                    {
                        record.m_values.push_back((*in_values)[v].Get());
                    }
                    record.m_writtenFlags.assign(count, 1);
                    try
                    {
                        // Given a collection and no statement context, the converter adds to the
                        // collection instead of binding a marker.
                        CODataConverter::PushParameter(nullptr, 0, collection, record, odbc3, m_client->GetLog(),
                                                       m_client->GetSession());
                    }
                    catch (...)
                    {
                        // The caller has not received the pointer yet, so nothing else would free
                        // it.
                        cass_collection_free(collection);
                        throw;
                    }
                }
                i += count;
            }
            // Without value records, or with records that have no columns, i would never advance
            // and the loop would not end.
            if (before == i)
            {
                break;
            }
        }
        return collection;
    }

    void PrimaryKeyToCollectionMap::PrepareDmlStatement(StatementContext& io_context, CollectionOperation in_operation)
    {
        // Text, type check and the start of the batch or queue happen once per context. The
        // operation counts only on that first call, so a context must always be used with the same
        // one, as SendDataToCassandra does.
        if (io_context.m_prepared)
        {
            return;
        }
        quarn_string text;
        if ((APPEND == in_operation) || (PREPEND == in_operation))
        {
            CollectionDMLQueryArguments arguments;
            arguments.m_schemaName = Support::quarn_wstring(m_tableMetadata->GetSourceSchemaName());
            arguments.m_tableName = Support::quarn_wstring(m_tableMetadata->GetSourceTableName());
            arguments.m_columns = m_columns;
            arguments.m_sourceColumns = m_sourceColumns;
            arguments.m_operation = in_operation;
            arguments.m_caseSensitive = m_client->GetSettings()->EnableCaseSensitive;
            text = CollectionDMLQueryGenerator(arguments);
        }
        else
        {
            // An INSERT replaces the whole stored collection, so it can express updates, deletions
            // and insertions in the middle with one statement.
            text = BuildInsertQuery(*m_tableMetadata, *m_columns, *m_sourceColumns);
        }
        m_client->PrepareStatement(text, io_context);
        // Checked right after preparing and before any value is bound, so a mismatch shows up
        // before a statement is queued.
        CheckMarkerTypes(io_context, in_operation);
        if (m_client->GetSettings()->EnableAsynchronousWrites)
        {
            m_client->StartAsync(io_context);
        }
        else
        {
            m_client->StartBatch(io_context);
        }
    }

    void PrimaryKeyToCollectionMap::CheckMarkerTypes(StatementContext& io_context, CollectionOperation in_operation)
    {
        // The collection's marker takes the whole collection as the
        // connection's description has it (its one hidden column): a list
        // another client made again as a set, or with other elements, is
        // not written with the old type's values.
        SourceColumnRecord collection;
        collection.m_columnName = m_sourceColumns->empty() ? quarn_string() : m_sourceColumns->back().m_columnName;
        collection.m_valueType = m_collectionType;
        for (const COColumnMetadata& column : m_tableMetadata->m_columns)
        {
            if (column.m_hidden && (CO_ROLE_PLAIN == column.m_role) && (1 != column.m_isKey) &&
                (m_collectionType == column.m_valueType))
            {
                collection.m_dataType = column.m_dataType;
                break;
            }
        }
        // The markers as the statement has them: a rewrite's keys come
        // first, the other statements' after the collection.
        const bool keysFirst = (REWRITE == in_operation);
        // Holds pointers to the local collection record and to the shared key records, so it is
        // good for this call only. With keys a and b the order is collection, a, b for an UPDATE
        // and a, b, collection for the rewrite.
        std::vector<const SourceColumnRecord*> markers;
        if (!keysFirst)
        {
            markers.push_back(&collection);
        }
        for (quarn_uint16 k = 0; k < m_keySourceColumnCount; ++k)
        {
            markers.push_back(&(*m_sourceColumns)[k]);
        }
        if (keysFirst)
        {
            markers.push_back(&collection);
        }
        m_client->CheckMarkerTypes(Support::quarn_wstring(m_tableMetadata->GetSourceSchemaName()),
                                   Support::quarn_wstring(m_tableMetadata->GetSourceTableName()), markers, io_context);
    }

    // Queues one statement for one key and sends nothing itself; SendDataToCassandra does that
    // once all keys are bound.
    void PrimaryKeyToCollectionMap::BindParameters(StatementContext& io_context, const COCollectionKey& in_key,
                                                   const COSqlDataList& in_values, CollectionOperation in_operation,
                                                   std::vector<CassCollection*>& io_collections)
    {
        PrepareDmlStatement(io_context, in_operation);
        // Every key needs a statement of its own, as several of them wait in the batch or queue
        // together, while the prepared text is shared.
        io_context.m_statement.Reset(m_client->BindStatement(io_context.m_prepared.Get()));
        const bool rewrite = (REWRITE == in_operation);
        BindKey(io_context, in_key, rewrite ? 0 : 1);
        CassCollection* collection = ConvertSqlDataVectorToCollection(in_key, &in_values);
        // Handed to the caller's list before the bind, so that the throw below does not leak it.
        io_collections.push_back(collection);
        // With 2 key records the rewrite has its keys at 0 and 1 and the collection at 2; the
        // UPDATEs have the collection at 0 and the keys at 1 and 2.
        const CassError bound = cass_statement_bind_collection(
                io_context.m_statement.Get(), rewrite ? m_keySourceColumnCount : 0, collection);
        if (CASS_OK != bound)
        {
            ThrowCOError("COConvertFailed", {Support::NumberConverter::ConvertInt32ToWString(m_collectionType),
                                             Support::quarn_wstring(cass_error_desc(bound))});
        }
        if (m_client->GetSettings()->EnableAsynchronousWrites)
        {
            m_client->AddCurrentStatementToAsync(io_context);
        }
        else
        {
            m_client->AddCurrentStatementToBatch(io_context);
        }
    }

    // Writes back the whole cache in two passes: one statement per pending list and key is queued
    // first, then each context is executed. The entries stay in the cache, so a second call
    // without Clear in between would send them again.
    void PrimaryKeyToCollectionMap::SendDataToCassandra()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "SendDataToCassandra");
        if (m_collections.empty())
        {
            return;
        }
        // Lives until the function ends, so the collections are freed only after the execute calls
        // below have returned or thrown.
        CollectionValues made;
        for (auto& entry : m_collections)
        {
            CachedCollection& collection = *entry.second;
            // An entry that was never loaded is written by a short UPDATE that leaves the stored
            // elements untouched and needs no read.
            if (!collection.m_appended.empty())
            {
                BindParameters(m_appendContext, entry.first, collection.m_appended, APPEND, made.m_made);
            }
            if (!collection.m_prepended.empty())
            {
                BindParameters(m_prependContext, entry.first, collection.m_prepended, PREPEND, made.m_made);
            }
            // No flag records that a loaded list was changed, so loading alone is enough to have
            // it rewritten. The test of m_isLoaded also lets an empty list through. Example: of 3
            // single-value elements with position 1 deleted, the INSERT carries elements 0 and 2.
            if (!collection.m_values.empty() || collection.m_isLoaded)
            {
                BindParameters(m_rewriteContext, entry.first, collection.m_values, REWRITE, made.m_made);
            }
        }
        for (StatementContext* context : {&m_prependContext, &m_appendContext, &m_rewriteContext})
        {
            if (m_client->GetSettings()->EnableAsynchronousWrites)
            {
                if (!context->m_asyncStatements.empty())
                {
                    m_client->ExecuteCurrentAsyncBatch(*context);
                    ResetAsyncQueue(*context);
                }
            }
            else if (context->m_batch)
            {
                // A context that no key used has no batch and is passed over. The batch is cleared
                // only after it was executed, so its statements are not carried into the next one.
                m_client->ExecuteCurrentBatch(*context);
                context->ClearBatch();
            }
        }
    }

    void PrimaryKeyToCollectionMap::SetStatementBounds(const std::atomic<bool>* in_canceled,
                                                       const RequestDeadline& in_deadline)
    {
        // Kept in members as well as in the contexts, because ResetContexts has to put them back
        // after each Clear. The flag is borrowed and must outlive its use here.
        m_canceled = in_canceled;
        m_callDeadline = in_deadline;
        for (StatementContext* context : Contexts())
        {
            context->m_canceled = m_canceled;
            context->m_callDeadline = m_callDeadline;
        }
    }

    // The one list of all contexts. A further context has to be added here, or it would miss both
    // the reset and the cancel flag and deadline.
    std::array<StatementContext*, 4> PrimaryKeyToCollectionMap::Contexts()
    {
        return {&m_selectContext, &m_rewriteContext, &m_appendContext, &m_prependContext};
    }

    void PrimaryKeyToCollectionMap::ResetContexts()
    {
        for (StatementContext* context : Contexts())
        {
            // The general reset comes first, and the values this class needs are set on top of it.
            // With the prepared statements gone, the next load or write prepares its text again.
            ResetStatementContext(*context);
            context->m_threadCount = 0;
            context->m_asyncStatementCount = 0;
            context->m_requestsPerThread = 0;
            context->m_parameterCount = 0;
            context->m_elementIndex = -1;
            context->m_elementFlags[0] = false;
            context->m_elementFlags[1] = false;
            // Read from the client again on each reset, so the contexts follow a session that has
            // changed since.
            context->m_session = m_client->GetSession();
            context->m_warningListener = m_warningListener;
            context->m_canceled = m_canceled;
            context->m_callDeadline = m_callDeadline;
        }
    }

    void PrimaryKeyToCollectionMap::Clear()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_client->GetLog(), CACHE_NS, CACHE_CLASS, "Clear");
        // Both maps hold keys that point into m_ownedValues, so they are emptied before the values
        // are freed. Keys or entries returned earlier are invalid after this call, and changes not
        // yet sent are dropped.
        m_collections.clear();
        m_deletedValues.clear();
        DeleteSqlDataVector(m_ownedValues);
        ResetContexts();
    }
}
}
