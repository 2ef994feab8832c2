// SwapManager: owns the row blocks of one temporary table.  Rows are
// appended block by block; a reader is positioned on the block that holds a
// row number; the set of blocks grows under the memory manager's budget and,
// once the budget is spent, a resident block is written to a swap device and
// its memory reused.  Which block to give up is the swap assistant's choice.
//
// Every block, the coder holder of a compressed layout included, is
// accounted with the memory manager at the block memory size under this
// manager's token; releasing the token drops all of it.
#pragma once

#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/IRowBlockBufferProvider.h"
#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "DSI/TemporaryTable/ISwapDevice.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowBlockProperties.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class IColumn;
    class IColumns;
    class IMemoryContext;

    class SwapManager : public IRowBlockBufferProvider
    {
    public:
        /// Reserves the minimum blocks (one more for the coder holder of a
        /// compressed layout) and allocates none.  The memory context is not
        /// owned; a null memory manager is the process's.
        SwapManager(IMemoryContext* in_memoryContext, quarn_uint64 in_hintBlockSize, IColumns* in_columns,
                    IColumn* in_longDataKeyColumn, quarn_uint32 in_maxCachedLOBSize, size_t in_minBlocks,
                    Support::AutoPtr<ISwapAssistant> in_swapAssistant, bool in_useCompression,
                    MemoryManager* in_memoryManager = nullptr);

        /// A manager of the source's layout, memory context and memory
        /// manager, with a clone of its assistant, that owns at least
        /// in_minBlocks blocks: new ones where the budget allows, else blocks
        /// taken over from the source.
        SwapManager(SwapManager& io_source, size_t in_minBlocks);

        ~SwapManager() override;

        SwapManager(const SwapManager&) = delete;
        SwapManager& operator=(const SwapManager&) = delete;

        /// The block that took the new row.
        RowBlock* AppendRow();

        /// Positions io_block on the block holding the row; true when it now
        /// names another block.  "SwapInvalidRowNum" past the last row.
        bool MoveToRow(RowBlock*& io_block, quarn_uint64 in_rowNumber, bool in_release);

        quarn_uint64 GetRowCount() const { return m_rowCount; }
        quarn_uint64 GetBlockCount() const { return m_blockCount; }
        quarn_uint64 GetOwnedBlockCount() const { return m_blocksInService.size() + m_blockPool.size(); }
        size_t GetMinBlocks() const { return m_minBlocks; }
        /// The blocks this manager keeps owned; a lower minimum frees nothing
        /// by itself, a higher one is reached by AllocateToMinimumNumberOfOwnedBlocks.
        void SetMinBlocks(size_t in_minBlocks) { m_minBlocks = in_minBlocks; }
        bool HasCoderHolder() const { return nullptr != m_cacheDS; }
        bool HasSwapDevice() const { return !m_swapDevice.IsNull(); }
        const RowBlockProperties& GetBlockProperties() const { return *m_blockProperties; }
        MemoryManager::MemoryToken GetMemoryToken() const { return m_memoryToken; }

        void FinishAppending();
        void FinishRetrieving(RowBlock* in_block);

        /// Closes appends; in_dropHolder gives the coder holder's memory to
        /// an ordinary pooled block.
        void FinishWriting(bool in_dropHolder);

        void CloseBlockForWrite(RowBlock* in_block);

        /// Drops every row; the blocks stay owned and accounted, in the pool.
        void Reset();

        /// Gives pooled blocks back to the memory manager down to the minimum.
        void FreePool();

        bool AllocateToMinimumNumberOfOwnedBlocks();

        /// Hands one block to a manager of the same layout; false when this
        /// one is at its minimum or has nothing to give.  Moves no accounting.
        bool TransferBlock(SwapManager& io_dest);

        /// Hands blocks over until io_dest owns in_target (and its coder
        /// holder), moving their accounting; true when the target is reached.
        bool TransferBlocks(SwapManager& io_dest, quarn_uint64 in_target);

        quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_uint64& out_length) override;
        quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_int64 in_length) override;

        /// Takes the block out of service and gives it to the caller.
        Support::AutoPtr<RowBlock> RemoveBlockFromService(RowBlock* in_block);

        void LogBlockStatistics(const char* in_methodName, const char* in_result = nullptr) const;

    private:
        typedef std::vector<Support::AutoPtr<RowBlock>> BlockList;

        /// Whether a compressed layout still lacks its coder holder.
        bool NeedsHolder() const { return m_blockProperties->UseCompression() && (nullptr == m_cacheDS); }

        /// A new empty block of this layout (its memory already accounted).
        Support::AutoPtr<RowBlock> MakeBlock();

        /// in_count new blocks, the first as the coder holder when needed;
        /// true when a holder was needed and none was made.
        bool AllocateBlocks(quarn_uint32 in_count, bool in_holderNeeded);

        RowBlock* AppendRowInNewBlock(quarn_uint64 in_startRow);
        void CacheWriteDS(RowBlock& io_block);
        RowBlock* GetFreeBlock();
        RowBlock* GetBlockBySwapping();
        RowBlock* GetBlockForRead(quarn_uint64 in_rowNumber);
        void PrepareForRead(RowBlock& io_block);
        void ReleaseBytes(quarn_uint64 in_blockCount);
        [[noreturn]] void ThrowMemAllocErr() const;

        MemoryManager* m_memoryManager;
        Support::AutoPtr<ISwapDevice> m_swapDevice;
        quarn_uint64 m_rowCount;
        quarn_uint64 m_blockCount;
        Support::AutoPtr<ISwapAssistant> m_swapAssistant;
        RowBlock* m_mraBlock;
        RowBlock* m_readBlock;
        Support::AutoPtr<RowBlockProperties> m_blockProperties;
        BlockList m_blocksInService;
        BlockList m_blockPool;
        size_t m_minBlocks;
        Support::AutoPtr<RowBlock> m_cacheDS;
        IMemoryContext* m_memoryContext;
        MemoryManager::MemoryToken m_memoryToken;
        /// The reservation made at construction is still to be drawn on.
        bool m_hasReservation;
        bool m_appendsClosed;
    };
}
}
