// C FLOAT and C DOUBLE into SQL values: the decimal text (7 and 15 digits,
// three-digit exponents) cut only in its fraction, BIT, the integer ranges at
// their exact bounds with the dropped fraction reported, REAL rounding, the
// single-field intervals and SECOND's fraction in the source's precision,
// and NaN and the infinities refused before any cast.
#include "CToSqlTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CApproxToSqlFunctor.h"

#include <cmath>

namespace c_to_sql_test
{
namespace
{
constexpr quarn_double64 NAN64 = std::numeric_limits<quarn_double64>::quiet_NaN();
constexpr quarn_double64 INF64 = std::numeric_limits<quarn_double64>::infinity();
constexpr quarn_double32 NAN32 = std::numeric_limits<quarn_double32>::quiet_NaN();
constexpr quarn_double32 INF32 = std::numeric_limits<quarn_double32>::infinity();
// The double text functor asks for 24 characters further down, which is 96 bytes even at four
// bytes each, so 128 leaves room in any of the encodings used here.
constexpr quarn_uint32 MARKED_TEXT_BYTES = 128;
}

class CToSqlApproxTest : public CToSqlFixture
{
protected:
    // The address passed is that of a parameter that ends with this call, so MakeSource has to
    // take the bytes over before it returns. The case tables rely on that, and on the fixture
    // keeping the sources alive, since they store pointers to the results.
    SqlCData& Float(quarn_double32 in_value) { return MakeSource(SQL_C_FLOAT, &in_value, sizeof(in_value)); }
    SqlCData& Double(quarn_double64 in_value) { return MakeSource(SQL_C_DOUBLE, &in_value, sizeof(in_value)); }

    // A target whose bytes are all 0x5A, to see what a refusal leaves.
    SqlData& Marked(int in_sqlType, quarn_uint32 in_length = 0, EncodingType in_encoding = ENC_INVALID)
    {
        SqlData& target = MakeTarget(in_sqlType, in_length, in_encoding);
        // Character targets are grown before they are marked; other types keep the length they
        // were made with.
        if (target.GetMetadata()->IsCharacterType() || target.GetMetadata()->IsWideCharacterType())
        {
            target.SetLength(MARKED_TEXT_BYTES);  // room for any reserve
        }
        // The fill covers the current length, so it has to follow SetLength, or the added bytes
        // would not carry the mark.
        std::memset(target.GetBuffer(), 0x5A, target.GetLength());
        return target;
    }

    static bool Untouched(const SqlData& in_target, quarn_size_t in_size)
    {
        // Both strings are built with an explicit size, so a zero byte written into the target is
        // compared like any other and does not end the comparison.
        return std::string(static_cast<const char*>(in_target.GetBuffer()), in_size) == std::string(in_size, 0x5A);
    }
};

TEST_F(CToSqlApproxTest, DecimalTextIsCutOnlyInItsFraction)
{
    struct Case
    {
        const char* name;
        SqlCData* source;
        // Counted in characters, and set apart from the buffer, which is larger.
        quarn_uint32 columnSize;
        Posted posted;
        std::string text;  // what the target holds ("" when refused)
        // For these byte-wide texts this is the length of the whole text, even when it was cut or
        // refused: 1234.5 in 5 characters stores "1234." and reports 6.
        quarn_int32 converted;
    };
    const Posted refused = OutOfRange(CONV_INFO_NOT_APPLICABLE);
    // In fixed notation the digits before the point must fit, and the rest may go: 1234.5 fits 5
    // characters as "1234.", while 123456.7 has six such digits and is refused. A text with an
    // exponent is taken whole or not at all: "1.5e-016" is refused in 6 characters although
    // "1e-016" would fit. The special values follow the same rule, so "INFINITY" fits 8 characters
    // and "-INFINITY" needs 9.
    const std::vector<Case> cases = {
        { "1.5", &Float(1.5f), 20, NOTHING, "1.5", 3 },
        { "1234.5 in 5", &Float(1234.5f), 5, FractionCut(CONV_INFO_BELOW), "1234.", 6 },
        { "-1.5 in 3", &Float(-1.5f), 3, FractionCut(CONV_INFO_ABOVE), "-1.", 4 },
        { "123456.7 in 5", &Float(123456.7f), 5, refused, "", 8 },
        { "float 1e10", &Float(1e10f), 20, NOTHING, "1e+010", 6 },
        // An exponent was once cut like a fraction: 1e+01 stood for ten.
        { "float 1e10 in 5", &Float(1e10f), 5, refused, "", 6 },
        { "double 1.5e-16 in 6", &Double(1.5e-16), 6, refused, "", 8 },
        { "exponent in a column of 0", &Float(1e10f), 0, refused, "", 6 },
        { "fixed point in a column of 0", &Float(1.5f), 0, refused, "", 3 },
        { "float 123456789", &Float(123456789.0f), 20, NOTHING, "123456790", 9 },
        { "float 1/3", &Float(1.0f / 3.0f), 20, NOTHING, "0.33333334", 10 },
        { "float below 1", &Float(0.000012345678f), 20, NOTHING, "0.000012345678", 14 },
        { "float 2^31", &Float(2147483648.0f), 20, NOTHING, "2.1474836e+009", 14 },
        { "float 1e-8", &Float(1e-8f), 20, NOTHING, "1e-008", 6 },
        { "double 1/3", &Double(1.0 / 3.0), 30, NOTHING, "0.3333333333333333", 18 },
        { "double 2147483647.5", &Double(2147483647.5), 30, NOTHING, "2147483647.5", 12 },
        { "double 1e300 in 10", &Double(1e300), 10, NOTHING, "1e+300", 6 },
        { "double -1e300", &Double(-1e300), 30, NOTHING, "-1e+300", 7 },
        { "double 1e-16", &Double(1e-16), 30, NOTHING, "1e-016", 6 },
        { "double max", &Double(std::numeric_limits<quarn_double64>::max()), 30, NOTHING,
          "1.7976931348623157e+308", 23 },
        { "+inf in 5", &Double(INF64), 5, refused, "", 8 },
        { "+inf in 8", &Double(INF64), 8, NOTHING, "INFINITY", 8 },
        { "-inf in 8", &Double(-INF64), 8, refused, "", 9 },
        { "-inf in 14", &Float(-INF32), 14, NOTHING, "-INFINITY", 9 },
        { "NaN in 3", &Double(NAN64), 3, NOTHING, "NaN", 3 },
        { "NaN in 2", &Float(NAN32), 2, refused, "", 3 },
    };
    for (const Case& c : cases)
    {
        for (const int sqlType : { TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR })
        {
            SqlData& target = Marked(sqlType, c.columnSize, ENC_UTF8);
            // Marked has grown the buffer to 128 bytes, so the limit can come only from the column
            // size in the metadata. A converter that went by the buffer would let every row
            // through uncut.
            target.GetMetadata()->SetLengthOrIntervalPrecision(c.columnSize);
            EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
            EXPECT_EQ(c.converted, target.GetConvertedLength()) << c.name;
            if (refused == c.posted)
            {
                // The whole marked buffer is compared, so even a partial text written before the
                // refusal would show.
                EXPECT_TRUE(Untouched(target, target.GetLength())) << c.name << ": nothing written";
            }
            else
            {
                EXPECT_EQ(c.text, TextOf(target)) << c.name;
            }
        }
    }
}

TEST_F(CToSqlApproxTest, TheRoomIsTheLongestTextOfTheSource)
{
    // The column is far longer than either text, so the sizes expected below follow from the
    // source type and not from the column.
    SqlData& wideColumn = MakeTarget(TDW_SQL_CHAR, 100);
    AutoPtr<ICToSqlConverter> single = MakeConverter(Float(1.5f), wideColumn);
    // The cast names the exact functor, so it fails if the factory picks another one for a float
    // source. It also gives access to GetFunctor, which the interface pointer is not used for.
    auto* typedSingle = dynamic_cast<QrvCToSqlConverter<CApproxToTextFunctor<quarn_double32, false>>*>(single.Get());
    ASSERT_NE(nullptr, typedSingle);
    EXPECT_EQ(16u, typedSingle->GetFunctor().GetTargetSize(0));
    AutoPtr<ICToSqlConverter> twice = MakeConverter(Double(1.5), wideColumn);
    auto* typedDouble = dynamic_cast<QrvCToSqlConverter<CApproxToTextFunctor<quarn_double64, false>>*>(twice.Get());
    ASSERT_NE(nullptr, typedDouble);
    EXPECT_EQ(24u, typedDouble->GetFunctor().GetTargetSize(0));
    // The converter was made from a source holding 1.5 and now gets another one, so it must read
    // the value at each call and keep nothing from its making.
    EXPECT_EQ(NOTHING, Convert(*typedDouble, Double(-1.5e-300), wideColumn));
    EXPECT_EQ("-1.5e-300", TextOf(wideColumn));
}

TEST_F(CToSqlApproxTest, WideTextInTheColumnsEncoding)
{
    SqlData& utf16 = MakeTarget(TDW_SQL_WCHAR, 20, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(Float(1.5f), utf16));
    EXPECT_EQ(std::string("1\0.\0" "5\0", 6), TextOf(utf16));
    EXPECT_EQ(6, utf16.GetConvertedLength());

    // The size of 3 counts characters, not bytes, so six bytes of UTF-16 fit.
    SqlData& cut = MakeTarget(TDW_SQL_WVARCHAR, 3, ENC_UTF16_LE);
    EXPECT_EQ(FractionCut(CONV_INFO_BELOW), Convert(Float(1.25f), cut));
    EXPECT_EQ(std::string("1\0.\0" "2\0", 6), TextOf(cut));
    // The converted length here is that of the cut text: "1.2" takes 6 bytes, while the uncut
    // "1.25" would take 8. The narrow table above expects the uncut length instead.
    EXPECT_EQ(6, cut.GetConvertedLength());

    SqlData& exponent = Marked(TDW_SQL_WLONGVARCHAR, 5, ENC_UTF16_LE);
    // As in the narrow test, the column size and not the enlarged buffer has to set the limit:
    // "1e+010" needs six characters and the column has five.
    exponent.GetMetadata()->SetLengthOrIntervalPrecision(5);
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(Float(1e10f), exponent));
    EXPECT_TRUE(Untouched(exponent, exponent.GetLength())) << "nothing written";

    SqlData& utf32 = MakeTarget(TDW_SQL_WVARCHAR, 10, ENC_UTF32_BE);
    EXPECT_EQ(NOTHING, Convert(Double(-2.5), utf32));
    // Four characters of four bytes, most significant byte first. The digits stand in their own
    // literals to keep them out of the octal escapes.
    EXPECT_EQ(std::string("\0\0\0-\0\0\0" "2\0\0\0.\0\0\0" "5", 16), TextOf(utf32));

    SqlData& special = MakeTarget(TDW_SQL_WCHAR, 8, ENC_UTF16_LE);
    // "-INFINITY" is nine characters, one more than the column holds, and has no fraction to give
    // up.
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(Double(-INF64), special));
}

TEST_F(CToSqlApproxTest, Bit)
{
    struct Case
    {
        quarn_double64 value;
        Posted posted;
        int bit;  // -1: nothing written
    };
    // The range is judged on the value before its fraction is dropped: 1.5 is cut to 1, 2.0 is too
    // large, and -0.5 is refused although cutting it would give 0. Infinities are refused on the
    // side of their sign.
    const std::vector<Case> cases = {
        { 0.0, NOTHING, 0 },
        { -0.0, NOTHING, 0 },
        { 1.0, NOTHING, 1 },
        { 0.5, FractionCut(CONV_INFO_BELOW), 0 },
        { 1.5, FractionCut(CONV_INFO_BELOW), 1 },
        { 2.0, OutOfRange(CONV_INFO_ABOVE), -1 },
        { INF64, OutOfRange(CONV_INFO_ABOVE), -1 },
        { -0.5, OutOfRange(CONV_INFO_BELOW), -1 },
        { -INF64, OutOfRange(CONV_INFO_BELOW), -1 },
        // A NaN once became 1 with only a fraction warning.
        { NAN64, OutOfRange(CONV_INFO_NOT_APPLICABLE), -1 },
    };
    for (const Case& c : cases)
    {
        for (const bool single : { true, false })
        {
            // The finite values here are exact in single precision, so narrowing changes none of
            // them and both source types must post the same result.
            SqlCData& source = single ? Float(static_cast<quarn_double32>(c.value)) : Double(c.value);
            SqlData& target = Marked(TDW_SQL_BIT);
            EXPECT_EQ(c.posted, Convert(source, target)) << c.value << (single ? " float" : " double");
            EXPECT_EQ(1u, target.GetLength());
            const quarn_uint8 stored = ValueOf<quarn_uint8>(target);
            // 0x5A is neither 0 nor 1, so a refused conversion that still wrote a bit would be
            // seen.
            EXPECT_EQ((c.bit < 0) ? 0x5A : c.bit, stored) << c.value;
        }
    }
}

TEST_F(CToSqlApproxTest, IntegerRangesAreTestedOnTheUnroundedValue)
{
    struct Case
    {
        const char* name;
        SqlCData* source;
        int sqlType;
        Posted posted;
        quarn_int64 value;  // as the target holds it, read at its width
    };
    const Posted above = OutOfRange(CONV_INFO_ABOVE);
    const Posted below = OutOfRange(CONV_INFO_BELOW);
    // The limits apply to the value with its fraction: 127.9 would be cut to 127, which fits a
    // signed byte, yet it is refused. -0.5 is below the range of an unsigned type, but a signed
    // one takes it as 0 with a cut. The largest signed 64-bit integer rounds up to 2^63 as a
    // double, so the upper limit has to exclude 2^63 itself. 2147483520 and 18446744073709549568
    // are the nearest float below 2^31 and the nearest double below 2^64, and must still pass.
    const std::vector<Case> cases = {
        { "127.9", &Double(127.9), TDW_SQL_STINYINT, above, 0 },
        { "-128.9", &Double(-128.9), TDW_SQL_STINYINT, below, 0 },
        { "-128", &Double(-128.0), TDW_SQL_STINYINT, NOTHING, -128 },
        // A dropped fraction once went unreported: 2.5 into INTEGER was 2.
        { "3.99", &Double(3.99), TDW_SQL_STINYINT, FractionCut(CONV_INFO_BELOW), 3 },
        { "-3.99", &Double(-3.99), TDW_SQL_SSMALLINT, FractionCut(CONV_INFO_ABOVE), -3 },
        { "2.5", &Float(2.5f), TDW_SQL_SINTEGER, FractionCut(CONV_INFO_BELOW), 2 },
        { "-1.9", &Float(-1.9f), TDW_SQL_SINTEGER, FractionCut(CONV_INFO_ABOVE), -1 },
        { "255", &Double(255.0), TDW_SQL_UTINYINT, NOTHING, 255 },
        { "255.5", &Double(255.5), TDW_SQL_UTINYINT, above, 0 },
        { "-0.5 unsigned", &Double(-0.5), TDW_SQL_UTINYINT, below, 0 },
        { "-0.5 signed", &Double(-0.5), TDW_SQL_STINYINT, FractionCut(CONV_INFO_ABOVE), 0 },
        { "-0", &Double(-0.0), TDW_SQL_USMALLINT, NOTHING, 0 },
        { "65535", &Double(65535.0), TDW_SQL_USMALLINT, NOTHING, 65535 },
        { "32768", &Float(32768.0f), TDW_SQL_SSMALLINT, above, 0 },
        { "float 2^31", &Float(2147483648.0f), TDW_SQL_SINTEGER, above, 0 },
        { "float below 2^31", &Float(2147483520.0f), TDW_SQL_SINTEGER, NOTHING, 2147483520 },
        { "-2^31", &Double(-2147483648.0), TDW_SQL_SINTEGER, NOTHING, INT32_MIN },
        { "4294967295", &Double(4294967295.0), TDW_SQL_UINTEGER, NOTHING, 4294967295LL },
        { "4294967295.5", &Double(4294967295.5), TDW_SQL_UINTEGER, above, 0 },
        { "2^63", &Double(9223372036854775808.0), TDW_SQL_SBIGINT, above, 0 },
        { "-2^63", &Double(-9223372036854775808.0), TDW_SQL_SBIGINT, NOTHING, INT64_MIN },
        { "2^64", &Double(18446744073709551616.0), TDW_SQL_UBIGINT, above, 0 },
        { "below 2^64", &Double(18446744073709549568.0), TDW_SQL_UBIGINT, NOTHING,
          static_cast<quarn_int64>(18446744073709549568ULL) },
    };
    for (const Case& c : cases)
    {
        SqlData& target = Marked(c.sqlType);
        EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
        const quarn_uint32 width = target.GetLength();
        // A refused value leaves the marks in place, so there is no number to read and the
        // expected value in the table is not used.
        if ("NumericValOutOfRange" == c.posted.key)
        {
            EXPECT_TRUE(Untouched(target, width)) << c.name << ": nothing written";
            continue;
        }
        quarn_int64 stored = 0;
        // UBIGINT is left out because its eight bytes are read as signed below, and the table
        // casts the expected value the same way, so equal bits compare equal.
        const bool isUnsigned = (TDW_SQL_UTINYINT == c.sqlType) || (TDW_SQL_USMALLINT == c.sqlType) ||
                                (TDW_SQL_UINTEGER == c.sqlType);
        // The value is read at the target's own width and sign, then widened. The byte 0xFF is 255
        // in UTINYINT and would be -1 if read as signed.
        switch (width)
        {
        case 1:
            stored = isUnsigned ? quarn_int64{ ValueOf<quarn_uint8>(target) } : quarn_int64{ ValueOf<quarn_int8>(target) };
            break;
        case 2:
            stored = isUnsigned ? quarn_int64{ ValueOf<quarn_uint16>(target) }
                                : quarn_int64{ ValueOf<quarn_int16>(target) };
            break;
        case 4:
            stored = isUnsigned ? quarn_int64{ ValueOf<quarn_uint32>(target) }
                                : quarn_int64{ ValueOf<quarn_int32>(target) };
            break;
        default:
            stored = ValueOf<quarn_int64>(target);
            break;
        }
        EXPECT_EQ(c.value, stored) << c.name;
    }
}

TEST_F(CToSqlApproxTest, NanAndInfinitiesNeverReachACast)
{
    // A NaN once passed every range test and was cast, which has no defined
    // result; an infinity is out of range on the side of its sign.
    for (const int sqlType : { TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT,
                               TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT })
    {
        for (const bool single : { true, false })
        {
            // The return type is spelled out because a deduced one would drop the reference and
            // return a copy of the source.
            const auto source = [&](quarn_double64 in_value) -> SqlCData& {
                return single ? Float(static_cast<quarn_double32>(in_value)) : Double(in_value);
            };
            // One target takes all three refusals, so the single check at the end catches a write
            // by any of them.
            SqlData& target = Marked(sqlType);
            EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(source(NAN64), target)) << sqlType;
            EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), Convert(source(INF64), target)) << sqlType;
            EXPECT_EQ(OutOfRange(CONV_INFO_BELOW), Convert(source(-INF64), target)) << sqlType;
            EXPECT_TRUE(Untouched(target, target.GetLength())) << sqlType << ": nothing written";
        }
    }
    // For intervals an infinity counts as an overflow of the leading field, on the side of its
    // sign. A NaN has no side and stays out of range without a direction, as with the integers.
    for (const int sqlType : { TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND })
    {
        SqlData& target = Marked(sqlType, 9);
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(Float(NAN32), target)) << sqlType;
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(Double(NAN64), target)) << sqlType;
        EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE), Convert(Double(INF64), target)) << sqlType;
        EXPECT_EQ(FieldOverflow(CONV_INFO_BELOW), Convert(Float(-INF32), target)) << sqlType;
        EXPECT_TRUE(Untouched(target, target.GetLength())) << sqlType << ": nothing written";
    }
}

TEST_F(CToSqlApproxTest, FloatingTargets)
{
    SqlData& real = MakeTarget(TDW_SQL_REAL);
    // Unlike the integer targets, a REAL is written even when the value is out of range: 1e39
    // rounds to infinity, which is stored along with the error.
    EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), Convert(Double(1e39), real));
    EXPECT_EQ(INF32, ValueOf<quarn_double32>(real)) << "the rounded value stays";
    EXPECT_EQ(OutOfRange(CONV_INFO_BELOW), Convert(Double(-3.5e38), real));
    EXPECT_EQ(-INF32, ValueOf<quarn_double32>(real));
    // This double is exactly the largest REAL, so it has to pass without an error.
    EXPECT_EQ(NOTHING, Convert(Double(3.4028234663852886e38), real));
    EXPECT_EQ(std::numeric_limits<quarn_double32>::max(), ValueOf<quarn_double32>(real));
    EXPECT_EQ(NOTHING, Convert(Double(0.1), real));
    EXPECT_EQ(0.1f, ValueOf<quarn_double32>(real));
    // 1e-50 is smaller than the smallest REAL above zero. It becomes 0 and nothing is posted, so
    // only overflow is reported.
    EXPECT_EQ(NOTHING, Convert(Double(1e-50), real));
    EXPECT_EQ(0.0f, ValueOf<quarn_double32>(real));
    EXPECT_EQ(NOTHING, Convert(Double(NAN64), real));
    // A NaN is unequal even to itself, so it needs isnan and not a comparison.
    EXPECT_TRUE(std::isnan(ValueOf<quarn_double32>(real)));
    EXPECT_EQ(NOTHING, Convert(Float(-INF32), real));
    EXPECT_EQ(-INF32, ValueOf<quarn_double32>(real));
    // A C double infinity is a REAL infinity, and the double nearest the
    // largest REAL's shortest text is that REAL.
    EXPECT_EQ(NOTHING, Convert(Double(INF64), real));
    EXPECT_EQ(INF32, ValueOf<quarn_double32>(real));
    // This double lies slightly beyond the largest REAL but rounds to it, so the range has to be
    // judged on the rounded result. A plain comparison with the limit would refuse it.
    EXPECT_EQ(NOTHING, Convert(Double(-3.4028235e38), real));
    EXPECT_EQ(-std::numeric_limits<quarn_double32>::max(), ValueOf<quarn_double32>(real));
    EXPECT_EQ(4u, real.GetLength());

    for (const int sqlType : { TDW_SQL_FLOAT, TDW_SQL_DOUBLE })
    {
        SqlData& target = MakeTarget(sqlType);
        EXPECT_EQ(NOTHING, Convert(Float(0.1f), target));
        // 0.1f is about 0.100000001490116 when widened. The double nearest to 0.1 would mean that
        // the value had gone through text or been rounded again.
        EXPECT_EQ(static_cast<quarn_double64>(0.1f), ValueOf<quarn_double64>(target)) << "widened exactly";
        EXPECT_EQ(NOTHING, Convert(Double(0.1), target));
        EXPECT_EQ(0.1, ValueOf<quarn_double64>(target));
        EXPECT_EQ(8u, target.GetLength());
    }
}

TEST_F(CToSqlApproxTest, SingleFieldIntervals)
{
    struct Case
    {
        const char* name;
        SqlCData* source;
        int sqlType;
        // The number of digits the field may have: with 2, 99 fits and 100 overflows.
        quarn_uint32 leadingPrecision;
        Posted posted;
        quarn_uint32 value;
        bool isNegative;
    };
    // The field is judged after the fraction is dropped and by its count of digits. A precision of
    // 0 admits no digit, so even zero overflows. 1e9 has ten digits and fails at 9, where
    // 999999999 still passes. An overflow is reported on the side of the value's sign.
    const std::vector<Case> cases = {
        { "2.5", &Double(2.5), TDW_SQL_INTERVAL_DAY, 2, FractionCut(CONV_INFO_BELOW), 2, false },
        { "-2.5", &Float(-2.5f), TDW_SQL_INTERVAL_DAY, 2, FractionCut(CONV_INFO_ABOVE), 2, true },
        { "99", &Double(99.0), TDW_SQL_INTERVAL_MONTH, 2, NOTHING, 99, false },
        { "100", &Double(100.0), TDW_SQL_INTERVAL_DAY, 2, FieldOverflow(CONV_INFO_ABOVE), 0, false },
        { "-100", &Double(-100.0), TDW_SQL_INTERVAL_YEAR, 2, FieldOverflow(CONV_INFO_BELOW), 0, false },
        { "0 in 0", &Double(0.0), TDW_SQL_INTERVAL_MINUTE, 0, FieldOverflow(CONV_INFO_ABOVE), 0, false },
        { "12.75", &Double(12.75), TDW_SQL_INTERVAL_HOUR, 2, FractionCut(CONV_INFO_BELOW), 12, false },
        { "-12.75", &Double(-12.75), TDW_SQL_INTERVAL_HOUR, 2, FractionCut(CONV_INFO_ABOVE), 12, true },
        { "-1e10", &Double(-1e10), TDW_SQL_INTERVAL_HOUR, 9, FieldOverflow(CONV_INFO_BELOW), 0, false },
        { "999999999", &Double(999999999.0), TDW_SQL_INTERVAL_DAY, 9, NOTHING, 999999999, false },
        { "float 1e9", &Float(1e9f), TDW_SQL_INTERVAL_DAY, 9, FieldOverflow(CONV_INFO_ABOVE), 0, false },
    };
    for (const Case& c : cases)
    {
        SqlData& target = MakeTarget(c.sqlType, c.leadingPrecision);
        target.GetMetadata()->SetLengthOrIntervalPrecision(c.leadingPrecision);
        // The target starts with a value that no row expects, and with the sign set, so a write of
        // either member by a refused conversion would show.
        const TDWSingleFieldInterval before(7, true);
        std::memcpy(target.GetBuffer(), &before, sizeof(before));
        EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
        EXPECT_EQ(sizeof(TDWSingleFieldInterval), target.GetLength()) << c.name;
        const TDWSingleFieldInterval stored = ValueOf<TDWSingleFieldInterval>(target);
        if ("IntervalFieldOverflow" == c.posted.key)
        {
            EXPECT_EQ(7u, stored.Value) << c.name << ": nothing written";
            EXPECT_TRUE(stored.IsNegative) << c.name << ": nothing written";
        }
        else
        {
            // The value is stored as a magnitude with the sign beside it: -12.75 becomes 12 with
            // IsNegative set.
            EXPECT_EQ(c.value, stored.Value) << c.name;
            EXPECT_EQ(c.isNegative, stored.IsNegative) << c.name;
        }
    }
}

TEST_F(CToSqlApproxTest, SecondsFractionInTheSourcesPrecision)
{
    struct Case
    {
        const char* name;
        SqlCData* source;
        quarn_int16 precision;
        Posted posted;
        TDWSecondInterval expected;
    };
    // The fraction is a whole number counted in units of the last digit allowed. 0.125 is 125 at
    // precision 3, 12 at precision 2 with the rest reported as cut, and 0 at precision 0. It is
    // cut, not rounded, and carries no sign: -1.25 at precision 1 gives 1 second and 2 tenths with
    // the flag set.
    const std::vector<Case> cases = {
        { "2.5", &Double(2.5), 6, NOTHING, TDWSecondInterval(2, 500000, false) },
        { "2.1234567", &Double(2.1234567), 6, FractionCut(CONV_INFO_BELOW), TDWSecondInterval(2, 123456, false) },
        // 2.1f is 2.099999904632568359375; scaled in single precision.
        { "float 2.1", &Float(2.1f), 6, FractionCut(CONV_INFO_BELOW), TDWSecondInterval(2, 99999, false) },
        { "1.125 at 3", &Double(1.125), 3, NOTHING, TDWSecondInterval(1, 125, false) },
        { "1.125 at 2", &Double(1.125), 2, FractionCut(CONV_INFO_BELOW), TDWSecondInterval(1, 12, false) },
        { "1.125 at 0", &Float(1.125f), 0, FractionCut(CONV_INFO_BELOW), TDWSecondInterval(1, 0, false) },
        { "-1.5", &Double(-1.5), 6, NOTHING, TDWSecondInterval(1, 500000, true) },
        { "-1.25 at 1", &Double(-1.25), 1, FractionCut(CONV_INFO_ABOVE), TDWSecondInterval(1, 2, true) },
    };
    for (const Case& c : cases)
    {
        SqlData& target = MakeTarget(TDW_SQL_INTERVAL_SECOND, 2);
        // These are the digits of the fraction. The 2 given to MakeTarget limits the whole seconds
        // and is separate.
        target.GetMetadata()->SetPrecision(c.precision);
        EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
        EXPECT_EQ(sizeof(TDWSecondInterval), target.GetLength()) << c.name;
        const TDWSecondInterval stored = ValueOf<TDWSecondInterval>(target);
        EXPECT_EQ(c.expected.Second, stored.Second) << c.name;
        EXPECT_EQ(c.expected.Fraction, stored.Fraction) << c.name;
        EXPECT_EQ(c.expected.IsNegative, stored.IsNegative) << c.name;
    }
    SqlData& narrow = MakeTarget(TDW_SQL_INTERVAL_SECOND, 2);
    // 100 seconds have three digits where two are allowed. The value is negative, so the overflow
    // is reported below, and the fraction of .5 does not turn it into a mere cut.
    EXPECT_EQ(FieldOverflow(CONV_INFO_BELOW), Convert(Double(-100.5), narrow));
}
}
