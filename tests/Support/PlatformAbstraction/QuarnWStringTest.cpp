// quarn_wstring: null versus empty, construction from every source, the
// narrow-text guard before start-up, comparison (with the Turkic cases in
// processes of their own), search, editing, tokenizing, buffers and ICU
// conversion out.

#include <gtest/gtest.h>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace QuarnWStringTest {

using Quarn::Support::quarn_string;
using Quarn::Support::quarn_wstring;
using namespace Quarn::Support;

// A null string also comes back as an empty u16string, so a test that has to tell null from empty
// must ask IsNull.
std::u16string U(const quarn_wstring& in_string)
{
    return in_string.GetAsPlatformWString();
}

TEST(QuarnWString, NullAndEmptyAreDifferentValues)
{
    // The cast selects the narrow constructor; a bare nullptr would fit more than one.
    const quarn_wstring null(static_cast<const char*>(nullptr));
    const quarn_wstring empty("");
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(quarn_wstring().IsNull());
    EXPECT_FALSE(empty.IsNull());
    // The length is 0 for both values, so only IsNull, the comparisons and the buffer pointer tell
    // them apart.
    EXPECT_EQ(0, null.GetLength());
    EXPECT_EQ(0, empty.GetLength());
    EXPECT_NE(null, empty);
    EXPECT_EQ(null, quarn_wstring());
    EXPECT_EQ(nullptr, null.GetConstBuffer());
    EXPECT_NE(nullptr, empty.GetConstBuffer());

    // Ordering: null below everything, not below itself.
    const quarn_wstring a(u"a");
    EXPECT_TRUE(null < empty);
    EXPECT_TRUE(null < a);
    EXPECT_TRUE(empty < a);
    EXPECT_FALSE(null < null);
    EXPECT_FALSE(a < null);
    EXPECT_EQ(0, null.Compare(quarn_wstring()));
    // Callers can rely on the exact results -1, 0 and 1, not just on the sign.
    EXPECT_EQ(-1, null.Compare(a));
    EXPECT_EQ(1, a.Compare(null));
    EXPECT_EQ(-1, a.Compare(u"b"));
    // The second argument asks for a comparison with case. Null and empty differ, and null equals
    // null, whichever way it is set.
    EXPECT_FALSE(null.IsEqual(empty, true));
    EXPECT_TRUE(null.IsEqual(quarn_wstring(), false));
}

TEST(QuarnWString, ConcatenationWithNull)
{
    const quarn_wstring null;
    // A null operand counts as empty text, and the result is null only if both operands are.
    EXPECT_EQ(u"abc", U(null + quarn_wstring(u"abc")));
    EXPECT_EQ(u"abc", U(quarn_wstring(u"abc") + null));
    EXPECT_TRUE((null + null).IsNull());

    quarn_wstring target;
    target += null;
    EXPECT_TRUE(target.IsNull());
    // Appending real text turns a null target into a normal string.
    target += quarn_wstring(u"x");
    EXPECT_EQ(u"x", U(target));

    quarn_wstring empty(u"");
    // Appending null leaves an empty string empty; it does not become null.
    empty += null;
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(0, empty.GetLength());

    // The left operand may be a narrow literal, a quarn_string or a wide literal. A null narrow
    // pointer counts as a null string, so adding it to a null gives null.
    EXPECT_EQ(u"ab", U("a" + quarn_wstring(u"b")));
    EXPECT_EQ(u"ab", U(quarn_string("a") + quarn_wstring(u"b")));
    EXPECT_EQ(u"ab", U(u"a" + quarn_wstring(u"b")));
    EXPECT_TRUE((static_cast<const char*>(nullptr) + quarn_wstring()).IsNull());
}

TEST(QuarnWString, CopyMoveAndSwap)
{
    quarn_wstring source(u"text");
    quarn_wstring copy(source);
    // Changing the copy must not show in the source, whether or not the two share storage.
    copy += u"!";
    EXPECT_EQ(u"text", U(source));

    quarn_wstring target(u"old");
    target = quarn_wstring();
    EXPECT_TRUE(target.IsNull());

    quarn_wstring moved(std::move(source));
    EXPECT_EQ(u"text", U(moved));
    // A moved-from string is null, not merely unspecified.
    EXPECT_TRUE(source.IsNull());

    quarn_wstring other(u"other");
    moved.Swap(other);
    EXPECT_EQ(u"other", U(moved));
    EXPECT_EQ(u"text", U(other));
}

TEST(QuarnWString, ConstructionFromBuffersAndEncodings)
{
    // UTF-8 e-acute, latin1 e-acute, UTF-16BE 'ab', NUL-terminated UTF-32LE.
    EXPECT_EQ(u"\u00E9", U(quarn_wstring("\xC3\xA9", 2, ENC_UTF8)));
    // The same letter is one byte here and two in UTF-8, so the encoding argument and not the
    // content decides how bytes are read.
    EXPECT_EQ(u"\u00E9", U(quarn_wstring("\xE9", 1, ENC_LATIN1)));
    // The text begins with a zero byte, so the byte length has to be given; it counts bytes, 4 for
    // two characters.
    EXPECT_EQ(u"ab", U(quarn_wstring("\0a\0b", 4, ENC_UTF16_BE)));
    // The terminator of UTF-32 text is a whole unit of four zero bytes. The zero bytes inside the
    // units of a and b must not end the text.
    const char utf32[] = "a\0\0\0b\0\0\0\0\0\0\0";
    EXPECT_EQ(u"ab", U(quarn_wstring(utf32, QUARN_NTS, ENC_UTF32_LE)));
    // The length of wide text counts code units, and 2 takes only the first two letters.
    EXPECT_EQ(u"ab", U(quarn_wstring(u"abc", 2)));
    EXPECT_EQ(u"abc", U(quarn_wstring(u"abc", QUARN_NTS)));
    EXPECT_EQ(u"xyz", U(quarn_wstring(std::u16string(u"xyz"))));
    EXPECT_FALSE(quarn_wstring(std::u16string()).IsNull());
    // A null pointer gives a null string, and the length of 5 is not used to read anything.
    EXPECT_TRUE(quarn_wstring(static_cast<const void*>(nullptr), 5, ENC_UTF8).IsNull());

    EXPECT_EQ(u"***", U(quarn_wstring('*', 3)));
    EXPECT_FALSE(quarn_wstring('*', 0).IsNull());
    // A negative count is treated like 0.
    EXPECT_EQ(0, quarn_wstring('*', -2).GetLength());

    // An odd UTF-16LE byte count ends with a substitution for the lone byte.
    const quarn_wstring odd("a\0b", 3, ENC_UTF16_LE);
    // The 3 bytes make one full unit, a, and a lone b, which becomes one U+FFFD, so the length is
    // 2.
    ASSERT_EQ(2, odd.GetLength());
    EXPECT_EQ(u'a', odd.GetConstBuffer()[0]);
    EXPECT_EQ(u'\uFFFD', odd.GetConstBuffer()[1]);

    // A converter ICU cannot open (its data file is not installed) reads as empty.
    const quarn_wstring unavailable("abc", 3, ENC_TD_EBCDIC);
    // The result is empty and not null, so a caller does not take the failure for a missing value.
    EXPECT_FALSE(unavailable.IsNull());
    EXPECT_EQ(0, unavailable.GetLength());
    EXPECT_NE(nullptr, unavailable.GetConstBuffer());

    // Malformed UTF-8 is replaced, not rejected.
    EXPECT_EQ(u"a\uFFFDb", U(quarn_wstring("a\xFF" "b", 3, ENC_UTF8)));
}

TEST(QuarnWString, MalformedUtf8IsReplacedAsByIcusConverter)
{
    // In order: a stray byte, sequences cut short after one, two and three bytes, an encoded
    // surrogate, an overlong form, a value above U+10FFFF and valid text. The first literal is
    // split because the b would otherwise be read as part of the hex escape.
    const std::string inputs[] = {
        "a\xFF" "b", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "ok \xE2\x82\xAC",
    };
    for (const std::string& input : inputs)
    {
        // ICU's own conversion supplies the expectation, so the number of replacement characters
        // for each malformed sequence is not written down here.
        const icu::UnicodeString expected(input.data(), static_cast<int32_t>(input.size()), "UTF-8");
        const quarn_wstring converted(input.data(), static_cast<quarn_int32>(input.size()), ENC_UTF8);
        EXPECT_EQ(std::u16string(expected.getBuffer(), static_cast<size_t>(expected.length())), U(converted))
            << input;
    }
}

TEST(QuarnWString, Utf8OutputMatchesIcusConverter)
{
    // The last two inputs hold a lone high and a lone low surrogate, which have no UTF-8 form and
    // must be substituted just as ICU does.
    const std::u16string inputs[] = { u"plain", u"\u20AC\U0001F600", std::u16string(1, u'\xD800') + u"x", u"x\xDC00" };
    for (const std::u16string& input : inputs)
    {
        const icu::UnicodeString source(input.data(), static_cast<int32_t>(input.size()));
        // Called without a buffer, extract only returns the number of bytes needed; the second
        // call fills a string of exactly that size.
        std::string expected(static_cast<size_t>(source.extract(0, source.length(), nullptr, 0, "UTF-8")), '\0');
        source.extract(0, source.length(), expected.data(), static_cast<uint32_t>(expected.size()), "UTF-8");
        EXPECT_EQ(expected, quarn_wstring(input).GetAsAnsiString(ENC_UTF8));
    }
}

TEST(QuarnWString, NarrowTextBeforeStartUpMustBeAscii)
{
    // A fresh process: the application encoding is not initialised there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The checks run in the child, where a failed gtest expectation would not reach the parent, so
    // the verdict is gathered in a flag and passed on as the exit code.
    const auto child = [&]() {
        // ASCII reads the same in every encoding the application may later choose, so it is
        // accepted early. Until then UTF-8 is reported as the application encoding.
        bool ok = (u"abc" == quarn_wstring("abc").GetAsPlatformWString()) &&
                  (ENC_UTF8 == quarn_wstring::GetAppCharEncoding());
        const char* const nonAscii[] = { "caf\xC3\xA9", "\x80" };
        for (const char* text : nonAscii)
        {
            try
            {
                quarn_wstring converted(text);
                // Reached only if the constructor did not throw.
                ok = false;
            }
            catch (const std::runtime_error& e)
            {
                ok = ok && (0 == std::strcmp("quarn_wstring::InitializeAppCharEncoding() not yet called!", e.what()));
            }
        }
        try
        {
            // The constructor from quarn_string has the same guard as the one from a character
            // pointer.
            quarn_wstring converted(quarn_string("\xC3\xA9"));
            ok = false;
        }
        catch (const std::runtime_error&)
        {
        }
        // _Exit ends the child at once, without static destructors or exit handlers that could
        // change the result.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(QuarnWString, AppEncodingInitialisesToUtf8InTheCLocale)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [&]() {
        ::unsetenv("QUARN_APP_ANSI_ENCODING");
        quarn_wstring::InitializeAppCharEncoding();
        // The two bytes C3 A9, refused before the initialisation, now convert to the single letter
        // U+00E9.
        const bool ok = (ENC_UTF8 == quarn_wstring::GetAppCharEncoding()) &&
                        (u"caf\u00E9" == quarn_wstring("caf\xC3\xA9").GetAsPlatformWString());
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(QuarnWString, AppEncodingFromTheEnvironment)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [&]() {
        ::setenv("QUARN_APP_ANSI_ENCODING", "latin1", 1);
        // The variable is read during this call, so it has to be set before. The byte E9 alone is
        // then a valid letter, which it would not be in UTF-8.
        quarn_wstring::InitializeAppCharEncoding();
        const bool ok = (ENC_LATIN1 == quarn_wstring::GetAppCharEncoding()) &&
                        (u"caf\u00E9" == quarn_wstring("caf\xE9").GetAsPlatformWString());
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// A name that is no encoding, one whose ICU data is not installed (the td_
// converters, absent from the distribution's ICU), one of wider code units
// than the bytes of narrow text (UTF-16, UTF-32), or one in which ASCII is
// other bytes (EBCDIC, by its names and ICU's aliases), needs escapes
// (HZ, and ISO-2022-KR's header) or shifts by escapes (every ISO-2022
// converter, whose text read in pieces would not join) does not stop the
// start-up: the locale's encoding serves, and the name and its source are
// kept for the refusal of every connection; a later start-up with a known
// name forgets them.
TEST(QuarnWString, AppEncodingThatIsNoEncoding)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UErrorCode status = U_ZERO_ERROR;
    // Finds out whether this ICU has the converter. ucnv_close accepts the null pointer that a
    // failed open returns.
    UConverter* converter = ucnv_open("td_latin1_0a", &status);
    ucnv_close(converter);
    // Where the converter is installed its name would be a known one, so the list then repeats the
    // plainly unknown name.
    const char* unknown = (nullptr == converter) ? "td_latin1_0a" : "no-such-encoding";
    for (const char* name : {"no-such-encoding", unknown, "UTF-16", "UTF-32BE", "IBM037", "ibm1047", "IBM500",
                             "ebcdic-cp-us", "IBM01141", "HZ-GB-2312", "ISO-2022-KR", "ISO-2022-JP",
                             "ISO-2022-JP-1", "ISO-2022-JP-2", "JIS_ENCODING", "ISO-2022-CN", "ISO-2022-CN-EXT",
                             "ISO_2022,locale=ja,version=2"})
    {
        // Each name gets a process of its own, since the application encoding is process-wide
        // state.
        const auto child = [&]() {
            ::setenv("QUARN_APP_ANSI_ENCODING", name, 1);
            quarn_wstring::InitializeAppCharEncoding();
            std::string source;
            std::string kept;
            // All parts have to hold together: UTF-8 is in force and converts text, while the
            // rejected name and the variable it came from are still available.
            bool ok = (ENC_UTF8 == quarn_wstring::GetAppCharEncoding()) &&
                      quarn_wstring::GetUnknownAppCharEncoding(source, kept) && ("QUARN_APP_ANSI_ENCODING" == source) &&
                      (name == kept) && (u"caf\u00E9" == quarn_wstring("caf\xC3\xA9").GetAsPlatformWString());
            ::setenv("QUARN_APP_ANSI_ENCODING", "latin1", 1);
            // A second initialisation in the same process is allowed and replaces the outcome of
            // the first.
            quarn_wstring::InitializeAppCharEncoding();
            // With nothing to report the function returns false and empties both out parameters,
            // which still hold the values of the first call.
            ok = ok && (ENC_LATIN1 == quarn_wstring::GetAppCharEncoding()) &&
                 !quarn_wstring::GetUnknownAppCharEncoding(source, kept) && source.empty() && kept.empty();
            std::_Exit(ok ? 0 : 1);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "") << name;
    }
}

TEST(QuarnWString, DatabaseWideTextNeedsItsEncoding)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [&]() {
        bool ok = false;
        try
        {
            // Even a null pointer of length 0 throws, so the encoding is checked before the
            // argument is looked at.
            quarn_wstring text(static_cast<const quarn_sqlwchar*>(nullptr), 0);
        }
        catch (const std::runtime_error& e)
        {
            ok = (0 == std::strcmp(e.what(), "quarn_wstring::SetDatabaseWCharEncoding() not yet called!"));
        }
        // The setting is process-wide, which is why this too runs in a child.
        quarn_wstring::SetDatabaseWCharEncoding(ENC_UTF16_LE);
        // With QUARN_NTS the text ends at the zero unit, so the terminator must be in the array.
        const quarn_sqlwchar wide[] = { 'h', 'i', 0 };
        ok = ok && (u"hi" == quarn_wstring(wide, QUARN_NTS).GetAsPlatformWString()) &&
             (ENC_UTF16_LE == GetDataBaseWCharEncoding());
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

/// A value made by the SqlData factory, holding the given bytes.
static AutoPtr<SqlData> MakeSqlValue(SqlTypeMetadata* in_metadata, const char* in_bytes, quarn_uint32 in_length, bool in_isNull)
{
    SqlDataFactory factory;
    AutoPtr<SqlData> value = factory.CreateNewSqlData(in_metadata);
    // The length is set before GetBuffer is called, so the pointer is taken after any resizing
    // that the length brings.
    value->SetLength(in_length);
    std::memcpy(value->GetBuffer(), in_bytes, in_length);
    value->SetNull(in_isNull);
    return value;
}

TEST(QuarnWString, ConstructionFromSqlData)
{
    // The first encoding serves narrow character types and the second wide ones, so the bytes E9
    // below are read as Latin-1 whatever the application encoding is.
    SqlTypeMetadataFactory factory(ENC_LATIN1, ENC_UTF16_LE);
    const AutoPtr<SqlTypeMetadata> charMeta(factory.CreateNewSqlTypeMetadata(1 /* SQL_CHAR */));
    const AutoPtr<SqlTypeMetadata> binaryMeta(factory.CreateNewSqlTypeMetadata(-2 /* SQL_BINARY */));

    const AutoPtr<SqlData> value = MakeSqlValue(charMeta.Get(), "\xE9t\xE9", 3, false);
    EXPECT_EQ(u"\u00E9t\u00E9", U(quarn_wstring(value.Get())));
    // The buffer holds a letter, but the null flag decides and the string is null.
    const AutoPtr<SqlData> null = MakeSqlValue(charMeta.Get(), "x", 1, true);
    EXPECT_TRUE(quarn_wstring(null.Get()).IsNull());
    // Only character types can become text. Binary data is refused by an assertion even though its
    // byte would be a readable digit.
    const AutoPtr<SqlData> bytes = MakeSqlValue(binaryMeta.Get(), "1", 1, false);
    EXPECT_DEATH(quarn_wstring{ bytes.Get() }, "Assertion Failed: typeMeta && typeMeta->IsAnyCharacterType\\(\\)");
}

TEST(QuarnWString, ConversionOut)
{
    const quarn_wstring euro(u"a\u20AC");
    EXPECT_EQ("a\xE2\x82\xAC", euro.GetAsAnsiString(ENC_UTF8));
    // Windows-1252 has the euro sign at byte 80. Latin-1 lacks it, so the next line expects ICU's
    // substitution byte 1A.
    EXPECT_EQ("a\x80", euro.GetAsAnsiString(ENC_CP1252));
    EXPECT_EQ("a\x1A", euro.GetAsAnsiString(ENC_LATIN1));
    EXPECT_EQ("", quarn_wstring().GetAsAnsiString(ENC_UTF8));
    EXPECT_EQ(u"", quarn_wstring().GetAsPlatformWString());

    // The old content shows that the buffer is overwritten and not appended to.
    quarn_string out("stale");
    EXPECT_EQ("a\xE2\x82\xAC", euro.GetAsAnsiString(out));
    EXPECT_EQ("a\xE2\x82\xAC", euro.GetAsAnsiStringInAppEncoding(out));
    EXPECT_EQ(4, euro.GetLengthInBytes());

    // A narrow string can carry only encodings with one-byte code units, so UTF-16 is refused.
    EXPECT_DEATH(euro.GetAsAnsiString(ENC_UTF16_LE),
                 "Assertion Failed: EncodingInfo::GetNumBytesInCodeUnit\\(in_encoding\\) == 1");
}

TEST(QuarnWString, Char32AtReadsCodePoints)
{
    const quarn_wstring text(u"a\U0001F600");
    // The length counts UTF-16 units: one for a and two for the surrogate pair.
    EXPECT_EQ(3, text.GetLength());
    EXPECT_EQ(0x61, text.Char32At(0));
    // The index also counts units; at the first half of a pair the whole code point is returned.
    EXPECT_EQ(0x1F600, text.Char32At(1));
    // The length itself is already out of range, and a null string has no valid index.
    EXPECT_DEATH(text.Char32At(3), "Index 3 not in valid range \\[0, 3\\)");
    EXPECT_DEATH(quarn_wstring().Char32At(0), "Assertion Failed: Object is NULL");
}

TEST(QuarnWString, CaseInsensitiveComparisonOutsideTurkicLocales)
{
    const quarn_wstring upperI(u"I");
    const quarn_wstring lowerI(u"i");
    const quarn_wstring dottedCapitalI(u"\u0130");
    EXPECT_TRUE(upperI.CaseInsensitiveEquals(lowerI, CASE_INSENSITIVE_LOCALE));
    EXPECT_EQ(0, upperI.Compare(lowerI, false));
    EXPECT_EQ(-1, quarn_wstring(u"ABC").Compare(u"abd", false));
    // Folding treats the dotted capital as equal to both i and I, independent of the locale.
    EXPECT_TRUE(dottedCapitalI.CaseInsensitiveEquals(lowerI, CASE_INSENSITIVE_FOLD));
    EXPECT_TRUE(dottedCapitalI.CaseInsensitiveEquals(upperI, CASE_INSENSITIVE_FOLD));
    // Full folding turns the sharp s into two letters, so strings of 7 and 6 units can be equal.
    EXPECT_TRUE(quarn_wstring(u"STRASSE").CaseInsensitiveEquals(u"stra\u00DFe", CASE_INSENSITIVE_FOLD));
    // Null and empty stay different in the comparison without case, and null also sorts below any
    // text here.
    EXPECT_FALSE(quarn_wstring().CaseInsensitiveEquals(u"", CASE_INSENSITIVE_FOLD));
    EXPECT_EQ(1, upperI.CaseInsensitiveCompare(quarn_wstring()));
    EXPECT_DEATH(upperI.CaseInsensitiveCompare(lowerI, static_cast<CaseInsensitiveMode>(7)),
                 "Invalid enum value 7");
}

// The locale language is read once per process: each locale gets a process.
void ExpectTurkicComparison(const char* in_locale)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [&]() {
        UErrorCode status = U_ZERO_ERROR;
        // The default has to be set before the first question about the locale, because that
        // answer is then kept for the life of the process.
        icu::Locale::setDefault(icu::Locale(in_locale), status);
        const quarn_wstring upperI(u"I");
        const bool ok = quarn_wstring::IsTurkishLocale() &&
                        !upperI.CaseInsensitiveEquals(u"i", CASE_INSENSITIVE_LOCALE) &&
                        upperI.CaseInsensitiveEquals(u"\u0131", CASE_INSENSITIVE_LOCALE) &&
                        quarn_wstring(u"\u0130").CaseInsensitiveEquals(u"i", CASE_INSENSITIVE_FOLD) &&
                        upperI.CaseInsensitiveEquals(u"i", CASE_INSENSITIVE_FOLD);
        // A later change of the default locale is not seen.
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        std::_Exit((ok && quarn_wstring::IsTurkishLocale()) ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(QuarnWString, CaseInsensitiveComparisonUnderTurkish)
{
    ExpectTurkicComparison("tr_TR");
}

TEST(QuarnWString, CaseInsensitiveComparisonUnderAzerbaijani)
{
    // The language alone is enough; no country is given here.
    ExpectTurkicComparison("az");
}

TEST(QuarnWString, FindAndFindLast)
{
    const quarn_wstring text(u"abcab");
    const quarn_wstring ab(u"ab");
    // Starting at 1 skips the match at 0 and finds the one at 3.
    EXPECT_EQ(3, text.Find(ab, 1));
    // A negative start counts as 0, and a start beyond the end finds nothing.
    EXPECT_EQ(0, text.Find(ab, -4));
    EXPECT_EQ(-1, text.Find(ab, 99));
    // The second argument is the lowest position a match may have: the last match is at 3, so a
    // bound of 4 excludes it.
    EXPECT_EQ(3, text.FindLast(ab, 0));
    EXPECT_EQ(-1, text.FindLast(ab, 4));
    EXPECT_EQ(-1, quarn_wstring().Find(ab));
    // Searching for null finds nothing, just as searching in null does.
    EXPECT_EQ(-1, text.Find(quarn_wstring()));
    EXPECT_EQ(-1, quarn_wstring().FindLast(ab));
    EXPECT_EQ(-1, text.FindLast(quarn_wstring()));

    EXPECT_EQ(3, quarn_wstring(u" \t x").FindFirstNotOf(u" \t", 0));
    EXPECT_EQ(-1, quarn_wstring(u"   ").FindFirstNotOf(u" ", 1));
    // An empty set excludes no character, so the start position itself is the answer, whereas a
    // null set gives -1.
    EXPECT_EQ(2, quarn_wstring(u"abc").FindFirstNotOf(u"", 2));
    EXPECT_EQ(-1, quarn_wstring(u"abc").FindFirstNotOf(quarn_wstring()));
}

TEST(QuarnWString, StartsWithAndRangeCompare)
{
    const quarn_wstring text(u"prefix.log");
    EXPECT_TRUE(text.StartsWith(u"pre"));
    EXPECT_FALSE(text.StartsWith(quarn_wstring()));
    EXPECT_FALSE(quarn_wstring().StartsWith(u""));
    // The text is compared from unit 6 on, after "prefix", and the length of 100 is cut to the 4
    // units left.
    EXPECT_EQ(0, text.Compare(u".log", 6, 100));
    // One unit earlier the range is "x.lo", which differs.
    EXPECT_NE(0, text.Compare(u".log", 5, 4));
}

TEST(QuarnWString, EditingClampsPositions)
{
    // A start past the end gives an empty string, not null; only a null source gives null.
    EXPECT_EQ(u"", U(quarn_wstring(u"abc").Substr(10)));
    EXPECT_FALSE(quarn_wstring(u"abc").Substr(10).IsNull());
    EXPECT_EQ(u"", U(quarn_wstring(u"abc").Substr(1, -5)));
    EXPECT_EQ(u"bc", U(quarn_wstring(u"abc").Substr(1, 50)));
    // The start of -3 is raised to 0 and the count of 2 is kept in full, giving two letters and
    // not a shortened range.
    EXPECT_EQ(u"ab", U(quarn_wstring(u"abc").Substr(-3, 2)));
    EXPECT_TRUE(quarn_wstring().Substr(0).IsNull());

    // The start is raised to 0 and the count is cut to the text, so even the largest count just
    // removes everything.
    EXPECT_EQ(u"", U(quarn_wstring(u"abc").Remove(-5, QUARN_INT32_MAX)));
    EXPECT_EQ(u"ac", U(quarn_wstring(u"abc").Remove(1, 1)));
    EXPECT_TRUE(quarn_wstring().Remove(0, 1).IsNull());

    EXPECT_EQ(u"aXbc", U(quarn_wstring(u"abc").Insert(1, u"X")));
    EXPECT_EQ(u"abcX", U(quarn_wstring(u"abc").Insert(99, u"X")));
    // Inserting into null leaves it null, unlike appending with +=, which makes a string of it.
    EXPECT_TRUE(quarn_wstring().Insert(0, u"X").IsNull());

    EXPECT_EQ(u"a-b-", U(quarn_wstring(u"a.b.").Replace(u".", u"-")));
    // A null replacement leaves the text as it was; it does not delete the matches.
    EXPECT_EQ(u"a.b", U(quarn_wstring(u"a.b").Replace(u".", quarn_wstring())));

    // The text contains NUL units, so it is always built with its length of 6.
    const char16_t withNul[] = { u'a', u'b', 0, u'c', 0, u'd' };
    // From 0 the first NUL is at 2, which leaves "ab". From 3 it is the one at 4, so the earlier
    // NUL stays inside the result.
    EXPECT_EQ(u"ab", U(quarn_wstring(withNul, 6).TruncateAtFirstNull(0)));
    EXPECT_EQ(std::u16string(withNul, 4), U(quarn_wstring(withNul, 6).TruncateAtFirstNull(3)));
}

TEST(QuarnWString, Trimming)
{
    EXPECT_EQ(u"x ", U(quarn_wstring(u" \t x ").TrimLeft()));
    EXPECT_EQ(u" \t x", U(quarn_wstring(u" \t x \t").TrimRight()));
    // The one-sided trims stop at a newline. Trim, on the next line, takes newlines and the
    // ideographic space as well.
    EXPECT_EQ(u"\nx", U(quarn_wstring(u" \nx").TrimLeft()));
    EXPECT_EQ(u"x", U(quarn_wstring(u"\n x\u3000\n").Trim()));
    EXPECT_TRUE(quarn_wstring().Trim().IsNull());
}

TEST(QuarnWString, CaseMapping)
{
    // The sharp s has no single capital in this mapping, so the text grows from 6 to 7 units.
    EXPECT_EQ(u"STRASSE", U(quarn_wstring(u"stra\u00DFe").ToUpper(CASE_LOCALE_US)));
    EXPECT_EQ(u"abc", U(quarn_wstring(u"AbC").ToLower()));
    EXPECT_TRUE(quarn_wstring().ToUpper().IsNull());
    quarn_wstring text(u"a");
    EXPECT_DEATH(text.ToUpper(static_cast<CaseLocale>(5)), "Invalid enum value 5");
}

TEST(QuarnWString, Repeat)
{
    EXPECT_EQ(u"ababab", U(quarn_wstring(u"ab").Repeat(3)));
    // No repetition of real text is empty; only a null source gives null.
    const quarn_wstring none = quarn_wstring(u"ab").Repeat(0);
    EXPECT_FALSE(none.IsNull());
    EXPECT_EQ(0, none.GetLength());
    EXPECT_TRUE(quarn_wstring().Repeat(3).IsNull());
    // The text is 4 bytes and the limit is strict, so a count of exactly QUARN_INT32_MAX / 4 is
    // already refused before the size could overflow.
    EXPECT_DEATH(quarn_wstring(u"ab").Repeat(QUARN_INT32_MAX / 4),
                 "Assertion Failed: QUARN_INT32_MAX/\\(toRepeatbytes\\) > in_repeatCount");
}

TEST(QuarnWString, Tokenize)
{
    struct Case
    {
        const char16_t* m_text;
        std::vector<std::u16string> m_tokens;
    };
    // An empty token between two delimiters is kept, but a trailing delimiter adds none. A
    // backslash makes the delimiter part of the token and is itself removed.
    const Case cases[] = {
        { u"a,b,,c", { u"a", u"b", u"", u"c" } },
        { u"a,", { u"a" } },
        { u"abc", { u"abc" } },
        { u"a\\,b,c", { u"a,b", u"c" } },
    };
    for (const Case& c : cases)
    {
        const quarn_wstring text(c.m_text);
        quarn_int32 position = 0;
        std::vector<std::u16string> tokens;
        // The position becomes -1 at the end of the text. The last call may also return null, as
        // after a trailing delimiter, so null tokens are skipped.
        while (position >= 0)
        {
            const quarn_wstring token = text.Tokenize(position, u",");
            if (!token.IsNull())
            {
                tokens.push_back(U(token));
            }
        }
        EXPECT_EQ(c.m_tokens, tokens) << quarn_wstring(c.m_text).GetAsAnsiString(ENC_UTF8);
    }

    // The position after a trailing delimiter is the length; the next call gives null.
    const quarn_wstring text(u"a,");
    quarn_int32 position = 0;
    EXPECT_EQ(u"a", U(text.Tokenize(position, u",")));
    EXPECT_EQ(2, position);
    EXPECT_TRUE(text.Tokenize(position, u",").IsNull());
    EXPECT_EQ(-1, position);
    position = 0;
    // Without delimiters the whole text is one token, and the position goes straight to its end
    // value.
    EXPECT_EQ(u"a,", U(text.Tokenize(position, quarn_wstring())));
    EXPECT_EQ(-1, position);
}

TEST(QuarnWString, RegexReplace)
{
    // With the flag 2 both a and A match, so all three letters are replaced; without it, two lines
    // below, only the capital is.
    EXPECT_EQ(u"xxx", U(quarn_wstring(u"aAa").RegexReplace(u"A", u"x", 2)));
    // The second flag is combined as a bit and stops after the first match.
    EXPECT_EQ(u"xAa", U(quarn_wstring(u"aAa").RegexReplace(u"A", u"x", 2 | REGEX_REPLACE_FIRST)));
    EXPECT_EQ(u"aza", U(quarn_wstring(u"aAa").RegexReplace(u"A", u"z", 0)));
    // $1 and $2 in the replacement stand for the groups of the pattern.
    EXPECT_EQ(u"b-a", U(quarn_wstring(u"a-b").RegexReplace(u"(\\w)-(\\w)", u"$2-$1")));
    EXPECT_TRUE(quarn_wstring().RegexReplace(u"a", u"b").IsNull());

    quarn_wstring text(u"keep");
    try
    {
        text.RegexReplace(u"(", u"x");
        // Reached only if nothing was thrown; FAIL also leaves the test.
        FAIL() << "an unbalanced pattern was accepted";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(u"ICURegexError", U(e.GetLocalizableDiagnostic().GetMessageKey()));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        // The refused pattern travels with the exception as its only parameter, so the message can
        // show it.
        ASSERT_EQ(1u, e.GetParameterTexts().size());
        EXPECT_EQ(u"(", U(e.GetParameterTexts()[0]));
    }
    // A failed replacement leaves the text unchanged.
    EXPECT_EQ(u"keep", U(text));
}

TEST(QuarnWString, WritableBuffer)
{
    quarn_wstring text;
    // From here until the release the buffer is on loan: reading through GetConstBuffer gives null
    // and a second request throws.
    char16_t* buffer = text.GetWritableBuffer(20);
    buffer[0] = u'a';
    buffer[1] = u'b';
    buffer[2] = 0;
    EXPECT_EQ(nullptr, text.GetConstBuffer());
    EXPECT_THROW(text.GetWritableBuffer(20), std::logic_error);
    // QUARN_NTS makes the string end at the terminator written at index 2, whatever size was asked
    // for.
    text.ReleaseWritableBuffer(QUARN_NTS);
    EXPECT_EQ(u"ab", U(text));

    // Sizes are in bytes, so 6 is room for exactly the three units written below.
    buffer = text.GetWritableBuffer(6);
    buffer[0] = u'x';
    buffer[1] = u'y';
    buffer[2] = u'z';
    // 5 bytes hold only two whole units, so the z is dropped.
    text.ReleaseWritableBuffer(5);
    EXPECT_EQ(u"xy", U(text));

    // A release without a loan before it ends the process, here on a null string.
    EXPECT_DEATH(quarn_wstring().ReleaseWritableBuffer(0), "Assertion Failed: m_string");
}

TEST(QuarnWString, SharedEmptyString)
{
    const quarn_wstring& empty = quarn_wstring::GetEmptyString();
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(0, empty.GetLength());
    // Each call returns the same object, so the reference can be kept without a copy.
    EXPECT_EQ(&empty, &quarn_wstring::GetEmptyString());
}

} // namespace QuarnWStringTest
