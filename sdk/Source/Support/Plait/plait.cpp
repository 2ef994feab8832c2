// Shared pieces of the Plait coder: type names, the growable containers,
// variable-length integers, bit vectors, packed unsigned vectors and the
// shortened decimal coding of doubles.
#include "Support/Plait/PlaitFormat.h"

#include "_plait.h"

#include "quarn_alloc.h"
#include "quarn_trace.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

namespace Quarn
{
namespace Plait
{
    namespace
    {
        // Indexed by the column type code, in step with s_cellLengths: code 5 is DBL with 8 bytes,
        // code 10 is FLT with 4. A new type needs an entry at the same place in both tables, and
        // COLTYPE_LAST has to match their last index.
        constexpr const char* s_typeNames[] = {"ETC", "I08", "I16", "I32", "I64", "DBL",
                                               "U08", "U16", "U32", "U64", "FLT"};
        constexpr std::uint32_t s_cellLengths[] = {0, 1, 2, 4, 8, 8, 1, 2, 4, 8, 4};

        constexpr std::uint32_t MIN_MEM_BYTES = 16;
        constexpr std::uint32_t MIN_VEC_ENTRIES = 8;
        constexpr std::uint32_t MIN_BITVEC_BYTES = 8;
        // Entries are 4 bytes wide, so the largest vector takes 0x3FFFFFFF * 4 = 0xFFFFFFFC bytes,
        // which still fits 32 bits.
        constexpr std::uint64_t MAX_VEC_ENTRIES = 0x3FFFFFFF;
        constexpr std::uint64_t MAX_MEM_BYTES = 0xFFFFFFFFull;

        /// Smallest power of two of at least in_need and at least in_floor.
        std::uint64_t grown_capacity(std::uint64_t in_need, std::uint64_t in_floor)
        {
            return std::bit_ceil(in_need < in_floor ? in_floor : in_need);
        }

        /// Grows an array to the smallest power of two of at least in_need and
        /// in_floor entries (in_need itself beyond in_most); a need above
        /// in_most is memory exhaustion.
        template <typename T>
        void grow(T*& io_array, std::uint32_t& io_capacity, std::uint64_t in_need, std::uint64_t in_floor,
                  std::uint64_t in_most)
        {
            // A need of 0 returns here even for an array that was never allocated, so the pointer
            // may still be null afterwards.
            if (in_need <= io_capacity)
            {
                return;
            }
            if (in_need > in_most)
            {
                QTOOLS_THROW(std::bad_alloc());
            }
            std::uint64_t capacity = grown_capacity(in_need, in_floor);
            // Rounding up can pass the limit although the need itself does not. A need of
            // 0x80000001 bytes rounds to 0x100000000, which the 32-bit capacity would store as 0,
            // so the exact need is taken instead.
            if (capacity > in_most)
            {
                capacity = in_need;
            }
            void* block = io_array;
            REALLOC(block, static_cast<std::size_t>(capacity) * sizeof(T), false);
            io_array = static_cast<T*>(block);
            io_capacity = static_cast<std::uint32_t>(capacity);
        }

        // Digits repeated over 64 bits, as the low bits of d * 5 often are
        // for decimal fractions; 9 and C end in the rounded last digit.
        constexpr std::uint64_t s_patterns[16] = {
            0x0000000000000000ull, 0x1111111111111111ull, 0x2222222222222222ull, 0x3333333333333333ull,
            0x4444444444444444ull, 0x5555555555555555ull, 0x6666666666666666ull, 0x7777777777777777ull,
            0x8888888888888888ull, 0x999999999999999Aull, 0xAAAAAAAAAAAAAAAAull, 0xBBBBBBBBBBBBBBBBull,
            0xCCCCCCCCCCCCCCCDull, 0xDDDDDDDDDDDDDDDDull, 0xEEEEEEEEEEEEEEEEull, 0xFFFFFFFFFFFFFFFFull};
        // The 4 lowest bits of the last kept byte select the pattern, and a whole byte must lie
        // below them before anything can be dropped, hence 4 + 8 bits.
        constexpr unsigned MIN_PATTERN_BITS = 12;
        constexpr double DECIMAL_SCALE = 5.0;
    }

    const char* coltype_name(std::int32_t in_type)
    {
        return ((in_type >= 0) && (in_type <= COLTYPE_LAST)) ? s_typeNames[in_type] : "??";
    }

    std::uint32_t coltype_cell_length(std::int32_t in_type)
    {
        return ((in_type >= 0) && (in_type <= COLTYPE_LAST)) ? s_cellLengths[in_type] : 0;
    }

    // Checks the version, then the column count and array, then each type code, and stops at the
    // first failure. Any failure leaves errno at EINVAL. in_decoder selects the trace wording and
    // also turns on the upper limit on columns.
    bool coltypes_valid(std::uint32_t in_columns, const std::int32_t* in_types, std::int32_t in_version,
                        bool in_decoder)
    {
        constexpr std::uint32_t MAX_COLUMNS = 63161283;
        // A negative version selects the current one and therefore passes the version test.
        const std::int32_t version = (in_version < 0) ? PLAIT_VERSION : in_version;
        bool valid = false;
        if (version > PLAIT_VERSION)
        {
            if (in_decoder)
            {
                QUARN_TRACE(1, "version: %d > %d", in_version, PLAIT_VERSION);
            }
            else
            {
                QUARN_TRACE(1, "Unexpected plait version: %d", in_version);
            }
        }
        else if ((0 == in_columns) || (nullptr == in_types))
        {
            QUARN_TRACE(1, "No columns!");
        }
        else if (in_decoder && (in_columns > MAX_COLUMNS))
        {
            QUARN_TRACE(1, "Too many columns: %u", in_columns);
        }
        else
        {
            valid = true;
            // Having valid in the loop condition ends the scan at the first bad code, so only that
            // one is traced.
            for (std::uint32_t j = 0; valid && (j < in_columns); ++j)
            {
                valid = (in_types[j] >= 0) && (in_types[j] <= COLTYPE_LAST);
                if (valid)
                {
                    continue;
                }
                if (in_decoder)
                {
                    QUARN_TRACE(1, "COLTYPE[%u]: %d", j, in_types[j]);
                }
                else
                {
                    QUARN_TRACE(1, "Error during enplait_create. COLTYPE out of bounds: %d", in_types[j]);
                }
            }
        }
        if (!valid)
        {
            errno = EINVAL;
        }
        return valid;
    }

    // Gives 0 for 0, 1 for 1, 8 for 255 and 9 for 256. The result 0 is what lets ulenvec_save
    // store equal values without any packed bits.
    unsigned bit_length(std::uint64_t in_value) { return static_cast<unsigned>(std::bit_width(in_value)); }

    void mem_fit(mem* my, std::uint64_t in_need) { grow(my->data, my->size, in_need, MIN_MEM_BYTES, MAX_MEM_BYTES); }

    void mem_put(mem* my, const void* in_bytes, std::uint32_t in_length)
    {
        // The sum is formed in 64 bits, so a length near 4 GiB reaches the limit check in grow
        // instead of wrapping to a small need.
        mem_fit(my, static_cast<std::uint64_t>(my->leng) + in_length);
        // An empty append to an empty buffer leaves data null, and memcpy must not be given a null
        // pointer even for 0 bytes.
        if (0 != in_length)
        {
            std::memcpy(my->data + my->leng, in_bytes, in_length);
        }
        my->leng += in_length;
    }

    void mem_free(mem* my)
    {
        std::free(my->data);
        *my = mem{};
    }

    // Only makes room: in_need is a total number of entries, not an addition, and count stays as
    // it was.
    void ulenvec_fit(ulenvec* my, std::uint64_t in_need)
    {
        grow(my->elem, my->limit, in_need, MIN_VEC_ENTRIES, MAX_VEC_ENTRIES);
    }

    void ulenvec_put(ulenvec* my, std::uint32_t in_value)
    {
        if (my->limit <= my->count)
        {
            // Asking for one more entry is enough, because grow rounds up to powers of two: the
            // capacity goes 8, 16, 32, so appending seldom reallocates.
            ulenvec_fit(my, static_cast<std::uint64_t>(my->count) + 1);
        }
        my->elem[my->count++] = in_value;
    }

    void ulenvec_free(ulenvec* my)
    {
        std::free(my->elem);
        *my = ulenvec{};
    }

    void bitvec_fit_(bitvec* my, std::uint32_t in_bytes)
    {
        if (in_bytes <= my->size)
        {
            return;
        }
        const std::uint64_t size = grown_capacity(in_bytes, MIN_BITVEC_BYTES);
        void* bits = my->bits;
        REALLOC(bits, static_cast<std::size_t>(size), false);
        my->bits = static_cast<unsigned char*>(bits);
        // New bytes must be cleared because reallocated memory has arbitrary contents, and a bit
        // that was never set has to read as 0.
        std::memset(my->bits + my->size, 0, static_cast<std::size_t>(size - my->size));
        my->size = static_cast<std::uint32_t>(size);
    }

    void bitvec_set(bitvec* my, std::uint32_t in_bit)
    {
        bitvec_fit_(my, (in_bit >> 3) + 1);
        // Bits count from the least significant end of each byte: bit 10 is in byte 1 under mask
        // 4.
        my->bits[in_bit >> 3] = static_cast<unsigned char>(my->bits[in_bit >> 3] | (1u << (in_bit & 7)));
    }

    void bitvec_free(bitvec* my)
    {
        std::free(my->bits);
        *my = bitvec{};
    }

    // Writes groups of 7 bits, most significant first, with the lowest bit of a byte set on the
    // last one. The values 0 and 1 are stored as themselves. For example, 5 becomes the byte 11,
    // and 300 = 2 * 128 + 44 becomes 4, 89. The caller provides the room.
    unsigned char* varint_put(unsigned char* out, std::uint32_t in_value)
    {
        constexpr std::uint32_t ONE_BYTE_LIMIT = 128;
        if (in_value <= 1)
        {
            *out++ = static_cast<unsigned char>(in_value);
            return out;
        }
        if (in_value < ONE_BYTE_LIMIT)
        {
            *out++ = static_cast<unsigned char>((in_value << 1) | 1u);
            return out;
        }
        // Rounds up to whole groups: 128 has 8 bits and takes 2 groups, a full 32-bit value takes
        // 5. The leading group is thus never zero, so the first byte is at least 2 and cannot be
        // mistaken for a literal 0 or 1.
        const unsigned groups = (bit_length(in_value) + 6) / 7;
        for (unsigned g = groups; g-- > 0;)
        {
            const unsigned char group = static_cast<unsigned char>((in_value >> (7 * g)) & 0x7F);
            *out++ = static_cast<unsigned char>((group << 1) | (0 == g ? 1u : 0u));
        }
        return out;
    }

    // Returns the position after the integer, or null if the input is null, ends too early or
    // exceeds 32 bits. *out_value is written only on success.
    const unsigned char* varint_get(const unsigned char* inp, const unsigned char* in_end, std::uint32_t* out_value)
    {
        if ((nullptr == inp) || (inp >= in_end))
        {
            return nullptr;
        }
        const unsigned char first = *inp++;
        if ((first <= 1) || (0 != (first & 1u)))
        {
            *out_value = (first <= 1) ? first : static_cast<std::uint32_t>(first >> 1);
            return inp;
        }
        std::uint64_t value = first >> 1;
        for (std::size_t used = 1;; ++used)
        {
            // used counts the bytes already taken, so the length limit is applied before another
            // byte is read.
            if ((inp >= in_end) || (used >= VARINT_MAX_BYTES))
            {
                return nullptr;
            }
            const unsigned char next = *inp++;
            value = (value << 7) | (next >> 1);
            // Testing after every group keeps value below 2^32 before the next shift by 7, so the
            // 64-bit arithmetic cannot overflow.
            if (value > 0xFFFFFFFFull)
            {
                return nullptr;
            }
            if (0 != (next & 1u))
            {
                break;
            }
        }
        *out_value = static_cast<std::uint32_t>(value);
        return inp;
    }

    // Stores the count, the minimum, a width byte and then each element's distance from the
    // minimum in width bits. For 100, 103, 101 the minimum is 100 and the largest distance 3, so
    // the width is 2 and the fields are 0, 3, 1. in_count must be at least 1, because the first
    // element is read unconditionally.
    unsigned char* ulenvec_save(unsigned char* out, const std::uint32_t* in_elem, std::uint32_t in_count)
    {
        std::uint32_t lo = in_elem[0];
        std::uint32_t hi = in_elem[0];
        for (std::uint32_t i = 1; i < in_count; ++i)
        {
            lo = (in_elem[i] < lo) ? in_elem[i] : lo;
            hi = (in_elem[i] > hi) ? in_elem[i] : hi;
        }
        out = varint_put(out, in_count);
        out = varint_put(out, lo);
        const unsigned width = bit_length(hi - lo);
        *out++ = static_cast<unsigned char>(width);
        if (0 == width)
        {
            return out;
        }
        BitWriter writer(out);
        for (std::uint32_t i = 0; i < in_count; ++i)
        {
            writer.Put(in_elem[i] - lo, width);
        }
        return writer.Finish();
    }

    // Reverses ulenvec_save and returns the position after the vector, or null on malformed input.
    // in_room matters only when in_grow is false; elem must then already hold that many entries.
    // The count of io_vec is set only on success.
    const unsigned char* ulenvec_load(const unsigned char* inp, const unsigned char* in_end, ulenvec* io_vec,
                                      std::uint32_t in_room, bool in_grow)
    {
        constexpr unsigned MAX_FIELD_BITS = 32;
        std::uint32_t count = 0;
        inp = varint_get(inp, in_end, &count);
        if (nullptr == inp)
        {
            QUARN_TRACE(1, "Failed to load count");
            return nullptr;
        }
        if (0 == count)
        {
            QUARN_TRACE(1, "Invalid count of 0");
            return nullptr;
        }
        if (!in_grow && (count > in_room))
        {
            QUARN_TRACE(1, "More elements (%u) to load than space available (%u) and reallocation not allowed", count,
                        in_room);
            return nullptr;
        }
        std::uint32_t lo = 0;
        inp = varint_get(inp, in_end, &lo);
        if (nullptr == inp)
        {
            QUARN_TRACE(1, "Failed to load minimum value");
            return nullptr;
        }
        if (inp >= in_end)
        {
            QUARN_TRACE(1, "Ran out of data before reading width");
            return nullptr;
        }
        const unsigned width = *inp++;
        // Differences of 32-bit values never need more than 32 bits, so a larger width byte marks
        // damaged data.
        if (width > MAX_FIELD_BITS)
        {
            QUARN_TRACE(1, "Invalid width %u of a packed vector", width);
            return nullptr;
        }
        // The product needs 64 bits, as a 32-bit count times a width of up to 32 can exceed 32
        // bits. The check must precede the unpacking, which relies on these bytes being present.
        const std::uint64_t bytes = bytes_for_bits(static_cast<std::uint64_t>(count) * width);
        if (bytes > static_cast<std::uint64_t>(in_end - inp))
        {
            QUARN_TRACE(1, "Packed vector of %u entries of %u bits needs %llu bytes, had %zu", count, width,
                        static_cast<unsigned long long>(bytes), static_cast<std::size_t>(in_end - inp));
            return nullptr;
        }
        if (in_grow)
        {
            ulenvec_fit(io_vec, count);
        }
        if (0 == width)
        {
            for (std::uint32_t i = 0; i < count; ++i)
            {
                io_vec->elem[i] = lo;
            }
        }
        else
        {
            WordBitReader reader(inp, in_end);
            std::uint32_t* const elem = io_vec->elem;
            for (std::uint32_t i = 0; i < count; ++i)
            {
                elem[i] = lo + static_cast<std::uint32_t>(reader.Get(width));
            }
        }
        io_vec->count = count;
        // The end comes from the computed size, so it does not depend on how far the bit reader
        // has advanced.
        return inp + bytes;
    }

    // Writes a byte count and the bytes up to the last non-zero one. With only bits 0 and 9 set
    // that is the count 2 and two bytes; a vector without set bits takes just the count 0.
    unsigned char* bitvec_save(unsigned char* out, const bitvec* in_vec, std::uint32_t in_bits)
    {
        std::uint32_t bytes = static_cast<std::uint32_t>(bytes_for_bits(in_bits));
        // The vector grows only as far as bits were set, so it may be shorter than in_bits asks
        // for; the bits beyond its end count as 0.
        if (bytes > in_vec->size)
        {
            bytes = in_vec->size;
        }
        while ((bytes > 0) && (0 == in_vec->bits[bytes - 1]))
        {
            --bytes;
        }
        out = varint_put(out, bytes);
        if (0 != bytes)
        {
            std::memcpy(out, in_vec->bits, bytes);
        }
        return out + bytes;
    }

    const unsigned char* bitvec_load(const unsigned char* inp, const unsigned char* in_end, bitvec* io_vec,
                                     std::uint32_t in_bits)
    {
        std::uint32_t bytes = 0;
        inp = varint_get(inp, in_end, &bytes);
        const std::uint32_t most = static_cast<std::uint32_t>(bytes_for_bits(in_bits));
        // The null test has to come first, since the remaining length is computed from inp.
        if ((nullptr == inp) || (bytes > most) || (bytes > static_cast<std::size_t>(in_end - inp)))
        {
            return nullptr;
        }
        bitvec_fit_(io_vec, most);
        // The vector may hold bits from earlier use. Clearing all of it also supplies the zero
        // bytes that bitvec_save trimmed off.
        std::memset(io_vec->bits, 0, io_vec->size);
        if (0 != bytes)
        {
            std::memcpy(io_vec->bits, inp, bytes);
        }
        return inp + bytes;
    }

    // Returns how many leading bytes of out represent the value: 0 for positive zero, 1 to 7 for a
    // shortened form of value * 5, and 8 for the unchanged bits. The width is not written to out,
    // so the caller must keep it for dbl_decode.
    std::uint32_t dbl_encode(double in_value, unsigned char out[8])
    {
        constexpr std::uint32_t FULL_WIDTH = 8;
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(in_value);
        if (0 == bits)
        {
            return 0;
        }
        // The scaled form is used only if dividing by 5 gives back the same value, so the coding
        // stays lossless. 0.1 * 5 is 0.5, with the bits 0x3FE0000000000000, and shortens to the
        // bytes 3F E0.
        const double scaled = in_value * DECIMAL_SCALE;
        std::uint64_t stored = bits;
        std::uint32_t width = FULL_WIDTH;
        // NaN fails the equality, infinities the finiteness.
        if (((scaled / DECIMAL_SCALE) == in_value) && (scaled - scaled == 0.0))
        {
            const std::uint64_t scaledBits = std::bit_cast<std::uint64_t>(scaled);
            // The digit is taken from the second lowest hex position because the lowest may be
            // rounded, as in the patterns ending in A and D.
            const std::uint64_t difference = scaledBits ^ s_patterns[(scaledBits >> 4) & 0xF];
            const unsigned trailing = (0 == difference) ? 64u : static_cast<unsigned>(std::countr_zero(difference));
            if (trailing >= MIN_PATTERN_BITS)
            {
                // The 4 bits held back keep the pattern digit inside the last stored byte. 1.0
                // scales to 0x4014000000000000 with 50 matching bits, giving 8 - 46 / 8 = 3 bytes,
                // 40 14 00. With only 40 14 the decoder would read the digit 4 and fill in the
                // wrong pattern.
                width = FULL_WIDTH - (trailing - 4) / 8;
                stored = scaledBits;
            }
        }
        for (std::uint32_t i = 0; i < width; ++i)
        {
            out[i] = static_cast<unsigned char>(stored >> (56 - 8 * i));
        }
        return width;
    }

    // Undoes dbl_encode and yields the bits of the double. The width alone tells the forms apart:
    // 8 means raw bits that must not be divided by 5. A width above 8 is refused.
    bool dbl_decode(const unsigned char* in_bytes, std::uint32_t in_width, std::uint64_t* out_bits)
    {
        constexpr std::uint32_t FULL_WIDTH = 8;
        if (in_width > FULL_WIDTH)
        {
            return false;
        }
        if (0 == in_width)
        {
            *out_bits = 0;
            return true;
        }
        std::uint64_t top = 0;
        for (std::uint32_t i = 0; i < in_width; ++i)
        {
            top = (top << 8) | in_bytes[i];
        }
        if (FULL_WIDTH == in_width)
        {
            *out_bits = top;
            return true;
        }
        // The width is 1 to 7 here, so lowBits is 8 to 56 and the shifts below stay under 64.
        const unsigned lowBits = 8 * (FULL_WIDTH - in_width);
        const std::uint64_t pattern = s_patterns[in_bytes[in_width - 1] & 0xF];
        // The stored bytes go on top and the pattern fills the rest. For 3F E0 the digit is 0, the
        // result is 0x3FE0000000000000 or 0.5, and the division by 5 returns 0.1.
        const std::uint64_t rebuilt = (top << lowBits) | (pattern & ((1ull << lowBits) - 1));
        *out_bits = std::bit_cast<std::uint64_t>(std::bit_cast<double>(rebuilt) / DECIMAL_SCALE);
        return true;
    }
}
}
