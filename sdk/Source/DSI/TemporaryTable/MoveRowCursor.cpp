// The move rule over rows held by number.
#include "DSI/TemporaryTable/MoveRowCursor.h"

namespace Quarn
{
namespace DSI
{
namespace
{
    // Applies one move to a zero-based row number and returns whether it reached a row. First (0),
    // last (1) and absolute (4) are worked out in MoveRowCursor; next (2), previous (3) and
    // relative (6) go through MoveRelative. With 10 rows and the cursor on 7, an offset of 5 gives
    // 12, so the cursor stops on row 9 with false; an offset of -8 stops on row 0 with false. A
    // sum that overflows leaves the row as it was.
    bool MoveRelative(quarn_int64 in_offset, quarn_uint64 in_size, quarn_uint64& io_currentRow)
    {
        if (in_offset < 0)
        {
            // The magnitude of the most negative offset fits unsigned.
            const quarn_uint64 back = static_cast<quarn_uint64>(-(in_offset + 1)) + 1;
            if (back > io_currentRow)
            {
                io_currentRow = 0;
                return false;
            }
            io_currentRow -= back;
            return io_currentRow < in_size;
        }
        quarn_uint64 target = 0;
        if (__builtin_add_overflow(io_currentRow, static_cast<quarn_uint64>(in_offset), &target))
        {
            return false;
        }
        if (target >= in_size)
        {
            io_currentRow = (0 == in_size) ? 0 : in_size - 1;
            return false;
        }
        io_currentRow = target;
        return true;
    }
}

    // The offset counts only for directions 4 and 6. Any direction not listed returns false and
    // leaves the row alone.
    bool MoveRowCursor(quarn_int32 in_direction, quarn_int64 in_offset, quarn_uint64 in_size,
                       quarn_uint64& io_currentRow)
    {
        switch (in_direction)
        {
            case 0:
                io_currentRow = 0;
                return in_size > 0;
            case 1:
                // Without rows, in_size - 1 would wrap to the largest unsigned number.
                if (0 == in_size)
                {
                    return false;
                }
                io_currentRow = in_size - 1;
                return true;
            case 2:
                return MoveRelative(1, in_size, io_currentRow);
            case 3:
                return MoveRelative(-1, in_size, io_currentRow);
            case 4:
                if (in_offset < 0)
                {
                    io_currentRow = 0;
                    return false;
                }
                if (static_cast<quarn_uint64>(in_offset) < in_size)
                {
                    io_currentRow = static_cast<quarn_uint64>(in_offset);
                    return true;
                }
                io_currentRow = (0 == in_size) ? 0 : in_size - 1;
                return false;
            case 6:
                return MoveRelative(in_offset, in_size, io_currentRow);
            default:
                return false;
        }
    }
}
}
