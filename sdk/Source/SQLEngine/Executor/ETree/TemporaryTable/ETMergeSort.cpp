// ETMergeSort: passes of merges between a source and a destination swap
// manager, runs read through one resident block each.
//
// Block bookkeeping: while merging, the source keeps at least 2 blocks and
// the destination 1; before a pass the destination hands its spare blocks to
// the source up to the pass's fan-in; after the last pass the destination's
// blocks go to the source until it owns 3, and the source's minimum returns
// to its initial value.
#include "SQLEngine/ETree/TemporaryTable/ETMergeSort.h"

#include <algorithm>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIException.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    constexpr const char* NAMESPACE = "Quarn";
    constexpr const char* CLASS = "ETMergeSort";

    // Gives the log calls the exact type that %llu expects, whatever type quarn_uint64 is.
    unsigned long long Count(quarn_uint64 in_value)
    {
        return static_cast<unsigned long long>(in_value);
    }

    /// Restores the heap order (std::make_heap's, under in_less) after its
    /// top element changed.
    template <typename Heap, typename Less>
    void SiftDownTop(Heap& io_heap, const Less& in_less)
    {
        const size_t size = io_heap.size();
        size_t hole = 0;
        for (;;)
        {
            // The children of element i are at 2i+1 and 2i+2. A first child past the end means the
            // hole is a leaf and the walk is over.
            size_t child = 2 * hole + 1;
            if (child >= size)
            {
                return;
            }
            // Takes the greater child under in_less. For chunks that is the one whose row sorts
            // earlier, and it must be the one to rise, or it would end up below its sibling.
            if ((child + 1 < size) && in_less(io_heap[child], io_heap[child + 1]))
            {
                ++child;
            }
            // Stops on equality too, so a run with equal keys stays on top without further swaps.
            if (!in_less(io_heap[hole], io_heap[child]))
            {
                return;
            }
            std::swap(io_heap[hole], io_heap[child]);
            hole = child;
        }
    }

    // The format must take a pointer, two %llu and one %zu, in that order, to match the arguments
    // passed here.
    void LogManager(const char* in_method, const char* in_format, const DSI::SwapManager& in_manager)
    {
        QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, in_method, in_format,
                        static_cast<const void*>(&in_manager), Count(in_manager.GetBlockCount()),
                        Count(in_manager.GetOwnedBlockCount()), in_manager.GetMinBlocks());
    }
}

    /// A row of a block sorted in memory, with its code on the first key.
    struct ETMergeSort::SortedRow
    {
        // Filled only when the key set has codes.
        ETRowCode m_code;
        // A row number of the whole swap manager, not an offset in the block.
        quarn_uint64 m_row = 0;
    };

    /// The read position in one run.
    struct ETMergeSort::Chunk
    {
        // The position in the run's sorted order. While m_sorted is set this isn't the row to
        // read; CurrentRow translates it.
        quarn_uint64 m_curRow = 0;
        // Inclusive: the run is used up when m_curRow goes past it.
        quarn_uint64 m_endRow = 0;
        // Held from MoveToRow until FinishRetrieving is called for it, by MergeChunks at the end
        // of the run or by DropChunks.
        DSI::RowBlock* m_curBlock = nullptr;
        /// The rows of m_curBlock are read through m_index (first pass).
        bool m_sorted = false;
        // Entry i describes the row that comes i-th in the block's sorted order.
        std::vector<SortedRow> m_index;
        /// The code of the current row, when the key set has codes.
        ETRowCode m_code;

        quarn_uint64 CurrentRow() const
        {
            // With a block starting at row 100 and m_curRow at 102, a sorted chunk reads the row
            // named by m_index[2], which may be 107; an unsorted one reads row 102 itself.
            return m_sorted ? m_index[m_curRow - m_curBlock->GetStartRowNum()].m_row : m_curRow;
        }
    };

    // What MergeBlocks tells its helpers about the current pass. The defaults describe the first
    // pass, where each source block is a run of its own and still has to be sorted.
    struct ETMergeSort::MergeContext
    {
        /// (first row, last row) of the runs the previous pass wrote.
        std::vector<std::pair<quarn_uint64, quarn_uint64>> m_runRanges;
        // Set once a pass has written runs, which may then span several blocks.
        bool m_useRanges = false;
        // The number of runs in the group being merged, not in the pass.
        quarn_uint64 m_chunkCount = 0;
        bool m_sortBlocks = true;
        const std::atomic<bool>* m_isCanceled = nullptr;
    };

    /// Heap order: the chunk whose current row sorts first is on top. With
    /// codes, the rows' cells are read only when the codes are equal.
    class ETMergeSort::ChunkComparator
    {
    public:
        ChunkComparator(ETRowComparator& in_comparator, bool in_useCodes) :
            m_comparator(in_comparator), m_useCodes(in_useCodes)
        {
        }

        // The standard heap functions keep the greatest element on top, so the arguments are
        // swapped throughout: a chunk is "less" when the other one's row sorts first.
        bool operator()(const Support::AutoPtr<Chunk>& in_chunk1, const Support::AutoPtr<Chunk>& in_chunk2) const
        {
            QUARN_ASSERT(in_chunk1 && in_chunk2);
            if (m_useCodes && !(in_chunk1->m_code == in_chunk2->m_code))
            {
                return in_chunk2->m_code < in_chunk1->m_code;
            }
            // The blocks are set in the same swapped order as the row numbers below. It has to
            // happen on each call, since the comparator is shared and the last call may have left
            // other blocks in it.
            m_comparator.SetData(in_chunk2->m_curBlock, in_chunk1->m_curBlock);
            return m_comparator(in_chunk2->CurrentRow(), in_chunk1->CurrentRow());
        }

    private:
        ETRowComparator& m_comparator;
        bool m_useCodes;
    };

    // The chunk comparator is built from m_useCodes, so that member must be declared before
    // m_chunkComparator: members are initialised in order of declaration.
    ETMergeSort::ETMergeSort(quarn_uint32 in_maxBlocks, ETRowComparator& in_comparator) :
        m_maxBlocks(in_maxBlocks),
        m_comparator(in_comparator),
        m_useCodes(in_comparator.HasRowCode()),
        m_chunkComparator(new ChunkComparator(in_comparator, m_useCodes)),
        m_maxFanIn(0)
    {
        // A merge needs at least two runs at a time; with one, a pass would never lower the number
        // of runs.
        QUARN_ASSERT(2 <= in_maxBlocks);
    }

    ETMergeSort::~ETMergeSort()
    {
        // The chunks point into blocks of the source manager, so they go before the managers do.
        m_mergeChunkHeap.clear();
        m_chunkComparator.Reset();
        m_dstSwapMgr.Reset();
        m_srcSwapMgr.Reset();
    }

    // Sorts row numbers and leaves the block untouched. The result lists the block's rows in key
    // order; rows that compare equal may come in either order, as std::sort isn't stable.
    void ETMergeSort::SortBlockRows(DSI::RowBlock* in_block, std::vector<SortedRow>& out_rows)
    {
        const quarn_uint64 start = in_block->GetStartRowNum();
        out_rows.resize(in_block->GetNumRows());
        for (quarn_uint64 i = 0; i < out_rows.size(); ++i)
        {
            out_rows[i].m_row = start + i;
            // Each code is computed once here instead of at every comparison of the sort.
            if (m_useCodes)
            {
                out_rows[i].m_code = m_comparator.GetRowCode(in_block, start + i);
            }
        }
        // Both rows of a comparison come from this block, so one call before the sort is enough.
        m_comparator.SetData(in_block);
        // std::sort copies its comparator. Capturing a reference keeps those copies small and
        // leaves the row comparator itself uncopied.
        const ETRowComparator& less = m_comparator;
        if (m_useCodes)
        {
            std::sort(out_rows.begin(), out_rows.end(), [&less](const SortedRow& in_first, const SortedRow& in_second) {
                return less(in_first.m_code, in_first.m_row, in_second.m_code, in_second.m_row);
            });
            return;
        }
        std::sort(out_rows.begin(), out_rows.end(), [&less](const SortedRow& in_first, const SortedRow& in_second) {
            return less(in_first.m_row, in_second.m_row);
        });
    }

    // Must run after each change of the current row and before the heap compares the chunk, or it
    // would be placed by the code of its previous row. The row has to lie in m_curBlock.
    void ETMergeSort::SetCode(Chunk& io_chunk) const
    {
        if (!m_useCodes)
        {
            return;
        }
        // In the first pass the code is already in the index; in later passes it is computed from
        // the row.
        io_chunk.m_code = io_chunk.m_sorted
                              ? io_chunk.m_index[io_chunk.m_curRow - io_chunk.m_curBlock->GetStartRowNum()].m_code
                              : m_comparator.GetRowCode(io_chunk.m_curBlock, io_chunk.m_curRow);
    }

    void ETMergeSort::DropChunks()
    {
        for (Support::AutoPtr<Chunk>& chunk : m_mergeChunkHeap)
        {
            // The chunk added last may have no block yet if taking one failed.
            if ((nullptr != chunk->m_curBlock) && !m_srcSwapMgr.IsNull())
            {
                m_srcSwapMgr->FinishRetrieving(chunk->m_curBlock);
            }
        }
        m_mergeChunkHeap.clear();
    }

    // Takes the manager over for the sort and puts one back in io_swapManager: the sorted one on
    // return, the current source if an exception leaves. Callers must not keep pointers to the
    // manager passed in, since the result may be a different object.
    void ETMergeSort::Sort(Support::AutoPtr<DSI::SwapManager>& io_swapManager, const std::atomic<bool>* in_isCanceled)
    {
        QUARN_ASSERT(!io_swapManager.IsNull());
        QUARN_ASSERT(in_isCanceled);
        m_srcSwapMgr = std::move(io_swapManager);
        LogManager("Sort", "Src Swap Manager %p, Block count %llu, Owned block count %llu. Min owned block count %zu.",
                   *m_srcSwapMgr);
        // Read before the passes change the minimum, so that both the normal end and the error
        // path can restore it.
        const size_t initialMinimum = m_srcSwapMgr->GetMinBlocks();
        try
        {
            if (!m_srcSwapMgr->AllocateToMinimumNumberOfOwnedBlocks())
            {
                QUARN_THROW(DSI::DSIException(Support::DIAG_MEM_ALLOC_ERR, Support::quarn_wstring(u"DSIMemAllocErr")));
            }
            m_srcSwapMgr->FinishAppending();
            m_srcSwapMgr->FinishRetrieving(nullptr);
            const quarn_uint64 blockCount = m_srcSwapMgr->GetBlockCount();
            if (0 == blockCount)
            {
                QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort",
                                "Nothing to sort, swap manager %p not changed.",
                                static_cast<const void*>(m_srcSwapMgr.Get()));
                io_swapManager = std::move(m_srcSwapMgr);
                return;
            }
            // With a single block there is nothing to merge: its rows are copied in sorted order
            // to a new manager, which replaces the source.
            if (1 == blockCount)
            {
                QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort", "%s",
                                "One block, create dest swap manager with min one block.");
                m_dstSwapMgr.Reset(new DSI::SwapManager(*m_srcSwapMgr, 1));
                DSI::RowBlock* block = nullptr;
                m_srcSwapMgr->MoveToRow(block, 0, true);
                QUARN_ASSERT(block);
                std::vector<SortedRow> rows;
                SortBlockRows(block, rows);
                DSI::RowBlock* written = nullptr;
                for (const SortedRow& row : rows)
                {
                    // A cancel here leaves the source as it was, since only row numbers have been
                    // sorted, and the catch block hands it back.
                    CheckAndThrowIfCanceled(*in_isCanceled);
                    written = m_dstSwapMgr->AppendRow();
                    written->WriteRow(*block, row.m_row);
                }
                // The block is released only now because each WriteRow above reads from it.
                m_srcSwapMgr->FinishRetrieving(block);
                m_dstSwapMgr->CloseBlockForWrite(written);
                QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort",
                                "Dest swap manager %p is the new io swap manager.",
                                static_cast<const void*>(m_dstSwapMgr.Get()));
                // With its minimum at 0 the source can part with all its blocks, which the
                // transfer below relies on.
                m_srcSwapMgr->SetMinBlocks(0);
                m_dstSwapMgr->SetMinBlocks(3);
                // A source that owned fewer blocks leaves the new manager to
                // grow on demand.
                m_srcSwapMgr->TransferBlocks(*m_dstSwapMgr, 3);
                io_swapManager = std::move(m_dstSwapMgr);
                m_srcSwapMgr.Reset();
                return;
            }
            // Three blocks are the least a merge can work with: two runs to read and one block to
            // write.
            QUARN_ASSERT(3 <= m_srcSwapMgr->GetOwnedBlockCount());
            QUARN_ASSERT(3 <= initialMinimum);
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort", "%s",
                            "Set min blocks for src swap manager to two.");
            m_srcSwapMgr->SetMinBlocks(2);
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort", "%s",
                            "Set min blocks for dest swap manager to one.");
            m_dstSwapMgr.Reset(new DSI::SwapManager(*m_srcSwapMgr, 1));

            MergeBlocks(in_isCanceled);

            // MergeBlocks swaps the managers after each pass, so the sorted rows are in the source
            // by now and the destination can go.
            m_dstSwapMgr.Reset();
            QUARN_ASSERT(3 <= m_srcSwapMgr->GetOwnedBlockCount());
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort",
                            "Set min blocks for src to initial minimum %zu.", initialMinimum);
            m_srcSwapMgr->SetMinBlocks(initialMinimum);
            // A shortfall is logged and doesn't fail the sort, whose result is complete by this
            // point.
            const bool allocated = m_srcSwapMgr->AllocateToMinimumNumberOfOwnedBlocks();
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort", "Allocated min blocks - %s.",
                            allocated ? "Y" : "N");
            m_srcSwapMgr->FinishAppending();
            m_srcSwapMgr->FinishRetrieving(nullptr);
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort",
                            "Reset io swap manager to src - %p.", static_cast<const void*>(m_srcSwapMgr.Get()));
            io_swapManager = std::move(m_srcSwapMgr);
        }
        catch (...)
        {
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "Sort",
                            "Exception, reset io swap manager to src - %p.", static_cast<const void*>(m_srcSwapMgr.Get()));
            // The chunks still hold blocks of the source, so they must let go before the manager
            // returns to the caller.
            DropChunks();
            if (!m_srcSwapMgr.IsNull())
            {
                m_srcSwapMgr->SetMinBlocks(initialMinimum);
                m_srcSwapMgr->FinishRetrieving(nullptr);
                // The caller gets back the source of the pass that was under way; its rows may be
                // only partly sorted.
                io_swapManager = std::move(m_srcSwapMgr);
            }
            throw;
        }
    }

    // Each pass merges groups of neighbouring runs into longer ones until one is left. With 10
    // runs and a group size of 4, the groups are 4, 4 and 2 and leave 3 runs; a second pass that
    // can take all 3 leaves one.
    void ETMergeSort::MergeBlocks(const std::atomic<bool>* in_isCanceled)
    {
        quarn_uint64 runCount = m_srcSwapMgr->GetBlockCount();
        MergeContext context;
        context.m_isCanceled = in_isCanceled;
        QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "MergeBlocks", "Block count %llu.",
                        Count(runCount));
        // Records the number of runs before the first pass and after each one, such as 10, 3, 1.
        m_runCounts.assign(1, runCount);
        while (1 < runCount)
        {
            // A cancel between passes ends the sort at once.
            CheckAndThrowIfCanceled(*in_isCanceled);
            // Set again in each pass, because the managers changed roles at the end of the one
            // before.
            m_srcSwapMgr->SetMinBlocks(2);
            m_dstSwapMgr->SetMinBlocks(1);
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "MergeBlocks", "%s",
                            "Set min owned block for src-2 and dest-1.");
            // Counted over both managers, since blocks move between them and only the sum limits
            // the merge.
            const quarn_uint64 owned = m_srcSwapMgr->GetOwnedBlockCount() + m_dstSwapMgr->GetOwnedBlockCount();
            // One block is kept back for writing. With 5 owned blocks, 10 runs and a maximum of 8
            // the fan-in is 4. The test for 0 keeps the unsigned subtraction from wrapping.
            const quarn_uint64 mergeFanIn =
                std::min<quarn_uint64>({runCount, m_maxBlocks, (0 < owned) ? owned - 1 : 0});
            // From the second pass on, the destination still holds the runs that were merged into
            // the present source. They must go before it is written to again.
            m_dstSwapMgr->Reset();
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "MergeBlocks", "%s",
                            "Reset dest swap manager.");
            QUARN_ASSERT((3 <= m_srcSwapMgr->GetOwnedBlockCount() + m_dstSwapMgr->GetOwnedBlockCount()) &&
                         (2 <= mergeFanIn));
            m_dstSwapMgr->TransferBlocks(*m_srcSwapMgr, mergeFanIn);
            if (!m_srcSwapMgr->AllocateToMinimumNumberOfOwnedBlocks())
            {
                QUARN_THROW(Support::ErrorException(Support::DIAG_MEM_ALLOC_ERR, DSI::DSI_ERROR,
                                                    Support::quarn_wstring(u"DSIMemAllocErr"), -1, -1));
            }
            // Taken from what the source really owns after the transfer, because each run of a
            // group keeps one block resident.
            const quarn_uint64 groupSize = std::min<quarn_uint64>(m_maxBlocks, m_srcSwapMgr->GetOwnedBlockCount());
            // The last entry is always the run to be written next: its first row is known, its
            // last row is filled in after the merge.
            std::vector<std::pair<quarn_uint64, quarn_uint64>> output(1, std::make_pair(0, 0));
            quarn_uint64 groups = 0;
            for (quarn_uint64 i = 0; i < runCount; i += groupSize)
            {
                // So does a cancel between two groups.
                CheckAndThrowIfCanceled(*in_isCanceled);
                // The last group takes what is left. It may be a single run, which is then simply
                // copied.
                context.m_chunkCount = std::min(groupSize, runCount - i);
                m_maxFanIn = std::max(m_maxFanIn, context.m_chunkCount);
                // The output's next row also serves as the source's start row in the first pass.
                // Groups are read in order and each row is written once, so with 100 rows per
                // block and groups of 4 the second group starts at row 400 on both sides.
                MakeChunks(context, i, output.back().first);
                const quarn_uint64 rows = MergeChunks(context);
                // Inclusive, as Chunk expects: 400 rows from row 0 give (0, 399), and the next run
                // starts at 400.
                output.back().second = output.back().first + rows - 1;
                output.emplace_back(output.back().first + rows, 0);
                ++groups;
            }
            // Drops the entry opened for a run that never came.
            output.pop_back();
            context.m_runRanges.swap(output);
            context.m_useRanges = true;
            // Runs written by a merge are in order already, so later passes read their blocks as
            // they are.
            context.m_sortBlocks = false;
            m_dstSwapMgr->FinishAppending();
            m_dstSwapMgr->FinishWriting(true);
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "MergeBlocks", "%s",
                            "Swap the destination and source.");
            // The output just written becomes the input of the next pass, and the old input
            // becomes the destination.
            std::swap(m_srcSwapMgr, m_dstSwapMgr);
            LogManager("MergeBlocks", "New src manager %p, blocks %llu, owned blocks %llu, min blocks %zu.",
                       *m_srcSwapMgr);
            runCount = groups;
            m_runCounts.push_back(runCount);
        }
        QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "MergeBlocks", "%s",
                        "Set dest manager min blocks to zero.");
        // Lets the destination give away its last block too; it is no longer written to.
        m_dstSwapMgr->SetMinBlocks(0);
        m_dstSwapMgr->TransferBlocks(*m_srcSwapMgr, 3);
        LogManager("MergeBlocks", "Final src manager %p, blocks %llu, owned blocks %llu, min blocks %zu.", *m_srcSwapMgr);
        LogManager("MergeBlocks", "Final dest manager %p, blocks %llu, owned blocks %llu, min blocks %zu.",
                   *m_dstSwapMgr);
    }

    // Fills the heap with one chunk per run of the group. The first pass finds the runs by walking
    // the blocks from in_startRow; later passes use the recorded ranges and ignore it.
    void ETMergeSort::MakeChunks(MergeContext& io_context, quarn_uint64 in_firstRun, quarn_uint64 in_startRow)
    {
        quarn_uint64 start = in_startRow;
        for (quarn_uint64 k = 0; k < io_context.m_chunkCount; ++k)
        {
            CheckAndThrowIfCanceled(*io_context.m_isCanceled);
            Support::AutoPtr<Chunk> chunk(new Chunk());
            if (io_context.m_useRanges)
            {
                chunk->m_curRow = io_context.m_runRanges.at(in_firstRun + k).first;
                chunk->m_endRow = io_context.m_runRanges.at(in_firstRun + k).second;
            }
            else
            {
                // The end isn't known until the block is resident, and is set further down.
                chunk->m_curRow = start;
            }
            // In the heap before its block is taken, so that an error lets go of it.
            m_mergeChunkHeap.push_back(std::move(chunk));
            Chunk& added = *m_mergeChunkHeap.back();
            MoveToRow(added, io_context);
            QUARN_ASSERT(added.m_curBlock);
            // A run begins at the start of a block because MergeChunks closes its last block, so
            // two runs never share one.
            QUARN_ASSERT(added.m_curRow == added.m_curBlock->GetStartRowNum());
            if (!io_context.m_useRanges)
            {
                added.m_endRow = start + added.m_curBlock->GetNumRows() - 1;
                start += added.m_curBlock->GetNumRows();
            }
            // The code must be there before push_heap, which compares the new chunk with those in
            // the heap.
            SetCode(added);
            std::push_heap(m_mergeChunkHeap.begin(), m_mergeChunkHeap.end(), *m_chunkComparator);
        }
    }

    // Brings the block of the current row into the chunk. In the first pass it also sorts that
    // block, once per chunk, as a run is then exactly one block.
    void ETMergeSort::MoveToRow(Chunk& io_chunk, const MergeContext& in_context)
    {
        const bool moved = m_srcSwapMgr->MoveToRow(io_chunk.m_curBlock, io_chunk.m_curRow, true);
        QUARN_ASSERT(nullptr != io_chunk.m_curBlock);
        if (moved && in_context.m_sortBlocks)
        {
            SortBlockRows(io_chunk.m_curBlock, io_chunk.m_index);
            io_chunk.m_sorted = true;
            // A raw block is put in order in place (its rows stay its own),
            // so that the merge reads it front to back rather than from
            // everywhere in it.
            const quarn_uint64 start = io_chunk.m_curBlock->GetStartRowNum();
            // A member so that its memory is reused from block to block.
            m_order.resize(io_chunk.m_index.size());
            for (size_t i = 0; i < m_order.size(); ++i)
            {
                m_order[i] = io_chunk.m_index[i].m_row;
            }
            // When the block can't be reordered, the index keeps pointing at the scattered rows
            // and CurrentRow still finds them.
            if (io_chunk.m_curBlock->ReorderRows(m_order))
            {
                for (size_t i = 0; i < io_chunk.m_index.size(); ++i)
                {
                    // Position and row now agree. The codes stay where they are, since entry i
                    // still describes the i-th row in order.
                    io_chunk.m_index[i].m_row = start + i;
                }
            }
        }
    }

    // Writes the group's rows in order and returns their number, from which the caller works out
    // the new run's range. A cancel leaves the remaining chunks in the heap for DropChunks.
    quarn_uint64 ETMergeSort::MergeChunks(MergeContext& io_context)
    {
        QUARN_ASSERT(!m_mergeChunkHeap.empty());
        quarn_uint64 rows = 0;
        DSI::RowBlock* block = nullptr;
        const std::atomic<bool>& isCanceled = *io_context.m_isCanceled;
        // Relaxed is enough: the flag is polled for each row and no other data depends on the
        // order in which it is seen.
        while (!isCanceled.load(std::memory_order_relaxed))
        {
            if (m_mergeChunkHeap.empty())
            {
                if (0 < rows)
                {
                    // Ends the block here so that the next run starts in one of its own, as
                    // MakeChunks asserts.
                    m_dstSwapMgr->CloseBlockForWrite(block);
                }
                return rows;
            }
            // Stays valid while the heap is rearranged, because only the owning pointers move;
            // pop_back ends its life.
            Chunk& chunk = *m_mergeChunkHeap.front();
            block = m_dstSwapMgr->AppendRow();
            block->WriteRow(*chunk.m_curBlock, chunk.CurrentRow());
            ++chunk.m_curRow;
            ++rows;
            if (chunk.m_curRow > chunk.m_endRow)
            {
                // Must come before pop_back, which destroys the chunk that holds the block
                // pointer.
                m_srcSwapMgr->FinishRetrieving(chunk.m_curBlock);
                std::pop_heap(m_mergeChunkHeap.begin(), m_mergeChunkHeap.end(), *m_chunkComparator);
                m_mergeChunkHeap.pop_back();
            }
            else
            {
                // The source's blocks are read only: a row of the block held
                // needs nothing of the swap manager.
                if (!chunk.m_curBlock->HasRow(chunk.m_curRow))
                {
                    // Moves on to the next block of the same run. This happens only in later
                    // passes, where a run can span several blocks.
                    MoveToRow(chunk, io_context);
                }
                SetCode(chunk);
                // Copied when the chunk next comes out on top, many rows on.
                chunk.m_curBlock->PrefetchRow(chunk.CurrentRow());
                // The top's new row goes down to its place: one walk of the
                // heap instead of a pop and a push.
                SiftDownTop(m_mergeChunkHeap, *m_chunkComparator);
            }
        }
        // The loop is left this way only when the flag was seen set, so the cancel is raised here
        // and no partial count is used.
        CheckAndThrowIfCanceled(isCanceled);
        return rows;
    }
}
}
