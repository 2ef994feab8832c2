// Text between encodings, binary values and hexadecimal text, binary images
// of fixed-size values, and GUIDs to and from text (both entries of text
// into GUID).
#include "SqlToSqlTestSupport.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CharToCharCvt.h"
#include "Support/TypedDataWrapper/Conversions/GuidCvt.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"

namespace char_binary_guid_cvt_test
{
using namespace sql_to_sql_test;

// Checks conversions by building a source and a target through the fixture, running the converter
// and comparing both what was posted and what the target then holds. Two tests make the converter
// themselves: one looks at state it keeps between calls, the other uses its second entry, for
// application values. Targets are often reused within a test, so a later step also shows that an
// earlier length, content or null mark is replaced.
class CharBinaryGuidCvtTest : public SqlToSqlFixture
{
};

TEST_F(CharBinaryGuidCvtTest, EqualEncodingsCopyTheValueWhole)
{
    SqlData& target = MakeValue(TDW_SQL_CHAR, ENC_UTF8);
    target.GetMetadata()->SetLengthOrIntervalPrecision(10);
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "abc", ENC_UTF8), target));
    EXPECT_EQ("abc", BytesOf(target));
    EXPECT_EQ(3, target.GetConvertedLength());
    // The declared length is never applied: no padding, no cut.
    SqlData& shortTarget = MakeValue(TDW_SQL_VARCHAR, ENC_UTF8);
    shortTarget.GetMetadata()->SetLengthOrIntervalPrecision(5);
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, std::string(20, 'x'), ENC_UTF8), shortTarget));
    EXPECT_EQ(std::string(20, 'x'), BytesOf(shortTarget));
    // The target still holds 20 bytes from the step before, so this shows that an empty source
    // brings its length down to zero.
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "", ENC_UTF8), shortTarget));
    EXPECT_EQ(0u, shortTarget.GetLength());
}

TEST_F(CharBinaryGuidCvtTest, ReencodingKeepsItsConverterPerPair)
{
    SqlData& utf8 = MakeValue(TDW_SQL_VARCHAR, ENC_UTF8);
    SqlData& source = MakeWideText(TDW_SQL_WVARCHAR, u"\u00e9");
    AutoPtr<ISqlToSqlConverter> converter = MakeConverter(source, utf8);
    auto* reencode = dynamic_cast<WCharToWCharCvt<wchar_t*>*>(converter.Get());
    ASSERT_NE(nullptr, reencode);
    // The stream converter appears with the first Convert call, not on construction: false here,
    // true after one value has gone through.
    EXPECT_FALSE(reencode->HasStreamConverter());
    EXPECT_EQ(nullptr, converter->Convert(source, utf8));
    EXPECT_EQ("\xC3\xA9", BytesOf(utf8));
    EXPECT_EQ(2, utf8.GetConvertedLength());
    EXPECT_TRUE(reencode->HasStreamConverter());

    // Another pair of encodings through the same object makes a new one.
    SqlData& narrow = MakeText(TDW_SQL_VARCHAR, "A\xC3\xA9", ENC_UTF8);
    SqlData& wide = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    EXPECT_EQ(nullptr, converter->Convert(narrow, wide));
    EXPECT_EQ(std::string("A\0\xE9\0", 4), BytesOf(wide));
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "", ENC_LATIN1), wide));
    EXPECT_EQ(0u, wide.GetLength());
}

TEST_F(CharBinaryGuidCvtTest, ACharacterTheTargetCannotHoldIsAnError)
{
    // The euro sign has no latin1 form: an error, not a silent substitute,
    // through the tools transcoder's pair and through ICU's alike.
    SqlData& latin1 = MakeValue(TDW_SQL_VARCHAR, ENC_LATIN1);
    // The failure arrives as a thrown error and not as a posted result, so the key is taken from
    // the error; the same latin1 target serves both source encodings.
    const auto keyOf = [&](SqlData& in_source) {
        return platform_test::ErrorKeyOf([&] { Convert(in_source, latin1); });
    };
    EXPECT_EQ("ICUEncodingError", keyOf(MakeWideText(TDW_SQL_WVARCHAR, u"a\u20acb")));
    EXPECT_EQ("ICUEncodingError", keyOf(MakeText(TDW_SQL_VARCHAR, "a\xE2\x82\xAC", ENC_UTF8)));
    SqlData& ascii = MakeValue(TDW_SQL_VARCHAR, ENC_US_ASCII);
    // Set to another state first, so that the comparison below passes only if the error really
    // supplied its own.
    DiagState state = DIAG_GENERAL_ERROR;
    EXPECT_EQ("ICUEncodingError",
              platform_test::ErrorKeyOf([&] { Convert(MakeWideText(TDW_SQL_WVARCHAR, u"\u00e9"), ascii); }, &state));
    EXPECT_EQ(DIAG_INVALID_CHAR_VAL_FOR_CAST, state) << "22018: the text is no value of the target";
    // What it can hold converts.
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"a\u00e9"), latin1));
    EXPECT_EQ("a\xE9", BytesOf(latin1));
}

TEST_F(CharBinaryGuidCvtTest, BinaryAsHexadecimalText)
{
    const unsigned char bytes[] = { 0x00, 0xAB, 0x7F };
    SqlData& binary = MakeBytes(TDW_SQL_VARBINARY, bytes, 3);
    SqlData& text = MakeValue(TDW_SQL_CHAR);
    EXPECT_EQ(NOTHING, Convert(binary, text));
    EXPECT_EQ("00AB7F", BytesOf(text));
    EXPECT_EQ(6, text.GetConvertedLength());
    SqlData& wide = MakeValue(TDW_SQL_WCHAR, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(binary, wide));
    // The literal is in pieces because an octal escape runs on over following digits: \0 directly
    // before 0 or 7 would be read as one longer escape. Six digits of two bytes make the 12.
    EXPECT_EQ(std::string("0\0" "0\0A\0B\0" "7\0F\0", 12), BytesOf(wide));
    EXPECT_EQ(NOTHING, Convert(MakeBytes(TDW_SQL_BINARY, nullptr, 0), text));
    EXPECT_EQ(0u, text.GetLength());

    SqlData& copy = MakeValue(TDW_SQL_LONGVARBINARY);
    EXPECT_EQ(NOTHING, Convert(binary, copy));
    EXPECT_EQ(std::string("\x00\xAB\x7F", 3), BytesOf(copy));
}

// Digits are taken in pairs from the left, and pairs decoded before a bad one stay written. ABC
// gives AB and then a lone C: one byte, INVALID_CHAR and a converted length of 3 / 2 = 1.
TEST_F(CharBinaryGuidCvtTest, HexadecimalTextIntoBinary)
{
    struct Case
    {
        const char* text;
        Posted posted;
        std::string bytes; // the bytes written (decoded before a bad digit)
    };
    const Case cases[] = {
        { "0aFf", NOTHING, std::string("\x0A\xFF", 2) },
        { "", NOTHING, "" },
        // A digit without its pair is no byte: refused, not dropped unread.
        { "ABC", INVALID_CHAR, "\xAB" },
        { "ABz", INVALID_CHAR, "\xAB" },
        { "A", INVALID_CHAR, "" },
        { "zz", INVALID_CHAR, std::string("\0", 1) },
        { " AB", INVALID_CHAR, std::string("\0", 1) },
    };
    for (const Case& c : cases)
    {
        SqlData& binary = MakeValue(TDW_SQL_VARBINARY);
        binary.SetLength(4);
        // A zeroed buffer of known size makes a pair that could not be decoded visible: for zz and
        // for a leading blank the first byte must still be zero.
        std::memset(binary.GetBuffer(), 0, 4);
        EXPECT_EQ(c.posted, Convert(MakeText(TDW_SQL_VARCHAR, c.text), binary)) << c.text;
        // The length is reported from the text even when it is refused: zz is still 2 / 2 = 1, a
        // lone A is 1 / 2 = 0.
        EXPECT_EQ(static_cast<quarn_int32>(std::strlen(c.text) / 2), binary.GetConvertedLength()) << c.text;
        EXPECT_EQ(c.bytes, BytesOf(binary).substr(0, c.bytes.size())) << c.text;
    }
    SqlData& binary = MakeValue(TDW_SQL_BINARY);
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"C3a9"), binary));
    EXPECT_EQ("\xC3\xA9", BytesOf(binary));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"C\u0100"), binary));
}

TEST_F(CharBinaryGuidCvtTest, FixedSizeValuesAsBinaryImages)
{
    SqlData& binary = MakeValue(TDW_SQL_VARBINARY);
    EXPECT_EQ(NOTHING, Convert(MakeFixed<quarn_int32>(TDW_SQL_SINTEGER, 1), binary));
    EXPECT_EQ(std::string("\x01\0\0\0", 4), BytesOf(binary));
    EXPECT_EQ(4, binary.GetConvertedLength());

    TDWTime time;
    time.Hour = 13;
    time.Minute = 45;
    time.Second = 30;
    time.Fraction = 0;
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_TIME, time), binary));
    // 13, 45 and 30 are 0D, 2D and 1E in two bytes each, followed by four bytes of fraction: 3 * 2
    // + 4 = 10.
    EXPECT_EQ(std::string("\x0D\0\x2D\0\x1E\0\0\0\0\0", 10), BytesOf(binary));

    // The padding after the sign of an interval is zero whatever memory held.
    SqlData& interval = MakeValue(TDW_SQL_INTERVAL_DAY);
    // The filler must go in before the fields are set; bytes the fields do not cover then hold EE,
    // which would show up in the image if they were copied.
    std::memset(interval.GetBuffer(), 0xEE, interval.GetLength());
    TDWSingleFieldInterval& days = *static_cast<TDWSingleFieldInterval*>(interval.GetBuffer());
    days.Value = 3;
    days.IsNegative = true;
    EXPECT_EQ(NOTHING, Convert(interval, binary));
    EXPECT_EQ(std::string("\x03\0\0\0\x01\0\0\0", 8), BytesOf(binary));

    // The words of an exact number beyond its count stay zero.
    SqlData& number = MakeExact(TDW_SQL_NUMERIC, 10, 0);
    // The same filler under an exact number: the value 5 contains no EE byte itself, so one found
    // in the image could only be a leftover.
    std::memset(number.GetBuffer(), 0xEE, number.GetLength());
    *static_cast<TDWExactNumericType*>(number.GetBuffer()) = TDWExactNumericType(static_cast<quarn_int32>(5));
    EXPECT_EQ(NOTHING, Convert(number, binary));
    ASSERT_EQ(68u, binary.GetLength());
    EXPECT_EQ(std::string::npos, BytesOf(binary).find('\xEE'));
}

TEST_F(CharBinaryGuidCvtTest, GuidsToAndFromText)
{
    const char* text = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
    SqlData& guid = MakeValue(TDW_SQL_GUID);
    // Blanks around the text are skipped, and the escape form is accepted as well as the plain
    // braces and bare digits further down. The keyword must be in lower case: the same text with
    // GUID is refused below.
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, std::string("  {guid '") + text + "'}  "), guid));
    EXPECT_TRUE(ValueOf<TDWGuid>(guid).IsValid());
    EXPECT_EQ(20, guid.GetConvertedLength());
    SqlData& back = MakeValue(TDW_SQL_VARCHAR);
    EXPECT_EQ(NOTHING, Convert(guid, back));
    EXPECT_EQ(text, BytesOf(back));
    SqlData& wide = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(guid, wide));
    EXPECT_EQ(72u, wide.GetLength());

    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_CHAR, std::string("{") + text + "}"), guid));
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WCHAR, u"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"), guid));
    EXPECT_EQ(text, ValueOf<TDWGuid>(guid).ToString());
    // Text that is no GUID (cut short, a letter past f) is 22018.
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, std::string("{GUID '") + text + "'}"), guid));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, ""), guid));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "   "), guid));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "0a1b2c3d-4e5f-6071-8293"), guid));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8fg"), guid));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"\u0100"), guid));
}

// The converter object is asked for its second interface, which takes an application value instead
// of an SQL one. The pointer from the cast is borrowed; the AutoPtr keeps the object alive for the
// calls.
TEST_F(CharBinaryGuidCvtTest, TextIntoGuidAsAnApplicationParameter)
{
    SqlCTypeMetadataFactory cFactory;
    SqlData& narrowSource = MakeValue(TDW_SQL_VARCHAR);
    SqlData& guid = MakeValue(TDW_SQL_GUID);
    AutoPtr<ISqlToSqlConverter> narrow = MakeConverter(narrowSource, guid);
    ICToSqlConverter* narrowC = dynamic_cast<ICToSqlConverter*>(narrow.Get());
    ASSERT_NE(nullptr, narrowC);

    std::string text = " 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 ";
    SqlCData value(&cFactory, SQL_C_CHAR);
    value.SetDataPointer(text.data());
    value.SetDataLength(static_cast<quarn_signed_native>(text.size()));
    EXPECT_EQ(NOTHING, Describe(narrowC->Convert(value, guid).Get()));
    EXPECT_TRUE(ValueOf<TDWGuid>(guid).IsValid());
    // An application's text that is no GUID is an invalid character value.
    std::string bad = "not a guid";
    value.SetDataPointer(bad.data());
    value.SetDataLength(static_cast<quarn_signed_native>(bad.size()));
    EXPECT_EQ(INVALID_CHAR, Describe(narrowC->Convert(value, guid).Get()));
    value.SetDataLength(0);
    EXPECT_EQ(INVALID_CHAR, Describe(narrowC->Convert(value, guid).Get()));
    // The value still has the length of zero that was just refused, so NOTHING shows that null is
    // decided before the text is looked at, and the target becomes null.
    value.SetNull(true);
    EXPECT_EQ(NOTHING, Describe(narrowC->Convert(value, guid).Get()));
    EXPECT_TRUE(guid.IsNull());

    // Wide application text is in the driver manager's encoding.
    SqlData& wideSource = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF32_LE);
    AutoPtr<ISqlToSqlConverter> wide = MakeConverter(wideSource, guid);
    ICToSqlConverter* wideC = dynamic_cast<ICToSqlConverter*>(wide.Get());
    ASSERT_NE(nullptr, wideC);
    // The column is described as UTF-32 while these code units are UTF-16. The GUID is still read,
    // so the description of the source does not decide the encoding of application text.
    std::u16string wideText = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
    SqlCData wideValue(&cFactory, SQL_C_WCHAR);
    wideValue.SetDataPointer(wideText.data());
    wideValue.SetDataLength(static_cast<quarn_signed_native>(2 * wideText.size()));
    EXPECT_EQ(NOTHING, Describe(wideC->Convert(wideValue, guid).Get()));
    // The target was null from the step above; a good value must take that mark away.
    EXPECT_FALSE(guid.IsNull());
    EXPECT_EQ("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", ValueOf<TDWGuid>(guid).ToString());
}
}
