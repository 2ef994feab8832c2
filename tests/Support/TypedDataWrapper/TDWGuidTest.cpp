// GUIDs: the text form in both directions, the valid flag in comparisons,
// sort keys (an unset GUID included) and hash.

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/TDWGuid.h"
#include "TDWErrorCatcher.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TDWGuidTest {

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

// The form ToString() must give back: upper case, hyphens, no braces. Several tests set it against
// a GUID ending in FE, which differs in the last byte only.
const char* const EXAMPLE = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

TEST(TDWGuidTest, SetAcceptsCaseBracesAndOuterBlanks)
{
    for (const char* text : { "6F9619FF-8B86-D011-B42D-00C04FC964FF", "6f9619ff-8b86-d011-b42d-00c04fc964ff",
                              "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "  6F9619FF-8B86-D011-B42D-00C04FC964FF ",
                              " {6f9619ff-8b86-d011-b42d-00c04fc964ff}  " })
    {
        const TDWGuid guid(text, true);
        EXPECT_TRUE(guid.IsValid()) << text;
        EXPECT_EQ(0x6F9619FFu, guid.Data1) << text;
        EXPECT_EQ(0x8B86, guid.Data2) << text;
        EXPECT_EQ(0xD011, guid.Data3) << text;
        // Data4 follows the text from left to right: B4 opens the fourth group and FF closes the
        // fifth.
        EXPECT_EQ(0xB4, guid.Data4[0]) << text;
        EXPECT_EQ(0xFF, guid.Data4[7]) << text;
        EXPECT_EQ(EXAMPLE, guid.ToString()) << text;
    }
    EXPECT_EQ(EXAMPLE, TDWGuid(quarn_wstring(u"{6f9619ff-8b86-d011-b42d-00c04fc964ff}"), true).ToString());
}

TEST(TDWGuidTest, SetRejectsWithTheTrimmedText)
{
    struct Case
    {
        const char* text;
        const char16_t* error;
    };
    // The message shows the text after outer blanks are removed, so the second row loses its first
    // blank but keeps the one behind the brace. A text of blanks alone is reported whole, and a
    // tab does not count as a blank.
    for (const Case& c : {
             Case{ "6F9619FF8B86D011B42D00C04FC964FF", u"InvalidGuidValue(6F9619FF8B86D011B42D00C04FC964FF)" },
             Case{ " { 6F9619FF-8B86-D011-B42D-00C04FC964FF}",
                   u"InvalidGuidValue({ 6F9619FF-8B86-D011-B42D-00C04FC964FF})" },
             Case{ "{6F9619FF-8B86-D011-B42D-00C04FC964FF", u"InvalidGuidValue({6F9619FF-8B86-D011-B42D-00C04FC964FF)" },
             Case{ "6F9619FF-8B86-D011-B42D-00C04FC964FF}", u"InvalidGuidValue(6F9619FF-8B86-D011-B42D-00C04FC964FF})" },
             Case{ "6F9619FF-8B86-D011-B42D-00C04FC964FG", u"InvalidGuidValue(6F9619FF-8B86-D011-B42D-00C04FC964FG)" },
             Case{ "   ", u"InvalidGuidValue(   )" },
             Case{ "", u"InvalidGuidValue()" },
             Case{ "{", u"InvalidGuidValue({)" },
             Case{ "\t6F9619FF-8B86-D011-B42D-00C04FC964FF",
                   u"InvalidGuidValue(\t6F9619FF-8B86-D011-B42D-00C04FC964FF)" },
         })
    {
        EXPECT_EQ(c.error, ErrorOf([&] { TDWGuid(c.text, true); })) << c.text;
        // The same texts fail without an exception when the last argument is false, leaving only
        // the flag to tell.
        EXPECT_FALSE(TDWGuid(c.text, false).IsValid()) << c.text;
    }
    // A null pointer is reported just like an empty text.
    EXPECT_EQ(u"InvalidGuidValue()", ErrorOf([] { TDWGuid(static_cast<const char*>(nullptr), true); }));
}

TEST(TDWGuidTest, AQuietFailureKeepsTheGroupsReadBeforeTheBadOne)
{
    TDWGuid guid(EXAMPLE, true);
    // Only the very last character is bad, so the first four groups have already been stored when
    // parsing stops. Callers must look at IsValid() before using the fields.
    guid.Set("12345678-9ABC-DEF0-1234-56789ABCDEFX", 36, false);
    EXPECT_FALSE(guid.IsValid());
    EXPECT_EQ(0x12345678u, guid.Data1);
    EXPECT_EQ(0x9ABC, guid.Data2);
    EXPECT_EQ(0xDEF0, guid.Data3);
    EXPECT_EQ(0x12, guid.Data4[0]);
    EXPECT_EQ(0x34, guid.Data4[1]);
    // The 0x56 of the faulty last group has not been stored; 0x00 is also the byte EXAMPLE had in
    // this place.
    EXPECT_EQ(0x00, guid.Data4[2]);
}

TEST(TDWGuidTest, TextFormAndTerminator)
{
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", TDWGuid().ToString());
    char buffer[TDWGuid::TEXT_LENGTH + 1];
    // The filler shows whether the byte after the text was touched: it must survive the call with
    // false and become the terminator in the call with true.
    std::memset(buffer, 'X', sizeof(buffer));
    TDWGuid(EXAMPLE, true).ToCharArray(buffer, false);
    EXPECT_EQ('X', buffer[TDWGuid::TEXT_LENGTH]);
    TDWGuid(EXAMPLE, true).ToCharArray(buffer, true);
    EXPECT_STREQ(EXAMPLE, buffer);

    QuarnGuid raw {};
    raw.Data1 = 0x01020304;
    raw.Data2 = 0x0506;
    raw.Data3 = 0x0708;
    for (int i = 0; i < 8; ++i)
    {
        // The fields hold the bytes 0x01 to 0x10, all different, so a swapped or misplaced byte
        // would show in the text.
        raw.Data4[i] = static_cast<quarn_uint8>(0x09 + i);
    }
    const TDWGuid fromRaw(raw);
    EXPECT_TRUE(fromRaw.IsValid());
    EXPECT_EQ("01020304-0506-0708-090A-0B0C0D0E0F10", fromRaw.ToString());
    const QuarnGuid back = fromRaw.GetGuid();
    EXPECT_EQ(0, std::memcmp(&raw, &back, sizeof(raw)));
}

TEST(TDWGuidTest, TheValidFlagTakesPartInEqualityButNotInOrder)
{
    const TDWGuid unset;
    const TDWGuid zero("00000000-0000-0000-0000-000000000000", true);
    EXPECT_EQ(unset.ToString(), zero.ToString());
    EXPECT_FALSE(unset == zero);
    EXPECT_TRUE(unset != zero);
    EXPECT_FALSE(unset < zero);
    EXPECT_FALSE(unset > zero);
    // Both values hold the same bytes and differ only in the flag, so neither is less and yet they
    // are not equal. Both <= and >= are then false, so !(a > b) must not be used in place of a <=
    // b.
    EXPECT_FALSE(unset <= zero);
    EXPECT_FALSE(unset >= zero);

    const TDWGuid low("6F9619FF-8B86-D011-B42D-00C04FC964FE", true);
    const TDWGuid high(EXAMPLE, true);
    EXPECT_TRUE(low < high);
    EXPECT_TRUE(low <= high);
    EXPECT_TRUE(high > low);
    EXPECT_TRUE(high >= high);
    EXPECT_TRUE(high == TDWGuid(EXAMPLE, true));
}

TEST(TDWGuidTest, SortKeysFollowTheTextAndOrder)
{
    std::vector<quarn_uint8> key(TDWGuid::SORTKEY_LENGTH);
    EXPECT_EQ(TDWGuid::SORTKEY_LENGTH, TDWGuid(EXAMPLE, true).GetSortKey(key.data(), key.size()));
    // The key has the bytes in the order of the text, most significant first within each field, so
    // a bytewise comparison gives the GUID order on any machine.
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x6F, 0x96, 0x19, 0xFF, 0x8B, 0x86, 0xD0, 0x11, 0xB4, 0x2D, 0x00, 0xC0, 0x4F,
                                         0xC9, 0x64, 0xFF }),
              key);
    const TDWGuid readBack(key.data(), key.size(), true);
    EXPECT_TRUE(readBack == TDWGuid(EXAMPLE, true));

    std::vector<quarn_uint8> lowKey(TDWGuid::SORTKEY_LENGTH);
    TDWGuid("6F9619FF-8B86-D011-B42D-00C04FC964FE", true).GetSortKey(lowKey.data(), lowKey.size());
    EXPECT_LT(lowKey, key);
    EXPECT_TRUE(std::equal(lowKey.begin(), lowKey.begin() + 15, key.begin()));

    // Each entry up to the fourth moves the 1 into an earlier group, which proves that earlier
    // groups weigh more. The last entry shows that the first byte is compared as unsigned.
    const char* ordered[] = { "00000000-0000-0000-0000-000000000001", "00000000-0000-0001-0000-000000000000",
                              "00000000-0001-0000-0000-000000000000", "00000001-0000-0000-0000-000000000000",
                              "FFFFFFFF-0000-0000-0000-000000000000" };
    // Starting from an all-zero key makes the first entry prove something too: a 1 in the very
    // last byte must already sort higher.
    std::vector<quarn_uint8> previous(TDWGuid::SORTKEY_LENGTH, 0);
    for (const char* text : ordered)
    {
        std::vector<quarn_uint8> current(TDWGuid::SORTKEY_LENGTH);
        TDWGuid(text, true).GetSortKey(current.data(), current.size());
        EXPECT_LT(previous, current) << text;
        previous = current;
    }
}

TEST(TDWGuidTest, AnUnsetGuidHasADefinedSortKey)
{
    // A NULL GUID cell holds an unset value; sorting it must not end the process.
    TDWGuid failed(EXAMPLE, true);
    // This object held EXAMPLE before the failed Set, and it must still give the same key as a
    // GUID that was never set.
    failed.Set("not a guid", 10, false);
    for (const TDWGuid& unset : { TDWGuid(), failed })
    {
        // The 0xAB filler proves that all bytes of the key are written and none is left as the
        // caller had it.
        std::vector<quarn_uint8> key(TDWGuid::SORTKEY_LENGTH, 0xAB);
        EXPECT_EQ(TDWGuid::SORTKEY_LENGTH, unset.GetSortKey(key.data(), key.size()));
        EXPECT_EQ(std::vector<quarn_uint8>(TDWGuid::SORTKEY_LENGTH, 0), key);
    }
}

TEST(TDWGuidTest, HashIgnoresTheValidFlag)
{
    TDWGuid unset;
    const TDWGuid zero("00000000-0000-0000-0000-000000000000", true);
    // These two compare as unequal in the test of the valid flag above, yet share a hash. That is
    // allowed, since only equal values are bound to hash alike.
    EXPECT_EQ(TDWGuid::Hash(unset, 5), TDWGuid::Hash(zero, 5));
    EXPECT_NE(TDWGuid::Hash(TDWGuid(EXAMPLE, true), 5),
              TDWGuid::Hash(TDWGuid("6F9619FF-8B86-D011-B42D-00C04FC964FE", true), 5));
}

TEST(TDWGuidTest, BrokenPreconditionsEndTheProcess)
{
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quarn_uint8 key[TDWGuid::SORTKEY_LENGTH] = {};
    // The pattern is matched against the output of the dying process, so rewording the checked
    // condition breaks this test. Writing accepts a buffer that is longer than needed, while
    // reading below demands the exact length.
    EXPECT_DEATH(TDWGuid(EXAMPLE, true).GetSortKey(key, 15), "in_length >= TDWGuid::SORTKEY_LENGTH");
    EXPECT_DEATH(TDWGuid(key, 15, true), "in_length == TDWGuid::SORTKEY_LENGTH");
}

} // namespace TDWGuidTest
