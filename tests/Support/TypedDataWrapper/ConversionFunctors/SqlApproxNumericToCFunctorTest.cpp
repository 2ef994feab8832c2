// The REAL, FLOAT and DOUBLE sources: text whose short buffers lose only
// fraction digits of the mantissa (01004, the whole length) and refuse
// (22003) where the digits before the point and the exponent do not fit,
// bits, numeric structures, the exact range tests of the C integers, the
// narrowing into C FLOAT and the single-field intervals; a NaN never yields
// an integer, bit or interval value.
#include "SqlToCTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"

#include <cmath>
#include <limits>
#include <vector>

namespace sql_approx_to_c_test
{
using namespace sql_to_c_test;

// S and C pick the functor, and the metadata carries the rest. The defaults leave encoding,
// precision and scale as the factory set them and give intervals a leading field of two digits.
template <int S, int C>
SqlToCFunctor<S, C> MakeFunctor(EncodingType in_encoding = ENC_INVALID, quarn_int16 in_precision = -1,
                                quarn_int16 in_scale = 0, quarn_uint32 in_leadingPrecision = 2)
{
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    // The source metadata says SQL_DOUBLE for REAL sources too; only S tells the two apart.
    Quarn::Support::AutoPtr<SqlTypeMetadata> source(sqlFactory.CreateNewSqlTypeMetadata(SQL_DOUBLE));
    SqlCTypeMetadataFactory cFactory;
    Quarn::Support::AutoPtr<SqlCTypeMetadata> target(
        cFactory.CreateNewSqlCTypeMetadata(TDWTypeTables::GetODBCTypeForTDWType(C)));
    if (ENC_INVALID != in_encoding)
    {
        target->SetEncoding(in_encoding);
    }
    // The scale is applied only together with a precision, so passing a scale and leaving the
    // precision at -1 has no effect.
    if (0 <= in_precision)
    {
        target->SetPrecision(in_precision);
        target->SetScale(in_scale);
    }
    target->SetLengthOrIntervalPrecision(in_leadingPrecision);
    return SqlToCFunctor<S, C>(*source, *target, nullptr);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

class ApproxToCTest : public ::testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so this scope opens before the body
    // and closes after it.
    platform_test::PlatformScope m_platform;
};

/// A value written as SQL_C_CHAR into a buffer of a capacity.
template <typename T>
struct TextCase
{
    T value;
    // The capacity counts the terminator: "123.456" has 7 characters and is tried with 8.
    quarn_int32 capacity;
    const char* text; // nullptr: nothing written
    // This is the length of the whole text without its terminator, expected from the write and
    // from the probe alike.
    quarn_int32 length;
    Posted posted;
};

/// Each case written, and probed for its length, which posts nothing.
template <int S, typename T>
void ExpectTextCases(const std::vector<TextCase<T>>& in_cases)
{
    for (const TextCase<T>& c : in_cases)
    {
        auto functor = MakeFunctor<S, TDW_C_CHAR>();
        char text[40];
        // The filler shows whether the routine touched the buffer: a case without a text expects
        // the first character to be 'x' still. The buffer must stay larger than the largest
        // capacity in the tables.
        std::memset(text, 'x', sizeof(text));
        const Outcome outcome = RunRoutine(functor, &c.value, static_cast<quarn_int32>(sizeof(T)), text, c.capacity);
        EXPECT_EQ(c.length, outcome.length) << c.value << " in " << c.capacity;
        EXPECT_EQ(c.posted, outcome.posted) << c.value << " in " << c.capacity;
        if (nullptr != c.text)
        {
            EXPECT_STREQ(c.text, text) << c.value << " in " << c.capacity;
        }
        else
        {
            EXPECT_EQ('x', text[0]) << c.value << " in " << c.capacity;
        }
        // A null target with capacity 0 only asks for the length. It must give the same number as
        // the write, and even a case that posts something when written posts nothing here.
        const Outcome probe = RunRoutine(functor, &c.value, static_cast<quarn_int32>(sizeof(T)), nullptr, 0);
        EXPECT_EQ(c.length, probe.length);
        EXPECT_EQ(NOTHING, probe.posted);
    }
}

TEST_F(ApproxToCTest, DoubleText)
{
    // Moderate values are written out in full, very large or small ones with an exponent of at
    // least three digits, as in "1e+020". Negative zero loses its sign. The capacities of the
    // infinities and of NaN leave room for exactly the text and its terminator.
    ExpectTextCases<TDW_SQL_DOUBLE, double>({
        { 0.1, 32, "0.1", 3, NOTHING },
        { 1.0 / 3.0, 32, "0.3333333333333333", 18, NOTHING },
        { 2.0, 32, "2", 1, NOTHING },
        { -0.0, 32, "0", 1, NOTHING },
        { 2147483648.0, 32, "2147483648", 10, NOTHING },
        { 1e20, 32, "1e+020", 6, NOTHING },
        { 1e-5, 32, "0.00001", 7, NOTHING },
        { 1e-16, 32, "1e-016", 6, NOTHING },
        { 1e100, 32, "1e+100", 6, NOTHING },
        { 123.456, 8, "123.456", 7, NOTHING },
        { INF, 9, "INFINITY", 8, NOTHING },
        { -INF, 10, "-INFINITY", 9, NOTHING },
        { NaN, 4, "NaN", 3, NOTHING },
        { std::numeric_limits<double>::max(), 24, "1.7976931348623157e+308", 23, NOTHING },
    });
}

/// A value of the type, its whole text and how it reads into short buffers.
template <typename T>
struct EveryLengthCase
{
    T value;
    const char* whole;
    // Each step holds from its length, counted without the terminator, up to the next step. For
    // "123.456" the steps 0, 3 and 7 mean: 0 to 2 refused, 3 to 6 a prefix, from 7 the whole text.
    std::vector<CutStep> steps;
};

template <int S, typename T>
void ExpectEveryLength(const std::vector<EveryLengthCase<T>>& in_cases)
{
    auto narrow = MakeFunctor<S, TDW_C_CHAR>();
    // The same steps serve the UTF-16 target, so they count characters and not bytes.
    auto wide = MakeFunctor<S, TDW_C_WCHAR>(ENC_UTF16_LE);
    for (const EveryLengthCase<T>& c : in_cases)
    {
        ExpectEveryBufferLength(narrow, wide, &c.value, static_cast<quarn_int32>(sizeof(T)), c.whole, c.steps);
    }
}

// The digits before the point (with the sign) and the exponent are never
// cut: a text that lost any would read as another number (1.5e-02 for
// 1.5e-20), so such a buffer is refused.
TEST_F(ApproxToCTest, DoubleTextIntoEveryBufferLength)
{
    // Digits are cut, never rounded: the largest double shortens to "1e+308", where rounding would
    // give 2e+308, which no double can hold. "1.5e-020" stays "1e-020" at length 7 as well, since
    // the one extra place would hold only a bare point.
    ExpectEveryLength<TDW_SQL_DOUBLE, double>({
        { 123.456, "123.456", { { 0, CUT_REFUSED }, { 3, CUT_PREFIX }, { 7, CUT_WHOLE } } },
        { -123.456, "-123.456", { { 0, CUT_REFUSED }, { 4, CUT_PREFIX }, { 8, CUT_WHOLE } } },
        { 0.000123, "0.000123", { { 0, CUT_REFUSED }, { 1, CUT_PREFIX }, { 8, CUT_WHOLE } } },
        { 2147483648.0, "2147483648", { { 0, CUT_REFUSED }, { 10, CUT_WHOLE } } },
        { 1.5e-20, "1.5e-020", { { 0, CUT_REFUSED }, { 6, CUT_TEXT, "1e-020" }, { 8, CUT_WHOLE } } },
        { -1.5e-20, "-1.5e-020", { { 0, CUT_REFUSED }, { 7, CUT_TEXT, "-1e-020" }, { 9, CUT_WHOLE } } },
        { -2.5e-10, "-0.00000000025", { { 0, CUT_REFUSED }, { 2, CUT_PREFIX }, { 14, CUT_WHOLE } } },
        { 1e-300, "1e-300", { { 0, CUT_REFUSED }, { 6, CUT_WHOLE } } },
        { 9007199254740992.0,
          "9.007199254740992e+015",
          { { 0, CUT_REFUSED },
            { 6, CUT_TEXT, "9e+015" },
            { 8, CUT_MANTISSA },
            { 21, CUT_TEXT, "9.00719925474099e+015" },
            { 22, CUT_WHOLE } } },
        { -1.23456789012345e-100,
          "-1.23456789012345e-100",
          { { 0, CUT_REFUSED }, { 7, CUT_TEXT, "-1e-100" }, { 9, CUT_MANTISSA }, { 15, CUT_TEXT, "-1.2345678e-100" },
            { 16, CUT_MANTISSA }, { 22, CUT_WHOLE } } },
        { -1.2345678901234567e-100,
          "-1.2345678901234567e-100",
          { { 0, CUT_REFUSED }, { 7, CUT_TEXT, "-1e-100" }, { 9, CUT_MANTISSA }, { 24, CUT_WHOLE } } },
        { 1.5e20, "1.5e+020", { { 0, CUT_REFUSED }, { 6, CUT_TEXT, "1e+020" }, { 8, CUT_WHOLE } } },
        { std::numeric_limits<double>::max(),
          "1.7976931348623157e+308",
          { { 0, CUT_REFUSED }, { 6, CUT_TEXT, "1e+308" }, { 8, CUT_MANTISSA }, { 23, CUT_WHOLE } } },
        { std::numeric_limits<double>::denorm_min(), "5e-324", { { 0, CUT_REFUSED }, { 6, CUT_WHOLE } } },
        { 0.30000000000000004, "0.30000000000000004", { { 0, CUT_REFUSED }, { 1, CUT_PREFIX }, { 19, CUT_WHOLE } } },
        // No digit of an infinity or a NaN may go.
        { INF, "INFINITY", { { 0, CUT_REFUSED }, { 8, CUT_WHOLE } } },
        { -INF, "-INFINITY", { { 0, CUT_REFUSED }, { 9, CUT_WHOLE } } },
        { NaN, "NaN", { { 0, CUT_REFUSED }, { 3, CUT_WHOLE } } },
    });
}

TEST_F(ApproxToCTest, RealTextHasTheDigitsThatReadBack)
{
    // The text must have just enough digits to read back as the same float. Formatting the value
    // as a double would show 3.1415927410125732 in place of 3.1415927.
    auto functor = MakeFunctor<TDW_SQL_REAL, TDW_C_CHAR>();
    char text[32];
    const float values[] = { 3.14159265f, 12345678.0f };
    const char* expected[] = { "3.1415927", "12345678" };
    for (int i = 0; i < 2; ++i)
    {
        const Outcome outcome = RunRoutine(functor, &values[i], 4, text, 32);
        EXPECT_STREQ(expected[i], text);
        EXPECT_EQ(NOTHING, outcome.posted);
    }
}

TEST_F(ApproxToCTest, RealTextIntoEveryBufferLength)
{
    // The same value can take another form than as a DOUBLE: -2.5e-10 has an exponent here but is
    // written out as "-0.00000000025" there. So its short buffers lose mantissa digits, where the
    // DOUBLE text is cut to a plain prefix.
    ExpectEveryLength<TDW_SQL_REAL, float>({
        { 2.75f, "2.75", { { 0, CUT_REFUSED }, { 1, CUT_PREFIX }, { 4, CUT_WHOLE } } },
        { 16777216.0f, "16777216", { { 0, CUT_REFUSED }, { 8, CUT_WHOLE } } },
        { -2.5e-10f, "-2.5e-010", { { 0, CUT_REFUSED }, { 7, CUT_TEXT, "-2e-010" }, { 9, CUT_WHOLE } } },
        { 2.5e-30f, "2.5e-030", { { 0, CUT_REFUSED }, { 6, CUT_TEXT, "2e-030" }, { 8, CUT_WHOLE } } },
        { std::numeric_limits<float>::min(),
          "1.1754944e-038",
          { { 0, CUT_REFUSED }, { 6, CUT_TEXT, "1e-038" }, { 8, CUT_MANTISSA }, { 13, CUT_TEXT, "1.175494e-038" },
            { 14, CUT_WHOLE } } },
        { std::numeric_limits<float>::max(),
          "3.4028235e+038",
          { { 0, CUT_REFUSED }, { 6, CUT_TEXT, "3e+038" }, { 8, CUT_MANTISSA }, { 14, CUT_WHOLE } } },
        { -1.23456789e-30f, "-1.2345679e-030", { { 0, CUT_REFUSED }, { 7, CUT_TEXT, "-1e-030" }, { 9, CUT_MANTISSA },
            { 15, CUT_WHOLE } } },
        { -std::numeric_limits<float>::infinity(), "-INFINITY", { { 0, CUT_REFUSED }, { 9, CUT_WHOLE } } },
    });
}

template <int C, typename T>
void ExpectInteger(double in_value, Posted in_posted, T in_expected)
{
    auto functor = MakeFunctor<TDW_SQL_DOUBLE, C>();
    // The start value 77 stands for an untouched target and is not used as an expected result in
    // the calls below.
    T target = static_cast<T>(77);
    // The capacity is 0 because a target of fixed size does not depend on it; the length reported
    // is still the size of the type.
    const Outcome outcome = RunRoutine(functor, &in_value, 8, &target, 0);
    EXPECT_EQ(static_cast<quarn_int32>(sizeof(T)), outcome.length);
    EXPECT_EQ(in_posted, outcome.posted) << in_value;
    // An out-of-range result must leave the target alone, so in_expected is ignored then and
    // callers pass 0. A cut fraction is only a warning and the value is still written.
    const bool written = (in_posted != OutOfRange(0)) && (in_posted != OutOfRange(1)) && (in_posted != OutOfRange(2));
    EXPECT_EQ(written ? in_expected : static_cast<T>(77), target) << in_value;
}

TEST_F(ApproxToCTest, IntegersCompareTheValueBeforeTruncating)
{
    // Truncation goes toward zero. The argument of FractionCut is 1 where the result lies below
    // the value (1.5 to 1) and 0 where it lies above (-1.5 to -1).
    ExpectInteger<TDW_C_SLONG, quarn_int32>(1.5, FractionCut(1), 1);
    ExpectInteger<TDW_C_SLONG, quarn_int32>(-1.5, FractionCut(0), -1);
    ExpectInteger<TDW_C_SLONG, quarn_int32>(2147483647.0, NOTHING, 2147483647);
    // Truncating first would give 2147483647, which fits. The value itself is above the maximum,
    // so it is refused.
    ExpectInteger<TDW_C_SLONG, quarn_int32>(2147483647.5, OutOfRange(0), 0);
    ExpectInteger<TDW_C_LONG, quarn_int32>(-2147483648.0, NOTHING, std::numeric_limits<quarn_int32>::min());
    ExpectInteger<TDW_C_STINYINT, quarn_int8>(127.5, OutOfRange(0), 0);
    ExpectInteger<TDW_C_TINYINT, quarn_int8>(-128.0, NOTHING, -128);
    // The same rule at the lower end: -0.5 would truncate to 0 but is below the range, whereas
    // -0.0 equals 0 and passes without a warning.
    ExpectInteger<TDW_C_UTINYINT, quarn_uint8>(-0.5, OutOfRange(1), 0);
    ExpectInteger<TDW_C_UTINYINT, quarn_uint8>(-0.0, NOTHING, 0);
    ExpectInteger<TDW_C_ULONG, quarn_uint32>(4294967296.0, OutOfRange(0), 0);
    // This is 2 to the power 63, one above the largest value. That maximum has no exact double and
    // rounds to this very number, so a test for "not greater than the maximum" in double would let
    // it through.
    ExpectInteger<TDW_C_SBIGINT, quarn_int64>(9223372036854775808.0, OutOfRange(0), 0);
    ExpectInteger<TDW_C_SBIGINT, quarn_int64>(-9223372036854775808.0, NOTHING,
                                              std::numeric_limits<quarn_int64>::min());
    ExpectInteger<TDW_C_UBIGINT, quarn_uint64>(18446744073709551616.0, OutOfRange(0), 0);
    // The largest double below 2 to the power 64. Doubles are 2048 apart here, so it is the last
    // one that must still convert exactly.
    ExpectInteger<TDW_C_UBIGINT, quarn_uint64>(18446744073709549568.0, NOTHING, 18446744073709549568ull);
    ExpectInteger<TDW_C_SSHORT, quarn_int16>(INF, OutOfRange(0), 0);
    ExpectInteger<TDW_C_SSHORT, quarn_int16>(-INF, OutOfRange(1), 0);
    // A NaN has no integer: no value, only the error.
    ExpectInteger<TDW_C_SLONG, quarn_int32>(NaN, OutOfRange(2), 0);
    // Comparisons with a NaN are false, so a range test that only asks for "too small" or "too
    // large" would let it pass. It has its own outcome, 2.
    ExpectInteger<TDW_C_UBIGINT, quarn_uint64>(NaN, OutOfRange(2), 0);

    auto real = MakeFunctor<TDW_SQL_REAL, TDW_C_SLONG>();
    // A float holds 2 to the power 31 exactly, so the REAL source meets the same upper limit, one
    // above the largest 32-bit integer.
    const float twoTo31 = 2147483648.0f;
    quarn_int32 target = 0;
    EXPECT_EQ(OutOfRange(0), RunRoutine(real, &twoTo31, 4, &target, 0).posted);
}

TEST_F(ApproxToCTest, Bits)
{
    const struct
    {
        double value;
        Posted posted;
        // The range is tested on the value here too: 1.5 is cut to 1, but -0.1 is refused although
        // it would truncate to 0.
        int bit; // -1: not written
    } cases[] = {
        { 0.0, NOTHING, 0 },     { 1.0, NOTHING, 1 },           { 0.5, FractionCut(1), 0 },
        { 1.5, FractionCut(1), 1 }, { 2.0, OutOfRange(0), -1 }, { -0.1, OutOfRange(1), -1 },
        { -0.0, NOTHING, 0 },    { NaN, OutOfRange(2), -1 },
    };
    for (const auto& c : cases)
    {
        auto functor = MakeFunctor<TDW_SQL_DOUBLE, TDW_C_BIT>();
        // A bit can only become 0 or 1, so a 9 that survives proves that nothing was written.
        quarn_uint8 bit = 9;
        const Outcome outcome = RunRoutine(functor, &c.value, 8, &bit, 0);
        EXPECT_EQ(1, outcome.length);
        EXPECT_EQ(c.posted, outcome.posted) << c.value;
        EXPECT_EQ((c.bit < 0) ? 9 : c.bit, bit) << c.value;
    }
}

TEST_F(ApproxToCTest, NumericStructures)
{
    const double tenth = 0.1;
    SQL_NUMERIC_STRUCT numeric;
    // Precision 10 and scale 2: 0.1 is stored as the integer 10, counted in hundredths.
    auto scaleTwo = MakeFunctor<TDW_SQL_DOUBLE, TDW_C_NUMERIC>(ENC_INVALID, 10, 2);
    Outcome outcome = RunRoutine(scaleTwo, &tenth, 8, &numeric, 0);
    // The structure has 19 bytes: precision, scale and sign with one byte each and 16 bytes for
    // the value.
    EXPECT_EQ(19, outcome.length);
    // The double nearest to 0.1 is slightly larger than a tenth, so digits beyond the scale are
    // lost even though two decimals seem enough.
    EXPECT_EQ(FractionCut(1), outcome.posted);
    EXPECT_EQ(10, numeric.val[0]);
    EXPECT_EQ(2, numeric.scale);

    auto scaleZero = MakeFunctor<TDW_SQL_DOUBLE, TDW_C_NUMERIC>(ENC_INVALID, 10, 0);
    outcome = RunRoutine(scaleZero, &tenth, 8, &numeric, 0);
    EXPECT_EQ(FractionCut(1), outcome.posted);
    EXPECT_EQ(0, numeric.val[0]);

    EXPECT_EQ(OutOfRange(0), RunRoutine(scaleZero, &INF, 8, &numeric, 0).posted);
    const double minusInfinity = -INF;
    // The range error is posted even without a target to write into.
    EXPECT_EQ(OutOfRange(1), RunRoutine(scaleZero, &minusInfinity, 8, nullptr, 0).posted);
    // A NaN is reported like a value that is too large, with 0, and not with the 2 that integers,
    // bits and intervals use.
    EXPECT_EQ(OutOfRange(0), RunRoutine(scaleZero, &NaN, 8, &numeric, 0).posted);
}

TEST_F(ApproxToCTest, FloatAndDoubleTargets)
{
    auto narrow = MakeFunctor<TDW_SQL_DOUBLE, TDW_C_FLOAT>();
    float single = 0;
    const double huge = 1e300;
    Outcome outcome = RunRoutine(narrow, &huge, 8, &single, 0);
    EXPECT_EQ(4, outcome.length);
    EXPECT_EQ(OutOfRange(0), outcome.posted);
    // Unlike the integer targets, a C FLOAT is written even when the value is out of range: it
    // receives the infinity along with the error.
    EXPECT_TRUE(std::isinf(single) && single > 0);
    const double minusHuge = -1e300;
    EXPECT_EQ(OutOfRange(1), RunRoutine(narrow, &minusHuge, 8, &single, 0).posted);
    const double tiny = 1e-300;
    EXPECT_EQ(NOTHING, RunRoutine(narrow, &tiny, 8, &single, 0).posted);
    // A value too small for a float becomes zero without a warning; only the upper and lower ends
    // of the range count as errors.
    EXPECT_EQ(0.0f, single);
    EXPECT_EQ(NOTHING, RunRoutine(narrow, &NaN, 8, &single, 0).posted);
    EXPECT_TRUE(std::isnan(single));

    auto widen = MakeFunctor<TDW_SQL_REAL, TDW_C_DOUBLE>();
    const float third = 1.0f / 3.0f;
    double wide = 0;
    EXPECT_EQ(8, RunRoutine(widen, &third, 4, &wide, 0).length);
    // Widening is exact, so the expected value is the float's own value and not the closer double
    // 1.0 / 3.0.
    EXPECT_EQ(static_cast<double>(third), wide);
}

TEST_F(ApproxToCTest, SingleFieldIntervals)
{
    SQL_INTERVAL_STRUCT interval;
    // For seconds, the precision is the number of fraction digits kept; the leading field has the
    // default of two digits.
    auto seconds2 = MakeFunctor<TDW_SQL_DOUBLE, TDW_C_INTERVAL_SECOND>(ENC_INVALID, 2);
    const double value = 12.75;
    Outcome outcome = RunRoutine(seconds2, &value, 8, &interval, 0);
    EXPECT_EQ(28, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ(12u, interval.intval.day_second.second);
    // The fraction is counted in units of the last digit kept: 0.75 is 75 with two digits and,
    // below, 7 with one digit, where the lost 5 is posted.
    EXPECT_EQ(75u, interval.intval.day_second.fraction);
    EXPECT_EQ(SQL_IS_SECOND, interval.interval_type);

    auto seconds1 = MakeFunctor<TDW_SQL_DOUBLE, TDW_C_INTERVAL_SECOND>(ENC_INVALID, 1);
    outcome = RunRoutine(seconds1, &value, 8, &interval, 0);
    EXPECT_EQ(FractionCut(1), outcome.posted);
    EXPECT_EQ(7u, interval.intval.day_second.fraction);

    auto days = MakeFunctor<TDW_SQL_DOUBLE, TDW_C_INTERVAL_DAY>();
    const double minusThreeAndAHalf = -3.5;
    outcome = RunRoutine(days, &minusThreeAndAHalf, 8, &interval, 0);
    EXPECT_EQ(FractionCut(1), outcome.posted);
    // The sign is stored apart and the field holds the magnitude, so -3.5 gives sign 1 and 3 days.
    // The cut is therefore posted with 1, unlike the cut of -1.5 into an integer.
    EXPECT_EQ(1, interval.interval_sign);
    EXPECT_EQ(3u, interval.intval.day_second.day);

    // 100.0 is the smallest whole number that needs three digits, one more than the leading field
    // has. The negative value and the infinity post the same overflow, without regard to the sign.
    const double tooMany[] = { 1e10, 100.0, -1e10, INF };
    for (const double many : tooMany)
    {
        EXPECT_EQ(FieldOverflow(0), RunRoutine(days, &many, 8, &interval, 0).posted) << many;
    }
    // The byte pattern makes any write visible: after the NaN the day field must still read
    // 0x5A5A5A5A.
    std::memset(&interval, 0x5A, sizeof(interval));
    EXPECT_EQ(OutOfRange(2), RunRoutine(days, &NaN, 8, &interval, 0).posted);
    EXPECT_EQ(0x5A5A5A5Au, interval.intval.day_second.day);

    auto multi = MakeFunctor<TDW_SQL_REAL, TDW_C_INTERVAL_DAY_TO_HOUR>();
    const float one = 1.0f;
    // An interval with more than one field is refused even for 1.0, which would fit its leading
    // field.
    EXPECT_EQ(FieldOverflow(2), RunRoutine(multi, &one, 4, &interval, 0).posted);
}
}
