// Reading every native type of the fixtures through the strict getters:
// ordinary, minimum, maximum and special values, empty values that are not
// null, and a row of nulls; getters of the wrong type are refused.
#include "CassTestSupport.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace CassTest;

namespace CassTypesDetail {

// Reads fixture rows through the C interface's getters and compares each value with a literal
// known beforehand. Most tests fetch one row of a wide table by its id: 1 holds ordinary values, 2
// minimums, 3 maximums, 4 special and empty values, 5 nulls. The constants below are positions in
// that query's select list, so they and the list must keep the same order. Expect helpers cover
// values made of several parts, and a small template covers getters with a single output. The last
// tests walk or read other tables holding floating-point, date and counter limits.
enum Col {
  kAscii = 1, kBigint, kBlob, kBoolean, kDate, kDecimal, kDouble, kDuration, kFloat, kInet, kInt,
  kSmallint, kText, kTime, kTimestamp, kTimeuuid, kTinyint, kUuid, kVarchar, kVarint
};

// The id takes position 0, which is why the column constants start at 1. A column added in the
// middle shifts every later constant, the expected type list and the count of 21. The text stops
// after "id = " so that the row number can be appended.
const char* const kSelect =
    "SELECT id, c_ascii, c_bigint, c_blob, c_boolean, c_date, c_decimal, c_double, c_duration, c_float, "
    "c_inet, c_int, c_smallint, c_text, c_time, c_timestamp, c_timeuuid, c_tinyint, c_uuid, c_varchar, "
    "c_varint FROM quarn_fixture.all_types WHERE id = ";

Result Row(int id) { return Exec(kSelect + std::to_string(id)); }

// Looks only at the first row, which is enough because each query names one id. The pointer refers
// to memory of the result, so the Result must outlive it.
const CassValue* Col(const Result& r, int c) { return cass_row_get_column(cass_result_first_row(r.get()), c); }

std::string Hex(const std::string& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  // The unsigned type matters: a plain char of 0xca may be negative, and its shift would index
  // before the digit table. As unsigned, 0xca gives d[12] and d[10], "ca".
  for (unsigned char c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// The uuid of its text form, laid out as the interface lays it out.
CassUuid Uuid(const std::string& text) {
  // Dropping the dashes leaves 32 digits, two for each of the 16 bytes. Shorter text or a non-hex
  // pair makes substr or stoul throw, or yields a wrong byte, so callers pass full uuids.
  std::string hex;
  for (char c : text)
    if (c != '-') hex += c;
  unsigned char b[16];
  for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  // Joins n bytes from an offset, most significant first, independent of the machine's byte order.
  auto be = [&](int from, int n) {
    cass_uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[from + i];
    return v;
  };
  // The first three groups go in reversed order: the first in the low 32 bits, the second above
  // it, the third on top, so the version digit lands in the highest four bits. For
  // 123e4567-e89b-12d3-a456-426614174000 this gives 0x12d3e89b123e4567 and 0xa456426614174000.
  return CassUuid{be(0, 4) | (be(4, 2) << 32) | (be(6, 2) << 48), be(8, 8)};
}

void ExpectUuid(const CassValue* v, const std::string& text) {
  CassUuid u{}, want = Uuid(text);
  // A failed ASSERT returns from this helper only; the calling test goes on with its next column.
  ASSERT_EQ(cass_value_get_uuid(v, &u), CASS_OK);
  EXPECT_EQ(u.time_and_version, want.time_and_version) << text;
  EXPECT_EQ(u.clock_seq_and_node, want.clock_seq_and_node) << text;
}

void ExpectDuration(const CassValue* v, cass_int32_t months, cass_int32_t days, cass_int64_t nanos) {
  // Starting at 1 rather than 0 exposes a getter that reports success without writing, since a
  // zero duration is among the expected values.
  cass_int32_t m = 1, d = 1;
  cass_int64_t n = 1;
  ASSERT_EQ(cass_value_get_duration(v, &m, &d, &n), CASS_OK);
  EXPECT_EQ(m, months);
  EXPECT_EQ(d, days);
  EXPECT_EQ(n, nanos);
}

void ExpectDecimal(const CassValue* v, const std::string& hexVarint, cass_int32_t scale) {
  const cass_byte_t* b = nullptr;
  size_t n = 0;
  // No expected scale is -1, so an output left unwritten fails the comparison even where the scale
  // should be 0.
  cass_int32_t s = -1;
  ASSERT_EQ(cass_value_get_decimal(v, &b, &n, &s), CASS_OK);
  EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(b), n)), hexVarint);
  EXPECT_EQ(s, scale);
}

void ExpectInet(const CassValue* v, std::initializer_list<int> bytes) {
  CassInet in{};
  ASSERT_EQ(cass_value_get_inet(v, &in), CASS_OK);
  // The length is checked before the loop, which would otherwise compare bytes beyond the address:
  // 4 for IPv4, 16 for IPv6.
  ASSERT_EQ(in.address_length, bytes.size());
  int i = 0;
  for (int b : bytes) EXPECT_EQ(in.address[i++], b);
}

template <typename T, typename Get>
T Get1(const CassValue* v, Get get) {
  T x{};
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure the
  // caller gets the zero value and its own comparison usually fails too.
  EXPECT_EQ(get(v, &x), CASS_OK);
  return x;
}


TEST(CassTypes, ColumnTypesAreReportedAsTheInterfaceNumbersThem) {
  Result r = Row(1);
  ASSERT_EQ(cass_result_column_count(r.get()), 21u);
  // In select order, id first. The text column is expected as VARCHAR, the same as the varchar
  // column, since text is an alias of it in CQL.
  const CassValueType want[] = {CASS_VALUE_TYPE_INT, CASS_VALUE_TYPE_ASCII, CASS_VALUE_TYPE_BIGINT,
                                CASS_VALUE_TYPE_BLOB, CASS_VALUE_TYPE_BOOLEAN, CASS_VALUE_TYPE_DATE,
                                CASS_VALUE_TYPE_DECIMAL, CASS_VALUE_TYPE_DOUBLE, CASS_VALUE_TYPE_DURATION,
                                CASS_VALUE_TYPE_FLOAT, CASS_VALUE_TYPE_INET, CASS_VALUE_TYPE_INT,
                                CASS_VALUE_TYPE_SMALL_INT, CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_TIME,
                                CASS_VALUE_TYPE_TIMESTAMP, CASS_VALUE_TYPE_TIMEUUID, CASS_VALUE_TYPE_TINY_INT,
                                CASS_VALUE_TYPE_UUID, CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_VARINT};
  for (size_t i = 0; i < 21; ++i) {
    // The type is asked of the result's metadata and then of the value itself; both must agree.
    EXPECT_EQ(cass_result_column_type(r.get(), i), want[i]) << i;
    EXPECT_EQ(cass_value_type(Col(r, static_cast<int>(i))), want[i]) << i;
  }
  const char* name = nullptr;
  size_t len = 0;
  ASSERT_EQ(cass_result_column_name(r.get(), kTimeuuid, &name, &len), CASS_OK);
  EXPECT_EQ(std::string(name, len), "c_timeuuid");
  // Index 21 is one past the last column, and each call has its own way to refuse it: an error
  // code, the UNKNOWN type, a null pointer.
  EXPECT_EQ(cass_result_column_name(r.get(), 21, &name, &len), CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS);
  EXPECT_EQ(cass_result_column_type(r.get(), 21), CASS_VALUE_TYPE_UNKNOWN);
  EXPECT_EQ(cass_row_get_column(cass_result_first_row(r.get()), 21), nullptr);
}

TEST(CassTypes, OrdinaryValues) {
  Result r = Row(1);
  EXPECT_EQ(Text(Col(r, kAscii)), "hello");
  EXPECT_EQ(Int64(Col(r, kBigint)), 1234567890123LL);
  EXPECT_EQ(Hex(Bytes(Col(r, kBlob))), "cafebabe");
  EXPECT_EQ(Get1<cass_bool_t>(Col(r, kBoolean), cass_value_get_bool), cass_true);
  // A date counts days with 1970-01-01 at 2^31, so 19782 days later is 2024-02-29.
  EXPECT_EQ(Get1<cass_uint32_t>(Col(r, kDate), cass_value_get_uint32), (1u << 31) + 19782u);
  // 0x075bcd15 is 123456789; with scale 4 the value is 12345.6789.
  ExpectDecimal(Col(r, kDecimal), "075bcd15", 4);
  EXPECT_EQ(Get1<cass_double_t>(Col(r, kDouble), cass_value_get_double), 3.141592653589793);
  // 90 minutes in nanoseconds; months and days are separate parts and stay 0.
  ExpectDuration(Col(r, kDuration), 0, 0, 5400000000000LL);
  EXPECT_EQ(Get1<cass_float_t>(Col(r, kFloat), cass_value_get_float), 2.5f);
  ExpectInet(Col(r, kInet), {192, 168, 10, 1});
  EXPECT_EQ(Int(Col(r, kInt)), 42);
  EXPECT_EQ(Get1<cass_int16_t>(Col(r, kSmallint), cass_value_get_int16), 1234);
  // The literal is split before the "e" because a hex escape takes every hex digit that follows:
  // unsplit, \x9fe would be read as one escape.
  EXPECT_EQ(Text(Col(r, kText)), "Gr\xc3\xbc\xc3\x9f" "e, \xe4\xb8\x96\xe7\x95\x8c");
  // Nanoseconds since midnight: 13:45:30.123456789. The timestamp below is the same time of day on
  // 2024-02-29 UTC, in milliseconds since 1970.
  EXPECT_EQ(Int64(Col(r, kTime)), 49530123456789LL);
  EXPECT_EQ(Int64(Col(r, kTimestamp)), 1709214330123LL);
  ExpectUuid(Col(r, kTimeuuid), "50554d6e-29bb-11e5-b345-feff819cdc9f");
  EXPECT_EQ(Get1<cass_int8_t>(Col(r, kTinyint), cass_value_get_int8), 7);
  ExpectUuid(Col(r, kUuid), "123e4567-e89b-12d3-a456-426614174000");
  EXPECT_EQ(Text(Col(r, kVarchar)), "varchar text");
  // Big-endian two's complement of 123456789012345678901234567890, too large for any integer
  // getter, hence read as bytes.
  EXPECT_EQ(Hex(Bytes(Col(r, kVarint))), "018ee90ff6c373e0ee4e3f0ad2");
}

TEST(CassTypes, MinimumValues) {
  Result r = Row(2);
  EXPECT_FALSE(cass_value_is_null(Col(r, kAscii)));
  EXPECT_EQ(Text(Col(r, kAscii)), "");
  EXPECT_EQ(Int64(Col(r, kBigint)), std::numeric_limits<cass_int64_t>::min());
  EXPECT_EQ(Hex(Bytes(Col(r, kBlob))), "00");
  EXPECT_EQ(Get1<cass_bool_t>(Col(r, kBoolean), cass_value_get_bool), cass_false);
  EXPECT_EQ(Get1<cass_uint32_t>(Col(r, kDate), cass_value_get_uint32), 0u);
  {
    const cass_byte_t* b = nullptr;
    size_t n = 0;
    cass_int32_t s = -1;
    ASSERT_EQ(cass_value_get_decimal(Col(r, kDecimal), &b, &n, &s), CASS_OK);
    EXPECT_EQ(s, 0);
    // Must stop the test on failure, as the next line reads the first byte. Only size and sign are
    // checked, not the digits.
    ASSERT_GT(n, 15u);
    EXPECT_TRUE(b[0] & 0x80) << "a negative unscaled value";
  }
  // The lowest finite double is -DBL_MAX; DBL_MIN is the smallest positive normal one.
  EXPECT_EQ(Get1<cass_double_t>(Col(r, kDouble), cass_value_get_double), -DBL_MAX);
  // All three parts are negative: 27 months, 4 days, and 5 h 6 min 7.008009010 s.
  ExpectDuration(Col(r, kDuration), -27, -4, -18367008009010LL);
  EXPECT_EQ(Get1<cass_float_t>(Col(r, kFloat), cass_value_get_float), -FLT_MAX);
  ExpectInet(Col(r, kInet), {0, 0, 0, 0});
  EXPECT_EQ(Int(Col(r, kInt)), std::numeric_limits<cass_int32_t>::min());
  EXPECT_EQ(Get1<cass_int16_t>(Col(r, kSmallint), cass_value_get_int16), -32768);
  EXPECT_EQ(Int64(Col(r, kTime)), 0);
  // 1900-01-01 UTC, so negative milliseconds must survive.
  EXPECT_EQ(Int64(Col(r, kTimestamp)), -2208988800000LL);
  // All zero except the version digit 1 and the variant digit 8, which a timeuuid must carry.
  ExpectUuid(Col(r, kTimeuuid), "00000000-0000-1000-8000-000000000000");
  EXPECT_EQ(Get1<cass_int8_t>(Col(r, kTinyint), cass_value_get_int8), -128);
  ExpectUuid(Col(r, kUuid), "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(static_cast<unsigned char>(Bytes(Col(r, kVarint))[0]) & 0x80);
}

TEST(CassTypes, MaximumValues) {
  Result r = Row(3);
  EXPECT_EQ(Text(Col(r, kAscii)), "~~~");
  EXPECT_EQ(Int64(Col(r, kBigint)), std::numeric_limits<cass_int64_t>::max());
  EXPECT_EQ(Hex(Bytes(Col(r, kBlob))), "ffffffffffffffff");
  EXPECT_EQ(Get1<cass_uint32_t>(Col(r, kDate), cass_value_get_uint32), 4294967295u);
  {
    const cass_byte_t* b = nullptr;
    size_t n = 0;
    cass_int32_t s = -1;
    ASSERT_EQ(cass_value_get_decimal(Col(r, kDecimal), &b, &n, &s), CASS_OK);
    EXPECT_EQ(s, 40);
  }
  EXPECT_EQ(Get1<cass_double_t>(Col(r, kDouble), cass_value_get_double), DBL_MAX);
  // 10 years 11 months, 27 days, and 23:59:59.999.
  ExpectDuration(Col(r, kDuration), 131, 27, 86399999000000LL);
  EXPECT_EQ(Get1<cass_float_t>(Col(r, kFloat), cass_value_get_float), FLT_MAX);
  ExpectInet(Col(r, kInet), {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
  EXPECT_EQ(Int(Col(r, kInt)), std::numeric_limits<cass_int32_t>::max());
  EXPECT_EQ(Get1<cass_int16_t>(Col(r, kSmallint), cass_value_get_int16), 32767);
  // Three characters outside the basic plane, each four bytes in UTF-8.
  EXPECT_EQ(Text(Col(r, kText)), "\xf0\x9f\x98\x80 \xf0\x9d\x84\x9e \xf0\xa0\x9c\x8e");
  EXPECT_EQ(Int64(Col(r, kTime)), 86399999999999LL);
  // The first millisecond of year 10000 UTC, while the time above is the last nanosecond of a day.
  EXPECT_EQ(Int64(Col(r, kTimestamp)), 253402300800000LL);
  ExpectUuid(Col(r, kTimeuuid), "ffffffff-ffff-1fff-bfff-ffffffffffff");
  EXPECT_EQ(Get1<cass_int8_t>(Col(r, kTinyint), cass_value_get_int8), 127);
  ExpectUuid(Col(r, kUuid), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(Text(Col(r, kVarchar)), "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd");
}

TEST(CassTypes, SpecialAndEmptyValuesAreNotNull) {
  Result r = Row(4);
  for (int c : {kAscii, kBlob, kText, kVarchar}) {
    EXPECT_FALSE(cass_value_is_null(Col(r, c))) << c;
    EXPECT_EQ(Bytes(Col(r, c)), "") << c;
  }
  // One day before the epoch, 1969-12-31, just under the 2^31 midpoint.
  EXPECT_EQ(Get1<cass_uint32_t>(Col(r, kDate), cass_value_get_uint32), (1u << 31) - 1);
  // Zero is still one byte, 00, not an empty varint.
  ExpectDecimal(Col(r, kDecimal), "00", 0);
  // NaN is unequal even to itself, so an equality check could never pass.
  EXPECT_TRUE(std::isnan(Get1<cass_double_t>(Col(r, kDouble), cass_value_get_double)));
  EXPECT_TRUE(std::isnan(Get1<cass_float_t>(Col(r, kFloat), cass_value_get_float)));
  ExpectDuration(Col(r, kDuration), 0, 0, 0);
  ExpectInet(Col(r, kInet), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  EXPECT_EQ(Int64(Col(r, kTime)), 43200000000000LL);
  EXPECT_EQ(Int64(Col(r, kTimestamp)), -1);
  EXPECT_EQ(Hex(Bytes(Col(r, kVarint))), "00");
}

TEST(CassTypes, NullsAreNullForEveryGetter) {
  Result r = Row(5);
  // Starts past the id, which is the key and holds a value.
  for (int c = kAscii; c <= kVarint; ++c) {
    const CassValue* v = Col(r, c);
    EXPECT_TRUE(cass_value_is_null(v)) << c;
    const cass_byte_t* b = nullptr;
    size_t n = 0;
    EXPECT_EQ(cass_value_get_bytes(v, &b, &n), CASS_ERROR_LIB_NULL_VALUE) << c;
  }
  cass_int64_t x = 0;
  // The typed getters match their columns here, so the null alone is the reason for the refusal.
  EXPECT_EQ(cass_value_get_int64(Col(r, kBigint), &x), CASS_ERROR_LIB_NULL_VALUE);
  cass_int32_t i = 0;
  EXPECT_EQ(cass_value_get_int32(Col(r, kInt), &i), CASS_ERROR_LIB_NULL_VALUE);
}

TEST(CassTypes, GettersAreStrict) {
  Result r = Row(1);
  // Left uninitialized because only the returned codes are examined; none of these is read.
  cass_int32_t i32;
  cass_int64_t i64;
  cass_int16_t i16;
  cass_int8_t i8;
  cass_uint32_t u32;
  cass_double_t d;
  cass_float_t f;
  cass_bool_t b;
  CassUuid u;
  CassInet in;
  EXPECT_EQ(cass_value_get_int32(Col(r, kBigint), &i32), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  // Even a widening that would lose nothing, smallint to int, is refused.
  EXPECT_EQ(cass_value_get_int32(Col(r, kSmallint), &i32), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_int64(Col(r, kInt), &i64), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_int16(Col(r, kInt), &i16), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_int8(Col(r, kSmallint), &i8), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_uint32(Col(r, kInt), &u32), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_double(Col(r, kFloat), &d), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_float(Col(r, kDouble), &f), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_bool(Col(r, kInt), &b), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_uuid(Col(r, kText), &u), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  EXPECT_EQ(cass_value_get_inet(Col(r, kBlob), &in), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  const cass_byte_t* p;
  size_t n;
  cass_int32_t s;
  // Both types hold a varint, but only a decimal has a scale.
  EXPECT_EQ(cass_value_get_decimal(Col(r, kVarint), &p, &n, &s), CASS_ERROR_LIB_INVALID_VALUE_TYPE);
  // The raw bytes of any type are there: an int is its four big-endian bytes.
  EXPECT_EQ(Hex(Bytes(Col(r, kInt))), "0000002a");
}

TEST(CassTypes, FloatingPointSpecials) {
  Result r = Exec("SELECT id, d, f FROM quarn_fixture.floats");
  ASSERT_EQ(cass_result_row_count(r.get()), 5u);
  Iterator it(cass_iterator_from_result(r.get()));
  int seen = 0;
  while (cass_iterator_next(it.get())) {
    const CassRow* row = cass_iterator_get_row(it.get());
    int id = Int(cass_row_get_column(row, 0));
    double dv = Get1<cass_double_t>(cass_row_get_column(row, 1), cass_value_get_double);
    float fv = Get1<cass_float_t>(cass_row_get_column(row, 2), cass_value_get_float);
    // Without a WHERE clause rows come in token order, not by id, so each is recognized by its id.
    // An unknown id fails the test.
    switch (id) {
      case 1: EXPECT_TRUE(std::isnan(dv) && std::isnan(fv)); break;
      case 2: EXPECT_TRUE(std::isinf(dv) && dv > 0 && std::isinf(fv) && fv > 0); break;
      case 3: EXPECT_TRUE(std::isinf(dv) && dv < 0 && std::isinf(fv) && fv < 0); break;
      // Negative zero equals 0, so only the sign bit tells it apart.
      case 4: EXPECT_TRUE(dv == 0 && std::signbit(dv)); break;
      case 5:
        // The smallest positive subnormal double and float; flushing them to zero would fail here.
        EXPECT_EQ(dv, 4.9E-324);
        EXPECT_EQ(fv, 1.4E-45f);
        break;
      default: ADD_FAILURE() << id;
    }
    ++seen;
  }
  EXPECT_EQ(seen, 5);
}

TEST(CassTypes, DatesAndTimestampsAtTheirLimits) {
  Result r = Exec("SELECT id, d, ts FROM quarn_fixture.dates");
  Iterator it(cass_iterator_from_result(r.get()));
  int seen = 0;
  while (cass_iterator_next(it.get())) {
    const CassRow* row = cass_iterator_get_row(it.get());
    int id = Int(cass_row_get_column(row, 0));
    cass_uint32_t day = Get1<cass_uint32_t>(cass_row_get_column(row, 1), cass_value_get_uint32);
    cass_int64_t ms = Int64(cass_row_get_column(row, 2));
    switch (id) {
      case 1: EXPECT_EQ(day, (1u << 31) - 1); EXPECT_EQ(ms, -1); break;
      // 0001-01-01 UTC in milliseconds, far below the epoch.
      case 2: EXPECT_EQ(ms, -62135596800000LL); break;
      case 3: EXPECT_EQ(ms, 253402300800000LL); break;
      // The ends of the raw ranges, well beyond any four-digit year, must come through unchanged.
      case 5: EXPECT_EQ(day, 0u); EXPECT_EQ(ms, std::numeric_limits<cass_int64_t>::min()); break;
      case 6: EXPECT_EQ(day, 4294967295u); EXPECT_EQ(ms, std::numeric_limits<cass_int64_t>::max()); break;
      // An id without a case is only counted, and the total below still requires its row.
      default: break;
    }
    ++seen;
  }
  EXPECT_EQ(seen, 6);
}

TEST(CassTypes, CountersReadAsInt64) {
  Result r = Exec("SELECT hits, misses FROM quarn_fixture.counters WHERE name = 'page-max'");
  const CassRow* row = cass_result_first_row(r.get());
  EXPECT_EQ(cass_value_type(cass_row_get_column(row, 0)), CASS_VALUE_TYPE_COUNTER);
  // The int64 getter accepts a counter although its reported type is not BIGINT.
  EXPECT_EQ(Int64(cass_row_get_column(row, 0)), std::numeric_limits<cass_int64_t>::max());
  // A counter that was never updated has no value and reads as null, not as 0.
  EXPECT_TRUE(cass_value_is_null(cass_row_get_column(row, 1)));
}

}  // namespace CassTypesDetail
