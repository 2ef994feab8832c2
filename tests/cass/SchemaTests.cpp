// Schema metadata: the fixture's keyspaces, tables, columns in key order,
// column kinds and positions, data types with frozen flags, user types in
// declared order, indexes, a view that is not a table, a table created
// and dropped during the test, and a column of a custom type left out with
// its reason beside a quoted user type and a vector that are read.
#include "CassTestSupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace CassTest;

namespace CassSchemaDetail {

// Lets a unique_ptr own a snapshot. The keyspace, table, column and index pointers the tests read
// out of a snapshot are borrowed from it, so its Schema has to stay in scope while they are used.
// unique_ptr skips the deleter for null, and a test can check the snapshot with ASSERT_TRUE.
struct FreeSchema {
  void operator()(const CassSchemaMeta* p) const { cass_schema_meta_free(p); }
};
using Schema = std::unique_ptr<const CassSchemaMeta, FreeSchema>;

// A snapshot holds the indexes last read: they are read first, as the
// driver does before it looks at a table.
Schema Snapshot() {
  // Asking for the error code blocks until the refresh has ended, so the snapshot below is taken
  // after the read and not beside it. A failed refresh is recorded as a test failure, but the
  // snapshot is still taken. The future is a raw pointer here and is freed by hand.
  CassFuture* read = cass_session_refresh_schema_meta(Shared(), cass_false);
  EXPECT_EQ(cass_future_error_code(read), CASS_OK);
  cass_future_free(read);
  return Schema(cass_session_get_schema_meta(Shared()));
}

// The getter is a template argument, so one body serves the names of keyspaces, tables, columns
// and indexes, and an index's target too. The text comes back as pointer and length, and the copy
// is made from both without relying on a terminator. A null pointer with length 0 becomes an empty
// string.
template <typename T, void (*Get)(const T*, const char**, size_t*)>
std::string Name(const T* meta) {
  const char* n = nullptr;
  size_t len = 0;
  Get(meta, &n, &len);
  return std::string(n ? n : "", len);
}

std::string Column(const CassColumnMeta* c) { return Name<CassColumnMeta, cass_column_meta_name>(c); }

// Copies the names out in the iterator's order. The fixture test searches the result by name and
// does not rely on that order.
std::vector<std::string> Tables(const CassKeyspaceMeta* ks) {
  std::vector<std::string> out;
  Iterator it(cass_iterator_tables_from_keyspace_meta(ks));
  while (cass_iterator_next(it.get()))
    out.push_back(Name<CassTableMeta, cass_table_meta_name>(cass_iterator_get_table_meta(it.get())));
  return out;
}

// Keeps the iterator's order, which matters here: the tests compare the whole vector, so a wrong
// order fails just as a missing or extra column does.
std::vector<std::string> Columns(const CassTableMeta* t) {
  std::vector<std::string> out;
  Iterator it(cass_iterator_columns_from_table_meta(t));
  while (cass_iterator_next(it.get())) out.push_back(Column(cass_iterator_get_column_meta(it.get())));
  return out;
}

// Null means that either the keyspace or the table was not found; the caller can't tell which. A
// table that is found belongs to the snapshot `s`, so the result must not be used after that
// snapshot is freed.
const CassTableMeta* Table(const Schema& s, const char* ks, const char* table) {
  const CassKeyspaceMeta* k = cass_schema_meta_keyspace_by_name(s.get(), ks);
  return k ? cass_keyspace_meta_table_by_name(k, table) : nullptr;
}

// Reads the position from the column's generic "position" field. The start value -99 keeps a
// failed read apart from -1, which is the real answer for a regular column.
int Position(const CassColumnMeta* c) {
  cass_int32_t p = -99;
  EXPECT_EQ(cass_value_get_int32(cass_column_meta_field_by_name(c, "position"), &p), CASS_OK);
  return p;
}

TEST(CassSchema, FixtureTablesAreListedAndTheViewIsNot) {
  Schema s = Snapshot();
  ASSERT_TRUE(s);
  std::vector<std::string> keyspaces;
  Iterator it(cass_iterator_keyspaces_from_schema_meta(s.get()));
  while (cass_iterator_next(it.get()))
    keyspaces.push_back(Name<CassKeyspaceMeta, cass_keyspace_meta_name>(cass_iterator_get_keyspace_meta(it.get())));
  // Each name is looked up by itself, so keyspaces that other tests leave on the node do not
  // disturb this check.
  for (const char* k : {"quarn_fixture", "quarn_paging", "quarn_demo", "system", "system_schema"})
    EXPECT_NE(std::find(keyspaces.begin(), keyspaces.end(), k), keyspaces.end()) << k;
  const CassKeyspaceMeta* ks = cass_schema_meta_keyspace_by_name(s.get(), "quarn_fixture");
  ASSERT_TRUE(ks);
  std::vector<std::string> tables = Tables(ks);
  for (const char* t : {"all_types", "collections", "counters", "dates", "events", "floats", "static_rows", "MixedCase"})
    EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
  EXPECT_EQ(std::find(tables.begin(), tables.end(), "events_by_payload"), tables.end());
  // "MixedCase" was found in the list above; the same letters in lower case must find nothing, so
  // the lookup does not fold case.
  EXPECT_EQ(cass_keyspace_meta_table_by_name(ks, "mixedcase"), nullptr) << "names are exact";
  EXPECT_EQ(cass_schema_meta_keyspace_by_name(s.get(), "no_such_keyspace"), nullptr);
}

TEST(CassSchema, KeysComeFirstInOrderWithTheirKindsAndPositions) {
  Schema s = Snapshot();
  const CassTableMeta* events = Table(s, "quarn_fixture", "events");
  ASSERT_TRUE(events);
  // Partition key first (tenant, day), then clustering key (ts, seq), then the regular column.
  // Plain alphabetical order would put day first.
  EXPECT_EQ(Columns(events), (std::vector<std::string>{"tenant", "day", "ts", "seq", "payload"}));
  ASSERT_EQ(cass_table_meta_partition_key_count(events), 2u);
  EXPECT_EQ(Column(cass_table_meta_partition_key(events, 1)), "day");
  ASSERT_EQ(cass_table_meta_clustering_key_count(events), 2u);
  EXPECT_EQ(Column(cass_table_meta_clustering_key(events, 0)), "ts");
  // The clustering key has two columns, at 0 and 1. An index equal to the count gives null instead
  // of a column.
  EXPECT_EQ(cass_table_meta_clustering_key(events, 2), nullptr);
  EXPECT_EQ(cass_column_meta_type(cass_table_meta_partition_key(events, 0)), CASS_COLUMN_TYPE_PARTITION_KEY);
  EXPECT_EQ(cass_column_meta_type(cass_table_meta_clustering_key(events, 1)), CASS_COLUMN_TYPE_CLUSTERING_KEY);
  // Positions start again at 0 within each kind of key: day is 1 in the partition key, and seq is
  // 1 in the clustering key although it is the fourth column of the table.
  EXPECT_EQ(Position(cass_table_meta_partition_key(events, 1)), 1);
  EXPECT_EQ(Position(cass_table_meta_clustering_key(events, 1)), 1);
  const CassColumnMeta* payload = cass_table_meta_column_by_name(events, "payload");
  EXPECT_EQ(cass_column_meta_type(payload), CASS_COLUMN_TYPE_REGULAR);
  // A regular column has no place in the key, which its position shows as -1.
  EXPECT_EQ(Position(payload), -1);
  EXPECT_EQ(cass_data_type_type(cass_column_meta_data_type(payload)), CASS_VALUE_TYPE_TEXT);

  const CassTableMeta* st = Table(s, "quarn_fixture", "static_rows");
  EXPECT_EQ(cass_column_meta_type(cass_table_meta_column_by_name(st, "shared")), CASS_COLUMN_TYPE_STATIC);
  const CassTableMeta* mixed = Table(s, "quarn_fixture", "MixedCase");
  ASSERT_TRUE(mixed);
  // The names keep their case and their space. This is also plain byte order, where "UPPER" comes
  // before "camelValue" because capital letters sort ahead of small ones.
  EXPECT_EQ(Columns(mixed), (std::vector<std::string>{"Id", "UPPER", "camelValue", "lower", "with space"}));
}

TEST(CassSchema, DataTypesCarryFrozenFlagsAndSubTypes) {
  Schema s = Snapshot();
  const CassTableMeta* t = Table(s, "quarn_fixture", "collections");
  ASSERT_TRUE(t);
  // Looks a column up by name and returns its data type. The table pointer is passed on as it is,
  // so `t` has to be checked before the first call.
  auto type = [&](const char* col) { return cass_column_meta_data_type(cass_table_meta_column_by_name(t, col)); };
  EXPECT_EQ(cass_data_type_type(type("l")), CASS_VALUE_TYPE_LIST);
  EXPECT_FALSE(cass_data_type_is_frozen(type("l")));
  EXPECT_EQ(cass_data_type_type(cass_data_type_sub_data_type(type("l"), 0)), CASS_VALUE_TYPE_INT);
  // Sub type 0 of a list is its element type. The inner list has to be frozen, while the top-level
  // list "l" above is not: the flag is kept for each level of a type, not once for the column.
  const CassDataType* inner = cass_data_type_sub_data_type(type("nested_list"), 0);
  EXPECT_EQ(cass_data_type_type(inner), CASS_VALUE_TYPE_LIST);
  EXPECT_TRUE(cass_data_type_is_frozen(inner));
  EXPECT_TRUE(cass_data_type_is_frozen(type("frozen_set")));
  // A map has two sub types, the key at 0 and the value at 1.
  EXPECT_EQ(cass_data_type_sub_type_count(type("m")), 2u);
  EXPECT_EQ(cass_data_type_type(cass_data_type_sub_data_type(type("m"), 0)), CASS_VALUE_TYPE_TEXT);
  EXPECT_EQ(cass_data_type_type(type("t")), CASS_VALUE_TYPE_TUPLE);
  EXPECT_EQ(cass_data_type_sub_type_count(type("nested_tuple")), 3u);
  EXPECT_EQ(cass_data_type_type(type("home")), CASS_VALUE_TYPE_UDT);
  EXPECT_FALSE(cass_data_type_is_frozen(type("home")));
  // "home" and "owner" are both user-type columns that differ in the flag, so the pair shows that
  // frozen is read from the column's own type and is not assumed for user types.
  EXPECT_TRUE(cass_data_type_is_frozen(type("owner")));
  const char* n = nullptr;
  size_t len = 0;
  ASSERT_EQ(cass_data_type_type_name(type("owner"), &n, &len), CASS_OK);
  EXPECT_EQ(std::string(n, len), "person");
  const CassDataType* addresses = type("addresses");
  EXPECT_EQ(cass_data_type_type(cass_data_type_sub_data_type(addresses, 1)), CASS_VALUE_TYPE_UDT);
}

TEST(CassSchema, UserTypesHaveTheirFieldsInDeclaredOrder) {
  Schema s = Snapshot();
  const CassKeyspaceMeta* ks = cass_schema_meta_keyspace_by_name(s.get(), "quarn_fixture");
  std::vector<std::string> names;
  Iterator it(cass_iterator_user_types_from_keyspace_meta(ks));
  while (cass_iterator_next(it.get())) {
    const char* n = nullptr;
    size_t len = 0;
    cass_data_type_type_name(cass_iterator_get_user_type(it.get()), &n, &len);
    names.emplace_back(n, len);
  }
  // The whole list is compared, so adding a user type to the fixture keyspace means changing this
  // line as well.
  EXPECT_EQ(names, (std::vector<std::string>{"address", "person"}));
  const CassDataType* person = cass_keyspace_meta_user_type_by_name(ks, "person");
  ASSERT_TRUE(person);
  // Asserted, not just expected: the loop below indexes three fields and relies on this count.
  ASSERT_EQ(cass_data_type_sub_type_count(person), 3u);
  // Declared order, not alphabetical: a sorted listing would put "home" before "name" and fail at
  // the first step.
  const char* expect[] = {"name", "home", "phones"};
  for (size_t i = 0; i < 3; ++i) {
    const char* n = nullptr;
    size_t len = 0;
    ASSERT_EQ(cass_data_type_sub_type_name(person, i, &n, &len), CASS_OK);
    EXPECT_EQ(std::string(n, len), expect[i]);
  }
  const CassDataType* home = cass_data_type_sub_data_type_by_name(person, "home");
  EXPECT_EQ(cass_data_type_type(home), CASS_VALUE_TYPE_UDT);
  // Inside person the field "home" is frozen, while the column "home" of the collections table is
  // not. The flag belongs to the place where a type is used, not to the type's name.
  EXPECT_TRUE(cass_data_type_is_frozen(home));
  EXPECT_EQ(cass_data_type_sub_data_type_by_name(person, "nope"), nullptr);
  // A user-type value made from the schema's type is written and read back.
  OwnKeyspace();
  UserType v(cass_user_type_new_from_data_type(cass_keyspace_meta_user_type_by_name(ks, "address")));
  ASSERT_TRUE(v);
  EXPECT_EQ(cass_user_type_set_string_by_name(v.get(), "street", "Schema St"), CASS_OK);
  EXPECT_EQ(cass_user_type_set_int32_by_name(v.get(), "zip", 7), CASS_OK);
  // The setter goes by the field's declared type, not by the number: 7 was accepted as a 32-bit
  // value just above and is refused as a 64-bit one.
  EXPECT_EQ(cass_user_type_set_int64_by_name(v.get(), "zip", 7), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
}

TEST(CassSchema, IndexesWithTheirTargets) {
  Schema s = Snapshot();
  // Gives each index of a fixture table as "name=target", so that one comparison covers both parts
  // and the number of indexes.
  auto indexes = [&](const char* table) {
    std::vector<std::string> out;
    Iterator it(cass_iterator_indexes_from_table_meta(Table(s, "quarn_fixture", table)));
    while (cass_iterator_next(it.get())) {
      const CassIndexMeta* i = cass_iterator_get_index_meta(it.get());
      out.push_back(Name<CassIndexMeta, cass_index_meta_name>(i) + "=" +
                    Name<CassIndexMeta, cass_index_meta_target>(i));
    }
    return out;
  };
  // An index on the elements of a collection has the target "values(s)", not the bare column name;
  // the index on a plain column below has just "payload".
  EXPECT_EQ(indexes("collections"), (std::vector<std::string>{"collections_s_idx=values(s)"}));
  EXPECT_EQ(indexes("events"), (std::vector<std::string>{"events_payload_idx=payload"}));
  // A table without indexes gives an iterator with no steps, and so an empty list.
  EXPECT_TRUE(indexes("floats").empty());
}

TEST(CassSchema, ANewSnapshotShowsTablesCreatedAndDropped) {
  OwnKeyspace();
  // A table left by an earlier run would break both the check on `before` and the CREATE, which
  // has no IF NOT EXISTS.
  Exec("DROP TABLE IF EXISTS cass_it.schema_probe");
  Schema before = Snapshot();
  EXPECT_EQ(Table(before, "cass_it", "schema_probe"), nullptr);
  // Read before the CREATE: if it were read afterwards, an event that had already arrived would be
  // part of the start value and the wait below would run to its deadline.
  const cass_uint64_t events = cass_schema_change_events();
  Exec("CREATE TABLE cass_it.schema_probe (a int, b text, c int, PRIMARY KEY (a, b))");
  // The node's event of the change is counted as it arrives, within moments.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Looks at the counter every 5 ms and stops at the first change, or after 10 seconds. The loop
  // itself reports nothing; the check after it tells an arrived event from a timeout.
  while ((cass_schema_change_events() == events) && (std::chrono::steady_clock::now() < deadline)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(cass_schema_change_events(), events);
  Exec("CREATE INDEX schema_probe_c ON cass_it.schema_probe (c)");
  Schema created = Snapshot();
  const CassTableMeta* t = Table(created, "cass_it", "schema_probe");
  ASSERT_TRUE(t);
  EXPECT_EQ(Columns(t), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_NE(cass_table_meta_index_by_name(t, "schema_probe_c"), nullptr);
  // The old snapshot is unchanged, and the new one's pointers outlive it.
  EXPECT_EQ(Table(before, "cass_it", "schema_probe"), nullptr);
  // Taken while `created` is alive, then read after both the DROP and created.reset(). The pointer
  // `t` does not get that treatment: it belongs to the snapshot and is not used after the reset.
  const CassDataType* bType = cass_column_meta_data_type(cass_table_meta_column_by_name(t, "b"));
  Exec("DROP TABLE cass_it.schema_probe");
  Schema dropped = Snapshot();
  EXPECT_EQ(Table(dropped, "cass_it", "schema_probe"), nullptr);
  created.reset();
  EXPECT_EQ(cass_data_type_type(bType), CASS_VALUE_TYPE_TEXT);
}

TEST(CassSchema, AColumnOfATypeWithoutAReaderIsLeftOutWithItsReason) {
  // A quoted user type and a vector are read; a custom type's column alone
  // is left out, named with its type and why, and its table is there.
  const std::string ks = "cass_it_left_out_" + std::to_string(::getpid());
  // The process id in the name keeps two runs against the same node apart, as the statement has no
  // IF NOT EXISTS.
  Exec("CREATE KEYSPACE " + ks + " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
  // The quotes keep the capital P. Without them CQL would fold the name to lower case, so the
  // column below has to quote the type too.
  Exec("CREATE TYPE " + ks + ".\"Point\" (x int, y int)");
  Exec("CREATE TABLE " + ks + ".t (id int PRIMARY KEY, p frozen<\"Point\">, "
       "c 'org.apache.cassandra.db.marshal.LexicalUUIDType', v vector<float, 2>)");
  Schema s = Snapshot();
  const CassTableMeta* t = Table(s, ks.c_str(), "t");
  ASSERT_TRUE(t);
  EXPECT_EQ(Columns(t), (std::vector<std::string>{"id", "p", "v"}));
  // One entry makes index 0 valid for the call below, and index 1 the first that is out of bounds.
  ASSERT_EQ(cass_table_meta_left_out_count(t), 1u);
  const char* name = nullptr;
  const char* type = nullptr;
  const char* reason = nullptr;
  size_t nameLength = 0, typeLength = 0, reasonLength = 0;
  ASSERT_EQ(cass_table_meta_left_out(t, 0, &name, &nameLength, &type, &typeLength, &reason, &reasonLength), CASS_OK);
  EXPECT_EQ(std::string(name, nameLength), "c");
  // The type text keeps the single quotes, just as the column was declared in the CREATE TABLE.
  EXPECT_EQ(std::string(type, typeLength), "'org.apache.cassandra.db.marshal.LexicalUUIDType'");
  // Searches for a part of the reason, so the rest of its wording can change without breaking the
  // test.
  EXPECT_NE(std::string(reason, reasonLength).find("custom type"), std::string::npos);
  EXPECT_EQ(cass_table_meta_left_out(t, 1, &name, &nameLength, &type, &typeLength, &reason, &reasonLength),
            CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS);
  const CassDataType* p = cass_column_meta_data_type(cass_table_meta_column_by_name(t, "p"));
  EXPECT_EQ(cass_data_type_type(p), CASS_VALUE_TYPE_UDT);
  EXPECT_EQ(cass_data_type_sub_type_count(p), 2u);
  const CassDataType* v = cass_column_meta_data_type(cass_table_meta_column_by_name(t, "v"));
  // A vector is presented as a frozen list whose sub type 0 is the element type, here float for
  // vector<float, 2>.
  EXPECT_EQ(cass_data_type_type(v), CASS_VALUE_TYPE_LIST);
  EXPECT_TRUE(cass_data_type_is_frozen(v));
  EXPECT_EQ(cass_data_type_type(cass_data_type_sub_data_type(v, 0)), CASS_VALUE_TYPE_FLOAT);
  Exec("DROP KEYSPACE " + ks);
}

TEST(CassSchema, DataTypesAreSharedByEverySnapshotOfTheSession) {
  // A data type taken from one snapshot is the session's: later snapshots
  // hand out the same one, and it stays valid after every snapshot is freed.
  OwnKeyspace();
  Exec("DROP TABLE IF EXISTS cass_it.schema_churn");
  // Declared outside the block so that it outlives the snapshot it comes from; that snapshot is
  // freed at the closing brace, before the pointer is first used.
  const CassDataType* kept = nullptr;
  {
    Schema s = Snapshot();
    kept = cass_column_meta_data_type(cass_table_meta_column_by_name(Table(s, "quarn_fixture", "collections"), "m"));
  }
  ASSERT_TRUE(kept);
  Exec("CREATE TABLE cass_it.schema_churn (a int PRIMARY KEY)");
  // Each round changes the schema and takes a fresh snapshot, which is freed when the round ends,
  // so no snapshot of this test is left when `kept` is read after the loop.
  for (int i = 0; i < 3; ++i) {
    Exec("ALTER TABLE cass_it.schema_churn ADD c" + std::to_string(i) + " map<text, int>");
    Schema s = Snapshot();
    const CassTableMeta* churn = Table(s, "cass_it", "schema_churn");
    ASSERT_TRUE(churn);
    // The table starts with the one column "a". Round i = 0 adds c0, which makes 2 columns, and
    // round i = 2 adds c2, which makes 4: i + 2.
    EXPECT_EQ(cass_table_meta_column_count(churn), static_cast<size_t>(i + 2));
    // Compares addresses, not contents: an equal type built anew for this snapshot would fail.
    EXPECT_EQ(cass_column_meta_data_type(cass_table_meta_column_by_name(Table(s, "quarn_fixture", "collections"), "m")),
              kept);
  }
  Exec("DROP TABLE cass_it.schema_churn");
  EXPECT_EQ(cass_data_type_type(kept), CASS_VALUE_TYPE_MAP);
  EXPECT_EQ(cass_data_type_type(cass_data_type_sub_data_type(kept, 0)), CASS_VALUE_TYPE_TEXT);
}

}  // namespace CassSchemaDetail
