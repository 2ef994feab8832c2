// Building blocks of the Plait block format: column types, section flags,
// variable-length integers, bit vectors, packed unsigned vectors, the double
// coding and the Huffman stage.
//
// A Plait block is the column-by-column compressed image of a row block.  It
// is private to the process that wrote it (no magic, version 0, no checksum),
// but the bytes come back from a swap file, so every reader here checks its
// bounds and reports failure rather than reading past its input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarn
{
namespace Plait
{
    /// Column types; the code is part of the section signature.
    enum COLTYPE : std::int32_t
    {
        ETC = 0, // variable-length bytes
        I08 = 1,
        I16 = 2,
        I32 = 3,
        I64 = 4,
        DBL = 5,
        U08 = 6,
        U16 = 7,
        U32 = 8,
        U64 = 9,
        FLT = 10 // handled as its 32-bit pattern
    };
    constexpr std::int32_t COLTYPE_LAST = FLT;

    /// The only format version; a negative version asks for it.
    constexpr std::int32_t PLAIT_VERSION = 0;

    /// XOR of a column type that gives its section signature byte.
    constexpr unsigned char SIGNATURE_MASK = 0xE0;

    // Flags byte of a column section.
    constexpr unsigned char FLAG_NULLS = 1;  // some rows are NULL
    constexpr unsigned char FLAG_VALUES = 2; // some rows have a value
    constexpr unsigned char FLAG_REFS = 4;   // ETC: rows refer to distinct values
    constexpr unsigned char FLAG_PREFIX = 8; // ETC: a shared prefix length follows
    constexpr unsigned char FLAG_HUFF = 16;  // ETC: the value bytes are a Huffman stream
    constexpr unsigned char FLAGS_ALL_NULL = FLAG_NULLS;

    /// Most rows a reader accepts (all bits set is reserved).
    constexpr std::uint32_t MAX_READ_ROWS = 4294967294u;
    /// Most rows a writer writes: the row count must fit a signed 32-bit number.
    constexpr std::uint32_t MAX_WRITE_ROWS = 2147483647u;

    /// Longest Huffman code.
    constexpr unsigned MaxCodeLen = 17;

    /// Name of a column type as traces print it, "??" outside the range.
    const char* coltype_name(std::int32_t in_type);

    /// Checks the arguments of a coder's creation, tracing the first fault
    /// at level 1 and setting errno to EINVAL.
    bool coltypes_valid(std::uint32_t in_columns, const std::int32_t* in_types, std::int32_t in_version,
                        bool in_decoder);

    /// Bytes of a non-NULL cell of a fixed-size type (0 for ETC).
    std::uint32_t coltype_cell_length(std::int32_t in_type);

    /// True for the types whose codes are 64-bit.
    inline bool coltype_is_wide(std::int32_t in_type) { return (I64 == in_type) || (U64 == in_type); }

    /// True for the signed integer types.
    inline bool coltype_is_signed(std::int32_t in_type)
    {
        return (I08 == in_type) || (I16 == in_type) || (I32 == in_type) || (I64 == in_type);
    }

    /// Number of bits needed for v (0 for 0).
    unsigned bit_length(std::uint64_t in_value);

    // ---- growable containers (heap, powers of two; std::bad_alloc on exhaustion) ----

    /// Byte buffer: size allocated, leng used.
    struct mem
    {
        std::uint32_t size;
        std::uint32_t leng;
        unsigned char* data;
    };
    void mem_fit(mem* my, std::uint64_t in_need);
    void mem_put(mem* my, const void* in_bytes, std::uint32_t in_length);
    void mem_free(mem* my);

    /// Vector of unsigned 32-bit entries: limit allocated, count used.
    struct ulenvec
    {
        std::uint32_t limit;
        std::uint32_t count;
        std::uint32_t* elem;
    };
    void ulenvec_fit(ulenvec* my, std::uint64_t in_need);
    void ulenvec_put(ulenvec* my, std::uint32_t in_value);
    void ulenvec_free(ulenvec* my);

    /// Bit vector: size bytes, bit r in bit (r mod 8) of byte (r div 8).
    struct bitvec
    {
        std::uint32_t size;
        unsigned char* bits;
    };
    void bitvec_fit_(bitvec* my, std::uint32_t in_bytes);
    void bitvec_set(bitvec* my, std::uint32_t in_bit);
    inline bool bitvec_test(const bitvec* my, std::uint32_t in_bit)
    {
        const std::uint32_t byte = in_bit >> 3;
        return (byte < my->size) && (0 != (my->bits[byte] & (1u << (in_bit & 7))));
    }
    void bitvec_free(bitvec* my);

    // ---- writers: each returns the end of what it wrote ----

    /// Largest number of bytes of a varint.
    constexpr std::size_t VARINT_MAX_BYTES = 5;

    unsigned char* varint_put(unsigned char* out, std::uint32_t in_value);

    /// Packed unsigned vector of n >= 1 entries.
    unsigned char* ulenvec_save(unsigned char* out, const std::uint32_t* in_elem, std::uint32_t in_count);

    /// Bit vector over in_bits bits, trailing zero bytes dropped.
    unsigned char* bitvec_save(unsigned char* out, const bitvec* in_vec, std::uint32_t in_bits);

    // ---- readers: each returns the position after what it read, or null ----

    const unsigned char* varint_get(const unsigned char* inp, const unsigned char* in_end, std::uint32_t* out_value);

    /// Reads a packed vector into io_vec.  Without in_grow the count must not
    /// exceed in_room (io_vec already holds that many entries); with it the
    /// vector grows.  Failures write a level-1 trace line.
    const unsigned char* ulenvec_load(const unsigned char* inp, const unsigned char* in_end, ulenvec* io_vec,
                                      std::uint32_t in_room, bool in_grow);

    /// Reads a bit vector of at most ceil(in_bits / 8) bytes; the missing
    /// bytes read as zero.
    const unsigned char* bitvec_load(const unsigned char* inp, const unsigned char* in_end, bitvec* io_vec,
                                     std::uint32_t in_bits);

    // ---- double coding ----

    /// Stored bytes of d (0 to 8, written to out); decoding gives d bit for bit.
    std::uint32_t dbl_encode(double in_value, unsigned char out[8]);

    /// The bits of the double stored in in_width bytes; false for a width above 8.
    bool dbl_decode(const unsigned char* in_bytes, std::uint32_t in_width, std::uint64_t* out_bits);

    // ---- Huffman stage ----

    /// Huffman-codes n > 0 bytes into out (room for in_outCap bytes).  Returns
    /// the end of the stream, or out + n when coding does not pay (huffiness
    /// is the percentage of n that header and codes must stay below) or the
    /// stream would not fit.  With in_redact the level-4 dumps give counts only.
    unsigned char* enhuff(unsigned char* out, std::size_t in_outCap, const unsigned char* in_bytes,
                          std::uint32_t in_length, int in_huffiness, bool in_redact);

    /// Decodes exactly in_outLength bytes into out from the stream at inp (at
    /// most in_avail bytes).  Returns the position just after the stream, or
    /// null with a level-1 trace line when the stream is malformed or short.
    const unsigned char* dehuff(unsigned char* out, const unsigned char* inp, std::size_t in_avail,
                                std::uint32_t in_outLength, bool in_redact);

    /// Canonical codes for the byte values in_lo..in_hi that have a length:
    /// each out_codes entry is (code bit-reversed << 8) | length.
    void canonic(const unsigned char in_lengths[256], std::uint32_t out_codes[256], unsigned in_lo, unsigned in_hi,
                 bool in_redact);
}
}
