// The build side of a pair too large for its blocks: split by further hash
// bits into sub-partitions, the largest written to the partition file.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"

#include "PartitionWrites.h"

#include <algorithm>

#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // The base class is told to defer loading, because the rows arrive here through Repartition,
    // which also builds the table. When the constructor returns, the split is finished and the
    // state can be matched against.
    SlaveRepartitionState::SlaveRepartitionState(const Partition& in_partition, Partition* in_masterPartition,
                                                 ETRowComparator* in_comparator, quarn_uint64 in_numMemBlocks,
                                                 bool in_keepPartitions, quarn_uint32 in_numPartitions,
                                                 const std::atomic<bool>* in_cancelFlag) :
        SlavePartitionState(in_partition, in_masterPartition, in_comparator, in_numMemBlocks, true),
        m_numFreeBlocks(0),
        m_keepPartitions(in_keepPartitions),
        m_cancelFlag(in_cancelFlag),
        m_nothingSpilled(true),
        m_blocksCreated(0)
    {
        // The count must be a power of two, as it is expressed in hash bits: 8 & 7 is 0 and
        // passes, 6 & 5 is 4 and fails.
        QUARN_ASSERT((0 != in_numPartitions) && (0 == (in_numPartitions & (in_numPartitions - 1))));
        const int remaining = m_remainingHashBits;
        m_subPartitionHasher = Support::MakeAutoPtr<RowHasher>(
            in_numPartitions, static_cast<quarn_uint8>(64 + REPARTITION_HASH_BITS - remaining), m_randomEngine,
            m_computeHash);
        // This comes after the hasher was created, since the hasher takes the old value of the
        // flag.
        SetComputeHashFlag(false);
        if (remaining - REPARTITION_HASH_BITS < m_subPartitionHasher->GetNumBits())
        {
            // The hash is used up: the rows get a new one, from new seeds.
            SetRemainingHashBits(64);
            ResetRepartitionHasher();
            m_subPartitionHasher->SetShift(REPARTITION_HASH_BITS);
            m_subPartitionHasher->SetComputeHash(true);
            m_subPartitionHasher->ResetHashers();
        }
        // One block of the grant is the read cache. The base constructor refused grants below 2,
        // so at least one block is free for rows.
        m_numFreeBlocks = m_numOfAssignedMemBlocks - 1;
        m_kind = SLAVE_REPARTITION;
        m_spilledPartitions.resize(in_numPartitions);
        m_keptPartitions.resize(in_numPartitions);
        m_memoryBlocks.resize(in_numPartitions);
        m_retainedBlocks.resize(in_numPartitions);
        Repartition();
    }

    SlaveRepartitionState::~SlaveRepartitionState() = default;

    // Distributes all rows over the sub-partitions, writing some to the file when blocks run out,
    // then completes the files and builds the hash table over what stayed in memory. The steps
    // after the loop depend on their order.
    void SlaveRepartitionState::Repartition()
    {
        HashRowView row(m_dataSource.Get(), m_keyColumns);
        if (m_dataSource->IsFileDataSource())
        {
            // The records are released as they are read.
            m_dataSource->GetPartitionFile()->SetPartitionToRemove(m_partitionNum);
        }
        ETMoveRequest next;
        next.m_direction = 2; // DSI_DIR_NEXT
        next.m_offset = 1;
        while (m_dataSource->Move(next))
        {
            RepartitionRow(row);
        }
        // No more rows will come, so the partly filled blocks of the spilled sub-partitions are
        // written too. Recycling them marks them as empty, which keeps them out of the hash table
        // below.
        FlushPartitionLists(m_retainedBlocks, true);
        if (m_keepPartitions)
        {
            // The sub-partitions in memory are written as a copy, without recycling, so their rows
            // are in the file and still in the blocks.
            FlushPartitionLists(m_memoryBlocks, false);
            for (quarn_uint32 index = 0; index < m_memoryBlocks.size(); ++index)
            {
                if (!m_memoryBlocks[index].empty())
                {
                    QUARN_ASSERT(m_spilledPartitions[index]);
                    // Flushing entered the copy among the spilled partitions. Moving it out leaves
                    // a null there, so a sub-partition is never in both lists.
                    m_keptPartitions[index] = std::move(m_spilledPartitions[index]);
                }
            }
        }
        for (std::vector<Support::AutoPtr<Partition>>* partitions : {&m_spilledPartitions, &m_keptPartitions})
        {
            for (Support::AutoPtr<Partition>& partition : *partitions)
            {
                if (nullptr != partition)
                {
                    partition->Clear();
                }
            }
        }
        // The blocks never written stay in memory, in the order of creation.
        for (Support::AutoPtr<MemBlock>& block : m_createdBlocks)
        {
            // A recycled block has had its rows written and cleared; only blocks that still hold
            // rows of unspilled sub-partitions go on to the table.
            if (m_recycledBlocks.end() == std::find(m_recycledBlocks.begin(), m_recycledBlocks.end(), block.Get()))
            {
                m_memBlocks.push_back(std::move(block));
            }
        }
        m_recycledBlocks.clear();
        m_createdBlocks.clear();
        // The table is built last, because its entries hold positions in m_memBlocks. Passing the
        // sub-partition hasher makes it use the bits that follow: a split with shift 4 and 3 bits
        // gives a table shift of 7.
        BuildHashTable(m_subPartitionHasher.Get());
    }

    // Puts the current row into the last block of its sub-partition, or into a recycled or new
    // block if that one cannot take it. Without either, a spill has to free a block first.
    void SlaveRepartitionState::RepartitionRow(HashRowView& io_row)
    {
        const quarn_uint32 index = m_subPartitionHasher->Hash(io_row, nullptr);
        const quarn_uint64 rowBytes = PartitionWrites::SerializedRowSize(*m_dataSource, *m_dataSource);
        // At most one of the two lists has blocks: rows collect in m_memoryBlocks until the
        // sub-partition is first spilled, and in m_retainedBlocks from then on.
        BlockList* list = !m_memoryBlocks[index].empty() ? &m_memoryBlocks[index] : &m_retainedBlocks[index];
        if (!list->empty() && PartitionWrites::CanTakeRow(*list->back(), *m_dataSource, rowBytes))
        {
            PartitionWrites::WriteRowToBlock(*m_dataSource, *m_dataSource, *list->back(), m_rowsPerBlock);
            return;
        }
        if ((0 == m_numFreeBlocks) && m_recycledBlocks.empty())
        {
            if (nullptr != m_cancelFlag)
            {
                // Cancellation is tested only before a spill, the slow step, and not for every
                // row.
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            SpillLargestPartition();
            // Set after the call, because SpillLargestPartition chooses differently for the first
            // spill.
            m_nothingSpilled = false;
        }
        // The spill may have written this very sub-partition, so the list found above is no longer
        // relied on; the target is chosen again below from whether a spilled partition now exists.
        MemBlock* block = nullptr;
        if (!m_recycledBlocks.empty())
        {
            block = m_recycledBlocks.back();
            m_recycledBlocks.pop_back();
        }
        else
        {
            // Never a block beyond the grant.
            QUARN_ASSERT(0 != m_numFreeBlocks);
            // m_createdBlocks owns the block, while the lists and m_recycledBlocks hold plain
            // pointers to it.
            m_createdBlocks.push_back(PartitionWrites::NewBlock(*m_dataSource, m_rowSize, m_blockSize));
            --m_numFreeBlocks;
            ++m_blocksCreated;
            block = m_createdBlocks.back().Get();
            block->Reserve(m_rowsPerBlock);
        }
        (nullptr == m_spilledPartitions[index] ? m_memoryBlocks[index] : m_retainedBlocks[index]).push_back(block);
        PartitionWrites::WriteRowToBlock(*m_dataSource, *m_dataSource, *block, m_rowsPerBlock);
    }

    // Size is counted in blocks, not rows, and the lowest index wins a tie: 2, 5, 5 gives 1. If
    // all lists are empty the result is 0, so the caller has to test the list it gets.
    quarn_uint32 SlaveRepartitionState::GetMaxSizePartition(const std::vector<BlockList>& in_lists)
    {
        QUARN_ASSERT(!in_lists.empty());
        quarn_uint32 largest = 0;
        for (quarn_uint32 index = 1; index < in_lists.size(); ++index)
        {
            if (in_lists[index].size() > in_lists[largest].size())
            {
                largest = index;
            }
        }
        return largest;
    }

    // Frees at least one block or throws. The first spill takes the longest list in memory; later
    // ones prefer sub-partitions that are already in the file, so that as many as possible stay in
    // memory.
    void SlaveRepartitionState::SpillLargestPartition()
    {
        quarn_uint32 index = 0;
        BlockList* list = nullptr;
        if (m_nothingSpilled)
        {
            index = GetMaxSizePartition(m_memoryBlocks);
            list = &m_memoryBlocks[index];
        }
        else
        {
            const quarn_uint32 retained = GetMaxSizePartition(m_retainedBlocks);
            index = retained;
            list = &m_retainedBlocks[retained];
            // A retained list whose first block still takes rows has no full block to give. With
            // one such block against 3 blocks of a sub-partition in memory, the latter is spilled
            // instead.
            if (list->empty() || list->front()->CanAppendRow(true))
            {
                const quarn_uint32 inMemory = GetMaxSizePartition(m_memoryBlocks);
                if (m_retainedBlocks[retained].size() < m_memoryBlocks[inMemory].size())
                {
                    index = inMemory;
                    list = &m_memoryBlocks[inMemory];
                }
            }
        }
        if (list->empty())
        {
            // Not a block holds a row: nothing can be written to free one.
            QR_THROW_LOGIC_ERROR();
        }
        // A list that is one block still taking rows frees nothing unless it
        // is written whole.
        const bool whole = (1 == list->size()) && list->back()->CanAppendRow(true);
        FlushBlocks(index, *list, true, whole);
    }

    // Writes the blocks of one list to its sub-partition. Unless in_all is set, a last block with
    // room is held back: of 3 blocks with an open last one, 2 are written. With in_recycle the
    // written blocks are emptied for reuse; otherwise the list stays as it is.
    void SlaveRepartitionState::FlushBlocks(quarn_uint32 in_index, BlockList& io_blocks, bool in_recycle, bool in_all)
    {
        QUARN_ASSERT(!io_blocks.empty());
        size_t count = io_blocks.size();
        if (!in_all && io_blocks.back()->CanAppendRow(true))
        {
            --count;
        }
        // From here on the sub-partition counts as spilled, and its further rows go to
        // m_retainedBlocks.
        Partition* partition = GetSubPartition(in_index);
        if (nullptr == m_flushRowView)
        {
            m_flushRowView = Support::MakeAutoPtr<IndexRowView>(io_blocks.front(), m_dataSource->GetColumns(),
                                                            m_dataSource->GetDataNeededMap(),
                                                            m_dataSource->GetNumColumns(),
                                                            m_dataSource->GetInlineLimits());
        }
        for (size_t i = 0; i < count; ++i)
        {
            MemBlock* block = io_blocks[i];
            PartitionWrites::WriteBlockToPartition(*partition, *block, *m_flushRowView, m_keyColumns);
            if (in_recycle)
            {
                block->Clear();
                block->Reserve(m_rowsPerBlock);
                m_recycledBlocks.push_back(block);
                // The null tells the code below that this block was written, so a last block that
                // is not null is the one held back.
                io_blocks[i] = nullptr;
            }
        }
        if (in_recycle)
        {
            // The pointer is saved before the list is cleared, because io_blocks may be the very
            // retained list it is put back into.
            MemBlock* last = io_blocks.back();
            io_blocks.clear();
            if (nullptr != last)
            {
                m_retainedBlocks[in_index].push_back(last);
            }
        }
    }

    void SlaveRepartitionState::FlushPartitionLists(std::vector<BlockList>& io_lists, bool in_recycle)
    {
        for (quarn_uint32 index = 0; index < io_lists.size(); ++index)
        {
            if (!io_lists[index].empty())
            {
                FlushBlocks(index, io_lists[index], in_recycle, true);
            }
        }
    }

    // Creates the partition at the first flush. A null entry therefore means that nothing of this
    // sub-partition was written, which RepartitionRow uses to choose the list.
    Partition* SlaveRepartitionState::GetSubPartition(quarn_uint32 in_index)
    {
        Support::AutoPtr<Partition>& entry = m_spilledPartitions.at(in_index);
        if (nullptr == entry)
        {
            // The sub-partition inherits the bits behind this split, so that a further split of it
            // separates rows that fell together here: shift 4 and 4 bits leave 56.
            const int left = 64 - (m_subPartitionHasher->GetShift() + m_subPartitionHasher->GetNumBits());
            entry = PartitionWrites::NewBucketPartition(*m_dataSource, *this,
                                                        static_cast<quarn_uint8>(std::max(0, left)));
        }
        return entry.Get();
    }

    PartitionMap SlaveRepartitionState::TakeSpilledPartitions() { return PartitionWrites::TakePartitions(m_spilledPartitions); }

    // Holds partitions only if m_keepPartitions was set, namely the file copies of the
    // sub-partitions that stayed in memory.
    PartitionMap SlaveRepartitionState::TakeKeptPartitions() { return PartitionWrites::TakePartitions(m_keptPartitions); }

    // The lists still point to blocks now owned by m_memBlocks, so they are emptied before the
    // base class destroys those blocks. The spilled and kept partitions are not touched.
    quarn_uint64 SlaveRepartitionState::ReleaseMemory()
    {
        m_dataSource->ReleaseMemBlock();
        for (BlockList& list : m_memoryBlocks)
        {
            list.clear();
        }
        m_numFreeBlocks = 0;
        m_recycledBlocks.clear();
        m_createdBlocks.clear();
        return SlavePartitionState::ReleaseMemory();
    }
}
}
