// The element cache of virtual tables against the local node: changes to
// list, set and map elements cached per base row, the stored collection read
// only when a change needs it, and the statements of the write-back.
#include "ClientTestSupport.h"

#include "Core/Conversion/CODataConverter.h"
#include "Core/Collections/PrimaryKeyToCollectionMap.h"
#include "DataEngine/COTypeMapper.h"
#include "Support/AutoPtr.h"

#include "DSI/Core/DSIResultSetColumns.h"

#include <sql.h>
#include <sqlext.h>

namespace
{
    using namespace DriverTest;

    // Changes to single elements go into a PrimaryKeyToCollectionMap and are compared with what
    // the node holds after the write-back. VirtualTable builds the metadata the cache needs, and
    // ListTable puts short Add, Update and Delete calls on top for a list column. A test stores a
    // base row, makes its changes, sends them, clears the cache and reads the collection back as
    // text with Stored. Whether the cache had to read the stored list is visible only before the
    // clearing. The last test leaves the cache aside and checks how a fetched collection is turned
    // into a flat list of SQL values.
    class CollectionCacheTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallFactories();
            DRIVER_REQUIRE_NODE();
        }
    };

    // A column of the virtual table in short form: its role tells a plain base column from an
    // element's index or value, and its type is given both as a Cassandra type and as an SQL type.
    struct VirtualColumn
    {
        std::string m_name;
        quarn_int32 m_role;
        quarn_int32 m_isKey;
        quarn_int32 m_cassType;
        quarn_int16 m_sqlType;
    };

    // A virtual table as the tables present it: its records, the column
    // list of its result and its source-column records, one per group of
    // result columns.
    struct VirtualTable
    {
        // in_groups holds positions in in_columns, one group per source-column record, and
        // in_keyCount says how many key columns identify a base row.
        VirtualTable(ConnectedClient& io_client, const std::string& in_keyspace, const std::string& in_table,
                     const std::string& in_collection, quarn_int32 in_collectionType,
                     const std::vector<VirtualColumn>& in_columns, const std::vector<std::vector<quarn_int32>>& in_groups,
                     quarn_int16 in_keyCount) :
            m_client(io_client)
        {
            m_table.SetSchemaNames(in_keyspace);
            m_table.SetTableNames(in_table);
            // For table "t0" and collection "c" the virtual table is called "t0_vt_c".
            m_table.SetTableName(in_table + "_vt_" + in_collection);
            m_table.m_collectionType = in_collectionType;
            // Fills two lists in step, the metadata and the result columns, so that one index
            // means the same column in both. The groups rely on this.
            for (const VirtualColumn& c : in_columns)
            {
                COColumnMetadata column;
                column.m_name = c.m_name;
                column.m_role = c.m_role;
                column.m_isKey = c.m_isKey;
                column.m_valueType = c.m_cassType;
                column.m_sqlType = c.m_sqlType;
                m_columns.push_back(column);
                AutoPtr<Quarn::DSI::DSIResultSetColumn> described;
                COTypeMapper::CreateTableColumn(described, u"Cassandra", quarn_wstring(in_keyspace),
                                                quarn_wstring(in_table), quarn_wstring(c.m_name),
                                                m_client.m_settings, c.m_cassType, c.m_sqlType, SQL_NULLABLE);
                m_columnList.AddColumn(std::move(described));
            }
            // Runs after the columns are complete, because each record is derived from the first
            // column of its group.
            for (const auto& group : in_groups)
            {
                SourceColumnRecord record;
                const COColumnMetadata& first = m_columns[group.front()];
                // A plain column is its own source, while index and value columns both come from
                // the collection. In a list table the group {0} gives "a", and the groups {1} and
                // {2} both give "c".
                record.m_columnName = (CO_ROLE_PLAIN == first.m_role) ? first.m_name : in_collection;
                record.m_columnIndices = group;
                record.m_valueType = first.m_valueType;
                m_records.push_back(record);
            }
            // The cache is given pointers to the members filled above, so it is created last, and
            // a VirtualTable must not be copied or moved afterwards.
            m_cache = Quarn::Support::MakeAutoPtr<PrimaryKeyToCollectionMap>(m_client.m_client.Get(), m_columnList, &m_table,
                                                                  &m_columns, &m_records, in_collectionType,
                                                                  in_keyCount, nullptr);
        }

        ConnectedClient& m_client;
        COTableMetadata m_table;
        std::vector<COColumnMetadata> m_columns;
        Quarn::DSI::DSIResultSetColumns m_columnList{true};
        std::vector<SourceColumnRecord> m_records;
        // Declared after the members it points to, so it is destroyed before them.
        Quarn::Support::AutoPtr<PrimaryKeyToCollectionMap> m_cache;
    };

    TypedValue Int(quarn_int32 in_value)
    {
        TypedValue value(SQL_INTEGER);
        value.As<quarn_int32>() = in_value;
        return value;
    }

    // A text value for the cache; the test texts stay well below the 100 given as the size.
    TypedValue Text(const std::string& in_text)
    {
        TypedValue value(SQL_VARCHAR, 100);
        value.m_metadata->SetCustomTypeSubcode(1);
        value.m_data->SetLength(static_cast<quarn_uint32>(in_text.size()));
        // Only the characters are copied, with no terminator; the length set above marks the end.
        memcpy(value.m_data->GetBuffer(), in_text.data(), in_text.size());
        return value;
    }

    // The stored collection's text form, "NULL" for none.
    std::string Stored(ConnectedClient& io_client, const std::string& in_query)
    {
        // The context must stay alive until the text is made, since row and value point into its
        // result.
        auto result = io_client.Run(in_query);
        const CassRow* row = FirstRow(*result);
        if (nullptr == row)
        {
            // Kept apart from "NULL", so a test can tell a base row that was never written from
            // one whose collection is empty.
            return "<no row>";
        }
        const CassValue* value = cass_row_get_column(row, 0);
        // Cassandra does not distinguish an empty non-frozen collection from a null one, so a list
        // with every element deleted also ends up here.
        if (cass_value_is_null(value))
        {
            return "NULL";
        }
        quarn_string text;
        CODataConverter::ConvertCassValueToString(cass_value_type(value), value, text);
        return text;
    }

    // A list<text> column c of table t (a int key) and its virtual table
    // (a, c_index, c_value).
    struct ListTable
    {
        ListTable(ConnectedClient& io_client, const std::string& in_keyspace, const std::string& in_name) :
            m_client(io_client), m_qualified("\"" + in_keyspace + "\"." + in_name)
        {
            m_client.Run("CREATE TABLE " + m_qualified + " (a int PRIMARY KEY, c list<text>)");
            // Each of the three columns forms a group of its own, and the single key column is
            // "a".
            m_virtual = Quarn::Support::MakeAutoPtr<VirtualTable>(
                    m_client, in_keyspace, in_name, "c", CASS_VALUE_TYPE_LIST,
                    std::vector<VirtualColumn>{{"a", CO_ROLE_PLAIN, 1, CASS_VALUE_TYPE_INT, SQL_INTEGER},
                                               {"c_index", CO_ROLE_ELEMENT_INDEX, 0, CASS_VALUE_TYPE_INT, SQL_INTEGER},
                                               {"c_value", CO_ROLE_ELEMENT_VALUE, 0, CASS_VALUE_TYPE_TEXT, SQL_VARCHAR}},
                    std::vector<std::vector<quarn_int32>>{{0}, {1}, {2}}, 1);
        }

        void Store(quarn_int32 in_key, const std::string& in_list)
        {
            // in_list is a CQL literal such as ['a', 'b'] and goes into the statement as it
            // stands; an insert replaces the whole list.
            m_client.Run("INSERT INTO " + m_qualified + " (a, c) VALUES (" + std::to_string(in_key) + ", " + in_list + ")");
        }

        std::string Read(quarn_int32 in_key)
        {
            // An empty result gives "<no row>", which happens when a change never created the base
            // row.
            return Stored(m_client, "SELECT c FROM " + m_qualified + " WHERE a = " + std::to_string(in_key));
        }

        PrimaryKeyToCollectionMap& Cache() { return *m_virtual->m_cache; }

        // The cache's key and a row of the virtual table for base row in_key.
        struct Row
        {
            Row(quarn_int32 in_key, const std::string& in_value) : m_key(Int(in_key)), m_value(Text(in_value)) {}
            COCollectionKey Key() { return {m_key.m_data.Get()}; }
            // The index column is left null because the position is passed to the cache as an
            // argument of its own.
            std::vector<SqlData*> Values() { return {m_key.m_data.Get(), nullptr, m_value.m_data.Get()}; }
            TypedValue m_key;
            TypedValue m_value;
        };

        // Position 0 puts the value at the front, -1 at the end, and a greater one inserts before
        // the stored element there, or appends if there is none.
        void Add(quarn_int32 in_key, const std::string& in_value, quarn_int32 in_position)
        {
            Row row(in_key, in_value);
            Cache().AddToCollection(row.Key(), row.Values(), in_position);
        }

        // The position refers to the stored list; one that it does not have changes nothing.
        void Update(quarn_int32 in_key, const std::string& in_value, quarn_int32 in_position)
        {
            Row row(in_key, in_value);
            Cache().UpdateValue(row.Key(), row.Values(), in_position);
        }

        // The empty text only fills the row object; a deletion uses its key and the position.
        void Delete(quarn_int32 in_key, quarn_int32 in_position)
        {
            Row row(in_key, "");
            Cache().DeleteElement(row.Key(), in_position);
        }

        // Tells whether the stored list was read for this base row. It has to be asked before
        // Flush, which clears the entry.
        bool IsLoaded(quarn_int32 in_key)
        {
            Row row(in_key, "");
            return Cache().GetFromCollectionMap(row.Key()).second->m_isLoaded;
        }

        // Sending must come first: clearing drops the pending changes. After the clearing, the
        // next change starts from what the node holds.
        void Flush()
        {
            Cache().SendDataToCassandra();
            Cache().Clear();
        }

        ConnectedClient& m_client;
        std::string m_qualified;
        Quarn::Support::AutoPtr<VirtualTable> m_virtual;
    };

    // One scenario for base row 1. A null m_stored means that the base row does not exist
    // beforehand, and m_loaded is whether the changes should have forced a read of the stored
    // list.
    struct ListCase
    {
        const char* m_what;
        const char* m_stored;
        std::function<void(ListTable&)> m_changes;
        const char* m_written;
        bool m_loaded;
    };

    TEST_F(CollectionCacheTest, ListChangesAreWrittenBackPerBaseRow)
    {
        // Positions count the elements as they were read, not as earlier changes left them.
        // Deleting 0 and then 1 of a, b, c leaves c; if the elements moved up after each deletion,
        // b would remain. Pending additions are not counted either: after y is prepended to a, b,
        // an update at 0 changes a and gives y, A, b. Additions at the front or the end need no
        // read, while any other position does.
        const ListCase cases[] = {
            {"two appends, one UPDATE, no read", "['x']",
             [](ListTable& t) { t.Add(1, "p", -1); t.Add(1, "q", -1); }, "['x', 'p', 'q']", false},
            {"two inserts at the front keep the later first", "['x']",
             [](ListTable& t) { t.Add(1, "p", 0); t.Add(1, "q", 0); }, "['q', 'p', 'x']", false},
            {"prepends and appends of one row", "['x']",
             [](ListTable& t) { t.Add(1, "f", 0); t.Add(1, "e", -1); }, "['f', 'x', 'e']", false},
            {"appends onto a missing base row", nullptr,
             [](ListTable& t) { t.Add(1, "p", -1); }, "['p']", false},
            {"insert at 2 loads first; earlier appends go to the end", "['a', 'b', 'c']",
             [](ListTable& t) { t.Add(1, "z", -1); t.Add(1, "x", 2); }, "['a', 'b', 'x', 'c', 'z']", true},
            {"insert beyond the end appends", "['a']",
             [](ListTable& t) { t.Add(1, "x", 7); }, "['a', 'x']", true},
            {"deleting 0 then 1 removes the two read there", "['a', 'b', 'c']",
             [](ListTable& t) { t.Delete(1, 0); t.Delete(1, 1); }, "['c']", true},
            {"deleting or updating element 5 of three changes nothing", "['a', 'b', 'c']",
             [](ListTable& t) { t.Delete(1, 5); t.Update(1, "x", 5); t.Delete(1, -1); }, "['a', 'b', 'c']", true},
            {"update of an element", "['a', 'b', 'c']",
             [](ListTable& t) { t.Update(1, "B", 1); }, "['a', 'B', 'c']", true},
            {"every element deleted rewrites an empty list", "['a', 'b']",
             [](ListTable& t) { t.Delete(1, 0); t.Delete(1, 1); }, "NULL", true},
            {"a change of a missing base row writes only what was added", nullptr,
             [](ListTable& t) { t.Delete(1, 0); t.Add(1, "n", 3); }, "['n']", true},
            // Before the mend these changes found nothing loaded and were
            // silently dropped, or the rewrite dropped the appends.
            {"an append, then a delete of a stored element", "['a', 'b', 'c']",
             [](ListTable& t) { t.Add(1, "z", -1); t.Delete(1, 0); }, "['b', 'c', 'z']", true},
            {"a prepend, then an update of a stored element", "['a', 'b']",
             [](ListTable& t) { t.Add(1, "y", 0); t.Update(1, "A", 0); }, "['y', 'A', 'b']", true},
        };

        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdc_list");
        // Gives every case its own table, t0, t1 and so on, in one shared keyspace, so no case
        // sees another's rows.
        int n = 0;
        for (const ListCase& c : cases)
        {
            // Adds the case's description to each failure message below, including those raised
            // inside helpers.
            SCOPED_TRACE(c.m_what);
            ListTable table(client, keyspace.m_name, "t" + std::to_string(n++));
            if (nullptr != c.m_stored)
            {
                table.Store(1, c.m_stored);
            }
            c.m_changes(table);
            // Checked before the flush, which would remove the entry.
            EXPECT_EQ(c.m_loaded, table.IsLoaded(1));
            table.Flush();
            EXPECT_EQ(c.m_written, table.Read(1));
        }
    }

    TEST_F(CollectionCacheTest, FlushesWriteManyRowsThroughBatchesOrInsertionThreads)
    {
        // Both ways of writing must leave the same data, so the expectations below do not depend
        // on the mode.
        for (const bool async : {false, true})
        {
            SCOPED_TRACE(async ? "asynchronous" : "batch");
            COConnectionSettings settings = PlainSettings();
            settings.EnableAsynchronousWrites = async;
            // Each flush has 30 changed base rows, which is not a multiple of 7 (4 * 7 + 2), so a
            // write that works in groups of seven also meets an incomplete last one.
            settings.NumConcurrentRequests = 7;
            ConnectedClient client(settings);
            ScratchKeyspace keyspace(client, async ? "cdc_async" : "cdc_batch");
            ListTable table(client, keyspace.m_name, "t");
            // Key 2 is the one base row that exists beforehand; the first append creates the
            // others.
            table.Store(2, "['s']");
            // Two cycles: the contexts are prepared again after each Clear.
            for (int cycle = 0; cycle < 2; ++cycle)
            {
                for (quarn_int32 key = 0; key < 30; ++key)
                {
                    table.Add(key, "v" + std::to_string(cycle), -1);
                }
                // The insert in the middle makes the cache read key 2, so one flush mixes a row
                // that was read with 29 that only get an append.
                table.Add(2, "i" + std::to_string(cycle), 1);
                table.Flush();
            }
            EXPECT_EQ("['v0', 'v1']", table.Read(0));
            EXPECT_EQ("['v0', 'v1']", table.Read(29));
            // In the first cycle i0 goes in at position 1 of s and v0 to the end, giving s, i0,
            // v0. In the second, i1 goes in at 1, before i0, and v1 to the end.
            EXPECT_EQ("['s', 'i1', 'i0', 'v0', 'v1']", table.Read(2));
        }
    }

    TEST_F(CollectionCacheTest, MapElementsAreKeyAndValue)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdc_map");
        client.Run("CREATE TABLE \"" + keyspace.m_name + "\".m (a int, b int, c map<text, int>, PRIMARY KEY (a, b))");
        client.Run("INSERT INTO \"" + keyspace.m_name + "\".m (a, b, c) VALUES (1, 2, {'k1': 1, 'k2': 2, 'k3': 3})");
        // Key and value of a map entry are both element values, with no index column, and the base
        // row has a key of two columns.
        VirtualTable table(client, keyspace.m_name, "m", "c", CASS_VALUE_TYPE_MAP,
                           {{"a", CO_ROLE_PLAIN, 1, CASS_VALUE_TYPE_INT, SQL_INTEGER},
                            {"b", CO_ROLE_PLAIN, 1, CASS_VALUE_TYPE_INT, SQL_INTEGER},
                            {"c_key", CO_ROLE_ELEMENT_VALUE, 0, CASS_VALUE_TYPE_TEXT, SQL_VARCHAR},
                            {"c_value", CO_ROLE_ELEMENT_VALUE, 0, CASS_VALUE_TYPE_INT, SQL_INTEGER}},
                           {{0}, {1}, {2}, {3}}, 2);
        // The cache derives these counts from the roles and the key count: c_key and c_value carry
        // the element, a and b the base row.
        EXPECT_EQ(2u, table.m_cache->GetValueColumns().size());
        EXPECT_EQ(2u, table.m_cache->GetKeySourceColumnCount());

        TypedValue a = Int(1), b = Int(2);
        // Holds bare pointers into a and b, which therefore have to outlive every use of the key.
        const COCollectionKey key = {a.m_data.Get(), b.m_data.Get()};
        auto loaded = table.m_cache->LoadCollectionFromCassandra(key);
        // Three entries with a key and a value each lie flat in six slots: k1, 1, k2, 2, k3, 3.
        ASSERT_EQ(6u, loaded.second->m_values.size());

        TypedValue newValue = Int(20);
        // The position counts entries, not slots: entry 0 covers the slots 0 and 1.
        table.m_cache->DeleteElement(key, 0);
        // Entry 1 is still k2, because the deletion did not move it up. The null in the key column
        // leaves the key alone, so only slot 3 changes, from 2 to 20.
        table.m_cache->UpdateValue(key, {a.m_data.Get(), b.m_data.Get(), nullptr, newValue.m_data.Get()}, 1);
        // Positions 0 and 1 are gone, the slots stay.
        EXPECT_EQ(6u, loaded.second->m_values.size());
        EXPECT_EQ(nullptr, loaded.second->m_values[0].Get());
        EXPECT_EQ(nullptr, loaded.second->m_values[1].Get());
        TypedValue k4 = Text("k4"), v4 = Int(4);
        // Appends a whole entry after the changes to the stored ones, so deletion, update and
        // addition all go out in one write-back.
        table.m_cache->AddToCollection(key, {a.m_data.Get(), b.m_data.Get(), k4.m_data.Get(), v4.m_data.Get()}, -1);
        table.m_cache->SendDataToCassandra();
        table.m_cache->Clear();
        // Cassandra keeps map entries sorted by key, so the text has a fixed order: k1 is gone, k2
        // has its new value, k3 is untouched and k4 is last.
        EXPECT_EQ("{'k2': 20, 'k3': 3, 'k4': 4}",
                  Stored(client, "SELECT c FROM \"" + keyspace.m_name + "\".m WHERE a = 1 AND b = 2"));
    }

    TEST_F(CollectionCacheTest, CollectionElementsBecomeValuesByMetadataInTurn)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdc_retrieve");
        client.Run("CREATE TYPE \"" + keyspace.m_name + "\".point (x int, y int, label text)");
        // The list's elements are user-defined values, so each one contributes several fields to
        // the flat list.
        client.Run("CREATE TABLE \"" + keyspace.m_name + "\".p (a int PRIMARY KEY, pts list<frozen<point>>)");
        client.Run("INSERT INTO \"" + keyspace.m_name +
                   "\".p (a, pts) VALUES (1, [{x: 1, y: 2, label: 'one'}, {x: 3, y: 4, label: 'two'}])");
        // This row has no list; it serves the null case at the end.
        client.Run("INSERT INTO \"" + keyspace.m_name + "\".p (a) VALUES (2)");

        TypedValue x(SQL_INTEGER), label(SQL_VARCHAR, 50);
        auto result = client.Run("SELECT pts FROM \"" + keyspace.m_name + "\".p WHERE a = 1");
        // The collection is taken from the context's current row, so a row must have been fetched
        // first.
        ASSERT_TRUE(FetchNextRow(*result, false));
        COSqlDataList values;
        // The entries are used in turn for the fields x, y and label and start over with each
        // element. The metadata of x appears twice because both numbers have the same type.
        client->RetrieveCollectionAsSqlDatas({x.m_metadata.Get(), x.m_metadata.Get(), label.m_metadata.Get()}, values,
                                             *result, 0);
        ASSERT_EQ(6u, values.size());
        // Two elements of three fields give six values: index 3 is x of the second point, and
        // index 5 is its label.
        EXPECT_EQ(3, *static_cast<quarn_int32*>(values[3]->GetBuffer()));
        EXPECT_EQ("two", std::string(static_cast<const char*>(values[5]->GetBuffer()), values[5]->GetLength()));

        // One metadata entry serves every value.
        COSqlDataList texts;
        client->RetrieveCollectionAsSqlDatas({label.m_metadata.Get()}, texts, *result, 0);
        ASSERT_EQ(6u, texts.size());
        // With a single text entry the numbers are converted to text too, and index 2 is still the
        // first point's label.
        EXPECT_EQ("one", std::string(static_cast<const char*>(texts[2]->GetBuffer()), texts[2]->GetLength()));

        auto none = client.Run("SELECT pts FROM \"" + keyspace.m_name + "\".p WHERE a = 2");
        ASSERT_TRUE(FetchNextRow(*none, false));
        client->RetrieveCollectionAsSqlDatas({label.m_metadata.Get()}, texts, *none, 0);
        // A null collection leaves the output list as it was: the six values from the call before
        // are neither cleared nor added to. A caller that reuses a list has to allow for that.
        EXPECT_EQ(6u, texts.size());
    }
}
