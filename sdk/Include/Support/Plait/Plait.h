// Plait coder: column-by-column compression of one block of rows.
//
// The row block creates an encoder with the table's column types, puts every
// cell of a block (one per column per row, in row order), asks for the output
// bound, saves the block and hands the same encoder on to the next block (the
// options that did not pay rest for a doubling number of blocks).  A decoder
// created with the same types loads such a block, validating it as it goes,
// and maps every cell to a pointer and a length.
//
// Failures are reported the way of the tools library: a null coder or a
// non-zero result with errno and a trace line; memory exhaustion raises
// std::bad_alloc.  When the swap files are encrypted the coders are told so
// (enplait_redact, deplait_redact) and their level-4 dumps give lengths and
// counts only, never cell bytes.
#pragma once

#include "Support/Plait/PlaitFormat.h"

#include <cstdint>
#include <cstdio>

namespace Quarn
{
namespace Plait
{
    struct enplait;
    struct deplait;

    /// A decoded cell: NULL is (nullptr, -1).
    struct plait_cell
    {
        const unsigned char* ptr;
        std::int32_t len;
    };

    /// Length of a NULL cell.
    constexpr std::int32_t PLAIT_NULL = -1;

    // ---- encoder ----

    /// Null with errno EINVAL for a version above 0, no columns or a type outside 0..10.
    enplait* enplait_create(std::uint32_t in_columns, const std::int32_t* in_types, std::int32_t in_version);

    /// Puts the next cell of a column (in_length -1: NULL).  Returns 0, or -1
    /// with errno EINVAL for a value too long to store; the block can then not
    /// be saved.
    int enplait_put(enplait* my, std::uint32_t in_column, const void* in_cell, std::int32_t in_length);

    /// Upper bound of the bytes enplait_save writes.
    std::uint32_t enplait_size(const enplait* my);

    /// Bytes of memory the encoder holds.
    std::uint32_t enplait_memory(const enplait* my);

    /// Writes the block (out must hold enplait_size bytes) and empties the
    /// columns for the next block.  Returns the bytes written, or -1 (block
    /// unchanged) when the columns hold different row counts or a put failed.
    std::int32_t enplait_save(enplait* my, unsigned char* out);

    /// Level-4 text dump of the block so far (null file: standard error).
    void enplait_dump(const enplait* my, std::FILE* in_file);

    /// Dumps give lengths and counts only, never cell bytes.
    void enplait_redact(enplait* my, bool in_redact);

    void enplait_free(enplait* my);

    // ---- decoder ----

    /// Null with errno EINVAL (version, column count, type) or ENOMEM.
    deplait* deplait_create(std::uint32_t in_columns, const std::int32_t* in_types, std::int32_t in_version);

    /// Loads a whole block of exactly in_length bytes: 0, or 1 with a level-1
    /// trace line when the block is invalid (the decoder is then empty).
    int deplait_load(deplait* my, const unsigned char* in_block, std::size_t in_length);

    /// Rows of the loaded block.
    std::uint32_t deplait_rows(const deplait* my);

    /// Fills column count x rows cells, column-major (column j, row r at
    /// j * rows + r).  The pointers stay valid until the next load or free.
    void deplait_map(deplait* my, plait_cell* out_cells);

    /// Dumps give lengths and counts only, never cell bytes.
    void deplait_redact(deplait* my, bool in_redact);

    /// Most bytes that one array of a column (values, rows, null bits) may
    /// take; a block that would need more fails its load.  The row block
    /// passes what a block of its geometry can hold; 0 means no limit below
    /// 4 GiB.
    void deplait_limit(deplait* my, std::uint64_t in_bytes);

    void deplait_free(deplait* my);
}
}
