// DSIBinaryHasher: MurmurHash3 x64 128-bit over a byte range, returning h1.
//
// Blocks are read as little-endian 64-bit words with memcpy, so the input
// needs no alignment and the same bytes hash equal wherever they lie.
#include "Support/Hashing/DSIBinaryHasher.h"

#include <cstring>

namespace Quarn
{
namespace Support
{
    namespace DSIBinaryHasherDetail
    {
        // Hashes a byte range in three stages: whole 16-byte blocks are mixed into two 64-bit
        // states, the remaining 0 to 15 bytes are folded in, and the length and a final mix finish
        // the result. Both states start from the seed, which is the hasher's own m_seed or one
        // given by the caller. The constants, rotations and order of steps all determine the
        // value, so changing one changes the hashes of existing data.
        inline quarn_uint64 RotateLeft(quarn_uint64 in_value, int in_bits)
        {
            // Needs a count from 1 to 63: with 0 the right shift would be by 64, which is
            // undefined for a 64-bit value.
            return (in_value << in_bits) | (in_value >> (64 - in_bits));
        }

        // Each step can be undone, so different inputs keep different outputs, and 0 stays 0.
        inline quarn_uint64 FinalMix(quarn_uint64 in_value)
        {
            in_value ^= in_value >> 33;
            in_value *= 0xff51afd7ed558ccdULL;
            in_value ^= in_value >> 33;
            in_value *= 0xc4ceb9fe1a85ec53ULL;
            in_value ^= in_value >> 33;
            return in_value;
        }

        inline quarn_uint64 ReadLittleEndian64(const unsigned char* in_bytes)
        {
            quarn_uint64 word;
            std::memcpy(&word, in_bytes, sizeof(word));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap64(word);
#endif
            return word;
        }

        const quarn_uint64 C1 = 0x87c37b91114253d5ULL;
        const quarn_uint64 C2 = 0x4cf5ad432745937fULL;
    }

    quarn_uint64 DSIBinaryHasher::Hash(const void* in_data, quarn_size_t in_length)
    {
        return Hash(in_data, in_length, m_seed);
    }

    quarn_uint64 DSIBinaryHasher::Hash(const void* in_data, quarn_size_t in_length, quarn_uint32 in_seed)
    {
        namespace mh = DSIBinaryHasherDetail;

        // A null pointer yields the bare seed whatever the length, without the final mix that an
        // empty range with a valid pointer still goes through.
        if (nullptr == in_data)
        {
            return in_seed;
        }
        const unsigned char* const bytes = static_cast<const unsigned char*>(in_data);
        // For 37 bytes this gives 2 blocks; the tail then starts at offset 32 and holds 5 bytes.
        const quarn_size_t blockCount = in_length / 16;

        quarn_uint64 h1 = in_seed;
        quarn_uint64 h2 = in_seed;

        for (quarn_size_t i = 0; i < blockCount; ++i)
        {
            quarn_uint64 k1 = mh::ReadLittleEndian64(bytes + i * 16);
            quarn_uint64 k2 = mh::ReadLittleEndian64(bytes + i * 16 + 8);

            k1 *= mh::C1;
            k1 = mh::RotateLeft(k1, 31);
            k1 *= mh::C2;
            h1 ^= k1;
            h1 = mh::RotateLeft(h1, 27);
            // The states feed each other, h2 into h1 here and the new h1 into h2 below, so the two
            // halves cannot be reordered.
            h1 += h2;
            h1 = h1 * 5 + 0x52dce729;

            k2 *= mh::C2;
            k2 = mh::RotateLeft(k2, 33);
            k2 *= mh::C1;
            h2 ^= k2;
            h2 = mh::RotateLeft(h2, 31);
            h2 += h1;
            h2 = h2 * 5 + 0x38495ab5;
        }

        const unsigned char* const tail = bytes + blockCount * 16;
        const quarn_size_t tailLength = in_length & 15;
        quarn_uint64 k1 = 0;
        quarn_uint64 k2 = 0;
        // Gathers tail bytes 8 to 14 into k2. With a tail of 11, bytes 10, 9 and 8 are shifted by
        // 16, 8 and 0 bits. The cast to 64 bits comes before the shift, as an int would be too
        // narrow.
        for (quarn_size_t i = tailLength; i > 8; --i)
        {
            k2 ^= static_cast<quarn_uint64>(tail[i - 1]) << ((i - 9) * 8);
        }
        if (tailLength > 8)
        {
            k2 *= mh::C2;
            k2 = mh::RotateLeft(k2, 33);
            k2 *= mh::C1;
            h2 ^= k2;
        }
        for (quarn_size_t i = (tailLength < 8) ? tailLength : 8; i > 0; --i)
        {
            k1 ^= static_cast<quarn_uint64>(tail[i - 1]) << ((i - 1) * 8);
        }
        if (tailLength > 0)
        {
            k1 *= mh::C1;
            k1 = mh::RotateLeft(k1, 31);
            k1 *= mh::C2;
            h1 ^= k1;
        }

        // Separates inputs that differ only in trailing zero bytes: one zero byte and two both
        // leave k1 at 0 and the states untouched until here.
        h1 ^= static_cast<quarn_uint64>(in_length);
        h2 ^= static_cast<quarn_uint64>(in_length);
        h1 += h2;
        h2 += h1;
        h1 = mh::FinalMix(h1);
        h2 = mh::FinalMix(h2);
        h1 += h2;
        return h1;
    }
}
}
