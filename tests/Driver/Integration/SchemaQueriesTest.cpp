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
    }
}
