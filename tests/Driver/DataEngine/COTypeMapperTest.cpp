// Column descriptions of table and result columns: sizes, precision, scale,
// signedness, encodings, names and type codes.
#include "../DriverTestSupport.h"

#include "DataEngine/COTypeMapper.h"
#include "Product/DSProductHelper.h"
#include "cass.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace
{
    using namespace DriverTest;

    // The arguments and the expected description of one column. Some expectations are optional: a
    // length of 0 and a precision or scale of -1 mean that the test does not compare them.
    struct DescribeCase
    {
        quarn_int32 m_cassType;
        quarn_int16 m_sqlType;
        const char* m_typeName;
        quarn_uint32 m_length;
        quarn_int16 m_precision;
        quarn_int16 m_scale;
        // Compared for the numeric SQL types alone; in the other rows the value has no effect.
        bool m_unsigned;
        // Compared for SQL_VARCHAR and SQL_WVARCHAR alone, so ENC_UTF8 in a number's row is just a
        // filler.
        EncodingType m_encoding;
        quarn_int16 m_subcode;
    };

    // The caller passes the SQL type next to the Cassandra type here, so the column must take the
    // given one. That is why uuid can be described as SQL_VARCHAR without setting an ODBC version.
    TEST(COTypeMapperTest, TableColumnsByTheirSqlAndCassandraTypes)
    {
        InstallFactories();
        COConnectionSettings settings;
        // The settings get distinct values so that a mix-up is visible: text, ascii and the
        // collections expect 1000, blobs 2000 and the decimal a scale of 4. The inet and uuid rows
        // expect 65 and 38, which shows that their lengths ignore StringColumnLength.
        settings.StringColumnLength = 1000;
        settings.BinaryColumnLength = 2000;
        settings.DecimalColumnScale = 4;
        const DescribeCase cases[] = {
            {CASS_VALUE_TYPE_INET, SQL_VARCHAR, "inet", 65, -1, -1, false, ENC_US_ASCII, 3},
            {CASS_VALUE_TYPE_UUID, SQL_VARCHAR, "uuid", 38, -1, -1, false, ENC_US_ASCII, 6},
            {CASS_VALUE_TYPE_TIMEUUID, SQL_VARCHAR, "timeuuid", 38, -1, -1, false, ENC_US_ASCII, 7},
            {CASS_VALUE_TYPE_ASCII, SQL_VARCHAR, "ascii", 1000, -1, -1, false, ENC_US_ASCII, 0},
            {CASS_VALUE_TYPE_TEXT, SQL_WVARCHAR, "text", 1000, -1, -1, false, ENC_UTF8, 1},
            {CASS_VALUE_TYPE_LIST, SQL_VARCHAR, "list", 1000, -1, -1, false, ENC_UTF8, 8},
            {CASS_VALUE_TYPE_UDT, SQL_VARCHAR, "udt", 1000, -1, -1, false, ENC_UTF8, 11},
            {CASS_VALUE_TYPE_BLOB, SQL_VARBINARY, "blob", 2000, -1, -1, false, ENC_UTF8, 0},
            {CASS_VALUE_TYPE_DECIMAL, SQL_DECIMAL, "decimal", 0, 38, 4, true, ENC_UTF8, 0},
            {CASS_VALUE_TYPE_VARINT, SQL_NUMERIC, "varint", 0, 38, -1, false, ENC_UTF8, 0},
            {CASS_VALUE_TYPE_TIME, SQL_TYPE_TIME, "time", 0, 9, -1, false, ENC_UTF8, 0},
            {CASS_VALUE_TYPE_COUNTER, SQL_BIGINT, "counter", 0, -1, -1, false, ENC_UTF8, 5},
            {CASS_VALUE_TYPE_TINY_INT, SQL_TINYINT, "tinyint", 0, -1, -1, false, ENC_UTF8, 0},
        };
        for (const DescribeCase& c : cases)
        {
            AutoPtr<Quarn::DSI::DSIResultSetColumn> column;
            COTypeMapper::CreateTableColumn(column, u"Cassandra", u"ks", u"t", u"col", settings, c.m_cassType,
                                            c.m_sqlType, SQL_NO_NULLS);
            SqlTypeMetadata* metadata = column->GetMetadata();
            EXPECT_EQ(c.m_sqlType, metadata->GetSqlType()) << c.m_typeName;
            EXPECT_EQ(quarn_wstring(c.m_typeName), metadata->GetTypeName());
            EXPECT_EQ(quarn_wstring(c.m_typeName), metadata->GetLocalTypeName());
            // The Cassandra type travels in the custom type code, which keeps apart columns of one
            // SQL type, such as inet and ascii under SQL_VARCHAR.
            EXPECT_EQ(c.m_cassType, metadata->GetCustomTypeCode()) << c.m_typeName;
            // A subcode of 0 does not identify a type by itself: ascii has it, and so do types
            // such as blob and decimal.
            EXPECT_EQ(c.m_subcode, metadata->GetCustomTypeSubcode()) << c.m_typeName;
            // Signedness means something for numbers only; the factory calls
            // every other type unsigned.
            const bool numeric = (SQL_DECIMAL == c.m_sqlType) || (SQL_NUMERIC == c.m_sqlType) ||
                                 (SQL_BIGINT == c.m_sqlType) || (SQL_TINYINT == c.m_sqlType);
            if (numeric)
            {
                EXPECT_EQ(c.m_unsigned, metadata->IsUnsigned()) << c.m_typeName;
            }
            // The length is held in two places, the type metadata and the column metadata, and
            // both must agree.
            if (0 != c.m_length)
            {
                EXPECT_EQ(c.m_length, metadata->GetLengthOrIntervalPrecision()) << c.m_typeName;
                EXPECT_EQ(c.m_length, column->GetColumnMetadata()->m_columnLength) << c.m_typeName;
            }
            // The encoding follows the Cassandra type and not the SQL type: ascii and list are
            // both SQL_VARCHAR here, yet one is US-ASCII and the other UTF-8.
            if ((SQL_VARCHAR == c.m_sqlType) || (SQL_WVARCHAR == c.m_sqlType))
            {
                EXPECT_EQ(c.m_encoding, metadata->GetEncoding()) << c.m_typeName;
            }
            // Checks the 38 digits of decimal and varint and the nine fraction digits of time.
            if (c.m_precision >= 0)
            {
                EXPECT_EQ(c.m_precision, metadata->GetPrecision()) << c.m_typeName;
            }
            if (c.m_scale >= 0)
            {
                EXPECT_EQ(c.m_scale, metadata->GetScale()) << c.m_typeName;
            }
            EXPECT_EQ(SQL_NO_NULLS, column->IsNullable());
            quarn_wstring label;
            column->GetLabel(label);
            EXPECT_EQ(quarn_wstring(u"col"), label);
            EXPECT_FALSE(column->IsUnnamed());
        }
    }

    // A type without a name must fail when the column is created, even though the SQL type passed
    // along is an ordinary one. The error's single parameter tells the user which type it was.
    TEST(COTypeMapperTest, TypesWithoutANameAreRefused)
    {
        InstallFactories();
        COConnectionSettings settings;
        // Two real Cassandra types and 999, which is none, so unknown codes are seen to take the
        // same path.
        for (quarn_int32 type : {static_cast<quarn_int32>(CASS_VALUE_TYPE_DURATION),
                                 static_cast<quarn_int32>(CASS_VALUE_TYPE_CUSTOM), 999})
        {
            AutoPtr<Quarn::DSI::DSIResultSetColumn> column;
            // The duration is named in words, a type without a name by its code.
            const std::string named = (CASS_VALUE_TYPE_DURATION == type) ? "duration" : std::to_string(type);
            EXPECT_EQ(std::vector<std::string>{named}, ErrorParametersOf([&] {
                          COTypeMapper::CreateTableColumn(column, u"Cassandra", u"ks", u"t", u"c", settings, type,
                                                          SQL_VARCHAR, SQL_NULLABLE);
                      }));
            // HasTypeName lets a caller find out beforehand, without raising the error, whether a
            // column can be created.
            EXPECT_FALSE(COTypeMapper::HasTypeName(type));
        }
        // The counterparts that succeed: a collection-like type has a name, and a type outside the
        // shared list gets subcode 0 instead of an error.
        EXPECT_EQ("udt", COTypeMapper::GetTypeName(CASS_VALUE_TYPE_UDT));
        EXPECT_EQ(0, COTypeMapper::GetSubcodeForCassType(CASS_VALUE_TYPE_INT));
    }

    TEST(COTypeMapperTest, SubcodesNamesAndCassandraTypesMapBothWays)
    {
        // The order is part of the test, because an entry's position is its expected subcode:
        // ascii 0, inet 3, counter 5, timeuuid 7, tuple 12. Applications see these numbers in the
        // type listing, so a new entry belongs at the end; one placed in the middle would shift
        // all that follow.
        const std::pair<const char*, quarn_int32> shared[] = {
            {"ascii", CASS_VALUE_TYPE_ASCII},   {"text", CASS_VALUE_TYPE_TEXT},     {"varchar", CASS_VALUE_TYPE_VARCHAR},
            {"inet", CASS_VALUE_TYPE_INET},     {"bigint", CASS_VALUE_TYPE_BIGINT}, {"counter", CASS_VALUE_TYPE_COUNTER},
            {"uuid", CASS_VALUE_TYPE_UUID},     {"timeuuid", CASS_VALUE_TYPE_TIMEUUID}, {"list", CASS_VALUE_TYPE_LIST},
            {"map", CASS_VALUE_TYPE_MAP},       {"set", CASS_VALUE_TYPE_SET},       {"udt", CASS_VALUE_TYPE_UDT},
            {"tuple", CASS_VALUE_TYPE_TUPLE},
        };
        quarn_int16 expected = 0;
        for (const auto& c : shared)
        {
            // Checks the name, the Cassandra type and the way back from the subcode in one round,
            // so the three mappings cannot drift apart.
            EXPECT_EQ(expected, COTypeMapper::GetSubcodeForTypeName(c.first)) << c.first;
            EXPECT_EQ(expected, COTypeMapper::GetSubcodeForCassType(c.second)) << c.first;
            EXPECT_EQ(c.second, COTypeMapper::GetCassTypeForSubcode(expected)) << c.first;
            ++expected;
        }
        // The lookup by name refuses a type that has no shared subcode, whereas the lookup by
        // Cassandra type answers 0 for the same int.
        EXPECT_EQ(std::vector<std::string>{"int"}, ErrorParametersOf([] { COTypeMapper::GetSubcodeForTypeName("int"); }));
        // The valid subcodes run from 0 to 12, so 13 and -1 are the nearest values outside on
        // either side.
        EXPECT_EQ(std::vector<std::string>{"13"}, ErrorParametersOf([] { COTypeMapper::GetCassTypeForSubcode(13); }));
        EXPECT_EQ(std::vector<std::string>{"-1"}, ErrorParametersOf([] { COTypeMapper::GetCassTypeForSubcode(-1); }));
    }

    // Unlike CreateTableColumn, CreateResultColumn is given no SQL type and has to derive it from
    // the Cassandra type and the settings.
    TEST(COTypeMapperTest, ResultColumnsTakeTheirSqlTypeFromTheApplicationsOdbcVersion)
    {
        InstallFactories();
        struct ResultCase
        {
            quarn_int32 m_cassType;
            quarn_uint32 m_odbcVersion;
            quarn_int16 m_sqlType;
            quarn_uint32 m_length; // 0: not checked
        };
        // The uuid and date rows appear for both versions, so the version is the single cause of
        // their different SQL types. A uuid is SQL_GUID for version 3 and a 38-character
        // SQL_VARCHAR for version 2.
        const ResultCase cases[] = {
            {CASS_VALUE_TYPE_INET, 3, SQL_VARCHAR, 65},       {CASS_VALUE_TYPE_UUID, 3, SQL_GUID, 0},
            {CASS_VALUE_TYPE_UUID, 2, SQL_VARCHAR, 38},       {CASS_VALUE_TYPE_TIMEUUID, 2, SQL_VARCHAR, 38},
            {CASS_VALUE_TYPE_TEXT, 3, SQL_WVARCHAR, 4000},    {CASS_VALUE_TYPE_BLOB, 3, SQL_LONGVARBINARY, 4000},
            {CASS_VALUE_TYPE_DATE, 2, SQL_DATE, 0},           {CASS_VALUE_TYPE_DATE, 3, SQL_TYPE_DATE, 0},
            {CASS_VALUE_TYPE_TIMESTAMP, 2, SQL_TIMESTAMP, 0}, {CASS_VALUE_TYPE_TIME, 3, SQL_TYPE_TIME, 0},
            {CASS_VALUE_TYPE_LIST, 3, SQL_WVARCHAR, 4000},
        };
        for (const ResultCase& c : cases)
        {
            // Fresh settings with just the version changed, so the expected 4000 is the default
            // length for text as well as blobs.
            COConnectionSettings settings;
            settings.OdbcVersion = c.m_odbcVersion;
            AutoPtr<Quarn::DSI::DSIResultSetColumn> column;
            COTypeMapper::CreateResultColumn(column, u"Cassandra", u"ks", u"t", u"c", settings, c.m_cassType);
            // Names the version as well as the type, since the same Cassandra type occurs in more
            // than one row.
            const std::string label = std::to_string(c.m_cassType) + "/odbc" + std::to_string(c.m_odbcVersion);
            EXPECT_EQ(c.m_sqlType, column->GetMetadata()->GetSqlType()) << label;
            // The call takes no nullability argument, and every result column in the table is
            // expected to be nullable.
            EXPECT_EQ(SQL_NULLABLE, column->IsNullable()) << label;
            // Columns follow the product's access mode.
            EXPECT_EQ(Quarn::DriverSupport::DSProductHelper::IsReadOnlyAccessMode() ? SQL_ATTR_READONLY : SQL_ATTR_WRITE,
                      column->GetUpdatable())
                << label;
            if (0 != c.m_length)
            {
                EXPECT_EQ(c.m_length, column->GetMetadata()->GetLengthOrIntervalPrecision()) << label;
            }
        }
        // The duration is refused for result columns too, with the same word as its parameter.
        COConnectionSettings settings;
        AutoPtr<Quarn::DSI::DSIResultSetColumn> column;
        EXPECT_EQ(std::vector<std::string>{"duration"}, ErrorParametersOf([&] {
                      COTypeMapper::CreateResultColumn(column, u"Cassandra", u"ks", u"t", u"c", settings,
                                                       CASS_VALUE_TYPE_DURATION);
                  }));
    }
}
