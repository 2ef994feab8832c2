// The large integer: arithmetic against 128-bit references and the division
// identity over random values of every length, the overflow and argument
// failures, scaling and rounding by powers of ten, the integer and byte
// getters, the digit text and the binary floating-point conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "ExactNumericTestSupport.h"
#include "Support/Exceptions/SupportException.h"
#include "TDWErrorCatcher.h"

namespace QuarnLargeIntegerTest {

using namespace Quarn::Support;
using namespace ExactNumericTestSupport;
using TDWTestSupport::ErrorOf;

// The compiler's own 128-bit integer works out the expected results independently of LargeInteger.
// It covers four 32-bit words, so longer operands are checked through the identity q x b + r == a
// instead.
typedef unsigned __int128 U128;

// Splits the value into 32-bit words, least significant first, and passes all four even when the
// upper ones are zero. Comparing the result with a shorter sum or quotient therefore needs a
// constructor that leaves leading zero words out of the word count.
LargeInteger From128(U128 in_value)
{
    const quarn_uint32 words[4] = {static_cast<quarn_uint32>(in_value), static_cast<quarn_uint32>(in_value >> 32),
                                   static_cast<quarn_uint32>(in_value >> 64), static_cast<quarn_uint32>(in_value >> 96)};
    return LargeInteger(words, 4);
}

// Builds a value of at most in_words words, and in_words must not exceed WORD_ARRAY_SIZE. The
// result can be shorter, or even zero, because the top word may come out as 0. Callers have to
// check IsZero() or GetWordCount() before relying on a length.
LargeInteger Random(std::mt19937_64& io_random, quarn_uint16 in_words)
{
    quarn_uint32 words[LargeInteger::WORD_ARRAY_SIZE] = {};
    for (quarn_uint16 i = 0; i < in_words; ++i)
    {
        words[i] = static_cast<quarn_uint32>(io_random());
    }
    // Sometimes runs of zero and all-ones words, where carries and Knuth's
    // correction steps happen.
    if (0 == io_random() % 4 && in_words > 1)
    {
        // One word at a random index is overwritten, with 0 or all ones equally likely. If that is
        // the top word and it becomes 0, the value loses at least one word of length.
        words[io_random() % in_words] = (io_random() % 2) ? 0 : 0xFFFFFFFFu;
    }
    return LargeInteger(words, in_words);
}

// The largest value the type can hold: 14 words of 32 bits with every bit set, which is 2^448 - 1.
LargeInteger AllOnes()
{
    quarn_uint32 words[LargeInteger::WORD_ARRAY_SIZE];
    std::fill(std::begin(words), std::end(words), 0xFFFFFFFFu);
    return LargeInteger(words, LargeInteger::WORD_ARRAY_SIZE);
}

TEST(LargeIntegerTest, ArithmeticMatches128BitReference)
{
    // A fixed seed repeats the same operands on each run, so the index printed with a failure is
    // enough to reproduce it.
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i)
    {
        // Shifting by 0 to 63 bits spreads the operands over all bit lengths. Unshifted draws
        // would nearly always fill both words and rarely exercise short values.
        const quarn_uint64 a64 = random() >> (random() % 64);
        const quarn_uint64 b64 = random() >> (random() % 64);
        const U128 a = (static_cast<U128>(random() >> (random() % 64)) << 64) | a64;
        const U128 b = b64;
        ASSERT_EQ(From128(a + b), From128(a) + From128(b)) << i;
        // The product of two 64-bit factors fits in 128 bits, so the reference is exact here. A
        // wider operand such as a would wrap in U128.
        ASSERT_EQ(From128(static_cast<U128>(a64) * b64), LargeInteger(a64) * LargeInteger(b64)) << i;
        // The same product through the overload that takes a plain integer as its right operand.
        ASSERT_EQ(From128(static_cast<U128>(a64) * b64), LargeInteger(a64) * b64) << i;
        // LargeInteger holds no negative values and refuses a larger subtrahend, while U128 would
        // wrap, so the difference is compared only when it is not negative.
        if (a >= b)
        {
            ASSERT_EQ(From128(a - b), From128(a) - From128(b)) << i;
        }
        // Dividing by zero is undefined for U128 and an argument failure for LargeInteger. The
        // shifted draw for b64 can be 0.
        if (0 != b)
        {
            ASSERT_EQ(From128(a / b), From128(a) / From128(b)) << i;
            ASSERT_EQ(From128(a % b), From128(a) % From128(b)) << i;
        }
    }
}

// q x b + r == a and r < b for dividends and divisors of every length.
TEST(LargeIntegerTest, DivisionIdentityAtEveryLength)
{
    std::mt19937_64 random(11);
    // The divisor length n never exceeds m, which gives 91 pairs of lengths and 30 draws for each.
    // The product q x b cannot overflow, because for a correct quotient it is at most a.
    for (quarn_uint16 m = 1; m <= 13; ++m)
    {
        for (quarn_uint16 n = 1; n <= m; ++n)
        {
            for (int k = 0; k < 30; ++k)
            {
                const LargeInteger a = Random(random, m);
                const LargeInteger b = Random(random, n);
                if (b.IsZero())
                {
                    continue;
                }
                const LargeInteger q = a / b;
                const LargeInteger r = a % b;
                // This bound is what makes the identity below meaningful: q = 0 and r = a would
                // satisfy q x b + r == a for any operands. Both conditions together allow just one
                // quotient and remainder.
                ASSERT_TRUE(r < b) << m << "/" << n;
                ASSERT_EQ(a, q * b + r) << Digits(a) << " / " << Digits(b);
            }
        }
    }
    // Dividends whose top words equal the divisor's, where the first digit
    // estimate is the largest digit and must come down.
    for (int k = 0; k < 2000; ++k)
    {
        // Divisors of 2 to 6 words are requested. A one-word divisor has no second word to refine
        // a digit estimate with, so draws that come out shorter than two words are skipped.
        const quarn_uint16 n = static_cast<quarn_uint16>(2 + random() % 5);
        LargeInteger b = Random(random, n);
        if (b.GetWordCount() < 2)
        {
            continue;
        }
        quarn_uint32 words[LargeInteger::WORD_ARRAY_SIZE] = {};
        // The shift runs from 1 to the number of free words, so divisor and shift together stay
        // within the array. With a 6-word divisor it is 1 to 8, which gives dividends of 7 to 14
        // words.
        const quarn_uint16 shift = static_cast<quarn_uint16>(1 + random() % (LargeInteger::WORD_ARRAY_SIZE - b.GetWordCount()));
        for (quarn_uint16 i = 0; i < b.GetWordCount(); ++i)
        {
            words[i + shift] = b.GetWord(i);
        }
        // The words below the copied divisor are filled with all ones half of the time. The
        // dividend equals b x 2^(32 x shift) plus these low words, so a is never smaller than b.
        for (quarn_uint16 i = 0; i < shift; ++i)
        {
            words[i] = (random() % 2) ? 0xFFFFFFFFu : static_cast<quarn_uint32>(random());
        }
        const LargeInteger a(words, static_cast<quarn_uint16>(b.GetWordCount() + shift));
        const LargeInteger q = a / b;
        const LargeInteger r = a % b;
        ASSERT_TRUE(r < b) << Digits(a) << " / " << Digits(b);
        ASSERT_EQ(a, q * b + r) << Digits(a) << " / " << Digits(b);
    }
}

// The capacity is a binary limit, not a decimal one. 2^448 - 1 is about 7.27 x 10^134, so it has
// 135 digits and 10^134 fits, but 10^135 does not, and neither do the larger 135-digit numbers.
TEST(LargeIntegerTest, CapacityLimits)
{
    const LargeInteger max = AllOnes();
    EXPECT_EQ(135, max.GetDigitCount());
    EXPECT_EQ(u"TDWNumericArithmeticError(Add)", ErrorOf([&] { (void)(max + LargeInteger(quarn_uint32(1))); }));
    // The table starts at 10^1, so index i holds 10^(i + 1) and index 133 holds 10^134. One more
    // factor of ten leaves the range.
    const LargeInteger& tenTo134 = g_largeIntegerPowersOfTen[133];
    EXPECT_EQ(u"TDWNumericArithmeticError(Multiply)",
              ErrorOf([&] { (void)(tenTo134 * LargeInteger(quarn_uint32(10))); }));
    EXPECT_EQ(u"TDWNumericArithmeticError(Multiply)", ErrorOf([&] { (void)(tenTo134 * quarn_uint32(10)); }));
    LargeInteger scaled = tenTo134;
    // ScaleByPow10 reports the same overflow by returning true, where the multiplication operators
    // throw. A caller that ignores the return value would miss it.
    EXPECT_TRUE(scaled.ScaleByPow10(1));
    // 2^224 squared is 2^448: one bit past the capacity.
    quarn_uint32 words[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    // The 1 sits in word 7, which stands for 2^(32 x 7) = 2^224.
    const LargeInteger half(words, 8);
    EXPECT_EQ(u"TDWNumericArithmeticError(Multiply)", ErrorOf([&] { (void)(half * half); }));
    // The sum lands exactly on the largest value, so the overflow check must not fire for a result
    // that still fits.
    EXPECT_EQ(max, (max - LargeInteger(quarn_uint32(5))) + LargeInteger(quarn_uint32(5)));
}

TEST(LargeIntegerTest, ArgumentFailures)
{
    const LargeInteger five(quarn_uint32(5));
    const LargeInteger big(quarn_uint64(1ull << 40));
    // 2^40 needs two words, so here the subtrahend is longer than the minuend. The next check uses
    // 6, which has the same word count as 5 and differs only in value. Only the start of each
    // message is compared, up to the operation name, which is 29 characters here.
    EXPECT_EQ(u"InvalidArgumentParam(Subtract", ErrorOf([&] { (void)(five - big); }).substr(0, 29));
    EXPECT_EQ(u"InvalidArgumentParam(Subtract", ErrorOf([&] { (void)(five - LargeInteger(quarn_uint32(6))); }).substr(0, 29));
    // A default-constructed LargeInteger is zero, so this and the next line divide by zero.
    EXPECT_EQ(u"InvalidArgumentParam(Divide", ErrorOf([&] { (void)(five / LargeInteger()); }).substr(0, 27));
    EXPECT_EQ(u"InvalidArgumentParam(Modulus", ErrorOf([&] { (void)(five % LargeInteger()); }).substr(0, 28));
}

TEST(LargeIntegerTest, DivisionShapes)
{
    const LargeInteger tenTo20 = g_largeIntegerPowersOfTen[19];
    const LargeInteger tenTo10 = g_largeIntegerPowersOfTen[9];
    EXPECT_EQ(tenTo10, tenTo20 / tenTo10);
    // 2^32 / 7 is 613566756 with remainder 4. The two-word dividend gives a one-word quotient, so
    // the empty upper word must not be counted.
    const LargeInteger sevenths = LargeInteger(quarn_uint64(0x100000000ull)) / LargeInteger(quarn_uint32(7));
    EXPECT_EQ(1, sevenths.GetWordCount());
    EXPECT_EQ(613566756u, sevenths.GetWord(0));
    // An exact division leaves a remainder with no words at all, the same form as a
    // default-constructed zero. Equality with LargeInteger() relies on zero having this single
    // form.
    const LargeInteger zero = LargeInteger(quarn_uint32(10)) % LargeInteger(quarn_uint32(5));
    EXPECT_EQ(0, zero.GetWordCount());
    EXPECT_EQ(LargeInteger(), zero);
    // Edge shapes of the operands: equal values give quotient 1, and a dividend smaller than the
    // divisor gives quotient 0 with the whole dividend as the remainder.
    EXPECT_EQ(LargeInteger(quarn_uint32(1)), tenTo20 / tenTo20);
    EXPECT_EQ(LargeInteger(), tenTo10 / tenTo20);
    EXPECT_EQ(tenTo10, tenTo10 % tenTo20);
}

TEST(LargeIntegerTest, ScaleAndRoundByPowersOfTen)
{
    LargeInteger value = L("12345678901");
    LargeInteger remainder;
    // A negative exponent divides, and the digits cut off go to the remainder. Losing digits is no
    // failure, so the result is still false. 10^9 is the largest power of ten in a 32-bit word, so
    // ten digits need more than one word-sized step, and the remainder must be joined from the
    // parts: 2 x 10^9 + 345678901.
    EXPECT_FALSE(value.ScaleByPow10(-10, &remainder));
    EXPECT_EQ("1", Digits(value));
    EXPECT_EQ("2345678901", Digits(remainder));
    value = L("12345678901");
    // Nine digits fit one word-sized step: 12345678901 / 10^9 is 12, remainder 345678901.
    value.ScaleByPow10(-9, &remainder);
    EXPECT_EQ("12", Digits(value));
    EXPECT_EQ("345678901", Digits(remainder));
    // The remainder of a long division is exact across many 10^9 steps.
    const std::string digits = "987654321098765432109876543210987654321098765432100000000000000000000000000007";
    value = L(digits);
    value.ScaleByPow10(-70, &remainder);
    EXPECT_EQ(digits.substr(0, digits.size() - 70), Digits(value));
    // The text cut off must not begin with 0, because Digits prints no leading zeros and the
    // comparison would fail for a correct remainder.
    EXPECT_EQ(digits.substr(digits.size() - 70), Digits(remainder));
    value = L(digits);
    // Cutting more digits than the value has leaves zero and moves the whole value into the
    // remainder.
    value.ScaleByPow10(-200, &remainder);
    EXPECT_TRUE(value.IsZero());
    EXPECT_EQ(digits, Digits(remainder));
    value = L("123");
    // A positive exponent multiplies. There is no remainder to return, and the argument can be
    // left out.
    EXPECT_FALSE(value.ScaleByPow10(30));
    EXPECT_EQ("123" + std::string(30, '0'), Digits(value));

    struct RoundCase
    {
        const char* value;
        quarn_int32 exponent;
        const char* expected;
    };
    // Halves round up: 15 becomes 2 and 14 becomes 1, and 5 becomes 1 although the quotient before
    // rounding is 0. The carry can run through several digits, so 199.5 gives 200, and can add a
    // digit, so 9.9999999999 gives 10. With a positive exponent nothing is cut and 12 simply
    // becomes 12000.
    for (const RoundCase& c : {RoundCase{"15", -1, "2"}, RoundCase{"14", -1, "1"}, RoundCase{"5", -1, "1"},
                               RoundCase{"4", -1, "0"}, RoundCase{"1995", -1, "200"}, RoundCase{"99999999999", -10, "10"},
                               RoundCase{"12", 3, "12000"}})
    {
        LargeInteger v = L(c.value);
        EXPECT_FALSE(v.RoundByPow10(c.exponent));
        EXPECT_EQ(c.expected, Digits(v)) << c.value << " " << c.exponent;
    }
}

TEST(LargeIntegerTest, IntegerGetters)
{
    // Starting from true shows that a getter also writes false on success instead of setting the
    // flag only on failure.
    bool overflow = true;
    const LargeInteger twoTo31(quarn_uint64(1ull << 31));
    // The first argument says whether the magnitude is to be read as negative. 2^31 fits only as
    // -2^31, because the largest positive quarn_int32 is 2^31 - 1.
    EXPECT_EQ(QUARN_INT32_MIN, twoTo31.GetInt32(true, overflow));
    EXPECT_FALSE(overflow);
    // The signed getters return 0 on overflow, not the low bits, which would have looked like the
    // valid minimum.
    EXPECT_EQ(0, twoTo31.GetInt32(false, overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(-128, LargeInteger(quarn_uint32(128)).GetInt8(true, overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(0, LargeInteger(quarn_uint32(128)).GetInt8(false, overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(QUARN_INT64_MIN, LargeInteger(quarn_uint64(1ull << 63)).GetInt64(true, overflow));
    EXPECT_FALSE(overflow);
    // The unsigned getters return the low bits on overflow instead: 70000 - 65536 = 4464.
    EXPECT_EQ(4464, LargeInteger(quarn_uint32(70000)).GetUInt16(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, LargeInteger(quarn_uint64(~0ull)).GetUInt64(overflow));
    EXPECT_FALSE(overflow);
    // 2^64 - 1 + 2 is 2^64 + 1, whose low 64 bits are 1.
    EXPECT_EQ(1u, (LargeInteger(quarn_uint64(~0ull)) + LargeInteger(quarn_uint32(2))).GetUInt64(overflow));
    EXPECT_TRUE(overflow);
}

TEST(LargeIntegerTest, BytesAndOdbcMagnitude)
{
    const LargeInteger value(quarn_uint64(0x0102030405ull));
    quarn_uint8 bytes[8] = {};
    // The size goes in as the buffer capacity. The value has five significant bytes, least
    // significant first, so a capacity of 3 stores 05 04 03 and returns true for the bytes left
    // out. The check of bytes[3] shows that nothing is written past the given size.
    quarn_int64 size = 3;
    EXPECT_TRUE(value.GetBytes(bytes, size));
    EXPECT_EQ(3, size);
    EXPECT_EQ(0x05, bytes[0]);
    EXPECT_EQ(0x03, bytes[2]);
    EXPECT_EQ(0, bytes[3]);
    // The whole value fits now, so the result is false. The size stays 8 although only five bytes
    // are significant, so it does not tell the length of the number.
    size = 8;
    EXPECT_FALSE(value.GetBytes(bytes, size));
    EXPECT_EQ(8, size);
    EXPECT_EQ(0x01, bytes[4]);

    quarn_uint8 numeric[16];
    quarn_uint8 precision = 0;
    bool overflow = true;
    // 38 nines are the largest magnitude accepted. The precision is the digit count, and the 16
    // bytes are stored least significant first, so the leading 0x4B ends up in numeric[15].
    L(std::string(38, '9')).ToSqlNumericMagnitude(numeric, precision, overflow);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(38, precision);
    EXPECT_EQ(0x4B, numeric[15]); // 10^38 - 1 = 0x4B3B4CA85A86C47A098A223FFFFFFFFF
    EXPECT_EQ(0xFF, numeric[0]);
    // 10^38 would still fit in 128 bits, whose limit is about 3.4 x 10^38, but it has 39 digits.
    // The limit of 38 digits decides here, while 10^40 below exceeds both limits.
    L("1" + std::string(38, '0')).ToSqlNumericMagnitude(numeric, precision, overflow);
    EXPECT_TRUE(overflow);
    L("1" + std::string(40, '0')).ToSqlNumericMagnitude(numeric, precision, overflow);
    EXPECT_TRUE(overflow);
}

TEST(LargeIntegerTest, DigitText)
{
    // The room beyond MAX_DIGITS takes the decimal point and the terminator.
    char text[LargeInteger::MAX_DIGITS + 16];
    struct Case
    {
        const char* digits;
        quarn_int32 fraction;
        const char* expected;
    };
    // The second field is the number of digits after the point. Short values are padded with
    // zeros, but no 0 is written before the point, so 5 with two places is .05. Zero is printed
    // without a point, and a fraction of -1 prints a plain integer as 0 does.
    for (const Case& c : {Case{"5", 2, ".05"}, Case{"123", 3, ".123"}, Case{"1230", 3, "1.230"}, Case{"123", 0, "123"},
                          Case{"0", 3, "0"}, Case{"1000000000", 9, "1.000000000"}, Case{"000123", 0, "123"},
                          Case{"1000000000000000000", -1, "1000000000000000000"}})
    {
        // ToString returns the text length, which limits the string built here. The buffer is
        // reused between the cases, so the next line separately checks that the terminator follows
        // the text directly.
        EXPECT_EQ(c.expected, std::string(text, L(c.digits).ToString(text, c.fraction))) << c.digits;
        EXPECT_EQ('\0', text[std::strlen(c.expected)]);
    }
    // The value is below 2^64, so a parser that works in chunks of digits must not leave a third,
    // empty word in the count.
    EXPECT_EQ(2, L("1234567890123456789").GetWordCount());
    // Every length up to the capacity round-trips.
    std::string digits;
    for (int n = 1; n <= 135; ++n)
    {
        // The digits run 2, 3 up to 9, then 1, and never contain 0. Since the first one is 2, the
        // longest number is about 2.3 x 10^134 and stays below the capacity of about 7.27 x
        // 10^134.
        digits += static_cast<char>('1' + n % 9);
        ASSERT_EQ(digits, Digits(L(digits))) << n;
    }
    EXPECT_EQ(135, L(digits).GetDigitCount());
    // This number has 135 digits like the largest value, yet is greater than it, so the digit
    // count alone cannot decide whether a text fits. The next line has one digit more.
    EXPECT_EQ(u"TDWNumericArithmeticError(RadixTwoConversion)", ErrorOf([] { L(std::string(135, '9')); }));
    EXPECT_EQ(u"TDWNumericArithmeticError(RadixTwoConversion)", ErrorOf([] { L("1" + std::string(135, '0')); }));
    // Leading zeros do not count towards the capacity, even when the text is far longer than
    // MAX_DIGITS.
    EXPECT_EQ("5", Digits(L(std::string(300, '0') + "5")));
    // A character that is no digit and an empty text are argument failures, kept apart from the
    // overflow error above.
    EXPECT_EQ(u"InvalidArgumentParam(FromString", ErrorOf([] { L("12a"); }).substr(0, 31));
    EXPECT_EQ(u"InvalidArgumentParam(FromString", ErrorOf([] { L(""); }).substr(0, 31));
}

TEST(LargeIntegerTest, FromBinaryFloatingPoint)
{
    LargeInteger value;
    // SetFromBinary stores an integer and returns a power of ten, so that mantissa x 2^exponent
    // equals value x 10^result. Since 2^-k is 5^k x 10^-k, a negative exponent turns into a
    // multiplication by a power of five: 1 x 2^-1 is 5 x 10^-1.
    EXPECT_EQ(-1, value.SetFromBinary(1, -1));
    EXPECT_EQ("5", Digits(value));
    // A positive exponent that fits is multiplied out, 3 x 2^2 = 12, and the decimal exponent
    // stays 0.
    EXPECT_EQ(0, value.SetFromBinary(3, 2));
    EXPECT_EQ("12", Digits(value));
    // This is the double nearest to 0.1, and its product with 5^56 is exact. The mantissa is even,
    // so the digits end in a 0 that is kept instead of being removed by raising the exponent.
    EXPECT_EQ(-56, value.SetFromBinary(7205759403792794ull, -56));
    EXPECT_EQ(56, value.GetDigitCount());
    EXPECT_EQ("10000000000000000555111512312578270211815834045410156250", Digits(value));
    // A zero mantissa gives zero with decimal exponent 0, whatever the binary exponent is.
    EXPECT_EQ(0, value.SetFromBinary(0, 12));
    EXPECT_TRUE(value.IsZero());
    // The largest double: reduced to 19 digits twice on the way, then the
    // last six words and eleven bits shift exactly.
    const quarn_int16 exponent = value.SetFromBinary(0x1FFFFFFFFFFFFFull, 971);
    // 80 digits and an exponent of 229 describe a number of 309 digits, as expected for about
    // 1.797 x 10^308. Only the first 19 digits are compared below, because the reductions drop
    // what follows them.
    EXPECT_EQ(80, value.GetDigitCount());
    EXPECT_EQ(229, exponent);
    EXPECT_EQ("1797693134862315708", Digits(value).substr(0, 19));
}

TEST(LargeIntegerTest, FloatMantissa)
{
    quarn_int16 exponent = 0;
    // The first argument is a power of ten applied to the value. The mantissa has 24 bits with the
    // leading 1 at bit 23, so the number is mantissa / 2^23 x 2^exponent. 1 gives 2^23 with
    // exponent 0, and 0.5 gives the same mantissa with exponent -1.
    EXPECT_EQ(1u << 23, L("1").GetFloatMantissa(0, exponent));
    EXPECT_EQ(0, exponent);
    EXPECT_EQ(1u << 23, L("5").GetFloatMantissa(-1, exponent));
    EXPECT_EQ(-1, exponent);
    // Zero has no leading 1 to normalise. It gives mantissa 0 and exponent -127, which becomes 0
    // once the single-precision bias of 127 is added.
    EXPECT_EQ(0u, LargeInteger().GetFloatMantissa(0, exponent));
    EXPECT_EQ(-127, exponent);
    // 0.1: 0x4CCCCD x 2^-27, rounded up on the bit below.
    EXPECT_EQ(0xCCCCCDu, L("1").GetFloatMantissa(-1, exponent));
    // 0.1 is 1.6 x 2^-4, and 1.6 x 2^23 = 13421772.8 rounds up to 13421773, which is 0xCCCCCD.
    EXPECT_EQ(-4, exponent);
}

} // namespace QuarnLargeIntegerTest
