// The build side of a partition pair of the hash join, held in memory.
//
// SlavePartitionState loads a partition written to the partition file into
// memory blocks, builds a hash table over the rows by the next bits of their
// hash, and answers which of its rows match the current row of the paired
// master partition: candidates of the master row's bucket whose key values
// the join's comparator finds equal. It keeps one matched flag per row and
// lists the rows that never matched (outer joins). A NULL key never matches.
//
// SlaveRepartitionState is the build side of a pair that does not fit: while
// it is constructed it splits its partition into P sub-partitions by further
// hash bits, keeps as many as its blocks allow in memory and writes the
// largest ones to the partition file; the rows kept in memory then serve the
// master side like a SlavePartitionState. It never holds more blocks than
// it was granted.
#pragma once

#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "SQLEngine/ETree/JoinUnit.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class ETRowComparator;

    /// Partitions handed on, by sub-partition or bucket index.
    using PartitionMap = std::map<quarn_uint32, Support::AutoPtr<Partition>>;

    class SlavePartitionState : public Partition, public SlaveUnit
    {
    public:
        /// Copies the partition (with its own copy of the data source), pairs
        /// it with the master partition (not owned) and keeps the comparator
        /// (not owned). A grant below 2 blocks (one reads records, the
        /// others hold rows) throws the invalid-argument error. Unless
        /// loading is deferred, loads the partition and builds the table: a
        /// partition of more records than the grant holds is the engine's
        /// internal error, never a join without the rows left over.
        SlavePartitionState(const Partition& in_partition, Partition* in_masterPartition,
                            ETRowComparator* in_comparator, quarn_uint64 in_numMemBlocks, bool in_deferLoading);
        ~SlavePartitionState() override;

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        /// Detaches the data source's block and closes the source.
        void Clear() override;

        /// The next candidate whose keys equal the master row's.
        bool MoveToNextRow() override;
        void Match() override;
        quarn_uint64 ReleaseMemory() override;

        /// The current row of the paired master partition's data source.
        void StartMatch(quarn_uint32 in_key) override;

        /// The given master row (its keys read through the master partition's map).
        void StartMatch(RowView* in_masterRow);
        bool MoveToNextUnmatchedRow() override;
        void StartUnmatched() override;
        bool HasUnmatchedRows() override;

        quarn_uint32 GetBucketCount() const
        {
            return m_bucketStarts.empty() ? 0 : static_cast<quarn_uint32>(m_bucketStarts.size() - 1);
        }
        bool IsStoringHashInBlock() const { return m_storeHashInBlock; }
        bool IsKeepingKeysInline() const { return m_inlineKeys; }
        const RowHasher* GetTableHasher() const { return m_hasher.Get(); }
        quarn_uint8 GetTableShift() const { return m_tableShift; }
        quarn_uint64 GetRowCount() const { return m_rowCount; }

        /// The (block, row) entries of a bucket, in load order.
        std::vector<std::pair<quarn_uint32, quarn_uint32>> GetBucket(quarn_uint32 in_bucket) const;

    protected:
        using RowPosition = std::pair<quarn_uint32, quarn_uint32>;

        /// The table is flat: per row, in m_table from word i * m_stride on,
        /// its whole hash, its place (block << 32 | row) and, when the keys
        /// are kept inline, their bytes in the words after, zero-padded, the
        /// place's top bit set for a row with a NULL key, which never matches.
        static constexpr quarn_uint64 NULL_KEY_FLAG = 0x8000000000000000ull;

        /// The most bytes of keys kept inline in an entry.
        static constexpr quarn_uint32 MAX_INLINE_KEY_BYTES = 16;

        void LoadData();

        /// The table over m_memBlocks; with a parent hasher its bits follow the parent's.
        void BuildHashTable(const RowHasher* in_parent);

        /// The master partition's data source (the master row).
        HHDataSource* GetMasterSource() const;

        Support::AutoPtr<MemBlock> NewBlock() const;

        Support::AutoPtr<MemBlock> m_cacheBlock;
        std::vector<Support::AutoPtr<MemBlock>> m_memBlocks;
        Support::AutoPtr<IndexRowView> m_indexRowView;
        Support::AutoPtr<HashRowView> m_buildRowView;
        Support::AutoPtr<HashRowView> m_probeRowView;
        /// The table: the entries of bucket b are those from m_bucketStarts[b]
        /// up to m_bucketStarts[b + 1], in load order.
        std::vector<quarn_uint32> m_bucketStarts;
        std::vector<quarn_uint64> m_table;
        /// The words of an entry: 2, and the inline key words.
        quarn_uint32 m_stride;
        /// Whether a candidate's keys are confirmed from its entry alone:
        /// every key of a type whose equal values have equal bytes, of
        /// fixed widths that fit MAX_INLINE_KEY_BYTES together.
        bool m_inlineKeys;
        /// Per key, its byte width and offset in the inline words.
        std::vector<quarn_uint32> m_keyWidths;
        std::vector<quarn_uint32> m_keyOffsets;
        /// The current master row's inline key words; its NULL key.
        quarn_uint64 m_probeKey[MAX_INLINE_KEY_BYTES / 8];
        bool m_probeHasNullKey;
        /// The current master row's candidates, its hash and whether its keys were read.
        quarn_uint32 m_candidateIndex;
        quarn_uint32 m_candidateEnd;
        quarn_uint64 m_probeHash;
        bool m_probeKeysRead;
        quarn_uint32 m_matchBlock;
        quarn_uint32 m_matchRow;
        Support::AutoPtr<RowHasher> m_hasher;
        RowView* m_probeRow;
        /// One matched flag per row, the rows of block b from m_blockFirstRow[b] on.
        std::vector<bool> m_matchedFlags;
        std::vector<quarn_uint32> m_blockFirstRow;
        ETRowComparator* m_comparator;
        bool m_onUnmatchedRow;
        bool m_storeHashInBlock;
        quarn_uint8 m_tableShift;
        quarn_uint64 m_rowCount;
        std::vector<Support::SqlData*> m_buildKeys;
        std::vector<Support::SqlData*> m_probeKeys;

    private:
        quarn_uint64 InitializeRowViews();

        /// Decides m_inlineKeys, the widths and the stride from the key types.
        void InitializeInlineKeys();

        /// The view's key values into io_words (m_stride - 2 words, zeroed
        /// first); false for a row with a NULL key, or with a key not of its
        /// type's width, which turns inline keys off.
        bool ReadInlineKeys(HashRowView& io_view, quarn_uint64* io_words);

        /// Whether the candidate at the entry equals the master row's keys.
        bool ConfirmCandidate(quarn_uint32 in_block, quarn_uint32 in_row);
        RowPosition FindNextUnmatchedRow(quarn_uint32 in_block, quarn_uint32 in_row) const;

        /// The blocks the matched flags were laid out for.
        quarn_uint32 GetFlaggedBlockCount() const
        {
            return m_blockFirstRow.empty() ? 0 : static_cast<quarn_uint32>(m_blockFirstRow.size() - 1);
        }
    };

    class SlaveRepartitionState : public SlavePartitionState
    {
    public:
        /// Splits the partition into in_numPartitions (a power of two)
        /// sub-partitions while it is constructed. With in_keepPartitions the
        /// sub-partitions kept in memory are written as well, for later
        /// passes. The cancel flag (not owned, may be null) is polled when
        /// blocks run short: "OperationCanceled".
        SlaveRepartitionState(const Partition& in_partition, Partition* in_masterPartition,
                              ETRowComparator* in_comparator, quarn_uint64 in_numMemBlocks, bool in_keepPartitions,
                              quarn_uint32 in_numPartitions, const std::atomic<bool>* in_cancelFlag);
        ~SlaveRepartitionState() override;

        quarn_uint64 ReleaseMemory() override;
        quarn_uint32 GetNumLoadedBlocks() const { return static_cast<quarn_uint32>(m_memBlocks.size()); }

        /// The written (kept) sub-partitions, each rewound; the state forgets them.
        PartitionMap TakeSpilledPartitions();
        PartitionMap TakeKeptPartitions();

        bool HasSpilledPartition(quarn_uint32 in_index) const { return nullptr != m_spilledPartitions.at(in_index); }
        bool HasMemoryBlocks(quarn_uint32 in_index) const { return !m_memoryBlocks.at(in_index).empty(); }
        bool HasKeptPartition(quarn_uint32 in_index) const { return nullptr != m_keptPartitions.at(in_index); }

        /// The hasher by which the master side splits its rows alike.
        RowHasher* GetRepartitionHasher() const { return m_subPartitionHasher.Get(); }

        /// Blocks ever created; never more than the grant less the read block.
        quarn_uint64 GetCreatedBlockCount() const { return m_blocksCreated; }

    private:
        using BlockList = std::vector<MemBlock*>;

        void Repartition();
        void RepartitionRow(HashRowView& io_row);
        void SpillLargestPartition();
        void FlushBlocks(quarn_uint32 in_index, BlockList& io_blocks, bool in_recycle, bool in_all);
        void FlushPartitionLists(std::vector<BlockList>& io_lists, bool in_recycle);
        Partition* GetSubPartition(quarn_uint32 in_index);
        static quarn_uint32 GetMaxSizePartition(const std::vector<BlockList>& in_lists);

        quarn_uint64 m_numFreeBlocks;
        BlockList m_recycledBlocks;
        std::vector<Support::AutoPtr<MemBlock>> m_createdBlocks;
        Support::AutoPtr<RowHasher> m_subPartitionHasher;
        bool m_keepPartitions;
        const std::atomic<bool>* m_cancelFlag;
        bool m_nothingSpilled;
        std::vector<Support::AutoPtr<Partition>> m_spilledPartitions;
        std::vector<Support::AutoPtr<Partition>> m_keptPartitions;
        std::vector<BlockList> m_memoryBlocks;
        std::vector<BlockList> m_retainedBlocks;
        Support::AutoPtr<IndexRowView> m_flushRowView;
        quarn_uint64 m_blocksCreated;
    };
}
}
