// The byte-addressed encrypted file over the block store: logical byte p sits
// in block p / 4096 at offset p mod 4096, at the same place of the wrapped
// file.  Whole blocks move straight between the caller and the store, runs of
// them in one call; a partial block read passes through the scratch block,
// and a partial write goes into the store's cached block.
#include "Support/PlatformAbstraction/EncryptedRandomAccessFile.h"

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/BinaryFile.h"
#include "Support/PlatformAbstraction/EncryptedBlockIOSingleCache.h"
#include "Support/PlatformAbstraction/IBlockEncryption.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/QuarnAssert.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace Support
{
namespace EncryptedFileDetail
{
    constexpr const char* NS = "Quarn::Support";
    constexpr const char* CLS = "EncryptedRandomAccessFile";

    // Throws rather than returning null, so the constructor can hand the result to the cache
    // without a test of its own.
    AutoPtr<IBlockEncryption> CreateBlockEncryptor()
    {
        AutoPtr<IBlockEncryption> encryption = CreateDefaultBlockEncryption();
        if (encryption.IsNull())
        {
            QUARN_THROW(SupportException(
                SupportError(QU_ERR_SWAP_ENCRYPT),
                std::vector<quarn_wstring>{quarn_wstring(u"EncryptedRandomAccessFile::EncryptedRandomAccessFile"),
                                           quarn_wstring(u"No instance of default block encryption returned by factory")}));
        }
        return encryption;
    }

    // A null file stands for a new swap file, owned by the pointer returned; a file that was
    // passed in changes hands and comes back as it is.
    AutoPtr<IFile> FileOrSwapFile(AutoPtr<IFile> in_file, ILogger* in_log)
    {
        if (in_file.IsNull())
        {
            return AutoPtr<IFile>(new SwapFile(in_log));
        }
        return in_file;
    }

    LocalizableDiagnostic Diagnostic(const char16_t* in_key, std::initializer_list<quarn_wstring> in_parameters)
    {
        LocalizableDiagnosticBuilder builder(SUPPORT_ERROR, quarn_wstring(in_key), in_parameters.size());
        for (const quarn_wstring& p : in_parameters)
        {
            builder.AddParameter(p);
        }
        return builder.Build();
    }
}

    // The order of the initialisers matters: the cache is given plain pointers to the wrapped file
    // and the encryption, and the block size and scratch block are derived from the cache. C++
    // initialises members in the order the class declares them, so the declaration has to keep
    // this order. The logical size begins at 0 even when the file passed in already holds data, so
    // a read returns nothing until something has been written.
    EncryptedRandomAccessFile::EncryptedRandomAccessFile(AutoPtr<IFile> in_file, ILogger* in_log) :
        m_file(EncryptedFileDetail::FileOrSwapFile(std::move(in_file), in_log)),
        m_encryption(EncryptedFileDetail::CreateBlockEncryptor()),
        m_cache(new EncryptedBlockIOSingleCache(m_file.Get(), m_encryption.Get())),
        m_logicalFileSize(0),
        m_logicalPosition(0),
        m_blockSize(m_cache->GetBlockSize()),
        m_blockBuffer(new quarn_uint8[static_cast<size_t>(m_blockSize)]),
        m_log(in_log)
    {
    }

    EncryptedRandomAccessFile::~EncryptedRandomAccessFile() = default;

    bool EncryptedRandomAccessFile::IsOpen()
    {
        return m_file->IsOpen();
    }

    // Partial writes can sit in the cache's block until this call. Unlike in Read, Write and Seek,
    // an exception is not caught here, so it reaches the caller in either error mode.
    void EncryptedRandomAccessFile::Flush()
    {
        m_cache->Flush();
    }

    quarn_int32 EncryptedRandomAccessFile::GetErrorMode()
    {
        return m_file->GetErrorMode();
    }

    const quarn_wstring& EncryptedRandomAccessFile::GetName()
    {
        return m_file->GetName();
    }

    void EncryptedRandomAccessFile::SetErrorMode(quarn_int32 in_errorMode)
    {
        m_file->SetErrorMode(in_errorMode);
    }

    // May be called only while an exception is being handled: the bare throw passes that exception
    // on, and with none active it would end the program. In the mode that does not throw, the
    // exception is logged and the call returns, after which the callers give back -1 or, in
    // ReOpen, false.
    void EncryptedRandomAccessFile::HandleCurrentException(const char* in_method)
    {
        if (ThrowsOnError())
        {
            QUARN_LOG_DEBUG(m_log, EncryptedFileDetail::NS, EncryptedFileDetail::CLS, in_method,
                            "Rethrowing current exception");
            throw;
        }
        QUARN_LOG_CURRENT_EXCEPTION(m_log, EncryptedFileDetail::NS, EncryptedFileDetail::CLS, in_method);
    }

    // Returns the number of bytes read, which is less than the buffer's size when the file ends
    // first and 0 at or past the end, or -1 on failure. Blocks finished before a failure have
    // already moved the position.
    quarn_int64 EncryptedRandomAccessFile::Read(MutableBytes in_buffer)
    {
        QUARN_ASSERT((0 <= m_logicalPosition) && (0 <= m_logicalFileSize));
        if (!BinaryFile::DoRWParamChecks(*this, m_log, in_buffer.data(), static_cast<quarn_int64>(in_buffer.size()), true,
                                         false, EncryptedFileDetail::NS, EncryptedFileDetail::CLS))
        {
            return -1;
        }
        quarn_int64 result = -1;
        try
        {
            result = DoRead(static_cast<quarn_uint8*>(in_buffer.data()), static_cast<quarn_int64>(in_buffer.size()));
        }
        catch (...)
        {
            HandleCurrentException("Read");
            return -1;
        }
        QUARN_ASSERT((0 <= m_logicalPosition) && (0 <= m_logicalFileSize));
        return result;
    }

    // Walks the blocks that the request touches. With 4096-byte blocks, a file of 10000 bytes,
    // position 4000 and in_size 9000, block 0 gives 96 bytes, block 1 a whole 4096 and block 2 the
    // last 1808; the result is 6000 and block 3 is not reached.
    quarn_int64 EncryptedRandomAccessFile::DoRead(quarn_uint8* out_buffer, quarn_int64 in_size)
    {
        // A seek may have put the position past the end, which would make bytesAvailable negative
        // below. A size of 0 on a block boundary would put last before first.
        if ((0 == in_size) || (m_logicalPosition >= m_logicalFileSize))
        {
            return 0;
        }
        const quarn_int64 start = m_logicalPosition;
        quarn_int64 bytesAvailable = m_logicalFileSize - m_logicalPosition;
        quarn_int64 remaining = in_size;
        const quarn_int64 first = m_logicalPosition / m_blockSize;
        // Block of the last byte asked for, hence the - 1: position 0 and size 4096 give 4095 /
        // 4096 = 0. It comes from the request alone and can lie past the end of the file, so the
        // loop also tests bytesAvailable.
        const quarn_int64 last = (m_logicalPosition + in_size - 1) / m_blockSize;
        QUARN_ASSERT(first <= last);
        for (quarn_int64 index = first; (index <= last) && (bytesAvailable > 0); ++index)
        {
            const quarn_int64 blockFileOffset = index * m_blockSize;
            QUARN_ASSERT(blockFileOffset <= m_logicalPosition);
            const quarn_int64 inBlockOffset = m_logicalPosition - blockFileOffset;
            QUARN_ASSERT((0 <= inBlockOffset) && (inBlockOffset < m_blockSize));
            quarn_int64 bytesToCopy = std::min({remaining, m_blockSize - inBlockOffset, bytesAvailable});
            // Equality needs offset 0 and at least one full block both wanted and available. A
            // last block that the file fills only in part therefore goes through the scratch
            // block, and what follows the logical end stays out of the caller's buffer.
            if (bytesToCopy == m_blockSize)
            {
                // A run of whole blocks goes to the caller's memory in one read.
                const quarn_int64 blocks = std::min(remaining, bytesAvailable) / m_blockSize;
                m_cache->ReadBlocks(index, blocks, out_buffer);
                bytesToCopy = blocks * m_blockSize;
                // The loop's own ++index adds the last step: a run of 3 blocks from index 5 leaves
                // 7 here and goes on at 8.
                index += blocks - 1;
            }
            else
            {
                m_cache->ReadBlock(index, m_blockBuffer.Get());
                QUARN_ASSERT(bytesToCopy <= remaining);
                std::memcpy(out_buffer, m_blockBuffer.Get() + inBlockOffset, static_cast<size_t>(bytesToCopy));
            }
            out_buffer += bytesToCopy;
            remaining -= bytesToCopy;
            bytesAvailable -= bytesToCopy;
            m_logicalPosition += bytesToCopy;
            QUARN_ASSERT(m_logicalPosition <= m_logicalFileSize);
        }
        QUARN_ASSERT(m_logicalPosition >= start);
        return m_logicalPosition - start;
    }

    // Returns the number of bytes written or -1 on failure. After a failure part way, position and
    // size cover the blocks that were already handed to the cache.
    quarn_int64 EncryptedRandomAccessFile::Write(ConstBytes in_buffer)
    {
        QUARN_ASSERT((0 <= m_logicalPosition) && (0 <= m_logicalFileSize));
        if (!BinaryFile::DoRWParamChecks(*this, m_log, in_buffer.data(), static_cast<quarn_int64>(in_buffer.size()),
                                         false, false, EncryptedFileDetail::NS, EncryptedFileDetail::CLS))
        {
            return -1;
        }
        quarn_int64 result = -1;
        try
        {
            result = DoWrite(static_cast<const quarn_uint8*>(in_buffer.data()), static_cast<quarn_int64>(in_buffer.size()));
        }
        catch (...)
        {
            HandleCurrentException("Write");
            return -1;
        }
        QUARN_ASSERT(0 <= m_logicalPosition);
        return result;
    }

    // Splits the data at block boundaries. With 4096-byte blocks and a file of 4000 bytes, writing
    // 9000 bytes at position 4000 updates block 0 with 96 bytes, sends blocks 1 and 2 as one run
    // of 8192 and starts block 3 with the last 712, which leaves size and position at 13000.
    quarn_int64 EncryptedRandomAccessFile::DoWrite(const quarn_uint8* in_buffer, quarn_int64 in_size)
    {
        if (0 == in_size)
        {
            return 0;
        }
        const quarn_int64 start = m_logicalPosition;
        quarn_int64 remaining = in_size;
        const quarn_int64 first = m_logicalPosition / m_blockSize;
        const quarn_int64 last = (m_logicalPosition + in_size - 1) / m_blockSize;
        QUARN_ASSERT(first <= last);
        for (quarn_int64 index = first; index <= last; ++index)
        {
            const quarn_int64 blockFileOffset = index * m_blockSize;
            QUARN_ASSERT(blockFileOffset <= m_logicalPosition);
            const quarn_int64 inBlockOffset = m_logicalPosition - blockFileOffset;
            QUARN_ASSERT((0 <= inBlockOffset) && (inBlockOffset < m_blockSize));
            // Only two limits here, against three in DoRead: a write may go past the end of the
            // file and make it longer.
            quarn_int64 bytesToCopy = std::min(remaining, m_blockSize - inBlockOffset);
            const bool wholeBlock = (bytesToCopy == m_blockSize);
            if (wholeBlock)
            {
                // A run of whole blocks goes to the store in one call.
                const quarn_int64 blocks = remaining / m_blockSize;
                m_cache->WriteBlocks(index, blocks, in_buffer);
                bytesToCopy = blocks * m_blockSize;
                index += blocks - 1;
            }
            else if (blockFileOffset >= m_logicalFileSize)
            {
                // No logical byte lives in this block yet: the cache starts it
                // with these bytes and zeros around them, so that neither stale
                // memory nor an earlier block's bytes are encrypted into it.
                m_cache->WriteNewBlockPart(index, in_buffer, inBlockOffset, bytesToCopy);
            }
            else
            {
                // The block begins before the logical end, so it already holds bytes of the file;
                // only the given range is passed on to be changed.
                m_cache->UpdateBlock(index, in_buffer, inBlockOffset, bytesToCopy);
            }
            in_buffer += bytesToCopy;
            remaining -= bytesToCopy;
            m_logicalPosition += bytesToCopy;
            // The size only grows here: 100 bytes written at position 50 of a 10000-byte file
            // leave it at 10000. It is raised block by block, because the test for a new block in
            // the next round compares against it.
            m_logicalFileSize = std::max(m_logicalFileSize, m_logicalPosition);
        }
        QUARN_ASSERT(m_logicalPosition >= start);
        return m_logicalPosition - start;
    }

    quarn_int64 EncryptedRandomAccessFile::Seek(quarn_int64 in_offset, quarn_int32 in_direction)
    {
        try
        {
            return DoSeek(in_offset, in_direction);
        }
        catch (...)
        {
            HandleCurrentException("Seek");
            return -1;
        }
    }

    // Lets the wrapped file work out the target and takes over its answer, so the rules for
    // directions and bad offsets are those of the wrapped file.
    quarn_int64 EncryptedRandomAccessFile::DoSeek(quarn_int64 in_offset, quarn_int32 in_direction)
    {
        // A seek to where the file already is (a swap device seeks before
        // every append) moves nothing: the block being filled stays in the
        // cache rather than being encrypted and written once per append.
        const bool stays = ((DIRECTION_FROM_START == in_direction) && (in_offset == m_logicalPosition)) ||
                           (((DIRECTION_FORWARD == in_direction) || (DIRECTION_BACKWARD == in_direction)) &&
                            (0 == in_offset)) ||
                           ((DIRECTION_FROM_END == in_direction) && (in_offset == m_logicalFileSize - m_logicalPosition));
        if (stays)
        {
            return m_logicalPosition;
        }
        // Has to come before the seeks below, since writing out the cached block moves the wrapped
        // file's position.
        m_cache->Flush();
        quarn_int64 result = 0;
        if (DIRECTION_FROM_END == in_direction)
        {
            // The wrapped file consists of whole blocks, so its own end can lie beyond the logical
            // one. Going to the logical end first and then back gives the right place: with a size
            // of 5000 and an offset of 100 the result is 4900, not a place counted from 8192.
            result = m_file->Seek(m_logicalFileSize, DIRECTION_FROM_START);
            if (result >= 0)
            {
                result = m_file->Seek(in_offset, DIRECTION_BACKWARD);
            }
        }
        else
        {
            // The wrapped file's own position moves with block input and output.
            result = m_file->Seek(m_logicalPosition, DIRECTION_FROM_START);
            if (result >= 0)
            {
                result = m_file->Seek(in_offset, in_direction);
            }
        }
        // A negative result is a failed seek; it is returned as it is and the logical position
        // stays.
        if (result >= 0)
        {
            m_logicalPosition = result;
        }
        return result;
    }

    // Makes the file longer, never shorter, by writing one zero as its new last byte. Growing from
    // 0 to 10000 seeks to 9999 and writes there, which leaves both size and position at 10000.
    // Returns in_size, or -1 on failure when errors are not thrown.
    quarn_int64 EncryptedRandomAccessFile::Extend(quarn_int64 in_size)
    {
        using EncryptedFileDetail::Diagnostic;
        if (in_size < 0)
        {
            if (ThrowsOnError())
            {
                QUARN_THROW(ProductException(Diagnostic(u"BinaryFileNegSize",
                                                        {quarn_wstring(EncryptedFileDetail::NS),
                                                         quarn_wstring(EncryptedFileDetail::CLS), quarn_wstring(u"Extend"),
                                                         m_file->GetName(),
                                                         NumberConverter::ConvertInt64ToWString(in_size)})));
            }
            return -1;
        }
        // Tested after the negative case, since a negative size is also below the current one and
        // would otherwise get this diagnostic.
        if (in_size < m_logicalFileSize)
        {
            if (ThrowsOnError())
            {
                QUARN_THROW(ProductException(Diagnostic(
                    u"BinaryFileExtendTooSmall",
                    {quarn_wstring(u"Quarn::Support::EncryptedRandomAccessFile"),
                     NumberConverter::ConvertInt64ToWString(in_size), m_file->GetName(),
                     NumberConverter::ConvertInt64ToWString(m_logicalFileSize)})));
            }
            return -1;
        }
        // More than a short cut: the write below would put a zero over the last byte of a file
        // that already has this size, and for an empty file the seek would aim at -1.
        if (in_size == m_logicalFileSize)
        {
            return in_size;
        }
        try
        {
            if ((in_size - 1) != Seek(in_size - 1, DIRECTION_FROM_START))
            {
                return -1;
            }
            const quarn_uint8 zero = 0;
            if (1 != Write(&zero, static_cast<quarn_int64>(1)))
            {
                return -1;
            }
        }
        catch (const ErrorException& e)
        {
            // The diagnostic of the first exception goes along as a parameter, so its cause is
            // still told.
            QUARN_THROW(SupportException(SupportError(QU_ERR_SWAP_ENCRYPT),
                                         LocalizableStringVecBuilder(2)
                                             .AddParameter(quarn_wstring(u"EncryptedRandomAccessFile::Extend"))
                                             .AddParameter(e.GetLocalizableDiagnostic())
                                             .GetParameters()));
        }
        return in_size;
    }

    // With the size at 0, the next partial write finds its block at or past the logical end and
    // starts it anew instead of merging with bytes from before.
    void EncryptedRandomAccessFile::Clear()
    {
        m_logicalFileSize = 0;
        m_logicalPosition = 0;
        m_cache->Clear();
    }

    void EncryptedRandomAccessFile::Close()
    {
        // Goes first because the cached block can be written only while the wrapped file is open.
        m_cache->Flush();
        m_logicalPosition = 0;
        m_file->Close();
    }

    bool EncryptedRandomAccessFile::ReOpen(FileOpenMode in_openMode)
    {
        try
        {
            // Written out under the old opening, before the wrapped file changes its mode. If this
            // fails, size and position are still as they were.
            m_cache->Flush();
        }
        catch (...)
        {
            HandleCurrentException("ReOpen");
            return false;
        }
        // As after construction, the file counts as empty whatever the open mode.
        m_logicalFileSize = 0;
        m_logicalPosition = 0;
        return m_file->ReOpen(in_openMode);
    }
}
}
