// The Huffman stage of the Plait coder: the canonical stream layout, when the
// encoder declines, round trips, and the decoder's refusal of malformed
// streams, among them code-length sets that do not fill the code space.
#include "PlaitTestSupport.h"

#include "Support/Plait/PlaitFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Quarn::Plait;
using PlaitTest::Bytes;
using PlaitTest::Hex;

namespace {

/// The stream of in_text, or nothing when the stage declines.
std::optional<Bytes> Code(const std::string& in_text, int in_huffiness = 80)
{
    Bytes out(in_text.size() + 64);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(in_text.data());
    unsigned char* end = enhuff(out.data(), out.size(), in, static_cast<std::uint32_t>(in_text.size()), in_huffiness,
                                false);
    if (end == out.data() + in_text.size())
    {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

/// Decoded bytes and the bytes of the stream used, or nothing on failure.
std::optional<std::pair<std::string, std::size_t>> Uncode(const Bytes& in_stream, std::uint32_t in_length)
{
    std::vector<unsigned char> exact(in_stream);
    std::string out(in_length, '\0');
    const unsigned char* start = exact.empty() ? reinterpret_cast<const unsigned char*>("") : exact.data();
    const unsigned char* end =
        dehuff(reinterpret_cast<unsigned char*>(out.data()), start, exact.size(), in_length, false);
    if (nullptr == end)
    {
        return std::nullopt;
    }
    return std::make_pair(out, static_cast<std::size_t>(end - start));
}

} // namespace

TEST(PlaitHuffman, WritesCanonicalCodesLowestBitFirst)
{
    // The gates would decline three bytes; a high huffiness lets them through.
    EXPECT_EQ("00 10 00 00 06 01 01 04", Hex(*Code("aab", 1000)));
    // Two distinct byte values get two codes of length 1.
    const Bytes two = *Code(std::string(40, 'x') + std::string(40, 'y'));
    EXPECT_EQ("00 80 00 00 03 01 01", Hex(Bytes(two.begin(), two.begin() + 7)));
    EXPECT_EQ(7u + 10u, two.size());
}

TEST(PlaitHuffman, OneRepeatedByteIsFiveBytesWhateverTheLength)
{
    for (std::uint32_t length : {1u, 2u, 100u, 100000u})
    {
        const Bytes stream = *Code(std::string(length, 'q'));
        EXPECT_EQ("00 00 00 00 71", Hex(stream));
        const auto back = Uncode(stream, length);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(std::string(length, 'q'), back->first);
        EXPECT_EQ(5u, back->second);
    }
}

TEST(PlaitHuffman, DeclinesWhenItDoesNotPay)
{
    std::mt19937 random(1);
    std::string noise;
    for (int i = 0; i < 4096; ++i)
    {
        noise += static_cast<char>(random());
    }
    EXPECT_FALSE(Code(noise).has_value());
    EXPECT_FALSE(Code(std::string(100, 'a') + "b", 0).has_value()); // huffiness 0
    // Counts growing like Fibonacci numbers give a tree deeper than 17.
    std::string skewed;
    std::uint64_t a = 1, b = 1;
    for (char c = 'A'; c < 'A' + 22; ++c)
    {
        skewed += std::string(a, c);
        const std::uint64_t next = a + b;
        a = b;
        b = next;
    }
    EXPECT_FALSE(Code(skewed, 100).has_value());
    EXPECT_TRUE(Code(skewed.substr(skewed.size() / 2), 100).has_value());
}

TEST(PlaitHuffman, RoundTripsAndStopsJustAfterTheStream)
{
    std::mt19937 random(4);
    for (int trial = 0; trial < 200; ++trial)
    {
        // Skewed alphabets of 2 to 120 symbols, so code lengths from 1 to 17 occur.
        const unsigned symbols = 2 + random() % 119;
        std::string text;
        const std::size_t length = 16 + random() % 5000;
        for (std::size_t i = 0; i < length; ++i)
        {
            unsigned v = random() % symbols;
            v = v * v / symbols;
            text += static_cast<char>(' ' + v);
        }
        const auto stream = Code(text, 100);
        if (!stream)
        {
            continue;
        }
        Bytes followed = *stream;
        followed.insert(followed.end(), {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33});
        const auto back = Uncode(followed, static_cast<std::uint32_t>(text.size()));
        ASSERT_TRUE(back.has_value()) << trial;
        EXPECT_EQ(text, back->first) << trial;
        EXPECT_EQ(stream->size(), back->second) << trial;
        // Without its last byte the stream cannot give every byte.
        EXPECT_FALSE(Uncode(Bytes(stream->begin(), stream->end() - 1), static_cast<std::uint32_t>(text.size())))
            << trial;
    }
}

TEST(PlaitHuffman, LongStreamsRoundTripThroughSymbolGroups)
{
    // Streams of 32 KiB and more decode several symbols per lookup. Texts
    // whose byte k is about twice as rare as byte k - 1 give codes of 1 to
    // 15 bits, so groups of one to three codes and codes too long for a
    // group both occur; the second kind of text is short English-like words.
    std::mt19937 random(11);
    for (int trial = 0; trial < 24; ++trial)
    {
        const std::size_t length = 32768 + random() % 70000;
        std::string text;
        if (0 == trial % 2)
        {
            const unsigned symbols = 4 + trial % 12;
            for (unsigned k = 0; k < symbols; ++k)
            {
                text.append(std::max<std::size_t>(1, length >> (k + 1)), static_cast<char>('a' + k));
            }
            std::shuffle(text.begin(), text.end(), random);
        }
        else
        {
            static const char* const s_words[] = {"the ", "spill ", "of ", "rows ", "merge ", "block ", "a ", "zebra "};
            while (text.size() < length)
            {
                text += s_words[random() % 8];
            }
        }
        SCOPED_TRACE(trial);
        const auto stream = Code(text, 100);
        ASSERT_TRUE(stream.has_value());
        for (const bool followed : {false, true})
        {
            Bytes bytes = *stream;
            if (followed)
            {
                bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33});
            }
            const auto back = Uncode(bytes, static_cast<std::uint32_t>(text.size()));
            ASSERT_TRUE(back.has_value());
            EXPECT_TRUE(text == back->first);
            EXPECT_EQ(stream->size(), back->second);
        }
        EXPECT_FALSE(Uncode(Bytes(stream->begin(), stream->end() - 1), static_cast<std::uint32_t>(text.size())));
        EXPECT_FALSE(Uncode(Bytes(stream->begin(), stream->begin() + stream->size() / 2),
                            static_cast<std::uint32_t>(text.size())));
    }
}

TEST(PlaitHuffman, RefusesMalformedStreams)
{
    const struct
    {
        const char* what;
        Bytes stream;
        std::uint32_t length;
    } cases[] = {
        {"no mask word", {0x00, 0x10, 0x00}, 4},
        {"no repeated byte", {0x00, 0x00, 0x00, 0x00}, 4},
        {"no output wanted", {0x00, 0x10, 0x00, 0x00, 0x06, 0x01, 0x01, 0x04}, 0},
        {"no second-level mask", {0x00, 0x10, 0x00, 0x00}, 4},
        {"a second-level mask of 0", {0x00, 0x10, 0x00, 0x00, 0x00, 0x01}, 4},
        {"nothing after the masks", {0x00, 0x10, 0x00, 0x00, 0x06}, 4},
        {"a missing code length", {0x00, 0x10, 0x00, 0x00, 0x06, 0x01}, 4},
        {"a code length of 0", {0x00, 0x10, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00}, 4},
        {"a code length of 18", {0x00, 0x10, 0x00, 0x00, 0x06, 0x01, 0x12, 0x00, 0x00, 0x00}, 4},
        // Lengths that leave codes unused or give colliding codes.
        {"lengths {1}", {0x00, 0x10, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00}, 4},
        {"lengths {2,2,2}", {0x00, 0x10, 0x00, 0x00, 0x0E, 0x02, 0x02, 0x02, 0xFF, 0xFF}, 4},
        {"lengths {1,1,1}", {0x00, 0x10, 0x00, 0x00, 0x0E, 0x01, 0x01, 0x01, 0x00, 0x00}, 4},
        {"lengths {17} beside {1}", {0x00, 0x10, 0x00, 0x00, 0x06, 0x01, 0x11, 0xFF, 0xFF, 0xFF, 0xFF}, 4},
        {"codes cut short", {0x00, 0x10, 0x00, 0x00, 0x06, 0x01, 0x01, 0x04}, 9},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Uncode(c.stream, c.length).has_value()) << c.what;
    }
    // A full set of lengths {1,2,2} decodes: a = 0, b = 10, c = 11.
    const auto full = Uncode({0x00, 0x10, 0x00, 0x00, 0x0E, 0x01, 0x02, 0x02, 0x0E}, 4);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ("acba", full->first);
}
