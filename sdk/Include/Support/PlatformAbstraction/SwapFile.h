// A private temporary file for spill data that keeps a byte account: each
// swap file knows the bytes it holds, and all swap files of the process
// together stay within the process-wide swap-disk limit.  A failure of the
// system in reading or writing one (a full disk above all) is reported as
// the swap folder's, with the system's reason and the setting that moves
// the folder ("SwapFolderIOErr").
#pragma once

#include <string>

#include "Support/PlatformAbstraction/BinaryFile.h"

namespace Quarn
{
namespace Support
{
    class SwapFile : public BinaryFile
    {
    public:
        /// A new uniquely named ".tmp" file in a private folder of this user
        /// inside in_directory; failures throw.
        SwapFile(const quarn_wstring& in_directory, ILogger* in_log);

        /// The same in the driver-wide swap folder (SWAPFILEPATH, else the temporary folder).
        explicit SwapFile(ILogger* in_log);

        ~SwapFile() override;

        quarn_int64 GetPosition() override;
        using BinaryFile::Read;
        quarn_int64 Read(MutableBytes in_buffer) override;
        /// Always refused.
        bool ReOpen(FileOpenMode in_openMode) override;
        quarn_int64 Seek(quarn_int64 in_offset, quarn_int32 in_direction) override;
        using BinaryFile::Write;
        quarn_int64 Write(ConstBytes in_buffer) override;
        quarn_int64 Extend(quarn_int64 in_size) override;
        void Clear() override;
        void Close() override;
        void Delete() override;

        /// 0 removes the limit; a non-zero limit below what is in use is refused.
        static void SetSwapFileLimit(quarn_uint64 in_limit);
        static quarn_uint64 GetUsedSwapDiskSize();
        static quarn_uint64 GetSwapFileLimit();

        /// What the swap files of the process have written and held since the
        /// last ResetSwapStatistics: the bytes handed to the disk by writes,
        /// and the most disk space the files held at once.
        struct Statistics
        {
            quarn_uint64 m_bytesWritten;
            quarn_uint64 m_peakDiskSize;
        };
        static Statistics GetSwapStatistics();

        /// Starts the counts again: nothing written, the peak what is in use now.
        static void ResetSwapStatistics();

        void ReserveSpace(quarn_int64 in_size);
        void FreeSpace(quarn_int64 in_size);

        quarn_uint64 GetReservedSize() const { return m_fileSize; }

        /// The private folder of this user inside in_directory (created 0700).
        static quarn_wstring GetPrivateSwapDirectory(const quarn_wstring& in_directory);

        /// The name of that private folder, without its parent.
        static std::string PrivateSwapDirectoryLeaf();

        /// Removes that private folder if it is empty, so that a folder made
        /// for one run of the driver can go with it; a folder still holding
        /// files, or one that is not there, stays as it is.
        static void RemovePrivateSwapDirectory(const quarn_wstring& in_directory);

    private:
        /// The request checks of BinaryFile, then the position against the account.
        bool CheckTransfer(const void* in_buffer, size_t in_size, bool in_isForRead);

        /// Within a catch block: a failure of the system in the file's
        /// input or output becomes "SwapFolderIOErr" (the folder, in_verb,
        /// the system's reason); any other error is thrown on as it is.
        [[noreturn]] void ThrowAsFolderError(const char16_t* in_verb) const;

        quarn_wstring m_folder;
        quarn_uint64 m_fileSize;
        quarn_int64 m_currentPosition;
    };
}
}
