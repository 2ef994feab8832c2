// The narrow string helpers.

#include <gtest/gtest.h>

#include <climits>

#include "Support/PlatformAbstraction/quarn_string.h"

namespace QuarnNarrowStringTest {

using namespace Quarn::Support;

// These tests drive the free functions that format, trim, replace, split, change case and render
// numbers on narrow strings. The in-place helpers change their first argument, so a test reads the
// result from the variable it passed in. No state passes from one test to the next.
TEST(NarrowStringTest, FormatStringHandlesTextsOfAnyLength)
{
    EXPECT_EQ("7 apples", FormatString("%d %s", 7, "apples"));
    EXPECT_EQ("", FormatString("%s", ""));
    // The result has 5001 characters, so output cut at a small fixed buffer would show.
    const std::string longText(5000, 'k');
    EXPECT_EQ(longText + "!", FormatString("%s!", longText.c_str()));
}

TEST(NarrowStringTest, TrimmingRemovesOnlyTheSixWhiteSpaceBytes)
{
    quarn_string left = "\t\r\n x ";
    TrimLeftInPlace(left);
    EXPECT_EQ("x ", left);
    quarn_string right = "\t\r\n x ";
    TrimRightInPlace(right);
    EXPECT_EQ("\t\r\n x", right);
    quarn_string blanks = " \v\f\t ";
    TrimLeftInPlace(blanks);
    EXPECT_EQ("", blanks);
    blanks = " \v\f\t ";
    TrimRightInPlace(blanks);
    EXPECT_EQ("", blanks);
    // Byte 0xA0 is a no-break space in Latin-1 but a continuation byte in UTF-8, where trimming it
    // would damage a character.
    quarn_string other = "\xA0x\xA0";
    TrimLeftInPlace(other);
    TrimRightInPlace(other);
    EXPECT_EQ("\xA0x\xA0", other);
}

TEST(NarrowStringTest, ReplacingNeverSearchesTheInsertedText)
{
    quarn_string text = "aaa";
    // Each inserted "aa" contains the search text again, so a search resuming inside it would
    // never end. Three matches give six letters.
    ReplaceAllInPlace(text, "a", "aa");
    EXPECT_EQ("aaaaaa", text);
    text = "a.b";
    // A null replacement deletes the character.
    ReplaceCharInPlace(text, '.', nullptr);
    EXPECT_EQ("ab", text);
    text = "a.b.c";
    ReplaceCharInPlace(text, '.', "..");
    EXPECT_EQ("a..b..c", text);
    text = "x--y--z";
    ReplaceAllInPlace(text, "--", '+');
    EXPECT_EQ("x+y+z", text);
    text = "abc";
    // An empty or null search text matches nothing, so the text stays as it was.
    ReplaceAllInPlace(text, "", "z");
    ReplaceAllInPlace(text, static_cast<const char*>(nullptr), "z");
    EXPECT_EQ("abc", text);
    ReplaceAllInPlace(text, "b", static_cast<const char*>(nullptr));
    EXPECT_EQ("ac", text);
    text = "a,b,,c";
    RemoveCharInPlace(text, ',');
    EXPECT_EQ("abc", text);
}

TEST(NarrowStringTest, SplitKeepsEmptyPieces)
{
    struct Case
    {
        const char* text;
        std::vector<quarn_string> pieces;
    };
    for (const Case& c : {Case{"a,,b,", {"a", "", "b", ""}}, Case{",", {"", ""}}, Case{"", {}},
                          Case{"abc", {"abc"}}})
    {
        // Split appends, so the piece already present must survive. The text "," adds two empty
        // pieces, but "" adds none.
        std::vector<quarn_string> pieces = {"kept"};
        Split(c.text, ',', pieces);
        std::vector<quarn_string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(expected, pieces) << c.text;
    }
}

TEST(NarrowStringTest, CasePrefixAndNumbers)
{
    quarn_string text = "MiXeD 1";
    ToLowerInPlace(text);
    EXPECT_EQ("mixed 1", text);
    ToUpperInPlace(text);
    EXPECT_EQ("MIXED 1", text);
    EXPECT_TRUE(StartsWith(quarn_string("prefix-rest"), quarn_string("prefix")));
    EXPECT_FALSE(StartsWith(quarn_string("pre"), quarn_string("prefix")));
    EXPECT_TRUE(StartsWith("abc", 2, quarn_string("ab")));
    // The length bounds the text: only "a" may be read, although a "b" follows it.
    EXPECT_FALSE(StartsWith("abc", 1, quarn_string("ab")));
    EXPECT_TRUE(StartsWith(nullptr, 0, quarn_string()));
    // INT_MIN has no positive counterpart in int, so negating it before rendering would overflow.
    EXPECT_EQ("-2147483648", IntToString(INT_MIN));
    EXPECT_EQ("0", IntToString(0));
    EXPECT_EQ(1u, Pow10(0));
    EXPECT_EQ(10000000000000000000ULL, Pow10(19));
    // Ten to the 19th is the largest power of ten in 64 unsigned bits, and larger exponents give
    // that same value.
    EXPECT_EQ(Pow10(19), Pow10(25));
}

} // namespace QuarnNarrowStringTest
