// The relational picture of the fixtures: table records with their columns
// and SQL types, flattened user types, virtual tables of collections, table
// lookup and the row stepping of virtual tables.
#include "ClientTestSupport.h"

#include "Core/Conversion/CODataConverter.h"
#include "Core/Schema/SchemaGenerator.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace
{
    using namespace DriverTest;
    using Quarn::DSI::DSIResultSetColumns;

    // "name:type" of every column the table presents, hidden ones left out.
    std::vector<std::string> Presented(const COTableMetadata& in_table)
    {
        // The text form lets one vector comparison check names, SQL types and column order
        // together. An id column of SQL_INTEGER (4) becomes "id:4".
        std::vector<std::string> columns;
        for (const COColumnMetadata& column : in_table.m_columns)
        {
            // A virtual table still records the collection column it was made from, but as a
            // hidden one. Without this test it would show up among the expected columns.
            if (!column.m_hidden)
            {
                columns.push_back(column.m_name + ":" + std::to_string(column.m_sqlType));
            }
        }
        return columns;
    }

    // Gives the map's keys that start with the prefix, in the map's own order. Callers compare the
    // result as a vector, so that order matters.
    std::vector<std::string> Keys(const COTableMap& in_map, const std::string& in_prefix)
    {
        std::vector<std::string> keys;
        for (const auto& entry : in_map)
        {
            // rfind with position 0 can match only at the start of the key, so this is a prefix
            // test that does not search the rest. An empty prefix matches every key.
            if (0 == entry.first.rfind(in_prefix, 0))
            {
                keys.push_back(entry.first);
            }
        }
        return keys;
    }

    // Builds an expected entry in the format of Presented, so the two must change together. The
    // type comes first in the arguments but last in the text: T(SQL_INTEGER, "id") gives "id:4".
    std::string T(int in_type, const char* in_name) { return std::string(in_name) + ":" + std::to_string(in_type); }

    // The factories are installed once, before the first test of the suite, while the node
    // requirement is stated again before each test. Tests share no map or client: each builds its
    // own.
    class SchemaGenerationTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { InstallFactories(); }

        void SetUp() override { DRIVER_REQUIRE_NODE(); }

        // Without a table name the map takes in the whole keyspace. The map is returned by value,
        // so a caller has to store it before keeping a reference to one of its records.
        static COTableMap Generate(ConnectedClient& io_client, const char* in_keyspace,
                                   const quarn_wstring& in_table = quarn_wstring())
        {
            COTableMap map;
            SchemaGenerator::GenerateTables(*io_client, map, quarn_wstring(in_keyspace), in_table);
            return map;
        }
    };

    // Compares whole column lists, so a column that moves, goes missing or changes its SQL code
    // fails the test just as a wrong name does.
    TEST_F(SchemaGenerationTest, BaseTablesPresentKeysFirstAndEveryNativeType)
    {
        ConnectedClient client;
        const COTableMap map = Generate(client, "quarn_fixture");
        // The key id leads and the other columns follow in name order, not in order of type. Two
        // pairs are easy to mix up: decimal maps to SQL_DECIMAL but varint to SQL_NUMERIC, and
        // uuid and timeuuid share SQL_GUID.
        EXPECT_EQ((std::vector<std::string>{
                      T(SQL_INTEGER, "id"), T(SQL_VARCHAR, "c_ascii"), T(SQL_BIGINT, "c_bigint"),
                      T(SQL_VARBINARY, "c_blob"), T(SQL_BIT, "c_boolean"), T(SQL_TYPE_DATE, "c_date"),
                      T(SQL_DECIMAL, "c_decimal"), T(SQL_DOUBLE, "c_double"), T(SQL_REAL, "c_float"),
                      T(SQL_VARCHAR, "c_inet"), T(SQL_INTEGER, "c_int"), T(SQL_SMALLINT, "c_smallint"),
                      T(SQL_VARCHAR, "c_text"), T(SQL_TYPE_TIME, "c_time"), T(SQL_TYPE_TIMESTAMP, "c_timestamp"),
                      T(SQL_GUID, "c_timeuuid"), T(SQL_TINYINT, "c_tinyint"), T(SQL_GUID, "c_uuid"),
                      T(SQL_VARCHAR, "c_varchar"), T(SQL_NUMERIC, "c_varint")}),
                  Presented(map.at("quarn_fixture.all_types")));
        // The duration column is left out, with a warning, and the table stays usable.
        bool warned = false;
        // Any warning line that names the column will do, so the wording of the message can change
        // without breaking the test.
        for (const std::string& line : client.m_log.Lines("WARNING"))
        {
            warned = warned || (std::string::npos != line.find("c_duration"));
        }
        EXPECT_TRUE(warned);
        // ... and kept as left out with the words of its type, for the name
        // resolver to say why a statement naming it is refused.
        const COLeftOutColumn* leftOut = map.at("quarn_fixture.all_types").FindLeftOutColumn("C_Duration", false);
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_NE(nullptr, leftOut);
        EXPECT_EQ("c_duration", leftOut->m_name);
        EXPECT_EQ(quarn_wstring(u"duration (21)"), leftOut->m_typeWords);
        EXPECT_EQ(nullptr, map.at("quarn_fixture.all_types").FindLeftOutColumn("C_Duration", true));
        // c_int exists but is presented, so it must not be found among the left-out columns.
        EXPECT_EQ(nullptr, map.at("quarn_fixture.all_types").FindLeftOutColumn("c_int", false));

        // tenant, day, ts and seq are in no alphabetical order: key columns keep their own
        // sequence, and sorting by name begins after them.
        EXPECT_EQ((std::vector<std::string>{T(SQL_VARCHAR, "tenant"), T(SQL_TYPE_DATE, "day"),
                                            T(SQL_TYPE_TIMESTAMP, "ts"), T(SQL_INTEGER, "seq"),
                                            T(SQL_VARCHAR, "payload")}),
                  Presented(map.at("quarn_fixture.events")));
        EXPECT_EQ((std::vector<std::string>{T(SQL_INTEGER, "pk"), T(SQL_INTEGER, "ck"), T(SQL_VARCHAR, "shared"),
                                            T(SQL_VARCHAR, "v")}),
                  Presented(map.at("quarn_fixture.static_rows")));
        EXPECT_EQ((std::vector<std::string>{T(SQL_VARCHAR, "name"), T(SQL_BIGINT, "hits"), T(SQL_BIGINT, "misses")}),
                  Presented(map.at("quarn_fixture.counters")));
        // After the key Id the names sort by character code, where capitals come before small
        // letters: UPPER ('U', 0x55) precedes camelValue ('c', 0x63). The stored case of each name
        // is kept.
        EXPECT_EQ((std::vector<std::string>{T(SQL_INTEGER, "Id"), T(SQL_INTEGER, "UPPER"),
                                            T(SQL_VARCHAR, "camelValue"), T(SQL_VARCHAR, "lower"),
                                            T(SQL_VARCHAR, "with space")}),
                  Presented(map.at("quarn_fixture.MixedCase")));
        // A materialized view is not a table.
        EXPECT_EQ(0u, map.count("quarn_fixture.events_by_payload"));
    }

    // In the plain settings a collection column leaves its base table and becomes a table named
    // base, "_vt_", column. A user type column is instead spread over its base table, one column a
    // field.
    TEST_F(SchemaGenerationTest, CollectionsBecomeVirtualTablesAndUserTypesFields)
    {
        ConnectedClient client;
        const COTableMap map = Generate(client, "quarn_fixture");
        // home appears as home_street and home_zip. frozen_set and t stay here as text, while l,
        // s, m and the other columns that have virtual tables are absent.
        EXPECT_EQ((std::vector<std::string>{T(SQL_INTEGER, "id"), T(SQL_VARCHAR, "deep"), T(SQL_VARCHAR, "frozen_set"),
                                            T(SQL_VARCHAR, "home_street"), T(SQL_INTEGER, "home_zip"),
                                            T(SQL_VARCHAR, "nested_tuple"), T(SQL_VARCHAR, "owner_home"),
                                            T(SQL_VARCHAR, "owner_name"), T(SQL_VARCHAR, "owner_phones"),
                                            T(SQL_VARCHAR, "t")}),
                  Presented(map.at("quarn_fixture.collections")));

        // One expected virtual table: its name without the keyspace, the type code of its
        // collection and the columns it presents.
        struct VirtualCase
        {
            const char* m_table;
            int m_collectionType;
            std::vector<std::string> m_columns;
        };
        // The type code goes with the shape of the columns: 32 has an _index and a value, 33 a
        // _key and a value, 34 a _value alone. For addresses the map's value is a user type, so
        // its fields street and zip take the place of a single addresses_value column.
        const VirtualCase cases[] = {
            {"collections_vt_l", 32, {T(SQL_INTEGER, "id"), T(SQL_INTEGER, "l_index"), T(SQL_INTEGER, "l_value")}},
            {"collections_vt_s", 34, {T(SQL_INTEGER, "id"), T(SQL_VARCHAR, "s_value")}},
            {"collections_vt_m", 33, {T(SQL_INTEGER, "id"), T(SQL_VARCHAR, "m_key"), T(SQL_INTEGER, "m_value")}},
            {"collections_vt_lb", 32, {T(SQL_INTEGER, "id"), T(SQL_INTEGER, "lb_index"), T(SQL_VARBINARY, "lb_value")}},
            {"collections_vt_sd", 34, {T(SQL_INTEGER, "id"), T(SQL_TYPE_DATE, "sd_value")}},
            {"collections_vt_mu", 33, {T(SQL_INTEGER, "id"), T(SQL_GUID, "mu_key"), T(SQL_DOUBLE, "mu_value")}},
            {"collections_vt_nested_list",
             32,
             {T(SQL_INTEGER, "id"), T(SQL_INTEGER, "nested_list_index"), T(SQL_VARCHAR, "nested_list_value")}},
            {"collections_vt_addresses",
             33,
             {T(SQL_INTEGER, "id"), T(SQL_VARCHAR, "addresses_key"), T(SQL_VARCHAR, "addresses_street"),
              T(SQL_INTEGER, "addresses_zip")}},
        };
        for (const VirtualCase& c : cases)
        {
            // The map is keyed by "keyspace.table", while the record gives the table name alone.
            // The source table name leads from the virtual table back to the real one that has to
            // be queried.
            const COTableMetadata& table = map.at(std::string("quarn_fixture.") + c.m_table);
            EXPECT_EQ(c.m_columns, Presented(table)) << c.m_table;
            EXPECT_EQ(c.m_collectionType, table.m_collectionType) << c.m_table;
            EXPECT_EQ("collections", table.GetSourceTableName()) << c.m_table;
            EXPECT_EQ(c.m_table, table.GetTableName());
        }
        // Both columns are already shown as text in the base table above. A column appears in one
        // of the two places, not in both.
        EXPECT_EQ(0u, map.count("quarn_fixture.collections_vt_frozen_set"));
        EXPECT_EQ(0u, map.count("quarn_fixture.collections_vt_t"));

        const COTableMetadata& addresses = map.at("quarn_fixture.collections_vt_addresses");
        // m_columnPositions turns a column name into the position that GetColumn takes.
        const COColumnMetadata street = addresses.GetColumn(addresses.m_columnPositions.at("addresses_street"));
        // The selector names the map column, then the field, then the user type in brackets. The
        // parts are quoted here because this client is case-sensitive; a case-insensitive one
        // writes them bare.
        EXPECT_EQ("\"addresses\".\"street\"[\"address\"]", street.m_selector);
        EXPECT_EQ(CO_ROLE_ELEMENT_VALUE, street.m_role);
        EXPECT_TRUE(street.m_isUdtField);
        // The user type itself is registered in the client's schema map under "keyspace.type",
        // apart from the tables that use it.
        EXPECT_EQ(1u, client->GetSchemaMap().count("quarn_fixture.address"));
    }

    TEST_F(SchemaGenerationTest, SettingsChangeThePicture)
    {
        // One change to the plain settings and the columns that one table must then present.
        struct SettingsCase
        {
            const char* m_name;
            // A plain function pointer, so the lambdas in the table below cannot capture anything;
            // whatever a case needs must be written in its body.
            void (*m_change)(COConnectionSettings&);
            const char* m_key;
            std::vector<std::string> m_columns;
        };
        // In CQL mode attributes and tags turn up as text columns of products. Wide characters
        // change every text column, those two included, but leave in_stock and price alone. ODBC 2
        // swaps SQL_TYPE_DATE (91) for SQL_DATE (9) and SQL_TYPE_TIMESTAMP (93) for SQL_TIMESTAMP
        // (11). The separator takes the place of "_vt_", so tags is found under products__tags.
        const SettingsCase cases[] = {
            {"CQL mode shows collections in the base table",
             [](COConnectionSettings& s) { s.QueryMode = CO_QUERY_MODE_CQL; },
             "quarn_demo.products",
             {T(SQL_VARCHAR, "sku"), T(SQL_VARCHAR, "attributes"), T(SQL_INTEGER, "in_stock"),
              T(SQL_VARCHAR, "name"), T(SQL_DECIMAL, "price"), T(SQL_VARCHAR, "tags")}},
            {"wide characters in CQL mode",
             [](COConnectionSettings& s) {
                 s.QueryMode = CO_QUERY_MODE_CQL;
                 s.UseSqlWVarchar = true;
             },
             "quarn_demo.products",
             {T(SQL_WVARCHAR, "sku"), T(SQL_WVARCHAR, "attributes"), T(SQL_INTEGER, "in_stock"),
              T(SQL_WVARCHAR, "name"), T(SQL_DECIMAL, "price"), T(SQL_WVARCHAR, "tags")}},
            {"user types as text",
             [](COConnectionSettings& s) { s.ReturnUdtAsString = true; },
             "quarn_demo.customers",
             {T(SQL_INTEGER, "customer_id"), T(SQL_VARCHAR, "address"), T(SQL_VARCHAR, "email"),
              T(SQL_VARCHAR, "name"), T(SQL_TYPE_TIMESTAMP, "signed_up"), T(SQL_BIT, "vip")}},
            {"ODBC 2 codes",
             [](COConnectionSettings& s) { s.OdbcVersion = 2; },
             "quarn_fixture.dates",
             {T(SQL_INTEGER, "id"), T(SQL_DATE, "d"), T(SQL_TIMESTAMP, "ts")}},
            {"separator",
             [](COConnectionSettings& s) { s.VTTableNameSeparator = "__"; },
             "quarn_demo.products__tags",
             {T(SQL_VARCHAR, "sku"), T(SQL_VARCHAR, "tags_value")}},
        };
        for (const SettingsCase& c : cases)
        {
            // Settings start afresh for each case, so one case's change cannot carry over into the
            // next. The change has to come before the client is built from them.
            COConnectionSettings settings = PlainSettings();
            c.m_change(settings);
            ConnectedClient client(settings);
            COTableMap map;
            // With neither a keyspace nor a table given, all keyspaces are generated. The cases
            // need that, as their tables lie in both quarn_demo and quarn_fixture.
            SchemaGenerator::GenerateTables(*client, map, quarn_wstring(), quarn_wstring());
            // Asserted before the lookup below, so that a missing table is reported with the name
            // of its case.
            ASSERT_EQ(1u, map.count(c.m_key)) << c.m_name;
            EXPECT_EQ(c.m_columns, Presented(map.at(c.m_key))) << c.m_name;
            // Once the collections are shown in the base table, there must be no virtual tables
            // for them as well.
            if (CO_QUERY_MODE_CQL == settings.QueryMode)
            {
                EXPECT_TRUE(Keys(map, "quarn_demo.products_vt_").empty()) << c.m_name;
            }
        }
    }

    TEST_F(SchemaGenerationTest, FiltersTakeTheFirstMatchAndFollowCaseSensitivity)
    {
        COConnectionSettings settings = PlainSettings();
        settings.EnableCaseSensitive = false;
        ConnectedClient insensitive(settings);
        COTableMap map;
        // Both filters differ from the stored names in case and still match, since case
        // sensitivity is off.
        SchemaGenerator::GenerateTables(*insensitive, map, u"Quarn_Demo", u"Products");
        // The filter names the base table, yet its virtual tables come along. The empty prefix
        // lists the whole map, which also proves that no other table got in.
        EXPECT_EQ((std::vector<std::string>{"quarn_demo.products", "quarn_demo.products_vt_attributes",
                                            "quarn_demo.products_vt_tags"}),
                  Keys(map, ""));

        // The same keyspace spelling with a case-sensitive client matches nothing, and the result
        // is an empty map rather than an error.
        ConnectedClient sensitive;
        COTableMap none;
        SchemaGenerator::GenerateTables(*sensitive, none, u"Quarn_Demo", quarn_wstring());
        EXPECT_TRUE(none.empty());
    }

    TEST_F(SchemaGenerationTest, ColumnDescriptionsOfATable)
    {
        ConnectedClient client;
        const COTableMap map = Generate(client, "quarn_fixture", u"collections");
        DSIResultSetColumns columns(true);
        EXPECT_TRUE(SchemaGenerator::SetColumnMetadata(*client, map.at("quarn_fixture.collections_vt_l"), columns));
        // The hidden collection column gets no description, so three columns remain. The loop
        // below indexes up to that number, hence the assertion.
        ASSERT_EQ(3, columns.GetColumnCount());
        const char* names[] = {"id", "l_index", "l_value"};
        for (quarn_uint16 i = 0; i < 3; ++i)
        {
            Quarn::DSI::DSIColumn* column = columns.GetColumn(i);
            quarn_wstring name;
            column->GetName(name);
            EXPECT_EQ(quarn_wstring(names[i]), name);
            // None of the three can be null: id is the key, and a virtual row exists only where
            // the list has an element, which brings both its index and its value.
            EXPECT_EQ(SQL_NO_NULLS, column->IsNullable()) << names[i];
            quarn_wstring catalog;
            column->GetCatalogName(catalog);
            EXPECT_EQ(quarn_wstring(u"Cassandra"), catalog);
            quarn_wstring table;
            column->GetTableName(table);
            // The description carries the name of the virtual table, not that of the source table,
            // so a client sees the name it queried.
            EXPECT_EQ(quarn_wstring(u"collections_vt_l"), table);
        }

        DSIResultSetColumns base(true);
        SchemaGenerator::SetColumnMetadata(*client, map.at("quarn_fixture.collections"), base);
        Quarn::DSI::DSIColumn* street = base.GetColumn(quarn_wstring(u"home_street"));
        ASSERT_NE(nullptr, street);
        EXPECT_EQ(SQL_NULLABLE, street->IsNullable());
        // CQL text declares no length, so the description has to supply one, here 4000.
        EXPECT_EQ(4000u, street->GetMetadata()->GetLengthOrIntervalPrecision());

        // The fields of a user-defined type in a map hold NULL ('work' has no
        // zip); the map's key does not.
        DSIResultSetColumns elements(true);
        SchemaGenerator::SetColumnMetadata(*client, map.at("quarn_fixture.collections_vt_addresses"), elements);
        for (const char16_t* name : {u"addresses_street", u"addresses_zip"})
        {
            Quarn::DSI::DSIColumn* field = elements.GetColumn(quarn_wstring(name));
            ASSERT_NE(nullptr, field);
            EXPECT_EQ(SQL_NULLABLE, field->IsNullable());
        }
        ASSERT_NE(nullptr, elements.GetColumn(quarn_wstring(u"addresses_key")));
        EXPECT_EQ(SQL_NO_NULLS, elements.GetColumn(quarn_wstring(u"addresses_key"))->IsNullable());
    }

    TEST_F(SchemaGenerationTest, HasTableFindsBaseAndVirtualTables)
    {
        ConnectedClient client;
        // A lookup by catalog, schema and table. A null catalog stands for none given and is
        // turned into a default-constructed string before the call.
        struct LookupCase
        {
            const char* m_catalog;
            const char* m_schema;
            const char* m_table;
            bool m_retry;
            bool m_found;
        };
        // The catalog matches in any case, but another name such as "Other" rules the table out
        // even with the retry on. The last two rows differ in the retry flag alone:
        // Quarn_Fixture.All_Types is missed without it and found with it, although the client is
        // case-sensitive.
        const LookupCase cases[] = {
            {nullptr, "quarn_fixture", "collections_vt_l", false, true},
            {"CASSANDRA", "quarn_fixture", "all_types", false, true},
            {"cassandra", "quarn_fixture", "MixedCase", false, true},
            {"Other", "quarn_fixture", "all_types", true, false},
            {nullptr, "quarn_fixture", "no_such_table", true, false},
            {nullptr, "quarn_fixture", "collections_vt_nothing", true, false},
            {nullptr, "Quarn_Fixture", "All_Types", false, false},
            {nullptr, "Quarn_Fixture", "All_Types", true, true},
        };
        for (const LookupCase& c : cases)
        {
            // HasTable adds what it finds to the map. A new map for each case keeps an earlier
            // success from helping a later lookup.
            COTableMap map;
            DSIResultSetColumns columns(true);
            COTableMetadata table;
            const bool found = client->HasTable(c.m_catalog ? quarn_wstring(c.m_catalog) : quarn_wstring(),
                                                quarn_wstring(c.m_schema), quarn_wstring(c.m_table), map, columns,
                                                table, c.m_retry);
            EXPECT_EQ(c.m_found, found) << c.m_schema << "." << c.m_table;
            if (found)
            {
                EXPECT_GT(columns.GetColumnCount(), 0) << c.m_table;
                EXPECT_FALSE(table.GetTableName().empty());
            }
        }

        COTableMap map;
        DSIResultSetColumns columns(true);
        COTableMetadata table;
        ASSERT_TRUE(client->HasTable(quarn_wstring(), u"quarn_fixture", u"collections_vt_m", map, columns, table,
                                     false));
        EXPECT_EQ(33, table.m_collectionType);
        EXPECT_EQ(3, columns.GetColumnCount());
        EXPECT_EQ(1u, map.count("quarn_fixture.collections_vt_m")) << "the record enters the table map";
    }

    TEST_F(SchemaGenerationTest, CaseInsensitiveNamesAreFoundThroughTheRetry)
    {
        // Turning case sensitivity off does not loosen the first lookup: a name in another case
        // still needs the retry.
        COConnectionSettings settings = PlainSettings();
        settings.EnableCaseSensitive = false;
        ConnectedClient client(settings);
        for (bool retry : {false, true})
        {
            COTableMap map;
            DSIResultSetColumns columns(true);
            COTableMetadata table;
            // The flag doubles as the expected answer: not found with false, found with true.
            EXPECT_EQ(retry, client->HasTable(quarn_wstring(), u"Quarn_Fixture", u"Collections_vt_L", map, columns,
                                              table, retry));
        }
        COTableMap map;
        SchemaGenerator::GenerateTables(*client, map, u"quarn_fixture", u"collections");
        const COTableMetadata& addresses = map.at("quarn_fixture.collections_vt_addresses");
        // The same selector as in the case-sensitive client, without the quotes.
        EXPECT_EQ("addresses.street[address]",
                  addresses.GetColumn(addresses.m_columnPositions.at("addresses_street")).m_selector);
        // The map is held: a reference into a temporary one would dangle.
        const COTableMap mixedMap = Generate(client, "quarn_fixture", u"mixedcase");
        const COTableMetadata& mixed = mixedMap.at("quarn_fixture.MixedCase");
        EXPECT_EQ("camelValue", mixed.GetColumn(mixed.m_columnPositions.at("camelValue")).m_selector);
    }

    // What a statement learns of each column of an opened table.
    std::vector<std::string> Described(DSIResultSetColumns& in_columns)
    {
        // Flattens each description to one string, so that a mismatch prints the attributes side
        // by side. An attribute is compared only if it is written here, so a new one in the
        // metadata has to be added to the string.
        std::vector<std::string> described;
        for (quarn_uint16 i = 0; i < in_columns.GetColumnCount(); ++i)
        {
            Quarn::DSI::DSIColumn* column = in_columns.GetColumn(i);
            const Quarn::Support::SqlTypeMetadata* type = column->GetMetadata();
            const Quarn::DSI::DSIColumnMetadata* meta = column->GetColumnMetadata();
            described.push_back(
                (meta->m_catalogName + u"." + meta->m_schemaName + u"." + meta->m_tableName + u"." + meta->m_name +
                 u"/" + meta->m_label)
                    .GetAsAnsiString(Quarn::Support::ENC_UTF8) +
                " sql " + std::to_string(type->GetSqlType()) + " cass " + std::to_string(type->GetCustomTypeCode()) +
                "/" + std::to_string(type->GetCustomTypeSubcode()) + " " +
                type->GetTypeName().GetAsAnsiString(Quarn::Support::ENC_UTF8) + " length " +
                std::to_string(type->GetLengthOrIntervalPrecision()) + " precision " +
                std::to_string(type->GetPrecision()) + " scale " + std::to_string(type->GetScale()) + " nullable " +
                std::to_string(meta->m_nullable) + " updatable " + std::to_string(meta->m_updatable) +
                " column length " + std::to_string(meta->m_columnLength) + " searchable " +
                std::to_string(column->GetSearchable()));
        }
        return described;
    }

    // The connection keeps its descriptions of the tables it opened: a later
    // open (a later statement, with its own table map) gets the description
    // made anew from the schema, for base tables, virtual tables and
    // flattened user types alike.
    TEST_F(SchemaGenerationTest, HasTableDescribesATableAgainAsItDidTheFirstTime)
    {
        // One client serves all the tables and opens, because the kept descriptions belong to the
        // connection. A client per open would never reach the second path.
        ConnectedClient client;
        // Each pair is the table to open and the base table to generate it from. The generator
        // filters by base table, so collections_vt_m has to be asked for as collections.
        const std::pair<const char16_t*, const char16_t*> tables[] = {{u"all_types", u"all_types"},
                                                                      {u"collections_vt_m", u"collections"},
                                                                      {u"collections_vt_addresses", u"collections"},
                                                                      {u"MixedCase", u"MixedCase"}};
        for (const auto& [name, base] : tables)
        {
            const std::string where = quarn_wstring(name).GetAsAnsiString(Quarn::Support::ENC_UTF8);
            COTableMap generated;
            SchemaGenerator::GenerateTables(*client, generated, u"quarn_fixture", base);
            const COTableMetadata& expected = generated.at("quarn_fixture." + where);
            DSIResultSetColumns fresh(true);
            SchemaGenerator::SetColumnMetadata(*client, expected, fresh);
            // Guards the comparisons below: two empty descriptions would be equal and prove
            // nothing.
            ASSERT_GT(fresh.GetColumnCount(), 0) << where;
            // Both opens start with an empty map and empty columns, so whatever the second one
            // gets comes from the connection or the schema, not from the first one's results.
            for (int open = 0; open < 2; ++open)
            {
                COTableMap map;
                DSIResultSetColumns columns(true);
                COTableMetadata table;
                ASSERT_TRUE(client->HasTable(quarn_wstring(), u"quarn_fixture", quarn_wstring(name), map, columns,
                                             table, true))
                    << where << " open " << open;
                EXPECT_EQ(Described(fresh), Described(columns)) << where << " open " << open;
                EXPECT_EQ(Presented(expected), Presented(table)) << where << " open " << open;
                EXPECT_EQ(expected.m_collectionType, table.m_collectionType) << where;
                // Opening collections_vt_m, for example, must also bring in collections and its
                // other virtual tables, exactly as generating the base table does.
                EXPECT_EQ(Keys(generated, "quarn_fixture."), Keys(map, "quarn_fixture."))
                    << where << ": the table map learns the base table's group";
            }
        }
    }

    TEST_F(SchemaGenerationTest, HasTableLearnsTablesMissingFromAFilledMap)
    {
        ConnectedClient client;
        // The map starts out full, but with another keyspace. A table missing from it must still
        // be looked up, not reported as absent.
        COTableMap map = Generate(client, "quarn_demo");
        ASSERT_FALSE(map.empty());
        const size_t demoTables = map.size();
        DSIResultSetColumns columns(true);
        COTableMetadata table;
        EXPECT_TRUE(client->HasTable(quarn_wstring(), u"quarn_fixture", u"all_types", map, columns, table, true));
        EXPECT_EQ("all_types", table.GetTableName());
        EXPECT_EQ(1u, map.count("quarn_fixture.all_types"));
        // The map has to grow, and the tables it held before must survive the lookup.
        EXPECT_LT(demoTables, map.size());
        EXPECT_EQ(1u, map.count("quarn_demo.customers"));
    }

    TEST_F(SchemaGenerationTest, HasTableWithoutSchemaUsesTheDefaultKeyspace)
    {
        // This client has no default keyspace, while the one named "with" below gets quarn_fixture
        // as its second argument.
        ConnectedClient without;
        COTableMap map;
        DSIResultSetColumns columns(true);
        COTableMetadata table;
        EXPECT_EQ("CONullKeyspace", ErrorKeyOf([&] {
                      without->HasTable(quarn_wstring(), quarn_wstring(), u"all_types", map, columns, table, true);
                  }));
        // The statement is at fault, not the driver: 3D000, not HY000.
        try
        {
            // The call is repeated because ErrorKeyOf yields only the message key, and the
            // diagnostic state has to be read from the exception itself.
            without->HasTable(quarn_wstring(), quarn_wstring(), u"all_types", map, columns, table, true);
            // Without this line a call that does not throw would skip the catch block and pass
            // unnoticed.
            ADD_FAILURE() << "an unqualified table was found without a keyspace";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(Quarn::Support::DIAG_INVALID_CATALOG_NAME, e.GetDiagState());
        }
        ConnectedClient with(PlainSettings(), u"quarn_fixture");
        EXPECT_TRUE(with->HasTable(quarn_wstring(), quarn_wstring(), u"all_types", map, columns, table, true));
        EXPECT_EQ("quarn_fixture", table.GetSchemaName());

        // The SQL engine names an unqualified table with an empty catalog and
        // schema: they mean the same as absent ones.
        EXPECT_EQ("CONullKeyspace", ErrorKeyOf([&] {
                      without->HasTable(quarn_wstring(u""), quarn_wstring(u""), u"all_types", map, columns, table, true);
                  }));
        // The earlier map already holds all_types from the successful call, so a new one makes
        // this lookup start from nothing.
        COTableMap fresh;
        EXPECT_TRUE(with->HasTable(quarn_wstring(u""), quarn_wstring(u""), u"all_types", fresh, columns, table, true));
        EXPECT_EQ("quarn_fixture", table.GetSchemaName());
    }

    // Steps the virtual table's elements: (key, index, value) of each row.
    struct ElementRow
    {
        std::string m_key;
        int m_index;
        std::string m_value;
        bool m_newBaseRow;
        // EXPECT_EQ on the vectors relies on this operator. A field added to the struct is not
        // compared until it is added here.
        bool operator==(const ElementRow& o) const
        {
            return m_key == o.m_key && m_index == o.m_index && m_value == o.m_value && m_newBaseRow == o.m_newBaseRow;
        }
    };

    // Lets the test framework print a readable row when the vectors differ. It stays in the
    // namespace of ElementRow, where argument-dependent lookup finds it.
    std::ostream& operator<<(std::ostream& io_stream, const ElementRow& in_row)
    {
        return io_stream << "(" << in_row.m_key << ", " << in_row.m_index << ", " << in_row.m_value << ", "
                         << in_row.m_newBaseRow << ")";
    }

    TEST_F(SchemaGenerationTest, VirtualTableRowsAreElementsAcrossPages)
    {
        COConnectionSettings settings = PlainSettings();
        // One row a page puts a page break between any two base rows, so the stepping from list to
        // list has to cross pages.
        settings.RowsPerPage = 1;
        ConnectedClient client(settings);
        // Declared after the client, so it is destroyed before the client is.
        ScratchKeyspace keyspace(client, "cdriver_schema");
        const std::string lists = keyspace.m_name + ".lists";
        client.Run("CREATE TABLE " + lists + " (pk int, ck int, l list<text>, d duration, PRIMARY KEY (pk, ck))");
        client.Run("INSERT INTO " + lists + " (pk, ck, l, d) VALUES (1, 1, ['a', 'b'], 1h)");
        // This row has no list at all, so it must contribute no element row and must not end the
        // stepping early.
        client.Run("INSERT INTO " + lists + " (pk, ck) VALUES (1, 2)");
        client.Run("INSERT INTO " + lists + " (pk, ck, l) VALUES (1, 3, ['c'])");

        COTableMap map;
        DSIResultSetColumns columns(true);
        COTableMetadata table;
        ASSERT_TRUE(client->HasTable(quarn_wstring(), quarn_wstring(keyspace.m_name.c_str()), u"lists_vt_l", map,
                                     columns, table, false));
        // pk, ck, the hidden list, l_index, l_value; the duration is left out.
        ASSERT_EQ(5u, table.GetColumnCount());
        EXPECT_EQ(0u, map.at(lists).m_columnPositions.count("d"));

        auto context = client.Run("SELECT pk, ck, l FROM " + lists + " WHERE pk = 1");
        context->m_flattenCollection = true;
        // Counted from 1: l is the third column of the SELECT. The first argument of RetrieveData
        // below counts the same columns from 0.
        context->m_collectionColumnNumber = 3;
        // The context keeps pointers to the record and to its column vector, so the table has to
        // outlive the fetch loop and stay unchanged during it.
        context->m_tableMetadata = &table;
        context->m_columnRecords = &table.m_columns;
        std::vector<ElementRow> rows;
        while (FetchNextRow(*context, true))
        {
            TypedValue ck(SQL_INTEGER);
            TypedValue index(SQL_INTEGER);
            TypedValue value(SQL_VARCHAR, 4000);
            // The first number is the column of the SELECT, the second the position in the table
            // record, both from 0. The record holds pk 0, ck 1, the hidden l 2, l_index 3 and
            // l_value 4. Index and value are therefore both read from result column 2, at
            // positions 3 and 4.
            CODataConverter::RetrieveData(1, 1, ck.m_data.Get(), 0, -1, *context, nullptr);
            CODataConverter::RetrieveData(2, 3, index.m_data.Get(), 0, -1, *context, nullptr);
            CODataConverter::RetrieveData(2, 4, value.m_data.Get(), 0, -1, *context, nullptr);
            rows.push_back({std::to_string(ck.As<quarn_int32>()), index.As<quarn_int32>(), value.Bytes(),
                            context->m_elementFlags[1]});
        }
        // Three base rows give three element rows: two from ck 1, none from ck 2, one from ck 3.
        // The flag tells that stepping moved on to another base row, so it is set for "c" but not
        // for the very first row "a".
        EXPECT_EQ((std::vector<ElementRow>{{"1", 0, "a", false}, {"1", 1, "b", false}, {"3", 0, "c", true}}), rows);
        // A further fetch after the end must keep answering false instead of starting over or
        // failing.
        EXPECT_FALSE(FetchNextRow(*context, true));
    }

    TEST_F(SchemaGenerationTest, MapOfUserTypesStepsKeysAndFields)
    {
        ConnectedClient client;
        COTableMap map;
        DSIResultSetColumns columns(true);
        COTableMetadata table;
        ASSERT_TRUE(client->HasTable(quarn_wstring(), u"quarn_fixture", u"collections_vt_addresses", map, columns,
                                     table, false));
        // One entry for each position of the table record, the hidden addresses column included:
        // column, field, user type. The last two share the map column and differ in the field,
        // which is how street and zip are told apart.
        const COTableColumnNames names = {
            {"id", "", ""}, {"addresses", "", ""}, {"addresses_key", "", ""},
            {"addresses", "street", "address"}, {"addresses", "zip", "address"}};
        auto context = client.Run("SELECT id, addresses FROM quarn_fixture.collections WHERE id = 1");
        context->m_flattenCollection = true;
        context->m_collectionColumnNumber = 2;
        context->m_tableMetadata = &table;
        context->m_columnRecords = &table.m_columns;
        // A pointer again, so names must live as long as the context is used. The list test needs
        // neither the names nor the schema map; they are set here for the user type's fields.
        context->m_tableColumns = &names;
        context->m_schemaMap = client->GetSchemaMap();
        std::vector<std::string> rows;
        while (FetchNextRow(*context, false))
        {
            // A map entry is two items, a key and its value, so stepping to the next row advances
            // by two.
            EXPECT_EQ(2, context->m_elementStep);
            TypedValue key(SQL_VARCHAR, 4000);
            TypedValue street(SQL_VARCHAR, 4000);
            TypedValue zip(SQL_INTEGER);
            // Key, street and zip all come from result column 1, the map. The record positions 2,
            // 3 and 4 pick the part, as position 1 is the hidden map itself.
            CODataConverter::RetrieveData(1, 2, key.m_data.Get(), 0, -1, *context, nullptr);
            CODataConverter::RetrieveData(1, 3, street.m_data.Get(), 0, -1, *context, nullptr);
            CODataConverter::RetrieveData(1, 4, zip.m_data.Get(), 0, -1, *context, nullptr);
            // The null test comes first because a NULL zip holds no number to convert; the entry
            // "work" takes that branch.
            rows.push_back(key.Bytes() + "|" + street.Bytes() + "|" +
                           (zip.m_data->IsNull() ? "null" : std::to_string(zip.As<quarn_int32>())));
        }
        // One base row yields two rows, one for each map entry. Cassandra returns a map sorted by
        // key, so home comes before work.
        EXPECT_EQ((std::vector<std::string>{"home|Main St 1|12345", "work|Rue 2|null"}), rows);
    }
}
