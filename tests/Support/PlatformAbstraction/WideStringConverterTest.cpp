// Tests of the pooled wide-string converter: its three roads, lengths and
// bounds, the cut of UTF-16 text, the ASCII helpers and the pools; and that
// quarn_wstring converts through it once the platform has started.
#include "Support/PlatformAbstraction/ICU/WideStringConverter.h"

#include "PlatformTestSupport.h"

#include "Support/PlatformAbstraction/quarn_wstring.h"

#include "siconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace Quarn::Support;
using platform_test::ErrorKeyOf;
using platform_test::Text;

namespace wide_string_converter_test
{
// Conversions run in both directions through a WideStringConverter, and the tests check the bytes,
// the returned lengths, the truncation flag and the pooled converter count. That count is how a
// test tells which road ran: it stays 0 for an encoding a kernel handled and rises once ICU was
// needed. The fixture gives each test a fresh converter, so counts start at zero, but they carry
// over between the calls inside one test, whose order therefore matters. The last test uses the
// platform's own converter instead.
typedef std::vector<unsigned char> Bytes;

class WideStringConverterTest : public ::testing::Test
{
protected:
    // Allocates eight bytes beyond in_room and fills everything with 0xEE, so that a write past
    // the room shows in the first extra byte. The returned bytes are clamped to the room because
    // the converter may report more than it wrote: with room 5 and result 7, five bytes come back
    // while out_result still receives 7.
    Bytes From(const std::u16string& in_text, EncodingType in_encoding, quarn_int32 in_room, bool& out_truncated,
               quarn_int32* out_result = nullptr)
    {
        Bytes target(static_cast<size_t>(in_room) + 8, 0xEE);
        const quarn_int32 result = m_converter.ConvertFromWString(
            in_text.data(), static_cast<quarn_int32>(in_text.size()), target.data(), in_room, in_encoding, out_truncated);
        if (out_result)
        {
            *out_result = result;
        }
        EXPECT_EQ(0xEE, target[static_cast<size_t>(in_room)]) << "wrote past the target";
        target.resize(static_cast<size_t>(std::max(0, std::min(result, in_room))));
        return target;
    }

    WideStringConverter m_converter;
};
}
using namespace wide_string_converter_test;

TEST_F(WideStringConverterTest, ToWStringRoads)
{
    // The string starts with text, so the null result below must come from the call and not from a
    // fresh object.
    quarn_wstring out(u"old");
    m_converter.ConvertToWString(nullptr, 4, ENC_UTF8, out);
    EXPECT_TRUE(out.IsNull());

    // An empty source that is not null gives an empty string, which stays distinct from the null
    // string above.
    m_converter.ConvertToWString("", 0, ENC_UTF8, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_EQ(0, out.GetLength());

    // Copy road: an odd last byte is not part of the string.
    const unsigned char utf16[] = {'h', 0, 'i', 0, 'x'};
    m_converter.ConvertToWString(utf16, 5, ENC_UTF16_LE, out);
    EXPECT_EQ(u"hi", Text(out));

    // Kernel road, lenient UTF-8, with QUARN_NTS.
    m_converter.ConvertToWString("a\xE2\x82\xAC\xC0\xAF", QUARN_NTS, ENC_UTF8, out);
    // E2 82 AC decodes to U+20AC. C0 AF is an overlong form, and its two bytes together become one
    // U+FFFD, not one each.
    EXPECT_EQ(u"a\u20AC\uFFFD", Text(out));

    // ibm-5348 goes through the cp1252 kernel.
    EXPECT_EQ(Quarn::SICONV_CP1252, WideStringConverter::GetSiconvId(ENC_IBM_5348));
    m_converter.ConvertToWString("\x80", 1, ENC_IBM_5348, out);
    EXPECT_EQ(u"\u20AC", Text(out));
    EXPECT_EQ(0u, m_converter.GetPooledConverterCount(ENC_IBM_5348));

    // An odd byte of UTF-16BE leaves the kernel to ICU, which substitutes.
    const unsigned char utf16be[] = {0, 'h', 0, 'i', 'x'};
    m_converter.ConvertToWString(utf16be, 5, ENC_UTF16_BE, out);
    // Four bytes make two units and the odd fifth adds one substitute, hence 3. Only the first two
    // units are compared.
    EXPECT_EQ(3, out.GetLength());
    EXPECT_EQ(u"hi", Text(out).substr(0, 2));

    // ICU road: Shift-JIS through a pooled converter.
    m_converter.ConvertToWString("\x82\xA0", 2, ENC_SJIS, out);
    EXPECT_EQ(u"\u3042", Text(out));
    EXPECT_EQ(1u, m_converter.GetPooledConverterCount(ENC_SJIS));
}

TEST_F(WideStringConverterTest, FromWStringUtf16CutsBeforeAHalfCharacter)
{
    bool truncated = false;
    quarn_int32 result = 0;
    // Five bytes hold two whole units, so four are written and the fifth is left alone. On this
    // road the result is the length written, not the length needed.
    EXPECT_EQ(Bytes({'a', 0, 'b', 0}), From(u"abc", ENC_UTF16_LE, 5, truncated, &result));
    EXPECT_EQ(4, result);
    EXPECT_TRUE(truncated);

    // The cut would fall inside the pair: the lead goes too.
    EXPECT_EQ(Bytes({'a', 0}), From(u"a\U0001F600", ENC_UTF16_LE, 4, truncated, &result));
    // The text needs 2 + 4 = 6 bytes. Room 4 would take 'a' and the lead surrogate, so the cut
    // moves back to 2.
    EXPECT_EQ(2, result);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(6u, From(u"a\U0001F600", ENC_UTF16_LE, 6, truncated).size());
    EXPECT_FALSE(truncated);

    // The temporary Bytes(4) lives until the end of the full expression, so its data stays valid
    // during the call.
    EXPECT_EQ(0, m_converter.ConvertFromWString(nullptr, 3, Bytes(4).data(), 4, ENC_UTF8, truncated));
    EXPECT_FALSE(truncated);
}

TEST_F(WideStringConverterTest, FromWStringKernelAndIcuRoads)
{
    // Starts as true, so that the false below proves the call clears the flag.
    bool truncated = true;
    // Six bytes are the kernel's bound for two units at three bytes each, although only four get
    // written.
    EXPECT_EQ(Bytes({'a', 0xE2, 0x82, 0xAC}), From(u"a\u20AC", ENC_UTF8, 6, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0u, m_converter.GetPooledConverterCount(ENC_UTF8));

    // Below the kernel's bound the ICU road runs: truncated, and the result
    // is the length the whole text needs.
    quarn_int32 result = 0;
    // Three units have a bound of 9, above the room of 5. The text itself needs 1 + 3 + 3 = 7
    // bytes, which is the result reported.
    const Bytes cut = From(u"a\u20AC\u20AC", ENC_UTF8, 5, truncated, &result);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(7, result);
    // The second U+20AC has only one byte of room left, so just the four bytes before it are
    // compared.
    EXPECT_EQ(Bytes({'a', 0xE2, 0x82, 0xAC}), Bytes(cut.begin(), cut.begin() + 4));
    EXPECT_EQ(1u, m_converter.GetPooledConverterCount(ENC_UTF8));

    // The converter went back reset: the next use is not disturbed.
    EXPECT_EQ(Bytes({0x82, 0xA0}), From(u"\u3042", ENC_SJIS, 2, truncated));
    EXPECT_FALSE(truncated);
    // Room 5 fits the text exactly but is below the bound of 9, so this goes through ICU again, on
    // the pooled UTF-8 converter that the cut conversion used.
    EXPECT_EQ(Bytes({'x', 'y', 0xE2, 0x82, 0xAC}), From(u"xy\u20AC", ENC_UTF8, 5, truncated));
    EXPECT_FALSE(truncated);
}

TEST_F(WideStringConverterTest, LengthsAndBounds)
{
    const std::u16string ten(10, u'x');
    // These bounds are units times the widest form of one unit, without looking at the text: ten
    // ASCII letters still give 30 for UTF-8.
    EXPECT_EQ(30, m_converter.GetUpperBoundLengthAsEncoding(ten.data(), 10, ENC_UTF8));
    EXPECT_EQ(40, m_converter.GetUpperBoundLengthAsEncoding(ten.data(), 10, ENC_UTF32_LE));
    EXPECT_EQ(10, m_converter.GetUpperBoundLengthAsEncoding(ten.data(), 10, ENC_LATIN1));
    EXPECT_EQ(20, m_converter.GetUpperBoundLengthAsEncoding(ten.data(), 10, ENC_UTF16_LE));
    // No transcoder id: the exact length through ICU.
    const std::u16string kana(10, u'\u3042');
    EXPECT_EQ(20, m_converter.GetUpperBoundLengthAsEncoding(kana.data(), 10, ENC_SJIS));
    EXPECT_EQ(0, m_converter.GetUpperBoundLengthAsEncoding(nullptr, 10, ENC_SJIS));

    EXPECT_EQ(4, m_converter.GetLengthAsEncoding(quarn_wstring(u"a\u20AC"), ENC_UTF8));
    EXPECT_EQ(4, m_converter.GetLengthAsEncoding(quarn_wstring(u"ab"), ENC_UTF16_LE));
    EXPECT_EQ(0, m_converter.GetLengthAsEncoding(quarn_wstring(), ENC_UTF8));

    // 2^30 units times 3 exceeds a 32-bit signed length. The buffer holds only ten units, so the
    // refusal has to come before the text is read.
    EXPECT_EQ("NumberCastError", ErrorKeyOf([&] { m_converter.GetUpperBoundLengthAsEncoding(ten.data(), 1 << 30, ENC_UTF8); }));
    bool truncated = false;
    EXPECT_EQ("NumberCastError",
              ErrorKeyOf([&] { m_converter.ConvertFromWString(ten.data(), -1, Bytes(4).data(), 4, ENC_UTF8, truncated); }));
}

TEST_F(WideStringConverterTest, EncodingIcuCannotOpen)
{
    quarn_wstring out;
    // The td_* converters need data files the system does not carry.
    EXPECT_EQ("ICUCreateUConverterErr", ErrorKeyOf([&] { m_converter.ConvertToWString("ab", 2, ENC_TD_EBCDIC, out); }));
}

TEST_F(WideStringConverterTest, AsciiHelpers)
{
    unsigned char target[6];
    std::memset(target, 0xEE, sizeof(target));
    // Two characters and the terminator take two bytes each, which fills the six bytes exactly.
    EXPECT_TRUE(m_converter.ConvertFromASCIIString("ab", 2, target, 6, ENC_UTF16_BE, true));
    EXPECT_EQ(Bytes({0, 'a', 0, 'b', 0, 0}), Bytes(target, target + 6));

    std::memset(target, 0xEE, sizeof(target));
    // One byte short, the call fails and zeroes the five bytes it was given, leaving no partial
    // text; the sixth keeps its fill.
    EXPECT_FALSE(m_converter.ConvertFromASCIIString("ab", 2, target, 5, ENC_UTF16_BE, true));
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0xEE}), Bytes(target, target + 6));

    unsigned char wide[8];
    EXPECT_TRUE(m_converter.ConvertFromASCIIString("a", 1, wide, 8, ENC_UTF32_LE, true));
    EXPECT_EQ(Bytes({'a', 0, 0, 0, 0, 0, 0, 0}), Bytes(wide, wide + 8));
    // A length of -1 is accepted here, whereas ConvertFromWString throws on it.
    EXPECT_TRUE(m_converter.ConvertFromASCIIString("a", -1, wide, 8, ENC_UTF32_LE, true));

    const unsigned char units[] = {0x61, 0x00, 0xAC, 0x20};
    char narrow[4] = {'x', 'x', 'x', 'x'};
    // U+20AC is not ASCII, so the call returns false, yet it still writes the low byte of each
    // unit (0x61, 0xAC) and a terminator.
    EXPECT_FALSE(m_converter.ConvertToASCIIString(units, 4, ENC_UTF16_LE, narrow, 4));
    EXPECT_EQ(std::string("a\xAC", 2), std::string(narrow, 2));
    EXPECT_EQ('\0', narrow[2]);
    EXPECT_FALSE(m_converter.ConvertToASCIIString(units, 4, ENC_UTF16_LE, narrow, 2));
    EXPECT_TRUE(m_converter.ConvertToASCIIString("hi", 2, ENC_UTF8, narrow, 3));
    EXPECT_STREQ("hi", narrow);
}

TEST_F(WideStringConverterTest, PoolsGrowToTheLargestUseAtOnce)
{
    {
        // Both holders are alive together, so the pool cannot serve the second with the first
        // one's converter and has to open another.
        WideStringConverter::AutoPoolConverter first(ENC_SJIS, m_converter.GetPools());
        WideStringConverter::AutoPoolConverter second(ENC_SJIS, m_converter.GetPools());
        EXPECT_NE(first.Get(), second.Get());
    }
    EXPECT_EQ(2u, m_converter.GetPooledConverterCount(ENC_SJIS));

    // Many threads converting at once: right answers, and no more converters
    // than threads.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // A failed ASSERT only leaves this lambda, ending its own thread's loop. The joins below
        // keep the fixture alive while threads use it.
        threads.emplace_back([this] {
            for (int i = 0; i < 200; ++i)
            {
                quarn_wstring out;
                m_converter.ConvertToWString("\x82\xA0", 2, ENC_SJIS, out);
                bool truncated = true;
                char bytes[4];
                const quarn_int32 length =
                    m_converter.ConvertFromWString(out, bytes, sizeof(bytes), ENC_SJIS, truncated);
                ASSERT_EQ(u"\u3042", Text(out));
                ASSERT_EQ(2, length);
                ASSERT_FALSE(truncated);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Each thread holds at most one converter at a time, which caps the count at 8; the two from
    // the block above remain, which sets the floor.
    EXPECT_LE(m_converter.GetPooledConverterCount(ENC_SJIS), 8u);
    EXPECT_GE(m_converter.GetPooledConverterCount(ENC_SJIS), 2u);
}

TEST(WideStringThroughPlatformTest, ConvertsThroughThePooledConverters)
{
    // Declared first so that it is destroyed last, after the strings that convert through the
    // platform.
    platform_test::PlatformScope platform;
    WideStringConverter* converter = static_cast<WideStringConverter*>(Platform::GetPlatform()->GetWStringConverter());
    ASSERT_EQ(0u, converter->GetPooledConverterCount(ENC_SJIS));
    const quarn_wstring kana("\x82\xA0\x82\xA2", 4, ENC_SJIS);
    EXPECT_EQ(u"\u3042\u3044", Text(kana));
    EXPECT_EQ(1u, converter->GetPooledConverterCount(ENC_SJIS));
    EXPECT_EQ(std::string("\x82\xA0\x82\xA2"), kana.GetAsAnsiString(ENC_SJIS));
    // The way back reuses the converter opened for the way in, so the count stays 1.
    EXPECT_EQ(1u, converter->GetPooledConverterCount(ENC_SJIS));
    // The kernel roads: lenient UTF-8 in, cp1252 out.
    EXPECT_EQ(u"\uFFFDa", Text(quarn_wstring("\xF4\x90\x80\x80" "a", 5, ENC_UTF8)));
    EXPECT_EQ(std::string("a\x80"), quarn_wstring(u"a\u20AC").GetAsAnsiString(ENC_CP1252));
    // Latin-1 has no euro sign, so the substitute 0x1A appears where cp1252 gave 0x80.
    EXPECT_EQ(std::string("a\x1A"), quarn_wstring(u"a\u20AC").GetAsAnsiString(ENC_LATIN1));
}
