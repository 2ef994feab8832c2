// Numbers into numbers: integer ranges, floating point into integers (bounds
// compared exactly, NaN refused), DOUBLE into REAL, widening, copies.
#include "SqlToSqlTestSupport.h"

#include <cmath>
#include <limits>

namespace num_to_num_cvt_test
{
using namespace sql_to_sql_test;

// Compares, for each source value, the result the converter posts and the value left in the
// target. The short tests go through Run, which builds both operands; the test from floating point
// into integers walks a table and calls Convert itself, so that it can first fill the target with
// a known pattern. OutOfRange takes 0 for a value above the range, 1 for one below it and 2 for
// NaN. FractionCut runs the other way: 1 where a positive value is cut, 0 where a negative one is.
class NumToNumCvtTest : public SqlToSqlFixture
{
protected:
    // Converts the value of the source type into the target type, whose
    // value starts as in_before.
    template <typename S, typename T>
    Posted Run(int in_source, S in_value, int in_target, T in_before, T& out_after)
    {
        // T is deduced from in_before and from out_after, so the calls cast their literals: a bare
        // int 5 beside a quarn_int8 result would not compile.
        SqlData& source = MakeFixed(in_source, in_value);
        SqlData& target = MakeFixed(in_target, in_before);
        const Posted posted = Convert(source, target);
        EXPECT_FALSE(target.IsNull());
        // Read whatever was posted, so after a refused conversion that wrote nothing out_after
        // holds in_before.
        out_after = ValueOf<T>(target);
        return posted;
    }
};

TEST_F(NumToNumCvtTest, IntegersMeetTheTargetRange)
{
    quarn_int8 tiny = 0;
    // The source is unsigned and the target signed at the same width: a plain byte copy of 200
    // would read back as -56.
    EXPECT_EQ(OutOfRange(0), Run(TDW_SQL_UTINYINT, quarn_uint8(200), TDW_SQL_STINYINT, quarn_int8(5), tiny));
    EXPECT_EQ(5, tiny) << "an out-of-range value leaves the target alone";
    EXPECT_EQ(NOTHING, Run(TDW_SQL_UTINYINT, quarn_uint8(127), TDW_SQL_STINYINT, quarn_int8(5), tiny));
    EXPECT_EQ(127, tiny);
    // -129 and 128 are the first values outside -128..127 on either side, and -128 below is the
    // last one inside.
    EXPECT_EQ(OutOfRange(1), Run(TDW_SQL_SINTEGER, quarn_int32(-129), TDW_SQL_STINYINT, quarn_int8(5), tiny));
    EXPECT_EQ(OutOfRange(0), Run(TDW_SQL_SINTEGER, quarn_int32(128), TDW_SQL_STINYINT, quarn_int8(5), tiny));
    EXPECT_EQ(NOTHING, Run(TDW_SQL_SINTEGER, quarn_int32(-128), TDW_SQL_STINYINT, quarn_int8(5), tiny));
    EXPECT_EQ(-128, tiny);

    quarn_uint64 big = 9;
    // A plain cast would turn -1 into 18446744073709551615, so the sign has to be tested before
    // the value is widened.
    EXPECT_EQ(OutOfRange(1), Run(TDW_SQL_STINYINT, quarn_int8(-1), TDW_SQL_UBIGINT, quarn_uint64(9), big));
    EXPECT_EQ(9u, big);
    SqlData& zero = MakeFixed<quarn_int8>(TDW_SQL_STINYINT, 0);
    SqlData& wide = MakeValue(TDW_SQL_UBIGINT);
    EXPECT_EQ(NOTHING, Convert(zero, wide));
    // The converted length is that of the target, 8 bytes, not the single byte of the source.
    EXPECT_EQ(8, wide.GetConvertedLength());

    quarn_int64 signedBig = 0;
    // 9223372036854775808 is 2^63, one more than the largest signed 64-bit value.
    EXPECT_EQ(OutOfRange(0), Run(TDW_SQL_UBIGINT, quarn_uint64(9223372036854775808ull), TDW_SQL_SBIGINT, quarn_int64(1), signedBig));
    quarn_int16 small = 0;
    // 255 has to be widened as unsigned; read as a signed byte it would arrive as -1.
    EXPECT_EQ(NOTHING, Run(TDW_SQL_UTINYINT, quarn_uint8(255), TDW_SQL_SSMALLINT, quarn_int16(0), small));
    EXPECT_EQ(255, small);
}

TEST_F(NumToNumCvtTest, IntegersIntoFloatingPointRoundToNearest)
{
    quarn_double32 real = 0;
    // 2^63 - 1 has no REAL of its own and becomes 2^63. The lost digits are not reported, unlike a
    // fraction cut on the way into an integer.
    EXPECT_EQ(NOTHING, Run(TDW_SQL_SBIGINT, quarn_int64(9223372036854775807ll), TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_EQ(9223372036854775808.0f, real);
    // 16777217 is 2^24 + 1, halfway between the REAL values 16777216 and 16777218; the tie goes to
    // the even one, 16777216.
    EXPECT_EQ(NOTHING, Run(TDW_SQL_SINTEGER, quarn_int32(16777217), TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_EQ(16777216.0f, real);
    quarn_double64 dbl = 0;
    EXPECT_EQ(NOTHING, Run(TDW_SQL_SINTEGER, quarn_int32(-2147483647 - 1), TDW_SQL_DOUBLE, quarn_double64(0), dbl));
    EXPECT_EQ(-2147483648.0, dbl);
    EXPECT_EQ(NOTHING, Run(TDW_SQL_REAL, quarn_double32(0.1f), TDW_SQL_DOUBLE, quarn_double64(0), dbl));
    // Widening is exact, so the result is the DOUBLE equal to 0.1f, which differs from the DOUBLE
    // literal 0.1.
    EXPECT_EQ(static_cast<quarn_double64>(0.1f), dbl);
}

TEST_F(NumToNumCvtTest, DoublesIntoRealKeepInfinitiesAndTheSignOfZero)
{
    // An infinity is a REAL too, and so is the sign of a zero.
    quarn_double32 real = 0;
    const quarn_double64 infinity = std::numeric_limits<quarn_double64>::infinity();
    EXPECT_EQ(NOTHING, Run(TDW_SQL_DOUBLE, infinity, TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_EQ(std::numeric_limits<quarn_double32>::infinity(), real);
    EXPECT_EQ(NOTHING, Run(TDW_SQL_DOUBLE, -infinity, TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_EQ(-std::numeric_limits<quarn_double32>::infinity(), real);
    EXPECT_EQ(NOTHING, Run(TDW_SQL_DOUBLE, -0.0, TDW_SQL_REAL, quarn_double32(0), real));
    // -0.0 compares equal to 0.0, so only the sign bit can show that the sign survived.
    EXPECT_TRUE(std::signbit(real));
}

TEST_F(NumToNumCvtTest, FloatingPointIntoIntegersIsCutTowardZeroBeforeTheRange)
{
    struct Case
    {
        int source;
        // Held as DOUBLE for both source types; the numbers in the REAL rows have exact REAL
        // forms, so narrowing them below changes nothing.
        quarn_double64 value;
        int target;
        Posted posted;
        quarn_int64 written; // when something is written
    };
    const quarn_double64 inf = std::numeric_limits<quarn_double64>::infinity();
    // The fraction goes first and the range is tested on what is left: 127.5 becomes 127 and fits,
    // and -0.5 becomes 0 and fits even an unsigned target, while -1.0 does not. The rows at
    // 2147483648.0 and 9223372036854775808.0 matter because the largest integer of the target,
    // turned into the source type, rounds up to just these numbers; a test against that rounded
    // bound would let them in.
    const Case cases[] = {
        { TDW_SQL_REAL, 127.0, TDW_SQL_STINYINT, NOTHING, 127 },
        { TDW_SQL_REAL, 127.5, TDW_SQL_STINYINT, FractionCut(1), 127 },
        { TDW_SQL_REAL, -128.5, TDW_SQL_STINYINT, FractionCut(0), -128 },
        { TDW_SQL_REAL, 128.0, TDW_SQL_STINYINT, OutOfRange(0), 0 },
        { TDW_SQL_REAL, -129.0, TDW_SQL_STINYINT, OutOfRange(1), 0 },
        { TDW_SQL_DOUBLE, 32767.9, TDW_SQL_SSMALLINT, FractionCut(1), 32767 },
        { TDW_SQL_DOUBLE, -2147483648.9, TDW_SQL_SINTEGER, FractionCut(0), -2147483647ll - 1 },
        { TDW_SQL_REAL, 2147483648.0, TDW_SQL_SINTEGER, OutOfRange(0), 0 },
        { TDW_SQL_REAL, -2147483648.0, TDW_SQL_SINTEGER, NOTHING, -2147483647ll - 1 },
        { TDW_SQL_DOUBLE, 2147483647.5, TDW_SQL_SINTEGER, FractionCut(1), 2147483647 },
        { TDW_SQL_DOUBLE, 2147483647.0, TDW_SQL_SINTEGER, NOTHING, 2147483647 },
        { TDW_SQL_DOUBLE, 9223372036854775808.0, TDW_SQL_SBIGINT, OutOfRange(0), 0 },
        { TDW_SQL_DOUBLE, -9223372036854775808.0, TDW_SQL_SBIGINT, NOTHING, std::numeric_limits<quarn_int64>::min() },
        { TDW_SQL_DOUBLE, 18446744073709551616.0, TDW_SQL_UBIGINT, OutOfRange(0), 0 },
        { TDW_SQL_DOUBLE, 2.5, TDW_SQL_SSMALLINT, FractionCut(1), 2 },
        { TDW_SQL_DOUBLE, -2.5, TDW_SQL_SSMALLINT, FractionCut(0), -2 },
        { TDW_SQL_DOUBLE, 3.0, TDW_SQL_SSMALLINT, NOTHING, 3 },
        { TDW_SQL_DOUBLE, -0.5, TDW_SQL_UINTEGER, FractionCut(0), 0 },
        { TDW_SQL_DOUBLE, -1.0, TDW_SQL_UINTEGER, OutOfRange(1), 0 },
        { TDW_SQL_DOUBLE, -0.0, TDW_SQL_UINTEGER, NOTHING, 0 },
        { TDW_SQL_DOUBLE, inf, TDW_SQL_SINTEGER, OutOfRange(0), 0 },
        { TDW_SQL_DOUBLE, -inf, TDW_SQL_UTINYINT, OutOfRange(1), 0 },
        // NaN has no place in any range and no direction: nothing is written.
        { TDW_SQL_DOUBLE, std::nan(""), TDW_SQL_SINTEGER, OutOfRange(2), 0 },
        { TDW_SQL_REAL, std::nan(""), TDW_SQL_UBIGINT, OutOfRange(2), 0 },
    };
    for (const Case& c : cases)
    {
        SqlData& source = (TDW_SQL_REAL == c.source)
                              ? MakeFixed<quarn_double32>(c.source, static_cast<quarn_double32>(c.value))
                              : MakeFixed<quarn_double64>(c.source, c.value);
        SqlData& target = MakeValue(c.target);
        // A pattern that is not zero, so that a stray write of 0 in a refused row shows up as a
        // change.
        std::memset(target.GetBuffer(), 0x5A, target.GetLength());
        const std::string before = BytesOf(target);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.value << " -> " << c.target;
        if (c.posted.key == "NumericValOutOfRange")
        {
            EXPECT_EQ(before, BytesOf(target)) << c.value;
            // Refused rows have no written value or converted length to compare.
            continue;
        }
        quarn_int64 written = 0;
        // The buffer is read by its width, as signed unless the target is UINTEGER. The table has
        // UTINYINT and UBIGINT only in rows that are out of range, so those types never get this
        // far.
        switch (target.GetLength())
        {
            case 1: written = ValueOf<quarn_int8>(target); break;
            case 2: written = ValueOf<quarn_int16>(target); break;
            case 4:
                written = ValueOf<quarn_int32>(target);
                if (TDW_SQL_UINTEGER == c.target)
                {
                    written = ValueOf<quarn_uint32>(target);
                }
                break;
            default: written = ValueOf<quarn_int64>(target); break;
        }
        EXPECT_EQ(c.written, written) << c.value;
        EXPECT_EQ(static_cast<quarn_int32>(target.GetLength()), target.GetConvertedLength());
    }
}

TEST_F(NumToNumCvtTest, DoubleIntoRealKeepsTheRoundedValueWhenOutOfRange)
{
    quarn_double32 real = 0;
    // Unlike an integer target, a REAL target is written even when out of range is posted: 1e39
    // lies above the largest REAL, about 3.4e38, and is stored as infinity.
    EXPECT_EQ(OutOfRange(0), Run(TDW_SQL_DOUBLE, quarn_double64(1e39), TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_TRUE(std::isinf(real) && (real > 0));
    EXPECT_EQ(OutOfRange(1), Run(TDW_SQL_FLOAT, quarn_double64(-1e39), TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_TRUE(std::isinf(real) && (real < 0));
    // Just above the largest REAL, below half a unit more: rounded to
    // nearest, the largest REAL, as a text of that number reads.
    const quarn_double64 justAbove = std::numeric_limits<quarn_double32>::max() * (1.0 + 1e-9);
    // The product is formed in DOUBLE and exceeds the largest REAL by one part in 10^9, while half
    // a unit there is about three parts in 10^8. A plain test for greater than the maximum would
    // refuse it.
    EXPECT_EQ(NOTHING, Run(TDW_SQL_DOUBLE, quarn_double64(justAbove), TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_EQ(std::numeric_limits<quarn_double32>::max(), real);
    EXPECT_EQ(NOTHING, Run(TDW_SQL_DOUBLE, quarn_double64(0.1), TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_EQ(0.1f, real);
    // Too small for REAL, it becomes 0 with nothing posted. The target starts as 1, so the 0 must
    // have been written.
    EXPECT_EQ(NOTHING, Run(TDW_SQL_DOUBLE, quarn_double64(1e-50), TDW_SQL_REAL, quarn_double32(1), real));
    EXPECT_EQ(0.0f, real);
    // NaN has a REAL form and passes with nothing posted, whereas integer targets refuse it.
    EXPECT_EQ(NOTHING, Run(TDW_SQL_DOUBLE, quarn_double64(std::nan("")), TDW_SQL_REAL, quarn_double32(0), real));
    EXPECT_TRUE(std::isnan(real));
}

TEST_F(NumToNumCvtTest, SameWidthCopiesKeepTheBytes)
{
    // Far below the REAL range, so a detour through REAL would lose the value altogether.
    const quarn_double64 odd = -1.2345e-300;
    quarn_double64 copied = 0;
    EXPECT_EQ(NOTHING, Run(TDW_SQL_FLOAT, quarn_double64(odd), TDW_SQL_DOUBLE, quarn_double64(0), copied));
    // Compared as bytes, since a copy must keep every bit.
    EXPECT_EQ(0, std::memcmp(&odd, &copied, sizeof(odd)));
    quarn_uint32 u = 0;
    EXPECT_EQ(NOTHING, Run(TDW_SQL_UINTEGER, quarn_uint32(4294967295u), TDW_SQL_UINTEGER, quarn_uint32(0), u));
    EXPECT_EQ(4294967295u, u);
}
}
