// Interval arithmetic: products, quotients, sums and running sums of the
// structures without seconds, and Add, Subtract, Multiply and Divide at a
// fractional precision of those with seconds; overflow of products beyond 64
// bits, running sums beyond 32 bits and quotients beyond the limits; zero
// results that are always positive.
#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "TDWErrorCatcher.h"

#include <limits>

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

namespace TDWIntervalArithmeticTestDetail {

/// unscaled x 10^-scale as an exact numeric.
TDWExactNumericType IntervalExact(quarn_int64 in_unscaled, quarn_int16 in_scale)
{
    // The negation is done on the unsigned value because the smallest 64-bit integer has no
    // positive counterpart; this way it gives 2^63 without signed overflow.
    const quarn_uint64 magnitude = (in_unscaled < 0) ? (0 - static_cast<quarn_uint64>(in_unscaled)) : static_cast<quarn_uint64>(in_unscaled);
    quarn_uint8 bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        // The least significant byte goes first, as Set expects it.
        bytes[i] = static_cast<quarn_uint8>(magnitude >> (8 * i));
    }
    TDWExactNumericType number;
    // The third argument is true for values that are not negative. IntervalExact(-20, 1) thus
    // passes the magnitude 20, false and scale 1, which is -2.0.
    number.Set(bytes, 8, in_unscaled >= 0, in_scale, true);
    return number;
}

/// A magnitude of 2^96 x 10^-scale (wider than any 64-bit factor).
TDWExactNumericType IntervalWide(quarn_int16 in_scale)
{
    quarn_uint8 bytes[13] = {};
    // Byte 12 stands for 2^(8 x 12), so a single 1 there makes 2^96.
    bytes[12] = 1;
    TDWExactNumericType number;
    number.Set(bytes, 13, true, in_scale, true);
    return number;
}

const std::u16string INTERVAL_OVERFLOW_STAR = u"IntervalArithOverflow(*)";
const std::u16string INTERVAL_OVERFLOW_SLASH = u"IntervalArithOverflow(/)";

} // namespace TDWIntervalArithmeticTestDetail

using namespace TDWIntervalArithmeticTestDetail;

TEST(TDWIntervalArithmetic, WholeProductsAndQuotients)
{
    const TDWDayHourInterval dayAndSix(1, 6, false);
    // The interval is reduced to its smallest field, multiplied and split again: 1 day 6 hours is
    // 30 hours, twice that is 60, or 2 days 12 hours.
    EXPECT_EQ(TDWDayHourInterval(2, 12, false), dayAndSix * 2);
    EXPECT_EQ(TDWDayHourInterval(2, 12, true), dayAndSix * -2);
    EXPECT_EQ(TDWDayHourInterval(2, 12, false), dayAndSix * static_cast<quarn_uint8>(2));
    EXPECT_EQ(TDWDayHourInterval(2, 12, false), dayAndSix * static_cast<quarn_int16>(2));
    EXPECT_EQ(TDWDayHourInterval(2, 12, false), dayAndSix * 2.0f);
    // 25 hours x 1.5 is 37.5 hours; the half hour is dropped, not rounded up, which leaves 1 day
    // 13 hours.
    EXPECT_EQ(TDWDayHourInterval(1, 13, false), TDWDayHourInterval(1, 1, false) * 1.5);
    EXPECT_EQ(TDWDayHourInterval(0u, 3, false), TDWDayHourInterval(1, 0, false) / 7);
    EXPECT_EQ(TDWDayHourInterval(0u, 3, false), TDWDayHourInterval(1, 0, false) / IntervalExact(7, 0));
    EXPECT_EQ(TDWDayHourInterval(0u, 3, false), TDWDayHourInterval(1, 0, false) / 7.0);
    // 1 year 5 months is 17 months, and 34 months are 2 years 10 months. The signs of interval and
    // factor combine, so two negatives in the next check give a positive result.
    EXPECT_EQ(TDWYearMonthInterval(2, 10, true), TDWYearMonthInterval(1, 5, false) * IntervalExact(-2, 0));
    EXPECT_EQ(TDWYearMonthInterval(2, 10, false), TDWYearMonthInterval(1, 5, true) * IntervalExact(-20, 1));
    // 7 / -2 is -3.5, and the fraction is cut towards zero, so the result is -3 and not -4.
    EXPECT_EQ(TDWSingleFieldInterval(3, true), TDWSingleFieldInterval(7, false) / -2.0);
    EXPECT_EQ(TDWSingleFieldInterval(3, false), TDWSingleFieldInterval(7, true) / -2);
    EXPECT_EQ(TDWSingleFieldInterval(14, false), TDWSingleFieldInterval(7, false) / IntervalExact(5, 1));
    // 200000000 days are 288000000000 minutes, far beyond 32 bits, so even a factor of 1 needs a
    // wider intermediate value.
    EXPECT_EQ(TDWDayMinuteInterval(200000000, 0, 0, false), TDWDayMinuteInterval(200000000, 0, 0, false) * 1);
    EXPECT_EQ(TDWHourMinuteInterval(2, 30, false), TDWHourMinuteInterval(5, 0, false) * IntervalExact(5, 1));
}

TEST(TDWIntervalArithmetic, WholeProductsOverflow)
{
    // The product is 1000000000, one more than the largest value the field may hold.
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWSingleFieldInterval(500000000, false) * 2; }));
    // A single field meets the limit before the fraction is dropped...
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWSingleFieldInterval(999999999, false) * 1.0000000001; }));
    // The exact product is 999999999.0999999999, which is above the limit although cutting the
    // fraction first would bring it back to 999999999.
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWSingleFieldInterval(999999999, false) * IntervalExact(10000000001, 10); }));
    // ...the others after the split.
    EXPECT_EQ(TDWDayHourInterval(41666666, 15, false), TDWDayHourInterval(41666666, 15, false) * 1.0000000001);
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWDayMinuteInterval(200000000, 0, 0, false) * 5; }));

    // Products beyond 64 bits wrapped to small values before; now each is an overflow.
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWDayMinuteInterval(1, 0, 0, false) * static_cast<quarn_uint64>(12810238940580537ull); }));
    // The factor's magnitude is 2^63, which a signed 64-bit integer cannot hold, so it must not be
    // negated as a signed number.
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR,
              ErrorOf([] { TDWDayHourInterval(1, 0, false) * std::numeric_limits<quarn_int64>::min(); }));
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWDayHourInterval(1, 0, false) * 1e300; }));
    // NaN compares false with every number, so a plain test for "greater than the limit" would let
    // it through.
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWDayHourInterval(1, 0, false) * std::numeric_limits<double>::quiet_NaN(); }));
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWDayHourInterval(1, 0, false) * IntervalWide(0); }));
    // Yet a wide factor with a matching scale is an ordinary one: 2^96 x 10^-28 is about 7.92.
    EXPECT_EQ(TDWDayHourInterval(7, 22, false), TDWDayHourInterval(1, 0, false) * IntervalWide(28));
}

TEST(TDWIntervalArithmetic, WholeQuotientsAreTestedAgainstTheLimits)
{
    // Quotients by numbers below one grow past the limits: reported, not wrapped.
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWDayHourInterval(999999999, 0, false) / 0.5; }));
    // Dividing by 0.5 doubles the value to 1999999998, so quotients need the limit test as much as
    // products do.
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWSingleFieldInterval(999999999, false) / IntervalExact(5, 1); }));
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWDayHourInterval(1, 0, false) / IntervalExact(1, 30); }));
    // A zero divisor is refused, never a crash.
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWDayHourInterval(1, 0, false) / 0; }));
    // Floating-point division by zero gives infinity instead of stopping, so this case has to be
    // caught by a test of its own or by the limit.
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWDayHourInterval(1, 0, false) / 0.0; }));
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWSingleFieldInterval(1, false) / 0.0; }));
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWDayHourInterval(1, 0, false) / IntervalExact(0, 0); }));
}

TEST(TDWIntervalArithmetic, WholeSums)
{
    EXPECT_EQ(TDWHourMinuteInterval(1, 1, false), TDWHourMinuteInterval(0u, 59, false) + TDWHourMinuteInterval(0u, 2, false));
    EXPECT_EQ(TDWDayMinuteInterval(0u, 23, 59, false),
              TDWDayMinuteInterval(1, 0, 0, false) - TDWDayMinuteInterval(0u, 0, 1, false));
    // 4 hours less 24 hours is -20 hours: the fields are not subtracted one by one, and the sign
    // belongs to the whole interval.
    EXPECT_EQ(TDWDayHourInterval(0u, 20, true), TDWDayHourInterval(0u, 4, false) - TDWDayHourInterval(1, 0, false));
    EXPECT_EQ(u"InvalidSingleFieldIntervalValue(1200000000)",
              ErrorOf([] { TDWSingleFieldInterval(600000000, false) + TDWSingleFieldInterval(600000000, false); }));
    // Sums and differences report the value they would have had, not an arithmetic overflow:
    // -(999999999 days 23 hours) less 2 hours is -(1000000000 days 1 hour).
    EXPECT_EQ(u"InvalidDayHourIntervalValue(-1000000000 01)",
              ErrorOf([] { TDWDayHourInterval(999999999, 23, true) - TDWDayHourInterval(0u, 2, false); }));

    // A running sum may pass the limit and is divided back into it.
    TDWSingleFieldInterval sum(600000000, false);
    // Unlike operator+, += does not apply the limit of 999999999, so an average may pass above it
    // on the way; the sum only has to fit the 32-bit field.
    sum += TDWSingleFieldInterval(600000000, false);
    EXPECT_EQ(1200000000u, sum.Value);
    EXPECT_EQ(TDWSingleFieldInterval(600000000, false), sum / 2);
    // Past 32 bits it used to wrap silently; now it is an overflow and the sum is unchanged.
    TDWSingleFieldInterval big;
    // The field is set directly to come close to the end of 32 bits: 4000000000 + 400000000 is
    // more than 4294967295.
    big.Value = 4000000000u;
    EXPECT_EQ(u"IntervalArithOverflow(+)", ErrorOf([&] { big += TDWSingleFieldInterval(400000000, false); }));
    // The test for overflow must come before the store, otherwise the sum would be damaged when
    // the error is raised.
    EXPECT_EQ(4000000000u, big.Value);
    TDWDayHourInterval days;
    days.Day = 4294967295u;
    EXPECT_EQ(u"IntervalArithOverflow(+)", ErrorOf([&] { days += TDWDayHourInterval(1, 0, false); }));
    // A quotient of an operand beyond the limit is tested too.
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([&] { big / 2; }));
}

TEST(TDWIntervalArithmetic, ZeroResultsArePositive)
{
    // Three hours minus three hours: one zero, whatever the order or the operator.
    const TDWHourMinuteInterval minus3(3, 0, true);
    const TDWHourMinuteInterval plus3(3, 0, false);
    EXPECT_FALSE((minus3 + plus3).IsNegative);
    TDWHourMinuteInterval running = plus3;
    running += minus3;
    EXPECT_FALSE(running.IsNegative);
    EXPECT_EQ(TDWHourMinuteInterval(), running);
    EXPECT_EQ("0:00", running.ToString());
    // The same two values in the other order, because the sign of the running sum now starts out
    // negative.
    running = minus3;
    running += plus3;
    EXPECT_FALSE(running.IsNegative);

    EXPECT_FALSE((TDWSingleFieldInterval(5, true) * 0).IsNegative);
    EXPECT_FALSE((TDWDayHourInterval() * -3.0).IsNegative);
    EXPECT_FALSE((TDWDayHourInterval() * -3).IsNegative);
    // One hour divided by 100 is cut to zero, so the sign has to be settled after the fraction is
    // dropped, not from the operands.
    EXPECT_FALSE((TDWDayHourInterval(0u, 1, true) / 100).IsNegative);
    EXPECT_EQ("0 00", (TDWDayHourInterval(0u, 3, false) + TDWDayHourInterval(0u, 3, true)).ToString());

    // A tenth of a second divided by 100 is less than one unit at precision 1 and becomes zero,
    // again without its minus sign.
    EXPECT_FALSE(TDWSecondInterval(0u, 1, true).Divide(100, 1).IsNegative);
    EXPECT_FALSE(TDWDaySecondInterval(1, 0, 0, 0, 0, true).Multiply(0, 3).IsNegative);
    EXPECT_FALSE(TDWDaySecondInterval().Multiply(-3, 3).IsNegative);
    EXPECT_FALSE(TDWDaySecondInterval().Multiply(IntervalExact(-3, 0), 3).IsNegative);
    EXPECT_FALSE(TDWMinuteSecondInterval(1, 2, 3, true).Subtract(TDWMinuteSecondInterval(1, 2, 3, true), 1).IsNegative);
}

TEST(TDWIntervalArithmetic, FractionalAddAndSubtract)
{
    // The fraction counts units of the precision given in the call, so 5 at precision 1 is half a
    // second. 1 day 0.5 seconds less 0.7 seconds borrows through all the fields and ends at
    // 23:59:59.8.
    EXPECT_EQ(TDWDaySecondInterval(0u, 23, 59, 59, 8, false),
              TDWDaySecondInterval(1, 0, 0, 0, 5, false).Add(TDWDaySecondInterval(0u, 0, 0, 0, 7, true), 1));
    // 59.6 + 0.5 is 60.1 seconds, so the carry runs from the fraction to the seconds and on to the
    // minutes.
    EXPECT_EQ(TDWMinuteSecondInterval(1, 0, 1, false),
              TDWMinuteSecondInterval(0u, 59, 6, false).Add(TDWMinuteSecondInterval(0u, 0, 5, false), 1));
    EXPECT_EQ(TDWHourSecondInterval(0u, 0, 0, 2, true),
              TDWHourSecondInterval(0u, 0, 0, 5, false).Subtract(TDWHourSecondInterval(0u, 0, 0, 7, false), 1));
    const TDWSecondInterval value(12, 345, true);
    EXPECT_EQ(TDWSecondInterval(), value.Subtract(value, 3));
    EXPECT_EQ(u"InvalidDaySecondIntervalValue(1000000000 00:00:00)",
              ErrorOf([] { TDWDaySecondInterval(999999999, 0, 0, 0, 0, false).Add(TDWDaySecondInterval(1, 0, 0, 0, 0, false), 0); }));

    // Fractions are summed in 64 bits: two fractions near 2^32 carry whole seconds.
    EXPECT_EQ(TDWSecondInterval(8, 589934590, false),
              TDWSecondInterval(0u, 4294967295u, false).Add(TDWSecondInterval(0u, 4294967295u, false), 9));
    quarn_uint64 count = 0;
    EXPECT_EQ(589934590u, AddFracSecs(4294967295u, 4294967295u, 9, count));
    EXPECT_EQ(8u, count);
    count = 0;
    // 6 + 7 is 13 tenths: the function returns the 3 that stay below a second and hands the whole
    // second over in count.
    EXPECT_EQ(3u, AddFracSecs(6, 7, 1, count));
    EXPECT_EQ(1u, count);
}

TEST(TDWIntervalArithmetic, FractionalProducts)
{
    const TDWDaySecondInterval oneAndHalf(0u, 0, 0, 1, 5, false);
    EXPECT_EQ(TDWDaySecondInterval(0u, 0, 0, 4, 5, false), oneAndHalf.Multiply(3, 1));
    EXPECT_EQ(TDWDaySecondInterval(0u, 0, 0, 3, 0, true), oneAndHalf.Multiply(-2, 1));
    EXPECT_EQ(TDWDaySecondInterval(0u, 0, 0, 3, 0, false), oneAndHalf.Multiply(2.0, 1));
    EXPECT_EQ(TDWDaySecondInterval(0u, 0, 0, 3, 0, false), oneAndHalf.Multiply(IntervalExact(2, 0), 1));
    // 10 seconds x 0.25 is 2.5 seconds, and at precision 3 the half is written as 500 thousandths.
    EXPECT_EQ(TDWSecondInterval(2, 500, false), TDWSecondInterval(10, 0, false).Multiply(0.25, 3));
    EXPECT_EQ(TDWSecondInterval(2, 500, false), TDWSecondInterval(10, 0, false).Multiply(IntervalExact(25, 2), 3));
    EXPECT_EQ(TDWHourSecondInterval(1, 1, 1, 0, false), TDWHourSecondInterval(0u, 0, 1, 0, false).Multiply(3661, 0));
    EXPECT_EQ(TDWDaySecondInterval(200000, 0, 0, 0, 0, false), TDWDaySecondInterval(100000, 0, 0, 0, 0, false).Multiply(2, 6));
    // Precisions outside 0 to 9 act as the nearest one.
    EXPECT_EQ(oneAndHalf.Multiply(3, 9), oneAndHalf.Multiply(3, 12));
    EXPECT_EQ(TDWSecondInterval(4, 0, false), TDWSecondInterval(1, 0, false).Multiply(4, -1));

    // Each kind of factor is tried in turn. The unary plus turns the lambdas into plain function
    // pointers, which gives the list the single element type it needs.
    for (const auto& factorCall : { +[] { return TDWDaySecondInterval(999999999, 0, 0, 0, 0, false).Multiply(2, 3); },
                                    +[] { return TDWDaySecondInterval(999999999, 0, 0, 0, 0, false).Multiply(2.0, 3); },
                                    +[] { return TDWDaySecondInterval(999999999, 0, 0, 0, 0, false).Multiply(IntervalExact(2, 0), 3); },
                                    +[] { return TDWDaySecondInterval(999999999, 0, 0, 0, 0, false).Multiply(2u, 3); } })
    {
        EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf(factorCall));
    }
    // T x 10^p x factor beyond 128 bits, and a fraction times a factor beyond 64 bits.
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWSecondInterval(1, 0, false).Multiply(std::numeric_limits<quarn_uint64>::max(), 9); }));
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWSecondInterval(0u, 999999999, false).Multiply(1e15, 9); }));
    // Infinity has no integer form, so it must be refused before any conversion to an integer.
    EXPECT_EQ(INTERVAL_OVERFLOW_STAR, ErrorOf([] { TDWSecondInterval(1, 0, false).Multiply(std::numeric_limits<double>::infinity(), 0); }));
}

TEST(TDWIntervalArithmetic, FractionalQuotients)
{
    EXPECT_EQ(TDWSecondInterval(3, 333, false), TDWSecondInterval(10, 0, false).Divide(3, 3));
    EXPECT_EQ(TDWSecondInterval(3, 5, false), TDWSecondInterval(7, 0, true).Divide(-2, 1));
    EXPECT_EQ(TDWSecondInterval(3, 5, false), TDWSecondInterval(7, 0, true).Divide(-2.0, 1));
    EXPECT_EQ(TDWSecondInterval(3, 5, false), TDWSecondInterval(7, 0, true).Divide(IntervalExact(-2, 0), 1));
    // Half of 86400.5 seconds is 43200.25; at precision 1 the last digit is cut, leaving 12 hours
    // and 0.2 seconds.
    EXPECT_EQ(TDWDaySecondInterval(0u, 12, 0, 0, 2, false), TDWDaySecondInterval(1, 0, 0, 0, 5, false).Divide(2u, 1));
    EXPECT_EQ(TDWSecondInterval(3, 333333333, false), TDWSecondInterval(10, 0, false).Divide(3, 12));

    // A divisor below one: the fraction reaches whole seconds and is carried,
    // instead of being left at or above 10^p.
    EXPECT_EQ(TDWMinuteSecondInterval(0u, 3, 0, false), TDWMinuteSecondInterval(0u, 1, 5, false).Divide(0.5, 1));
    EXPECT_EQ(TDWMinuteSecondInterval(0u, 3, 0, false), TDWMinuteSecondInterval(0u, 1, 5, false).Divide(IntervalExact(5, 1), 1));
    // 59.99 / 0.49 is about 122.428 seconds, which becomes 2 minutes 2.42 seconds. The division
    // has to cover seconds and fraction together for the carry to come out right.
    EXPECT_EQ(TDWMinuteSecondInterval(2, 2, 42, false), TDWMinuteSecondInterval(0u, 59, 99, false).Divide(IntervalExact(49, 2), 2));
    const TDWSecondInterval carried = TDWSecondInterval(0u, 9, false).Divide(IntervalExact(1, 1), 1);
    EXPECT_EQ(TDWSecondInterval(9, 0, false), carried);
    // At precision 1 a fraction must stay below 10. Here 0.9 / 0.1 is nine whole seconds, so
    // nothing may be left in it.
    EXPECT_LT(carried.Fraction, 10u);
    // ...and the quotient meets the limits.
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWSecondInterval(999999999, 0, false).Divide(0.5, 3); }));
    // Dividing by 0.001 multiplies the hours by a thousand, far past the limit.
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWHourSecondInterval(999999999, 0, 0, 0, false).Divide(IntervalExact(1, 3), 3); }));
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWSecondInterval(1, 0, false).Divide(0, 3); }));
    EXPECT_EQ(INTERVAL_OVERFLOW_SLASH, ErrorOf([] { TDWSecondInterval(1, 0, false).Divide(0.0, 3); }));
    // An average of a sum kept with Add over many rows.
    TDWDaySecondInterval sum;
    for (int i = 0; i < 4; ++i)
    {
        // Add returns the new sum and leaves its operand alone, so the result has to be assigned.
        // Four times 6 hours and 0.001 seconds is 1 day and 0.004 seconds.
        sum = sum.Add(TDWDaySecondInterval(0u, 6, 0, 0, 1, false), 3);
    }
    EXPECT_EQ(TDWDaySecondInterval(1, 0, 0, 0, 4, false), sum);
    // The sum and the quotient must use the same precision, 3 here, because the interval does not
    // record what unit its fraction counts.
    EXPECT_EQ(TDWDaySecondInterval(0u, 6, 0, 0, 1, false), sum.Divide(static_cast<quarn_uint32>(4), 3));
}
