// Sizes with units, counts, and the white-space cursor.
#include <gtest/gtest.h>

#include <cstring>

#include "GeneralUtils/DSSettingTextUtils.h"

using namespace Quarn::DriverSupport;

// Checks three text helpers: ParseSize for a size with an optional unit, ParseCount for a positive
// count, and SkipWhitespace for a cursor. Both parsers take the fallback as their second argument
// and return it for unusable text, so one comparison per row covers good and bad input alike.
// SkipWhitespace moves the pointer passed to it, and its second argument is the last character
// itself, not one past it.
TEST(DSSettingTextUtilsTest, ParseSizeReadsUnitsAndFallsBack)
{
    // Units are powers of 1024: 20 MB is 20 * 1024 * 1024 = 20971520, and 1.5k is 1536. 4G is one
    // more than 32 bits hold, so it is clamped to 4294967295.
    const quarn_uint32 fallback = 20971520;
    const struct
    {
        const char* m_text;
        quarn_uint32 m_expected;
    } cases[] = {
        {"20MB", 20971520},        {"20 MB", 20971520},  {"20m", 20971520},     {"20971520", 20971520},
        {"1.5k", 1536},            {"3G", 3221225472u},  {"3.5G", 3758096384u}, {"4G", 4294967295u},
        {"2 kb ", 2048},           {"5 B", 5},           {"0", 0},              {"inf", 4294967295u},
        {"99999999999", 4294967295u},
        // Every text without a usable number gives the fallback.
        {"", fallback},            {"B", fallback},      {"MB", fallback},      {" \t", fallback},
        {"-1", fallback},          {"abc", fallback},    {"nan", fallback},     {"12 X", fallback},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, ParseSize(c.m_text, fallback)) << '"' << c.m_text << '"';
    }
}

TEST(DSSettingTextUtilsTest, ParseCountFallsBackForZeroAndJunk)
{
    // 4294967295 does not fit the signed result and gives the fallback; ParseSize would clamp
    // instead.
    const struct
    {
        const char* m_text;
        quarn_int32 m_expected;
    } cases[] = {{"7", 7}, {"0", 50}, {"abc", 50}, {"", 50}, {"-3", 50}, {"4294967295", 50}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, ParseCount(c.m_text, 50)) << '"' << c.m_text << '"';
    }
}

TEST(DSSettingTextUtilsTest, SkipWhitespaceStopsAtTheLastCharacter)
{
    const char text[] = " \t\nx ";
    const char* cursor = text;
    SkipWhitespace(cursor, text + std::strlen(text) - 1);
    EXPECT_EQ(text + 3, cursor);

    // A blank last character: the cursor ends one past it and reads nothing further.
    const char blanks[] = "ab  ";
    cursor = blanks + 3;
    SkipWhitespace(cursor, blanks + 3);
    EXPECT_EQ(blanks + 4, cursor);

    // A cursor already on a non-blank stays where it is.
    cursor = blanks;
    SkipWhitespace(cursor, blanks + 3);
    EXPECT_EQ(blanks, cursor);
}
