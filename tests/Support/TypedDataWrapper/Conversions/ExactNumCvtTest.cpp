// NUMERIC and DECIMAL: numbers fitted to the target's precision and scale,
// exact numbers into integers, floating point, other scales and text.
#include "SqlToSqlTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace exact_num_cvt_test
{
using namespace sql_to_sql_test;

// Fits numbers to the precision and scale described for a target and converts exact numbers the
// other way, into integers, floating point and text. A value too large for the target is refused
// as out of range, while surplus fraction digits are cut toward zero and posted. Precision is not
// applied alike: from an exact source, DECIMAL may hold more digits than it declares where NUMERIC
// refuses, and a target marked to keep the value's scale takes the digits as they come. Exact
// sources carry their own digits whatever scale is described, so the cutting seen comes from the
// conversion.
class ExactNumCvtTest : public SqlToSqlFixture
{
protected:
    // The described precision 38 and scale 10 do not shape the number: the text is parsed straight
    // into the buffer and keeps its own scale. That lets a source carry 18 or 30 fraction digits,
    // a trailing zero as in 12.50, or a size like 1e400.
    SqlData& MakeNumber(const std::string& in_text, int in_type = TDW_SQL_NUMERIC)
    {
        SqlData& value = MakeExact(in_type, 38, 10);
        *static_cast<TDWExactNumericType*>(value.GetBuffer()) =
            TDWExactNumericType(in_text.c_str(), static_cast<quarn_int32>(in_text.size()), true);
        return value;
    }
};

TEST_F(ExactNumCvtTest, IntegersAreFittedToThePrecisionAndScale)
{
    // 123456 does not fit NUMERIC(3,0): out of range, not silently kept.
    SqlData& large = MakeFixed<quarn_int32>(TDW_SQL_SINTEGER, 123456);
    // With scale 0 the three digits are all before the point; the negative number below fails the
    // same way but posts 1 instead of 0.
    SqlData& narrow = MakeExact(TDW_SQL_NUMERIC, 3, 0);
    EXPECT_EQ(OutOfRange(0), Convert(large, narrow));
    SqlData& negative = MakeFixed<quarn_int64>(TDW_SQL_SBIGINT, -123456);
    EXPECT_EQ(OutOfRange(1), Convert(negative, narrow));

    SqlData& five = MakeFixed<quarn_int32>(TDW_SQL_SINTEGER, 5);
    // The scale is filled up with zeros, 5 becoming 5.00, and the reported 68 is the size of the
    // number's structure, not of its digits.
    SqlData& scaled = MakeExact(TDW_SQL_NUMERIC, 10, 2);
    EXPECT_EQ(NOTHING, Convert(five, scaled));
    EXPECT_EQ("5.00", ExactText(scaled));
    EXPECT_EQ(68, scaled.GetConvertedLength());

    SqlData& minusSeven = MakeFixed<quarn_int16>(TDW_SQL_SSMALLINT, -7);
    SqlData& decimal = MakeExact(TDW_SQL_DECIMAL, 2, 1);
    EXPECT_EQ(NOTHING, Convert(minusSeven, decimal));
    EXPECT_EQ("-7.0", ExactText(decimal));

    SqlData& top = MakeFixed<quarn_uint64>(TDW_SQL_UBIGINT, std::numeric_limits<quarn_uint64>::max());
    SqlData& wide = MakeExact(TDW_SQL_NUMERIC, 20, 0);
    EXPECT_EQ(NOTHING, Convert(top, wide));
    EXPECT_EQ("18446744073709551615", ExactText(wide));
}

TEST_F(ExactNumCvtTest, FloatingPointIsRescaledAndChecked)
{
    SqlData& target = MakeExact(TDW_SQL_NUMERIC, 10, 5);
    // The float nearest to 0.1 is slightly more than 0.1, so digits remain past the fifth place
    // and a cut is posted; 0.5 is exact in binary and posts nothing.
    SqlData& tenth = MakeFixed<quarn_double32>(TDW_SQL_REAL, 0.1f);
    EXPECT_EQ(FractionCut(1), Convert(tenth, target));
    EXPECT_EQ("0.10000", ExactText(target));
    SqlData& minusTenth = MakeFixed<quarn_double32>(TDW_SQL_REAL, -0.1f);
    EXPECT_EQ(FractionCut(0), Convert(minusTenth, target));
    EXPECT_EQ("-0.10000", ExactText(target));
    SqlData& half = MakeFixed<quarn_double64>(TDW_SQL_DOUBLE, 0.5);
    EXPECT_EQ(NOTHING, Convert(half, target));
    EXPECT_EQ("0.50000", ExactText(target));

    SqlData& huge = MakeFixed<quarn_double64>(TDW_SQL_DOUBLE, 1e30);
    SqlData& small = MakeExact(TDW_SQL_NUMERIC, 10, 2);
    EXPECT_EQ(OutOfRange(0), Convert(huge, small));

    // Infinities and NaN have no exact value: refused before one is made.
    SqlData& wide = MakeExact(TDW_SQL_NUMERIC, 38, 0);
    // The target has 38 digits, so a narrow precision cannot be the reason for the refusal; NaN
    // lies on neither side and so posts 2.
    SqlData& inf = MakeFixed<quarn_double32>(TDW_SQL_REAL, std::numeric_limits<quarn_double32>::infinity());
    EXPECT_EQ(OutOfRange(0), Convert(inf, wide));
    SqlData& minusInf = MakeFixed<quarn_double64>(TDW_SQL_FLOAT, -std::numeric_limits<quarn_double64>::infinity());
    EXPECT_EQ(OutOfRange(1), Convert(minusInf, wide));
    SqlData& nan = MakeFixed<quarn_double64>(TDW_SQL_DOUBLE, std::nan(""));
    EXPECT_EQ(OutOfRange(2), Convert(nan, wide));
    // DECIMAL checks the precision of a floating source too.
    SqlData& decimal = MakeExact(TDW_SQL_DECIMAL, 3, 0);
    SqlData& thousand = MakeFixed<quarn_double64>(TDW_SQL_DOUBLE, 1000.0);
    EXPECT_EQ(OutOfRange(0), Convert(thousand, decimal));
}

TEST_F(ExactNumCvtTest, ExactNumbersIntoIntegersAndFloatingPoint)
{
    struct Case
    {
        const char* value;
        int target;
        Posted posted;
        quarn_int64 written;
    };
    const Case cases[] = {
        { "123.45", TDW_SQL_SSMALLINT, FractionCut(1), 123 },
        { "-123.45", TDW_SQL_SSMALLINT, FractionCut(0), -123 },
        { "300", TDW_SQL_STINYINT, OutOfRange(0), 0 },
        { "-1", TDW_SQL_UTINYINT, OutOfRange(1), 0 },
        { "-0.5", TDW_SQL_UINTEGER, FractionCut(0), 0 },
        { "9223372036854775807", TDW_SQL_SBIGINT, NOTHING, 9223372036854775807ll },
        { "9223372036854775808", TDW_SQL_SBIGINT, OutOfRange(0), 0 },
        { "4.00", TDW_SQL_SINTEGER, NOTHING, 4 },
    };
    for (const Case& c : cases)
    {
        SqlData& source = MakeNumber(c.value);
        SqlData& target = MakeValue(c.target);
        // The filler lets the out-of-range cases prove that a refused conversion writes nothing;
        // the copy has to be taken before Convert runs.
        std::memset(target.GetBuffer(), 0x5A, target.GetLength());
        const std::string before = BytesOf(target);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.value;
        EXPECT_EQ(static_cast<quarn_int32>(target.GetLength()), target.GetConvertedLength());
        if (c.posted.key == "NumericValOutOfRange")
        {
            EXPECT_EQ(before, BytesOf(target)) << c.value;
            // Leaving here also keeps the one-byte targets away from the reading below, which
            // knows sizes 2 and 4 and takes the rest as 8.
            continue;
        }
        quarn_int64 written = 0;
        if (2 == target.GetLength())
        {
            written = ValueOf<quarn_int16>(target);
        }
        else if (4 == target.GetLength())
        {
            written = ValueOf<quarn_int32>(target);
        }
        else
        {
            written = ValueOf<quarn_int64>(target);
        }
        EXPECT_EQ(c.written, written) << c.value;
    }

    SqlData& real = MakeValue(TDW_SQL_REAL);
    EXPECT_EQ(NOTHING, Convert(MakeNumber("123.456"), real));
    EXPECT_EQ(123.456f, ValueOf<quarn_double32>(real));
    // 1e39 fits a double but not a float, hence the refusal; 1e400 below is too much for a double
    // as well.
    EXPECT_EQ(OutOfRange(0), Convert(MakeNumber("1e39"), real));
    EXPECT_EQ(OutOfRange(1), Convert(MakeNumber("-1e39"), real));
    SqlData& dbl = MakeValue(TDW_SQL_DOUBLE);
    EXPECT_EQ(NOTHING, Convert(MakeNumber("-2.5"), dbl));
    EXPECT_EQ(-2.5, ValueOf<quarn_double64>(dbl));
    EXPECT_EQ(OutOfRange(0), Convert(MakeNumber("1e400"), dbl));
}

TEST_F(ExactNumCvtTest, ExactNumbersIntoOtherPrecisionsAndScales)
{
    SqlData& value = MakeNumber("12.345");
    SqlData& fits = MakeExact(TDW_SQL_NUMERIC, 5, 2);
    // 12.345 becomes 12.34, not 12.35. Five digits at scale 2 leave three before the point; with
    // NUMERIC(3,2) below only one is left, and 12 needs two.
    EXPECT_EQ(FractionCut(1), Convert(value, fits));
    EXPECT_EQ("12.34", ExactText(fits));
    SqlData& tooNarrow = MakeExact(TDW_SQL_NUMERIC, 3, 2);
    EXPECT_EQ(OutOfRange(0), Convert(value, tooNarrow));
    // A DECIMAL may hold more digits than it declares.
    SqlData& decimal = MakeExact(TDW_SQL_DECIMAL, 3, 2);
    EXPECT_EQ(FractionCut(1), Convert(value, decimal));
    EXPECT_EQ("12.34", ExactText(decimal));
    // The truncation code follows the rescaled value, here zero.
    EXPECT_EQ(FractionCut(1), Convert(MakeNumber("-0.001"), fits));
    EXPECT_EQ("0.00", ExactText(fits));
    EXPECT_EQ(OutOfRange(1), Convert(MakeNumber("-1234"), fits));
}

TEST_F(ExactNumCvtTest, ATargetThatKeepsTheValueScaleTakesEveryDigit)
{
    // A column whose data source holds any scale (a Cassandra decimal,
    // described DECIMAL(38,10)): what the other targets cut or pad to the
    // described scale goes whole, at the value's own scale, without a word.
    const auto keeping = [this](int in_type) -> SqlData& {
        SqlData& target = MakeExact(in_type, 38, 10);
        target.GetMetadata()->SetKeepsValueScale(true);
        return target;
    };
    struct Case
    {
        const char* what;
        // A function and not a ready value, so each target type gets a newly built source; the
        // lambdas name SqlData& as their result because they would otherwise return a copy.
        std::function<SqlData&()> source;
        const char* held;
    };
    const std::vector<Case> cases = {
        { "18 fraction digits", [this]() -> SqlData& { return MakeNumber("0.123456789012345678"); }, "0.123456789012345678" },
        { "30 fraction digits, NUMERIC", [this]() -> SqlData& { return MakeNumber("-7.123456789012345678901234567890"); },
          "-7.123456789012345678901234567890" },
        { "12.5", [this]() -> SqlData& { return MakeNumber("12.5", TDW_SQL_DECIMAL); }, "12.5" },
        { "12.50", [this]() -> SqlData& { return MakeNumber("12.50", TDW_SQL_DECIMAL); }, "12.50" },
        { "text", [this]() -> SqlData& { return MakeText(TDW_SQL_VARCHAR, "1.99999999999"); }, "1.99999999999" },
        { "text with an exponent", [this]() -> SqlData& { return MakeText(TDW_SQL_VARCHAR, "1E+3"); }, "1000" },
        { "text of an integer", [this]() -> SqlData& { return MakeText(TDW_SQL_VARCHAR, "100"); }, "100" },
        { "integer", [this]() -> SqlData& { return MakeFixed<quarn_int32>(TDW_SQL_SINTEGER, 12); }, "12" },
        { "double", [this]() -> SqlData& { return MakeFixed<quarn_double64>(TDW_SQL_DOUBLE, 0.1); }, "0.1" },
        { "real", [this]() -> SqlData& { return MakeFixed<quarn_double32>(TDW_SQL_REAL, -2.5f); }, "-2.5" },
    };
    for (const Case& c : cases)
    {
        for (const int type : { TDW_SQL_DECIMAL, TDW_SQL_NUMERIC })
        {
            SqlData& target = keeping(type);
            EXPECT_EQ(NOTHING, Convert(c.source(), target)) << c.what;
            // The digits held show that nothing was rescaled: 12.50 keeps its zero, the integer 12
            // gets none, and 1E+3 is written out as 1000.
            EXPECT_EQ(c.held, ExactText(target)) << c.what;
        }
    }
    // Past the engine's 134 digits nothing is held: out of range, not cut.
    SqlData& target = keeping(TDW_SQL_DECIMAL);
    // 140 digits after the point exceed that limit, and neither side is named, so the posting is
    // 2.
    EXPECT_EQ(OutOfRange(2), Convert(MakeText(TDW_SQL_VARCHAR, "0." + std::string(140, '1')), target));
    // The same values into a plain DECIMAL(38,10) are still fitted to it.
    SqlData& plain = MakeExact(TDW_SQL_DECIMAL, 38, 10);
    EXPECT_EQ(FractionCut(1), Convert(MakeNumber("0.123456789012345678"), plain));
    EXPECT_EQ("0.1234567890", ExactText(plain));
}

TEST_F(ExactNumCvtTest, ExactNumbersIntoText)
{
    SqlData& text = MakeValue(TDW_SQL_VARCHAR);
    EXPECT_EQ(NOTHING, Convert(MakeNumber("12.5"), text));
    EXPECT_EQ("12.5", BytesOf(text));
    EXPECT_EQ(4, text.GetConvertedLength());
    // By default a zero before the point is left out and zeros after it stay, so even 0.000 still
    // shows its scale.
    EXPECT_EQ(NOTHING, Convert(MakeNumber("0.50"), text));
    EXPECT_EQ(".50", BytesOf(text));
    EXPECT_EQ(NOTHING, Convert(MakeNumber("0.000"), text));
    EXPECT_EQ(".000", BytesOf(text));
    m_settings.m_keepLeadingZero = true;
    EXPECT_EQ(NOTHING, Convert(MakeNumber("0.000"), text));
    EXPECT_EQ("0.000", BytesOf(text));
    EXPECT_EQ(NOTHING, Convert(MakeNumber("-0.5"), text));
    EXPECT_EQ("-0.5", BytesOf(text));
    // Both settings now act together: the zeros after the point go and the point with them,
    // leaving 0. Zeros that belong to the whole number stay, as 12e2 gives 1200.
    m_settings.m_truncateZero = true;
    EXPECT_EQ(NOTHING, Convert(MakeNumber("0.000"), text));
    EXPECT_EQ("0", BytesOf(text));
    EXPECT_EQ(NOTHING, Convert(MakeNumber("12e2"), text));
    EXPECT_EQ("1200", BytesOf(text));

    SqlData& wide = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(MakeNumber("-1.5"), wide));
    // The literal is split before 1 and 5 because a digit after \0 would be taken into the escape.
    EXPECT_EQ(std::string("-\0" "1\0.\0" "5\0", 8), BytesOf(wide));
    EXPECT_EQ(8, wide.GetConvertedLength());
}
}
