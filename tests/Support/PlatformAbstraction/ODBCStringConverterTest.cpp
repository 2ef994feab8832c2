// Tests of the ODBC string converter: the length and truncation rules of
// SQLWCHAR targets in UTF-16, UTF-8 and UTF-32 driver-manager encodings, the
// decoding of SQLCHAR and SQLWCHAR buffers, and the refusals.
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/ODBCStringConverter.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Quarn::Support;
using platform_test::ErrorKeyOf;
using platform_test::PlatformScope;
using platform_test::Text;

namespace odbc_string_converter_test
{
typedef std::vector<unsigned char> Bytes;

// A converter built for a driver-manager encoding, with the platform started
// for its decoding side.
class ODBCConverterFixture
{
public:
    explicit ODBCConverterFixture(EncodingType in_encoding) : m_platform(in_encoding), m_converter(new ODBCStringConverter()) {}

    // Encodes into a buffer of in_length (units or bytes); out_bytes gets
    // the whole buffer.
    quarn_int32 Encode(const quarn_wstring& in_text, quarn_int32 in_length, bool in_inBytes, bool& out_truncated,
                       Bytes& out_bytes, quarn_size_t in_bufferBytes = 64)
    {
        out_bytes.assign(in_bufferBytes, 0xEE);
        return m_converter->ConvertWStringToSQLWCHARString(in_text, out_bytes.data(), in_length, in_inBytes, out_truncated);
    }

    PlatformScope m_platform;
    AutoPtr<ODBCStringConverter> m_converter;
};

Bytes Utf16(const std::u16string& in_text, bool in_nul = true)
{
    Bytes bytes;
    for (char16_t unit : in_text)
    {
        bytes.push_back(static_cast<unsigned char>(unit));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    if (in_nul)
    {
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

Bytes Head(const Bytes& in_bytes, quarn_size_t in_count)
{
    return Bytes(in_bytes.begin(), in_bytes.begin() + static_cast<std::ptrdiff_t>(in_count));
}
}
using namespace odbc_string_converter_test;

TEST(ODBCStringConverterTest, Utf16TargetsFillEveryUnitBeforeTheTerminator)
{
    ODBCConverterFixture f(ENC_UTF16_LE);
    bool truncated = false;
    Bytes out;

    EXPECT_EQ(0, f.Encode(quarn_wstring(u"abc"), 0, false, truncated, out));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(Bytes(64, 0xEE), out);
    EXPECT_EQ(0, f.Encode(quarn_wstring(), 0, false, truncated, out));
    EXPECT_TRUE(truncated);

    EXPECT_EQ(3, f.Encode(quarn_wstring(u"abc"), 4, false, truncated, out));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(Utf16(u"abc"), Head(out, 8));

    EXPECT_EQ(2, f.Encode(quarn_wstring(u"abc"), 3, false, truncated, out));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(Utf16(u"ab"), Head(out, 6));
    EXPECT_EQ(0xEE, out[6]);

    // A pair that does not fit before the terminator gives its lead: the
    // application counts units, and reads the trail from the next piece.
    EXPECT_EQ(2, f.Encode(quarn_wstring(u"a\U0001F600"), 3, false, truncated, out));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(Bytes({'a', 0, 0x3D, 0xD8, 0, 0}), Head(out, 6));
    EXPECT_EQ(0xEE, out[6]);
    EXPECT_EQ(1, f.Encode(quarn_wstring(u"\U0001F600"), 2, false, truncated, out));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(Bytes({0x3D, 0xD8, 0, 0}), Head(out, 4));
    // A length in bytes holds whole units only.
    EXPECT_EQ(4, f.Encode(quarn_wstring(u"a\U0001F600"), 7, true, truncated, out));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(Bytes({'a', 0, 0x3D, 0xD8, 0, 0, 0xEE}), Head(out, 7));
    EXPECT_EQ(8, f.Encode(quarn_wstring(u"a\U0001F600b"), 64, true, truncated, out));
    EXPECT_FALSE(truncated);

    // The null string writes only the terminator; a length in bytes too small
    // for one code unit writes nothing.
    EXPECT_EQ(0, f.Encode(quarn_wstring(), 4, false, truncated, out));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(Bytes({0, 0, 0xEE}), Head(out, 3));
    EXPECT_EQ(0, f.Encode(quarn_wstring(u"a"), 1, true, truncated, out));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0xEE, out[0]);
}

TEST(ODBCStringConverterTest, LongTextCutEverywhereMatchesThePrefix)
{
    ODBCConverterFixture f(ENC_UTF16_LE);
    std::u16string text;
    for (int i = 0; i < 40; ++i)
    {
        text += (i % 3) ? u"x" : u"\U0001F600";
    }
    for (quarn_int32 units = 1; units <= 70; ++units)
    {
        bool truncated = false;
        Bytes out;
        const quarn_int32 written = f.Encode(quarn_wstring(text), units, false, truncated, out, 200);
        // Every unit before the terminator is filled, a pair split or not.
        ASSERT_EQ(std::min<quarn_int32>(units - 1, static_cast<quarn_int32>(text.size())), written) << units;
        std::u16string expected = text.substr(0, static_cast<quarn_size_t>(written));
        EXPECT_EQ(Utf16(expected), Head(out, 2 * static_cast<quarn_size_t>(written) + 2)) << units;
        EXPECT_EQ(truncated, written < static_cast<quarn_int32>(text.size())) << units;
        // What stays after a truncation must not reach the next conversion.
        EXPECT_EQ(2, f.Encode(quarn_wstring(u"ok"), 8, false, truncated, out));
        EXPECT_EQ(Utf16(u"ok"), Head(out, 6));
    }
    // Lengths in bytes, odd ones included: whole units before the terminator.
    for (quarn_int32 bytes = 2; bytes <= 141; ++bytes)
    {
        bool truncated = false;
        Bytes out;
        const quarn_int32 written = f.Encode(quarn_wstring(text), bytes, true, truncated, out, 200);
        const quarn_int32 units = std::min<quarn_int32>(bytes / 2 - 1, static_cast<quarn_int32>(text.size()));
        ASSERT_EQ(2 * units, written) << bytes;
        EXPECT_EQ(Utf16(text.substr(0, static_cast<quarn_size_t>(units))), Head(out, 2 * static_cast<quarn_size_t>(units) + 2))
            << bytes;
    }
}

TEST(ODBCStringConverterTest, Utf8AndUtf32Targets)
{
    {
        ODBCConverterFixture f(ENC_UTF8);
        bool truncated = false;
        Bytes out;
        // A three-byte character is written whole or not at all.
        EXPECT_EQ(1, f.Encode(quarn_wstring(u"a\u20AC"), 4, true, truncated, out));
        EXPECT_TRUE(truncated);
        EXPECT_EQ(Bytes({'a', 0, 0}), Head(out, 3));
        // A name has no next piece: a buffer no whole character fits gets
        // the terminator alone, not a lead byte.
        EXPECT_EQ(0, f.Encode(quarn_wstring(u"\u20AC"), 3, true, truncated, out));
        EXPECT_TRUE(truncated);
        EXPECT_EQ(0, out[0]);
        EXPECT_EQ(0xEE, out[3]);
        EXPECT_EQ(4, f.Encode(quarn_wstring(u"a\u20AC"), 5, true, truncated, out));
        EXPECT_FALSE(truncated);
        EXPECT_EQ(Bytes({'a', 0xE2, 0x82, 0xAC, 0}), Head(out, 5));
        EXPECT_EQ(4, f.m_converter->GetLengthAsSQLWCHARString(quarn_wstring(u"a\u20AC"), true));
        EXPECT_EQ(ENC_UTF8, f.m_converter->GetEncoding());
    }
    {
        ODBCConverterFixture f(ENC_UTF32_LE);
        bool truncated = false;
        Bytes out;
        // Five code units are 20 bytes.
        EXPECT_EQ(4, f.Encode(quarn_wstring(u"abcdef"), 5, false, truncated, out));
        EXPECT_TRUE(truncated);
        EXPECT_EQ(Bytes({'d', 0, 0, 0, 0, 0, 0, 0}), Bytes(out.begin() + 12, out.begin() + 20));
        EXPECT_EQ(0xEE, out[20]);
        EXPECT_EQ(2, f.m_converter->GetLengthAsSQLWCHARString(quarn_wstring(u"\U0001F600b"), false));

        quarn_wstring decoded;
        const unsigned char utf32[] = {'a', 0, 0, 0, 0, 0xF6, 0x01, 0, 'c', 0, 0, 0};
        f.m_converter->ConvertSQLWCHARCharsToWString(utf32, 3, false, decoded, false);
        EXPECT_EQ(u"a\U0001F600c", Text(decoded));
        EXPECT_EQ("StrByteAlignErr",
                  ErrorKeyOf([&] { f.m_converter->ConvertSQLWCHARCharsToWString(utf32, 6, true, decoded, false); }));
    }
}

TEST(ODBCStringConverterTest, DecodesApplicationBuffers)
{
    ODBCConverterFixture f(ENC_UTF16_LE);
    quarn_wstring out(u"old");
    f.m_converter->ConvertSQLCHARCharsToWString(nullptr, 3, true, out);
    EXPECT_TRUE(out.IsNull());
    f.m_converter->ConvertSQLCHARCharsToWString("abc", 0, true, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_EQ(0, out.GetLength());
    f.m_converter->ConvertSQLCHARCharsToWString("abc", QUARN_NTS, false, out);
    EXPECT_EQ(u"abc", Text(out));
    f.m_converter->ConvertSQLCHARCharsToWString("\xE9", ENC_LATIN1, 1, true, out);
    EXPECT_EQ(u"\u00E9", Text(out));

    const Bytes units = Utf16(std::u16string(u"ab\0c", 4), false);
    f.m_converter->ConvertSQLWCHARCharsToWString(units.data(), 4, false, out, false);
    EXPECT_EQ(u"ab", Text(out));
    f.m_converter->ConvertSQLWCHARCharsToWString(units.data(), 4, false, out, true);
    EXPECT_EQ(std::u16string(u"ab\0c", 4), Text(out));
    const Bytes terminated = Utf16(u"xyz");
    f.m_converter->ConvertSQLWCHARCharsToWString(terminated.data(), QUARN_NTS, false, out, false);
    EXPECT_EQ(u"xyz", Text(out));
    EXPECT_EQ(6, f.m_converter->GetSQLWCHARStringLength(terminated.data()));
    EXPECT_EQ("StrByteAlignErr",
              ErrorKeyOf([&] { f.m_converter->ConvertSQLWCHARCharsToWString(units.data(), 3, true, out, false); }));

    EXPECT_EQ(16, f.m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("abc", QUARN_NTS, true, true));
    EXPECT_EQ(6, f.m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("abc", 3, false, false));
    EXPECT_EQ("InvalidNullParam",
              ErrorKeyOf([&] { f.m_converter->GetSQLCHARToSQLWCHARMaxBufferLength(nullptr, 3, true, true); }));
}

TEST(ODBCStringConverterTest, NegativeLengthsAreRefused)
{
    ODBCConverterFixture f(ENC_UTF16_LE);
    quarn_wstring out;
    bool truncated = false;
    Bytes buffer = Utf16(u"old text");
    DiagState state = DIAG_INVALID;
    // An output buffer has no terminator to measure: SQL_NTS is refused like
    // any negative length, and the buffer is left alone.
    for (quarn_int32 length : {QUARN_NTS, -1, -7})
    {
        EXPECT_EQ("InvalidStrOrBuffLen", ErrorKeyOf([&] {
                      f.m_converter->ConvertWStringToSQLWCHARString(quarn_wstring(u"a"), buffer.data(), length, false, truncated);
                  }, &state));
        EXPECT_EQ(DIAG_INVALID_STR_OR_BUFFER_LENGTH, state);
    }
    EXPECT_EQ(Utf16(u"old text"), buffer);
    EXPECT_EQ("InvalidStrOrBuffLen",
              ErrorKeyOf([&] { f.m_converter->ConvertSQLCHARCharsToWString("a", -2, true, out); }, &state));
    EXPECT_EQ(DIAG_INVALID_STR_OR_BUFFER_LENGTH, state);
    EXPECT_EQ("InvalidStrOrBuffLen",
              ErrorKeyOf([&] { f.m_converter->ConvertSQLWCHARCharsToWString(buffer.data(), -1, false, out, false); }));
    EXPECT_EQ("InvalidStrOrBuffLen",
              ErrorKeyOf([&] { f.m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("a", -5, true, true); }));
}

TEST(ODBCStringConverterTest, PlatformBuildsItWithTheEncodingOfStartUp)
{
    // The start-up sets the driver-manager encoding after the platform has
    // started; the converter made on first demand must have it.
    PlatformScope platform(ENC_UTF32_LE);
    Platform* started = Platform::GetPlatform();
    IODBCStringConverter* converter = started->GetODBCStringConverter();
    EXPECT_EQ(converter, started->GetODBCStringConverter());
    EXPECT_EQ(ENC_UTF32_LE, static_cast<ODBCStringConverter*>(converter)->GetEncoding());
    bool truncated = false;
    Bytes out(16, 0xEE);
    EXPECT_EQ(8, converter->ConvertWStringToSQLWCHARString(quarn_wstring(u"ab"), out.data(), 16, true, truncated));
    EXPECT_EQ(Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0, 0}), Head(out, 12));
}
