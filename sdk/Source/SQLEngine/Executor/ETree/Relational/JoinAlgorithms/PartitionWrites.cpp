// Rows and blocks written by the repartitioning states.
#include "PartitionWrites.h"

#include <algorithm>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace PartitionWrites
{
namespace
{
    /// The bytes of a stored hash, and of a cell entry of a saved block.
    const quarn_uint32 ROW_HASH_BYTES = 8;
    const quarn_uint64 SAVED_CELL_ENTRY = 8;
}

    // Two needed columns of 4 and 10 bytes plus the info cell make 3 cells: 24 bytes of entries, 8
    // for the hash and 14 of data, 46 in all. A NULL adds nothing beyond its entry.
    quarn_uint64 SerializedRowSize(HHDataSource& in_source, RowView& in_row)
    {
        in_source.EnsureRowCopied();
        quarn_uint64 bytes = SAVED_CELL_ENTRY * in_source.GetNumColumns() + ROW_HASH_BYTES;
        const MemBlock* block = in_source.GetMemBlock();
        // The address tells whether the view is the source itself. If it is and a block is
        // present, the lengths can be taken from the block without fetching values.
        if ((&in_row == static_cast<RowView*>(&in_source)) && (nullptr != block))
        {
            // The source's own row: the lengths its block stores, the info cell left out.
            const quarn_uint32 row = in_source.GetBlockRow();
            for (quarn_uint16 column = 0; column + 1 < in_source.GetNumColumns(); ++column)
            {
                // A negative length stands for no bytes and must not reduce the sum.
                bytes += static_cast<quarn_uint64>(std::max<quarn_int32>(0, block->GetCellLength(column, row)));
            }
            return bytes;
        }
        const quarn_uint16 columns = in_source.GetColumnCount();
        for (quarn_uint16 column = 0; column < columns; ++column)
        {
            // A column that is not needed has no cell in the block, so it must not be counted;
            // WriteRowToBlock skips the same ones.
            if (!in_source.GetDataNeeded(column))
            {
                continue;
            }
            quarn_uint32 length = 0;
            if (nullptr != in_row.GetColumn(length, column))
            {
                bytes += length;
            }
        }
        return bytes;
    }

    // Without a partition file the block's memory is the only limit. With one, the current size
    // plus the new row must also fit a record, since PartitionFile::WriteBlock throws on a block
    // that is too large.
    bool CanTakeRow(const MemBlock& in_block, HHDataSource& in_source, quarn_uint64 in_rowBytes)
    {
        if (!in_block.CanAppendRow(true))
        {
            return false;
        }
        const Support::SharedPtr<PartitionFile>& file = in_source.GetPartitionFile();
        return file.IsNull() || file->Fits(in_block.GetSize(), in_rowBytes);
    }

    void WriteRowToBlock(HHDataSource& in_source, RowView& in_row, MemBlock& io_block, quarn_uint32& io_rowsPerBlock)
    {
        in_source.EnsureRowCopied();
        const MemBlock* block = in_source.GetMemBlock();
        if ((&in_row == static_cast<RowView*>(&in_source)) && (nullptr != block))
        {
            // The source's own row: its block already holds the needed
            // columns in this layout, so the cells are copied as they stand.
            io_block.AppendCells(*block, in_source.GetBlockRow(),
                                 static_cast<quarn_uint16>(in_source.GetNumColumns() - 1));
        }
        else
        {
            const quarn_uint16 columns = in_source.GetColumnCount();
            for (quarn_uint16 column = 0; column < columns; ++column)
            {
                if (!in_source.GetDataNeeded(column))
                {
                    continue;
                }
                quarn_uint32 length = 0;
                const void* bytes = in_row.GetColumn(length, column);
                // NULL is passed as a length of its own, which keeps it apart from an empty value
                // of length 0.
                io_block.WriteData(bytes, (nullptr == bytes) ? MemBlock::NULL_CELL : length);
            }
        }
        // The hash goes in last because the info cell is the last column of the block. Whether it
        // comes from a stored cell or from the view's own value depends on the view's read flag.
        const quarn_uint64 hash = in_row.ReadInfoColumn();
        io_block.WriteData(&hash, ROW_HASH_BYTES);
        io_rowsPerBlock = std::max(io_rowsPerBlock, io_block.GetNumRows());
    }

    Support::AutoPtr<MemBlock> NewBlock(HHDataSource& in_source, quarn_uint64 in_rowSize, quarn_uint32 in_blockSize)
    {
        Support::AutoPtr<MemBlock> block = Support::MakeAutoPtr<MemBlock>(in_source.GetNumColumns(), in_rowSize);
        block->AddAllocatedMemory(in_blockSize);
        return block;
    }

    // The source must already have a partition file, as the new number is drawn from it.
    Support::AutoPtr<Partition> NewBucketPartition(HHDataSource& in_source, const Partition& in_parent,
                                                  quarn_uint8 in_remainingBits)
    {
        const quarn_uint64 number = in_source.GetPartitionFile()->GetNewPartitionNumber();
        // The same number identifies the partition and tells its data source which partition of
        // the file to use.
        Support::AutoPtr<Partition> partition = Support::MakeAutoPtr<Partition>(
            number, new HHFileDataSource(in_source, number), in_parent.GetKeyColumns(), in_parent.GetRowSize(),
            in_parent.GetBlockSize(), in_parent.GetRandomEngine());
        // Made while the partition has all 64 bits: the histogram's hasher
        // reads the lowest 4 bits of the hash.
        partition->InitRepartitionHistogram();
        partition->SetComputeHashFlag(false);
        // Set after the histogram's hasher was built, so that hasher keeps shift 0. One built from
        // now on would skip the used bits: with 60 left, a shift of 4.
        partition->SetRemainingHashBits(in_remainingBits);
        return partition;
    }

    void WriteBlockToPartition(Partition& io_partition, MemBlock& in_block, IndexRowView& io_view,
                               const std::vector<quarn_uint16>* in_keyColumns)
    {
        io_view.SetMemBlock(&in_block);
        io_partition.IncrementBlockCount();
        // The total grows by the block's saved size, while the loop below spreads the rows' bytes
        // over the buckets.
        io_partition.AddTotalBytes(in_block.GetSize());
        RowHasher* histogramHasher = io_partition.GetRepartitionHasher();
        // The partition needs its hasher by now; NewBucketPartition sets it up through
        // InitRepartitionHistogram.
        QUARN_ASSERT(histogramHasher);
        HashRowView keys(&io_view, in_keyColumns);
        const quarn_uint32 rows = in_block.GetNumRows();
        for (quarn_uint32 row = 0; row < rows; ++row)
        {
            // Must be repeated for each row, because RowHasher::Hash turns the flag off again.
            // Without it the second row would be counted under the hash kept from the first.
            keys.SetReadFromInfoColumn(true);
            io_view.SetRowNum(0, row);
            const quarn_uint32 bucket = histogramHasher->Hash(keys, nullptr);
            // The row's bytes as the block stores them, the measure of the
            // partition's total: a partition of one key then shows as one
            // bucket of nearly all its bytes, however narrow its rows.
            quarn_uint64 bytes = SAVED_CELL_ENTRY * in_block.GetNumCols();
            // The info cell is included in this loop, so its 8 bytes need no separate term as they
            // do in SerializedRowSize.
            for (quarn_uint16 column = 0; column < in_block.GetNumCols(); ++column)
            {
                bytes += static_cast<quarn_uint64>(std::max<quarn_int32>(0, in_block.GetCellLength(column, row)));
            }
            io_partition.UpdateRepartitionHistogram(bucket, bytes);
        }
        io_partition.GetDataSource()->WriteBlock(&in_block);
    }

    // The key is the position in the vector, so gaps stay visible: entries A, null, C give the
    // keys 0 and 2. The vector keeps its length.
    PartitionMap TakePartitions(std::vector<Support::AutoPtr<Partition>>& io_partitions)
    {
        PartitionMap taken;
        for (quarn_uint32 index = 0; index < io_partitions.size(); ++index)
        {
            if (nullptr != io_partitions[index])
            {
                io_partitions[index]->GetDataSource()->Reset();
                taken.emplace(index, std::move(io_partitions[index]));
            }
        }
        return taken;
    }
}
}
}
