// Character data into C CHAR and C WCHAR: the choice among the unchanged
// copy, the tools transcoders and the general transcoder; the cut at a
// character boundary (never inside a UTF-8 sequence or a surrogate pair);
// the exact length of a cut text on every path; and the narrowing of wide
// text for the parsers.
#include "SqlToCTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/Conversions/QrvSqlToCConverter.h"
#include "Support/quarn_pow.h"

#include <string>
#include <typeinfo>

namespace sql_char_to_char_test
{
using namespace sql_to_c_test;

// Fixture that runs one text conversion at a time and reads back the raw result. MakeTextConverter
// builds a source, a target over m_buffer and the matching converter; ConvertText also runs the
// converter and gathers bytes, length and posted record. Tests that need to change the source or
// target between those two steps call MakeTextConverter themselves and go through m_lastSource and
// m_lastTarget. The buffer is shared, so a later conversion overwrites what an earlier one left
// there.
class CharToCharTest : public ConverterFixture
{
protected:
    // Converts the bytes of a VARCHAR value in the source encoding into a
    // CHAR (or WCHAR, by the target encoding's width) buffer of the capacity.
    struct Result
    {
        // The bytes from the start of the buffer to the first untouched marker, so the terminator
        // is part of them: "ABC" cut into four bytes reads back as four bytes, not three.
        std::string bytes;
        // The length the target reports, in bytes. After a cut it is the size of the whole text,
        // so it can exceed the size of bytes.
        SQLLEN length;
        Posted posted;
    };

    // Builds the pieces without converting. Tests that look only at which converter is chosen
    // leave in_text empty.
    AutoPtr<ISqlToCConverter> MakeTextConverter(EncodingType in_source, EncodingType in_target,
                                                quarn_uint32 in_capacity, const std::string& in_text = "")
    {
        // The size is passed along with the pointer because UTF-16 and UTF-32 texts hold zero
        // bytes; "a" in UTF-16LE is 61 00 and would end early if it were measured as a C string.
        SqlData& source = MakeSource(SQL_VARCHAR, in_text.data(), static_cast<quarn_uint32>(in_text.size()), in_source);
        // Only the target's unit width decides the C type: UTF-8 and CP1252 have one-byte units
        // and give SQL_C_CHAR, while UTF-16 and UTF-32 have two-byte and four-byte units and both
        // give SQL_C_WCHAR.
        const quarn_int16 cType = (EncodingInfo::GetNumBytesInCodeUnit(in_target) > 1) ? SQL_C_WCHAR : SQL_C_CHAR;
        SqlCData& target = MakeTarget(cType, m_buffer, in_capacity, in_target);
        // These pointers follow the latest call. A test that makes a second converter must use
        // them with that one, not with the first.
        m_lastSource = &source;
        m_lastTarget = &target;
        return MakeConverter(source, target);
    }

    // Converts in_text into a buffer of in_capacity bytes, terminator included, and returns copies
    // of the outcome, so the Result stays valid when the buffer is used again.
    Result ConvertText(EncodingType in_source, EncodingType in_target, const std::string& in_text,
                       quarn_uint32 in_capacity)
    {
        AutoPtr<ISqlToCConverter> converter = MakeTextConverter(in_source, in_target, in_capacity, in_text);
        // The fill has to come before the conversion: the scan below finds the end of the output
        // by looking for the first byte that still holds 0xEE. It covers the whole buffer, so
        // bytes written past the stated capacity show up in the result too.
        std::memset(m_buffer, 0xEE, sizeof(m_buffer));
        Result result;
        result.posted = Convert(*converter, *m_lastSource, *m_lastTarget);
        result.length = m_lastTarget->GetConvertedLength();
        quarn_size_t written = 0;
        // Stops at the first marker byte, or at the end of the buffer if no marker is left. An
        // expected output must therefore not contain 0xEE itself, because the scan would take it
        // for the end.
        while ((written < sizeof(m_buffer)) && (0xEE != m_buffer[written]))
        {
            ++written;
        }
        // Assigned with a count, because the output holds zero bytes in its terminator and in wide
        // text.
        result.bytes.assign(reinterpret_cast<const char*>(m_buffer), written);
        return result;
    }

    // Larger than the capacities the tests state (64 at most), so marker bytes remain behind the
    // area a converter may fill.
    unsigned char m_buffer[256];
    SqlData* m_lastSource = nullptr;
    SqlCData* m_lastTarget = nullptr;
};

// Tells whether the converter is the QrvSqlToCConverter instance for functor F. The pointer form
// of dynamic_cast gives null for another type and for a null converter, so both answer false
// instead of throwing.
template <typename F>
bool Holds(const AutoPtr<ISqlToCConverter>& in_converter)
{
    return nullptr != dynamic_cast<QrvSqlToCConverter<F>*>(in_converter.Get());
}

// Makes a converter for each encoding pair and sorts it by its dynamic type. No text is converted
// here.
TEST_F(CharToCharTest, TheEncodingsChooseTheConverter)
{
    struct Case
    {
        EncodingType source;
        EncodingType target;
        int kind; // 1, 2, 4: unchanged copy of that width; 8 tools transcoder; 9 general transcoder
    } cases[] = {
        { ENC_UTF16_LE, ENC_UTF16_LE, 2 }, { ENC_UTF32_BE, ENC_UTF32_BE, 4 }, { ENC_UTF8, ENC_UTF8, 1 },
        { ENC_CP1252, ENC_IBM_5348, 1 },   { ENC_IBM_5348, ENC_CP1252, 1 },   { ENC_US_ASCII, ENC_UTF8, 1 },
        { ENC_US_ASCII, ENC_LATIN1, 1 },   { ENC_US_ASCII, ENC_CESU8, 1 },    { ENC_US_ASCII, ENC_CP1253, 9 },
        { ENC_US_ASCII, ENC_UTF16_LE, 9 }, { ENC_CP1252, ENC_UTF32_LE, 9 },   { ENC_UTF8, ENC_UTF16_LE, 8 },
        { ENC_LATIN1, ENC_UTF32_BE, 8 },   { ENC_UTF16_BE, ENC_IBM_5348, 8 }, { ENC_LATIN1, ENC_CP1252, 8 },
        { ENC_CP1252, ENC_LATIN1, 8 },     { ENC_UTF16_LE, ENC_UTF32_LE, 9 }, { ENC_UTF16_LE, ENC_UTF16_BE, 9 },
    };
    for (const Case& c : cases)
    {
        const AutoPtr<ISqlToCConverter> converter = MakeTextConverter(c.source, c.target, 16);
        // Stays 0 if no converter was made, which matches no row. Kind 8 is what remains when the
        // converter exists but is none of the named functors, so it is found by elimination; the
        // check after the loop pins the exact type for one such pair.
        int kind = 0;
        if (Holds<CharToCharIdentEncCvtFunctor<1>>(converter))
            kind = 1;
        else if (Holds<CharToCharIdentEncCvtFunctor<2>>(converter))
            kind = 2;
        else if (Holds<CharToCharIdentEncCvtFunctor<4>>(converter))
            kind = 4;
        else if (Holds<CharToFromWCharCvtFunctor>(converter))
            kind = 9;
        else if (nullptr != converter.Get())
            kind = 8;
        EXPECT_EQ(c.kind, kind) << c.source << " -> " << c.target;
    }
    // The extra parentheses keep the comma between the two template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((Holds<OptimizedSqlToCEncodingConverter<ENC_UTF8, ENC_UTF16_LE>>(
        MakeTextConverter(ENC_UTF8, ENC_UTF16_LE, 16))));

    SqlTypeMetadataFactory factory(ENC_UTF8, ENC_UTF16_LE);
    Quarn::Support::AutoPtr<SqlTypeMetadata> source(factory.CreateNewSqlTypeMetadata(SQL_VARCHAR));
    SqlCTypeMetadataFactory cFactory;
    Quarn::Support::AutoPtr<SqlCTypeMetadata> target(cFactory.CreateNewSqlCTypeMetadata(SQL_C_CHAR));
    // The factory answers null for pairs it does not serve. The three here belong to other routes:
    // UTF-32LE to UTF-8 to the general transcoder, the other two to the unchanged copy.
    EXPECT_TRUE(CreateOptimizedEncodingConverter(ENC_UTF32_LE, ENC_UTF8, *source, *target).IsNull());
    EXPECT_TRUE(CreateOptimizedEncodingConverter(ENC_CP1252, ENC_IBM_5348, *source, *target).IsNull());
    EXPECT_TRUE(CreateOptimizedEncodingConverter(ENC_US_ASCII, ENC_UTF8, *source, *target).IsNull());
    EXPECT_TRUE(AsciiCompatibleEncodings[ENC_IBM_5354]);
    EXPECT_FALSE(AsciiCompatibleEncodings[ENC_KOI8_R]);
    int flagged = 0;
    for (const bool entry : AsciiCompatibleEncodings)
    {
        flagged += entry ? 1 : 0;
    }
    // Pins the number of flagged encodings, so a flag changed anywhere in the table is noticed
    // even if the two entries above keep theirs. Flagging one more encoding means raising this
    // count.
    EXPECT_EQ(59, flagged);
}

// Source and target encoding are the same in each row, so the bytes pass through as they are and
// only the cut and the terminator are in question.
TEST_F(CharToCharTest, UnchangedCopyCutsOnWholeCharacters)
{
    // The terminator takes one whole unit of the capacity. UTF-16LE text in 7 bytes has room for
    // three units, so two letters and a two-byte terminator are written and the seventh byte stays
    // untouched. With capacity 0 not even the terminator fits, so an empty text is reported as cut
    // too.
    struct Case
    {
        EncodingType encoding;
        std::string text;
        quarn_uint32 capacity;
        // In the CESU-8 row, capacity 6 leaves 5 bytes for text. "a" and the first three-byte half
        // of the pair would fit in 4, but the pair counts as one character of 6 bytes, so only "a"
        // is kept.
        std::string written;
        Posted posted;
    } cases[] = {
        { ENC_UTF8, "ABCDEF", 4, std::string("ABC\0", 4), TEXT_CUT },
        { ENC_UTF8, "", 1, std::string("\0", 1), NOTHING },
        { ENC_UTF8, "", 0, "", TEXT_CUT },
        { ENC_UTF16_LE, std::string("a\0b\0c\0d\0", 8), 7, std::string("a\0b\0\0\0", 6), TEXT_CUT },
        // A letter that does not fit whole is left out after others; alone,
        // it gives its first byte, so that no buffer comes back empty.
        { ENC_UTF8, "\xC3\xA9", 2, std::string("\xC3\0", 2), TEXT_CUT },
        { ENC_UTF8, "a\xE2\x82\xAC", 4, std::string("a\0", 2), TEXT_CUT },
        { ENC_UTF8, "a\xE2\x82\xAC", 5, std::string("a\xE2\x82\xAC\0", 5), NOTHING },
        // A wide buffer is filled to its last unit: a pair may split.
        { ENC_UTF16_LE, std::string("a\0\x3D\xD8\x00\xDE", 6), 6, std::string("a\0\x3D\xD8\0\0", 6), TEXT_CUT },
        { ENC_UTF16_BE, std::string("\0a\xD8\x3D\xDE\x00", 6), 6, std::string("\0a\xD8\x3D\0\0", 6), TEXT_CUT },
        { ENC_UTF16_LE, std::string("\x3D\xD8\x00\xDE", 4), 5, std::string("\x3D\xD8\0\0", 4), TEXT_CUT },
        { ENC_CESU8, "a\xED\xA0\xBD\xED\xB8\x80", 6, std::string("a\0", 2), TEXT_CUT },
    };
    for (const Case& c : cases)
    {
        const Result result = ConvertText(c.encoding, c.encoding, c.text, c.capacity);
        EXPECT_EQ(c.written, result.bytes) << c.encoding << " " << c.capacity;
        // The encoding does not change, so the full length is the source size, whether or not the
        // text was cut.
        EXPECT_EQ(static_cast<SQLLEN>(c.text.size()), result.length);
        EXPECT_EQ(c.posted, result.posted) << c.encoding << " " << c.capacity;
    }
}

// Here the encodings differ, so the reported length has to be that of the converted text and
// cannot be taken from the source size.
TEST_F(CharToCharTest, TranscodersFillTheBufferAndGiveTheFullLength)
{
    struct Case
    {
        EncodingType source;
        EncodingType target;
        std::string text;
        // In bytes, and only whole units are used. "AB" into UTF-16LE with capacity 5 has room for
        // two units: "A" and the terminator. With capacity 1 no unit fits and nothing is written,
        // yet the length is still 4.
        quarn_uint32 capacity;
        // A character the target lacks becomes 0x1A: the euro sign does so in Latin-1 but is 0x80
        // in CP1252. Malformed input becomes U+FFFD and conversion goes on: C3 28 in UTF-8 gives
        // U+FFFD and then "(", and a lone lead surrogate gives EF BF BD.
        std::string written;
        // Size of the whole converted text in bytes, without the terminator. In the last row the
        // first character takes a surrogate pair (4 bytes) and "a" takes 2, so 6 is expected
        // although only the lead surrogate was written.
        SQLLEN length;
        Posted posted;
    } cases[] = {
        { ENC_LATIN1, ENC_UTF8, "\xE9", 16, std::string("\xC3\xA9\0", 3), 2, NOTHING },
        { ENC_LATIN1, ENC_UTF8, "\xE9\xE9", 4, std::string("\xC3\xA9\0", 3), 4, TEXT_CUT },
        { ENC_LATIN1, ENC_UTF16_LE, "AB", 5, std::string("A\0\0\0", 4), 4, TEXT_CUT },
        { ENC_LATIN1, ENC_UTF16_LE, "AB", 1, "", 4, TEXT_CUT },
        { ENC_UTF16_LE, ENC_LATIN1, std::string("\xAC\x20", 2), 16, std::string("\x1A\0", 2), 1, NOTHING },
        { ENC_UTF16_LE, ENC_CP1252, std::string("\xAC\x20", 2), 16, std::string("\x80\0", 2), 1, NOTHING },
        { ENC_UTF16_LE, ENC_UTF8, std::string("\x3D\xD8\x00\xDE", 4), 16, std::string("\xF0\x9F\x98\x80\0", 5), 4,
          NOTHING },
        { ENC_UTF16_LE, ENC_UTF8, std::string("\x00\xD8\x41\x00", 4), 16, std::string("\xEF\xBF\xBD\x41\0", 5), 4,
          NOTHING },
        { ENC_UTF8, ENC_UTF16_LE, "\xC3\x28", 16, std::string("\xFD\xFF\x28\0\0\0", 6), 4, NOTHING },
        { ENC_CP1252, ENC_UTF8, "\x81", 16, std::string("\xC2\x81\0", 3), 2, NOTHING },
        { ENC_CP1252, ENC_LATIN1, "\x80", 16, std::string("\x1A\0", 2), 1, NOTHING },
        // A pair at the cut of a wide buffer gives its lead; a narrow buffer
        // that no whole character fits gets the first byte of one.
        { ENC_UTF8, ENC_UTF16_LE, "a\xF0\x9F\x98\x80", 6, std::string("a\0\x3D\xD8\0\0", 6), 6, TEXT_CUT },
        { ENC_UTF8, ENC_UTF16_LE, "\xF0\x9F\x98\x80", 5, std::string("\x3D\xD8\0\0", 4), 4, TEXT_CUT },
        { ENC_UTF8, ENC_UTF16_BE, "\xF0\x9F\x98\x80", 4, std::string("\xD8\x3D\0\0", 4), 4, TEXT_CUT },
        { ENC_LATIN1, ENC_UTF8, "\xE9", 2, std::string("\xC3\0", 2), 2, TEXT_CUT },
        { ENC_LATIN1, ENC_UTF8, "a\xE9", 3, std::string("a\0", 2), 3, TEXT_CUT },
        // The general transcoder: a cut text and its exact length.
        { ENC_UTF16_LE, ENC_UTF32_LE, std::string("a\0b\0c\0", 6), 9, std::string("a\0\0\0\0\0\0\0", 8), 12,
          TEXT_CUT },
        { ENC_UTF16_LE, ENC_UTF16_BE, std::string("a\0", 2), 16, std::string("\0a\0\0", 4), 2, NOTHING },
        { ENC_UTF32_LE, ENC_UTF16_BE, std::string("\x00\xF6\x01\x00" "a\0\0\0", 8), 4, std::string("\xD8\x3D\0\0", 4),
          6, TEXT_CUT },
    };
    for (const Case& c : cases)
    {
        const Result result = ConvertText(c.source, c.target, c.text, c.capacity);
        EXPECT_EQ(c.written, result.bytes) << c.source << " -> " << c.target << " " << c.capacity;
        EXPECT_EQ(c.length, result.length) << c.source << " -> " << c.target << " " << c.capacity;
        EXPECT_EQ(c.posted, result.posted) << c.source << " -> " << c.target << " " << c.capacity;
    }
}

TEST_F(CharToCharTest, MeasuredLengthOfALongCutTextIsExact)
{
    // 3,000 euro signs: 9,000 bytes of UTF-8, 6,000 of UTF-16LE. The general
    // transcoder (UTF-8 to UTF-32LE) and the tools transcoder (UTF-8 to
    // UTF-16LE) both report the whole text's size after a cut, and a
    // length-only request the same size.
    std::string text;
    for (int i = 0; i < 3000; ++i)
    {
        text += "\xE2\x82\xAC";
    }
    // This letter is one byte in UTF-8 and one unit elsewhere, which gives the expected sizes:
    // 3,000 x 2 + 2 = 6,002 in UTF-16 and 3,000 x 4 + 4 = 12,004 in UTF-32.
    text += "z";
    struct Case
    {
        EncodingType target;
        SQLLEN length;
    } cases[] = { { ENC_UTF16_LE, 6002 }, { ENC_UTF32_LE, 12004 }, { ENC_UTF16_BE, 6002 } };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.length, ConvertText(ENC_UTF8, c.target, text, 10).length) << c.target;
        AutoPtr<ISqlToCConverter> converter = MakeTextConverter(ENC_UTF8, c.target, 10, text);
        // Turns the call into a length-only request and so must come before Convert. No text is
        // delivered, so no cut is posted, although the capacity of 10 is far too small.
        m_lastTarget->SetBufferValid(false);
        EXPECT_EQ(NOTHING, Convert(*converter, *m_lastSource, *m_lastTarget));
        EXPECT_EQ(c.length, m_lastTarget->GetConvertedLength()) << c.target;
    }
    // UTF-32LE into UTF-8 goes through the general transcoder; two-byte
    // letters never fill a measuring area to its last byte, so counting whole
    // areas would report more than the text has.
    std::string wide;
    for (int i = 0; i < 3000; ++i)
    {
        // U+00E9 as one UTF-32LE unit. In UTF-8 it is C3 A9, so 3,000 of them make 6,000 bytes.
        wide += std::string("\xE9\0\0\0", 4);
    }
    EXPECT_EQ(6000, ConvertText(ENC_UTF32_LE, ENC_UTF8, wide, 10).length);
    AutoPtr<ISqlToCConverter> general = MakeTextConverter(ENC_UTF32_LE, ENC_UTF8, 10, wide);
    m_lastTarget->SetBufferValid(false);
    EXPECT_EQ(NOTHING, Convert(*general, *m_lastSource, *m_lastTarget));
    EXPECT_EQ(6000, m_lastTarget->GetConvertedLength());

    // A length-only request of the unchanged copy reports the source length.
    AutoPtr<ISqlToCConverter> same = MakeTextConverter(ENC_UTF8, ENC_UTF8, 10, text);
    m_lastTarget->SetBufferValid(false);
    EXPECT_EQ(NOTHING, Convert(*same, *m_lastSource, *m_lastTarget));
    EXPECT_EQ(static_cast<SQLLEN>(text.size()), m_lastTarget->GetConvertedLength());
}

// The stream converter is made by the first conversion, not with the functor, and is still there
// for the second one, which must give a correct length with it.
TEST_F(CharToCharTest, GeneralTranscoderKeepsItsStreamConverter)
{
    AutoPtr<ISqlToCConverter> converter = MakeTextConverter(ENC_UTF16_LE, ENC_UTF32_LE, 64, std::string("a\0", 2));
    auto* typed = dynamic_cast<QrvSqlToCConverter<CharToFromWCharCvtFunctor>*>(converter.Get());
    // An assertion that ends the test, because the lines below dereference the pointer. It points
    // into the object that converter owns.
    ASSERT_NE(nullptr, typed);
    EXPECT_FALSE(typed->GetFunctor().HasStreamConverter());
    EXPECT_EQ(NOTHING, Convert(*converter, *m_lastSource, *m_lastTarget));
    EXPECT_TRUE(typed->GetFunctor().HasStreamConverter());
    EXPECT_EQ(NOTHING, Convert(*converter, *m_lastSource, *m_lastTarget));
    EXPECT_EQ(4, m_lastTarget->GetConvertedLength());
}

TEST_F(CharToCharTest, SmallerCapacityOfTheCallBoundsTheUnchangedCopy)
{
    AutoPtr<ISqlToCConverter> converter = MakeTextConverter(ENC_UTF8, ENC_UTF8, 64, "ABCDEFGH");
    // Set after the converter was made with capacity 64, so the limit has to be read from the
    // target at the time of the call. Four bytes hold "ABC" and the terminator.
    m_lastTarget->GetMetadata()->SetOctetLength(4);
    std::memset(m_buffer, 0xEE, sizeof(m_buffer));
    EXPECT_EQ(TEXT_CUT, Convert(*converter, *m_lastSource, *m_lastTarget));
    EXPECT_EQ(0, std::memcmp(m_buffer, "ABC\0", 4));
    EXPECT_EQ(0xEE, m_buffer[4]);
    EXPECT_EQ(8, m_lastTarget->GetConvertedLength());
}

TEST_F(CharToCharTest, NullSourceMarksTheTargetOnly)
{
    AutoPtr<ISqlToCConverter> converter = MakeTextConverter(ENC_UTF8, ENC_UTF8, 64, "A");
    m_lastSource->SetNull(true);
    // A recognisable value that shows whether the length is written. For a null source only the
    // null flag of the target changes; length and buffer keep what they had.
    m_lastTarget->SetConvertedLength(77);
    m_buffer[0] = 0xEE;
    EXPECT_EQ(nullptr, converter->Convert(*m_lastSource, *m_lastTarget));
    EXPECT_TRUE(m_lastTarget->IsNull());
    EXPECT_EQ(77, m_lastTarget->GetConvertedLength());
    EXPECT_EQ(0xEE, m_buffer[0]);
}

// Narrowing drops the zero high byte of each UTF-16 unit. The limit is one byte, not ASCII: E9 00
// narrows to E9, while the euro sign, 0x20AC, makes the whole call fail, even after a "1" that
// would fit.
TEST(ConversionUtilitiesTest, NarrowingKeepsOneByteUnitsOnly)
{
    platform_test::PlatformScope platform;
    struct Case
    {
        EncodingType encoding;
        std::string text;
        bool narrowed;
        std::string result;
    } cases[] = {
        { ENC_UTF16_LE, std::string("1\0" "2\0", 4), true, "12" },
        { ENC_UTF16_LE, std::string("\xE9\0", 2), true, "\xE9" },
        { ENC_UTF16_BE, std::string("\0" "1", 2), true, "1" },
        { ENC_UTF16_LE, std::string("1\0\xAC\x20", 4), false, "" },
    };
    for (const Case& c : cases)
    {
        AsciiBuffer text;
        EXPECT_EQ(c.narrowed, ConversionUtilities::ConvertToAsciiBuffer(
                                  c.text.data(), static_cast<quarn_int32>(c.text.size()), c.encoding, text));
        if (c.narrowed)
        {
            EXPECT_EQ(c.result, std::string(text.GetText(), static_cast<quarn_size_t>(text.GetLength())));
            // A terminator follows the text and is not counted in GetLength.
            EXPECT_EQ('\0', text.GetText()[text.GetLength()]);
        }
    }
    // A text longer than the inline room narrows the same way.
    std::string longText;
    for (int i = 0; i < 1000; ++i)
    {
        longText += std::string("7\0", 2);
    }
    AsciiBuffer text;
    ASSERT_TRUE(ConversionUtilities::ConvertToAsciiBuffer(longText.data(), 2000, ENC_UTF16_LE, text));
    EXPECT_EQ(1000, text.GetLength());
    EXPECT_EQ(std::string(1000, '7'), std::string(text.GetText(), 1000));
}

// 10^19 is the largest power of ten an unsigned 64-bit integer can hold, since its maximum is
// about 1.8 x 10^19. A larger exponent such as 25 gives 10^19 instead of overflowing.
TEST(ConversionUtilitiesTest, PowersOfTenStopAtNineteen)
{
    EXPECT_EQ(1u, quarn_pow10(0));
    EXPECT_EQ(10000000000000000000ULL, quarn_pow10(19));
    EXPECT_EQ(10000000000000000000ULL, quarn_pow10(static_cast<quarn_int64>(25)));
}

TEST(ConversionUtilitiesTest, RawBytesCopyReportsTheAvailableLength)
{
    const char source[] = "0123456789";
    // A negative source length counts by its magnitude: -5 copies 5 bytes and posts a cut even
    // with room for 10, but posts nothing without a target. The smallest 32-bit value has no
    // positive counterpart and counts as 0.
    struct Case
    {
        quarn_int32 sourceLength;
        quarn_int32 capacity;
        bool withTarget;
        quarn_int32 length;
        quarn_size_t copied;
        Posted posted;
    } cases[] = {
        { 10, 4, true, 10, 4, TEXT_CUT },      { 3, 0, true, 3, 0, TEXT_CUT },
        { 0, 0, true, 0, 0, NOTHING },         { -5, 10, true, 5, 5, TEXT_CUT },
        { -5, 10, false, 5, 0, NOTHING },      { std::numeric_limits<quarn_int32>::min(), 10, true, 0, 0, NOTHING },
        { 10, 10, true, 10, 10, NOTHING },
    };
    for (const Case& c : cases)
    {
        char target[16];
        std::memset(target, '#', sizeof(target));
        RecordingListener listener;
        // Passed in as the capacity and overwritten with the available length, so a fresh copy is
        // made for each case.
        quarn_int32 length = c.capacity;
        ConversionUtilities::CopyBytesWithTruncation(source, &c.sourceLength, c.withTarget ? target : nullptr,
                                                     &length, &listener);
        EXPECT_EQ(c.length, length) << c.sourceLength << " " << c.capacity;
        EXPECT_EQ(c.posted, listener.Last()) << c.sourceLength << " " << c.capacity;
        EXPECT_EQ(0, std::memcmp(target, source, c.copied));
        // The byte after the copied ones keeps its marker, so no terminator is added; that is why
        // 10 bytes fit a capacity of exactly 10.
        EXPECT_EQ('#', target[c.copied]);
    }
}
}
