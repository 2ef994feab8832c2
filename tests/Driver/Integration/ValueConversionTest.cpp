// Cassandra values of every native type into their SQL types and text
// forms, collections and user-defined types as text, read from the
// fixtures of the local node.
#include "ClientTestSupport.h"

#include "Core/Conversion/CODataConverter.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cmath>
#include <cstdio>

namespace
{
    using namespace DriverTest;

    // The SQL value as text, so that a table can say what each cell holds.
    std::string Render(TypedValue& in_value, quarn_int16 in_sqlType)
    {
        // A null is settled before the switch because it has no value to read, whatever the SQL
        // type. This marker comes from here and not from the converter, which writes a null inside
        // a collection as null, without brackets.
        if (in_value.m_data->IsNull())
        {
            return "<null>";
        }
        char buffer[128];
        switch (in_sqlType)
        {
        case SQL_BIT:
        case SQL_TINYINT:
            // A bit shares the one-byte case with tinyint, so a true cell renders as 1 here while
            // the driver's text form of the same cell is true.
            return std::to_string(static_cast<int>(in_value.As<quarn_int8>()));
        case SQL_SMALLINT:
            return std::to_string(in_value.As<quarn_int16>());
        case SQL_INTEGER:
            return std::to_string(in_value.As<quarn_int32>());
        case SQL_BIGINT:
            return std::to_string(in_value.As<quarn_int64>());
        case SQL_REAL:
            // Nine significant digits tell any two floats apart, as seventeen do for the doubles
            // below. %g drops trailing zeros, so 2.5 stays 2.5, while 3.1415926535897931 uses all
            // seventeen digits.
            std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(in_value.As<float>()));
            return buffer;
        case SQL_DOUBLE:
            std::snprintf(buffer, sizeof(buffer), "%.17g", in_value.As<double>());
            return buffer;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return in_value.As<TDWExactNumericType>().ToString(true);
        case SQL_GUID:
            return in_value.As<TDWGuid>().ToString();
        case SQL_TYPE_DATE:
        {
            const TDWDate& d = in_value.As<TDWDate>();
            std::snprintf(buffer, sizeof(buffer), "%04d-%02u-%02u", d.Year, d.Month, d.Day);
            return buffer;
        }
        case SQL_TYPE_TIME:
        {
            const TDWTime& t = in_value.As<TDWTime>();
            // The fraction counts nanoseconds and must be padded to nine digits, or 1 ms would
            // print as .1000000 instead of .001000000. The converter's own text of a time stops at
            // whole seconds, so this is where its fraction is checked.
            std::snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u.%09u", t.Hour, t.Minute, t.Second, t.Fraction);
            return buffer;
        }
        case SQL_TYPE_TIMESTAMP:
        {
            const TDWTimestamp& t = in_value.As<TDWTimestamp>();
            // %04d sets a minimum width and cuts nothing: year 1 prints as 0001 and year 10000
            // with all five digits. The expected values of both ends depend on that.
            std::snprintf(buffer, sizeof(buffer), "%04d-%02u-%02u %02u:%02u:%02u.%09u", t.Year, t.Month, t.Day, t.Hour,
                          t.Minute, t.Second, t.Fraction);
            return buffer;
        }
        default:
            // Character and binary values end here and are compared byte for byte. Wide columns
            // come this way too, and the tables expect the same text from them as from narrow
            // ones.
            return in_value.Bytes();
        }
    }

    // One connection serves the whole suite, opened before the first test and closed after the
    // last. A test asks Cell for a value of a fixture row and hands it to Convert for the SQL
    // value or to Text for the text form, so both conversions can be checked on the same cell.
    class ValueConversionTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            InstallFactories();
            // Without a node no connection is tried and s_client stays null, which
            // TearDownTestSuite allows for.
            if (!NodeAvailable())
            {
                return;
            }
            s_client = new ConnectedClient();
        }

        static void TearDownTestSuite()
        {
            if (nullptr != s_client)
            {
                delete s_client;
                s_client = nullptr;
            }
        }

        // The test bodies use s_client without a null check, so without a node a test must end
        // here, before its body runs.
        void SetUp() override { DRIVER_REQUIRE_NODE(); }

        // The first cell of the query's first row; the context keeps it alive.
        const CassValue* Cell(const std::string& in_query)
        {
            // The new context replaces the one behind the previous cell. Finish with one value
            // before asking for the next, as the tests below do.
            m_context = s_client->Run(in_query);
            const CassRow* row = FirstRow(*m_context);
            // nullptr means that the query found no row. A null cell is something else: it has a
            // CassValue, which converts to a null SQL value.
            return (nullptr == row) ? nullptr : cass_row_get_column(row, 0);
        }

        const CassValue* Cell(const char* in_column, int in_id, const char* in_table = "all_types")
        {
            // The names go into the query unquoted, where Cassandra folds them to lower case, so
            // this overload suits lower-case fixture names only. Other queries go through the
            // overload that takes the full text.
            return Cell(std::string("SELECT ") + in_column + " FROM quarn_fixture." + in_table +
                        " WHERE id = " + std::to_string(in_id));
        }

        // The cell converted into the SQL type, rendered as text.
        std::string Convert(const CassValue* in_value, quarn_int16 in_sqlType, quarn_uint32 in_length = 4000)
        {
            // in_length is the declared size of the target column and does not limit the result of
            // a collection: the test of long collections passes 8 and still expects the 12
            // characters of [3, 1, 2, 1].
            TypedValue value(in_sqlType, in_length);
            // Offset 0 and piece size -1 ask for the whole value in one call. The converter
            // returns whether more remains, so true here would mean that the rendered value is
            // only its beginning.
            EXPECT_FALSE(CODataConverter::ConvertCassValueToSqlData(cass_value_type(in_value), in_value, in_sqlType,
                                                                    value.m_data.Get(), 0, -1, nullptr));
            return Render(value, in_sqlType);
        }

        std::string Text(const CassValue* in_value)
        {
            std::string text;
            // No SQL type is passed: the text form follows the Cassandra type alone. Character
            // data gets single quotes and a blob becomes 0x with upper-case hex digits.
            CODataConverter::ConvertCassValueToString(cass_value_type(in_value), in_value, text);
            return text;
        }

        static ConnectedClient* s_client;
        Quarn::Support::AutoPtr<StatementContext> m_context;
    };

    ConnectedClient* ValueConversionTest::s_client = nullptr;

    // One cell with its two expected forms: m_value is the SQL value as Render shows it, m_text
    // the converter's text. A null m_text leaves the text form unchecked, as in the rows that read
    // a cell a second time as another SQL type.
    struct ValueCase
    {
        int m_id;
        const char* m_column;
        quarn_int16 m_sqlType;
        const char* m_value;
        const char* m_text;
    };

    TEST_F(ValueConversionTest, NativeTypesToSqlValuesAndTexts)
    {
        // Literals such as \x9F are closed before the letter e because a hex escape swallows each
        // hex digit after it, and e is one. The text of a timestamp carries its fraction only when
        // that is not zero: 30.123000000 in row 1, but plain 00:00:00 in row 2. The long decimals
        // and varints exceed 64 bits, so a detour through a native integer or a double would show
        // up as changed digits.
        const ValueCase cases[] = {
            {1, "c_ascii", SQL_VARCHAR, "hello", "'hello'"},
            {1, "c_bigint", SQL_BIGINT, "1234567890123", "1234567890123"},
            {1, "c_blob", SQL_VARBINARY, "\xCA\xFE\xBA\xBE", "0xCAFEBABE"},
            {1, "c_boolean", SQL_BIT, "1", "true"},
            {1, "c_date", SQL_TYPE_DATE, "2024-02-29", "2024-02-29"},
            {1, "c_decimal", SQL_DECIMAL, "12345.6789", "12345.6789"},
            {1, "c_double", SQL_DOUBLE, "3.1415926535897931", nullptr},
            {1, "c_float", SQL_REAL, "2.5", "2.5"},
            {1, "c_inet", SQL_VARCHAR, "192.168.10.1", "192.168.10.1"},
            {1, "c_int", SQL_INTEGER, "42", "42"},
            {1, "c_smallint", SQL_SMALLINT, "1234", "1234"},
            {1, "c_text", SQL_VARCHAR, "Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C",
             "'Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C'"},
            {1, "c_time", SQL_TYPE_TIME, "13:45:30.123456789", "13:45:30"},
            {1, "c_timestamp", SQL_TYPE_TIMESTAMP, "2024-02-29 13:45:30.123000000", "2024-02-29 13:45:30.123000000"},
            {1, "c_timeuuid", SQL_GUID, "50554D6E-29BB-11E5-B345-FEFF819CDC9F", "50554D6E-29BB-11E5-B345-FEFF819CDC9F"},
            {1, "c_tinyint", SQL_TINYINT, "7", "7"},
            {1, "c_uuid", SQL_GUID, "123E4567-E89B-12D3-A456-426614174000", "123E4567-E89B-12D3-A456-426614174000"},
            {1, "c_varchar", SQL_VARCHAR, "varchar text", "'varchar text'"},
            {1, "c_varint", SQL_NUMERIC, "123456789012345678901234567890", "123456789012345678901234567890"},
            // Uuids in character columns (ODBC 2), and text read wide.
            {1, "c_uuid", SQL_VARCHAR, "123E4567-E89B-12D3-A456-426614174000", nullptr},
            {1, "c_timeuuid", SQL_WVARCHAR, "50554D6E-29BB-11E5-B345-FEFF819CDC9F", nullptr},
            {1, "c_varchar", SQL_WVARCHAR, "varchar text", nullptr},
            // Minimums.
            {2, "c_bigint", SQL_BIGINT, "-9223372036854775808", "-9223372036854775808"},
            {2, "c_decimal", SQL_DECIMAL, "-1234567890123456789012345678901234567890",
             "-1234567890123456789012345678901234567890"},
            {2, "c_double", SQL_DOUBLE, "-1.7976931348623157e+308", nullptr},
            {2, "c_inet", SQL_VARCHAR, "0.0.0.0", "0.0.0.0"},
            {2, "c_int", SQL_INTEGER, "-2147483648", "-2147483648"},
            {2, "c_smallint", SQL_SMALLINT, "-32768", "-32768"},
            {2, "c_tinyint", SQL_TINYINT, "-128", "-128"},
            {2, "c_time", SQL_TYPE_TIME, "00:00:00.000000000", "00:00:00"},
            {2, "c_timestamp", SQL_TYPE_TIMESTAMP, "1900-01-01 00:00:00.000000000", "1900-01-01 00:00:00"},
            {2, "c_uuid", SQL_GUID, "00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
            {2, "c_varint", SQL_NUMERIC, "-123456789012345678901234567890123456789012345678901234567890",
             "-123456789012345678901234567890123456789012345678901234567890"},
            // Maximums.
            {3, "c_bigint", SQL_BIGINT, "9223372036854775807", "9223372036854775807"},
            {3, "c_blob", SQL_VARBINARY, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "0xFFFFFFFFFFFFFFFF"},
            {3, "c_decimal", SQL_DECIMAL, "0.1234567890123456789012345678901234567890",
             "0.1234567890123456789012345678901234567890"},
            {3, "c_inet", SQL_VARCHAR, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
            {3, "c_text", SQL_VARCHAR, "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xF0\xA0\x9C\x8E",
             "'\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xF0\xA0\x9C\x8E'"},
            {3, "c_time", SQL_TYPE_TIME, "23:59:59.999999999", "23:59:59"},
            {3, "c_timestamp", SQL_TYPE_TIMESTAMP, "10000-01-01 00:00:00.000000000", "10000-01-01 00:00:00"},
            // Special values.
            {4, "c_blob", SQL_VARBINARY, "", "0x"},
            {4, "c_decimal", SQL_DECIMAL, "0", "0"},
            {4, "c_date", SQL_TYPE_DATE, "1969-12-31", "1969-12-31"},
            {4, "c_inet", SQL_VARCHAR, "::1", "::1"},
            {4, "c_text", SQL_VARCHAR, "", "''"},
            {4, "c_timestamp", SQL_TYPE_TIMESTAMP, "1969-12-31 23:59:59.999000000", "1969-12-31 23:59:59.999000000"},
            {4, "c_varint", SQL_NUMERIC, "0", "0"},
        };
        for (const ValueCase& c : cases)
        {
            const CassValue* value = Cell(c.m_column, c.m_id);
            // The conversions below dereference the value, so a missing fixture row has to end the
            // test here instead of failing one expectation.
            ASSERT_NE(nullptr, value) << c.m_column;
            // The left side is a C string compared by content with a std::string, so an expected
            // value cannot contain a zero byte.
            EXPECT_EQ(c.m_value, Convert(value, c.m_sqlType)) << c.m_id << " " << c.m_column;
            if (nullptr != c.m_text)
            {
                EXPECT_EQ(c.m_text, Text(value)) << c.m_id << " " << c.m_column;
            }
        }
    }

    TEST_F(ValueConversionTest, NullAndEmptyValues)
    {
        // Row 5 holds nulls. All ten columns are read as SQL_VARCHAR whatever their own type,
        // since a null has no content that would have to fit the SQL type.
        for (const char* column : {"c_ascii", "c_bigint", "c_blob", "c_date", "c_decimal", "c_inet", "c_text",
                                   "c_timestamp", "c_uuid", "c_varint"})
        {
            const CassValue* value = Cell(column, 5);
            TypedValue target(SQL_VARCHAR, 4000);
            EXPECT_FALSE(CODataConverter::ConvertCassValueToSqlData(cass_value_type(value), value, SQL_VARCHAR,
                                                                    target.m_data.Get(), 0, -1, nullptr));
            EXPECT_TRUE(target.m_data->IsNull()) << column;
        }
        // An empty text is a value and must stay distinct from null: the target is not null and
        // its length is 0. Row 4 of the fixture holds one.
        const CassValue* empty = Cell("c_text", 4);
        TypedValue target(SQL_VARCHAR, 4000);
        CODataConverter::ConvertCassValueToSqlData(cass_value_type(empty), empty, SQL_VARCHAR, target.m_data.Get(), 0,
                                                   -1, nullptr);
        EXPECT_FALSE(target.m_data->IsNull());
        EXPECT_EQ(0u, target.m_data->GetLength());
    }

    TEST_F(ValueConversionTest, DatesBeyondTheYearRangeAreRefused)
    {
        // The earliest and latest Cassandra dates lie millions of years away,
        // as does a timestamp of the dates table: each is the value's fault
        // (22008), named by its column where the cell is known.
        struct Case
        {
            int m_id;
            const char* m_column;
            const char* m_table;
            quarn_int16 m_sqlType;
            // The word for the value in the error message, expected as the error's first
            // parameter.
            const char* m_kind;
        };
        const Case cases[] = {{2, "c_date", "all_types", SQL_TYPE_DATE, "date"},
                              {3, "c_date", "all_types", SQL_TYPE_DATE, "date"},
                              {5, "ts", "dates", SQL_TYPE_TIMESTAMP, "timestamp"}};
        for (const Case& c : cases)
        {
            const CassValue* value = Cell(c.m_column, c.m_id, c.m_table);
            TypedValue target(c.m_sqlType);
            // The same refusal is provoked three times, for its key, for its parameters and for
            // the exception itself, so the call sits in a lambda that can be repeated.
            const auto convert = [&] {
                CODataConverter::ConvertCassValueToSqlData(cass_value_type(value), value, c.m_sqlType,
                                                           target.m_data.Get(), 0, -1, nullptr);
            };
            EXPECT_EQ("CODatetimeOutOfRange", ErrorKeyOf(convert)) << c.m_column << " " << c.m_id;
            // The converter sees a value but no column, so it leaves the second parameter empty.
            // NameColumnOf fills it in further down.
            EXPECT_EQ((std::vector<std::string>{c.m_kind, ""}), ErrorParametersOf(convert));
            try
            {
                convert();
                // Reached only when the conversion returns normally. Without it a missing
                // exception would skip the checks in the handler unnoticed.
                ADD_FAILURE() << c.m_column;
            }
            catch (const ErrorException& e)
            {
                EXPECT_EQ(Quarn::Support::DIAG_DATETIME_FIELD_OVERFLOW, e.GetDiagState());
                // For this error NameColumnOf throws a new one that carries the column name, so
                // the call itself is run through ErrorParametersOf.
                EXPECT_EQ((std::vector<std::string>{c.m_kind, c.m_column}), ErrorParametersOf([&] {
                              CODataConverter::NameColumnOf(e, quarn_wstring(c.m_column));
                          }));
            }
        }
        // Any other error passes NameColumnOf untouched.
        EXPECT_NO_THROW(CODataConverter::NameColumnOf(
            ErrorException(Quarn::Support::DIAG_GENERAL_ERROR, 101, quarn_wstring(u"CORetrieveFailed")),
            quarn_wstring(u"c")));
        // Their text forms too.
        EXPECT_EQ("CODatetimeOutOfRange", ErrorKeyOf([&] { Text(Cell("ts", 5, "dates")); }));
        EXPECT_EQ("CODatetimeOutOfRange", ErrorKeyOf([&] { Text(Cell("c_date", 2)); }));
        // Two early dates that must still pass. Year 1 comes out padded to four digits, and
        // 1582-10-04 is the last day before the Gregorian calendar took over.
        EXPECT_EQ("0001-01-01 00:00:00.000000000", Convert(Cell("ts", 2, "dates"), SQL_TYPE_TIMESTAMP));
        EXPECT_EQ("1582-10-04", Convert(Cell("d", 4, "dates"), SQL_TYPE_DATE));
    }

    TEST_F(ValueConversionTest, RefusedValuesAreErrorsNotStaleSuccess)
    {
        const CassValue* text = Cell("c_text", 1);
        TypedValue integer(SQL_INTEGER);
        // The target already holds a plausible number before the call. The refusal therefore has
        // to arrive as an exception, because the content of the target would not reveal it.
        integer.As<quarn_int32>() = 77;
        // The first parameter is the code of the requested SQL type, 4 being SQL_INTEGER, and the
        // second says what went wrong.
        EXPECT_EQ((std::vector<std::string>{"4", "Error while converting to SQL Integer"}), ErrorParametersOf([&] {
                      CODataConverter::ConvertCassValueToSqlData(cass_value_type(text), text, SQL_INTEGER,
                                                                 integer.m_data.Get(), 0, -1, nullptr);
                  }));

        for (quarn_int16 sqlType : {static_cast<quarn_int16>(SQL_CHAR), static_cast<quarn_int16>(SQL_WLONGVARCHAR)})
        {
            TypedValue target(sqlType, 100);
            // The code is again the first parameter, negative for the wide type: 1 for SQL_CHAR
            // and -10 for SQL_WLONGVARCHAR. The cell is a text that converts well to SQL_VARCHAR,
            // so the refusal is due to the SQL type alone.
            EXPECT_EQ((std::vector<std::string>{std::to_string(sqlType), "Unmatched SQL type"}), ErrorParametersOf([&] {
                          CODataConverter::ConvertCassValueToSqlData(cass_value_type(text), text, sqlType,
                                                                     target.m_data.Get(), 0, -1, nullptr);
                      }));
        }
        const CassValue* duration = Cell("c_duration", 1);
        // The refusal names the type in words.
        EXPECT_EQ((std::vector<std::string>{"duration"}), ErrorParametersOf([&] { Text(duration); }));
    }

    TEST_F(ValueConversionTest, LongValuesArriveInPieces)
    {
        const CassValue* value = Cell("c_text", 1);
        const std::string whole = "Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C";
        std::string assembled;
        std::vector<bool> more;
        quarn_signed_native offset = 0;
        while (true)
        {
            // The column has room for 4000, so the pieces are cut by the size of 4 passed to the
            // converter and not by the target.
            TypedValue piece(SQL_VARCHAR, 4000);
            const bool remains = CODataConverter::ConvertCassValueToSqlData(cass_value_type(value), value, SQL_VARCHAR,
                                                                            piece.m_data.Get(), offset, 4, nullptr);
            more.push_back(remains);
            assembled += piece.Bytes();
            // The offset counts the bytes delivered so far. A piece that was empty while more was
            // announced would leave the offset where it is and the loop would not end.
            offset += piece.m_data->GetLength();
            if (!remains)
            {
                break;
            }
        }
        EXPECT_EQ(whole, assembled);
        // The text has 15 bytes, so pieces of 4 start at offsets 0, 4, 8 and 12 and the last one
        // has 3. The exact flags also rule out an extra empty piece at the end.
        EXPECT_EQ((std::vector<bool>{true, true, true, false}), more);
    }

    struct CollectionCase
    {
        int m_id;
        const char* m_column;
        const char* m_text;
    };

    TEST_F(ValueConversionTest, CollectionsTuplesAndUserTypesAsText)
    {
        // Lists keep their order and duplicates, while sets and map keys come back sorted, hence
        // one, three, two. A null within a tuple or user-defined type is written as null, but a
        // column that is null as a whole renders as <null>. Empty inner lists stay visible as [],
        // and an empty blob as 0x.
        const CollectionCase cases[] = {
            {1, "l", "[3, 1, 2, 1]"},
            {1, "s", "{'blue', 'green', 'red'}"},
            {1, "m", "{'one': 1, 'three': 3, 'two': 2}"},
            {1, "lb", "[0x01, 0x, 0xFF00]"},
            {1, "sd", "{'1969-07-20', '2000-01-01'}"},
            {1, "mu", "{123E4567-E89B-12D3-A456-426614174000: 0.5}"},
            {1, "nested_list", "[[1, 2], [], [3]]"},
            {1, "addresses", "{'home': {street: 'Main St 1', zip: 12345}, 'work': {street: 'Rue 2', zip: null}}"},
            {1, "frozen_set", "{-9223372036854775808, 0, 9223372036854775807}"},
            {1, "deep", "{1: ['a', 'b'], 2: []}"},
            {1, "t", "(7, 'seven')"},
            {1, "nested_tuple", "(1, ['x', 'y'], {street: 'Inner 3', zip: 99999})"},
            {1, "home", "{street: 'Elm 5', zip: 54321}"},
            {1, "owner",
             "{name: 'Ada', home: {street: 'Loop 8', zip: 10001}, phones: ['+1 555 0100', '+44 20 7946 0000']}"},
            {2, "t", "(null, null)"},
            {2, "owner", "{name: '\xF0\x9F\x98\x80', home: null, phones: []}"},
            {2, "l", "<null>"},
            {3, "owner", "<null>"},
        };
        for (const CollectionCase& c : cases)
        {
            const CassValue* value = Cell(c.m_column, c.m_id, "collections");
            ASSERT_NE(nullptr, value) << c.m_column;
            EXPECT_EQ(c.m_text, Convert(value, SQL_VARCHAR)) << c.m_id << " " << c.m_column;
        }
    }

    TEST_F(ValueConversionTest, CollectionTextLongerThanItsColumnIsWhole)
    {
        // A column of 8 or 12 bytes holds no [3, 1, 2, 1]: the text stays
        // whole, and a reader with a short buffer gets it in pieces.
        EXPECT_EQ("[3, 1, 2, 1]", Convert(Cell("l", 1, "collections"), SQL_VARCHAR, 8));
        EXPECT_EQ("[3, 1, 2, 1]", Convert(Cell("l", 1, "collections"), SQL_VARCHAR, 12));

        // A list, a tuple and a map of blobs far longer than their column.
        ScratchKeyspace keyspace(*s_client, "cdriver_values");
        const std::string table = keyspace.m_name + ".texts";
        s_client->Run("CREATE TABLE " + table +
                      " (id int PRIMARY KEY, l list<text>, t frozen<tuple<text, int>>, m map<int, blob>)");
        const std::string word(300, 'w');
        // The first list element has two-byte characters and the map gets 600 hex digits, which
        // make a blob of 300 bytes.
        s_client->Run("INSERT INTO " + table + " (id, l, t, m) VALUES (1, ['\xC3\xA9\xC3\xA9\xC3\xA9', '" + word +
                      "'], ('" + word + "', 5), {1: 0x" + std::string(600, 'a') + "})");
        // The text has 314 bytes for a column of 6, and the tuple and the map below have 307 and
        // 607 bytes for columns of 255. All three must come back complete from a single call.
        EXPECT_EQ("['\xC3\xA9\xC3\xA9\xC3\xA9', '" + word + "']",
                  Convert(Cell("SELECT l FROM " + table + " WHERE id = 1"), SQL_VARCHAR, 6));
        EXPECT_EQ("('" + word + "', 5)", Convert(Cell("SELECT t FROM " + table + " WHERE id = 1"), SQL_VARCHAR, 255));
        // The digits were inserted in lower case. The blob stores bytes, so the text form shows
        // them in its own upper case.
        EXPECT_EQ("{1: 0x" + std::string(600, 'A') + "}",
                  Convert(Cell("SELECT m FROM " + table + " WHERE id = 1"), SQL_VARCHAR, 255));
    }
}
