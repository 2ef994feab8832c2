// The descriptor header's fields at their 64-bit widths.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Descriptor/DescriptorHeader.h"
#include "Support/Exceptions/ErrorException.h"

using Quarn::ODBC::DescriptorHeader;
using Quarn::Support::ErrorException;

// Drives a DescriptorHeader by itself, with no handle or connection, through SetField and
// GetField. One test checks the length reported for each listed field and that wide values come
// back uncut; the other checks that refused fields and values throw ErrorException and leave the
// header as it was.
TEST(DescriptorHeaderTest, FieldsAreReadAtTheirFullWidth)
{
    DescriptorHeader header;
    struct Case
    {
        SQLSMALLINT m_field;
        SQLINTEGER m_length;
    };
    for (const Case& c : std::vector<Case>{{SQL_DESC_ALLOC_TYPE, 2},
                                           {SQL_DESC_COUNT, 2},
                                           {SQL_DESC_ARRAY_SIZE, sizeof(SQLULEN)},
                                           {SQL_DESC_BIND_TYPE, 4},
                                           {SQL_DESC_ARRAY_STATUS_PTR, sizeof(void*)},
                                           {SQL_DESC_BIND_OFFSET_PTR, sizeof(void*)},
                                           {SQL_DESC_ROWS_PROCESSED_PTR, sizeof(void*)}})
    {
        SQLINTEGER length = 0;
        // With a null value buffer the call reports only the field's length.
        header.GetField(c.m_field, nullptr, &length);
        EXPECT_EQ(c.m_length, length) << c.m_field;
    }

    // An array size and pointers above 4 GB survive the round trip whole.
    SQLULEN arraySize = (static_cast<SQLULEN>(1) << 33) + 5;
    // The size is 8589934597; cut to 32 bits it would read back as 5.
    header.SetField(SQL_DESC_ARRAY_SIZE, &arraySize);
    SQLLEN offset = 0;
    // For a pointer field the argument is itself the value to store, not the address of one, so
    // the same address must come back below.
    header.SetField(SQL_DESC_BIND_OFFSET_PTR, &offset);
    SQLULEN readSize = 0;
    header.GetField(SQL_DESC_ARRAY_SIZE, &readSize, nullptr);
    EXPECT_EQ(arraySize, readSize);
    SQLLEN* readOffset = nullptr;
    header.GetField(SQL_DESC_BIND_OFFSET_PTR, &readOffset, nullptr);
    EXPECT_EQ(&offset, readOffset);

    // The bind type writes 32 bits and no more.
    SQLINTEGER rowSize = 48;
    header.SetField(SQL_DESC_BIND_TYPE, &rowSize);
    // All bits are set first, so bytes that GetField leaves alone stay recognisable.
    SQLULEN wide = ~static_cast<SQLULEN>(0);
    header.GetField(SQL_DESC_BIND_TYPE, &wide, nullptr);
    SQLINTEGER low = 0;
    // The first four bytes hold the 48, and the upper half must still be all ones.
    std::memcpy(&low, &wide, sizeof(low));
    EXPECT_EQ(48, low);
    EXPECT_EQ(~static_cast<SQLULEN>(0) >> 32, wide >> 32);
}

TEST(DescriptorHeaderTest, RefusedValues)
{
    DescriptorHeader header;
    SQLSMALLINT count = -1;
    // A try block and not EXPECT_THROW, because the message key is checked too.
    try
    {
        header.SetField(SQL_DESC_COUNT, &count);
        ADD_FAILURE() << "a negative count was taken";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(Quarn::Support::quarn_wstring(u"IllegalArgument"), e.GetMessageKeyOrText());
    }
    // The refused count of -1 did not replace the initial 0.
    EXPECT_EQ(0, header.GetCount());
    SQLSMALLINT allocType = SQL_DESC_ALLOC_USER;
    EXPECT_THROW(header.SetField(SQL_DESC_ALLOC_TYPE, &allocType), ErrorException);
    // Type and data pointer are record fields, so the header refuses them in both directions.
    EXPECT_THROW(header.SetField(SQL_DESC_TYPE, &allocType), ErrorException);
    EXPECT_THROW(header.GetField(SQL_DESC_DATA_PTR, nullptr, nullptr), ErrorException);
    EXPECT_EQ(SQL_DESC_ALLOC_AUTO, header.GetAllocType());
}
