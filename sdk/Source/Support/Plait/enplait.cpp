// Plait encoder: collects the cells of one row block column by column and
// writes them as one Plait block, choosing per column and per block the
// shared prefix, de-duplication and the Huffman stage for variable-length
// values, the shortest bit widths for integers and the shortened decimal
// form for doubles.  One encoder serves every block of a table, so the
// options that did not pay rest for a doubling number of blocks.
#include "Support/Plait/Plait.h"

#include "_plait.h"

#include "buf.h"
#include "quarn_alloc.h"
#include "quarn_trace.h"
#include "rowhash.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Quarn
{
namespace Plait
{
    namespace
    {
        // Marks a column whose block holds no variable-length value yet. enplait_put rejects
        // values of this length or more, so the first accepted value always lowers the prefix to a
        // real length.
        constexpr std::uint32_t PREFIX_INIT = 999999999;
        // Must be a power of two: slots are picked with a mask of capacity minus one, and
        // grow_table keeps the property by doubling.
        constexpr std::uint32_t INITIAL_TABLE = 8;
        // grow_table refuses to double a table above this. Capacities are powers of two, so the
        // last doubling goes from 2^27 to 2^28 entries, and the arithmetic stays within 32 bits.
        constexpr std::uint32_t MAX_TABLE = 0x0FFFFFFF;
        constexpr int DEFAULT_HUFFINESS = 80;
        constexpr std::uint32_t MIN_HUFF_BYTES = 16;
        constexpr std::uint32_t MAX_BACKOFF = 1u << 30;
        constexpr std::uint32_t SHORT_VALUE = 32; // shorter values hash incrementally
        constexpr std::uint32_t FNV_BASIS = 0x811C9DC5u;
        constexpr std::uint32_t FNV_PRIME = 0x01000193u;
        constexpr std::int32_t EMPTY_ENTRY = -1;
        constexpr std::uint32_t DUMP_INLINE_NULL_BITS = 128;
        constexpr std::uint32_t DUMP_ENTRIES_PER_LINE = 16;

        // Takes the running hash as its start, so hashing a prefix and then continuing with the
        // tail gives the same result as hashing the whole value from FNV_BASIS. put_ETC depends on
        // this to avoid hashing the shared prefix again for short values.
        std::uint32_t fnv1a(std::uint32_t in_hash, const unsigned char* in_bytes, std::uint32_t in_length)
        {
            for (std::uint32_t i = 0; i < in_length; ++i)
            {
                in_hash = (in_hash ^ in_bytes[i]) * FNV_PRIME;
            }
            return in_hash;
        }
    }

    /// Entry of a column's de-duplication table: hash and index of a stored value.
    struct hash_entry
    {
        std::uint32_t hash;
        std::int32_t index;
    };

    // State of one column for the block being collected, plus the counters and buffers that live
    // on between blocks. Nulls are marked by row, while widths, offsets and values have entries
    // only for stored values, so a row number is not an index into them.
    struct encol
    {
        std::int32_t type;
        std::int32_t version;
        std::uint32_t nrows;
        bitvec nulls;
        // Stored values back to back: raw bytes for ETC, shortened bytes for DBL, and one 4-byte
        // or 8-byte code per value for the other types. save_codes relies on that fixed stride.
        mem values;
        // One entry per stored value: a byte length for ETC and DBL, a bit width for the other
        // types. save_ETC lowers the ETC entries to tail lengths just before the column is reset.
        ulenvec widths;
        // Length of the prefix shared by all ETC values put so far in this block. It only shrinks
        // within a block, and the prefix bytes are the first bytes of values.
        std::uint32_t prefix;
        // The fnv1a hash of the current prefix bytes, which must be recomputed whenever prefix
        // changes.
        std::uint32_t prefixHash;
        // Byte length of all values put, duplicates included. It is kept only while the block
        // de-duplicates and serves to judge whether that paid.
        std::uint64_t total;
        ulenvec offsets;
        // While de-duplicating, one entry per non-null value, in row order, giving the index of
        // its stored copy in widths and offsets. Otherwise it stays empty.
        ulenvec refs;
        std::uint32_t tableCap;
        hash_entry* table;
        int huffiness;
        // encol_reset adds one to huffThis for each block, and the Huffman stage is tried only
        // while huffThis exceeds huffNext. uniqThis and uniqNext work the same way for
        // de-duplication.
        std::uint32_t huffThis;
        std::uint32_t huffNext;
        std::uint32_t uniqThis;
        std::uint32_t uniqNext;
        bool dedup; // this block de-duplicates
    };

    // The encoder for a table. Cells go in through enplait_put, enplait_save writes the block and
    // empties the columns for the next one, and enplait_free releases everything. Buffers, hash
    // tables and back-off counters survive a save, so later blocks reuse the memory and what was
    // learnt.
    struct enplait
    {
        std::uint32_t ncols;
        encol* cols;
        mem gather; // prefix-less value bytes handed to the Huffman stage
        bool redact;
        bool broken; // a put failed; the block cannot be saved
    };

    namespace
    {
        // Makes an option rest after it did not pay. With io_next going from 1 to 2, the next
        // reset brings io_this to 2, which is not above 2, so one block is skipped and the one
        // after tries again; a second failure gives 4 and skips three blocks. The cap keeps the
        // doubling from overflowing.
        void back_off(std::uint32_t& io_this, std::uint32_t& io_next)
        {
            io_this = 1;
            io_next = (io_next >= MAX_BACKOFF) ? MAX_BACKOFF : 2 * io_next;
        }

        void empty_table(encol* col)
        {
            for (std::uint32_t i = 0; i < col->tableCap; ++i)
            {
                col->table[i] = hash_entry{0, EMPTY_ENTRY};
            }
        }

        // Empties the column for the next block but keeps its allocations. Null bits must be
        // cleared here because enplait_put only ever sets them. For ETC the de-duplication choice
        // is made now and must hold for the whole block, since put_ETC and save_ETC both read it.
        void encol_reset(encol* col)
        {
            col->nrows = 0;
            col->values.leng = 0;
            col->widths.count = 0;
            col->offsets.count = 0;
            col->refs.count = 0;
            if (0 != col->nulls.size)
            {
                std::memset(col->nulls.bits, 0, col->nulls.size);
            }
            if (ETC == col->type)
            {
                ++col->uniqThis;
                ++col->huffThis;
                col->prefix = PREFIX_INIT;
                col->prefixHash = FNV_BASIS;
                col->total = 0;
                col->dedup = col->uniqThis > col->uniqNext;
                // The table is cleared only when this block will use it; stale entries are
                // harmless until then because put_ETC does not look at the table without dedup.
                if (col->dedup)
                {
                    empty_table(col);
                }
            }
        }

        void encol_free(encol* col)
        {
            bitvec_free(&col->nulls);
            mem_free(&col->values);
            ulenvec_free(&col->widths);
            ulenvec_free(&col->offsets);
            ulenvec_free(&col->refs);
            std::free(col->table);
            col->table = nullptr;
        }

        // Doubles the table and places every entry again from its saved hash, without reading the
        // value bytes. No equality test is needed, because the entries already stand for distinct
        // values.
        void grow_table(encol* col)
        {
            if (col->tableCap > MAX_TABLE)
            {
                QTOOLS_THROW(std::bad_alloc());
            }
            const std::uint32_t cap = 2 * col->tableCap;
            hash_entry* table = static_cast<hash_entry*>(MALLOC(cap * sizeof(hash_entry)));
            for (std::uint32_t i = 0; i < cap; ++i)
            {
                table[i] = hash_entry{0, EMPTY_ENTRY};
            }
            // An entry's slot depends on the mask, so entries cannot simply be copied across. With
            // capacity 8, hashes 3 and 11 both start at slot 3; with 16 they start at slots 3 and
            // 11.
            for (std::uint32_t i = col->tableCap; i-- > 0;)
            {
                if (EMPTY_ENTRY == col->table[i].index)
                {
                    continue;
                }
                std::uint32_t slot = col->table[i].hash & (cap - 1);
                while (EMPTY_ENTRY != table[slot].index)
                {
                    slot = (slot + 1) & (cap - 1);
                }
                table[slot] = col->table[i];
            }
            std::free(col->table);
            col->table = table;
            col->tableCap = cap;
        }

        // The appends of a put: encol_fit made room for every one of them.
        void append_entry(ulenvec* io_vec, std::uint32_t in_value)
        {
            io_vec->elem[io_vec->count++] = in_value;
        }

        void append_bytes(mem* io_mem, const void* in_bytes, std::uint32_t in_length)
        {
            if (0 != in_length)
            {
                std::memcpy(io_mem->data + io_mem->leng, in_bytes, in_length);
            }
            io_mem->leng += in_length;
        }

        // The offset must be taken before append_bytes moves leng forward, otherwise it would
        // point to the end of the value.
        void store_value(encol* col, const unsigned char* in_bytes, std::uint32_t in_length)
        {
            append_entry(&col->widths, in_length);
            append_entry(&col->offsets, col->values.leng);
            append_bytes(&col->values, in_bytes, in_length);
        }

        // Adds one variable-length value: first narrows the shared prefix, then either stores the
        // bytes or, when the block de-duplicates, looks for an equal stored value and records a
        // reference to it. encol_fit must have run for this value, since the appends do not check
        // for room.
        void put_ETC(encol* col, const unsigned char* in_bytes, std::uint32_t in_length)
        {
            // A prefix of zero cannot grow again, so the comparison is skipped for the rest of the
            // block. After "apple", "apply" and "ape" the prefix is 5, then 4, then 2.
            if (0 != col->prefix)
            {
                std::uint32_t candidate = in_length;
                if (PREFIX_INIT != col->prefix)
                {
                    // Comparing with the first stored value, which starts at offset 0, is enough:
                    // every earlier value agrees with it over the current prefix.
                    const std::uint32_t most = (in_length < col->prefix) ? in_length : col->prefix;
                    candidate = 0;
                    while ((candidate < most) && (col->values.data[candidate] == in_bytes[candidate]))
                    {
                        ++candidate;
                    }
                }
                if (candidate < col->prefix)
                {
                    col->prefix = candidate;
                    col->prefixHash = fnv1a(FNV_BASIS, in_bytes, candidate);
                }
            }
            if (!col->dedup)
            {
                QUARN_TRACE(3, "uniq this=%u next=%u", col->uniqThis, col->uniqNext);
                store_value(col, in_bytes, in_length);
                return;
            }
            col->total += in_length;
            const std::uint32_t prefix = col->prefix;
            // Neither branch lets the current prefix length influence the result, so entries
            // already in the table stay comparable when the prefix shrinks. Equal values have
            // equal lengths and therefore take the same branch.
            const std::uint32_t hash = (in_length < SHORT_VALUE)
                                           ? fnv1a(col->prefixHash, in_bytes + prefix, in_length - prefix)
                                           : quarn_cityhash32(in_bytes, in_length);
            const std::uint32_t mask = col->tableCap - 1;
            std::uint32_t slot = hash & mask;
            // Linear probing ends at an empty slot, which exists because the table grows as soon
            // as it gets too full.
            for (; EMPTY_ENTRY != col->table[slot].index; slot = (slot + 1) & mask)
            {
                const hash_entry& entry = col->table[slot];
                const std::uint32_t index = static_cast<std::uint32_t>(entry.index);
                // The cheap tests on hash and length come first. The byte comparison may skip the
                // prefix, because the stored value and the new one both begin with it.
                if ((entry.hash == hash) && (col->widths.elem[index] == in_length) &&
                    (0 == std::memcmp(col->values.data + col->offsets.elem[index] + prefix, in_bytes + prefix,
                                      in_length - prefix)))
                {
                    append_entry(&col->refs, index);
                    return;
                }
            }
            const std::uint32_t index = col->widths.count;
            col->table[slot] = hash_entry{hash, static_cast<std::int32_t>(index)};
            store_value(col, in_bytes, in_length);
            // Keeps at least one slot empty before the next lookup. With capacity 8, seven values
            // give 35 / 4 = 8 and the table stays; the eighth gives 10 and it doubles. With
            // capacity 16 the fourteenth value gives 17 and triggers the growth.
            if (col->tableCap < (static_cast<std::uint64_t>(col->widths.count) * 5) / 4)
            {
                grow_table(col);
            }
            append_entry(&col->refs, index);
        }

        /// Room for one more cell of in_length value bytes.  Most puts find
        /// room everywhere and call nothing.
        void encol_fit(encol* col, std::uint32_t in_length)
        {
            const std::uint32_t nullBytes = static_cast<std::uint32_t>(bytes_for_bits(std::uint64_t(col->nrows) + 1));
            if (nullBytes > col->nulls.size)
            {
                bitvec_fit_(&col->nulls, nullBytes);
            }
            // An empty value still asks for one byte, so that a column holding nothing but empty
            // values also has a buffer behind values.data.
            const std::uint64_t valueBytes = std::uint64_t(col->values.leng) + ((0 == in_length) ? 1 : in_length);
            if (valueBytes > col->values.size)
            {
                mem_fit(&col->values, valueBytes);
            }
            if (col->widths.count >= col->widths.limit)
            {
                ulenvec_fit(&col->widths, std::uint64_t(col->widths.count) + 1);
            }
            // Only ETC columns fill offsets and refs. Both get room whether or not the value turns
            // out to be a duplicate, as that is not known yet.
            if (ETC == col->type)
            {
                if (col->offsets.count >= col->offsets.limit)
                {
                    ulenvec_fit(&col->offsets, std::uint64_t(col->offsets.count) + 1);
                }
                if (col->refs.count >= col->refs.limit)
                {
                    ulenvec_fit(&col->refs, std::uint64_t(col->refs.count) + 1);
                }
            }
        }

        // Stores the code at full size and records how many bits it needs; the packing waits until
        // save_codes. Code 0 has width 0, code 1 has width 1 and code 13 has width 4.
        template <typename U>
        void put_code(encol* col, U in_code)
        {
            std::memcpy(col->values.data + col->values.leng, &in_code, sizeof(U));
            col->values.leng += sizeof(U);
            append_entry(&col->widths, static_cast<unsigned>(std::bit_width(in_code)));
        }

        // Copies the cell out bytewise, so the caller's pointer need not be aligned. The
        // conversion to U sign-extends signed types: an 8-bit -1 becomes 0xFFFFFFFF.
        template <typename T, typename U>
        U read_cell(const void* in_cell)
        {
            T value;
            std::memcpy(&value, in_cell, sizeof(T));
            return static_cast<U>(value);
        }

        // Reads as many bytes as the column type needs, so the length given to enplait_put plays
        // no part here beyond telling nulls apart. FLT cells are handled as their 32-bit pattern:
        // 1.0f is 0x3F800000 and has width 30.
        void put_fixed(encol* col, const void* in_cell)
        {
            switch (col->type)
            {
            case I08: put_code(col, signed_code(read_cell<std::int8_t, std::uint32_t>(in_cell))); break;
            case I16: put_code(col, signed_code(read_cell<std::int16_t, std::uint32_t>(in_cell))); break;
            case I32: put_code(col, signed_code(read_cell<std::int32_t, std::uint32_t>(in_cell))); break;
            case I64: put_code(col, signed_code(read_cell<std::int64_t, std::uint64_t>(in_cell))); break;
            case U08: put_code(col, read_cell<std::uint8_t, std::uint32_t>(in_cell)); break;
            case U16: put_code(col, read_cell<std::uint16_t, std::uint32_t>(in_cell)); break;
            case U32:
            case FLT: put_code(col, read_cell<std::uint32_t, std::uint32_t>(in_cell)); break;
            case U64: put_code(col, read_cell<std::uint64_t, std::uint64_t>(in_cell)); break;
            case DBL:
            {
                unsigned char stored[8];
                const std::uint32_t width = dbl_encode(read_cell<double, double>(in_cell), stored);
                append_bytes(&col->values, stored, width);
                append_entry(&col->widths, width);
                break;
            }
            default: break;
            }
        }

        // Packs the codes without their top set bit, which the saved width already implies. Code
        // 13 (1101 in binary, width 4) takes three bits, while codes 0 and 1 take none because
        // their widths 0 and 1 identify them. U must be the type put_code stored, or the stride
        // would be wrong.
        template <typename U>
        unsigned char* save_codes(const encol* col, unsigned char* out)
        {
            BitWriter writer(out);
            for (std::uint32_t i = 0; i < col->widths.count; ++i)
            {
                const unsigned width = col->widths.elem[i];
                if (width >= 2)
                {
                    U code;
                    std::memcpy(&code, col->values.data + i * sizeof(U), sizeof(U));
                    writer.Put64(code, width - 1);
                }
            }
            return writer.Finish();
        }

        // Writes the references if any, the prefix length if any, the tail widths and then the
        // value bytes, setting the matching flags along the way. It also judges whether
        // de-duplication and the Huffman stage paid and adjusts their counters. Widths and offsets
        // are changed in place, so the column must be reset afterwards.
        unsigned char* save_ETC(enplait* my, encol* col, unsigned char* out, unsigned char* io_flags)
        {
            const std::uint32_t stored = col->widths.count;
            const std::uint32_t n = col->dedup ? col->refs.count : stored;
            QUARN_TRACE(2, "prefix %u uniq %u/%u huff %u/%u nvals=%u nrefs=%u", col->prefix, col->uniqThis,
                        col->uniqNext, col->huffThis, col->huffNext, stored, n);
            const std::uint32_t prefix = col->prefix;
            if (col->dedup)
            {
                // As many stored values as references means no duplicate was found: the references
                // would only count upwards, so they are left out.
                if (stored == n)
                {
                    back_off(col->uniqThis, col->uniqNext);
                }
                else
                {
                    *io_flags |= FLAG_REFS;
                    out = ulenvec_save(out, col->refs.elem, n);
                    // Duplicates were dropped from values, so the references are written whatever
                    // they cost; the sums below only decide about later blocks. With a single
                    // stored value the counters stay as they are and the next block de-duplicates
                    // again.
                    if (stored >= 2)
                    {
                        // Example: 100 values of 10 bytes with 4 distinct ones and no prefix. At 2
                        // bits each the references take 25 bytes, so costDedup is 25 + 40 + 5 = 70
                        // against a costRaw of 1000, and the next block de-duplicates as well.
                        const std::int64_t costDedup =
                            static_cast<std::int64_t>(bytes_for_bits(std::uint64_t(bit_length(stored - 1)) * n)) -
                            std::int64_t(stored - 1) * prefix + col->values.leng + 5;
                        const std::int64_t costRaw =
                            static_cast<std::int64_t>(col->total) - std::int64_t(n - 1) * prefix;
                        QUARN_TRACE(2, "unq_size:%lld dup_size:%lld ratio:%.2f%%", static_cast<long long>(costDedup),
                                    static_cast<long long>(costRaw),
                                    (0 == costRaw) ? 0.0 : 100.0 * double(costDedup) / double(costRaw));
                        if (costRaw > costDedup)
                        {
                            col->uniqNext = 1;
                        }
                        else
                        {
                            back_off(col->uniqThis, col->uniqNext);
                        }
                    }
                }
            }
            bool huff = (col->huffThis > col->huffNext) && (col->values.leng >= MIN_HUFF_BYTES) &&
                        (0 != col->huffiness);
            if (0 != prefix)
            {
                *io_flags |= FLAG_PREFIX;
                out = varint_put(out, prefix);
                // Turns each entry into the length and position of the tail. No width can go below
                // zero, since the prefix is never longer than the shortest value. For "abc" and
                // "abd" with prefix 2, widths 3, 3 become 1, 1 and offsets 0, 3 become 2, 5.
                for (std::uint32_t i = 0; i < stored; ++i)
                {
                    col->widths.elem[i] -= prefix;
                    col->offsets.elem[i] += prefix;
                }
            }
            out = ulenvec_save(out, col->widths.elem, stored);

            // The plain value bytes: the prefix once, then every stored value's tail.
            const unsigned char* plain = col->values.data;
            std::uint32_t plainLength = col->values.leng;
            // The tails have to be made contiguous, as the Huffman stage takes one run of bytes:
            // "abc" and "abd" are gathered as "abcd", 4 bytes instead of 6. Without a prefix the
            // values already lie that way and are used in place.
            if (0 != prefix)
            {
                plainLength = prefix;
                for (std::uint32_t i = 0; i < stored; ++i)
                {
                    plainLength += col->widths.elem[i];
                }
                my->gather.leng = 0;
                mem_fit(&my->gather, plainLength);
                mem_put(&my->gather, col->values.data, prefix);
                for (std::uint32_t i = 0; i < stored; ++i)
                {
                    mem_put(&my->gather, col->values.data + col->offsets.elem[i], col->widths.elem[i]);
                }
                plain = my->gather.data;
            }
            if (huff)
            {
                *io_flags |= FLAG_HUFF;
                unsigned char* end = enhuff(out, plainLength, plain, plainLength, col->huffiness, my->redact);
                // The Huffman output counts only if it is strictly shorter than the plain bytes.
                // Otherwise the flag is taken back, the stage rests for some blocks, and the plain
                // bytes overwrite the attempt from the same position.
                if (end < out + plainLength)
                {
                    col->huffNext = 1;
                    return end;
                }
                *io_flags = static_cast<unsigned char>(*io_flags & ~FLAG_HUFF);
                back_off(col->huffThis, col->huffNext);
            }
            if (0 != plainLength)
            {
                std::memcpy(out, plain, plainLength);
            }
            return out + plainLength;
        }

        // Writes one column's section: a type byte, a flags byte and the data. The flags byte is
        // reserved first and filled in later, because save_ETC learns only while writing which
        // options it uses.
        unsigned char* encol_save(enplait* my, encol* col, unsigned char* out)
        {
            *out++ = static_cast<unsigned char>(col->type ^ SIGNATURE_MASK);
            unsigned char* const flags = out++;
            // No stored value means every row is null, so the section ends after its two bytes and
            // needs no null vector.
            if (0 == col->widths.count)
            {
                *flags = FLAGS_ALL_NULL;
                return out;
            }
            // Counts the non-null cells. With dedup on, widths counts only distinct values, so the
            // references must be counted instead; otherwise a block with duplicates would look as
            // if it had nulls.
            const std::uint32_t n = ((ETC == col->type) && col->dedup) ? col->refs.count : col->widths.count;
            *flags = static_cast<unsigned char>(FLAG_VALUES | ((n < col->nrows) ? FLAG_NULLS : 0));
            if (n < col->nrows)
            {
                out = bitvec_save(out, &col->nulls, col->nrows);
            }
            switch (col->type)
            {
            case ETC: return save_ETC(my, col, out, flags);
            case DBL:
                out = ulenvec_save(out, col->widths.elem, col->widths.count);
                std::memcpy(out, col->values.data, col->values.leng);
                return out + col->values.leng;
            default:
                out = ulenvec_save(out, col->widths.elem, col->widths.count);
                // The choice of code size must match the one put_fixed made for the type.
                return coltype_is_wide(col->type) ? save_codes<std::uint64_t>(col, out)
                                                  : save_codes<std::uint32_t>(col, out);
            }
        }

        // Starts each line with a tab and ends it after 32 bytes or at the last byte, so 33 bytes
        // give two lines and zero bytes print nothing at all.
        void dump_hex(buf* out, const unsigned char* in_bytes, std::uint32_t in_length)
        {
            constexpr std::uint32_t BYTES_PER_LINE = 32;
            for (std::uint32_t i = 0; i < in_length; ++i)
            {
                buf_printf(out, "%s%02X", (0 == i % BYTES_PER_LINE) ? "\t" : " ", in_bytes[i]);
                if ((BYTES_PER_LINE - 1 == i % BYTES_PER_LINE) || (i + 1 == in_length))
                {
                    buf_printf(out, "\n");
                }
            }
        }

        // Redaction leaves out the entries but still prints the count and the limit. Vectors of
        // more than 16 entries are broken into lines: with 17, a line starts before entry 0 and
        // before entry 16.
        void dump_vector(buf* out, const char* in_name, const ulenvec* in_vec, bool in_redact)
        {
            buf_printf(out, "%s\t[%u of %u] {", in_name, in_vec->count, in_vec->limit);
            if (!in_redact)
            {
                for (std::uint32_t i = 0; i < in_vec->count; ++i)
                {
                    const bool wrap = (in_vec->count > DUMP_ENTRIES_PER_LINE) && (0 == i % DUMP_ENTRIES_PER_LINE);
                    buf_printf(out, "%s %u", wrap ? "\n\t" : "", in_vec->elem[i]);
                }
            }
            buf_printf(out, " }\n");
        }

        void dump_text(const enplait* my, buf* out)
        {
            buf_printf(out, "enplait {\n");
            for (std::uint32_t j = 0; j < my->ncols; ++j)
            {
                const encol* col = &my->cols[j];
                buf_printf(out, "    col[%u] { ", j);
                buf_printf(out, "type=%s(%02X) version=%d nrows=%u prefix=%u redups=%llu\n", coltype_name(col->type),
                           static_cast<unsigned>(col->type), col->version, col->nrows, col->prefix,
                           static_cast<unsigned long long>(col->total));
                const std::uint32_t nullBytes = static_cast<std::uint32_t>(bytes_for_bits(col->nrows));
                if ((0 != col->nulls.size) && (0 != nullBytes))
                {
                    const bool inline_ = ((nullBytes * 8) < DUMP_INLINE_NULL_BITS);
                    buf_printf(out, "\tnulls size=%u%s", col->nulls.size, inline_ ? " :" : "\n");
                    // The length is capped at the allocated size, so the dump does not read past
                    // the null vector if it is shorter than the row count calls for.
                    dump_hex(out, col->nulls.bits, (nullBytes < col->nulls.size) ? nullBytes : col->nulls.size);
                }
                dump_vector(out, "\twidth", &col->widths, my->redact);
                if (ETC == col->type)
                {
                    dump_vector(out, "\toffset", &col->offsets, my->redact);
                    dump_vector(out, "\trefs", &col->refs, my->redact);
                }
                if (my->redact)
                {
                    buf_printf(out, "\tvalues leng=%u size=%u (contents withheld: swap encryption is on)\n",
                               col->values.leng, col->values.size);
                }
                else
                {
                    buf_printf(out, "\tvalues leng=%u size=%u :\n", col->values.leng, col->values.size);
                    dump_hex(out, col->values.data, col->values.leng);
                }
                buf_printf(out, "    }\n");
            }
            buf_printf(out, "}\n");
        }
    }

    // Returns nullptr when the column types or version are not accepted; a negative version
    // selects PLAIT_VERSION. If an allocation throws, what was built so far is released and the
    // exception passed on.
    enplait* enplait_create(std::uint32_t in_columns, const std::int32_t* in_types, std::int32_t in_version)
    {
        if (!coltypes_valid(in_columns, in_types, in_version, false))
        {
            return nullptr;
        }
        const std::int32_t version = (in_version < 0) ? PLAIT_VERSION : in_version;
        enplait* my = static_cast<enplait*>(MALLOC(sizeof(enplait)));
        *my = enplait{};
        try
        {
            my->cols = static_cast<encol*>(MALLOC(std::size_t(in_columns) * sizeof(encol)));
            std::memset(static_cast<void*>(my->cols), 0, std::size_t(in_columns) * sizeof(encol));
            // Set only after the columns are zeroed, so that enplait_free, called from the handler
            // below, never walks uninitialised columns.
            my->ncols = in_columns;
            for (std::uint32_t j = 0; j < in_columns; ++j)
            {
                encol* col = &my->cols[j];
                col->type = in_types[j];
                col->version = version;
                if (ETC == col->type)
                {
                    col->table = static_cast<hash_entry*>(MALLOC(INITIAL_TABLE * sizeof(hash_entry)));
                    col->tableCap = INITIAL_TABLE;
                    empty_table(col);
                    col->huffiness = DEFAULT_HUFFINESS;
                    // Equal counters make the first block try both options: the reset below raises
                    // huffThis and uniqThis to 2, above the 1 in huffNext and uniqNext.
                    col->huffThis = col->huffNext = col->uniqThis = col->uniqNext = 1;
                }
                encol_reset(col);
            }
        }
        catch (...)
        {
            enplait_free(my);
            throw;
        }
        return my;
    }

    // Adds one cell to a column; a negative length means null, which only sets the row's null bit.
    // Columns may be filled in any order, but in_column must be below ncols and all columns must
    // have equal row counts by the time of the save. Returns 0, or -1 with errno set to EINVAL for
    // an overlong value.
    int enplait_put(enplait* my, std::uint32_t in_column, const void* in_cell, std::int32_t in_length)
    {
        encol* col = &my->cols[in_column];
        if (in_length < 0)
        {
            bitvec_set(&col->nulls, col->nrows);
            ++col->nrows;
            return 0;
        }
        if ((ETC == col->type) && (static_cast<std::uint32_t>(in_length) >= PREFIX_INIT))
        {
            QUARN_TRACE(1, "A value of %d bytes is too long for a compressed block", in_length);
            // No method clears this again, so every later enplait_save on this encoder returns -1.
            my->broken = true;
            errno = EINVAL;
            return -1;
        }
        const std::uint32_t length = static_cast<std::uint32_t>(in_length);
        // All room is made before anything is appended. Integers narrower than 32 bits still need
        // 4 bytes, because put_code stores them as 32-bit codes.
        encol_fit(col, (ETC == col->type) ? length : (coltype_is_wide(col->type) || (DBL == col->type) ? 8 : 4));
        if (ETC == col->type)
        {
            put_ETC(col, static_cast<const unsigned char*>(in_cell), length);
        }
        else
        {
            put_fixed(col, in_cell);
        }
        ++col->nrows;
        return 0;
    }

    // Upper estimate for the block as it stands, so a later put makes the result out of date. ETC
    // columns count 4 bytes per width and reference; others count one byte per width, enough for a
    // value up to 64. Results beyond 32 bits are reported as 0xFFFFFFFF.
    std::uint32_t enplait_size(const enplait* my)
    {
        // Every section: signature, flags, a null vector and up to two packed
        // vectors with their counts, a prefix length, and the value bytes.
        constexpr std::uint64_t SECTION_OVERHEAD = 2 + 3 * (2 * VARINT_MAX_BYTES + 1) + VARINT_MAX_BYTES;
        std::uint64_t size = VARINT_MAX_BYTES;
        for (std::uint32_t j = 0; j < my->ncols; ++j)
        {
            const encol* col = &my->cols[j];
            size += SECTION_OVERHEAD + bytes_for_bits(col->nrows) + col->values.leng;
            size += (ETC == col->type) ? 4ull * (std::uint64_t(col->widths.count) + col->refs.count)
                                       : col->widths.count;
        }
        return (size > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
    }

    // Counts allocated capacity, not what is in use, so the figure does not drop when a save
    // empties the columns.
    std::uint32_t enplait_memory(const enplait* my)
    {
        constexpr std::uint64_t ENCODER_BYTES = 16;
        constexpr std::uint64_t COLUMN_BYTES = 156;
        std::uint64_t size = ENCODER_BYTES + my->gather.size;
        for (std::uint32_t j = 0; j < my->ncols; ++j)
        {
            const encol* col = &my->cols[j];
            size += col->nulls.size + 4ull * (std::uint64_t(col->widths.limit) + col->offsets.limit + col->refs.limit) +
                    COLUMN_BYTES + col->values.size + std::uint64_t(col->tableCap) * sizeof(hash_entry);
        }
        return (size > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
    }

    // Writes the block to out and returns its length, or -1 before writing anything if a put
    // failed, the columns differ in row count or there are too many rows. It is given no buffer
    // size, so the caller must provide the room beforehand; enplait_size gives the estimate.
    std::int32_t enplait_save(enplait* my, unsigned char* out)
    {
        if (my->broken)
        {
            return -1;
        }
        const std::uint32_t nrows = my->cols[0].nrows;
        for (std::uint32_t j = 1; j < my->ncols; ++j)
        {
            if (my->cols[j].nrows != nrows)
            {
                QUARN_TRACE(1, "Column %u holds %u rows, column 0 holds %u", j, my->cols[j].nrows, nrows);
                return -1;
            }
        }
        if (nrows > MAX_WRITE_ROWS)
        {
            return -1;
        }
        unsigned char* const start = out;
        out = varint_put(out, nrows);
        // An empty block consists of the row count alone. The columns hold nothing, so they are
        // not reset, and the back-off counters do not advance.
        if (0 == nrows)
        {
            return static_cast<std::int32_t>(out - start);
        }
        QUARN_TRACE(2, "nrows=%u", nrows);
        // The dump has to come before the columns are saved, because saving alters ETC widths and
        // offsets and then empties each column.
        if (4 <= quarn_trace_level())
        {
            stack_buf<> text;
            dump_text(my, text);
            quarn_trace_write(reinterpret_cast<const char*>(text->data + text->get), buf_len(text), false);
        }
        for (std::uint32_t j = 0; j < my->ncols; ++j)
        {
            encol* col = &my->cols[j];
            unsigned char* const section = out;
            out = encol_save(my, col, out);
            QUARN_TRACE(2, "save col %u %s: %zu", j, coltype_name(col->type), static_cast<std::size_t>(out - section));
            // Must follow the save of every column: it drops the altered widths and offsets and
            // chooses whether the next block de-duplicates.
            encol_reset(col);
        }
        return static_cast<std::int32_t>(out - start);
    }

    // Writes the current state as text to in_file, or to stderr when that is nullptr. The encoder
    // is not changed, so this can be called between puts.
    void enplait_dump(const enplait* my, std::FILE* in_file)
    {
        stack_buf<> text;
        dump_text(my, text);
        // A dump that cannot be written is lost; it never stops the process.
        (void)std::fwrite(text->data + text->get, 1, buf_len(text), (nullptr == in_file) ? stderr : in_file);
    }

    // Affects later dumps, including the one traced by enplait_save, and is also handed to the
    // Huffman stage.
    void enplait_redact(enplait* my, bool in_redact) { my->redact = in_redact; }

    // Accepts nullptr, and also an encoder that enplait_create only partly built: its unused
    // pointers are still null and ncols covers only zeroed or initialised columns.
    void enplait_free(enplait* my)
    {
        if (nullptr == my)
        {
            return;
        }
        for (std::uint32_t j = 0; j < my->ncols; ++j)
        {
            encol_free(&my->cols[j]);
        }
        std::free(my->cols);
        mem_free(&my->gather);
        std::free(my);
    }
}
}
