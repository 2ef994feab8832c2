// The check that application text is well formed in its encoding before it
// goes to Cassandra as a parameter: the same answer and the same place of
// the fault whether the text comes whole or cut into pieces anywhere.

#include "ODBC/QueryManager/ParamValueConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quarn::ODBC::WellFormedText;
using namespace Quarn::Support;

namespace WellFormedTextTests
{
    // One text with the verdict the check must reach; the loop below runs it once for every place
    // it can be cut.
    struct Case
    {
        const char* name;
        EncodingType encoding;
        // A std::string rather than a char pointer, so that a text may hold NUL bytes; such rows
        // pass their length explicitly, or the literal would end at its first NUL.
        std::string bytes;
        bool wellFormed;
        // Where the ill-formed sequence starts, in bytes, not where the fault is noticed:
        // "ab\xe4\xb8" gives 2, though the text runs out at 4. Well-formed rows carry 0, which is
        // not compared.
        quarn_uint64 faultOffset;
    };

    // Lays out 16-bit units as bytes: 0xD83D becomes 3D D8 in little-endian order and D8 3D in
    // big-endian. A unit must not exceed 0xFFFF, since each half is cut to one byte.
    std::string Units16(std::initializer_list<unsigned> in_units, bool in_little = true)
    {
        std::string bytes;
        for (const unsigned unit : in_units)
        {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            // The braces make a string of two characters; parentheses would select the constructor
            // that takes a count and a character.
            bytes += in_little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    }

    std::vector<Case> Cases()
    {
        // "\xc3" "a" is two literals because a hex escape would swallow the letter. The UTF-32 row
        // ends in 00 00 11 00, which is 0x110000, one past the last code point, at offset 4 after
        // the four bytes of 'a'. Of two highs in a row the first is the fault, hence offset 0.
        return {
            {"ASCII", ENC_UTF8, "plain text", true, 0},
            {"empty", ENC_UTF8, "", true, 0},
            {"two, three and four bytes", ENC_UTF8, "\xc3\xa9\xe4\xb8\x96\xf0\x9f\x98\x80", true, 0},
            {"the last code point", ENC_UTF8, "a\xf4\x8f\xbf\xbf", true, 0},
            {"a NUL byte", ENC_UTF8, std::string("a\0b", 3), true, 0},
            {"a byte that starts nothing", ENC_UTF8, "ab\xff", false, 2},
            {"a lone continuation byte", ENC_UTF8, "ab\x80", false, 2},
            {"a lead byte followed by ASCII", ENC_UTF8, "\xc3" "a", false, 0},
            {"cut at the end", ENC_UTF8, "ab\xe4\xb8", false, 2},
            {"overlong two bytes", ENC_UTF8, "\xc0\xaf", false, 0},
            {"overlong three bytes", ENC_UTF8, "x\xe0\x80\xaf", false, 1},
            {"overlong four bytes", ENC_UTF8, "\xf0\x80\x80\xaf", false, 0},
            {"a surrogate", ENC_UTF8, "a\xed\xa0\x80", false, 1},
            {"past U+10FFFF", ENC_UTF8, "\xf4\x90\x80\x80", false, 0},
            {"a five-byte lead", ENC_UTF8, "\xf8\x88\x80\x80\x80", false, 0},
            {"UTF-16 with a pair", ENC_UTF16_LE, Units16({'a', 0xD83D, 0xDE00, 'b'}), true, 0},
            {"UTF-16 high alone", ENC_UTF16_LE, Units16({'a', 0xD800, 'b'}), false, 2},
            {"UTF-16 low alone", ENC_UTF16_LE, Units16({'a', 0xDC00}), false, 2},
            {"UTF-16 two highs", ENC_UTF16_LE, Units16({0xD800, 0xD800, 0xDC00}), false, 0},
            {"UTF-16 high at the end", ENC_UTF16_LE, Units16({'a', 0xD83D}), false, 2},
            {"UTF-16 half a unit at the end", ENC_UTF16_LE, Units16({'a'}) + "b", false, 2},
            {"UTF-16BE with a pair", ENC_UTF16_BE, Units16({0xD83D, 0xDE00}, false), true, 0},
            {"UTF-16BE low alone", ENC_UTF16_BE, Units16({'a', 0xDE00}, false), false, 2},
            {"UTF-32 past U+10FFFF", ENC_UTF32_LE, std::string("a\0\0\0\0\0\x11\0", 8), false, 4},
            {"UTF-32 a surrogate", ENC_UTF32_LE, std::string("\0\xd8\0\0", 4), false, 0},
            {"Latin-1 is taken as it comes", ENC_LATIN1, "\xff\x80", true, 0},
        };
    }

    TEST(WellFormedTextTest, WholeOrInPiecesGivesOneAnswer)
    {
        for (const Case& c : Cases())
        {
            // The bound is inclusive, so either piece may be empty and the empty text still gets
            // one round.
            for (size_t split = 0; split <= c.bytes.size(); ++split)
            {
                WellFormedText check(c.encoding);
                // After a fault in the first piece the second is not fed, so the offset read below
                // has to survive from the first call.
                const bool fed = check.Feed(c.bytes.data(), split) &&
                                 check.Feed(c.bytes.data() + split, c.bytes.size() - split);
                // Feed has to accept a sequence that is merely incomplete, because the next piece
                // may complete it; Finish is what turns a leftover part into a fault.
                EXPECT_EQ(c.wellFormed, fed && check.Finish()) << c.name << ", cut at " << split;
                if (!c.wellFormed)
                {
                    // The offset counts from the start of the whole text, not of the piece:
                    // "x\xe0\x80\xaf" cut at 2 still reports 1, though the bytes that prove the
                    // fault come in the second piece.
                    EXPECT_EQ(c.faultOffset, check.GetFaultOffset()) << c.name << ", cut at " << split;
                }
            }
        }
    }

    TEST(WellFormedTextTest, ResetStartsOverInTheNewEncoding)
    {
        WellFormedText check(ENC_UTF8);
        EXPECT_FALSE(check.Feed("\xff", 1));
        // A fault sticks: even a plain letter is refused until Reset.
        EXPECT_FALSE(check.Feed("a", 1));
        check.Reset(ENC_UTF16_LE);
        // The bytes 3D D8 00 DE are ill-formed as UTF-8, so accepting them shows that Reset
        // changed the encoding as well as clearing the fault.
        const std::string pair = Units16({0xD83D, 0xDE00});
        EXPECT_TRUE(check.Feed(pair.data(), pair.size()));
        EXPECT_TRUE(check.Finish());
        EXPECT_EQ(ENC_UTF16_LE, check.GetEncoding());
    }
}
