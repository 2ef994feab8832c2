// What the repartitioning states share: a row copied into a block of its
// bucket, the check that a block can take a row (within its memory and
// within one record of the partition file), a new bucket partition in the
// file, and a block written to such a partition with its histogram.
#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
namespace PartitionWrites
{
    /// The bytes the row of the data source takes in a saved block: 8 per
    /// cell and the needed columns' bytes, the info cell included.
    quarn_uint64 SerializedRowSize(HHDataSource& in_source, RowView& in_row);

    /// Whether the block has room for a row of in_rowBytes: its memory and
    /// the record of the source's partition file must both take it.
    bool CanTakeRow(const MemBlock& in_block, HHDataSource& in_source, quarn_uint64 in_rowBytes);

    /// Appends the needed columns of the row, then its hash; raises
    /// io_rowsPerBlock to the block's row count.
    void WriteRowToBlock(HHDataSource& in_source, RowView& in_row, MemBlock& io_block, quarn_uint32& io_rowsPerBlock);

    /// A block of the source's layout with in_blockSize bytes allocated.
    Support::AutoPtr<MemBlock> NewBlock(HHDataSource& in_source, quarn_uint64 in_rowSize, quarn_uint32 in_blockSize);

    /// A new partition of the file with the parent's keys, sizes and engine:
    /// its 16-way hasher reads the lowest 4 bits of the hash, its rows carry
    /// their hash, and in_remainingBits of the hash are left to it.
    Support::AutoPtr<Partition> NewBucketPartition(HHDataSource& in_source, const Partition& in_parent,
                                                  quarn_uint8 in_remainingBits);

    /// Counts the block in the partition, adds each row's saved bytes to the
    /// partition's histogram (the view is pointed at the block) and writes
    /// the block through the partition's data source.
    void WriteBlockToPartition(Partition& io_partition, MemBlock& in_block, IndexRowView& io_view,
                               const std::vector<quarn_uint16>* in_keyColumns);

    /// The partitions present, each rewound, by index; their entries become null.
    PartitionMap TakePartitions(std::vector<Support::AutoPtr<Partition>>& io_partitions);
}
}
}
