// Encodings: the converter-name table, name lookup with ICU's aliases, the
// size facts, converted-length bounds and NUL-terminated lengths.

#include <gtest/gtest.h>

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Tools/TracedProcess.h"

#include <unicode/ucnv.h>

namespace QuarnEncodingTest {

using namespace Quarn::Support;

TEST(Encodings, NamesResolveIgnoringCaseAndThroughAliases)
{
    // The names before the inner comment are found in the map itself, some in another case or
    // under a second name such as "cp1252".
    const std::pair<const char*, EncodingType> cases[] = {
        { "utf-8", ENC_UTF8 },         { "Utf-8", ENC_UTF8 },          { "UTF-8", ENC_UTF8 },
        { "cp1252", ENC_CP1252 },      { "latin1", ENC_LATIN1 },       { "shift-jis", ENC_SJIS },
        { "sjis", ENC_SJIS },          { "windows-949", ENC_WINDOWS_949_2000 },
        { "tis-620", ENC_WINDOWS_874 }, { "ISO_2022,locale=ja,version=1", ENC_ISO_2022_JP_1 },
        { "td_kanjieuc_0u", ENC_TD_KANJIEUC_0U },
        // Not in the map: ICU's alias lists lead to a listed converter.
        { "ISO-8859-1", ENC_LATIN1 },  { "utf8", ENC_UTF8 },           { "UTF16LE", ENC_UTF16_LE },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, ICUUtils::GetEncodingEnum(c.first)) << c.first;
    }
    // The internal lookup answers an unknown name with ENC_INVALID, where GetEncodingEnum throws.
    EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal("ISO-8859-1x"));
}

TEST(Encodings, EveryNumberMapsToItsNameAndBack)
{
    // ENC_MAX is itself a valid number, so the loop includes it. The way back also requires the
    // names to be distinct: if two numbers shared one, the lookup could return only one of them.
    for (int i = 0; i <= ENC_MAX; ++i)
    {
        const EncodingType encoding = static_cast<EncodingType>(i);
        EXPECT_EQ(encoding, ICUUtils::GetEncodingEnum_Internal(ICUUtils::GetEncoding(encoding))) << i;
    }
    EXPECT_STREQ("UTF-8", ICUUtils::GetEncoding(ENC_UTF8));
    // Fixed numbers tie the table to its order; an entry put in or taken out before them would
    // shift the names.
    EXPECT_STREQ("Windows-31J", ICUUtils::GetEncoding(static_cast<EncodingType>(37)));
    EXPECT_STREQ("CESU-8", ICUUtils::GetEncoding(static_cast<EncodingType>(140)));
    EXPECT_DEATH(ICUUtils::GetEncoding(static_cast<EncodingType>(141)), "Assertion Failed: ENC_MAX >= in_encType");
    // Each end of the range has its own assertion. The parentheses are escaped because the
    // expected text is a regular expression.
    EXPECT_DEATH(ICUUtils::GetEncoding(ENC_INVALID),
                 "Assertion Failed: 0 <= static_cast<quarn_int32>\\(in_encType\\)");
}

TEST(Encodings, UnknownNamesRaiseEncodingNotRecog)
{
    for (const char* name : { "", "no-such-encoding" })
    {
        try
        {
            ICUUtils::GetEncodingEnum(name);
            ADD_FAILURE() << "resolved: " << name;
        }
        catch (const ErrorException& e)
        {
            // Checks the exception down to its parts, since callers may act on the key, the state
            // or the component. No parameter is attached, so the message does not carry the name.
            EXPECT_EQ(u"EncodingNotRecog", e.GetLocalizableDiagnostic().GetMessageKey().GetAsPlatformWString());
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
            EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
            EXPECT_FALSE(e.HasMessageParams());
        }
    }
}

TEST(Encodings, LookupMissesAreTraced)
{
    const std::string path = QuarnTestTrace::TraceFilePath("lookup");
    // A log left by an earlier run could satisfy the searches below, so it has to go first.
    QuarnTestTrace::RemoveOldFile(path + ".log");
    QUARN_RUN_TRACED("1:" + path, "", {
        ICUUtils::GetEncodingEnum("ISO-8859-1");
        try
        {
            // This lookup throws, and the catch keeps the traced block running to its normal end.
            ICUUtils::GetEncodingEnum("no-such-encoding");
        }
        catch (const ErrorException&)
        {
        }
    });
    const std::string trace = QuarnTestTrace::ReadFile(path + ".log");
    // ISO-8859-1 does resolve in the end, but its miss in the map is traced before the aliases are
    // tried.
    EXPECT_NE(std::string::npos, trace.find("Invalid converter name: ISO-8859-1")) << trace;
    EXPECT_NE(std::string::npos, trace.find("/latin1")) << trace;
    EXPECT_NE(std::string::npos, trace.find("Invalid converter name: no-such-encoding")) << trace;
    EXPECT_NE(std::string::npos, trace.find("Throwing: ")) << trace;
}

TEST(Encodings, SizeFacts)
{
    EXPECT_EQ(1, EncodingInfo::GetNumBytesInCodeUnit(ENC_UTF8));
    EXPECT_EQ(2, EncodingInfo::GetNumBytesInCodeUnit(ENC_UTF16_BE));
    EXPECT_EQ(4, EncodingInfo::GetNumBytesInCodeUnit(ENC_UTF32_LE));
    EXPECT_EQ(8, EncodingInfo::GetMaxBytesPerCodePoint(ENC_ISO_2022_KR));
    // Characters beyond the first 65536 take a surrogate pair, two units of two bytes. CESU-8
    // writes each half of such a pair as three bytes, hence the 6 below.
    EXPECT_EQ(4, EncodingInfo::GetMaxBytesPerCodePoint(ENC_UTF16_LE));
    EXPECT_EQ(4, EncodingInfo::GetMaxBytesPerCodePoint(ENC_UTF8));
    EXPECT_EQ(4, EncodingInfo::GetMaxBytesPerCodePoint(ENC_UTF32_BE));
    EXPECT_EQ(6, EncodingInfo::GetMaxBytesPerCodePoint(ENC_CESU8));
    // The number 200 lies above ENC_MAX, yet this query answers 2 instead of asserting as
    // GetEncoding does.
    EXPECT_EQ(2, EncodingInfo::GetMaxCodeUnitsPerCodePoint(static_cast<EncodingType>(200)));
}

TEST(Encodings, MaxConvertedLength)
{
    // The bounds fit length times the target's largest character size, divided by the source's
    // unit size: 10 * 4 / 2 = 20 here, 10 * 4 / 1 = 40 and 1 * 6 / 2 = 3 below.
    EXPECT_EQ(20u, EncodingInfo::GetMaxConvertedLength(10, ENC_UTF16_LE, ENC_UTF8));
    EXPECT_EQ(40u, EncodingInfo::GetMaxConvertedLength(10, ENC_LATIN1, ENC_UTF16_LE));
    EXPECT_EQ(3u, EncodingInfo::GetMaxConvertedLength(1, ENC_UTF16_LE, ENC_CESU8));
    // 2147483648 * 4 does not fit in 32 bits, so the result stops at the largest value instead of
    // wrapping round to a small one.
    EXPECT_EQ(QUARN_UINT32_MAX, EncodingInfo::GetMaxConvertedLength(2147483648u, ENC_LATIN1, ENC_UTF32_LE));
    // Between equal encodings the length is returned as it is; multiplied by 4 it would have hit
    // the limit.
    EXPECT_EQ(4000000000u, EncodingInfo::GetMaxConvertedLength(4000000000u, ENC_UTF8, ENC_UTF8));
}

TEST(Encodings, NullTerminatedLengthStopsAtAWholeZeroUnit)
{
    EXPECT_EQ(3, EncodingInfo::GetNullTerminatedStringLength("abc", ENC_UTF8));
    // The length is in bytes and leaves out the terminator: two characters of two bytes make 4.
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength(u"ab", ENC_UTF16_LE));
    // Each ASCII character of these has zero bytes inside its unit.
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength("\0a\0b\0\0", ENC_UTF16_BE));
    // Four zero bytes in a row already start at byte 5, inside the unit of "b". Stepping by whole
    // units skips them and finds the terminator at byte 8.
    EXPECT_EQ(8, EncodingInfo::GetNullTerminatedStringLength("a\0\0\0b\0\0\0\0\0\0\0", ENC_UTF32_LE));
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength("\0\0\0a\0\0\0\0", ENC_UTF32_BE));
}

TEST(Encodings, PlatformDefaultIsUtf8UnderTheCLocale)
{
    // The answer depends on the environment the tests run in, so a failure prints ICU's own
    // default name.
    EXPECT_EQ(ENC_UTF8, ICUUtils::GetPlatformDefaultEncoding()) << ucnv_getDefaultName();
}

} // namespace QuarnEncodingTest
