// The SQL type of each Cassandra value type under the connection's settings.
#include "Core/Schema/SchemaGenerator.h"

#include "Core/DSI/COConnectionSettings.h"

#include "cass.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace
{
    using namespace Quarn::ZizedovirIROZ;

    struct SqlTypeCase
    {
        quarn_int32 m_valueType;
        quarn_int32 m_sqlMode;    // QueryMode 2, narrow characters, ODBC 3
        quarn_int32 m_cqlWide;    // QueryMode 1 with UseSqlWVarchar
        quarn_int32 m_odbc2;      // ODBC 2, QueryMode 2
    };

    TEST(SchemaGeneratorTest, SqlTypesFollowTheSettings)
    {
        const SqlTypeCase cases[] = {
            {CASS_VALUE_TYPE_ASCII, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_INET, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_TEXT, SQL_VARCHAR, SQL_WVARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_VARCHAR, SQL_VARCHAR, SQL_WVARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_UDT, SQL_VARCHAR, SQL_WVARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_TUPLE, SQL_VARCHAR, SQL_WVARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_LIST, SQL_VARCHAR, SQL_WVARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_MAP, SQL_VARCHAR, SQL_WVARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_BIGINT, SQL_BIGINT, SQL_BIGINT, SQL_BIGINT},
            {CASS_VALUE_TYPE_COUNTER, SQL_BIGINT, SQL_BIGINT, SQL_BIGINT},
            {CASS_VALUE_TYPE_BLOB, SQL_VARBINARY, SQL_VARBINARY, SQL_VARBINARY},
            {CASS_VALUE_TYPE_BOOLEAN, SQL_BIT, SQL_BIT, SQL_BIT},
            {CASS_VALUE_TYPE_DECIMAL, SQL_DECIMAL, SQL_DECIMAL, SQL_DECIMAL},
            {CASS_VALUE_TYPE_DOUBLE, SQL_DOUBLE, SQL_DOUBLE, SQL_DOUBLE},
            {CASS_VALUE_TYPE_FLOAT, SQL_REAL, SQL_REAL, SQL_REAL},
            {CASS_VALUE_TYPE_INT, SQL_INTEGER, SQL_INTEGER, SQL_INTEGER},
            {CASS_VALUE_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP},
            {CASS_VALUE_TYPE_UUID, SQL_GUID, SQL_GUID, SQL_VARCHAR},
            {CASS_VALUE_TYPE_TIMEUUID, SQL_GUID, SQL_GUID, SQL_VARCHAR},
            {CASS_VALUE_TYPE_VARINT, SQL_NUMERIC, SQL_NUMERIC, SQL_NUMERIC},
            {CASS_VALUE_TYPE_DATE, SQL_TYPE_DATE, SQL_TYPE_DATE, SQL_DATE},
            {CASS_VALUE_TYPE_TIME, SQL_TYPE_TIME, SQL_TYPE_TIME, SQL_TIME},
            {CASS_VALUE_TYPE_SMALL_INT, SQL_SMALLINT, SQL_SMALLINT, SQL_SMALLINT},
            {CASS_VALUE_TYPE_TINY_INT, SQL_TINYINT, SQL_TINYINT, SQL_TINYINT},
            // No mapping: the type stays what it was.
            {CASS_VALUE_TYPE_DURATION, 0, 0, 0},
            {CASS_VALUE_TYPE_CUSTOM, 0, 0, 0},
        };
        COConnectionSettings sql;
        COConnectionSettings cqlWide;
        cqlWide.QueryMode = CO_QUERY_MODE_CQL;
        cqlWide.UseSqlWVarchar = true;
        COConnectionSettings odbc2;
        odbc2.OdbcVersion = 2;
        for (const SqlTypeCase& c : cases)
        {
            quarn_int32 type = 0;
            SchemaGenerator::GetSqlType(c.m_valueType, sql, type);
            EXPECT_EQ(c.m_sqlMode, type) << c.m_valueType;
            type = 0;
            SchemaGenerator::GetSqlType(c.m_valueType, cqlWide, type);
            EXPECT_EQ(c.m_cqlWide, type) << c.m_valueType;
            type = 0;
            SchemaGenerator::GetSqlType(c.m_valueType, odbc2, type);
            EXPECT_EQ(c.m_odbc2, type) << c.m_valueType;
        }
        // Collections in the SQL modes stay narrow even with wide characters.
        COConnectionSettings sqlWide;
        sqlWide.UseSqlWVarchar = true;
        quarn_int32 type = 0;
        SchemaGenerator::GetSqlType(CASS_VALUE_TYPE_SET, sqlWide, type);
        EXPECT_EQ(SQL_VARCHAR, type);
        SchemaGenerator::GetSqlType(CASS_VALUE_TYPE_TEXT, sqlWide, type);
        EXPECT_EQ(SQL_WVARCHAR, type);
    }

    // A column may hold NULL unless it is a key or an element's index, key
    // or value; the fields of a user-defined type element may be NULL, as
    // Cassandra stores {street: 'x', zip: null} in a map of addresses.
    TEST(SchemaGeneratorTest, NullableColumnRecords)
    {
        struct NullableCase
        {
            const char* m_what;
            quarn_int32 m_isKey;
            quarn_int32 m_role;
            bool m_isUdtField;
            bool m_nullable;
            bool m_isNullableKey = false;
        };
        const NullableCase cases[] = {
            {"a regular column", 0, CO_ROLE_PLAIN, false, true},
            {"a key column", 1, CO_ROLE_PLAIN, false, false},
            {"a field of a regular UDT column", 0, CO_ROLE_PLAIN, true, true},
            // A field of a frozen user type may be NULL inside a key.
            {"a field of a UDT key column", 1, CO_ROLE_PLAIN, true, true},
            // A partition with only its static columns has no clustering value.
            {"a clustering column of a table with static columns", 1, CO_ROLE_PLAIN, false, true, true},
            {"an element value", 0, CO_ROLE_ELEMENT_VALUE, false, false},
            {"a list index", 0, CO_ROLE_ELEMENT_INDEX, false, false},
            {"a field of a UDT element", 0, CO_ROLE_ELEMENT_VALUE, true, true},
        };
        for (const NullableCase& c : cases)
        {
            COColumnMetadata column;
            column.m_isKey = c.m_isKey;
            column.m_role = c.m_role;
            column.m_isUdtField = c.m_isUdtField;
            column.m_isNullableKey = c.m_isNullableKey;
            EXPECT_EQ(c.m_nullable, SchemaGenerator::IsNullable(column)) << c.m_what;
        }
    }
}
