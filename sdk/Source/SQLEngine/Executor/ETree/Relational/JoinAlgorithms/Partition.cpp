// A partition of the hash join: its source, size, histogram and hash bits.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"

#include <algorithm>

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Describes one partition to the join: where its rows come from, how many bytes it holds, and
    // how those bytes spread over the next split's buckets. A writer starts with
    // InitRepartitionHistogram, adds each row's bytes to the bucket the repartition hasher gives,
    // and IsWorthRepartitioning later compares the largest bucket with the total. The hasher takes
    // its shift from m_remainingHashBits at the moment it is built, so a change of that count
    // reaches it only through a rebuild.
    Partition::Partition(quarn_uint64 in_partitionNum, HHDataSource* in_dataSource,
                         const std::vector<quarn_uint16>* in_keyColumns, quarn_uint64 in_rowSize,
                         quarn_uint32 in_blockSize, std::mt19937* in_randomEngine) :
        m_kind(PLAIN_PARTITION),
        m_pairedPartion(nullptr),
        m_dataSource(in_dataSource),
        m_numOfAssignedMemBlocks(0),
        m_rowSize(in_rowSize),
        m_blockSize(in_blockSize),
        m_rowsPerBlock(0),
        m_keyColumns(in_keyColumns),
        m_randomEngine(in_randomEngine),
        m_partitionNum(in_partitionNum),
        m_totalBytes(0),
        m_blockCount(0),
        m_remainingHashBits(64),
        m_computeHash(true)
    {
    }

    // The copy gets its own clone of the data source but shares the random engine and the paired
    // partition by pointer. The pairing is not made mutual: the pair's back link is left as it
    // was.
    Partition::Partition(const Partition& in_other) :
        m_kind(in_other.m_kind),
        m_pairedPartion(in_other.m_pairedPartion),
        m_dataSource((nullptr == in_other.m_dataSource) ? nullptr : in_other.m_dataSource->Clone()),
        m_numOfAssignedMemBlocks(in_other.m_numOfAssignedMemBlocks),
        m_rowSize(in_other.m_rowSize),
        m_blockSize(in_other.m_blockSize),
        m_rowsPerBlock(in_other.m_rowsPerBlock),
        m_keyColumns(in_other.m_keyColumns),
        m_randomEngine(in_other.m_randomEngine),
        m_partitionNum(in_other.m_partitionNum),
        m_hashHistogram(in_other.m_hashHistogram),
        m_totalBytes(in_other.m_totalBytes),
        m_blockCount(in_other.m_blockCount),
        m_remainingHashBits(in_other.m_remainingHashBits),
        m_computeHash(in_other.m_computeHash)
    {
        if (nullptr != in_other.m_repartitionHasher)
        {
            m_repartitionHasher = Support::MakeAutoPtr<RowHasher>(
                static_cast<quarn_uint32>(m_hashHistogram.size()),
                static_cast<quarn_uint8>(64 - m_remainingHashBits), m_randomEngine, false);
        }
    }

    Partition::~Partition() = default;

    void Partition::Clear()
    {
        if (nullptr != m_dataSource)
        {
            m_dataSource->Close();
        }
    }

    // Links both sides at once. Passing null clears this side's link only.
    void Partition::SetPairedPartition(Partition* in_other)
    {
        m_pairedPartion = in_other;
        if (nullptr != in_other)
        {
            in_other->m_pairedPartion = this;
        }
    }

    // A split pays off when the largest bucket stays below three quarters of the total; one
    // dominant bucket would come out of it almost as large as before. With no histogram nothing
    // speaks against a split, so the answer is true.
    bool Partition::IsWorthRepartitioning() const
    {
        if (m_hashHistogram.empty())
        {
            return true;
        }
        quarn_int64 largest = static_cast<quarn_int64>(m_hashHistogram.front());
        for (quarn_uint64 bytes : m_hashHistogram)
        {
            largest = std::max(largest, static_cast<quarn_int64>(bytes));
        }
        // With a total of 1000 the limit is 750: a largest bucket of 749 passes, 750 does not. The
        // signed casts matter after SetSizeUnknown: the total reads as -1, the limit truncates to
        // 0, and the answer is false.
        const quarn_int64 limit =
            static_cast<quarn_int64>(static_cast<float>(static_cast<quarn_int64>(m_totalBytes)) * 0.75f);
        return largest < limit;
    }

    Support::AutoPtr<RowHasher> Partition::NewRepartitionHasher() const
    {
        // The shift skips the hash bits already spent: 64 bits left give shift 0, 60 left give
        // shift 4. The false makes the hasher read the stored hash instead of computing one.
        return Support::MakeAutoPtr<RowHasher>(REPARTITION_FANOUT, static_cast<quarn_uint8>(64 - m_remainingHashBits),
                                           m_randomEngine, false);
    }

    void Partition::InitRepartitionHistogram()
    {
        m_hashHistogram.assign(REPARTITION_FANOUT, 0);
        m_repartitionHasher = NewRepartitionHasher();
        // The totals restart together with the buckets, because IsWorthRepartitioning compares the
        // two.
        m_totalBytes = 0;
        m_blockCount = 0;
    }

    void Partition::ResetRepartitionHasher()
    {
        if (nullptr == m_repartitionHasher)
        {
            return;
        }
        // Unlike InitRepartitionHistogram this keeps the byte and block totals, and does nothing
        // where no hasher was set up.
        m_hashHistogram.assign(REPARTITION_FANOUT, 0);
        m_repartitionHasher = NewRepartitionHasher();
    }

    void Partition::UpdateRepartitionHistogram(quarn_uint32 in_hashCode, quarn_uint64 in_bytes)
    {
        QUARN_ASSERT(in_hashCode < m_hashHistogram.size());
        m_hashHistogram[in_hashCode] += in_bytes;
    }

    void Partition::SetSizeUnknown()
    {
        m_totalBytes = ~static_cast<quarn_uint64>(0);
        m_blockCount = ~static_cast<quarn_uint64>(0);
    }

    void Partition::CloseSource()
    {
        if (nullptr != m_dataSource)
        {
            m_dataSource->CloseSource();
        }
    }
}
}
