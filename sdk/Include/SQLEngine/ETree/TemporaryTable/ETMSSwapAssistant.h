// ETMSSwapAssistant: the swap assistant of the executor's temporary tables,
// their merge sort and their long-data cache tables. It tracks the resident
// blocks of one swap manager by their first row, each in use or swappable,
// caps how many may be resident, and gives up first the block whose use
// ended last (a sequential reader's block just left), else the swappable
// block with the lowest first row. It never owns a block.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class MemoryManager;
}
namespace SQLEngine
{
    class ETMSSwapAssistant : public DSI::ISwapAssistant
    {
    public:
        /// First row of a resident block → (the block, swappable).
        using BlockMap = std::map<quarn_uint64, std::pair<DSI::RowBlock*, bool>>;

        /// in_blockLimit resident blocks at most, 0 for no limit; a limit
        /// of 1 (a merge needs two) throws the invalid-argument error. The
        /// memory manager (not owned) is asked whether a block's memory is
        /// available; null is the process's.
        explicit ETMSSwapAssistant(quarn_uint64 in_blockLimit, DSI::MemoryManager* in_memoryManager = nullptr);
        ~ETMSSwapAssistant() override;

        /// The block limit a creator gives for a wish of in_blockCount blocks
        /// under the memory manager's strategy (null: the process's): the
        /// count under strategy 2, no limit (0) otherwise.
        static quarn_uint64 GetBlockLimit(quarn_uint64 in_blockCount, DSI::MemoryManager* in_memoryManager = nullptr);

        /// A block already resident at the same first row throws the
        /// invalid-operation error "AddBlock".
        void AddBlock(DSI::RowBlock* in_block) override;

        /// False when the memory manager has no room for one more block, or
        /// when the block limit is reached.
        bool CanAllocateBlock(const DSI::RowBlockProperties& in_properties) override;

        /// The same limit and memory manager, no blocks.
        Support::AutoPtr<DSI::ISwapAssistant> Clone() override;

        quarn_uint64 GetBlockCount() override { return m_residentBlocks.size(); }

        /// The resident blocks by ascending first row.
        Support::AutoPtr<DSI::IRowBlockIterator> CreateBlockIterator() override;

        /// The resident block holding the row, now in use; null when the
        /// block that would hold it is not resident.
        DSI::RowBlock* FindBlock(quarn_uint64 in_rowNumber) override;

        void OnFinishAppending(DSI::RowBlock* in_block) override;
        void OnFinishRetrieving(DSI::RowBlock* in_block) override;
        DSI::RowBlock* ReleaseBlock() override;
        void Reset() override;

        quarn_uint64 GetBlockLimit() const { return m_blockLimit; }

        /// "{0 -> Not-Swappable, 512 -> Swappable}": the resident blocks.
        std::string GetResidentBlocksText() const;

    private:
        static constexpr quarn_uint64 NO_BLOCK = ~static_cast<quarn_uint64>(0);

        /// The block's entry becomes swappable and the most recently finished.
        void MarkFinished(DSI::RowBlock* in_block);

        quarn_uint64 m_blockLimit;
        BlockMap m_residentBlocks;
        /// First row of the block whose use ended last; NO_BLOCK for none.
        quarn_uint64 m_mrfBlockRowStart;
        DSI::MemoryManager* m_memoryManager;
    };

    /// Walks an assistant's resident blocks in ascending first-row order.
    /// The assistant must not change while it walks.
    class ETMSBlockIterator : public DSI::IRowBlockIterator
    {
    public:
        ETMSBlockIterator(ETMSSwapAssistant::BlockMap::const_iterator in_begin,
                          ETMSSwapAssistant::BlockMap::const_iterator in_end);

        bool HasMore() const { return m_current != m_end; }

        /// The next block; null past the last.
        DSI::RowBlock* Next() override;

    private:
        ETMSSwapAssistant::BlockMap::const_iterator m_current;
        ETMSSwapAssistant::BlockMap::const_iterator m_end;
    };
}
}
