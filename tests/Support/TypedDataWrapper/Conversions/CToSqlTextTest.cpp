// Application text into character columns: the unchanged copy when the
// encodings agree and the transcoding when they differ, both under the byte
// limit of the column (column size x the most bytes of one code point) and
// within its column size in characters (code points), text over either
// refused with StrRightTruncErr and nothing stored, one converter
// (and one transcoder) reused across values of different lengths.
#include "CToSqlTestSupport.h"

namespace c_to_sql_test
{
struct CopyCase
{
    const char* name;
    quarn_int16 cType;
    EncodingType sourceEncoding;
    int sqlType;
    EncodingType targetEncoding;
    quarn_uint32 columnSize;
    std::string text;      // the source bytes
    Posted posted;
    std::string stored;    // the target's bytes when nothing was refused
    quarn_uint32 length;   // the target's length afterwards
    quarn_int32 converted; // its converted length
};

std::string Utf16(const std::u16string& in_text)
{
    return std::string(reinterpret_cast<const char*>(in_text.data()), 2 * in_text.size());
}

class CToSqlTextTest : public CToSqlFixture
{
};

TEST_F(CToSqlTextTest, CopyAndTranscodeUnderTheByteLimit)
{
    const std::string forty(40, 'a');
    const std::string ten(10, 'b');
    const std::string thousand(1000, 'c');
    const std::string grin = "\xF0\x9F\x98\x80"; // one code point outside the basic plane
    std::string tenGrins;
    for (int i = 0; i < 10; ++i)
    {
        tenGrins += grin;
    }
    const std::vector<CopyCase> cases = {
        // UTF-8 column of 10: ten characters pass, whatever their bytes; an
        // eleventh does not, though far under the byte limit of 40.
        { "utf8 at column size", SQL_C_CHAR, ENC_UTF8, TDW_SQL_VARCHAR, ENC_UTF8, 10, ten, NOTHING, ten, 10, 10 },
        { "utf8 over column size", SQL_C_CHAR, ENC_UTF8, TDW_SQL_VARCHAR, ENC_UTF8, 10, ten + "x", TEXT_CUT_ERROR,
          "", 0, 0 },
        { "utf8 four-byte characters", SQL_C_CHAR, ENC_UTF8, TDW_SQL_VARCHAR, ENC_UTF8, 10, tenGrins, NOTHING,
          tenGrins, 40, 40 },
        { "utf8 over limit", SQL_C_CHAR, ENC_UTF8, TDW_SQL_VARCHAR, ENC_UTF8, 10, forty + "x", TEXT_CUT_ERROR, "",
          0, 0 },
        { "latin1 at limit", SQL_C_CHAR, ENC_LATIN1, TDW_SQL_CHAR, ENC_LATIN1, 10, ten, NOTHING, ten, 10, 10 },
        { "latin1 over limit", SQL_C_CHAR, ENC_LATIN1, TDW_SQL_CHAR, ENC_LATIN1, 10, ten + "x", TEXT_CUT_ERROR, "",
          0, 0 },
        { "no limit", SQL_C_CHAR, ENC_UTF8, TDW_SQL_LONGVARCHAR, ENC_UTF8, 0, thousand, NOTHING, thousand, 1000,
          1000 },
        { "empty copy", SQL_C_CHAR, ENC_UTF8, TDW_SQL_VARCHAR, ENC_UTF8, 10, "", NOTHING, "", 0, 0 },
        { "utf16 copy", SQL_C_WCHAR, ENC_UTF16_LE, TDW_SQL_WVARCHAR, ENC_UTF16_LE, 10, std::string(20, 'w'),
          NOTHING, std::string(20, 'w'), 20, 20 },
        { "utf16 over column size", SQL_C_WCHAR, ENC_UTF16_LE, TDW_SQL_WVARCHAR, ENC_UTF16_LE, 10,
          std::string(22, 'w'), TEXT_CUT_ERROR, "", 0, 0 },
        // A surrogate pair is one character.
        { "utf16 pair", SQL_C_WCHAR, ENC_UTF16_LE, TDW_SQL_WVARCHAR, ENC_UTF16_LE, 1, Utf16(u"\U0001F600"), NOTHING,
          Utf16(u"\U0001F600"), 4, 4 },
        { "utf16 over limit", SQL_C_WCHAR, ENC_UTF16_LE, TDW_SQL_WVARCHAR, ENC_UTF16_LE, 10, std::string(50, 'w'),
          TEXT_CUT_ERROR, "", 0, 0 },
        // Transcoding: the real converted length, whatever the bound was.
        { "utf8 to utf16", SQL_C_CHAR, ENC_UTF8, TDW_SQL_WVARCHAR, ENC_UTF16_LE, 10, "hello", NOTHING,
          Utf16(u"hello"), 10, 10 },
        { "utf8 to utf16 no limit", SQL_C_CHAR, ENC_UTF8, TDW_SQL_WCHAR, ENC_UTF16_LE, 0, "0123456789", NOTHING,
          Utf16(u"0123456789"), 20, 20 },
        { "utf8 to utf16 over limit", SQL_C_CHAR, ENC_UTF8, TDW_SQL_WVARCHAR, ENC_UTF16_LE, 3, "0123456789",
          TEXT_CUT_ERROR, "", 0, 0 },
        { "utf16 to utf8", SQL_C_WCHAR, ENC_UTF16_LE, TDW_SQL_VARCHAR, ENC_UTF8, 5, Utf16(u"caf\u00e9"), NOTHING,
          "caf\xC3\xA9", 5, 5 },
        { "outside the plane", SQL_C_WCHAR, ENC_UTF16_LE, TDW_SQL_VARCHAR, ENC_UTF8, 1, Utf16(u"\U0001F600"),
          NOTHING, grin, 4, 4 },
        { "utf8 to utf16 over column size", SQL_C_CHAR, ENC_UTF8, TDW_SQL_WVARCHAR, ENC_UTF16_LE, 3, "caf\xC3\xA9",
          TEXT_CUT_ERROR, "", 0, 0 },
        { "empty transcoding", SQL_C_WCHAR, ENC_UTF16_LE, TDW_SQL_VARCHAR, ENC_UTF8, 5, "", NOTHING, "", 0, 0 },
    };
    for (const CopyCase& c : cases)
    {
        SqlCData& source = MakeSource(c.cType, c.text.data(), static_cast<quarn_int32>(c.text.size()),
                                      c.sourceEncoding);
        SqlData& target = MakeTarget(c.sqlType, c.columnSize, c.targetEncoding);
        if (0 == c.columnSize)
        {
            target.GetMetadata()->SetLengthOrIntervalPrecision(0);
        }
        // Bytes a refused value must not overwrite.
        target.SetLength(c.length);
        if (0 != c.length)
        {
            std::memset(target.GetBuffer(), '#', c.length);
        }
        EXPECT_EQ(c.posted, Convert(source, target)) << c.name;
        EXPECT_EQ(c.length, target.GetLength()) << c.name;
        EXPECT_EQ(c.converted, target.GetConvertedLength()) << c.name;
        if (NOTHING == c.posted)
        {
            EXPECT_EQ(c.stored, TextOf(target)) << c.name;
        }
        else
        {
            EXPECT_EQ(std::string(c.length, '#'), TextOf(target)) << c.name << ": nothing stored";
        }
    }
}

TEST_F(CToSqlTextTest, OneConverterServesValuesOfEveryLength)
{
    const std::string longText(300, 'L');
    SqlCData& source = MakeSource(SQL_C_CHAR, longText.data(), 300, ENC_UTF8);
    SqlData& copyTarget = MakeTarget(TDW_SQL_VARCHAR, 300, ENC_UTF8);
    SqlData& wideTarget = MakeTarget(TDW_SQL_WVARCHAR, 400, ENC_UTF16_LE);
    AutoPtr<ICToSqlConverter> copy = MakeConverter(source, copyTarget);
    AutoPtr<ICToSqlConverter> transcode = MakeConverter(source, wideTarget);
    auto* transcoder = dynamic_cast<QrvCToSqlConverter<CToSqlDiffEncodingFunctor>*>(transcode.Get());
    ASSERT_NE(nullptr, transcoder);
    EXPECT_EQ(nullptr, transcoder->GetFunctor().GetCachedConverter()) << "made at the first value";
    const IWideStreamConverter* first = nullptr;
    const std::vector<std::string> texts = { std::string(300, 'L'), "short", "", std::string(90, 'm') };
    for (const std::string& text : texts)
    {
        source.SetDataPointer(const_cast<char*>(text.data()));
        source.SetDataLength(static_cast<quarn_int32>(text.size()));
        EXPECT_EQ(NOTHING, Convert(*copy, source, copyTarget)) << text.size();
        EXPECT_EQ(text, TextOf(copyTarget));
        EXPECT_EQ(NOTHING, Convert(*transcode, source, wideTarget)) << text.size();
        EXPECT_EQ(2 * text.size(), wideTarget.GetLength());
        if (nullptr == first)
        {
            first = transcoder->GetFunctor().GetCachedConverter();
            ASSERT_NE(nullptr, first);
        }
        EXPECT_EQ(first, transcoder->GetFunctor().GetCachedConverter()) << "one transcoder per converter";
    }
    // A null value between others leaves the target null and the next value whole.
    source.SetNull(true);
    EXPECT_EQ(NOTHING, Convert(*copy, source, copyTarget));
    EXPECT_TRUE(copyTarget.IsNull());
    source.SetNull(false);
    EXPECT_EQ(NOTHING, Convert(*copy, source, copyTarget));
    EXPECT_FALSE(copyTarget.IsNull());
    EXPECT_EQ(std::string(90, 'm'), TextOf(copyTarget));
}
}
