// The block store of encrypted swap files: whole blocks are encrypted into
// one scratch buffer and written at their offset; the one cached block is the
// newest version of its block, whatever the disk holds.
#include "Support/PlatformAbstraction/EncryptedBlockIOSingleCache.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/IFile.h"
#include "Support/PlatformAbstraction/IBlockEncryption.h"
#include "Support/QuarnAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Quarn
{
namespace Support
{
namespace BlockCacheDetail
{
    /// Positions the file at the offset; a file already there is not sought,
    /// since a seek empties its stream buffer.
    bool SeekTo(IFile* in_file, quarn_int64 in_offset)
    {
        return (in_offset == in_file->GetPosition()) || (in_offset == in_file->Seek(in_offset, DIRECTION_FROM_START));
    }

    [[noreturn]] void Fail(const char* in_place, const char16_t* in_reason)
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_SWAP_ENCRYPT),
                                     std::vector<quarn_wstring>{quarn_wstring(in_place), quarn_wstring(in_reason)}));
    }
}

    SingleBufferCache::SingleBufferCache(quarn_int64 in_blockSize) :
        m_blockSize(in_blockSize),
        m_blockIndex(-1),
        m_isModified(false)
    {
        QUARN_ASSERT(0 <= m_blockSize);
        m_buffer.Reset(new quarn_uint8[static_cast<size_t>(m_blockSize)]());
    }

    void SingleBufferCache::SetBlockIndex(quarn_int64 in_blockIndex)
    {
        QUARN_ASSERT(0 <= in_blockIndex);
        m_blockIndex = in_blockIndex;
        m_isModified = true;
    }

    void SingleBufferCache::Drop()
    {
        m_blockIndex = -1;
        m_isModified = false;
    }

    EncryptedBlockIOSingleCache::EncryptedBlockIOSingleCache(IFile* in_file, IBlockEncryption* in_encryption) :
        m_file(in_file),
        m_encryption(in_encryption),
        m_cache(BLOCK_SIZE),
        m_encryptionBuffer(new quarn_uint8[static_cast<size_t>(RUN_BLOCKS * BLOCK_SIZE)]())
    {
        QUARN_ASSERT((nullptr != m_file) && (nullptr != m_encryption));
        const quarn_uint64 unit = m_encryption->ComputeEncryptedSize(1);
        QUARN_ASSERT((0 != unit) && (0 == static_cast<quarn_uint64>(BLOCK_SIZE) % unit));
    }

    void EncryptedBlockIOSingleCache::DoReadBlock(quarn_int64 in_blockIndex, void* out_destination)
    {
        const char* place = "EncryptedBlockIOSingleCache::DoReadBlock";
        const quarn_int64 offset = in_blockIndex * BLOCK_SIZE;
        if (!BlockCacheDetail::SeekTo(m_file, offset))
        {
            BlockCacheDetail::Fail(place, u"Disk seek error");
        }
        if (BLOCK_SIZE != m_file->Read(m_encryptionBuffer.Get(), BLOCK_SIZE))
        {
            BlockCacheDetail::Fail(place, u"Disk read error");
        }
        if (static_cast<quarn_uint64>(BLOCK_SIZE) !=
            m_encryption->DecryptBlock(offset, m_encryptionBuffer.Get(), BLOCK_SIZE, out_destination, BLOCK_SIZE))
        {
            BlockCacheDetail::Fail(place, u"Unexpected decrypted size");
        }
    }

    void EncryptedBlockIOSingleCache::DoWriteBlock(quarn_int64 in_blockIndex, const void* in_source)
    {
        const char* place = "EncryptedBlockIOSingleCache::DoWriteBlock";
        const quarn_int64 offset = in_blockIndex * BLOCK_SIZE;
        if (static_cast<quarn_uint64>(BLOCK_SIZE) !=
            m_encryption->EncryptBlock(offset, in_source, BLOCK_SIZE, m_encryptionBuffer.Get(), BLOCK_SIZE))
        {
            BlockCacheDetail::Fail(place, u"Unexpected encrypted size");
        }
        if (!BlockCacheDetail::SeekTo(m_file, offset))
        {
            BlockCacheDetail::Fail(place, u"Disk seek error");
        }
        if (BLOCK_SIZE != m_file->Write(m_encryptionBuffer.Get(), BLOCK_SIZE))
        {
            BlockCacheDetail::Fail(place, u"Disk write error");
        }
    }

    void EncryptedBlockIOSingleCache::WriteBackCached()
    {
        if (m_cache.IsModified())
        {
            QUARN_ASSERT((0 <= m_cache.GetBlockIndex()) && (nullptr != m_cache.Get()));
            DoWriteBlock(m_cache.GetBlockIndex(), m_cache.Get());
            m_cache.SetModified(false);
        }
    }

    void EncryptedBlockIOSingleCache::ReadBlock(quarn_int64 in_blockIndex, void* out_destination)
    {
        if (in_blockIndex < 0)
        {
            BlockCacheDetail::Fail("EncryptedBlockIOSingleCache::ReadBlock", u"Invalid negative block index");
        }
        if (in_blockIndex == m_cache.GetBlockIndex())
        {
            std::memcpy(out_destination, m_cache.Get(), static_cast<size_t>(BLOCK_SIZE));
            return;
        }
        DoReadBlock(in_blockIndex, out_destination);
    }

    void EncryptedBlockIOSingleCache::ReadBlocks(quarn_int64 in_firstIndex, quarn_int64 in_count, void* out_destination)
    {
        const char* place = "EncryptedBlockIOSingleCache::DoReadBlock";
        if (in_firstIndex < 0)
        {
            BlockCacheDetail::Fail("EncryptedBlockIOSingleCache::ReadBlock", u"Invalid negative block index");
        }
        quarn_uint8* destination = static_cast<quarn_uint8*>(out_destination);
        const quarn_int64 cached = m_cache.GetBlockIndex();
        if ((in_count <= 1) || ((in_firstIndex <= cached) && (cached < in_firstIndex + in_count)))
        {
            // The cached block may be newer than the disk, or not on it yet.
            for (quarn_int64 i = 0; i < in_count; ++i)
            {
                ReadBlock(in_firstIndex + i, destination + i * BLOCK_SIZE);
            }
            return;
        }
        const quarn_int64 offset = in_firstIndex * BLOCK_SIZE;
        const quarn_int64 bytes = in_count * BLOCK_SIZE;
        if (!BlockCacheDetail::SeekTo(m_file, offset))
        {
            BlockCacheDetail::Fail(place, u"Disk seek error");
        }
        if (bytes != m_file->Read(destination, bytes))
        {
            BlockCacheDetail::Fail(place, u"Disk read error");
        }
        for (quarn_int64 i = 0; i < in_count; ++i)
        {
            quarn_uint8* block = destination + i * BLOCK_SIZE;
            if (static_cast<quarn_uint64>(BLOCK_SIZE) !=
                m_encryption->DecryptBlock(offset + i * BLOCK_SIZE, block, BLOCK_SIZE, block, BLOCK_SIZE))
            {
                BlockCacheDetail::Fail(place, u"Unexpected decrypted size");
            }
        }
    }

    void EncryptedBlockIOSingleCache::WriteBlock(quarn_int64 in_blockIndex, const void* in_source, bool in_keepInCache)
    {
        if (in_blockIndex < 0)
        {
            BlockCacheDetail::Fail("EncryptedBlockIOSingleCache::WriteBlock", u"Invalid negative block index");
        }
        if (in_blockIndex == m_cache.GetBlockIndex())
        {
            std::memcpy(m_cache.Get(), in_source, static_cast<size_t>(BLOCK_SIZE));
            m_cache.SetModified(true);
            return;
        }
        if (!in_keepInCache)
        {
            DoWriteBlock(in_blockIndex, in_source);
            return;
        }
        // A failed write-back leaves the old block cached and modified.
        WriteBackCached();
        std::memcpy(m_cache.Get(), in_source, static_cast<size_t>(BLOCK_SIZE));
        m_cache.SetBlockIndex(in_blockIndex);
    }

    void EncryptedBlockIOSingleCache::WriteBlocks(quarn_int64 in_firstIndex, quarn_int64 in_count, const void* in_source)
    {
        if (in_firstIndex < 0)
        {
            BlockCacheDetail::Fail("EncryptedBlockIOSingleCache::WriteBlock", u"Invalid negative block index");
        }
        const quarn_uint8* source = static_cast<const quarn_uint8*>(in_source);
        const quarn_int64 cached = m_cache.GetBlockIndex();
        if ((in_count <= 1) || ((in_firstIndex <= cached) && (cached < in_firstIndex + in_count)))
        {
            // A write of the cached block replaces it in memory.
            for (quarn_int64 i = 0; i < in_count; ++i)
            {
                WriteBlock(in_firstIndex + i, source + i * BLOCK_SIZE, false);
            }
            return;
        }
        const char* place = "EncryptedBlockIOSingleCache::DoWriteBlock";
        for (quarn_int64 done = 0; done < in_count;)
        {
            const quarn_int64 blocks = std::min(in_count - done, RUN_BLOCKS);
            const quarn_int64 offset = (in_firstIndex + done) * BLOCK_SIZE;
            const quarn_int64 bytes = blocks * BLOCK_SIZE;
            if (static_cast<quarn_uint64>(bytes) !=
                m_encryption->EncryptBlocks(offset, source + done * BLOCK_SIZE, BLOCK_SIZE,
                                            static_cast<quarn_uint64>(blocks), m_encryptionBuffer.Get()))
            {
                BlockCacheDetail::Fail(place, u"Unexpected encrypted size");
            }
            if (!BlockCacheDetail::SeekTo(m_file, offset))
            {
                BlockCacheDetail::Fail(place, u"Disk seek error");
            }
            if (bytes != m_file->Write(m_encryptionBuffer.Get(), bytes))
            {
                BlockCacheDetail::Fail(place, u"Disk write error");
            }
            done += blocks;
        }
    }

    void EncryptedBlockIOSingleCache::WriteNewBlockPart(
        quarn_int64 in_blockIndex,
        const void* in_source,
        quarn_int64 in_offset,
        quarn_int64 in_size)
    {
        if (in_blockIndex < 0)
        {
            BlockCacheDetail::Fail("EncryptedBlockIOSingleCache::WriteBlock", u"Invalid negative block index");
        }
        if ((in_offset < 0) || (in_size < 0) || (in_offset > BLOCK_SIZE - in_size))
        {
            BlockCacheDetail::Fail("EncryptedBlockIOSingleCache::WriteBlock",
                                   u"Invalid offset or size or trying to update past a block boundaries");
        }
        if (in_blockIndex != m_cache.GetBlockIndex())
        {
            // A failed write-back leaves the old block cached and modified.
            WriteBackCached();
        }
        // The bytes around the new ones are zeros, never what the buffer
        // held before: they are encrypted and written with the block.
        quarn_uint8* buffer = m_cache.Get();
        std::memset(buffer, 0, static_cast<size_t>(in_offset));
        std::memcpy(buffer + in_offset, in_source, static_cast<size_t>(in_size));
        std::memset(buffer + in_offset + in_size, 0, static_cast<size_t>(BLOCK_SIZE - in_offset - in_size));
        m_cache.SetBlockIndex(in_blockIndex);
    }

    void EncryptedBlockIOSingleCache::UpdateBlock(
        quarn_int64 in_blockIndex,
        const void* in_source,
        quarn_int64 in_offset,
        quarn_int64 in_size)
    {
        const char* place = "EncryptedBlockIOSingleCache::UpdateBlock";
        if (in_blockIndex < 0)
        {
            BlockCacheDetail::Fail(place, u"Invalid negative block index");
        }
        if ((in_offset < 0) || (in_size < 0) || (in_offset > BLOCK_SIZE - in_size))
        {
            BlockCacheDetail::Fail(place, u"Invalid offset or size or trying to update past a block boundaries");
        }
        if (in_blockIndex != m_cache.GetBlockIndex())
        {
            WriteBackCached();
            // The old block is on disk now; until the new one is read the
            // cache holds nothing, so a failed read leaves no stale block.
            m_cache.Drop();
            DoReadBlock(in_blockIndex, m_cache.Get());
            m_cache.SetBlockIndex(in_blockIndex);
        }
        std::memcpy(m_cache.Get() + in_offset, in_source, static_cast<size_t>(in_size));
        m_cache.SetModified(true);
    }

    void EncryptedBlockIOSingleCache::Flush()
    {
        WriteBackCached();
        m_file->Flush();
    }

    void EncryptedBlockIOSingleCache::Clear()
    {
        m_cache.Drop();
        QUARN_ASSERT((-1 == m_cache.GetBlockIndex()) && !m_cache.IsModified());
        m_file->Clear();
    }
}
}
