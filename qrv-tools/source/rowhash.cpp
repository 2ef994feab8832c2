// CityHash32 (CityHash 1.1): four length classes, 0-4, 5-12, 13-24 and
// longer; the long form mixes 20-byte blocks into three lanes.  Reads are
// little-endian, as on every platform served.
#include "rowhash.h"

#include <cstring>
#include <utility>

namespace Quarn
{
    namespace rowhash_detail
    {
        // Maps a byte string to a 32-bit value that depends only on its bytes and length; there is
        // no seed and no stored state. quarn_cityhash32 chooses a form by length. The short forms
        // chain a few words, which may overlap, through Mur and finish with Fmix; the long form
        // seeds three lanes from the last 20 bytes and then consumes blocks from the front. All
        // arithmetic wraps modulo 2^32, and a change to any constant, rotation or step order
        // changes the results.
        constexpr uint32_t c1 = 0xcc9e2d51;
        constexpr uint32_t c2 = 0x1b873593;

        // memcpy allows any address; the word comes out in the host's byte order.
        inline uint32_t Fetch32(const unsigned char* p)
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }

        // Rotates right. Shift 0 is handled apart because v << 32 would be undefined.
        inline uint32_t Rotate32(uint32_t v, int shift)
        {
            return 0 == shift ? v : ((v >> shift) | (v << (32 - shift)));
        }

        // Each step is reversible (xor with a right shift, multiplication by an odd constant), so
        // different inputs stay different.
        inline uint32_t Fmix(uint32_t h)
        {
            h ^= h >> 16;
            h *= 0x85ebca6b;
            h ^= h >> 13;
            h *= 0xc2b2ae35;
            h ^= h >> 16;
            return h;
        }

        // Scrambles the word a first, then mixes it into the running hash h; the result is fed to
        // the next call as h.
        inline uint32_t Mur(uint32_t a, uint32_t h)
        {
            a *= c1;
            a = Rotate32(a, 17);
            a *= c2;
            h ^= a;
            h = Rotate32(h, 19);
            return h * 5 + 0xe6546b64;
        }

        inline uint32_t Hash32Len0to4(const unsigned char* s, size_t len)
        {
            uint32_t b = 0;
            uint32_t c = 9;
            for (size_t i = 0; i < len; ++i)
            {
                // Bytes are sign-extended: 0x80 adds 0xFFFFFF80, not 0x80. Unsigned bytes would
                // give other hashes for values above 0x7F. With len 0 the loop never reads s.
                const signed char v = static_cast<signed char>(s[i]);
                b = b * c1 + static_cast<uint32_t>(v);
                c ^= b;
            }
            return Fmix(Mur(b, Mur(static_cast<uint32_t>(len), c)));
        }

        inline uint32_t Hash32Len5to12(const unsigned char* s, size_t len)
        {
            uint32_t a = static_cast<uint32_t>(len);
            uint32_t b = a * 5;
            uint32_t c = 9;
            const uint32_t d = b;
            a += Fetch32(s);
            b += Fetch32(s + len - 4);
            // The middle word starts at 0 for lengths 5 to 7 and at 4 for 8 to 12. Length 12 thus
            // reads at 0, 8 and 4 and covers every byte; length 5 reads at 0, 1 and 0.
            c += Fetch32(s + ((len >> 1) & 4));
            return Fmix(Mur(c, Mur(b, Mur(a, d))));
        }

        // Six overlapping words cover the input: length 13 reads at 2, 4, 5, 6, 0 and 9, length 24
        // at 8, 4, 16, 12, 0 and 20. The innermost Mur runs first, so a is mixed in before f.
        inline uint32_t Hash32Len13to24(const unsigned char* s, size_t len)
        {
            const uint32_t a = Fetch32(s - 4 + (len >> 1));
            const uint32_t b = Fetch32(s + 4);
            const uint32_t c = Fetch32(s + len - 8);
            const uint32_t d = Fetch32(s + (len >> 1));
            const uint32_t e = Fetch32(s);
            const uint32_t f = Fetch32(s + len - 4);
            const uint32_t h = static_cast<uint32_t>(len);
            return Fmix(Mur(f, Mur(e, Mur(d, Mur(c, Mur(b, Mur(a, h)))))));
        }

        // The second half of Mur, for words already multiplied and rotated by the caller.
        inline uint32_t Lane(uint32_t h, uint32_t a)
        {
            h ^= a;
            h = Rotate32(h, 19);
            return h * 5 + 0xe6546b64;
        }
    }

    uint32_t quarn_cityhash32(const void* in_bytes, size_t len)
    {
        using namespace rowhash_detail;
        const unsigned char* s = static_cast<const unsigned char*>(in_bytes);
        if (len <= 24)
        {
            return len <= 12 ? (len <= 4 ? Hash32Len0to4(s, len) : Hash32Len5to12(s, len))
                             : Hash32Len13to24(s, len);
        }
        uint32_t h = static_cast<uint32_t>(len);
        uint32_t g = c1 * h;
        uint32_t f = g;
        const uint32_t a0 = Rotate32(Fetch32(s + len - 4) * c1, 17) * c2;
        const uint32_t a1 = Rotate32(Fetch32(s + len - 8) * c1, 17) * c2;
        const uint32_t a2 = Rotate32(Fetch32(s + len - 16) * c1, 17) * c2;
        const uint32_t a3 = Rotate32(Fetch32(s + len - 12) * c1, 17) * c2;
        const uint32_t a4 = Rotate32(Fetch32(s + len - 20) * c1, 17) * c2;
        h = Lane(h, a0);
        h = Lane(h, a2);
        g = Lane(g, a1);
        g = Lane(g, a3);
        f += a4;
        f = Rotate32(f, 19);
        f = f * 5 + 0xe6546b64;
        // Leaves 1 to 20 bytes for the tail words read above: length 40 gives 1 block plus bytes
        // 20 to 39, length 41 gives 2 blocks. Lengths here are at least 25, so the do loop always
        // has a block.
        size_t iters = (len - 1) / 20;
        do
        {
            const uint32_t b0 = Rotate32(Fetch32(s) * c1, 17) * c2;
            const uint32_t b1 = Fetch32(s + 4);
            const uint32_t b2 = Rotate32(Fetch32(s + 8) * c1, 17) * c2;
            const uint32_t b3 = Rotate32(Fetch32(s + 12) * c1, 17) * c2;
            const uint32_t b4 = Fetch32(s + 16);
            h ^= b0;
            h = Rotate32(h, 18);
            h = h * 5 + 0xe6546b64;
            f += b1;
            f = Rotate32(f, 19);
            f = f * c1;
            g += b2;
            g = Rotate32(g, 18);
            g = g * 5 + 0xe6546b64;
            h ^= b3 + b1;
            h = Rotate32(h, 19);
            h = h * 5 + 0xe6546b64;
            g ^= b4;
            // Multiplication carries only towards the high bits; the byte swap brings them back
            // down.
            g = __builtin_bswap32(g) * 5;
            h += b4 * 5;
            h = __builtin_bswap32(h);
            f += b0;
            // PERMUTE3(f, h, g): swap(f, h) then swap(f, g).
            std::swap(f, h);
            std::swap(f, g);
            s += 20;
        } while (--iters != 0);
        // Scrambles g and f before they are folded into h, g first.
        g = Rotate32(g, 11) * c1;
        g = Rotate32(g, 17) * c1;
        f = Rotate32(f, 11) * c1;
        f = Rotate32(f, 17) * c1;
        h = Rotate32(h + g, 19);
        h = h * 5 + 0xe6546b64;
        h = Rotate32(h, 17) * c1;
        h = Rotate32(h + f, 19);
        h = h * 5 + 0xe6546b64;
        h = Rotate32(h, 17) * c1;
        return h;
    }
}
