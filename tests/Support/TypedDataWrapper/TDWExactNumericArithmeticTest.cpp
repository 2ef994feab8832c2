// Comparison and arithmetic of exact numerics: alignment of exponents and its
// 134-digit limit, signs of zero results, the digits a quotient keeps, the
// remainder's sign, and the division error for every zero divisor.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ExactNumericTestSupport.h"
#include "Support/Exceptions/SupportException.h"
#include "TDWErrorCatcher.h"

namespace QuarnExactNumericArithmeticTest {

using namespace Quarn::Support;
using namespace ExactNumericTestSupport;
using TDWTestSupport::CatchError;
using TDWTestSupport::ErrorOf;

// The rows show that value decides, not stored digits or exponent: 1.5 equals 1.50, 1200 equals
// 12e2, and a zero's sign does not matter.
TEST(ExactNumericArithmeticTest, Compare)
{
    struct Case
    {
        const char* left;
        const char* right;
        int expected;
    };
    for (const Case& c : {Case{"1.5", "1.50", 0}, Case{"2", "1.99", 1}, Case{"-2", "-1.99", -1}, Case{"0", "-0.00", 0},
                          Case{"0", "-1e-100", 1}, Case{"-0", "1e-100", -1}, Case{"1e-100", "0", 1},
                          Case{"-1", "1", -1}, Case{"1200", "12e2", 0}, Case{"1201", "12e2", 1},
                          Case{"-1e200", "-1", -1}, Case{"1e-200", "1e-201", 1}})
    {
        EXPECT_EQ(c.expected, TDWExactNumericType::Compare(N(c.left), N(c.right))) << c.left << " " << c.right;
        EXPECT_EQ(-c.expected, TDWExactNumericType::Compare(N(c.right), N(c.left))) << c.left << " " << c.right;
    }
    // 130 digits with exponent 10 against 1: the aligned copy outgrows 14
    // words and is the larger.
    TDWExactNumericType huge = N(std::string(130, '7').c_str());
    // At exponent 0 this value takes 140 digits, more than the 134 that addition allows, yet
    // Compare must answer instead of throwing.
    huge.m_exponent = 10;
    EXPECT_EQ(1, TDWExactNumericType::Compare(huge, N("1")));
    EXPECT_EQ(-1, TDWExactNumericType::Compare(N("1"), huge));
    // Negate changes huge in place, so checks that need the positive value have to come before
    // this one.
    EXPECT_EQ(1, TDWExactNumericType::Compare(N("-1"), huge.Negate()));
    EXPECT_TRUE(N("2.5") == N("2.50"));
    EXPECT_TRUE(N("2.5") != N("2.51"));
    EXPECT_TRUE(N("2.5") <= N("2.50"));
    EXPECT_TRUE(N("2.5") >= N("-3"));
    EXPECT_TRUE(N("3.00") == 3);
    EXPECT_TRUE(N("2.99") < 3);
    EXPECT_TRUE(N("-2.99") > -3);
    EXPECT_TRUE(N("0") >= 0);
}

TEST(ExactNumericArithmeticTest, AdditionAndSubtraction)
{
    // A sum takes the smaller of the two exponents: 1e-1 becomes 10e-2, and adding 2e-2 makes
    // 12e-2.
    EXPECT_EQ("12e-2", Raw(N("0.1") + N("0.02")));
    EXPECT_EQ("12005e-1", Raw(N("1200") + N("0.5")));
    EXPECT_EQ("1205e0", Raw(N("1200") + 5));
    EXPECT_EQ("125e-2", Raw(N("0.25") + 1));
    EXPECT_EQ("-775e-2", Raw(N("0.25") + (-8)));
    // An exact cancellation leaves a zero whose raw form has a minus sign; the checks below pin
    // that such a zero still equals 0, counts as positive and prints without the sign.
    EXPECT_EQ("-0e-2", Raw(N("1.5") - N("1.50")));
    const TDWExactNumericType zero = N("5") + N("-5");
    EXPECT_EQ("-0e0", Raw(zero));
    EXPECT_TRUE(zero == N("0"));
    EXPECT_TRUE(zero.IsPositive());
    EXPECT_EQ("0", Text(zero));
    EXPECT_EQ("-35e-1", Raw(N("1.5") - N("5")));
    EXPECT_EQ("35e-1", Raw(N("-1.5") - N("-5")));
    EXPECT_EQ("-65e-1", Raw(N("-1.5") - N("5")));
    TDWExactNumericType sum = N("1");
    sum += N("0.001");
    EXPECT_EQ("1001e-3", Raw(sum));
}

TEST(ExactNumericArithmeticTest, AlignmentLimit)
{
    const TDWExactNumericType hundredDigits = N(std::string(100, '1').c_str());
    // Bringing 100 digits down to exponent -35 needs 135 digits, one past the limit, while -34
    // below needs exactly 134. Subtraction reports its failure with + as well.
    EXPECT_EQ(u"TDWNumericArithmeticError(+)", ErrorOf([&] { (void)(hundredDigits + N("1e-35")); }));
    EXPECT_EQ(u"TDWNumericArithmeticError(+)", ErrorOf([&] { (void)(N("1e-35") - hundredDigits); }));
    EXPECT_EQ(134, (hundredDigits + N("1e-34")).GetMagnitude().GetDigitCount());
    // A zero needs no alignment however far its exponent lies.
    EXPECT_EQ("1e-200", Raw(N("0") + N("1e-200")));
    EXPECT_EQ("0e-200", Raw(N("0e-200") + N("0")));
    // Two 134-digit values add to 135 digits.
    const TDWExactNumericType nines = N(std::string(134, '9').c_str());
    // The limit applies to the aligned operands, not to the sum. Fourteen 32-bit words reach 2^448
    // - 1, about 7.27e134, so a sum just under 2e134 still fits.
    EXPECT_EQ(135, (nines + nines).GetMagnitude().GetDigitCount());
    TDWExactNumericType left = hundredDigits;
    // A failed += must leave its left operand untouched, as the next check shows.
    EXPECT_THROW(left += N("1e-35"), SupportException);
    EXPECT_EQ(hundredDigits, left);
}

TEST(ExactNumericArithmeticTest, Multiplication)
{
    EXPECT_EQ("-0e0", Raw(N("-3") * N("0")));
    EXPECT_EQ("100e-1", Raw(N("2.5") * N("4")));
    EXPECT_EQ("-100e-1", Raw(N("2.5") * -4));
    EXPECT_EQ("75e-1", Raw(N("2.5") * quarn_uint32(3)));
    EXPECT_EQ("-50000000000000000000e-1", Raw(N("-2.5") * quarn_uint64(2000000000000000000ull)));
    EXPECT_EQ("1e-400", Raw(N("1e-200") * N("1e-200")));
    const TDWExactNumericType big = N(std::string(67, '9').c_str());
    // The square of 67 nines is just under 1e134, and seven times that is just under 7e134, which
    // 14 words can hold. Times 100 it passes 2^448, hence the error on the next line.
    EXPECT_EQ(135, (big * big * N("7")).GetMagnitude().GetDigitCount());
    EXPECT_EQ(u"TDWNumericArithmeticError", CatchError([&] { (void)(big * big * TDWExactNumericType(quarn_int32(100))); }).m_key);
    // An exponent past 32 bits has no representation.
    TDWExactNumericType far = N("3");
    far.m_exponent = std::numeric_limits<quarn_int32>::max();
    EXPECT_EQ(u"TDWNumericArithmeticError(Multiply)", ErrorOf([&] { (void)(far * N("2e1")); }));
    // Scaling the dividend lowers a quotient's exponent, by 133 for 1 / 3, so the divisor's
    // exponent of -200 is large enough to push the result past the maximum all the same.
    EXPECT_EQ(u"TDWNumericArithmeticError(Divide)", ErrorOf([&] { (void)(far / N("2e-200")); }));
}

TEST(ExactNumericArithmeticTest, Division)
{
    // The dividend is scaled up to 134 digits and then divided as an integer: 1e133 / 3 gives 133
    // threes with exponent -133.
    const TDWExactNumericType third = N("1") / N("3");
    EXPECT_EQ(-133, third.m_exponent);
    EXPECT_EQ(std::string(133, '3'), Digits(third.m_magnitude));
    const TDWExactNumericType twoThirds = N("2") / N("3");
    // 2e133 / 3 ends in 6 and not 7, so the last digit is cut off, not rounded.
    EXPECT_EQ(std::string(132, '6') + "6", Digits(twoThirds.m_magnitude));
    EXPECT_EQ("25" + std::string(131, '0') + "e-132", Raw(N("10") / N("4")));
    // Equal magnitudes give a bare 1 with the difference of the exponents, not a quotient padded
    // with zeros as for 10 / 4 above.
    EXPECT_EQ("1e0", Raw(N("6") / N("6")));
    EXPECT_EQ("-1e-1", Raw(N("-0.6") / N("6")));
    EXPECT_EQ("0e0", Raw(N("0") / N("7")));
    EXPECT_EQ("0e0", Raw(N("-0.00") / N("-7")));
    EXPECT_TRUE(N("22") / quarn_uint64(7) > N("3.142857142857"));
    TDWExactNumericType rounded = N("-1") / N("3");
    rounded.Round(2);
    EXPECT_EQ("-0.33", Text(rounded));
    TDWExactNumericType quotient = N("7");
    quotient /= N("2");
    EXPECT_EQ(N("3.5"), quotient);
    // The quotient of 3 / 2 and the literal 1.5 are one value.
    EXPECT_EQ(N("1.5"), N("3") / N("2"));
}

// A zero divisor is the division error whatever the dividend: 0 / 0 is no
// number either.
TEST(ExactNumericArithmeticTest, DivisionByZero)
{
    for (const char* dividend : {"1", "0", "-0.00", "1e-200"})
    {
        for (const char* divisor : {"0", "-0", "0.000", "0e50"})
        {
            for (const bool remainder : {false, true})
            {
                try
                {
                    (void)(remainder ? N(dividend) % N(divisor) : N(dividend) / N(divisor));
                    // Reached only when nothing was thrown; without it a missing error would pass
                    // unnoticed.
                    ADD_FAILURE() << dividend << (remainder ? " % " : " / ") << divisor;
                }
                catch (const SupportException& e)
                {
                    EXPECT_EQ(DIAG_DIVISION_BY_ZERO, e.GetDiagState());
                    EXPECT_STREQ("22012", std::string(SQLState(e.GetDiagState()).GetState(), 5).c_str());
                    EXPECT_EQ(u"DivisionByZero", e.GetLocalizableDiagnostic().GetMessageKey().GetAsPlatformWString());
                }
            }
        }
    }
    TDWExactNumericType value = N("5");
    EXPECT_THROW(value /= N("0"), SupportException);
    EXPECT_EQ("5e0", Raw(value));
    EXPECT_THROW((void)(value / quarn_uint64(0)), SupportException);
}

TEST(ExactNumericArithmeticTest, Remainder)
{
    // The remainder takes the dividend's sign and ignores the divisor's: -7.5 % 2 is -1.5, while
    // 7.5 % -2 is 1.5.
    EXPECT_EQ("15e-1", Raw(N("7.5") % N("2")));
    EXPECT_EQ("-15e-1", Raw(N("-7.5") % N("2")));
    EXPECT_EQ("15e-1", Raw(N("7.5") % N("-2")));
    EXPECT_EQ("0e-1", Raw(N("7") % N("0.5")));
    EXPECT_EQ("3e-1", Raw(N("0.3") % N("1")));
    // A dividend smaller than the divisor comes back as it is; aligning it to 3.0 would have given
    // 10e-1.
    EXPECT_EQ("1e0", Raw(N("1") % N("3.0")));
    EXPECT_TRUE((N("5") % N("5")).IsZero());
    EXPECT_TRUE((N("500") % N("5")).IsZero());
    EXPECT_TRUE((N("0") % N("5")).IsZero());
    EXPECT_EQ("4e0", Raw(N("1e100") % N("7")));
    // 1e130 is a multiple of 1e-20; against 3e-20 the alignment overflows.
    TDWExactNumericType big = N("1e130");
    // In units of 1e-20 the dividend would need 151 digits, so the zero has to be found without
    // full alignment.
    EXPECT_TRUE((big % N("1e-20")).IsZero());
    EXPECT_EQ(u"TDWNumericOutOfRangeError(1" + std::u16string(130, u'0') + u"|%)",
              ErrorOf([&] { (void)(big % N("3e-20")); }));
}

} // namespace QuarnExactNumericArithmeticTest
