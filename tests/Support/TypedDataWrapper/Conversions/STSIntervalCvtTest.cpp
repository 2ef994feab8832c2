// Intervals into integers, exact numbers and text: the integer ranges by
// sign (a negative zero too), the fraction of a SECOND value cut with a
// warning, exact numbers at any target scale, the refusal of multi-field
// values as numbers, and the literal text with its checks and settings.
#include "SqlToSqlTestSupport.h"

#include "Support/Exceptions/NumberConversionException.h"
#include "Support/TypedDataWrapper/Conversions/STSIntervalCvt.h"

#include <limits>

namespace sts_interval_cvt_test
{
using namespace sql_to_sql_test;

using Words = std::vector<quarn_uint32>;

// Posted for text when the leading field has more digits than its leading precision, such as 1234
// at precision 2.
const Posted INVALID_LEADING{ "InvalidLeadingPrecision", 2 };
// Posted for an interval of several fields that is to become a number, whatever its values are.
const Posted MULTI_FIELD{ "InvalidMultiFieldIntervalConversion", 2 };

// Runs interval values through conversions into integers, exact numbers and text, mostly from
// tables. In a table row the last word is the sign and the words before it are the fields, which
// is how the rows are split when the source value is built. Results are compared as what was
// posted and, where a value is expected, as the number or text in the target. The text tests also
// change the shared settings, which a converter takes in when it is made, so a setting has to be
// in place before that.
class STSIntervalCvtTest : public SqlToSqlFixture
{
};

TEST_F(STSIntervalCvtTest, SingleFieldAndSecondValuesMeetTheIntegerRanges)
{
    struct Case
    {
        int source;
        // The fields, then the sign, where anything but 0 means negative: { 5, 25, 1 } with
        // precision 2 is -5.25 seconds.
        Words words;
        quarn_int16 precision;
        int target;
        Posted posted;
        quarn_int64 value; // compared when nothing or a cut is posted
    };
    // Above the signed 32-bit maximum of 2147483647 but within unsigned 32 bits, so SINTEGER and
    // UINTEGER give different results.
    const quarn_uint32 big = 4000000000u;
    // The magnitude is unsigned and the sign stands apart, so the limit depends on both: 128 with
    // the sign set fits STINYINT as -128, and 129 does not. A zero with the sign set is below the
    // range of an unsigned target but a plain 0 in a signed one. For 200.05 seconds into STINYINT,
    // out of range is posted rather than the cut fraction.
    const Case cases[] = {
        { TDW_SQL_INTERVAL_DAY, { 300, 0 }, 0, TDW_SQL_STINYINT, OutOfRange(0), 0 },
        { TDW_SQL_INTERVAL_DAY, { 128, 1 }, 0, TDW_SQL_STINYINT, NOTHING, -128 },
        { TDW_SQL_INTERVAL_DAY, { 129, 1 }, 0, TDW_SQL_STINYINT, OutOfRange(1), 0 },
        { TDW_SQL_INTERVAL_MONTH, { 0, 1 }, 0, TDW_SQL_UTINYINT, OutOfRange(1), 0 },
        { TDW_SQL_INTERVAL_MONTH, { 0, 1 }, 0, TDW_SQL_STINYINT, NOTHING, 0 },
        { TDW_SQL_INTERVAL_HOUR, { 255, 0 }, 0, TDW_SQL_UTINYINT, NOTHING, 255 },
        { TDW_SQL_INTERVAL_HOUR, { 32768, 1 }, 0, TDW_SQL_SSMALLINT, NOTHING, -32768 },
        { TDW_SQL_INTERVAL_HOUR, { 65536, 0 }, 0, TDW_SQL_USMALLINT, OutOfRange(0), 0 },
        { TDW_SQL_INTERVAL_YEAR, { big, 0 }, 0, TDW_SQL_SINTEGER, OutOfRange(0), 0 },
        { TDW_SQL_INTERVAL_YEAR, { big, 0 }, 0, TDW_SQL_UINTEGER, NOTHING, big },
        { TDW_SQL_INTERVAL_YEAR, { big, 1 }, 0, TDW_SQL_SBIGINT, NOTHING, -static_cast<quarn_int64>(big) },
        { TDW_SQL_INTERVAL_YEAR, { 1, 1 }, 0, TDW_SQL_UBIGINT, OutOfRange(1), 0 },
        { TDW_SQL_INTERVAL_SECOND, { 5, 25, 1 }, 2, TDW_SQL_SINTEGER, FractionCut(0), -5 },
        { TDW_SQL_INTERVAL_SECOND, { 5, 25, 0 }, 2, TDW_SQL_SINTEGER, FractionCut(1), 5 },
        { TDW_SQL_INTERVAL_SECOND, { 5, 0, 0 }, 2, TDW_SQL_SINTEGER, NOTHING, 5 },
        { TDW_SQL_INTERVAL_SECOND, { 200, 5, 0 }, 2, TDW_SQL_STINYINT, OutOfRange(0), 0 },
    };
    for (const Case& c : cases)
    {
        // The 9 is the leading precision. It does not limit these conversions: the YEAR value
        // 4000000000 has ten digits and still converts.
        SqlData& source = MakeIntervalValue(c.source, { c.words.begin(), c.words.end() - 1 }, 0 != c.words.back(), 9,
                                            c.precision);
        SqlData& target = MakeValue(c.target);
        std::memset(target.GetBuffer(), 0xEE, target.GetLength());
        EXPECT_EQ(c.posted, Convert(source, target)) << c.source << " -> " << c.target;
        // Expected in every row, so the length is set even when the value is refused.
        EXPECT_EQ(static_cast<quarn_int32>(target.GetLength()), target.GetConvertedLength());
        quarn_int64 value = 0;
        const bool isSigned = (TDW_SQL_STINYINT == c.target) || (TDW_SQL_SSMALLINT == c.target) ||
                              (TDW_SQL_SINTEGER == c.target) || (TDW_SQL_SBIGINT == c.target);
        const quarn_size_t size = target.GetLength();
        // Copies only as many bytes as the target has into a zeroed 64-bit value, which puts them
        // at the low end on a little-endian machine.
        std::memcpy(&value, target.GetBuffer(), size);
        // Tests the top bit of the narrow value. For STINYINT the byte 0x80 reads as 128, 128 >> 7
        // is 1, and 128 - 256 gives -128. Eight-byte values are already whole, and a shift by 64
        // bits would be undefined.
        if (isSigned && (size < 8) && (0 != (value >> (8 * size - 1))))
        {
            value -= static_cast<quarn_int64>(1) << (8 * size); // sign-extend
        }
        if ((NOTHING == c.posted) || ("FractionalTrunc" == c.posted.key))
        {
            EXPECT_EQ(c.value, value) << c.source << " -> " << c.target;
        }
        else
        {
            // The fill pattern must still be there after a refused conversion.
            EXPECT_EQ(0xEEu, *static_cast<const quarn_uint8*>(target.GetBuffer())) << "nothing is stored";
        }
    }
}

TEST_F(STSIntervalCvtTest, ExactTargetsTakeTheValueAtTheirScale)
{
    struct Case
    {
        int source;
        Words words;
        quarn_int16 sourcePrecision;
        int target;
        quarn_int16 precision;
        quarn_int16 scale;
        Posted posted;
        // Null where the conversion is refused, and the target is then not compared.
        const char* text; // when stored
    };
    // Precision less scale is the room for whole digits. NUMERIC(5,2) has three, so 123 fits and
    // 12345 does not; NUMERIC(2,2) has none and refuses even 0. NUMERIC(38,30) has eight, one too
    // few for 999999999. A cut is reported only if digits other than zero are lost: 12.345 at
    // scale 1 posts one, 12.300 does not. The last two rows fail on the source itself: ten digits
    // of seconds, and a fraction of 100 where precision 2 allows two digits.
    const Case cases[] = {
        { TDW_SQL_INTERVAL_DAY, { 12345, 0 }, 0, TDW_SQL_NUMERIC, 5, 2, OutOfRange(0), nullptr },
        { TDW_SQL_INTERVAL_DAY, { 12345, 1 }, 0, TDW_SQL_NUMERIC, 5, 2, OutOfRange(1), nullptr },
        { TDW_SQL_INTERVAL_DAY, { 123, 0 }, 0, TDW_SQL_NUMERIC, 5, 2, NOTHING, "123.00" },
        { TDW_SQL_INTERVAL_MINUTE, { 7, 1 }, 0, TDW_SQL_DECIMAL, 3, 0, NOTHING, "-7" },
        { TDW_SQL_INTERVAL_DAY, { 0, 0 }, 0, TDW_SQL_NUMERIC, 2, 2, OutOfRange(0), nullptr },
        { TDW_SQL_INTERVAL_SECOND, { 12, 34, 0 }, 2, TDW_SQL_NUMERIC, 10, 4, NOTHING, "12.3400" },
        { TDW_SQL_INTERVAL_SECOND, { 12, 34, 1 }, 2, TDW_SQL_NUMERIC, 10, 0, FractionCut(0), "-12" },
        { TDW_SQL_INTERVAL_SECOND, { 12, 345, 0 }, 3, TDW_SQL_NUMERIC, 10, 1, FractionCut(1), "12.3" },
        { TDW_SQL_INTERVAL_SECOND, { 12, 300, 0 }, 3, TDW_SQL_NUMERIC, 10, 1, NOTHING, "12.3" },
        // A scale far beyond 64-bit scaling keeps the exact value...
        { TDW_SQL_INTERVAL_SECOND, { 999999999, 5, 0 }, 1, TDW_SQL_DECIMAL, 38, 25, NOTHING,
          "999999999.5000000000000000000000000" },
        // ... and a NUMERIC without room for it is out of range.
        { TDW_SQL_INTERVAL_SECOND, { 999999999, 5, 0 }, 1, TDW_SQL_NUMERIC, 38, 30, OutOfRange(0), nullptr },
        { TDW_SQL_INTERVAL_SECOND, { 1000000000, 0, 0 }, 1, TDW_SQL_NUMERIC, 38, 0, FieldOverflow(2), nullptr },
        { TDW_SQL_INTERVAL_SECOND, { 1, 100, 0 }, 2, TDW_SQL_NUMERIC, 38, 2, FieldOverflow(2), nullptr },
    };
    for (const Case& c : cases)
    {
        SqlData& source = MakeIntervalValue(c.source, { c.words.begin(), c.words.end() - 1 }, 0 != c.words.back(), 9,
                                            c.sourcePrecision);
        SqlData& target = MakeExact(c.target, c.precision, c.scale);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.words[0] << " into (" << c.precision << "," << c.scale << ")";
        // Refused rows have the converted length set as well.
        EXPECT_EQ(static_cast<quarn_int32>(sizeof(TDWExactNumericType)), target.GetConvertedLength());
        if (nullptr != c.text)
        {
            EXPECT_EQ(c.text, ExactText(target));
        }
    }
}

TEST_F(STSIntervalCvtTest, MultiFieldValuesAreNoNumbers)
{
    const int targets[] = { TDW_SQL_STINYINT, TDW_SQL_SINTEGER, TDW_SQL_UBIGINT, TDW_SQL_NUMERIC };
    for (int t : targets)
    {
        // The hours are 0, so the value is exactly one day, yet it is refused: the type decides,
        // not the value.
        SqlData& source = MakeIntervalValue(TDW_SQL_INTERVAL_DAY_TO_HOUR, { 1, 0 }, false);
        SqlData& target = MakeValue(t);
        EXPECT_EQ(MULTI_FIELD, Convert(source, target)) << t;
        EXPECT_EQ((TDW_SQL_NUMERIC == t) ? 68 : static_cast<quarn_int32>(target.GetLength()),
                  target.GetConvertedLength());

        // The same pair is converted again with a null source. The refusal comes before the null
        // is passed on, so the target does not become null.
        source.SetNull(true);
        EXPECT_EQ(MULTI_FIELD, Convert(source, target)) << "a null source too";
        EXPECT_FALSE(target.IsNull());
    }
}

TEST_F(STSIntervalCvtTest, TextIsTheLiteralLayoutWithItsChecks)
{
    struct Case
    {
        int source;
        Words words;
        quarn_uint32 leadingPrecision;
        quarn_int16 precision;
        bool pad;
        Posted posted;
        const char* text;
    };
    // The leading field is held only to its leading precision, so 25 hours may lead, while a later
    // field has its natural limit: 24 hours after days or 60 minutes after hours overflow. Later
    // fields take two digits and the fraction takes as many as its precision, so 7 at precision 3
    // reads .007. With padding on, the leading field is filled with zeros to its leading
    // precision, and the minus sign stays in front of them.
    const Case cases[] = {
        { TDW_SQL_INTERVAL_DAY_TO_SECOND, { 3, 4, 5, 6, 0, 0 }, 2, 0, false, NOTHING, "3 04:05:06" },
        { TDW_SQL_INTERVAL_DAY_TO_SECOND, { 3, 4, 5, 6, 7, 0 }, 2, 3, false, NOTHING, "3 04:05:06.007" },
        { TDW_SQL_INTERVAL_DAY_TO_SECOND, { 3, 4, 5, 6, 50, 0 }, 2, 2, false, NOTHING, "3 04:05:06.50" },
        { TDW_SQL_INTERVAL_YEAR_TO_MONTH, { 2, 3, 1 }, 2, 0, false, NOTHING, "-2-03" },
        { TDW_SQL_INTERVAL_HOUR_TO_MINUTE, { 25, 30, 0 }, 2, 0, false, NOTHING, "25:30" },
        { TDW_SQL_INTERVAL_HOUR_TO_MINUTE, { 123, 30, 0 }, 2, 0, false, INVALID_LEADING, nullptr },
        { TDW_SQL_INTERVAL_HOUR_TO_MINUTE, { 12, 60, 0 }, 2, 0, false, FieldOverflow(2), nullptr },
        { TDW_SQL_INTERVAL_DAY_TO_HOUR, { 1, 24, 0 }, 2, 0, false, FieldOverflow(2), nullptr },
        { TDW_SQL_INTERVAL_SECOND, { 1000000000, 0, 0 }, 9, 0, false, FieldOverflow(2), nullptr },
        { TDW_SQL_INTERVAL_SECOND, { 0, 5, 1 }, 2, 6, false, NOTHING, "-0.000005" },
        { TDW_SQL_INTERVAL_MINUTE_TO_SECOND, { 0, 59, 0, 0 }, 2, 0, false, NOTHING, "0:59" },
        { TDW_SQL_INTERVAL_MONTH, { 7, 1 }, 2, 0, false, NOTHING, "-7" },
        { TDW_SQL_INTERVAL_MONTH, { 7, 1 }, 2, 0, true, NOTHING, "-07" },
        { TDW_SQL_INTERVAL_DAY, { 5, 0 }, 3, 0, true, NOTHING, "005" },
        { TDW_SQL_INTERVAL_HOUR_TO_SECOND, { 5, 6, 7, 0, 0 }, 3, 0, true, NOTHING, "005:06:07" },
        { TDW_SQL_INTERVAL_YEAR, { 1234, 0 }, 2, 0, false, INVALID_LEADING, nullptr },
        // The single-field value has no field limits of its own.
        { TDW_SQL_INTERVAL_YEAR, { 1234567890, 0 }, 9, 0, false, INVALID_LEADING, nullptr },
    };
    for (const Case& c : cases)
    {
        // Has to come before Convert, because the converter takes the setting when it is made. It
        // is set in every row so that none inherits the one before.
        m_settings.m_padLeadingField = c.pad;
        SqlData& source = MakeIntervalValue(c.source, { c.words.begin(), c.words.end() - 1 }, 0 != c.words.back(),
                                            c.leadingPrecision, c.precision);
        SqlData& target = MakeValue(TDW_SQL_VARCHAR);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.source << " " << c.words[0];
        if (nullptr != c.text)
        {
            EXPECT_EQ(c.text, BytesOf(target));
            EXPECT_EQ(static_cast<quarn_int32>(std::strlen(c.text)), target.GetConvertedLength());
        }
    }
}

TEST_F(STSIntervalCvtTest, WideTextAndTheSettingOfTheMoment)
{
    SqlData& source = MakeIntervalValue(TDW_SQL_INTERVAL_DAY_TO_SECOND, { 3, 4, 5, 6, 0 }, false, 2, 0);
    SqlData& wide = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(source, wide));
    // Ten characters of two bytes each; both lengths count bytes.
    EXPECT_EQ(20u, wide.GetLength());
    EXPECT_EQ(20, wide.GetConvertedLength());
    EXPECT_EQ(0, std::memcmp(u"3 04:05:06", wide.GetBuffer(), 20));

    SqlData& month = MakeIntervalValue(TDW_SQL_INTERVAL_MONTH, { 7 }, false, 3);
    SqlData& text = MakeValue(TDW_SQL_CHAR);
    m_settings.m_padLeadingField = true;
    // Two converters for the same pair, made under different settings, then run after both exist.
    // Each keeps the setting it was made with, although the shared one has changed since.
    AutoPtr<ISqlToSqlConverter> padding = MakeConverter(month, text);
    m_settings.m_padLeadingField = false;
    AutoPtr<ISqlToSqlConverter> plain = MakeConverter(month, text);
    EXPECT_EQ(NOTHING, Describe(padding->Convert(month, text).Get()));
    EXPECT_EQ("007", BytesOf(text));
    EXPECT_EQ(NOTHING, Describe(plain->Convert(month, text).Get()));
    // The second run reuses the target that held 007, so the length must shrink along with the
    // text.
    EXPECT_EQ("7", BytesOf(text));

    // Number targets never read the setting.
    SqlData& number = MakeValue(TDW_SQL_SINTEGER);
    m_settings.m_padLeadingField = true;
    AutoPtr<ISqlToSqlConverter> toNumberPadded = MakeConverter(month, number);
    // Made while padding was on, it still reports none. The cast also ties MONTH into SINTEGER to
    // this converter type.
    EXPECT_FALSE((dynamic_cast<STSIntervalSingleFieldCvt<quarn_int32>*>(toNumberPadded.Get())->PadsLeadingField()));
}

TEST_F(STSIntervalCvtTest, AFractionWiderThanItsPlacesHasNoText)
{
    SqlData& source = MakeIntervalValue(TDW_SQL_INTERVAL_SECOND, { 1, 1234 }, false, 2, 3);
    SqlData& target = MakeValue(TDW_SQL_VARCHAR);
    AutoPtr<ISqlToSqlConverter> converter = MakeConverter(source, target);
    // 1234 needs four digits where precision 3 gives three. Text throws here, while an exact
    // number target posts a field overflow for the same kind of value.
    EXPECT_THROW(converter->Convert(source, target), NumberConversionInvalidDataException);
}
}
