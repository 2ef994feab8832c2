// Writing through the client against the local node: rows bound to prepared
// INSERT and DELETE statements, the values Cassandra stores for each SQL
// type, refused values, CQL batches and the insertion threads.
#include "ClientTestSupport.h"

#include "Core/Conversion/CODataConverter.h"
#include "DataEngine/SourceColumnRecord.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <string>

namespace
{
    using namespace DriverTest;

    // Each test opens a ConnectedClient of its own, some with special settings, and creates its
    // tables in a scratch keyspace. The usual path is to prepare a statement for a set of records,
    // bind a row to it, execute or queue it, and then read the table back with a plain query. The
    // StatementContext carries the prepared statement, the current statement and the queues from
    // one step to the next.
    class WriteStatementTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallFactories();
            DRIVER_REQUIRE_NODE();
        }
    };

    // A record of one plain column covering result column in_column.
    SourceColumnRecord PlainRecord(const std::string& in_name, quarn_int32 in_column, quarn_int32 in_valueType)
    {
        SourceColumnRecord record;
        record.m_columnName = in_name;
        // The index points into both the list of written flags and the list of row values, so
        // those lists have one entry for each result column. A record for a user-defined type
        // covers several indices, one for each field.
        record.m_columnIndices = {in_column};
        record.m_valueType = in_valueType;
        return record;
    }

    // A table of (id int key, v <type>) and the write of one row into it.
    struct TwoColumnTable
    {
        TwoColumnTable(ConnectedClient& io_client, const std::string& in_keyspace, const std::string& in_name,
                       const std::string& in_type) :
            m_client(io_client), m_keyspace(in_keyspace), m_name(in_name)
        {
            // The keyspace name is quoted and keeps its case. The table name is not, so Cassandra
            // folds it to lower case, and callers pass lower-case names to match what is prepared
            // below. The table has to exist before the preparation because the server checks the
            // text against it.
            m_client.Run("CREATE TABLE \"" + m_keyspace + "\"." + m_name + " (id int PRIMARY KEY, v " + in_type + ")");
            // The record for v does not say which type the column has, so these tests show what
            // the driver makes of a value without that knowledge.
            m_records = {PlainRecord("id", 0, CASS_VALUE_TYPE_INT), PlainRecord("v", 1, CASS_VALUE_TYPE_UNKNOWN)};
            m_context.m_session = m_client->GetSession();
            // Both columns are flagged as written, so the INSERT has two markers. It is prepared
            // once and each Bind makes a new statement from it.
            m_client->PrepareUpsertOperation(quarn_wstring(m_keyspace), quarn_wstring(m_name), {1, 1}, m_records,
                                             m_context, false);
        }

        // Binds (in_id, value) to a new statement of the prepared INSERT.
        void Bind(quarn_int32 in_id, SqlData* in_value)
        {
            m_id.As<quarn_int32>() = in_id;
            // The empty second list means that no columns are marked as read back or not. Bind is
            // separate from Write so that a test can watch the binding fail without sending
            // anything.
            m_client->BindParametersOnNewStatement({1, 1}, {}, {m_id.m_data.Get(), in_value}, m_records, m_context);
        }

        void Write(quarn_int32 in_id, SqlData* in_value)
        {
            Bind(in_id, in_value);
            // Executes the statement that Bind has just left in m_context, so the two calls belong
            // together in this order.
            m_client->ExecutePreparedStatement(m_context, false);
        }

        // The stored value's text ("NULL" for none).
        std::string Read(quarn_int32 in_id)
        {
            // The result stays in a named variable because the row and the value below point into
            // it.
            auto result = m_client.Run("SELECT v FROM \"" + m_keyspace + "\"." + m_name +
                                       " WHERE id = " + std::to_string(in_id));
            const CassRow* row = FirstRow(*result);
            if (nullptr == row)
            {
                // A missing row and a stored null get different texts, so a test can tell a write
                // that never happened from one that stored nothing in v.
                return "<no row>";
            }
            const CassValue* value = cass_row_get_column(row, 0);
            if (cass_value_is_null(value))
            {
                return "NULL";
            }
            if (CASS_VALUE_TYPE_TIME == cass_value_type(value))
            {
                // The text form shows whole seconds only.
                cass_int64_t nanoseconds = 0;
                // A time is stored as nanoseconds since midnight, so 23:59:59.999999999 reads as
                // 86399999999999 and each digit of the fraction is checked.
                cass_value_get_int64(value, &nanoseconds);
                return std::to_string(nanoseconds);
            }
            quarn_string text;
            CODataConverter::ConvertCassValueToString(cass_value_type(value), value, text);
            return text;
        }

        // Held by reference, so the client has to outlive the table object.
        ConnectedClient& m_client;
        std::string m_keyspace;
        std::string m_name;
        // Read again at each bind, so a test can change a record after the preparation, as the
        // padding setting below does.
        std::vector<SourceColumnRecord> m_records;
        StatementContext m_context;
        // A member because the row passed to the bind holds only a raw pointer to this value. It
        // stays in place until the statement has been executed.
        TypedValue m_id{SQL_INTEGER};
    };

    TypedValue Decimal(const char* in_text)
    {
        TypedValue value(SQL_DECIMAL);
        // Built from the digits as written, so trailing zeros belong to the value: 1.50 has scale
        // 2 and must not come back as 1.5.
        value.As<TDWExactNumericType>() = TDWExactNumericType(in_text, static_cast<quarn_int32>(strlen(in_text)), true);
        return value;
    }

    TypedValue Character(const std::string& in_text, quarn_int16 in_subcode)
    {
        TypedValue value(SQL_VARCHAR, 100);
        // The subcode tells the binding what the characters mean, since the SQL type is VARCHAR in
        // each case. The tests pass 1 for text columns, 3 for inet and 6 for uuid.
        value.m_metadata->SetCustomTypeSubcode(in_subcode);
        value.m_data->SetLength(static_cast<quarn_uint32>(in_text.size()));
        // Copies by length and not up to a zero byte, so a text such as a\0b arrives whole. The
        // column is declared with 100 bytes, so in_text has to stay within that.
        memcpy(value.m_data->GetBuffer(), in_text.data(), in_text.size());
        return value;
    }

    // One value to write and the text expected when it is read back. m_value is a function that
    // builds the value when its case runs. m_stored is a std::string and not a C string because
    // one expected text contains a zero byte.
    struct StoredCase
    {
        const char* m_type;
        std::function<TypedValue()> m_value;
        std::string m_stored;
        bool m_disablePadding = false;
    };

    TEST_F(WriteStatementTest, EverySqlTypeIsStoredAsCassandraHoldsIt)
    {
        // Some rows mark an edge. -4294967296 needs five bytes as a varint, the first of them only
        // for the sign. A timestamp with 1500000 ns is stored as 1 ms because Cassandra counts
        // timestamps in milliseconds. Uuids are accepted in lower case and in braces and come back
        // in one form. The smallest bigint is written as a subtraction because its digits without
        // the sign do not fit into a long long.
        const StoredCase cases[] = {
            // A decimal goes with its own scale, padding setting or not.
            {"decimal", [] { return Decimal("1.5"); }, "1.5"},
            {"decimal", [] { return Decimal("1.5"); }, "1.5", true},
            {"decimal", [] { return Decimal("1.50"); }, "1.50"},
            {"decimal", [] { return Decimal("1.50"); }, "1.50", true},
            {"decimal", [] { return Decimal("0"); }, "0"},
            {"decimal", [] { return Decimal("0.000"); }, "0.000", true},
            {"decimal", [] { return Decimal("-123.456789012345"); }, "-123.456789012345"},
            {"decimal", [] { return Decimal("0.123456789012345678901234567890"); }, "0.123456789012345678901234567890"},
            {"decimal", [] { return Decimal("98765432109876543210987654321.25"); }, "98765432109876543210987654321.25"},
            {"varint", [] { TypedValue v(SQL_NUMERIC); v.As<TDWExactNumericType>() = TDWExactNumericType("-1", 2, true); return v; }, "-1"},
            {"varint", [] { TypedValue v(SQL_NUMERIC); v.As<TDWExactNumericType>() = TDWExactNumericType("-4294967296", 11, true); return v; }, "-4294967296"},
            {"date", [] { TypedValue v(SQL_TYPE_DATE); v.As<TDWDate>() = TDWDate(1970, 1, 1); return v; }, "1970-01-01"},
            {"date", [] { TypedValue v(SQL_TYPE_DATE); v.As<TDWDate>() = TDWDate(1969, 12, 31); return v; }, "1969-12-31"},
            {"date", [] { TypedValue v(SQL_TYPE_DATE); v.As<TDWDate>() = TDWDate(2024, 2, 29); return v; }, "2024-02-29"},
            {"time", [] { TypedValue v(SQL_TYPE_TIME); v.As<TDWTime>() = TDWTime(23, 59, 59, 999999999); return v; }, "86399999999999"},
            {"timestamp", [] { TypedValue v(SQL_TYPE_TIMESTAMP); v.As<TDWTimestamp>() = TDWTimestamp(1970, 1, 1, 0, 0, 0, 1500000); return v; }, "1970-01-01 00:00:00.001000000"},
            {"timestamp", [] { TypedValue v(SQL_TYPE_TIMESTAMP); v.As<TDWTimestamp>() = TDWTimestamp(1969, 12, 31, 23, 59, 59, 0); return v; }, "1969-12-31 23:59:59"},
            {"inet", [] { return Character("10.0.0.1", 3); }, "10.0.0.1"},
            {"inet", [] { return Character("::1", 3); }, "::1"},
            {"uuid", [] { return Character("aabbccdd-eeff-abcd-efab-cdefabcdefab", 6); }, "AABBCCDD-EEFF-ABCD-EFAB-CDEFABCDEFAB"},
            {"uuid", [] { return Character("{AABBCCDD-EEFF-ABCD-EFAB-CDEFABCDEFAB}", 6); }, "AABBCCDD-EEFF-ABCD-EFAB-CDEFABCDEFAB"},
            {"text", [] { return Character(std::string("a\0b", 3), 1); }, std::string("'a\0b'", 5)},
            {"text", [] { return Character("gr\xC3\xBC\xC3\x9F", 1); }, "'gr\xC3\xBC\xC3\x9F'"},
            {"boolean", [] { TypedValue v(SQL_BIT); v.As<quarn_uint8>() = 1; return v; }, "true"},
            {"tinyint", [] { TypedValue v(SQL_TINYINT); v.As<quarn_int8>() = -128; return v; }, "-128"},
            {"smallint", [] { TypedValue v(SQL_SMALLINT); v.As<quarn_int16>() = 32767; return v; }, "32767"},
            {"bigint", [] { TypedValue v(SQL_BIGINT); v.As<quarn_int64>() = -9223372036854775807LL - 1; return v; }, "-9223372036854775808"},
            {"float", [] { TypedValue v(SQL_REAL); v.As<float>() = 0.5f; return v; }, "0.5"},
            {"double", [] { TypedValue v(SQL_DOUBLE); v.As<double>() = -2.25; return v; }, "-2.25"},
            {"blob", [] { TypedValue v(SQL_VARBINARY, 10); v.m_data->SetLength(2); memcpy(v.m_data->GetBuffer(), "\x01\xFF", 2); return v; }, "0x01FF"},
        };

        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdw_types");
        int n = 0;
        for (const StoredCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_type) + " case " + std::to_string(n));
            // The column type differs from case to case, so each case gets its own table, t0, t1
            // and so on. The number in the name is the one in the trace message above, as n only
            // advances here.
            TwoColumnTable table(client, keyspace.m_name, "t" + std::to_string(n++), c.m_type);
            // The constructor has already prepared the INSERT without this setting, so it can only
            // take effect when the row is bound.
            table.m_records[1].m_disableDecimalPadding = c.m_disablePadding;
            TypedValue value = c.m_value();
            table.Write(1, value.m_data.Get());
            EXPECT_EQ(c.m_stored, table.Read(1));
        }
    }

    TEST_F(WriteStatementTest, NullsAreWrittenAndUnflaggedFieldsStayUnset)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdw_nulls");
        TwoColumnTable table(client, keyspace.m_name, "t", "text");
        TypedValue text = Character("kept", 1);
        // A real value is stored first. Reading NULL afterwards then proves that the null replaced
        // it and was not just skipped as an unset column.
        table.Write(1, text.m_data.Get());
        TypedValue null(SQL_VARCHAR, 10);
        null.m_data->SetNull(true);
        table.Write(1, null.m_data.Get());
        EXPECT_EQ("NULL", table.Read(1));

        // No written column binds nothing: the server refuses the unset key.
        table.m_client->BindParametersOnNewStatement({0, 0}, {}, {table.m_id.m_data.Get(), text.m_data.Get()},
                                                     table.m_records, table.m_context);
        // A statement exists although nothing was bound to it, so the binding itself does not
        // fail. The error comes from the server on execution.
        EXPECT_TRUE(table.m_context.m_statement);
        EXPECT_EQ("COExecutionFailed",
                  ErrorKeyOf([&] { table.m_client->ExecutePreparedStatement(table.m_context, false); }));

        // A user-defined type given field by field: the unflagged field whose
        // stored value was not read back is left out of the value.
        client.Run("CREATE TYPE \"" + keyspace.m_name + "\".address (street text, zip int)");
        client.Run("CREATE TABLE \"" + keyspace.m_name + "\".homes (id int PRIMARY KEY, addr address)");
        SourceColumnRecord addr;
        addr.m_columnName = "addr";
        // One record covers two result columns: street is column 1 and zip is column 2, after id
        // in column 0. Two records therefore go with three flags and three row values.
        addr.m_columnIndices = {1, 2};
        addr.m_keyspace = keyspace.m_name;
        addr.m_isUserDefinedType = true;
        addr.m_typeName = "address";
        // Names and types are matched by position, so both lists have to follow the order of the
        // column indices.
        addr.m_fieldNames = {"street", "zip"};
        addr.m_fieldTypes = {CASS_VALUE_TYPE_TEXT, CASS_VALUE_TYPE_INT};
        addr.m_valueType = CASS_VALUE_TYPE_UDT;
        std::vector<SourceColumnRecord> records = {PlainRecord("id", 0, CASS_VALUE_TYPE_INT), addr};
        StatementContext context;
        context.m_session = client->GetSession();
        // The address type was created after the client had connected, so the schema is read again
        // before a bind has to find the type by its name.
        client->RefreshSchemas();
        client->PrepareUpsertOperation(quarn_wstring(keyspace.m_name), u"homes", {1, 1, 1}, records, context, false);

        TypedValue id(SQL_INTEGER);
        TypedValue street = Character("Main St", 1);
        TypedValue zip(SQL_INTEGER);
        zip.As<quarn_int32>() = 12345;
        // The row is built once and holds pointers. The changed id reaches each later bind through
        // the same entry.
        const std::vector<SqlData*> row = {id.m_data.Get(), street.m_data.Get(), zip.m_data.Get()};
        // m_written flags the columns that are written and m_completed those whose stored value
        // was read back. An unflagged field is still sent if it was read back. Both lists are
        // indexed by result column, so zip has index 2.
        struct UdtCase
        {
            std::vector<quarn_uint8> m_written;
            std::vector<quarn_uint8> m_completed;
            const char* m_stored;
        };
        // In the second case zip has 0 in both lists and is left out, so it reads as null. In the
        // fourth case m_completed ends before index 2 and zip is stored as 12345: a column beyond
        // the end of that list counts as read back. The same holds for the empty list of the first
        // case.
        const UdtCase cases[] = {
            {{1, 1, 1}, {}, "{street: 'Main St', zip: 12345}"},
            {{1, 1, 0}, {0, 1, 0}, "{street: 'Main St', zip: null}"},
            {{1, 0, 1}, {0, 0}, "{street: null, zip: 12345}"},
            {{1, 1, 0}, {0, 1}, "{street: 'Main St', zip: 12345}"},
        };
        for (const UdtCase& c : cases)
        {
            // Each case writes a row with a new key, so a field that was left out cannot show what
            // an earlier case stored.
            id.As<quarn_int32>() += 1;
            client->BindParametersOnNewStatement(c.m_written, c.m_completed, row, records, context);
            client->ExecutePreparedStatement(context, false);
            auto result = client.Run("SELECT addr FROM \"" + keyspace.m_name + "\".homes WHERE id = " +
                                     std::to_string(id.As<quarn_int32>()));
            quarn_string text;
            const CassValue* value = cass_row_get_column(FirstRow(*result), 0);
            CODataConverter::ConvertCassValueToString(cass_value_type(value), value, text);
            EXPECT_EQ(std::string(c.m_stored), text);
        }
    }

    TEST_F(WriteStatementTest, RefusedValuesFailInsteadOfStayingUnbound)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdw_refused");
        TwoColumnTable table(client, keyspace.m_name, "t", "text");

        struct RefusedCase
        {
            const char* m_what;
            std::function<TypedValue()> m_value;
            const char* m_key;
            std::vector<std::string> m_parameters;
        };
        // All cases bind to the same text column, and apart from the first the refusal comes from
        // the value's own type or content. The 66 colons come back as 65 because the message cuts
        // a long text there. 1E140 is short as text but stands for a 1 with 140 zeros, which makes
        // 141 digits.
        const RefusedCase cases[] = {
            // The library takes no integer for a text marker: before the
            // mend the row was written without its value.
            {"integer into text", [] { TypedValue v(SQL_INTEGER); v.As<quarn_int32>() = 7; return v; }, "COConvertFailed", {}},
            // Text that is no address is no inet value (22018), named in the
            // message as far as an address's text reaches.
            {"host name as inet", [] { return Character("localhost", 3); }, "COInvalidInetText", {"localhost"}},
            {"long IPv6 text", [] { return Character(std::string(66, ':'), 3); }, "COInvalidInetText", {std::string(65, ':')}},
            {"interval", [] { return TypedValue(SQL_INTERVAL_DAY); }, "COConvertFailed", {std::to_string(SQL_INTERVAL_DAY), "Unmatched SQL type"}},
            {"type index 13", [] { return Character("x", 13); }, "COUnsupportedType", {"13"}},
            {"bad uuid", [] { return Character("not-a-uuid", 6); }, "InvalidGuidValue", {}},
            // Past the engine's 134 digits (here by its exponent) a value
            // is out of range, the state of every other path.
            {"141 digits", [] { return Decimal("1E140"); }, "NumericValOutOfRange", {}},
            // A varint holds whole numbers: a fraction is refused (22001),
            // never cut.
            {"varint with a fraction", [] { TypedValue v(SQL_NUMERIC); v.As<TDWExactNumericType>() = TDWExactNumericType("12.9", 4, true); return v; }, "StrRightTruncErr", {}},
        };
        for (const RefusedCase& c : cases)
        {
            SCOPED_TRACE(c.m_what);
            TypedValue value = c.m_value();
            // A lambda because the refusal is provoked once for its key and once more for its
            // parameters.
            const auto bind = [&] { table.Bind(1, value.m_data.Get()); };
            EXPECT_EQ(c.m_key, ErrorKeyOf(bind));
            // An empty list in the table means that the parameters are not checked, not that the
            // error has none.
            if (!c.m_parameters.empty())
            {
                EXPECT_EQ(c.m_parameters, ErrorParametersOf(bind));
            }
        }
        // Row 1 was the key of each refused bind and must not exist, since a refused value may not
        // leave a partial row behind.
        EXPECT_EQ("<no row>", table.Read(1));

        // Up to the engine's 134 digits a value is written whole, fraction
        // digits or not.
        TwoColumnTable decimals(client, keyspace.m_name, "d", "decimal");
        // The first two have more than a hundred digits on one side or the other of the point mix.
        // The last two use the limit exactly: 134 digits without a fraction, and 133 digits with
        // one more after the point.
        const std::string held[] = {"0." + std::string(101, '1'), std::string(99, '9') + ".99",
                                    "-" + std::string(134, '7'), std::string(133, '1') + ".5"};
        quarn_int32 row = 0;
        for (const std::string& text : held)
        {
            TypedValue value = Decimal(text.c_str());
            // The row number is raised before each write, so the four values go to rows 1 to 4 and
            // each is read back from its own row.
            decimals.Write(++row, value.m_data.Get());
            EXPECT_EQ(text, decimals.Read(row));
        }
    }

    TEST_F(WriteStatementTest, UserDefinedTypesNeedTheirTypeAndPlainFieldTexts)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdw_udt");
        client.Run("CREATE TYPE \"" + keyspace.m_name + "\".tagged (name text, tags frozen<list<text>>)");
        client.Run("CREATE TABLE \"" + keyspace.m_name + "\".items (id int PRIMARY KEY, t tagged)");
        // Both the type and the table are new, so the schema is read again before the client
        // prepares and binds against them.
        client->RefreshSchemas();
        SourceColumnRecord tagged;
        tagged.m_columnName = "t";
        tagged.m_columnIndices = {1, 2};
        tagged.m_keyspace = keyspace.m_name;
        tagged.m_isUserDefinedType = true;
        tagged.m_typeName = "tagged";
        tagged.m_fieldNames = {"name", "tags"};
        // The second field is a list, while the value given for it below is a character value.
        // That pairing is what the bind has to refuse.
        tagged.m_fieldTypes = {CASS_VALUE_TYPE_TEXT, CASS_VALUE_TYPE_LIST};
        tagged.m_valueType = CASS_VALUE_TYPE_UDT;
        std::vector<SourceColumnRecord> records = {PlainRecord("id", 0, CASS_VALUE_TYPE_INT), tagged};
        StatementContext context;
        context.m_session = client->GetSession();
        client->PrepareUpsertOperation(quarn_wstring(keyspace.m_name), u"items", {1, 1, 1}, records, context, false);

        TypedValue id(SQL_INTEGER);
        TypedValue name = Character("n", 1);
        TypedValue tags = Character("['a']", 1);
        // A field of a collection type given as text needs the literal
        // parser; it is refused rather than written wrongly.
        EXPECT_EQ("COInvalidCustomerInput", ErrorKeyOf([&] {
                      client->BindParametersOnNewStatement({1, 1, 1}, {}, {id.m_data.Get(), name.m_data.Get(), tags.m_data.Get()},
                                                           records, context);
                  }));
        // tags is unflagged and its entry in the second list is 0, so the field is left out and
        // its null pointer in the row is not needed. The same records and prepared statement work
        // again after the refused bind.
        client->BindParametersOnNewStatement({1, 1, 0}, {0, 1, 0}, {id.m_data.Get(), name.m_data.Get(), nullptr},
                                             records, context);
        client->ExecutePreparedStatement(context, false);

        // The INSERT stays prepared and only the record changes, so the failure below comes from
        // looking up the type during the bind. The error names the type that was not found.
        records[1].m_typeName = "missing";
        EXPECT_EQ(std::vector<std::string>{"missing"}, ErrorParametersOf([&] {
                      client->BindParametersOnNewStatement({1, 1, 0}, {}, {id.m_data.Get(), name.m_data.Get(), nullptr},
                                                           records, context);
                  }));
        EXPECT_EQ("COUDTTypeNotFound", ErrorKeyOf([&] {
                      client->BindParametersOnNewStatement({1, 1, 0}, {}, {id.m_data.Get(), name.m_data.Get(), nullptr},
                                                           records, context);
                  }));
    }

    TEST_F(WriteStatementTest, UpsertAndDeleteTextsQuoteTheirNames)
    {
        // The caller passes the names OrderId and Orders in both rounds. With case sensitivity on
        // they have to reach Cassandra as written, and with it off as orderid and orders.
        for (const bool caseSensitive : {true, false})
        {
            SCOPED_TRACE(caseSensitive ? "case-sensitive" : "lower-cased");
            COConnectionSettings settings = PlainSettings();
            settings.EnableCaseSensitive = caseSensitive;
            ConnectedClient client(settings);
            ScratchKeyspace keyspace(client, caseSensitive ? "cdw_Quoted" : "cdw_lower");
            // The plain queries of this test need the spelling that matches the table of the
            // round, with quotes only where upper case has to survive.
            const std::string table = caseSensitive ? "\"Orders\"" : "orders";
            client.Run("CREATE TABLE \"" + keyspace.m_name + "\"." + table +
                       " (\"OrderId\" int, line int, note text, PRIMARY KEY (\"OrderId\", line))");
            if (!caseSensitive)
            {
                // The table is created with the mixed-case column in both rounds, and the second
                // one renames it. Cassandra allows renaming only for primary key columns, which
                // OrderId is.
                client.Run("ALTER TABLE \"" + keyspace.m_name + "\".orders RENAME \"OrderId\" TO orderid");
            }
            std::vector<SourceColumnRecord> records = {PlainRecord("OrderId", 0, CASS_VALUE_TYPE_INT),
                                                       PlainRecord("line", 1, CASS_VALUE_TYPE_INT),
                                                       PlainRecord("note", 2, CASS_VALUE_TYPE_TEXT)};
            StatementContext context;
            context.m_session = client->GetSession();
            client->PrepareUpsertOperation(quarn_wstring(keyspace.m_name), u"Orders", {1, 1, 1}, records, context,
                                           false);
            // One marker for each flagged column, so the INSERT has three and the DELETE further
            // down only two.
            EXPECT_EQ(3, context.m_parameterCount);
            TypedValue order(SQL_INTEGER), line(SQL_INTEGER);
            TypedValue note = Character("n", 1);
            order.As<quarn_int32>() = 9;
            for (quarn_int32 l : {1, 2})
            {
                // Both rows share the partition key 9 and differ in the clustering column line. A
                // delete that left line out of its condition would remove both.
                line.As<quarn_int32>() = l;
                client->BindParametersOnNewStatement({1, 1, 1}, {}, {order.m_data.Get(), line.m_data.Get(), note.m_data.Get()},
                                                     records, context);
                client->ExecutePreparedStatement(context, false);
            }
            const std::string count = "SELECT COUNT(*) FROM \"" + keyspace.m_name + "\"." + table;
            cass_int64_t rows = 0;
            // The result returned by Run lives only until the end of this statement, so the count
            // is copied out within it.
            cass_value_get_int64(cass_row_get_column(FirstRow(*client.Run(count)), 0), &rows);
            EXPECT_EQ(2, rows);

            // Only the two key columns are flagged. note must not appear in the condition, as
            // Cassandra deletes by key, and its place in the row below can hold a null pointer.
            client->PrepareDeleteOperation(quarn_wstring(keyspace.m_name), u"Orders", {1, 1, 0}, records, context);
            EXPECT_EQ(2, context.m_parameterCount);
            line.As<quarn_int32>() = 1;
            client->BindParametersOnNewStatement({1, 1, 0}, {}, {order.m_data.Get(), line.m_data.Get(), nullptr},
                                                 records, context);
            client->ExecutePreparedStatement(context, false);
            cass_value_get_int64(cass_row_get_column(FirstRow(*client.Run(count)), 0), &rows);
            EXPECT_EQ(1, rows);
        }
    }

    TEST_F(WriteStatementTest, TextsCassandraRefusesFailTheirPreparation)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdw_prepare");
        // A counter column can only be changed by UPDATE, so this table makes Cassandra refuse an
        // otherwise well-formed INSERT.
        client.Run("CREATE TABLE \"" + keyspace.m_name + "\".hits (id int PRIMARY KEY, n counter)");
        std::vector<SourceColumnRecord> records = {PlainRecord("id", 0, CASS_VALUE_TYPE_INT),
                                                   PlainRecord("n", 1, CASS_VALUE_TYPE_COUNTER)};
        StatementContext context;
        context.m_session = client->GetSession();
        const quarn_wstring ks(keyspace.m_name);
        // Counter tables take no INSERT; no flagged column leaves empty lists.
        EXPECT_EQ("COExecutionFailed",
                  ErrorKeyOf([&] { client->PrepareUpsertOperation(ks, u"hits", {1, 1}, records, context, false); }));
        // The failed preparation must not leave a prepared statement in the context, where a later
        // bind could pick it up.
        EXPECT_FALSE(context.m_prepared);
        EXPECT_EQ("COExecutionFailed",
                  ErrorKeyOf([&] { client->PrepareUpsertOperation(ks, u"hits", {0, 0}, records, context, false); }));
        // With no key column flagged the DELETE has no condition to name a row. Its failure is
        // reported under another key than that of the INSERT.
        EXPECT_EQ("COPrepareFailed",
                  ErrorKeyOf([&] { client->PrepareDeleteOperation(ks, u"hits", {0, 0}, records, context); }));
    }

    // Rows (id, v) written through a batch or the insertion threads.
    struct QueuedWrites
    {
        QueuedWrites(ConnectedClient& io_client, const std::string& in_keyspace) :
            m_client(io_client), m_keyspace(in_keyspace)
        {
            // IF NOT EXISTS would also accept a table with rows in it. A test that counts rows
            // therefore starts from a new keyspace or drops the table first.
            m_client.Run("CREATE TABLE IF NOT EXISTS \"" + m_keyspace + "\".q (id int PRIMARY KEY, v int)");
            m_records = {PlainRecord("id", 0, CASS_VALUE_TYPE_INT), PlainRecord("v", 1, CASS_VALUE_TYPE_INT)};
            m_context.m_session = m_client->GetSession();
            m_client->PrepareUpsertOperation(quarn_wstring(m_keyspace), u"q", {1, 1}, m_records, m_context, false);
        }

        // With in_dropKey the key stays unbound, which the server refuses.
        void Add(quarn_int32 in_id, bool in_async, bool in_dropKey = false)
        {
            m_id.As<quarn_int32>() = in_id;
            // The value is derived from the key, so id 7 gets 70. The two members are reused for
            // each row.
            m_value.As<quarn_int32>() = in_id * 10;
            m_client->BindParametersOnNewStatement({static_cast<quarn_uint8>(in_dropKey ? 0 : 1), 1}, {},
                                                   {m_id.m_data.Get(), m_value.m_data.Get()}, m_records, m_context);
            if (in_dropKey)
            {
                // The row's key is left unset: the server refuses the write.
                m_context.m_statement.Reset(cass_prepared_bind(m_context.m_prepared.Get()));
                // A fresh statement replaces the one bound above, and only marker 1, the column v,
                // gets a value. Marker 0 is the id, which follows the order of the records in the
                // INSERT.
                cass_statement_bind_int32(m_context.m_statement.Get(), 1, 1);
            }
            if (in_async)
            {
                // Queues the current statement without sending it. It goes out when the test
                // executes the batch or flushes the asynchronous queue.
                m_client->AddCurrentStatementToAsync(m_context);
            }
            else
            {
                m_client->AddCurrentStatementToBatch(m_context);
            }
        }

        cass_int64_t Count()
        {
            cass_int64_t rows = 0;
            // Counts through a separate plain query, so the result shows what the server holds and
            // not what the client believes it sent.
            auto result = m_client.Run("SELECT COUNT(*) FROM \"" + m_keyspace + "\".q");
            cass_value_get_int64(cass_row_get_column(FirstRow(*result), 0), &rows);
            return rows;
        }

        ConnectedClient& m_client;
        std::string m_keyspace;
        std::vector<SourceColumnRecord> m_records;
        StatementContext m_context;
        TypedValue m_id{SQL_INTEGER};
        TypedValue m_value{SQL_INTEGER};
    };

    TEST_F(WriteStatementTest, BatchesSendTheirStatementsAsOneRequest)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cdw_batch");
        QueuedWrites writes(client, keyspace.m_name);
        // No StartBatch: the first statement opens one.
        for (quarn_int32 id = 0; id < 5000; ++id)
        {
            writes.Add(id, false);
        }
        EXPECT_EQ(5000u, writes.m_context.m_batchStatements.size());
        // The batch has taken over the current statement and left the context without one, so the
        // next Add starts with a new statement.
        EXPECT_FALSE(writes.m_context.m_statement);
        client->ExecuteCurrentBatch(writes.m_context);
        EXPECT_EQ(5000, writes.Count());

        // A batch fails as one: the good statement beside the refused one is
        // not written either.
        client->StartBatch(writes.m_context);
        // The 5000 statements already sent must be gone from the list, or the next batch would
        // send them again together with the new ones.
        EXPECT_TRUE(writes.m_context.m_batchStatements.empty());
        writes.Add(6000, false);
        writes.Add(6001, false, true);
        EXPECT_EQ("COExecutionFailed", ErrorKeyOf([&] { client->ExecuteCurrentBatch(writes.m_context); }));
        // Row 6000 was valid by itself, so a count of 5001 would mean that the batch had been sent
        // in parts.
        EXPECT_EQ(5000, writes.Count());
    }

    TEST_F(WriteStatementTest, CounterBatchesFollowTheBatchType)
    {
        COConnectionSettings settings = PlainSettings();
        // Cassandra accepts counter updates only in a batch of the counter type, so the setting
        // has to reach the request for the batch below to succeed.
        settings.BatchType = CASS_BATCH_TYPE_COUNTER;
        ConnectedClient client(settings);
        ScratchKeyspace keyspace(client, "cdw_counter");
        client.Run("CREATE TABLE \"" + keyspace.m_name + "\".hits (id int PRIMARY KEY, n counter)");
        StatementContext context;
        context.m_session = client->GetSession();
        client->PrepareStatement("UPDATE \"" + keyspace.m_name + "\".hits SET n = n + 1 WHERE id = 1", context);
        for (int i = 0; i < 3; ++i)
        {
            // The UPDATE has no markers, so nothing needs binding. Each round still needs a
            // statement of its own because adding it to the batch takes the current one.
            context.m_statement.Reset(cass_prepared_bind(context.m_prepared.Get()));
            client->AddCurrentStatementToBatch(context);
        }
        client->ExecuteCurrentBatch(context);
        auto result = client.Run("SELECT n FROM \"" + keyspace.m_name + "\".hits WHERE id = 1");
        cass_int64_t n = 0;
        cass_value_get_int64(cass_row_get_column(FirstRow(*result), 0), &n);
        // A counter starts from zero, so 3 shows that the three identical statements were each
        // applied and none was merged or sent twice.
        EXPECT_EQ(3, n);
    }

    TEST_F(WriteStatementTest, InsertionThreadsSplitTheQueueAndWriteEveryRow)
    {
        // m_window is the number of requests a thread may have open at a time. m_ranges lists the
        // first and last queue index of each thread, both included.
        struct AsyncCase
        {
            quarn_uint32 m_rows;
            quarn_uint32 m_threads;
            quarn_uint32 m_window;
            std::vector<std::pair<quarn_uint32, quarn_uint32>> m_ranges;
        };
        // Rows are divided evenly and the first threads take what is left over: 10 rows on 3
        // threads give 4, 3 and 3. With 5 rows and 8 threads only five ranges exist, with one row
        // each. In the case of 7 rows the first thread has 4 of them and a window of 3, so it
        // needs more than one window.
        const AsyncCase cases[] = {
            {250, 2, 100, {{0, 124}, {125, 249}}},
            {5, 8, 100, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
            {7, 2, 3, {{0, 3}, {4, 6}}},
            {10, 3, 1, {{0, 3}, {4, 6}, {7, 9}}},
        };
        int round = 0;
        for (const AsyncCase& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.m_rows) + " rows, " + std::to_string(c.m_threads) + " threads");
            // A keyspace of its own each round: the same insert prepared in a
            // keyspace of the name just dropped may meet the node's late
            // eviction of the dropped one (Unprepared).
            ++round;
            COConnectionSettings settings = PlainSettings();
            settings.EnableAsynchronousWrites = true;
            settings.NumInsertQueryThreads = c.m_threads;
            settings.NumConcurrentRequests = c.m_window;
            ConnectedClient client(settings);
            ScratchKeyspace keyspace(client, "cdw_async" + std::to_string(round));
            client.Run("DROP TABLE IF EXISTS \"" + keyspace.m_name + "\".q");
            QueuedWrites writes(client, keyspace.m_name);
            // Comes after the INSERT is prepared and before the first row is queued. It takes the
            // window from the connection settings, which the next line checks.
            client->StartAsync(writes.m_context);
            EXPECT_EQ(c.m_window, writes.m_context.m_requestsPerThread);
            for (quarn_uint32 id = 0; id < c.m_rows; ++id)
            {
                writes.Add(static_cast<quarn_int32>(id), true);
            }
            client->ExecuteCurrentAsyncBatch(writes.m_context);
            EXPECT_EQ(c.m_ranges, writes.m_context.m_threadRanges);
            // The thread count follows the ranges and not the setting, so 8 configured threads
            // become 5 for five rows.
            EXPECT_EQ(c.m_ranges.size(), writes.m_context.m_threadCount);
            EXPECT_EQ(c.m_rows, writes.m_context.m_asyncStatementCount);
            // The flush leaves the statements in the queue. They stay there until ResetAsyncQueue
            // empties it, so a second flush without the reset would send them again.
            EXPECT_EQ(c.m_rows, writes.m_context.m_asyncStatements.size());
            // Counted right after the flush, so the flush may return only when each write has been
            // answered.
            EXPECT_EQ(static_cast<cass_int64_t>(c.m_rows), writes.Count());
            ResetAsyncQueue(writes.m_context);
            EXPECT_TRUE(writes.m_context.m_asyncStatements.empty());
        }
    }

    // A connection with asynchronous writes, four at a time per thread, and
    // a queue of writes into a new table of a scratch keyspace.
    struct AsyncQueue
    {
        // The members are built in the order of their declaration, and the call to Fresh for
        // m_writes already uses m_client and m_keyspace. Moving m_writes before them would use
        // objects that do not exist yet.
        AsyncQueue(quarn_uint32 in_timeoutHandling, const std::string& in_prefix) :
            m_client(Settings(in_timeoutHandling)), m_keyspace(m_client, in_prefix), m_writes(Fresh(), m_keyspace.m_name)
        {
            m_client->StartAsync(m_writes.m_context);
        }

        // Static because it runs to build m_client, before any member of the object exists.
        static COConnectionSettings Settings(quarn_uint32 in_timeoutHandling)
        {
            COConnectionSettings settings = PlainSettings();
            settings.EnableAsynchronousWrites = true;
            settings.AsyncWriteTimeoutHandling = in_timeoutHandling;
            settings.NumConcurrentRequests = 4;
            return settings;
        }

        ConnectedClient& Fresh()
        {
            // Runs before QueuedWrites creates the table, so the row counts of the tests start
            // from zero.
            m_client.Run("DROP TABLE IF EXISTS \"" + m_keyspace.m_name + "\".q");
            return m_client;
        }

        ConnectedClient m_client;
        ScratchKeyspace m_keyspace;
        QueuedWrites m_writes;
    };

    TEST_F(WriteStatementTest, FailedAsynchronousWritesFailTheFlushAfterEveryWriteWasSent)
    {
        // Whatever AsyncWriteTimeoutHandling says, an error other than a
        // write timeout fails the flush; the good writes stay written.
        for (const quarn_uint32 handling : {0u, 1u, 2u})
        {
            SCOPED_TRACE(handling);
            // A keyspace of its own each round: the same text prepared again
            // at once in a keyspace of the name just dropped can meet the
            // node's late eviction of the dropped one's statement.
            AsyncQueue queue(handling, "cdw_asyncfail" + std::to_string(handling));
            ConnectedClient& client = queue.m_client;
            QueuedWrites& writes = queue.m_writes;
            for (quarn_int32 id = 0; id < 20; ++id)
            {
                // Rows 3 and 15 go without their key. The window is four, so there are writes
                // queued well behind the first failure, and they have to be sent all the same.
                writes.Add(id, true, (3 == id) || (15 == id));
            }
            // The flush runs only once and its parameters are kept for the checks below. The queue
            // stays filled after a flush, so another run would send the writes again.
            const auto parameters = ErrorParametersOf([&] { client->ExecuteCurrentAsyncBatch(writes.m_context); });
            // Fatal on a different count, because the next lines read entries 0 and 2 without a
            // further check.
            ASSERT_EQ(3u, parameters.size());
            EXPECT_EQ(std::to_string(CASS_ERROR_SERVER_INVALID_QUERY), parameters[0]);
            EXPECT_EQ("Invalid query", parameters[2]);
            // 20 rows less the two without a key. A smaller count would mean that the flush had
            // stopped at the first error.
            EXPECT_EQ(18, writes.Count());
        }
    }

    TEST_F(WriteStatementTest, ACancelledFlushSendsNoMoreAndEndsAsCancelled)
    {
        // The statement's cancel flag, set before the flush: no window goes
        // out, and the flush ends as cancelled (HY008), not as done.
        AsyncQueue queue(2, "cdw_asynccancel");
        ConnectedClient& client = queue.m_client;
        QueuedWrites& writes = queue.m_writes;
        std::atomic<bool> canceled{true};
        // The context keeps only a pointer to the flag, so the flag has to exist for as long as a
        // flush may look at it.
        writes.m_context.m_canceled = &canceled;
        // Set once and not renewed, so the same deadline covers the cancelled flush and the one
        // after it.
        writes.m_context.m_callDeadline = RequestDeadline::FromNow(30);
        for (quarn_int32 id = 0; id < 20; ++id)
        {
            writes.Add(id, true);
        }
        try
        {
            client->ExecuteCurrentAsyncBatch(writes.m_context);
            // Ends the test at once if no exception came, since the checks that follow assume a
            // queue that was not sent.
            FAIL() << "the cancelled flush succeeded";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(Quarn::Support::DIAG_OPER_CANCELED, e.GetDiagState());
        }
        // The flag was set before the flush began, so not even the first window of four may have
        // reached the server.
        EXPECT_EQ(0, writes.Count());

        // Without the flag the same queue goes out whole, within its timeout.
        canceled = false;
        // The cancelled flush must have kept the queue as it was: nothing is added again here, and
        // all 20 rows arrive.
        client->ExecuteCurrentAsyncBatch(writes.m_context);
        EXPECT_EQ(20, writes.Count());
    }
}
