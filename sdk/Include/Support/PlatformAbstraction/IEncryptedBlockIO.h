// IEncryptedBlockIO: a store of fixed-size encrypted blocks in a file,
// addressed by block index.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class IEncryptedBlockIO
    {
    public:
        virtual ~IEncryptedBlockIO() = default;

        virtual quarn_int64 GetBlockSize() = 0;

        /// Stores a whole block; in_keepInCache leaves it in memory to be
        /// written later (a block being filled by small writes).
        virtual void WriteBlock(quarn_int64 in_blockIndex, const void* in_source, bool in_keepInCache) = 0;

        /// Stores in_count consecutive whole blocks, as WriteBlock does one by
        /// one without keeping them in the cache.
        virtual void WriteBlocks(quarn_int64 in_firstIndex, quarn_int64 in_count, const void* in_source) = 0;

        /// Starts a block that holds no byte yet with in_size bytes at
        /// in_offset, every other byte zero, kept in memory as WriteBlock's
        /// in_keepInCache does.
        virtual void WriteNewBlockPart(quarn_int64 in_blockIndex, const void* in_source, quarn_int64 in_offset,
                                       quarn_int64 in_size) = 0;

        /// Merges in_size bytes into a stored block at in_offset.
        virtual void UpdateBlock(quarn_int64 in_blockIndex, const void* in_source, quarn_int64 in_offset,
                                 quarn_int64 in_size) = 0;

        /// Reads a whole block.
        virtual void ReadBlock(quarn_int64 in_blockIndex, void* out_destination) = 0;

        /// Reads in_count consecutive whole blocks, as ReadBlock does one by one.
        virtual void ReadBlocks(quarn_int64 in_firstIndex, quarn_int64 in_count, void* out_destination) = 0;

        /// Writes back a modified cached block, then flushes the file.
        virtual void Flush() = 0;

        /// Forgets the cached block unwritten and empties the file.
        virtual void Clear() = 0;
    };
}
}
