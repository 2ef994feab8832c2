// Text into numbers: trimming of spaces only, the special words, invalid
// text, range and dropped fractions for the integer parsers, bits, floating
// point with its range rules, numeric structures, and wide text narrowed
// first; then the converters of the character sources.
#include "SqlToCTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace sql_char_to_c_test
{
using namespace sql_to_c_test;

// One integer parse: the stored value (when stored) and the result.
template <typename T>
struct IntegerParse
{
    // When this is false, value holds the zero it started with and says nothing about the text.
    bool stored;
    T value;
    Posted posted;
};

// Parses the text with a listener of its own, so the posted result can only come from this call.
// The text goes in as pointer and length, without relying on a terminator.
template <typename T>
IntegerParse<T> ParseAs(const std::string& in_text, bool in_fractionIsError = false)
{
    RecordingListener listener;
    T value{};
    const bool stored = SqlToCDetail::ParseInteger<T>(in_text.data(), static_cast<quarn_int32>(in_text.size()),
                                                      in_fractionIsError, &value, &listener);
    return IntegerParse<T>{ stored, value, listener.Last() };
}

// The exponent is applied before fractions are judged: "1.5e1" is 15 with nothing posted, and
// "12.000" loses only zeros. A leading tab is not trimmed and makes the text invalid. Infinity and
// NaN words are invalid for integers though the floating-point parser takes them, and 200 digits
// count as invalid text, not as out of range.
TEST(CharToNumberTest, IntegerTextTrimsSpacesOnly)
{
    struct Case
    {
        std::string text;
        bool stored;
        quarn_int32 value;
        Posted posted;
    } cases[] = {
        { "  42  ", true, 42, NOTHING },     { "", false, 0, INVALID_CHAR },   { "   ", false, 0, INVALID_CHAR },
        { "1e2", true, 100, NOTHING },        { "1.5e1", true, 15, NOTHING },   { "12.000", true, 12, NOTHING },
        { "-0", true, 0, NOTHING },           { "1 2", false, 0, INVALID_CHAR }, { "1,5", false, 0, INVALID_CHAR },
        { "0x10", false, 0, INVALID_CHAR },   { "\t5", false, 0, INVALID_CHAR }, { "+inf", false, 0, INVALID_CHAR },
        { "infinityx", false, 0, INVALID_CHAR }, { "in", false, 0, INVALID_CHAR },
        { "inf", false, 0, INVALID_CHAR },    { "INFINITY", false, 0, INVALID_CHAR },
        { "Infin", false, 0, INVALID_CHAR },  { "  inf", false, 0, INVALID_CHAR },
        { "-inf", false, 0, INVALID_CHAR },   { "nan", false, 0, INVALID_CHAR },
        { std::string(200, '7'), false, 0, INVALID_CHAR },
    };
    for (const Case& c : cases)
    {
        const IntegerParse<quarn_int32> parse = ParseAs<quarn_int32>(c.text);
        // The quotes make empty and blank texts visible in a failure message.
        EXPECT_EQ(c.stored, parse.stored) << "'" << c.text << "'";
        EXPECT_EQ(c.posted, parse.posted) << "'" << c.text << "'";
        if (c.stored)
        {
            EXPECT_EQ(c.value, parse.value) << "'" << c.text << "'";
        }
    }
}

// Fractions are cut toward zero and the range is judged on what remains, so "127.9" still fits a
// signed byte as 127. OutOfRange(0) stands for too high and OutOfRange(1) for too low, while
// FractionCut takes 1 for the positive texts here and 0 for the negative ones.
TEST(CharToNumberTest, IntegerRangesAndFractions)
{
    EXPECT_EQ(OutOfRange(0), ParseAs<quarn_int8>("128").posted);
    EXPECT_EQ(OutOfRange(1), ParseAs<quarn_int8>("-129").posted);
    IntegerParse<quarn_int8> parse = ParseAs<quarn_int8>("127.9");
    EXPECT_EQ(127, parse.value);
    EXPECT_EQ(FractionCut(1), parse.posted);
    parse = ParseAs<quarn_int8>("-1.5");
    EXPECT_EQ(-1, parse.value);
    EXPECT_EQ(FractionCut(0), parse.posted);

    EXPECT_EQ(OutOfRange(1), ParseAs<quarn_uint8>("-1").posted);
    // Cutting "-0.5" leaves 0, which an unsigned type can hold, so a lost fraction is posted
    // instead of a range error. "-1" has no such way out.
    IntegerParse<quarn_uint8> unsignedParse = ParseAs<quarn_uint8>("-0.5");
    EXPECT_EQ(0, unsignedParse.value);
    EXPECT_EQ(FractionCut(0), unsignedParse.posted);

    // This is 2^64 - 1, and the next text is one higher. A double would round both to 2^64, so the
    // parser has to keep every digit to tell them apart.
    const IntegerParse<quarn_uint64> highest = ParseAs<quarn_uint64>("18446744073709551615");
    EXPECT_EQ(NOTHING, highest.posted);
    EXPECT_EQ(std::numeric_limits<quarn_uint64>::max(), highest.value);
    EXPECT_EQ(OutOfRange(0), ParseAs<quarn_uint64>("18446744073709551616").posted);
    EXPECT_EQ(OutOfRange(1), ParseAs<quarn_int64>("-9223372036854775809").posted);

    // The application-to-SQL direction treats a dropped fraction as an error.
    const IntegerParse<quarn_int16> strict = ParseAs<quarn_int16>("12.5", true);
    // The cut value is still written although the posting is an error.
    EXPECT_EQ(12, strict.value);
    EXPECT_EQ(TEXT_CUT_ERROR, strict.posted);
}

// Bits follow their own rules. "-0.5" is out of range here although the unsigned parser cuts it to
// 0, and empty text and infinities post OutOfRange(2) where the integer parser posts INVALID_CHAR.
// "1.5" is stored as 1 with a lost fraction, whereas "2" is refused.
TEST(CharToNumberTest, BitText)
{
    struct Case
    {
        std::string text;
        // 0xEE stands for a bit that must stay untouched, matching the preset value in the loop.
        int written;
        Posted posted;
    } cases[] = {
        { "0", 0, NOTHING },          { " 1 ", 1, NOTHING },          { "1.0", 1, NOTHING },
        { "+1", 1, NOTHING },         { "1e0", 1, NOTHING },          { "", 0xEE, OutOfRange(2) },
        { "0.4", 0, FractionCut(0) }, { "1.5", 1, FractionCut(1) },   { "2", 0xEE, OutOfRange(0) },
        { "-0.5", 0xEE, OutOfRange(1) }, { "abc", 0xEE, INVALID_CHAR }, { "inf", 0xEE, OutOfRange(2) },
        { "-inf", 0xEE, OutOfRange(2) },
    };
    for (const Case& c : cases)
    {
        quarn_uint8 bit = 0xEE;
        RecordingListener listener;
        ConversionUtilities::ConvertCharToBit(c.text.data(), static_cast<quarn_int32>(c.text.size()), &bit,
                                              &listener);
        EXPECT_EQ(c.written, bit) << "'" << c.text << "'";
        EXPECT_EQ(c.posted, listener.Last()) << "'" << c.text << "'";
        RecordingListener lengthOnly;
        // A null target must not be written through, and must not change what is posted either.
        ConversionUtilities::ConvertCharToBit(c.text.data(), static_cast<quarn_int32>(c.text.size()), nullptr,
                                              &lengthOnly);
        EXPECT_EQ(c.posted, lengthOnly.Last()) << "'" << c.text << "'";
    }
}

// Overflow and underflow are treated differently: a magnitude too large posts a range error and
// stores nothing, while one too small, such as "1e-46" for a float, quietly becomes zero. Infinity
// written as a word is a value, not an overflow.
TEST(CharToNumberTest, FloatingPointText)
{
    struct Case
    {
        std::string text;
        bool isDouble;
        Posted posted;
        double value; // checked when nothing is posted (NaN: any NaN)
    } cases[] = {
        { "1e999", true, OutOfRange(0), 0 },
        { "-1e999", true, OutOfRange(1), 0 },
        // Subnormals are values, not zero.
        { "1e-320", true, NOTHING, 1e-320 },
        { "4.9e-324", true, NOTHING, 4.9406564584124654e-324 },
        { "Infinity", true, NOTHING, std::numeric_limits<double>::infinity() },
        { "-inf", true, NOTHING, -std::numeric_limits<double>::infinity() },
        { "nan", true, NOTHING, std::numeric_limits<double>::quiet_NaN() },
        { " 2.5 ", true, NOTHING, 2.5 },
        { "abc", true, INVALID_CHAR, 0 },
        { "", true, INVALID_CHAR, 0 },
        { "3.4028234663852886e38", false, NOTHING, 3.4028234663852886e38 },
        // The largest float's shortest text is that float; only a text past
        // half a unit above it is out of range.
        { "3.4028235e38", false, NOTHING, 3.4028234663852886e38 },
        { "-3.4028235e38", false, NOTHING, -3.4028234663852886e38 },
        { "3.4028236e38", false, OutOfRange(0), 0 },
        { "-3.4028236e38", false, OutOfRange(1), 0 },
        { "1e-40", false, NOTHING, 9.99994610111476e-41 },
        { "1.5e-45", false, NOTHING, 1.401298464324817e-45 },
        { "1e-46", false, NOTHING, 0.0 },
        // Just above the half-way point between 1 and the next float: read
        // through a double it would round to the half-way point and then
        // to even, 1.
        { "1.00000005960464477539062500001", false, NOTHING, 1.00000011920928955078125 },
    };
    for (const Case& c : cases)
    {
        unsigned char target[8];
        std::memset(target, 0xEE, sizeof(target));
        // The capacity has to match isDouble, since the same function writes either 8 or 4 bytes
        // into the raw target.
        const quarn_int32 capacity = c.isDouble ? 8 : 4;
        RecordingListener listener;
        ConversionUtilities::ConvertCharToDouble(c.text.data(), static_cast<quarn_int32>(c.text.size()), target,
                                                 &capacity, &listener, c.isDouble);
        EXPECT_EQ(c.posted, listener.Last()) << c.text;
        if (NOTHING == c.posted)
        {
            double value = 0;
            if (c.isDouble)
            {
                std::memcpy(&value, target, 8);
            }
            else
            {
                float single = 0;
                std::memcpy(&single, target, 4);
                // Widening a float to double is exact, so both widths can be compared below
                // without a tolerance.
                value = single;
            }
            // NaN compares unequal to itself, so EXPECT_EQ could never succeed for it.
            if (std::isnan(c.value))
            {
                EXPECT_TRUE(std::isnan(value)) << c.text;
            }
            else
            {
                // For floats the expected value is first narrowed to the nearest float, because a
                // table entry such as 9.99994610111476e-41 is a decimal that only approximates the
                // stored one.
                EXPECT_EQ(c.isDouble ? c.value : static_cast<double>(static_cast<float>(c.value)), value)
                    << c.text << " gave " << value;
            }
        }
        else
        {
            // A first byte that still holds the fill shows that the refused text was not stored.
            EXPECT_EQ(0xEE, target[0]) << c.text;
        }
    }
    // The quiet NaN has only its highest fraction bit set.
    std::uint64_t bits = 0;
    const quarn_int32 capacity = 8;
    RecordingListener listener;
    // The result is stored in an integer so that its exact bits can be compared: exponent bits all
    // set, the top fraction bit set, and the sign clear.
    ConversionUtilities::ConvertCharToDouble("NaN", 3, &bits, &capacity, &listener, true);
    EXPECT_EQ(0x7FF8000000000000ULL, bits);

    // A negative zero keeps its sign in both types.
    ConversionUtilities::ConvertCharToDouble("-0.0", 4, &bits, &capacity, &listener, true);
    // -0.0 == 0.0 holds, so comparing as numbers would miss a lost sign; only the top bit tells
    // them apart.
    EXPECT_EQ(0x8000000000000000ULL, bits);
    std::uint32_t singleBits = 0;
    const quarn_int32 singleCapacity = 4;
    ConversionUtilities::ConvertCharToDouble("-0", 2, &singleBits, &singleCapacity, &listener, false);
    EXPECT_EQ(0x80000000U, singleBits);
    EXPECT_EQ(NOTHING, listener.Last());
}

TEST(CharToNumberTest, ExactNumberText)
{
    TDWExactNumericType value;
    RecordingListener listener;
    const char* first = nullptr;
    const char* last = nullptr;
    const std::string text = "  -12.50 ";
    // On success, first and last point into the caller's text at the outer characters of the
    // number, leaving out the spaces. last is the final character itself, not one past it, and
    // both pointers are valid only as long as text is.
    EXPECT_TRUE(ConversionUtilities::ConvertCharToExactNumeric(text.data(), static_cast<quarn_int32>(text.size()),
                                                              value, &listener, &first, &last));
    EXPECT_EQ('-', *first);
    EXPECT_EQ('0', *last);
    // The trailing zero counts: "12.50" keeps scale 2 and is not shortened to 12.5.
    EXPECT_EQ(2, value.GetScale());

    const std::string digits(200, '3');
    TDWExactNumericType tooLong;
    // Null is accepted for the two position pointers. The 200 digits post OutOfRange(2) here,
    // unlike the integer parser, which calls such text invalid.
    EXPECT_FALSE(ConversionUtilities::ConvertCharToExactNumeric(digits.data(), 200, tooLong, &listener, nullptr,
                                                               nullptr));
    EXPECT_EQ(OutOfRange(2), listener.Last());
    TDWExactNumericType notANumber;
    EXPECT_FALSE(ConversionUtilities::ConvertCharToExactNumeric("1x", 2, notANumber, &listener, nullptr, nullptr));
    EXPECT_EQ(INVALID_CHAR, listener.Last());
}

// Takes the full path from typed source bytes through a converter to a C target, where the tests
// above call the parsers directly.
class CharConverterTest : public ConverterFixture
{
protected:
    // Converts the text as a value of the SQL type (wide types hold it as
    // UTF-16LE code units) into a target of the C type.
    Posted ConvertTextTo(quarn_int16 in_sqlType, const std::u16string& in_text, quarn_int16 in_cType, void* io_buffer,
                         SQLLEN& out_length, quarn_int16 in_precision = -1, quarn_int16 in_scale = 0)
    {
        const bool wide = (SQL_WCHAR == in_sqlType) || (SQL_WVARCHAR == in_sqlType) ||
                          (SQL_WLONGVARCHAR == in_sqlType);
        std::string bytes;
        if (wide)
        {
            // Copies the code units as they lie in memory, which is UTF-16LE only on a
            // little-endian machine.
            bytes.assign(reinterpret_cast<const char*>(in_text.data()), 2 * in_text.size());
        }
        else
        {
            for (const char16_t unit : in_text)
            {
                // Each unit is cut to one byte, so text for the narrow types has to stay within
                // ASCII to be valid UTF-8.
                bytes.push_back(static_cast<char>(unit));
            }
        }
        SqlData& source = MakeSource(in_sqlType, bytes.data(), static_cast<quarn_uint32>(bytes.size()),
                                     wide ? ENC_UTF16_LE : ENC_UTF8);
        SqlCData& target = MakeTarget(in_cType, io_buffer);
        // A negative precision leaves the target's precision and scale as MakeTarget set them, and
        // in_scale is then ignored. Both are set before the converter is made.
        if (0 <= in_precision)
        {
            target.GetMetadata()->SetPrecision(in_precision);
            target.GetMetadata()->SetScale(in_scale);
        }
        // An impossible length is planted first, so a correct length afterwards must have been set
        // by the conversion.
        target.SetConvertedLength(-99);
        AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
        const Posted posted = Convert(*converter, source, target);
        out_length = target.GetConvertedLength();
        return posted;
    }
};

TEST_F(CharConverterTest, EverySourceParsesTheSameText)
{
    const quarn_int16 sources[] = { SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR,
                                    SQL_WLONGVARCHAR };
    for (const quarn_int16 sqlType : sources)
    {
        quarn_int32 value = 0;
        SQLLEN length = 0;
        EXPECT_EQ(NOTHING, ConvertTextTo(sqlType, u"  7", SQL_C_SLONG, &value, length)) << sqlType;
        EXPECT_EQ(7, value);
        EXPECT_EQ(4, length);
        signed char tiny = 0;
        // A lost fraction does not stop the store: 12 is written and its posting tells of the
        // missing .5.
        EXPECT_EQ(FractionCut(1), ConvertTextTo(sqlType, u"12.5", SQL_C_TINYINT, &tiny, length)) << sqlType;
        EXPECT_EQ(12, tiny);
        short shortValue = 0;
        EXPECT_EQ(OutOfRange(0), ConvertTextTo(sqlType, u"40000", SQL_C_SHORT, &shortValue, length)) << sqlType;
        double number = 0;
        EXPECT_EQ(NOTHING, ConvertTextTo(sqlType, u"0.25", SQL_C_DOUBLE, &number, length)) << sqlType;
        EXPECT_EQ(0.25, number);
        EXPECT_EQ(8, length);
    }
}

// U+0660 and U+20AC are single UTF-16 units above 0xFF, so they have no one-byte form. Such text
// posts INVALID_CHAR, the target value is left alone, and the length is still the fixed size of
// the C type.
TEST_F(CharConverterTest, WideTextBeyondOneByteIsInvalid)
{
    quarn_int32 value = 5;
    SQLLEN length = 0;
    EXPECT_EQ(INVALID_CHAR, ConvertTextTo(SQL_WVARCHAR, u"\u0660", SQL_C_SLONG, &value, length));
    EXPECT_EQ(4, length) << "the length stays the capacity the converter set";
    EXPECT_EQ(5, value);
    quarn_uint8 bit = 0;
    EXPECT_EQ(INVALID_CHAR, ConvertTextTo(SQL_WCHAR, u"\u0660", SQL_C_BIT, &bit, length));
    EXPECT_EQ(1, length);
    SQL_NUMERIC_STRUCT numeric;
    EXPECT_EQ(INVALID_CHAR, ConvertTextTo(SQL_WCHAR, u"1\u20AC", SQL_C_NUMERIC, &numeric, length));
    EXPECT_EQ(19, length);
}

TEST_F(CharConverterTest, NumericTargets)
{
    SQL_NUMERIC_STRUCT numeric;
    SQLLEN length = 0;
    EXPECT_EQ(FractionCut(1), ConvertTextTo(SQL_VARCHAR, u"123.456", SQL_C_NUMERIC, &numeric, length, 5, 2));
    EXPECT_EQ(19, length);
    EXPECT_EQ(2, numeric.scale);
    EXPECT_EQ(1, numeric.sign);
    // 123.456 at scale 2 is cut to 123.45 and stored as the integer 12345, lowest byte first: 57 +
    // 256 * 48.
    EXPECT_EQ(12345, numeric.val[0] + 256 * numeric.val[1]);
    // At scale 2 the value 1234.5 becomes 123450, six digits where the precision allows five.
    EXPECT_EQ(OutOfRange(0), ConvertTextTo(SQL_VARCHAR, u"1234.5", SQL_C_NUMERIC, &numeric, length, 5, 2));
    const std::u16string digits(200, u'9');
    // This text is too long to be read as an exact number at all, so it posts OutOfRange(2)
    // instead of the 0 given for a value that merely exceeds the precision.
    EXPECT_EQ(OutOfRange(2), ConvertTextTo(SQL_VARCHAR, digits, SQL_C_NUMERIC, &numeric, length, 5, 2));
    EXPECT_EQ(INVALID_CHAR, ConvertTextTo(SQL_WVARCHAR, u"1x", SQL_C_NUMERIC, &numeric, length, 5, 2));
}

// 1e39 lies above the largest float, about 3.4e38, so the old 1.0 survives. With a null target the
// same range checks run and the same fixed length is reported.
TEST_F(CharConverterTest, FloatKeepsTheFixedLengthAndNullTargetsWriteNothing)
{
    float value = 1.0f;
    SQLLEN length = 0;
    EXPECT_EQ(OutOfRange(0), ConvertTextTo(SQL_CHAR, u"1e39", SQL_C_FLOAT, &value, length));
    EXPECT_EQ(4, length);
    EXPECT_EQ(1.0f, value);
    EXPECT_EQ(OutOfRange(0), ConvertTextTo(SQL_CHAR, u"1e39", SQL_C_FLOAT, nullptr, length));
    EXPECT_EQ(4, length);
    EXPECT_EQ(OutOfRange(1), ConvertTextTo(SQL_CHAR, u"-300", SQL_C_UTINYINT, nullptr, length));
    EXPECT_EQ(1, length);
}

// SQL_C_LONG is read as a signed 32-bit integer for these six source types, so 3000000000 exceeds
// its maximum of 2147483647.
TEST_F(CharConverterTest, EverySourceReachesLongLikeSlong)
{
    const quarn_int16 sources[] = { SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR,
                                    SQL_WLONGVARCHAR };
    for (const quarn_int16 sqlType : sources)
    {
        quarn_int32 value = 0;
        SQLLEN length = 0;
        EXPECT_EQ(NOTHING, ConvertTextTo(sqlType, u"-5", SQL_C_LONG, &value, length)) << sqlType;
        EXPECT_EQ(-5, value);
        EXPECT_EQ(OutOfRange(0), ConvertTextTo(sqlType, u"3000000000", SQL_C_LONG, &value, length)) << sqlType;
    }
}
}
