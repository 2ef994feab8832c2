// The server's release version: which texts parse, and the ordering the
// filter passdown asks about.
#include "Core/DSI/COReleaseVersion.h"

#include <gtest/gtest.h>

namespace
{
    using namespace Quarn::ZizedovirIROZ;

    // The object is returned whether or not the text parsed, so callers can examine the state a
    // failed parse leaves behind.
    COReleaseVersion Version(const char* in_text)
    {
        COReleaseVersion version;
        version.Parse(in_text);
        return version;
    }
}

TEST(COReleaseVersionTest, ParsesThreeNumbersOrNothing)
{
    struct ParseCase
    {
        const char* m_text;
        bool m_parsed;
        quarn_uint16 m_major, m_minor, m_patch;
    };
    // A failed parse leaves 65535, 0, 0 and keeps no partial result: in "1.2.70000" the 1 and 2
    // are fine, but 70000 exceeds the 16-bit limit of 65535. A fourth number is dropped, while a
    // suffix such as "-beta" rejects the text.
    const ParseCase cases[] = {
        {"3.11.4", true, 3, 11, 4},   {"4.1.3.7", true, 4, 1, 3},     {"5.0.0-beta", false, 65535, 0, 0},
        {"4.0", false, 65535, 0, 0},  {"3.x.1", false, 65535, 0, 0},  {"", false, 65535, 0, 0},
        {"1.2.70000", false, 65535, 0, 0}, {"..", false, 65535, 0, 0},
    };
    for (const ParseCase& c : cases)
    {
        const COReleaseVersion version = Version(c.m_text);
        EXPECT_EQ(c.m_text, version.m_text);
        EXPECT_EQ(c.m_parsed, version.IsParsed()) << c.m_text;
        EXPECT_EQ(c.m_major, version.m_major) << c.m_text;
        EXPECT_EQ(c.m_minor, version.m_minor) << c.m_text;
        EXPECT_EQ(c.m_patch, version.m_patch) << c.m_text;
    }
}

TEST(COReleaseVersionTest, UnparsedVersionsAreLowest)
{
    // The unparsed major number is 65535, yet the version must rank below 2.2.0, so the comparison
    // cannot rest on the numbers alone.
    EXPECT_TRUE(Version("4.0").IsBelow(2, 2, 0));
    // Two unparsed versions are equivalent in the ordering, whatever their texts.
    EXPECT_FALSE(Version("4.0") < Version("x"));
    EXPECT_FALSE(Version("x") < Version("4.0"));
    EXPECT_TRUE(Version("2.1.9").IsBelow(2, 2, 0));
    EXPECT_FALSE(Version("2.2.0").IsBelow(2, 2, 0));
    // Numbers decide, not characters: as text, "10.0.0" would sort before "2.10.0".
    EXPECT_TRUE(Version("2.10.0") < Version("10.0.0"));
    EXPECT_FALSE(Version("3.11.4").IsBelow(2, 2, 0));
}
