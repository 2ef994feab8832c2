// LIKE matching of the BINARY collation: the wildcard and escape cases, the
// escape errors, token building, and whole characters in every encoding.
#include <gtest/gtest.h>

#include <string>

#include "DSI/Client/DSIBinaryLikeMatcher.h"
#include "DSI/Core/DSIException.h"
#include "Support/PlatformAbstraction/Platform.h"

namespace QuarnDsiBinaryLikeMatcherTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    class DSIBinaryLikeMatcherTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            quarn_wstring::GetEmptyString();
            Platform::InitializePlatform(false, DriverType::DRIVER);
        }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        // Pattern and escape go in with byte lengths. An empty in_escape passes length 0, which
        // means that the pattern has no escape character.
        static AutoPtr<ILikeMatcher> Make(const std::string& in_pattern, const std::string& in_escape,
                                          EncodingType in_encoding = ENC_UTF8)
        {
            return DSIBinaryCollation::GetInstance()->CreateLikeMatcher(
                in_pattern.data(), static_cast<quarn_int32>(in_pattern.size()), in_escape.data(),
                static_cast<quarn_int32>(in_escape.size()), in_encoding);
        }

        // The default escape is a single byte, which fits the single-byte and multibyte encodings
        // only. Calls with UTF-16 or UTF-32 must pass an escape in that encoding or an empty one,
        // since a lone byte is refused there as an invalid escape.
        static bool Like(const std::string& in_value, const std::string& in_pattern, const std::string& in_escape = "\\",
                         EncodingType in_encoding = ENC_UTF8)
        {
            return Make(in_pattern, in_escape, in_encoding)->Match(in_value.data(), static_cast<quarn_uint32>(in_value.size()));
        }

        /// ASCII text as UTF-16LE code units.
        static std::string Utf16(const std::string& in_ascii)
        {
            std::string out;
            for (char c : in_ascii)
            {
                // Low byte first, then a zero high byte. This holds for ASCII only; a character
                // from 0x80 up would need a real conversion.
                out += c;
                out += '\0';
            }
            return out;
        }

        // Building the matcher must already throw, without any call to Match. The state and
        // component are checked here and the message key is returned for the caller to compare. If
        // nothing is thrown, the test is marked as failed and an empty string comes back, so the
        // remaining checks still run.
        static quarn_wstring ErrorKey(const std::string& in_pattern, const std::string& in_escape,
                                      DiagState in_state, EncodingType in_encoding = ENC_UTF8)
        {
            try
            {
                Make(in_pattern, in_escape, in_encoding);
            }
            catch (const ErrorException& e)
            {
                EXPECT_EQ(in_state, e.GetDiagState());
                EXPECT_EQ(DSI_ERROR, e.GetComponentId());
                return e.GetMessageKeyOrText();
            }
            ADD_FAILURE() << "no error for " << in_pattern;
            return quarn_wstring();
        }
    };

    TEST_F(DSIBinaryLikeMatcherTest, Wildcards)
    {
        // Blanks are uneven here. Surplus trailing spaces of the value are ignored ("abc" matches
        // "abc  "), but a surplus tab is not ("ab" fails on "ab\t"). An underscore may still take
        // such a space: "a__" matches "ab " but not "ab". A pattern that itself ends in a space
        // does match a value with a tab in that place.
        const struct
        {
            // C++ halves the backslashes first. "a\\\\%" reaches the matcher as a\\%, an escaped
            // backslash and a live percent, so it matches a\xyz. "a\\\\\\%" arrives as a\\\%,
            // where the percent is escaped too, so only a\% matches.
            const char* m_pattern;
            const char* m_value;
            bool m_match;
        } cases[] = {
            {"abc", "abc", true}, {"abc", "abc  ", true}, {"abc", "abcd", false}, {"abc", "ab", false},
            {"a_c", "abc", true}, {"a__", "abc", true}, {"a__", "ab ", true}, {"a__", "ab", false},
            {"%", "", true}, {"%%", "", true}, {"%", "xyz", true}, {"_%", "", false}, {"_%", "a", true},
            {"%_", "", false}, {"%_", "a", true}, {"%_%_", "a", false}, {"%_%_", "ab", true},
            {"", "", true}, {"", "   ", true}, {"", "a", false},
            {"%b", "abab", true}, {"%b", "abx", false}, {"%a", "ba  ", true}, {"%a", "ba\t", false},
            {"%a_b%c%", "aXcaYbZ", false}, {"%a_b%c%", "aXcaYbZc", true}, {"a%b_c%", "aXXbYcZ", true},
            {"a%b_c", "abXbYc", true}, {"a%b_c", "abYcbX", false}, {"%ab%ab", "xabyab ", true},
            // An underscore run at the end may be matched again after a later percent start.
            {"%a_", "aab", true}, {"%a__", "aaab", true}, {"%a_", "ab", true}, {"%a_", "a", false},
            {"ab ", "ab\t", true}, {"ab", "ab\t", false},
            {"a\\%b", "a%b", true}, {"a\\%b", "a%b ", true}, {"a\\%b", "axb", false},
            {"a\\\\%", "a\\xyz", true}, {"a\\\\%", "ab", false}, {"a\\\\\\%", "a\\%", true}, {"a\\\\\\%", "a\\%x", false},
            {"a\\_", "a_", true}, {"a\\_", "ab", false},
        };
        for (const auto& c : cases)
        {
            // Some rows pass only if a failed try goes back to the percent. With "a%b_c" on
            // "abXbYc" the first b is followed by X and then b instead of c, so the percent has to
            // stretch to the second b, where Y and c fit.
            EXPECT_EQ(c.m_match, Like(c.m_value, c.m_pattern)) << "[" << c.m_pattern << "] on [" << c.m_value << "]";
        }
        // Without an escape the percent stays a wildcard and simply matches the percent in the
        // value. In the next two checks the backslash is not the escape, so it is an ordinary
        // character and raises no error.
        EXPECT_TRUE(Like("a%", "a%", ""));
        EXPECT_TRUE(Like("a\\b", "a\\b", "!"));
        EXPECT_TRUE(Like("a\\b", "a\\b", ""));
    }

    TEST_F(DSIBinaryLikeMatcherTest, TokensOfAPattern)
    {
        // Splits into five tokens: literal a, percent with literal b, a run of one underscore,
        // literal c, and a percent without a literal. A percent and the text right after it share
        // one token.
        DSIBinaryLikeMatcher matcher("a%b_c%", 6, nullptr, 0, ENC_UTF8);
        const auto& tokens = matcher.GetTokens();
        ASSERT_EQ(5u, tokens.size());
        EXPECT_EQ(DSIBinaryLikeMatcher::TOKEN_LITERAL, tokens[0].m_kind);
        // m_link is an index into the token list. The leading literal has no percent before it and
        // holds -1; the run and the literal after the percent at index 1 both hold 1.
        EXPECT_EQ(-1, tokens[0].m_link);
        EXPECT_EQ(DSIBinaryLikeMatcher::TOKEN_PERCENT_LITERAL, tokens[1].m_kind);
        // The literal is read with m_length, not as zero-terminated text.
        EXPECT_EQ("b", std::string(reinterpret_cast<const char*>(tokens[1].m_literal), tokens[1].m_length));
        EXPECT_EQ(DSIBinaryLikeMatcher::TOKEN_UNDERSCORE_RUN, tokens[2].m_kind);
        EXPECT_EQ(1u, tokens[2].m_count);
        EXPECT_EQ(1, tokens[2].m_link);
        EXPECT_EQ(DSIBinaryLikeMatcher::TOKEN_LITERAL, tokens[3].m_kind);
        EXPECT_EQ(1, tokens[3].m_link);
        EXPECT_EQ(DSIBinaryLikeMatcher::TOKEN_PERCENT_LITERAL, tokens[4].m_kind);
        // A percent at the end has no text to look for, which shows as a null literal.
        EXPECT_EQ(nullptr, tokens[4].m_literal);

        // "%_%__" is three underscores and one percent.
        DSIBinaryLikeMatcher grouped("%_%__", 5, nullptr, 0, ENC_UTF8);
        // Moving the underscores ahead of the percent does not change what matches: either way the
        // value needs at least three characters, with anything after them.
        ASSERT_EQ(2u, grouped.GetTokens().size());
        EXPECT_EQ(3u, grouped.GetTokens()[0].m_count);
        EXPECT_EQ(DSIBinaryLikeMatcher::TOKEN_PERCENT_LITERAL, grouped.GetTokens()[1].m_kind);
    }

    TEST_F(DSIBinaryLikeMatcherTest, EscapeErrors)
    {
        // An escape at the end of the pattern has nothing to escape, and in the next check it
        // stands before b, which is neither a wildcard nor the escape itself. Both are errors
        // instead of being read as plain text.
        EXPECT_EQ(quarn_wstring(u"InvalidEscapeSequence"), ErrorKey("\\", "\\", DIAG_INVALID_ESC_SQNCE));
        EXPECT_EQ(quarn_wstring(u"InvalidEscapeSequence"), ErrorKey("a\\b", "\\", DIAG_INVALID_ESC_SQNCE));
        // The escape must be exactly one character and no wildcard. In the last of these checks a
        // single byte is not even one UTF-16 code unit.
        EXPECT_EQ(quarn_wstring(u"InvalidEscapeChar"), ErrorKey("a", "%", DIAG_INVALID_ESC_CHAR));
        EXPECT_EQ(quarn_wstring(u"InvalidEscapeChar"), ErrorKey("a", "_", DIAG_INVALID_ESC_CHAR));
        EXPECT_EQ(quarn_wstring(u"InvalidEscapeChar"), ErrorKey("a", "ab", DIAG_INVALID_ESC_CHAR));
        EXPECT_EQ(quarn_wstring(u"InvalidEscapeChar"), ErrorKey("a", "\\", DIAG_INVALID_ESC_CHAR, ENC_UTF16_LE));
        try
        {
            Make("a", "!?", ENC_UTF8);
            FAIL();
        }
        catch (const DSIException& e)
        {
            // The rejected escape is reported as its bytes in hexadecimal: "!" is 0x21 and "?" is
            // 0x3F.
            EXPECT_EQ(quarn_wstring(u"0x213F"), e.GetParameterTexts().at(0));
        }
    }

    TEST_F(DSIBinaryLikeMatcherTest, UnderscoreIsOneWholeCharacterInUtf8)
    {
        // Five bytes but four characters, because the last letter takes two bytes. An underscore
        // that counted bytes would make "caf__" match.
        const std::string cafe = "caf\xc3\xa9";
        EXPECT_TRUE(Like(cafe, "caf_"));
        EXPECT_FALSE(Like(cafe, "caf__"));
        EXPECT_TRUE(Like(cafe, "_af%"));
        EXPECT_TRUE(Like("\xf0\x9f\x98\x80", "_"));
        EXPECT_TRUE(Like("x\xe2\x82\xac" "y", "x_y"));
        // Two characters in four bytes satisfy both underscores, while the single two-byte
        // character in the next check must not be split between them.
        EXPECT_TRUE(Like("\xc3\xa9\xc3\xa9", "%_%_"));
        EXPECT_FALSE(Like("\xc3\xa9", "%_%_"));
        // A percent never ends inside a character: the stray continuation
        // byte of the pattern is not found in the middle of U+00E9.
        EXPECT_FALSE(Like("\xc3\xa9", "%\xa9"));
        // The same stray byte with text after it and then with a percent after it, so that the
        // search inside a value is covered as well as a match at its end.
        EXPECT_FALSE(Like("\xc3\xa9z", "%\xa9z"));
        EXPECT_FALSE(Like("\xc3\xa9z", "%\xa9%"));
        EXPECT_TRUE(Like(cafe + "  ", "%\xc3\xa9"));
        // In the doubled word the first f and its accented letter fit at once, the second percent
        // runs on to the next a, the underscore takes f, and the last letter closes the value.
        EXPECT_TRUE(Like(cafe + cafe, "%f\xc3\xa9%a_\xc3\xa9"));
        EXPECT_FALSE(Like(cafe, "%\xc3\xa9_"));
        // A lead byte without its continuation bytes is one character of its own.
        EXPECT_TRUE(Like("\xc3" "a", "__"));
        // A two-byte character is one escape character in UTF-8.
        EXPECT_TRUE(Like("%", "\xc3\xa9%", "\xc3\xa9"));
        // The escape turns the percent into a literal, so only "%" matches.
        EXPECT_FALSE(Like("x", "\xc3\xa9%", "\xc3\xa9"));
    }

    TEST_F(DSIBinaryLikeMatcherTest, WideEncodings)
    {
        EXPECT_TRUE(Like(Utf16("a"), Utf16("_"), "", ENC_UTF16_LE));
        EXPECT_FALSE(Like(Utf16("ab"), Utf16("_"), "", ENC_UTF16_LE));
        EXPECT_TRUE(Like(Utf16("abc  "), Utf16("a%c"), "", ENC_UTF16_LE));
        // The escape is given in UTF-16 as well, two bytes for one character.
        EXPECT_TRUE(Like(Utf16("a%"), Utf16("a\\%"), Utf16("\\"), ENC_UTF16_LE));
        // Units 0x6100 0x0000 hold the bytes of "a" only at an odd offset.
        EXPECT_FALSE(Like(std::string("\x00\x61\x00\x00", 4), Utf16("%a%"), "", ENC_UTF16_LE));
        // A surrogate pair is one character.
        EXPECT_TRUE(Like(std::string("\x3d\xd8\x00\xde", 4), Utf16("_"), "", ENC_UTF16_LE));
        EXPECT_FALSE(Like(std::string("\x3d\xd8\x00\xde", 4), Utf16("__"), "", ENC_UTF16_LE));
        // Big-endian: D83D DE00 is the pair that the underscore takes, and 0078 is the x. Strings
        // with zero bytes need the explicit length, or they would end at the first zero.
        EXPECT_TRUE(Like(std::string("\xd8\x3d\xde\x00\x00\x78", 6), std::string("\x00_\x00x", 4), "", ENC_UTF16_BE));
        // A half code unit at the end is no character.
        EXPECT_FALSE(Like(Utf16("a") + "b", Utf16("__"), "", ENC_UTF16_LE));
        // Two characters against one underscore: the second is a blank, 00 00 00 20, and is
        // ignored as surplus.
        EXPECT_TRUE(Like(std::string("\0\0\0a\0\0\0 ", 8), std::string("\0\0\0_", 4), "", ENC_UTF32_BE));
    }

    TEST_F(DSIBinaryLikeMatcherTest, DoubleByteCodePages)
    {
        // 0x83 0x5F is one Shift-JIS character whose second byte is "_".
        const std::string so = "\x83\x5f";
        // One underscore takes both bytes, and two underscores find only one character.
        EXPECT_TRUE(Like(so, "_", "", ENC_SJIS));
        EXPECT_FALSE(Like(so, "__", "", ENC_SJIS));
        EXPECT_TRUE(Like(so, so, "", ENC_SJIS));
        // Shows that 0x5F inside the pattern's character is not read as a wildcard; if it were, it
        // would accept the x.
        EXPECT_FALSE(Like("\x83x", so, "", ENC_SJIS));
        // 8F A1 A1 is a three-byte character in EUC-JP. The literal is split because b is a
        // hexadecimal digit and would otherwise be taken into the escape before it.
        EXPECT_TRUE(Like("a\x8f\xa1\xa1" "b", "a_b", "", ENC_EUC_JP));
        EXPECT_TRUE(Like("\xb0\xa1\xb0\xa2", "%\xb0\xa2", "", ENC_GBK));
        // The bytes A1 B0 do occur in the value, but only across the border of its two characters,
        // so the percent must not stop there.
        EXPECT_FALSE(Like("\xb0\xa1\xb0\xa2", "%\xa1\xb0%", "", ENC_GBK));
    }
}
