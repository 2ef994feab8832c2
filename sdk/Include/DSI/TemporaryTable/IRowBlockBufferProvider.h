// IRowBlockBufferProvider: what a swap device asks of the swap manager that
// owns it (SwapManager implements it): the bytes of a row block to write
// out, and a buffer of a stored length to read a block back into.  The
// manager closes a writable compressed block before handing out its bytes.
// The device knows its manager through this narrow face only, so a device
// can be driven on its own.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class RowBlock;

    class IRowBlockBufferProvider
    {
    public:
        virtual ~IRowBlockBufferProvider() = default;

        /// The block's serialized bytes and their number, for writing.
        virtual quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_uint64& out_length) = 0;

        /// A buffer of exactly in_length bytes in the block, for reading.
        virtual quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_int64 in_length) = 0;
    };
}
}
