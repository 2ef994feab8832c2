// The ODBC numeric structure into SQL values, read at the scale of the C
// description: text narrow and wide, NUMERIC within the column's precision
// whatever precision the application declared, DECIMAL, the integers with
// a dropped fraction reported, BIT, the approximate types and the
// single-field intervals; and float and double into NUMERIC and DECIMAL,
// NaN and the infinities refused.
#include "CToSqlTestSupport.h"

#include <cmath>

namespace c_to_sql_test
{
// Each test builds a C source and a SQL target, passes both to Convert, which makes a fresh
// converter for that one call, and compares the posted result and then the target's bytes. Sources
// and targets belong to the base fixture and live until the test ends, so the references returned
// by the helpers stay valid and one target can take several conversions in a row. The tables use
// magnitude and scale to spell a value: 12345 at scale 2 is 123.45.
class CToSqlNumericTest : public CToSqlFixture
{
protected:
    // The structure of sign x magnitude; its own precision and scale bytes
    // say in_structScale, which nothing must read.
    static SQL_NUMERIC_STRUCT Numeric(quarn_uint64 in_magnitude, bool in_isPositive = true,
                                      quarn_int8 in_structScale = 0, int in_sign = -1)
    {
        // Only the low eight bytes of val are filled, least significant first, and the memset
        // leaves the rest zero. 12345 is 0x3039, so val[0] is 0x39 and val[1] is 0x30.
        SQL_NUMERIC_STRUCT numeric;
        std::memset(&numeric, 0, sizeof(numeric));
        numeric.precision = 38;
        numeric.scale = in_structScale;
        // An in_sign of zero or more goes into the structure as it is and overrides in_isPositive;
        // the default of -1 means the flag decides, giving 1 for positive and 0 for negative.
        numeric.sign = static_cast<SQLCHAR>((in_sign >= 0) ? in_sign : (in_isPositive ? 1 : 0));
        for (int i = 0; i < 8; ++i)
        {
            numeric.val[i] = static_cast<SQLCHAR>(in_magnitude >> (8 * i));
        }
        return numeric;
    }

    // A C NUMERIC source with the descriptor's precision and scale.
    SqlCData& Source(const SQL_NUMERIC_STRUCT& in_numeric, quarn_int16 in_scale, quarn_int16 in_precision = 38)
    {
        // MakeSource copies the structure's bytes into storage kept by the fixture, so a temporary
        // from Numeric may be passed here.
        SqlCData& source = MakeSource(SQL_C_NUMERIC, &in_numeric, sizeof(in_numeric));
        // Scale and precision go on the source's metadata, apart from the bytes in the structure,
        // so a test can make the two disagree. They must be set before Convert is called.
        source.GetMetadata()->SetScale(in_scale);
        source.GetMetadata()->SetPrecision(in_precision);
        return source;
    }

    // The bound precision and scale are set after the target is made, because MakeTarget takes
    // only a length or leading precision.
    SqlData& Exact(int in_sqlType, quarn_int16 in_precision, quarn_int16 in_scale)
    {
        SqlData& target = MakeTarget(in_sqlType);
        target.GetMetadata()->SetPrecision(in_precision);
        target.GetMetadata()->SetScale(in_scale);
        return target;
    }

    static TDWExactNumericType Number(const char* in_text)
    {
        return TDWExactNumericType(in_text, static_cast<quarn_int32>(std::strlen(in_text)), true);
    }
};

TEST_F(CToSqlNumericTest, TheDescriptorsScaleAndAnySignButOneNegative)
{
    // Reading the structure's scale of 2 would turn 12345 into 123.45 and give 123 with a dropped
    // fraction, so a whole 12345 with nothing posted shows that the descriptor's 0 was used.
    SqlData& target = MakeTarget(TDW_SQL_SINTEGER);
    // The structure says scale 2; the descriptor says 0.
    EXPECT_EQ(NOTHING, Convert(Source(Numeric(12345, true, 2), 0), target));
    EXPECT_EQ(12345, ValueOf<quarn_int32>(target));
    // The sign byte is passed raw here, past the true given for in_isPositive. Only 1 counts as
    // positive, so 2 and 255 must give -7 just as 0 does.
    for (const quarn_uint8 sign : { 0, 2, 255 })
    {
        EXPECT_EQ(NOTHING, Convert(Source(Numeric(7, true, 0, sign), 0), target)) << int(sign);
        EXPECT_EQ(-7, ValueOf<quarn_int32>(target)) << int(sign);
    }
    // A zero with a negative sign byte must not come out as "-0".
    SqlData& text = MakeTarget(TDW_SQL_VARCHAR, 10);
    EXPECT_EQ(NOTHING, Convert(Source(Numeric(0, false), 0), text));
    EXPECT_EQ("0", TextOf(text));
}

TEST_F(CToSqlNumericTest, TextWithinTheColumn)
{
    // The factory holds a pointer to m_settings, so this has to be set before the first Convert
    // makes its converter. The "-0.5" case below expects the zero before the point.
    m_settings.m_keepLeadingZero = true;
    // 123.45 takes six characters. Fraction digits may be cut, without rounding, and a point left
    // at the end goes too: size 4 would hold "123." but gives "123". Whole digits may not be cut,
    // so size 2 is refused instead of storing "12".
    const std::vector<std::tuple<quarn_uint32, Posted, std::string>> cases = {
        { 10, NOTHING, "123.45" },
        { 5, TEXT_CUT, "123.4" },
        { 4, TEXT_CUT, "123" },
        { 3, TEXT_CUT, "123" },
        { 2, OutOfRange(CONV_INFO_NOT_APPLICABLE), "" },
        { 500, NOTHING, "123.45" },
    };
    for (const auto& [columnSize, posted, text] : cases)
    {
        SqlData& target = MakeTarget(TDW_SQL_VARCHAR, columnSize);
        EXPECT_EQ(posted, Convert(Source(Numeric(12345), 2), target)) << columnSize;
        // An empty text marks the refused row, where only the posted result is compared.
        if (!text.empty())
        {
            EXPECT_EQ(text, TextOf(target)) << columnSize;
        }
    }
    SqlData& negative = MakeTarget(TDW_SQL_CHAR, 10);
    EXPECT_EQ(NOTHING, Convert(Source(Numeric(5, false), 1), negative));
    EXPECT_EQ("-0.5", TextOf(negative));

    SqlData& wide = MakeTarget(TDW_SQL_WVARCHAR, 10, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(Source(Numeric(12345), 2), wide));
    // The explicit length of 12 is needed because the text holds zero bytes, which would otherwise
    // end it after the first character. The literal is split in pieces because "\02" in one piece
    // would be read as a single octal escape.
    EXPECT_EQ(std::string("1\0" "2\0" "3\0" ".\0" "4\0" "5\0", 12), TextOf(wide));
}

TEST_F(CToSqlNumericTest, ExactTargetsKeepTheValueWholeWhateverTheBoundPrecisionAndScale)
{
    // The bound precision and scale describe the parameter: the value keeps
    // every digit and its own scale (0.123456789012345678 into
    // DECIMAL(38,10) was once NumericValOutOfRange, 5 into NUMERIC(3,2) was
    // padded to 5.00, 123456.5 into NUMERIC(6,1) refused: the column the
    // value is written into decides what it holds).
    // magnitude, negative, source scale, declared precision, type, p, s, result, value, stored scale
    const std::vector<std::tuple<quarn_uint64, bool, int, int, int, int, int, Posted, const char*, int>> cases = {
        { 12345, false, 4, 38, TDW_SQL_NUMERIC, 10, 2, NOTHING, "1.2345", 4 },
        { 12300, false, 4, 38, TDW_SQL_NUMERIC, 10, 2, NOTHING, "1.23", 4 },
        { 12345, false, 4, 38, TDW_SQL_DECIMAL, 10, 2, NOTHING, "1.2345", 4 },
        { 12345, true, 4, 38, TDW_SQL_DECIMAL, 10, 2, NOTHING, "-1.2345", 4 },
        { 123456789012345678ull, false, 18, 38, TDW_SQL_DECIMAL, 38, 10, NOTHING, "0.123456789012345678", 18 },
        { 123456789012345678ull, true, 18, 38, TDW_SQL_NUMERIC, 38, 10, NOTHING, "-0.123456789012345678", 18 },
        { 1234565, false, 1, 8, TDW_SQL_NUMERIC, 6, 1, NOTHING, "123456.5", 1 },
        { 1234565, false, 1, 8, TDW_SQL_DECIMAL, 6, 1, NOTHING, "123456.5", 1 },
        { 1000000000000ull, true, 0, 5, TDW_SQL_NUMERIC, 10, 0, NOTHING, "-1000000000000", 0 },
        { 123456789, false, 4, 38, TDW_SQL_NUMERIC, 38, 10, NOTHING, "12345.6789", 4 },
        { 5, false, 0, 1, TDW_SQL_NUMERIC, 3, 2, NOTHING, "5", 0 },
        { 500, false, 0, 3, TDW_SQL_NUMERIC, 3, 1, NOTHING, "500", 0 },
    };
    // The declared precision does not limit the value either: the row of 1000000000000 has 13
    // digits, declares 5 and is bound to 10, and still has to arrive whole.
    for (const auto& [magnitude, negative, scale, declared, sqlType, precision, targetScale, posted, value,
                      storedScale] : cases)
    {
        SqlData& target = Exact(sqlType, static_cast<quarn_int16>(precision), static_cast<quarn_int16>(targetScale));
        // The label spells out the row, for example "12345e-4 (38) into 10,2".
        const std::string what = std::to_string(magnitude) + "e-" + std::to_string(scale) + " (" +
                                 std::to_string(declared) + ") into " + std::to_string(precision) + "," +
                                 std::to_string(targetScale);
        EXPECT_EQ(posted, Convert(Source(Numeric(magnitude, !negative), static_cast<quarn_int16>(scale),
                                         static_cast<quarn_int16>(declared)),
                                  target))
            << what;
        if (nullptr != value)
        {
            const TDWExactNumericType stored = ValueOf<TDWExactNumericType>(target);
            EXPECT_EQ(Number(value), stored) << what;
            // Equality alone does not pin the scale: 12300 at scale 4 must equal 1.23 and still be
            // stored with scale 4, its trailing zeros kept.
            EXPECT_EQ(storedScale, stored.GetScale()) << what;
        }
    }
}

TEST_F(CToSqlNumericTest, IntegersReportADroppedFraction)
{
    // magnitude, negative, scale, type, result, value
    const std::vector<std::tuple<quarn_uint64, bool, int, int, Posted, quarn_int64>> cases = {
        { 300, false, 0, TDW_SQL_STINYINT, OutOfRange(CONV_INFO_ABOVE), 0 },
        { 129, true, 0, TDW_SQL_STINYINT, OutOfRange(CONV_INFO_BELOW), 0 },
        { 1279, false, 1, TDW_SQL_STINYINT, FractionCut(CONV_INFO_BELOW), 127 },
        { 1270, false, 1, TDW_SQL_STINYINT, NOTHING, 127 },
        { 5, true, 1, TDW_SQL_UTINYINT, FractionCut(CONV_INFO_ABOVE), 0 },
        { 1, true, 0, TDW_SQL_UTINYINT, OutOfRange(CONV_INFO_BELOW), 0 },
        // 2.5 into INTEGER used to give 2 with no word.
        { 25, false, 1, TDW_SQL_SINTEGER, FractionCut(CONV_INFO_BELOW), 2 },
        { 25, true, 1, TDW_SQL_SBIGINT, FractionCut(CONV_INFO_ABOVE), -2 },
        { 4294967295ull, false, 0, TDW_SQL_UINTEGER, NOTHING, 4294967295ll },
    };
    for (const auto& [magnitude, negative, scale, sqlType, posted, value] : cases)
    {
        SqlData& target = MakeTarget(sqlType);
        EXPECT_EQ(posted, Convert(Source(Numeric(magnitude, !negative), static_cast<quarn_int16>(scale)), target))
            << magnitude << " into " << sqlType;
        // The 0 in the out-of-range rows is not an expected value and is not compared.
        if (OutOfRange(CONV_INFO_ABOVE) != posted && OutOfRange(CONV_INFO_BELOW) != posted)
        {
            quarn_int64 stored = 0;
            // ValueOf copies sizeof(T) bytes from the target, so each type is read at its own
            // width; a wider read would take in bytes that are not part of the value.
            switch (sqlType)
            {
                case TDW_SQL_STINYINT: stored = ValueOf<quarn_int8>(target); break;
                case TDW_SQL_UTINYINT: stored = ValueOf<quarn_uint8>(target); break;
                case TDW_SQL_SINTEGER: stored = ValueOf<quarn_int32>(target); break;
                // Read as unsigned, 4294967295 stays positive when widened; through a signed
                // 32-bit type it would become -1.
                case TDW_SQL_UINTEGER: stored = ValueOf<quarn_uint32>(target); break;
                // In this table only TDW_SQL_SBIGINT gets here. A new row of another type needs
                // its own case.
                default: stored = ValueOf<quarn_int64>(target); break;
            }
            EXPECT_EQ(value, stored) << magnitude << " into " << sqlType;
        }
    }
}

TEST_F(CToSqlNumericTest, BitApproximateAndIntervals)
{
    // The fraction is dropped, not rounded, so 1.5 still fits as 1, while 2 and -1 are refused. A
    // bit of -1 means that no stored value is compared.
    const std::vector<std::tuple<quarn_uint64, bool, int, Posted, int>> bits = {
        { 5, false, 1, FractionCut(CONV_INFO_ABOVE), 0 }, { 15, false, 1, FractionCut(CONV_INFO_BELOW), 1 },
        { 1, true, 0, OutOfRange(CONV_INFO_BELOW), -1 },  { 2, false, 0, OutOfRange(CONV_INFO_ABOVE), -1 },
        { 10, false, 1, NOTHING, 1 },
    };
    for (const auto& [magnitude, negative, scale, posted, bit] : bits)
    {
        SqlData& target = MakeTarget(TDW_SQL_BIT);
        EXPECT_EQ(posted, Convert(Source(Numeric(magnitude, !negative), static_cast<quarn_int16>(scale)), target));
        if (bit >= 0)
        {
            EXPECT_EQ(bit, ValueOf<quarn_uint8>(target));
        }
    }
    // -1.5 and 0.25 have exact binary forms, so plain equality is enough for the double and the
    // real.
    SqlData& dbl = MakeTarget(TDW_SQL_DOUBLE);
    EXPECT_EQ(NOTHING, Convert(Source(Numeric(15, false), 1), dbl));
    EXPECT_EQ(-1.5, ValueOf<quarn_double64>(dbl));
    SqlData& real = MakeTarget(TDW_SQL_REAL);
    EXPECT_EQ(NOTHING, Convert(Source(Numeric(25), 2), real));
    EXPECT_EQ(0.25f, ValueOf<quarn_double32>(real));

    SqlData& second = MakeTarget(TDW_SQL_INTERVAL_SECOND, 2);
    // The length of 2 given above limits the leading seconds field, and this precision sets the
    // digits of the fraction. -12.345 therefore becomes 12 seconds and a fraction of 34, the last
    // 5 dropped.
    second.GetMetadata()->SetPrecision(2);
    EXPECT_EQ(FractionCut(CONV_INFO_BELOW), Convert(Source(Numeric(12345, false), 3), second));
    // This is a copy, so the checks below do not depend on the target, which is converted into
    // again further down.
    const TDWSecondInterval seconds = ValueOf<TDWSecondInterval>(second);
    // The sign is held apart from the fields, which stay unsigned. Both negative interval cuts in
    // this test expect CONV_INFO_BELOW, unlike the -2.5 row of the integers.
    EXPECT_TRUE(seconds.IsNegative);
    EXPECT_EQ(12u, seconds.Second);
    EXPECT_EQ(34u, seconds.Fraction);
    // 100 needs three leading digits where two are allowed.
    EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE), Convert(Source(Numeric(100), 0), second));
    SqlData& wideSecond = MakeTarget(TDW_SQL_INTERVAL_SECOND, 9);
    // At a leading precision of 9 the first whole number that no longer fits is 1000000000, with
    // ten digits.
    EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE), Convert(Source(Numeric(1000000000), 0), wideSecond));

    SqlData& day = MakeTarget(TDW_SQL_INTERVAL_DAY, 2);
    EXPECT_EQ(NOTHING, Convert(Source(Numeric(12), 0), day));
    EXPECT_EQ(12u, ValueOf<TDWSingleFieldInterval>(day).Value);
    // -12.5 days keeps 12 in Value and the sign in IsNegative; the half day is dropped and
    // reported.
    EXPECT_EQ(FractionCut(CONV_INFO_BELOW), Convert(Source(Numeric(125, false), 1), day));
    EXPECT_EQ(12u, ValueOf<TDWSingleFieldInterval>(day).Value);
    EXPECT_TRUE(ValueOf<TDWSingleFieldInterval>(day).IsNegative);
    EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE), Convert(Source(Numeric(123), 0), day));
}

TEST_F(CToSqlNumericTest, FloatAndDoubleIntoExactTargets)
{
    // A floating value is the shortest decimal that reads back as it, every
    // digit of it kept whatever the bound precision and scale (0.1f into
    // NUMERIC(5,2) was once cut to 0.10, 01S07; 1e30 into DECIMAL(38,10)
    // refused).
    SqlData& numeric = Exact(TDW_SQL_NUMERIC, 5, 2);
    // 0.1f is not exactly a tenth: widened to double, its shortest form is 0.10000000149011612.
    // Getting "0.1" needs the digits to be chosen at float precision.
    const float tenth = 0.1f;
    EXPECT_EQ(NOTHING, Convert(MakeSource(SQL_C_FLOAT, &tenth, sizeof(tenth)), numeric));
    EXPECT_EQ("0.1", ValueOf<TDWExactNumericType>(numeric).ToString(true));
    const float minusTenth = -0.1f;
    EXPECT_EQ(NOTHING, Convert(MakeSource(SQL_C_FLOAT, &minusTenth, sizeof(minusTenth)), numeric));
    EXPECT_EQ("-0.1", ValueOf<TDWExactNumericType>(numeric).ToString(true));

    SqlData& decimal = Exact(TDW_SQL_DECIMAL, 10, 2);
    const double oneAndHalf = 1.5;
    EXPECT_EQ(NOTHING, Convert(MakeSource(SQL_C_DOUBLE, &oneAndHalf, sizeof(oneAndHalf)), decimal));
    EXPECT_EQ("1.5", ValueOf<TDWExactNumericType>(decimal).ToString(true));
    // The literal has 18 digits, more than a double can tell apart, so the expected text is the
    // 17-digit form that reads back as the same double.
    const double many = 0.123456789012345678;
    EXPECT_EQ(NOTHING, Convert(MakeSource(SQL_C_DOUBLE, &many, sizeof(many)), decimal));
    EXPECT_EQ("0.12345678901234568", ValueOf<TDWExactNumericType>(decimal).ToString(true));
    // The double nearest to 1e30 is not exactly that power of ten, but its shortest decimal is,
    // hence a 1 followed by thirty zeros. It has to fit both targets, even the one bound as (5,2).
    const double big = 1e30;
    EXPECT_EQ(NOTHING, Convert(MakeSource(SQL_C_DOUBLE, &big, sizeof(big)), decimal));
    EXPECT_EQ("1" + std::string(30, '0'), ValueOf<TDWExactNumericType>(decimal).ToString(true));
    EXPECT_EQ(NOTHING, Convert(MakeSource(SQL_C_DOUBLE, &big, sizeof(big)), numeric));
    EXPECT_EQ("1" + std::string(30, '0'), ValueOf<TDWExactNumericType>(numeric).ToString(true));
    // Past the engine's 134 digits a value has no exact form here.
    const double huge = 1e200;
    for (SqlData* target : { &numeric, &decimal })
    {
        EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), Convert(MakeSource(SQL_C_DOUBLE, &huge, sizeof(huge)), *target));
    }

    // NaN and the infinities have no exact value; nothing is written.
    const std::vector<std::pair<double, Posted>> specials = {
        { std::nan(""), OutOfRange(CONV_INFO_NOT_APPLICABLE) },
        { HUGE_VAL, OutOfRange(CONV_INFO_ABOVE) },
        { -HUGE_VAL, OutOfRange(CONV_INFO_BELOW) },
    };
    // NaN lies on neither side of the range, so its refusal carries no direction, while each
    // infinity names the end it passed.
    for (const auto& [value, posted] : specials)
    {
        for (const int sqlType : { TDW_SQL_NUMERIC, TDW_SQL_DECIMAL })
        {
            SqlData& target = Exact(sqlType, 10, 2);
            // A known 7 is put in the buffer first, so that a refused conversion that wrote
            // anything would show in the comparisons below.
            const TDWExactNumericType before = Number("7");
            std::memcpy(target.GetBuffer(), &before, sizeof(before));
            EXPECT_EQ(posted, Convert(MakeSource(SQL_C_DOUBLE, &value, sizeof(value)), target)) << value;
            EXPECT_EQ(before, ValueOf<TDWExactNumericType>(target)) << value;
            // The cast keeps NaN and the infinities as they are, so the same row also covers the
            // float source with the same expected result.
            const float single = static_cast<float>(value);
            EXPECT_EQ(posted, Convert(MakeSource(SQL_C_FLOAT, &single, sizeof(single)), target)) << value;
            EXPECT_EQ(before, ValueOf<TDWExactNumericType>(target)) << value;
        }
    }
}
}
