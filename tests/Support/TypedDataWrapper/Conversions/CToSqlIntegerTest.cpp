// The integer C types into SQL values: the ranges of the eight integer
// targets at every width (a negative value never reaches an unsigned
// target), decimal text narrow and wide under both text settings, BIT,
// NUMERIC and DECIMAL bounded by precision - scale and stored at the scale,
// REAL and DOUBLE rounding, and the single-field intervals written whole.
#include "CToSqlTestSupport.h"

#include <cstdint>

namespace c_to_sql_test
{
// Works out the expected result of a conversion from the numeric limits of the two C++ types
// instead of listing it. ExpectRanges picks the values, ExpectRange sends one value to the eight
// integer targets, and ExpectRangeInto converts and judges it.
class CToSqlIntegerTest : public CToSqlFixture
{
protected:
    // Converts the value of the C type into the integer target and checks
    // the target's value or the result against the target's range.
    template <typename S>
    void ExpectRange(quarn_int16 in_cType, S in_value)
    {
        // The C++ type must have the width and sign of the SQL type beside it, since it provides
        // both the expected range and the view of the target's bytes.
        ExpectRangeInto<quarn_int8>(in_cType, in_value, TDW_SQL_STINYINT);
        ExpectRangeInto<quarn_uint8>(in_cType, in_value, TDW_SQL_UTINYINT);
        ExpectRangeInto<quarn_int16>(in_cType, in_value, TDW_SQL_SSMALLINT);
        ExpectRangeInto<quarn_uint16>(in_cType, in_value, TDW_SQL_USMALLINT);
        ExpectRangeInto<quarn_int32>(in_cType, in_value, TDW_SQL_SINTEGER);
        ExpectRangeInto<quarn_uint32>(in_cType, in_value, TDW_SQL_UINTEGER);
        ExpectRangeInto<quarn_int64>(in_cType, in_value, TDW_SQL_SBIGINT);
        ExpectRangeInto<quarn_uint64>(in_cType, in_value, TDW_SQL_UBIGINT);
    }

    // T comes first because the callers name it, while S is deduced from the value.
    template <typename T, typename S>
    void ExpectRangeInto(quarn_int16 in_cType, S in_value, int in_sqlType)
    {
        SqlCData& source = MakeInteger(in_cType, in_value);
        SqlData& target = MakeTarget(in_sqlType);
        // 42 fits the smallest target and is none of the values from ExpectRanges, so finding it
        // afterwards proves that the conversion left the buffer alone.
        const T before = static_cast<T>(42);
        std::memcpy(target.GetBuffer(), &before, sizeof(T));
        const Posted posted = Convert(source, target);
        const std::string what = std::to_string(in_cType) + " " + std::to_string(in_value) + " into " +
                                 std::to_string(in_sqlType);
        // std::cmp_less and its relatives compare by mathematical value. With a plain < a negative
        // source could be converted to unsigned first, and -1 would look like the largest number
        // instead of one below 0.
        if (std::cmp_less(in_value, std::numeric_limits<T>::min()))
        {
            EXPECT_EQ(OutOfRange(CONV_INFO_BELOW), posted) << what;
            EXPECT_EQ(before, ValueOf<T>(target)) << what << ": nothing written";
        }
        else if (std::cmp_greater(in_value, std::numeric_limits<T>::max()))
        {
            EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), posted) << what;
            EXPECT_EQ(before, ValueOf<T>(target)) << what << ": nothing written";
        }
        else
        {
            EXPECT_EQ(NOTHING, posted) << what;
            EXPECT_TRUE(std::cmp_equal(in_value, ValueOf<T>(target))) << what;
        }
        // The length is the size of the type whether the value was stored or refused.
        EXPECT_EQ(sizeof(T), target.GetLength()) << what;
    }

    template <typename S>
    void ExpectRanges(quarn_int16 in_cType)
    {
        // 127 and 128 lie on either side of the signed 8-bit limit. The casts wrap where S cannot
        // hold the number: -1 becomes the maximum of an unsigned S, and 128 becomes -128 in 8
        // signed bits, which repeats a value and does no harm.
        for (const S value : { std::numeric_limits<S>::min(), std::numeric_limits<S>::max(), static_cast<S>(0),
                               static_cast<S>(-1), static_cast<S>(127), static_cast<S>(128) })
        {
            ExpectRange(in_cType, value);
        }
    }
};

// The codes that name no sign, SQL_C_TINYINT, SQL_C_SHORT and SQL_C_LONG, are read as signed.
// Eleven codes with six values and eight targets make 528 conversions.
TEST_F(CToSqlIntegerTest, EveryWidthIntoEveryIntegerTarget)
{
    ExpectRanges<quarn_int8>(SQL_C_STINYINT);
    ExpectRanges<quarn_int8>(SQL_C_TINYINT);
    ExpectRanges<quarn_uint8>(SQL_C_UTINYINT);
    ExpectRanges<quarn_int16>(SQL_C_SSHORT);
    ExpectRanges<quarn_int16>(SQL_C_SHORT);
    ExpectRanges<quarn_uint16>(SQL_C_USHORT);
    ExpectRanges<quarn_int32>(SQL_C_SLONG);
    ExpectRanges<quarn_int32>(SQL_C_LONG);
    ExpectRanges<quarn_uint32>(SQL_C_ULONG);
    ExpectRanges<quarn_int64>(SQL_C_SBIGINT);
    ExpectRanges<quarn_uint64>(SQL_C_UBIGINT);
}

TEST_F(CToSqlIntegerTest, NegativeTinyIntegersNeverReachUnsignedTargets)
{
    // -1 once became 255, 65535, 4294967295 and 2^64 - 1 unchecked.
    for (const quarn_int16 cType : { SQL_C_TINYINT, SQL_C_STINYINT })
    {
        // Both ends of the negative range, -1 and -128.
        for (const quarn_int8 value : { quarn_int8{ -1 }, std::numeric_limits<quarn_int8>::min() })
        {
            for (const int sqlType : { TDW_SQL_UTINYINT, TDW_SQL_USMALLINT, TDW_SQL_UINTEGER, TDW_SQL_UBIGINT })
            {
                SqlCData& source = MakeInteger(cType, value);
                SqlData& target = MakeTarget(sqlType);
                // Zeros make a stray write visible: -1 would leave bytes of ones and -128 at least
                // one byte that is not zero, whatever the width of the target.
                std::memset(target.GetBuffer(), 0, target.GetLength());
                EXPECT_EQ(OutOfRange(CONV_INFO_BELOW), Convert(source, target)) << cType << " into " << sqlType;
                EXPECT_EQ(std::string(target.GetLength(), '\0'), TextOf(target)) << "nothing written";
            }
        }
    }
}

// A number is stored whole or refused; digits of an integer are not cut. Text in a CHAR column is
// not padded either: -128 in ten characters has length 4.
TEST_F(CToSqlIntegerTest, DecimalText)
{
    struct Case
    {
        const char* name;
        SqlCData* source;
        int sqlType;
        quarn_uint32 columnSize;
        Posted posted;
        std::string text;
        // The length expected after the conversion: that of the text when it fits, otherwise the
        // column's, so -128 in three characters leaves 3.
        quarn_uint32 length;
    };
    // A scale moves the decimal point of the stored integer: 123 with scale 2 is 1.23, and 12 with
    // scale -2 is 12 * 100 = 1200. Where the scale is ignored, 123 stays "123".
    const std::vector<Case> cases = {
        { "-128 fits", &MakeInteger<quarn_int8>(SQL_C_STINYINT, -128), TDW_SQL_CHAR, 10, NOTHING, "-128", 4 },
        { "-128 too long", &MakeInteger<quarn_int8>(SQL_C_STINYINT, -128), TDW_SQL_CHAR, 3,
          OutOfRange(CONV_INFO_NOT_APPLICABLE), "", 3 },
        { "12 in 3", &MakeInteger<quarn_int8>(SQL_C_STINYINT, 12), TDW_SQL_VARCHAR, 3, NOTHING, "12", 2 },
        { "zero", &MakeInteger<quarn_int32>(SQL_C_SLONG, 0), TDW_SQL_VARCHAR, 10, NOTHING, "0", 1 },
        { "column of 0", &MakeInteger<quarn_int32>(SQL_C_SLONG, 0), TDW_SQL_VARCHAR, 0,
          OutOfRange(CONV_INFO_NOT_APPLICABLE), "", 0 },
        { "65535 in 3", &MakeInteger<quarn_uint16>(SQL_C_USHORT, 65535), TDW_SQL_CHAR, 3,
          OutOfRange(CONV_INFO_NOT_APPLICABLE), "", 3 },
        { "ubigint max", &MakeInteger<quarn_uint64>(SQL_C_UBIGINT, UINT64_MAX), TDW_SQL_VARCHAR, 20, NOTHING,
          "18446744073709551615", 20 },
        { "sbigint min", &MakeInteger<quarn_int64>(SQL_C_SBIGINT, INT64_MIN), TDW_SQL_LONGVARCHAR, 20, NOTHING,
          "-9223372036854775808", 20 },
        { "slong min", &MakeInteger<quarn_int32>(SQL_C_LONG, INT32_MIN), TDW_SQL_VARCHAR, 100, NOTHING,
          "-2147483648", 11 },
        // The scale applies to the 8- and 16-bit types only.
        { "scaled short", &MakeInteger<quarn_int16>(SQL_C_SSHORT, 123, 2), TDW_SQL_CHAR, 6, NOTHING, "1.23", 4 },
        { "scaled long", &MakeInteger<quarn_int32>(SQL_C_SLONG, 123, 2), TDW_SQL_CHAR, 6, NOTHING, "123", 3 },
        { "negative scale", &MakeInteger<quarn_int8>(SQL_C_STINYINT, 12, -2), TDW_SQL_CHAR, 10, NOTHING, "1200",
          4 },
    };
    for (const Case& c : cases)
    {
        SqlData& target = MakeTarget(c.sqlType, c.columnSize, ENC_UTF8);
        target.GetMetadata()->SetLengthOrIntervalPrecision(c.columnSize);
        EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
        EXPECT_EQ(c.length, target.GetLength()) << c.name;
        // The text and the converted length are compared for successful rows alone, as a refused
        // conversion has no text to compare.
        if (NOTHING == c.posted)
        {
            EXPECT_EQ(c.text, TextOf(target)) << c.name;
            EXPECT_EQ(static_cast<quarn_int32>(c.length), target.GetConvertedLength()) << c.name;
        }
    }
}

TEST_F(CToSqlIntegerTest, WideTextInTheColumnsEncoding)
{
    SqlData& utf16 = MakeTarget(TDW_SQL_WCHAR, 1, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int16>(SQL_C_SSHORT, 5), utf16));
    // The explicit count keeps the zero byte, where a string built from the bare literal would
    // end.
    EXPECT_EQ(std::string("5\0", 2), TextOf(utf16));

    SqlData& utf32 = MakeTarget(TDW_SQL_WVARCHAR, 10, ENC_UTF32_BE);
    // The converter is made by hand to look inside it. The cast fails unless the factory picked
    // the functor for this source type, and then the size it reserves can be read.
    AutoPtr<ICToSqlConverter> converter = MakeConverter(MakeInteger<quarn_int16>(SQL_C_SSHORT, 5), utf32);
    auto* typed = dynamic_cast<QrvCToSqlConverter<CIntegerToTextFunctor<quarn_int16, true>>*>(converter.Get());
    ASSERT_NE(nullptr, typed);
    // The reserve comes from the source type and the column, not from the value: the 5 converted
    // next needs just 4 of the 28 bytes.
    EXPECT_EQ(28u, typed->GetFunctor().GetTargetSize(0)) << "min(10, 7) characters of 4 bytes";
    EXPECT_EQ(NOTHING, Convert(*converter, MakeInteger<quarn_int16>(SQL_C_SSHORT, 5), utf32));
    // The literal is split because "\05" would be read as one octal escape, a byte of value 5
    // instead of a zero and the digit.
    EXPECT_EQ(std::string("\0\0\0" "5", 4), TextOf(utf32));

    // Two characters cannot hold the three of -10, and the sign counts like a digit.
    SqlData& tooShort = MakeTarget(TDW_SQL_WVARCHAR, 2, ENC_UTF16_LE);
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(MakeInteger<quarn_int32>(SQL_C_SLONG, -10), tooShort));
}

// keepLeadingZero decides about the 0 before the point and has no effect on 1.50. truncateZero
// shortens a value of zero to "0", but leaves -0.05 as it is. The trailing zero of 1.50 stays with
// both switches off.
TEST_F(CToSqlIntegerTest, ScaledTextFollowsBothSettings)
{
    struct Case
    {
        bool keepLeadingZero;
        bool truncateZero;
        quarn_int16 value;
        std::string text;
    };
    const std::vector<Case> cases = {
        { true, false, 5, "0.05" }, { false, false, 5, ".05" },  { true, false, 0, "0.00" },
        { false, false, 0, ".00" }, { false, true, 0, "0" },     { true, true, -5, "-0.05" },
        { false, false, 150, "1.50" },
    };
    for (const Case& c : cases)
    {
        // Set before the conversion of the row, so that it sees the new pair of switches; each row
        // also gets a new target.
        m_settings.m_keepLeadingZero = c.keepLeadingZero;
        m_settings.m_truncateZero = c.truncateZero;
        SqlData& target = MakeTarget(TDW_SQL_VARCHAR, 10, ENC_UTF8);
        EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int16>(SQL_C_SHORT, c.value, 2), target)) << c.text;
        EXPECT_EQ(c.text, TextOf(target));
    }
}

// A scaled value whose fraction is cut stores what was written: 123.45 in
// four characters is "123" of length 3 (it used to keep the length of the
// whole text over the cut one, a stray byte at its end).
TEST_F(CToSqlIntegerTest, CutScaledTextHasTheLengthWritten)
{
    // 123.45 has six characters. Five keep "123.4", cut and not rounded. Four would end in a bare
    // point, so the point goes too and three characters remain, which are 6 bytes in UTF-16.
    // Losing fraction digits is a warning, unlike losing digits before the point.
    const std::vector<std::tuple<quarn_uint32, EncodingType, int, std::string>> cases = {
        { 4, ENC_UTF8, TDW_SQL_VARCHAR, "123" },
        { 5, ENC_UTF8, TDW_SQL_CHAR, "123.4" },
        { 4, ENC_UTF16_LE, TDW_SQL_WVARCHAR, std::string("1\0" "2\0" "3\0", 6) },
    };
    for (const auto& [columnSize, encoding, sqlType, text] : cases)
    {
        SqlData& target = MakeTarget(sqlType, columnSize, encoding);
        EXPECT_EQ(TEXT_CUT, Convert(MakeInteger<quarn_int16>(SQL_C_SSHORT, 12345, 2), target)) << columnSize;
        EXPECT_EQ(text, TextOf(target)) << columnSize;
    }
}

TEST_F(CToSqlIntegerTest, WithoutFactorySettingsTheTargetsSettingsHold)
{
    // Has to come before the conversion, which otherwise would follow the settings of the factory.
    m_factory->SetConversionSettings(nullptr);
    SqlData& target = MakeTarget(TDW_SQL_VARCHAR, 10, ENC_UTF8);
    // The test description factory has no settings: both switches read as false.
    EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int16>(SQL_C_SSHORT, 5, 2), target));
    EXPECT_EQ(".05", TextOf(target));
}

// Values other than 0 and 1 are refused with their direction instead of being taken as true: 2 and
// 200 are above, -5 is below.
TEST_F(CToSqlIntegerTest, Bit)
{
    const std::vector<std::tuple<SqlCData*, Posted, quarn_uint8>> cases = {
        { &MakeInteger<quarn_int32>(SQL_C_SLONG, 0), NOTHING, 0 },
        { &MakeInteger<quarn_int32>(SQL_C_SLONG, 1), NOTHING, 1 },
        { &MakeInteger<quarn_int32>(SQL_C_SLONG, 2), OutOfRange(CONV_INFO_ABOVE), 9 },
        { &MakeInteger<quarn_int32>(SQL_C_SLONG, -5), OutOfRange(CONV_INFO_BELOW), 9 },
        { &MakeInteger<quarn_uint8>(SQL_C_UTINYINT, 200), OutOfRange(CONV_INFO_ABOVE), 9 },
        { &MakeInteger<quarn_int16>(SQL_C_SSHORT, -5), OutOfRange(CONV_INFO_BELOW), 9 },
    };
    for (const auto& [source, posted, stored] : cases)
    {
        // The buffer starts with 9, which no conversion to BIT can produce. A refused row
        // therefore expects 9 again.
        SqlData& target = MakeTarget(TDW_SQL_BIT);
        *static_cast<quarn_uint8*>(target.GetBuffer()) = 9;
        EXPECT_EQ(posted, Convert(*source, target));
        EXPECT_EQ(stored, ValueOf<quarn_uint8>(target));
        EXPECT_EQ(1u, target.GetLength());
    }
}

TEST_F(CToSqlIntegerTest, ExactTargetsKeepTheIntegerWholeWhateverTheBoundPrecision)
{
    struct Case
    {
        quarn_int64 value;
        quarn_int16 precision;
        quarn_int16 scale;
        const char* stored;
    };
    // The bound precision and scale describe the parameter: they neither pad
    // the value (an integer keeps its scale, 0) nor limit it (123 in
    // NUMERIC(3,2), at most 9.99, goes whole to the column, which decides).
    const std::vector<Case> cases = {
        { 123, 3, 2, "123" },
        { 9, 3, 2, "9" },
        { -9, 3, 2, "-9" },
        { 0, 3, 3, "0" },
        { 1, 3, 3, "1" },
        { 123456, 5, 0, "123456" },
        { INT64_MIN, 19, 0, "-9223372036854775808" },
    };
    // The digits before the point are compared as text, so INT64_MIN is checked to its last digit
    // without passing through a floating type.
    for (const Case& c : cases)
    {
        for (const int sqlType : { TDW_SQL_NUMERIC, TDW_SQL_DECIMAL })
        {
            SqlData& target = MakeTarget(sqlType);
            // Set before the conversion, so that a limit taken from the metadata would show:
            // 123456 has one digit more than precision 5.
            target.GetMetadata()->SetPrecision(c.precision);
            target.GetMetadata()->SetScale(c.scale);
            EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int64>(SQL_C_SBIGINT, c.value), target)) << c.value;
            const TDWExactNumericType stored = ValueOf<TDWExactNumericType>(target);
            EXPECT_EQ(0, stored.GetScale()) << c.value;
            EXPECT_EQ(std::string(c.stored), stored.ToString(false)) << c.value;
        }
    }
}

// A float has 24 significant bits and a double 53. 16777217 is 2^24 + 1, halfway between two
// floats, and goes to the even one, 16777216; UINT32_MAX becomes 2^32. 2^53 + 1 becomes 2^53 in a
// double in the same way. The lost digit is not reported.
TEST_F(CToSqlIntegerTest, FloatingTargetsRoundOnce)
{
    SqlData& real = MakeTarget(TDW_SQL_REAL);
    EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int32>(SQL_C_SLONG, 16777217), real));
    EXPECT_EQ(16777216.0f, ValueOf<float>(real));
    EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_uint32>(SQL_C_ULONG, UINT32_MAX), real));
    EXPECT_EQ(4294967296.0f, ValueOf<float>(real));
    // FLOAT is stored as a double like DOUBLE; REAL is the target with a float.
    for (const int sqlType : { TDW_SQL_FLOAT, TDW_SQL_DOUBLE })
    {
        SqlData& target = MakeTarget(sqlType);
        EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int64>(SQL_C_SBIGINT, 9007199254740993LL), target));
        EXPECT_EQ(9007199254740992.0, ValueOf<double>(target));
        EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int32>(SQL_C_LONG, INT32_MIN), target));
        EXPECT_EQ(-2147483648.0, ValueOf<double>(target));
    }
}

TEST_F(CToSqlIntegerTest, SingleFieldIntervals)
{
    struct Case
    {
        const char* name;
        SqlCData* source;
        int sqlType;
        quarn_uint32 leadingPrecision;
        Posted posted;
        quarn_uint32 value;
        bool isNegative;
    };
    // The sign does not count as a digit: -99 fits precision 2, and -100 is reported as above
    // because its magnitude is too large. For a scaled source the digits of the unscaled integer
    // count: 150 with scale 2 needs precision 3, although just 1 is stored and the .50 is cut with
    // a warning.
    const std::vector<Case> cases = {
        { "100 in 2", &MakeInteger<quarn_int32>(SQL_C_SLONG, 100), TDW_SQL_INTERVAL_DAY, 2,
          FieldOverflow(CONV_INFO_ABOVE), 0, false },
        { "-100 in 2", &MakeInteger<quarn_int32>(SQL_C_SLONG, -100), TDW_SQL_INTERVAL_HOUR, 2,
          FieldOverflow(CONV_INFO_ABOVE), 0, false },
        { "-99", &MakeInteger<quarn_int32>(SQL_C_SLONG, -99), TDW_SQL_INTERVAL_MINUTE, 2, NOTHING, 99, true },
        { "3e9", &MakeInteger<quarn_int64>(SQL_C_SBIGINT, 3000000000LL), TDW_SQL_INTERVAL_MONTH, 9,
          FieldOverflow(CONV_INFO_ABOVE), 0, false },
        { "1.50 in 2", &MakeInteger<quarn_int16>(SQL_C_SSHORT, 150, 2), TDW_SQL_INTERVAL_DAY, 2,
          FieldOverflow(CONV_INFO_ABOVE), 0, false },
        { "1.50 in 3", &MakeInteger<quarn_int16>(SQL_C_SSHORT, 150, 2), TDW_SQL_INTERVAL_DAY, 3,
          FractionCut(CONV_INFO_BELOW), 1, false },
        { "year", &MakeInteger<quarn_uint8>(SQL_C_UTINYINT, 255), TDW_SQL_INTERVAL_YEAR, 3, NOTHING, 255, false },
    };
    for (const Case& c : cases)
    {
        SqlData& target = MakeTarget(c.sqlType, c.leadingPrecision);
        // 7 is no expected value, and the negative sign is there so that a positive result has to
        // overwrite it.
        const TDWSingleFieldInterval before(7, true);
        std::memcpy(target.GetBuffer(), &before, sizeof(before));
        EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
        const TDWSingleFieldInterval stored = ValueOf<TDWSingleFieldInterval>(target);
        // A cut fraction is a warning, so its value is written and checked like a clean success.
        if ((NOTHING == c.posted) || (FractionCut(CONV_INFO_BELOW) == c.posted))
        {
            EXPECT_EQ(c.value, stored.Value) << c.name;
            EXPECT_EQ(c.isNegative, stored.IsNegative) << c.name << ": the sign is written too";
        }
        else
        {
            EXPECT_EQ(7u, stored.Value) << c.name << ": nothing written";
        }
    }
}

// Overflow of seconds keeps the direction of the value: -10 in one digit is below and 10 is above,
// whereas the single-field intervals report -100 as above.
TEST_F(CToSqlIntegerTest, SecondsAreWrittenWhole)
{
    SqlData& target = MakeTarget(TDW_SQL_INTERVAL_SECOND, 6);
    // A target reused from an earlier set keeps nothing of it.
    const TDWSecondInterval before(3, 500000, false);
    // Each field differs from the expected one, 3 against 5, 500000 against 0 and positive against
    // negative, so a field left unwritten would show.
    std::memcpy(target.GetBuffer(), &before, sizeof(before));
    EXPECT_EQ(NOTHING, Convert(MakeInteger<quarn_int32>(SQL_C_SLONG, -5), target));
    const TDWSecondInterval stored = ValueOf<TDWSecondInterval>(target);
    EXPECT_EQ(5u, stored.Second);
    EXPECT_EQ(0u, stored.Fraction);
    EXPECT_TRUE(stored.IsNegative);

    SqlData& narrow = MakeTarget(TDW_SQL_INTERVAL_SECOND, 1);
    EXPECT_EQ(FieldOverflow(CONV_INFO_BELOW), Convert(MakeInteger<quarn_int32>(SQL_C_SLONG, -10), narrow));
    EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE), Convert(MakeInteger<quarn_uint32>(SQL_C_ULONG, 10), narrow));
    // 1000000000 has ten digits, one more than the leading precision of 9.
    EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE),
              Convert(MakeInteger<quarn_uint32>(SQL_C_ULONG, 1000000000), MakeTarget(TDW_SQL_INTERVAL_SECOND, 9)));
}

// The converter is built while the source holds 0 and must read the value anew at each call, with
// nothing remembered from the first.
TEST_F(CToSqlIntegerTest, OneConverterServesEverySet)
{
    SqlCData& source = MakeInteger<quarn_int32>(SQL_C_SLONG, 0);
    // 11 characters is the length of -2147483648, the longest text a 32-bit integer can give.
    SqlData& target = MakeTarget(TDW_SQL_VARCHAR, 11, ENC_UTF8);
    AutoPtr<ICToSqlConverter> converter = MakeConverter(source, target);
    // The longest text comes first, so the shorter ones must reset the length and leave none of
    // its digits behind. The minimum is written as a difference because 2147483648 does not fit an
    // int and its negation would have a wider type.
    for (const quarn_int32 value : { -2147483647 - 1, 7, 0, 123456 })
    {
        // The new value goes into the source's own buffer, so source, target and converter stay
        // the same objects throughout.
        std::memcpy(source.GetDataPointer(), &value, sizeof(value));
        EXPECT_EQ(NOTHING, Convert(*converter, source, target));
        EXPECT_EQ(std::to_string(value), TextOf(target));
    }
}
}
