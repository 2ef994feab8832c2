// Collections, tuples and user types: the fixture's nested values read
// through the iterators, and nested values built, bound and read back.
#include "CassTestSupport.h"

#include <string>
#include <vector>

using namespace CassTest;

namespace CassCollectionDetail {

// Collects the items in iterator order. An empty list and a null one both give an empty vector, so
// a test that must tell them apart has to check for null itself.
std::vector<int> Ints(const CassValue* v) {
  std::vector<int> out;
  Iterator it(cass_iterator_from_collection(v));
  EXPECT_TRUE(it);
  while (it && cass_iterator_next(it.get())) out.push_back(Int(cass_iterator_get_value(it.get())));
  return out;
}

// The same walk for text items. A value that gives no iterator also ends as an empty vector here.
std::vector<std::string> Texts(const CassValue* v) {
  std::vector<std::string> out;
  Iterator it(cass_iterator_from_collection(v));
  while (it && cass_iterator_next(it.get())) out.push_back(Text(cass_iterator_get_value(it.get())));
  return out;
}

// "name=value;" for each field, values through `show`.
template <typename Show>
std::string Fields(const CassValue* udt, Show show) {
  // Fields appear in the order the iterator gives them, each closed by a semicolon. A nested user
  // type brings its own closing semicolon, so its text is followed by two, as in "zip=10001;;".
  std::string s;
  Iterator it(cass_iterator_fields_from_user_type(udt));
  EXPECT_TRUE(it);
  while (it && cass_iterator_next(it.get())) {
    const char* n = nullptr;
    size_t len = 0;
    // The name comes as a pointer and a length, so the string below is built from both.
    EXPECT_EQ(cass_iterator_get_user_type_field_name(it.get(), &n, &len), CASS_OK);
    const CassValue* v = cass_iterator_get_user_type_field_value(it.get());
    // Null is tested before show is called, so the callbacks never have to handle a null field.
    s += std::string(n, len) + "=" + (cass_value_is_null(v) ? std::string("null") : show(v)) + ";";
  }
  return s;
}

// Prints int fields as numbers and the others as text: a street and a zip become "street=Main St
// 1;zip=12345;". A field that is neither would fail inside Text.
std::string Address(const CassValue* v) {
  return Fields(v, [](const CassValue* f) {
    return cass_value_type(f) == CASS_VALUE_TYPE_INT ? std::to_string(Int(f)) : Text(f);
  });
}

// Reads the first row, so the result must hold at least one. The value points into the result,
// which must stay alive while the value or an iterator over it is used.
const CassValue* Column(const Result& r, size_t i) { return cass_row_get_column(cass_result_first_row(r.get()), i); }

TEST(CassCollections, FixtureCollectionsReadThroughIterators) {
  // The order of this list fixes the indexes used below, from 0 for l to 12 for mu. A column added
  // in the middle shifts those after it.
  Result r = Exec(
      "SELECT l, s, m, lb, nested_list, addresses, frozen_set, deep, t, nested_tuple, home, owner, mu "
      "FROM quarn_fixture.collections WHERE id = 1");
  ASSERT_TRUE(r);
  EXPECT_EQ(cass_value_type(Column(r, 0)), CASS_VALUE_TYPE_LIST);
  EXPECT_EQ(cass_value_primary_sub_type(Column(r, 0)), CASS_VALUE_TYPE_INT);
  // A list keeps its order and its duplicates, so 1 appears twice.
  EXPECT_EQ(Ints(Column(r, 0)), (std::vector<int>{3, 1, 2, 1}));
  EXPECT_EQ(cass_value_type(Column(r, 1)), CASS_VALUE_TYPE_SET);
  // A set comes back sorted by value, whatever the order in which it was written.
  EXPECT_EQ(Texts(Column(r, 1)), (std::vector<std::string>{"blue", "green", "red"}));
  {
    // A map as pairs, and as keys and values alternately.
    EXPECT_EQ(cass_value_secondary_sub_type(Column(r, 2)), CASS_VALUE_TYPE_INT);
    // Map entries are sorted by key. The keys are text, so "three" comes before "two".
    Iterator it(cass_iterator_from_map(Column(r, 2)));
    std::string pairs;
    while (cass_iterator_next(it.get()))
      pairs += Text(cass_iterator_get_map_key(it.get())) + ":" +
               std::to_string(Int(cass_iterator_get_map_value(it.get()))) + " ";
    EXPECT_EQ(pairs, "one:1 three:3 two:2 ");
    // A collection iterator over a map does not pair the entries: three entries give six items,
    // with keys at the even positions and values at the odd ones.
    Iterator alt(cass_iterator_from_collection(Column(r, 2)));
    std::vector<CassValueType> kinds;
    while (cass_iterator_next(alt.get())) kinds.push_back(cass_value_type(cass_iterator_get_value(alt.get())));
    EXPECT_EQ(kinds.size(), 6u);
    EXPECT_EQ(kinds[0], CASS_VALUE_TYPE_VARCHAR);
    EXPECT_EQ(kinds[1], CASS_VALUE_TYPE_INT);
  }
  {
    Iterator it(cass_iterator_from_collection(Column(r, 3)));
    std::vector<std::string> blobs;
    while (cass_iterator_next(it.get())) blobs.push_back(Bytes(cass_iterator_get_value(it.get())));
    // The last blob needs an explicit length, because a string made from the bare literal would
    // stop at the zero byte. The blob in the middle is empty, which differs from null.
    EXPECT_EQ(blobs, (std::vector<std::string>{"\x01", "", std::string("\xff\x00", 2)}));
  }
  {
    Iterator it(cass_iterator_from_collection(Column(r, 4)));
    // Each inner list is read through an iterator of its own, and the empty one in the middle must
    // keep its place between the others.
    std::vector<std::vector<int>> lists;
    while (cass_iterator_next(it.get())) lists.push_back(Ints(cass_iterator_get_value(it.get())));
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
  }
  {
    Iterator it(cass_iterator_from_map(Column(r, 5)));
    std::string s;
    while (cass_iterator_next(it.get()))
      s += Text(cass_iterator_get_map_key(it.get())) + "{" + Address(cass_iterator_get_map_value(it.get())) + "}";
    // The second address has no zip, so Fields prints "null" without calling Address's callback
    // for it.
    EXPECT_EQ(s, "home{street=Main St 1;zip=12345;}work{street=Rue 2;zip=null;}");
  }
  {
    Iterator it(cass_iterator_from_collection(Column(r, 6)));
    std::vector<cass_int64_t> v;
    while (cass_iterator_next(it.get())) v.push_back(Int64(cass_iterator_get_value(it.get())));
    // The smallest and largest 64-bit values show that nothing is narrowed on the way, and the
    // set's order shows that negative numbers sort first.
    EXPECT_EQ(v, (std::vector<cass_int64_t>{INT64_MIN, 0, INT64_MAX}));
  }
  {
    Iterator it(cass_iterator_from_map(Column(r, 7)));
    std::string s;
    while (cass_iterator_next(it.get())) {
      s += std::to_string(Int(cass_iterator_get_map_key(it.get()))) + "[";
      // The inner texts are joined without a separator. Key 2 has an empty list, which leaves
      // "2[]".
      for (auto& t : Texts(cass_iterator_get_map_value(it.get()))) s += t;
      s += "]";
    }
    EXPECT_EQ(s, "1[ab]2[]");
  }
  {
    Iterator it(cass_iterator_from_tuple(Column(r, 8)));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Int(cass_iterator_get_value(it.get())), 7);
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Text(cass_iterator_get_value(it.get())), "seven");
    // A tuple of two ends here: a further step must report the end rather than repeat the last
    // item.
    EXPECT_FALSE(cass_iterator_next(it.get()));
  }
  {
    Iterator it(cass_iterator_from_tuple(Column(r, 9)));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Int(cass_iterator_get_value(it.get())), 1);
    ASSERT_TRUE(cass_iterator_next(it.get()));
    // Items of a tuple can be collections or user types themselves, and the value from the
    // iterator goes straight into the same helpers.
    EXPECT_EQ(Texts(cass_iterator_get_value(it.get())), (std::vector<std::string>{"x", "y"}));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Address(cass_iterator_get_value(it.get())), "street=Inner 3;zip=99999;");
  }
  EXPECT_EQ(Address(Column(r, 10)), "street=Elm 5;zip=54321;");
  {
    // The callback chooses by the field's own type, because this user type mixes text, another
    // user type and a list. Address handles the nested one and puts its text inside the outer
    // field.
    std::string owner = Fields(Column(r, 11), [](const CassValue* f) {
      switch (cass_value_type(f)) {
        case CASS_VALUE_TYPE_UDT: return Address(f);
        case CASS_VALUE_TYPE_LIST: {
          std::string s;
          for (auto& t : Texts(f)) s += "[" + t + "]";
          return s;
        }
        default: return Text(f);
      }
    });
    // The double semicolon after the zip is correct: the first closes the inner field, the second
    // closes home.
    EXPECT_EQ(owner, "name=Ada;home=street=Loop 8;zip=10001;;phones=[+1 555 0100][+44 20 7946 0000];");
  }
  {
    Iterator it(cass_iterator_from_map(Column(r, 12)));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    CassUuid u{};
    EXPECT_EQ(cass_value_get_uuid(cass_iterator_get_map_key(it.get()), &u), CASS_OK);
    cass_double_t d = 0;
    EXPECT_EQ(cass_value_get_double(cass_iterator_get_map_value(it.get()), &d), CASS_OK);
    // 0.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(d, 0.5);
  }
  // Iterators of the wrong kind are not made.
  EXPECT_EQ(cass_iterator_from_map(Column(r, 0)), nullptr);
  // Column 0 is a list and column 8 a tuple. The wrong kind gives a null pointer, whereas a null
  // collection gives an iterator without items, as the next test shows.
  EXPECT_EQ(cass_iterator_from_tuple(Column(r, 0)), nullptr);
  EXPECT_EQ(cass_iterator_from_collection(Column(r, 8)), nullptr);
  EXPECT_EQ(cass_iterator_fields_from_user_type(Column(r, 8)), nullptr);
}

TEST(CassCollections, EmptyAndNullNestedValues) {
  Result r = Exec("SELECT l, s, m, t, home, owner FROM quarn_fixture.collections WHERE id = 2");
  // Indexes 3 and 5 are left out because the tuple and the owner are examined item by item further
  // down.
  for (size_t i : {0u, 1u, 2u, 4u}) EXPECT_TRUE(cass_value_is_null(Column(r, i))) << i;
  {
    // A null collection gives an iterator with no items.
    Iterator it(cass_iterator_from_collection(Column(r, 0)));
    ASSERT_TRUE(it);
    EXPECT_FALSE(cass_iterator_next(it.get()));
  }
  {
    Iterator it(cass_iterator_from_tuple(Column(r, 3)));
    int n = 0;
    while (cass_iterator_next(it.get())) {
      // A null component is still an item, so the loop counts both and later components would keep
      // their positions.
      EXPECT_TRUE(cass_value_is_null(cass_iterator_get_value(it.get())));
      ++n;
    }
    EXPECT_EQ(n, 2);
  }
  // Prints the number of phones rather than their text, so an empty list shows as "[0]" and
  // differs from the "null" that Fields writes for a missing one.
  std::string owner = Fields(Column(r, 5), [](const CassValue* f) {
    return cass_value_type(f) == CASS_VALUE_TYPE_LIST ? "[" + std::to_string(Texts(f).size()) + "]" : Text(f);
  });
  // The name is a single character of four UTF-8 bytes and must come back byte for byte.
  EXPECT_EQ(owner, "name=\xf0\x9f\x98\x80;home=null;phones=[0];");
}

// Called by each test that uses the table, so they can run alone or in any order. The static
// limits the work to the first call in a process.
void MakeTables() {
  static bool made = [] {
    OwnKeyspace();
    // The order matters: the keyspace comes first, address before person, which contains it, and
    // the table last, since it uses both types.
    Exec("CREATE TYPE IF NOT EXISTS cass_it.address (street text, zip int)");
    Exec("CREATE TYPE IF NOT EXISTS cass_it.person (name text, home frozen<address>, phones frozen<list<text>>)");
    // IF NOT EXISTS leaves a table from an earlier run as it is. After changing the columns here,
    // drop the old table or keyspace, or the new columns will not exist.
    Exec("CREATE TABLE IF NOT EXISTS cass_it.nested (id int PRIMARY KEY, l list<int>, s set<text>, "
         "m map<text, int>, nl list<frozen<list<int>>>, t tuple<int, text>, "
         "nt tuple<int, frozen<list<text>>, frozen<address>>, home address, owner frozen<person>, "
         "people map<text, frozen<person>>, ms map<uuid, double>)");
    return true;
  }();
  (void)made;
}

TEST(CassCollections, NestedValuesAreWrittenAndReadBack) {
  MakeTables();
  // Markers are bound by position, counted from 0 in the order of the column list: id is 0, l is 1
  // and ms is 10.
  Prepared ins = Prepare("INSERT INTO cass_it.nested (id, l, s, m, nl, t, nt, home, owner, people, ms) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  ASSERT_TRUE(ins);
  Statement st(cass_prepared_bind(ins.get()));
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 0, 1), CASS_OK);

  // The second argument is the number of items to expect, here three.
  Collection l(cass_collection_new(CASS_COLLECTION_TYPE_LIST, 3));
  for (int i : {5, -1, 5}) ASSERT_EQ(cass_collection_append_int32(l.get(), i), CASS_OK);
  ASSERT_EQ(cass_statement_bind_collection(st.get(), 1, l.get()), CASS_OK);

  Collection s(cass_collection_new(CASS_COLLECTION_TYPE_SET, 2));
  // Appended as "b" then "a", yet read back as "a" then "b", because the server sorts sets.
  ASSERT_EQ(cass_collection_append_string(s.get(), "b"), CASS_OK);
  // The length of 1 takes only "a" from the longer literal, which shows that the _n form does not
  // read up to the terminating zero.
  ASSERT_EQ(cass_collection_append_string_n(s.get(), "a tail", 1), CASS_OK);
  ASSERT_EQ(cass_statement_bind_collection(st.get(), 2, s.get()), CASS_OK);

  Collection m(cass_collection_new(CASS_COLLECTION_TYPE_MAP, 2));
  // Keys and values are appended in turn. The count of 2 given above stands for two pairs, which
  // take four appends.
  ASSERT_EQ(cass_collection_append_string(m.get(), "x"), CASS_OK);
  ASSERT_EQ(cass_collection_append_int32(m.get(), 10), CASS_OK);
  ASSERT_EQ(cass_collection_append_string(m.get(), "y"), CASS_OK);
  ASSERT_EQ(cass_collection_append_int32(m.get(), 20), CASS_OK);
  ASSERT_EQ(cass_statement_bind_collection(st.get(), 3, m.get()), CASS_OK);

  Collection nl(cass_collection_new(CASS_COLLECTION_TYPE_LIST, 2));
  // Makes one inner list of two items, 100 and 101, and one with none, so that an empty nested
  // list is written as well.
  for (int n : {2, 0}) {
    // The inner list is released at the end of each round, before nl is bound, so nl must keep
    // what was appended to it.
    Collection inner(cass_collection_new(CASS_COLLECTION_TYPE_LIST, 2));
    for (int i = 0; i < n; ++i) cass_collection_append_int32(inner.get(), 100 + i);
    ASSERT_EQ(cass_collection_append_collection(nl.get(), inner.get()), CASS_OK);
  }
  ASSERT_EQ(cass_statement_bind_collection(st.get(), 4, nl.get()), CASS_OK);

  Tuple t(cass_tuple_new(2));
  ASSERT_EQ(cass_tuple_set_int32(t.get(), 0, 9), CASS_OK);
  ASSERT_EQ(cass_tuple_set_string(t.get(), 1, "nine"), CASS_OK);
  // A tuple of two accepts indexes 0 and 1. The refused call must leave the earlier items alone,
  // since the tuple is bound right after it.
  EXPECT_EQ(cass_tuple_set_int32(t.get(), 2, 0), CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS);
  ASSERT_EQ(cass_statement_bind_tuple(st.get(), 5, t.get()), CASS_OK);

  // User-type values are made from the markers' data types.
  const CassDataType* addressType = cass_prepared_parameter_data_type(ins.get(), 7);
  // Marker 7 is home. The data type is borrowed from the prepared statement, so it gets no holder
  // and ins must outlive its use.
  ASSERT_EQ(cass_data_type_type(addressType), CASS_VALUE_TYPE_UDT);
  UserType addr(cass_user_type_new_from_data_type(addressType));
  ASSERT_TRUE(addr);
  ASSERT_EQ(cass_user_type_set_string_by_name(addr.get(), "street", "Via 1"), CASS_OK);
  ASSERT_EQ(cass_user_type_set_int32_by_name(addr.get(), "zip", 1234), CASS_OK);
  // Neither refused call may change the value: an unknown field is reported by name, and text for
  // an int field is not converted. The read-back below still expects zip=1234.
  EXPECT_EQ(cass_user_type_set_int32_by_name(addr.get(), "nope", 1), CASS_ERROR_LIB_NAME_DOES_NOT_EXIST);
  EXPECT_EQ(cass_user_type_set_string_by_name(addr.get(), "zip", "1"), CASS_ERROR_LIB_INVALID_VALUE_TYPE);

  Tuple nt(cass_tuple_new(3));
  ASSERT_EQ(cass_tuple_set_int32(nt.get(), 0, 3), CASS_OK);
  // The same phones list is used again inside the owner, just as addr is used for the tuple, the
  // home column and the owner's home.
  Collection phones(cass_collection_new(CASS_COLLECTION_TYPE_LIST, 1));
  cass_collection_append_string(phones.get(), "555");
  ASSERT_EQ(cass_tuple_set_collection(nt.get(), 1, phones.get()), CASS_OK);
  ASSERT_EQ(cass_tuple_set_user_type(nt.get(), 2, addr.get()), CASS_OK);
  ASSERT_EQ(cass_statement_bind_tuple(st.get(), 6, nt.get()), CASS_OK);

  ASSERT_EQ(cass_statement_bind_user_type(st.get(), 7, addr.get()), CASS_OK);

  // Marker 8 is owner, whose type has a nested address and a list among its fields.
  const CassDataType* personType = cass_prepared_parameter_data_type(ins.get(), 8);
  UserType owner(cass_user_type_new_from_data_type(personType));
  // Both the field name and the value carry lengths, 4 for "name" and 3 for "Bob".
  ASSERT_EQ(cass_user_type_set_string_by_name_n(owner.get(), "name", 4, "Bob", 3), CASS_OK);
  ASSERT_EQ(cass_user_type_set_user_type_by_name(owner.get(), "home", addr.get()), CASS_OK);
  ASSERT_EQ(cass_user_type_set_collection_by_name(owner.get(), "phones", phones.get()), CASS_OK);
  ASSERT_EQ(cass_statement_bind_user_type(st.get(), 8, owner.get()), CASS_OK);

  Collection people(cass_collection_new(CASS_COLLECTION_TYPE_MAP, 1));
  cass_collection_append_string(people.get(), "boss");
  // This puts a user type that already contains another one and a list inside a map, the deepest
  // nesting in this row.
  ASSERT_EQ(cass_collection_append_user_type(people.get(), owner.get()), CASS_OK);
  ASSERT_EQ(cass_statement_bind_collection(st.get(), 9, people.get()), CASS_OK);

  Collection ms(cass_collection_new(CASS_COLLECTION_TYPE_MAP, 1));
  // The two numbers fill the struct's fields in order, time_and_version with 1 and
  // clock_seq_and_node with 2, and are checked one by one at the end.
  cass_collection_append_uuid(ms.get(), CassUuid{1, 2});
  cass_collection_append_double(ms.get(), 2.5);
  ASSERT_EQ(cass_statement_bind_collection(st.get(), 10, ms.get()), CASS_OK);
  // Waits for the write, so the query that follows can see the row. The id is fixed at 1, so
  // another run overwrites the same row instead of adding one.
  Exec(st.get());

  // The id is not selected, so each column index is one less than its marker: home was bound at 7
  // and is read at 6.
  Result r = Exec("SELECT l, s, m, nl, t, nt, home, owner, people, ms FROM cass_it.nested WHERE id = 1");
  // Asserted, because Column reads the first row and needs one to exist.
  ASSERT_EQ(cass_result_row_count(r.get()), 1u);
  EXPECT_EQ(Ints(Column(r, 0)), (std::vector<int>{5, -1, 5}));
  EXPECT_EQ(Texts(Column(r, 1)), (std::vector<std::string>{"a", "b"}));
  {
    Iterator it(cass_iterator_from_map(Column(r, 2)));
    std::string s2;
    while (cass_iterator_next(it.get()))
      s2 += Text(cass_iterator_get_map_key(it.get())) + std::to_string(Int(cass_iterator_get_map_value(it.get())));
    EXPECT_EQ(s2, "x10y20");
  }
  {
    Iterator it(cass_iterator_from_collection(Column(r, 3)));
    std::vector<std::vector<int>> lists;
    while (cass_iterator_next(it.get())) lists.push_back(Ints(cass_iterator_get_value(it.get())));
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{100, 101}, {}}));
  }
  {
    Iterator it(cass_iterator_from_tuple(Column(r, 5)));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Int(cass_iterator_get_value(it.get())), 3);
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Texts(cass_iterator_get_value(it.get())), (std::vector<std::string>{"555"}));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Address(cass_iterator_get_value(it.get())), "street=Via 1;zip=1234;");
  }
  EXPECT_EQ(Address(Column(r, 6)), "street=Via 1;zip=1234;");
  // Returns the first phone only, which is enough for the one written above; at() would throw on
  // an empty list.
  std::string person = Fields(Column(r, 7), [](const CassValue* f) {
    if (cass_value_type(f) == CASS_VALUE_TYPE_UDT) return Address(f);
    if (cass_value_type(f) == CASS_VALUE_TYPE_LIST) return Texts(f).at(0);
    return Text(f);
  });
  EXPECT_EQ(person, "name=Bob;home=street=Via 1;zip=1234;;phones=555;");
  {
    Iterator it(cass_iterator_from_map(Column(r, 8)));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    EXPECT_EQ(Text(cass_iterator_get_map_key(it.get())), "boss");
    EXPECT_EQ(cass_value_type(cass_iterator_get_map_value(it.get())), CASS_VALUE_TYPE_UDT);
  }
  {
    Iterator it(cass_iterator_from_map(Column(r, 9)));
    ASSERT_TRUE(cass_iterator_next(it.get()));
    CassUuid u{};
    ASSERT_EQ(cass_value_get_uuid(cass_iterator_get_map_key(it.get()), &u), CASS_OK);
    EXPECT_EQ(u.time_and_version, 1u);
    EXPECT_EQ(u.clock_seq_and_node, 2u);
  }
}

// These refusals come from the bind and append calls themselves. The statement is never executed,
// so no row is written.
TEST(CassCollections, ValuesOfTheWrongShapeAreRefused) {
  MakeTables();
  Prepared ins = Prepare("INSERT INTO cass_it.nested (id, l, s, m, t) VALUES (?, ?, ?, ?, ?)");
  Statement st(cass_prepared_bind(ins.get()));
  Collection strings(cass_collection_new(CASS_COLLECTION_TYPE_LIST, 1));
  cass_collection_append_string(strings.get(), "x");
  // The kind is right but the items are not: a list of text offered to a list<int> marker.
  EXPECT_EQ(cass_statement_bind_collection(st.get(), 1, strings.get()), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  Collection list(cass_collection_new(CASS_COLLECTION_TYPE_LIST, 1));
  cass_collection_append_string(list.get(), "x");
  // Here the text items would fit set<text>, so only the kind of collection can cause the refusal.
  EXPECT_EQ(cass_statement_bind_collection(st.get(), 2, list.get()), CASS_ERROR_LIB_INVALID_VALUE_TYPE)
      << "a list is not a set";
  Collection odd(cass_collection_new(CASS_COLLECTION_TYPE_MAP, 1));
  cass_collection_append_string(odd.get(), "key without value");
  // One append leaves a key without its value. The odd count is noticed when the map is bound, not
  // when the key is added.
  EXPECT_EQ(cass_statement_bind_collection(st.get(), 3, odd.get()), CASS_ERROR_LIB_INVALID_ITEM_COUNT);
  Tuple wide(cass_tuple_new(3));
  // The marker's tuple has two places and this one three, so the size alone is enough for a
  // refusal although no item was set.
  EXPECT_EQ(cass_statement_bind_tuple(st.get(), 4, wide.get()), CASS_ERROR_LIB_INVALID_ITEM_COUNT);
  Tuple wrong(cass_tuple_new(2));
  cass_tuple_set_string(wrong.get(), 0, "not an int");
  // The size fits this time, but the first place holds text where the marker wants an int.
  EXPECT_EQ(cass_statement_bind_tuple(st.get(), 4, wrong.get()), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_collection_new(static_cast<CassCollectionType>(7), 1), nullptr);
  // A typed collection checks its items as they come.
  const CassDataType* listType = cass_prepared_parameter_data_type(ins.get(), 1);
  // An untyped collection accepted "x" above and failed only at binding. This one knows it is a
  // list<int>, so the append itself fails, and a correct item is still accepted afterwards.
  Collection typed(cass_collection_new_from_data_type(listType, 1));
  EXPECT_EQ(cass_collection_append_string(typed.get(), "x"), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_collection_append_int32(typed.get(), 1), CASS_OK);
}

}  // namespace CassCollectionDetail
