// Key buffers: which class a type gets, referencing against copying, array
// reuse, clones of values and of no value, and the refused type code.
#include "SQLEngine/Core/DSIExtKeyBuffer.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using namespace Quarn::Support;

    // Metadata can only be made through the process-wide factory, so the first call installs it
    // and later calls reuse it. The returned pointer owns the new metadata.
    AutoPtr<SqlTypeMetadata> KeyBufferType(quarn_int16 in_sqlType)
    {
        SupportSingletonFactory factories;
        // The instance is shared by the tests of one process, so one that is already installed is
        // kept rather than replaced.
        if (!SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance())
        {
            SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(
                factories.CreateSqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE));
        }
        return AutoPtr<SqlTypeMetadata>(
            SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType));
    }
}

TEST(DSIExtKeyBufferTest, FixedSizeTypesAlwaysCopyWhateverTheOwnershipAsked)
{
    AutoPtr<SqlTypeMetadata> type = KeyBufferType(SQL_INTEGER);
    // The false asks for a referencing buffer. SQL_INTEGER gets an owning one all the same, as the
    // next check shows.
    Quarn::Support::AutoPtr<DSIExtKeyBuffer> buffer = DSIExtKeyBuffer::CreateBuffer(*type, false);
    EXPECT_TRUE(buffer->OwnsData());
    EXPECT_EQ(nullptr, buffer->GetData());

    quarn_int32 value = 42;
    buffer->SetData({&value, sizeof(value)});
    ASSERT_NE(nullptr, buffer->GetData());
    // A different address shows that the bytes were copied when they were set.
    EXPECT_NE(static_cast<const void*>(&value), buffer->GetData());
    EXPECT_EQ(4u, buffer->GetLength());
    // Changing the source afterwards must not reach the buffer, which still reads 42.
    value = 7;
    EXPECT_EQ(42, *static_cast<const quarn_int32*>(buffer->GetData()));

    Quarn::Support::AutoPtr<DSIExtKeyBuffer> clone = buffer->Clone();
    EXPECT_EQ(42, *static_cast<const quarn_int32*>(clone->GetData()));

    // Set to a value and then to no value: the clone holds no value either.
    buffer->SetData({nullptr, 0});
    // The buffer held 42 just before, so a clone that copied the old bytes without asking whether
    // there is a value would fail here.
    EXPECT_EQ(nullptr, buffer->Clone()->GetData());
    EXPECT_EQ(0u, buffer->Clone()->GetLength());
}

TEST(DSIExtKeyBufferTest, ReferencingBufferPointsAtTheCallersBytesAndClonesToACopy)
{
    AutoPtr<SqlTypeMetadata> type = KeyBufferType(SQL_VARCHAR);
    // The same false as for the integer, but a variable-length type honours it and leaves the
    // bytes with the caller. Those bytes must then live as long as the buffer is read.
    Quarn::Support::AutoPtr<DSIExtKeyBuffer> buffer = DSIExtKeyBuffer::CreateBuffer(*type, false);
    EXPECT_FALSE(buffer->OwnsData());
    char text[] = "abc";
    // The length counts the three letters without the terminator.
    buffer->SetData({text, 3});
    EXPECT_EQ(static_cast<const void*>(text), buffer->GetData());

    Quarn::Support::AutoPtr<DSIExtKeyBuffer> clone = buffer->Clone();
    // A clone owns its bytes even when the buffer it came from only refers to them, so it can
    // outlive the caller's text.
    EXPECT_TRUE(clone->OwnsData());
    EXPECT_NE(static_cast<const void*>(text), clone->GetData());
    // The referencing buffer now sees "xbc", while the clone keeps the "abc" it copied.
    text[0] = 'x';
    EXPECT_EQ(0, std::memcmp("abc", clone->GetData(), 3));

    // A null pointer whatever the length given.
    buffer->SetData({nullptr, 17});
    // The 17 is dropped: without a pointer the buffer reports length 0.
    EXPECT_EQ(0u, buffer->GetLength());
    EXPECT_EQ(nullptr, buffer->Clone()->GetData());
}

TEST(DSIExtKeyBufferTest, OwningBufferGrowsItsArrayButNeverShrinksIt)
{
    AutoPtr<SqlTypeMetadata> type = KeyBufferType(SQL_VARBINARY);
    Quarn::Support::AutoPtr<DSIExtKeyBuffer> created = DSIExtKeyBuffer::CreateBuffer(*type, true);
    // GetCapacity is reached through the concrete class, hence the cast. It also checks which
    // class CreateBuffer chose for an owning request.
    DSIExtOwningKeyBuffer* buffer = dynamic_cast<DSIExtOwningKeyBuffer*>(created.Get());
    ASSERT_NE(nullptr, buffer);

    const char ten[] = "0123456789";
    const char four[] = "wxyz";
    const char twenty[] = "abcdefghijklmnopqrst";
    buffer->SetData({ten, 10});
    const void* firstArray = buffer->GetData();
    buffer->SetData({four, 4});
    // Four bytes fit into the array of ten, so the address and the capacity stay the same and only
    // the length drops to 4.
    EXPECT_EQ(firstArray, buffer->GetData());
    EXPECT_EQ(10u, buffer->GetCapacity());
    Quarn::Support::AutoPtr<DSIExtKeyBuffer> clone = buffer->Clone();
    // The clone must follow the length of 4, not the capacity of 10. This is an ASSERT because the
    // comparison after it reads four bytes.
    ASSERT_EQ(4u, clone->GetLength());
    EXPECT_EQ(0, std::memcmp(four, clone->GetData(), 4));

    buffer->SetData({twenty, 20});
    // Twenty bytes exceed the ten available, so the array is replaced by one of exactly 20, with
    // no spare room added.
    EXPECT_EQ(20u, buffer->GetCapacity());
    EXPECT_EQ(0, std::memcmp(twenty, buffer->GetData(), 20));

    // No value keeps the array for the next value.
    buffer->SetData({nullptr, 0});
    EXPECT_EQ(nullptr, buffer->GetData());
    EXPECT_EQ(20u, buffer->GetCapacity());
}

TEST(DSIExtKeyBufferTest, EveryTableTypeGetsABufferOfItsSizeAndUnknownCodesAreRefused)
{
    struct Case
    {
        quarn_int16 m_type;
        quarn_uint32 m_length;
    };
    const Case cases[] = {
        {SQL_TYPE_DATE, sizeof(TDWDate)}, {SQL_BIGINT, 8}, {SQL_SMALLINT, 2}, {SQL_BIT, 1}, {SQL_TINYINT, 1},
        {SQL_REAL, 4}, {SQL_DOUBLE, 8}, {SQL_INTERVAL_DAY, 8},
    };
    // The longest case reads 8 bytes, so each comparison covers only the non-zero values at the
    // front.
    const char bytes[64] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases)
    {
        AutoPtr<SqlTypeMetadata> type = KeyBufferType(c.m_type);
        Quarn::Support::AutoPtr<DSIExtKeyBuffer> buffer = DSIExtKeyBuffer::CreateBuffer(*type, false);
        EXPECT_EQ(nullptr, buffer->GetData()) << c.m_type;
        buffer->SetData({bytes, c.m_length});
        EXPECT_EQ(c.m_length, buffer->GetLength()) << c.m_type;
        // Compares contents only, which holds whether the buffer copied the bytes or refers to
        // them.
        EXPECT_EQ(0, std::memcmp(bytes, buffer->GetData(), c.m_length)) << c.m_type;
    }
    // The date case takes its length from sizeof and would follow any change of the struct, so the
    // size itself is pinned here.
    EXPECT_EQ(6u, sizeof(TDWDate));

    // Called only for its side effect: the factory must be installed before GetInstance is used on
    // the next line.
    KeyBufferType(SQL_INTEGER);
    // Metadata made directly from the factory has been given no SQL type; its code is the 0
    // expected in the error below.
    SqlTypeMetadata noType(SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance());
    try
    {
        DSIExtKeyBuffer::CreateBuffer(noType, true);
        ADD_FAILURE() << "type code 0 was taken";
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ(quarn_wstring("SQLTypeNotSupported"), e.GetLocalizableDiagnostic().GetMessageKey());
        // An ASSERT, since the next line indexes the second parameter, which carries the refused
        // code as text.
        ASSERT_EQ(2u, e.GetParameterTexts().size());
        EXPECT_EQ(quarn_wstring("0"), e.GetParameterTexts()[1]);
    }
}
