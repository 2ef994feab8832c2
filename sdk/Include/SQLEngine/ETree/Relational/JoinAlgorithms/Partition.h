// Partition: one partition of the hash join, with its data source, its
// measured size, and the 16-way histogram and repartition hasher that decide
// whether and how it is split further. The partition states derive from it.
#pragma once

#include <random>
#include <vector>

#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowView.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class Partition
    {
    public:
        /// The kinds the partition states set; a plain partition is 0.
        enum Kind : quarn_uint32
        {
            PLAIN_PARTITION = 0,
            SLAVE_PARTITION = 1,
            MASTER_PARTITION = 2,
            SLAVE_REPARTITION = 3,
            MASTER_REPARTITION = 4
        };

        /// The buckets of one repartition, and the hash bits it consumes.
        static constexpr quarn_uint32 REPARTITION_FANOUT = 16;
        static constexpr quarn_uint8 REPARTITION_HASH_BITS = 4;

        /// Takes the data source; the key columns and the engine are borrowed.
        Partition(quarn_uint64 in_partitionNum, HHDataSource* in_dataSource,
                  const std::vector<quarn_uint16>* in_keyColumns, quarn_uint64 in_rowSize, quarn_uint32 in_blockSize,
                  std::mt19937* in_randomEngine);

        /// Every field copied; the data source copied as its own kind, and a
        /// repartition hasher made anew (new seeds) when the other had one.
        Partition(const Partition& in_other);
        Partition& operator=(const Partition&) = delete;
        virtual ~Partition();

        virtual bool RetrieveData(quarn_uint16, ETDataRequest&) { return false; }
        virtual bool MarkCell(quarn_uint16) { return false; }

        /// Closes the data source.
        virtual void Clear();
        virtual bool MoveToNextRow() { return false; }
        virtual void Match() {}
        virtual quarn_uint64 ReleaseMemory() { return 0; }

        quarn_uint32 GetState() const { return m_kind; }

        /// Pairs both ways (the other's pairing only when it is not null).
        void SetPairedPartition(Partition* in_other);
        Partition* GetPairedPartition() const { return m_pairedPartion; }

        /// Whether splitting would help: true without a histogram, else when
        /// no bucket holds 75% of the bytes or more.
        bool IsWorthRepartitioning() const;

        /// A new histogram of 16 zeros and a new hasher; the totals start at 0.
        void InitRepartitionHistogram();

        /// With a hasher: a new histogram and hasher; the totals stay.
        void ResetRepartitionHasher();

        /// Adds bytes to a bucket of the histogram.
        void UpdateRepartitionHistogram(quarn_uint32 in_hashCode, quarn_uint64 in_bytes);

        void AddTotalBytes(quarn_uint64 in_bytes) { m_totalBytes += in_bytes; }
        void IncrementBlockCount() { ++m_blockCount; }
        quarn_uint64 GetBlockCount() const { return m_blockCount; }
        quarn_uint64 GetTotalBytes() const { return m_totalBytes; }

        /// A whole join input, whose size is not measured: all bits set.
        void SetSizeUnknown();

        quarn_uint8 GetRemainingHashBits() const { return m_remainingHashBits; }
        void SetRemainingHashBits(quarn_uint8 in_bits) { m_remainingHashBits = in_bits; }
        bool GetComputeHashFlag() const { return m_computeHash; }
        void SetComputeHashFlag(bool in_computeHash) { m_computeHash = in_computeHash; }
        quarn_uint8 GetRepartitionHashBits() const { return REPARTITION_HASH_BITS; }

        void CloseSource();

        const std::vector<quarn_uint64>& GetHistogram() const { return m_hashHistogram; }
        RowHasher* GetRepartitionHasher() const { return m_repartitionHasher.Get(); }
        HHDataSource* GetDataSource() const { return m_dataSource.Get(); }
        quarn_uint64 GetPartitionNumber() const { return m_partitionNum; }
        quarn_uint64 GetRowSize() const { return m_rowSize; }
        quarn_uint32 GetBlockSize() const { return m_blockSize; }
        quarn_uint32 GetRowsPerBlock() const { return m_rowsPerBlock; }
        quarn_uint64 GetAssignedMemBlocks() const { return m_numOfAssignedMemBlocks; }
        const std::vector<quarn_uint16>* GetKeyColumns() const { return m_keyColumns; }
        std::mt19937* GetRandomEngine() const { return m_randomEngine; }

    protected:
        Support::AutoPtr<RowHasher> NewRepartitionHasher() const;

        /// The blocks granted, which the partition no longer holds.
        quarn_uint64 TakeAssignedBlocks()
        {
            const quarn_uint64 blocks = m_numOfAssignedMemBlocks;
            m_numOfAssignedMemBlocks = 0;
            return blocks;
        }

        quarn_uint32 m_kind;
        Partition* m_pairedPartion;
        Support::AutoPtr<HHDataSource> m_dataSource;
        quarn_uint64 m_numOfAssignedMemBlocks;
        quarn_uint64 m_rowSize;
        quarn_uint32 m_blockSize;
        quarn_uint32 m_rowsPerBlock;
        const std::vector<quarn_uint16>* m_keyColumns;
        std::mt19937* m_randomEngine;
        quarn_uint64 m_partitionNum;
        std::vector<quarn_uint64> m_hashHistogram;
        Support::AutoPtr<RowHasher> m_repartitionHasher;
        quarn_uint64 m_totalBytes;
        quarn_uint64 m_blockCount;
        quarn_uint8 m_remainingHashBits;
        bool m_computeHash;
    };
}
}
