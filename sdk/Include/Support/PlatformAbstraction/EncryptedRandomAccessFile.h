// EncryptedRandomAccessFile: a random-access byte file whose bytes are stored
// AES-256 encrypted in 4096-byte blocks of a wrapped file (as a rule a swap
// file).  Callers see a logical position and size; the key lives only in this
// object, so the contents die with it.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"

namespace Quarn
{
namespace Support
{
    class IBlockEncryption;
    class IEncryptedBlockIO;
    class ILogger;

    class EncryptedRandomAccessFile : public IFile
    {
    public:
        /// Takes in_file over; null makes a swap file in the driver-wide swap folder.
        EncryptedRandomAccessFile(AutoPtr<IFile> in_file, ILogger* in_log);

        /// A modified cached block is not written back.
        ~EncryptedRandomAccessFile() override;

        bool IsOpen() override;
        void Flush() override;
        quarn_int32 GetErrorMode() override;
        const quarn_wstring& GetName() override;
        quarn_int64 GetPosition() override { return m_logicalPosition; }
        using IFile::Read;
        quarn_int64 Read(MutableBytes in_buffer) override;
        /// Resets the logical size and position, then reopens the wrapped file.
        bool ReOpen(FileOpenMode in_openMode) override;
        quarn_int64 Seek(quarn_int64 in_offset, quarn_int32 in_direction) override;
        void SetErrorMode(quarn_int32 in_errorMode) override;
        using IFile::Write;
        quarn_int64 Write(ConstBytes in_buffer) override;
        quarn_int64 Extend(quarn_int64 in_size) override;
        void Clear() override;
        void Close() override;

        quarn_int64 GetLogicalFileSize() const { return m_logicalFileSize; }

    private:
        quarn_int64 DoRead(quarn_uint8* out_buffer, quarn_int64 in_size);
        quarn_int64 DoWrite(const quarn_uint8* in_buffer, quarn_int64 in_size);
        quarn_int64 DoSeek(quarn_int64 in_offset, quarn_int32 in_direction);
        /// In error mode 1 rethrows the exception in flight; else logs it.
        void HandleCurrentException(const char* in_method);

        AutoPtr<IFile> m_file;
        AutoPtr<IBlockEncryption> m_encryption;
        AutoPtr<IEncryptedBlockIO> m_cache;
        quarn_int64 m_logicalFileSize;
        quarn_int64 m_logicalPosition;
        quarn_int64 m_blockSize;
        AutoArrayPtr<quarn_uint8> m_blockBuffer;
        ILogger* m_log;
    };
}
}
