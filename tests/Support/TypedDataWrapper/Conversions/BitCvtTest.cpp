// BIT into and out of the other types, integers into text, and the ASCII
// writer into character values of any encoding.
#include "SqlToSqlTestSupport.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include <cmath>

namespace bit_cvt_test
{
using namespace sql_to_sql_test;

class BitCvtTest : public SqlToSqlFixture
{
};

TEST_F(BitCvtTest, BitIntoNumbersTextBinaryAndExactNumbers)
{
    SqlData& one = MakeFixed<quarn_uint8>(TDW_SQL_BIT, 1);
    SqlData& zero = MakeFixed<quarn_uint8>(TDW_SQL_BIT, 0);

    SqlData& text = MakeValue(TDW_SQL_VARCHAR);
    EXPECT_EQ(NOTHING, Convert(one, text));
    EXPECT_EQ("1", BytesOf(text));
    EXPECT_EQ(1, text.GetConvertedLength());

    SqlData& wide = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(zero, wide));
    EXPECT_EQ(std::string("0\0", 2), BytesOf(wide));
    EXPECT_EQ(2, wide.GetConvertedLength());

    // Binary receives the bit's value as a raw byte, 0x01, and not the character "1" that the text
    // targets get.
    SqlData& binary = MakeValue(TDW_SQL_VARBINARY);
    EXPECT_EQ(NOTHING, Convert(one, binary));
    EXPECT_EQ(std::string("\x01", 1), BytesOf(binary));

    SqlData& decimal = MakeExact(TDW_SQL_DECIMAL, 5, 0);
    EXPECT_EQ(NOTHING, Convert(one, decimal));
    EXPECT_EQ("1", ExactText(decimal));

    SqlData& dbl = MakeValue(TDW_SQL_DOUBLE);
    EXPECT_EQ(NOTHING, Convert(one, dbl));
    EXPECT_EQ(1.0, ValueOf<quarn_double64>(dbl));
    SqlData& big = MakeValue(TDW_SQL_UBIGINT);
    EXPECT_EQ(NOTHING, Convert(one, big));
    EXPECT_EQ(1u, ValueOf<quarn_uint64>(big));
    // The converted length is the width of the target, eight bytes, not the single byte of the
    // source.
    EXPECT_EQ(8, big.GetConvertedLength());
}

TEST_F(BitCvtTest, BitIntoExactNumbersMeetsTheTargetScale)
{
    // A bit is fitted to the target like any number: 1 into NUMERIC(3,2) is
    // 1.00, and NUMERIC(0,0) cannot hold it.
    SqlData& one = MakeFixed<quarn_uint8>(TDW_SQL_BIT, 1);
    SqlData& scaled = MakeExact(TDW_SQL_NUMERIC, 3, 2);
    EXPECT_EQ(NOTHING, Convert(one, scaled));
    EXPECT_EQ("1.00", ExactText(scaled));
    // Precision 1 with scale 1 leaves no digit before the point, so 0.9 is the largest value and 1
    // is out of range.
    SqlData& tooNarrow = MakeExact(TDW_SQL_NUMERIC, 1, 1);
    EXPECT_EQ(OutOfRange(0), Convert(one, tooNarrow));
}

TEST_F(BitCvtTest, NumbersIntoBit)
{
    struct Case
    {
        int source;
        const char* text; // the value, as an exact number's text or a double's
        Posted posted;
        int bit;           // -1: nothing written
    };
    // The range is judged before the fraction is dropped: 1.999 is cut to 1 while 2.0 is refused,
    // and -0.1 is refused although cutting it would give 0. Negative zero counts as plain zero.
    const Case cases[] = {
        { TDW_SQL_SINTEGER, "2", OutOfRange(0), -1 },
        { TDW_SQL_SINTEGER, "-1", OutOfRange(1), -1 },
        { TDW_SQL_UINTEGER, "1", NOTHING, 1 },
        { TDW_SQL_SSMALLINT, "0", NOTHING, 0 },
        { TDW_SQL_DECIMAL, "0.5", FractionCut(0), 0 },
        { TDW_SQL_DECIMAL, "1.5", FractionCut(1), 1 },
        { TDW_SQL_DECIMAL, "2", OutOfRange(0), -1 },
        { TDW_SQL_DECIMAL, "-0.1", OutOfRange(1), -1 },
        { TDW_SQL_DOUBLE, "0.5", FractionCut(1), 0 },
        { TDW_SQL_DOUBLE, "1.999", FractionCut(1), 1 },
        { TDW_SQL_DOUBLE, "2.0", OutOfRange(0), -1 },
        { TDW_SQL_DOUBLE, "-0.0", NOTHING, 0 },
        { TDW_SQL_REAL, "1", NOTHING, 1 },
        // NaN is no bit: out of range without a direction, nothing written.
        { TDW_SQL_DOUBLE, "nan", OutOfRange(2), -1 },
        { TDW_SQL_REAL, "nan", OutOfRange(2), -1 },
    };
    for (const Case& c : cases)
    {
        SqlData* source = nullptr;
        const std::string text = c.text;
        if (TDW_SQL_DECIMAL == c.source)
        {
            // Scale 3 holds the fractions in the table unchanged, so a reported cut comes from the
            // conversion into BIT and not from building the source.
            source = &MakeExact(TDW_SQL_DECIMAL, 10, 3);
            *static_cast<TDWExactNumericType*>(source->GetBuffer()) =
                TDWExactNumericType(text.c_str(), static_cast<quarn_int32>(text.size()), true);
        }
        else if (TDW_SQL_DOUBLE == c.source)
        {
            // strtod reads "nan" and "-0.0" as well as plain numbers, which lets the table keep
            // its values as text.
            source = &MakeFixed<quarn_double64>(c.source, std::strtod(c.text, nullptr));
        }
        else if (TDW_SQL_REAL == c.source)
        {
            source = &MakeFixed<quarn_double32>(c.source, std::strtof(c.text, nullptr));
        }
        else if (TDW_SQL_SSMALLINT == c.source)
        {
            source = &MakeFixed<quarn_int16>(c.source, static_cast<quarn_int16>(std::atoi(c.text)));
        }
        else
        {
            // This branch serves SINTEGER and UINTEGER alike. That works for the unsigned row
            // because 1 has the same bytes either way; a negative text there would be read as a
            // large number.
            source = &MakeFixed<quarn_int32>(c.source, std::atoi(c.text));
        }
        // 7 is neither bit value, so a target that still holds it was not written.
        SqlData& bit = MakeFixed<quarn_uint8>(TDW_SQL_BIT, 7);
        EXPECT_EQ(c.posted, Convert(*source, bit)) << c.source << " " << c.text;
        EXPECT_EQ((c.bit < 0) ? 7 : c.bit, ValueOf<quarn_uint8>(bit)) << c.source << " " << c.text;
        // The converted length is 1 for refused values too.
        EXPECT_EQ(1, bit.GetConvertedLength());
    }
}

TEST_F(BitCvtTest, IntegersIntoText)
{
    // The magnitude of this value does not fit a signed 64-bit integer, so a writer that simply
    // negated it first would overflow. Nineteen digits and the sign give the length of 20.
    SqlData& lowest = MakeFixed<quarn_int64>(TDW_SQL_SBIGINT, std::numeric_limits<quarn_int64>::min());
    SqlData& text = MakeValue(TDW_SQL_VARCHAR);
    EXPECT_EQ(NOTHING, Convert(lowest, text));
    EXPECT_EQ("-9223372036854775808", BytesOf(text));
    EXPECT_EQ(20, text.GetConvertedLength());

    // The target is reused after a text of 20 characters, so its length has to shrink to 1 or old
    // digits would follow the zero.
    SqlData& zero = MakeFixed<quarn_int32>(TDW_SQL_SINTEGER, 0);
    EXPECT_EQ(NOTHING, Convert(zero, text));
    EXPECT_EQ("0", BytesOf(text));
    // Read as a signed byte, 255 would come out as "-1".
    SqlData& top = MakeFixed<quarn_uint8>(TDW_SQL_UTINYINT, 255);
    EXPECT_EQ(NOTHING, Convert(top, text));
    EXPECT_EQ("255", BytesOf(text));

    SqlData& minusFive = MakeFixed<quarn_int16>(TDW_SQL_SSMALLINT, -5);
    SqlData& utf32 = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF32_BE);
    EXPECT_EQ(NOTHING, Convert(minusFive, utf32));
    // Each character takes four bytes with the significant one last. The 5 stands in its own
    // literal so that it does not join the octal escape before it.
    EXPECT_EQ(std::string("\0\0\0-\0\0\0" "5", 8), BytesOf(utf32));
    EXPECT_EQ(8, utf32.GetConvertedLength());
}

TEST_F(BitCvtTest, AsciiTextIntoAnyEncoding)
{
    SqlData& wide = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    // The last argument asks for a zero unit after the text. It counts in the length, 8, but not
    // in the converted length, 6. The call below passes false and gets the two bytes of its
    // character alone. Both calls are expected to return false with the whole text written.
    EXPECT_FALSE(ConversionUtilities::ToUnicodeString("abc", 3, wide, true));
    EXPECT_EQ(6, wide.GetConvertedLength());
    EXPECT_EQ(8u, wide.GetLength());
    EXPECT_EQ(std::string("a\0b\0c\0\0\0", 8), BytesOf(wide));

    SqlData& utf16be = MakeValue(TDW_SQL_WCHAR, ENC_UTF16_BE);
    EXPECT_FALSE(ConversionUtilities::ToUnicodeString("7", 1, utf16be, false));
    EXPECT_EQ(std::string("\0" "7", 2), BytesOf(utf16be));
}
}
