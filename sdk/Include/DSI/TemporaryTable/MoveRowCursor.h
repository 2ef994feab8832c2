// The move rule of the tables that hold their rows by number: where a cursor
// over in_size rows lands for a direction and offset of IResult::Move.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    /// First (0), last (1), next (2), prior (3), absolute (4) and relative
    /// (6) moves of io_currentRow over in_size rows; true when a row is
    /// current afterwards.  Other directions answer false and change nothing.
    /// A move past either end leaves the cursor on the first or last row and
    /// answers false, as does an absolute move to a negative row.
    bool MoveRowCursor(quarn_int32 in_direction, quarn_int64 in_offset, quarn_uint64 in_size,
                       quarn_uint64& io_currentRow);
}
}
