// The exact numeric value: construction from integers and binary floating
// point, precision and scale with truncation and rounding, the integer,
// fractional, floating-point and ODBC numeric conversions, validation of
// raw bytes, and the invalid flag through copies.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sqltypes.h>

#include "ExactNumericTestSupport.h"
#include "Support/Exceptions/SupportException.h"
#include "TDWErrorCatcher.h"

namespace QuarnExactNumericTest {

using namespace Quarn::Support;
using namespace ExactNumericTestSupport;
using TDWTestSupport::CatchError;
using TDWTestSupport::ErrorOf;

TEST(ExactNumericValueTest, FromIntegers)
{
    EXPECT_EQ("0e0", Raw(TDWExactNumericType()));
    // The magnitude of a signed type's minimum does not fit the type itself: 128 is past the int8
    // maximum of 127, so negating within the same type would not do.
    EXPECT_EQ("-128e0", Raw(TDWExactNumericType(std::numeric_limits<quarn_int8>::min())));
    EXPECT_EQ("-9223372036854775808e0", Raw(TDWExactNumericType(std::numeric_limits<quarn_int64>::min())));
    EXPECT_EQ("18446744073709551615e0", Raw(TDWExactNumericType(std::numeric_limits<quarn_uint64>::max())));
    // The second argument is a scale, so it becomes the exponent with its sign flipped. In the
    // next two checks a third argument gives the sign: -9 makes 7 negative, 0 leaves it positive.
    EXPECT_EQ("-125e-2", Raw(TDWExactNumericType(quarn_int16(-125), quarn_int16(2))));
    EXPECT_EQ("-7e3", Raw(TDWExactNumericType(quarn_uint32(7), quarn_int16(-3), quarn_int16(-9))));
    EXPECT_EQ("7e-1", Raw(TDWExactNumericType(quarn_uint8(7), quarn_int16(1), quarn_int16(0))));
}

TEST(ExactNumericValueTest, FromDoublesAndFloats)
{
    struct Case
    {
        double value;
        const char* raw;
    };
    // Seventeen significant digits are taken from 0.1, which gives 10000000000000001e-17. The
    // literal 9007199254740993.0 is 2^53 + 1, which a double cannot hold; it is already
    // 9007199254740992 when the constructor sees it.
    for (const Case& c : {Case{0.1, "10000000000000001e-17"}, Case{2.5, "25000000000000000e-16"},
                          Case{-0.0, "0e0"}, Case{0.0, "0e0"}, Case{-1.0, "-10000000000000000e-16"},
                          Case{1e300, "10000000000000001e284"}, Case{5e-324, "49406564584124654e-340"},
                          Case{9007199254740993.0, "9007199254740992e0"}})
    {
        const TDWExactNumericType value(c.value);
        EXPECT_EQ(c.raw, Raw(value)) << c.value;
        EXPECT_TRUE(value.IsValid());
        if (0.0 != c.value)
        {
            // Starts as true so that the check below proves the getter clears it.
            bool overflow = true;
            EXPECT_EQ(c.value, value.GetDouble(overflow)) << c.value;
            EXPECT_FALSE(overflow);
        }
    }
    EXPECT_EQ("0.10000000000000001", Text(TDWExactNumericType(0.1)));
    // A float is taken with nine significant digits; widened to double and given seventeen, 0.1f
    // would show 0.10000000149011612.
    EXPECT_EQ("100000001e-9", Raw(TDWExactNumericType(0.1f)));
    EXPECT_EQ("-150000000e-8", Raw(TDWExactNumericType(-1.5f)));
    // Seventeen digits at most (a carry out of the last one included), and
    // always the same double back.
    std::mt19937_64 random(3);
    for (int i = 0; i < 5000; ++i)
    {
        // The mask clears the sign bit and the lowest exponent bit, so the exponent field can
        // never be all ones: infinities and NaN are ruled out, while subnormals remain possible.
        const double value = std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFFull);
        const TDWExactNumericType exact(value);
        ASSERT_LE(exact.GetMagnitude().GetDigitCount(), 17) << value;
        ASSERT_EQ(value, exact.GetDouble()) << value;
    }
    EXPECT_EQ(std::sqrt(2.0), TDWExactNumericType(std::sqrt(2.0)).GetDouble());
}

TEST(ExactNumericValueTest, NaNAndInfinitiesAreRefused)
{
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()})
    {
        const TDWTestSupport::CaughtError error = CatchError([&] { TDWExactNumericType v(value); });
        EXPECT_EQ(u"NumericValOutOfRange", error.m_key) << value;
    }
    EXPECT_EQ(u"NumericValOutOfRange()", ErrorOf([] { TDWExactNumericType v(std::numeric_limits<float>::infinity()); }));
    try
    {
        TDWExactNumericType v(std::numeric_limits<float>::quiet_NaN());
        FAIL();
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, e.GetDiagState()); // 22003
    }
}

TEST(ExactNumericValueTest, PrecisionAndFractionalPart)
{
    // Precision counts the digits behind the point even when they are leading zeros: 0.05 has the
    // magnitude 5 but precision 2, and 0.000 has precision 3. A lone 0 still counts as one digit.
    EXPECT_EQ(2, N("0.05").GetPrecision());
    EXPECT_EQ(5, N("123.45").GetPrecision());
    EXPECT_EQ(4, N("1200").GetPrecision());
    EXPECT_EQ(3, N("0.000").GetPrecision());
    EXPECT_EQ(1, N("0").GetPrecision());
    EXPECT_TRUE(N("1.50").HasFractionalPart());
    EXPECT_FALSE(N("2.00").HasFractionalPart());
    EXPECT_FALSE(N("1200").HasFractionalPart());
    EXPECT_EQ(-1, N("1.50").Negate().GetSign());
    EXPECT_EQ(2, N("1.50").GetScale());
}

TEST(ExactNumericValueTest, ScaleChanges)
{
    struct Case
    {
        const char* value;
        int operation; // 0 SetScale, 1 Round, 2 Truncate
        quarn_int16 scale;
        const char* expected;
    };
    // SetScale cuts fractional digits without rounding, Round takes a half away from zero (-1.25
    // to -1.3), and a carry may add a digit (999.5 to 1000). A negative scale clears places before
    // the point, and a value rounded to zero prints no minus sign.
    for (const Case& c : {Case{"1.999", 0, 2, "1.99"}, Case{"1.995", 1, 2, "2.00"}, Case{"-1.995", 1, 2, "-2.00"},
                          Case{"1.994", 1, 2, "1.99"}, Case{"1.25", 1, 1, "1.3"}, Case{"-1.25", 1, 1, "-1.3"},
                          Case{"1.24", 1, 1, "1.2"}, Case{"12300", 0, -2, "12300"}, Case{"12345", 2, -2, "12300"},
                          Case{"1.5", 0, 4, "1.5000"}, Case{"-0.004", 1, 2, "0.00"}, Case{"999.5", 1, 0, "1000"},
                          Case{"0.000", 0, 0, "0"}})
    {
        TDWExactNumericType value = N(c.value);
        if (0 == c.operation)
        {
            value.SetScale(c.scale);
        }
        else if (1 == c.operation)
        {
            value.Round(c.scale);
        }
        else
        {
            value.Truncate(c.scale);
        }
        EXPECT_EQ(c.expected, Text(value)) << c.value << " op " << c.operation << " scale " << c.scale;
        EXPECT_EQ(c.scale, value.GetScale()) << c.value;
    }
    TDWExactNumericType truncated = N("12345");
    truncated.Truncate(-2);
    EXPECT_EQ("123e2", Raw(truncated));

    TDWExactNumericType value = N("12345");
    // SetScale refuses to lose non-zero digits before the point: 12300 passed above with scale -2,
    // but 12345 would lose 45, so it throws and leaves the value as it was. Truncate does drop
    // them.
    EXPECT_EQ(u"TDWNumericArithmeticError(12345|SetScale)", ErrorOf([&] { value.SetScale(-2); }));
    EXPECT_EQ("12345e0", Raw(value));
    TDWExactNumericType big = N(std::string(100, '9').c_str());
    // Scale 40 on a 100-digit integer needs 140 digits, more than 14 words can hold. All three
    // operations must throw without touching the value, as the digit count at the end confirms.
    EXPECT_EQ(u"TDWNumericArithmeticError(Round)", ErrorOf([&] { big.Round(40); }));
    EXPECT_EQ(u"TDWNumericArithmeticError(Truncate)", ErrorOf([&] { big.Truncate(40); }));
    EXPECT_EQ(u"TDWNumericArithmeticError", CatchError([&] { big.SetScale(40); }).m_key);
    EXPECT_EQ(100, big.GetMagnitude().GetDigitCount());
}

TEST(ExactNumericValueTest, AdjustToPrecisionAndScale)
{
    TDWExactNumericType value = N("99.995");
    bool dropped = false;
    // Adjust truncates: rounding would give 100.00, which needs five digits and would no longer
    // fit precision 4.
    value.Adjust(4, 2, &dropped);
    EXPECT_EQ("99.99", Text(value));
    EXPECT_TRUE(dropped);
    value = N("123.456");
    value.Adjust(5, 2, &dropped);
    EXPECT_EQ("123.45", Text(value));
    value = N("1.5");
    // The flag was last seen true, so the check below also proves that Adjust clears it when
    // nothing is lost.
    value.Adjust(5, 3, &dropped);
    EXPECT_EQ("1.500", Text(value));
    EXPECT_FALSE(dropped);
    value = N("999.99");
    // At scale 2 this value needs five digits. Integer digits that do not fit are an error, not a
    // cut, and the value stays whole.
    EXPECT_EQ(u"TDWNumericOutOfRangeError(999.99|Adjust)", ErrorOf([&] { value.Adjust(4, 2); }));
    EXPECT_EQ("999.99", Text(value));
    EXPECT_EQ(u"TDWNumericOutOfRangeError(999.99|Adjust)", ErrorOf([&] { value.Adjust(1, 2); }));
    value = N("12345");
    EXPECT_EQ(u"TDWNumericArithmeticError(12345|SetScale)", ErrorOf([&] { value.Adjust(10, -2); }));
}

TEST(ExactNumericValueTest, IntegerGetters)
{
    // Truncated toward zero; out of range gives 0 and the flag (the
    // unsigned getters give the low bits of a positive value).
    struct Case
    {
        const char* text;
        int getter; // 8, 16, 32, 64 signed; -8 ... -64 unsigned
        long long expected;
        bool overflow;
    };
    // For the unsigned 16-bit getter 70000 wraps to 70000 - 65536 = 4464, and -0.5 is in range
    // because its fraction is cut first. 1e30000 is far too long for 14 words, so it must be
    // recognised as out of range without being written out.
    for (const Case& c :
         {Case{"127.9", 8, 127, false}, Case{"-128.5", 8, -128, false}, Case{"128", 8, 0, true},
          Case{"-0.5", -16, 0, false}, Case{"-1", -16, 0, true}, Case{"70000", -16, 4464, true},
          Case{"1200", 32, 1200, false}, Case{"-9223372036854775808.99", 64, QUARN_INT64_MIN, false},
          Case{"1e30", 64, 0, true}, Case{"1e30000", 64, 0, true}, Case{"0", 64, 0, false},
          Case{"1e-30000", 16, 0, false}, Case{"-32768", 16, -32768, false}, Case{"255.5", -8, 255, false},
          Case{"4294967295.7", -32, 4294967295ll, false}, Case{"1e19", -64, static_cast<long long>(10000000000000000000ull), false}})
    {
        const TDWExactNumericType value = N(c.text);
        // Preset to the wrong answer, so a getter that fails to write the flag fails the check.
        bool overflow = !c.overflow;
        long long result = 0;
        switch (c.getter)
        {
            case 8: result = value.GetInt8(overflow); break;
            case 16: result = value.GetInt16(overflow); break;
            case 32: result = value.GetInt32(overflow); break;
            case 64: result = value.GetInt64(overflow); break;
            case -8: result = value.GetUInt8(overflow); break;
            case -16: result = value.GetUInt16(overflow); break;
            case -32: result = value.GetUInt32(overflow); break;
            // 1e19 does not fit a signed 64-bit result; the expected value goes through the same
            // cast, so both wrap alike and the comparison holds.
            default: result = static_cast<long long>(value.GetUInt64(overflow)); break;
        }
        EXPECT_EQ(c.expected, result) << c.text << " " << c.getter;
        EXPECT_EQ(c.overflow, overflow) << c.text << " " << c.getter;
    }
    EXPECT_EQ(4294967295u, N("4294967295.7").GetUInt32());
    // Without the flag argument an overflow throws, naming the untruncated value and the target
    // type.
    EXPECT_EQ(u"TDWNumericOutOfRangeError(4294967296|uint32)", ErrorOf([] { N("4294967296").GetUInt32(); }));
    EXPECT_EQ(u"TDWNumericOutOfRangeError(-1.5|uint64)", ErrorOf([] { N("-1.5").GetUInt64(); }));
}

TEST(ExactNumericValueTest, FractionalPart)
{
    bool dropped = false;
    bool overflow = true;
    // The result is the fraction scaled by the requested digit count: 0.2345 with two digits gives
    // 23 and drops 45, and 1.5 with three gives 500.
    EXPECT_EQ(23u, N("1.2345").GetFractionalPart(dropped, overflow, 2));
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(500u, N("1.5").GetFractionalPart(dropped, overflow, 3));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(0u, N("7").GetFractionalPart(dropped, overflow, 3));
    EXPECT_EQ(123456789u, N("-0.123456789").GetFractionalPart(dropped, overflow, 9));
    EXPECT_FALSE(dropped);
    // The digits 05 read as 5, and cutting off zeros does not count as dropping digits.
    EXPECT_EQ(5u, N("3.0500").GetFractionalPart(dropped, overflow, 2));
    EXPECT_FALSE(dropped);
    N("0.5").GetFractionalPart(dropped, overflow, 12);
    EXPECT_TRUE(overflow);
}

TEST(ExactNumericValueTest, FloatingPointGetters)
{
    bool overflow = false;
    // The flag also covers underflow: 1e-50 lies below the smallest float, about 1.4e-45, and
    // gives zero with the flag set.
    EXPECT_EQ(0.0f, N("1e-50").GetFloat(overflow));
    EXPECT_TRUE(overflow);
    N("1e39").GetFloat(overflow);
    EXPECT_TRUE(overflow);
    N("1e400").GetDouble(overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(u"TDWNumericOutOfRangeError", CatchError([] { N("1e400").GetDouble(); }).m_key);
    EXPECT_EQ(-1.5, N("-1.50").GetDouble());
    EXPECT_EQ(1200.0, N("1200").GetDouble());
    EXPECT_EQ(0.0, N("-0.00").GetDouble());
    for (const char* text : {"0.1", "-1.5", "3.4028234e38", "1.17549435e-38", "1.4e-45", "123456789", "0.3333333333333"})
    {
        EXPECT_EQ(std::strtof(text, nullptr), N(text).GetFloat(overflow)) << text;
        EXPECT_FALSE(overflow) << text;
    }
    EXPECT_EQ(std::strtod("123.456e-7", nullptr), N("123.456e-7").GetDouble());

    // Random texts over the whole float range, subnormals included: the
    // nearest float, as the C library reads it.  Exact ties between two
    // floats round half up here (away from zero), where the C library
    // rounds to even: those are left out.
    std::mt19937_64 random(13);
    int compared = 0;
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        const int digits = 1 + random() % 19;
        for (int d = 0; d < digits; ++d)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        text.insert(random() % text.size(), ".");
        text += "e" + std::to_string(static_cast<int>(random() % 90) - 50);
        const float expected = std::strtof(text.c_str(), nullptr);
        // Texts beyond either end of the float range are left out, because the flag must be false
        // below. Texts made only of zeros are skipped too.
        if ((0.0f == expected) || std::isinf(expected))
        {
            continue;
        }
        const double exact = std::strtod(text.c_str(), nullptr);
        // Two neighbouring floats average exactly in double, so up and down are true midpoints.
        // The text's own value is rounded to double, so one lying extremely close to a midpoint is
        // skipped along with real ties.
        const double up = (static_cast<double>(expected) + std::nextafter(expected, HUGE_VALF)) / 2;
        const double down = (static_cast<double>(expected) + std::nextafter(expected, 0.0f)) / 2;
        if ((exact == up) || (exact == down))
        {
            continue;
        }
        ASSERT_EQ(expected, N(text.c_str()).GetFloat(overflow)) << text;
        ASSERT_FALSE(overflow) << text;
        ++compared;
    }
    // Guards against the skips above emptying the test.
    EXPECT_GT(compared, 10000);
    // 16777217 is 2^24 + 1, halfway between 16777216 and 16777218. Rounding to even would pick
    // 16777216; here the tie goes away from zero, for both signs.
    EXPECT_EQ(16777218.0f, N("16777217").GetFloat(overflow));
    EXPECT_EQ(-16777218.0f, N("-16777217").GetFloat(overflow));
}

TEST(ExactNumericValueTest, OdbcNumericStructure)
{
    SQL_NUMERIC_STRUCT numeric = {};
    bool overflow = true;
    bool dropped = false;
    // Cut to scale 2, the digits are 1234, or 0x04D2, stored lowest byte first. In this structure
    // sign 0 means negative and 1 positive.
    N("-12.345").ToSqlNumericStruct(numeric, 5, 2, overflow, dropped);
    EXPECT_FALSE(overflow);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(0, numeric.sign);
    EXPECT_EQ(2, numeric.scale);
    EXPECT_EQ(5, numeric.precision);
    EXPECT_EQ(0xD2, numeric.val[0]); // 1234
    EXPECT_EQ(0x04, numeric.val[1]);
    EXPECT_EQ(0, numeric.val[2]);
    N("-12.345").ToSqlNumericStruct(numeric, 3, 2, overflow, dropped);
    EXPECT_TRUE(overflow);
    N("1e40").ToSqlNumericStruct(numeric, 38, 0, overflow, dropped);
    EXPECT_TRUE(overflow);
    // A zero is positive however it was worked out: a difference, a
    // negative zero, a negative value cut to zero at the structure's scale.
    TDWExactNumericType negated = N("0.0");
    negated.Negate();
    for (const TDWExactNumericType& zero : {N("5") - N("5"), negated, N("-0.4"), N("-0.00")})
    {
        // Neither of the two valid signs, so the check proves that the call writes the field.
        numeric.sign = 7;
        zero.ToSqlNumericStruct(numeric, 1, 0, overflow, dropped);
        EXPECT_FALSE(overflow);
        EXPECT_EQ(1, numeric.sign) << zero.ToString(true);
    }
    // Back through the structure's constructor.
    N("123.45").ToSqlNumericStruct(numeric, 10, 2, overflow, dropped);
    EXPECT_EQ(N("123.45"), TDWExactNumericType(numeric, numeric.scale));
}

TEST(ExactNumericValueTest, RawLayoutAndValidation)
{
    TDWExactNumericType value = N("-1.5");
    unsigned char bytes[sizeof(TDWExactNumericType)];
    std::memcpy(bytes, &value, sizeof(bytes));
    // The value is 15e-1: its exponent lies at byte 0, the magnitude's words start at byte 4,
    // their count is at 60 and the sign at 64. Moving or resizing a member breaks these offsets.
    EXPECT_EQ(-1, *reinterpret_cast<const quarn_int32*>(bytes));
    EXPECT_EQ(15u, *reinterpret_cast<const quarn_uint32*>(bytes + 4));
    EXPECT_EQ(1, *reinterpret_cast<const quarn_uint16*>(bytes + 60));
    EXPECT_EQ(-1, static_cast<signed char>(bytes[64]));
    EXPECT_EQ(0, bytes[65]);
    TDWExactNumericType::Validate(bytes, sizeof(bytes));
    bytes[64] = 2;
    EXPECT_EQ(u"InvalidNumeric()", ErrorOf([&] { TDWExactNumericType::Validate(bytes, sizeof(bytes)); }));
    // The sign is restored first so that the next error can only come from the word count, 15
    // being one more than the 14 words that fit between bytes 4 and 60.
    bytes[64] = 1;
    bytes[60] = 15;
    EXPECT_EQ(u"InvalidNumeric()", ErrorOf([&] { TDWExactNumericType::Validate(bytes, sizeof(bytes)); }));
}

TEST(ExactNumericValueTest, CopiesKeepTheInvalidFlag)
{
    // The text 1x is no number; with these arguments the constructor marks the value invalid
    // instead of throwing.
    TDWExactNumericType invalid("1x", 2, false);
    EXPECT_FALSE(invalid.IsValid());
    const TDWExactNumericType copy(invalid);
    EXPECT_FALSE(copy.IsValid());
    TDWExactNumericType assigned;
    assigned = invalid;
    EXPECT_FALSE(assigned.IsValid());
    // Results of arithmetic start valid.
    EXPECT_TRUE((invalid * N("1")).IsValid());
}

} // namespace QuarnExactNumericTest
