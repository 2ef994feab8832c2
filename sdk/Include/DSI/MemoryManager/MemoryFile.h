// MemoryFile: a file that lives in memory, in fixed-size blocks that the
// memory manager hands out and counts against the process budget, so a
// memory file that cannot get a block fails like a full disk.  Blocks are
// made on first write only: seeking or extending past the data costs nothing
// until it is written, and such a gap reads as missing data.
#pragma once

#include <vector>

#include "Support/IFile.h"

namespace Quarn
{
namespace DSI
{
    class MemoryManager;
    struct MemoryFileBlock;

    class MemoryFile : public Support::IFile
    {
    public:
        /// The block size must be above 0; null means the process's memory manager.
        explicit MemoryFile(quarn_uint32 in_blockSize, MemoryManager* in_manager = nullptr);

        bool IsOpen() override { return true; }
        void Flush() override {}
        quarn_int32 GetErrorMode() override { return m_errorMode; }
        const Support::quarn_wstring& GetName() override;
        quarn_int64 GetPosition() override { return m_filePosition; }
        quarn_int64 Read(Support::MutableBytes in_buffer) override;
        bool ReOpen(Support::FileOpenMode in_openMode) override;
        quarn_int64 Seek(quarn_int64 in_offset, quarn_int32 in_direction) override;
        void SetErrorMode(quarn_int32 in_errorMode) override;
        quarn_int64 Write(Support::ConstBytes in_buffer) override;
        quarn_int64 Extend(quarn_int64 in_size) override;
        void Clear() override;
        void Close() override {}

        using Support::IFile::Read;
        using Support::IFile::Write;

        quarn_int64 GetLength() const { return m_fileLength; }
        /// The entries of the block vector (null for a block never written).
        size_t GetBlockSlotCount() const { return m_blocks.size(); }
        bool HasBlock(size_t in_index) const { return (in_index < m_blocks.size()) && (nullptr != m_blocks[in_index]); }

    protected:
        ~MemoryFile() override;

    private:
        /// The block for an index, made on first need; null when none is obtainable.
        MemoryFileBlock* BlockFor(size_t in_index);
        quarn_int64 SeekFailed(quarn_int64 in_offset, const char* in_direction);
        /// -1, or the invalid-argument error in the throwing mode.
        quarn_int64 InvalidArgument();

        std::vector<MemoryFileBlock*> m_blocks;
        quarn_int64 m_filePosition;
        quarn_int64 m_fileLength;
        quarn_uint32 m_blockSize;
        quarn_int32 m_errorMode;
        MemoryManager* m_manager;
    };
}
}
