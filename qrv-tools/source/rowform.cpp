// Row format: header (flag byte, null bitmap, padding to 4), one end offset
// per storage slot (1 or 4 bytes), padding to the largest alignment, then the
// non-null values in storage order.  Columns with larger alignment come first.
#include "rowform.h"

#include "TAbort.h"
#include "quarn_trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Quarn
{
    // Packs a row's values into one buffer and finds them again from that buffer and the row's
    // shape. A rowform fixes the header size, data alignment and column order once; the other
    // functions only read it. Writing takes two steps, rowform_size and then rowform_put with
    // exactly that length, because the total also decides the width of the offset table. Readers
    // learn the width from bit 0 of the first byte. The null bitmap is indexed by column and the
    // offset table by storage slot, so code that touches both must convert between the two.
    struct rowform
    {
        uint32_t colCount;
        uint32_t maxAlign;
        uint32_t headerSize;
        uint32_t* order;   // storage slot -> column; null when no alignment
        // Null exactly when order is null; slot and column numbers are then equal.
        uint32_t* inverse; // column -> storage slot
    };

    namespace rowform_detail
    {
        // Works only for powers of two, where in_align - 1 masks the low bits: 13 aligned to 8
        // gives 20 & ~7 = 16. rowform_create enforces this for maxAlign.
        inline size_t AlignUp(size_t in_value, size_t in_align)
        {
            return (in_value + in_align - 1) & ~(in_align - 1);
        }

        inline uint32_t ColumnOfSlot(const rowform* my, uint32_t in_slot)
        {
            return my->order ? my->order[in_slot] : in_slot;
        }

        inline uint32_t SlotOfColumn(const rowform* my, uint32_t in_col)
        {
            return my->inverse ? my->inverse[in_col] : in_col;
        }

        inline bool IsWide(const unsigned char* in_row)
        {
            return 0 != (in_row[0] & 1);
        }

        // Depends on the table width, so one shape has two data starts: 3 columns with headerSize
        // 4 and maxAlign 8 start at 8 when narrow (4 + 3, rounded up) and at 16 when wide (4 +
        // 12).
        inline size_t DataStart(const rowform* my, bool in_wide)
        {
            return AlignUp(my->headerSize + my->colCount * (in_wide ? 4u : 1u), my->maxAlign);
        }

        // Offsets count from the start of the row, not from the data start. memcpy reads the
        // 4-byte entry without requiring the row buffer to be aligned.
        inline size_t EndOffset(const rowform* my, const unsigned char* in_row, bool in_wide, uint32_t in_slot)
        {
            if (in_wide)
            {
                uint32_t v;
                std::memcpy(&v, in_row + my->headerSize + 4 * in_slot, 4);
                return v;
            }
            return in_row[my->headerSize + in_slot];
        }

        // The bitmap begins after the flag byte: column 10 is bit 2 of byte 2.
        inline bool IsNull(const unsigned char* in_row, uint32_t in_col)
        {
            return 0 != (in_row[1 + in_col / 8] & (1u << (in_col % 8)));
        }
    }

    rowform* rowform_create(uint32_t in_colCount, const uint8_t* in_aligned)
    {
        using namespace rowform_detail;
        if (0 == in_colCount)
        {
            QUARN_TRACE(1, "Must have at least 1 column");
            errno = EINVAL;
            return nullptr;
        }
        uint32_t maxAlign = 1;
        if (in_aligned)
        {
            for (uint32_t i = 0; i < in_colCount; ++i)
            {
                const uint32_t a = in_aligned[i];
                if (0 == a || 0 != (a & (a - 1)))
                {
                    QUARN_TRACE(1, "%u not a power of two", a);
                    errno = EINVAL;
                    return nullptr;
                }
                maxAlign = std::max(maxAlign, a);
            }
        }
        // Zeroed memory leaves order and inverse null, which means identity order and also lets
        // rowform_destroy take a half-built shape.
        rowform* my = static_cast<rowform*>(std::calloc(1, sizeof(rowform)));
        if (!my)
        {
            errno = ENOMEM;
            return nullptr;
        }
        my->colCount = in_colCount;
        my->maxAlign = maxAlign;
        // One flag byte plus the bitmap, rounded up to 4: 24 columns need 1 + 3 bytes and give 4,
        // 25 columns need 1 + 4 and give 8.
        my->headerSize = ((in_colCount + 7) / 8 + 4) & ~3u;
        if (maxAlign >= 2)
        {
            my->order = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * in_colCount));
            my->inverse = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * in_colCount));
            if (!my->order || !my->inverse)
            {
                rowform_destroy(my);
                // Set after the clean-up, since the calls in rowform_destroy may change errno.
                errno = ENOMEM;
                return nullptr;
            }
            for (uint32_t i = 0; i < in_colCount; ++i)
            {
                my->order[i] = i;
            }
            // Stable, so that equal alignments keep column order.
            std::stable_sort(my->order, my->order + in_colCount,
                             [in_aligned](uint32_t a, uint32_t b) { return in_aligned[a] > in_aligned[b]; });
            // Inverts the permutation: alignments 1, 8, 4 give order {1, 2, 0} and inverse {2, 0,
            // 1}.
            for (uint32_t s = 0; s < in_colCount; ++s)
            {
                my->inverse[my->order[s]] = s;
            }
        }
        return my;
    }

    void rowform_destroy(rowform* my)
    {
        using namespace rowform_detail;
        if (my)
        {
            std::free(my->order);
            std::free(my->inverse);
            std::free(my);
        }
    }

    // Null and empty values add no bytes; they cost only their table entry and bitmap bit.
    size_t rowform_size(const rowform* my, const rowval* valv)
    {
        using namespace rowform_detail;
        size_t sum = 0;
        for (uint32_t c = 0; c < my->colCount; ++c)
        {
            if (valv[c].leng > 0)
            {
                sum += static_cast<size_t>(valv[c].leng);
            }
        }
        const size_t narrow = sum + DataStart(my, false);
        // A 1-byte entry can hold end offsets up to 255. With 3 unaligned columns the narrow data
        // start is 7, so 248 value bytes give 255 and stay narrow, while 249 give 256 and become
        // wide: 16 + 249 = 265.
        return narrow < 256 ? narrow : sum + DataStart(my, true);
    }

    size_t rowform_put(const rowform* my, const rowval* valv, const rowval* dstval)
    {
        using namespace rowform_detail;
        if (dstval->leng != static_cast<int64_t>(rowform_size(my, valv)))
        {
            TABORT("Assertion failed: %s", "dstval->leng == static_cast<int64_t>(rowform_size(my, valv))");
        }
        unsigned char* dst = const_cast<unsigned char*>(dstval->data);
        // Agrees with rowform_size: a narrow total is at most 255, and a wide total is never below
        // the narrow one that was too large.
        const bool wide = dstval->leng > 255;
        // Clears flag, bitmap and padding, because null bits are only ever set by OR below.
        std::memset(dst, 0, my->headerSize);
        if (wide)
        {
            dst[0] = 1;
        }
        const size_t tableEnd = my->headerSize + my->colCount * (wide ? 4u : 1u);
        size_t offset = DataStart(my, wide);
        // Zeroes the gap before the data, so equal values in the same shape give identical row
        // bytes.
        std::memset(dst + tableEnd, 0, offset - tableEnd);
        for (uint32_t s = 0; s < my->colCount; ++s)
        {
            const uint32_t c = ColumnOfSlot(my, s);
            const rowval& v = valv[c];
            if (v.leng < 0)
            {
                dst[1 + c / 8] |= static_cast<unsigned char>(1u << (c % 8));
            }
            else if (v.leng > 0)
            {
                std::memcpy(dst + offset, v.data, static_cast<size_t>(v.leng));
                offset += static_cast<size_t>(v.leng);
                if (static_cast<int64_t>(offset) > static_cast<int64_t>(dstval->leng))
                {
                    TABORT("Assertion failed: %s", "static_cast<int64_t>(offset) <= static_cast<int64_t>(dstval->leng)");
                }
            }
            // Every slot gets an end offset, null and empty ones too; theirs repeats the previous
            // end. Lengths 5, null, 3 in unaligned columns give ends 12, 12, 15 after a data start
            // of 7.
            if (wide)
            {
                const uint32_t end = static_cast<uint32_t>(offset);
                std::memcpy(dst + my->headerSize + 4 * s, &end, 4);
            }
            else
            {
                dst[my->headerSize + s] = static_cast<unsigned char>(offset);
            }
        }
        return offset;
    }

    rowval rowform_get(const rowform* my, const unsigned char* in_row, uint32_t in_col)
    {
        using namespace rowform_detail;
        rowval out{in_row, -1};
        if (IsNull(in_row, in_col))
        {
            return out;
        }
        const bool wide = IsWide(in_row);
        const uint32_t s = SlotOfColumn(my, in_col);
        // A slot begins where the previous one ends, and slot 0 at the data start. In a row with
        // ends 12, 12, 15, slot 2 spans 12 to 15, so its length is 3.
        const size_t begin = (0 == s) ? DataStart(my, wide) : EndOffset(my, in_row, wide, s - 1);
        const size_t end = EndOffset(my, in_row, wide, s);
        out.data = in_row + begin;
        out.leng = static_cast<int64_t>(end - begin);
        return out;
    }

    // Walks the slots in storage order and carries each end over as the next begin, which avoids
    // the second table lookup that rowform_get makes per column.
    size_t rowform_get_all(const rowform* my, rowval* out_valv, const unsigned char* in_row)
    {
        using namespace rowform_detail;
        const bool wide = IsWide(in_row);
        size_t begin = DataStart(my, wide);
        for (uint32_t s = 0; s < my->colCount; ++s)
        {
            const uint32_t c = ColumnOfSlot(my, s);
            const size_t end = EndOffset(my, in_row, wide, s);
            if (IsNull(in_row, c))
            {
                out_valv[c].leng = -1;
            }
            else
            {
                out_valv[c].data = in_row + begin;
                out_valv[c].leng = static_cast<int64_t>(end - begin);
            }
            begin = end;
        }
        return begin;
    }

    // Needs only the header and the offset table, not the values, so the length can be found from
    // the front part of a row. An in_avail of 0 skips the size check.
    size_t rowform_length(const rowform* my, const unsigned char* in_row, size_t in_avail)
    {
        using namespace rowform_detail;
        const bool wide = IsWide(in_row);
        const size_t tableEnd = my->headerSize + my->colCount * (wide ? 4u : 1u);
        if (0 != in_avail && in_avail < tableEnd)
        {
            return 0;
        }
        const size_t last = EndOffset(my, in_row, wide, my->colCount - 1);
        // A row whose values are all null or empty still ends at its data start.
        return std::max(last, DataStart(my, wide));
    }

    uint32_t rowform_colcount(const rowform* my)
    {
        using namespace rowform_detail;
        return my->colCount;
    }

    uint32_t rowform_header_size(const rowform* my)
    {
        using namespace rowform_detail;
        return my->headerSize;
    }
}
