// The fixed table of statement attributes: kinds, homes, read-only and
// substitutable members, and the value checks the connection relies on.
#include <gtest/gtest.h>

#include <sqlext.h>

#include "ODBC/Statement/StatementAttributesInfo.h"
#include "Support/AutoPtr.h"

using Quarn::ODBC::StatementAttributesInfo;
using namespace Quarn::Support;

// Each row puts one attribute to four separate lookups, so its kind, home and both flags are
// pinned together. The checks after the loop cover the data store key, the log name and
// identifiers that the table must not claim.
TEST(StatementAttributesInfoTest, KindsHomesAndFlags)
{
    const struct
    {
        SQLINTEGER m_id;
        AttributeType m_type;
        StatementAttributesInfo::Home m_home;
        bool m_readOnly;
        bool m_substitutable;
    } cases[] = {
        {SQL_ATTR_CURSOR_SENSITIVITY, ATTR_UINT_NATIVE, StatementAttributesInfo::HOME_STORED, false, false},
        {SQL_ATTR_QUERY_TIMEOUT, ATTR_UINT_NATIVE, StatementAttributesInfo::HOME_DATA_STORE, false, true},
        {SQL_ATTR_ROW_NUMBER, ATTR_UINT_NATIVE, StatementAttributesInfo::HOME_STORED, true, false},
        {SQL_ATTR_ROW_STATUS_PTR, ATTR_POINTER, StatementAttributesInfo::HOME_DESCRIPTOR_HEADER, false, false},
        {SQL_ATTR_ROW_ARRAY_SIZE, ATTR_UINT_NATIVE, StatementAttributesInfo::HOME_DESCRIPTOR_HEADER, false, true},
        {SQL_ATTR_IMP_PARAM_DESC, ATTR_POINTER, StatementAttributesInfo::HOME_DESCRIPTOR_HANDLE, true, false},
        {SQL_ATTR_METADATA_ID, ATTR_UINT_NATIVE, StatementAttributesInfo::HOME_STORED, false, false},
    };
    for (const auto& c : cases)
    {
        // Every row fails on the same lines, so the trace names the attribute at fault.
        SCOPED_TRACE(c.m_id);
        // Starts as a kind that no row expects: a lookup that returned true without setting it
        // would fail the comparison.
        AttributeType type = ATTR_INT16;
        ASSERT_TRUE(StatementAttributesInfo::GetAttributeType(c.m_id, type));
        EXPECT_EQ(c.m_type, type);
        EXPECT_EQ(c.m_home, StatementAttributesInfo::GetHome(c.m_id));
        EXPECT_EQ(c.m_readOnly, StatementAttributesInfo::IsReadOnly(c.m_id));
        EXPECT_EQ(c.m_substitutable, StatementAttributesInfo::IsSubstitutable(c.m_id));
    }
    // The key starts at 0, so the 2 expected below must come from the lookup. An attribute without
    // a data store key returns false instead.
    quarn_int32 key = 0;
    EXPECT_TRUE(StatementAttributesInfo::GetDataStoreProperty(SQL_ATTR_MAX_ROWS, key));
    EXPECT_EQ(2, key);
    EXPECT_FALSE(StatementAttributesInfo::GetDataStoreProperty(SQL_ATTR_CURSOR_TYPE, key));
    AttributeType type = ATTR_INT16;
    EXPECT_FALSE(StatementAttributesInfo::GetAttributeType(8, type));
    EXPECT_FALSE(StatementAttributesInfo::IsStatementAttribute(SQL_ATTR_AUTOCOMMIT));
    EXPECT_STREQ("SQL_ROWSET_SIZE", StatementAttributesInfo::GetAttributeLogName(SQL_ROWSET_SIZE));
    // An unknown identifier still gets printable text, so a caller can log the name without
    // checking the identifier first.
    EXPECT_STREQ("Unknown Attribute", StatementAttributesInfo::GetAttributeLogName(8));
}

// Four attributes appear with both an accepted and a refused value, so a check that passed or
// refused everything would fail.
TEST(StatementAttributesInfoTest, ValueChecks)
{
    const struct
    {
        SQLINTEGER m_id;
        quarn_unsigned_native m_value;
        bool m_valid;
    } cases[] = {
        {SQL_ATTR_CURSOR_TYPE, 0, true},        {SQL_ATTR_CURSOR_TYPE, 3, false},
        {SQL_ATTR_CONCURRENCY, 1, true},        {SQL_ATTR_CONCURRENCY, 2, false},
        {SQL_ATTR_CURSOR_SENSITIVITY, 1, true}, {SQL_ATTR_CURSOR_SENSITIVITY, 0, false},
        {SQL_ATTR_ASYNC_ENABLE, 1, true},       {SQL_ATTR_ASYNC_ENABLE, 2, false},
        {SQL_ATTR_USE_BOOKMARKS, 1, false},     {SQL_ROWSET_SIZE, 1000, true},
        {SQL_ATTR_MAX_ROWS, 12345, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_id);
        // The check takes an attribute value object, not a bare number, so each number is wrapped
        // first.
        const AutoPtr<AttributeData> value(AttributeData::MakeNewUIntNativeAttributeData(c.m_value));
        EXPECT_EQ(c.m_valid, StatementAttributesInfo::IsValidValue(c.m_id, *value));
    }
}
