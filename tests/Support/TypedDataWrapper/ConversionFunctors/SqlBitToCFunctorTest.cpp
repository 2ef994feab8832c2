// BIT values into every C type: the room checks of the text and byte
// targets, the numeric structure that ignores the target's precision, the
// wide text in the driver-manager encoding of the moment the converter was
// made, and the single-field intervals.
#include "SqlToCTestSupport.h"

namespace sql_bit_to_c_test
{
using namespace sql_to_c_test;

// Converts a single BIT byte through a newly made converter into a buffer the caller owns.
// ConvertBit does not fill that buffer, so tests that check for untouched bytes must preset it
// themselves.
class BitToCTest : public ConverterFixture
{
protected:
    Posted ConvertBit(quarn_uint8 in_bit, quarn_int16 in_cType, void* io_buffer, quarn_uint32 in_octetLength,
                      SQLLEN& out_length)
    {
        // This is the address of a by-value parameter, valid only until the method returns, so the
        // conversion has to run in here.
        SqlData& source = MakeSource(SQL_BIT, &in_bit, 1);
        SqlCData& target = MakeTarget(in_cType, io_buffer, in_octetLength);
        AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
        const Posted posted = Convert(*converter, source, target);
        out_length = target.GetConvertedLength();
        return posted;
    }
};

TEST_F(BitToCTest, TextNeedsRoomForTheTerminator)
{
    char text[4] = { '#', '#', '#', '#' };
    SQLLEN length = 0;
    EXPECT_EQ(NOTHING, ConvertBit(1, SQL_C_CHAR, text, 2, length));
    EXPECT_EQ(1, length);
    EXPECT_STREQ("1", text);
    std::memset(text, '#', sizeof(text));
    // One byte would hold the digit but not its terminator. The target is refused with its content
    // unchanged, and the length still reports the one character.
    EXPECT_EQ(OutOfRange(2), ConvertBit(1, SQL_C_CHAR, text, 1, length));
    EXPECT_EQ(1, length);
    EXPECT_EQ('#', text[0]);
    EXPECT_EQ(NOTHING, ConvertBit(2, SQL_C_CHAR, text, 4, length));
    EXPECT_STREQ("1", text) << "any non-zero byte reads as 1";

    unsigned char bytes[8];
    // Binary needs one byte and no terminator. With no room at all, the length reports the byte
    // needed, not the 0 offered.
    EXPECT_EQ(OutOfRange(2), ConvertBit(1, SQL_C_BINARY, bytes, 0, length));
    EXPECT_EQ(1, length);
}

TEST_F(BitToCTest, WideTextUsesTheEncodingOfTheMomentTheConverterWasMade)
{
    unsigned char wide[8];
    SQLLEN length = 0;
    std::memset(wide, 0xEE, sizeof(wide));
    EXPECT_EQ(NOTHING, ConvertBit(0, SQL_C_WCHAR, wide, 4, length));
    EXPECT_EQ(2, length);
    EXPECT_EQ(0, std::memcmp(wide, "0\0\0\0", 4));
    std::memset(wide, 0xEE, sizeof(wide));
    EXPECT_EQ(OutOfRange(2), ConvertBit(0, SQL_C_WCHAR, wide, 3, length));
    EXPECT_EQ(2, length);
    // Unlike the narrow target, a refused wide target has its three offered bytes zeroed; the
    // fourth, past the octet length, stays as it was.
    EXPECT_EQ(0, std::memcmp(wide, "\0\0\0", 3));
    EXPECT_EQ(0xEE, wide[3]);

    // The target description says UTF-16LE, the driver manager UTF-32BE.
    quarn_wstring::SetDriverManagerEncoding(ENC_UTF32_BE);
    const quarn_uint8 bit = 1;
    SqlData& source = MakeSource(SQL_BIT, &bit, 1);
    SqlCData& target = MakeTarget(SQL_C_WCHAR, wide, 8, ENC_UTF16_LE);
    AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
    // The encoding is switched back between making the converter and using it, so UTF-32 output
    // proves that the converter kept the earlier setting. It also restores the static setting for
    // later tests, which expect two-byte units.
    quarn_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    std::memset(wide, 0xEE, sizeof(wide));
    EXPECT_EQ(NOTHING, Convert(*converter, source, target));
    // One UTF-32 unit is 4 bytes; the 8-byte target just holds the digit and its terminator.
    EXPECT_EQ(4, target.GetConvertedLength());
    EXPECT_EQ(0, std::memcmp(wide, "\0\0\0" "1\0\0\0\0", 8));
}

TEST_F(BitToCTest, NumbersReceiveTheByte)
{
    SQLLEN length = 0;
    SQL_NUMERIC_STRUCT numeric;
    std::memset(&numeric, 0xEE, sizeof(numeric));
    EXPECT_EQ(NOTHING, ConvertBit(1, SQL_C_NUMERIC, &numeric, 0, length));
    EXPECT_EQ(19, length);
    EXPECT_EQ(1, numeric.precision);
    EXPECT_EQ(0, numeric.scale);
    EXPECT_EQ(1, numeric.sign);
    EXPECT_EQ(1, numeric.val[0]);
    // The structure was preset to 0xEE, so a zero here shows that the value array is written to
    // its end.
    EXPECT_EQ(0, numeric.val[15]);

    double number = 0;
    EXPECT_EQ(NOTHING, ConvertBit(1, SQL_C_DOUBLE, &number, 0, length));
    EXPECT_EQ(1.0, number);
    EXPECT_EQ(8, length);
    quarn_int32 integer = 0;
    // Numeric targets receive the byte as it is: 2 stays 2, where the text target above turns it
    // into "1".
    EXPECT_EQ(NOTHING, ConvertBit(2, SQL_C_SLONG, &integer, 0, length));
    EXPECT_EQ(2, integer);
    quarn_uint16 shortValue = 0;
    EXPECT_EQ(NOTHING, ConvertBit(1, SQL_C_USHORT, &shortValue, 0, length));
    EXPECT_EQ(1, shortValue);
    EXPECT_EQ(2, length);
}

// A bit has no interval: no converter is made for any interval C type, so
// the column is refused before its first value (07006).
TEST_F(BitToCTest, IntervalsAreRefused)
{
    SQL_INTERVAL_STRUCT interval;
    const quarn_uint8 bit = 1;
    SqlData& source = MakeSource(SQL_BIT, &bit, 1);
    for (const SQLSMALLINT cType : { SQL_C_INTERVAL_MINUTE, SQL_C_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_YEAR })
    {
        // The target is made outside EXPECT_THROW, so an exception from this step cannot pass for
        // the expected refusal by MakeConverter.
        SqlCData& target = MakeTarget(cType, &interval);
        EXPECT_THROW(MakeConverter(source, target), ErrorException) << cType;
    }
}
}
