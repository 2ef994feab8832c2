// Compact Hilbert iterator of the tools library: visits the cells of a grid
// of 2 to 4 dimensions in Hilbert order while the extent of some dimensions
// is still unknown.  The engine's block join walks (master block, slave
// block) pairs with it; a dimension whose extent is open is requested without
// gaps, so the first missing block marks the end of that input.
#pragma once

#include <cstdint>

namespace Quarn
{
    struct chilbert;

    /// Null for a dimension count other than 2, 3 or 4, or out of memory.
    chilbert* chilbert_create(uint32_t in_ndims);

    void chilbert_destroy(chilbert* my);

    /// Back to the state after creation, same dimension count.
    void chilbert_reset(chilbert* my);

    /// 0 or a positive band width: a cell was written to out_point (ndims
    /// entries); -1: the iteration is over; INT32_MIN: out of memory.
    int32_t chilbert_next(chilbert* my, uint32_t* out_point);

    /// Tells the largest valid coordinate of a dimension; -1 when it already
    /// had one.
    int32_t chilbert_limit(chilbert* my, uint32_t in_dim, int32_t in_limit);

    /// Cells returned so far.
    uint32_t chilbert_done(const chilbert* my);

    typedef void (*chilbert_writer)(void* in_context, const char* in_line);

    /// Writes one line describing the state.
    void chilbert_dump(const chilbert* my, chilbert_writer in_writer, void* in_context);
}
