// EncryptedBlockIOSingleCache: 4096-byte blocks stored encrypted in a wrapped
// file (block i at byte i x 4096, no header), with one block kept in memory
// so that a block filled by small writes is encrypted and written once.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/PlatformAbstraction/IEncryptedBlockIO.h"

namespace Quarn
{
namespace Support
{
    class IBlockEncryption;
    class IFile;

    /// The one cached block: index -1 when none is held.
    class SingleBufferCache
    {
    public:
        explicit SingleBufferCache(quarn_int64 in_blockSize);

        quarn_uint8* Get() { return m_buffer.Get(); }
        quarn_int64 GetBlockIndex() const { return m_blockIndex; }
        bool IsModified() const { return m_isModified; }

        /// Holds the block under the index, marked modified.
        void SetBlockIndex(quarn_int64 in_blockIndex);
        void SetModified(bool in_isModified) { m_isModified = in_isModified; }
        /// Holds no block.
        void Drop();

    private:
        quarn_int64 m_blockSize;
        quarn_int64 m_blockIndex;
        bool m_isModified;
        AutoArrayPtr<quarn_uint8> m_buffer;
    };

    class EncryptedBlockIOSingleCache : public IEncryptedBlockIO
    {
    public:
        static constexpr quarn_int64 BLOCK_SIZE = 4096;
        /// Blocks the scratch buffer holds: the most one write of the file takes.
        static constexpr quarn_int64 RUN_BLOCKS = 16;

        /// Neither is owned: both belong to the encrypted file.
        EncryptedBlockIOSingleCache(IFile* in_file, IBlockEncryption* in_encryption);

        quarn_int64 GetBlockSize() override { return BLOCK_SIZE; }
        void WriteBlock(quarn_int64 in_blockIndex, const void* in_source, bool in_keepInCache) override;
        /// Encrypted into the scratch buffer RUN_BLOCKS blocks at a time and
        /// written with one write of the file each time.
        void WriteBlocks(quarn_int64 in_firstIndex, quarn_int64 in_count, const void* in_source) override;
        void WriteNewBlockPart(quarn_int64 in_blockIndex, const void* in_source, quarn_int64 in_offset,
                               quarn_int64 in_size) override;
        void UpdateBlock(quarn_int64 in_blockIndex, const void* in_source, quarn_int64 in_offset,
                         quarn_int64 in_size) override;
        void ReadBlock(quarn_int64 in_blockIndex, void* out_destination) override;
        /// One read of the file for the run, each block decrypted in place.
        void ReadBlocks(quarn_int64 in_firstIndex, quarn_int64 in_count, void* out_destination) override;
        void Flush() override;
        void Clear() override;

    private:
        void DoReadBlock(quarn_int64 in_blockIndex, void* out_destination);
        void DoWriteBlock(quarn_int64 in_blockIndex, const void* in_source);
        /// Writes the cached block when it is modified.
        void WriteBackCached();

        IFile* m_file;
        IBlockEncryption* m_encryption;
        SingleBufferCache m_cache;
        AutoArrayPtr<quarn_uint8> m_encryptionBuffer;
    };
}
}
