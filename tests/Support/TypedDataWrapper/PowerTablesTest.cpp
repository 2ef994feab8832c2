// The power tables of the large integer, its digit count, and the exact
// numeric value built from an ODBC numeric structure.
#include <gtest/gtest.h>

#include <sqltypes.h>

#include <string>


#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/LargeInteger.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace QuarnPowerTablesTest {

using namespace Quarn::Support;

// Counts 32 bits for each word below the top one and adds the length of the top word. 10^10 has
// two words with 2 on top, so it takes 32 + 2 = 34 bits. The value must not be zero: zero has no
// words, and the index of the top word would underflow.
quarn_uint32 BitLength(const LargeInteger& in_value)
{
    quarn_uint32 bits = 32 * (in_value.GetWordCount() - 1u);
    for (quarn_uint32 top = in_value.GetWord(in_value.GetWordCount() - 1); 0 != top; top >>= 1)
    {
        ++bits;
    }
    return bits;
}

TEST(PowerTablesTest, FirstAndLastEntries)
{
    // The tables start at the first power, not at 1, so index i holds base^(i + 1) and index 0 of
    // this one is 10.
    EXPECT_EQ(1, g_largeIntegerPowersOfTen[0].GetWordCount());
    EXPECT_EQ(10u, g_largeIntegerPowersOfTen[0].GetWord(0));
    EXPECT_EQ(2, g_largeIntegerPowersOfTen[9].GetWordCount());
    // 10^10 is 2 x 2^32 + 1410065408.
    EXPECT_EQ(1410065408u, g_largeIntegerPowersOfTen[9].GetWord(0));
    EXPECT_EQ(2u, g_largeIntegerPowersOfTen[9].GetWord(1));
    EXPECT_EQ(2, g_largeIntegerPowersOfFive[13].GetWordCount());
    // 5^14 = 6103515625 is 2^32 + 1808548329.
    EXPECT_EQ(1808548329u, g_largeIntegerPowersOfFive[13].GetWord(0));
    EXPECT_EQ(1u, g_largeIntegerPowersOfFive[13].GetWord(1));
    EXPECT_EQ(14, g_largeIntegerPowersOfTen[133].GetWordCount());
    // The last power of ten needs 446 of the 448 available bits, so 10^135 could not be stored.
    EXPECT_EQ(446u, BitLength(g_largeIntegerPowersOfTen[133]));
    EXPECT_EQ(12, g_largeIntegerPowersOfFive[164].GetWordCount());
    // 5^165 fills its twelve words to the last bit.
    EXPECT_EQ(384u, BitLength(g_largeIntegerPowersOfFive[164]));
}

// Every entry is normalised, zero above its count, and the next power.
TEST(PowerTablesTest, EntriesAreNormalisedSuccessivePowers)
{
    struct Table
    {
        const LargeInteger* entries;
        quarn_size_t count;
        quarn_uint32 base;
    };
    // One loop serves both tables. Each entry is checked against its predecessor, so the known
    // entries in FirstAndLastEntries anchor the whole chain.
    for (const Table& t : {Table{g_largeIntegerPowersOfTen.data(), POWERS_OF_TEN_COUNT, 10},
                           Table{g_largeIntegerPowersOfFive.data(), POWERS_OF_FIVE_COUNT, 5}})
    {
        for (quarn_size_t i = 0; i < t.count; ++i)
        {
            const LargeInteger& e = t.entries[i];
            // A zero top word would mean that the count is too high, and comparisons that look at
            // the word count first would then give wrong answers.
            ASSERT_NE(0u, e.GetWord(e.GetWordCount() - 1)) << i;
            for (quarn_uint16 w = e.GetWordCount(); w < LargeInteger::WORD_ARRAY_SIZE; ++w)
            {
                ASSERT_EQ(0u, e.GetWord(w)) << i;
            }
            if (i > 0)
            {
                // entry[i] == entry[i-1] * base, word by word.
                const LargeInteger& p = t.entries[i - 1];
                // The product is worked out here by hand, so that an error in the multiplication
                // of LargeInteger cannot hide an error in the table.
                quarn_uint64 carry = 0;
                for (quarn_uint16 w = 0; w < LargeInteger::WORD_ARRAY_SIZE; ++w)
                {
                    // A 32-bit word times 10 plus a small carry stays far below 2^64, so the
                    // product is exact. Its low half is the expected word and its high half goes
                    // on to the next one. Running over the full array also checks a carry that
                    // opens a new top word.
                    const quarn_uint64 product = static_cast<quarn_uint64>(p.GetWord(w)) * t.base + carry;
                    ASSERT_EQ(static_cast<quarn_uint32>(product), e.GetWord(w)) << i << " word " << w;
                    carry = product >> 32;
                }
            }
        }
    }
}

TEST(PowerTablesTest, DigitCounts)
{
    // Zero has no words but still counts as one digit, the 0 that is printed.
    EXPECT_EQ(1, LargeInteger().GetDigitCount());
    EXPECT_EQ(1, LargeInteger(quarn_uint32(9)).GetDigitCount());
    EXPECT_EQ(2, LargeInteger(quarn_uint32(10)).GetDigitCount());
    EXPECT_EQ(10, LargeInteger(quarn_uint32(4294967295u)).GetDigitCount());
    EXPECT_EQ(20, LargeInteger(quarn_uint64(18446744073709551615ull)).GetDigitCount());
    // This value and the one above both take 64 bits but have 19 and 20 digits, so the bit length
    // alone cannot give the digit count.
    EXPECT_EQ(19, LargeInteger(quarn_uint64(9999999999999999999ull)).GetDigitCount());
    for (quarn_size_t n = 1; n <= POWERS_OF_TEN_COUNT; ++n)
    {
        // Entry n - 1 is 10^n, the smallest number with n + 1 digits. An estimate that is off by
        // one is most likely to show at these boundaries.
        EXPECT_EQ(n + 1, g_largeIntegerPowersOfTen[n - 1].GetDigitCount()) << n;
    }
    quarn_uint32 ones[LargeInteger::WORD_ARRAY_SIZE];
    std::fill(std::begin(ones), std::end(ones), 0xFFFFFFFFu);
    EXPECT_EQ(135, LargeInteger(ones, LargeInteger::WORD_ARRAY_SIZE).GetDigitCount());
}

TEST(PowerTablesTest, CompareDecidesByWordCountFirst)
{
    // 2^32 has the low word 0 and the other value has 0xFFFFFFFF, so comparing low words before
    // the count would reverse the result.
    EXPECT_TRUE(LargeInteger(quarn_uint64(1ull << 32)) > LargeInteger(quarn_uint32(0xFFFFFFFFu)));
    // The constructor from a signed integer keeps the magnitude only, so -5 and 5 compare as
    // equal.
    EXPECT_EQ(0, LargeInteger::Compare(LargeInteger(quarn_int32(-5)), LargeInteger(quarn_uint32(5))));
    // The magnitude 2^31 does not fit in quarn_int32, so simply negating the argument in that type
    // would overflow.
    EXPECT_EQ(LargeInteger(quarn_uint64(1ull << 31)), LargeInteger(quarn_int32(QUARN_INT32_MIN)));
    // Compared with a plain integer the sign does count: zero is greater than -1. The line below
    // shows that the comparison is strict.
    EXPECT_TRUE(LargeInteger() > -1);
    EXPECT_FALSE(LargeInteger(quarn_uint32(3)) > 3);
}

TEST(ExactNumericTest, FromAnOdbcNumericStructure)
{
    SQL_NUMERIC_STRUCT numeric = {};
    numeric.precision = 99; // not read
    numeric.scale = 7;      // not read
    numeric.sign = 0;
    // The magnitude bytes are stored least significant first: 0x04D2 is 1234. A sign of 0 means
    // negative and 1 means positive.
    numeric.val[0] = 0xD2; // 1234
    numeric.val[1] = 0x04;
    // The scale comes from the second argument, so the result is 2 and not the 7 in the structure.
    const TDWExactNumericType value(numeric, 2);
    EXPECT_EQ(2, value.GetScale());
    EXPECT_FALSE(value.IsPositive());
    EXPECT_EQ(LargeInteger(quarn_uint32(1234)), value.GetMagnitude());
    EXPECT_EQ(1, value.GetMagnitude().GetWordCount());
    numeric.sign = 1;
    // Byte 15 is the highest byte of word 3, so the value now spans four words, while 1234 above
    // counted only one of them.
    numeric.val[15] = 0x80;
    const TDWExactNumericType big(numeric, 0);
    EXPECT_TRUE(big.IsPositive());
    EXPECT_EQ(4, big.GetMagnitude().GetWordCount());
    EXPECT_EQ(0x80000000u, big.GetMagnitude().GetWord(3));
}

TEST(ExactNumericTest, MagnitudeBytesOfAWrongLength)
{
    // 57 bytes are one more than the 56 that fill all 14 words. The value itself is just 1, so it
    // is the length that gets refused, not the size of the number.
    const quarn_uint8 bytes[57] = {1};
    TDWExactNumericType value;
    // With true as the last argument a wrong length throws, and the object stays valid as it was.
    // With false nothing is thrown and the object is marked invalid instead, so the caller has to
    // ask IsValid().
    EXPECT_THROW(value.Set(bytes, 57, true, 0, true), SupportException);
    EXPECT_THROW(value.Set(bytes, -1, true, 0, true), SupportException);
    EXPECT_TRUE(value.IsValid());
    value.Set(bytes, 57, true, 0, false);
    EXPECT_FALSE(value.IsValid());
    const TDWExactNumericType copy(value);
    EXPECT_FALSE(copy.IsValid()); // a copy keeps the invalid flag, as assignment does
    TDWExactNumericType assigned;
    assigned = value;
    EXPECT_FALSE(assigned.IsValid());
    TDWExactNumericType full;
    // 55 bytes is not a multiple of four, so the last word is filled from three bytes. The zero
    // bytes at the top must not add to the word count.
    full.Set(bytes, 55, true, 3, true);
    EXPECT_EQ(1u, full.GetMagnitude().GetWord(0));
    EXPECT_EQ(1, full.GetMagnitude().GetWordCount());
    EXPECT_EQ(3, full.GetScale());
}

TEST(ExactNumericTest, MagnitudeBytesFillEveryWord)
{
    // 134 nines need 56 bytes, all 14 words: their text comes back whole.
    const TDWExactNumericType nines(std::string(134, '9').c_str(), 134, true);
    quarn_uint8 bytes[56] = {};
    quarn_int64 size = sizeof(bytes);
    // False means that no bytes were left out. 10^134 needs 446 bits, so the 56-byte buffer is
    // just large enough.
    ASSERT_FALSE(nines.GetBytes(bytes, size));
    TDWExactNumericType value;
    // The third argument is the sign, and false makes the number negative, hence the minus in the
    // expected text.
    value.Set(bytes, 56, false, 0, true);
    EXPECT_EQ("-" + std::string(134, '9'), value.ToString(false));
}

} // namespace QuarnPowerTablesTest
