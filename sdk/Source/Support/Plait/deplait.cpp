// Plait decoder: loads one Plait block back into per-column value buffers,
// validating it as it goes, and maps every cell to a pointer and a length.
//
// The bytes come back from a swap file, which another process of the same
// user can change when the files are not encrypted, so every count, width
// and length is checked against the input and against what the block itself
// declares before anything is read or written; an inconsistency fails the
// load with a trace line and leaves the decoder empty.
#include "Support/Plait/Plait.h"

#include "_plait.h"

#include "TAbort.h"
#include "quarn_alloc.h"
#include "quarn_trace.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Quarn
{
namespace Plait
{
    namespace
    {
        // Turns a block into columns in two stages. deplait_load reads the row count and runs
        // decol_load once per column, which checks the section's parts in order and hands the
        // value bytes to the loader for the column's type. deplait_map then fills the caller's
        // cells with pointers into the column buffers, first writing out any shared prefix in
        // place. The columns share the scratch vector work, so its contents last only while one
        // section is being read. The buffers are kept from block to block and released by
        // deplait_free.
        constexpr std::uint32_t WIDE_SLOT = 8;
        constexpr std::uint32_t NARROW_SLOT = 4;
        constexpr unsigned char FLAGS_KNOWN = FLAG_NULLS | FLAG_VALUES | FLAG_REFS | FLAG_PREFIX | FLAG_HUFF;
        constexpr unsigned char FLAGS_ETC_ONLY = FLAG_REFS | FLAG_PREFIX | FLAG_HUFF;
        // Marks a null row in refs. No accepted reference can have this value: it would ask for
        // 2^32 widths, a number the 32-bit width count cannot match.
        constexpr std::uint32_t NULL_REF = 0xFFFFFFFFu;
        constexpr std::uint64_t MAX_VALUE_BYTES = 0xFFFFFFFFull;
        constexpr std::uint64_t MAX_CELL_BYTES = 0x7FFFFFFF; // a cell length is signed 32-bit
    }

    // One column as last loaded. Types with a fixed cell length keep one slot per row in values,
    // null rows included. An ETC column keeps its values packed and without nulls, so offsets find
    // a value, and refs, when present, lead from a row to its value.
    struct decol
    {
        std::int32_t type;
        std::int32_t version;
        // As read from the block, except that decol_load adds FLAG_REFS when it builds refs
        // itself.
        unsigned char flags;
        bool nullVector; // the section carried a null bit vector
        bitvec nulls;
        mem values;
        std::uint32_t cellLength;
        // Length of the shared prefix held once at the start of values; zero when there is none or
        // restore_prefix has already written it out.
        std::uint32_t prefix;
        ulenvec refs;
        // One entry more than there are values: value i takes the bytes from offsets[i] up to
        // offsets[i + 1].
        ulenvec offsets;
    };

    struct deplait
    {
        std::uint32_t ncols;
        std::uint32_t rows;
        decol* cols;
        ulenvec work; // widths and references while a section is read
        std::uint64_t limit; // most bytes one array of a column may take
        bool redact;
    };

    namespace
    {
        /// True (with a level-1 line) when an array of in_bytes would exceed the
        /// decoder's limit: a few bytes on disk must not make it allocate
        /// more than the block it came from can have held.
        bool over_limit(const deplait* my, std::uint64_t in_bytes, const char* in_what)
        {
            if (in_bytes <= my->limit)
            {
                return false;
            }
            QUARN_TRACE(1, "The %s would take %llu bytes, more than the %llu allowed", in_what,
                        static_cast<unsigned long long>(in_bytes), static_cast<unsigned long long>(my->limit));
            return true;
        }

        // Has to agree with the element size decol_load picks for the type, since deplait_map
        // steps through values by it. A cell length of 8 gives 8-byte slots, and lengths up to 4
        // share 4-byte ones.
        std::uint32_t slot_size(const decol* col) { return (col->cellLength > NARROW_SLOT) ? WIDE_SLOT : NARROW_SLOT; }

        // Forgets the contents but keeps the allocations and the column's type for the next block.
        // The null bits are cleared over the full buffer, not just over the rows last used.
        void decol_empty(decol* col)
        {
            col->flags = 0;
            col->nullVector = false;
            if (0 != col->nulls.size)
            {
                std::memset(col->nulls.bits, 0, col->nulls.size);
            }
            col->values.leng = 0;
            col->prefix = 0;
            col->refs.count = 0;
            col->offsets.count = 0;
        }

        bool short_input(const unsigned char* inp, const unsigned char* in_end, std::uint64_t in_needed)
        {
            if (in_needed > static_cast<std::uint64_t>(in_end - inp))
            {
                QUARN_TRACE(1, "ran out of input to read, needed %llu bytes, had %zu",
                            static_cast<unsigned long long>(in_needed), static_cast<std::size_t>(in_end - inp));
                return true;
            }
            return false;
        }

        std::uint32_t max_entry(const ulenvec* in_vec, std::uint32_t in_count, bool in_skipNull)
        {
            std::uint32_t most = 0;
            for (std::uint32_t i = 0; i < in_count; ++i)
            {
                const std::uint32_t v = in_vec->elem[i];
                if (!(in_skipNull && (NULL_REF == v)) && (v > most))
                {
                    most = v;
                }
            }
            return most;
        }

        /// Integer value stream: widths in work, one slot per row.
        template <typename U>
        const unsigned char* load_integers(const deplait* my, decol* col, const unsigned char* inp,
                                           const unsigned char* in_end, std::uint32_t in_rows)
        {
            constexpr unsigned MAX_WIDTH = sizeof(U) * 8;
            const ulenvec* widths = &my->work;
            std::uint64_t bits = 0;
            for (std::uint32_t i = 0; i < widths->count; ++i)
            {
                const std::uint32_t width = widths->elem[i];
                if (width > MAX_WIDTH)
                {
                    QUARN_TRACE(1, "Invalid width %u", width);
                    return nullptr;
                }
                // A width of 0 or 1 is itself the code, so it takes no bits from the stream. From
                // 2 up the top bit is known to be set and is left out: widths 1, 3 and 6 need 0 +
                // 2 + 5 = 7 bits, which is one byte.
                bits += (width >= 2) ? width - 1 : 0;
            }
            const std::uint64_t bytes = bytes_for_bits(bits);
            if (short_input(inp, in_end, bytes) || over_limit(my, std::uint64_t(in_rows) * sizeof(U), "values"))
            {
                return nullptr;
            }
            mem_fit(&col->values, std::uint64_t(in_rows) * sizeof(U));
            WordBitReader reader(inp, in_end);
            const bool isSigned = coltype_is_signed(col->type);
            const bool traceValues = (8 == sizeof(U)) && !my->redact && (4 <= quarn_trace_level());
            const bool withNulls = col->nullVector;
            const std::uint32_t* const widthOf = widths->elem;
            unsigned char* const values = col->values.data;
            std::uint32_t next = 0;
            for (std::uint32_t r = 0; r < in_rows; ++r)
            {
                if (withNulls && bitvec_test(&col->nulls, r))
                {
                    continue;
                }
                // next counts non-null rows only, because a null row has neither a width nor bits
                // in the stream. decol_load has checked that there is one width for each non-null
                // row.
                const std::uint32_t width = widthOf[next++];
                U code = width;
                if (width >= 2)
                {
                    // Puts the left-out top bit back. Width 3 with stored bits 01 gives 1 | 4 = 5.
                    // An unsigned column keeps 5; a signed one gets signed_value(5): 5 >> 1 is 2,
                    // the odd code complements it to -3, and the negation is 3.
                    code = static_cast<U>(reader.Get64(width - 1) | (U(1) << (width - 1)));
                }
                U value = isSigned ? signed_value(code) : code;
                if (traceValues)
                {
                    QUARN_TRACE(4, "num:%016llX  val[%u]:%016llX", static_cast<unsigned long long>(code), r,
                                static_cast<unsigned long long>(value));
                }
                std::memcpy(values + std::size_t(r) * sizeof(U), &value, sizeof(U));
            }
            col->values.leng = static_cast<std::uint32_t>(std::uint64_t(in_rows) * sizeof(U));
            // Counted from the checked size, not from the reader, which may already have taken
            // bytes of the next column into its accumulator.
            return inp + bytes;
        }

        // Each value takes as many whole bytes as its width says, and dbl_decode widens them to
        // the 64 bits of a double. The widths are not summed beforehand as in load_integers; each
        // is tested against the remaining input just before its value is decoded.
        const unsigned char* load_doubles(const deplait* my, decol* col, const unsigned char* inp,
                                          const unsigned char* in_end, std::uint32_t in_rows)
        {
            constexpr std::uint32_t FULL_WIDTH = 8;
            const ulenvec* widths = &my->work;
            if (over_limit(my, std::uint64_t(in_rows) * WIDE_SLOT, "values"))
            {
                return nullptr;
            }
            mem_fit(&col->values, std::uint64_t(in_rows) * WIDE_SLOT);
            const bool traceValues = !my->redact && (4 <= quarn_trace_level());
            std::uint32_t next = 0;
            for (std::uint32_t r = 0; r < in_rows; ++r)
            {
                if (col->nullVector && bitvec_test(&col->nulls, r))
                {
                    continue;
                }
                const std::uint32_t width = widths->elem[next++];
                if (width > static_cast<std::size_t>(in_end - inp))
                {
                    QUARN_TRACE(1, "ran out of input to read, needed %u bytes, had %zu", width,
                                static_cast<std::size_t>(in_end - inp));
                    return nullptr;
                }
                std::uint64_t bits = 0;
                if (!dbl_decode(inp, width, &bits))
                {
                    QUARN_TRACE(1, "Invalid width %u", width);
                    return nullptr;
                }
                if (traceValues && (FULL_WIDTH == width))
                {
                    QUARN_TRACE(4, "double: %016llX = %g", static_cast<unsigned long long>(bits),
                                std::bit_cast<double>(bits));
                }
                inp += width;
                std::memcpy(col->values.data + std::size_t(r) * WIDE_SLOT, &bits, sizeof(bits));
            }
            col->values.leng = static_cast<std::uint32_t>(std::uint64_t(in_rows) * WIDE_SLOT);
            return inp;
        }

        // Rebuilds the packed bytes of an ETC column and the offsets into them. With a prefix, the
        // bytes hold it once, followed by the rest of each value. Prefix 2 with widths 3 and 1
        // gives offsets 2, 5, 6 and 6 bytes in all; restore_prefix later turns these into full
        // values.
        const unsigned char* load_bytes(const deplait* my, decol* col, const unsigned char* inp,
                                        const unsigned char* in_end, std::uint32_t in_rows)
        {
            const ulenvec* widths = &my->work;
            ulenvec_fit(&col->offsets, std::uint64_t(widths->count) + 1);
            std::uint64_t total = col->prefix;
            col->offsets.elem[0] = col->prefix;
            for (std::uint32_t i = 0; i < widths->count; ++i)
            {
                total += widths->elem[i];
                if (std::uint64_t(col->prefix) + widths->elem[i] > MAX_CELL_BYTES)
                {
                    QUARN_TRACE(1, "A value of %llu bytes cannot be a cell",
                                static_cast<unsigned long long>(std::uint64_t(col->prefix) + widths->elem[i]));
                    return nullptr;
                }
                if (total > MAX_VALUE_BYTES)
                {
                    QUARN_TRACE(1, "Values of %llu bytes and more cannot be loaded", static_cast<unsigned long long>(total));
                    return nullptr;
                }
                col->offsets.elem[i + 1] = static_cast<std::uint32_t>(total);
            }
            col->offsets.count = widths->count + 1;
            // The rebuilt values repeat the prefix in front of every value after
            // the first; plain bytes must all be in the input.
            if (over_limit(my, std::uint64_t(widths->count - 1) * col->prefix + total, "values") ||
                ((0 == (col->flags & FLAG_HUFF)) && short_input(inp, in_end, total)))
            {
                return nullptr;
            }
            QUARN_TRACE(2, "nrows=%u wids.count=%u", in_rows, widths->count);
            QUARN_TRACE(3, "values size:%u fit bytes=%llu", col->values.size, static_cast<unsigned long long>(total));
            // Asks for a byte even when every value is empty, so that an empty cell can still
            // point into a buffer, unlike a null cell, which is nullptr with PLAIT_NULL.
            mem_fit(&col->values, (0 == total) ? 1 : total);
            const std::uint32_t length = static_cast<std::uint32_t>(total);
            if (0 != (col->flags & FLAG_HUFF))
            {
                inp = dehuff(col->values.data, inp, static_cast<std::size_t>(in_end - inp), length, my->redact);
                if (nullptr == inp)
                {
                    return nullptr;
                }
            }
            else
            {
                if (short_input(inp, in_end, length))
                {
                    return nullptr;
                }
                if (0 != length)
                {
                    std::memcpy(col->values.data, inp, length);
                }
                inp += length;
            }
            col->values.leng = length;
            return inp;
        }

        // Reads one column section in its fixed order: signature, flags, null vector, references,
        // prefix, widths, values. Each part limits the next: the null count gives the number of
        // references, and the highest reference gives the number of widths. Returns the position
        // after the section, or nullptr on failure; the column may then be half filled, and
        // deplait_load empties it.
        const unsigned char* decol_load(deplait* my, decol* col, const unsigned char* inp, const unsigned char* in_end,
                                        std::uint32_t in_rows)
        {
            if (in_rows > MAX_READ_ROWS)
            {
                QUARN_TRACE(1, "At most %u rows are supported", MAX_READ_ROWS);
                return nullptr;
            }
            if (in_end - inp < 2)
            {
                QUARN_TRACE(1, "Not enough input for signature & flags");
                return nullptr;
            }
            const unsigned expected = static_cast<unsigned>(col->type) ^ SIGNATURE_MASK;
            if (*inp != expected)
            {
                QUARN_TRACE(1, "Invalid flag, expected %u, got %u", expected, static_cast<unsigned>(*inp));
                return nullptr;
            }
            ++inp;
            const unsigned char flags = *inp++;
            if (0 == flags)
            {
                QUARN_TRACE(1, "Invalid flags (0)");
                return nullptr;
            }
            // An all-null section ends after its two bytes. nullVector stays false, so deplait_map
            // has to look at this flag value before anything else.
            if (FLAGS_ALL_NULL == flags)
            {
                col->flags = flags;
                return inp;
            }
            // Rejects unknown bits, a section without values, and references, prefix or Huffman
            // coding on a column other than ETC. load_integers and load_doubles rely on this: they
            // need one width per non-null row, which references would break.
            if ((0 != (flags & ~FLAGS_KNOWN)) || (0 == (flags & FLAG_VALUES)) ||
                ((ETC != col->type) && (0 != (flags & FLAGS_ETC_ONLY))))
            {
                QUARN_TRACE(1, "Invalid flags (%u) for a column of type %s", flags, coltype_name(col->type));
                return nullptr;
            }
            col->flags = flags;

            std::uint32_t nonNull = in_rows;
            const bool withNulls = (0 != (flags & FLAG_NULLS));
            if (withNulls)
            {
                if (over_limit(my, bytes_for_bits(in_rows), "null vector"))
                {
                    return nullptr;
                }
                inp = bitvec_load(inp, in_end, &col->nulls, in_rows);
                const std::uint32_t bytes = static_cast<std::uint32_t>(bytes_for_bits(in_rows));
                // A bit past the last row would make the counts disagree with the rows.
                const bool stray = (nullptr != inp) && (0 != (in_rows & 7)) &&
                                   (0 != (col->nulls.bits[bytes - 1] >> (in_rows & 7)));
                // For 10 rows the vector takes 2 bytes, and bits 2 to 7 of the second must be
                // zero.
                if ((nullptr == inp) || stray)
                {
                    QUARN_TRACE(1, "Failed to load null bitvec");
                    return nullptr;
                }
                std::uint64_t nulls = 0;
                for (std::uint32_t i = 0; i < bytes; ++i)
                {
                    nulls += static_cast<unsigned>(std::popcount(col->nulls.bits[i]));
                }
                // A column with nothing but nulls has to use FLAGS_ALL_NULL. This leaves at least
                // one non-null row, and load_bytes and restore_prefix subtract 1 from a value
                // count that therefore cannot be 0.
                if (nulls >= in_rows)
                {
                    QUARN_TRACE(1, "Expected at most %u NULL values (flag == %u != FLAG_NULLS == %u)", in_rows, flags,
                                FLAG_NULLS);
                    return nullptr;
                }
                col->nullVector = true;
                nonNull = static_cast<std::uint32_t>(in_rows - nulls);
            }
            if (over_limit(my, std::uint64_t(in_rows) * sizeof(std::uint32_t), "row array"))
            {
                return nullptr;
            }
            ulenvec_fit(&my->work, nonNull);

            std::uint64_t expectedWidths = nonNull;
            if (0 != (flags & FLAG_REFS))
            {
                // With nulls, the block holds references for the non-null rows only, so they are
                // read into work and then spread over all rows: with row 1 of 4 null, 0 1 0
                // becomes 0, NULL_REF, 1, 0. The spreading has to end before the widths are read,
                // because they overwrite work.
                ulenvec* target = withNulls ? &my->work : &col->refs;
                ulenvec_fit(target, nonNull);
                inp = ulenvec_load(inp, in_end, target, nonNull, false);
                if (nullptr == inp)
                {
                    return nullptr;
                }
                if (target->count != nonNull)
                {
                    QUARN_TRACE(1, "Expected %u refs, got %u", nonNull, target->count);
                    return nullptr;
                }
                // The highest reference fixes how many widths must follow, so once the counts
                // agree, every reference has its pair of offsets in deplait_map. The sum is made
                // in 64 bits, as 0xFFFFFFFF + 1 would wrap to 0 in 32.
                expectedWidths = std::uint64_t(max_entry(target, nonNull, false)) + 1;
                if (withNulls)
                {
                    ulenvec_fit(&col->refs, in_rows);
                    std::uint32_t next = 0;
                    for (std::uint32_t r = 0; r < in_rows; ++r)
                    {
                        col->refs.elem[r] = bitvec_test(&col->nulls, r) ? NULL_REF : my->work.elem[next++];
                    }
                    col->refs.count = in_rows;
                }
            }
            else if ((ETC == col->type) && withNulls)
            {
                // The values are packed for non-null rows only, so row numbers do not match value
                // numbers. The table built here bridges that: with row 1 of 3 null it holds 0,
                // NULL_REF, 1. The flag is added to col->flags alone; the local flags still
                // describe the block.
                ulenvec_fit(&col->refs, in_rows);
                std::uint32_t next = 0;
                for (std::uint32_t r = 0; r < in_rows; ++r)
                {
                    col->refs.elem[r] = bitvec_test(&col->nulls, r) ? NULL_REF : next++;
                }
                col->refs.count = in_rows;
                col->flags = static_cast<unsigned char>(col->flags | FLAG_REFS);
            }

            if (0 != (flags & FLAG_PREFIX))
            {
                std::uint32_t prefix = 0;
                inp = varint_get(inp, in_end, &prefix);
                if ((nullptr == inp) || (0 == prefix))
                {
                    QUARN_TRACE(1, "Empty prefix");
                    return nullptr;
                }
                col->prefix = prefix;
            }

            inp = ulenvec_load(inp, in_end, &my->work, nonNull, false);
            if (nullptr == inp)
            {
                return nullptr;
            }
            // The loaders take widths by a running index without testing it, so the count has to
            // be exact here.
            if (my->work.count != expectedWidths)
            {
                QUARN_TRACE(1, "Expected %llu widths, got %u", static_cast<unsigned long long>(expectedWidths),
                            my->work.count);
                return nullptr;
            }

            switch (col->type)
            {
            case ETC: inp = load_bytes(my, col, inp, in_end, in_rows); break;
            case DBL: inp = load_doubles(my, col, inp, in_end, in_rows); break;
            case I64:
            case U64: inp = load_integers<std::uint64_t>(my, col, inp, in_end, in_rows); break;
            default: inp = load_integers<std::uint32_t>(my, col, inp, in_end, in_rows); break;
            }
            if (nullptr == inp)
            {
                return nullptr;
            }
            if (4 <= quarn_trace_level())
            {
                if (my->redact)
                {
                    QUARN_TRACE(4, "decoded values: %u bytes (contents withheld: swap encryption is on)",
                                col->values.leng);
                }
                else
                {
                    quarn_tdump(4, QUARN_TRACE_FUNC, __FILE__, __LINE__, col->values.data, col->values.leng,
                                "decoded values");
                }
            }
            QUARN_TRACE(2, "inpend-inp: %zu", static_cast<std::size_t>(in_end - inp));
            return inp;
        }

        // Writes the shared prefix in front of every value, in place. Values move up from the last
        // to the first, so none is overwritten before its own move. With prefix ab, bytes abcdeX
        // and offsets 2, 5, 6, value 1 goes from 5 to 7 and ab is written at 5, giving abcdeabX
        // with offsets 0, 5, 8. Needs at least one value; value 0 already has its prefix.
        void restore_prefix(decol* col)
        {
            const std::uint32_t prefix = col->prefix;
            const std::uint32_t n = col->offsets.count - 1;
            std::uint32_t* offsets = col->offsets.elem;
            const std::uint64_t total = std::uint64_t(n - 1) * prefix + offsets[n];
            QUARN_TRACE(2, "prefix:%u values .size:%u .leng:%u   offset.elem[%u]=%u", prefix, col->values.size,
                        col->values.leng, n, offsets[n]);
            // Growing may move the buffer, so data is taken after this call. load_bytes has held
            // this same total to the limit, so it fits the 32-bit offsets.
            mem_fit(&col->values, total);
            QUARN_TRACE(2, "values.size:%u", col->values.size);
            unsigned char* data = col->values.data;
            // The end of value i before the move (offsets[i + 1] is already moved).
            std::uint32_t end = offsets[n];
            for (std::uint32_t i = n - 1; i >= 1; --i)
            {
                const std::uint32_t length = end - offsets[i];
                end = offsets[i];
                const std::uint64_t start = offsets[i] + std::uint64_t(i - 1) * prefix;
                QUARN_TRACE(2, "move [%u] src %u dst %llu len=%u", i, offsets[i],
                            static_cast<unsigned long long>(start + prefix), length);
                // Source and target are i * prefix bytes apart and can overlap, hence memmove. It
                // has to come before the prefix is copied, which may land on the value's old
                // place. That copy cannot overlap its own source, as start is never below prefix.
                std::memmove(data + start + prefix, data + offsets[i], length);
                std::memcpy(data + start, data, prefix);
                offsets[i] = static_cast<std::uint32_t>(start);
            }
            offsets[0] = 0;
            offsets[n] = static_cast<std::uint32_t>(total);
            col->values.leng = static_cast<std::uint32_t>(total);
            // Keeps a second deplait_map of the same block from inserting the prefix again.
            col->prefix = 0;
            QUARN_TRACE(2, "at end: src:%u dst:%llu", n, static_cast<unsigned long long>(total));
        }
    }

    // Returns a decoder for blocks with exactly these columns, or nullptr when the types are
    // refused or memory runs out. calloc leaves the vectors zeroed and redaction off. A negative
    // version selects PLAIT_VERSION.
    deplait* deplait_create(std::uint32_t in_columns, const std::int32_t* in_types, std::int32_t in_version)
    {
        if (!coltypes_valid(in_columns, in_types, in_version, true))
        {
            return nullptr;
        }
        const std::int32_t version = (in_version < 0) ? PLAIT_VERSION : in_version;
        deplait* my = static_cast<deplait*>(std::calloc(1, sizeof(deplait)));
        decol* cols = static_cast<decol*>(std::calloc(in_columns, sizeof(decol)));
        if ((nullptr == my) || (nullptr == cols))
        {
            std::free(my);
            std::free(cols);
            errno = ENOMEM;
            return nullptr;
        }
        my->ncols = in_columns;
        my->cols = cols;
        my->limit = MAX_VALUE_BYTES;
        for (std::uint32_t j = 0; j < in_columns; ++j)
        {
            cols[j].type = in_types[j];
            cols[j].version = version;
            cols[j].cellLength = coltype_cell_length(in_types[j]);
        }
        return my;
    }

    // Returns 0 when the block was consumed to its last byte and 1 otherwise. The decoder can take
    // another block after either result, since each load empties a column before filling it.
    int deplait_load(deplait* my, const unsigned char* in_block, std::size_t in_length)
    {
        TASSERT(my);
        TASSERT(in_block);
        const unsigned char* const end = in_block + in_length;
        std::uint32_t rows = 0;
        const unsigned char* inp = varint_get(in_block, end, &rows);
        const unsigned char* used = in_block;
        my->rows = 0;
        bool failed = (nullptr == inp);
        for (std::uint32_t j = 0; !failed && (j < my->ncols); ++j)
        {
            used = inp;
            decol* col = &my->cols[j];
            decol_empty(col);
            // A block of no rows has no column sections, just the count, but each column is still
            // emptied of the block before.
            if (0 == rows)
            {
                continue;
            }
            const unsigned char* next = decol_load(my, col, inp, end, rows);
            if (nullptr == next)
            {
                QUARN_TRACE(1, "Failed to load column %u", j);
                failed = true;
                break;
            }
            QUARN_TRACE(2, "load col %u %s: %zu", j, coltype_name(col->type), static_cast<std::size_t>(next - inp));
            inp = next;
            used = inp;
        }
        // Bytes left over are an error as much as missing ones. rows is set only here, after all
        // columns have passed, so a failed load maps no cells.
        if (!failed && (inp == end))
        {
            my->rows = rows;
            return 0;
        }
        QUARN_TRACE(1, "Only %zu bytes of data (out of the %zu provided) were used; the input must be corrupted",
                    static_cast<std::size_t>(used - in_block), in_length);
        // Runs over all columns, since those after the failed one may still hold the previous
        // block.
        for (std::uint32_t j = my->ncols; j-- > 0;)
        {
            decol_empty(&my->cols[j]);
        }
        my->rows = 0;
        return 1;
    }

    std::uint32_t deplait_rows(const deplait* my) { return my->rows; }

    // Fills out_cells column by column; it must have room for columns times rows. Row r of column
    // j is at j * rows + r, so with 3 rows, column 2 row 1 is cell 7. The cells point into the
    // column buffers and are good until the next load or deplait_free.
    void deplait_map(deplait* my, plait_cell* out_cells)
    {
        const std::uint32_t rows = my->rows;
        for (std::uint32_t j = 0; j < my->ncols; ++j)
        {
            QUARN_TRACE(2, "map col %u", j);
            decol* col = &my->cols[j];
            plait_cell* cells = out_cells + std::size_t(j) * rows;
            if (FLAGS_ALL_NULL == col->flags)
            {
                for (std::uint32_t r = 0; r < rows; ++r)
                {
                    cells[r] = plait_cell{nullptr, PLAIT_NULL};
                }
                continue;
            }
            // Has to precede any use of values or offsets, because it changes both and may move
            // the buffer.
            if ((ETC == col->type) && (0 != col->prefix))
            {
                restore_prefix(col);
            }
            const bool withRefs = (0 != (col->flags & FLAG_REFS));
            const std::uint32_t slot = slot_size(col);
            if (!col->nullVector)
            {
                // Every row has a value: no null test, one loop per kind.
                unsigned char* const data = col->values.data;
                if (ETC != col->type)
                {
                    const std::int32_t length = static_cast<std::int32_t>(col->cellLength);
                    for (std::uint32_t r = 0; r < rows; ++r)
                    {
                        cells[r] = plait_cell{data + std::size_t(slot) * r, length};
                    }
                    continue;
                }
                const std::uint32_t* offsets = col->offsets.elem;
                if (withRefs)
                {
                    const std::uint32_t* refs = col->refs.elem;
                    for (std::uint32_t r = 0; r < rows; ++r)
                    {
                        // Rows with equal references share the same bytes; nothing is copied per
                        // row. With refs 0 1 0, rows 0 and 2 both point to value 0.
                        const std::uint32_t i = refs[r];
                        cells[r] = plait_cell{data + offsets[i], static_cast<std::int32_t>(offsets[i + 1] - offsets[i])};
                    }
                    continue;
                }
                for (std::uint32_t r = 0; r < rows; ++r)
                {
                    cells[r] = plait_cell{data + offsets[r], static_cast<std::int32_t>(offsets[r + 1] - offsets[r])};
                }
                continue;
            }
            for (std::uint32_t r = 0; r < rows; ++r)
            {
                if (col->nullVector && bitvec_test(&col->nulls, r))
                {
                    cells[r] = plait_cell{nullptr, PLAIT_NULL};
                }
                else if (ETC == col->type)
                {
                    // decol_load gives every ETC column with a null vector a refs table, so the
                    // value index comes from there and not from the row number.
                    const std::uint32_t i = withRefs ? col->refs.elem[r] : r;
                    const std::uint32_t* offsets = col->offsets.elem;
                    cells[r] = plait_cell{col->values.data + offsets[i],
                                          static_cast<std::int32_t>(offsets[i + 1] - offsets[i])};
                }
                else
                {
                    cells[r] = plait_cell{col->values.data + std::size_t(slot) * r,
                                          static_cast<std::int32_t>(col->cellLength)};
                }
            }
        }
    }

    // With redaction on, decoded values stay out of the level-4 trace lines here, while counts and
    // lengths are still traced. The setting is also passed on to dehuff.
    void deplait_redact(deplait* my, bool in_redact) { my->redact = in_redact; }

    // 0 means no limit beyond MAX_VALUE_BYTES, and larger requests are cut to it, since the 32-bit
    // offsets depend on it. The new limit applies to blocks loaded afterwards.
    void deplait_limit(deplait* my, std::uint64_t in_bytes)
    {
        my->limit = ((0 == in_bytes) || (in_bytes > MAX_VALUE_BYTES)) ? MAX_VALUE_BYTES : in_bytes;
    }

    // Accepts nullptr. The buffers in each column go before the array that holds them, and cells
    // filled by deplait_map must not be used afterwards.
    void deplait_free(deplait* my)
    {
        if (nullptr == my)
        {
            return;
        }
        for (std::uint32_t j = 0; j < my->ncols; ++j)
        {
            decol* col = &my->cols[j];
            bitvec_free(&col->nulls);
            mem_free(&col->values);
            ulenvec_free(&col->refs);
            ulenvec_free(&col->offsets);
        }
        ulenvec_free(&my->work);
        std::free(my->cols);
        std::free(my);
    }
}
}
