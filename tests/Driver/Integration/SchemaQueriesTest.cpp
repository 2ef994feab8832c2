// The client's schema queries: keyspaces, tables, indexes and key columns
// from the schema metadata.
#include "ClientTestSupport.h"

namespace
{
    using namespace DriverTest;

    class SchemaQueriesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallFactories();
            DRIVER_REQUIRE_NODE();
        }
    };

    TEST_F(SchemaQueriesTest, KeyspacesTablesAndIndexes)
    {
        ConnectedClient client;
        ScratchKeyspace empty(client, "cdriver_empty");
        const quarn_wstring emptyName(empty.m_name.c_str());
        // Snapshots hold the indexes last read; the data engine reads them
        // before it looks at a table.
        client->RefreshSchema(false, nullptr, RequestDeadline());
        const COKeyspaceMap keyspaces = client->GetKeyspaces();
        ASSERT_EQ(1u, keyspaces.m_keyspaces.count(u"quarn_fixture"));
        ASSERT_EQ(1u, keyspaces.m_keyspaces.count(emptyName));

        const COTableMetaMap tables = client->GetTables(keyspaces.m_keyspaces.at(u"quarn_fixture"));
        EXPECT_EQ(1u, tables.count(u"all_types"));
        EXPECT_EQ(1u, tables.count(u"MixedCase"));
        EXPECT_EQ(0u, tables.count(u"events_by_payload"));
        EXPECT_TRUE(client->GetTables(keyspaces.m_keyspaces.at(emptyName)).empty());
        EXPECT_EQ("CONoKeyspaceMetadata", ErrorKeyOf([&] { client->GetTables(nullptr); }));

        const COIndexMap indexes = client->GetIndexes(tables.at(u"events"));
        ASSERT_EQ(1u, indexes.size());
        EXPECT_EQ(quarn_wstring(u"payload"), indexes.begin()->first.first);
        EXPECT_EQ(quarn_wstring(u"events_payload_idx"), indexes.begin()->first.second);
        EXPECT_TRUE(client->GetIndexes(tables.at(u"all_types")).empty());
        EXPECT_TRUE(client->GetIndexes(nullptr).empty());
    }

    TEST_F(SchemaQueriesTest, AKeyspaceAndATableLookedUpByName)
    {
        ConnectedClient client;
        const COKeyspaceMap all = client->GetKeyspaces();
        const COKeyspaceMap fixture = client->GetKeyspace("quarn_fixture");
        ASSERT_EQ(1u, fixture.m_keyspaces.size());
        ASSERT_NE(nullptr, fixture.m_snapshot);
        EXPECT_EQ(u"quarn_fixture", fixture.m_keyspaces.begin()->first);
        const CassKeyspaceMeta* keyspace = fixture.m_keyspaces.begin()->second;
        const COTableMetaMap tables = client->GetTables(all.m_keyspaces.at(u"quarn_fixture"));

        // Names match exactly, as the maps' keys do.
        struct Lookup
        {
            const char* m_name;
            const char16_t* m_mapKey;
        };
        const Lookup lookups[] = {
            {"all_types", u"all_types"}, {"MixedCase", u"MixedCase"}, {"mixedcase", nullptr},
            {"events", u"events"},       {"no_such_table", nullptr},  {"", nullptr},
        };
        for (const Lookup& lookup : lookups)
        {
            SCOPED_TRACE(lookup.m_name);
            const CassTableMeta* table = client->GetTable(keyspace, lookup.m_name);
            if (nullptr == lookup.m_mapKey)
            {
                EXPECT_EQ(nullptr, table);
                continue;
            }
            ASSERT_NE(nullptr, table);
            // The same table as the map's (the two snapshots may differ):
            // the same indexes.
            EXPECT_EQ(client->GetIndexes(tables.at(lookup.m_mapKey)).size(), client->GetIndexes(table).size());
        }
        EXPECT_TRUE(client->GetKeyspace("no_such_keyspace").m_keyspaces.empty());
        EXPECT_TRUE(client->GetKeyspace("QUARN_FIXTURE").m_keyspaces.empty());
        EXPECT_EQ("CONoKeyspaceMetadata", ErrorKeyOf([&] { client->GetTable(nullptr, "events"); }));
    }

    TEST_F(SchemaQueriesTest, PrimaryKeysInKeyOrder)
    {
        ConnectedClient client;
        std::vector<std::string> partition;
        std::vector<std::string> clustering;
        client->GetPrimaryKeys("quarn_fixture", "events", partition, clustering);
        EXPECT_EQ((std::vector<std::string>{"tenant", "day"}), partition);
        EXPECT_EQ((std::vector<std::string>{"ts", "seq"}), clustering);

        partition.clear();
        clustering.clear();
        client->GetPrimaryKeys("quarn_fixture", "no_such_table", partition, clustering);
        client->GetPrimaryKeys("no_such_keyspace", "events", partition, clustering);
        EXPECT_TRUE(partition.empty());
        EXPECT_TRUE(clustering.empty());
    }

    TEST_F(SchemaQueriesTest, DisconnectedClientHasNoSession)
    {
        ConnectedClient client;
        client->Disconnect();
        EXPECT_EQ(nullptr, client->GetSession());
        EXPECT_EQ("CONoSessionFound", ErrorKeyOf([&] { client->GetKeyspaces(); }));
        EXPECT_EQ("CONoSessionFound", ErrorKeyOf([&] { client->GetKeyspace("quarn_fixture"); }));
    }
}
