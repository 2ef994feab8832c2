// DiskSwapDevice: appends the row blocks a swap manager gives up to a spill
// file, back to back with no header, and reads them back by row number.  Its
// index of the file is kept in memory only.
#pragma once

#include "DSI/TemporaryTable/ISwapDevice.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"

#include <map>

namespace Quarn
{
namespace DSI
{
    class IRowBlockBufferProvider;

    class DiskSwapDevice : public ISwapDevice
    {
    public:
        /// The manager is not owned; the file comes from FileFactory.
        explicit DiskSwapDevice(IRowBlockBufferProvider* in_swapManager);

        /// Takes a file over (tests); it must be open.
        DiskSwapDevice(IRowBlockBufferProvider* in_swapManager, Support::AutoPtr<Support::IFile> in_file);

        ~DiskSwapDevice() override;

        void FlushBlock(RowBlock& io_block) override;
        SwapBlockRange ReadBlock(quarn_uint64 in_rowNumber, RowBlock& io_block) override;
        void Reset() override;

        /// Stores the block whatever the index holds.
        void DoFlushBlock(RowBlock& io_block);

        /// Where the next block is appended.
        quarn_int64 GetNextWritePosition() const { return m_nextWritePos; }

    private:
        struct BlockRecord
        {
            quarn_uint64 m_fileOffset;
            quarn_uint32 m_byteLength;
            quarn_uint64 m_startRow;
            quarn_uint32 m_rowCount;
        };

        /// The record whose rows hold the row number, or null.
        const BlockRecord* FindRecord(quarn_uint64 in_rowNumber) const;

        /// The "SwapFileErr" exception for the failure in flight (in_verb:
        /// what could not be done to the file); the swap folder's own
        /// failure ("SwapFolderIOErr") is thrown on as it is.
        [[noreturn]] void ThrowSwapFileError(const char16_t* in_verb);

        IRowBlockBufferProvider* m_swapManager;
        Support::AutoPtr<Support::IFile> m_swapFile;
        quarn_int64 m_nextWritePos;
        std::map<quarn_uint64, BlockRecord> m_blockIndex;
    };
}
}
