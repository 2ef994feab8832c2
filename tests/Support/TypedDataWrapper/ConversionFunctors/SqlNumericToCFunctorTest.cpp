// NUMERIC and DECIMAL values: decimal text that never loses integer digits,
// cuts only fraction digits and reports the length of the whole text (also
// to a length probe), the two text switches, bits, integers, floating point,
// numeric structures and single-field intervals.
#include "SqlToCTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace sql_numeric_to_c_test
{
using namespace sql_to_c_test;

// Reads the digits of a literal, exponent form included, so the tables below can state their
// inputs as text.
TDWExactNumericType Number(const char* in_text)
{
    return TDWExactNumericType(in_text, static_cast<quarn_int32>(std::strlen(in_text)), false);
}

// One row of the text table. The capacity is in bytes and includes the terminator, while the
// length does not. On a refusal the length stays at the capacity passed in, and the written text
// is not compared.
struct TextCase
{
    const char* value;
    quarn_int32 capacity;
    bool keepLeadingZero;
    bool truncateZero;
    std::string written; // "" with NumericValOutOfRange: nothing written
    quarn_int32 length;
    Posted posted;
};

TEST(NumericToTextTest, TextKeepsIntegerDigitsAndReportsTheWholeLength)
{
    // The terminator takes one byte, so 123.45 in 5 bytes has room for 123. and the bare point is
    // dropped too; in 3 bytes the integer digits no longer fit and the row is refused. When a cut
    // would leave only a sign and a point, as for -.5 in 3 bytes, the text is 0. Without the
    // leading-zero switch 0.5 is .5, but a plain 0 stays 0. Trailing zeros of the scale are kept
    // unless the other switch reduces 0.000 to 0.
    const TextCase cases[] = {
        { "123.45", 7, false, false, "123.45", 6, NOTHING },
        { "123.45", 6, false, false, "123.4", 6, TEXT_CUT },
        { "123.45", 5, false, false, "123", 6, TEXT_CUT },
        { "123.45", 4, false, false, "123", 6, TEXT_CUT },
        { "123.45", 3, false, false, "", 3, OutOfRange(2) },
        { "-123.45", 4, false, false, "", 4, OutOfRange(2) },
        { "-123.45", 5, false, false, "-123", 7, TEXT_CUT },
        { "0.5", 4, false, false, ".5", 2, NOTHING },
        { "0.5", 4, true, false, "0.5", 3, NOTHING },
        // The shortest form fits: no cut.
        { "0.5", 3, false, false, ".5", 2, NOTHING },
        { "0.5", 3, true, false, "0", 3, TEXT_CUT },
        { "-0.5", 4, false, false, "-.5", 3, NOTHING },
        { "-0.5", 3, false, false, "0", 3, TEXT_CUT },
        { "0.000", 10, false, false, ".000", 4, NOTHING },
        { "0.000", 10, true, false, "0.000", 5, NOTHING },
        { "0.000", 10, false, true, "0", 1, NOTHING },
        { "0.000", 3, false, false, ".0", 4, TEXT_CUT },
        { "0", 10, false, false, "0", 1, NOTHING },
        { "1.2300", 10, false, false, "1.2300", 6, NOTHING },
        { "12300", 10, false, false, "12300", 5, NOTHING },
        { "1.23e4", 10, false, false, "12300", 5, NOTHING },
    };
    for (const TextCase& c : cases)
    {
        const TDWExactNumericType value = Number(c.value);
        char text[32];
        std::memset(text, '#', sizeof(text));
        // The length works both ways: it goes in as the capacity and comes out as the length of
        // the whole text, even when less was written.
        quarn_int32 length = c.capacity;
        RecordingListener listener;
        const bool written = NumericTypesConversion::ConvertExactNumericToChar(
            value, 68, text, &length, &listener, c.keepLeadingZero, c.truncateZero, true);
        const std::string label = std::string(c.value) + " in " + std::to_string(c.capacity);
        EXPECT_EQ(c.posted, listener.Last()) << label;
        EXPECT_EQ(c.length, length) << label;
        if (OutOfRange(2) == c.posted)
        {
            // A refusal is reported twice, by the return value and by the posted record, and must
            // not touch the buffer.
            EXPECT_FALSE(written) << label;
            EXPECT_EQ('#', text[0]) << label;
        }
        else
        {
            EXPECT_EQ(c.written, std::string(text)) << label;
        }

        // A length probe reports the whole length an application must bind.
        quarn_int32 probe = c.capacity;
        RecordingListener probeListener;
        NumericTypesConversion::ConvertExactNumericToChar(value, 68, nullptr, &probe, &probeListener,
                                                          c.keepLeadingZero, c.truncateZero, true);
        EXPECT_EQ(c.length, probe) << label;

        // The value's exact text, as a number past the exact type carries
        // it, is written by the same rule (which knows no zero switch).
        if (!c.truncateZero)
        {
            const std::string exact = value.ToString(true);
            char fromText[32];
            std::memset(fromText, '#', sizeof(fromText));
            quarn_int32 textLength = c.capacity;
            RecordingListener textListener;
            const bool textWritten = NumericTypesConversion::ConvertNumberTextToChar(
                exact.data(), static_cast<quarn_int32>(exact.size()), fromText, &textLength, &textListener,
                c.keepLeadingZero, true);
            // Both routes are compared with each other and with the table, so a change to the rule
            // in one of them alone shows up here.
            EXPECT_EQ(written, textWritten) << label << " from " << exact;
            EXPECT_EQ(c.posted, textListener.Last()) << label << " from " << exact;
            EXPECT_EQ(c.length, textLength) << label << " from " << exact;
            // On a refusal only the first byte is compared with the filler, because the buffer
            // then has no terminator for strlen to find.
            EXPECT_EQ(std::string(written ? text : "#"), std::string(fromText, written ? std::strlen(fromText) : 1))
                << label << " from " << exact;
        }
    }
}

TEST(NumericToTextTest, TextBeyondTheExactType)
{
    platform_test::PlatformScope platform;
    // 200 integer digits and 5 fraction digits: whole, cut or refused as
    // the exact type's own text would be.
    const std::string text = "-" + std::string(200, '7') + ".12345";
    std::vector<char> buffer(256, '#');
    quarn_int32 length = 256;
    RecordingListener listener;
    EXPECT_TRUE(NumericTypesConversion::ConvertNumberTextToChar(text.data(), static_cast<quarn_int32>(text.size()),
                                                                buffer.data(), &length, &listener, false, true));
    EXPECT_EQ(NOTHING, listener.Last());
    EXPECT_EQ(207, length);
    EXPECT_EQ(text, std::string(buffer.data()));
    // 204 bytes hold 203 characters, which is the sign, all the integer digits, the point and one
    // fraction digit. The cut therefore falls inside the fraction and is allowed.
    length = 204;
    EXPECT_TRUE(NumericTypesConversion::ConvertNumberTextToChar(text.data(), static_cast<quarn_int32>(text.size()),
                                                                buffer.data(), &length, &listener, false, true));
    EXPECT_EQ(TEXT_CUT, listener.Last());
    EXPECT_EQ(207, length);
    EXPECT_EQ(text.substr(0, 203), std::string(buffer.data()));
    // 200 characters are one short of the sign and the integer digits, so this is a refusal. The
    // first byte is reset because the run before left its dash there.
    length = 201;
    buffer[0] = '#';
    EXPECT_FALSE(NumericTypesConversion::ConvertNumberTextToChar(text.data(), static_cast<quarn_int32>(text.size()),
                                                                 buffer.data(), &length, &listener, false, true));
    EXPECT_EQ(OutOfRange(2), listener.Last());
    EXPECT_EQ('#', buffer[0]);

    // Wide: the same rule in code units.
    std::vector<unsigned char> wide(600, 0xEE);
    length = 600;
    EXPECT_TRUE(NumericTypesConversion::ConvertNumberTextToWChar(text.data(), static_cast<quarn_int32>(text.size()),
                                                                 wide.data(), &length, ENC_UTF16_LE, &listener, false,
                                                                 true));
    EXPECT_EQ(414, length);
    EXPECT_EQ('-', wide[0]);
    EXPECT_EQ('5', wide[412]);
    EXPECT_EQ(0, wide[414] | wide[415]);
    // 402 bytes are 201 units, or 200 characters and a terminator: the same limit at which the
    // narrow text was refused.
    length = 402;
    EXPECT_FALSE(NumericTypesConversion::ConvertNumberTextToWChar(text.data(), static_cast<quarn_int32>(text.size()),
                                                                  wide.data(), &length, ENC_UTF16_LE, &listener,
                                                                  false, true));
    EXPECT_EQ(OutOfRange(2), listener.Last());
}

TEST(NumericToTextTest, WideText)
{
    platform_test::PlatformScope platform;
    const TDWExactNumericType value = Number("123.45");
    unsigned char wide[32];
    RecordingListener listener;
    // Six characters and a terminator of two bytes each need exactly 14 bytes.
    quarn_int32 length = 14;
    NumericTypesConversion::ConvertExactNumericToWChar(value, 68, wide, &length, ENC_UTF16_LE, &listener, false,
                                                       false, true);
    EXPECT_EQ(12, length);
    EXPECT_EQ(NOTHING, listener.Last());
    // The literal is split so that no digit follows a \0 directly; "\02" would be read as one
    // octal escape. The comparison covers the terminator as well.
    EXPECT_EQ(0, std::memcmp(wide, "1\0" "2\0" "3\0" ".\0" "4\0" "5\0\0\0", 14));

    // Two bytes fewer cost the last fraction digit. The reported 12 is the whole text, six
    // characters of two bytes, and only happens to equal the capacity.
    length = 12;
    NumericTypesConversion::ConvertExactNumericToWChar(value, 68, wide, &length, ENC_UTF16_LE, &listener, false,
                                                       false, true);
    EXPECT_EQ(12, length) << "the whole text's length";
    EXPECT_EQ(TEXT_CUT, listener.Last());
    EXPECT_EQ(0, std::memcmp(wide, "1\0" "2\0" "3\0" ".\0" "4\0\0\0", 12));

    length = 14;
    NumericTypesConversion::ConvertExactNumericToWChar(value, 68, nullptr, &length, ENC_UTF16_LE, &listener, false,
                                                       false, true);
    EXPECT_EQ(12, length);
}

class ExactNumericConverterTest : public ConverterFixture
{
protected:
    // Takes a number through a converter made for the pair, not through a single routine, and
    // returns what was posted. The precision is set only when it is not negative, so the default
    // of -1 leaves the target's own in place. The value is a local, and the conversion ends before
    // it goes out of scope.
    Posted ConvertNumber(const char* in_value, quarn_int16 in_cType, void* io_buffer, SQLLEN& out_length,
                         quarn_uint32 in_leadingPrecision = 2, quarn_int16 in_precision = -1)
    {
        const TDWExactNumericType value = Number(in_value);
        SqlData& source = MakeSource(SQL_NUMERIC, &value, sizeof(value));
        // The capacity is given as 32 for every C type, even for a one-byte bit. The lengths
        // expected by the callers, such as 1, 8 and 28, follow the type instead.
        SqlCData& target = MakeTarget(in_cType, io_buffer, 32);
        target.GetMetadata()->SetLengthOrIntervalPrecision(in_leadingPrecision);
        if (0 <= in_precision)
        {
            target.GetMetadata()->SetPrecision(in_precision);
        }
        AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
        const Posted posted = Convert(*converter, source, target);
        out_length = target.GetConvertedLength();
        return posted;
    }
};

TEST_F(ExactNumericConverterTest, BitsAndIntegers)
{
    SQLLEN length = 0;
    // A bit takes values from 0 up to but not including 2, and drops their fraction: 1.5 gives 1
    // and 0.5 gives 0. Even -0.1 is refused, where an unsigned integer would accept -0.7 as 0. The
    // expected 0xEE is the filler, which a refused row must leave in place.
    struct BitCase
    {
        const char* value;
        int bit;
        Posted posted;
    } bits[] = { { "1.5", 1, FractionCut(1) }, { "0.5", 0, FractionCut(0) }, { "2", 0xEE, OutOfRange(0) },
                 { "-0.1", 0xEE, OutOfRange(1) }, { "1", 1, NOTHING }, { "0", 0, NOTHING } };
    for (const BitCase& c : bits)
    {
        quarn_uint8 bit = 0xEE;
        EXPECT_EQ(c.posted, ConvertNumber(c.value, SQL_C_BIT, &bit, length)) << c.value;
        EXPECT_EQ(c.bit, bit) << c.value;
        EXPECT_EQ(1, length);
    }

    // The fraction is cut towards zero on both sides, 3.7 to 3 and -3.7 to -3, and the posted
    // argument tells the two directions apart.
    quarn_int32 integer = 0;
    EXPECT_EQ(FractionCut(1), ConvertNumber("3.7", SQL_C_SLONG, &integer, length));
    EXPECT_EQ(3, integer);
    EXPECT_EQ(FractionCut(0), ConvertNumber("-3.7", SQL_C_LONG, &integer, length));
    EXPECT_EQ(-3, integer);
    signed char tiny = 0;
    EXPECT_EQ(OutOfRange(0), ConvertNumber("300", SQL_C_STINYINT, &tiny, length));
    quarn_uint32 unsignedInteger = 0;
    EXPECT_EQ(OutOfRange(1), ConvertNumber("-1", SQL_C_ULONG, &unsignedInteger, length));
    quarn_uint8 unsignedTiny = 9;
    // The fraction goes before the range is checked, so -0.7 becomes 0 and counts as a cut, while
    // -1 above is out of range for an unsigned target.
    EXPECT_EQ(FractionCut(0), ConvertNumber("-0.7", SQL_C_UTINYINT, &unsignedTiny, length));
    EXPECT_EQ(0, unsignedTiny);
    double number = 0;
    EXPECT_EQ(NOTHING, ConvertNumber("2.5", SQL_C_DOUBLE, &number, length));
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(2.5, number);
    EXPECT_EQ(8, length);
}

TEST_F(ExactNumericConverterTest, Intervals)
{
    SQL_INTERVAL_STRUCT interval;
    SQLLEN length = 0;
    // 123 has three digits and the leading precision is 2. The structure was never initialized by
    // the test, so the zeros expected below show that this overflow clears it.
    EXPECT_EQ(FieldOverflow(0), ConvertNumber("123.5", SQL_C_INTERVAL_DAY, &interval, length, 2));
    EXPECT_EQ(0, static_cast<int>(interval.interval_type));
    EXPECT_EQ(0u, interval.intval.day_second.day);
    EXPECT_EQ(FractionCut(1), ConvertNumber("123.5", SQL_C_INTERVAL_DAY, &interval, length, 3));
    EXPECT_EQ(SQL_IS_DAY, interval.interval_type);
    EXPECT_EQ(123u, interval.intval.day_second.day);
    // The interval holds the magnitude, and the direction goes into the sign field alone.
    EXPECT_EQ(NOTHING, ConvertNumber("-5", SQL_C_INTERVAL_DAY, &interval, length, 2));
    EXPECT_EQ(SQL_TRUE, interval.interval_sign);
    EXPECT_EQ(5u, interval.intval.day_second.day);

    // The fraction is stored in units of the target's precision: .345 is 345 at precision 3, and
    // 34 at precision 2 with the last digit cut.
    EXPECT_EQ(NOTHING, ConvertNumber("12.345", SQL_C_INTERVAL_SECOND, &interval, length, 2, 3));
    EXPECT_EQ(12u, interval.intval.day_second.second);
    EXPECT_EQ(345u, interval.intval.day_second.fraction);
    EXPECT_EQ(FractionCut(1), ConvertNumber("12.345", SQL_C_INTERVAL_SECOND, &interval, length, 2, 2));
    EXPECT_EQ(34u, interval.intval.day_second.fraction);
    // The negative value posts the argument 1 just like the positive one, unlike the integer
    // targets, where -3.7 posts 0.
    EXPECT_EQ(FractionCut(1), ConvertNumber("-12.345", SQL_C_INTERVAL_SECOND, &interval, length, 2, 2));
    EXPECT_EQ(SQL_TRUE, interval.interval_sign);

    unsigned char untouched[28];
    std::memset(untouched, 0xEE, sizeof(untouched));
    // A plain number cannot be shared out over two fields, so the pair is refused even for 1. Here
    // the buffer keeps its filler, unlike the overflow of a single field, which clears the
    // structure.
    EXPECT_EQ(FieldOverflow(2), ConvertNumber("1", SQL_C_INTERVAL_DAY_TO_HOUR, untouched, length));
    EXPECT_EQ(28, length);
    EXPECT_EQ(0xEE, untouched[0]);
}

TEST_F(ExactNumericConverterTest, TextSwitchesOfTheFactoryWin)
{
    const TDWExactNumericType value = Number("0.5");
    Switches keep(true, false);
    // Set before MakeSource, so that the source description is created while the leading-zero
    // switch is on. With no settings on the converter factory, this switch decides and the text is
    // 0.5.
    m_sqlMetaFactory.SetConversionSettings(&keep);
    SqlData& source = MakeSource(SQL_DECIMAL, &value, sizeof(value));
    char text[16];
    SqlCData& target = MakeTarget(SQL_C_CHAR, text, 16);
    AutoPtr<ISqlToCConverter> fromSource = MakeConverter(source, target);
    EXPECT_EQ(NOTHING, Convert(*fromSource, source, target));
    EXPECT_STREQ("0.5", text);

    Switches plain(false, false);
    // The source is unchanged and still comes from the other switch, but the converter built now
    // writes .5: the settings of the converter factory take precedence.
    m_converterFactory->SetConversionSettings(&plain);
    AutoPtr<ISqlToCConverter> fromFactory = MakeConverter(source, target);
    EXPECT_EQ(NOTHING, Convert(*fromFactory, source, target));
    EXPECT_STREQ(".5", text);
    // The switches are locals of this test, while both factories belong to the fixture and live
    // longer, so their pointers are cleared here. The wide text below is then expected without the
    // leading zero.
    m_converterFactory->SetConversionSettings(nullptr);
    m_sqlMetaFactory.SetConversionSettings(nullptr);

    // NUMERIC into WCHAR follows the target description's encoding.
    unsigned char wide[16];
    SqlCData& wideTarget = MakeTarget(SQL_C_WCHAR, wide, 16, ENC_UTF16_BE);
    AutoPtr<ISqlToCConverter> toWide = MakeConverter(source, wideTarget);
    EXPECT_EQ(NOTHING, Convert(*toWide, source, wideTarget));
    EXPECT_EQ(4, wideTarget.GetConvertedLength());
    // Big-endian units put the zero byte first. The comparison covers the 4 bytes of text and the
    // 2 of the terminator, and the literal is split to keep the 5 out of an octal escape.
    EXPECT_EQ(0, std::memcmp(wide, "\0.\0" "5\0\0", 6));
}

TEST(ExactNumericReaderTest, ReadersDropTheFractionAndCheckTheRange)
{
    RecordingListener listener;
    quarn_int8 small = 0;
    // The fraction is dropped before the range check, so -128.9 is still a valid -128. These
    // readers post nothing for the lost digits, whereas the converters above report a cut.
    EXPECT_TRUE(ConversionUtilities::ConvertExactNumericToInt8(Number("-128.9"), &listener, small));
    EXPECT_EQ(-128, small);
    EXPECT_EQ(NOTHING, listener.Last());
    EXPECT_FALSE(ConversionUtilities::ConvertExactNumericToInt8(Number("128"), &listener, small));
    EXPECT_EQ(OutOfRange(0), listener.Last());
    quarn_uint32 unsignedValue = 7;
    // -0.7 loses its fraction first and becomes 0, which an unsigned reader accepts; -1 has an
    // integer part below zero and is refused.
    EXPECT_TRUE(ConversionUtilities::ConvertExactNumericToUInt32(Number("-0.7"), &listener, unsignedValue));
    EXPECT_EQ(0u, unsignedValue);
    EXPECT_FALSE(ConversionUtilities::ConvertExactNumericToUInt32(Number("-1"), &listener, unsignedValue));
    EXPECT_EQ(OutOfRange(1), listener.Last());
    quarn_uint64 big = 0;
    // This is the largest unsigned 64-bit value, 2^64 - 1. A route through double would round it
    // up to 2^64, so the exact result shows that every digit was kept.
    EXPECT_TRUE(ConversionUtilities::ConvertExactNumericToUInt64(Number("18446744073709551615"), &listener, big));
    EXPECT_EQ(18446744073709551615ULL, big);
}
}
