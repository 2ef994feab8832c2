// Row format of the tools library: the values of one row (byte strings or
// null) packed into one self-describing buffer with a null bitmap and an
// offset table.  The engine's hash maps and row lists keep rows this way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarn
{
    /// One value of a row: a negative length means null, 0 means empty.
    struct rowval
    {
        const unsigned char* data;
        int64_t leng;
    };

    /// The description of one row shape; read-only after creation.
    struct rowform;

    /// Null with errno EINVAL (no columns, an alignment that is not a power
    /// of two) or ENOMEM.  in_aligned may be null (every column unaligned).
    rowform* rowform_create(uint32_t in_colCount, const uint8_t* in_aligned);

    void rowform_destroy(rowform* my);

    /// The buffer size that rowform_put needs for these values.
    size_t rowform_size(const rowform* my, const rowval* valv);

    /// Writes the row into dstval (whose leng must be rowform_size of the
    /// same values); returns the bytes used.
    size_t rowform_put(const rowform* my, const rowval* valv, const rowval* dstval);

    /// The value of one column, pointing into the row buffer.
    rowval rowform_get(const rowform* my, const unsigned char* in_row, uint32_t in_col);

    /// Fills the records of all columns; null columns get leng -1 and keep
    /// their data pointer.  Returns the row's total length.
    size_t rowform_get_all(const rowform* my, rowval* out_valv, const unsigned char* in_row);

    /// The row's total length, or 0 when in_avail (non-zero) cannot hold the
    /// header and offset table.
    size_t rowform_length(const rowform* my, const unsigned char* in_row, size_t in_avail);

    /// Column count and header size, for callers that lay out rows themselves.
    uint32_t rowform_colcount(const rowform* my);
    uint32_t rowform_header_size(const rowform* my);
}
