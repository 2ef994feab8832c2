// Prepared statements: every bind kind written and read back, nulls and
// unset markers, by-name binding, and the binds that the markers' types
// refuse.
#include "CassTestSupport.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace CassTest;

namespace CassPreparedDetail {

// The static's initialiser runs once per process, on the first call, so tests can call this in any
// order and later calls cost nothing. IF NOT EXISTS keeps a table left by an earlier run along
// with its rows, which is why the tests below write to ids of their own (1 and 2, 3, 4, 5, 6, 15
// and 16) and reset a row first where old values would matter.
void MakeTable() {
  static bool made = [] {
    OwnKeyspace();
    Exec("CREATE TABLE IF NOT EXISTS cass_it.all_binds (id int PRIMARY KEY, c_ascii ascii, c_bigint bigint, "
         "c_blob blob, c_boolean boolean, c_date date, c_decimal decimal, c_double double, c_float float, "
         "c_inet inet, c_int int, c_smallint smallint, c_text text, c_time time, c_timestamp timestamp, "
         "c_timeuuid timeuuid, c_tinyint tinyint, c_uuid uuid, c_varchar varchar, c_varint varint, "
         "c_counterless bigint)");
    return true;
  }();
  (void)made;
}

// The order of the markers is a contract: marker i is the index BindAll binds and the column
// ExpectAll reads. There are 20 markers, 0 to 19; c_counterless is left out. A new column has to
// go into this text, kSelect, BindAll and ExpectAll at the same position, and into the count given
// in the plain statement test.
const char* const kInsert =
    "INSERT INTO cass_it.all_binds (id, c_ascii, c_bigint, c_blob, c_boolean, c_date, c_decimal, c_double, "
    "c_float, c_inet, c_int, c_smallint, c_text, c_time, c_timestamp, c_timeuuid, c_tinyint, c_uuid, "
    "c_varchar, c_varint) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Lists the columns in the order of kInsert, so that result column i holds what marker i wrote.
const char* const kSelect =
    "SELECT id, c_ascii, c_bigint, c_blob, c_boolean, c_date, c_decimal, c_double, c_float, c_inet, c_int, "
    "c_smallint, c_text, c_time, c_timestamp, c_timeuuid, c_tinyint, c_uuid, c_varchar, c_varint "
    "FROM cass_it.all_binds WHERE id = ?";

// A varint is big-endian two's complement, so the leading zero byte keeps the value positive:
// without it the high bit of 0xde would be read as the sign. The bytes are compared as they are,
// so the zero has to come back too.
const cass_byte_t kVarint[] = {0x00, 0xde, 0xad, 0xbe, 0xef};
const cass_byte_t kDecimal[] = {0xff, 0x85};  // -123
// Starts with a zero byte and holds bytes above 0x7f, so code that stopped at a terminator or
// treated the value as text would be noticed.
const cass_byte_t kBlob[] = {0x00, 0x01, 0xfe, 0xff};
const cass_byte_t kV6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
// A timeuuid column takes only version 1 UUIDs. The version is in the top four bits of the first
// word, here 1, and must stay so if the value is changed.
const CassUuid kTimeuuid{0x11e529bb50554d6eULL, 0xb345feff819cdc9fULL};
const CassUuid kUuid{0x12d3e89b123e4567ULL, 0xa456426614174000ULL};

// Binds the 20 markers of kInsert by index, so it works for a prepared or a plain statement of
// that text. The ASSERT macros return from this helper only: after a failed bind the calling test
// is marked failed but goes on to execute the statement. ExpectAll must be given the same id,
// because the id decides the kind of address bound.
void BindAll(CassStatement* st, int id) {
  const cass_uint8_t v4[4] = {10, 0, 0, 1};
  ASSERT_EQ(cass_statement_bind_int32(st, 0, id), CASS_OK);
  ASSERT_EQ(cass_statement_bind_string(st, 1, "ascii"), CASS_OK);
  // Too large for 32 bits, so a value cut to an int on the way would not read back equal.
  ASSERT_EQ(cass_statement_bind_int64(st, 2, -5000000000LL), CASS_OK);
  ASSERT_EQ(cass_statement_bind_bytes(st, 3, kBlob, sizeof kBlob), CASS_OK);
  ASSERT_EQ(cass_statement_bind_bool(st, 4, cass_true), CASS_OK);
  // A date is an unsigned count of days with 1970-01-01 at 2^31, so this value, 2147483647, is the
  // day before, 1969-12-31. It is bound as uint32, since an int32 is refused for a date.
  ASSERT_EQ(cass_statement_bind_uint32(st, 5, (1u << 31) - 1), CASS_OK);
  // The scale is passed apart from the unscaled bytes: -123 with scale 2 is -1.23.
  ASSERT_EQ(cass_statement_bind_decimal(st, 6, kDecimal, sizeof kDecimal, 2), CASS_OK);
  ASSERT_EQ(cass_statement_bind_double(st, 7, -0.125), CASS_OK);
  ASSERT_EQ(cass_statement_bind_float(st, 8, 1.5f), CASS_OK);
  // Odd ids get the four-byte address and even ids the sixteen-byte one, so ids 1 and 2 together
  // cover both lengths.
  ASSERT_EQ(cass_statement_bind_inet(st, 9, id % 2 ? cass_inet_init_v4(v4) : cass_inet_init_v6(kV6)), CASS_OK);
  ASSERT_EQ(cass_statement_bind_int32(st, 10, -7), CASS_OK);
  ASSERT_EQ(cass_statement_bind_int16(st, 11, -300), CASS_OK);
  // The text is 10 bytes long: the accented letter takes two and a zero byte sits in the middle.
  // It needs the call with a length, sizeof less the final terminator (11 - 1), because a call
  // that looked for the terminator would end after the first 5 bytes.
  const char text[] = "t\xc3\xa9xt\0tail";
  ASSERT_EQ(cass_statement_bind_string_n(st, 12, text, sizeof text - 1), CASS_OK);
  // A time counts nanoseconds since midnight, and this is the last one of the day: 86400 * 10^9 -
  // 1.
  ASSERT_EQ(cass_statement_bind_int64(st, 13, 86399999999999LL), CASS_OK);
  // A timestamp counts signed milliseconds from 1970, so -1 is one millisecond before it and
  // checks that the sign survives.
  ASSERT_EQ(cass_statement_bind_int64(st, 14, -1), CASS_OK);
  ASSERT_EQ(cass_statement_bind_uuid(st, 15, kTimeuuid), CASS_OK);
  ASSERT_EQ(cass_statement_bind_int8(st, 16, -1), CASS_OK);
  ASSERT_EQ(cass_statement_bind_uuid(st, 17, kUuid), CASS_OK);
  // An empty string is a value of length zero and not a null; ExpectAll checks that the two stay
  // apart.
  ASSERT_EQ(cass_statement_bind_string_n(st, 18, "", 0), CASS_OK);
  ASSERT_EQ(cass_statement_bind_bytes(st, 19, kVarint, sizeof kVarint), CASS_OK);
}

// The result is used after the local statement and prepared handles are released at the return.
// EXPECT is used here because the ASSERT macros need a function returning void.
Result ReadBack(int id) {
  Prepared sel = Prepare(kSelect);
  Statement st(cass_prepared_bind(sel.get()));
  EXPECT_EQ(cass_statement_bind_int32(st.get(), 0, id), CASS_OK);
  return Exec(st.get());
}

// The counterpart of BindAll: each expected value repeats what was bound at the same index, so a
// value changed there must be changed here. Column 0 is not compared, as the SELECT already picked
// the row by it.
void ExpectAll(const Result& r, int id) {
  // Has to come first: the row read below exists only if the result has one, and the ASSERT leaves
  // the helper otherwise.
  ASSERT_EQ(cass_result_row_count(r.get()), 1u);
  const CassRow* row = cass_result_first_row(r.get());
  auto col = [&](size_t i) { return cass_row_get_column(row, i); };
  EXPECT_EQ(Text(col(1)), "ascii");
  EXPECT_EQ(Int64(col(2)), -5000000000LL);
  // The expected string is built with its length, because built from the pointer alone it would
  // end at the blob's first byte, which is zero.
  EXPECT_EQ(Bytes(col(3)), std::string(reinterpret_cast<const char*>(kBlob), sizeof kBlob));
  cass_bool_t b = cass_false;
  EXPECT_EQ(cass_value_get_bool(col(4), &b), CASS_OK);
  EXPECT_EQ(b, cass_true);
  cass_uint32_t day = 0;
  EXPECT_EQ(cass_value_get_uint32(col(5), &day), CASS_OK);
  EXPECT_EQ(day, (1u << 31) - 1);
  const cass_byte_t* vb = nullptr;
  size_t vn = 0;
  cass_int32_t scale = 0;
  // An ASSERT, because the comparison below builds a string from the pointer and length this call
  // fills in.
  ASSERT_EQ(cass_value_get_decimal(col(6), &vb, &vn, &scale), CASS_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(vb), vn), std::string(reinterpret_cast<const char*>(kDecimal), 2));
  EXPECT_EQ(scale, 2);
  cass_double_t d = 0;
  EXPECT_EQ(cass_value_get_double(col(7), &d), CASS_OK);
  // Exact comparison works here because -0.125, like 1.5 for the float below, has an exact binary
  // form.
  EXPECT_EQ(d, -0.125);
  cass_float_t f = 0;
  EXPECT_EQ(cass_value_get_float(col(8), &f), CASS_OK);
  EXPECT_EQ(f, 1.5f);
  CassInet in{};
  EXPECT_EQ(cass_value_get_inet(col(9), &in), CASS_OK);
  if (id % 2) {
    // The length is checked before the bytes, so an address of the other family ends the helper
    // instead of being compared in part.
    ASSERT_EQ(in.address_length, 4);
    EXPECT_EQ(in.address[0], 10);
    EXPECT_EQ(in.address[3], 1);
  } else {
    ASSERT_EQ(in.address_length, 16);
    EXPECT_EQ(std::memcmp(in.address, kV6, 16), 0);
  }
  EXPECT_EQ(Int(col(10)), -7);
  cass_int16_t s16 = 0;
  EXPECT_EQ(cass_value_get_int16(col(11), &s16), CASS_OK);
  EXPECT_EQ(s16, -300);
  // The length of 10 is needed for the expected text too, or it would end at the zero byte inside
  // it.
  EXPECT_EQ(Text(col(12)), std::string("t\xc3\xa9xt\0tail", 10));
  EXPECT_EQ(Int64(col(13)), 86399999999999LL);
  EXPECT_EQ(Int64(col(14)), -1);
  CassUuid u{};
  EXPECT_EQ(cass_value_get_uuid(col(15), &u), CASS_OK);
  EXPECT_EQ(u.time_and_version, kTimeuuid.time_and_version);
  EXPECT_EQ(u.clock_seq_and_node, kTimeuuid.clock_seq_and_node);
  cass_int8_t s8 = 0;
  EXPECT_EQ(cass_value_get_int8(col(16), &s8), CASS_OK);
  EXPECT_EQ(s8, -1);
  EXPECT_EQ(cass_value_get_uuid(col(17), &u), CASS_OK);
  EXPECT_EQ(u.time_and_version, kUuid.time_and_version);
  // Checked apart from the text, since an empty text alone would not show that the cell is not
  // null.
  EXPECT_FALSE(cass_value_is_null(col(18)));
  EXPECT_EQ(Text(col(18)), "");
  EXPECT_EQ(Bytes(col(19)), std::string(reinterpret_cast<const char*>(kVarint), sizeof kVarint));
}


// One prepared statement serves two bound statements, and each row is read back right after its
// write. Ids 1 and 2 differ in parity, which gives one row with each kind of address.
TEST(CassPrepared, EveryBindKindRoundTrips) {
  MakeTable();
  Prepared ins = Prepare(kInsert);
  ASSERT_TRUE(ins);
  for (int id : {1, 2}) {
    Statement st(cass_prepared_bind(ins.get()));
    BindAll(st.get(), id);
    Exec(st.get());
    ExpectAll(ReadBack(id), id);
  }
}

TEST(CassPrepared, ThePlainStatementPathBindsTheSameWay) {
  MakeTable();
  // A plain statement has to be told how many markers its text has; 20 matches kInsert, so BindAll
  // can use indexes 0 to 19.
  Statement st(cass_statement_new(kInsert, 20));
  BindAll(st.get(), 3);
  Exec(st.get());
  ExpectAll(ReadBack(3), 3);
}

TEST(CassPrepared, BoundValuesAreCopied) {
  MakeTable();
  Prepared ins = Prepare("INSERT INTO cass_it.all_binds (id, c_text, c_blob) VALUES (?, ?, ?)");
  Statement st(cass_prepared_bind(ins.get()));
  char text[] = "original";
  cass_byte_t blob[] = {1, 2, 3};
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 0, 4), CASS_OK);
  ASSERT_EQ(cass_statement_bind_string(st.get(), 1, text), CASS_OK);
  ASSERT_EQ(cass_statement_bind_bytes(st.get(), 2, blob, 3), CASS_OK);
  // The buffers are changed after the binds and before the execute. A statement that kept pointers
  // would store "changed!" and the bytes 9, 2, 3. Both texts have 8 characters, so the terminator
  // stays in place.
  std::memcpy(text, "changed!", 8);
  blob[0] = 9;
  Exec(st.get());
  Result r = Exec("SELECT c_text, c_blob FROM cass_it.all_binds WHERE id = 4");
  EXPECT_EQ(Text(cass_row_get_column(cass_result_first_row(r.get()), 0)), "original");
  EXPECT_EQ(Bytes(cass_row_get_column(cass_result_first_row(r.get()), 1)), std::string("\1\2\3", 3));
}

TEST(CassPrepared, UnboundMarkersAreUnsetAndNullsAreNull) {
  MakeTable();
  // Writes all three columns first, so each outcome can be told from the old value: c_int goes
  // from 1 to 2, c_text stays 'kept' and c_bigint goes from 9 to null. It also restores the row if
  // the table is left from an earlier run.
  Exec("INSERT INTO cass_it.all_binds (id, c_int, c_text, c_bigint) VALUES (5, 1, 'kept', 9)");
  Prepared upd = Prepare("UPDATE cass_it.all_binds SET c_int = ?, c_text = ?, c_bigint = ? WHERE id = ?");
  Statement st(cass_prepared_bind(upd.get()));
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 0, 2), CASS_OK);
  // c_text stays unbound: unset leaves the stored value alone.
  ASSERT_EQ(cass_statement_bind_null(st.get(), 2), CASS_OK);
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 3, 5), CASS_OK);
  Exec(st.get());
  Result r = Exec("SELECT c_int, c_text, c_bigint FROM cass_it.all_binds WHERE id = 5");
  const CassRow* row = cass_result_first_row(r.get());
  EXPECT_EQ(Int(cass_row_get_column(row, 0)), 2);
  EXPECT_EQ(Text(cass_row_get_column(row, 1)), "kept");
  EXPECT_TRUE(cass_value_is_null(cass_row_get_column(row, 2)));
}

TEST(CassPrepared, BindUnsetTakesBackABoundValue) {
  MakeTable();
  // Gives row 15 known values and removes row 16, so what is read later does not depend on an
  // earlier run.
  Exec("INSERT INTO cass_it.all_binds (id, c_int, c_text) VALUES (15, 1, 'kept')");
  Exec("DELETE FROM cass_it.all_binds WHERE id = 16");
  Prepared ins = Prepare("INSERT INTO cass_it.all_binds (id, c_int, c_text) VALUES (?, ?, ?)");
  Statement st(cass_prepared_bind(ins.get()));
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 0, 15), CASS_OK);
  // Unset has to undo a null as well as a value: if the null stayed bound, c_int would read null
  // instead of the stored 1.
  ASSERT_EQ(cass_statement_bind_null(st.get(), 1), CASS_OK);
  ASSERT_EQ(cass_statement_bind_unset(st.get(), 1), CASS_OK);
  ASSERT_EQ(cass_statement_bind_string(st.get(), 2, "replaced"), CASS_OK);
  ASSERT_EQ(cass_statement_bind_unset(st.get(), 2), CASS_OK);
  // The markers are 0 to 2, so 3 is the first index out of range. The refused call leaves the
  // statement usable; it is executed below.
  EXPECT_EQ(cass_statement_bind_unset(st.get(), 3), CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS);
  EXPECT_EQ(cass_statement_bind_unset(nullptr, 0), CASS_ERROR_LIB_BAD_PARAMS);
  Exec(st.get());
  Result r = Exec("SELECT c_int, c_text FROM cass_it.all_binds WHERE id = 15");
  const CassRow* row = cass_result_first_row(r.get());
  EXPECT_EQ(Int(cass_row_get_column(row, 0)), 1);
  EXPECT_EQ(Text(cass_row_get_column(row, 1)), "kept");
  // A row that did not exist gets no value where a marker was unset.
  Statement fresh(cass_prepared_bind(ins.get()));
  ASSERT_EQ(cass_statement_bind_int32(fresh.get(), 0, 16), CASS_OK);
  ASSERT_EQ(cass_statement_bind_unset(fresh.get(), 1), CASS_OK);
  ASSERT_EQ(cass_statement_bind_unset(fresh.get(), 2), CASS_OK);
  Exec(fresh.get());
  Result made = Exec("SELECT c_int, c_text FROM cass_it.all_binds WHERE id = 16");
  const CassRow* madeRow = cass_result_first_row(made.get());
  // An INSERT that sets only the primary key still makes a row, so the row must be there, with
  // nulls in both other columns.
  ASSERT_NE(madeRow, nullptr);
  EXPECT_TRUE(cass_value_is_null(cass_row_get_column(madeRow, 0)));
  EXPECT_TRUE(cass_value_is_null(cass_row_get_column(madeRow, 1)));
}

TEST(CassPrepared, BindingByName) {
  MakeTable();
  Prepared ins = Prepare("INSERT INTO cass_it.all_binds (id, c_text, c_int) VALUES (:id, :c_text, :c_int)");
  Statement st(cass_prepared_bind(ins.get()));
  EXPECT_EQ(cass_statement_bind_int32_by_name(st.get(), "id", 6), CASS_OK);
  // An unquoted name matches without regard to case, so this binds :c_text.
  EXPECT_EQ(cass_statement_bind_string_by_name(st.get(), "C_TEXT", "by name"), CASS_OK);
  // The name's length, 5, is given by the caller and must match "c_int" exactly.
  EXPECT_EQ(cass_statement_bind_int32_by_name_n(st.get(), "c_int", 5, 66), CASS_OK);
  // The unknown name binds nothing, and the execute below still writes the three values bound
  // before it.
  EXPECT_EQ(cass_statement_bind_int32_by_name(st.get(), "nope", 1), CASS_ERROR_LIB_NAME_DOES_NOT_EXIST);
  Exec(st.get());
  Result r = Exec("SELECT c_text, c_int FROM cass_it.all_binds WHERE id = 6");
  EXPECT_EQ(Text(cass_row_get_column(cass_result_first_row(r.get()), 0)), "by name");
  EXPECT_EQ(Int(cass_row_get_column(cass_result_first_row(r.get()), 1)), 66);
  const char* name = nullptr;
  size_t n = 0;
  // The name comes back as a pointer and a length, so the comparison builds its string from both.
  // Indexes follow the order of the markers: 1 is c_text and 2 is c_int.
  ASSERT_EQ(cass_prepared_parameter_name(ins.get(), 1, &name, &n), CASS_OK);
  EXPECT_EQ(std::string(name, n), "c_text");
  EXPECT_EQ(cass_data_type_type(cass_prepared_parameter_data_type(ins.get(), 2)), CASS_VALUE_TYPE_INT);
}

TEST(CassPrepared, WrongTypeBindsAreRefused) {
  MakeTable();
  Prepared ins = Prepare(kInsert);
  Statement st(cass_prepared_bind(ins.get()));
  const cass_byte_t b[] = {1};
  const cass_uint8_t v4[4] = {1, 2, 3, 4};
  // The binds run while the array is being initialised, and the loop afterwards only compares the
  // codes. Every case is therefore tried even if an earlier one gives the wrong code. They share
  // one statement, which is never executed. The indexes are those of kInsert, for example 10 for
  // c_int.
  struct Case {
    const char* what;
    CassError rc;
  } cases[] = {
      {"int32 into bigint", cass_statement_bind_int32(st.get(), 2, 1)},
      {"int64 into int", cass_statement_bind_int64(st.get(), 10, 1)},
      {"string into int", cass_statement_bind_string(st.get(), 10, "1")},
      {"bytes into text", cass_statement_bind_bytes(st.get(), 12, b, 1)},
      {"double into float", cass_statement_bind_double(st.get(), 8, 1.0)},
      {"float into double", cass_statement_bind_float(st.get(), 7, 1.0f)},
      {"int32 into date", cass_statement_bind_int32(st.get(), 5, 1)},
      {"uint32 into int", cass_statement_bind_uint32(st.get(), 10, 1)},
      {"int16 into tinyint", cass_statement_bind_int16(st.get(), 16, 1)},
      {"bool into int", cass_statement_bind_bool(st.get(), 10, cass_true)},
      {"inet into uuid", cass_statement_bind_inet(st.get(), 17, cass_inet_init_v4(v4))},
      {"uuid into inet", cass_statement_bind_uuid(st.get(), 9, kUuid)},
      {"decimal into varint", cass_statement_bind_decimal(st.get(), 19, b, 1, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rc, CASS_ERROR_LIB_INVALID_VALUE_TYPE) << c.what;
  Collection list(cass_collection_new(CASS_COLLECTION_TYPE_LIST, 1));
  cass_collection_append_int32(list.get(), 1);
  EXPECT_EQ(cass_statement_bind_collection(st.get(), 10, list.get()), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  // The markers end at 19, so 20 must be reported as a bad index and not as a bad type.
  EXPECT_EQ(cass_statement_bind_int32(st.get(), 20, 1), CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS);
  // The same mistake on a plain statement is found when it is sent.
  Statement plain(cass_statement_new("INSERT INTO cass_it.all_binds (id, c_bigint) VALUES (?, ?)", 2));
  ASSERT_EQ(cass_statement_bind_int32(plain.get(), 0, 7), CASS_OK);
  // This bind succeeds although the column is a bigint: the statement has only a text and a count
  // of markers, so there is no type to check against yet.
  ASSERT_EQ(cass_statement_bind_int32(plain.get(), 1, 7), CASS_OK);
  std::string msg;
  EXPECT_EQ(ExecError(plain.get(), &msg), CASS_ERROR_LIB_INVALID_VALUE_TYPE) << msg;
}

// A text the node cannot parse fails its prepare with the node's words for
// the user's text, as when it is run unprepared: the comment the prepare puts
// before it shows nowhere, and the position of the error on the first line
// counts from the user's text.
TEST(CassPrepared, ASyntaxErrorOfAPrepareQuotesAndCountsTheUsersText) {
  // The texts put the error at the first word, further along the first line, on a second line, and
  // after a comment of the user's own.
  const char* const texts[] = {
      "SELEC * FROM system.local",
      "SELECT * FROM system.local WHERE key = 'local' AND AND",
      "INSERT INTO cass_it.all_binds (id) VALUES (?) AND",
      "SELECT *\nFROM system.local WHERE key = 'local' AND AND",
      "/* its own */ SELECT * FROM system.local WHERE WHERE",
  };
  for (const char* text : texts) {
    Future prepared(cass_session_prepare(Shared(), text));
    ASSERT_EQ(cass_future_error_code(prepared.get()), CASS_ERROR_SERVER_SYNTAX_ERROR) << text;
    Statement direct(cass_statement_new(text, 0));
    std::string unprepared;
    ASSERT_EQ(ExecError(direct.get(), &unprepared), CASS_ERROR_SERVER_SYNTAX_ERROR) << text;
    const std::string message = Message(prepared.get());
    // The message of the unprepared run is the reference, so nothing here depends on the exact
    // wording of the node. Any shift in the position or extra quoted text makes the two differ.
    EXPECT_EQ(message, unprepared) << text;
    EXPECT_EQ(message.find("/* q"), std::string::npos) << message;
  }
}

// The session hands out what it prepared again, the same statement, until
// its table is made again with another column type: then the text is
// prepared anew, with the new marker type, and a value of that type binds.
TEST(CassPrepared, ASessionKeepsATextUntilItsTableChanges) {
  OwnKeyspace();
  Exec("DROP TABLE IF EXISTS cass_it.remade");
  Exec("CREATE TABLE cass_it.remade (id int PRIMARY KEY, v text)");
  const std::string text = "INSERT INTO cass_it.remade (id, v) VALUES (?, ?)";
  // The shared session may already hold texts of other tests, so only the growth is checked: two
  // prepares of one text add one entry.
  const size_t kept = cass_session_prepared_count(Shared());
  Prepared first = Prepare(text);
  Prepared again = Prepare(text);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(cass_session_prepared_count(Shared()), kept + 1);
  // The type text is an alias of varchar and is reported as such.
  EXPECT_EQ(cass_data_type_type(cass_prepared_parameter_data_type(first.get(), 1)), CASS_VALUE_TYPE_VARCHAR);

  // Schema-changing statements of the session refresh its schema before
  // their futures are done.
  Exec("DROP TABLE cass_it.remade");
  Exec("CREATE TABLE cass_it.remade (id int PRIMARY KEY, v bigint)");
  Prepared remade = Prepare(text);
  ASSERT_TRUE(remade);
  // The first statement is still held here, so its address cannot have been used again, and a
  // different pointer does mean a different statement.
  EXPECT_NE(remade.get(), first.get());
  EXPECT_EQ(cass_data_type_type(cass_prepared_parameter_data_type(remade.get(), 1)), CASS_VALUE_TYPE_BIGINT);
  Statement st(cass_prepared_bind(remade.get()));
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 0, 1), CASS_OK);
  // Does not fit in 32 bits, so it comes back whole only if marker and column are both really
  // bigint.
  ASSERT_EQ(cass_statement_bind_int64(st.get(), 1, 20000000000LL), CASS_OK);
  Exec(st.get());
  Result r = Exec("SELECT v FROM cass_it.remade WHERE id = 1");
  ASSERT_EQ(cass_result_row_count(r.get()), 1u);
  EXPECT_EQ(Int64(cass_row_get_column(cass_result_first_row(r.get()), 0)), 20000000000LL);
  // The statement prepared before still binds as it did, for its holder.
  Statement old(cass_prepared_bind(first.get()));
  EXPECT_EQ(cass_statement_bind_string(old.get(), 1, "one"), CASS_OK);
  Exec("DROP TABLE cass_it.remade");
}

// Another client makes the table again with another type of the same width
// (text of four bytes and int).  A statement prepared before, its values
// bound for the old markers, is refused unsent, whichever way the node
// learns its text again: the statement's own execution (the node has
// forgotten it and the client library prepares it again) or a new prepare
// of the same text by the session.  Nothing of them is stored, and the text
// prepared anew takes the new type.
TEST(CassPrepared, AStatementWhoseTableWasMadeAgainIsNotSent) {
  OwnKeyspace();
  // The tables are changed through a session of its own, because a change made by the shared
  // session would refresh that session's schema before the call ended and the stale state tested
  // here would not arise.
  CassSession* other = cass_session_new();
  Cluster cluster = MakeCluster();
  Future connected(cass_session_connect(other, cluster.get()));
  ASSERT_EQ(cass_future_error_code(connected.get()), CASS_OK) << Message(connected.get());
  Exec("DROP TABLE IF EXISTS cass_it.retyped", other);
  Exec("CREATE TABLE cass_it.retyped (id int PRIMARY KEY, v text)", other);
  // The two texts differ in the order of their columns, which makes them separate prepared
  // statements. One is left alone after the change and the other is prepared again, giving the two
  // ways described above.
  const std::string byOwnRun = "INSERT INTO cass_it.retyped (id, v) VALUES (?, ?)";
  const std::string byNewPrepare = "INSERT INTO cass_it.retyped (v, id) VALUES (?, ?)";
  Prepared ownRun = Prepare(byOwnRun);
  Prepared newPrepare = Prepare(byNewPrepare);
  ASSERT_TRUE(ownRun && newPrepare);

  Exec("DROP TABLE cass_it.retyped", other);
  Exec("CREATE TABLE cass_it.retyped (id int PRIMARY KEY, v int)", other);
  // The session follows the change within moments; until then it hands out
  // the statement it kept.
  Prepared fresh;
  // Waits up to about 5 seconds, 100 turns of 50 ms. It stops early on a failed prepare as well as
  // on a new statement, and the ASSERT after the loop tells them apart. Comparing pointers is
  // sound because newPrepare is still held.
  for (int i = 0; i < 100; ++i) {
    fresh = Prepare(byNewPrepare);
    if (!fresh || (fresh.get() != newPrepare.get())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fresh && (fresh.get() != newPrepare.get())) << "the session kept the statement of the old table";
  EXPECT_EQ(cass_data_type_type(cass_prepared_parameter_data_type(fresh.get(), 0)), CASS_VALUE_TYPE_INT);

  int id = 1;
  // The first statement is tried again at the end, to check that it is still refused after its
  // earlier execution and not only the first time.
  for (const Prepared* held : {&ownRun, &newPrepare, &ownRun}) {
    Statement st(cass_prepared_bind(held->get()));
    // In the first text v is marker 1 and id marker 0; in the second they are swapped. The id
    // therefore goes to 1 - textAt.
    const size_t textAt = (held == &ownRun) ? 1 : 0;
    ASSERT_EQ(cass_statement_bind_int32(st.get(), 1 - textAt, id++), CASS_OK);
    // Four bytes, the width of an int, so the length alone could not give the mismatch away and
    // the bytes could be stored as a number.
    ASSERT_EQ(cass_statement_bind_string(st.get(), textAt, "t188"), CASS_OK);
    std::string message;
    EXPECT_EQ(ExecError(st.get(), &message), CASS_ERROR_LIB_TABLE_CHANGED) << message;
    EXPECT_NE(message.find("retyped"), std::string::npos) << message;
  }
  // Read through the other session, which did not take part in the refused executions. The table
  // is new, so a single row would mean that one of them was sent.
  Result stored = Exec("SELECT id FROM cass_it.retyped", other);
  EXPECT_EQ(cass_result_row_count(stored.get()), 0u);

  Prepared remade = Prepare(byOwnRun);
  ASSERT_TRUE(remade);
  EXPECT_EQ(cass_data_type_type(cass_prepared_parameter_data_type(remade.get(), 1)), CASS_VALUE_TYPE_INT);
  Statement st(cass_prepared_bind(remade.get()));
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 0, 9), CASS_OK);
  // The new marker takes an int, and the row is then read through the other session to confirm
  // that it was stored.
  ASSERT_EQ(cass_statement_bind_int32(st.get(), 1, 188), CASS_OK);
  Exec(st.get());
  Result r = Exec("SELECT v FROM cass_it.retyped WHERE id = 9", other);
  ASSERT_EQ(cass_result_row_count(r.get()), 1u);
  cass_int32_t v = 0;
  EXPECT_EQ(cass_value_get_int32(cass_row_get_column(cass_result_first_row(r.get()), 0), &v), CASS_OK);
  EXPECT_EQ(v, 188);
  Exec("DROP TABLE cass_it.retyped", other);
  // The close is waited for before the session is freed, and the table is dropped before that,
  // while the session can still run statements.
  Future closed(cass_session_close(other));
  cass_future_wait(closed.get());
  cass_session_free(other);
}

// The text is well formed but names an unknown column, so the code is the one for an invalid query
// and not for a syntax error. A failed prepare gives a null prepared statement, and the server's
// message still names the column.
TEST(CassPrepared, PrepareErrorsComeFromTheServer) {
  Future f(cass_session_prepare(Shared(), "SELECT nope FROM system.local"));
  EXPECT_EQ(cass_future_error_code(f.get()), CASS_ERROR_SERVER_INVALID_QUERY);
  EXPECT_EQ(cass_future_get_prepared(f.get()), nullptr);
  EXPECT_NE(Message(f.get()).find("nope"), std::string::npos) << Message(f.get());
}

}  // namespace CassPreparedDetail
