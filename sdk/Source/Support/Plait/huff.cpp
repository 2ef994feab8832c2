// Huffman stage of the Plait coder: canonical byte codes for the value
// bytes of variable-length column sections, the encoder (declines when
// coding does not pay) and the table-driven decoder.
//
// The decoder reads bytes that came back from a swap file.  It accepts only
// code-length sets that fill the code space exactly, so every entry of its
// lookup table names a real code and no lookup can claim more bits than the
// stream holds.  Long streams are decoded through a second table indexed by
// the next 12 bits, whose entries hold every whole code those bits begin
// with (up to three symbols), so that short codes cost a fraction of a
// lookup each.
#include "Support/Plait/PlaitFormat.h"

#include "_plait.h"

#include "TAbort.h"
#include "quarn_alloc.h"
#include "quarn_trace.h"

#include <cerrno>
#include <cstring>

namespace Quarn
{
namespace Plait
{
    namespace
    {
        constexpr unsigned SYMBOLS = 256;
        constexpr unsigned MASK_WORDS = 32;     // bits of lengthMaskL1, 8 byte values each
        constexpr std::size_t MASK_L1_BYTES = 4;
        constexpr unsigned STREAM_SLACK_BITS = 56;
        constexpr unsigned FAST_PATH_BITS = 56;
        constexpr unsigned PERCENT = 100;
        constexpr unsigned STACK_TABLE_ENTRIES = 508; // a 1016-byte table on the stack (code lengths up to 8)
        /// Bits that index the table of symbol groups, and the most symbols one entry holds.
        constexpr unsigned GROUP_BITS = 12;
        constexpr unsigned GROUP_ENTRIES = 1u << GROUP_BITS;
        constexpr unsigned GROUP_SYMBOLS = 3;
        /// Decoded bytes from which the group table pays for its building.
        constexpr std::uint32_t GROUP_MIN_OUTPUT = 8 * GROUP_ENTRIES;
        /// Group entry: the bits its codes take in bits 0..5 (so that the
        /// entry itself is the shift count), their number in bits 6..7 (0:
        /// the first code is longer than GROUP_BITS) and the symbols from bit 8.
        constexpr unsigned GROUP_COUNT_SHIFT = 6;
        constexpr unsigned GROUP_SYMBOL_SHIFT = 8;
        constexpr std::uint32_t GROUP_LENGTH_MASK = 63;

        unsigned char* put_le32(unsigned char* out, std::uint32_t in_value)
        {
            std::memcpy(out, &in_value, sizeof(in_value));
            return out + sizeof(in_value);
        }

        /// Min-heap of symbol and inner-node numbers ordered by their counters.
        struct Heap
        {
            const std::uint64_t* m_counts;
            std::uint32_t m_items[SYMBOLS];
            unsigned m_size = 0;

            /// Moves in_item up from in_hole past every parent whose counter is not smaller.
            void SiftUp(unsigned in_hole, std::uint32_t in_item)
            {
                while (in_hole > 0)
                {
                    const unsigned parent = (in_hole - 1) / 2;
                    if (m_counts[m_items[parent]] < m_counts[in_item])
                    {
                        break;
                    }
                    m_items[in_hole] = m_items[parent];
                    in_hole = parent;
                }
                m_items[in_hole] = in_item;
            }

            void Push(std::uint32_t in_item)
            {
                SiftUp(m_size, in_item);
                ++m_size;
            }

            /// Moves the hole at the top down to a leaf, always toward the
            /// child with the smaller counter (the right one on a tie).
            unsigned Descend()
            {
                unsigned hole = 0;
                std::uint32_t* items = m_items;
                for (unsigned child = 1; child < m_size; child = 2 * hole + 1)
                {
                    if ((child + 1 < m_size) && (m_counts[items[child + 1]] <= m_counts[items[child]]))
                    {
                        ++child;
                    }
                    items[hole] = items[child];
                    hole = child;
                }
                return hole;
            }

            void Pop()
            {
                const unsigned hole = Descend();
                --m_size;
                if (hole != m_size)
                {
                    SiftUp(hole, m_items[m_size]);
                }
            }

            /// Removes the top and puts in_item in its place.
            void Replace(std::uint32_t in_item) { SiftUp(Descend(), in_item); }
        };

        void dump_bytes(int in_level, const void* in_bytes, std::size_t in_length, const char* in_name,
                        bool in_redact)
        {
            if (in_level > quarn_trace_level())
            {
                return;
            }
            if (in_redact)
            {
                QUARN_TRACE(in_level, "%s: %zu bytes (contents withheld: swap encryption is on)", in_name, in_length);
                return;
            }
            quarn_tdump(in_level, QUARN_TRACE_FUNC, __FILE__, __LINE__, in_bytes, in_length, in_name);
        }
    }

    void canonic(const unsigned char in_lengths[256], std::uint32_t out_codes[256], unsigned in_lo, unsigned in_hi,
                 bool in_redact)
    {
        QUARN_TRACE(3, "<codelens[%02X..%02X]:", in_lo, in_hi);
        unsigned maxlen = 0;
        for (unsigned v = in_lo; v <= in_hi; ++v)
        {
            maxlen = (in_lengths[v] > maxlen) ? in_lengths[v] : maxlen;
        }
        // Canonical counting in the usual bit order, stored reversed so that
        // the code's first bit is the first one put into the stream.
        std::uint32_t code = 0;
        unsigned codeLength = 0;
        bool first = true;
        for (unsigned length = 1; length <= maxlen; ++length)
        {
            for (unsigned v = in_lo; v <= in_hi; ++v)
            {
                if (in_lengths[v] != length)
                {
                    continue;
                }
                if (first)
                {
                    code = 0;
                    first = false;
                }
                else
                {
                    code = (code + 1) << (length - codeLength);
                }
                codeLength = length;
                std::uint32_t reversed = 0;
                for (unsigned b = 0; b < length; ++b)
                {
                    reversed |= ((code >> b) & 1u) << (length - 1 - b);
                }
                out_codes[v] = (reversed << 8) | length;
                if (!in_redact && (3 <= quarn_trace_level()))
                {
                    const int shown = ((v >= 0x20) && (v < 0x7F)) ? static_cast<int>(v) : '.';
                    QUARN_TRACE(3, "   %02X '%c' %4u %04X", v, shown, length, reversed);
                }
            }
        }
    }

    unsigned char* enhuff(unsigned char* out, std::size_t in_outCap, const unsigned char* in_bytes,
                          std::uint32_t in_length, int in_huffiness, bool in_redact)
    {
        TASSERT(in_length > 0);
        unsigned char* const declined = out + in_length;
        if (in_huffiness <= 0)
        {
            QUARN_TRACE(3, "huffiness=%d", in_huffiness);
            return declined;
        }
        QUARN_TRACE(4, "input[%u]", in_length);
        dump_bytes(4, in_bytes, in_length, "inp_", in_redact);

        std::uint64_t counts[2 * SYMBOLS] = {};
        for (std::uint32_t i = 0; i < in_length; ++i)
        {
            ++counts[in_bytes[i]];
        }
        unsigned lo = 0;
        while (0 == counts[lo])
        {
            ++lo;
        }
        unsigned hi = SYMBOLS - 1;
        while (0 == counts[hi])
        {
            --hi;
        }
        if (lo == hi)
        {
            if (in_outCap < MASK_L1_BYTES + 1)
            {
                return declined;
            }
            out = put_le32(out, 0);
            *out++ = static_cast<unsigned char>(lo);
            return out;
        }

        Heap heap;
        heap.m_counts = counts;
        for (unsigned v = lo; v <= hi; ++v)
        {
            if (0 != counts[v])
            {
                heap.Push(v);
            }
        }
        std::uint32_t left[SYMBOLS];
        std::uint32_t right[SYMBOLS];
        std::uint32_t next = SYMBOLS;
        while (heap.m_size > 1)
        {
            const std::uint32_t l = heap.m_items[0];
            heap.Pop();
            const std::uint32_t r = heap.m_items[0];
            counts[next] = counts[l] + counts[r];
            left[next - SYMBOLS] = l;
            right[next - SYMBOLS] = r;
            heap.Replace(next);
            ++next;
        }
        // Depths from the root down: inner nodes are numbered after their children.
        unsigned depth[2 * SYMBOLS] = {};
        for (std::uint32_t node = next; node-- > SYMBOLS;)
        {
            depth[left[node - SYMBOLS]] = depth[node] + 1;
            depth[right[node - SYMBOLS]] = depth[node] + 1;
        }
        unsigned maxlen = 0;
        std::uint64_t nbits = 0;
        for (unsigned v = lo; v <= hi; ++v)
        {
            if (0 != counts[v])
            {
                maxlen = (depth[v] > maxlen) ? depth[v] : maxlen;
                nbits += counts[v] * depth[v];
            }
        }
        const std::uint64_t threshold = static_cast<std::uint64_t>(in_length) * 8 * in_huffiness / PERCENT;
        QUARN_TRACE(2, "maxlen %u/%u nbits=%llu vs inplen(%u)*8*huffiness(%d)/100 = %llu", maxlen, MaxCodeLen,
                    static_cast<unsigned long long>(nbits), in_length, in_huffiness,
                    static_cast<unsigned long long>(threshold));
        if ((maxlen > MaxCodeLen) || (nbits + STREAM_SLACK_BITS > threshold))
        {
            return declined;
        }

        std::uint32_t lengthMaskL1 = 0;
        unsigned char lengthMaskL2[MASK_WORDS] = {};
        unsigned char lengths[SYMBOLS] = {};
        unsigned symbols = 0;
        for (unsigned v = lo; v <= hi; ++v)
        {
            if (0 != counts[v])
            {
                lengthMaskL1 |= 1u << (v / 8);
                lengthMaskL2[v / 8] = static_cast<unsigned char>(lengthMaskL2[v / 8] | (1u << (v % 8)));
                lengths[v] = static_cast<unsigned char>(depth[v]);
                ++symbols;
            }
        }
        const std::uint64_t header = MASK_L1_BYTES + static_cast<unsigned>(std::popcount(lengthMaskL1)) + symbols;
        const std::uint64_t limit = static_cast<std::uint64_t>(in_length) * in_huffiness / PERCENT;
        QUARN_TRACE(2, "nohuff if (%llu + %llu/8 == %llu) >= (%llu == %u * %d%%)",
                    static_cast<unsigned long long>(header), static_cast<unsigned long long>(nbits),
                    static_cast<unsigned long long>(header + nbits / 8), static_cast<unsigned long long>(limit),
                    in_length, in_huffiness);
        if ((header + nbits / 8 >= limit) || (header + bytes_for_bits(nbits) > in_outCap))
        {
            return declined;
        }
        unsigned char* const start = out;
        out = put_le32(out, lengthMaskL1);
        for (unsigned i = lo / 8; i <= hi / 8; ++i)
        {
            if (0 != lengthMaskL2[i])
            {
                *out++ = lengthMaskL2[i];
            }
        }
        for (unsigned v = lo; v <= hi; ++v)
        {
            if (0 != lengths[v])
            {
                *out++ = lengths[v];
            }
        }
        std::uint32_t codes[SYMBOLS] = {};
        canonic(lengths, codes, lo, hi, in_redact);

        BitWriter writer(out);
        for (std::uint32_t i = 0; i < in_length; ++i)
        {
            const std::uint32_t code = codes[in_bytes[i]];
            writer.Put(code >> 8, code & 0xFF);
        }
        out = writer.Finish();
        const std::size_t written = static_cast<std::size_t>(out - start);
        QUARN_TRACE(2, "> in:%u out:%zu %llu%%", in_length, written,
                    static_cast<unsigned long long>(written) * PERCENT / in_length);
        dump_bytes(4, in_bytes, in_length, "inp_", in_redact);
        dump_bytes(4, start, written, "out_", in_redact);
        return out;
    }

    namespace
    {
        /// Table-driven decoder over one stream.
        class HuffmanDecoder
        {
        public:
            enum Status
            {
                FAILED = 0,
                TABLE_BUILT = 1,
                COMPLETE = 2
            };

            HuffmanDecoder(unsigned char* out, std::uint32_t in_outLength, const unsigned char* inp,
                           std::size_t in_avail, bool in_redact)
                : m_inp(inp), m_inpEnd(inp + in_avail), m_out(out), m_outEnd(out + in_outLength),
                  m_table(m_stackTable), m_redact(in_redact)
            {
            }

            ~HuffmanDecoder()
            {
                if (m_table != m_stackTable)
                {
                    std::free(m_table);
                }
            }

            HuffmanDecoder(const HuffmanDecoder&) = delete;
            HuffmanDecoder& operator=(const HuffmanDecoder&) = delete;

            Status BuildDecoderTable();
            Status Decode();
            /// Decodes through the group table while 8 input bytes and
            /// room for 10 output bytes remain.
            void DecodeGroups();
            /// Decodes in bursts of 56 / maxlen symbols between refills.
            void DecodeBursts();
            const unsigned char* Position() const { return m_inp; }

        private:
            void Refill()
            {
                if (m_inpEnd - m_inp >= 8)
                {
                    // The bytes beyond the whole ones taken land where the
                    // next refill puts them again, so OR-ing them is harmless.
                    m_bitBuffer |= load_le64(m_inp) << m_bits;
                    const unsigned taken = (64 - m_bits) / 8;
                    m_inp += taken;
                    m_bits += 8 * taken;
                    return;
                }
                while ((m_bits <= 56) && (m_inp < m_inpEnd))
                {
                    m_bitBuffer |= static_cast<std::uint64_t>(*m_inp++) << m_bits;
                    m_bits += 8;
                }
            }

            const unsigned char* m_inp;
            const unsigned char* m_inpEnd;
            unsigned char* m_out;
            unsigned char* const m_outEnd;
            unsigned m_maxlen = 0;
            std::uint32_t m_mask = 0;
            std::uint16_t* m_table;
            std::uint64_t m_bitBuffer = 0;
            unsigned m_bits = 0;
            bool m_redact;
            std::uint16_t m_stackTable[STACK_TABLE_ENTRIES];
        };

        HuffmanDecoder::Status HuffmanDecoder::BuildDecoderTable()
        {
            TASSERT(m_inp && (m_inp <= m_inpEnd));
            const std::size_t avail = static_cast<std::size_t>(m_inpEnd - m_inp);
            if (avail < MASK_L1_BYTES)
            {
                QUARN_TRACE(1, "Couldn't read lengthMaskL1 (only %zu bytes available)", avail);
                return FAILED;
            }
            const std::uint32_t lengthMaskL1 = load_le32(m_inp);
            m_inp += MASK_L1_BYTES;
            if (0 == lengthMaskL1)
            {
                if (m_inp >= m_inpEnd)
                {
                    QUARN_TRACE(1, "Couldn't read single repeated byte");
                    return FAILED;
                }
                std::memset(m_out, *m_inp++, static_cast<std::size_t>(m_outEnd - m_out));
                m_out = m_outEnd;
                return COMPLETE;
            }
            if (m_out == m_outEnd)
            {
                QUARN_TRACE(1, "outlen was 0 w/ non-zero lengthMaskL1?");
                return FAILED;
            }
            unsigned char lengthMaskL2[MASK_WORDS] = {};
            for (unsigned i = 0; i < MASK_WORDS; ++i)
            {
                if (0 == (lengthMaskL1 & (1u << i)))
                {
                    continue;
                }
                if (m_inp >= m_inpEnd)
                {
                    QUARN_TRACE(1, "Couldn't read lengthMaskL2");
                    return FAILED;
                }
                lengthMaskL2[i] = *m_inp++;
                if (0 == lengthMaskL2[i])
                {
                    QUARN_TRACE(1, "mask of 0?");
                    return FAILED;
                }
            }
            if (m_inp >= m_inpEnd)
            {
                QUARN_TRACE(1, "Not enough input");
                return FAILED;
            }
            QUARN_TRACE(3, "lengthMaskL2[32]");
            dump_bytes(4, lengthMaskL2, sizeof(lengthMaskL2), "lengthMaskL2", false);

            unsigned char lengths[SYMBOLS] = {};
            unsigned lo = SYMBOLS;
            unsigned hi = 0;
            // Kraft sum in units of 2^-MaxCodeLen: a complete prefix code sums to exactly 1.
            std::uint64_t kraft = 0;
            for (unsigned v = 0; v < SYMBOLS; ++v)
            {
                if (0 == (lengthMaskL2[v / 8] & (1u << (v % 8))))
                {
                    continue;
                }
                if (m_inp >= m_inpEnd)
                {
                    QUARN_TRACE(1, "Couldn't read codelen");
                    return FAILED;
                }
                const unsigned length = *m_inp++;
                if (0 == length)
                {
                    QUARN_TRACE(1, "codelen of 0?");
                    return FAILED;
                }
                lengths[v] = static_cast<unsigned char>(length);
                lo = (v < lo) ? v : lo;
                hi = v;
                m_maxlen = (length > m_maxlen) ? length : m_maxlen;
                if (length <= MaxCodeLen)
                {
                    kraft += 1ull << (MaxCodeLen - length);
                }
            }
            if (SYMBOLS == lo)
            {
                QUARN_TRACE(1, "No symbols present");
                return FAILED;
            }
            if (m_maxlen > MaxCodeLen)
            {
                QUARN_TRACE(1, "maxlen == %u > MaxCodeLen == %u!", m_maxlen, MaxCodeLen);
                return FAILED;
            }
            if ((1ull << MaxCodeLen) != kraft)
            {
                QUARN_TRACE(1, "Code lengths %s the code space (Kraft sum %llu/%llu)",
                            (kraft < (1ull << MaxCodeLen)) ? "do not fill" : "over-fill",
                            static_cast<unsigned long long>(kraft), 1ull << MaxCodeLen);
                return FAILED;
            }
            std::uint32_t codes[SYMBOLS] = {};
            canonic(lengths, codes, lo, hi, m_redact);
            const std::size_t entries = std::size_t(1) << m_maxlen;
            m_mask = static_cast<std::uint32_t>(entries - 1);
            if (entries > STACK_TABLE_ENTRIES)
            {
                m_table = static_cast<std::uint16_t*>(MALLOC(entries * sizeof(std::uint16_t)));
            }
            std::memset(m_table, 0, entries * sizeof(std::uint16_t));
            for (unsigned v = lo; v <= hi; ++v)
            {
                if (0 == lengths[v])
                {
                    continue;
                }
                const std::size_t step = std::size_t(1) << lengths[v];
                const std::uint16_t entry = static_cast<std::uint16_t>((v << 8) | lengths[v]);
                for (std::size_t c = codes[v] >> 8; c < entries; c += step)
                {
                    m_table[c] = entry;
                }
            }
            return TABLE_BUILT;
        }

        void HuffmanDecoder::DecodeGroups()
        {
            std::uint32_t* const groups = static_cast<std::uint32_t*>(MALLOC(GROUP_ENTRIES * sizeof(std::uint32_t)));
            // Entry i: the whole codes that the 12 bits i begin with. A code's
            // bits past the known ones are zero in the single-symbol index,
            // and a code that fits in the known bits does not depend on them.
            const std::uint16_t* const single = m_table;
            const std::uint32_t mask = m_mask;
            for (std::uint32_t i = 0; i < GROUP_ENTRIES; ++i)
            {
                std::uint32_t entry = 0;
                unsigned used = 0;
                unsigned count = 0;
                while (count < GROUP_SYMBOLS)
                {
                    const std::uint16_t code = single[(i >> used) & mask];
                    const unsigned length = code & 0xFF;
                    if (used + length > GROUP_BITS)
                    {
                        break;
                    }
                    entry |= static_cast<std::uint32_t>(code >> 8) << (GROUP_SYMBOL_SHIFT + 8 * count);
                    used += length;
                    ++count;
                }
                groups[i] = entry | (count << GROUP_COUNT_SHIFT) | used;
            }
            const unsigned char* inp = m_inp;
            unsigned char* out = m_out;
            std::uint64_t bitBuffer = m_bitBuffer;
            unsigned bits = m_bits;
            // Three steps take at most 3 x 17 bits of the 57 or more held after
            // a refill, and write at most 9 bytes and a spare one.
            constexpr std::ptrdiff_t ROOM = 3 * GROUP_SYMBOLS + 1;
            while ((m_inpEnd - inp >= 8) && (m_outEnd - out >= ROOM))
            {
                bitBuffer |= load_le64(inp) << bits;
                const unsigned taken = (64 - bits) / 8;
                inp += taken;
                bits += 8 * taken;
                for (unsigned step = 0; step < 3; ++step)
                {
                    const std::uint32_t entry = groups[bitBuffer & (GROUP_ENTRIES - 1)];
                    const unsigned count = (entry >> GROUP_COUNT_SHIFT) & 3u;
                    unsigned length;
                    if (0 != count)
                    {
                        const std::uint32_t symbols = entry >> GROUP_SYMBOL_SHIFT;
                        std::memcpy(out, &symbols, sizeof(symbols));
                        out += count;
                        length = entry & GROUP_LENGTH_MASK;
                    }
                    else
                    {
                        const std::uint16_t code = single[bitBuffer & mask];
                        *out++ = static_cast<unsigned char>(code >> 8);
                        length = code & 0xFF;
                    }
                    bitBuffer >>= length;
                    bits -= length;
                }
            }
            m_inp = inp;
            m_out = out;
            m_bitBuffer = bitBuffer;
            m_bits = bits;
            std::free(groups);
        }

        void HuffmanDecoder::DecodeBursts()
        {
            // Fast path: after a refill with 8 bytes to spare at least 57 bits
            // are held, and every table entry is a real code of at most maxlen
            // bits, so 56 / maxlen symbols decode without checks.
            // The state lives in locals here: stores through the output
            // pointer could otherwise alias the members and keep them in memory.
            const std::size_t burst = FAST_PATH_BITS / m_maxlen;
            const std::uint16_t* const table = m_table;
            const std::uint64_t mask = m_mask;
            const unsigned char* inp = m_inp;
            unsigned char* out = m_out;
            std::uint64_t bitBuffer = m_bitBuffer;
            unsigned bits = m_bits;
            while ((m_inpEnd - inp >= 8) && (static_cast<std::size_t>(m_outEnd - out) >= burst))
            {
                bitBuffer |= load_le64(inp) << bits;
                const unsigned taken = (64 - bits) / 8;
                inp += taken;
                bits += 8 * taken;
                for (std::size_t i = 0; i < burst; ++i)
                {
                    const std::uint16_t entry = table[bitBuffer & mask];
                    *out++ = static_cast<unsigned char>(entry >> 8);
                    bitBuffer >>= (entry & 0xFF);
                    bits -= (entry & 0xFF);
                }
            }
            m_inp = inp;
            m_out = out;
            m_bitBuffer = bitBuffer;
            m_bits = bits;
        }

        HuffmanDecoder::Status HuffmanDecoder::Decode()
        {
            if (static_cast<std::size_t>(m_outEnd - m_out) >= GROUP_MIN_OUTPUT)
            {
                DecodeGroups();
            }
            else
            {
                DecodeBursts();
            }
            // The last symbols one by one, each checked against the bits held.
            while (m_out < m_outEnd)
            {
                if (m_bits < m_maxlen)
                {
                    Refill();
                    if (0 == m_bits)
                    {
                        break;
                    }
                }
                const std::uint16_t entry = m_table[m_bitBuffer & m_mask];
                const unsigned length = entry & 0xFF;
                if (length > m_bits)
                {
                    QUARN_TRACE(1, "Needed %u bits, had %u", length, m_bits);
                    return FAILED;
                }
                *m_out++ = static_cast<unsigned char>(entry >> 8);
                m_bitBuffer >>= length;
                m_bits -= length;
            }
            if (m_out < m_outEnd)
            {
                QUARN_TRACE(1, "Ran out of input before extracting all expected output (%zu bytes remaining)",
                            static_cast<std::size_t>(m_outEnd - m_out));
                return FAILED;
            }
            // Whole bytes read ahead but not used go back.
            m_inp -= m_bits / 8;
            return COMPLETE;
        }
    }

    const unsigned char* dehuff(unsigned char* out, const unsigned char* inp, std::size_t in_avail,
                                std::uint32_t in_outLength, bool in_redact)
    {
        const int savedErrno = errno;
        HuffmanDecoder decoder(out, in_outLength, inp, in_avail, in_redact);
        HuffmanDecoder::Status status = decoder.BuildDecoderTable();
        if (HuffmanDecoder::TABLE_BUILT == status)
        {
            status = decoder.Decode();
        }
        errno = savedErrno;
        if (HuffmanDecoder::COMPLETE != status)
        {
            return nullptr;
        }
        dump_bytes(4, out, in_outLength, "dehuff out", in_redact);
        return decoder.Position();
    }
}
}
