// The type and field rules that descriptor records share.
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Descriptor/DescriptorHelper.h"
#include "Support/Exceptions/ErrorException.h"

using Quarn::ODBC::DescriptorHelper;
using Quarn::Support::ErrorException;

// Checks the static lookups of DescriptorHelper, which need no descriptor or connection. The first
// test maps concise types to verbose type and subcode, back again, and between the date codes of
// ODBC 2 and 3. The second maps field identifiers to their storage type and log name. Unknown
// subcodes and versions throw, whereas unknown fields get a false result or a fallback name.
TEST(DescriptorHelperTest, VerboseTypesAndSubcodes)
{
    struct Case
    {
        SQLSMALLINT m_concise;
        SQLSMALLINT m_verbose;
        SQLSMALLINT m_code;
    };
    // SQL_TIME has the same number as SQL_INTERVAL, 10, so read as a concise type it must give
    // SQL_DATETIME. Types without a subcode are their own verbose type with code 0, and so is 114.
    for (const Case& c : std::vector<Case>{{SQL_TYPE_DATE, SQL_DATETIME, SQL_CODE_DATE},
                                           {SQL_TIME, SQL_DATETIME, SQL_CODE_TIME},
                                           {SQL_TYPE_TIMESTAMP, SQL_DATETIME, SQL_CODE_TIMESTAMP},
                                           {SQL_INTERVAL_YEAR, SQL_INTERVAL, SQL_CODE_YEAR},
                                           {SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL, SQL_CODE_DAY_TO_SECOND},
                                           {SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL, SQL_CODE_MINUTE_TO_SECOND},
                                           {SQL_INTEGER, SQL_INTEGER, 0},
                                           {SQL_WVARCHAR, SQL_WVARCHAR, 0},
                                           {114, 114, 0}})
    {
        EXPECT_EQ(c.m_verbose, DescriptorHelper::GetVerboseType(c.m_concise)) << c.m_concise;
        EXPECT_EQ(c.m_code, DescriptorHelper::GetDatetimeIntervalCode(c.m_concise)) << c.m_concise;
    }
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, DescriptorHelper::GetDatetimeConciseType(SQL_CODE_TIMESTAMP));
    EXPECT_EQ(SQL_INTERVAL_HOUR_TO_MINUTE, DescriptorHelper::GetIntervalConciseType(SQL_CODE_HOUR_TO_MINUTE));
    // Datetime subcodes run from 1 to 3, so 0 and 4 are the nearest values outside.
    for (const SQLSMALLINT bad : {0, 4})
    {
        EXPECT_THROW(DescriptorHelper::GetDatetimeConciseType(bad), ErrorException) << bad;
    }
    // Interval subcodes run from 1 to 13, so 0 and 14 are the nearest values outside.
    for (const SQLSMALLINT bad : {0, 14})
    {
        EXPECT_THROW(DescriptorHelper::GetIntervalConciseType(bad), ErrorException) << bad;
    }

    // ODBC 2 applications see the old datetime codes, ODBC 3 ones the new.
    EXPECT_EQ(SQL_DATE, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_TYPE_DATE, SQL_OV_ODBC2));
    EXPECT_EQ(SQL_TYPE_TIME, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_TIME, SQL_OV_ODBC3));
    // Version 3.80 gets the same new codes as version 3.
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_TIMESTAMP, SQL_OV_ODBC3_80));
    // Types other than dates and times pass through in either version.
    EXPECT_EQ(SQL_INTEGER, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_INTEGER, SQL_OV_ODBC2));
    // A version that is not known throws, even for a type that would need no change.
    EXPECT_THROW(DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_DATE, 7), ErrorException);
}

TEST(DescriptorHelperTest, FieldWidthsAndNames)
{
    using H = DescriptorHelper;
    struct Case
    {
        SQLSMALLINT m_field;
        H::FieldType m_type;
    };
    for (const Case& c : std::vector<Case>{{SQL_DESC_DATA_PTR, H::FIELD_POINTER},
                                           {SQL_DESC_OCTET_LENGTH_PTR, H::FIELD_POINTER},
                                           {SQL_DESC_NAME, H::FIELD_STRING},
                                           {SQL_DESC_COUNT, H::FIELD_INT16},
                                           {SQL_DESC_NUM_PREC_RADIX, H::FIELD_INT32},
                                           {SQL_DESC_OCTET_LENGTH, H::FIELD_SIGNED_LENGTH},
                                           {SQL_DESC_LENGTH, H::FIELD_UNSIGNED_LENGTH},
                                           {SQL_DESC_ARRAY_SIZE, H::FIELD_UNSIGNED_LENGTH},
                                           {SQL_DESC_BIND_TYPE, H::FIELD_UINT32}})
    {
        // Seeded with FIELD_STRING, so in the rows that expect another type a match shows that the
        // call wrote its answer.
        H::FieldType type = H::FIELD_STRING;
        EXPECT_TRUE(H::GetStandardFieldType(c.m_field, type)) << c.m_field;
        EXPECT_EQ(c.m_type, type) << c.m_field;
    }
    H::FieldType type = H::FIELD_STRING;
    // An unknown field is reported by the return value, not by an exception, so callers have to
    // test it before using the type.
    EXPECT_FALSE(H::GetStandardFieldType(9999, type));
    EXPECT_TRUE(H::IsStringField(SQL_DESC_LABEL));
    EXPECT_FALSE(H::IsStringField(SQL_DESC_DATA_PTR));
    EXPECT_FALSE(H::IsStringField(9999));
    EXPECT_STREQ("SQL_DESC_MINIMUM_SCALE", H::GetFieldLogName(SQL_DESC_MINIMUM_SCALE));
    // The log name is never null here: an unknown field gets a fixed text that can go straight
    // into a log line.
    EXPECT_STREQ("Unknown FieldIdentifier", H::GetFieldLogName(9999));
}
