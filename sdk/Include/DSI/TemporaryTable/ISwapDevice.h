// ISwapDevice: where a swap manager puts the row blocks it gives up, and
// where it finds them again by row number.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class RowBlock;

    /// The row range of a stored block.
    struct SwapBlockRange
    {
        quarn_uint64 m_startRow;
        quarn_uint32 m_rowCount;
    };

    class ISwapDevice
    {
    public:
        virtual ~ISwapDevice() = default;

        /// Stores the block's rows unless rows with its start row are stored already.
        virtual void FlushBlock(RowBlock& io_block) = 0;

        /// Fills the block with the stored block that holds the row.
        virtual SwapBlockRange ReadBlock(quarn_uint64 in_rowNumber, RowBlock& io_block) = 0;

        /// Forgets everything stored and empties the file.
        virtual void Reset() = 0;
    };
}
}
