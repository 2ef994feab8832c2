// The data request: wrapping and owning buffers, copies, replacement and the
// delivery of pieces.
#include "ETreeTestSupport.h"

#include <cstring>

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace QuarnETreeTest
{
namespace
{
    // Pins down how a data request holds its buffer: it either wraps one the caller keeps or
    // creates its own from a type, and copying, assignment and resetting follow from which of the
    // two it is. SatisfyWith is the path for data: it moves source bytes into the bound buffer,
    // honouring offset and maximum size for variable-length types, and returns whether more
    // remains. The fixture makes sure the process-wide type factory exists before a test creates a
    // type, and takes down only what it put up itself.
    class ETDataRequestTest : public ::testing::Test
    {
    protected:
        ETDataRequestTest()
        {
            // The factory is shared by the whole process, so an instance that is already there is
            // used as it stands. Only when this fixture installs one does it set m_installed,
            // which the destructor reads.
            if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
                    new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
                m_installed = true;
            }
        }

        ~ETDataRequestTest() override
        {
            // Deleting unconditionally would pull the factory away from whoever installed it
            // before this test.
            if (m_installed)
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::DeleteInstance();
            }
        }

        // A length of 0 means "leave the type's own length alone", which suits SQL_INTEGER; the
        // text and binary tests pass an explicit length.
        static Support::AutoPtr<Support::SqlTypeMetadata> Type(quarn_int16 in_type, quarn_uint32 in_length = 0)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_type));
            if (0 != in_length)
            {
                type->SetLengthOrIntervalPrecision(in_length);
            }
            return type;
        }

        // Builds the string from the reported length rather than up to a terminator, so a piece is
        // compared exactly and a zero-length one gives an empty string.
        static std::string Text(const Support::SqlData* in_data)
        {
            return std::string(static_cast<const char*>(in_data->GetBuffer()), in_data->GetLength());
        }

    private:
        bool m_installed = false;
    };

    TEST_F(ETDataRequestTest, CopiesShareAWrappedBufferAndDuplicateAnOwnedOne)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        Support::SqlDataFactory factory;
        Support::AutoPtr<Support::SqlData> callers = factory.CreateNewSqlData(integer.Get());

        // Offsets and sizes pass whole, beyond 32 bits.
        const quarn_int64 farOffset = 5000000000LL;
        // 5000000000 is above 4294967296, so an offset squeezed through 32 bits would come back as
        // 705032704 and fail the check on the copy.
        ETDataRequest wrapping(callers.Get(), farOffset, -1);
        ETDataRequest wrappedCopy(wrapping);
        // The same pointer, not equal contents, is what shows that a copy of a wrapping request
        // shares the caller's buffer.
        EXPECT_EQ(callers.Get(), wrappedCopy.GetSqlData());
        EXPECT_EQ(nullptr, wrappedCopy.GetMetadata());
        EXPECT_EQ(farOffset, wrappedCopy.GetOffset());
        EXPECT_EQ(-1, wrappedCopy.GetMaxSize());
        EXPECT_FALSE(wrappedCopy.OwnsData());

        for (bool ownsMetadata : {false, true})
        {
            ETDataRequest owning(integer.Get(), ownsMetadata);
            EXPECT_EQ(0, owning.GetOffset());
            EXPECT_EQ(0, owning.GetMaxSize());
            EXPECT_TRUE(owning.OwnsData());
            // With false the request points at the caller's type object, so that object has to
            // outlive its use; with true the pointers differ.
            EXPECT_EQ(ownsMetadata, integer.Get() != owning.GetMetadata()) << "an owned type is its own copy";
            EXPECT_EQ(SQL_INTEGER, owning.GetMetadata()->GetSqlType());
            // A new owning request has a maximum size of 0, so -1 lets the copy prove that it took
            // the setting over.
            owning.SetMaxSize(-1);
            owning.SetIsDefault(true);

            ETDataRequest copy(owning);
            ASSERT_NE(owning.GetSqlData(), copy.GetSqlData());
            EXPECT_EQ(SQL_INTEGER, copy.GetSqlData()->GetMetadata()->GetSqlType());
            EXPECT_EQ(-1, copy.GetMaxSize());
            EXPECT_TRUE(copy.IsDefault());
            EXPECT_EQ(ownsMetadata, copy.OwnsMetadata());

            // Assignment follows the same rules and leaves the source intact.
            ETDataRequest assigned(callers.Get(), 0, 0);
            // The target starts out wrapping the caller's buffer, so the assignment also has to
            // switch it from wrapping to owning.
            assigned = owning;
            EXPECT_NE(owning.GetSqlData(), assigned.GetSqlData());
            EXPECT_TRUE(assigned.OwnsData());
            const quarn_int32 value = 42;
            // Writing 42 into the source after the assignment tells separate buffers from shared
            // ones: it must show up in the source and not in the assigned request.
            EXPECT_FALSE(owning.SatisfyWith(&value, sizeof(value)));
            EXPECT_EQ(42, *static_cast<const quarn_int32*>(owning.GetSqlData()->GetBuffer()));
            EXPECT_NE(42, *static_cast<const quarn_int32*>(assigned.GetSqlData()->GetBuffer()));
        }

        // The cast gives the null pointer the type that selects the constructor taking metadata.
        EXPECT_THROW(ETDataRequest(static_cast<Support::SqlTypeMetadata*>(nullptr), false),
                     QRInvalidArgumentException);
    }

    TEST_F(ETDataRequestTest, FixedLengthValuesTakeTheBytesOrBecomeNull)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        // The maximum size stays at its initial 0 here, yet all four bytes of the integer arrive
        // below: the size limit does not cut fixed-length values.
        ETDataRequest request(integer.Get(), false);
        const quarn_int32 value = -7;
        EXPECT_FALSE(request.SatisfyWith(&value, sizeof(value)));
        EXPECT_FALSE(request.GetSqlData()->IsNull());
        EXPECT_EQ(-7, *static_cast<const quarn_int32*>(request.GetSqlData()->GetBuffer()));

        // A null source pointer stands for SQL NULL, and there is nothing more to fetch
        // afterwards.
        EXPECT_FALSE(request.SatisfyWith(nullptr, 0));
        EXPECT_TRUE(request.GetSqlData()->IsNull());

        EXPECT_FALSE(request.SatisfyWith(&value, sizeof(value)));
        EXPECT_FALSE(request.GetSqlData()->IsNull()) << "a value after a NULL is not NULL";
    }

    TEST_F(ETDataRequestTest, VariableLengthValuesArriveInThePiecesAsked)
    {
        const std::string source = "abcdefghij";
        struct Case
        {
            quarn_int16 type;
            quarn_int64 offset;
            // -1 asks for everything from the offset on.
            quarn_int64 maxSize;
            std::string piece;
            // The expected return value of SatisfyWith: true while source bytes remain beyond the
            // piece.
            bool more;
        };
        // For offset 4 and size 4 the piece is bytes 4 to 7, "efgh", and 8 is still short of the
        // 10 source bytes, so more remains. For offset 8 only two bytes are left, "ij", which ends
        // the value. An offset of 10 lies exactly at the end and gives an empty piece.
        const Case cases[] = {
            {SQL_VARCHAR, 0, -1, "abcdefghij", false},
            {SQL_VARCHAR, 0, 4, "abcd", true},
            {SQL_VARCHAR, 4, 4, "efgh", true},
            {SQL_VARCHAR, 8, 4, "ij", false},
            {SQL_VARCHAR, 10, 4, "", false},
            {SQL_VARBINARY, 3, 2, "de", true},
            {SQL_LONGVARCHAR, 6, -1, "ghij", false},
        };
        for (const Case& c : cases)
        {
            // A length of 100 is well above the 10 source bytes, so only the offset and the
            // maximum size can shorten a piece.
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(c.type, 100);
            ETDataRequest request(type.Get(), true);
            request.SetOffset(c.offset);
            request.SetMaxSize(c.maxSize);
            // The whole source and its full length are passed each time; the request applies the
            // offset itself, so a caller must not advance the pointer as well.
            EXPECT_EQ(c.more, request.SatisfyWith(source.data(), static_cast<quarn_uint32>(source.size())))
                << c.type << " " << c.offset;
            EXPECT_EQ(c.piece, Text(request.GetSqlData())) << c.type << " " << c.offset;
        }

        Support::AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_VARCHAR, 100);
        ETDataRequest request(text.Get(), false);
        request.SetMaxSize(-1);
        EXPECT_FALSE(request.SatisfyWith(nullptr, 0));
        EXPECT_TRUE(request.GetSqlData()->IsNull());
    }

    TEST_F(ETDataRequestTest, ResetDataBindsANewOwnedBuffer)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        ETDataRequest request(integer.Get(), false);
        // Offset and default flag are given values that a reset has to clear, otherwise the checks
        // for 0 and false would prove nothing.
        request.SetOffset(3);
        request.SetIsDefault(true);

        // Given a type number there is no caller's type object to borrow, so the request ends up
        // owning its metadata as well as its buffer.
        request.ResetData(SQL_DOUBLE, false);
        EXPECT_EQ(SQL_DOUBLE, request.GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_DOUBLE, request.GetSqlData()->GetMetadata()->GetSqlType());
        EXPECT_TRUE(request.OwnsData());
        EXPECT_TRUE(request.OwnsMetadata());
        EXPECT_EQ(0, request.GetOffset());
        EXPECT_FALSE(request.IsDefault());

        Support::AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_VARCHAR, 20);
        // Given a type object and false, the request borrows it: the pointer is the caller's own,
        // and the metadata owned since the previous reset is no longer the one in use.
        request.ResetData(text.Get(), false);
        EXPECT_EQ(text.Get(), request.GetMetadata());
        EXPECT_FALSE(request.OwnsMetadata());
    }
}
}
