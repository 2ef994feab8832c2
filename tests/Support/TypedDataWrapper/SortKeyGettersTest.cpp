// Integer sort keys, the zero-free key encoding and the shared conversion
// helpers (leading interval field, leading sign, approximate numbers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SortKeyGetters.h"

namespace QuarnSortKeyGettersTest {

using namespace Quarn::Support;

// A key holds the integer with its most significant byte first and its sign bit flipped, so that a
// plain memcmp puts negative values before positive ones. -1 is FF FF FF FF and becomes 7F FF FF
// FF, while 0 becomes 80 00 00 00.
TEST(IntegerSortKeyTest, KeysOrderLikeValues)
{
    quarn_uint8 key[4];
    IntegerSortKeyGetter::GetSortKeyFromQuarnInt32(-1, key, 4);
    EXPECT_EQ(0, std::memcmp(key, "\x7F\xFF\xFF\xFF", 4));
    IntegerSortKeyGetter::GetSortKeyFromQuarnInt32(0, key, 4);
    EXPECT_EQ(0, std::memcmp(key, "\x80\x00\x00\x00", 4));

    // The values must stay in ascending order, because each key is compared with the one before
    // it. The two extremes check that flipping the sign bit does not overflow.
    const quarn_int64 values[] = { std::numeric_limits<quarn_int64>::min(), -5, 0, 7,
                                   std::numeric_limits<quarn_int64>::max() };
    quarn_uint8 previous[8] = {};
    for (size_t i = 0; i < std::size(values); ++i)
    {
        quarn_uint8 current[8];
        IntegerSortKeyGetter::GetSortKeyFromQuarnInt64(values[i], current, 8);
        if (i > 0)
        {
            EXPECT_LT(std::memcmp(previous, current, 8), 0);
        }
        quarn_int64 back = 0;
        // Reading the key back must restore the value, so the encoding loses nothing.
        IntegerSortKeyGetter::GetQuarnInt64FromSortKey(back, current, 8);
        EXPECT_EQ(values[i], back);
        std::memcpy(previous, current, 8);
    }
    quarn_uint8 small[2];
    // Unsigned keys only have their bytes reordered. Flipping the top bit as for signed values
    // would give 0x92 here instead of 0x12.
    IntegerSortKeyGetter::GetSortKeyFromQuarnUInt16(0x1234, small, 2);
    EXPECT_EQ(0x12, small[0]);
    quarn_int8 i8 = 0;
    // The smallest signed byte, 0x80, becomes the smallest key, 0x00. Integer keys can therefore
    // contain zero bytes, unlike the encoded form tested below.
    IntegerSortKeyGetter::GetSortKeyFromQuarnInt8(-128, small, 1);
    EXPECT_EQ(0, small[0]);
    IntegerSortKeyGetter::GetQuarnInt8FromSortKey(i8, small, 1);
    EXPECT_EQ(-128, i8);
}

TEST(EncodeNullsTest, LengthsAndKnownBytes)
{
    // An encoded byte carries seven input bits below a top bit that is always set. Seven bytes are
    // 56 bits and fill eight groups exactly; eight bytes are 64 bits, which need a tenth, partly
    // filled byte.
    EXPECT_EQ(8u, ISortKeyGetter::GetEncodeNullsBufferLength(7));
    EXPECT_EQ(10u, ISortKeyGetter::GetEncodeNullsBufferLength(8));
    quarn_uint8 out[4];
    const quarn_uint8 zero = 0x00;
    // The eight zero bits are split into seven and one, and each output byte still has its top
    // bit, which gives 80 80.
    ASSERT_EQ(2u, ISortKeyGetter::EncodeNulls(&zero, 1, out, sizeof(out)));
    EXPECT_EQ(0x80, out[0]);
    EXPECT_EQ(0x80, out[1]);
    const quarn_uint8 ff = 0xFF;
    // The first seven ones give FF. The eighth one follows the marker bit and six padding zeros
    // fill the rest: 11000000, or C0.
    ASSERT_EQ(2u, ISortKeyGetter::EncodeNulls(&ff, 1, out, sizeof(out)));
    EXPECT_EQ(0xFF, out[0]);
    EXPECT_EQ(0xC0, out[1]);
}

TEST(EncodeNullsTest, RoundTripsWithoutZerosAndKeepsOrder)
{
    std::mt19937 random(42);
    // Lengths of 1 to 30 cover each possible number of bits left over in the last group several
    // times.
    for (quarn_size_t length = 1; length <= 30; ++length)
    {
        std::vector<quarn_uint8> a(length), b(length);
        for (quarn_size_t i = 0; i < length; ++i)
        {
            a[i] = static_cast<quarn_uint8>(random());
            b[i] = static_cast<quarn_uint8>(random());
        }
        const quarn_size_t encodedLength = ISortKeyGetter::GetEncodeNullsBufferLength(length);
        std::vector<quarn_uint8> ea(encodedLength), eb(encodedLength);
        ASSERT_EQ(encodedLength, ISortKeyGetter::EncodeNulls(a.data(), length, ea.data(), encodedLength));
        ASSERT_EQ(encodedLength, ISortKeyGetter::EncodeNulls(b.data(), length, eb.data(), encodedLength));
        for (quarn_uint8 byte : ea)
        {
            EXPECT_NE(0, byte);
        }
        // Only the sign of a memcmp result is defined, so the two orders are compared through < 0.
        // Equal inputs, which can occur at length 1, give false on both sides.
        const int before = std::memcmp(a.data(), b.data(), length);
        const int after = std::memcmp(ea.data(), eb.data(), encodedLength);
        EXPECT_EQ(before < 0, after < 0);
        // The decoded length must be recoverable from the encoded length alone, since no length is
        // stored with the key.
        ASSERT_EQ(length, ISortKeyGetter::GetDecodeNullsBufferLength(encodedLength));
        std::vector<quarn_uint8> decoded(length);
        ISortKeyGetter::DecodeNulls(ea.data(), encodedLength, decoded.data(), length);
        EXPECT_EQ(a, decoded);
    }
}

TEST(EncodeNullsTest, NonZeroPaddingIsRefused)
{
    // Two encoded bytes carry 14 bits, of which 8 are data and 6 are padding. 0x81 sets the lowest
    // padding bit. If that were accepted, different keys would decode to the same data.
    const quarn_uint8 bad[] = { 0x80, 0x81 };
    quarn_uint8 out[1];
    try
    {
        ISortKeyGetter::DecodeNulls(bad, 2, out, 1);
        // Reached only when DecodeNulls does not throw, which would otherwise let the test pass
        // unnoticed.
        FAIL();
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(quarn_wstring(u"InvalidArgument"), e.GetMessageKeyOrText());
    }
}

TEST(ConversionUtilitiesTest, LeadingIntervalField)
{
    char buffer[8];
    // The third argument is the leading precision, and the last one chooses whether zeros pad the
    // field to it. The sign comes on top of the padded width, so 5 with precision 3 is -005.
    EXPECT_STREQ("-005", ConversionUtilities::GetLeadingIntervalField(5, true, 3, buffer, sizeof(buffer), true));
    EXPECT_STREQ("-5", ConversionUtilities::GetLeadingIntervalField(5, true, 3, buffer, sizeof(buffer), false));
    // A number wider than the precision is written in full, neither cut nor refused.
    EXPECT_STREQ("12345", ConversionUtilities::GetLeadingIntervalField(12345, false, 3, buffer, sizeof(buffer), true));
}

TEST(ConversionUtilitiesTest, LeadingSign)
{
    const char* text = "  -12";
    quarn_size_t length = 5;
    // Blanks and the sign are skipped by moving the pointer forward and shortening the length
    // together: 5 - 3 = 2 characters remain. The result is false for a minus sign.
    EXPECT_FALSE(ConversionUtilities::ParseLeadingSign(text, length));
    EXPECT_EQ(2u, length);
    EXPECT_EQ('1', *text);
    text = "12";
    length = 2;
    // Text without a sign counts as positive and the length stays as it was.
    EXPECT_TRUE(ConversionUtilities::ParseLeadingSign(text, length));
    EXPECT_EQ(2u, length);
}

// Records what a conversion reports through either interface. Diagnostics are stored as copies,
// but conversion results only by address, so a posted result must still exist when the test reads
// m_results.
class CollectingListener : public IWarningListener, public IConversionListener
{
public:
    void Post(const PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
    void Post(const ConversionResult& in_result) override { m_results.push_back(&in_result); }
    std::vector<PostedDiagnostic> m_posted;
    std::vector<const ConversionResult*> m_results;
};

TEST(ConversionUtilitiesTest, ApproximateNumbers)
{
    // A null result means that nothing was lost. Otherwise the direction tells where the truncated
    // number lies: 2 is below 2.5, but -2 is above -2.5.
    EXPECT_EQ(nullptr, ConversionUtilities::CheckIntegral(3.0));
    EXPECT_EQ(CONV_INFO_BELOW, ConversionUtilities::CheckIntegral(2.5)->GetFractionalTruncationInfo());
    EXPECT_EQ(CONV_INFO_ABOVE, ConversionUtilities::CheckIntegral(-2.5)->GetFractionalTruncationInfo());

    quarn_uint32 fraction = 0;
    // The second argument is the number of fraction digits, and the fraction is returned in units
    // of the last one: .5 with one digit is 5.
    EXPECT_EQ(nullptr, ConversionUtilities::GetSecondsFraction(1.5, 1, fraction));
    EXPECT_EQ(5u, fraction);
    // With three digits 123 is stored and 456 is lost, so a result object comes back. The AutoPtr
    // takes ownership of it and frees it.
    AutoPtr<ConversionResult> lost = ConversionUtilities::GetSecondsFraction(1.123456, 3, fraction);
    ASSERT_NE(nullptr, lost);
    EXPECT_EQ(123u, fraction);
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, lost->GetConversionState());

    CollectingListener listener;
    // 1.0 and 0.0 convert exactly, so the listener must stay empty. The four calls after the check
    // each return 0 and post one result, in the order in which they are read below.
    EXPECT_EQ(1, ConversionUtilities::ConvertDoubleToBit(1.0, &listener));
    EXPECT_EQ(0, ConversionUtilities::ConvertDoubleToBit(0.0, &listener));
    EXPECT_TRUE(listener.m_results.empty());
    EXPECT_EQ(0, ConversionUtilities::ConvertDoubleToBit(0.5, &listener));
    EXPECT_EQ(0, ConversionUtilities::ConvertDoubleToBit(std::nan(""), &listener));
    EXPECT_EQ(0, ConversionUtilities::ConvertDoubleToBit(2.0, &listener));
    EXPECT_EQ(0, ConversionUtilities::ConvertDoubleToBit(-0.5, &listener));
    // An ASSERT, because the lines below index the vector and must not run when fewer results were
    // posted.
    ASSERT_EQ(4u, listener.m_results.size());
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, listener.m_results[0]->GetConversionState());
    // NaN is out of range without a direction, not a truncated 1.
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, listener.m_results[1]->GetConversionState());
    EXPECT_EQ(CONV_INFO_NOT_APPLICABLE, listener.m_results[1]->GetOverflowInfo());
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, listener.m_results[2]->GetConversionState());
    EXPECT_EQ(CONV_INFO_ABOVE, listener.m_results[2]->GetOverflowInfo());
    // -0.5 is reported as out of range on the lower side, unlike 0.5, which only loses its
    // fraction.
    EXPECT_EQ(CONV_INFO_BELOW, listener.m_results[3]->GetOverflowInfo());
}

} // namespace QuarnSortKeyGettersTest
