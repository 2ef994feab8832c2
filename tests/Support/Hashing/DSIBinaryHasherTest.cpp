// The byte-range hasher against published MurmurHash3 x64 128-bit values
// (first half), its seed handling, null input and independence of address.

#include <gtest/gtest.h>

#include "Support/Hashing/DSIBinaryHasher.h"

#include <cstring>
#include <vector>

namespace DSIBinaryHasherTest {

using Quarn::Support::DSIBinaryHasher;

// Runs every case through the static call and through an object with the seed set, since both must
// give the same value. The cases cover empty input, input shorter than a block, and whole blocks
// with short and long tails.
TEST(DSIBinaryHasherTest, MatchesTheReferenceValues)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        quarn_uint32 seed;
        quarn_uint64 hash;
    };
    const char* fox = "The quick brown fox jumps over the lazy dog";
    std::vector<unsigned char> counting;
    // Bytes 0 to 30 make 31: one block of 16 and the longest possible tail, 15.
    for (int i = 0; i < 31; ++i)
    {
        counting.push_back(static_cast<unsigned char>(i));
    }
    const Case cases[] = {
        { {}, 0, 0 },
        { {}, 1, 0x4610abe56eff5cb5ULL },
        { std::vector<unsigned char>(fox, fox + std::strlen(fox)), 0, 0xe34bbc7bbc071b6cULL },
        { { 'a', 'b', 'c' }, 42, 0x0d85089fb3cff7d6ULL },
        // One whole block and a one-byte tail.
        { { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'X' }, 7,
          0x58550bbc8514f46dULL },
        // A block and a fifteen-byte tail, with a seed above 2^31.
        { counting, 0x9747b28cu, 0x11402094b0608767ULL },
    };
    for (const Case& c : cases)
    {
        const unsigned char empty = 0;
        // data() of an empty vector may be null, and null input returns the seed unhashed. A real
        // address with length 0 is needed to get the hash of empty input, which for seed 1 is not
        // 1.
        const unsigned char* data = c.bytes.empty() ? &empty : c.bytes.data();
        EXPECT_EQ(c.hash, DSIBinaryHasher::Hash(data, c.bytes.size(), c.seed)) << c.bytes.size();
        DSIBinaryHasher hasher;
        // SetSeed returns the seed now in use.
        EXPECT_EQ(c.seed, hasher.SetSeed(c.seed));
        EXPECT_EQ(c.hash, hasher.Hash(data, c.bytes.size())) << c.bytes.size();
    }
}

TEST(DSIBinaryHasherTest, NullInputGivesTheSeedAndANewHasherHasSeedZero)
{
    EXPECT_EQ(0u, DSIBinaryHasher::Hash(nullptr, 0, 0));
    // Null is recognized whatever the length says: 12 bytes are claimed and none are read.
    EXPECT_EQ(0xFFFFFFFFu, DSIBinaryHasher::Hash(nullptr, 12, 0xFFFFFFFFu));
    DSIBinaryHasher hasher;
    EXPECT_EQ(0u, hasher.Hash(nullptr, 5));
    const char text[] = "abc";
    EXPECT_EQ(DSIBinaryHasher::Hash(text, 3, 0), hasher.Hash(text, 3));
}

TEST(DSIBinaryHasherTest, TrailingBlanksCountAndAddressDoesNot)
{
    const char padded[] = "abc \t";
    // The lengths 3 and 5 differ by the blank and the tab, which must change the hash.
    EXPECT_NE(DSIBinaryHasher::Hash(padded, 3, 0), DSIBinaryHasher::Hash(padded, 5, 0));
    // The same bytes at every alignment hash alike.
    const char source[] = "0123456789abcdefghijklmnopqrstuv";
    const quarn_uint64 expected = DSIBinaryHasher::Hash(source, 32, 9);
    // The last copy starts at offset 15 and ends at byte 47, well within the 64.
    std::vector<char> buffer(64);
    // Offsets 1 to 15 shift the data through every position within a 16-byte block relative to the
    // start of the buffer.
    for (std::size_t offset = 1; offset < 16; ++offset)
    {
        std::memcpy(buffer.data() + offset, source, 32);
        EXPECT_EQ(expected, DSIBinaryHasher::Hash(buffer.data() + offset, 32, 9)) << offset;
    }
}

} // namespace DSIBinaryHasherTest
