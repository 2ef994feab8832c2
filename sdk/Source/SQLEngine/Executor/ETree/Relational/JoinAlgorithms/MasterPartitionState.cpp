// The streamed side of a partition pair, plain and while the pair is split.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"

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
    // MasterPartitionState.

    MasterPartitionState::MasterPartitionState(const Partition& in_partition, Partition* in_slavePartition,
                                               quarn_uint64 in_numMemBlocks, bool in_repartitioning) :
        Partition(in_partition)
    {
        QUARN_ASSERT(m_dataSource);
        // The paired slave partition is referred to, not owned.
        m_pairedPartion = in_slavePartition;
        if (m_dataSource->IsFileDataSource())
        {
            // A partition read from file must start at its first record, whatever was read or
            // written through its source before.
            m_dataSource->Reset();
        }
        else
        {
            // A streamed row is copied only when it is written or kept.
            static_cast<HHRelationalDataSource*>(m_dataSource.Get())->SetDeferRowCopy(true);
        }
        // While a pair is split, the derived class sets its own kind, block count and read block,
        // so this part is left out for it.
        if (!in_repartitioning)
        {
            m_kind = MASTER_PARTITION;
            QUARN_ASSERT(1 == in_numMemBlocks);
            m_numOfAssignedMemBlocks = 1;
            m_readBlock = PartitionWrites::NewBlock(*m_dataSource, m_rowSize, m_blockSize);
            // The source works on a block that it gets as a raw pointer; m_readBlock stays the
            // owner.
            m_dataSource->SetCache(m_readBlock.Get());
        }
    }

    MasterPartitionState::~MasterPartitionState() = default;

    bool MasterPartitionState::MoveSource()
    {
        ETMoveRequest next;
        next.m_direction = 2; // DSI_DIR_NEXT
        next.m_offset = 1;
        return m_dataSource->Move(next);
    }

    bool MasterPartitionState::MoveToNextRow() { return MoveSource(); }

    bool MasterPartitionState::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_dataSource->RetrieveData(in_column, io_request);
    }

    void MasterPartitionState::Clear()
    {
        m_dataSource->ReleaseMemBlock();
        m_dataSource->Close();
    }

    quarn_uint64 MasterPartitionState::ReleaseMemory()
    {
        // The source lets go of the block before it is destroyed, as it would otherwise keep a
        // pointer to freed memory.
        m_dataSource->ReleaseMemBlock();
        m_readBlock.Reset();
        return TakeAssignedBlocks();
    }

    // MasterRepartitionState.

    MasterRepartitionState::MasterRepartitionState(const Partition& in_partition, Partition* in_slavePartition,
                                                   quarn_uint64 in_numMemBlocks, quarn_uint32 in_numPartitions,
                                                   const std::atomic<bool>* in_cancelFlag, bool in_keepPartitions,
                                                   bool in_preserveUnmatched) :
        MasterPartitionState(in_partition, in_slavePartition, 0, true),
        m_cancelFlag(in_cancelFlag),
        m_keepPartitions(in_keepPartitions),
        m_preserveUnmatched(in_preserveUnmatched),
        m_started(false),
        m_removalMarked(false)
    {
        m_kind = MASTER_REPARTITION;
        m_numOfAssignedMemBlocks = in_numMemBlocks;
        m_partitions.resize(in_numPartitions);
        m_keptPartitions.resize(in_numPartitions);
        // The bucket pointers only refer to blocks owned by m_allBlocks. They start out null, and
        // a bucket gets its block with its first row.
        m_bucketBlocks.assign(in_numPartitions, nullptr);
        // One block reads the input and each bucket may need one to write: eight buckets call for
        // nine blocks.
        QUARN_ASSERT(m_numOfAssignedMemBlocks == static_cast<quarn_uint64>(in_numPartitions) + 1);
        m_allBlocks.push_back(PartitionWrites::NewBlock(*m_dataSource, m_rowSize, m_blockSize));
        m_dataSource->SetCache(m_allBlocks.front().Get());
        m_rowView = Support::MakeAutoPtr<HashRowView>(m_dataSource.Get(), m_keyColumns);
    }

    MasterRepartitionState::~MasterRepartitionState() = default;

    // Returns only rows to be joined now. Rows whose slave bucket is spilled and not in memory are
    // written aside and passed over, so one call may consume many input rows.
    bool MasterRepartitionState::MoveToNextRow()
    {
        // The casts to SlaveRepartitionState below are unchecked, so the pair's state is asserted
        // first.
        QUARN_ASSERT(m_pairedPartion && (SLAVE_REPARTITION == m_pairedPartion->GetState()));
        SlaveRepartitionState* slave = static_cast<SlaveRepartitionState*>(m_pairedPartion);
        RowHasher* hasher = slave->GetRepartitionHasher();
        // The partition is marked once, on the first call, before any of its rows is read.
        if (!m_removalMarked)
        {
            m_removalMarked = true;
            const Support::SharedPtr<PartitionFile>& file = m_dataSource->GetPartitionFile();
            if (m_dataSource->IsFileDataSource() && file->HasPartition(m_partitionNum))
            {
                // The records are released as they are read.
                file->SetPartitionToRemove(m_partitionNum);
            }
        }
        m_remainingHashBits = slave->GetRemainingHashBits();
        for (;;)
        {
            if (!MoveSource())
            {
                for (quarn_uint32 bucket = 0; bucket < m_bucketBlocks.size(); ++bucket)
                {
                    // Rows still in the bucket blocks at the end of the input reach their
                    // partitions only through this flush; empty blocks are passed over so that no
                    // empty partition is made.
                    if ((nullptr != m_bucketBlocks[bucket]) && (0 != m_bucketBlocks[bucket]->GetNumRows()))
                    {
                        FlushBucket(bucket, *m_bucketBlocks[bucket]);
                    }
                }
                if (m_keepPartitions)
                {
                    // Rows joined in this pass (the slave kept their bucket,
                    // or has no rows for it) are kept for the next pass; only
                    // the buckets the slave spilled form new pairs.
                    for (quarn_uint32 bucket = 0; bucket < m_partitions.size(); ++bucket)
                    {
                        // Must follow the flush, which may still create partitions. Moving a
                        // partition out empties its entry, so each one ends up in exactly one of
                        // the two lists.
                        if ((nullptr != m_partitions[bucket]) && !slave->HasSpilledPartition(bucket))
                        {
                            m_keptPartitions[bucket] = std::move(m_partitions[bucket]);
                        }
                    }
                }
                SetComputeHashFlag(false);
                for (std::vector<Support::AutoPtr<Partition>>* partitions : {&m_partitions, &m_keptPartitions})
                {
                    for (Support::AutoPtr<Partition>& partition : *partitions)
                    {
                        if (nullptr != partition)
                        {
                            partition->Clear();
                        }
                    }
                }
                return false;
            }
            m_started = true;
            // The row is hashed with the slave's own hasher, so equal keys fall into the same
            // bucket number on both sides.
            const quarn_uint32 bucket = hasher->Hash(*m_rowView, nullptr);
            const bool inMemory = slave->HasMemoryBlocks(bucket);
            const bool spilled = slave->HasSpilledPartition(bucket);
            // With unmatched rows preserved, such a row is still returned, so that the join can
            // put it out without a partner.
            if (!inMemory && !spilled && !m_preserveUnmatched)
            {
                // Nothing on the slave side can match the row.
                continue;
            }
            // A bucket that is partly in memory and partly spilled needs both: the row is stored
            // for the later pair and also returned below for the rows in memory.
            if (m_keepPartitions || spilled)
            {
                AppendRowToBucket(bucket, *m_rowView);
            }
            if (spilled && !inMemory)
            {
                // Joined later, with the slave's partition of the bucket.
                continue;
            }
            SetComputeHashFlag(false);
            return true;
        }
    }

    void MasterRepartitionState::AppendRowToBucket(quarn_uint32 in_bucket, HashRowView&)
    {
        MemBlock* block = m_bucketBlocks[in_bucket];
        if (nullptr == block)
        {
            m_allBlocks.push_back(PartitionWrites::NewBlock(*m_dataSource, m_rowSize, m_blockSize));
            block = m_allBlocks.back().Get();
            block->Reserve(m_rowsPerBlock);
            m_bucketBlocks[in_bucket] = block;
        }
        const quarn_uint64 rowBytes = PartitionWrites::SerializedRowSize(*m_dataSource, *m_dataSource);
        // An empty block takes the row without this test; flushing it would gain no room, so a row
        // larger than a block is still written.
        if ((0 != block->GetNumRows()) && !PartitionWrites::CanTakeRow(*block, *m_dataSource, rowBytes))
        {
            // Cancellation is looked at before a full block is written out, not for every row.
            if (nullptr != m_cancelFlag)
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            FlushBucket(in_bucket, *block);
        }
        PartitionWrites::WriteRowToBlock(*m_dataSource, *m_dataSource, *block, m_rowsPerBlock);
    }

    void MasterRepartitionState::FlushBucket(quarn_uint32 in_bucket, MemBlock& io_block)
    {
        Support::AutoPtr<Partition>& partition = m_partitions[in_bucket];
        // The partition is made at the first flush of its bucket, so a bucket that receives no
        // rows has none.
        if (nullptr == partition)
        {
            const RowHasher* hasher = static_cast<SlaveRepartitionState*>(m_pairedPartion)->GetRepartitionHasher();
            // The new partition is told how many of the 64 hash bits remain for a further split. A
            // shift of 8 with 4 bits leaves 52; a sum above 64 counts as 0.
            const int left = 64 - (hasher->GetShift() + hasher->GetNumBits());
            partition = PartitionWrites::NewBucketPartition(*m_dataSource, *this, static_cast<quarn_uint8>(std::max(0, left)));
        }
        if (nullptr == m_flushRowView)
        {
            m_flushRowView = Support::MakeAutoPtr<IndexRowView>(&io_block, m_dataSource->GetColumns(),
                                                            m_dataSource->GetDataNeededMap(),
                                                            m_dataSource->GetNumColumns(),
                                                            m_dataSource->GetInlineLimits());
        }
        PartitionWrites::WriteBlockToPartition(*partition, io_block, *m_flushRowView, m_keyColumns);
        // The block stays with its bucket and is filled again, with room for the row count
        // reserved anew after clearing.
        io_block.Clear();
        io_block.Reserve(m_rowsPerBlock);
    }

    quarn_uint64 MasterRepartitionState::ReleaseMemory()
    {
        // The source is detached before the blocks are destroyed, since the first of them is its
        // read block. The bucket pointers are dropped too, so none refers to a freed block.
        m_dataSource->ReleaseMemBlock();
        m_allBlocks.clear();
        m_bucketBlocks.clear();
        return TakeAssignedBlocks();
    }

    // Meant for the time after MoveToNextRow has returned false: only then are the last rows
    // flushed and the kept partitions sorted out from the spilled ones.
    PartitionMap MasterRepartitionState::TakeSpilledPartitions() { return PartitionWrites::TakePartitions(m_partitions); }

    PartitionMap MasterRepartitionState::TakeKeptPartitions() { return PartitionWrites::TakePartitions(m_keptPartitions); }
}
}
