// The streamed side of a partition pair of the hash join.
//
// MasterPartitionState streams a partition through one read block; the
// paired slave state matches each of its rows. MasterRepartitionState streams
// a partition while the pair is being split: it hashes each row with the
// slave's sub-partition hasher, hands on the rows of buckets the slave holds
// in memory (and, when the master side is preserved, the rows of buckets the
// slave has no rows for, as unmatched rows), writes the rows of buckets the
// slave spilled to bucket partitions of the partition file, and drops the
// rest. It holds one block per bucket and its read block.
#pragma once

#include <atomic>
#include <vector>

#include "SQLEngine/ETree/JoinUnit.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class MasterPartitionState : public Partition, public MasterUnit
    {
    public:
        /// Copies the partition (with its own copy of the data source) and
        /// pairs it with the slave partition (not owned). Unless
        /// repartitioning, the state takes exactly one block.
        MasterPartitionState(const Partition& in_partition, Partition* in_slavePartition,
                             quarn_uint64 in_numMemBlocks, bool in_repartitioning);
        ~MasterPartitionState() override;

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        /// Detaches the data source's block and closes the source.
        void Clear() override;
        bool MoveToNextRow() override;
        void Match() override {}
        quarn_uint64 ReleaseMemory() override;

        /// The slave reads the master row from the paired partition's data source.
        quarn_uint32 GetMatchKey() override { return 0; }

    protected:
        bool MoveSource();

        Support::AutoPtr<MemBlock> m_readBlock;
    };

    class MasterRepartitionState : public MasterPartitionState
    {
    public:
        /// The slave partition must be a SlaveRepartitionState; the grant is
        /// one block per bucket and the read block. The cancel flag (not
        /// owned, may be null) is polled when a bucket block is full.
        MasterRepartitionState(const Partition& in_partition, Partition* in_slavePartition,
                               quarn_uint64 in_numMemBlocks, quarn_uint32 in_numPartitions,
                               const std::atomic<bool>* in_cancelFlag, bool in_keepPartitions,
                               bool in_preserveUnmatched);
        ~MasterRepartitionState() override;

        /// The next row to join now: of a bucket the slave holds in memory,
        /// or an unmatched row of a bucket the slave has no rows for. At the
        /// end every bucket block is written.
        bool MoveToNextRow() override;
        quarn_uint64 ReleaseMemory() override;

        /// The written (kept) bucket partitions, each rewound; the state forgets them.
        PartitionMap TakeSpilledPartitions();
        PartitionMap TakeKeptPartitions();

    private:
        void AppendRowToBucket(quarn_uint32 in_bucket, HashRowView& io_row);
        void FlushBucket(quarn_uint32 in_bucket, MemBlock& io_block);

        std::vector<Support::AutoPtr<MemBlock>> m_allBlocks;
        const std::atomic<bool>* m_cancelFlag;
        bool m_keepPartitions;
        bool m_preserveUnmatched;
        std::vector<Support::AutoPtr<Partition>> m_partitions;
        std::vector<Support::AutoPtr<Partition>> m_keptPartitions;
        std::vector<MemBlock*> m_bucketBlocks;
        bool m_started;
        bool m_removalMarked;
        Support::AutoPtr<IndexRowView> m_flushRowView;
        Support::AutoPtr<HashRowView> m_rowView;
    };
}
}
