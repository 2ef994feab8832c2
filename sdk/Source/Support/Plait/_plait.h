// Private helpers of the Plait coder: the LSB-first bit writer and reader
// shared by the packed vectors, the integer value streams and the Huffman
// stage, and the little-endian word access they use.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Quarn
{
namespace Plait
{
    static_assert(std::endian::little == std::endian::native, "the Plait format is read and written little-endian");

    /// Writes fields of up to 32 bits, lowest bit first, byte by byte, so it
    /// never writes past the last byte it produces.
    struct BitWriter
    {
        unsigned char* m_out;
        std::uint64_t m_acc = 0;
        unsigned m_bits = 0;

        explicit BitWriter(unsigned char* in_out) : m_out(in_out) {}

        void Put(std::uint32_t in_value, unsigned in_width)
        {
            if (0 == in_width)
            {
                return;
            }
            const std::uint64_t mask = (in_width >= 32) ? 0xFFFFFFFFull : ((1ull << in_width) - 1);
            m_acc |= (static_cast<std::uint64_t>(in_value) & mask) << m_bits;
            m_bits += in_width;
            while (m_bits >= 8)
            {
                *m_out++ = static_cast<unsigned char>(m_acc);
                m_acc >>= 8;
                m_bits -= 8;
            }
        }

        /// Fields of up to 64 bits.
        void Put64(std::uint64_t in_value, unsigned in_width)
        {
            if (in_width > 32)
            {
                Put(static_cast<std::uint32_t>(in_value), 32);
                Put(static_cast<std::uint32_t>(in_value >> 32), in_width - 32);
            }
            else
            {
                Put(static_cast<std::uint32_t>(in_value), in_width);
            }
        }

        /// Pads the last byte with zero bits; returns the end.
        unsigned char* Finish()
        {
            if (0 != m_bits)
            {
                *m_out++ = static_cast<unsigned char>(m_acc);
                m_acc = 0;
                m_bits = 0;
            }
            return m_out;
        }
    };

    /// Reads fields of up to 32 bits from a range whose length the caller
    /// has checked against the total number of bits it will take.
    struct BitReader
    {
        const unsigned char* m_inp;
        std::uint64_t m_acc = 0;
        unsigned m_bits = 0;

        explicit BitReader(const unsigned char* in_inp) : m_inp(in_inp) {}

        std::uint32_t Get(unsigned in_width)
        {
            if (0 == in_width)
            {
                return 0;
            }
            while (m_bits < in_width)
            {
                m_acc |= static_cast<std::uint64_t>(*m_inp++) << m_bits;
                m_bits += 8;
            }
            const std::uint64_t mask = (in_width >= 32) ? 0xFFFFFFFFull : ((1ull << in_width) - 1);
            const std::uint32_t value = static_cast<std::uint32_t>(m_acc & mask);
            m_acc >>= in_width;
            m_bits -= in_width;
            return value;
        }

        std::uint64_t Get64(unsigned in_width)
        {
            if (in_width > 32)
            {
                const std::uint64_t low = Get(32);
                return low | (static_cast<std::uint64_t>(Get(in_width - 32)) << 32);
            }
            return Get(in_width);
        }

        /// Position after the last byte any field touched.
        const unsigned char* End() const { return m_inp; }
    };

    /// Reads fields of up to 56 bits, taking the input 8 bytes at a time
    /// while 8 remain before in_end (the end of what may be read, not of the
    /// fields) and byte by byte after that.  The caller has checked that the
    /// fields lie within the input.
    struct WordBitReader
    {
        const unsigned char* m_inp;
        const unsigned char* m_end;
        std::uint64_t m_acc = 0;
        unsigned m_bits = 0;

        WordBitReader(const unsigned char* in_inp, const unsigned char* in_end) : m_inp(in_inp), m_end(in_end) {}

        std::uint64_t Get(unsigned in_width)
        {
            if (m_bits < in_width)
            {
                if (m_end - m_inp >= 8)
                {
                    std::uint64_t word;
                    std::memcpy(&word, m_inp, sizeof(word));
                    m_acc |= word << m_bits;
                    const unsigned taken = (63 - m_bits) / 8;
                    m_inp += taken;
                    m_bits += 8 * taken;
                }
                else
                {
                    while ((m_bits < in_width) && (m_inp < m_end))
                    {
                        m_acc |= static_cast<std::uint64_t>(*m_inp++) << m_bits;
                        m_bits += 8;
                    }
                }
            }
            const std::uint64_t value = m_acc & ((std::uint64_t(1) << in_width) - 1);
            m_acc >>= in_width;
            m_bits -= in_width;
            return value;
        }

        /// Fields of up to 64 bits.
        std::uint64_t Get64(unsigned in_width)
        {
            if (in_width > 32)
            {
                const std::uint64_t low = Get(32);
                return low | (Get(in_width - 32) << 32);
            }
            return Get(in_width);
        }
    };

    /// Bytes that in_bits bits occupy.
    inline std::uint64_t bytes_for_bits(std::uint64_t in_bits) { return (in_bits + 7) / 8; }

    inline std::uint32_t load_le32(const unsigned char* in_bytes)
    {
        std::uint32_t value;
        std::memcpy(&value, in_bytes, sizeof(value));
        return value;
    }

    inline std::uint64_t load_le64(const unsigned char* in_bytes)
    {
        std::uint64_t value;
        std::memcpy(&value, in_bytes, sizeof(value));
        return value;
    }

    /// Zig-zag code of a signed value: the code of v is that of its wrapped
    /// negation n, 2n when n >= 0 and 2(~n) + 1 otherwise.
    template <typename U>
    inline U signed_code(U in_value)
    {
        const U negated = static_cast<U>(U(0) - in_value);
        constexpr U topBit = static_cast<U>(U(1) << (sizeof(U) * 8 - 1));
        return (0 == (negated & topBit)) ? static_cast<U>(negated << 1) : static_cast<U>((~negated << 1) | 1u);
    }

    template <typename U>
    inline U signed_value(U in_code)
    {
        U negated = static_cast<U>(in_code >> 1);
        if (0 != (in_code & 1u))
        {
            negated = static_cast<U>(~negated);
        }
        return static_cast<U>(U(0) - negated);
    }
}
}
