// ETMergeSort: the external merge sort of the rows of one swap manager on
// the key set of a row comparator, within a bounded number of resident row
// blocks. The first pass sorts each block's row numbers in memory and merges
// groups of blocks into runs; each later pass merges groups of runs. Two
// swap managers trade roles after every pass; blocks move between them
// instead of being freed and allocated again. The sort is not stable.
#pragma once

#include <atomic>
#include <vector>

#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRowComparator;

    class ETMergeSort
    {
    public:
        /// At most in_maxBlocks runs (at least 2) are merged at once. The
        /// comparator (not owned) carries the key set.
        ETMergeSort(quarn_uint32 in_maxBlocks, ETRowComparator& in_comparator);
        ~ETMergeSort();

        ETMergeSort(const ETMergeSort&) = delete;
        ETMergeSort& operator=(const ETMergeSort&) = delete;

        /// Takes the manager over and puts back the one holding the sorted
        /// rows. On an error, "OperationCanceled" included (a set flag is
        /// answered at the next row, group or pass), it puts back the manager
        /// that holds every row as the last completed pass left them.
        void Sort(Support::AutoPtr<DSI::SwapManager>& io_swapManager, const std::atomic<bool>* in_isCanceled);

        /// The runs before each merge pass and after the last; empty for a
        /// sort of no or one block ({5, 3, 2, 1}: five blocks, two per merge).
        const std::vector<quarn_uint64>& GetRunCounts() const { return m_runCounts; }

        /// The most runs one group merged.
        quarn_uint64 GetMaxFanIn() const { return m_maxFanIn; }

    private:
        struct SortedRow;
        struct Chunk;
        struct MergeContext;
        class ChunkComparator;

        void MergeBlocks(const std::atomic<bool>* in_isCanceled);
        void MakeChunks(MergeContext& io_context, quarn_uint64 in_firstRun, quarn_uint64 in_startRow);
        quarn_uint64 MergeChunks(MergeContext& io_context);
        void MoveToRow(Chunk& io_chunk, const MergeContext& in_context);

        /// The block's row numbers in key order, with their codes.
        void SortBlockRows(DSI::RowBlock* in_block, std::vector<SortedRow>& out_rows);

        /// The code of the chunk's current row, when the keys have codes.
        void SetCode(Chunk& io_chunk) const;

        /// Lets go of the runs being merged, their blocks swappable again.
        void DropChunks();

        Support::AutoPtr<DSI::SwapManager> m_srcSwapMgr;
        Support::AutoPtr<DSI::SwapManager> m_dstSwapMgr;
        quarn_uint32 m_maxBlocks;
        ETRowComparator& m_comparator;
        /// The first key has order codes: rows are compared on them first.
        bool m_useCodes;
        std::vector<Support::AutoPtr<Chunk>> m_mergeChunkHeap;
        Support::AutoPtr<ChunkComparator> m_chunkComparator;
        std::vector<quarn_uint64> m_runCounts;
        /// Scratch: the row order of the block being put in order.
        std::vector<quarn_uint64> m_order;
        quarn_uint64 m_maxFanIn;
    };
}
}
